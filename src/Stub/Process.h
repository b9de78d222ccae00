// The search for a running process by its executable's file name.
#pragma once

// 1 when a running process has the executable file name `name` (letter case
// and surrounding blanks ignored; folders ignored), else 0, also when the
// system cannot be asked.
int IsProcessRunning(const char* name);
