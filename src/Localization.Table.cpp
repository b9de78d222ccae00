// The table of localized texts; no system calls.
#include "Localization.h"

int LangIsRTL;

namespace {

// Slot 0 is never filled, so text n lives at index n.
List<String> Texts;

bool MatchesIgnoringCase(const char* text, const char* pattern) {
    for (; *pattern; text++, pattern++) {
        if (!*text || AsciiLower(*text) != AsciiLower(*pattern)) return false;
    }
    return true;
}

// ReplaceIgnoringCase, with the text growing by at most `growthLimit` bytes:
// an occurrence whose replacement would take it past is left as it stands.
String ReplaceWithinGrowth(const char* text, const char* pattern, const char* replacement,
                           size_t growthLimit) {
    String result;
    size_t patternLength = strlen(pattern);
    size_t replacementLength = strlen(replacement);
    size_t extra = replacementLength > patternLength ? replacementLength - patternLength : 0;
    size_t growth = 0;
    for (const char* p = text; *p;) {
        if (patternLength && MatchesIgnoringCase(p, pattern)) {
            if (extra <= growthLimit - growth) {
                result.Append(replacement, replacementLength);
                growth += extra;
            } else {
                result.Append(p, patternLength);
            }
            p += patternLength;
        } else {
            result.AppendChar(*p++);
        }
    }
    return result;
}

// Decided here, so that a small data file cannot substitute itself into
// gigabytes (a long name times many placeholders): the name and the version
// stand in the texts cut to 256 bytes, more than any product name a setup
// builder shows, and each pass grows a text by at most 64 KB, more than any
// message box shows; placeholders past that stay as they are written. The
// records keep the name and version whole. A cut may split a double-byte
// character: the texts are shown, never compared.
const size_t SubstitutedValueLimit = 256;
const size_t SubstitutionGrowthLimit = 64 * 1024;

String CutForSubstitution(const char* value) {
    size_t length = strlen(value);
    return String(value, length < SubstitutedValueLimit ? length : SubstitutedValueLimit);
}

}  // namespace

String ReplaceIgnoringCase(const char* text, const char* pattern, const char* replacement) {
    return ReplaceWithinGrowth(text, pattern, replacement, static_cast<size_t>(-1));
}

String ReplaceExact(const char* text, const char* pattern, const char* replacement) {
    String result;
    size_t patternLength = strlen(pattern);
    for (const char* p = text; *p;) {
        if (patternLength && strncmp(p, pattern, patternLength) == 0) {
            result.Append(replacement);
            p += patternLength;
        } else {
            result.AppendChar(*p++);
        }
    }
    return result;
}

void ResetLocalizedTexts() {
    Texts.Clear();
    Texts.Add(String());
}

int AddLocalizedText(const char* text) {
    if (Texts.Count() == 0) Texts.Add(String());
    Texts.Add(ReplaceIgnoringCase(text ? text : "", "<br>", "\r\n"));
    return 1;
}

String GetLocalizedText(int number) {
    if (number <= 0 || static_cast<size_t>(number) >= Texts.Count()) return String();
    return Texts[static_cast<size_t>(number)];
}

const char* LocalizedText(int number) {
    if (number <= 0 || static_cast<size_t>(number) >= Texts.Count()) return "";
    return Texts[static_cast<size_t>(number)].c_str();
}

int LocalizedTextCount() { return Texts.Count() ? static_cast<int>(Texts.Count() - 1) : 0; }

void SubstituteProductInTexts(const char* programName, const char* programVersion) {
    String name = CutForSubstitution(programName);
    String version = CutForSubstitution(programVersion);
    for (size_t i = 1; i < Texts.Count(); i++) {
        String named = ReplaceWithinGrowth(Texts[i].c_str(), "$APPNAME$", name.c_str(),
                                           SubstitutionGrowthLimit);
        Texts[i] = ReplaceWithinGrowth(named.c_str(), "$APPVERSION$", version.c_str(),
                                       SubstitutionGrowthLimit);
    }
}
