/*
 * Rewrites AUTOEXEC.BAT text without the SET lines of one variable, derives that file's path from
 * a folder on its drive, and maps OS codes both to where that drive is found and to the way a
 * variable is removed. AutoexecWithoutVariable splits the text into lines and asks SetsVariable
 * about each one. Both switch functions send every unlisted code to their None value.
 */
#include "UninstallerTasks.Autoexec.h"

#include "../OSCodes.h"
#include "../SourceMark.h"

const char* const MachineEnvironmentKey =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment\\";

namespace {

// True when the line sets the variable `lowered` (already lower-cased).
bool SetsVariable(const char* line, size_t length, const String& lowered) {
    size_t begin = 0;
    size_t end = length;
    while (begin < end && line[begin] == ' ') begin++;
    while (end > begin && line[end - 1] == ' ') end--;
    // A line shorter than three bytes after trimming, an empty one included, never matches.
    if (end - begin < 3) return false;
    // Only three trimmed bytes are compared, so "settings=1" also passes this test; the name check
    // below rejects it unless the name is "ings".
    String word = LowerCased(line + begin, 3);
    if (!word.Equals("set")) return false;
    // The name is read at a fixed offset of the line as written, not of the
    // trimmed copy: blanks in front of "set" or a second blank after it shift
    // the name, and such a line stays.
    size_t nameBegin = length < 4 ? length : 4;
    size_t nameEnd = nameBegin;
    while (nameEnd < length && line[nameEnd] != '=') nameEnd++;
    // Example: "SET Path=C:\DOS" gives bytes 4 to 7, "Path", lower-cased to "path". Blanks before
    // "=" stay in the name, so "set x =1" does not match "x", and a line without "=" compares
    // everything from byte 4 to its end.
    String name = LowerCased(line + nameBegin, nameEnd - nameBegin);
    return name.Equals(lowered);
}

}  // namespace

String AutoexecWithoutVariable(const char* bytes, size_t length, const char* name,
                               size_t* removed) {
    MARK_SOURCE();
    String text;
    size_t dropped = 0;
    // A null name reads as empty, and an empty name matches no line, so the whole text is copied
    // back.
    String lowered = LowerCased(name ? name : "", name ? strlen(name) : 0);
    size_t position = 0;
    while (position < length) {
        size_t lineEnd = position;
        while (lineEnd < length && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n') lineEnd++;
        const char* line = bytes + position;
        size_t lineLength = lineEnd - position;
        // A dropped line leaves nothing behind, not even its line end.
        if (!lowered.IsEmpty() && SetsVariable(line, lineLength, lowered)) {
            dropped++;
        } else {
            // Every kept line, the last one included, ends in CR LF whatever end it had, so a file
            // of LF lines comes back with CR LF.
            text.Append(line, lineLength);
            text.Append("\r\n");
        }
        position = lineEnd;
        // Consumes one line end: CR LF as a pair, a lone CR or LF as one byte. So "a\r\r\nb" gives
        // the lines "a", "" and "b", and a final line end adds no empty line.
        if (position < length && bytes[position++] == '\r' && position < length &&
            bytes[position] == '\n') {
            position++;
        }
    }
    if (removed) *removed = dropped;
    return text;
}

// Codes not listed here, later systems among them, give AutoexecDriveNone.
AutoexecDriveSource AutoexecDriveFor(int osCode) {
    switch (osCode) {
        case Win95:
        case WinNT4:
        case Win98:
        case WinMe:
            return AutoexecDriveDesktop;
        case Win2000:
        case WinXP:
        case WinServer2003:
            return AutoexecDriveWindows;
        case WinVista:
        case WinServer2008:
        case Win7:
        case WinServer2012:
        case Win8:
            return AutoexecDriveKnownWindows;
        default:
            return AutoexecDriveNone;
    }
}

String AutoexecPathFor(const char* folder) {
    if (!folder) return String();
    // The || tests stop at the first failure, so a short string such as "C" is read no further
    // than its terminator.
    char letter = AsciiLower(folder[0]);
    if (letter < 'a' || letter > 'z' || folder[1] != ':' || folder[2] != '\\') return String();
    // The folder's own letter case is kept: "d:\Windows" gives "d:\AUTOEXEC.BAT".
    String path(folder, 3);
    path.Append("AUTOEXEC.BAT");
    return path;
}

// WinNT4 goes to the registry here, while AutoexecDriveFor groups it with 95, 98 and Me.
EnvironmentRemoval EnvironmentRemovalFor(int osCode) {
    switch (osCode) {
        case Win95:
        case Win98:
        case WinMe:
            return EnvironmentRemovalAutoexec;
        case WinNT4:
        case Win2000:
        case WinXP:
        case WinServer2003:
        case WinVista:
        case WinServer2008:
        case Win7:
        case WinServer2012:
        case Win8:
            return EnvironmentRemovalRegistry;
        default:
            return EnvironmentRemovalNone;
    }
}
