#pragma once
// What an access-control device supports for collecting and checking face pictures, face data,
// black-list pictures, continuous snapshots and fingerprints; parts of the device's
// access-control ability. Values are capability leaves (range and option leaves).
//
// The fingerprint record writes its card-reader range as "EnableCardReader" (capital E), the
// face record as "enableCardReader"; both read either spelling. A member for the key "name" is
// called nameRange.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>

namespace protocol {

struct CheckFacePictureAbility : IInboundData {
    PictureNum pictureNum;
    CheckStatus checkStatus;

    const char* name() const override { return "CheckFacePicture"; }
    VS_JSON_RECORD(CheckFacePictureAbility,
                   VS_FIELD("pictureNum", pictureNum),
                   VS_FIELD("checkStatus", checkStatus))
};

struct BlackListPictureCond : IInboundData {
    PictureNum pictureNum;

    const char* name() const override { return "BlackListPictureCond"; }
    VS_JSON_RECORD(BlackListPictureCond, VS_FIELD("pictureNum", pictureNum))
};

struct BlackListPictureParam : IInboundData {
    BlackListPictureCond blackListPictureCond;
    CardNo cardNo;
    NameRange nameRange;
    Sex sex;
    PictureValid pictureValid;
    PictureLen pictureLen;

    const char* name() const override { return "BlackListPictureParam"; }
    VS_JSON_RECORD(BlackListPictureParam,
                   VS_FIELD("BlackListPictureCond", blackListPictureCond),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("name", nameRange),
                   VS_FIELD("sex", sex),
                   VS_FIELD("pictureValid", pictureValid),
                   VS_FIELD("pictureLen", pictureLen))
};

struct JpegParam : IInboundData {
    PicSize picSize;
    PicQuality picQuality;

    const char* name() const override { return "JpegParam"; }
    VS_JSON_RECORD(JpegParam,
                   VS_FIELD("picSize", picSize),
                   VS_FIELD("picQuality", picQuality))
};

struct IntervalTimeList : IInboundData {
    int32_t size = 0;
    IntervalTime intervalTime;

    const char* name() const override { return "IntervalTimeList"; }
    VS_JSON_RECORD(IntervalTimeList,
                   VS_FIELD("size", size),
                   VS_FIELD("intervalTime", intervalTime))
};

struct ContinuousShootCfg : IInboundData {
    Enabled enabled;
    RelatedDriveWay relatedDriveWay;
    SnapTimes snapTimes;
    SnapWaitTime snapWaitTime;
    IntervalTimeList intervalTimeList;
    JpegParam jpegParam;

    const char* name() const override { return "ContinuousShootCfg"; }
    VS_JSON_RECORD(ContinuousShootCfg,
                   VS_FIELD("enabled", enabled),
                   VS_FIELD("relatedDriveWay", relatedDriveWay),
                   VS_FIELD("snapTimes", snapTimes),
                   VS_FIELD("snapWaitTime", snapWaitTime),
                   VS_FIELD("IntervalTimeList", intervalTimeList),
                   VS_FIELD("JpegParam", jpegParam))
};

struct FaceParam : IInboundData {
    Enable enable;
    CardNo cardNo;
    FaceLen faceLen;
    EnableCardReader enableCardReader;
    FaceID faceID;
    FaceDataType faceDataType;

    const char* name() const override { return "FaceParam"; }
    VS_JSON_RECORD(FaceParam,
                   VS_FIELD("enable", enable),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("faceLen", faceLen),
                   VS_FIELD("enableCardReader", enableCardReader),
                   VS_FIELD("faceID", faceID),
                   VS_FIELD("faceDataType", faceDataType))
};

struct CaptureFace : IInboundData {
    IsSupportFaceTemplate1 isSupportFaceTemplate1;
    IsSupportFaceTemplate2 isSupportFaceTemplate2;
    IsSupportFacePic isSupportFacePic;
    FaceQuality faceQuality;
    CaptureProgress captureProgress;

    const char* name() const override { return "CaptureFace"; }
    VS_JSON_RECORD(CaptureFace,
                   VS_FIELD("isSupportFaceTemplate1", isSupportFaceTemplate1),
                   VS_FIELD("isSupportFaceTemplate2", isSupportFaceTemplate2),
                   VS_FIELD("isSupportFacePic", isSupportFacePic),
                   VS_FIELD("faceQuality", faceQuality),
                   VS_FIELD("captureProgress", captureProgress))
};

struct FingerPrint : IInboundData {
    Enable enable;
    CardNo cardNo;
    FingerPrintLen fingerPrintLen;
    EnableCardReader enableCardReader;
    FingerType fingerType;
    FingerPrintID fingerPrintID;
    CallbackMode callbackMode;
    RecvStatus recvStatus;
    EmployeeNoCap employeeNo;
    LeaderFP leaderFP;
    std::string isSupportFingerCover;

    const char* name() const override { return "FingerPrint"; }
    VS_JSON_RECORD(FingerPrint,
                   VS_FIELD("enable", enable),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("fingerPrintLen", fingerPrintLen),
                   VS_FIELD("EnableCardReader", enableCardReader),
                   VS_FIELD("fingerType", fingerType),
                   VS_FIELD("fingerPrintID", fingerPrintID),
                   VS_FIELD("callbackMode", callbackMode),
                   VS_FIELD("recvStatus", recvStatus),
                   VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("leaderFP", leaderFP),
                   VS_FIELD("isSupportFingerCover", isSupportFingerCover))
};

struct CaptureFingerPrint : IInboundData {
    PictureType pictureType;
    FingerNo fingerNo;
    IsSupportFingerData isSupportFingerData;
    IsSupportFingerPicture isSupportFingerPicture;
    FingerPrintQuality fingerPrintQuality;

    const char* name() const override { return "CaptureFingerPrint"; }
    VS_JSON_RECORD(CaptureFingerPrint,
                   VS_FIELD("pictureType", pictureType),
                   VS_FIELD("fingerNo", fingerNo),
                   VS_FIELD("isSupportFingerData", isSupportFingerData),
                   VS_FIELD("isSupportFingerPicture", isSupportFingerPicture),
                   VS_FIELD("fingerPrintQuality", fingerPrintQuality))
};

}  // namespace protocol
