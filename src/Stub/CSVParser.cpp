/*
 * Keeps one process-wide table of CSV fields that ParseCsvLine fills and that GetCsvField,
 * CsvFieldText and ResetCsvFields read or clear; whichever of them runs first builds the table.
 * Parsing is one pass over the bytes that collects the current field and stores it at each
 * separator outside quotes and again at the end of the line.
 */
#include "CSVParser.h"

#include "../SourceMark.h"

namespace {

// The slots, made on first use: as an array of Strings in the initialised
// data they would take 768 bytes of the exe.
String* CsvFields = nullptr;

String* Slots() {
    if (!CsvFields) {
        // The heap gives raw bytes, so each String is constructed in place before any assignment
        // touches it.
        CsvFields = static_cast<String*>(MemAlloc(BaseHeap, sizeof(String) * CsvFieldSlots));
        for (int i = 0; i < CsvFieldSlots; i++) new (static_cast<void*>(&CsvFields[i])) String();
    }
    return CsvFields;
}

void Store(int field, const String& text) {
    // Indices past the last slot are dropped here, which is how fields past the 64th are counted
    // but not stored.
    if (field >= 0 && field < CsvFieldSlots) Slots()[field] = text;
}

}  // namespace

void ResetCsvFields() {
    String* slots = Slots();
    for (int i = 0; i < CsvFieldSlots; i++) slots[i].Clear();
}

int ParseCsvLine(const char* line, int separator) {
    MARK_SOURCE();
    if (!line) return 0;
    size_t length = strlen(line);
    size_t firstNonBlank = 0;
    while (firstNonBlank < length && line[firstNonBlank] == ' ') firstNonBlank++;
    if (firstNonBlank == length) return 0;

    // Cleared only after the blank check, so a blank line leaves the previous parse's fields
    // readable.
    ResetCsvFields();
    const char sep = static_cast<char>(separator);
    int field = 0;
    String collected;
    bool inQuotes = false;
    char last = '\0';  // the last non-blank byte seen
    for (size_t i = 0; i < length; i++) {
        char c = line[i];
        if (c == sep) {
            if (i == 0) {
                Store(0, String());
                field = 1;
            } else if (inQuotes && last == '"') {
                // The closing quote was collected; drop the last byte (the
                // quote, or a blank after it).
                collected.Truncate(collected.IsEmpty() ? 0 : collected.Length() - 1);
                Store(field, collected);
                // Saturates instead of overflowing int on an extremely long line.
                if (field < 0x7FFFFFFF) field++;
                collected.Clear();
                inQuotes = false;
            } else if (inQuotes) {
                collected.AppendChar(c);
            } else {
                Store(field, collected);
                if (field < 0x7FFFFFFF) field++;
                collected.Clear();
            }
        } else if (c == '"') {
            // A quote opens a field only at the line's start or right after a separator (blanks
            // between allowed). It closes a field only as the line's last byte. Any other quote is
            // kept as text.
            if (i == 0) {
                inQuotes = true;
            } else if (inQuotes && i == length - 1) {
                inQuotes = false;
            } else if (!inQuotes && last == sep) {
                inQuotes = true;
            } else {
                collected.AppendChar(c);
            }
        } else {
            collected.AppendChar(c);
        }
        if (c != ' ') last = c;
    }
    // For `a,"b,c",d` with ',' the fields are a, b,c and d. The inner comma is collected, and the
    // quote is cut when the second comma stores the field. The last field is stored here, and the
    // count is 3.
    Store(field, collected);
    return field < 0x7FFFFFFF ? field + 1 : field;
}

String GetCsvField(int index) {
    if (index < 0 || index >= CsvFieldSlots) return String();
    return Slots()[index];
}

const char* CsvFieldText(int index) {
    if (index < 0 || index >= CsvFieldSlots) return "";
    return Slots()[index].c_str();
}
