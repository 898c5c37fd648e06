// The first start of the program: the language named in "Language.ini", the "Choose the
// Language" dialog, and the connection wizard on the options pre-filled with the system's proxy.
#pragma once

class CVQFrame;
class CVQRas;

namespace vq {

// Runs the dialogs over the main window; what they confirm goes into the program's options.
void RunFirstRunDialogs(CVQFrame& frame, CVQRas& ras);

} // namespace vq
