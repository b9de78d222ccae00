#include "SpecialFolders.Protected.h"

#include "SourceMark.h"
#include "TextRun.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Characters that Windows allows in no file or folder name; a path that
// holds one (after its root) is no folder a product made, and an alternate
// data stream spelling such as "C:\Windows::$INDEX_ALLOCATION" is caught.
bool IsForbiddenNameCharacter(char c) {
    return c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// Appends the components of [p, end) to `path`, whose first `rootLength`
// bytes (ending in "\") are the root. False for a forbidden character or a
// name of dots and blanks only.
bool AppendComponents(const char* p, const char* end, size_t rootLength, String* path) {
    while (p < end) {
        if (IsSeparator(*p)) {
            p++;
            continue;
        }
        const char* begin = p;
        while (p < end && !IsSeparator(*p)) {
            if (IsForbiddenNameCharacter(*p)) return false;
            p++;
        }
        const char* componentEnd = p;
        size_t length = static_cast<size_t>(componentEnd - begin);
        bool current = length == 1 && begin[0] == '.';
        bool parent = length == 2 && begin[0] == '.' && begin[1] == '.';
        if (current) continue;
        // Windows drops trailing dots and blanks of a name, so "Windows." and
        // "Windows " name the Windows folder. A name of nothing else ("...",
        // ".. ") has no sure meaning, so the whole path is refused.
        while (!parent && componentEnd > begin &&
               (componentEnd[-1] == '.' || componentEnd[-1] == ' ')) {
            componentEnd--;
        }
        if (!parent && componentEnd == begin) return false;
        if (parent) {
            if (path->Length() > rootLength) {
                size_t cut = path->Length();
                while (cut > rootLength && (*path)[cut - 1] != '\\') cut--;
                path->Truncate(cut > rootLength ? cut - 1 : rootLength);
            }
            continue;
        }
        if (path->Length() > rootLength) path->AppendChar('\\');
        path->Append(begin, static_cast<size_t>(componentEnd - begin));
    }
    return true;
}

// The length of the root of a normalised path ("c:\" or "\\server\share\").
size_t RootLengthOf(const String& path) {
    if (path[1] == ':') return 3;
    size_t i = 2;
    while (path[i] != '\\') i++;  // the server
    i++;
    while (i < path.Length() && path[i] != '\\') i++;  // the share
    return i + 1;
}

// `folder` is `other` or lies above it.
bool IsAtOrAbove(const String& folder, const String& other) {
    size_t length = folder.Length();
    if (other.Length() < length || memcmp(other.c_str(), folder.c_str(), length) != 0) {
        return false;
    }
    return other.Length() == length || folder[length - 1] == '\\' || other[length] == '\\';
}

// The folders every profile has, by their default names relative to the
// profile, normalised. Each protects the folders above it as well, so
// "appdata\local\temp" covers AppData and AppData\Local.
constexpr char ProfileFolderNames[] =
    "desktop\0"
    "documents\0"
    "downloads\0"
    "music\0"
    "pictures\0"
    "videos\0"
    "saved games\0"
    "contacts\0"
    "links\0"
    "searches\0"
    "favorites\0"
    "onedrive\0"
    "appdata\\local\\temp\0"
    "appdata\\local\\programs\0"
    "appdata\\local\\microsoft\\windows\\history\0"
    "appdata\\local\\microsoft\\windows\\inetcache\0"
    "appdata\\locallow\0"
    "appdata\\roaming\\microsoft\\windows\\start menu\\programs\\startup\0"
    "appdata\\roaming\\microsoft\\windows\\sendto\0"
    "appdata\\roaming\\microsoft\\windows\\templates\0"
    "appdata\\roaming\\microsoft\\windows\\recent\0"
    "appdata\\roaming\\microsoft\\windows\\network shortcuts\0"
    "appdata\\roaming\\microsoft\\windows\\printer shortcuts\0"
    "appdata\\roaming\\microsoft\\internet explorer\\quick launch\0"
    // Windows 2000 and XP.
    "my documents\\my music\0"
    "my documents\\my pictures\0"
    "my documents\\my videos\0"
    "application data\0"
    "local settings\\application data\0"
    "local settings\\temp\0"
    "local settings\\history\0"
    "local settings\\temporary internet files\0"
    "start menu\\programs\\startup\0"
    "nethood\0"
    "printhood\0"
    "recent\0"
    "sendto\0"
    "templates\0"
    "cookies\0";
static_assert(TextRunCount(ProfileFolderNames) == 39,
              "a \"\\0\" missing or doubled in ProfileFolderNames");

// A normalised folder inside `profile` (not the profile itself) is that
// profile's standard folder or lies above one.
bool IsProfileFolder(const String& profile, const String& folder) {
    if (folder.Length() <= profile.Length() || !IsAtOrAbove(profile, folder)) return false;
    size_t skip = profile.Length() + (profile[profile.Length() - 1] == '\\' ? 0 : 1);
    String inside(folder.c_str() + skip);
    return AnyText(TextRunOf(ProfileFolderNames),
                   [&inside](const char* name) { return IsAtOrAbove(inside, String(name)); });
}

// The components of a normalised path after its root include WoW64's alias
// for the 64-bit system folder.
bool PassesSysnative(const String& folder) {
    const char* p = folder.c_str() + RootLengthOf(folder);
    while (*p) {
        const char* end = p;
        while (*end && *end != '\\') end++;
        if (end - p == 9 && memcmp(p, "sysnative", 9) == 0) return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

}  // namespace

String NormalisedFolderPath(const char* path) {
    MARK_SOURCE();
    String result;
    if (!path) return result;
    const char* p = path;
    const char* end = p + strlen(p);
    while (p < end && *p == ' ') p++;
    while (end > p && end[-1] == ' ') end--;
    bool unc = false;
    if (end - p >= 4 && IsSeparator(p[0]) && IsSeparator(p[1]) && IsSeparator(p[3])) {
        if (p[2] == '.') return result;  // devices, not folders
        if (p[2] == '?') {
            p += 4;
            if (end - p >= 4 && AsciiLower(p[0]) == 'u' && AsciiLower(p[1]) == 'n' &&
                AsciiLower(p[2]) == 'c' && IsSeparator(p[3])) {
                p += 4;
                unc = true;
            }
        }
    }
    if (!unc && end - p >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        p += 2;
        unc = true;
    }
    if (unc) {
        const char* server = p;
        while (p < end && !IsSeparator(*p)) p++;
        const char* serverEnd = p;
        if (p < end) p++;
        const char* share = p;
        while (p < end && !IsSeparator(*p)) p++;
        if (serverEnd == server || p == share) return result;
        for (const char* c = server; c < p; c++) {
            if (IsForbiddenNameCharacter(*c)) return result;
        }
        result.Append("\\\\");
        result.Append(server, static_cast<size_t>(serverEnd - server));
        result.AppendChar('\\');
        result.Append(share, static_cast<size_t>(p - share));
        result.AppendChar('\\');
    } else {
        char letter = end - p >= 2 ? AsciiLower(p[0]) : '\0';
        if (letter < 'a' || letter > 'z' || p[1] != ':') return result;
        p += 2;
        // "C:Temp" is relative to the drive's current folder.
        if (p < end && !IsSeparator(*p)) return result;
        result.AppendChar(p[-2]);
        result.Append(":\\");
    }
    size_t rootLength = result.Length();
    if (!AppendComponents(p, end, rootLength, &result)) return String();
    LowerCaseBytes(result.Reserve(result.Length()), result.Length());
    return result;
}

void ProtectedFolders::Add(const char* path) { AddTo(nullptr, path); }
void ProtectedFolders::AddTree(const char* path) { AddTo(&trees_, path); }
void ProtectedFolders::AddProfile(const char* path) { AddTo(&profiles_, path); }
void ProtectedFolders::AddProfilesFolder(const char* path) { AddTo(&profileFolders_, path); }

void ProtectedFolders::AddTo(List<String>* kind, const char* path) {
    String folder = NormalisedFolderPath(path);
    if (folder.IsEmpty()) return;
    if (kind) kind->Add(folder);
    folders_.Add(static_cast<String&&>(folder));
}

void AddStandardFolders(ProtectedFolders* known) {
    known->AddTree("C:\\Windows");
    known->Add("C:\\Program Files\\Common Files");
    known->Add("C:\\Program Files (x86)\\Common Files");
    known->Add("C:\\ProgramData");
    known->AddProfilesFolder("C:\\Users");
    known->AddProfilesFolder("C:\\Documents and Settings");
}

bool IsProtectedFolder(const char* path, const ProtectedFolders& known) {
    MARK_SOURCE();
    String folder = NormalisedFolderPath(path);
    if (folder.IsEmpty() || folder[0] == '\\' || PassesSysnative(folder)) return true;
    if (folder.Length() == RootLengthOf(folder)) return true;
    for (size_t i = 0; i < known.folders_.Count(); i++) {
        if (IsAtOrAbove(folder, known.folders_[i])) return true;
    }
    for (size_t i = 0; i < known.trees_.Count(); i++) {
        if (IsAtOrAbove(known.trees_[i], folder)) return true;
    }
    for (size_t i = 0; i < known.profiles_.Count(); i++) {
        if (IsProfileFolder(known.profiles_[i], folder)) return true;
    }
    // Below a profiles folder, the first component names the profile.
    for (size_t i = 0; i < known.profileFolders_.Count(); i++) {
        const String& profiles = known.profileFolders_[i];
        if (folder.Length() <= profiles.Length() || !IsAtOrAbove(profiles, folder)) continue;
        size_t cut = profiles.Length() + (profiles[profiles.Length() - 1] == '\\' ? 0 : 1);
        while (cut < folder.Length() && folder[cut] != '\\') cut++;
        String profile(folder.c_str(), cut);
        if (cut == folder.Length() || IsProfileFolder(profile, folder)) return true;
    }
    return false;
}
