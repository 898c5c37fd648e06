// The ZIP kind of "Export Project": the archive's file name with "...", the files to export and
// the archive's password with its confirmation. OK is offered only with a file name and a box
// ticked; two different passwords keep the dialog open with "Failed to confirm the Password.".
#pragma once

#include "desktop/export/zip_export.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CVQZipExportDlg : public QDialog {
    Q_OBJECT

public:
    // how: the project's export settings; an empty file name is offered as suggestedPath.
    CVQZipExportDlg(const CVQZipExport& how, const QString& suggestedPath,
                    QWidget* parent = nullptr);

    CVQZipExport Export() const;
    void accept() override;

private:
    void Browse();
    void UpdateOk();

    QLineEdit* m_file;
    QCheckBox* m_project;
    QCheckBox* m_downloaded;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QPushButton* m_ok;
};
