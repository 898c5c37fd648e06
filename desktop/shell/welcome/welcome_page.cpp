// The welcome page.
#include "desktop/shell/welcome/welcome_page.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ui_text.h"
#include "platform/user_dirs.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {

// Marker n in the page is replaced by the text of kMarkerTexts[n - 1].
constexpr int kMarkerTexts[CVQWelcomePage::kMarkers] = {
    IDS_WELCOME_1,  IDS_WELCOME_2,  IDS_WELCOME_3,  IDS_WELCOME_4,  IDS_WELCOME_5,  IDS_WELCOME_6,
    IDS_WELCOME_7,  IDS_WELCOME_8,  IDS_WELCOME_9,  IDS_WELCOME_10, IDS_WELCOME_11, IDS_WELCOME_12,
    IDS_WELCOME_13, IDS_WELCOME_14, IDS_WELCOME_15, IDS_WELCOME_16, IDS_WELCOME_17, IDS_WELCOME_18,
    IDS_WELCOME_19, IDS_WELCOME_20, IDS_WELCOME_21};

// Copied by Build into the page's folder beside Welcome.htm.
constexpr const char* kPictures[] = {
    "vqlogo.gif", "welcome01.gif", "welcome02.gif",    "welcome03.gif",      "bkgrnd.jpg",
    "blank.gif",  "group_box.gif", "group_footer.gif", "group_header_1.gif", "group_header_2.gif"};

struct CVQLinkWord {
    const char* word;
    VQCommand command;
};

constexpr CVQLinkWord kLinks[] = {
    {"program_options", VQCommand::kOptions},
    {"project_settings", VQCommand::kSettings},
    {"scheduler", VQCommand::kSchedule},
    {"help", VQCommand::kHelpTopics},
};

// For example, "blank.gif" gives ":/welcome/blank.gif".
QString Resource(const char* name) {
    return QStringLiteral(":/welcome/") + QLatin1String(name);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit. A short write returns false before commit, and
    // the half-written file is discarded, so the old file stays.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString CVQWelcomePage::DefaultFolder() {
    return QString::fromStdString(vq::ProgramDataFolder()) + QStringLiteral("/_VQwelcome");
}

QString CVQWelcomePage::PagePath(const QString& folder) {
    return folder + QStringLiteral("/Welcome.htm");
}

QByteArray CVQWelcomePage::PageText() {
    QFile file(Resource("Welcome.htm"));
    // Gives an empty page when the resource cannot be read, and Build treats that as failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray page = file.readAll();
    for (int n = 1; n <= kMarkers; ++n) {
        // For example, n = 3 turns every "<VQ_REPLACE_3>" into the UTF-8 text of IDS_WELCOME_3.
        const QByteArray marker = "<VQ_REPLACE_" + QByteArray::number(n) + ">";
        page.replace(marker, vq::UiText(kMarkerTexts[n - 1]).toUtf8());
    }
    return page;
}

bool CVQWelcomePage::Build(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // Pictures that cannot be read or written are skipped; only writing the page decides the
    // result.
    for (const char* picture : kPictures) {
        QFile file(Resource(picture));
        if (file.open(QIODevice::ReadOnly))
            WriteFile(folder + QLatin1Char('/') + QLatin1String(picture), file.readAll());
    }
    const QByteArray page = PageText();
    return !page.isEmpty() && WriteFile(PagePath(folder), page);
}

// There are three results. nullopt means the link does not lead to this page with a query, so the
// browser may follow it. A command is run. kCount means a query on this page that names no known
// word: the navigation is blocked and nothing runs. For example, "Welcome.htm?Scheduler" gives
// kSchedule, because the decoded query is compared case-insensitively and cleanPath makes
// differently written paths to the page equal.
std::optional<VQCommand> CVQWelcomePage::LinkCommand(const QUrl& target, const QUrl& page) {
    if (!target.isLocalFile() || !target.hasQuery() || target.query().isEmpty() ||
        QDir::cleanPath(target.toLocalFile()) != QDir::cleanPath(page.toLocalFile()))
        return std::nullopt;
    const QString word = target.query(QUrl::FullyDecoded);
    for (const CVQLinkWord& link : kLinks)
        if (word.compare(QLatin1String(link.word), Qt::CaseInsensitive) == 0)
            return link.command;
    return VQCommand::kCount;
}

void CVQWelcomePage::Install(CVQFrame& frame, const QString& folder) {
    const QUrl page = QUrl::fromLocalFile(PagePath(folder));
    // "Home" is handled even when the frame has no browser.
    frame.Commands().SetHandler(VQCommand::kHome, [&frame, page] { frame.ShowPage(page); });
    CVQBrowserView* browser = frame.Browser();
    if (!browser)
        return;
    CVQCommandSet* commands = &frame.Commands();
    browser->SetNavigationFilter([commands, page](const QUrl& target) {
        const std::optional<VQCommand> command = LinkCommand(target, page);
        // true lets the browser navigate.
        if (!command)
            return true;
        // After the browser has cancelled the navigation: the command may open a dialog.
        if (*command != VQCommand::kCount)
            QTimer::singleShot(0, commands, [commands, c = *command] { commands->Trigger(c); });
        return false;
    });
}
