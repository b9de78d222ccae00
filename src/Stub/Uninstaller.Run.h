// The uninstall proper: the progress window and the phases that remove what
// the data file lists.
#pragma once

// Runs the uninstall of the loaded data: opens the progress window (none in
// a very silent run), runs the phases, closes the window, removes the
// installed-programs entry and ends with the restart question or the final
// message, as the unattended switches allow; sets RunOutcome to removed, or
// restart needed when the product asks for one. 1 when the run is complete; when the window cannot
// be created it reports that and ends the run as the driver does (EndRun:
// the data file discarded, the outcome logged; never returns).
int RunUninstall(const char* dataFilePath);

// The six phases over the loaded lists, in order, advancing the progress bar
// `progressBar` (an HWND; null for none) after every item of the first five
// and dispatching pending window events; the lists are emptied afterwards.
void RunUninstallPhases(void* progressBar);
