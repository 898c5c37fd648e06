// The Browser tab.
#include "desktop/shell/browser/browser_view.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/panes/placeholder_pane.h"
#include "desktop/shell/ui_text.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

// The address bar and toolbar are built before the control is asked for, so the tab keeps its
// toolbar and commands even when the factory is empty or returns nullptr. In that case a
// placeholder pane takes the stretch slot, and no control signals are connected.
CVQBrowserView::CVQBrowserView(CVQCommandSet& commands, const CVQBrowserFactory& factory,
                               QWidget* parent)
    : QWidget(parent), m_toolBar(new QToolBar(this)), m_address(new QComboBox(this)),
      m_openFile([](const QUrl& file) { QDesktopServices::openUrl(file); }) {
    // Editable so that an address can be typed. NoInsert stops Enter from adding the text to the
    // list on its own, because Remember orders and trims the list.
    m_address->setEditable(true);
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setToolTip(vq::UiText(IDS_ADDRESS_BAR));
    vq::NameControl(m_address, vq::UiText(IDS_ADDRESS_BAR));
    vq::NameOverflowButton(m_toolBar);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_address->setMinimumContentsLength(30);
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this,
            &CVQBrowserView::LoadTypedAddress);
    // Picking an entry of the history list loads it at once, through the same path as a typed
    // address, which also moves it to the top.
    connect(m_address, &QComboBox::activated, this, [this] { LoadTypedAddress(); });
    BuildToolBar(commands);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    m_control = factory ? factory(this) : nullptr;
    if (!m_control) {
        layout->addWidget(new CVQPlaceholderPane(vq::UiText(IDS_BROWSER_UNAVAILABLE), this), 1);
        return;
    }
    layout->addWidget(m_control, 1);
    // The control starts at kTextSizeStart (3), so StepTextSize cycles on from the step the
    // control really shows.
    m_control->SetTextSize(m_textSize);
    connect(m_control, &CVQBrowserControl::UrlChanged, this, &CVQBrowserView::ShowAddress);
    connect(m_control, &CVQBrowserControl::LinkHovered, this, &CVQBrowserView::LinkHovered);
    connect(m_control, &CVQBrowserControl::LoadFinished, this, &CVQBrowserView::OnLoadFinished);
    connect(m_control, &CVQBrowserControl::FileOffered, this, &CVQBrowserView::OnFileOffered);
}

void CVQBrowserView::BuildToolBar(CVQCommandSet& commands) {
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setWindowTitle(vq::UiText(IDS_TOOLBAR_BROWSER));
    m_toolBar->addAction(commands.Action(VQCommand::kGoTo));
    m_toolBar->addAction(commands.Action(VQCommand::kWorkOffline));
    m_toolBar->addSeparator();
    for (VQCommand command : {VQCommand::kBack, VQCommand::kForward, VQCommand::kStopBrowsing,
                              VQCommand::kRefresh, VQCommand::kHome})
        m_toolBar->addAction(commands.Action(command));
    m_toolBar->addSeparator();
    m_toolBar->addAction(commands.Action(VQCommand::kReport));
    m_toolBar->addAction(commands.Action(VQCommand::kFindInContents));
    m_toolBar->addSeparator();
    m_toolBar->addAction(commands.Action(VQCommand::kRecord));
    m_toolBar->addWidget(m_address);
    m_toolBar->addAction(commands.Action(VQCommand::kLoadUrl));

    // Wraps a no-argument control method in a handler that does nothing while there is no control.
    // This keeps these toolbar commands harmless in the placeholder tab.
    auto control = [this](void (CVQBrowserControl::*op)()) {
        return [this, op] {
            if (m_control)
                (m_control->*op)();
        };
    };
    commands.SetHandler(VQCommand::kBack, control(&CVQBrowserControl::Back));
    commands.SetHandler(VQCommand::kForward, control(&CVQBrowserControl::Forward));
    commands.SetHandler(VQCommand::kStopBrowsing, control(&CVQBrowserControl::Stop));
    commands.SetHandler(VQCommand::kRefresh, control(&CVQBrowserControl::Reload));
    commands.SetHandler(VQCommand::kFontSize, [this] { StepTextSize(); });
    commands.SetHandler(VQCommand::kLoadUrl, [this] { LoadTypedAddress(); });
    // The handler reads the action's checked state, which Qt has already toggled when triggered
    // fires, so the view's offline flag follows the toolbar button.
    QAction* offline = commands.Action(VQCommand::kWorkOffline);
    commands.SetHandler(VQCommand::kWorkOffline,
                        [this, offline] { SetOffline(offline->isChecked()); });
}

void CVQBrowserView::Navigate(const QUrl& url) {
    // The bar shows the target before loading, so it also shows addresses the program navigates
    // to, not only typed ones.
    m_address->setEditText(url.toDisplayString());
    if (m_control)
        m_control->Navigate(url);
}

void CVQBrowserView::SetNavigationFilter(CVQBrowserControl::NavigationFilter filter) {
    if (m_control)
        m_control->SetNavigationFilter(std::move(filter));
}

void CVQBrowserView::LoadTypedAddress() {
    const QString text = m_address->currentText().trimmed();
    if (text.isEmpty())
        return;
    Remember(text);
    Navigate(QUrl::fromUserInput(text));
}

// The offline error page is the program's own file: the address bar keeps the page's address,
// which the user may correct or load again.
void CVQBrowserView::ShowAddress(const QUrl& url) {
    // m_errorPageFor must be valid, so before any error page has been shown every address is
    // displayed as is.
    const bool errorPage = url == m_errorPageShown && m_errorPageFor.isValid();
    m_address->setEditText((errorPage ? m_errorPageFor : url).toDisplayString());
}

QUrl CVQBrowserView::Url() const {
    return m_control ? m_control->Url() : QUrl();
}

QStringList CVQBrowserView::History() const {
    QStringList history;
    for (int i = 0; i < m_address->count(); ++i)
        history << m_address->itemText(i);
    return history;
}

void CVQBrowserView::SetHistory(const QStringList& history) {
    // clear() also wipes the edit text, so the typed text is saved first and put back. The list
    // keeps at most kHistoryEntries (10) entries, and later ones are dropped.
    const QString typed = m_address->currentText();
    m_address->clear();
    m_address->addItems(history.mid(0, kHistoryEntries));
    m_address->setEditText(typed);
}

void CVQBrowserView::Remember(const QString& address) {
    if (!m_rememberHistory)
        return;
    QStringList history = History();
    // The address is removed before it is put first, so it appears once. Example: [b, a] with a
    // typed gives [a, b].
    history.removeAll(address);
    history.prepend(address);
    SetHistory(history);
}

void CVQBrowserView::StepTextSize() {
    // Wraps after the largest step: from 4 the next step is 0.
    m_textSize = (m_textSize + 1) % 5;
    if (m_control)
        m_control->SetTextSize(m_textSize);
}

void CVQBrowserView::SetOffline(bool offline) {
    // The flag is kept even without a control, so Offline() still reports the toolbar state.
    m_offline = offline;
    if (m_control)
        m_control->SetOffline(offline);
}

void CVQBrowserView::OnLoadFinished(const QUrl& url, CVQBrowserControl::VQLoadError error) {
    if (error == CVQBrowserControl::VQLoadError::kNone) {
        emit PageLoaded(url);
        return;
    }
    // An error page that itself cannot be shown gets the browser's own display.
    if (!m_errorPage || url == m_errorPageShown)
        return;
    // The hook may return nullopt to keep the browser's own display. Otherwise the page and the
    // failed address are recorded before navigating, so ShowAddress and the check above recognise
    // the error page. m_control is non-null here because this slot is only connected when a
    // control exists.
    if (const std::optional<QUrl> page = m_errorPage(url, error)) {
        m_errorPageShown = *page;
        m_errorPageFor = url;
        m_control->Navigate(*page);
    }
}

// A file of the copy that the page view cannot show (a PDF, an archive) opens in the program the
// desktop has for its type. A file offered by a server is not fetched behind the user's back.
void CVQBrowserView::OnFileOffered(const QUrl& url) {
    // Only local files are opened. Rebuilding the URL through toLocalFile gives a plain file URL
    // without query or fragment.
    if (url.isLocalFile() && m_openFile)
        m_openFile(QUrl::fromLocalFile(url.toLocalFile()));
}
