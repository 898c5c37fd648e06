// Installing the Contents pane and the Download Info tab.
#include "desktop/shell/contents/contents_views.h"

#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/download_info/download_info.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/settings/settings_commands.h"

#include <QDockWidget>
#include <QTabWidget>

namespace vq {

// Both views are created with the frame as parent and given object names, because ContentsPanel
// and DownloadInfo below find them again by exactly these names; renaming one here breaks those
// lookups.
void InstallContentsViews(CVQFrame& frame) {
    auto* panel = new CVQContentsPanel(frame);
    panel->setObjectName(QStringLiteral("ContentsPanel"));
    frame.SetPaneWidget(CVQFrame::VQPane::kContents, panel);
    auto* info = new CVQDownldInfo(frame);
    info->setObjectName(QStringLiteral("DownloadInfo"));
    frame.SetTabWidget(CVQFrame::VQTab::kDownloadInfo, info);
    // A request from the Download Info tab raises the Contents pane and selects the node with that
    // address; the connection ends when the panel is destroyed, but the lambda holds a reference
    // to the frame, so the frame must outlive the panel.
    QObject::connect(info, &CVQDownldInfo::FileLocationRequested, panel,
                     [&frame, panel](const QString& address) {
                         frame.Pane(CVQFrame::VQPane::kContents)->raise();
                         panel->SelectAddress(address.toStdString());
                     });

    // The settings commands get a way to read the panel's selected addresses only if the window
    // has such a child; otherwise no selection source is set.
    if (auto* settings = frame.Window().findChild<CVQSettingsCommands*>())
        settings->SetSelectionSource([panel] { return panel->SelectedAddresses(); });

    using C = VQCommand;
    CVQCommandSet& c = frame.Commands();
    c.SetHandler(C::kDownloadBranch, [panel] { panel->DownloadBranch(); });
    c.SetHandler(C::kConvertBranch, [panel] { panel->ConvertBranch(); });
    c.SetHandler(C::kSelectForDownload, [panel] { panel->ToggleSelection(); });
    c.SetHandler(C::kAddFolder, [panel] { panel->AddNode(true); });
    c.SetHandler(C::kAddLink, [panel] { panel->AddNode(false); });
    c.SetHandler(C::kDeleteNode, [panel] { panel->DeleteSelected(); });
    c.SetHandler(C::kNodeProperties, [panel] { panel->ShowProperties(); });
    c.SetHandler(C::kFind, [panel] { panel->ShowFind(); });
    // With no browser view open the command does nothing; otherwise it searches the contents for
    // the browser's current address.
    c.SetHandler(C::kFindInContents, [&frame, panel] {
        if (frame.Browser())
            panel->FindInContents(frame.Browser()->Url());
    });
    c.SetHandler(C::kCut, [panel] { panel->Cut(); });
    c.SetHandler(C::kCopy, [panel] { panel->Copy(); });
    c.SetHandler(C::kPaste, [panel] { panel->Paste(); });
}

CVQContentsPanel* ContentsPanel(const CVQFrame& frame) {
    return frame.Window().findChild<CVQContentsPanel*>(QStringLiteral("ContentsPanel"));
}

CVQDownldInfo* DownloadInfo(const CVQFrame& frame) {
    return frame.Window().findChild<CVQDownldInfo*>(QStringLiteral("DownloadInfo"));
}

} // namespace vq
