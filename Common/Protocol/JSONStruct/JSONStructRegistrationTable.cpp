// The registration table: which record an IPC request method (Request), reply method (Response)
// or notification type (Notify) is read into.
//
// The rows live here, in the factory's constructor, rather than in self-registering static
// objects beside each record: every program that asks the registry for a record calls this
// constructor, so the table is always linked from the static library, and its order is the order
// written below. Add a row with VS_REGISTER_STRUCT (or VS_REGISTER_NOTIFY) and include the
// record's header.
//
// Every key is registered once. A record's own name() need not be the name it is registered
// under: one record class serves several rows ("enableGdpr" is read as the record of
// "purePwdVerifyLPCNotice", "videoParamChanged" and "stopVideoVoiceTalk" as that of
// "alarmEventSDKPass").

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

// A Notify row registered under the record's own notification type (its kNotifyType).
#define VS_REGISTER_NOTIFY(CLASS) VS_REGISTER_STRUCT(CLASS::kNotifyType, Notify, CLASS)

namespace protocol {

JSONStructFactory::JSONStructFactory() {
    // Request and Response rows first, a name's two rows next to each other.
    VS_REGISTER_STRUCT("loadComponents", Request, LoadComponentsRequestData);
    VS_REGISTER_STRUCT("loadComponents", Response, LoadComponentsResponseData);
    VS_REGISTER_STRUCT("getWndHandle", Request, GetWndHandleRequestData);
    VS_REGISTER_STRUCT("getWndHandle", Response, GetWndHandleResponseData);
    VS_REGISTER_STRUCT("getPermCode", Request, PermissionCodeRequestData);
    VS_REGISTER_STRUCT("getPermCode", Response, PermissionCodeResponseData);
    VS_REGISTER_STRUCT("componentClosed", Response, ComponentClosedResponseData);
    VS_REGISTER_STRUCT("importGroup", Request, ImportGroupRequestData);
    VS_REGISTER_STRUCT("importGroup", Response, ImportGroupResponseData);
    VS_REGISTER_STRUCT("systemConfigPageChanged", Request, SystemConfigPageChangedRequestData);
    VS_REGISTER_STRUCT("systemConfigPageChanged", Response, SystemConfigPageChangedResponseData);
    VS_REGISTER_STRUCT("systemConfigPageSave", Request, SystemConfigPageSaveRequestData);
    VS_REGISTER_STRUCT("systemConfigPageSave", Response, SystemConfigPageSaveResponseData);
    VS_REGISTER_STRUCT("showWnd", Request, ShowWndRequestData);
    VS_REGISTER_STRUCT("getResourceOverview", Response, GetResourceOverviewResponseData);
    VS_REGISTER_STRUCT("getDeviceInfo", Request, GetDeviceInfoRequestData);
    VS_REGISTER_STRUCT("getDeviceInfo", Response, GetDeviceInfoResponseData);
    VS_REGISTER_STRUCT("showDownloadProgress", Request, ShowDownloadProgressRequestData);
    VS_REGISTER_STRUCT("operateDownload", Request, OperateDownloadRequestData);
    VS_REGISTER_STRUCT("syncTime", Request, SyncTimeRequestData);
    VS_REGISTER_STRUCT("joystickKeyboardCtrl", Request, JoystickKeyboardCtrlRequestData);
    VS_REGISTER_STRUCT("joystickKeyboard3DPtzCtrl", Request, JoystickKeyboard3DPtzCtrlRequestData);
    VS_REGISTER_STRUCT("componentStateNotify", Request, ComponentStateNotifyRequestData);
    VS_REGISTER_STRUCT("showShadeFrame", Request, ShowShadeFrameRequestData);
    VS_REGISTER_STRUCT("hideShadeFrame", Request, HideShadeFrameRequestData);
    VS_REGISTER_STRUCT("exportConfigurationFiles", Request, ExportConfigurationFilesRequestData);
    VS_REGISTER_STRUCT("importConfigurationFiles", Request, ImportConfigurationFilesRequestData);
    VS_REGISTER_STRUCT("refreshResourceName", Request, RefreshResourceNameRequestData);
    VS_REGISTER_STRUCT("refreshResourceName", Response, RefreshResourceNameResponseData);
    VS_REGISTER_STRUCT("getAuxiliaryScreenApp", Request, GetAuxiliaryScreenAppRequestData);
    VS_REGISTER_STRUCT("getAuxiliaryScreenApp", Response, GetAuxiliaryScreenAppResponseData);
    VS_REGISTER_STRUCT("appTabRemoved", Request, AppTabRemovedRequestData);
    VS_REGISTER_STRUCT("unloadAllComponents", Request, UnloadAllComponentsRequestData);
    VS_REGISTER_STRUCT("frameWindStatusNotify", Request, FrameWindStatusNotifyRequestData);
    VS_REGISTER_STRUCT("switchUserStopWorking", Request, SwitchUserStopWorkingRequestData);
    VS_REGISTER_STRUCT("switchUserUpdateFrame", Request, SwitchUserUpdateFrameRequestData);
    VS_REGISTER_STRUCT("jumpWnd", Request, JumpWndRequestData);
    VS_REGISTER_STRUCT("accessGroupStatusDownload", Request, AccessGroupStatusDownloadRequestData);
    VS_REGISTER_STRUCT("changeLanguageType", Request, ChangeLanguageTypeRequestData);
    VS_REGISTER_STRUCT("checkPassword", Request, CheckPasswordRequestData);
    VS_REGISTER_STRUCT("calendartype", Request, CalendarTypeRequestData);
    VS_REGISTER_STRUCT("tabSwitch", Request, TabSwitchRequestData);
    VS_REGISTER_STRUCT("purePwdVerifyAutoGen", Request, PurePwdVerifyAutoGenRequestData);
    VS_REGISTER_STRUCT("enableGdpr", Request, PurePwdVerifyLPCNoticeRequestData);
    VS_REGISTER_STRUCT("purePwdVerifyLPCNotice", Request, PurePwdVerifyLPCNoticeRequestData);
    VS_REGISTER_STRUCT("enableExportPersonInfor", Request, EnableExportPersonInforRequestData);
    VS_REGISTER_STRUCT("unloadComponents", Response, UnloadComponentsResponseData);
    VS_REGISTER_STRUCT("deviceGuard", Request, DeviceGuardRequestData);
    VS_REGISTER_STRUCT("deviceGuard", Response, DeviceGuardResponseData);
    VS_REGISTER_STRUCT("getGuardDevices", Response, GetGuardDevicesResponseData);
    VS_REGISTER_STRUCT("cameraCapture", Request, CameraCaptureRequestData);
    VS_REGISTER_STRUCT("cameraCapture", Response, CameraCaptureResponseData);
    VS_REGISTER_STRUCT("alarmMessage", Request, AlarmMessageRequestData);
    VS_REGISTER_STRUCT("alarmPicture", Request, AlarmPictureRequestData);
    VS_REGISTER_STRUCT("alarmEventSDKPass", Request, AlarmEventSDKPassRequestData);
    VS_REGISTER_STRUCT("alarmEventSDKPass", Response, AlarmEventSDKPassResponseData);
    VS_REGISTER_STRUCT("videoParamChanged", Request, AlarmEventSDKPassRequestData);
    VS_REGISTER_STRUCT("videoParamChanged", Response, AlarmEventSDKPassRequestData);
    VS_REGISTER_STRUCT("startframework", Request, StartframeworkRequestData);
    VS_REGISTER_STRUCT("stopVideoVoiceTalk", Request, AlarmEventSDKPassRequestData);

    // Notify rows.
    VS_REGISTER_NOTIFY(GroupAddedNotifyData);
    VS_REGISTER_NOTIFY(GroupRemovedNotifyData);
    VS_REGISTER_NOTIFY(GroupNameChangedNotifyData);
    VS_REGISTER_NOTIFY(GroupOrderChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementNameChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementAddedNotifyData);
    VS_REGISTER_NOTIFY(ElementRemovedNotifyData);
    VS_REGISTER_NOTIFY(ElementOrderChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementOnlineChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementEnableChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementExtInfoChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementResourceNoChangedNotifyData);
    VS_REGISTER_NOTIFY(ElementResourceIDChangedNotifyData);
    VS_REGISTER_NOTIFY(NetworkPerformanceNotifyData);
    VS_REGISTER_NOTIFY(DeviceToGroupFailedNotifyData);
    VS_REGISTER_NOTIFY(SynchronizationOperationNotifyData);
    VS_REGISTER_NOTIFY(AutoBackupNoEnoughSpaceNotifyData);
    VS_REGISTER_NOTIFY(LogUpdateUserInfoNotifyData);
    VS_REGISTER_NOTIFY(CloudP2PRegionNotifyData);
    VS_REGISTER_NOTIFY(AlarmMsgNotifyData);
    VS_REGISTER_NOTIFY(AlarmPicUrlNotifyData);
    VS_REGISTER_STRUCT("templateState", Notify, TemplateStateNotifyData);
    VS_REGISTER_NOTIFY(AlarmMessageNotifyData);
    VS_REGISTER_NOTIFY(AlarmImageNotifyData);
    VS_REGISTER_NOTIFY(CardRecordNotifyData);
    VS_REGISTER_NOTIFY(NoticeReceiptNotifyData);
    VS_REGISTER_NOTIFY(ProsessingAlarmNotifyData);
    VS_REGISTER_STRUCT("syncEventMessage", Notify, SyncEventMessageNotifyData);
    VS_REGISTER_NOTIFY(DeviceAddedNotifyData);
    VS_REGISTER_NOTIFY(DeviceRemovedNotifyData);
    VS_REGISTER_NOTIFY(DeviceModifiedNotifyData);
    VS_REGISTER_NOTIFY(DeviceLoginNotifyData);
    VS_REGISTER_NOTIFY(DeviceLoginFailedNotifyData);
    VS_REGISTER_NOTIFY(DeviceLogoutNotifyData);
    VS_REGISTER_NOTIFY(ElementRefreshNotifyData);
    VS_REGISTER_NOTIFY(ElementRefreshFailedNotifyData);
    VS_REGISTER_NOTIFY(ChannelAddedNotifyData);
    VS_REGISTER_NOTIFY(ChannelRemovedNotifyData);
    VS_REGISTER_NOTIFY(ChannelNameChangedNotifyData);
    VS_REGISTER_NOTIFY(ChannelOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(ChannelEnableStateNotifyData);
    VS_REGISTER_NOTIFY(ChannelNoChangedNotifyData);
    VS_REGISTER_NOTIFY(TaskAddedNotifyData);
    VS_REGISTER_NOTIFY(TaskRemovedNotifyData);
    VS_REGISTER_NOTIFY(TaskNameChangedNotifyData);
    VS_REGISTER_NOTIFY(TaskIDChangedNotifyData);
    VS_REGISTER_NOTIFY(TaskStateChangedNotifyData);
    VS_REGISTER_NOTIFY(RuleAddedNotifyData);
    VS_REGISTER_NOTIFY(RuleRemovedNotifyData);
    VS_REGISTER_NOTIFY(RuleIDChangedNotifyData);
    VS_REGISTER_NOTIFY(RuleNameChangedNotifyData);
    VS_REGISTER_NOTIFY(RuleEventTypeChangedNotifyData);
    VS_REGISTER_NOTIFY(AlarmInputAddedNotifyData);
    VS_REGISTER_NOTIFY(AlarmInputRemovedNotifyData);
    VS_REGISTER_NOTIFY(AlarmInputOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(AlarmInputNameChangedNotifyData);
    VS_REGISTER_NOTIFY(AlarmInputNoChangedNotifyData);
    VS_REGISTER_NOTIFY(AlarmOutputAddedNotifyData);
    VS_REGISTER_NOTIFY(AlarmOutputRemovedNotifyData);
    VS_REGISTER_NOTIFY(AlarmOutputOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(AlarmOutputNameChangedNotifyData);
    VS_REGISTER_NOTIFY(DoorAddedNotifyData);
    VS_REGISTER_NOTIFY(DoorRemovedNotifyData);
    VS_REGISTER_NOTIFY(DoorOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(DoorNameChangedNotifyData);
    VS_REGISTER_NOTIFY(CardReaderAddedNotifyData);
    VS_REGISTER_NOTIFY(CardReaderRemovedNotifyData);
    VS_REGISTER_NOTIFY(CardReaderOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(CardReaderNameChangedNotifyData);
    VS_REGISTER_NOTIFY(LaneControllerAddedNotifyData);
    VS_REGISTER_NOTIFY(LaneControllerRemovedNotifyData);
    VS_REGISTER_NOTIFY(LaneControllerOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(RelayAddedNotifyData);
    VS_REGISTER_NOTIFY(RelayRemovedNotifyData);
    VS_REGISTER_NOTIFY(RelayOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(PartitionAddedNotifyData);
    VS_REGISTER_NOTIFY(PartitionRemovedNotifyData);
    VS_REGISTER_NOTIFY(PartitionOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(PartitionNameChangedNotifyData);
    VS_REGISTER_NOTIFY(ZoneAddedNotifyData);
    VS_REGISTER_NOTIFY(ZoneRemovedNotifyData);
    VS_REGISTER_NOTIFY(ZoneOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(ZoneNameChangedNotifyData);
    VS_REGISTER_NOTIFY(SmsAddedNotifyData);
    VS_REGISTER_NOTIFY(SmsRemovedNotifyData);
    VS_REGISTER_NOTIFY(SmsModifiedNotifyData);
    VS_REGISTER_NOTIFY(VideoIntercomNotifyData);
    VS_REGISTER_NOTIFY(CloudP2PLoginNotifyData);
    VS_REGISTER_NOTIFY(CloudP2PLogoutNotifyData);
    VS_REGISTER_NOTIFY(DeviceModeChangedNotifyData);
    VS_REGISTER_NOTIFY(DeviceUpgradeStateNotifyData);
    VS_REGISTER_NOTIFY(DetectResultNotifyData);
    VS_REGISTER_NOTIFY(DiskStateNotifyData);
    VS_REGISTER_NOTIFY(DeviceUpgradeResultNotifyData);
    VS_REGISTER_NOTIFY(SynchronousDeviceEventNotifyData);
    VS_REGISTER_NOTIFY(PurePwdVerifyEnableDeviceNotifyData);
    VS_REGISTER_NOTIFY(AppDownloadNotifyData);
    VS_REGISTER_NOTIFY(RadarRemovedNotifyData);
    VS_REGISTER_NOTIFY(RadarOnlineStateNotifyData);
    VS_REGISTER_NOTIFY(RadarAddedNotifyData);
    VS_REGISTER_NOTIFY(RadarNameChangedNotifyData);
    VS_REGISTER_NOTIFY(DeviceAuthenticatingNotifyData);
    VS_REGISTER_NOTIFY(TerminalScreenshotFinishedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::OrganizationAddedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::OrganizationModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::OrganizationRemovedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PersonnelAddedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PersonnelSnModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PersonnelRemovedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PersonnelNameModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::AccessControlModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::CardAddedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::CardModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::CardRemovedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::FingerAddedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::FingerModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::FingerRemovedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::FaceModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::FaceRemovedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::FaceAddedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::IrisAddedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::IrisModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::IrisRemovedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::ResidentModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::AdditionModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PrivateDataModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::ParentModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PersonnelValidityModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::CardLossNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::CardRegainNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::BeginImportCSVNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::EndImportCSVNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::BatchDeleteNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::BatchImportNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::CardBindingChangedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PersonnelGenderModifiedNotifyData);
    VS_REGISTER_NOTIFY(personnelcommon::PurePwdVerifyNoticeNotifyData);
    VS_REGISTER_STRUCT("personnelDataChanged", Notify, personnelcommon::PersonnelDataChangedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupScheduleChangedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupScheduleRemovedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupObjectRemovedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupObjectChangedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupStateChangedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupPersonNameChangedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupRemovedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupAddedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupModifyNotifyData);
    VS_REGISTER_NOTIFY(AccessParamConfigFinishedNotifyData);
    VS_REGISTER_NOTIFY(AccessGroupScheduleAddedNotifyData);
    VS_REGISTER_NOTIFY(AccessPersonRemovedNotifyData);
    VS_REGISTER_NOTIFY(AccessCardRemovedNotifyData);
    VS_REGISTER_NOTIFY(AccessBatchPersonProcNotifyData);
    VS_REGISTER_NOTIFY(attendancecommon::CalculateStateChangeNotifyData);
    VS_REGISTER_NOTIFY(attendancecommon::MailSendingNotifyData);
    VS_REGISTER_NOTIFY(attendancecommon::GeneralNotifyData);
    VS_REGISTER_NOTIFY(attendancecommon::AttendanceCorrectCheckNotifyData);
    VS_REGISTER_NOTIFY(TopologyChangedNotifyData);
    VS_REGISTER_NOTIFY(DeviceDataChangedNotifyData);
    VS_REGISTER_NOTIFY(LineStateChangedNotifyData);
    VS_REGISTER_NOTIFY(OnlineStateChangedNotifyData);
    VS_REGISTER_STRUCT("downloadPermission", Notify, DownloadPermissionNotifyData);
    VS_REGISTER_STRUCT("groupDeviceChanged", Notify, GroupDeviceChangedNotifyData);
    VS_REGISTER_STRUCT("appointmentDeleted", Notify, AppointmentDeleteNotifyData);
}

}  // namespace protocol
