// Reading the uninstall data file and the run-mode trailer from disk; the
// parsing is in Uninstaller.Data.
#pragma once

#include <stdint.h>

// Loads the uninstall data file into UninstallConfig (the run-mode trailer
// kept), LangIsRTL, the localized text table and the lists. Returns 0 only
// when the file cannot be opened (the records then keep what they held); 1
// otherwise, for any content.
int LoadUninstallData(const char* path);

// Reads the run-mode trailer of the running executable or of `path` (the
// last 4 bytes, or the 4 before the certificate table of a signed file):
// TrailerRead with the value (-1 when the file is shorter than 4 bytes), or
// TrailerUnreadable when it cannot be opened or read, or claims a
// certificate table that does not decode; `value` is then unchanged.
int ReadRunModeTrailer(int32_t* value);
int ReadRunModeTrailerFrom(const char* path, int32_t* value);
