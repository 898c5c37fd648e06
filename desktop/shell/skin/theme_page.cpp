// The Options dialog's "Theme" page.
#include "desktop/shell/skin/theme_page.h"

#include "core/project/program_options.h"
#include "core/resources/data_folder.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/skin/skin_manager.h"
#include "desktop/shell/skin/theme_commands.h"
#include "desktop/shell/ui_text.h"
#include "platform/user_dirs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The radio buttons are built in ThemeChoices() order, so m_themes[i] always matches
// ThemeChoices()[i].
CVQThemePage::CVQThemePage(const CVQProgramOptions& options, QWidget* parent)
    : QWidget(parent), m_skinChoice(new QRadioButton(vq::UiText(IDS_THEME_SKIN_FILE), this)),
      m_skinFiles(new QComboBox(this)),
      m_useRibbon(new QCheckBox(vq::UiText(IDS_OPT_USE_RIBBON), this)) {
    auto* group = new QGroupBox(vq::UiText(IDS_OPT_CHOOSE_THEME), this);
    auto* themes = new QVBoxLayout(group);
    for (const CVQThemeChoice& theme : vq::ThemeChoices()) {
        auto* button = new QRadioButton(vq::UiText(vq::CommandInfo(theme.command).textId), group);
        // A theme is checked only while no skin file is in use. Otherwise it follows the same rule
        // as ShowThemeChecks, where the style counts only for Office 2007.
        button->setChecked(
            !options.useSkinFile && options.skinType == theme.type &&
            (theme.type != CVQSkinMan::kOffice2007 || options.skinStyle == theme.style));
        themes->addWidget(button);
        m_themes.push_back(button);
    }
    // The combo box is editable so that a path can be typed. The current text comes from the
    // options even when it is not one of the listed names.
    m_skinFiles->setEditable(true);
    m_skinFiles->addItems(vq::SkinFileNames());
    m_skinFiles->setCurrentText(QString::fromStdString(options.skinFile));
    m_skinFiles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Needs both useSkinFile and a kSkinFile type. Options that satisfy neither this nor any theme
    // leave every radio button unchecked.
    m_skinChoice->setChecked(options.useSkinFile && options.skinType == CVQSkinMan::kSkinFile);
    auto* browse = new QPushButton(vq::UiText(IDS_THEME_BROWSE), group);
    connect(browse, &QPushButton::clicked, this, &CVQThemePage::BrowseSkinFile);
    auto* skinLine = new QHBoxLayout;
    skinLine->addWidget(m_skinChoice);
    skinLine->addWidget(m_skinFiles, 1);
    skinLine->addWidget(browse);
    themes->addLayout(skinLine);
    // The combo box and Browse are enabled only while the skin-file choice is checked. toggled
    // fires only on a change, so follow() also runs once below to set the starting state.
    const auto follow = [this, browse] {
        m_skinFiles->setEnabled(m_skinChoice->isChecked());
        browse->setEnabled(m_skinChoice->isChecked());
    };
    connect(m_skinChoice, &QRadioButton::toggled, this, follow);
    follow();

    m_useRibbon->setChecked(options.useRibbonUi);
    themes->addSpacing(8);
    themes->addWidget(m_useRibbon);
    auto* reset = new QPushButton(vq::UiText(IDS_OPT_RESET_LAYOUT), group);
    reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The window that opened the Options dialog is the one whose layout goes back.
    connect(reset, &QPushButton::clicked, this, [this] {
        // window() is the Options dialog, and its parent is the frame that opened it. Any other
        // parent makes the cast null, and then nothing is reset.
        if (auto* frame = dynamic_cast<CVQFrame*>(window()->parentWidget()))
            frame->Commands().Trigger(VQCommand::kResetLayout);
    });
    themes->addWidget(reset);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch();
}

void CVQThemePage::BrowseSkinFile() {
    const QString path = QFileDialog::getOpenFileName(
        this, vq::UiText(IDS_THEME_CHOOSE_SKIN), QString::fromStdString(vq::ProgramDataFolder()),
        vq::UiText(IDS_THEME_SKIN_FILTER));
    // A cancelled file dialog returns an empty path, which leaves the typed text as it was.
    if (!path.isEmpty())
        m_skinFiles->setCurrentText(path);
}

void CVQThemePage::Collect(CVQProgramOptions& options) const {
    options.useRibbonUi = m_useRibbon->isChecked();
    // A skin choice with blank or whitespace-only text falls through to the themes.
    const QString skin = m_skinFiles->currentText().trimmed();
    if (m_skinChoice->isChecked() && !skin.isEmpty()) {
        options.skinType = CVQSkinMan::kSkinFile;
        options.useSkinFile = true;
        options.skinFile = skin.toStdString();
        return;
    }
    // If no theme is checked either, skinType, skinStyle and useSkinFile keep their old values.
    // There is no break, so if more than one button were checked, the last one would win.
    for (std::size_t i = 0; i < m_themes.size(); ++i) {
        if (!m_themes[i]->isChecked())
            continue;
        options.skinType = vq::ThemeChoices()[i].type;
        options.skinStyle = vq::ThemeChoices()[i].style;
        options.useSkinFile = false;
    }
}

namespace vq {

QStringList SkinFileNames() {
    QStringList names;
    for (const std::string& folder : {vq::ProgramDataFolder(), vq::DataFolder()}) {
        const QDir dir(QString::fromStdString(folder));
        // A name found in both folders is listed once. Names are compared exactly, so names
        // differing only in case both stay.
        for (const QString& name : dir.entryList({QStringLiteral("*.zip")}, QDir::Files))
            if (!names.contains(name))
                names << name;
    }
    // The combined list is sorted case-insensitively, so the folder a name came from does not show
    // in its position.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace vq
