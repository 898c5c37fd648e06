// "Export Project" in the window. Until the export wizard is there, it offers the ZIP kind: the
// archive's name, the files and the password asked, the choice kept in the project's export
// settings, and the archive written behind a progress window.
#pragma once

class CVQMainFrame;

namespace vq {

void SetExportHandlers(CVQMainFrame& frame);
// The command itself, as a click runs it.
void ExportProjectToZip(CVQMainFrame& frame);

} // namespace vq
