// "Go To": the address of a page to show in the browser, typed or taken from the bookmarks with
// the ">>" button.
#pragma once

#include <QDialog>

class QLineEdit;

class CVQGoToDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVQGoToDlg(QWidget* parent);

    QString Address() const;

private:
    QLineEdit* m_address;
};
