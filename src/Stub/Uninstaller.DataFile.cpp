// Reading the data file and the run-mode trailer from disk; the parsing is
// in Uninstaller.Data.cpp.
#include "Uninstaller.DataFile.h"

#include <windows.h>

#include "../Guards.h"

#include "MiscShared.h"
#include "OnErrorUninstaller.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Trailer.h"

int LoadUninstallData(const char* path) {
    MARK_SOURCE();
    String bytes;
    {
        FileGuard file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return 0;
        DWORD high = 0;
        DWORD size = GetFileSize(file.Get(), &high);
        if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
        // A data file of 2 GB or more cannot be held in memory by a 32-bit
        // process; it is read as far as memory allows, which is nothing.
        if (high != 0 || size > 0x7FFF0000u) size = 0;
        MARK_SOURCE();
        char* buffer = bytes.Reserve(size);
        DWORD total = 0;
        while (total < size) {
            DWORD read = 0;
            if (!ReadFile(file.Get(), buffer + total, size - total, &read, nullptr) || read == 0)
                break;
            total += read;
        }
        bytes.SetLength(total);
    }  // the file is closed before the texts are substituted
    MARK_SOURCE();
    ParseUninstallData(bytes.c_str(), bytes.Length());
    return 1;
}

int ReadRunModeTrailerFrom(const char* path, int32_t* value) {
    MARK_SOURCE();
    FileGuard file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return TrailerUnreadable;
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return TrailerUnreadable;
    // The headers say whether the file is signed, and so where the trailer is.
    unsigned char head[TrailerHeadBytes];
    DWORD headLength = 0;
    if (!ReadFile(file.Get(), head, sizeof(head), &headLength, nullptr)) return TrailerUnreadable;
    int32_t after =
        RunModeTrailerBytesAfter(head, headLength, (static_cast<uint64_t>(high) << 32) | size);
    if (after < 0) return TrailerUnreadable;
    // Shorter than a trailer: no setup builder wrote this file as it is (a
    // certificate table comes after the headers, far more than 4 bytes).
    *value = -1;
    if (high == 0 && size < 4) return TrailerRead;
    // Moved back from the end, in 32 bits: the table of an image is shorter
    // than 2 GB.
    LONG moveHigh = -1;
    if (SetFilePointer(file.Get(), -4 - after, &moveHigh, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return TrailerUnreadable;
    }
    unsigned char trailer[4];
    DWORD read = 0;
    if (!ReadFile(file.Get(), trailer, sizeof(trailer), &read, nullptr)) return TrailerUnreadable;
    if (read == sizeof(trailer)) *value = RunModeTrailerFromBytes(trailer);
    return TrailerRead;
}

int ReadRunModeTrailer(int32_t* value) {
    String executable = GetExecutablePath();
    return ReadRunModeTrailerFrom(executable.c_str(), value);
}
