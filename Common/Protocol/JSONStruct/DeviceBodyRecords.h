#pragma once
// Bodies written to access-control devices in the items of a batch pass-through request: a
// visitor's person record, cards and face pictures, and the bodies that delete them again.
//
// Two forms exist. A device that keeps persons gets a person (AccessUserAuth), cards bound to
// that person (CardForPerson) and faces in its face library (AddFaceForPer, DelFaceForPer).
// Any other device gets cards on their own (CardConfigParam) and faces bound to a card
// (FaceConfigForCard, FaceDelete).
//
// Wire spellings that devices depend on, each written exactly so: "Valid" and "RightPlan" of the
// person, "EffectiveTime" and "SwipedTime" of a card, "timeDurationNO", "InfraredfaceData" beside
// "infraredfaceDataLength", "CardReaderMode" beside "cardNoMode", "FaceLibType" of a face delete
// beside "faceLibType" of a face add, and the root keys "CardInfo" (person form) beside
// "cardInfo" (card form). Keys are read without regard to case, so each record reads both
// spellings and writes its own. A member for the key "name" is called userName.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The members of one door right: the door and the plan template that opens it.
struct DoorRightFields : IInboundData {
    int32_t doorNo = 0;
    std::string planTemplateNo;

    VS_JSON_RECORD(DoorRightFields,
                   VS_FIELD("doorNo", doorNo),
                   VS_FIELD("planTemplateNo", planTemplateNo))
};

// A door right of a person.
struct PersonRightPlan : DoorRightFields {
    using DoorRightFields::DoorRightFields;
    const char* name() const override { return "RightPlan"; }
};

// A door right of a card.
struct CardRight : DoorRightFields {
    using DoorRightFields::DoorRightFields;
    const char* name() const override { return "cardRight"; }
};

// The validity period of a person.
struct PersonEffectiveTime : IInboundData {
    bool enable = false;
    std::string beginTime;
    std::string endTime;
    std::string timeType = "local";

    const char* name() const override { return "Valid"; }
    VS_JSON_RECORD(PersonEffectiveTime,
                   VS_FIELD("enable", enable),
                   VS_FIELD("beginTime", beginTime),
                   VS_FIELD("endTime", endTime),
                   VS_FIELD("timeType", timeType))
};

// A person on the device. The floor and call numbers are written only when there are some.
struct AccessUserAuth : IInboundData {
    std::string employeeNo;
    std::string userName;
    std::string userType;
    bool closeDelayEnabled = false;
    PersonEffectiveTime valid;
    std::string belongGroup;
    std::string password;
    std::string doorRight;  // door numbers joined with commas: "1,2"
    std::vector<PersonRightPlan> rightPlan;
    int32_t maxOpenDoorTime = 0;
    int32_t openDoorTime = 0;
    int32_t roomNumber = 0;
    int32_t floorNumber = 0;
    bool doubleLockRight = false;
    bool localUIRight = false;
    std::string userVerifyMode;
    bool checkUser = false;
    std::vector<int32_t> floorNumbers;
    std::vector<std::string> callNumbers;
    std::string gender;

    const char* name() const override { return "UserInfo"; }
    VS_JSON_RECORD(AccessUserAuth,
                   VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("name", userName),
                   VS_FIELD("userType", userType),
                   VS_FIELD("closeDelayEnabled", closeDelayEnabled),
                   VS_FIELD("Valid", valid),
                   VS_FIELD("belongGroup", belongGroup),
                   VS_FIELD("password", password),
                   VS_FIELD("doorRight", doorRight),
                   VS_FIELD("RightPlan", rightPlan),
                   VS_FIELD("maxOpenDoorTime", maxOpenDoorTime),
                   VS_FIELD("openDoorTime", openDoorTime),
                   VS_FIELD("roomNumber", roomNumber),
                   VS_FIELD("floorNumber", floorNumber),
                   VS_FIELD("doubleLockRight", doubleLockRight),
                   VS_FIELD("localUIRight", localUIRight),
                   VS_FIELD("userVerifyMode", userVerifyMode),
                   VS_FIELD("checkUser", checkUser),
                   VS_FIELD("floorNumbers", floorNumbers).notEmpty(),
                   VS_FIELD("callNumbers", callNumbers).notEmpty(),
                   VS_FIELD("gender", gender))
};

// The validity period of a card.
struct EffectiveTime : IInboundData {
    bool enable = false;
    std::string beginTime;
    std::string endTime;
    bool enableBeginTimeFlag = false;
    bool enableEndTimeFlag = false;
    int32_t timeDurationNO = 0;

    const char* name() const override { return "EffectiveTime"; }
    VS_JSON_RECORD(EffectiveTime,
                   VS_FIELD("enable", enable),
                   VS_FIELD("beginTime", beginTime),
                   VS_FIELD("endTime", endTime),
                   VS_FIELD("enableBeginTimeFlag", enableBeginTimeFlag),
                   VS_FIELD("enableEndTimeFlag", enableEndTimeFlag),
                   VS_FIELD("timeDurationNO", timeDurationNO))
};

// A card of the card form; here the employee number is a number and the group and door rights
// are number lists.
struct CardConfigParam : IInboundData {
    std::string cardNo;
    bool cardValid = false;
    int32_t cardType = 0;
    int32_t modifyParamType = 0;
    bool firstCard = false;
    int32_t userType = 0;
    EffectiveTime effectiveTime;
    std::vector<int32_t> belongGroup;
    std::string password;
    std::vector<int32_t> doorRight;
    std::vector<CardRight> cardRight;
    int32_t maxSwipeTime = 0;
    int32_t swipedTime = 0;
    int32_t roomNumber = 0;
    int32_t floorNumber = 0;
    int32_t employeeNo = 0;
    std::string userName;
    int32_t departmentNo = 1;
    int32_t shiftPlanNo = 1;
    int32_t shiftPlanType = 2;
    std::string phoneNo;
    // The person the card belongs to, kept by the sender beside the body; never read or written.
    std::string personKey;

    const char* name() const override { return "cardInfo"; }
    VS_JSON_RECORD(CardConfigParam,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("cardValid", cardValid),
                   VS_FIELD("cardType", cardType),
                   VS_FIELD("modifyParamType", modifyParamType),
                   VS_FIELD("firstCard", firstCard),
                   VS_FIELD("userType", userType),
                   VS_FIELD("EffectiveTime", effectiveTime),
                   VS_FIELD("belongGroup", belongGroup),
                   VS_FIELD("password", password),
                   VS_FIELD("doorRight", doorRight),
                   VS_FIELD("cardRight", cardRight),
                   VS_FIELD("maxSwipeTime", maxSwipeTime),
                   VS_FIELD("SwipedTime", swipedTime),
                   VS_FIELD("roomNumber", roomNumber),
                   VS_FIELD("floorNumber", floorNumber),
                   VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("userName", userName),
                   VS_FIELD("departmentNo", departmentNo),
                   VS_FIELD("shiftPlanNo", shiftPlanNo),
                   VS_FIELD("shiftPlanType", shiftPlanType),
                   VS_FIELD("phoneNo", phoneNo))
};

// A card bound to a person.
struct CardForPerson : IInboundData {
    std::string employeeNo;
    std::string cardNo;
    std::string cardType;  // "normalCard"
    std::string leaderCard;
    bool checkCardNo = false;
    bool checkEmployeeNo = false;

    const char* name() const override { return "CardInfo"; }
    VS_JSON_RECORD(CardForPerson,
                   VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("cardType", cardType),
                   VS_FIELD("leaderCard", leaderCard),
                   VS_FIELD("checkCardNo", checkCardNo),
                   VS_FIELD("checkEmployeeNo", checkEmployeeNo))
};

// A card to delete from a person; the card number itself is what travels.
struct DelCardNo : IInboundData {
    std::string cardNo;
    // The visitor record and person the card belongs to, kept by the sender; never read or
    // written.
    std::string personKey;

    const char* name() const override { return "CardNo"; }
    VS_JSON_RECORD(DelCardNo, VS_FIELD("cardNo", cardNo))
};

// A face picture bound to a card.
struct FaceConfigForCard : IInboundData {
    std::string cardNo;
    int32_t faceDataLength = 0;  // bytes of the picture before Base64
    int32_t infraredfaceDataLength = 0;
    std::vector<int32_t> enableCardReader;
    int32_t faceID = 0;
    int32_t faceType = 0;
    std::string faceData;  // the picture in Base64
    std::string infraredfaceData;

    const char* name() const override { return "FaceConfig"; }
    VS_JSON_RECORD(FaceConfigForCard,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("faceDataLength", faceDataLength),
                   VS_FIELD("infraredfaceDataLength", infraredfaceDataLength),
                   VS_FIELD("enableCardReader", enableCardReader),
                   VS_FIELD("faceID", faceID),
                   VS_FIELD("faceType", faceType),
                   VS_FIELD("faceData", faceData),
                   VS_FIELD("InfraredfaceData", infraredfaceData))
};

// Faces to delete, chosen by card number.
struct CardNoMode : IInboundData {
    std::string cardNo;
    std::vector<int32_t> enableCardReader;
    std::vector<int32_t> faceID;

    const char* name() const override { return "cardNoMode"; }
    VS_JSON_RECORD(CardNoMode,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("enableCardReader", enableCardReader),
                   VS_FIELD("faceID", faceID))
};

// Faces to delete, chosen by card reader.
struct CardReaderMode : IInboundData {
    int32_t cardReaderNo = 0;
    bool clearAllCard = false;
    std::string cardNo;

    const char* name() const override { return "CardReaderMode"; }
    VS_JSON_RECORD(CardReaderMode,
                   VS_FIELD("cardReaderNo", cardReaderNo),
                   VS_FIELD("clearAllCard", clearAllCard),
                   VS_FIELD("cardNo", cardNo))
};

// Faces to delete from a device of the card form.
struct FaceDelete : IInboundData {
    int32_t mode = 0;  // 0: by card number
    CardNoMode cardNoMode;
    CardReaderMode cardReaderMode;

    const char* name() const override { return "faceDelete"; }
    VS_JSON_RECORD(FaceDelete,
                   VS_FIELD("mode", mode),
                   VS_FIELD("cardNoMode", cardNoMode),
                   VS_FIELD("CardReaderMode", cardReaderMode))
};

// A face to delete from the device's face library.
struct DelFaceForPer : IInboundData {
    std::string FPID;         // the person's employee number
    std::string faceLibType;  // "blackFD"

    const char* name() const override { return "DelFaceForPer"; }
    VS_JSON_RECORD(DelFaceForPer,
                   VS_FIELD("FPID", FPID),
                   VS_FIELD("FaceLibType", faceLibType))
};

// A face to add to the device's face library. Only ever written, as a bare object: it has no
// Parse, no name and records no keys; only the key filter comes with it.
struct AddFaceForPer : SerializationIgnoreItemFeatures {
    std::string faceURL;      // written only when set
    std::string faceLibType;  // "blackFD"
    std::string FDID;         // "1"
    std::string FPID;         // the person's employee number
    std::string faceData;     // the picture in Base64; always the last key
    std::string modelData;    // written only when set, before faceData

    // The formatted bare text; "" when it cannot be made.
    std::string ToJsonString() const;
};

}  // namespace protocol
