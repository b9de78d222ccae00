#include "Uninstaller.CloseItems.Text.h"

#include "../Localization.h"
#include "SharedStructuresInstUninst.h"

void AppendCloseItemLine(String& lines, int32_t type, const char* lineText, const char* name) {
    // The mutex and window lines take only the upper-case "$P", so a "$p" in
    // their wording stays; the process line takes it in any case, as the body.
    if (type == CloseItemType::Mutex || type == CloseItemType::Window) {
        lines.Append(ReplaceExact(lineText, "$P", name));
    } else if (type == CloseItemType::Process) {
        lines.Append(ReplaceIgnoringCase(lineText, "$P", name));
    }
}

String CloseItemsWarningBody(const char* bodyText, const char* lines) {
    return ReplaceIgnoringCase(bodyText, "$P", lines);
}

int NextWindowMatchMode(int previousMode, int32_t matchExactly) {
    // 0 selects the part search, 1 the whole title. Other values have no
    // meaning of their own; they keep what the window item before chose.
    if (matchExactly == 0) return 1;
    if (matchExactly == 1) return 0;
    return previousMode;
}

String NormalizedName(const char* text) {
    if (!text) return String();
    String lowered = LowerCased(text, strlen(text));
    return TrimmedSpaces(lowered.c_str());
}

bool TitleMatches(const String& title, const String& name, int mode) {
    if (mode == 0) return title.Equals(name);
    if (mode == 1) {
        if (title.IsEmpty() || name.IsEmpty()) return false;
        return strstr(title.c_str(), name.c_str()) != nullptr;
    }
    return false;
}

const char* FilePartOfPath(const char* path) {
    if (!path) return "";
    const char* part = path;
    for (const char* p = path; *p; p++) {
        if (*p == '\\' || *p == '/') part = p + 1;
    }
    return part;
}
