// "Find": the modeless dialog of the Contents pane, with the "Find" history list.
#pragma once

#include "desktop/shell/contents/contents_find.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;

class CVQFindDlg : public QDialog {
    Q_OBJECT

public:
    // history: the options' "Find" list, kept up to date as the user searches.
    CVQFindDlg(std::vector<std::string>& history, QWidget* parent);

    CVQFindRequest Request() const;
    void SetText(const QString& text);

signals:
    // "Find Next" with what the dialog asks for.
    void FindNext(const CVQFindRequest& request);

private:
    void Remember(const QString& text);

    std::vector<std::string>& m_history;
    QComboBox* m_what;
    QCheckBox* m_titles;
    QCheckBox* m_urls;
    QCheckBox* m_files;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
};
