// Capability records of access-control devices: the leaf records and the capture, event, linkage,
// door and plan capability records built from them.
#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/CaptureCapabilityRecords.h"
#include "JSONStruct/DoorCapabilityRecords.h"
#include "JSONStruct/EventCapabilityRecords.h"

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

// ---- capture, event, linkage, door and plan records ------------------------------------------

// A fresh range leaf and a fresh option leaf as written.
#define R0 R"({"min":0,"max":0})"
#define O0 R"({"opt":""})"

#define FRESH_TIME_ACCURACY R"({"hour":"","minute":"","second":""})"
#define FRESH_WEEK_PLAN                                                                          \
    R"({"weekPlanNo":)" R0 R"(,"maxDaySegment":"","status":)" O0 R"(,"verifyType":)" O0         \
    R"(,"purePwdVerifyEnable":"","TimeAccuracy":)" FRESH_TIME_ACCURACY "}"
#define FRESH_PLAN                                                                               \
    R"({"WeekPlan":)" FRESH_WEEK_PLAN                                                            \
    R"(,"HolidayPlan":{"holidayPlanNo":)" R0 R"(,"maxDaySegment":"","TimeAccuracy":)"            \
    FRESH_TIME_ACCURACY R"(},"HolidayGroup":{"holidayGroupNo":)" R0                              \
    R"(,"holidayGroupName":)" R0 R"(},"PlanTemplate":{"templateNo":)" R0                         \
    R"(,"templateName":)" R0 "}}"
#define FRESH_LEADER_CAP                                                                         \
    R"({"continuousVerificationTimes":)" R0 R"(,"continuousVerificationDuration":)" R0          \
    R"(,"effectiveTimeEnabled":)" O0 "}"
#define DOOR_TAIL                                                                                \
    R"(,"magneticMode":)" O0 R"(,"openButtonMode":)" O0 R"(,"openDuration":)" R0                \
    R"(,"disabledOpenDuration":)" R0 R"(,"magneticAlarmTimeout":)" R0                           \
    R"(,"doorLock":"","leaderCard":"","leaderCardOpenDuration":)" R0 R"(,"stressPassword":)" R0 \
    R"(,"superPassword":)" R0 R"(,"unlockPassword":)" R0 R"(,"ladderControlDelayTime":)" R0     \
    R"(,"leaderCardMode":)" O0 R"(,"lockInputCheck":"","lockInputType":)" O0                    \
    R"(,"doorTerminalMode":)" O0 R"(,"openButton":"","leaderCap":)" FRESH_LEADER_CAP "}"
#define EVENT_LINKAGE_HEAD                                                                       \
    R"({"maxEventNum":"","supportMode":)" O0 R"(,"isSupportMainDevBuzzer":)" O0                 \
    R"(,"isSupportReaderBuzzer":)" O0 R"(,"isSupportCapture":)" O0 R"(,"isSupportAlarmOut":)" O0 \
    R"(,"isSupportDoor":)" O0 R"(,"isSupportRecordVideo":)" O0                                  \
    R"(,"isSupportAlarmOutClose":)" O0 R"(,"isSupportAlarmInSetup":)" O0                        \
    R"(,"isSupportAlarmInClose":)" O0 R"(,"isSupportMainDevStopBuzzer":)" O0                    \
    R"(,"isSupportReaderStopBuzzer":)" O0 R"(,"audioDisplayMode":)" O0 R"(,"audioDisplayID":)" R0 \
    R"(,"isNotSupportOpenDoor":"","isNotSupportCloseDoor":"","isNotSupportNormalOpen":"",)"      \
    R"("isNotSupportNormalClose":"","isNotSupportAlarmout":"","isNotSupportCapturePic":"",)"    \
    R"("isNotSupportMainDevBuzzer":"","isNotSupportReaderBuzzer":"","purePwdVerifyEnable":"",)" \
    R"("readerCapturePic":)" R0
#define FINGER_TAIL                                                                              \
    R"(,"fingerType":)" O0 R"(,"fingerPrintID":)" R0 R"(,"callbackMode":)" O0                   \
    R"(,"recvStatus":)" O0 R"(,"employeeNo":{"min":0,"max":9},"leaderFP":)" O0                  \
    R"(,"isSupportFingerCover":""})"

class CapabilityGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(CapabilityGolden, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

const Golden kCapabilities[] = {
    {"fresh continuous shooting", &readInto<ContinuousShootCfg>, "ContinuousShootCfg", "{}",
     R"({"enabled":)" O0 R"(,"relatedDriveWay":)" R0 R"(,"snapTimes":)" R0 R"(,"snapWaitTime":)" R0
     R"(,"IntervalTimeList":{"size":0,"intervalTime":)" R0 R"(},"JpegParam":{"picSize":)" O0
     R"(,"picQuality":)" O0 "}}",
     {}},
    {"interval size given as text", &readInto<IntervalTimeList>, "IntervalTimeList",
     R"({"size":"3"})", R"({"size":0,"intervalTime":)" R0 "}", {"size"}},
    {"interval size truncated", &readInto<IntervalTimeList>, "IntervalTimeList",
     R"({"SIZE":3.7,"intervalTime":{"min":1,"max":5}})", R"({"size":3,"intervalTime":{"min":1,"max":5}})",
     {"size", "intervalTime"}},
    {"picture count given as a number", &readInto<CheckFacePictureAbility>, "CheckFacePicture",
     R"({"pictureNum":5,"checkStatus":{"opt":"true"}})",
     R"({"pictureNum":)" R0 R"(,"checkStatus":{"opt":"true"}})", {"pictureNum", "checkStatus"}},
    {"black list picture", &readInto<BlackListPictureParam>, "BlackListPictureParam",
     R"({"blackListPictureCond":{"pictureNum":{"max":3}},"NAME":{"min":1,"max":32}})",
     R"({"BlackListPictureCond":{"pictureNum":{"min":0,"max":3}},"cardNo":)" R0
     R"(,"name":{"min":1,"max":32},"sex":)" O0 R"(,"pictureValid":)" O0 R"(,"pictureLen":)" R0 "}",
     {"BlackListPictureCond", "name"}},
    {"fingerprint reads the small-e card reader and writes capital E", &readInto<FingerPrint>,
     "FingerPrint",
     R"({"enableCardReader":{"min":1,"max":4},"isSupportFingerCover":true,)"
     R"("employeeNo":{"max":9}})",
     R"({"enable":)" O0 R"(,"cardNo":)" R0 R"(,"fingerPrintLen":)" R0
     R"(,"EnableCardReader":{"min":1,"max":4})" FINGER_TAIL,
     {"EnableCardReader", "isSupportFingerCover", "employeeNo"}},
    {"face parameters read the capital-E card reader and write small e", &readInto<FaceParam>,
     "FaceParam", R"({"EnableCardReader":{"max":2},"faceDataType":{"opt":"binary"}})",
     R"({"enable":)" O0 R"(,"cardNo":)" R0 R"(,"faceLen":)" R0
     R"(,"enableCardReader":{"min":0,"max":2},"faceID":)" R0
     R"(,"faceDataType":{"opt":"binary"}})",
     {"enableCardReader", "faceDataType"}},
    {"fresh face capture", &readInto<CaptureFace>, "CaptureFace", "{}",
     R"({"isSupportFaceTemplate1":)" O0 R"(,"isSupportFaceTemplate2":)" O0
     R"(,"isSupportFacePic":)" O0 R"(,"faceQuality":)" R0 R"(,"captureProgress":)" O0 "}",
     {}},
    {"fresh fingerprint capture", &readInto<CaptureFingerPrint>, "CaptureFingerPrint", "{}",
     R"({"pictureType":)" O0 R"(,"fingerNo":)" R0 R"(,"isSupportFingerData":)" O0
     R"(,"isSupportFingerPicture":)" O0 R"(,"fingerPrintQuality":)" R0 "}",
     {}},
    {"fresh event linkage writes its 27 keys", &readInto<EventLinkage>, "EventLinkage", "{}",
     EVENT_LINKAGE_HEAD R"(,"ReaderAlarmoutList":[],"EventList":[]})", {}},
    {"event linkage lists and a number for the event count", &readInto<EventLinkage>,
     "EventLinkage",
     R"({"maxEventNum":64,"readerAlarmoutList":[{"readerID":"1","alarmOut":{"max":2}},3],)"
     R"("EventList":[{"Index":1,"mainEventName":"door","SubEventNameList":["open","close",1]},)"
     R"({"index":"2"}]})",
     EVENT_LINKAGE_HEAD
     R"(,"ReaderAlarmoutList":[{"readerID":"1","alarmOut":{"min":0,"max":2},"alarmOutClose":)" R0
     R"(},{"readerID":"","alarmOut":)" R0 R"(,"alarmOutClose":)" R0 "}]"
     R"(,"EventList":[{"Index":"","mainEventName":"door","SubEventNameList":["open","close",""]},)"
     R"({"Index":"2","mainEventName":"","SubEventNameList":[]}]})",
     {"maxEventNum", "ReaderAlarmoutList", "EventList"}},
    {"event list given as an object", &readInto<EventLinkage>, "EventLinkage",
     R"({"EventList":{"a":{"mainEventName":"alarm"},"b":{}}})",
     EVENT_LINKAGE_HEAD
     R"(,"ReaderAlarmoutList":[],"EventList":[{"Index":"","mainEventName":"alarm",)"
     R"("SubEventNameList":[]},{"Index":"","mainEventName":"","SubEventNameList":[]}]})",
     {"EventList"}},
    {"SMS door rights in lower case", &readInto<SMS>, "SMS",
     R"({"phonelinkagedoor":{"normalopenright":{"opt":"true"},"DISARMRIGHT":{"opt":"false"}}})",
     R"({"enable":)" O0 R"(,"PhoneLinkageDoor":{"openRight":)" O0 R"(,"closeRight":)" O0
     R"(,"NormalOpenRight":{"opt":"true"},"NormalCloseRight":)" O0 R"(,"armRight":)" O0
     R"(,"DisarmRight":{"opt":"false"}},"whiteListNum":)" R0 "}",
     {"PhoneLinkageDoor"}},
    {"fresh leader card", &readInto<LeaderCap>, "leaderCap", "{}", FRESH_LEADER_CAP, {}},
    {"door name in upper case", &readInto<DoorCap>, "Door", R"({"DOORNAME":{"min":1,"max":32}})",
     R"({"doorName":{"min":1,"max":32})" DOOR_TAIL, {"doorName"}},
    {"door texts of another kind and doubled keys", &readInto<DoorCap>, "Door",
     R"({"doorLock":true,"openButton":"a","openButton":"b","LEADERCAP":{"effectiveTimeEnabled":{"opt":"true"}}})",
     R"({"doorName":)" R0 R"(,"magneticMode":)" O0 R"(,"openButtonMode":)" O0
     R"(,"openDuration":)" R0 R"(,"disabledOpenDuration":)" R0 R"(,"magneticAlarmTimeout":)" R0
     R"(,"doorLock":"","leaderCard":"","leaderCardOpenDuration":)" R0 R"(,"stressPassword":)" R0
     R"(,"superPassword":)" R0 R"(,"unlockPassword":)" R0 R"(,"ladderControlDelayTime":)" R0
     R"(,"leaderCardMode":)" O0 R"(,"lockInputCheck":"","lockInputType":)" O0
     R"(,"doorTerminalMode":)" O0 R"(,"openButton":"a","leaderCap":{"continuousVerificationTimes":)" R0
     R"(,"continuousVerificationDuration":)" R0 R"(,"effectiveTimeEnabled":{"opt":"true"}}})",
     {"doorLock", "openButton", "leaderCap"}},
    {"week plan day segments as number", &readInto<WeekPlan>, "WeekPlan",
     R"({"maxDaySegment":8})", FRESH_WEEK_PLAN, {"maxDaySegment"}},
    {"week plan day segments as text", &readInto<WeekPlan>, "WeekPlan",
     R"({"maxDaySegment":"8","timeAccuracy":{"hour":"1"}})",
     R"({"weekPlanNo":)" R0 R"(,"maxDaySegment":"8","status":)" O0 R"(,"verifyType":)" O0
     R"(,"purePwdVerifyEnable":"","TimeAccuracy":{"hour":"1","minute":"","second":""}})",
     {"maxDaySegment", "TimeAccuracy"}},
    {"fresh door status plan", &readInto<DoorStatusPlan>, "DoorStatusPlan", "{}", FRESH_PLAN, {}},
    {"fresh card right plan", &readInto<CardRightPlan>, "CardRightPlan", "{}", FRESH_PLAN, {}},
    {"fresh card reader verification plan", &readInto<CardReaderVerifyTypePlan>,
     "CardReaderVerifyTypePlan", "{}", FRESH_PLAN, {}},
    {"plan parts in other letter case", &readInto<CardRightPlan>, "CardRightPlan",
     R"({"holidayplan":{"HOLIDAYPLANNO":{"max":16}},"plantemplate":{"templateName":{"max":32}}})",
     R"({"WeekPlan":)" FRESH_WEEK_PLAN
     R"(,"HolidayPlan":{"holidayPlanNo":{"min":0,"max":16},"maxDaySegment":"","TimeAccuracy":)"
     FRESH_TIME_ACCURACY R"(},"HolidayGroup":{"holidayGroupNo":)" R0
     R"(,"holidayGroupName":)" R0 R"(},"PlanTemplate":{"templateNo":)" R0
     R"(,"templateName":{"min":0,"max":32}}})",
     {"HolidayPlan", "PlanTemplate"}},
};
INSTANTIATE_TEST_SUITE_P(Capabilities, CapabilityGolden, ::testing::ValuesIn(kCapabilities),
                         recordtest::rowName<Golden>);

TEST(EventLinkage, LaterParseRebuildsListsAndKeepsOtherMembers) {
    auto first = parseJson(R"({"supportMode":{"opt":"all"},"EventList":[{"Index":"1"},{}],)"
                           R"("ReaderAlarmoutList":[{}]})");
    auto second = parseJson(R"({"maxEventNum":"8"})");
    EventLinkage linkage(first.get());
    ASSERT_EQ(linkage.eventList.size(), 2u);
    EXPECT_EQ(linkage.eventList[0].index, "1");
    linkage.Parse(second.get());
    EXPECT_TRUE(linkage.eventList.empty());
    EXPECT_TRUE(linkage.readerAlarmoutList.empty());
    EXPECT_EQ(linkage.supportMode.opt, "all");
    EXPECT_EQ(linkage.maxEventNum, "8");
}

TEST(DoorCap, LaterParseKeepsTextsItsInputLacks) {
    auto first = parseJson(R"({"leaderCard":"true","doorLock":"x"})");
    auto second = parseJson(R"({"doorLock":"y"})");
    DoorCap door(first.get());
    door.Parse(second.get());
    EXPECT_EQ(door.leaderCard, "true");
    EXPECT_EQ(door.doorLock, "y");
}

TEST(CapabilityFilter, ParentFilterDecidesOnlyItsOwnKeys) {
    ContinuousShootCfg shoot;
    shoot.items = {"JpegParam"};
    shoot.jpegParam.items = {"picSize"};
    EXPECT_EQ(printed(shoot), R"({"enabled":)" O0 R"(,"relatedDriveWay":)" R0 R"(,"snapTimes":)" R0
                              R"(,"snapWaitTime":)" R0
                              R"(,"IntervalTimeList":{"size":0,"intervalTime":)" R0 "}}");
    shoot.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    EXPECT_EQ(printed(shoot), R"({"JpegParam":{"picQuality":)" O0 "}}");

    SMS sms;
    sms.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    sms.items = {"enable"};
    EXPECT_EQ(printed(sms), R"({"enable":)" O0 "}");

    WeekPlan week;
    week.items = {"TimeAccuracy"};
    EXPECT_EQ(printed(week), R"({"weekPlanNo":)" R0 R"(,"maxDaySegment":"","status":)" O0
                             R"(,"verifyType":)" O0 R"(,"purePwdVerifyEnable":""})");

    EventLinkage linkage;
    linkage.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    linkage.items = {"EventList"};
    linkage.eventList.resize(1);
    linkage.eventList[0].items = {"Index", "mainEventName", "SubEventNameList"};
    EXPECT_EQ(printed(linkage), R"({"EventList":[{}]})");
}

}  // namespace
