// The request body parser over the template-test body {"templateTest": {"test": ...}}.
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/RegistrationRecords.h"
#include "keel/LogCapture.h"

#include "RecordText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Keel::LogLevel;
using protocol::TemplateTest;

struct BodyCase {
    const char* name;
    const char* body;
    bool read;
    const char* test;      // the member afterwards; "kept" when the record was not touched
    const char* logLine;   // the one Error line, or null for none
};

const BodyCase kParseBodies[] = {
    {"root key as spelled", R"({"templateTest":{"test":"a"}})", true, "a", nullptr},
    {"root key in other letter case", R"({"TEMPLATETEST":{"TEST":"b"}})", true, "b", nullptr},
    {"other root members are ignored", R"({"other":{"test":"x"},"templateTest":{"test":"c"}})",
     true, "c", nullptr},
    {"record value of another type keeps the record", R"({"templateTest":"just text"})", true,
     "kept", "Failed to cJSON_GetObjectItem([templateTest]). Error info: [not an object]."},
    {"record under another key", R"({"templateTests":{"test":"x"}})", false, "kept",
     "Failed to cJSON_GetObjectItem([templateTest]). Error info: []."},
    {"root that is an array", R"([{"templateTest":{}}])", false, "kept",
     "Failed to cJSON_GetObjectItem([templateTest]). Error info: []."},
    {"empty body", "", false, "kept", nullptr},
    {"text that is not JSON", R"({"templateTest":{"test":)", false, "kept",
     R"(Failed to cJSON_Parse( [{"templateTest":{"test":] ). Error info: [].)"},
};

class Bodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Bodies, Read) {
    const BodyCase& c = GetParam();
    Keel::LogCapture log;
    TemplateTest record;
    record.test = "kept";
    EXPECT_EQ(protocol::TParseJSONStr(record, c.body), c.read);
    EXPECT_EQ(record.test, c.test);
    const auto lines = log.records();
    if (c.logLine == nullptr) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_EQ(lines[0].message, c.logLine);
        // Each instance logs under its own signature (gcc names the type as written, clang with
        // its namespace).
        const std::string& function = lines[0].function;
        EXPECT_TRUE(function.find("T = TemplateTest") != std::string::npos ||
                    function.find("T = protocol::TemplateTest") != std::string::npos)
            << function;
    }
}

INSTANTIATE_TEST_SUITE_P(ParseJSONUtil, Bodies, ::testing::ValuesIn(kParseBodies),
                         [](const ::testing::TestParamInfo<BodyCase>& info) {
                             return recordtest::caseName(info.param.name);
                         });

TEST(ParseJSONUtil, DoesNotCheckTheRecord) {
    TemplateTest record;
    EXPECT_TRUE(protocol::TParseJSONStr(record, R"({"templateTest":{"test":")" + std::string(65, 'x') + "\"}}"));
    std::string error;
    EXPECT_FALSE(record.Check(error));
}

}  // namespace
