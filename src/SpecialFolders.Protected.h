// The folders that no folder deletion may remove: drive roots, the system's
// own folders and the folders above them; no system calls.
#pragma once

#include "Text.h"

// An absolute folder path in the form the guard compares: "/" read as "\",
// blanks removed at both ends, a "\\?\" (or "\\?\UNC\") prefix removed,
// empty, "." and ".." components resolved (".." stops at the root),
// trailing dots and blanks of each component dropped as Windows drops them,
// lower-cased through LowerCaseBytes. The root reads "c:\" or
// "\\server\share\", a deeper folder has no trailing backslash. The empty
// text for anything that is not an absolute folder path: a relative or
// drive-relative path ("Temp", "\Temp", "C:Temp"), a device path ("\\.\"),
// a bare "\\server", a name with a character that no file name may hold
// (: * ? " < > |), or a name of dots and blanks only other than "." and
// "..". A "\\?\C:\" path keeps its drive form: it is the form in which
// the file system gives a folder's final path; any other "\\?\" path (a
// volume or device name) is refused. Short (8.3) names and links are not
// resolved: the caller compares the folder's final path as well.
String NormalisedFolderPath(const char* path);

// The system's folders as the caller found them (Windows, system, Program
// Files in both views, common application data, the profiles folder and
// every profile, the temporary folder, and so on).
class ProtectedFolders {
public:
    ProtectedFolders() = default;
    ProtectedFolders(const ProtectedFolders&) = delete;
    ProtectedFolders& operator=(const ProtectedFolders&) = delete;

    // Protects the folder and every folder above it. An empty path or one
    // that NormalisedFolderPath refuses is ignored (a lookup that failed),
    // and so in every Add below.
    void Add(const char* path);
    // As Add, and every folder inside it too: the Windows folder, where no
    // product's folder of its own belongs (System32\drivers, SysWOW64, ...).
    void AddTree(const char* path);
    // As Add for a user's profile, and its standard folders by their default
    // names (Desktop, Documents, Downloads, AppData\Roaming, the XP-style
    // My Documents, Application Data, Start Menu, ...): a profile the shell
    // does not describe (another user's, or one seen from SYSTEM) still has
    // them there.
    void AddProfile(const char* path);
    // As Add for the folder that holds the profiles (C:\Users), with each
    // of its direct subfolders taken as a profile (AddProfile).
    void AddProfilesFolder(const char* path);

    size_t Count() const {
        return folders_.Count() + trees_.Count() + profiles_.Count() + profileFolders_.Count();
    }

private:
    friend bool IsProtectedFolder(const char* path, const ProtectedFolders& known);
    // Adds the folder to folders_ and, when not null, to `kind`.
    void AddTo(List<String>* kind, const char* path);
    List<String> folders_;         // normalised, each with every folder above it
    List<String> trees_;           // normalised, also in folders_
    List<String> profiles_;        // normalised, also in folders_
    List<String> profileFolders_;  // normalised, also in folders_
};

// The folders of a standard installation on drive C: (the Windows folder,
// both Program Files views with their Common Files, ProgramData, and the
// profiles folders C:\Users and C:\Documents and Settings). The engine adds
// them to the machine's own; the data-file check has only these.
void AddStandardFolders(ProtectedFolders* known);

// True when a folder deletion must leave `path` alone: a path that
// NormalisedFolderPath refuses (relative paths included), any path on a
// share (\\server\share or \\?\UNC\: no product installs to one), a path
// through WoW64's Sysnative alias (it names the 64-bit system folder), a
// drive root, one of `known` or a folder above one, a folder inside a tree,
// or a profile or one of its standard folders; compared without regard to
// letter case. Folders deeper than these (C:\Program Files\Vendor\App,
// C:\Users\Bob\AppData\Roaming\Vendor) are not protected.
bool IsProtectedFolder(const char* path, const ProtectedFolders& known);
