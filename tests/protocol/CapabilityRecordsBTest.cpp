// Device capability records: the supported-function list "AccessControl", the whole ability
// "AcsAbility" and the controller, card-reader, work-status, card and multi-card areas nested in
// it. Golden texts of fresh records fix key order, spelling and JSON kinds; the read rows and
// the tests after them cover the readings that differ from the common ones.
#include "JSONStruct/AccessControlRecords.h"
#include "JSONStruct/AcsAbilityRecords.h"
#include "JSONStruct/CardReaderCfgCapabilityRecords.h"
#include "JSONStruct/ControllerCfgCapabilityRecords.h"
#include "JSONStruct/WorkStatusCapabilityRecords.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace protocol;
using recordtest::Golden;
using recordtest::Json;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

using Keys = std::set<std::string>;

using recordtest::keysOf;

// Parses text into an existing record, as a second answer would.
void parseAgain(IJSONStruct& record, const char* text) {
    Json root = parseJson(text);
    record.Parse(root.get());
}

// The keys of a record's ToJson object, in writing order.
std::vector<std::string> writtenKeys(const IJSONStruct& record) {
    Json json(record.ToJson(), cJSON_Delete);
    std::vector<std::string> keys;
    for (const cJSON* child = json->child; child != nullptr; child = child->next) {
        keys.push_back(child->string);
    }
    return keys;
}

const char* const kFreshAccessControl =
    R"({"isSupportWiegandCfg":"","isSupportModuleStatus":"","isSupportSNAPConfig":"",)"
    R"("LocalController":{"isSupportLocalControllerManage":"","isSupportLocalControllerControl":""},)"
    R"("isSupportUSBManage":"","isSupportLadderControlRelay":[],"isSupportIdentityTerminal":"",)"
    R"("isSupportDepartmentParam":"","isSupportSchedulePlan":"","isSupportAttendanceRule":"",)"
    R"("isSupportOrdinaryClass":"","isSupportWorkingClass":"","isSupportAttendanceHolidayGroup":"",)"
    R"("isSupportAttendanceHolidayPlan":"","isSupportWiegandRuleCfg":"","isSupportM1CardEncryptCfg":"",)"
    R"("isSupportDeployInfo":"","isSupportSubmarineBack":"","isSupportSubmarineBackHostInfo":"",)"
    R"("isSupportStartReaderInfo":"","isSupportSubmarineBackReader":"","isSupportServerDevice":"",)"
    R"("isSupportReaderAcrossHost":"","isSupportClearCardRecord":"","isSupportSubmarineBackMode":"",)"
    R"("isSupportClearSubmarineBack":"","isSupportRemoteControlDoor":"","isSupportUserInfo":"",)"
    R"("EmployeeNoInfo":{"employeeNo":{"min":0,"max":0},"characterType":{"opt":""},)"
    R"("isSupportCompress":""},"isSupportCardInfo":"","isSupportFDLib":"",)"
    R"("isSupportUserInfoDetailDelete":"","isSupportAuthCodeInfo":"","isSupportFingerPrintCfg":"",)"
    R"("isSupportFingerPrintDelete":"","isSupportCaptureFingerPrint":"",)"
    R"("isSupportDoorStatusWeekPlanCfg":"","isSupportVerifyWeekPlanCfg":"",)"
    R"("isSupportCardRightWeekPlanCfg":"","isSupportDoorStatusHolidayPlanCfg":"",)"
    R"("isSupportVerifyHolidayPlanCfg":"","isSupportCardRightHolidayPlanCfg":"",)"
    R"("isSupportDoorStatusHolidayGroupCfg":"","isSupportVerifyHolidayGroupCfg":"",)"
    R"("isSupportUserRightHolidayGroupCfg":"","isSupportDoorStatusPlanTemplate":"",)"
    R"("isSupportVerifyPlanTemplate":"","isSupportUserRightPlanTemplate":"",)"
    R"("isSupportDoorStatusPlan":"","isSupportCardReaderPlan":"","isSupportClearPlansCfg":"",)"
    R"("isSupportRemoteControlBuzzer":"","isSupportEventCardLinkageCfg":"",)"
    R"("isSupportClearEventCardLinkageCfg":"","isSupportAcsEvent":"","isSupportAcsEventTotalNum":"",)"
    R"("isSupportEventOptimizationCfg":"","isSupportAcsWorkStatus":"","isSupportDoorCfg":"",)"
    R"("isSupportCardReaderCfg":"","isSupportAcsCfg":"","isSupportGroupCfg":"",)"
    R"("isSupportClearGroupCfg":"","isSupportMultiCardCfg":"","isSupportMultiDoorInterLockCfg":"",)"
    R"("isSupportAntiSneakCfg":"","isSupportCardReaderAntiSneakCfg":"","isSupportClearAntiSneakCfg":"",)"
    R"("isSupportClearAntiSneak":"","isSupportSmsRelativeParam":"","isSupportPhoneDoorRightCfg":"",)"
    R"("isSupportOSDPStatus":"","isSupportOSDPModify":"","isSupportCaptureFace":"",)"
    R"("isSupportCaptureInfraredFace":"","isSupportFaceRecognizeMode":"",)"
    R"("isSupportAttendanceStatusModeCfg":"","isSupportAttendanceStatusRuleCfg":"",)"
    R"("isSupportCaptureIrisData":"","isSupportIrisInfo":"","isSupportIrisCfg":""})";

const char* const kFreshCardReaderCfg =
    R"({"cardReaderType":{"opt":""},"okLedPolarity":{"opt":""},"errorLedPolarity":{"opt":""},)"
    R"("buzzerLedPolarity":{"opt":""},"swipeInterval":{"min":0,"max":0},"pressTimeout":{"min":0,)"
    R"("max":0},"enableFailAlarm":"","maxReadCardFailNum":{"min":0,"max":0},"enableTamperCheck":"",)"
    R"("offlineCheckTime":{"min":0,"max":0},"fingerPrintCheckLevel":{"opt":""},)"
    R"("cardReaderChannel":{"opt":""},"fingerPrintImageQuality":{"min":0,"max":0},)"
    R"("fingerPrintContrastTimeOut":{"min":0,"max":0},"fingerPrintRecogizeInterval":{"min":0,"max":0},)"
    R"("fingerPrintMatchFastMode":{"min":0,"max":0},"fingerPrintModuleSensitive":{"min":0,"max":0},)"
    R"("fingerPrintModuleLightCondition":{"opt":""},"faceMatchThresholdN":{"min":0,"max":0},)"
    R"("faceQuality":{"min":0,"max":0},"faceRecogizeTimeOut":{"min":0,"max":0},)"
    R"("faceRecogizeInterval":{"min":0,"max":0},"cardReaderFunction":{"opt":""},"envirMode":{"opt":""},)"
    R"("liveDetLevelSet":{"opt":""},"enableLiveDetAntiAttack":{"opt":""},)"
    R"("cardReaderDescription":{"min":0,"max":0},"isSupportOfflineSendPermission":false,)"
    R"("faceImageSensitometryl":{"min":0,"max":0},"livingBodyDetect":{"opt":""},)"
    R"("faceMatchThreshold1":{"min":0,"max":0},"buzzerTime":{"min":0,"max":0},)"
    R"("liveDetAntiAttackCntLimit":{"min":0,"max":0},"faceMatch1SecurityLevel":{"opt":""},)"
    R"("faceMatchNSecurityLevel":{"opt":""},"supportDelFPByID":{"opt":""},)"
    R"("defaultVerifyMode":{"opt":""},"fingerPrintCapacity":{"min":0,"max":0},)"
    R"("fingerPrintNum":{"min":0,"max":0},"enableFingerPrintNum":{"opt":""},)"
    R"("faceRecogizeEnable":{"opt":""}})";

const char* const kFreshWorkStatus =
    R"({"doorLogicalStatus":"","doorStatus":{"opt":""},"magneticStatus":"","relayStatus":"",)"
    R"("caseSensorStatus":"","BatteryVoltage":"","BatteryLowVoltage":"","PowerSupplyStatus":"",)"
    R"("multiDoorInterlockStatus":"","antiSneakStatus":"","hostAntiDismantleStatus":"",)"
    R"("indicatorLightStatus":"","cardReaderOnlineStatus":"","netReaderOnlineStatus":"",)"
    R"("cardReaderAntiDismantleStatus":"","cardReaderVerifyMode":{"opt":""},"setupAlarmStatus":"",)"
    R"("alarmInStatus":"","alarmOutStatus":"","cardNum":"","fireAlarmStatus":{"opt":""},)"
    R"("batteryChargeStatus":{"opt":""},"masterChannelControllerStatus":"",)"
    R"("slaveChannelControllerStatus":"","antiSneakServerStatus":{"opt":""},"whiteFaceNum":"",)"
    R"("blackFaceNum":""})";

// The card capability up to its last member, which the rows complete.
#define CARD_BEFORE_MODIFY                                                                              \
    R"({"cardNo":{"min":0,"max":0},"modifyParamType":{"opt":""},"cardValid":"","timeRangeBegin":"",)" \
    R"("timeRangeEnd":"","cardValidUnit":{"opt":""},"cardType":{"opt":""},"doorRight":"",)"            \
    R"("leaderCard":"","swipeNum":{"min":0,"max":0},"maxBelongGroup":"","cardPassword":{"min":0,)"    \
    R"("max":0},"swipeTime":"","onlyPasswdOpen":{"opt":""},"employeeNo":{"min":0,"max":0},)"           \
    R"("name":{"min":0,"max":0},"departmentNo":{"min":0,"max":0},"schedulePlanNo":{"min":0,"max":0},)" \
    R"("schedulePlanType":{"opt":""},)"

const Golden kGolden[] = {
    // ---- supported functions ----
    {"fresh AccessControl writes 81 members", readInto<AccessControl>, "AccessControl", "{}",
     kFreshAccessControl, {}},
    {"LocalController in capitals, a number reads empty", readInto<LocalController>, "LocalController",
     R"({"ISSUPPORTLOCALCONTROLLERMANAGE":"true","isSupportLocalControllerControl":1})",
     R"({"isSupportLocalControllerManage":"true","isSupportLocalControllerControl":""})",
     {"isSupportLocalControllerManage", "isSupportLocalControllerControl"}},
    {"EmployeeNoInfo", readInto<EmployeeNoInfoCap>, "EmployeeNoInfo",
     R"({"employeeNo":{"min":1,"max":32},"CharacterType":{"opt":"number"},"isSupportCompress":"true"})",
     R"({"employeeNo":{"min":1,"max":32},"characterType":{"opt":"number"},"isSupportCompress":"true"})",
     {"employeeNo", "characterType", "isSupportCompress"}},
    {"EmployeeNoInfo range given as a text keeps its defaults", readInto<EmployeeNoInfoCap>,
     "EmployeeNoInfo", R"({"employeeNo":"1-32"})",
     R"({"employeeNo":{"min":0,"max":0},"characterType":{"opt":""},"isSupportCompress":""})", {"employeeNo"}},

    // ---- controller configuration ----
    {"fresh ExternalDevCfg", readInto<ExternalDevCfg>, "ExternalDevCfg", "{}",
     R"({"IDCardUpMode":{"opt":""},"cardVerifyMode":{"opt":""},"ACSDevType":{"opt":""},)"
     R"("doorMode":{"opt":""},"DevDetailType":{"IDCardReaderType":{"opt":""},"screenType":{"opt":""}}})",
     {}},
    {"ExternalDevCfg takes the first of two doorMode keys", readInto<ExternalDevCfg>, "ExternalDevCfg",
     R"({"doorMode":{"opt":"a"},"DOORMODE":{"opt":"b"},"devdetailtype":{"SCREENTYPE":{"opt":"lcd"}}})",
     R"({"IDCardUpMode":{"opt":""},"cardVerifyMode":{"opt":""},"ACSDevType":{"opt":""},)"
     R"("doorMode":{"opt":"a"},"DevDetailType":{"IDCardReaderType":{"opt":""},"screenType":{"opt":"lcd"}}})",
     {"doorMode", "DevDetailType"}},
    {"fresh MultiHostAntiSneak", readInto<MultiHostAntiSneak>, "MultiHostAntiSneak", "{}",
     R"({"startAntiSnealHost":{"opt":""},"antiSnealHostNum":{"min":0,"max":0},)"
     R"("ReadersCfg":{"oneRouteReadersNum":{"min":0,"max":0}}})",
     {}},
    {"MultiHostAntiSneak host number only under its own spelling", readInto<MultiHostAntiSneak>,
     "MultiHostAntiSneak",
     R"({"antiSneakHostNum":{"min":9,"max":9},"ANTISNEALHOSTNUM":{"min":1,"max":4},)"
     R"("readerscfg":{"oneRouteReadersNum":{"max":2}}})",
     R"({"startAntiSnealHost":{"opt":""},"antiSnealHostNum":{"min":1,"max":4},)"
     R"("ReadersCfg":{"oneRouteReadersNum":{"min":0,"max":2}}})",
     {"antiSnealHostNum", "ReadersCfg"}},
    {"RealteUserInfo enabled in capitals", readInto<RealteUserInfo>, "RealteUserInfo",
     R"({"ENABLED":{"opt":"true,false"},"userNameLen":{"min":1,"max":32}})",
     R"({"enabled":{"opt":"true,false"},"userNameLen":{"min":1,"max":32}})", {"enabled", "userNameLen"}},
    {"DelFingerPrint", readInto<DelFingerPrint>, "DelFingerPrint",
     R"({"fingerPrintStatus":{"Status":{"min":1,"max":2}},"employeeNo":{"MIN":3.9}})",
     R"({"delFingerPrintMode":{"opt":""},)"
     R"("FingerPrintStatus":{"cardReaderNo":{"min":0,"max":0},"status":{"min":1,"max":2}},)"
     R"("employeeNo":{"min":3,"max":0}})",
     {"FingerPrintStatus", "employeeNo"}},
    {"fresh AcsUpgrade", readInto<AcsUpgrade>, "AcsUpgrade", "{}",
     R"({"hostUpgrade":"","cardReaderUpgrade":"","localControllerUpgrade":"","channelControllerUpgrade":"",)"
     R"("extensionModuleUpgrade":"","smartLockUpgrade":"","cardReaderFPAlgorithmUpgrade":""})",
     {}},
    {"AcsUpgrade boolean and number read empty", readInto<AcsUpgrade>, "AcsUpgrade",
     R"({"hostUpgrade":true,"smartLockUpgrade":2,"cardReaderUpgrade":"true"})",
     R"({"hostUpgrade":"","cardReaderUpgrade":"true","localControllerUpgrade":"","channelControllerUpgrade":"",)"
     R"("extensionModuleUpgrade":"","smartLockUpgrade":"","cardReaderFPAlgorithmUpgrade":""})",
     {"hostUpgrade", "cardReaderUpgrade", "smartLockUpgrade"}},
    {"isSupportGetRegisterInfo", readInto<IsSupportGetRegisterInfo>, "isSupportGetRegisterInfo",
     R"({"TEXT":"true"})", R"({"text":"true"})", {"text"}},

    // ---- card readers ----
    {"fresh CardReaderCfg writes 41 members", readInto<CardReaderCfg>, "CardReaderCfg", "{}",
     kFreshCardReaderCfg, {}},

    // ---- work status, cards, groups ----
    {"CaseSensor", readInto<CaseSensor>, "CaseSensor",
     R"({"TRIGGERHOSTBUZZER":"true","triggerAlarmInClose":false})",
     R"({"triggerHostBuzzer":"true","triggerCardReaderBuzzer":"","triggerAlarmOut":"","triggerDoorOpen":"",)"
     R"("triggerDoorClose":"","triggerAlarmOutClose":"","triggerAlarmInSetup":"","triggerAlarmInClose":""})",
     {"triggerHostBuzzer", "triggerAlarmInClose"}},
    {"fresh AcsWorkStatus", readInto<AcsWorkStatusCap>, "AcsWorkStatus", "{}", kFreshWorkStatus, {}},
    {"AcsWorkStatus keeps each reader status under its own key and capitals in writing",
     readInto<AcsWorkStatusCap>, "AcsWorkStatus",
     R"({"cardReaderOnlineStatus":"1,2","netReaderOnlineStatus":"3","batteryvoltage":"12V",)"
     R"("DOORSTATUS":{"opt":"open,close"}})",
     R"({"doorLogicalStatus":"","doorStatus":{"opt":"open,close"},"magneticStatus":"","relayStatus":"",)"
     R"("caseSensorStatus":"","BatteryVoltage":"12V","BatteryLowVoltage":"","PowerSupplyStatus":"",)"
     R"("multiDoorInterlockStatus":"","antiSneakStatus":"","hostAntiDismantleStatus":"",)"
     R"("indicatorLightStatus":"","cardReaderOnlineStatus":"1,2","netReaderOnlineStatus":"3",)"
     R"("cardReaderAntiDismantleStatus":"","cardReaderVerifyMode":{"opt":""},"setupAlarmStatus":"",)"
     R"("alarmInStatus":"","alarmOutStatus":"","cardNum":"","fireAlarmStatus":{"opt":""},)"
     R"("batteryChargeStatus":{"opt":""},"masterChannelControllerStatus":"",)"
     R"("slaveChannelControllerStatus":"","antiSneakServerStatus":{"opt":""},"whiteFaceNum":"",)"
     R"("blackFaceNum":""})",
     {"cardReaderOnlineStatus", "netReaderOnlineStatus", "BatteryVoltage", "doorStatus"}},
    {"MultiDoorInterlock reads and writes nothing", readInto<MultiDoorInterlock>, "MultiDoorInterlock",
     R"({"MultiDoorInterlock":"true","a":1})", "{}", {}},
    {"AntiSneak", readInto<AntiSneak>, "AntiSneak", R"({"startcardreaderno":"1,3"})",
     R"({"startCardReaderNo":"1,3"})", {"startCardReaderNo"}},
    {"fresh Card ends with JSON false", readInto<Card>, "Card", "{}",
     CARD_BEFORE_MODIFY R"("isSupportCardModify":false})", {}},
    {"Card modify flag from the text true is written as that text", readInto<Card>, "Card",
     R"({"isSupportCardModify":"true"})", CARD_BEFORE_MODIFY R"("isSupportCardModify":"true"})",
     {"isSupportCardModify"}},
    {"Card modify flag from JSON true stays false", readInto<Card>, "Card",
     R"({"isSupportCardModify":true,"NAME":{"max":32}})",
     R"({"cardNo":{"min":0,"max":0},"modifyParamType":{"opt":""},"cardValid":"","timeRangeBegin":"",)"
     R"("timeRangeEnd":"","cardValidUnit":{"opt":""},"cardType":{"opt":""},"doorRight":"",)"
     R"("leaderCard":"","swipeNum":{"min":0,"max":0},"maxBelongGroup":"","cardPassword":{"min":0,)"
     R"("max":0},"swipeTime":"","onlyPasswdOpen":{"opt":""},"employeeNo":{"min":0,"max":0},)"
     R"("name":{"min":0,"max":32},"departmentNo":{"min":0,"max":0},"schedulePlanNo":{"min":0,"max":0},)"
     R"("schedulePlanType":{"opt":""},"isSupportCardModify":false})",
     {"isSupportCardModify", "name"}},
    {"Card modify flag from TRUE stays false", readInto<Card>, "Card", R"({"isSupportCardModify":"TRUE"})",
     CARD_BEFORE_MODIFY R"("isSupportCardModify":false})", {"isSupportCardModify"}},
    {"fresh MultiCard writes remoteOpenDoor second", readInto<MultiCard>, "MultiCard", "{}",
     R"({"swipeIntervalTimeout":{"min":0,"max":0},"remoteOpenDoor":"","maxMultiCardGroupNum":"",)"
     R"("maxGroupCombinationNum":"","offlineVerifyMode":"","maxGroupMember":""})",
     {}},
    {"Group", readInto<PersonGroup>, "Group",
     R"({"validcfg":{"TimeAccuracy":{"year":"true","second":1},"TIMETYPE":{"@opt":"local"}},)"
     R"("groupName":{"min":1,"max":32}})",
     R"({"ValidCfg":{"TimeAccuracy":{"year":"true","month":"","day":"","hour":"","minute":"","second":""},)"
     R"("timeType":{"@opt":"local"}},"groupName":{"min":1,"max":32}})",
     {"ValidCfg", "groupName"}},
    {"time accuracy of a group is named TimeAccuracy", readInto<DateTimeAccuracy>, "TimeAccuracy",
     R"({"HOUR":"true"})", R"({"year":"","month":"","day":"","hour":"true","minute":"","second":""})",
     {"hour"}},
    {"fresh SupportedFunc writes an empty list", readInto<SupportedFunc>, "SupportedFunc", "{}",
     R"({"SupportedFuncList":[]})", {}},
    {"SupportedFunc keeps the device's order", readInto<SupportedFunc>, "SupportedFunc",
     R"({"supportedFuncList":["UserInfo","CardInfo",7]})",
     R"({"SupportedFuncList":["UserInfo","CardInfo",""]})", {"SupportedFuncList"}},
    {"FloorRes", readInto<FloorRes>, "FloorRes", R"({"FLOORNUM":4.9,"distractControllerNum":"2","relayNum":true})",
     R"({"floorNum":4,"distractControllerNum":0,"relayNum":1})",
     {"floorNum", "distractControllerNum", "relayNum"}},
};

class CapabilityRecordsB : public ::testing::TestWithParam<Golden> {};

TEST_P(CapabilityRecordsB, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, CapabilityRecordsB, ::testing::ValuesIn(kGolden),
                         recordtest::rowName<Golden>);

// ---- AccessControl: the two texts the download reads, and the relay list ----

TEST(AccessControl, OnlyTheStringTrueIsKeptAsTrue) {
    struct Row {
        const char* input;
        const char* userInfo;
    };
    const Row rows[] = {
        {R"({"isSupportUserInfo":"true"})", "true"},
        {R"({"isSupportUserInfo":true})", ""},  // JSON true is not a text
        {R"({"isSupportUserInfo":"True"})", "True"},
    };
    for (const Row& row : rows) {
        AccessControl record(parseJson(row.input).get());
        EXPECT_EQ(record.isSupportUserInfo, row.userInfo) << row.input;
        EXPECT_EQ(keysOf(record), Keys{"isSupportUserInfo"}) << row.input;
    }

    AccessControl record(parseJson(R"({"ISSUPPORTFDLIB":"true"})").get());
    EXPECT_EQ(record.isSupportFDLib, "true");
    EXPECT_EQ(keysOf(record), Keys{"isSupportFDLib"});
}

TEST(AccessControl, LadderRelaysAreTextsAndEmptiedByEveryParse) {
    struct Row {
        const char* input;
        std::vector<std::string> relays;
    };
    const Row rows[] = {
        {R"({"isSupportLadderControlRelay":["1","2"]})", {"1", "2"}},
        {R"({"isSupportLadderControlRelay":[1,2]})", {"", ""}},
        {R"({"isSupportLadderControlRelay":"1"})", {}},
    };
    for (const Row& row : rows) {
        AccessControl record(parseJson(row.input).get());
        EXPECT_EQ(record.isSupportLadderControlRelay, row.relays) << row.input;
    }

    AccessControl record(parseJson(R"({"isSupportLadderControlRelay":["1"],"isSupportFDLib":"true"})").get());
    record.Parse(nullptr);
    EXPECT_EQ(record.isSupportLadderControlRelay.size(), 1u);  // a null node changes nothing

    parseAgain(record, R"({"isSupportUserInfo":"true"})");
    EXPECT_TRUE(record.isSupportLadderControlRelay.empty());
    EXPECT_EQ(record.isSupportFDLib, "true");
    EXPECT_EQ(record.isSupportUserInfo, "true");
    EXPECT_EQ(keysOf(record), (Keys{"isSupportLadderControlRelay", "isSupportFDLib", "isSupportUserInfo"}));
}

TEST(AccessControl, FilterLeavesOutTheRelayList) {
    AccessControl record;
    record.items = {"isSupportLadderControlRelay"};
    const std::vector<std::string> keys = writtenKeys(record);
    EXPECT_EQ(keys.size(), 80u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "isSupportLadderControlRelay"), 0);
}

// ---- controller configuration ----

TEST(AcsHostCfg, Rs485BackupOfFalseIsReadButNotRecorded) {
    struct Row {
        const char* opt;
        bool recorded;
    };
    const Row rows[] = {{"false", false}, {"False", true}, {"true", true}, {"", true}};
    for (const Row& row : rows) {
        const std::string input = std::string(R"({"enableRS485Backup":{"opt":")") + row.opt + R"("}})";
        AcsHostCfg record(parseJson(input.c_str()).get());
        EXPECT_EQ(record.enableRS485Backup.opt, row.opt);
        EXPECT_EQ(record.presentKeys.count("enableRS485Backup"), row.recorded ? 1u : 0u) << row.opt;
        EXPECT_EQ(printed(record),
                  std::string(R"({"enableRS485Backup":{"opt":")") + row.opt + R"("},"showCapPic":{"opt":""},)"
                  R"("showCardNo":{"opt":""},"showUserInfo":{"opt":""},"overlayUserInfo":{"opt":""},)"
                  R"("voicePrompt":{"opt":""},"uploadCapPic":{"opt":""},"saveCapPic":{"opt":""},)"
                  R"("inputCardNo":{"opt":""},"wifiDetect":{"opt":""},"enable3G4G":{"opt":""},)"
                  R"("protocol":{"opt":""}})");
    }
}

TEST(ControllerCfg, SecondParseKeepsWhatTheFirstRead) {
    RealteUserInfo record(parseJson(R"({"userNameLen":{"min":1,"max":32}})").get());
    parseAgain(record, R"({"enabled":{"opt":"true"}})");
    EXPECT_EQ(printed(record), R"({"enabled":{"opt":"true"},"userNameLen":{"min":1,"max":32}})");
    EXPECT_EQ(keysOf(record), (Keys{"enabled", "userNameLen"}));
}

TEST(ControllerCfg, EachRecordFiltersOnlyItsOwnKeys) {
    DevDetailType detail;
    detail.items = {"screenType"};
    EXPECT_EQ(printed(detail), R"({"IDCardReaderType":{"opt":""}})");
    detail.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    EXPECT_EQ(printed(detail), R"({"screenType":{"opt":""}})");

    ExternalDevCfg external;
    external.items = {"screenType"};
    EXPECT_EQ(printed(external), printed(ExternalDevCfg()));
}

// ---- card reader configuration ----

TEST(CardReaderCfg, OfflineSendPermissionIsSetOnlyByTheTextTrue) {
    CardReaderCfg record(parseJson(R"({"isSupportOfflineSendPermission":"true"})").get());
    EXPECT_TRUE(record.isSupportOfflineSendPermission);
    const std::string written = printed(record);
    EXPECT_NE(written.find(R"("isSupportOfflineSendPermission":"true")"), std::string::npos);
    EXPECT_TRUE(CardReaderCfg(parseJson(written.c_str()).get()).isSupportOfflineSendPermission);

    // Neither "false" nor JSON false sets it back.
    parseAgain(record, R"({"isSupportOfflineSendPermission":"false"})");
    parseAgain(record, R"({"isSupportOfflineSendPermission":false})");
    EXPECT_TRUE(record.isSupportOfflineSendPermission);

    for (const char* input : {R"({"isSupportOfflineSendPermission":true})",
                              R"({"ISSUPPORTOFFLINESENDPERMISSION":"TRUE"})"}) {
        CardReaderCfg other(parseJson(input).get());
        EXPECT_FALSE(other.isSupportOfflineSendPermission) << input;
        EXPECT_EQ(printed(other), kFreshCardReaderCfg) << input;
        EXPECT_EQ(keysOf(other), Keys{"isSupportOfflineSendPermission"}) << input;
    }
}

TEST(CardReaderCfg, TextsLeavesAndTheFaceRecognitionSwitch) {
    CardReaderCfg record(parseJson(
        R"({"enableFailAlarm":{"a":1},"enableTamperCheck":"true","FACERECOGIZEENABLE":{"opt":"true"},)"
        R"("faceRecognizeEnable":{"opt":"x"},"liveDetAntiAttackCntLimit":{"max":5}})").get());
    EXPECT_EQ(record.enableFailAlarm, "");
    EXPECT_EQ(record.enableTamperCheck, "true");
    EXPECT_EQ(record.faceRecogizeEnable.opt, "true");
    EXPECT_EQ(record.liveDetAntiAttackCntLimit.max, 5);
    EXPECT_EQ(keysOf(record), (Keys{"enableFailAlarm", "enableTamperCheck", "faceRecogizeEnable",
                                    "liveDetAntiAttackCntLimit"}));
}

TEST(CardReaderCfg, FilterOnTheOfflineFlag) {
    for (const bool value : {false, true}) {
        CardReaderCfg record;
        record.isSupportOfflineSendPermission = value;
        record.items = {"isSupportOfflineSendPermission"};
        EXPECT_EQ(printed(record).find("isSupportOfflineSendPermission"), std::string::npos);
        record.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
        EXPECT_EQ(printed(record), value ? R"({"isSupportOfflineSendPermission":"true"})"
                                         : R"({"isSupportOfflineSendPermission":false})");
    }
}

// ---- work status, cards, groups ----

TEST(Card, ModifyFlagOnceSetStaysSet) {
    Card record(parseJson(R"({"isSupportCardModify":"true"})").get());
    parseAgain(record, R"({"isSupportCardModify":"false"})");
    parseAgain(record, R"({"isSupportCardModify":false})");
    EXPECT_TRUE(record.isSupportCardModify);

    record.items = {"isSupportCardModify"};
    EXPECT_EQ(printed(record).find("isSupportCardModify"), std::string::npos);
}

TEST(PersonGroup, EachLevelRecordsItsOwnKeys) {
    PersonGroup record(parseJson(R"({"ValidCfg":{"TimeAccuracy":{"year":"true"}}})").get());
    EXPECT_EQ(record.validCfg.timeAccuracy.year, "true");
    EXPECT_EQ(keysOf(record), Keys{"ValidCfg"});
    EXPECT_EQ(keysOf(record.validCfg), Keys{"TimeAccuracy"});
    EXPECT_EQ(keysOf(record.validCfg.timeAccuracy), Keys{"year"});
}

TEST(SupportedFunc, ListIsReplacedByEveryParse) {
    SupportedFunc record(parseJson(R"({"SupportedFuncList":["a","b","c"]})").get());
    parseAgain(record, R"({"other":1})");
    EXPECT_TRUE(record.supportedFuncList.empty());
    EXPECT_EQ(printed(record), R"({"SupportedFuncList":[]})");
}

// ---- the whole ability ----

TEST(CommonAcsAbility, FreshRecordWritesItsMembersInOrder) {
    const CommonAcsAbility record;
    EXPECT_EQ(writtenKeys(record),
              (std::vector<std::string>{
                  "channelControllerNo", "doorNo", "simulateDoorNo", "cardReaderNo", "caseSensorNo",
                  "FloorRes", "alarmInNum", "alarmOutNum", "DoorStatusPlan", "CardReaderVerifyTypePlan",
                  "CardRightPlan", "Door", "Group", "MultiCard", "Card", "AntiSneak", "MultiDoorInterlock",
                  "AcsWorkStatus", "CaseSensor", "CardReaderCfg", "AcsUpgrade", "clearAcsParam",
                  "MultiHostAntiSneak", "AcsHostCfg", "EventLinkage", "FingerPrint", "DelFingerPrint", "SMS",
                  "RealteUserInfo", "ContinuousShootCfg", "sequenceNo", "CaptureFingerPrint", "showDeviceType",
                  "FaceParam", "CaptureFace", "isSupportGetRegisterInfo", "isSupportGetDeviceEvent",
                  "BlackListPictureParam", "SupportedFunc", "CheckFacePicture", "ExternalDevCfg",
                  "isSupportUserInfo"}));

    const std::string written = printed(record);
    EXPECT_EQ(written.rfind(
                  R"({"channelControllerNo":{"min":0,"max":0},"doorNo":{"min":0,"max":0},)"
                  R"("simulateDoorNo":{"min":0,"max":0},"cardReaderNo":{"min":0,"max":0},)"
                  R"("caseSensorNo":{"min":0,"max":0},"FloorRes":{"floorNum":0,"distractControllerNum":0,)"
                  R"("relayNum":0},"alarmInNum":0,"alarmOutNum":0,)",
                  0),
              0u);
    const std::string last = R"(,"isSupportUserInfo":false})";
    EXPECT_EQ(written.compare(written.size() - last.size(), last.size(), last), 0);
    EXPECT_NE(written.find(std::string(R"("CardReaderCfg":)") + kFreshCardReaderCfg), std::string::npos);
    EXPECT_NE(written.find(std::string(R"("AcsWorkStatus":)") + kFreshWorkStatus), std::string::npos);
}

TEST(CommonAcsAbility, UserInfoFlagIsReadInEitherCaseAndWrittenLast) {
    struct Row {
        const char* input;
        bool value;
    };
    const Row rows[] = {
        {R"({"IsSupportUserInfo":true})", true},
        {R"({"isSupportUserInfo":1})", true},
        {R"({"isSupportUserInfo":"true"})", false},
    };
    for (const Row& row : rows) {
        CommonAcsAbility record(parseJson(row.input).get());
        EXPECT_EQ(record.isSupportUserInfo, row.value) << row.input;
        EXPECT_EQ(keysOf(record), Keys{"IsSupportUserInfo"}) << row.input;
        EXPECT_EQ(writtenKeys(record).back(), "isSupportUserInfo");
        const std::string written = printed(record);
        const std::string last = row.value ? R"("isSupportUserInfo":true})" : R"("isSupportUserInfo":false})";
        EXPECT_EQ(written.compare(written.size() - last.size(), last.size(), last), 0) << row.input;
    }
}

TEST(CommonAcsAbility, CountsDoorsAndRepeatedParse) {
    CommonAcsAbility record(parseJson(
        R"({"doorNo":{"min":1,"max":4},"alarmInNum":4.9,"alarmOutNum":2,"FloorRes":{"floorNum":8},)"
        R"("CardReaderCfg":{"isSupportOfflineSendPermission":"true"},"Card":{"cardNo":{"max":20}}})").get());
    EXPECT_EQ(record.doorNo.min, 1);
    EXPECT_EQ(record.doorNo.max, 4);
    EXPECT_EQ(record.alarmInNum, 4);
    EXPECT_EQ(record.floorRes.floorNum, 8);
    EXPECT_TRUE(record.cardReaderCfg.isSupportOfflineSendPermission);
    EXPECT_EQ(record.card.cardNo.max, 20);

    parseAgain(record, R"({"alarmInNum":"4"})");
    EXPECT_EQ(record.alarmInNum, 0);   // a text reads 0
    EXPECT_EQ(record.alarmOutNum, 2);  // absent: kept
    parseAgain(record, R"({"alarmInNum":true})");
    EXPECT_EQ(record.alarmInNum, 1);
    EXPECT_EQ(keysOf(record), (Keys{"doorNo", "alarmInNum", "alarmOutNum", "FloorRes", "CardReaderCfg", "Card"}));
}

TEST(CommonAcsAbility, FilterLeavesOutTheDoorRecord) {
    CommonAcsAbility record;
    record.items = {"Door"};
    const std::vector<std::string> keys = writtenKeys(record);
    EXPECT_EQ(keys.size(), 41u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Door"), 0);
}

}  // namespace
