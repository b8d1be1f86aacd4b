#pragma once
// Payloads of the framework's notifications about the personnel data: the organisation tree,
// persons and the parts of a person, credentials (cards, fingerprints, faces, irises and card
// bindings), bulk work (imports from CSV files, batch deletion and import) and the aggregate
// "personnelDataChanged"; name() is the notification type. Neither program reads their members.
// The person parts (Card, Fingerprint, Face, Iris, Addition, Accesscontrol, Resident,
// PrivateData) are the person records of PersonRecords.h. A member for a "name" key has a longer
// identifier: name() is the notification type.

#include "JSONStruct/NotificationCommon.h"
#include "JSONStruct/PersonRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {
namespace personnelcommon {

// ---- the organisation tree and persons ----

struct OrganizationContent : IWebsocketData {
    std::string guid;
    std::string orgParentGUID;
    std::string orgName;  // "name"
    int32_t orgLevel = 0;
    int32_t orgIndex = 0;  // the organisation's place among its siblings

    VS_JSON_RECORD(OrganizationContent,
                   VS_FIELD("guid", guid),
                   VS_FIELD("orgParentGUID", orgParentGUID),
                   VS_FIELD("name", orgName),
                   VS_FIELD("orgLevel", orgLevel),
                   VS_FIELD("orgIndex", orgIndex))
};

struct OrganizationAddedNotifyData : IWebsocketData {
    std::vector<OrganizationContent> organizationContentList;

    VS_NOTIFY_TYPE("organizationAdded")
    VS_JSON_RECORD(OrganizationAddedNotifyData,
                   VS_FIELD("organizationContentList", organizationContentList))
};

struct OrganizationModifiedNotifyData : IWebsocketData {
    OrganizationContent organizationContent;

    VS_NOTIFY_TYPE("organizationModified")
    VS_JSON_RECORD(OrganizationModifiedNotifyData,
                   VS_FIELD("organizationContent", organizationContent))
};

struct OrganizationRemovedNotifyData : IWebsocketData {
    std::vector<std::string> guidList;

    VS_NOTIFY_TYPE("organizationRemoved")
    VS_JSON_RECORD(OrganizationRemovedNotifyData, VS_FIELD("guidList", guidList))
};

struct PersonnelContent : IWebsocketData {
    std::string guid;
    std::string orgGUID;
    std::string personName;  // "name"
    std::string sn;
    std::string effectiveTime;
    std::string expireTime;

    VS_JSON_RECORD(PersonnelContent,
                   VS_FIELD("guid", guid),
                   VS_FIELD("orgGUID", orgGUID),
                   VS_FIELD("name", personName),
                   VS_FIELD("sn", sn),
                   VS_FIELD("effectiveTime", effectiveTime),
                   VS_FIELD("expireTime", expireTime))
};

struct PersonnelAddedNotifyData : IWebsocketData {
    PersonnelContent personnelContent;

    VS_NOTIFY_TYPE("personnelAdded")
    VS_JSON_RECORD(PersonnelAddedNotifyData, VS_FIELD("personnelContent", personnelContent))
};

struct PersonnelRemovedNotifyData : IWebsocketData {
    std::string guid;
    std::string orgGUID;

    VS_NOTIFY_TYPE("personnelRemoved")
    VS_JSON_RECORD(PersonnelRemovedNotifyData, VS_FIELD("guid", guid), VS_FIELD("orgGUID", orgGUID))
};

struct PersonnelNameModifiedNotifyData : IWebsocketData {
    std::string guid;
    std::string personName;  // "name"

    VS_NOTIFY_TYPE("personnelNameModified")
    VS_JSON_RECORD(PersonnelNameModifiedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", personName))
};

struct PersonnelGenderModifiedNotifyData : IWebsocketData {
    std::string guid;
    int32_t gender = 0;

    VS_NOTIFY_TYPE("personnelGenderModified")
    VS_JSON_RECORD(PersonnelGenderModifiedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("gender", gender))
};

struct PersonnelSnModifiedNotifyData : IWebsocketData {
    std::string guid;
    std::string sn;

    VS_NOTIFY_TYPE("personnelSnModified")
    VS_JSON_RECORD(PersonnelSnModifiedNotifyData, VS_FIELD("guid", guid), VS_FIELD("sn", sn))
};

struct PersonnelValidityModifiedNotifyData : IWebsocketData {
    std::string guid;
    std::string effectiveTime;
    std::string expireTime;

    VS_NOTIFY_TYPE("personnelValidityModified")
    VS_JSON_RECORD(PersonnelValidityModifiedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("effectiveTime", effectiveTime),
                   VS_FIELD("expireTime", expireTime))
};

// A person moved, and the organisation it was in before ("oldOrguid", one capital only).
struct PersonSimple : IWebsocketData {
    std::string pGuid;
    std::string oldOrguid;

    VS_JSON_RECORD(PersonSimple, VS_FIELD("pGuid", pGuid), VS_FIELD("oldOrguid", oldOrguid))
};

// Persons moved under a new parent organisation.
struct ParentModifiedNotifyData : IWebsocketData {
    std::vector<PersonSimple> personSimple;
    std::string newParentGuid;

    VS_NOTIFY_TYPE("parentModified")
    VS_JSON_RECORD(ParentModifiedNotifyData,
                   VS_FIELD("personSimple", personSimple),
                   VS_FIELD("newParentGuid", newParentGuid))
};

struct AdditionModifiedNotifyData : IWebsocketData {
    std::string guid;
    Addition addition;

    VS_NOTIFY_TYPE("AdditionModified")
    VS_JSON_RECORD(AdditionModifiedNotifyData, VS_FIELD("guid", guid), VS_FIELD("addition", addition))
};

// The access-control part's key is "accesscontrol", all in lower case.
struct AccessControlModifiedNotifyData : IWebsocketData {
    std::string guid;
    Accesscontrol accesscontrol;
    bool changeSuperuser = false;

    VS_NOTIFY_TYPE("accessControlModified")
    VS_JSON_RECORD(AccessControlModifiedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("accesscontrol", accesscontrol),
                   VS_FIELD("changeSuperuser", changeSuperuser))
};

struct ResidentModifiedNotifyData : IWebsocketData {
    std::string guid;
    Resident resident;

    VS_NOTIFY_TYPE("residentModified")
    VS_JSON_RECORD(ResidentModifiedNotifyData, VS_FIELD("guid", guid), VS_FIELD("resident", resident))
};

// One person's private data.
struct PersonPrivateData : IWebsocketData {
    std::string guid;
    std::vector<PrivateData> privateDataList;

    VS_JSON_RECORD(PersonPrivateData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("privateDataList", privateDataList))
};

// The list key begins with a capital P.
struct PrivateDataModifiedNotifyData : IWebsocketData {
    std::vector<PersonPrivateData> PersonPrivateDataList;

    VS_NOTIFY_TYPE("privateDataModified")
    VS_JSON_RECORD(PrivateDataModifiedNotifyData,
                   VS_FIELD("PersonPrivateDataList", PersonPrivateDataList))
};

// ---- credentials; "organizationGUID" is the person's organisation, "personnelGUID" the person ----

// Cards added or regained.
struct CardListFields : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    std::vector<Card> cardList;

    VS_JSON_RECORD(CardListFields,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("cardList", cardList))
};

struct CardAddedNotifyData : CardListFields {
    using CardListFields::CardListFields;
    VS_NOTIFY_TYPE("cardAdded")
};

struct CardRegainNotifyData : CardListFields {
    using CardListFields::CardListFields;
    VS_NOTIFY_TYPE("cardRegain")
};

// Card numbers removed or reported lost.
struct CardNoListFields : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    std::vector<std::string> cardNoList;

    VS_JSON_RECORD(CardNoListFields,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("cardNoList", cardNoList))
};

struct CardRemovedNotifyData : CardNoListFields {
    using CardNoListFields::CardNoListFields;
    VS_NOTIFY_TYPE("cardRemoved")
};

struct CardLossNotifyData : CardNoListFields {
    using CardNoListFields::CardNoListFields;
    VS_NOTIFY_TYPE("cardLoss")
};

struct CardModifiedNotifyData : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    Card card;

    VS_NOTIFY_TYPE("cardModified")
    VS_JSON_RECORD(CardModifiedNotifyData,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("card", card))
};

// Indexes of the fingerprints or irises removed.
struct IndexListFields : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    std::vector<int32_t> indexList;

    VS_JSON_RECORD(IndexListFields,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("indexList", indexList))
};

struct FingerAddedNotifyData : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    std::vector<Fingerprint> fingerprintList;

    VS_NOTIFY_TYPE("fingerAdded")
    VS_JSON_RECORD(FingerAddedNotifyData,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("fingerprintList", fingerprintList))
};

struct FingerModifiedNotifyData : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    Fingerprint fingerprint;

    VS_NOTIFY_TYPE("fingerModified")
    VS_JSON_RECORD(FingerModifiedNotifyData,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("fingerprint", fingerprint))
};

struct FingerRemovedNotifyData : IndexListFields {
    using IndexListFields::IndexListFields;
    VS_NOTIFY_TYPE("fingerRemoved")
};

// Faces added or removed; a removed face comes as a whole face record.
struct FaceListFields : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    std::vector<Face> faceList;

    VS_JSON_RECORD(FaceListFields,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("faceList", faceList))
};

struct FaceAddedNotifyData : FaceListFields {
    using FaceListFields::FaceListFields;
    VS_NOTIFY_TYPE("faceAdded")
};

struct FaceModifiedNotifyData : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    Face face;

    VS_NOTIFY_TYPE("faceModified")
    VS_JSON_RECORD(FaceModifiedNotifyData,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("face", face))
};

struct FaceRemovedNotifyData : FaceListFields {
    using FaceListFields::FaceListFields;
    VS_NOTIFY_TYPE("faceRemoved")
};

struct IrisAddedNotifyData : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    std::vector<Iris> irisList;

    VS_NOTIFY_TYPE("irisAdded")
    VS_JSON_RECORD(IrisAddedNotifyData,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("irisList", irisList))
};

struct IrisModifiedNotifyData : IWebsocketData {
    std::string organizationGUID;
    std::string personnelGUID;
    Iris iris;

    VS_NOTIFY_TYPE("irisModified")
    VS_JSON_RECORD(IrisModifiedNotifyData,
                   VS_FIELD("organizationGUID", organizationGUID),
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("iris", iris))
};

struct IrisRemovedNotifyData : IndexListFields {
    using IndexListFields::IndexListFields;
    VS_NOTIFY_TYPE("irisRemoved")
};

// A card and the fingerprints and faces (by index) bound to it.
struct CardBindingFields : IWebsocketData {
    std::string cardNo;
    std::vector<int32_t> fingerprintIndexList;
    std::vector<int32_t> faceIndexList;

    VS_JSON_RECORD(CardBindingFields,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("fingerprintIndexList", fingerprintIndexList),
                   VS_FIELD("faceIndexList", faceIndexList))
};

struct PreviousCardBinding : CardBindingFields {
    using CardBindingFields::CardBindingFields;
};

struct CurrentCardBinding : CardBindingFields {
    using CardBindingFields::CardBindingFields;
};

// A person's card bindings before and after a change.
struct CardBindingChangedNotifyData : IWebsocketData {
    std::string personnelGUID;
    bool clearCapture = false;
    std::vector<PreviousCardBinding> previousCardBindingList;
    std::vector<CurrentCardBinding> currentCardBindingList;

    VS_NOTIFY_TYPE("cardBindingChanged")
    VS_JSON_RECORD(CardBindingChangedNotifyData,
                   VS_FIELD("personnelGUID", personnelGUID),
                   VS_FIELD("clearCapture", clearCapture),
                   VS_FIELD("previousCardBindingList", previousCardBindingList),
                   VS_FIELD("currentCardBindingList", currentCardBindingList))
};

// ---- modified credentials inside "personnelDataChanged" ----

// Cards modified, lost and regained. The card list is recorded in presentKeys as "CardList",
// though read and written as "cardList".
struct CardModifyExtend : IWebsocketData {
    std::vector<Card> cardList;
    CardLossNotifyData cardLossed;
    CardRegainNotifyData cardRegained;

    VS_JSON_RECORD(CardModifyExtend,
                   VS_FIELD("cardList", cardList).readAs("CardList"),
                   VS_FIELD("cardLossed", cardLossed),
                   VS_FIELD("cardRegained", cardRegained))
};

struct FingerModifyExtend : IWebsocketData {
    std::vector<Fingerprint> fingerList;

    VS_JSON_RECORD(FingerModifyExtend, VS_FIELD("fingerList", fingerList))
};

struct FaceModifyExtend : IWebsocketData {
    std::vector<Face> faceList;

    VS_JSON_RECORD(FaceModifyExtend, VS_FIELD("faceList", faceList))
};

struct IrisModifyExtend : IWebsocketData {
    std::vector<Iris> irisList;

    VS_JSON_RECORD(IrisModifyExtend, VS_FIELD("irisList", irisList))
};

// ---- bulk work ----

// An import from a CSV file is about to process this many rows.
struct BeginImportCSVNotifyData : IWebsocketData {
    int32_t rows = 0;

    VS_NOTIFY_TYPE("BeginImportCSV")
    VS_JSON_RECORD(BeginImportCSVNotifyData, VS_FIELD("rows", rows))
};

// An import from a CSV file has ended: the rows imported and the rows refused.
struct EndImportCSVNotifyData : IWebsocketData {
    int32_t successRows = 0;
    int32_t failedRows = 0;

    VS_NOTIFY_TYPE("EndImportCSV")
    VS_JSON_RECORD(EndImportCSVNotifyData,
                   VS_FIELD("successRows", successRows),
                   VS_FIELD("failedRows", failedRows))
};

// The flag is a number: true in the data reads as 1.
struct BatchDeleteNotifyData : IWebsocketData {
    int32_t batchDeleteFlag = 0;

    VS_NOTIFY_TYPE("batchDelete")
    VS_JSON_RECORD(BatchDeleteNotifyData, VS_FIELD("batchDeleteFlag", batchDeleteFlag))
};

// The flag is a number: true in the data reads as 1.
struct BatchImportNotifyData : IWebsocketData {
    int32_t batchImportFlag = 0;

    VS_NOTIFY_TYPE("batchImport")
    VS_JSON_RECORD(BatchImportNotifyData, VS_FIELD("batchImportFlag", batchImportFlag))
};

// The devices concerned by verification with a password alone.
struct PurePwdVerifyNoticeNotifyData : IWebsocketData {
    std::vector<std::string> deviceList;

    VS_NOTIFY_TYPE("purePwdVerifyNotice")
    VS_JSON_RECORD(PurePwdVerifyNoticeNotifyData, VS_FIELD("deviceList", deviceList))
};

// ---- every kind of change to one person ----

// "gender" is written last.
struct BasicInfoNotifyData : IWebsocketData {
    std::string personName;  // "name"
    std::string sn;
    int32_t gender = 0;
    std::string effectiveTime;
    std::string expireTime;

    VS_JSON_RECORD(BasicInfoNotifyData,
                   VS_FIELD("name", personName),
                   VS_FIELD("sn", sn),
                   VS_FIELD("effectiveTime", effectiveTime),
                   VS_FIELD("expireTime", expireTime),
                   VS_FIELD("gender", gender))
};

// Each part that the data leaves out keeps its defaults and is written in full. The keys differ
// from the types of the notifications whose payloads they hold: "fingerprintAdded" and
// "fingerprintModified" but "fingerRemoved", "PersonPrivateData" for "privateDataModified",
// "accessControlNotify" and "cardBindingNotify". The four modified parts hold lists.
struct PersonnelDataChangedNotifyData : IWebsocketData {
    int32_t notifyType = 0;
    std::string guid;
    std::string orgGUID;
    BasicInfoNotifyData basicInfo;
    CardAddedNotifyData cardAdded;
    CardModifyExtend cardModified;
    CardRemovedNotifyData cardRemoved;
    FingerAddedNotifyData fingerprintAdded;
    FingerModifyExtend fingerprintModified;
    FingerRemovedNotifyData fingerRemoved;
    FaceAddedNotifyData faceAdded;
    FaceModifyExtend faceModified;
    FaceRemovedNotifyData faceRemoved;
    IrisAddedNotifyData irisAdded;
    IrisModifyExtend irisModified;
    IrisRemovedNotifyData irisRemoved;
    PrivateDataModifiedNotifyData personPrivateData;  // "PersonPrivateData"
    Addition addition;
    Resident resident;
    AccessControlModifiedNotifyData accessControlNotify;
    CardBindingChangedNotifyData cardBindingNotify;

    VS_NOTIFY_TYPE("personnelDataChanged")
    VS_JSON_RECORD(PersonnelDataChangedNotifyData,
                   VS_FIELD("notifyType", notifyType),
                   VS_FIELD("guid", guid),
                   VS_FIELD("orgGUID", orgGUID),
                   VS_FIELD("basicInfo", basicInfo),
                   VS_FIELD("cardAdded", cardAdded),
                   VS_FIELD("cardModified", cardModified),
                   VS_FIELD("cardRemoved", cardRemoved),
                   VS_FIELD("fingerprintAdded", fingerprintAdded),
                   VS_FIELD("fingerprintModified", fingerprintModified),
                   VS_FIELD("fingerRemoved", fingerRemoved),
                   VS_FIELD("faceAdded", faceAdded),
                   VS_FIELD("faceModified", faceModified),
                   VS_FIELD("faceRemoved", faceRemoved),
                   VS_FIELD("irisAdded", irisAdded),
                   VS_FIELD("irisModified", irisModified),
                   VS_FIELD("irisRemoved", irisRemoved),
                   VS_FIELD("PersonPrivateData", personPrivateData),
                   VS_FIELD("addition", addition),
                   VS_FIELD("resident", resident),
                   VS_FIELD("accessControlNotify", accessControlNotify),
                   VS_FIELD("cardBindingNotify", cardBindingNotify))
};

}  // namespace personnelcommon
}  // namespace protocol
