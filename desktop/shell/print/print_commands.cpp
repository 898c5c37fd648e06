// The print commands of the window.
#include "desktop/shell/print/print_commands.h"

#include "core/project/doc.h"
#include "core/project/tree_queries.h"
#include "core/resources/string_ids.h"
#include "desktop/model/print_list.h"
#include "desktop/shell/browser/browser_control.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/print/print_job.h"
#include "desktop/shell/ui_text.h"

#include <QDockWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>

namespace {

// Status-bar messages of the print commands stay up for this many milliseconds.
constexpr int kMessageMs = 5000;
// Lines of the contents tree laid out at a time: the layout's cost grows faster than its length.
constexpr int kTreeLinesPerPart = 400;

void FillTreePart(const std::vector<vq::CVQTreeLine>& lines, int part, QTextDocument& document) {
    // One indent step per tree level, so a line's depth sets how far right it starts.
    document.setIndentWidth(18);
    QTextCursor cursor(&document);
    QTextCharFormat title;
    title.setFontWeight(QFont::Bold);
    QTextCharFormat plain;
    QTextCharFormat faint;
    faint.setForeground(Qt::darkGray);
    const std::size_t from = static_cast<std::size_t>(part) * kTreeLinesPerPart;
    const std::size_t to = std::min(lines.size(), from + kTreeLinesPerPart);
    for (std::size_t i = from; i < to; ++i) {
        const vq::CVQTreeLine& line = lines[i];
        QTextBlockFormat block;
        block.setIndent(line.depth);
        // The first line takes the block an empty document already has, so a part does not begin
        // with a blank line.
        if (i == from)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        // The title is bold, then the address is plain and the status is gray in parentheses; an
        // empty address or status adds nothing to the line.
        cursor.insertText(QString::fromStdString(line.title), title);
        if (!line.address.empty())
            cursor.insertText(QStringLiteral("  ") + QString::fromStdString(line.address), plain);
        if (!line.status.empty())
            cursor.insertText(QStringLiteral("  (") + QString::fromStdString(line.status) +
                                  QLatin1Char(')'),
                              faint);
    }
}

} // namespace

// The default chooser runs the print dialog on the window's printer and agrees only when the
// dialog is accepted; the object is a child of the window.
CVQPrintCommands::CVQPrintCommands(CVQFrame& frame)
    : QObject(&frame.Window()), m_frame(frame), m_chooser([&frame](QPrinter& printer) {
          QPrintDialog dialog(&printer, &frame.Window());
          return dialog.exec() == QDialog::Accepted;
      }) {
    setObjectName(QStringLiteral("printCommands"));
}

// Shows the interface text of textId in the status bar for kMessageMs.
void CVQPrintCommands::Tell(int textId) const {
    m_frame.ShowStatus(vq::UiText(textId), kMessageMs);
}

// Without an open project it does nothing; with no folder given, StoredPages gives every stored
// page of the tree.
void CVQPrintCommands::PrintSite() {
    if (CVQDoc* doc = m_frame.Host().Doc())
        PrintPages(vq::StoredPages(*doc));
}

void CVQPrintCommands::PrintFolder() {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc)
        return;
    const std::string folder = ChosenFolder();
    // An empty folder means that neither the Contents selection nor the browser gave a local file,
    // so the user is told before any dialog opens.
    if (folder.empty()) {
        Tell(IDS_PRINT_NO_FOLDER);
        return;
    }
    PrintPages(vq::StoredPages(*doc, folder));
}

std::string CVQPrintCommands::ChosenFolder() const {
    CVQDoc* doc = m_frame.Host().Doc();
    QDockWidget* pane = m_frame.Pane(CVQFrame::VQPane::kContents);
    auto* panel = pane ? qobject_cast<CVQContentsPanel*>(pane->widget()) : nullptr;
    std::string file;
    if (panel && doc) {
        // Only the first selected node counts; when it has no local path, the browser's page is
        // tried instead.
        const std::vector<std::uint32_t> selected = panel->SelectedNodes();
        if (!selected.empty())
            if (const auto node = CVQTreeQueries(*doc).Node(selected.front()))
                file = node->localPath;
    }
    CVQBrowserControl* browser = m_frame.Browser() ? m_frame.Browser()->Control() : nullptr;
    // The browser's page is used only when its URL is a local file.
    if (file.empty() && browser && browser->Url().isLocalFile())
        file = browser->Url().toLocalFile().toStdString();
    // The folder is the file's parent: "/p/site/a.html" gives "/p/site".
    return file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
}

void CVQPrintCommands::PrintPages(const std::vector<std::string>& pages) {
    // An empty list is told before the printer dialog, so the user never chooses a printer for
    // nothing.
    if (pages.empty()) {
        Tell(IDS_PRINT_NO_PAGES);
        return;
    }
    QPrinter& printer = m_frame.Printer();
    // Cancelling the dialog ends the command without a message.
    if (!m_chooser(printer))
        return;
    CVQPrintJob job(printer, &m_frame.Window());
    // One part per page; each part loads pages[part] into the fresh document the job hands it.
    const auto result =
        job.Print(static_cast<int>(pages.size()),
                  vq::UiFormat(IDS_PRINT_PAGES_PROGRESS, QString::number(pages.size())),
                  [&pages](int part, QTextDocument& document) {
                      vq::LoadStoredPage(QString::fromStdString(pages[part]), document);
                  });
    // A finished print says nothing, while a cancelled one and a failed one get different
    // messages.
    if (result != CVQPrintJob::VQResult::kPrinted)
        Tell(result == CVQPrintJob::VQResult::kCancelled ? IDS_PRINT_CANCELLED : IDS_PRINT_FAILED);
}

void CVQPrintCommands::PrintTree() {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc)
        return;
    QPrinter& printer = m_frame.Printer();
    if (!m_chooser(printer))
        return;
    // The lines are gathered only after the printer was chosen.
    const std::vector<vq::CVQTreeLine> lines = vq::TreeLines(*doc);
    // Rounds up: 400 lines make 1 part, 401 make 2 and 0 make none.
    const int parts = static_cast<int>((lines.size() + kTreeLinesPerPart - 1) / kTreeLinesPerPart);
    CVQPrintJob job(printer, &m_frame.Window());
    const auto result = job.Print(
        parts, vq::UiText(IDS_PRINT_TREE_PROGRESS),
        [&lines](int part, QTextDocument& document) { FillTreePart(lines, part, document); });
    if (result != CVQPrintJob::VQResult::kPrinted)
        Tell(result == CVQPrintJob::VQResult::kCancelled ? IDS_PRINT_CANCELLED : IDS_PRINT_FAILED);
}

namespace vq {

void InstallPrintCommands(CVQFrame& frame) {
    // The object's parent is the window, so it lives as long as the window, and the handlers keep
    // only this pointer.
    auto* print = new CVQPrintCommands(frame);
    CVQCommandSet& commands = frame.Commands();
    commands.SetHandler(VQCommand::kPrintSite, [print] { print->PrintSite(); });
    commands.SetHandler(VQCommand::kPrintFolder, [print] { print->PrintFolder(); });
    commands.SetHandler(VQCommand::kPrintTree, [print] { print->PrintTree(); });
}

} // namespace vq
