// "Properties" of an entry of the Projects pane: its title and, for a project, its file. The
// changes count only when "Change properties" is ticked.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CVQProjectPropertiesDlg : public QDialog {
    Q_OBJECT

public:
    // isProject: the file field and its "..." button are shown.
    CVQProjectPropertiesDlg(const QString& title, const QString& file, bool isProject,
                            QWidget* parent);

    // Whether the user asked for the changes (ticked and OK).
    bool Changed() const;
    QString Title() const;
    QString File() const;

private:
    void Browse();

    QLineEdit* m_title;
    QLineEdit* m_file;
    QCheckBox* m_change;
};
