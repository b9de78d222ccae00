#include "Browser.Address.h"

#include "SourceMark.h"

namespace {

// The first strlen(prefix) bytes of `text`, lower-cased, equal `prefix`.
bool BeginsWithLowered(const char* text, const char* prefix) {
    size_t length = strlen(prefix);
    // A text shorter than the prefix cannot begin with it, and LowerCased then reads only within
    // the text.
    if (strlen(text) < length) return false;
    return LowerCased(text, length).Equals(prefix);
}

}  // namespace

String NormalisedBrowserAddress(const char* address) {
    MARK_SOURCE();
    if (!address) address = "";
    if (BeginsWithLowered(address, "ftp.") || BeginsWithLowered(address, "http://") ||
        BeginsWithLowered(address, "https://")) {
        return String(address);
    }
    String result("http://");
    result.Append(address);
    return result;
}

String BrowserPathFromOpenCommand(const char* command) {
    if (!command) return String();
    const char* p = command;
    while (*p == ' ' || *p == '\t') p++;
    // For example ` "C:\b.exe" -url %1` gives C:\b.exe; an unquoted command gives the empty text.
    if (*p != '"') return String();
    const char* begin = p + 1;
    const char* end = strchr(begin, '"');
    if (!end) return String();
    return String(begin, static_cast<size_t>(end - begin));
}

String BrowserCommandLine(const char* executable, const char* address) {
    return QuotedCommandLine(executable, address);
}
