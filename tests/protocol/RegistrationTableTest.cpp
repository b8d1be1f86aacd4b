// The registration table as the registry holds it: every IPC method and notification name that
// the framework sends is read into the record class it stands for, and nothing else is known.
#include "JSONStruct/JSONStructFactory.h"

#include "JSONStruct/AccessGroupNotifyRecords.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/ComponentLifecycleRecords.h"
#include "JSONStruct/ComponentRecords.h"
#include "JSONStruct/ConfigPageRecords.h"
#include "JSONStruct/DeviceNotifyRecords.h"
#include "JSONStruct/PersonnelNotifyRecords.h"
#include "JSONStruct/PtzAlarmRecords.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/ResourceImportRecords.h"
#include "JSONStruct/ResourceTreeNotifyRecords.h"
#include "JSONStruct/SubResourceNotifyRecords.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "JSONStruct/WindowFrameRecords.h"
#include "RecordText.h"
#include "keel/Singleton.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace {

using namespace protocol;

JSONStructFactory& registry() { return Keel::CSingleton<JSONStructFactory>::Instance(); }

struct Row {
    const char* name;
    JSONStructKind kind;
    std::type_index record;
    const char* recordName;  // for messages
};

#define VS_ROW(NAME, KIND, CLASS) Row{NAME, JSONStructKind::KIND, std::type_index(typeid(CLASS)), #CLASS}

// The table, kind by kind, each in its registration order.
const Row kRows[] = {
    VS_ROW("loadComponents", Request, LoadComponentsRequestData),
    VS_ROW("getWndHandle", Request, GetWndHandleRequestData),
    VS_ROW("getPermCode", Request, PermissionCodeRequestData),
    VS_ROW("importGroup", Request, ImportGroupRequestData),
    VS_ROW("systemConfigPageChanged", Request, SystemConfigPageChangedRequestData),
    VS_ROW("systemConfigPageSave", Request, SystemConfigPageSaveRequestData),
    VS_ROW("showWnd", Request, ShowWndRequestData),
    VS_ROW("getDeviceInfo", Request, GetDeviceInfoRequestData),
    VS_ROW("showDownloadProgress", Request, ShowDownloadProgressRequestData),
    VS_ROW("operateDownload", Request, OperateDownloadRequestData),
    VS_ROW("syncTime", Request, SyncTimeRequestData),
    VS_ROW("joystickKeyboardCtrl", Request, JoystickKeyboardCtrlRequestData),
    VS_ROW("joystickKeyboard3DPtzCtrl", Request, JoystickKeyboard3DPtzCtrlRequestData),
    VS_ROW("componentStateNotify", Request, ComponentStateNotifyRequestData),
    VS_ROW("showShadeFrame", Request, ShowShadeFrameRequestData),
    VS_ROW("hideShadeFrame", Request, HideShadeFrameRequestData),
    VS_ROW("exportConfigurationFiles", Request, ExportConfigurationFilesRequestData),
    VS_ROW("importConfigurationFiles", Request, ImportConfigurationFilesRequestData),
    VS_ROW("refreshResourceName", Request, RefreshResourceNameRequestData),
    VS_ROW("getAuxiliaryScreenApp", Request, GetAuxiliaryScreenAppRequestData),
    VS_ROW("appTabRemoved", Request, AppTabRemovedRequestData),
    VS_ROW("unloadAllComponents", Request, UnloadAllComponentsRequestData),
    VS_ROW("frameWindStatusNotify", Request, FrameWindStatusNotifyRequestData),
    VS_ROW("switchUserStopWorking", Request, SwitchUserStopWorkingRequestData),
    VS_ROW("switchUserUpdateFrame", Request, SwitchUserUpdateFrameRequestData),
    VS_ROW("jumpWnd", Request, JumpWndRequestData),
    VS_ROW("accessGroupStatusDownload", Request, AccessGroupStatusDownloadRequestData),
    VS_ROW("changeLanguageType", Request, ChangeLanguageTypeRequestData),
    VS_ROW("checkPassword", Request, CheckPasswordRequestData),
    VS_ROW("calendartype", Request, CalendarTypeRequestData),
    VS_ROW("tabSwitch", Request, TabSwitchRequestData),
    VS_ROW("purePwdVerifyAutoGen", Request, PurePwdVerifyAutoGenRequestData),
    VS_ROW("enableGdpr", Request, PurePwdVerifyLPCNoticeRequestData),
    VS_ROW("purePwdVerifyLPCNotice", Request, PurePwdVerifyLPCNoticeRequestData),
    VS_ROW("enableExportPersonInfor", Request, EnableExportPersonInforRequestData),
    VS_ROW("deviceGuard", Request, DeviceGuardRequestData),
    VS_ROW("cameraCapture", Request, CameraCaptureRequestData),
    VS_ROW("alarmMessage", Request, AlarmMessageRequestData),
    VS_ROW("alarmPicture", Request, AlarmPictureRequestData),
    VS_ROW("alarmEventSDKPass", Request, AlarmEventSDKPassRequestData),
    VS_ROW("videoParamChanged", Request, AlarmEventSDKPassRequestData),
    VS_ROW("startframework", Request, StartframeworkRequestData),
    VS_ROW("stopVideoVoiceTalk", Request, AlarmEventSDKPassRequestData),

    VS_ROW("loadComponents", Response, LoadComponentsResponseData),
    VS_ROW("getWndHandle", Response, GetWndHandleResponseData),
    VS_ROW("getPermCode", Response, PermissionCodeResponseData),
    VS_ROW("componentClosed", Response, ComponentClosedResponseData),
    VS_ROW("importGroup", Response, ImportGroupResponseData),
    VS_ROW("systemConfigPageChanged", Response, SystemConfigPageChangedResponseData),
    VS_ROW("systemConfigPageSave", Response, SystemConfigPageSaveResponseData),
    VS_ROW("getResourceOverview", Response, GetResourceOverviewResponseData),
    VS_ROW("getDeviceInfo", Response, GetDeviceInfoResponseData),
    VS_ROW("refreshResourceName", Response, RefreshResourceNameResponseData),
    VS_ROW("getAuxiliaryScreenApp", Response, GetAuxiliaryScreenAppResponseData),
    VS_ROW("unloadComponents", Response, UnloadComponentsResponseData),
    VS_ROW("deviceGuard", Response, DeviceGuardResponseData),
    VS_ROW("getGuardDevices", Response, GetGuardDevicesResponseData),
    VS_ROW("cameraCapture", Response, CameraCaptureResponseData),
    VS_ROW("alarmEventSDKPass", Response, AlarmEventSDKPassResponseData),
    VS_ROW("videoParamChanged", Response, AlarmEventSDKPassRequestData),

    VS_ROW("groupAdded", Notify, GroupAddedNotifyData),
    VS_ROW("groupRemoved", Notify, GroupRemovedNotifyData),
    VS_ROW("groupNameChanged", Notify, GroupNameChangedNotifyData),
    VS_ROW("groupOrderChanged", Notify, GroupOrderChangedNotifyData),
    VS_ROW("elementNameChanged", Notify, ElementNameChangedNotifyData),
    VS_ROW("elementAdded", Notify, ElementAddedNotifyData),
    VS_ROW("elementRemoved", Notify, ElementRemovedNotifyData),
    VS_ROW("elementOrderChanged", Notify, ElementOrderChangedNotifyData),
    VS_ROW("elementOnlineChanged", Notify, ElementOnlineChangedNotifyData),
    VS_ROW("elementEnableChanged", Notify, ElementEnableChangedNotifyData),
    VS_ROW("elementExtInfoChanged", Notify, ElementExtInfoChangedNotifyData),
    VS_ROW("elementResourceNoChanged", Notify, ElementResourceNoChangedNotifyData),
    VS_ROW("elementResourceIDChanged", Notify, ElementResourceIDChangedNotifyData),
    VS_ROW("NetworkPerformance", Notify, NetworkPerformanceNotifyData),
    VS_ROW("deviceToGroupFailed", Notify, DeviceToGroupFailedNotifyData),
    VS_ROW("SynchronizationOperation", Notify, SynchronizationOperationNotifyData),
    VS_ROW("AutoBackupNoEnoughSpace", Notify, AutoBackupNoEnoughSpaceNotifyData),
    VS_ROW("LogUpdateUserInfo", Notify, LogUpdateUserInfoNotifyData),
    VS_ROW("cloudP2PRegion", Notify, CloudP2PRegionNotifyData),
    VS_ROW("alarmMsg", Notify, AlarmMsgNotifyData),
    VS_ROW("alarmPicUrl", Notify, AlarmPicUrlNotifyData),
    VS_ROW("templateState", Notify, TemplateStateNotifyData),
    VS_ROW("alarmMessage", Notify, AlarmMessageNotifyData),
    VS_ROW("alarmImage", Notify, AlarmImageNotifyData),
    VS_ROW("cardRecord", Notify, CardRecordNotifyData),
    VS_ROW("noticeReceipt", Notify, NoticeReceiptNotifyData),
    VS_ROW("prosessingAlarm", Notify, ProsessingAlarmNotifyData),
    VS_ROW("syncEventMessage", Notify, SyncEventMessageNotifyData),
    VS_ROW("deviceAdded", Notify, DeviceAddedNotifyData),
    VS_ROW("deviceRemoved", Notify, DeviceRemovedNotifyData),
    VS_ROW("deviceModified", Notify, DeviceModifiedNotifyData),
    VS_ROW("deviceLogin", Notify, DeviceLoginNotifyData),
    VS_ROW("deviceLoginFailed", Notify, DeviceLoginFailedNotifyData),
    VS_ROW("deviceLogout", Notify, DeviceLogoutNotifyData),
    VS_ROW("elementRefresh", Notify, ElementRefreshNotifyData),
    VS_ROW("elementRefreshFailed", Notify, ElementRefreshFailedNotifyData),
    VS_ROW("channelAdded", Notify, ChannelAddedNotifyData),
    VS_ROW("channelRemoved", Notify, ChannelRemovedNotifyData),
    VS_ROW("channelNameChanged", Notify, ChannelNameChangedNotifyData),
    VS_ROW("channelOnlineState", Notify, ChannelOnlineStateNotifyData),
    VS_ROW("channelEnableState", Notify, ChannelEnableStateNotifyData),
    VS_ROW("channelNoChanged", Notify, ChannelNoChangedNotifyData),
    VS_ROW("taskAdded", Notify, TaskAddedNotifyData),
    VS_ROW("taskRemoved", Notify, TaskRemovedNotifyData),
    VS_ROW("taskNameChanged", Notify, TaskNameChangedNotifyData),
    VS_ROW("taskIDChanged", Notify, TaskIDChangedNotifyData),
    VS_ROW("taskStateChanged", Notify, TaskStateChangedNotifyData),
    VS_ROW("ruleAdded", Notify, RuleAddedNotifyData),
    VS_ROW("ruleRemoved", Notify, RuleRemovedNotifyData),
    VS_ROW("ruleIDChanged", Notify, RuleIDChangedNotifyData),
    VS_ROW("ruleNameChanged", Notify, RuleNameChangedNotifyData),
    VS_ROW("ruleEventTypeChanged", Notify, RuleEventTypeChangedNotifyData),
    VS_ROW("alarmInputAdded", Notify, AlarmInputAddedNotifyData),
    VS_ROW("alarmInputRemoved", Notify, AlarmInputRemovedNotifyData),
    VS_ROW("alarmInputOnlineState", Notify, AlarmInputOnlineStateNotifyData),
    VS_ROW("alarmInputNameChanged", Notify, AlarmInputNameChangedNotifyData),
    VS_ROW("alarmInputNoChanged", Notify, AlarmInputNoChangedNotifyData),
    VS_ROW("alarmOutputAdded", Notify, AlarmOutputAddedNotifyData),
    VS_ROW("alarmOutputRemoved", Notify, AlarmOutputRemovedNotifyData),
    VS_ROW("alarmOutputOnlineState", Notify, AlarmOutputOnlineStateNotifyData),
    VS_ROW("alarmOutputNameChanged", Notify, AlarmOutputNameChangedNotifyData),
    VS_ROW("doorAdded", Notify, DoorAddedNotifyData),
    VS_ROW("doorRemoved", Notify, DoorRemovedNotifyData),
    VS_ROW("doorOnlineState", Notify, DoorOnlineStateNotifyData),
    VS_ROW("doorNameChanged", Notify, DoorNameChangedNotifyData),
    VS_ROW("cardReaderAdded", Notify, CardReaderAddedNotifyData),
    VS_ROW("cardReaderRemoved", Notify, CardReaderRemovedNotifyData),
    VS_ROW("cardReaderOnlineState", Notify, CardReaderOnlineStateNotifyData),
    VS_ROW("cardReaderNameChanged", Notify, CardReaderNameChangedNotifyData),
    VS_ROW("laneControllerAdded", Notify, LaneControllerAddedNotifyData),
    VS_ROW("laneControllerRemoved", Notify, LaneControllerRemovedNotifyData),
    VS_ROW("laneControllerOnlineState", Notify, LaneControllerOnlineStateNotifyData),
    VS_ROW("relayAdded", Notify, RelayAddedNotifyData),
    VS_ROW("relayRemoved", Notify, RelayRemovedNotifyData),
    VS_ROW("relayOnlineState", Notify, RelayOnlineStateNotifyData),
    VS_ROW("partitionAdded", Notify, PartitionAddedNotifyData),
    VS_ROW("partitionRemoved", Notify, PartitionRemovedNotifyData),
    VS_ROW("partitionOnlineState", Notify, PartitionOnlineStateNotifyData),
    VS_ROW("partitionNameChanged", Notify, PartitionNameChangedNotifyData),
    VS_ROW("zoneAdded", Notify, ZoneAddedNotifyData),
    VS_ROW("zoneRemoved", Notify, ZoneRemovedNotifyData),
    VS_ROW("zoneOnlineState", Notify, ZoneOnlineStateNotifyData),
    VS_ROW("zoneNameChanged", Notify, ZoneNameChangedNotifyData),
    VS_ROW("smsAdded", Notify, SmsAddedNotifyData),
    VS_ROW("smsRemoved", Notify, SmsRemovedNotifyData),
    VS_ROW("smsModified", Notify, SmsModifiedNotifyData),
    VS_ROW("videoIntercomNotify", Notify, VideoIntercomNotifyData),
    VS_ROW("CloudP2PLogin", Notify, CloudP2PLoginNotifyData),
    VS_ROW("CloudP2PLogout", Notify, CloudP2PLogoutNotifyData),
    VS_ROW("deviceModeChanged", Notify, DeviceModeChangedNotifyData),
    VS_ROW("deviceUpgradeState", Notify, DeviceUpgradeStateNotifyData),
    VS_ROW("detectResult", Notify, DetectResultNotifyData),
    VS_ROW("diskState", Notify, DiskStateNotifyData),
    VS_ROW("deviceUpgradeResult", Notify, DeviceUpgradeResultNotifyData),
    VS_ROW("SynchronousDeviceEvent", Notify, SynchronousDeviceEventNotifyData),
    VS_ROW("purePwdVerifyEnableDevice", Notify, PurePwdVerifyEnableDeviceNotifyData),
    VS_ROW("appDownloadNotify", Notify, AppDownloadNotifyData),
    VS_ROW("radarRemoved", Notify, RadarRemovedNotifyData),
    VS_ROW("radarOnlineState", Notify, RadarOnlineStateNotifyData),
    VS_ROW("radarAdded", Notify, RadarAddedNotifyData),
    VS_ROW("radarNameChanged", Notify, RadarNameChangedNotifyData),
    VS_ROW("deviceAuthenticating", Notify, DeviceAuthenticatingNotifyData),
    VS_ROW("terminalScreenshotFinished", Notify, TerminalScreenshotFinishedNotifyData),
    VS_ROW("organizationAdded", Notify, personnelcommon::OrganizationAddedNotifyData),
    VS_ROW("organizationModified", Notify, personnelcommon::OrganizationModifiedNotifyData),
    VS_ROW("organizationRemoved", Notify, personnelcommon::OrganizationRemovedNotifyData),
    VS_ROW("personnelAdded", Notify, personnelcommon::PersonnelAddedNotifyData),
    VS_ROW("personnelSnModified", Notify, personnelcommon::PersonnelSnModifiedNotifyData),
    VS_ROW("personnelRemoved", Notify, personnelcommon::PersonnelRemovedNotifyData),
    VS_ROW("personnelNameModified", Notify, personnelcommon::PersonnelNameModifiedNotifyData),
    VS_ROW("accessControlModified", Notify, personnelcommon::AccessControlModifiedNotifyData),
    VS_ROW("cardAdded", Notify, personnelcommon::CardAddedNotifyData),
    VS_ROW("cardModified", Notify, personnelcommon::CardModifiedNotifyData),
    VS_ROW("cardRemoved", Notify, personnelcommon::CardRemovedNotifyData),
    VS_ROW("fingerAdded", Notify, personnelcommon::FingerAddedNotifyData),
    VS_ROW("fingerModified", Notify, personnelcommon::FingerModifiedNotifyData),
    VS_ROW("fingerRemoved", Notify, personnelcommon::FingerRemovedNotifyData),
    VS_ROW("faceModified", Notify, personnelcommon::FaceModifiedNotifyData),
    VS_ROW("faceRemoved", Notify, personnelcommon::FaceRemovedNotifyData),
    VS_ROW("faceAdded", Notify, personnelcommon::FaceAddedNotifyData),
    VS_ROW("irisAdded", Notify, personnelcommon::IrisAddedNotifyData),
    VS_ROW("irisModified", Notify, personnelcommon::IrisModifiedNotifyData),
    VS_ROW("irisRemoved", Notify, personnelcommon::IrisRemovedNotifyData),
    VS_ROW("residentModified", Notify, personnelcommon::ResidentModifiedNotifyData),
    VS_ROW("AdditionModified", Notify, personnelcommon::AdditionModifiedNotifyData),
    VS_ROW("privateDataModified", Notify, personnelcommon::PrivateDataModifiedNotifyData),
    VS_ROW("parentModified", Notify, personnelcommon::ParentModifiedNotifyData),
    VS_ROW("personnelValidityModified", Notify, personnelcommon::PersonnelValidityModifiedNotifyData),
    VS_ROW("cardLoss", Notify, personnelcommon::CardLossNotifyData),
    VS_ROW("cardRegain", Notify, personnelcommon::CardRegainNotifyData),
    VS_ROW("BeginImportCSV", Notify, personnelcommon::BeginImportCSVNotifyData),
    VS_ROW("EndImportCSV", Notify, personnelcommon::EndImportCSVNotifyData),
    VS_ROW("batchDelete", Notify, personnelcommon::BatchDeleteNotifyData),
    VS_ROW("batchImport", Notify, personnelcommon::BatchImportNotifyData),
    VS_ROW("cardBindingChanged", Notify, personnelcommon::CardBindingChangedNotifyData),
    VS_ROW("personnelGenderModified", Notify, personnelcommon::PersonnelGenderModifiedNotifyData),
    VS_ROW("purePwdVerifyNotice", Notify, personnelcommon::PurePwdVerifyNoticeNotifyData),
    VS_ROW("personnelDataChanged", Notify, personnelcommon::PersonnelDataChangedNotifyData),
    VS_ROW("AccessGroupScheduleChanged", Notify, AccessGroupScheduleChangedNotifyData),
    VS_ROW("AccessGroupScheduleRemoved", Notify, AccessGroupScheduleRemovedNotifyData),
    VS_ROW("AccessGroupObjectRemoved", Notify, AccessGroupObjectRemovedNotifyData),
    VS_ROW("AccessGroupObjectChanged", Notify, AccessGroupObjectChangedNotifyData),
    VS_ROW("AccessGroupStateChanged", Notify, AccessGroupStateChangedNotifyData),
    VS_ROW("AccessGroupPersonNameChanged", Notify, AccessGroupPersonNameChangedNotifyData),
    VS_ROW("AccessGroupRemoved", Notify, AccessGroupRemovedNotifyData),
    VS_ROW("AccessGroupAdded", Notify, AccessGroupAddedNotifyData),
    VS_ROW("AccessGroupModify", Notify, AccessGroupModifyNotifyData),
    VS_ROW("AccessParamConfigFinished", Notify, AccessParamConfigFinishedNotifyData),
    VS_ROW("AccessGroupScheduleAdded", Notify, AccessGroupScheduleAddedNotifyData),
    VS_ROW("AccessPersonRemoved", Notify, AccessPersonRemovedNotifyData),
    VS_ROW("AccessCardRemoved", Notify, AccessCardRemovedNotifyData),
    VS_ROW("AccessBatchPersonProc", Notify, AccessBatchPersonProcNotifyData),
    VS_ROW("calculateStateChange", Notify, attendancecommon::CalculateStateChangeNotifyData),
    VS_ROW("mailSending", Notify, attendancecommon::MailSendingNotifyData),
    VS_ROW("generalNotifyData", Notify, attendancecommon::GeneralNotifyData),
    VS_ROW("attendanceCorrectCheck", Notify, attendancecommon::AttendanceCorrectCheckNotifyData),
    VS_ROW("topologyChanged", Notify, TopologyChangedNotifyData),
    VS_ROW("deviceDataChanged", Notify, DeviceDataChangedNotifyData),
    VS_ROW("lineStateChanged", Notify, LineStateChangedNotifyData),
    VS_ROW("onlineStateChanged", Notify, OnlineStateChangedNotifyData),
    VS_ROW("downloadPermission", Notify, DownloadPermissionNotifyData),
    VS_ROW("groupDeviceChanged", Notify, GroupDeviceChangedNotifyData),
    VS_ROW("appointmentDeleted", Notify, AppointmentDeleteNotifyData),
};

#undef VS_ROW

// The rows whose record's own name() is not the name they are registered under.
const std::map<std::pair<std::string, JSONStructKind>, const char*> kOtherRecordNames = {
    {{"syncTime", JSONStructKind::Request}, "SyncTime"},
    {{"joystickKeyboardCtrl", JSONStructKind::Request}, "JoystickKeyboardCtrl"},
    {{"joystickKeyboard3DPtzCtrl", JSONStructKind::Request}, "JoystickKeyboard3DPtzCtrl"},
    {{"enableGdpr", JSONStructKind::Request}, "purePwdVerifyLPCNotice"},
    {{"videoParamChanged", JSONStructKind::Request}, "alarmEventSDKPass"},
    {{"videoParamChanged", JSONStructKind::Response}, "alarmEventSDKPass"},
    {{"stopVideoVoiceTalk", JSONStructKind::Request}, "alarmEventSDKPass"},
};

// What the registry made for a row: nothing when the key is unknown or its record is not the
// payload of the row's kind (an ILPCData for Request and Response, an IWebsocketData for Notify).
struct Made {
    bool created = false;
    std::type_index type = std::type_index(typeid(void));
    std::optional<std::string> name;  // the record's own name(), none when null
    bool noKeysRecorded = false;
};

template <class I>
Made make(const Row& row) {
    Made made;
    std::unique_ptr<I> record = registry().create<I>(row.name, row.kind);
    if (record) {
        made.created = true;
        made.type = std::type_index(typeid(*record));
        if (const char* name = record->name()) {
            made.name = name;
        }
        made.noKeysRecorded = record->presentKeys.empty();
    }
    return made;
}

TEST(RegistrationTable, HoldsExactlyTheTableKeysByKind) {
    EXPECT_EQ(registry().size(), 223u);
    EXPECT_EQ(registry().size(JSONStructKind::Request), 43u);
    EXPECT_EQ(registry().size(JSONStructKind::Response), 17u);
    EXPECT_EQ(registry().size(JSONStructKind::Notify), 163u);

    // Every row is a distinct key (and 209 distinct names), so with every row found below the
    // registry holds these keys and no others.
    std::set<std::string> keys;
    std::set<std::string> names;
    for (const Row& row : kRows) {
        keys.insert(JSONStructFactory::makeKey(row.name, row.kind));
        names.insert(row.name);
    }
    EXPECT_EQ(keys.size(), registry().size());
    EXPECT_EQ(names.size(), 209u);
}

TEST(RegistrationTable, EveryRowCreatesAFreshRecordOfItsClass) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(JSONStructFactory::makeKey(row.name, row.kind));
        const Made made = row.kind == JSONStructKind::Notify ? make<IWebsocketData>(row) : make<ILPCData>(row);
        ASSERT_TRUE(made.created) << "expected " << row.recordName;
        EXPECT_TRUE(made.type == row.record) << "expected " << row.recordName << ", got " << made.type.name();
        EXPECT_TRUE(made.noKeysRecorded);

        const auto other = kOtherRecordNames.find({row.name, row.kind});
        const char* expected = other != kOtherRecordNames.end() ? other->second : row.name;
        EXPECT_EQ(made.name, expected != nullptr ? std::optional<std::string>(expected) : std::nullopt);
    }
}

TEST(RegistrationTable, AlarmMessageRequestAndNotificationAreDifferentRecords) {
    auto request = registry().create<ILPCData>("alarmMessage", JSONStructKind::Request);
    auto notification = registry().create<IWebsocketData>("alarmMessage", JSONStructKind::Notify);
    EXPECT_NE(dynamic_cast<AlarmMessageRequestData*>(request.get()), nullptr);
    EXPECT_NE(dynamic_cast<AlarmMessageNotifyData*>(notification.get()), nullptr);
    EXPECT_EQ(registry().create<ILPCData>("alarmMessage", JSONStructKind::Response), nullptr);
}

TEST(RegistrationTable, SharedRecordClassesServeSeveralNames) {
    auto gdpr = registry().create<ILPCData>("enableGdpr", JSONStructKind::Request);
    ASSERT_NE(dynamic_cast<PurePwdVerifyLPCNoticeRequestData*>(gdpr.get()), nullptr);
    EXPECT_STREQ(gdpr->name(), "purePwdVerifyLPCNotice");
}

TEST(RegistrationTable, AggregateNotificationsKeepTheirPayloads) {
    auto changed = registry().create<IWebsocketData>("personnelDataChanged", JSONStructKind::Notify);
    changed->Parse(recordtest::parseJson(R"({"notifyType":2,"guid":"p1","cardAdded":{"guid":"p1"}})").get());
    const auto* person = dynamic_cast<personnelcommon::PersonnelDataChangedNotifyData*>(changed.get());
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->notifyType, 2);
    EXPECT_EQ(person->guid, "p1");

    auto synced = registry().create<IWebsocketData>("syncEventMessage", JSONStructKind::Notify);
    synced->Parse(recordtest::parseJson(R"({"syncEventContent":{"eventType":1602},"syncEventConfig":{"priority":3}})").get());
    const auto* event = dynamic_cast<SyncEventMessageNotifyData*>(synced.get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->syncEventContent.eventType, 1602);
    EXPECT_EQ(event->syncEventConfig.priority, 3);
}

TEST(RegistrationTable, NamesAreMatchedExactly) {
    EXPECT_EQ(registry().create<ILPCData>("SyncTime", JSONStructKind::Request), nullptr);
    EXPECT_EQ(registry().create<ILPCData>("calendarType", JSONStructKind::Request), nullptr);
    EXPECT_EQ(registry().create<IWebsocketData>("networkPerformance", JSONStructKind::Notify), nullptr);
    EXPECT_EQ(registry().create<ILPCData>("getWndHandle", JSONStructKind::Notify), nullptr);
    EXPECT_EQ(registry().create<IWebsocketData>("getWndHandle", JSONStructKind::Notify), nullptr);
}

}  // namespace
