// The language menu.
#include "desktop/shell/language/language_menu.h"

#include "desktop/address/text_util.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/app.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/language/language_list.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/ui_text.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Where the maker offers the translations made since this version.
constexpr const char* kTranslationsPage = "https://www.kestrova.com/velloquin/languages/";

} // namespace

void CVQLanguageMenu::Install(CVQMainFrame& frame, CVQApp& app) {
    auto* menu = new CVQLanguageMenu(app, &frame);
    frame.Commands().Action(VQCommand::kLanguage)->setMenu(menu);
}

CVQLanguageMenu::CVQLanguageMenu(CVQApp& app, QWidget* parent) : QMenu(parent), m_app(app) {
    Rebuild();
}

void CVQLanguageMenu::Rebuild() {
    clear();
    const CVQProgramOptions& options = m_app.Options();
    const std::string inUse = options.useLngFile ? options.lngFile : std::string();
    auto* group = new QActionGroup(this);
    int index = 0;
    for (const CVQLanguageChoice& choice : vq::LanguageList()) {
        QAction* item = addAction(QString::fromStdString(choice.name));
        item->setCheckable(true);
        item->setChecked(vq::EqualsIgnoreCase(choice.file, inUse));
        item->setEnabled(index++ < kChoosable);
        group->addAction(item);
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

void CVQLanguageMenu::Choose(const std::string& file) {
    CVQProgramOptions options = m_app.Options();
    options.useLngFile = !file.empty();
    options.lngFile = file;
    m_app.ApplyOptions(options);
    QMetaObject::invokeMethod(this, &CVQLanguageMenu::Rebuild, Qt::QueuedConnection);
}
