#pragma once
// Person records of the framework's person service: the parts of one person (basic data,
// access-control data, residence, additional data, private data, cards, fingerprints, faces and
// irises), the person lookups and the person that comes back.
//
// "password", "address", "credentialsNo", "email" and "phone" pass through the calling thread's
// field transforms (PersonnelCommon.h). A member for the key "name" is called personName: name()
// is the record's root key.

#include "JSONStruct/JsonRecord.h"
#include "JSONStruct/PersonnelCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {
namespace personnelcommon {

struct Basic : IInboundData {
    std::string guid;
    std::string orgGUID;        // the person's organisation
    std::string personName;
    int32_t gender = 1;
    std::string sn;             // the person's number
    std::string email;
    std::string phone;
    std::string effectiveTime;  // start of validity, a date-time text
    std::string expireTime;     // end of validity, a date-time text
    std::string remark;

    const char* name() const override { return "basic"; }
    VS_JSON_RECORD(Basic,
                   VS_FIELD("guid", guid),
                   VS_FIELD("orgGUID", orgGUID),
                   VS_FIELD("name", personName),
                   VS_FIELD("gender", gender),
                   VS_FIELD("sn", sn),
                   VS_FIELD("email", email).through(&decodeField, &encodeField).notEmpty(),
                   VS_FIELD("phone", phone).through(&decodeField, &encodeField).notEmpty(),
                   VS_FIELD("effectiveTime", effectiveTime),
                   VS_FIELD("expireTime", expireTime),
                   VS_FIELD("remark", remark).notEmpty())
};

struct Accesscontrol : IInboundData {
    std::string password;
    bool visitor = false;
    int32_t visitTimes = 0;
    bool superUser = false;
    bool closeDoorDelay = false;  // a flag, not a delay
    bool devOperatePremession = false;
    bool blackList = false;

    const char* name() const override { return "accesscontrol"; }
    VS_JSON_RECORD(Accesscontrol,
                   VS_FIELD("password", password).through(&decodeField, &encodeField),
                   VS_FIELD("visitor", visitor),
                   VS_FIELD("visitTimes", visitTimes),
                   VS_FIELD("superUser", superUser),
                   VS_FIELD("closeDoorDelay", closeDoorDelay),
                   VS_FIELD("devOperatePremession", devOperatePremession),
                   VS_FIELD("blackList", blackList))
};

struct Resident : IInboundData {
    std::string roomNo;
    std::string floorNo;
    int32_t bindDevType = 0;
    std::string bindDevGUID;

    const char* name() const override { return "resident"; }
    VS_JSON_RECORD(Resident,
                   VS_FIELD("roomNo", roomNo),
                   VS_FIELD("floorNo", floorNo),
                   VS_FIELD("bindDevType", bindDevType),
                   VS_FIELD("bindDevGUID", bindDevGUID))
};

struct Addition : IInboundData {
    std::string birthDate;
    std::string address;
    int32_t credentials = 0;    // the kind of credential
    std::string credentialsNo;  // the credential's number
    std::string post;
    std::string hireDate;
    int32_t hireDuration = 0;

    const char* name() const override { return "addition"; }
    VS_JSON_RECORD(Addition,
                   VS_FIELD("birthDate", birthDate),
                   VS_FIELD("address", address).through(&decodeField, &encodeField),
                   VS_FIELD("credentials", credentials),
                   VS_FIELD("credentialsNo", credentialsNo).through(&decodeField, &encodeField),
                   VS_FIELD("post", post),
                   VS_FIELD("hireDate", hireDate),
                   VS_FIELD("hireDuration", hireDuration))
};

struct PrivateData : IInboundData {
    std::string privateGUID;
    std::string content;

    const char* name() const override { return "privateData"; }
    VS_JSON_RECORD(PrivateData, VS_FIELD("privateGUID", privateGUID), VS_FIELD("content", content))
};

// The device a card, fingerprint, face or iris belongs to.
struct Ext : IReturnData {
    std::string deviceSN;

    VS_JSON_RECORD(Ext, VS_FIELD("deviceSN", deviceSN))
};

struct Card : IInboundData {
    std::string no;  // the card number
    int32_t type = 0;
    bool lostStatus = false;
    bool virtualCard = false;
    bool bindCard = false;
    bool smartCard = false;
    Ext ext;

    const char* name() const override { return "Card"; }
    VS_JSON_RECORD(Card,
                   VS_FIELD("no", no),
                   VS_FIELD("type", type),
                   VS_FIELD("lostStatus", lostStatus),
                   VS_FIELD("virtualCard", virtualCard),
                   VS_FIELD("bindCard", bindCard),
                   VS_FIELD("smartCard", smartCard),
                   VS_FIELD("ext", ext))
};

struct Fingerprint : IInboundData {
    int32_t index = 0;
    std::string nickname;
    std::string fingerGuid;
    int32_t quality = 0;
    int32_t type = 0;
    Ext ext;

    const char* name() const override { return "fingerprint"; }
    VS_JSON_RECORD(Fingerprint,
                   VS_FIELD("index", index),
                   VS_FIELD("nickname", nickname),
                   VS_FIELD("fingerGuid", fingerGuid),
                   VS_FIELD("quality", quality),
                   VS_FIELD("type", type),
                   VS_FIELD("ext", ext))
};

struct Face : IInboundData {
    int32_t index = 0;
    std::string faceGuid;
    int32_t imageSize = 0;
    std::string modelVersion;  // "ModelVersion" with a capital M
    Ext ext;

    const char* name() const override { return "face"; }
    VS_JSON_RECORD(Face,
                   VS_FIELD("index", index),
                   VS_FIELD("faceGuid", faceGuid),
                   VS_FIELD("imageSize", imageSize),
                   VS_FIELD("ModelVersion", modelVersion),
                   VS_FIELD("ext", ext))
};

struct Iris : IInboundData {
    int32_t index = 0;
    std::string irisGuid;
    int32_t imageSize = 0;
    int32_t dataType = 0;
    Ext ext;

    const char* name() const override { return "iris"; }
    VS_JSON_RECORD(Iris,
                   VS_FIELD("index", index),
                   VS_FIELD("irisGuid", irisGuid),
                   VS_FIELD("imageSize", imageSize),
                   VS_FIELD("dataType", dataType),
                   VS_FIELD("ext", ext))
};

// ---- lookups and the person that comes back ----

struct PersonnelList : IInboundData {
    std::vector<std::string> guidList;  // person GUIDs

    const char* name() const override { return "personnelList"; }
    VS_JSON_RECORD(PersonnelList, VS_FIELD("guidList", guidList))
};

struct QueryPerson : IInboundData {
    std::string queryType;  // comma-separated parts asked for: "basic", "basic,orgInfo"
    std::string sn;
    std::string bindDeviceGuid;
    std::string personName;
    bool sensitive = false;
    PersonnelList personnelList;

    const char* name() const override { return "queryPerson"; }
    VS_JSON_RECORD(QueryPerson,
                   VS_FIELD("queryType", queryType),
                   VS_FIELD("sn", sn),
                   VS_FIELD("bindDeviceGuid", bindDeviceGuid),
                   VS_FIELD("name", personName),
                   VS_FIELD("sensitive", sensitive),
                   VS_FIELD("personnelList", personnelList))
};

// A person lookup by card number.
struct CardQueryCondition : IInboundData {
    bool personnelInfo = false;  // true asks for the person's data with the card
    std::string queryType;
    std::string cardNo;

    const char* name() const override { return "cardQueryCondition"; }
    VS_JSON_RECORD(CardQueryCondition,
                   VS_FIELD("personnelInfo", personnelInfo),
                   VS_FIELD("queryType", queryType),
                   VS_FIELD("cardNo", cardNo))
};

struct CardInfowithPguid : IReturnData {
    std::string personnelGUID;  // the card holder
    Card card;                  // lower-case "card" on the wire

    VS_JSON_RECORD(CardInfowithPguid,
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("card", card))
};

struct PersonnelOrgInfo : IReturnData {
    std::string path;  // the organisation path

    VS_JSON_RECORD(PersonnelOrgInfo, VS_FIELD("path", path))
};

struct CardBinding : IReturnData {
    std::string cardNo;
    std::vector<int32_t> fingerprintIndexList;  // fingerprints bound to the card
    std::vector<int32_t> faceIndexList;         // faces bound to the card

    VS_JSON_RECORD(CardBinding,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("fingerprintIndexList", fingerprintIndexList),
                   VS_FIELD("faceIndexList", faceIndexList))
};

// One person with all its parts.
struct PersonnelResp : IReturnData {
    Basic basic;
    Accesscontrol accesscontrol;
    Resident resident;
    std::vector<Card> cardList;
    std::vector<Fingerprint> fingerprintList;
    std::vector<Face> faceList;
    std::vector<Iris> irisList;
    Addition addition;
    std::vector<PrivateData> privateDataList;
    PersonnelOrgInfo personnelOrgInfo;
    std::vector<CardBinding> cardBindingList;
    Ext ext;

    VS_JSON_RECORD(PersonnelResp,
                   VS_FIELD("basic", basic),
                   VS_FIELD("accesscontrol", accesscontrol),
                   VS_FIELD("resident", resident),
                   VS_FIELD("cardList", cardList),
                   VS_FIELD("fingerprintList", fingerprintList),
                   VS_FIELD("faceList", faceList),
                   VS_FIELD("irisList", irisList),
                   VS_FIELD("addition", addition),
                   VS_FIELD("privateDataList", privateDataList),
                   VS_FIELD("personnelOrgInfo", personnelOrgInfo),
                   VS_FIELD("cardBindingList", cardBindingList),
                   VS_FIELD("ext", ext))
};

// The answer of a lookup by card: the card with its holder and the holder's data.
struct CardInfowithPguidData : IReturnData {
    CardInfowithPguid cardInfowithPguid;
    PersonnelResp personnelResp;

    VS_JSON_RECORD(CardInfowithPguidData,
                   VS_FIELD("cardInfowithPguid", cardInfowithPguid),
                   VS_FIELD("personnelResp", personnelResp))
};

}  // namespace personnelcommon
}  // namespace protocol
