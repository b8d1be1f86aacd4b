// Texts written as JSON are UTF-8.
#include "JSONStruct/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonText, ValidUtf8ReplacesEveryByteOutsideAWellFormedCharacter)
{
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string text;
        std::string valid;
    } rows[] = {
        {"ASCII", "plain {\"a\": 1}", "plain {\"a\": 1}"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"stray continuation byte", "a\x80z", "a" + r + "z"},
        {"cut off at the end", "a\xE2\x82", "a" + r + r},
        {"overlong forms", "\xC0\x80\xE0\x80\x80", r + r + r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5", r + r + r + r + r},
        {"embedded zero byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(protocol::validUtf8(row.text), row.valid) << row.name;
    }
}

}  // namespace
