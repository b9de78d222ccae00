// Fuzz target: any bytes as an uninstall data file.
#include <stddef.h>
#include <stdint.h>

#include "Localization.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParseUninstallData(reinterpret_cast<const char*>(data), size);
    // Touch what the rest of the program reads, so that bad records show.
    for (int n = 0; n <= LocalizedTextCount() + 1; n++) GetLocalizedText(n);
    for (size_t i = 0; i < CreatedFilesList.Count(); i++) IsLeaveFile(CreatedFilesList[i].c_str());
    // The plan for a system taken from the input: every index inside its
    // list, the bar never going back, and full after the last item.
    UninstallPlan plan;
    BuildUninstallPlan(size ? data[0] : 0, &plan);
    const size_t counts[] = {
        DoneTasksList.Count(),    UninstallerTasksList.Count(), RegistryKeysList.Count(),    1,
        CreatedFilesList.Count(), CreatedFoldersList.Count(),   UninstallerTasksList.Count()};
    int bar = 0;
    int64_t moves = 0;
    for (size_t i = 0; i < plan.Steps.Count(); i++) {
        const PlanStep& step = plan.Steps[i];
        if (step.Operation > PlanProgramAfter || step.Index >= counts[step.Operation])
            __builtin_trap();
        if (step.Bar < 0) continue;
        if (step.Bar < bar || step.Bar > 100) __builtin_trap();
        bar = step.Bar;
        moves++;
    }
    if (moves != plan.Total || (plan.Total > 0 && bar != 100)) __builtin_trap();
    RegistryKeysList.StableSortDeepestFirst();
    CreatedFoldersList.StableSortDeepestFirst();
    return 0;
}
