#include "Uninstaller.Run.Progress.h"

#include "../SourceMark.h"
#include "../Text.h"

int64_t ProgressTotal(size_t doneTasks, size_t uninstallerTasks, size_t registryKeys,
                      size_t createdFiles, size_t createdFolders) {
    // Each count fits a 64-bit integer on both builds; the sum of five
    // list sizes cannot come near its range.
    return static_cast<int64_t>(doneTasks) + static_cast<int64_t>(uninstallerTasks) +
           static_cast<int64_t>(registryKeys) + static_cast<int64_t>(createdFiles) +
           static_cast<int64_t>(createdFolders);
}

ProgressState StartProgress(int64_t total) {
    ProgressState state = {total, 0, 0.0f};
    return state;
}

int StepProgress(ProgressState& state) {
    MARK_SOURCE();
    state.Counter++;
    if (state.Counter > 0 && state.Total > 0) {
        // Divided in double, then stored as float: the float's coarser grain
        // absorbs the division's last-bit errors, so 3/200 x 100 is 1.5.
        double ratio = static_cast<double>(state.Counter) / static_cast<double>(state.Total);
        state.Value = static_cast<float>(ratio * 100.0);
    }
    return ProgressBarPosition(state.Value);
}

int ProgressBarPosition(float value) { return RoundHalfToEven(static_cast<double>(value)); }
