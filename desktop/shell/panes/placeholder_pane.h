// A plain stand-in for a pane or tab whose own view comes later: a line of text in its place.
// The window puts the real view in its place with CVQFrame::SetPaneWidget or SetTabWidget.
#pragma once

#include <QWidget>

class QLabel;

class CVQPlaceholderPane : public QWidget {
    Q_OBJECT

public:
    explicit CVQPlaceholderPane(const QString& text, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;

private:
    QLabel* m_label;
};
