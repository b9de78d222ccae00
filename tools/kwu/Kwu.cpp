/*
 * Command-line entry for the three commands: check, plan and stamp. KwuMain installs the
 * lower-casing hook, collects options from anywhere on the line, and sends each command to its own
 * function only when its argument count and options fit. Check and Plan both load the data file
 * through LoadData, which hands the same bytes to the uninstaller's parser and to an IniDocument.
 * Stamp inspects the executable with InspectTrailer, then overwrites its tail in place. Every
 * failure goes to `err` and yields KwuError.
 */
#include "Kwu.h"

#include <errno.h>
#include <string.h>

#include <string>
#include <vector>

#include "Kwu.Check.h"
#include "Kwu.PlanText.h"
#include "Kwu.Stamp.h"
#include "Text.h"
#include "Uninstaller.Data.h"
#include "OSCodes.h"
#include "Uninstaller.Plan.h"
#include "Uninstaller.Trailer.h"

namespace {

const char* const Usage =
    "usage: kwu check FILE.dat [--json]\n"
    "       kwu plan FILE.dat [--os CODE] [--silent] [--exe EXE]\n"
    "       kwu stamp EXE [0|1]\n"
    "\n"
    "check   reads an uninstall data file as the uninstaller does and reports, one line each,\n"
    "        what it will ignore, refuse or show empty. Exit code 0 when clean, 1 for warnings,\n"
    "        2 when the file cannot be read. --json prints the findings as JSON.\n"
    "plan    prints every operation the uninstall would make, in order, with the progress\n"
    "        bar after each; nothing is touched. CODE is an OS flag name (Win95 ... Win8,\n"
    "        WinServer2012) or an OS code; Win8 by default, as Windows 10 and 11 report it.\n"
    "        --silent: an unattended run (/SILENT, /VERYSILENT). --exe: what the uninstaller\n"
    "        makes of that executable's run-mode trailer.\n"
    "stamp   prints the run-mode trailer of an uninstaller executable, or sets it: 0 when\n"
    "        uninstalling needs no administrative rights, 1 when it does.\n";

// Windows-1252 lower case, the code page of most uninstall data files: the
// uninstaller lowers with the system's, which the tool cannot know.
void LowerCaseWestern(char* bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Example: 0xC9 becomes 0xE9. Byte 0xD7 lies inside the shifted range but is left
        // unchanged.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = static_cast<unsigned char>(c + 32);
        else if (c == 0x8A || c == 0x8C || c == 0x8E)
            c = static_cast<unsigned char>(c + 16);
        else if (c == 0x9F)
            c = 0xFF;
        bytes[i] = static_cast<char>(c);
    }
}

// Single-byte text as UTF-8 for the terminal and for JSON.
std::string Utf8(const std::string& text) {
    // Converts byte by byte, so any byte at or above 0x80 becomes a two-byte sequence.
    String encoded = EncodeLatin1ToUtf8(text.data(), text.size());
    return std::string(encoded.c_str(), encoded.Length());
}

bool ReadWholeFile(const char* path, std::string* bytes, std::string* problem) {
    // Appends to `bytes` without clearing it. A failed open reports errno's text, but a failed
    // read reports only "read error".
    FILE* file = fopen(path, "rb");
    if (!file) {
        *problem = strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes->append(buffer, n);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) *problem = "read error";
    return !failed;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Loads the data file as the uninstaller does, and indexes it again for the
// names of groups and keys.
bool LoadData(const char* path, IniDocument* doc, FILE* err) {
    std::string bytes, problem;
    if (!ReadWholeFile(path, &bytes, &problem)) {
        fprintf(err, "kwu: cannot read %s: %s\n", path, problem.c_str());
        return false;
    }
    // Both parsers must see the same bytes: the findings and plan come from the uninstaller's
    // reading, and the document supplies group and key names.
    ParseUninstallData(bytes.data(), bytes.size());
    doc->Parse(bytes.data(), bytes.size());
    return true;
}

int Check(const char* path, bool json, FILE* out, FILE* err) {
    IniDocument doc;
    if (!LoadData(path, &doc, err)) return KwuError;
    std::vector<Finding> found = CheckUninstallData(doc);
    if (json) {
        fprintf(out, "{\"file\": %s, \"findings\": [", JsonString(path).c_str());
        for (size_t i = 0; i < found.size(); i++) {
            // Every finding after the first is preceded by a comma. Each one starts on its own
            // line, so no finding has a trailing comma.
            fprintf(out, "%s\n  {\"group\": %s, \"key\": %s, \"message\": %s, \"code\": %s}",
                    i ? "," : "", JsonString(found[i].Group).c_str(),
                    JsonString(found[i].Key).c_str(), JsonString(found[i].Message).c_str(),
                    JsonString(found[i].Code).c_str());
        }
        // An empty list prints as [] with no inner newline.
        fprintf(out, "%s]}\n", found.empty() ? "" : "\n");
    } else {
        for (const Finding& f : found) {
            std::string line =
                "[" + f.Group + "]" + (f.Key.empty() ? "" : " " + f.Key) + ": " + f.Message;
            fprintf(out, "%s: %s\n", path, Utf8(line).c_str());
        }
        if (found.empty()) fprintf(out, "%s: no findings\n", path);
    }
    // The exit code depends only on whether there were findings, not on how serious they were.
    return found.empty() ? KwuClean : KwuWarnings;
}

const char* TrailerMeaning(int32_t value) {
    if (value == 0) return "uninstalling needs no administrative rights";
    if (value == 1) return "uninstalling needs administrative rights";
    // Any value other than 0 or 1 lands here, including the -1 that PrintRunMode uses when no
    // trailer offset is found.
    return "the uninstaller refuses it as tampered with";
}

// What the uninstaller makes of the executable's trailer, read from where it
// reads it; false when the file cannot be read.
bool PrintRunMode(const char* exe, FILE* out, FILE* err) {
    std::string bytes, problem;
    if (!ReadWholeFile(exe, &bytes, &problem)) {
        fprintf(err, "kwu: cannot read %s: %s\n", exe, problem.c_str());
        return false;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Only the file's leading bytes, up to TrailerHeadBytes, are passed as the header view,
    // together with the full size. The offset is therefore found from the same limited view the
    // uninstaller has.
    size_t head = bytes.size() < TrailerHeadBytes ? bytes.size() : TrailerHeadBytes;
    int64_t at = RunModeTrailerOffset(data, head, bytes.size());
    if (at == TrailerUndecodable) {
        fprintf(out,
                "%s: a certificate table that does not decode: the uninstaller cannot read its "
                "run-mode trailer and refuses to run\n",
                exe);
        // An undecodable table is a result to report, not a read failure, so the plan still
        // prints.
        return true;
    }
    int32_t value = at < 0 ? -1 : RunModeTrailerFromBytes(data + at);
    const char* how = value == 1 ? "; a user without them is asked to elevate, and the run is "
                                   "split between the two processes"
                                 : "";
    fprintf(out, "%s: run-mode trailer %d: %s%s\n", exe, value, TrailerMeaning(value), how);
    return true;
}

int Plan(const char* path, int osCode, bool silent, const char* exe, FILE* out, FILE* err) {
    IniDocument doc;
    if (!LoadData(path, &doc, err)) return KwuError;
    UninstallPlan plan;
    BuildUninstallPlan(osCode, &plan);
    fprintf(out, "%s on %s%s: %lld items move the bar\n", path, OSCodeName(osCode).c_str(),
            silent ? ", unattended" : "", static_cast<long long>(plan.Total));
    // A run-mode read failure ends the command after the header line and before any plan line.
    if (exe && !PrintRunMode(exe, out, err)) return KwuError;
    for (const std::string& line : PlanLines(doc, plan, osCode, silent))
        fprintf(out, "%s\n", Utf8(line).c_str());
    return KwuClean;
}

int Stamp(const char* path, const char* valueText, FILE* out, FILE* err) {
    std::string bytes, problem;
    if (!ReadWholeFile(path, &bytes, &problem)) {
        fprintf(err, "kwu: cannot read %s: %s\n", path, problem.c_str());
        return KwuError;
    }
    TrailerInspection found =
        InspectTrailer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The checks run in this order: not a PE file, then a bad certificate table, then foreign
    // data. Each one refuses both reading and writing.
    if (found.State == TrailerNotAnExe) {
        fprintf(err, "kwu: %s is not a Windows executable\n", path);
        return KwuError;
    }
    if (found.State == TrailerBadCertificates) {
        fprintf(err,
                "kwu: %s claims a certificate table that does not decode: the uninstaller "
                "refuses it as unreadable\n",
                path);
        return KwuError;
    }
    if (found.State == TrailerForeign) {
        fprintf(err, "kwu: %s carries other data after its image, not a run-mode trailer\n", path);
        return KwuError;
    }
    const char* signedNote = found.BeforeSignature ? ", before the signature" : "";
    // With no value, the trailer is only reported and nothing is written.
    if (!valueText) {
        if (found.State == TrailerNone)
            fprintf(out, "%s: no run-mode trailer%s\n", path,
                    found.BeforeSignature ? " before the signature: stamp, then sign again" : "");
        else
            fprintf(out, "%s: run-mode trailer %d (%s)%s\n", path, found.Value,
                    TrailerMeaning(found.Value), signedNote);
        return KwuClean;
    }
    // The value is validated before the signature check, so a signed file given a bad value gets
    // the value error.
    if (strcmp(valueText, "0") != 0 && strcmp(valueText, "1") != 0) {
        fprintf(err, "kwu: the run-mode trailer is 0 or 1, not %s\n", valueText);
        return KwuError;
    }
    // Any change after signing breaks the signature, and a trailer after the
    // certificate table is one that Windows's check of the table refuses.
    if (found.Signed) {
        fprintf(err,
                "kwu: %s is signed: stamp the run-mode trailer before signing, then sign the "
                "stamped file\n",
                path);
        return KwuError;
    }
    // Zero padding, then the trailer, ending on a multiple of 8; a trailer
    // already there is overwritten, and what is written is never shorter
    // than what it replaces.
    std::string tail(TrailerPadding(found.ImageEnd), '\0');
    // The trailer is four little-endian bytes: 0 or 1 in the low byte and zero in the other three.
    // Example: ImageEnd 1024 yields four zero bytes and then 01 00 00 00, so the file ends at
    // 1032.
    tail += static_cast<char>(valueText[0] - '0');
    tail.append(3, '\0');
    // The file is opened for update, not truncated. A tail of padding plus four bytes covers a
    // trailer of either accepted length, so the file ends where the tail ends.
    FILE* file = fopen(path, "r+b");
    bool written = file && fseek(file, static_cast<long>(found.ImageEnd), SEEK_SET) == 0 &&
                   fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    // A failing close counts as a failed write, since buffered bytes are flushed only then.
    if (file && fclose(file) != 0) written = false;
    if (!written) {
        fprintf(err, "kwu: cannot write %s: %s\n", path, strerror(errno));
        return KwuError;
    }
    if (found.State == TrailerPresent)
        fprintf(out, "%s: run-mode trailer %s (was %d)\n", path, valueText, found.Value);
    else
        fprintf(out, "%s: run-mode trailer %s (appended)\n", path, valueText);
    return KwuClean;
}

int UsageError(FILE* err, const char* message) {
    // The full usage text follows every message.
    fprintf(err, "kwu: %s\n%s", message, Usage);
    return KwuError;
}

}  // namespace

int KwuMain(int argc, char** argv, FILE* out, FILE* err) {
    // Installed before any file is loaded, so both parsers lower names with the Windows-1252
    // table.
    LowerCaseBytes = LowerCaseWestern;
    std::vector<const char*> args;
    bool json = false, silent = false;
    const char* os = nullptr;
    const char* exe = nullptr;
    for (int i = 1; i < argc; i++) {
        // Help wins wherever it appears, even after other arguments or errors.
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(Usage, out);
            return KwuClean;
        }
        if (strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (strcmp(argv[i], "--os") == 0) {
            if (++i >= argc) return UsageError(err, "--os needs a code");
            os = argv[i];
        } else if (strcmp(argv[i], "--exe") == 0) {
            if (++i >= argc) return UsageError(err, "--exe needs an executable");
            exe = argv[i];
        } else if (strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return UsageError(err, (std::string("unknown option ") + argv[i]).c_str());
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.empty()) return UsageError(err, "no command");
    std::string command = args[0];
    // Check rejects the plan options, plan rejects --json, and stamp rejects both.
    bool planOptions = os || silent || exe;
    if (command == "check" && args.size() == 2 && !planOptions)
        return Check(args[1], json, out, err);
    if (command == "plan" && args.size() == 2 && !json) {
        // Without --os, the plan uses Win8.
        int code = os ? ParseOSCode(os) : Win8;
        if (code < 0) return UsageError(err, (std::string("unknown OS code ") + os).c_str());
        return Plan(args[1], code, silent, exe, out, err);
    }
    if (command == "stamp" && (args.size() == 2 || args.size() == 3) && !json && !planOptions)
        return Stamp(args[1], args.size() == 3 ? args[2] : nullptr, out, err);
    // A known command with wrong arguments gets a different message from an unknown command.
    if (command != "check" && command != "plan" && command != "stamp")
        return UsageError(err, ("unknown command " + command).c_str());
    return UsageError(err, ("wrong arguments for " + command).c_str());
}
