// The excerpt of outside texts for log lines: bounded, secrets masked, also in broken JSON.
#include "JSONStruct/LogExcerpt.h"

#include "RecordText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using protocol::kLogExcerptBytes;
using protocol::logExcerpt;

struct ExcerptCase {
    const char* name;
    std::string text;
    std::string excerpt;
};

const std::string kFiller(150, 'f');

const ExcerptCase kExcerptCases[] = {
    {"valid JSON", R"({"userName":"admin","password":"hunter2","port":80})",
     R"({"userName":"admin","password":"***","port":80})"},
    {"formatted JSON on one line", "{\n\t\"token\":\t\"abc\"\n}", "{  \"token\": \"***\" }"},
    {"keys in any letter case and with a prefix",
     R"({"PassWord":"a","oldPassword":"b","aesKey":"c","accessToken":"d","cardno":"e"})",
     R"({"PassWord":"***","oldPassword":"***","aesKey":"***","accessToken":"***","cardno":"***"})"},
    {"every key of the list",
     R"({"authCode":"1","IDNum":"2","identityCode":"3","credentialsNo":"4","faceData":"5","modelData":"6","key":"7"})",
     R"({"authCode":"***","IDNum":"***","identityCode":"***","credentialsNo":"***","faceData":"***","modelData":"***","key":"***"})"},
    {"visitor terminal event",
     R"({"VisitorEvent":{"IDNum":"X1","authCode":"1234","cardNo":"9","VisitorImage":{"resourcesContentType":"jpg","resourcesContent":"/9j/4AAQ"}}})",
     R"({"VisitorEvent":{"IDNum":"***","authCode":"***","cardNo":"***","VisitorImage":{"resourcesContentType":"jpg","resourcesContent":"***"}}})"},
    {"keys that only resemble listed ones stay",
     R"({"cardType":1,"faceDataLength":3,"keyboard":"k","passwordHint":"h"})",
     R"({"cardType":1,"faceDataLength":3,"keyboard":"k","passwordHint":"h"})"},
    {"value with escaped quotes", R"({"password":"a\"b\\\"c","next":"shown"})",
     R"({"password":"***","next":"shown"})"},
    {"numbers and arrays after a key", R"({"cardNo":12345678,"cardNoList":["1", 2 ,"3"],"n":[1]})",
     R"({"cardNo":***,"cardNoList":["***", *** ,"***"],"n":[1]})"},
    {"an object after a key is scanned for its own keys",
     R"({"key":{"id":"x","password":"y"}})", R"({"key":{"id":"x","password":"***"}})"},
    {"truncated JSON, value cut off", R"({"user":"a","password":"hunt)", R"({"user":"a","password":"***)"},
    {"truncated JSON, key cut off", R"({"user":"a","passw)", R"({"user":"a","passw)"},
    {"text that is not JSON", R"(garbage "password" : 'x' "password": "y" tail)",
     R"(garbage "password" : *** "password": "***" tail)"},
    {"a key named as a string value is not masked twice",
     R"({"name":"password","password":"p"})", R"({"name":"password","password":"***"})"},
    {"key in the middle of a long text",
     "{\"a\":\"" + kFiller + "\",\"token\":\"secret\",\"b\":\"" + std::string(200, 'g') + "\"}",
     "{\"a\":\"" + kFiller + "\",\"token\":\"***\",\"b\":\"" + std::string(20, 'g') +
         "...(382 bytes)"},
    {"secret after the bound is not shown",
     std::string(kLogExcerptBytes, ' ') + R"({"password":"p"})",
     std::string(kLogExcerptBytes, ' ') + "...(216 bytes)"},
    {"the cut does not split a character",
     std::string(kLogExcerptBytes - 1, 'x') + "\xC3\xA9", std::string(kLogExcerptBytes - 1, 'x') + "...(201 bytes)"},
    {"JSON carried as a string", R"({"data":"{\"password\":\"hunter2\"}"})",
     R"({"data":"{\"password\":\"***\"}"})"},
    {"card bodies of a pass-through record",
     R"({"inBuffer":"{\"cardNo\":12345678,\"cardNoList\":[\"1\", \"2\"],\"name\":\"Li\"}","outBuffer":""})",
     R"({"inBuffer":"{\"cardNo\":***,\"cardNoList\":[\"***\", \"***\"],\"name\":\"Li\"}","outBuffer":""})"},
    {"formatted JSON carried as a string", R"({"d":"{\n  \"token\": \"abc\",\n  \"IDNum\": 42\n}"})",
     R"({"d":"{\n  \"token\": \"***\",\n  \"IDNum\": ***\n}"})"},
    {"carried value with an escaped quote and backslash",
     R"({"d":"{\"password\":\"a\\\"b\\\\\",\"n\":\"shown\"}"})",
     R"({"d":"{\"password\":\"***\",\"n\":\"shown\"}"})"},
    {"JSON carried two levels deep",
     R"({"a":"{\"b\":\"{\\\"faceData\\\":\\\"/9j/\\\",\\\"n\\\":1}\"}"})",
     R"({"a":"{\"b\":\"{\\\"faceData\\\":\\\"***\\\",\\\"n\\\":1}\"}"})"},
    {"carried value cut off by the end of its string", R"({"d":"{\"password\":\"hun"})",
     R"({"d":"{\"password\":\"***"})"},
    {"carried JSON truncated", R"({"d":"{\"user\":\"a\",\"authCode\":\"12)",
     R"({"d":"{\"user\":\"a\",\"authCode\":\"***)"},
    {"carried records, then keys of the carrying text and another carried text",
     R"({"d":"[{\"n\":\"a\",\"authCode\":\"1\"},{\"n\":\"b\",\"authCode\":\"2\"}]","token":"t","e":"{\"key\":\"k\"}"})",
     R"({"d":"[{\"n\":\"a\",\"authCode\":\"***\"},{\"n\":\"b\",\"authCode\":\"***\"}]","token":"***","e":"{\"key\":\"***\"}"})"},
    {"escaped key names as string values stay", R"({"d":"{\"name\":\"password\",\"key\":\"k\"}"})",
     R"({"d":"{\"name\":\"password\",\"key\":\"***\"}"})"},
    {"empty text", "", ""},
};

// Broken texts whose masked value is not closed the way it was opened: each ends at once with
// its excerpt.
const ExcerptCase kMalformedCases[] = {
    {"array closed by a brace", R"("key":[})", R"("key":[})"},
    {"array closed by a brace in an object", R"({"token":[ "a" , }, "n":1})", R"({"token":[ "***" , }, "n":1})"},
    {"carried array closed by a brace", R"({"d":"{\"key\":[}"})", R"({"d":"{\"key\":[}"})"},
    {"carried array of a string closed by a brace", R"({"d":"{\"key\":[\"a\"}"})",
     R"({"d":"{\"key\":[\"***\"}"})"},
    {"carried array holding a quote of a deeper level", R"({"d":"{\"key\":[\\\"x"})",
     R"({"d":"{\"key\":[\\\"x"})"},
    {"colon and no value", R"({"password":,"password":})", R"({"password":,"password":})"},
    {"array cut off", R"({"cardNoList":["1",)", R"({"cardNoList":["***",)"},
};

// Every masked value a token of one character: the excerpt grows most, and stays bounded.
TEST(LogExcerpt, ExcerptsOfTextsFullOfMaskedValuesStayBounded)
{
    std::string text = R"({"cardNoList":[)";
    while (text.size() < 3 * kLogExcerptBytes) {
        text += "7,";
    }
    const std::string excerpt = logExcerpt(text);
    const size_t marker = excerpt.rfind("...(");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_LE(marker, protocol::kLogExcerptMaxOutputBytes);
    EXPECT_EQ(excerpt.substr(0, marker).find('7'), std::string::npos) << excerpt;
}

class Excerpts : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(Excerpts, MaskAndBound) {
    const ExcerptCase& c = GetParam();
    EXPECT_EQ(logExcerpt(c.text), c.excerpt);
}

INSTANTIATE_TEST_SUITE_P(LogExcerpt, Excerpts, ::testing::ValuesIn(kExcerptCases),
                         [](const ::testing::TestParamInfo<ExcerptCase>& info) {
                             return recordtest::caseName(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(LogExcerptOfBrokenText, Excerpts, ::testing::ValuesIn(kMalformedCases),
                         [](const ::testing::TestParamInfo<ExcerptCase>& info) {
                             return recordtest::caseName(info.param.name);
                         });

}  // namespace

// A card number keeps only its last four characters, after a mask that does not tell its length.
TEST(LogExcerpt, CardNumbersShowOnlyTheirLastFourCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"7", "***"}, {"1234", "***"}, {"12345", "***2345"}, {"1234567890123456", "***3456"},
    };
    for (const auto& [card, shown] : cases) {
        EXPECT_EQ(protocol::maskedCardNo(card), shown) << card;
    }
}
