// The uninstall proper: the progress window and the phases that remove what
// the data file lists.
#pragma once

// Runs the uninstall of the loaded data; 1 when the run is complete.
int RunUninstall(const char* dataFilePath);
