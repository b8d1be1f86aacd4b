// Capability records of access-control devices: the leaf records and the capture, event, linkage,
// door and plan capability records built from them.
#include "JSONStruct/CapabilityLeafRecords.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace protocol;
using recordtest::Golden;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

// ---- leaves ------------------------------------------------------------------------------

class LeafGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(LeafGolden, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

const Golden kLeaves[] = {
    {"fresh range leaf", &readInto<OpenDuration>, "openDuration", "{}", R"({"min":0,"max":0})", {}},
    {"fresh option leaf", &readInto<IsSupportCapture>, "isSupportCapture", "{}", R"({"opt":""})", {}},
    {"fresh time type", &readInto<TimeType>, "timeType", "{}", R"({"@opt":""})", {}},
    {"range keys in other letter case", &readInto<CardNo>, "cardNo", R"({"MIN":2,"Max":9})",
     R"({"min":2,"max":9})", {"min", "max"}},
    {"range value of another kind reads 0", &readInto<CardNo>, "cardNo",
     R"({"min":"5","max":null})", R"({"min":0,"max":0})", {"min", "max"}},
    {"range numbers truncated toward zero", &readInto<FaceLen>, "faceLen",
     R"({"min":3.9,"max":-3.9})", R"({"min":3,"max":-3})", {"min", "max"}},
    {"range numbers held to 32 bits", &readInto<FaceLen>, "faceLen",
     R"({"min":-1e12,"max":1e12})", R"({"min":-2147483648,"max":2147483647})", {"min", "max"}},
    {"range true reads 1", &readInto<FaceLen>, "faceLen", R"({"min":true,"max":false})",
     R"({"min":1,"max":0})", {"min", "max"}},
    {"first of two equal keys wins", &readInto<FaceLen>, "faceLen", R"({"min":1,"MIN":2})",
     R"({"min":1,"max":0})", {"min"}},
    {"option of another kind reads empty", &readInto<Enable>, "enable", R"({"opt":5})",
     R"({"opt":""})", {"opt"}},
    {"option text", &readInto<Enable>, "enable", R"({"OPT":"true,false"})",
     R"({"opt":"true,false"})", {"opt"}},
    {"time type reads @opt", &readInto<TimeType>, "timeType", R"({"@OPT":"local"})",
     R"({"@opt":"local"})", {"@opt"}},
    {"time type ignores opt", &readInto<TimeType>, "timeType", R"({"opt":"local"})",
     R"({"@opt":""})", {}},
    {"array node reads nothing", &readInto<SwipeNum>, "swipeNum", R"([{"min":4}])",
     R"({"min":0,"max":0})", {}},
    {"range status", &readInto<StatusRange>, "status", R"({"min":1,"max":4})",
     R"({"min":1,"max":4})", {"min", "max"}},
    {"option status", &readInto<Status>, "status", R"({"opt":"open"})", R"({"opt":"open"})",
     {"opt"}},
    {"capitalised option key", &readInto<ACSDevType>, "ACSDevType", R"({"opt":"1"})",
     R"({"opt":"1"})", {"opt"}},
    {"renamed range key", &readInto<ReaderCapturePicCapJson>, "readerCapturePic", "{}",
     R"({"min":0,"max":0})", {}},
    {"renamed option key", &readInto<DoorStatusCap>, "doorStatus", "{}", R"({"opt":""})", {}},
};
INSTANTIATE_TEST_SUITE_P(Leaves, LeafGolden, ::testing::ValuesIn(kLeaves),
                         recordtest::rowName<Golden>);

TEST(CapabilityLeaf, SecondParseKeepsWhatTheFirstReadAndAddsItsKeys) {
    auto first = parseJson(R"({"min":1,"max":2})");
    auto second = parseJson(R"({"min":7})");
    auto none = parseJson("3");
    OpenDuration leaf(first.get());
    leaf.Parse(second.get());
    leaf.Parse(none.get());
    leaf.Parse(nullptr);
    EXPECT_EQ(leaf.min, 7);
    EXPECT_EQ(leaf.max, 2);
    EXPECT_EQ(leaf.presentKeys.size(), 2u);
}

TEST(CapabilityLeaf, OwnFilterDecidesItsKeysExactly) {
    CardNo leaf;
    leaf.items = {"max"};
    EXPECT_EQ(printed(leaf), R"({"min":0})");
    leaf.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    leaf.items = {"min"};
    EXPECT_EQ(printed(leaf), R"({"min":0})");
    leaf.items.clear();
    EXPECT_EQ(printed(leaf), "{}");
    leaf.mode = SerializationIgnoreItemFeatures::IgnoreListed;
    leaf.items = {"MIN"};
    EXPECT_EQ(printed(leaf), R"({"min":0,"max":0})");
}

TEST(CapabilityLeaf, CopyCarriesMembersKeysAndFilter) {
    auto json = parseJson(R"({"opt":"x"})");
    Sex leaf(json.get());
    leaf.items = {"opt"};
    const Sex copy = leaf;
    EXPECT_EQ(copy.opt, "x");
    EXPECT_EQ(copy.presentKeys.count("opt"), 1u);
    EXPECT_EQ(printed(copy), "{}");
}

}  // namespace
