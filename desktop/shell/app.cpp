// The desktop program's application object.
#include "desktop/shell/app.h"

#include "core/engine/error_page.h"
#include "core/net/dial_up.h"
#include "core/project/doc.h"
#include "core/resources/string_ids.h"
#include "desktop/model/options_change.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/countdown_dlg.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/dialogs/tip_dlg.h"
#include "desktop/shell/first_run/first_run.h"
#include "desktop/shell/language/language_switch.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/panes/projects_panel.h"
#include "desktop/shell/schedule_runner.h"
#include "desktop/shell/skin/skin_manager.h"
#include "desktop/shell/skin/theme_commands.h"
#include "desktop/shell/tree_font.h"
#include "desktop/shell/ui_text.h"
#include "desktop/shell/welcome/welcome_page.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// The framework's own sections beside the program's: the recent projects and the layout of the
// panes and toolbars.
constexpr std::string_view kSectionRecent = "Recent File List";
constexpr std::string_view kSectionWorkspace = "Workspace";
constexpr std::string_view kLayoutValue = "State";

CVQScreenMetrics ScreenMetrics() {
    CVQScreenMetrics metrics;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        metrics.width = screen->availableGeometry().width();
        metrics.height = screen->availableGeometry().height();
    }
    return metrics;
}

} // namespace

CVQApp::CVQApp(std::unique_ptr<CVQRegistry> registry, CVQBrowserFactory browser)
    : m_registry(std::move(registry)), m_browserFactory(std::move(browser)),
      m_options(ScreenMetrics()), m_skinMan(std::make_unique<CVQSkinMan>()) {}

CVQApp::~CVQApp() {
    // The window (and a download it runs) goes before the dial-up connection it may use.
    m_frame.reset();
}

// The normal rectangle of the options, kept on the screen: one saved at another scale or on a
// larger screen would reach past it. The first start makes the window wide enough for the
// commands' captions, which two thirds of a small screen are not.
void CVQApp::PlaceWindow() {
    const CVQWindowState& state = m_options.window;
    if (state.right <= state.left || state.bottom <= state.top)
        return;
    QRect placed(state.left, state.top, state.right - state.left, state.bottom - state.top);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : placed;
    if (!m_registry->HasValue(vq::kSectionDesktop, "Right") &&
        placed.width() < m_frame->CommandsWidth()) {
        placed.setWidth(m_frame->CommandsWidth());
        placed.moveLeft(available.left() + (available.width() - placed.width()) / 2);
    }
    placed.setSize(placed.size().boundedTo(available.size()));
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    placed.moveTo(std::max(placed.left(), available.left()),
                  std::max(placed.top(), available.top()));
    m_frame->setGeometry(placed);
}

bool CVQApp::InitInstance(const QStringList& arguments) {
    const CVQScreenMetrics screen = ScreenMetrics();
    m_options.Load(*m_registry, screen);
    m_schedule.Load(*m_registry);
    LoadRecentProjects();
    m_ras = std::make_unique<CVQRas>(m_options);
    if (!m_options.firstRun)
        vq::LoadLanguage(m_options, nullptr);
    CVQWelcomePage::Build(CVQWelcomePage::DefaultFolder());
    m_commandLine =
        CVQCommandLine::Parse(vq::ToStdStrings(arguments), QDir::currentPath().toStdString());

    m_frame = std::make_unique<CVQMainFrame>(*this);
    CVQProjectsPanel::Install(*m_frame);
    CVQScheduleRunner::Install(*m_frame);
    vq::InstallThemeCommands(*m_frame);
    CVQWelcomePage::Install(*m_frame, CVQWelcomePage::DefaultFolder());
    PlaceWindow();
    m_frame->RestoreLayout(QByteArray::fromBase64(
        QByteArray::fromStdString(m_registry->ReadString(kSectionWorkspace, kLayoutValue, ""))));
    if (m_options.maximizedBrowser)
        m_frame->SetBrowserMaximized(true);
    m_frameCreated = true;
    if (m_options.window.showState == CVQWindowState::kShowMaximized)
        m_frame->showMaximized();
    else
        m_frame->show();
    ApplyLook();
    vq::ApplyTreeFont(*m_frame, m_options);

    // A first start asks for the language and the connection and nothing more: the tips wait for
    // the next start, so that a new user meets one screen after the language.
    const bool firstStart = m_options.firstRun;
    if (firstStart)
        RunFirstRun();
    if (!m_commandLine.download && m_options.showTips && !firstStart)
        QTimer::singleShot(0, this, &CVQApp::ShowTipOfTheDay);
    QTimer::singleShot(0, this, &CVQApp::OpenFirstProject);
    return true;
}

void CVQApp::ExitInstance() {
    if (m_frameCreated)
        SaveOptions();
    // The error pages of this run are temporary.
    const QDir errors(QString::fromStdString(CVQErrorPage::DefaultFolder()));
    for (const QString& name : errors.entryList({QStringLiteral("vq*.htm")}, QDir::Files))
        QFile::remove(errors.filePath(name));
}

bool CVQApp::SaveOptions() {
    if (!m_frameCreated)
        return true;
    if (m_frame) {
        m_registry->WriteString(kSectionWorkspace, kLayoutValue,
                                m_frame->LayoutState().toBase64().toStdString());
    }
    SaveRecentProjects();
    m_schedule.Save(*m_registry);
    return m_options.Save(*m_registry);
}

// --- Recent projects ------------------------------------------------------------------------

void CVQApp::LoadRecentProjects() {
    m_recent.clear();
    for (int i = 1; i <= kRecentProjects; ++i) {
        const std::string path =
            m_registry->ReadString(kSectionRecent, "File" + std::to_string(i), "");
        if (!path.empty())
            m_recent << QString::fromStdString(path);
    }
}

void CVQApp::SaveRecentProjects() {
    for (int i = 1; i <= kRecentProjects; ++i) {
        const std::string name = "File" + std::to_string(i);
        if (i <= m_recent.size())
            m_registry->WriteString(kSectionRecent, name, m_recent[i - 1].toStdString());
        else
            m_registry->Remove(kSectionRecent, name);
    }
}

void CVQApp::AddToRecentProjects(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recent.removeAll(absolute);
    m_recent.prepend(absolute);
    while (m_recent.size() > kRecentProjects)
        m_recent.removeLast();
}

void CVQApp::RemoveFromRecentProjects(const QString& path) {
    m_recent.removeAll(path);
}

// --- Start-up -------------------------------------------------------------------------------

void CVQApp::RunFirstRun() {
    m_options.firstRun = false;
    if (m_options.maximizedBrowser)
        m_frame->SetBrowserMaximized(false);
    vq::RunFirstRunDialogs(*m_frame, *m_ras);
}

void CVQApp::ShowTipOfTheDay() {
    CVQTipDlg tip(m_options.showTips != 0, m_frame.get());
    tip.exec();
    m_options.showTips = tip.ShowAtStartup() ? 1 : 0;
}

void CVQApp::OpenFirstProject() {
    if (m_commandLineDone || !m_frame)
        return;
    m_commandLineDone = true;
    if (m_commandLine.HasProject()) {
        if (!m_frame->OpenProject(QString::fromStdString(m_commandLine.projectPath)))
            return;
        if (m_commandLine.DownloadsProject()) {
            CVQStartRequest request;
            request.unattended = true;
            m_frame->Host().StartDownload(request);
        } else if (m_commandLine.ConvertsProject()) {
            m_frame->Commands().Trigger(VQCommand::kConvert);
        }
        return;
    }
    if (m_options.autoLoad && !m_recent.isEmpty()) {
        const QString last = m_recent.front();
        if (!m_frame->Host().Open(last.toStdString(), CVQProjectHost::VQOpenMode::kQuiet))
            RemoveFromRecentProjects(last);
        else if (m_options.showFirstPage)
            m_frame->Commands().Trigger(VQCommand::kBrowseFiles);
    }
    // The welcome page when no project is open, or when the first page is not wanted.
    if (m_options.showWelcome && (!m_frame->Host().IsOpen() || !m_options.showFirstPage))
        m_frame->Commands().Trigger(VQCommand::kHome);
}

// --- The end of a download ------------------------------------------------------------------

void CVQApp::DownloadEnded() {
    EndScheduledRun();
}

// After the follow-up, also after a stop: the project is saved without a question and its
// schedule entry is done (unless another entry took over meanwhile).
void CVQApp::EndScheduledRun() {
    if (!m_scheduled.inProgress)
        return;
    const int entry = m_scheduled.entry;
    m_scheduled = CVQScheduledRun();
    if (m_frame && m_frame->Host().Doc() && !m_frame->Host().Doc()->PathName().empty())
        m_frame->Host().Save();
    if (m_schedule.RunningIndex() && static_cast<int>(*m_schedule.RunningIndex()) == entry)
        m_schedule.MarkDone();
}

bool CVQApp::RunCountdown(int seconds, const QString& text) {
    CVQCountdownDlg dialog(seconds, text, m_frame.get());
    return dialog.exec() == QDialog::Accepted;
}

// --- Options --------------------------------------------------------------------------------

void CVQApp::ShowOptionsDialog() {
    CVQOptionsDlg dialog(m_options, *m_ras, m_frame.get());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const CVQProgramOptions edited = dialog.Options();
    if (accepted) {
        ApplyOptions(edited);
        return;
    }
    // The history lists a "Clear" button emptied stay empty after Cancel too.
    CVQProgramOptions kept = m_options;
    kept.findList = edited.findList;
    kept.urlList = edited.urlList;
    kept.browserUrlList = edited.browserUrlList;
    kept.templateFileList = edited.templateFileList;
    ApplyOptions(kept);
}

void CVQApp::ApplyOptions(const CVQProgramOptions& changed) {
    const CVQOptionsChange change = vq::CompareOptions(m_options, changed);
    m_options = changed;
    if (change.language)
        vq::SwitchLanguage(m_options, m_frame.get());
    if (!m_frame)
        return;
    if (change.theme) {
        m_frame->UseRibbon(m_options.useRibbonUi);
        ApplyLook();
    }
    if (change.treeFont)
        vq::ApplyTreeFont(*m_frame, m_options);
    if (change.trayIcon)
        m_frame->SetTrayIcon(m_options.useTray);
    if (change.autoSaveTimer != VQTimerAction::kNone)
        m_frame->RestartAutoSave();
    if (change.clearBrowserHistory && m_frame->Browser())
        m_frame->Browser()->SetHistory({});
    if (m_frame->Browser())
        m_frame->Browser()->SetRemembersHistory(m_options.remBrowserUrl);
}

// The theme or skin file of the options on the program and its window; a skin file that cannot
// be used leaves the theme shown, and the user learns why.
void CVQApp::ApplyLook() {
    const QString problem = m_skinMan->Apply(m_options, m_frame.get());
    vq::ShowThemeChecks(m_frame->Commands(), m_options);
    if (!problem.isEmpty())
        vq::MessageBox(m_frame.get(), problem, QMessageBox::Warning);
}
