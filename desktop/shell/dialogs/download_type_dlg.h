// "Choose the Download Type": new, continue, or one of the special downloads, among the types
// the engine offers for the project.
#pragma once

#include <QDialog>

class QButtonGroup;

class CVQDownloadTypeDlg : public QDialog {
    Q_OBJECT

public:
    // offered: the type bits that may be chosen; preselected: the one checked at first.
    CVQDownloadTypeDlg(int offered, int preselected, QWidget* parent = nullptr);

    // The type chosen (a single bit).
    int Chosen() const;

private:
    QButtonGroup* m_group;
};
