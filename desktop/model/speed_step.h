// The speed sliders' steps: the speed levels 1-10 of the system, and after them full speed (level
// 10 with no pauses at all: no stagger between the workers' starts, no pause between chunks or
// between searches for the next file). Politeness then comes from the server's own rules.
#pragma once

struct CVQDownloadState;

namespace vq {

constexpr int kFullSpeedStep = 11;

// The step a slider shows for the project's run.
int SpeedStep(const CVQDownloadState& run);
// Sets the run's speed level and full speed from a slider's step (clamped to 1 .. full speed).
void SetSpeedStep(CVQDownloadState& run, int step);

} // namespace vq
