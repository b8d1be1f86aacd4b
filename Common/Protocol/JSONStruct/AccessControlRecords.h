#pragma once
// An access-control device's list of supported functions, as its capability answer
// "AccessControl" states them. A function counts as supported only when its text is exactly
// "true"; the download reads "isSupportUserInfo" (person-based or card-based bodies) and
// "isSupportFDLib" (face request commands) and nothing else.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <string>
#include <vector>

namespace protocol {

struct LocalController : IInboundData {
    std::string isSupportLocalControllerManage;
    std::string isSupportLocalControllerControl;

    const char* name() const override { return "LocalController"; }
    VS_JSON_RECORD(LocalController,
                   VS_FIELD("isSupportLocalControllerManage", isSupportLocalControllerManage),
                   VS_FIELD("isSupportLocalControllerControl", isSupportLocalControllerControl))
};

struct EmployeeNoInfoCap : IInboundData {
    EmployeeNoCap employeeNo;
    CharacterType characterType;
    std::string isSupportCompress;

    const char* name() const override { return "EmployeeNoInfo"; }
    VS_JSON_RECORD(EmployeeNoInfoCap,
                   VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("characterType", characterType),
                   VS_FIELD("isSupportCompress", isSupportCompress))
};

// Every text is empty until the device's answer fills it, so a device that never answered
// supports nothing.
struct AccessControl : IInboundData {
    std::string isSupportWiegandCfg;
    std::string isSupportModuleStatus;
    std::string isSupportSNAPConfig;
    LocalController localController;
    std::string isSupportUSBManage;
    std::vector<std::string> isSupportLadderControlRelay;  // one text per relay
    std::string isSupportIdentityTerminal;
    std::string isSupportDepartmentParam;
    std::string isSupportSchedulePlan;
    std::string isSupportAttendanceRule;
    std::string isSupportOrdinaryClass;
    std::string isSupportWorkingClass;
    std::string isSupportAttendanceHolidayGroup;
    std::string isSupportAttendanceHolidayPlan;
    std::string isSupportWiegandRuleCfg;
    std::string isSupportM1CardEncryptCfg;
    std::string isSupportDeployInfo;
    std::string isSupportSubmarineBack;
    std::string isSupportSubmarineBackHostInfo;
    std::string isSupportStartReaderInfo;
    std::string isSupportSubmarineBackReader;
    std::string isSupportServerDevice;
    std::string isSupportReaderAcrossHost;
    std::string isSupportClearCardRecord;
    std::string isSupportSubmarineBackMode;
    std::string isSupportClearSubmarineBack;
    std::string isSupportRemoteControlDoor;
    std::string isSupportUserInfo;
    EmployeeNoInfoCap employeeNoInfo;
    std::string isSupportCardInfo;
    std::string isSupportFDLib;
    std::string isSupportUserInfoDetailDelete;
    std::string isSupportAuthCodeInfo;
    std::string isSupportFingerPrintCfg;
    std::string isSupportFingerPrintDelete;
    std::string isSupportCaptureFingerPrint;
    std::string isSupportDoorStatusWeekPlanCfg;
    std::string isSupportVerifyWeekPlanCfg;
    std::string isSupportCardRightWeekPlanCfg;
    std::string isSupportDoorStatusHolidayPlanCfg;
    std::string isSupportVerifyHolidayPlanCfg;
    std::string isSupportCardRightHolidayPlanCfg;
    std::string isSupportDoorStatusHolidayGroupCfg;
    std::string isSupportVerifyHolidayGroupCfg;
    std::string isSupportUserRightHolidayGroupCfg;
    std::string isSupportDoorStatusPlanTemplate;
    std::string isSupportVerifyPlanTemplate;
    std::string isSupportUserRightPlanTemplate;
    std::string isSupportDoorStatusPlan;
    std::string isSupportCardReaderPlan;
    std::string isSupportClearPlansCfg;
    std::string isSupportRemoteControlBuzzer;
    std::string isSupportEventCardLinkageCfg;
    std::string isSupportClearEventCardLinkageCfg;
    std::string isSupportAcsEvent;
    std::string isSupportAcsEventTotalNum;
    std::string isSupportEventOptimizationCfg;
    std::string isSupportAcsWorkStatus;
    std::string isSupportDoorCfg;
    std::string isSupportCardReaderCfg;
    std::string isSupportAcsCfg;
    std::string isSupportGroupCfg;
    std::string isSupportClearGroupCfg;
    std::string isSupportMultiCardCfg;
    std::string isSupportMultiDoorInterLockCfg;
    std::string isSupportAntiSneakCfg;
    std::string isSupportCardReaderAntiSneakCfg;
    std::string isSupportClearAntiSneakCfg;
    std::string isSupportClearAntiSneak;
    std::string isSupportSmsRelativeParam;
    std::string isSupportPhoneDoorRightCfg;
    std::string isSupportOSDPStatus;
    std::string isSupportOSDPModify;
    std::string isSupportCaptureFace;
    std::string isSupportCaptureInfraredFace;
    std::string isSupportFaceRecognizeMode;
    std::string isSupportAttendanceStatusModeCfg;
    std::string isSupportAttendanceStatusRuleCfg;
    std::string isSupportCaptureIrisData;
    std::string isSupportIrisInfo;
    std::string isSupportIrisCfg;

    const char* name() const override { return "AccessControl"; }
    VS_JSON_RECORD(AccessControl,
                   VS_FIELD("isSupportWiegandCfg", isSupportWiegandCfg),
                   VS_FIELD("isSupportModuleStatus", isSupportModuleStatus),
                   VS_FIELD("isSupportSNAPConfig", isSupportSNAPConfig),
                   VS_FIELD("LocalController", localController),
                   VS_FIELD("isSupportUSBManage", isSupportUSBManage),
                   VS_FIELD("isSupportLadderControlRelay", isSupportLadderControlRelay),
                   VS_FIELD("isSupportIdentityTerminal", isSupportIdentityTerminal),
                   VS_FIELD("isSupportDepartmentParam", isSupportDepartmentParam),
                   VS_FIELD("isSupportSchedulePlan", isSupportSchedulePlan),
                   VS_FIELD("isSupportAttendanceRule", isSupportAttendanceRule),
                   VS_FIELD("isSupportOrdinaryClass", isSupportOrdinaryClass),
                   VS_FIELD("isSupportWorkingClass", isSupportWorkingClass),
                   VS_FIELD("isSupportAttendanceHolidayGroup", isSupportAttendanceHolidayGroup),
                   VS_FIELD("isSupportAttendanceHolidayPlan", isSupportAttendanceHolidayPlan),
                   VS_FIELD("isSupportWiegandRuleCfg", isSupportWiegandRuleCfg),
                   VS_FIELD("isSupportM1CardEncryptCfg", isSupportM1CardEncryptCfg),
                   VS_FIELD("isSupportDeployInfo", isSupportDeployInfo),
                   VS_FIELD("isSupportSubmarineBack", isSupportSubmarineBack),
                   VS_FIELD("isSupportSubmarineBackHostInfo", isSupportSubmarineBackHostInfo),
                   VS_FIELD("isSupportStartReaderInfo", isSupportStartReaderInfo),
                   VS_FIELD("isSupportSubmarineBackReader", isSupportSubmarineBackReader),
                   VS_FIELD("isSupportServerDevice", isSupportServerDevice),
                   VS_FIELD("isSupportReaderAcrossHost", isSupportReaderAcrossHost),
                   VS_FIELD("isSupportClearCardRecord", isSupportClearCardRecord),
                   VS_FIELD("isSupportSubmarineBackMode", isSupportSubmarineBackMode),
                   VS_FIELD("isSupportClearSubmarineBack", isSupportClearSubmarineBack),
                   VS_FIELD("isSupportRemoteControlDoor", isSupportRemoteControlDoor),
                   VS_FIELD("isSupportUserInfo", isSupportUserInfo),
                   VS_FIELD("EmployeeNoInfo", employeeNoInfo),
                   VS_FIELD("isSupportCardInfo", isSupportCardInfo),
                   VS_FIELD("isSupportFDLib", isSupportFDLib),
                   VS_FIELD("isSupportUserInfoDetailDelete", isSupportUserInfoDetailDelete),
                   VS_FIELD("isSupportAuthCodeInfo", isSupportAuthCodeInfo),
                   VS_FIELD("isSupportFingerPrintCfg", isSupportFingerPrintCfg),
                   VS_FIELD("isSupportFingerPrintDelete", isSupportFingerPrintDelete),
                   VS_FIELD("isSupportCaptureFingerPrint", isSupportCaptureFingerPrint),
                   VS_FIELD("isSupportDoorStatusWeekPlanCfg", isSupportDoorStatusWeekPlanCfg),
                   VS_FIELD("isSupportVerifyWeekPlanCfg", isSupportVerifyWeekPlanCfg),
                   VS_FIELD("isSupportCardRightWeekPlanCfg", isSupportCardRightWeekPlanCfg),
                   VS_FIELD("isSupportDoorStatusHolidayPlanCfg", isSupportDoorStatusHolidayPlanCfg),
                   VS_FIELD("isSupportVerifyHolidayPlanCfg", isSupportVerifyHolidayPlanCfg),
                   VS_FIELD("isSupportCardRightHolidayPlanCfg", isSupportCardRightHolidayPlanCfg),
                   VS_FIELD("isSupportDoorStatusHolidayGroupCfg", isSupportDoorStatusHolidayGroupCfg),
                   VS_FIELD("isSupportVerifyHolidayGroupCfg", isSupportVerifyHolidayGroupCfg),
                   VS_FIELD("isSupportUserRightHolidayGroupCfg", isSupportUserRightHolidayGroupCfg),
                   VS_FIELD("isSupportDoorStatusPlanTemplate", isSupportDoorStatusPlanTemplate),
                   VS_FIELD("isSupportVerifyPlanTemplate", isSupportVerifyPlanTemplate),
                   VS_FIELD("isSupportUserRightPlanTemplate", isSupportUserRightPlanTemplate),
                   VS_FIELD("isSupportDoorStatusPlan", isSupportDoorStatusPlan),
                   VS_FIELD("isSupportCardReaderPlan", isSupportCardReaderPlan),
                   VS_FIELD("isSupportClearPlansCfg", isSupportClearPlansCfg),
                   VS_FIELD("isSupportRemoteControlBuzzer", isSupportRemoteControlBuzzer),
                   VS_FIELD("isSupportEventCardLinkageCfg", isSupportEventCardLinkageCfg),
                   VS_FIELD("isSupportClearEventCardLinkageCfg", isSupportClearEventCardLinkageCfg),
                   VS_FIELD("isSupportAcsEvent", isSupportAcsEvent),
                   VS_FIELD("isSupportAcsEventTotalNum", isSupportAcsEventTotalNum),
                   VS_FIELD("isSupportEventOptimizationCfg", isSupportEventOptimizationCfg),
                   VS_FIELD("isSupportAcsWorkStatus", isSupportAcsWorkStatus),
                   VS_FIELD("isSupportDoorCfg", isSupportDoorCfg),
                   VS_FIELD("isSupportCardReaderCfg", isSupportCardReaderCfg),
                   VS_FIELD("isSupportAcsCfg", isSupportAcsCfg),
                   VS_FIELD("isSupportGroupCfg", isSupportGroupCfg),
                   VS_FIELD("isSupportClearGroupCfg", isSupportClearGroupCfg),
                   VS_FIELD("isSupportMultiCardCfg", isSupportMultiCardCfg),
                   VS_FIELD("isSupportMultiDoorInterLockCfg", isSupportMultiDoorInterLockCfg),
                   VS_FIELD("isSupportAntiSneakCfg", isSupportAntiSneakCfg),
                   VS_FIELD("isSupportCardReaderAntiSneakCfg", isSupportCardReaderAntiSneakCfg),
                   VS_FIELD("isSupportClearAntiSneakCfg", isSupportClearAntiSneakCfg),
                   VS_FIELD("isSupportClearAntiSneak", isSupportClearAntiSneak),
                   VS_FIELD("isSupportSmsRelativeParam", isSupportSmsRelativeParam),
                   VS_FIELD("isSupportPhoneDoorRightCfg", isSupportPhoneDoorRightCfg),
                   VS_FIELD("isSupportOSDPStatus", isSupportOSDPStatus),
                   VS_FIELD("isSupportOSDPModify", isSupportOSDPModify),
                   VS_FIELD("isSupportCaptureFace", isSupportCaptureFace),
                   VS_FIELD("isSupportCaptureInfraredFace", isSupportCaptureInfraredFace),
                   VS_FIELD("isSupportFaceRecognizeMode", isSupportFaceRecognizeMode),
                   VS_FIELD("isSupportAttendanceStatusModeCfg", isSupportAttendanceStatusModeCfg),
                   VS_FIELD("isSupportAttendanceStatusRuleCfg", isSupportAttendanceStatusRuleCfg),
                   VS_FIELD("isSupportCaptureIrisData", isSupportCaptureIrisData),
                   VS_FIELD("isSupportIrisInfo", isSupportIrisInfo),
                   VS_FIELD("isSupportIrisCfg", isSupportIrisCfg))
};

}  // namespace protocol
