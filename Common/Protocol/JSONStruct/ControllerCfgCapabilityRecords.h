#pragma once
// What an access-control controller supports in its configuration: attached external devices,
// related user information, fingerprint deletion, the host's display, capture and link options,
// anti-sneak across several hosts, firmware upgrades and fetching register information.
//
// Each record stands in the access-control ability record under the key its name() returns and
// only carries the device's statement; the service reads none of these values.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <string>

namespace protocol {

struct IsSupportGetRegisterInfo : IInboundData {
    std::string text;

    const char* name() const override { return "isSupportGetRegisterInfo"; }
    VS_JSON_RECORD(IsSupportGetRegisterInfo, VS_FIELD("text", text))
};

struct DevDetailType : IInboundData {
    IDCardReaderType idCardReaderType;
    ScreenType screenType;

    const char* name() const override { return "DevDetailType"; }
    VS_JSON_RECORD(DevDetailType,
                   VS_FIELD("IDCardReaderType", idCardReaderType),
                   VS_FIELD("screenType", screenType))
};

// The external devices a controller can have attached.
struct ExternalDevCfg : IInboundData {
    IDCardUpMode idCardUpMode;
    CardVerifyMode cardVerifyMode;
    ACSDevType acsDevType;
    DoorMode doorMode;
    DevDetailType devDetailType;

    const char* name() const override { return "ExternalDevCfg"; }
    VS_JSON_RECORD(ExternalDevCfg,
                   VS_FIELD("IDCardUpMode", idCardUpMode),
                   VS_FIELD("cardVerifyMode", cardVerifyMode),
                   VS_FIELD("ACSDevType", acsDevType),
                   VS_FIELD("doorMode", doorMode),
                   VS_FIELD("DevDetailType", devDetailType))
};

// Related user information: a switch and the allowed length of user names.
struct RealteUserInfo : IInboundData {
    Enabled enabled;
    UserNameLen userNameLen;

    const char* name() const override { return "RealteUserInfo"; }
    VS_JSON_RECORD(RealteUserInfo,
                   VS_FIELD("enabled", enabled),
                   VS_FIELD("userNameLen", userNameLen))
};

struct FingerPrintStatus : IInboundData {
    CardReaderNo cardReaderNo;
    StatusRange status;

    const char* name() const override { return "FingerPrintStatus"; }
    VS_JSON_RECORD(FingerPrintStatus,
                   VS_FIELD("cardReaderNo", cardReaderNo),
                   VS_FIELD("status", status))
};

struct DelFingerPrint : IInboundData {
    DelFingerPrintMode delFingerPrintMode;
    FingerPrintStatus fingerPrintStatus;
    EmployeeNoCap employeeNo;

    const char* name() const override { return "DelFingerPrint"; }
    VS_JSON_RECORD(DelFingerPrint,
                   VS_FIELD("delFingerPrintMode", delFingerPrintMode),
                   VS_FIELD("FingerPrintStatus", fingerPrintStatus),
                   VS_FIELD("employeeNo", employeeNo))
};

// An RS-485 backup option of "false" is read but not counted among the keys found.
inline bool rs485BackupStated(const EnableRS485Backup& leaf) { return leaf.opt != "false"; }

// The host's display, capture, prompt and link options.
struct AcsHostCfg : IInboundData {
    EnableRS485Backup enableRS485Backup;
    ShowCapPic showCapPic;
    ShowCardNo showCardNo;
    ShowUserInfo showUserInfo;
    OverlayUserInfo overlayUserInfo;
    VoicePrompt voicePrompt;
    UploadCapPic uploadCapPic;
    SaveCapPic saveCapPic;
    InputCardNo inputCardNo;
    WifiDetect wifiDetect;
    Enable3G4G enable3G4G;
    Protocol linkProtocol;

    const char* name() const override { return "AcsHostCfg"; }
    VS_JSON_RECORD(AcsHostCfg,
                   VS_FIELD("enableRS485Backup", enableRS485Backup).recordedWhen(&rs485BackupStated),
                   VS_FIELD("showCapPic", showCapPic),
                   VS_FIELD("showCardNo", showCardNo),
                   VS_FIELD("showUserInfo", showUserInfo),
                   VS_FIELD("overlayUserInfo", overlayUserInfo),
                   VS_FIELD("voicePrompt", voicePrompt),
                   VS_FIELD("uploadCapPic", uploadCapPic),
                   VS_FIELD("saveCapPic", saveCapPic),
                   VS_FIELD("inputCardNo", inputCardNo),
                   VS_FIELD("wifiDetect", wifiDetect),
                   VS_FIELD("enable3G4G", enable3G4G),
                   VS_FIELD("protocol", linkProtocol))
};

struct ReadersCfg : IInboundData {
    OneRouteReadersNum oneRouteReadersNum;

    const char* name() const override { return "ReadersCfg"; }
    VS_JSON_RECORD(ReadersCfg, VS_FIELD("oneRouteReadersNum", oneRouteReadersNum))
};

// Anti-sneak across several hosts ("Sneal" is the devices' spelling).
struct MultiHostAntiSneak : IInboundData {
    StartAntiSnealHost startAntiSnealHost;
    AntiSnealHostNum antiSnealHostNum;
    ReadersCfg readersCfg;

    const char* name() const override { return "MultiHostAntiSneak"; }
    VS_JSON_RECORD(MultiHostAntiSneak,
                   VS_FIELD("startAntiSnealHost", startAntiSnealHost),
                   VS_FIELD("antiSnealHostNum", antiSnealHostNum),
                   VS_FIELD("ReadersCfg", readersCfg))
};

// The parts of a controller that take a firmware upgrade.
struct AcsUpgrade : IInboundData {
    std::string hostUpgrade;
    std::string cardReaderUpgrade;
    std::string localControllerUpgrade;
    std::string channelControllerUpgrade;
    std::string extensionModuleUpgrade;
    std::string smartLockUpgrade;
    std::string cardReaderFPAlgorithmUpgrade;

    const char* name() const override { return "AcsUpgrade"; }
    VS_JSON_RECORD(AcsUpgrade,
                   VS_FIELD("hostUpgrade", hostUpgrade),
                   VS_FIELD("cardReaderUpgrade", cardReaderUpgrade),
                   VS_FIELD("localControllerUpgrade", localControllerUpgrade),
                   VS_FIELD("channelControllerUpgrade", channelControllerUpgrade),
                   VS_FIELD("extensionModuleUpgrade", extensionModuleUpgrade),
                   VS_FIELD("smartLockUpgrade", smartLockUpgrade),
                   VS_FIELD("cardReaderFPAlgorithmUpgrade", cardReaderFPAlgorithmUpgrade))
};

}  // namespace protocol
