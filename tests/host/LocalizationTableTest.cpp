#include <gtest/gtest.h>

#include <string>

#include "Localization.h"

namespace {

class LocalizedTexts : public ::testing::Test {
protected:
    void SetUp() override { ResetLocalizedTexts(); }
};

TEST_F(LocalizedTexts, NumberedFromOneAndEmptyOutOfRange) {
    AddLocalizedText("first");
    AddLocalizedText("second");
    EXPECT_EQ(LocalizedTextCount(), 2);
    EXPECT_STREQ(GetLocalizedText(1).c_str(), "first");
    EXPECT_STREQ(GetLocalizedText(2).c_str(), "second");
    for (int n : {0, -1, 3, 1000, -2147483647 - 1}) {
        EXPECT_STREQ(GetLocalizedText(n).c_str(), "") << n;
    }
}

TEST_F(LocalizedTexts, LineBreakTagInAnyCaseBecomesCrLf) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"Line one<BR>Line two", "Line one\r\nLine two"},
        {"a<br>b<Br>c<bR>", "a\r\nb\r\nc\r\n"},
        {"a<br/>b", "a<br/>b"},
        {"<br<br>>", "<br\r\n>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ResetLocalizedTexts();
        AddLocalizedText(c.In);
        EXPECT_STREQ(GetLocalizedText(1).c_str(), c.Out) << c.In;
    }
}

TEST_F(LocalizedTexts, ProductNameThenVersionInAnyCase) {
    AddLocalizedText("Remove $APPNAME$ $appversion$?");
    AddLocalizedText("$AppName$$APPNAME$");
    AddLocalizedText("no placeholder");
    SubstituteProductInTexts("Tool<br>", "2.0");
    // The name's <br> stays: line breaks were replaced when the text was added.
    EXPECT_STREQ(GetLocalizedText(1).c_str(), "Remove Tool<br> 2.0?");
    EXPECT_STREQ(GetLocalizedText(2).c_str(), "Tool<br>Tool<br>");
    EXPECT_STREQ(GetLocalizedText(3).c_str(), "no placeholder");
}

TEST_F(LocalizedTexts, ANameHoldingTheVersionPlaceholderGetsTheVersionToo) {
    // The version pass runs over the result of the name pass.
    AddLocalizedText("$APPNAME$");
    SubstituteProductInTexts("X $APPVERSION$", "3");
    EXPECT_STREQ(GetLocalizedText(1).c_str(), "X 3");
    ResetLocalizedTexts();
    AddLocalizedText("$APPVERSION$");
    SubstituteProductInTexts("N", "$APPNAME$");
    EXPECT_STREQ(GetLocalizedText(1).c_str(), "$APPNAME$");
}

TEST_F(LocalizedTexts, SubstitutionIsBoundedForLongNamesAndManyPlaceholders) {
    // A 200 KB data file once became a text of over a gigabyte.
    std::string placeholders;
    for (int i = 0; i < 20000; i++) placeholders += "$APPNAME$";
    AddLocalizedText(placeholders.c_str());
    AddLocalizedText("[$APPNAME$] [$APPVERSION$]");
    std::string longName(100000, 'n');
    std::string longVersion = std::string(300, 'v') + "$APPNAME$";
    SubstituteProductInTexts(longName.c_str(), longVersion.c_str());

    // The name is cut to 256 bytes; the 64 KB of growth hold 265 of them.
    String many = GetLocalizedText(1);
    size_t fitting = 64 * 1024 / (256 - 9);
    EXPECT_EQ(many.Length(), placeholders.size() + fitting * (256 - 9));
    EXPECT_EQ(std::string(many.c_str(), 256 * fitting), std::string(256 * fitting, 'n'));
    EXPECT_EQ(std::string(many.c_str() + 256 * fitting, 9), "$APPNAME$");
    // The version is cut too, and its placeholder past the cut is not there.
    EXPECT_EQ(std::string(GetLocalizedText(2).c_str()),
              "[" + std::string(256, 'n') + "] [" + std::string(256, 'v') + "]");
}

TEST(Replace, ExactAndIgnoringCase) {
    EXPECT_STREQ(ReplaceExact("$P and $p", "$P", "Alice").c_str(), "Alice and $p");
    EXPECT_STREQ(ReplaceIgnoringCase("$P and $p", "$P", "x").c_str(), "x and x");
    EXPECT_STREQ(ReplaceExact("aaa", "aa", "b").c_str(), "ba");
    EXPECT_STREQ(ReplaceExact("abc", "", "x").c_str(), "abc");
}

}  // namespace
