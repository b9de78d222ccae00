#include "Uninstaller.Rules.h"

String ExeSiblingPath(const char* path, const char* extension) {
    // Only the file name's own extension: a folder or user name that holds
    // the letters (C:\Users\Alexei, C:\Codexe Studio) must not lead the data
    // and batch files into folders that do not exist.
    if (!path) return String();
    size_t length = strlen(path);
    if (length < 4 || path[length - 4] != '.') return String();
    const char* last = path + length - 3;
    if (AsciiLower(last[0]) != 'e' || AsciiLower(last[1]) != 'x' || AsciiLower(last[2]) != 'e')
        return String();
    // "C:\.exe" is a file named ".exe" without a base name; it pairs with ".dat".
    String result(path, length - 3);
    result.Append(extension);
    return result;
}

String StripLongPathPrefix(const char* path) {
    if (!path) return String();
    if (StartsWith(path, "\\\\?\\UNC\\")) {
        String unc("\\\\");
        unc.Append(path + 8);
        return unc;
    }
    if (StartsWith(path, "\\\\?\\")) return String(path + 4);
    return String(path);
}

String FolderOfPath(const char* path) {
    const char* last = path ? strrchr(path, '\\') : nullptr;
    if (!last) return String();
    return String(path, static_cast<size_t>(last - path) + 1);
}

String FileNameOfPath(const char* path) {
    if (!path) return String();
    const char* last = strrchr(path, '\\');
    return String(last ? last + 1 : path);
}

void EndWithBackslash(String* path) {
    if (path->IsEmpty() || (*path)[path->Length() - 1] != '\\') path->AppendChar('\\');
}

String TemporaryCopyCandidate(const char* folder, uint32_t n, const char* extension) {
    String candidate(folder);
    EndWithBackslash(&candidate);
    candidate.Append("_Uninstall_");
    candidate.AppendDecimal(n);
    candidate.AppendChar('.');
    candidate.Append(extension);
    return candidate;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one argument starting at *p; leaves *p after it.
String ReadArgument(const char** p) {
    String argument;
    bool quoted = false;
    const char* q = *p;
    for (; *q; q++) {
        if (*q == '"') {
            quoted = !quoted;
        } else if (IsBlank(*q) && !quoted) {
            break;
        } else {
            argument.AppendChar(*q);
        }
    }
    *p = q;
    return argument;
}

}  // namespace

String CommandLineArgument(const char* commandLine, int index) {
    if (!commandLine || index < 0) return String();
    const char* p = commandLine;
    while (IsBlank(*p)) p++;
    // The program's own name: a quoted name ends at its closing quote, as the
    // system reads it, even when an argument follows without a blank.
    if (*p == '"') {
        const char* close = strchr(p + 1, '"');
        p = close ? close + 1 : p + strlen(p);
    } else {
        while (*p && !IsBlank(*p)) p++;
    }
    for (int i = 0;; i++) {
        while (IsBlank(*p)) p++;
        if (!*p) return String();
        String argument = ReadArgument(&p);
        if (i == index) return argument;
    }
}

String ArgumentNamePart(const char* argument) {
    const char* equals = argument ? strchr(argument, '=') : nullptr;
    if (!equals) return String(argument);
    return String(argument, static_cast<size_t>(equals - argument));
}

String ArgumentValuePart(const char* argument) {
    const char* equals = argument ? strchr(argument, '=') : nullptr;
    if (!equals) return String();
    const char* value = equals + 1;
    const char* second = strchr(value, '=');
    return second ? String(value, static_cast<size_t>(second - value)) : String(value);
}

String PathForInterpreter(const char* ansiPath, const InterpreterPathConversions& conversions) {
    String oem;
    if (conversions.ToOem(ansiPath, &oem)) return oem;
    String shortPath = conversions.ShortPath(ansiPath);
    String shortOem;
    if (!shortPath.IsEmpty() && conversions.ToOem(shortPath.c_str(), &shortOem)) return shortOem;
    return oem;
}

String SelfDeletionCommands(const char* separator, const char* executablePath,
                            const char* batchPath) {
    // From the root, so that no folder to be removed is the interpreter's
    // current one; the ping gives the process that holds the files about
    // four seconds to end.
    String text("cd \\");
    text.Append(separator);
    text.Append("ping -n 5 -w 1000 127.0.0.1 >NUL");
    const char* const paths[] = {executablePath, batchPath};
    for (const char* path : paths) {
        if (!path) continue;
        text.Append(separator);
        text.Append("del \"");
        text.Append(path);
        text.AppendChar('"');
    }
    return text;
}

String SelfDeletionParameters(const char* executablePath, const char* batchPath) {
    String parameters("/C ");
    parameters.Append(SelfDeletionCommands(" & ", executablePath, batchPath));
    return parameters;
}

String SelfDeletionBatchText(const char* executablePath, const char* batchPath) {
    String text = SelfDeletionCommands("\r\n", executablePath, batchPath);
    text.Append("\r\ncls\r\n@exit\r\n");
    return text;
}
