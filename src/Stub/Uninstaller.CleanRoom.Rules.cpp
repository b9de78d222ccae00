// The clean room's names and commands; no system calls.
#include "Uninstaller.CleanRoom.h"

#include "Uninstaller.Rules.h"

namespace {

// Compared without regard to case against the name of the executable's folder.
const char CleanRoomPrefix[] = "kwu-";
// sizeof minus 1 is its length without the terminator, which is skipped to reach the value.
const char OriginName[] = "/origin=";

// `text` without its final backslash.
String WithoutFinalBackslash(const String& text) {
    size_t length = text.Length();
    // At most one final backslash is removed.
    if (length && text[length - 1] == '\\') length--;
    return String(text.c_str(), length);
}

bool StartsWithFolded(const String& text, const char* prefix) {
    size_t length = strlen(prefix);
    // Only the text is lower-cased, so the prefix must already be in lower case; the length check
    // comes first so that no more is read than the text holds.
    return text.Length() >= length && LowerCased(text.c_str(), length).Equals(prefix);
}

}  // namespace

// For executable "C:\Windows\Temp\KWU-1\setup.exe", the folder is "C:\Windows\Temp\KWU-1", its
// name starts with "kwu-" once folded, and the parent "C:\Windows\Temp" is equal to a windowsTemp
// of "c:\windows\temp\", so the result is true.
bool IsCleanRoomPath(const char* windowsTemp, const char* executable) {
    String folder = WithoutFinalBackslash(FolderOfPath(executable));
    if (!StartsWithFolded(FileNameOfPath(folder.c_str()), CleanRoomPrefix)) return false;
    String parent = WithoutFinalBackslash(FolderOfPath(folder.c_str()));
    String temp = WithoutFinalBackslash(String(windowsTemp));
    // An empty windowsTemp gives false even when the parent is empty too.
    return !temp.IsEmpty() && LowerCased(parent.c_str(), parent.Length())
                                  .Equals(LowerCased(temp.c_str(), temp.Length()));
}

String CleanRoomRemovalParameters(const char* executable) {
    String parameters = SelfDeletionParameters(executable, nullptr);
    // Adds a command that quietly removes the executable's whole folder, quoted, after the
    // self-deletion step.
    parameters.Append(" & rd /s /q \"");
    parameters.Append(WithoutFinalBackslash(FolderOfPath(executable)));
    parameters.AppendChar('"');
    return parameters;
}

String OriginArgument(const char* commandLine) {
    // As many arguments as the switches are read from.
    for (int i = 0; i < 64; i++) {
        String argument = CommandLineArgument(commandLine, i);
        // The first of the first 64 arguments that starts with "/origin=", case ignored, gives the
        // text after it; "/ORIGIN=C:\x" yields "C:\x", and no match yields empty text.
        if (StartsWithFolded(argument, OriginName))
            return String(argument.c_str() + sizeof(OriginName) - 1);
    }
    return String();
}
