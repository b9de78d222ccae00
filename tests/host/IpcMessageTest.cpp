/*
 * Checks the text formats a client and server use to pass IPC calls. These are a message frame
 * holding a marker, a numeric id and a payload, and the comma-separated command line built by
 * IpcCommandLine and read by the server's CSV parser. They also include the IpcFieldTravels rule,
 * which predicts whether a field survives that parser, and the decoding of number replies, log
 * lines and command words. The CSV tests call ResetCsvFields before ParseCsvLine and then read
 * fields by index with GetCsvField.
 */
#include <gtest/gtest.h>

#include <string>

#include "CSVParser.h"
#include "Uninstaller.IpcMessage.h"

namespace {

// One decode row: the input text, whether it is a message, and the id and payload expected when it
// is.
struct DecodeCase {
    const char* Text;
    bool IsMessage;
    int32_t Id;
    const char* Payload;
};

// The marker must open the text with exact case. Characters up to the first bar are skipped, the
// id runs to the second bar and the payload is the rest, bars included; a missing second bar
// rejects the text. The id keeps its low 32 bits, so 4294967297, which is 2^32 + 1, reads as 1,
// and text that is not a number reads as 0.
TEST(DecodeIpcMessage, MarkerThenIdThenEverythingAfterTheSecondBar) {
    const DecodeCase cases[] = {
        {"$QRV_IPC$|7|\"initsession\"", true, 7, "\"initsession\""},
        {"$QRV_IPC$extra|12|x", true, 12, "x"},  // nothing between marker and bar is read
        {"$QRV_IPC$||payload", true, 0, "payload"},
        {"$QRV_IPC$|3|a|b||c", true, 3, "a|b||c"},
        {"$QRV_IPC$|-5|", true, -5, ""},
        {"$QRV_IPC$|4294967297|x", true, 1, "x"},  // 32 bits of the number
        {"$QRV_IPC$|abc|x", true, 0, "x"},
        {"$qrv_ipc$|1|x", false, 0, ""},
        {"$QRV_IPC$|1", false, 0, ""},
        {"$QRV_IPC$", false, 0, ""},
        {"QRV|1|x", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const DecodeCase& c : cases) {
        // Outputs start at sentinel values, but for rejected texts the loop skips checking them.
        int32_t id = -99;
        String payload("unchanged");
        EXPECT_EQ(DecodeIpcMessage(c.Text, &id, &payload), c.IsMessage) << c.Text;
        if (!c.IsMessage) continue;
        EXPECT_EQ(id, c.Id) << c.Text;
        EXPECT_STREQ(payload.c_str(), c.Payload) << c.Text;
    }
}

TEST(BuildIpcMessage, RoundTripsThroughTheDecoder) {
    String message = BuildIpcMessage(42, "a|b");
    EXPECT_STREQ(message.c_str(), "$QRV_IPC$|42|a|b");
    int32_t id = 0;
    String payload;
    ASSERT_TRUE(DecodeIpcMessage(message.c_str(), &id, &payload));
    EXPECT_EQ(id, 42);
    EXPECT_STREQ(payload.c_str(), "a|b");
}

// Every field, the command word included, is wrapped in quotes with nothing escaped. Numbers go
// out as signed 64-bit decimal, so 2147483649 is written whole, and 0x80000001 cast to int32
// appears as -2147483647.
TEST(IpcCommandLine, EveryFieldQuotedIntegersAsSigned64BitText) {
    EXPECT_STREQ(IpcCommandLine("reg_deletekey")
                     .Number(2147483649LL)
                     .Text("Software\\Example")
                     .Line()
                     .c_str(),
                 "\"reg_deletekey\",\"2147483649\",\"Software\\Example\"");
    EXPECT_STREQ(IpcCommandLine("reg_keyexists")
                     .Number(static_cast<int32_t>(0x80000001u))
                     .Text("")
                     .Line()
                     .c_str(),
                 "\"reg_keyexists\",\"-2147483647\",\"\"");
    EXPECT_STREQ(IpcCommandLine("getusername").Line().c_str(), "\"getusername\"");
    // A quote inside a field is written as it is.
    EXPECT_STREQ(IpcCommandLine("x").Text("a\"b").Line().c_str(), "\"x\",\"a\"b\"");
}

// What the server reads back from each client call's line.
TEST(IpcCommandLine, FieldsArriveIntactThroughTheCsvRules) {
    // Clears fields left by earlier parses, so the count and indexes below reflect only this line.
    ResetCsvFields();
    String line = IpcCommandLine("executeprogramex")
                      .Text("C:\\Program Files\\Tool\\clean.exe")
                      .Text("/all, /quiet \"x\"")
                      .Number(1)
                      .Number(0)
                      .Number(1)
                      .Line();
    // Six fields: the command word, the two texts and the three numbers, so index 5 is the last
    // number.
    ASSERT_EQ(ParseCsvLine(line.c_str(), ','), 6);
    EXPECT_STREQ(GetCsvField(0).c_str(), "executeprogramex");
    EXPECT_STREQ(GetCsvField(1).c_str(), "C:\\Program Files\\Tool\\clean.exe");
    EXPECT_STREQ(GetCsvField(2).c_str(), "/all, /quiet \"x\"") << "a comma inside a field stays";
    EXPECT_STREQ(GetCsvField(5).c_str(), "1");
    // A quote followed by a comma ends the field early at the server; the
    // later arguments shift.
    line = IpcCommandLine("reg_keyexists").Number(1).Text("a\", b").Line();
    EXPECT_EQ(ParseCsvLine(line.c_str(), ','), 4);
    EXPECT_STREQ(GetCsvField(2).c_str(), "a");
    EXPECT_STREQ(GetCsvField(3).c_str(), " b\"");
}

// The client's rule against the server's parser: a field it lets through
// comes back whole between two other fields, and one it refuses would not.
TEST(IpcFieldTravels, AgreesWithWhatTheServersParserReadsBack) {
    // Travels is 1 when the field survives and 0 when it does not. Each refused row here holds a
    // comma the parser takes as a field boundary: one after a quote with only spaces between, or
    // one at the start after only spaces. A quote followed by other characters, as in "a\" b,",
    // passes.
    const struct {
        const char* Field;
        int Travels;
    } cases[] = {
        {"Software\\KwVendor\\Shared", 1},
        {"", 1},
        {"a,b", 1},
        {"a\"b", 1},
        {"a\"", 1},
        {"\"", 1},
        {"a\"\"b", 1},
        {"/all, /quiet \"x\"", 1},
        {"a\" b,", 1},
        {"Software\\KwVendor\\Shared\",\"Addin", 0},
        {"a\",", 0},
        {"a\"  ,b", 0},
        {",a", 0},
        {"  ,a", 0},
        {"a\"\",b", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IpcFieldTravels(c.Field), c.Travels) << "[" << c.Field << "]";
        // The field sits between a number and "end". Intact therefore means exactly four fields,
        // with both the field and "end" read back unchanged. The line's own Travels must agree
        // with the per-field rule.
        IpcCommandLine line = IpcCommandLine("reg_keyexists").Number(1).Text(c.Field).Text("end");
        EXPECT_EQ(line.Travels(), c.Travels == 1) << "[" << c.Field << "]";
        ResetCsvFields();
        int count = ParseCsvLine(line.Line().c_str(), ',');
        bool intact = count == 4 && strcmp(GetCsvField(2).c_str(), c.Field) == 0 &&
                      strcmp(GetCsvField(3).c_str(), "end") == 0;
        EXPECT_EQ(intact, c.Travels == 1)
            << "[" << c.Field << "] read back as [" << GetCsvField(2).c_str() << "]";
    }
    // A line does not travel when any one of its fields fails.
    EXPECT_FALSE(IpcCommandLine("x").Text("a\",").Text("b").Travels()) << "one field is enough";
}

// Only a run of decimal digits, optionally after a minus sign and with no spaces or plus sign, is
// an answer. It must fit the signed 64-bit range, and the value keeps its low 32 bits. So
// 1234567890123456789 gives 2112454933, while 12345678901234567890, past that range, is refused.
TEST(ReadIpcNumberReply, OnlyADecimalNumberIsAnAnswer) {
    const struct {
        const char* Reply;
        bool Answer;
        int32_t Value;
    } cases[] = {
        {"1", true, 1},
        {"0", true, 0},
        {"-2147483647", true, -2147483647},
        {"4294967297", true, 1},
        {"", false, 0},
        {"-", false, 0},
        {"1 ", false, 0},
        {" 1", false, 0},
        {"x", false, 0},
        {"1x", false, 0},
        {"+1", false, 0},
        {"12345678901234567890", false, 0},
        {"1234567890123456789", true, 2112454933},
    };
    for (const auto& c : cases) {
        int32_t value = -99;
        EXPECT_EQ(ReadIpcNumberReply(c.Reply, &value), c.Answer) << "[" << c.Reply << "]";
        if (c.Answer) {
            EXPECT_EQ(value, c.Value) << "[" << c.Reply << "]";
        }
    }
}

// A log line is taken whole, whatever quotes and commas it holds.
TEST(IpcLogLineText, TheTextBetweenTheWordsFieldAndTheFinalQuote) {
    // The log text runs from just after the opening quote of the writelog command's second field
    // to the payload's last quote, so embedded quotes, commas and line breaks survive. An unclosed
    // or missing field, or another command word, gives an empty string.
    const struct {
        const char* Payload;
        const char* Text;
    } cases[] = {
        {"\"writelog\",\"line\"", "line"},
        {"\"writelog\",\"a\",\"b, \"c\"\r\n\"", "a\",\"b, \"c\"\r\n"},
        {"\"writelog\",\"\"", ""},
        {"\"writelog\",\"", ""},
        {"\"writelog\"", ""},
        {"\"writelog\",\"no end", ""},
        {"\"getusername\",\"x\"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(IpcLogLineText(c.Payload).c_str(), c.Text) << c.Payload;
    String line = IpcCommandLine("writelog").Text("a\", b").Line();
    EXPECT_STREQ(IpcLogLineText(line.c_str()).c_str(), "a\", b");
}

// Matching is exact, so a change of case, a trailing space or a prefix of a word is an unknown
// command. IpcCommandWord maps a command back to the very word it was looked up from.
TEST(LookUpIpcCommand, EveryWordAndNothingElse) {
    const char* words[] = {"initsession",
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
                           "getfolder"};
    for (int i = 0; i < 13; i++) {
        IpcCommand command = LookUpIpcCommand(words[i]);
        EXPECT_NE(command, IpcUnknownCommand) << words[i];
        EXPECT_STREQ(IpcCommandWord(command), words[i]);
    }
    for (const char* other : {"", "INITSESSION", "initsession ", "reg_", "quit"})
        EXPECT_EQ(LookUpIpcCommand(other), IpcUnknownCommand) << "[" << other << "]";
}

}  // namespace
