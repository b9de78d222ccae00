// What the vendor tool's check finds in an uninstall data file: the records
// that the uninstaller reads but will ignore, refuse or show empty.
#pragma once

#include <string>
#include <vector>

class IniDocument;

struct Finding {
    std::string Group;  // as the file names it (item groups as Items names them)
    std::string Key;    // empty for a finding about the group as a whole
    std::string Message;
    // What kind of finding it is, the same in every release ("shared-key"):
    // for scripts, which should not parse the message.
    std::string Code;
};

// The findings for a document whose bytes ParseUninstallData has loaded into
// the process-wide records, in the order the uninstaller reads them. Single-
// byte text, as the uninstaller holds it.
std::vector<Finding> CheckUninstallData(const IniDocument& doc);
