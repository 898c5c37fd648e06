// The "Log File" pane: the project's log in a read-only text box.
#pragma once

#include <QWidget>

class CVQLogEdit;

class CVQLogPanel : public QWidget {
    Q_OBJECT

public:
    explicit CVQLogPanel(QWidget* parent = nullptr);

    CVQLogEdit* Edit() const { return m_edit; }

private:
    CVQLogEdit* m_edit;
};
