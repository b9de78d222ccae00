// The progress bar's arithmetic of the uninstall run; no system calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The number of progress steps of a run: the element counts of the done
// tasks, uninstaller tasks, registry keys, created files and created
// folders, summed in 64 bits. Never negative.
int64_t ProgressTotal(size_t doneTasks, size_t uninstallerTasks, size_t registryKeys,
                      size_t createdFiles, size_t createdFolders);

// One run's progress: the total taken once, the items handled so far (over
// every phase, never reset) and the last percentage computed.
struct ProgressState {
    int64_t Total;
    int64_t Counter;
    float Value;
};

// A fresh state for `total` items: counter 0, value 0.
ProgressState StartProgress(int64_t total);

// Counts one more item. The value becomes counter / total x 100, stored as a
// 32-bit float, when both are above 0; otherwise it keeps its last value.
// Returns the bar position for the new value (ProgressBarPosition).
int StepProgress(ProgressState& state);

// The bar position for a percentage: rounded to the nearest integer, halves
// to even (12.5 gives 12, 37.5 gives 38).
int ProgressBarPosition(float value);
