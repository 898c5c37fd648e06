// The language list as the "Choose the Language" dialog and the Options dialog's "Language" page
// show it: one row per language, the one in use selected.
#pragma once

#include <QListWidget>
#include <string>

class CVQLanguageListWidget : public QListWidget {
    Q_OBJECT

public:
    // The language in use is selected (English when its file is not in the list).
    CVQLanguageListWidget(bool useLngFile, const std::string& lngFile, QWidget* parent = nullptr);

    // The choice; the options' own values while the row selected at first stays selected (so a
    // file that is missing now stays chosen until another row is).
    bool UseLngFile() const;
    // The chosen file's name, empty for English.
    std::string LngFile() const;

private:
    bool Unchanged() const { return currentRow() == m_firstRow; }

    int m_firstRow = 0;
    bool m_useLngFile;
    std::string m_lngFile;
};
