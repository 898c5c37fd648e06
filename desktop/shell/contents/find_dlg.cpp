// The "Find" dialog.
#include "desktop/shell/contents/find_dlg.h"

#include "core/project/program_options.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

// The dialog keeps a reference to the history vector, so that vector must outlive the dialog; each
// remembered search changes it in place.
CVQFindDlg::CVQFindDlg(std::vector<std::string>& history, QWidget* parent)
    : QDialog(parent), m_history(history), m_what(new QComboBox(this)),
      m_titles(new QCheckBox(vq::UiText(IDS_FIND_TITLES), this)),
      m_urls(new QCheckBox(vq::UiText(IDS_FIND_URLS), this)),
      m_files(new QCheckBox(vq::UiText(IDS_FIND_FILES), this)),
      m_up(new QRadioButton(vq::UiText(IDS_FIND_UP), this)),
      m_down(new QRadioButton(vq::UiText(IDS_FIND_DOWN), this)),
      m_wholeWord(new QCheckBox(vq::UiText(IDS_FIND_WHOLE_WORD), this)),
      m_matchCase(new QCheckBox(vq::UiText(IDS_FIND_CASE), this)) {
    setWindowTitle(vq::UiText(IDS_FIND_TITLE));
    setModal(false);
    m_what->setEditable(true);
    // The combo box does not add typed text to its own list; Remember rebuilds the list from the
    // history instead, and the empty current text makes the field open blank rather than showing
    // the latest entry.
    m_what->setInsertPolicy(QComboBox::NoInsert);
    m_what->addItems(vq::ToQStringList(m_history));
    m_what->setCurrentText(QString());
    m_what->setMinimumWidth(260);
    for (QCheckBox* box : {m_titles, m_urls, m_files})
        box->setChecked(true);
    m_down->setChecked(true);

    auto* label = new QLabel(vq::UiText(IDS_FIND_WHAT), this);
    label->setBuddy(m_what);
    auto* where = new QGroupBox(vq::UiText(IDS_FIND_WHERE), this);
    auto* whereLayout = new QVBoxLayout(where);
    for (QCheckBox* box : {m_titles, m_urls, m_files})
        whereLayout->addWidget(box);
    auto* direction = new QGroupBox(vq::UiText(IDS_FIND_DIRECTION), this);
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    directionLayout->addStretch();

    auto* findNext = new QPushButton(vq::UiText(IDS_FIND_NEXT), this);
    findNext->setDefault(true);
    auto* close = new QPushButton(vq::UiText(IDS_FIND_CLOSE), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Find Next reads the widgets at the moment of the click; an empty search text is neither
    // remembered nor emitted, so listeners never receive an empty request.
    connect(findNext, &QPushButton::clicked, this, [this] {
        const CVQFindRequest request = Request();
        if (request.text.isEmpty())
            return;
        Remember(request.text);
        emit FindNext(request);
    });

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_what, 0, 1, 1, 2);
    grid->addWidget(where, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    grid->addWidget(m_wholeWord, 2, 0, 1, 3);
    grid->addWidget(m_matchCase, 3, 0, 1, 3);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

CVQFindRequest CVQFindDlg::Request() const {
    CVQFindRequest request;
    request.text = m_what->currentText();
    request.titles = m_titles->isChecked();
    request.addresses = m_urls->isChecked();
    request.fileNames = m_files->isChecked();
    // Only the Down button is read: Up and Down share one group box, so Qt's automatic exclusivity
    // makes Up checked exactly when Down is not.
    request.down = m_down->isChecked();
    request.wholeWord = m_wholeWord->isChecked();
    request.matchCase = m_matchCase->isChecked();
    return request;
}

// Only the edit text changes; the history is untouched until Find Next is pressed.
void CVQFindDlg::SetText(const QString& text) {
    m_what->setCurrentText(text);
}

// The text goes to the top of the history list, which keeps its ten latest entries.
void CVQFindDlg::Remember(const QString& text) {
    const std::string entry = text.toStdString();
    // Removing every equal entry first keeps each text once; for example history b, a, c and text
    // a become a, b, c, and then the list is cut to the options' entry limit.
    std::erase(m_history, entry);
    m_history.insert(m_history.begin(), entry);
    if (m_history.size() > CVQProgramOptions::kHistoryEntries)
        m_history.resize(CVQProgramOptions::kHistoryEntries);
    // Clearing the combo box also clears its text, so the searched text is put back after the list
    // is rebuilt.
    m_what->clear();
    m_what->addItems(vq::ToQStringList(m_history));
    m_what->setCurrentText(text);
}
