/*
 * Checks how a browser is started: NormalisedBrowserAddress adds a scheme to an address,
 * BrowserPathFromOpenCommand takes the executable out of a registered open command, and
 * BrowserCommandLine joins the two.
 */
#include <gtest/gtest.h>

#include "Browser.Address.h"

namespace {

struct TextCase {
    const char* Input;
    const char* Expected;
};

TEST(NormalisedBrowserAddress, SchemeAddedUnlessHttpHttpsOrFtpDot) {
    const TextCase cases[] = {
        {"www.example.com/thanks", "http://www.example.com/thanks"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://EXAMPLE.COM/Bye", "HTTPS://EXAMPLE.COM/Bye"},
        {"Http://x", "Http://x"},
        {"ftp.example.com", "ftp.example.com"},
        {"FTP.example.com", "FTP.example.com"},
        // The ftp scheme is no "ftp." prefix.
        {"ftp://example.com", "http://ftp://example.com"},
        {"mailto:a@b.c", "http://mailto:a@b.c"},
        {"http:/x", "http://http:/x"},
        {"https:", "http://https:"},
        {"ftp", "http://ftp"},
        {" http://x", "http:// http://x"},
        {"", "http://"},
    };
    for (const TextCase& c : cases) {
        EXPECT_STREQ(NormalisedBrowserAddress(c.Input).c_str(), c.Expected) << c.Input;
    }
    EXPECT_STREQ(NormalisedBrowserAddress(nullptr).c_str(), "http://");
}

// Only blanks may come before the opening quote. An unclosed quote, an empty quoted path or an
// unquoted start each give empty text.
TEST(BrowserPathFromOpenCommand, OnlyALeadingQuotedPath) {
    const TextCase cases[] = {
        {"\"C:\\Program Files\\Browser\\browser.exe\" -- \"%1\"",
         "C:\\Program Files\\Browser\\browser.exe"},
        {"\"C:\\B\\b.exe\"", "C:\\B\\b.exe"},
        {"  \"C:\\B\\b.exe\" %1", "C:\\B\\b.exe"},
        // Not quoted: the quoted argument is no executable.
        {"C:\\B\\b.exe \"%1\"", ""},
        {"C:\\B\\b.exe %1", ""},
        {"\"C:\\B\\b.exe", ""},
        {"\"\" %1", ""},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_STREQ(BrowserPathFromOpenCommand(c.Input).c_str(), c.Expected) << c.Input;
    }
    EXPECT_STREQ(BrowserPathFromOpenCommand(nullptr).c_str(), "");
}

TEST(BrowserCommandLine, QuotedExecutableAndTheAddressAsItIs) {
    // The address is passed unquoted even when it holds a space.
    EXPECT_STREQ(BrowserCommandLine("C:\\B\\b.exe", "http://x/a b").c_str(),
                 "\"C:\\B\\b.exe\" http://x/a b");
}

}  // namespace
