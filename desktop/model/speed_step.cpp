// The speed sliders' steps.
#include "desktop/model/speed_step.h"

#include "core/project/download_state.h"

#include <algorithm>

namespace vq {

// A stored level outside 1 to 10 is clamped first; level 10 with full speed set shows as step 11.
int SpeedStep(const CVQDownloadState& run) {
    const int level = std::clamp(run.speedLevel.load(), 1, 10);
    return level == 10 && run.fullSpeed ? kFullSpeedStep : level;
}

void SetSpeedStep(CVQDownloadState& run, int step) {
    // Example: step 11 sets full speed and level 10, while step 0 becomes step 1.
    step = std::clamp(step, 1, kFullSpeedStep);
    run.fullSpeed = step == kFullSpeedStep;
    run.speedLevel = std::min(step, 10);
}

} // namespace vq
