// The address and browser rules of the default-browser launch; no system
// calls.
#pragma once

#include "Text.h"

// The address as the browser gets it: unchanged when it begins with "ftp.",
// "http://" or "https://" (letter case ignored, through LowerCaseBytes);
// otherwise "http://" in front, so "ftp://host" becomes "http://ftp://host".
String NormalisedBrowserAddress(const char* address);

// The browser's executable from the per-user http open command: the text
// between the first and the second double quote. Blanks in front of the
// first quote are skipped. The empty text when the command does not begin
// with a quote, when the second quote is missing, or for a null command;
// the caller then lets the shell open the address.
String BrowserPathFromOpenCommand(const char* command);

// The browser's command line: the executable in double quotes, one blank
// and the address as it is (not quoted).
String BrowserCommandLine(const char* executable, const char* address);
