// The record engine, over one test record that holds a member of each kind and a member for
// each engine option. Every case parses a text, then writes the record and compares the
// unformatted output, so member order and JSON types are checked at once.
#include "JSONStruct/JsonRecordEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

struct Leaf : protocol::IReturnData {
    std::string id;
    int32_t n = 0;
    VS_JSON_RECORD(Leaf, VS_FIELD("id", id), VS_FIELD("n", n))
};
VS_JSON_RECORD_DEFINE(Leaf);

struct Sample : protocol::IInboundData {
    std::string s;
    int32_t i = 0;
    bool f = false;
    std::vector<std::string> ss;
    std::vector<int32_t> is;
    std::vector<Leaf> rs;
    Leaf nested;
    const char* name() const override { return "sample"; }
    VS_JSON_RECORD(Sample,
                   VS_FIELD("s", s), VS_FIELD("i", i), VS_FIELD("f", f), VS_FIELD("ss", ss),
                   VS_FIELD("is", is), VS_FIELD("rs", rs), VS_FIELD("nested", nested))
};
VS_JSON_RECORD_DEFINE(Sample);

std::string unwrap(const std::string& text) {
    return text.size() < 2 ? text : text.substr(1, text.size() - 2);
}
std::string wrap(const std::string& text) { return "<" + text + ">"; }

// One member per engine option.
struct Options : protocol::ILPCData {
    std::string opt;                 // written only when not empty
    std::vector<int32_t> optList;    // written only when not empty
    std::string quiet;               // not recorded in presentKeys
    bool spelled = false;            // read as "IsSpelled", written as "isSpelled"
    int32_t other = 7;               // another default
    bool text = false;               // "true" as text, false as JSON false
    bool num = true;                 // written as 1 / 0
    std::string coded;               // stored unwrapped, written wrapped in <>
    VS_JSON_RECORD(Options,
                   VS_FIELD("opt", opt).notEmpty(), VS_FIELD("optList", optList).notEmpty(),
                   VS_FIELD("quiet", quiet).unrecorded(),
                   VS_FIELD("isSpelled", spelled).readAs("IsSpelled"), VS_FIELD("other", other),
                   VS_FIELD("text", text).trueAsText(), VS_FIELD("num", num).asNumber(),
                   VS_FIELD("coded", coded).through(&unwrap, &wrap))
};
VS_JSON_RECORD_DEFINE(Options);

// A record that builds on another record's members.
struct Extended : Sample {
    std::string extra;
    VS_JSON_RECORD(Extended, VS_JSON_RECORD_BASE(Sample), VS_FIELD("extra", extra))
};
VS_JSON_RECORD_DEFINE(Extended);

// Members read by rules of their own: a flag that only the text "true" sets, and a key that is
// recorded only when what was read is not "false".
bool saysOtherThanFalse(const std::string& text) { return text != "false"; }

struct ReadRules : protocol::IReturnData {
    bool latched = false;
    std::string said;
    VS_JSON_RECORD(ReadRules,
                   VS_FIELD("latched", latched).setByTrueText().trueAsText(),
                   VS_FIELD("said", said).recordedWhen(&saysOtherThanFalse))
};
VS_JSON_RECORD_DEFINE(ReadRules);

// A member that is read but never written, between two that are.
struct ReadOnly : protocol::IReturnData {
    std::string before;
    std::string remark;
    bool seen = false;
    std::string after;
    VS_JSON_RECORD(ReadOnly,
                   VS_FIELD("before", before), VS_FIELD("remark", remark).notWritten(),
                   VS_FIELD("seen", seen).notWritten(), VS_FIELD("after", after))
};
VS_JSON_RECORD_DEFINE(ReadOnly);

struct Unrecorded : protocol::IReturnData {
    std::string a;
    VS_JSON_RECORD_UNRECORDED(Unrecorded, VS_FIELD("a", a))
};
VS_JSON_RECORD_DEFINE(Unrecorded);

std::string print(const protocol::IJSONStruct& record) {
    cJSON* json = record.ToJson();
    char* text = cJSON_PrintUnformatted(json);
    std::string out(text);
    cJSON_free(text);
    cJSON_Delete(json);
    return out;
}

template <class R>
R parsed(const char* text) {
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(text), cJSON_Delete);
    EXPECT_NE(root, nullptr) << text;
    return R(root.get());
}

const char* kDefaultSample =
    R"({"s":"","i":0,"f":false,"ss":[],"is":[],"rs":[],"nested":{"id":"","n":0}})";

struct Case {
    const char* name;
    const char* input;
    const char* output;
    std::set<std::string> keys;
};

const Case kSampleCases[] = {
    {"every kind from its own type",
     R"({"s":"x","i":5,"f":true,"ss":["a","b"],"is":[1,2],"rs":[{"id":"r","n":3}],"nested":{"id":"q","n":4}})",
     R"({"s":"x","i":5,"f":true,"ss":["a","b"],"is":[1,2],"rs":[{"id":"r","n":3}],"nested":{"id":"q","n":4}})",
     {"s", "i", "f", "ss", "is", "rs", "nested"}},
    {"keys in any letter case, written in the record's spelling",
     R"({"S":"x","I":5,"NESTED":{"ID":"q"}})",
     R"({"s":"x","i":5,"f":false,"ss":[],"is":[],"rs":[],"nested":{"id":"q","n":0}})",
     {"s", "i", "nested"}},
    {"of two matching keys the earlier wins", R"({"s":"first","S":"second"})",
     R"({"s":"first","i":0,"f":false,"ss":[],"is":[],"rs":[],"nested":{"id":"","n":0}})", {"s"}},
    {"string from number, true, object, null", R"({"s":12,"ss":[1,true,{},null,"ok"]})",
     R"({"s":"","i":0,"f":false,"ss":["","","","","ok"],"is":[],"rs":[],"nested":{"id":"","n":0}})",
     {"s", "ss"}},
    {"integer from digits text is 0", R"({"i":"42"})", kDefaultSample, {"i"}},
    {"integer from true is 1", R"({"i":true})",
     R"({"s":"","i":1,"f":false,"ss":[],"is":[],"rs":[],"nested":{"id":"","n":0}})", {"i"}},
    {"integers truncate toward zero", R"({"is":[2.7,-2.7,false,null,"3",[1]]})",
     R"({"s":"","i":0,"f":false,"ss":[],"is":[2,-2,0,0,0,0],"rs":[],"nested":{"id":"","n":0}})",
     {"is"}},
    {"integers saturate at the 32-bit range", R"({"is":[1e10,-1e10,2147483647,-2147483648]})",
     R"({"s":"","i":0,"f":false,"ss":[],"is":[2147483647,-2147483648,2147483647,-2147483648],"rs":[],"nested":{"id":"","n":0}})",
     {"is"}},
    {"flag true from 1 and true", R"({"f":1})",
     R"({"s":"","i":0,"f":true,"ss":[],"is":[],"rs":[],"nested":{"id":"","n":0}})", {"f"}},
    {"flag true from 1.9", R"({"f":1.9})",
     R"({"s":"","i":0,"f":true,"ss":[],"is":[],"rs":[],"nested":{"id":"","n":0}})", {"f"}},
    {"flag false from 2", R"({"f":2})", kDefaultSample, {"f"}},
    {"flag false from the text true", R"({"f":"true"})", kDefaultSample, {"f"}},
    {"flag false from null", R"({"f":null})", kDefaultSample, {"f"}},
    {"list from an object takes its member values", R"({"ss":{"x":"a","y":"b"}})",
     R"({"s":"","i":0,"f":false,"ss":["a","b"],"is":[],"rs":[],"nested":{"id":"","n":0}})", {"ss"}},
    {"list from a scalar is empty", R"({"ss":"a","rs":5})", kDefaultSample, {"ss", "rs"}},
    {"record list elements start from defaults", R"({"rs":[{"id":"a","n":1},{"ID":"b"},7]})",
     R"({"s":"","i":0,"f":false,"ss":[],"is":[],"rs":[{"id":"a","n":1},{"id":"b","n":0},{"id":"","n":0}],"nested":{"id":"","n":0}})",
     {"rs"}},
    {"nested record from a scalar keeps defaults", R"({"nested":"x"})", kDefaultSample,
     {"nested"}},
    {"unknown keys are ignored", R"({"zzz":1})", kDefaultSample, {}},
};

class SampleCases : public ::testing::TestWithParam<Case> {};

TEST_P(SampleCases, ParsesAndWrites) {
    const Case& c = GetParam();
    Sample record = parsed<Sample>(c.input);
    EXPECT_EQ(print(record), c.output);
    EXPECT_EQ(std::set<std::string>(record.presentKeys.begin(), record.presentKeys.end()), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Engine, SampleCases, ::testing::ValuesIn(kSampleCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p) {
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return n;
                         });

// A 64-bit integer member: read and written beyond the 32-bit range, saturated at its own.
struct Wide : protocol::IReturnData {
    int64_t n = 0;
    VS_JSON_RECORD(Wide, VS_FIELD("n", n))
};
VS_JSON_RECORD_DEFINE(Wide);

TEST(Engine, WideIntegersPassThe32BitRange) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"n":5000000000})", R"({"n":5000000000})"},
        {R"({"n":-5000000000.7})", R"({"n":-5000000000})"},
        {R"({"n":true})", R"({"n":1})"},
        {R"({"n":"7"})", R"({"n":0})"},
    };
    for (const auto& [input, output] : cases) {
        EXPECT_EQ(print(parsed<Wide>(input)), output) << input;
    }
    EXPECT_EQ(parsed<Wide>(R"({"n":1e30})").n, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(parsed<Wide>(R"({"n":-1e30})").n, std::numeric_limits<int64_t>::min());
}

TEST(Engine, ReParseEmptiesListsKeepsOthersAndAccumulatesKeys) {
    Sample record = parsed<Sample>(R"({"s":"kept","ss":["a"],"rs":[{"id":"x"}],"nested":{"id":"n"}})");
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> second(cJSON_Parse(R"({"i":3})"), cJSON_Delete);
    record.Parse(second.get());
    EXPECT_EQ(print(record),
              R"({"s":"kept","i":3,"f":false,"ss":[],"is":[],"rs":[],"nested":{"id":"n","n":0}})");
    EXPECT_EQ(record.presentKeys.size(), 5u);  // s, ss, rs, nested, i

    record.ss = {"a"};
    record.Parse(nullptr);  // a null node changes nothing, lists included
    EXPECT_EQ(record.ss.size(), 1u);
}

TEST(Engine, NestedRecordIsNotResetBeforeItsParse) {
    Sample record = parsed<Sample>(R"({"nested":{"id":"a","n":1}})");
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> second(cJSON_Parse(R"({"nested":{"n":2}})"), cJSON_Delete);
    record.Parse(second.get());
    EXPECT_EQ(record.nested.id, "a");
    EXPECT_EQ(record.nested.n, 2);
}

struct FilterCase {
    int32_t mode;
    std::vector<std::string> items;
    const char* output;
};

TEST(Engine, KeyFilterModes) {
    const FilterCase cases[] = {
        {0, {"i", "nested"}, R"({"s":"","f":false,"ss":[],"is":[],"rs":[]})"},
        {1, {"i", "nested"}, R"({"i":0,"nested":{"id":"","n":0}})"},
        {2, {"i"}, kDefaultSample},
        {0, {"I"}, kDefaultSample},                 // compared exactly
        {1, {}, "{}"},
    };
    for (const FilterCase& c : cases) {
        Sample record;
        record.mode = c.mode;
        record.items = c.items;
        EXPECT_EQ(print(record), c.output) << "mode " << c.mode;
    }
}

TEST(Engine, FilterOfContainerDoesNotReachElementsOrNestedRecords) {
    Sample record;
    record.rs.resize(1);
    record.items = {"id"};
    record.nested.items = {"n"};
    EXPECT_EQ(print(record),
              R"({"s":"","i":0,"f":false,"ss":[],"is":[],"rs":[{"id":"","n":0}],"nested":{"id":""}})");
}

TEST(Engine, MemberOptions) {
    Options defaults;
    EXPECT_EQ(print(defaults), R"({"quiet":"","isSpelled":false,"other":7,"text":false,"num":1,"coded":"<>"})");

    Options record = parsed<Options>(
        R"({"opt":"o","optList":[4],"quiet":"q","isspelled":true,"other":1,"text":1,"num":false,"coded":"[c]"})");
    EXPECT_EQ(record.coded, "c");
    EXPECT_EQ(print(record),
              R"({"opt":"o","optList":[4],"quiet":"q","isSpelled":true,"other":1,"text":"true","num":0,"coded":"<c>"})");
    EXPECT_EQ(std::set<std::string>(record.presentKeys.begin(), record.presentKeys.end()),
              (std::set<std::string>{"opt", "optList", "IsSpelled", "other", "text", "num", "coded"}));

    // The filter applies to optional members and to the text flag alike.
    record.items = {"opt", "text"};
    EXPECT_EQ(print(record), R"({"optList":[4],"quiet":"q","isSpelled":true,"other":1,"num":0,"coded":"<c>"})");
}

TEST(Engine, FlagSetOnlyByTheTextTrueAndConditionalKey) {
    struct Row {
        const char* input;
        bool latched;
        std::set<std::string> keys;
    };
    const Row rows[] = {
        {R"({"latched":true,"said":"false"})", false, {"latched"}},
        {R"({"LATCHED":"TRUE","said":"False"})", false, {"latched", "said"}},
        {R"({"latched":1,"said":7})", false, {"latched", "said"}},
        {R"({"latched":"true"})", true, {"latched"}},
    };
    for (const Row& row : rows) {
        ReadRules record = parsed<ReadRules>(row.input);
        EXPECT_EQ(record.latched, row.latched) << row.input;
        EXPECT_EQ(std::set<std::string>(record.presentKeys.begin(), record.presentKeys.end()), row.keys)
            << row.input;
    }

    // Once set, neither the text "false" nor JSON false clears it; "false" is still kept as read.
    ReadRules record = parsed<ReadRules>(R"({"latched":"true"})");
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> second(
        cJSON_Parse(R"({"latched":"false","said":"false"})"), cJSON_Delete);
    record.Parse(second.get());
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> third(cJSON_Parse(R"({"latched":false})"),
                                                          cJSON_Delete);
    record.Parse(third.get());
    EXPECT_EQ(print(record), R"({"latched":"true","said":"false"})");
    EXPECT_EQ(record.presentKeys.count("said"), 0u);
    EXPECT_EQ(print(ReadRules()), R"({"latched":false,"said":""})");
}

TEST(Engine, NotWrittenMembersAreReadAndRecorded) {
    ReadOnly record = parsed<ReadOnly>(R"({"REMARK":"r","seen":1,"after":"a"})");
    EXPECT_EQ(record.remark, "r");
    EXPECT_TRUE(record.seen);
    EXPECT_EQ(std::set<std::string>(record.presentKeys.begin(), record.presentKeys.end()),
              (std::set<std::string>{"remark", "seen", "after"}));
    EXPECT_EQ(print(record), R"({"before":"","after":"a"})");
    // Keeping only the unwritten keys writes nothing.
    record.mode = protocol::SerializationIgnoreItemFeatures::KeepListedOnly;
    record.items = {"remark", "seen"};
    EXPECT_EQ(print(record), "{}");
}

TEST(Engine, BaseMembersComeFirst) {
    Extended record = parsed<Extended>(R"({"extra":"e","s":"b"})");
    EXPECT_EQ(print(record),
              R"({"s":"b","i":0,"f":false,"ss":[],"is":[],"rs":[],"nested":{"id":"","n":0},"extra":"e"})");
    EXPECT_EQ(record.presentKeys.size(), 2u);
}

TEST(Engine, UnrecordedRecordKeepsNoKeys) {
    Unrecorded record = parsed<Unrecorded>(R"({"a":"x"})");
    EXPECT_EQ(record.a, "x");
    EXPECT_TRUE(record.presentKeys.empty());
}

TEST(Engine, CopiesCarryKeysAndFilter) {
    Sample record = parsed<Sample>(R"({"s":"x"})");
    record.items = {"s"};
    Sample copy = record;
    EXPECT_EQ(copy.presentKeys, record.presentKeys);
    EXPECT_EQ(print(copy), print(record));
}

TEST(Engine, BareJsonStringIsFormattedWithTabs) {
    Leaf leaf;
    leaf.id = "a";
    EXPECT_EQ(leaf.ToBareJsonString(), "{\n\t\"id\":\t\"a\",\n\t\"n\":\t0\n}");
}

TEST(Engine, FilterHelpers) {
    Leaf leaf;
    leaf.items = {"b"};
    EXPECT_FALSE(leaf.isIgnoredItem(nullptr));
    EXPECT_FALSE(leaf.isIgnoredItem(""));
    cJSON* object = cJSON_CreateObject();
    leaf.addBoolItem(object, "a", true);
    leaf.addBoolItem(object, "b", true);
    leaf.addNumberItem(object, "c", 2.5);
    char* text = cJSON_PrintUnformatted(object);
    EXPECT_STREQ(text, R"({"a":true,"c":2.5})");
    cJSON_free(text);
    cJSON_Delete(object);
}

}  // namespace
