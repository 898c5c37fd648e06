// "Choose the Language": built-in English, and every language file of the program's data folders.
// The choice is the options' "UseLngFile" and "LngFile".
#pragma once

#include <QDialog>
#include <string>

class CVQLanguageListWidget;

class CVQLanguageDlg : public QDialog {
    Q_OBJECT

public:
    // The language in use is selected at first (English when its file is not among the list).
    CVQLanguageDlg(bool useLngFile, const std::string& lngFile, QWidget* parent = nullptr);

    bool UseLngFile() const;
    // The chosen file's name, empty for English.
    std::string LngFile() const;

private:
    CVQLanguageListWidget* m_list;
};
