#include "keel/CodePage.h"
#include "keel/StringUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Keel::StringUtil;

TEST(StringUtil, FormatStringFollowsPrintfAtAnyLength)
{
    EXPECT_EQ(FormatString("Component Register Failed.Code[%d-%d]", -1, 5), "Component Register Failed.Code[-1-5]");
    EXPECT_EQ(FormatString("%s", ""), "");
    EXPECT_EQ(FormatString("%05.1f|%x|%%", 3.14159, 255), "003.1|ff|%");
    EXPECT_EQ(FormatString(nullptr), "");

    const std::string longText(5000, 'v');
    EXPECT_EQ(FormatString("[%s][%d]", longText.c_str(), 7), "[" + longText + "][7]");
}

TEST(StringUtil, StringReplaceReplacesEveryOccurrence)
{
    struct Case {
        const char* name;
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"doubles single quotes for SQL", "O'Brien's", "'", "''", "O''Brien''s"},
        {"only quotes", "'''", "'", "''", "''''''"},
        {"no occurrence", "visitor", "'", "''", "visitor"},
        {"empty text", "", "'", "''", ""},
        {"longer pattern", "a--b----c", "--", "-", "a-b--c"},
        {"replacement contains pattern", "aa", "a", "aa", "aaaa"},
        {"removal", "2021-03-01", "-", "", "20210301"},
        {"empty pattern leaves text", "abc", "", "x", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringReplace(c.text, c.from, c.to), c.expected) << c.name;
    }
}

TEST(StringUtil, SplitStringKeepsEmptyPieces)
{
    struct Case {
        const char* name;
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"time zone cut", "2021-03-01T09:00:00+08:00", "+", {"2021-03-01T09:00:00", "08:00"}},
        {"group list", "g1;g2;g3", ";", {"g1", "g2", "g3"}},
        {"error code", "60-13001", "-", {"60", "13001"}},
        {"negative error code", "-1-5", "-", {"", "1", "5"}},
        {"url with leading slash", "/Orbit/v1//x/", "/", {"", "Orbit", "v1", "", "x", ""}},
        {"no separator", "abc", ";", {"abc"}},
        {"empty text", "", ";", {""}},
        {"only separators", ";;", ";", {"", "", ""}},
        {"separator of several characters", "a, b,, c", ", ", {"a", "b,", "c"}},
        {"empty separator", "a;b", "", {"a;b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = {"stale"};
        SplitString(out, c.text, c.separator);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(CodePage, LocalToWideDecodesUtf8AndReplacesBadBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {"ASCII", "Log.C", L"Log.C"},
        {"CJK", "\xE7\xB3\xBB\xE7\xBB\x9F", std::wstring{0x7CFB, 0x7EDF}},
        {"two-byte and four-byte", "\xC3\xA9\xF0\x9F\x98\x80", std::wstring{0xE9, 0x1F600}},
        {"stray continuation byte", "a\x80" "b", std::wstring{L'a', 0xFFFD, L'b'}},
        {"truncated sequence at end", "\xE4\xB8", std::wstring{0xFFFD, 0xFFFD}},
        {"overlong slash", "\xC0\xAF", std::wstring{0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", std::wstring{0xFFFD, 0xFFFD, 0xFFFD}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::wstring{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"invalid lead byte", "\xFF", std::wstring{0xFFFD}},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Keel::LocalToWide(c.text), c.expected) << c.name;
    }
}
