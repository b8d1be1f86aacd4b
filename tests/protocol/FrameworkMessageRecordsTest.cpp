// The framework's message records (resource import, configuration pages, device pass-through,
// window frame, PTZ and alarms) as golden texts: each row reads a text into a new record and
// compares what the record writes, the keys it recorded and its name. Odd wire spellings stand
// as peers send them.
#include "JSONStruct/ConfigPageRecords.h"
#include "JSONStruct/PassThroughRecords.h"
#include "JSONStruct/PtzAlarmRecords.h"
#include "JSONStruct/ResourceImportRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "JSONStruct/WindowFrameRecords.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace protocol;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::Golden;
using recordtest::readInto;

const Golden kFrameworkGolden[] = {
    // ---- resource import and device information ----
    {"importGroup request gives its devices back", readInto<ImportGroupRequestData>, "importGroup",
     R"({"groupGuid":"grp","deviceImportList":[{"guid":"d","resourceImportList":[{"type":2,"guidList":["a","b"]}]}]})",
     R"({"groupGuid":"grp","deviceImportList":[{"guid":"d","resourceImportList":[{"type":2,"guidList":["a","b"]}]}]})",
     {"groupGuid", "deviceImportList"}},
    {"DeviceImport", readInto<DeviceImport>, nullptr,
     R"({"guid":"d","resourceImportList":[{"type":1}]})",
     R"({"guid":"d","resourceImportList":[{"type":1,"guidList":[]}]})", {"guid", "resourceImportList"}},
    {"ResourceImport", readInto<ResourceImport>, nullptr, R"({"type":2,"guidList":["a"]})",
     R"({"type":2,"guidList":["a"]})", {"type", "guidList"}},
    {"importGroup reply", readInto<ImportGroupResponseData>, "importGroup",
     R"({"deviceImportResultList":[{"guid":"d","code":"0-0","resourceImportResultList":[{"guid":"r","elementGuid":"e","code":"1-2"}]}]})",
     R"({"deviceImportResultList":[{"guid":"d","code":"0-0","resourceImportResultList":[{"guid":"r","elementGuid":"e","code":"1-2"}]}]})",
     {"deviceImportResultList"}},
    {"DeviceImportResult code given as a number reads empty", readInto<DeviceImportResult>, nullptr,
     R"({"guid":"d","code":0})", R"({"guid":"d","code":"","resourceImportResultList":[]})",
     {"guid", "code"}},
    {"ResourceImportResult", readInto<ResourceImportResult>, nullptr,
     R"({"guid":"r","elementGuid":"e","code":"3-4"})", R"({"guid":"r","elementGuid":"e","code":"3-4"})",
     {"guid", "elementGuid", "code"}},
    {"getResourceOverview reply", readInto<GetResourceOverviewResponseData>, "getResourceOverview",
     R"({"resourceOverviewList":[{"resourceName":"camera","resourceType":"1","used":3,"total":64}]})",
     R"({"resourceOverviewList":[{"resourceName":"camera","resourceType":"1","used":3,"total":64}]})",
     {"resourceOverviewList"}},
    {"ResourceOverview resourceType is a text", readInto<ResourceOverview>, nullptr,
     R"({"resourceName":"door","resourceType":2,"used":1,"total":8})",
     R"({"resourceName":"door","resourceType":"","used":1,"total":8})",
     {"resourceName", "resourceType", "used", "total"}},
    {"getDeviceInfo request writes all five condition members", readInto<GetDeviceInfoRequestData>,
     "getDeviceInfo", R"({"queryDeviceInfoCondition":{"deivceCategoryList":[1,2],"resourceType":3}})",
     R"({"queryDeviceInfoCondition":{"deivceCategoryList":[1,2],"guidList":[],"resourceType":3,"devAddtionalFieldList":[],"resAddtionalFieldList":[]}})",
     {"queryDeviceInfoCondition"}},
    {"QueryDeviceInfoCondition", readInto<QueryDeviceInfoCondition>, nullptr,
     R"({"deivceCategoryList":[1,2],"guidList":["g"],"resourceType":3,"devAddtionalFieldList":["ip"],"resAddtionalFieldList":["no"]})",
     R"({"deivceCategoryList":[1,2],"guidList":["g"],"resourceType":3,"devAddtionalFieldList":["ip"],"resAddtionalFieldList":["no"]})",
     {"deivceCategoryList", "guidList", "resourceType", "devAddtionalFieldList", "resAddtionalFieldList"}},
    {"QueryDeviceInfoCondition English spellings do not match", readInto<QueryDeviceInfoCondition>,
     nullptr, R"({"deviceCategoryList":[1,2],"devAdditionalFieldList":["ip"]})",
     R"({"deivceCategoryList":[],"guidList":[],"resourceType":0,"devAddtionalFieldList":[],"resAddtionalFieldList":[]})",
     {}},
    {"QueryDeviceInfoCondition category given as text reads 0", readInto<QueryDeviceInfoCondition>,
     nullptr, R"({"deivceCategoryList":["5"]})",
     R"({"deivceCategoryList":[0],"guidList":[],"resourceType":0,"devAddtionalFieldList":[],"resAddtionalFieldList":[]})",
     {"deivceCategoryList"}},
    {"getDeviceInfo reply", readInto<GetDeviceInfoResponseData>, "getDeviceInfo",
     R"({"deviceInfoList":[{"guid":"d","name":"Door 1","ip":"10.0.0.2","serialNo":"SN1","devResourceList":[{"guid":"r","type":1,"subtype":2,"no":3,"id":"x","enable":true,"online":false}]}]})",
     R"({"deviceInfoList":[{"guid":"d","name":"Door 1","ip":"10.0.0.2","serialNo":"SN1","devResourceList":[{"guid":"r","type":1,"subtype":2,"no":3,"id":"x","enable":true,"online":false}]}]})",
     {"deviceInfoList"}},
    {"DeviceInfo", readInto<DeviceInfo>, nullptr, R"({"name":"n","ip":"1.2.3.4"})",
     R"({"guid":"","name":"n","ip":"1.2.3.4","serialNo":"","devResourceList":[]})", {"name", "ip"}},
    {"DevResource flags from 1 and true", readInto<DevResource>, nullptr,
     R"({"enable":1,"online":true,"SUBTYPE":4})",
     R"({"guid":"","type":0,"subtype":4,"no":0,"id":"","enable":true,"online":true})",
     {"enable", "online", "subtype"}},

    // ---- configuration pages and downloads ----
    {"systemConfigPageChanged request key with its blank", readInto<SystemConfigPageChangedRequestData>,
     "systemConfigPageChanged", R"({"id ":"p"})", R"({"id ":"p"})", {}},
    {"systemConfigPageChanged request key without the blank", readInto<SystemConfigPageChangedRequestData>,
     "systemConfigPageChanged", R"({"id":"p"})", R"({"id ":""})", {}},
    {"systemConfigPageChanged reply records nothing", readInto<SystemConfigPageChangedResponseData>,
     "systemConfigPageChanged", R"({"result":true,"needGetStream ":1})", R"({"result":true})", {}},
    {"systemConfigPageSave request records nothing", readInto<SystemConfigPageSaveRequestData>,
     "systemConfigPageSave", R"({"id":"p","save":true,"needGetStream ":1})", R"({"id":"p","save":true})",
     {}},
    {"systemConfigPageSave reply key with its blank", readInto<SystemConfigPageSaveResponseData>,
     "systemConfigPageSave", R"({"result":true,"needGetStream ":1})",
     R"({"result":true,"needReboot":false,"needGetStream ":true,"needSearchRecord":false,"needSearchEvent":false,"needSearchVca":false,"playPerformanceChanged":false})",
     {"result", "needGetStream "}},
    {"systemConfigPageSave reply key without the blank", readInto<SystemConfigPageSaveResponseData>,
     "systemConfigPageSave",
     R"({"needReboot":true,"needGetStream":true,"needSearchRecord":1,"needSearchEvent":1,"needSearchVca":1,"playPerformanceChanged":1})",
     R"({"result":false,"needReboot":true,"needGetStream ":false,"needSearchRecord":true,"needSearchEvent":true,"needSearchVca":true,"playPerformanceChanged":true})",
     {"needReboot", "needSearchRecord", "needSearchEvent", "needSearchVca", "playPerformanceChanged"}},
    {"showDownloadProgress elements start from defaults", readInto<ShowDownloadProgressRequestData>,
     "showDownloadProgress", R"({"progressDList":[{"guid":"g","progress":50},{"updateType":"x"}]})",
     R"({"progressDList":[{"guid":"g","updateType":"","name":"","progress":50,"component":""},{"guid":"","updateType":"x","name":"","progress":0,"component":""}]})",
     {"progressDList"}},
    {"ProgressD", readInto<ProgressD>, nullptr,
     R"({"guid":"g","updateType":"add","name":"n","progress":100,"component":"c"})",
     R"({"guid":"g","updateType":"add","name":"n","progress":100,"component":"c"})",
     {"guid", "updateType", "name", "progress", "component"}},
    {"operateDownload with an empty list", readInto<OperateDownloadRequestData>, "operateDownload",
     R"({"operationList":[]})", R"({"component":"","operationList":[]})", {"operationList"}},
    {"Operation", readInto<Operation>, nullptr, R"({"guid":"g","operationType":"pause"})",
     R"({"guid":"g","operationType":"pause"})", {"guid", "operationType"}},

    // ---- device pass-through ----
    {"BatchSendData defaults", readInto<BatchSendData>, "batchSendData", "{}",
     R"({"id":"","inBuffer":"","inBufferEncoding":"raw"})", {}},
    {"BatchSendData", readInto<BatchSendData>, "batchSendData",
     R"({"id":"1","inBuffer":"{}","inBufferEncoding":"base64"})",
     R"({"id":"1","inBuffer":"{}","inBufferEncoding":"base64"})", {"id", "inBuffer", "inBufferEncoding"}},
    {"CredCfgCond", readInto<CredCfgCond>, "CredCfgCond", R"({"totalNum":2,"enableCardReader":"1,2"})",
     R"({"totalNum":2,"enableCardReader":"1,2"})", {"totalNum", "enableCardReader"}},
    {"batch request defaults", readInto<BatchPassThroughReq>, "batchPassThroughReq", "{}",
     R"({"guid":"","flagGuid":"","cancel":false,"getPreviousData":false,"command":0,"hasNext":false,"condBuffer":"","condBufferEncoding":"raw","maxResultNum":0,"batchSendDataList":[]})",
     {}},
    {"batch request with three items", readInto<BatchPassThroughReq>, "batchPassThroughReq",
     R"({"guid":"b","cancel":1,"command":8201,"batchSendDataList":[{"id":"1","inBuffer":"a"},{"id":"2","inBufferEncoding":"hex"},{"id":"3"}]})",
     R"({"guid":"b","flagGuid":"","cancel":true,"getPreviousData":false,"command":8201,"hasNext":false,"condBuffer":"","condBufferEncoding":"raw","maxResultNum":0,"batchSendDataList":[{"id":"1","inBuffer":"a","inBufferEncoding":"raw"},{"id":"2","inBuffer":"","inBufferEncoding":"hex"},{"id":"3","inBuffer":"","inBufferEncoding":"raw"}]})",
     {"guid", "cancel", "command", "batchSendDataList"}},
    {"batch request cancel given as the text true is false", readInto<BatchPassThroughReq>,
     "batchPassThroughReq",
     R"({"flagGuid":"f","cancel":"true","getPreviousData":true,"hasNext":true,"condBuffer":"c","condBufferEncoding":"x","maxResultNum":5})",
     R"({"guid":"","flagGuid":"f","cancel":false,"getPreviousData":true,"command":0,"hasNext":true,"condBuffer":"c","condBufferEncoding":"x","maxResultNum":5,"batchSendDataList":[]})",
     {"flagGuid", "cancel", "getPreviousData", "hasNext", "condBuffer", "condBufferEncoding", "maxResultNum"}},
    {"BatchReturnData defaults", readInto<BatchReturnData>, nullptr, "{}",
     R"({"id":"","code":"0-0","outBuffer":"","outBufferEncoding":"","statusBuffer":"","statusBufferEncoding":""})",
     {}},
    {"BatchReturnData", readInto<BatchReturnData>, nullptr,
     R"({"id":"1","code":"68-1","outBuffer":"o","outBufferEncoding":"raw","statusBuffer":"s","statusBufferEncoding":"raw"})",
     R"({"id":"1","code":"68-1","outBuffer":"o","outBufferEncoding":"raw","statusBuffer":"s","statusBufferEncoding":"raw"})",
     {"id", "code", "outBuffer", "outBufferEncoding", "statusBuffer", "statusBufferEncoding"}},
    {"batch reply body isFinish in small letters", readInto<BatchPassThroughRsp>, nullptr,
     R"({"guid":"b","isfinish":true,"batchReturnDataList":[{"id":"1"},{"id":"2","code":"1-5"}]})",
     R"({"guid":"b","isFinish":true,"batchReturnDataList":[{"id":"1","code":"0-0","outBuffer":"","outBufferEncoding":"","statusBuffer":"","statusBufferEncoding":""},{"id":"2","code":"1-5","outBuffer":"","outBufferEncoding":"","statusBuffer":"","statusBufferEncoding":""}]})",
     {"guid", "isFinish", "batchReturnDataList"}},
    {"batch reply", readInto<BatchPassThroughRspData>, nullptr,
     R"({"batchPassThroughRsp":{"guid":"b","isFinish":false}})",
     R"({"batchPassThroughRsp":{"guid":"b","isFinish":false,"batchReturnDataList":[]}})",
     {"batchPassThroughRsp"}},
    {"single-command request", readInto<DagPassThroughReq>, "dagPassThroughReq",
     R"({"command":2250,"inBuffer":"2"})", R"({"command":2250,"condBuffer":"","inBuffer":"2"})",
     {"command", "inBuffer"}},
    {"single-command reply body", readInto<DagPassThroughRsp>, nullptr,
     R"({"outBuffer":"1,2","statusBuffer":"ok"})", R"({"outBuffer":"1,2","statusBuffer":"ok"})",
     {"outBuffer", "statusBuffer"}},
    {"single-command reply", readInto<DagPassThroughRspData>, nullptr,
     R"({"dagPassThroughRsp":{"outBuffer":"1,2"}})",
     R"({"dagPassThroughRsp":{"outBuffer":"1,2","statusBuffer":""}})", {"dagPassThroughRsp"}},

    // ---- window frame, user and settings ----
    {"SyncTime", readInto<SyncTimeRequestData>, "SyncTime", R"({"SyncTime":true})",
     R"({"SyncTime":true})", {"SyncTime"}},
    {"SyncTime key in small letters", readInto<SyncTimeRequestData>, "SyncTime", R"({"synctime":1})",
     R"({"SyncTime":true})", {"SyncTime"}},
    {"SyncTime 2 is false", readInto<SyncTimeRequestData>, "SyncTime", R"({"SyncTime":2})",
     R"({"SyncTime":false})", {"SyncTime"}},
    {"componentStateNotify", readInto<ComponentStateNotifyRequestData>, "componentStateNotify",
     R"({"brecover":true,"bsavestate":1,"strappid":"app"})",
     R"({"strappid":"app","brecover":true,"bsavestate":true})", {"strappid", "brecover", "bsavestate"}},
    {"showShadeFrame", readInto<ShowShadeFrameRequestData>, "showShadeFrame",
     R"({"title":"t","type":2,"id":"i","wndId":7})", R"({"title":"t","type":2,"id":"i","wndId":7})",
     {"title", "type", "id", "wndId"}},
    {"hideShadeFrame", readInto<HideShadeFrameRequestData>, "hideShadeFrame", R"({"id":"i","type":1})",
     R"({"type":1,"id":"i"})", {"type", "id"}},
    {"jumpWnd secondary spelled in full does not match", readInto<JumpWndRequestData>, "jumpWnd",
     R"({"wndType":1,"primaryWnd":"p","secondaryWnd":"s","tertiaryWnd":"t"})",
     R"({"wndType":1,"primaryWnd":"p","secondayWnd":"","tertiaryWnd":"t"})",
     {"wndType", "primaryWnd", "tertiaryWnd"}},
    {"jumpWnd secondayWnd", readInto<JumpWndRequestData>, "jumpWnd", R"({"secondayWnd":"s"})",
     R"({"wndType":0,"primaryWnd":"","secondayWnd":"s","tertiaryWnd":""})", {"secondayWnd"}},
    {"tabSwitch", readInto<TabSwitchRequestData>, "tabSwitch",
     R"({"frameID":"f","pluginID":"p","visible":true})", R"({"frameID":"f","pluginID":"p","visible":true})",
     {"frameID", "pluginID", "visible"}},
    {"frameWindStatusNotify", readInto<FrameWindStatusNotifyRequestData>, "frameWindStatusNotify",
     R"({"behaviour":1,"windName":"main","windLevel":2})",
     R"({"behaviour":1,"windName":"main","windLevel":2})", {"behaviour", "windName", "windLevel"}},
    {"switchUserStopWorking", readInto<SwitchUserStopWorkingRequestData>, "switchUserStopWorking",
     R"({"stopWorking":true})", R"({"stopWorking":true})", {"stopWorking"}},
    {"switchUserUpdateFrame", readInto<SwitchUserUpdateFrameRequestData>, "switchUserUpdateFrame",
     R"({"updateFrame":true})", R"({"updateFrame":true})", {"updateFrame"}},
    {"changeLanguageType", readInto<ChangeLanguageTypeRequestData>, "changeLanguageType",
     R"({"languageType":2})", R"({"languageType":2})", {"languageType"}},
    {"calendartype read in small letters, written CalendarType", readInto<CalendarTypeRequestData>,
     "calendartype", R"({"calendartype":3})", R"({"CalendarType":3})", {"CalendarType"}},
    {"checkPassword", readInto<CheckPasswordRequestData>, "checkPassword", R"({"password":"pw"})",
     R"({"password":"pw"})", {"password"}},
    {"purePwdVerifyAutoGen", readInto<PurePwdVerifyAutoGenRequestData>, "purePwdVerifyAutoGen",
     R"({"showAutoGen":true})", R"({"showAutoGen":true})", {"showAutoGen"}},
    {"purePwdVerifyLPCNotice a number in the list reads empty", readInto<PurePwdVerifyLPCNoticeRequestData>,
     "purePwdVerifyLPCNotice", R"({"deviceNameList":["a",5,"b"]})", R"({"deviceNameList":["a","","b"]})",
     {"deviceNameList"}},
    {"enableExportPersonInfor", readInto<EnableExportPersonInforRequestData>, "enableExportPersonInfor",
     R"({"enableExportPersonInfor":true})", R"({"enableExportPersonInfor":true})",
     {"enableExportPersonInfor"}},

    // ---- PTZ, device guard, capture and alarms ----
    {"JoystickKeyboardCtrl bStop in small letters", readInto<JoystickKeyboardCtrlRequestData>,
     "JoystickKeyboardCtrl",
     R"({"OuterDeviceControlWndType":1,"iWindowIndex":2,"OuterDeviceControlType":3,"bstop":true,"iIndex":4,"iSpeed":5,"bNeedJudge3DPTZAbility":1})",
     R"({"OuterDeviceControlWndType":1,"iWindowIndex":2,"OuterDeviceControlType":3,"bStop":true,"iIndex":4,"iSpeed":5,"bNeedJudge3DPTZAbility":true})",
     {"OuterDeviceControlWndType", "iWindowIndex", "OuterDeviceControlType", "bStop", "iIndex", "iSpeed",
      "bNeedJudge3DPTZAbility"}},
    {"JoystickKeyboard3DPtzCtrl speeds are not narrowed", readInto<JoystickKeyboard3DPtzCtrlRequestData>,
     "JoystickKeyboard3DPtzCtrl",
     R"({"OuterDeviceControlWndType":1,"iWindowIndex":0,"cPDirect":-1,"cPSpeed":300,"cTDirect":1,"cTSpeed":7,"cZDirect":0,"cZSpeed":2,"cRes":"r","bStop":true})",
     R"({"OuterDeviceControlWndType":1,"iWindowIndex":0,"cPDirect":-1,"cPSpeed":300,"cTDirect":1,"cTSpeed":7,"cZDirect":0,"cZSpeed":2,"cRes":"r","bStop":true})",
     {"OuterDeviceControlWndType", "iWindowIndex", "cPDirect", "cPSpeed", "cTDirect", "cTSpeed", "cZDirect",
      "cZSpeed", "cRes", "bStop"}},
    {"deviceGuard request element from a number", readInto<DeviceGuardRequestData>, "deviceGuard",
     R"({"devGuardList":[7]})", R"({"devGuardList":[{"deviceGuid":"","autoGuard":false}]})",
     {"devGuardList"}},
    {"DevGuard", readInto<DevGuard>, nullptr, R"({"deviceGuid":"d","autoGuard":true})",
     R"({"deviceGuid":"d","autoGuard":true})", {"deviceGuid", "autoGuard"}},
    {"deviceGuard reply", readInto<DeviceGuardResponseData>, "deviceGuard",
     R"({"guardRespList":[{"deviceGuid":"a","onGuard":true,"errorCode":"0-0"}]})",
     R"({"guardRespList":[{"deviceGuid":"a","onGuard":true,"errorCode":"0-0"}]})", {"guardRespList"}},
    {"GuardResp errorCode given as a number reads empty", readInto<GuardResp>, nullptr,
     R"({"deviceGuid":"a","onGuard":true,"errorCode":0})",
     R"({"deviceGuid":"a","onGuard":true,"errorCode":""})", {"deviceGuid", "onGuard", "errorCode"}},
    {"getGuardDevices reply", readInto<GetGuardDevicesResponseData>, "getGuardDevices",
     R"({"guardDeviceList":[{"deviceGuid":"d","deviceName":"n","deviceCategory":3,"autoGuard":true,"guard":false,"errorCode":"0-0","componentId":"c"}]})",
     R"({"guardDeviceList":[{"deviceGuid":"d","deviceName":"n","deviceCategory":3,"autoGuard":true,"guard":false,"errorCode":"0-0","componentId":"c"}]})",
     {"guardDeviceList"}},
    {"GuardDevice", readInto<GuardDevice>, nullptr, R"({"guard":false,"autoGuard":true})",
     R"({"deviceGuid":"","deviceName":"","deviceCategory":0,"autoGuard":true,"guard":false,"errorCode":"","componentId":""})",
     {"autoGuard", "guard"}},
    {"cameraCapture request", readInto<CameraCaptureRequestData>, "cameraCapture", R"({"cameraGuid":"c"})",
     R"({"cameraGuid":"c"})", {"cameraGuid"}},
    {"cameraCapture reply", readInto<CameraCaptureResponseData>, "cameraCapture",
     R"({"pictureUrl":"http://h/p.jpg"})", R"({"pictureUrl":"http://h/p.jpg"})", {"pictureUrl"}},
    {"alarmEventSDKPass request Base64 given as a number reads empty",
     readInto<AlarmEventSDKPassRequestData>, "alarmEventSDKPass",
     R"({"func":"f","deviceGuid":"d","commandType":1,"channelNo":2,"inBufferBase64":12})",
     R"({"func":"f","deviceGuid":"d","commandType":1,"channelNo":2,"inBufferBase64":""})",
     {"func", "deviceGuid", "commandType", "channelNo", "inBufferBase64"}},
    {"alarmEventSDKPass reply", readInto<AlarmEventSDKPassResponseData>, "alarmEventSDKPass",
     R"({"outBufferBase64":"AAE="})", R"({"outBufferBase64":"AAE="})", {"outBufferBase64"}},
    {"alarmMessage request takes pluseNo only", readInto<AlarmMessageRequestData>, "alarmMessage",
     R"({"alarmGuid":"a","objectGuid":"o","objectType":1,"objectName":"door","deviceGuid":"d","deviceCategory":2,"deviceName":"dn","alarmType":3,"pulseNo":9,"pluseNo":4,"alarmState":1,"alarmDetailInfo":"i","occurTime":"2024-01-02T03:04:05+08:00","cameraGuidList":["c1","c2"]})",
     R"({"alarmGuid":"a","objectGuid":"o","objectType":1,"objectName":"door","deviceGuid":"d","deviceCategory":2,"deviceName":"dn","alarmType":3,"pluseNo":4,"alarmState":1,"alarmDetailInfo":"i","occurTime":"2024-01-02T03:04:05+08:00","cameraGuidList":["c1","c2"]})",
     {"alarmGuid", "objectGuid", "objectType", "objectName", "deviceGuid", "deviceCategory", "deviceName",
      "alarmType", "pluseNo", "alarmState", "alarmDetailInfo", "occurTime", "cameraGuidList"}},
    {"alarmPicture request takes pulseNo only", readInto<AlarmPictureRequestData>, "alarmPicture",
     R"({"alarmGuid":"a","pluseNo":9,"pulseNo":4,"cameraGuid":"c","pictureUrlList":["u"]})",
     R"({"alarmGuid":"a","pulseNo":4,"cameraGuid":"c","pictureUrlList":["u"]})",
     {"alarmGuid", "pulseNo", "cameraGuid", "pictureUrlList"}},
};

class FrameworkMessageRecords : public ::testing::TestWithParam<Golden> {};

TEST_P(FrameworkMessageRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, FrameworkMessageRecords, ::testing::ValuesIn(kFrameworkGolden),
                         recordtest::rowName<Golden>);

// A follow-up exchange replaces the results of the previous one: the result list is emptied even
// when the key is missing, while the nested body keeps what it had when its key is missing.
TEST(PassThroughReply, LaterParseEmptiesResultsAndKeepsTheBody) {
    BatchPassThroughRspData reply(parseJson(
        R"({"batchPassThroughRsp":{"guid":"b","isFinish":true,"batchReturnDataList":[{"id":"1"}]}})").get());
    ASSERT_EQ(reply.batchPassThroughRsp.batchReturnDataList.size(), 1u);

    reply.Parse(parseJson(R"({"batchPassThroughRsp":{"guid":"b2"}})").get());
    EXPECT_EQ(printed(reply),
              R"({"batchPassThroughRsp":{"guid":"b2","isFinish":true,"batchReturnDataList":[]}})");

    reply.Parse(parseJson("{}").get());
    EXPECT_EQ(reply.batchPassThroughRsp.guid, "b2");
}

// The condition of a credential batch travels as the formatted text under its root key.
TEST(PassThroughCondition, TextUnderItsRootKey) {
    CredCfgCond condition;
    condition.totalNum = 2;
    EXPECT_EQ(ToRootedJsonString(condition, condition.name()),
              "{\n\t\"CredCfgCond\":\t{\n\t\t\"totalNum\":\t2,\n\t\t\"enableCardReader\":\t\"\"\n\t}\n}");
    EXPECT_EQ(ToRootedJsonString(condition, nullptr), "");
}

}  // namespace
