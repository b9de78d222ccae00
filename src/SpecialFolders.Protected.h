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
// "..". Short (8.3) names are not resolved: the caller passes long paths
// (GetLongPathNameA) on both sides.
String NormalisedFolderPath(const char* path);

// The system's folders as the caller found them (Windows, system, Program
// Files in both views, common application data, the users' folder, the
// user's profile with its Desktop, Documents, AppData, Local and Roaming,
// the temporary folder, and so on).
class ProtectedFolders {
public:
    ProtectedFolders() = default;
    ProtectedFolders(const ProtectedFolders&) = delete;
    ProtectedFolders& operator=(const ProtectedFolders&) = delete;

    // Protects the folder and every folder above it. An empty path or one
    // that NormalisedFolderPath refuses is ignored (a lookup that failed).
    void Add(const char* path);
    // As Add, and protects the folder's direct subfolders too: for the
    // users' folder, whose subfolders are every user's profile.
    void AddWithSubfolders(const char* path);

    size_t Count() const { return folders_.Count() + parents_.Count(); }

private:
    friend bool IsProtectedFolder(const char* path, const ProtectedFolders& known);
    List<String> folders_;  // normalised
    List<String> parents_;  // normalised, also in folders_
};

// True when a folder deletion must leave `path` alone: a path that
// NormalisedFolderPath refuses (relative paths included), a drive or share
// root, one of `known`, a folder above one of them, or a direct subfolder of
// one added with AddWithSubfolders; compared without regard to letter case.
// Folders deeper than these (C:\Program Files\Vendor\App) are not protected.
bool IsProtectedFolder(const char* path, const ProtectedFolders& known);
