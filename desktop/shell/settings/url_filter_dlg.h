// "URL Filter": one filter with its "Filter Action" (Include / Exclude), "Protocol" and the
// server, directory and file patterns; an address typed in "URL:" fills the parts.
#pragma once

#include "desktop/project/url_filter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CVQUrlFilterDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVQUrlFilterDlg(const CVQUrl& filter, QWidget* parent = nullptr);

    CVQUrl Filter() const;
    QLineEdit* UrlField() const { return m_url; }

    // Fills protocol, server, directory and file from an address as the filters split it.
    void SplitUrl(const QString& url);

    void accept() override;

private:
    void ShowWeight();

    QLineEdit* m_url;
    QRadioButton* m_include;
    QRadioButton* m_exclude;
    QComboBox* m_protocol;
    QLineEdit* m_server;
    QLineEdit* m_directory;
    QLineEdit* m_file;
    QLabel* m_weight;
};
