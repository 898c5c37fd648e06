// Puts the Contents pane and the Download Info tab into the main window and gives the window's
// commands on the selected nodes their handlers.
#pragma once

class CVQApp;
class CVQContentsPanel;
class CVQDownldInfo;
class CVQMainFrame;

namespace vq {

void InstallContentsViews(CVQMainFrame& frame, CVQApp& app);
// The views of a window they were installed in (tests, screenshots).
CVQContentsPanel* ContentsPanel(const CVQMainFrame& frame);
CVQDownldInfo* DownloadInfo(const CVQMainFrame& frame);

} // namespace vq
