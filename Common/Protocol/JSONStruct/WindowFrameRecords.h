#pragma once
// Payloads of the framework's IPC methods about the frame window, the signed-in user and global
// settings. Their codes and window identifiers are the framework's; the service carries them
// unchanged. Keys stand as peers send them ("SyncTime", "CalendarType", "secondayWnd",
// "windName", "enableExportPersonInfor"); a name() may differ from its method's registry key.

#include "JSONStruct/ComponentRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// Named "SyncTime" with a capital S, while its registry key is "syncTime".
struct SyncTimeRequestData : ILPCData {
    bool syncTime = false;

    const char* name() const override { return "SyncTime"; }
    VS_JSON_RECORD(SyncTimeRequestData, VS_FIELD("SyncTime", syncTime))
};

struct ComponentStateNotifyRequestData : ILPCData {
    std::string strappid;
    bool brecover = false;
    bool bsavestate = false;

    const char* name() const override { return "componentStateNotify"; }
    VS_JSON_RECORD(ComponentStateNotifyRequestData,
                   VS_FIELD("strappid", strappid),
                   VS_FIELD("brecover", brecover),
                   VS_FIELD("bsavestate", bsavestate))
};

struct ShowShadeFrameRequestData : ILPCData {
    std::string title;
    int32_t type = 0;
    std::string id;
    int32_t wndId = 0;

    const char* name() const override { return "showShadeFrame"; }
    VS_JSON_RECORD(ShowShadeFrameRequestData,
                   VS_FIELD("title", title),
                   VS_FIELD("type", type),
                   VS_FIELD("id", id),
                   VS_FIELD("wndId", wndId))
};

// The same members as the payload of "showWnd".
struct HideShadeFrameRequestData : WndTypeIdFields {
    using WndTypeIdFields::WndTypeIdFields;
    const char* name() const override { return "hideShadeFrame"; }
};

struct JumpWndRequestData : ILPCData {
    int32_t wndType = 0;
    std::string primaryWnd;
    std::string secondayWnd;  // spelled without the r of "secondary"
    std::string tertiaryWnd;

    const char* name() const override { return "jumpWnd"; }
    VS_JSON_RECORD(JumpWndRequestData,
                   VS_FIELD("wndType", wndType),
                   VS_FIELD("primaryWnd", primaryWnd),
                   VS_FIELD("secondayWnd", secondayWnd),
                   VS_FIELD("tertiaryWnd", tertiaryWnd))
};

struct TabSwitchRequestData : ILPCData {
    std::string frameID;
    std::string pluginID;
    bool visible = false;

    const char* name() const override { return "tabSwitch"; }
    VS_JSON_RECORD(TabSwitchRequestData,
                   VS_FIELD("frameID", frameID),
                   VS_FIELD("pluginID", pluginID),
                   VS_FIELD("visible", visible))
};

struct FrameWindStatusNotifyRequestData : ILPCData {
    int32_t behaviour = 0;
    std::string windName;
    int32_t windLevel = 0;

    const char* name() const override { return "frameWindStatusNotify"; }
    VS_JSON_RECORD(FrameWindStatusNotifyRequestData,
                   VS_FIELD("behaviour", behaviour),
                   VS_FIELD("windName", windName),
                   VS_FIELD("windLevel", windLevel))
};

struct SwitchUserStopWorkingRequestData : ILPCData {
    bool stopWorking = false;

    const char* name() const override { return "switchUserStopWorking"; }
    VS_JSON_RECORD(SwitchUserStopWorkingRequestData, VS_FIELD("stopWorking", stopWorking))
};

struct SwitchUserUpdateFrameRequestData : ILPCData {
    bool updateFrame = false;

    const char* name() const override { return "switchUserUpdateFrame"; }
    VS_JSON_RECORD(SwitchUserUpdateFrameRequestData, VS_FIELD("updateFrame", updateFrame))
};

struct ChangeLanguageTypeRequestData : ILPCData {
    int32_t languageType = 0;

    const char* name() const override { return "changeLanguageType"; }
    VS_JSON_RECORD(ChangeLanguageTypeRequestData, VS_FIELD("languageType", languageType))
};

// Named "calendartype", keyed "CalendarType".
struct CalendarTypeRequestData : ILPCData {
    int32_t calendarType = 0;

    const char* name() const override { return "calendartype"; }
    VS_JSON_RECORD(CalendarTypeRequestData, VS_FIELD("CalendarType", calendarType))
};

struct CheckPasswordRequestData : ILPCData {
    std::string password;

    const char* name() const override { return "checkPassword"; }
    VS_JSON_RECORD(CheckPasswordRequestData, VS_FIELD("password", password))
};

struct PurePwdVerifyAutoGenRequestData : ILPCData {
    bool showAutoGen = false;

    const char* name() const override { return "purePwdVerifyAutoGen"; }
    VS_JSON_RECORD(PurePwdVerifyAutoGenRequestData, VS_FIELD("showAutoGen", showAutoGen))
};

// The payload of both "purePwdVerifyLPCNotice" and "enableGdpr"; named after the first.
struct PurePwdVerifyLPCNoticeRequestData : ILPCData {
    std::vector<std::string> deviceNameList;

    const char* name() const override { return "purePwdVerifyLPCNotice"; }
    VS_JSON_RECORD(PurePwdVerifyLPCNoticeRequestData, VS_FIELD("deviceNameList", deviceNameList))
};

// The key is the same text as the name ("Infor", not "Info").
struct EnableExportPersonInforRequestData : ILPCData {
    bool enableExportPersonInfor = false;

    const char* name() const override { return "enableExportPersonInfor"; }
    VS_JSON_RECORD(EnableExportPersonInforRequestData,
                   VS_FIELD("enableExportPersonInfor", enableExportPersonInfor))
};

}  // namespace protocol
