// Writing the HTML download report: its head, tabs, one row per file and its end.
#include "core/project/download_report.h"

#include "core/address/contained_dir.h"
#include "core/address/local_path_mapper.h"
#include "core/address/text_util.h"
#include "core/project/doc_node.h"
#include "core/project/file_types.h"
#include "core/project/project_settings.h"
#include "core/project/text_format.h"
#include "core/resources/report_logo.h"
#include "core/resources/string_table.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The report lives in the copy's folder: it is reached from there without following a link.
bool WriteFile(const std::string& folder, const std::string& path, bool append, const void* data,
               std::size_t size) {
    const CVQContainedDir dir(folder, path, true);
    // With append, O_APPEND puts every write at the end of the report; without it, O_TRUNC empties
    // an existing file, which is how Start begins the report afresh with a write of zero bytes.
    const int fd = dir.OpenFile(O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
    if (fd < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    bool written = true;
    // Loops over partial writes: a write of 100 of 300 bytes advances by 100 and retries the rest,
    // EINTR retries, and 0 or any other error stops with failure. The descriptor is closed either
    // way, and a failed close fails the whole write.
    while (written && size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    return ::close(fd) == 0 && written;
}

std::string Text(int id) {
    // Every string-table text is escaped before it enters the page, so a translation holding "<"
    // or "&" cannot break the markup.
    return vq::HtmlEscape(VQText(id));
}

constexpr std::string_view kHead = R"(<HTML>
<HEAD>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">
<META NAME="GENERATOR" CONTENT="Velloquin v5.0">
)";

constexpr std::string_view kStyle = R"(<STYLE TYPE="text/css">
.clsHeading { font-family: Arial; font-size: 16pt; font-weight: bold; }
TD.clsTitle { font-family: Arial; font-size: 8pt; background-color: #FFFFFF; }
TD.clsTitleB { font-family: Arial; font-size: 8pt; font-weight: bold; background-color: #FFFFFF; }
TH { text-align: center; color: #FFFFFF; background-color: #3366cc;
     border-top: 1px solid #71C2FF; border-left: 1px solid #71C2FF;
     border-bottom: 1px solid #264E75; border-right: 1px solid #264E75; }
TR.data { font-family: Arial; font-size: 8pt; background-color: #EEE; }
TD.tab { font-family: Arial; font-size: 10pt; font-weight: bold; background-color: #EEE; }
TD.seltab { font-family: Arial; font-size: 10pt; font-weight: bold; background-color: #DEDEDE; }
A.link { font-family: Arial; font-size: 12px; font-weight: bold; color: #003399;
         text-decoration: underline; }
A.link:hover { color: #4273BD; }
BODY { font-family: Arial; font-size: 8pt; }
</STYLE>
)";

// A shown row gets back its own display (a table row); "block" would break the columns.
constexpr std::string_view kScript = R"(<SCRIPT TYPE="text/javascript">
var tabIds = ["tab_all", "tab_downloaded", "tab_unchanged", "tab_cache", "tab_skipped", "tab_error"];
function showRows(showId, selTabId) {
  var all = document.getElementsByTagName("*");
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    if (!e.id)
      continue;
    if (tabIds.indexOf(e.id) >= 0)
      e.className = (e.id == selTabId) ? "seltab" : "tab";
    else
      e.style.display = (showId == "" || showId == e.id) ? "" : "none";
  }
}
</SCRIPT>
</HEAD>
<BODY>
)";

// One tab of the report: rowId is the row ID it shows (empty for all rows), tabId the ID of its
// cell, and label the string-table id of its caption.
struct Tab {
    const char* rowId;
    const char* tabId;
    int label;
};

// The rowIds must match the IDs RowHtml gives rows, and the tabIds the tabIds list in kScript,
// which showRows uses to tell tab cells from rows; the first tab, all rows, starts selected.
constexpr Tab kTabs[] = {
    {"", "tab_all", IDS_REPORT_TAB_ALL},
    {"downloaded", "tab_downloaded", IDS_REPORT_TAB_DOWNLOADED},
    {"unchanged", "tab_unchanged", IDS_REPORT_TAB_UNCHANGED},
    {"cache", "tab_cache", IDS_REPORT_TAB_CACHE},
    {"skipped", "tab_skipped", IDS_REPORT_TAB_SKIPPED},
    {"error", "tab_error", IDS_REPORT_TAB_ERRORS},
};

std::string InfoRow(int label, std::string_view value) {
    // The value is made printable before it is escaped, so control characters and markup in a
    // project path, title or address are shown as text.
    return "<TR><TD CLASS='clsTitleB'>" + Text(label) + "</TD><TD CLASS='clsTitle'>" +
           vq::HtmlEscape(vq::PrintableText(value)) + "</TD></TR>\n";
}

// Each tab calls showRows both from a click on its cell and through its link. A white cell two
// pixels wide separates the tabs, and the closing row spans 11 columns: six tabs plus five
// separators.
std::string TabRow() {
    std::string html = "<TABLE BORDER=0 CELLPADDING=4 CELLSPACING=0>\n<TR>\n";
    bool first = true;
    for (const Tab& tab : kTabs) {
        if (!first)
            html += "<TD WIDTH=2 BGCOLOR='#FFFFFF'></TD>\n";
        const std::string call = VQFormatText("showRows('%s','%s')", tab.rowId, tab.tabId);
        html += VQFormatText("<TD ID='%s' CLASS='%s' onclick=\"%s\">", tab.tabId,
                             first ? "seltab" : "tab", call.c_str());
        html +=
            "<A CLASS='link' HREF=\"javascript:" + call + "\">" + Text(tab.label) + "</A></TD>\n";
        first = false;
    }
    html += "</TR>\n<TR><TD CLASS='seltab' COLSPAN=11></TD></TR>\n</TABLE>\n";
    return html;
}

std::string Cell(std::string_view content, bool centered) {
    // The content is inserted as it is; each caller escapes it beforehand.
    return std::string(centered ? "<TD ALIGN='center'>" : "<TD>") + std::string(content) + "</TD>";
}

} // namespace

// The report goes into kReportFolder below the save directory in use, named after the title made
// legal as a file name plus "_Report.htm".
std::string CVQDownloadReport::PathFor(std::string_view saveDirInUse, std::string_view title) {
    return vq::DirectoryWithSlash(saveDirInUse) + std::string(kReportFolder) + "/" +
           vq::LegalFileName(title) + "_Report.htm";
}

bool CVQDownloadReport::Start(const std::string& folder, const std::string& path) {
    // Folder and path are stored under the lock for later Append calls. The empty truncating write
    // creates or empties the report, then the logo is written under kLogoName into the report's
    // directory, which HeaderHtml's IMG refers to by that bare name.
    std::lock_guard lock(m_lock);
    m_folder = folder;
    m_path = path;
    const std::size_t slash = path.rfind('/');
    // The directory keeps its trailing slash: for "r/x_Report.htm" it is "r/", and with no slash
    // it is empty, so the logo name is used on its own.
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (!WriteFile(folder, path, false, nullptr, 0))
        return false;
    const auto logo = vq::ReportLogoGif();
    return WriteFile(folder, dir + std::string(kLogoName), false, logo.data(), logo.size());
}

// Header, Row and End each build their HTML before taking the lock in Append.
bool CVQDownloadReport::Header(const CVQReportHeader& header) {
    return Append(HeaderHtml(header));
}

bool CVQDownloadReport::Row(const CVQReportRow& row) {
    return Append(RowHtml(row));
}

bool CVQDownloadReport::End() {
    return Append(EndHtml());
}

std::string CVQDownloadReport::Path() const {
    std::lock_guard lock(m_lock);
    return m_path;
}

// In order: head, style and script, the logo and heading, the information table with one URL row
// per start address, the tab strip and the column headings. The column table stays open for the
// rows and is closed by EndHtml.
std::string CVQDownloadReport::HeaderHtml(const CVQReportHeader& header) {
    const std::string heading = Text(IDS_REPORT_TITLE);
    std::string html(kHead);
    html += "<TITLE>Velloquin " + heading + "</TITLE>\n";
    html += kStyle;
    html += kScript;
    html += "<TABLE BORDER=0 CELLPADDING=2 CELLSPACING=0>\n<TR><TD WIDTH=120><IMG SRC=\"" +
            std::string(kLogoName) + "\" WIDTH=234 HEIGHT=60 ALT=\"\"></TD>" +
            "<TD CLASS='clsHeading'>" + heading + "</TD></TR>\n</TABLE>\n";
    html += "<TABLE BORDER=0 CELLPADDING=2 CELLSPACING=0>\n";
    html += InfoRow(IDS_REPORT_PROJECT, header.projectPath);
    html += InfoRow(IDS_REPORT_PRJ_TITLE, header.title);
    for (const std::string& address : header.startAddresses)
        html += InfoRow(IDS_REPORT_URL, address);
    html += InfoRow(IDS_REPORT_DIRECTORY, header.projectDir);
    html += InfoRow(IDS_REPORT_STARTED, vq::DateTimeText(header.started, true));
    html += "</TABLE>\n<BR>\n";
    html += TabRow();
    html += "<TABLE WIDTH='100%'>\n<TR>";
    // Six columns in the order RowHtml writes its cells: status, address, type, size, modified and
    // level; their widths add up to 90%.
    static constexpr std::pair<int, const char*> kColumns[] = {
        {IDS_REPORT_COL_STATUS, "10%"},   {IDS_REPORT_COL_URL, "40%"},
        {IDS_REPORT_COL_TYPE, "10%"},     {IDS_REPORT_COL_SIZE, "10%"},
        {IDS_REPORT_COL_MODIFIED, "15%"}, {IDS_REPORT_COL_LEVEL, "5%"}};
    for (const auto& [label, width] : kColumns)
        html += VQFormatText("<TH WIDTH='%s'>", width) + Text(label) + "</TH>";
    html += "</TR>\n";
    return html;
}

std::string CVQDownloadReport::RowHtml(const CVQReportRow& row) {
    const char* id = "downloaded";
    std::string status;
    // An error code takes precedence over the disposition: a row with error 404 and disposition 2
    // is filed under "error". Otherwise 1 is skipped, 2 unchanged, 8 from cache, and any other
    // value downloaded; the id chosen is what showRows filters on.
    if (row.errorCode != 0) {
        id = "error";
        status = "<FONT COLOR=#FF0000>" +
                 vq::HtmlEscape(VQFormat(IDS_REPORT_ERROR, row.errorCode)) + "</FONT>";
    } else if (row.disposition == 1) {
        id = "skipped";
        status = Text(IDS_REPORT_SKIPPED);
    } else if (row.disposition == 2) {
        id = "unchanged";
        status = Text(IDS_REPORT_UNCHANGED);
    } else if (row.disposition == 8) {
        id = "cache";
        status = Text(IDS_REPORT_FROM_CACHE);
    } else {
        status = Text(IDS_REPORT_DOWNLOADED);
    }
    // Empty cells get a non-breaking space so they are still drawn; a row without a node shows no
    // type or level, and a level of kNoPosition is shown empty too.
    const std::string none = "&nbsp;";
    std::string group = row.node ? vq::HtmlEscape(vq::FileGroupName(row.node->group)) : "";
    if (group.empty())
        group = none;
    const bool hasLevel = row.node && row.node->level != kNoPosition;
    const std::string level = hasLevel ? std::to_string(row.node->level) : none;
    const std::string modified =
        row.lastModified ? vq::HtmlEscape(vq::DateTimeText(*row.lastModified, false)) : none;

    std::string html = "<TR CLASS='data' ID='" + std::string(id) + "'>";
    html += Cell(status, true);
    html += Cell(vq::HtmlEscape(vq::PrintableText(row.address)), false);
    html += Cell(group, true);
    html += Cell(vq::HtmlEscape(vq::SizeText(row.size)), true);
    html += Cell(modified, true);
    html += Cell(level, true);
    return html + "</TR>\n";
}

std::string CVQDownloadReport::EndHtml() {
    // Closes the column table opened by HeaderHtml, then the body and the page.
    return "</TABLE>\n</BODY>\n</HTML>\n";
}

bool CVQDownloadReport::Append(const std::string& html) {
    std::lock_guard lock(m_lock);
    // Without a path (Start never called) nothing is written and false is returned; every call
    // opens the file anew through WriteFile under the report's lock, so rows from several callers
    // never interleave.
    return !m_path.empty() && WriteFile(m_folder, m_path, true, html.data(), html.size());
}
