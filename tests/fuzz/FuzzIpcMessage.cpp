// Fuzz target: any bytes as a text read from an IPC channel, taken through
// the server's reading of it: the message, its command line, the word.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "CSVParser.h"
#include "Uninstaller.IpcMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A channel holds text up to its first NUL.
    String text(reinterpret_cast<const char*>(data),
                strnlen(reinterpret_cast<const char*>(data), size));
    int32_t id = 0;
    String payload;
    if (!DecodeIpcMessage(text.c_str(), &id, &payload)) return 0;
    // What the decoder gives back, the builder must give again.
    String again = BuildIpcMessage(id, payload.c_str());
    int32_t id2 = 0;
    String payload2;
    if (!DecodeIpcMessage(again.c_str(), &id2, &payload2) || id2 != id || !payload2.Equals(payload))
        abort();
    int count = ParseCsvLine(payload.c_str(), ',');
    if (count == 0) return 0;
    String word = GetCsvField(0);
    LowerCaseBytes(word.Reserve(word.Length()), word.Length());
    IpcCommand command = LookUpIpcCommand(word.c_str());
    if (command != IpcUnknownCommand && strcmp(IpcCommandWord(command), word.c_str()) != 0) abort();
    for (int i = 0; i <= 7; i++) GetCsvField(i);
    return 0;
}
