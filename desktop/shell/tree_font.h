// The font of the Contents and Projects trees: "Change Font..." in the program options.
#pragma once

#include <QFont>

struct CVQProgramOptions;
class CVQFrame;

namespace vq {

// The options' font. While the options hold the stored default (a face this system lacks) the
// trees keep the program's own font: a font nobody chose must not shrink them.
QFont TreeFont(const CVQProgramOptions& options);

// Puts that font on the trees of the window's Contents and Projects panes.
void ApplyTreeFont(CVQFrame& frame, const CVQProgramOptions& options);

} // namespace vq
