// "Specify How To Convert Links": which stored pages "Convert Links" and "Convert this Branch
// links" rewrite.
#pragma once

#include <QDialog>

class QButtonGroup;

class CVQConvertScopeDlg : public QDialog {
    Q_OBJECT

public:
    // scope: the conversion scope checked at first (kConvertNewFiles or kConvertAllFiles).
    explicit CVQConvertScopeDlg(int scope, QWidget* parent = nullptr);

    // The scope chosen.
    int Chosen() const;

private:
    QButtonGroup* m_group;
};
