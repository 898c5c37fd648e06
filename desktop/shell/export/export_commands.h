// "Export Project" and "Copy to iPhone / iPad" in the window: the export wizard on the open
// project, its choices kept in the project's export settings, and the export run behind a
// progress window.
#pragma once

#include <string>

class CVQDoc;
class CVQFrame;
class QWidget;
struct CVQPrjSettings;

namespace vq {

void SetExportHandlers(CVQFrame& frame);
// The commands themselves, as a click runs them; atApp opens the wizard on the app's page.
void ExportProject(CVQFrame& frame, bool atApp = false);
// The "Settings..." buttons of the project settings: the "AutoSync Settings" dialog, or the
// wizard that only keeps its choices (which needs the open project). True after OK or Finish,
// with settings edited; deviceRoot (the option "DeviceRoot") becomes the device's folder the
// wizard chose.
bool EditExportSettings(QWidget* parent, CVQDoc* doc, std::string& deviceRoot, bool autoSync,
                        CVQPrjSettings& settings);

} // namespace vq
