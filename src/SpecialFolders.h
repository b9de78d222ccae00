// Shell folders by CSIDL number and, from Windows Vista on, by known-folder
// identifier.
#pragma once

#include <stdint.h>

#include "Text.h"

// A known-folder identifier in the usual GUID layout.
struct KnownFolderId {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
extern const KnownFolderId FolderIdSystem;   // {1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}
extern const KnownFolderId FolderIdWindows;  // {F38BF404-1D43-42F2-9305-67DE0B28FC23}

// The folder's path ending in "\" and trimmed of blanks; empty when the shell
// cannot resolve the number to a file-system folder.
String GetSpecialFolderPath(int csidl);

// The folder's path as the system gives it (normally without a final "\"),
// created when missing; empty before Vista (no SHGetKnownFolderPath) or when
// the call fails.
String GetKnownFolderPath(const KnownFolderId& id);

// A NUL-terminated UTF-16 text in the ANSI code page; empty when the
// conversion yields nothing.
String WideToAnsiText(const wchar_t* text);
