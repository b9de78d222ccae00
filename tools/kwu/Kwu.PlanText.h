// The vendor tool's dry run: the uninstall plan as text, one line per step.
#pragma once

#include <string>
#include <vector>

class IniDocument;
class String;
struct UninstallPlan;

// The OS code for a name (Win95 ... Win8, WinServer2012, in any letter case)
// or a number; -1 for neither.
int ParseOSCode(const char* text);

// The name of an OS code ("Win7"), or its number as text.
std::string OSCodeName(int osCode);

// One line per operation of `plan` (built from the records that `doc`
// loaded), then the end of the run: the installed-programs entry and the
// final message. Single-byte text as the uninstaller holds it. `silent`: the
// run is unattended (/SILENT or /VERYSILENT), which skips the web pages.
std::vector<std::string> PlanLines(const IniDocument& doc, const UninstallPlan& plan, int osCode,
                                   bool silent = false);

// True when `path` lies in `folder`: directly, or anywhere below when
// `below`; blanks at both ends and letter case ignored, as the file system
// does.
bool PathInFolder(const String& path, const String& folder, bool below);
