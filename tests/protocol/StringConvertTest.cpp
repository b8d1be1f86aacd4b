#include "JSONStruct/StringConvert.h"

#include <gtest/gtest.h>

#include <climits>

using namespace visitorserver;

TEST(StringConvert, IntToString) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"}, {42, "42"}, {-5, "-5"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(intToString(value), text);
    }
}

TEST(StringConvert, StringToIntAndLong) {
    const std::pair<const char*, int32_t> cases[] = {
        {" 42abc", 42}, {"abc", 0}, {"-8", -8}, {"+7", 7}, {"", 0}, {"x42", 0}, {"\t\n3", 3},
        {"1.9", 1}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(stringToInt(text), value) << text;
        EXPECT_EQ(stringToLong(text), value) << text;
    }
    EXPECT_EQ(stringToLong("42x"), 42);
    EXPECT_EQ(stringToLong("9000000000"), 9000000000L);
}

TEST(StringConvert, JoinAndSplitIntList) {
    std::string text = "stale";
    joinIntList(text, {1, 2, 3}, ',');
    EXPECT_EQ(text, "1,2,3");
    joinIntList(text, {}, ',');
    EXPECT_EQ(text, "");
    joinIntList(text, {-5}, ',');
    EXPECT_EQ(text, "-5");

    const std::pair<const char*, std::vector<int32_t>> splits[] = {
        {"1,,2,", {1, 2}}, {"", {}}, {"7", {7}}, {",x,3", {0, 3}}, {",,,", {}}};
    for (const auto& [input, numbers] : splits) {
        std::vector<int32_t> out{99};
        splitIntList(out, input, ',');
        EXPECT_EQ(out, numbers) << input;
    }
}

TEST(StringConvert, SplitStringDropsEmptyPieces) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a,,b,", {"a", "b"}}, {"", {}}, {",,", {}}, {",a", {"a"}}, {"abc", {"abc"}},
        {"a b,c", {"a b", "c"}}};
    for (const auto& [input, pieces] : cases) {
        std::vector<std::string> out{"stale"};
        splitString(out, input, ',');
        EXPECT_EQ(out, pieces) << input;
    }
}

TEST(StringConvert, IsNumeric) {
    const std::pair<const char*, bool> cases[] = {
        {"123", true}, {"0", true}, {"12ab", false}, {"1.5", false}, {"abc", false},
        {"12 ", false}};
    for (const auto& [text, numeric] : cases) {
        EXPECT_EQ(isNumeric(text), numeric) << text;
    }
}

TEST(StringConvert, JoinNumbers) {
    std::string out = "stale";
    joinNumbers(out, {"a", "b", "c"}, ',');
    EXPECT_EQ(out, "a,b,c");
    joinNumbers(out, {}, ',');
    EXPECT_EQ(out, "");
    joinNumbers(out, {"", "x"}, '/');
    EXPECT_EQ(out, "/x");
}
