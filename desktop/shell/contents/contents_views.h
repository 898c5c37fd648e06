// Puts the Contents pane and the Download Info tab into the main window and gives the window's
// commands on the selected nodes their handlers.
#pragma once

class CVQContentsPanel;
class CVQDownldInfo;
class CVQFrame;

namespace vq {

void InstallContentsViews(CVQFrame& frame);
// The views of a window they were installed in (tests, screenshots).
CVQContentsPanel* ContentsPanel(const CVQFrame& frame);
CVQDownldInfo* DownloadInfo(const CVQFrame& frame);

} // namespace vq
