// The language menu.
#include "desktop/shell/language/language_menu.h"

#include "core/address/text_util.h"
#include "core/resources/string_ids.h"
#include "desktop/model/language_list.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ui_text.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Where the maker offers the translations made since this version.
constexpr const char* kTranslationsPage = "https://www.kestrova.com/velloquin/languages/";

} // namespace

// The menu is a child of the frame's window and becomes the menu of the "Language" command.
void CVQLanguageMenu::Install(CVQFrame& frame) {
    auto* menu = new CVQLanguageMenu(frame, &frame.Window());
    frame.Commands().Action(VQCommand::kLanguage)->setMenu(menu);
}

CVQLanguageMenu::CVQLanguageMenu(CVQFrame& frame, QWidget* parent) : QMenu(parent), m_frame(frame) {
    Rebuild();
}

void CVQLanguageMenu::Rebuild() {
    clear();
    const CVQProgramOptions& options = m_frame.Options();
    // Empty when no file is in use, so the English row, whose file is empty, is the one checked.
    const std::string inUse = options.useLngFile ? options.lngFile : std::string();
    auto* group = new QActionGroup(this);
    int index = 0;
    for (const CVQLanguageChoice& choice : vq::LanguageList()) {
        QAction* item = addAction(QString::fromStdString(choice.name));
        item->setCheckable(true);
        item->setChecked(vq::EqualsIgnoreCase(choice.file, inUse));
        // index counts every row, so rows past kChoosable are shown but disabled.
        item->setEnabled(index++ < kChoosable);
        group->addAction(item);
        // The file name is copied into the lambda, which outlives choice.
        const std::string file = choice.file;
        connect(item, &QAction::triggered, this, [this, file] { Choose(file); });
    }
    addSeparator();
    addAction(vq::UiText(IDS_LNG_DOWNLOAD_OTHER), this,
              [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kTranslationsPage))); });
    // Queued: the items go, and the one clicked is still sending its signal.
    addAction(vq::UiText(IDS_LNG_REFRESH), this, [this] {
        QMetaObject::invokeMethod(this, &CVQLanguageMenu::Rebuild, Qt::QueuedConnection);
    });
}

// Only the language fields of a copy of the options change before the frame applies them. The
// rebuild is queued because clear() would delete the action that is still sending triggered.
void CVQLanguageMenu::Choose(const std::string& file) {
    CVQProgramOptions options = m_frame.Options();
    options.useLngFile = !file.empty();
    options.lngFile = file;
    m_frame.ApplyOptions(options);
    QMetaObject::invokeMethod(this, &CVQLanguageMenu::Rebuild, Qt::QueuedConnection);
}
