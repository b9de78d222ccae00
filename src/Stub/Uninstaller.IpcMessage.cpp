/*
 * Frames and parses the messages of the split run's channels and builds the command lines they
 * carry. A message is the marker, '|', the decimal request ID, '|', then the payload. A payload is
 * a line of quoted, comma-separated fields whose first field is a command word. LookUpIpcCommand
 * and IpcCommandWord map words to and from IpcCommand by their index in the word table.
 * IpcCommandLine records whether any text field could end early on the other side.
 */
#include "Uninstaller.IpcMessage.h"

#include "../SourceMark.h"

namespace {

const char Marker[] = "$QRV_IPC$";
const size_t MarkerLength = sizeof(Marker) - 1;

// LookUpIpcCommand never matches index 0. Each later word's index is the IpcCommand it maps to, so
// the order must follow the enum.
const char* const Words[] = {
    "",
    "initsession",
    "getusername",
    "reg_valueexists",
    "reg_deletevalue",
    "reg_keyexists",
    "reg_deletekey",
    "reg_deletekeywithallsub",
    "reg_removeassociatefile",
    "executeprogramex",
    "launchdefaultbrowser",
    "reg_removeuninstall",
    "quitservers",
    "writelog",
    "getfolder",
};
static_assert(sizeof(Words) / sizeof(Words[0]) == IpcCommandCount, "a word for each command");

}  // namespace

String BuildIpcMessage(int32_t requestId, const char* payload) {
    MARK_SOURCE();
    String message(Marker);
    message.AppendChar('|');
    message.AppendDecimal(requestId);
    message.AppendChar('|');
    message.Append(payload);
    return message;
}

bool DecodeIpcMessage(const char* text, int32_t* requestId, String* payload) {
    MARK_SOURCE();
    if (!text) return false;
    const char* first = strchr(text, '|');
    if (!first) return false;
    // For example, the marker followed by "|7|"initsession"" decodes to ID 7 and payload
    // "initsession" in quotes.
    if (strncmp(text, Marker, MarkerLength) != 0) return false;
    const char* second = strchr(first + 1, '|');
    if (!second) return false;
    // Only two bars are searched, so any '|' inside the payload is kept.
    String id(first + 1, static_cast<size_t>(second - first - 1));
    *requestId = TextToInteger32(id.c_str());
    *payload = String(second + 1);
    return true;
}

IpcCommandLine::IpcCommandLine(const char* word) : line_("\"") {
    line_.Append(word);
    line_.AppendChar('"');
}

int IpcFieldTravels(const char* field) {
    // From just after the field's opening quote, then after each quote in it:
    // a field that starts with blanks and a comma is ended as early.
    for (const char* after = field ? field : "";;) {
        const char* next = after;
        while (*next == ' ') next++;
        // For example, the field " ,x" and the field "a" ,b" both return 0, because a blank or
        // blanks then a comma follow a quote. The field "a"b" returns 1.
        if (*next == ',') return 0;
        const char* quote = strchr(after, '"');
        if (!quote) return 1;
        after = quote + 1;
    }
}

IpcCommandLine& IpcCommandLine::Text(const char* field) {
    // Written as it is: a quote inside a field is neither doubled nor escaped.
    if (!IpcFieldTravels(field)) travels_ = false;
    line_.Append(",\"");
    line_.Append(field);
    line_.AppendChar('"');
    return *this;
}

IpcCommandLine& IpcCommandLine::Number(int64_t value) {
    line_.Append(",\"");
    line_.AppendDecimal(value);
    line_.AppendChar('"');
    return *this;
}

bool ReadIpcNumberReply(const char* reply, int32_t* value) {
    // For example, "-12" has two digits and gives -12. "", "-" and "12x" give false.
    const char* digits = reply + (*reply == '-' ? 1 : 0);
    size_t count = 0;
    while (digits[count] >= '0' && digits[count] <= '9') count++;
    if (count == 0 || count > 19 || digits[count] != '\0') return false;
    *value = TextToInteger32(reply);
    return true;
}

String IpcLogLineText(const char* payload) {
    // Only "writelog" followed by one quoted field gives its text: "writelog","abc" yields abc.
    // Any other payload gives an empty string.
    const char prefix[] = "\"writelog\",\"";
    const size_t prefixLength = sizeof(prefix) - 1;
    size_t length = strlen(payload);
    if (length <= prefixLength || strncmp(payload, prefix, prefixLength) != 0 ||
        payload[length - 1] != '"')
        return String();
    return String(payload + prefixLength, length - prefixLength - 1);
}

IpcCommand LookUpIpcCommand(const char* loweredWord) {
    MARK_SOURCE();
    // The match is exact, so the caller must pass the word in lower case.
    if (!loweredWord || !*loweredWord) return IpcUnknownCommand;
    for (int i = 1; i < IpcCommandCount; i++) {
        if (strcmp(loweredWord, Words[i]) == 0) return static_cast<IpcCommand>(i);
    }
    return IpcUnknownCommand;
}

const char* IpcCommandWord(IpcCommand command) {
    // An out-of-range value gives the same empty word as the unknown command.
    return command >= IpcUnknownCommand && command < IpcCommandCount ? Words[command] : "";
}
