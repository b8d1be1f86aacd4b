// The organisation, person, credential and bulk-work notifications and the aggregate
// "personnelDataChanged" as golden texts: each row reads a text into a new record and compares
// what the record writes (unformatted), the keys it recorded and its name(), the type under which
// it is registered. Person parts the data leaves out are written in full with their defaults.
#include "JSONStruct/PersonnelNotifyRecords.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace {

using namespace protocol::personnelcommon;
using recordtest::Golden;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

#define DEFAULT_ACCESSCONTROL                                                                  \
    R"({"password":"","visitor":false,"visitTimes":0,"superUser":false,"closeDoorDelay":false,)" \
    R"("devOperatePremession":false,"blackList":false})"
#define DEFAULT_ADDITION \
    R"({"birthDate":"","address":"","credentials":0,"credentialsNo":"","post":"","hireDate":"","hireDuration":0})"
#define DEFAULT_RESIDENT R"({"roomNo":"","floorNo":"","bindDevType":0,"bindDevGUID":""})"
#define NO_ONE R"("organizationGUID":"","personnelGUID":"")"

const Golden kPersonnelGolden[] = {
    // ---- the organisation tree and persons ----
    {"organizationAdded without its list", readInto<OrganizationAddedNotifyData>, "organizationAdded",
     R"({"organizationContent":{"guid":"o1"}})", R"({"organizationContentList":[]})", {}},
    {"organizationAdded orgLevel as text reads 0", readInto<OrganizationAddedNotifyData>,
     "organizationAdded",
     R"({"OrganizationContentList":[{"guid":"o1","orgParentGuid":"o0","name":"Sales","orgLevel":"2",)"
     R"("orgIndex":3},5]})",
     R"({"organizationContentList":[{"guid":"o1","orgParentGUID":"o0","name":"Sales","orgLevel":0,)"
     R"("orgIndex":3},{"guid":"","orgParentGUID":"","name":"","orgLevel":0,"orgIndex":0}]})",
     {"organizationContentList"}},
    {"organizationModified", readInto<OrganizationModifiedNotifyData>, "organizationModified",
     R"({"organizationContent":{"guid":"o1","orgLevel":2}})",
     R"({"organizationContent":{"guid":"o1","orgParentGUID":"","name":"","orgLevel":2,"orgIndex":0}})",
     {"organizationContent"}},
    {"organizationRemoved", readInto<OrganizationRemovedNotifyData>, "organizationRemoved",
     R"({"guidList":["o1",2]})", R"({"guidList":["o1",""]})", {"guidList"}},
    {"personnelAdded default", readInto<PersonnelAddedNotifyData>, "personnelAdded", "{}",
     R"({"personnelContent":{"guid":"","orgGUID":"","name":"","sn":"","effectiveTime":"","expireTime":""}})",
     {}},
    {"personnelAdded", readInto<PersonnelAddedNotifyData>, "personnelAdded",
     R"({"personnelContent":{"GUID":"p1","orgGuid":"o1","name":"Bo","sn":"0042",)"
     R"("effectiveTime":"2024-01-01T00:00:00+08:00","expireTime":"2030-01-01T00:00:00+08:00"}})",
     R"({"personnelContent":{"guid":"p1","orgGUID":"o1","name":"Bo","sn":"0042",)"
     R"("effectiveTime":"2024-01-01T00:00:00+08:00","expireTime":"2030-01-01T00:00:00+08:00"}})",
     {"personnelContent"}},
    {"personnelRemoved", readInto<PersonnelRemovedNotifyData>, "personnelRemoved",
     R"({"guid":"p1","ORGGUID":"o1"})", R"({"guid":"p1","orgGUID":"o1"})", {"guid", "orgGUID"}},
    {"personnelNameModified", readInto<PersonnelNameModifiedNotifyData>, "personnelNameModified",
     R"({"guid":"p1","Name":"Bo"})", R"({"guid":"p1","name":"Bo"})", {"guid", "name"}},
    {"personnelGenderModified starts at 0", readInto<PersonnelGenderModifiedNotifyData>,
     "personnelGenderModified", R"({"guid":"p1","gender":"1"})", R"({"guid":"p1","gender":0})",
     {"guid", "gender"}},
    {"personnelSnModified", readInto<PersonnelSnModifiedNotifyData>, "personnelSnModified",
     R"({"SN":"0042"})", R"({"guid":"","sn":"0042"})", {"sn"}},
    {"personnelValidityModified", readInto<PersonnelValidityModifiedNotifyData>,
     "personnelValidityModified", R"({"guid":"p1","expireTime":"2030-01-01T00:00:00+08:00"})",
     R"({"guid":"p1","effectiveTime":"","expireTime":"2030-01-01T00:00:00+08:00"})", {"guid", "expireTime"}},
    {"parentModified empty list", readInto<ParentModifiedNotifyData>, "parentModified",
     R"({"personSimple":[],"newParentGuid":"o2"})", R"({"personSimple":[],"newParentGuid":"o2"})",
     {"personSimple", "newParentGuid"}},
    {"parentModified oldOrguid in any case but not oldOrgGUID", readInto<ParentModifiedNotifyData>,
     "parentModified",
     R"({"personSimple":[{"pGuid":"p1","OLDORGUID":"o1"},{"pguid":"p2","oldOrgGUID":"o1"}]})",
     R"({"personSimple":[{"pGuid":"p1","oldOrguid":"o1"},{"pGuid":"p2","oldOrguid":""}],"newParentGuid":""})",
     {"personSimple"}},
    {"AdditionModified", readInto<AdditionModifiedNotifyData>, "AdditionModified",
     R"({"guid":"p1","addition":{"post":"Clerk","hireDuration":3}})",
     R"({"guid":"p1","addition":{"birthDate":"","address":"","credentials":0,"credentialsNo":"",)"
     R"("post":"Clerk","hireDate":"","hireDuration":3}})",
     {"guid", "addition"}},
    {"accessControlModified partial access control", readInto<AccessControlModifiedNotifyData>,
     "accessControlModified", R"({"guid":"p1","AccessControl":{"superUser":true},"changeSuperuser":1})",
     R"({"guid":"p1","accesscontrol":{"password":"","visitor":false,"visitTimes":0,"superUser":true,)"
     R"("closeDoorDelay":false,"devOperatePremession":false,"blackList":false},"changeSuperuser":true})",
     {"guid", "accesscontrol", "changeSuperuser"}},
    {"accessControlModified changeSuperuser true", readInto<AccessControlModifiedNotifyData>,
     "accessControlModified", R"({"changeSuperuser":true})",
     R"({"guid":"","accesscontrol":)" DEFAULT_ACCESSCONTROL R"(,"changeSuperuser":true})", {"changeSuperuser"}},
    {"accessControlModified changeSuperuser 2 is false", readInto<AccessControlModifiedNotifyData>,
     "accessControlModified", R"({"changeSuperuser":2})",
     R"({"guid":"","accesscontrol":)" DEFAULT_ACCESSCONTROL R"(,"changeSuperuser":false})", {"changeSuperuser"}},
    {"accessControlModified changeSuperuser as text is false", readInto<AccessControlModifiedNotifyData>,
     "accessControlModified", R"({"changeSuperuser":"true"})",
     R"({"guid":"","accesscontrol":)" DEFAULT_ACCESSCONTROL R"(,"changeSuperuser":false})", {"changeSuperuser"}},
    {"residentModified", readInto<ResidentModifiedNotifyData>, "residentModified",
     R"({"guid":"p1","resident":{"roomNo":"101"}})",
     R"({"guid":"p1","resident":{"roomNo":"101","floorNo":"","bindDevType":0,"bindDevGUID":""}})",
     {"guid", "resident"}},
    {"privateDataModified list key with a lower-case p", readInto<PrivateDataModifiedNotifyData>,
     "privateDataModified",
     R"({"personPrivateDataList":[{"guid":"p1","privateDataList":[{"privateGUID":"x","content":"c"}]},{}]})",
     R"({"PersonPrivateDataList":[{"guid":"p1","privateDataList":[{"privateGUID":"x","content":"c"}]},)"
     R"({"guid":"","privateDataList":[]}]})",
     {"PersonPrivateDataList"}},

    // ---- credentials ----
    {"cardAdded", readInto<CardAddedNotifyData>, "cardAdded",
     R"({"organizationGuid":"o1","personnelGuid":"p1","cardList":[{"no":"1001","type":1}]})",
     R"({"organizationGUID":"o1","personnelGUID":"p1","cardList":[{"no":"1001","type":1,"lostStatus":false,)"
     R"("virtualCard":false,"bindCard":false,"smartCard":false,"ext":{"deviceSN":""}}]})",
     {"organizationGUID", "personnelGUID", "cardList"}},
    {"cardRegain reads as cardAdded", readInto<CardRegainNotifyData>, "cardRegain",
     R"({"cardList":[{"no":"1001","lostStatus":0}]})",
     R"({)" NO_ONE R"(,"cardList":[{"no":"1001","type":0,"lostStatus":false,)"
     R"("virtualCard":false,"bindCard":false,"smartCard":false,"ext":{"deviceSN":""}}]})",
     {"cardList"}},
    {"cardModified", readInto<CardModifiedNotifyData>, "cardModified",
     R"({"personnelGUID":"p1","card":{"no":"1001","smartCard":true},"cardList":[{"no":"9"}]})",
     R"({"organizationGUID":"","personnelGUID":"p1","card":{"no":"1001","type":0,"lostStatus":false,)"
     R"("virtualCard":false,"bindCard":false,"smartCard":true,"ext":{"deviceSN":""}}})",
     {"personnelGUID", "card"}},
    {"cardRemoved card numbers as texts", readInto<CardRemovedNotifyData>, "cardRemoved",
     R"({"organizationGUID":"o1","personnelGUID":"p1","cardNoList":["1001",7]})",
     R"({"organizationGUID":"o1","personnelGUID":"p1","cardNoList":["1001",""]})",
     {"organizationGUID", "personnelGUID", "cardNoList"}},
    {"cardLoss writes what cardRemoved writes", readInto<CardLossNotifyData>, "cardLoss",
     R"({"organizationGUID":"o1","personnelGUID":"p1","cardNoList":["1001",7]})",
     R"({"organizationGUID":"o1","personnelGUID":"p1","cardNoList":["1001",""]})",
     {"organizationGUID", "personnelGUID", "cardNoList"}},
    {"fingerAdded", readInto<FingerAddedNotifyData>, "fingerAdded",
     R"({"fingerprintList":[{"index":2,"nickname":"thumb"}],"fingerList":[{"index":3}]})",
     R"({)" NO_ONE R"(,"fingerprintList":[{"index":2,"nickname":"thumb","fingerGuid":"","quality":0,)"
     R"("type":0,"ext":{"deviceSN":""}}]})",
     {"fingerprintList"}},
    {"fingerModified", readInto<FingerModifiedNotifyData>, "fingerModified",
     R"({"fingerprint":{"index":2,"quality":80}})",
     R"({)" NO_ONE R"(,"fingerprint":{"index":2,"nickname":"","fingerGuid":"","quality":80,"type":0,)"
     R"("ext":{"deviceSN":""}}})",
     {"fingerprint"}},
    {"fingerRemoved indexes as numbers", readInto<FingerRemovedNotifyData>, "fingerRemoved",
     R"({"indexList":[1,"2"]})", R"({)" NO_ONE R"(,"indexList":[1,0]})", {"indexList"}},
    {"faceAdded", readInto<FaceAddedNotifyData>, "faceAdded", R"({"faceList":[{"index":1,"modelVersion":"v2"}]})",
     R"({)" NO_ONE R"(,"faceList":[{"index":1,"faceGuid":"","imageSize":0,"ModelVersion":"v2",)"
     R"("ext":{"deviceSN":""}}]})",
     {"faceList"}},
    {"faceModified", readInto<FaceModifiedNotifyData>, "faceModified", R"({"face":{"faceGuid":"f1"}})",
     R"({)" NO_ONE R"(,"face":{"index":0,"faceGuid":"f1","imageSize":0,"ModelVersion":"",)"
     R"("ext":{"deviceSN":""}}})",
     {"face"}},
    {"faceRemoved reads whole faces, no indexes", readInto<FaceRemovedNotifyData>, "faceRemoved",
     R"({"indexList":[1,2],"faceList":[{"index":3}]})",
     R"({)" NO_ONE R"(,"faceList":[{"index":3,"faceGuid":"","imageSize":0,"ModelVersion":"",)"
     R"("ext":{"deviceSN":""}}]})",
     {"faceList"}},
    {"irisAdded", readInto<IrisAddedNotifyData>, "irisAdded", R"({"irisList":[{"index":1,"dataType":2}]})",
     R"({)" NO_ONE R"(,"irisList":[{"index":1,"irisGuid":"","imageSize":0,"dataType":2,"ext":{"deviceSN":""}}]})",
     {"irisList"}},
    {"irisModified", readInto<IrisModifiedNotifyData>, "irisModified", R"({"IRIS":{"irisGuid":"i1"}})",
     R"({)" NO_ONE R"(,"iris":{"index":0,"irisGuid":"i1","imageSize":0,"dataType":0,"ext":{"deviceSN":""}}})",
     {"iris"}},
    {"irisRemoved", readInto<IrisRemovedNotifyData>, "irisRemoved", R"({"personnelGUID":"p1","indexList":[4]})",
     R"({"organizationGUID":"","personnelGUID":"p1","indexList":[4]})", {"personnelGUID", "indexList"}},
    {"cardBindingChanged clearCapture 1", readInto<CardBindingChangedNotifyData>, "cardBindingChanged",
     R"({"personnelGUID":"p1","clearCapture":1,"previousCardBindingList":[{"cardNo":"1","fingerprintIndexList":[1]}],)"
     R"("currentCardBindingList":[{"cardNo":"2","faceIndexList":[1,"2"]}]})",
     R"({"personnelGUID":"p1","clearCapture":true,)"
     R"("previousCardBindingList":[{"cardNo":"1","fingerprintIndexList":[1],"faceIndexList":[]}],)"
     R"("currentCardBindingList":[{"cardNo":"2","fingerprintIndexList":[],"faceIndexList":[1,0]}]})",
     {"personnelGUID", "clearCapture", "previousCardBindingList", "currentCardBindingList"}},
    {"cardBindingChanged clearCapture as text is false", readInto<CardBindingChangedNotifyData>,
     "cardBindingChanged", R"({"clearCapture":"1"})",
     R"({"personnelGUID":"","clearCapture":false,"previousCardBindingList":[],"currentCardBindingList":[]})",
     {"clearCapture"}},
    {"CardModifyExtend records CardList", readInto<CardModifyExtend>, nullptr,
     R"({"cardList":[{"no":"1"}],"cardLossed":{"personnelGUID":"p1","cardNoList":["2"]}})",
     R"({"cardList":[{"no":"1","type":0,"lostStatus":false,"virtualCard":false,"bindCard":false,)"
     R"("smartCard":false,"ext":{"deviceSN":""}}],)"
     R"("cardLossed":{"organizationGUID":"","personnelGUID":"p1","cardNoList":["2"]},)"
     R"("cardRegained":{)" NO_ONE R"(,"cardList":[]}})",
     {"CardList", "cardLossed"}},
    {"CardModifyExtend reads CardList", readInto<CardModifyExtend>, nullptr, R"({"CardList":[{"no":"1"}]})",
     R"({"cardList":[{"no":"1","type":0,"lostStatus":false,"virtualCard":false,"bindCard":false,)"
     R"("smartCard":false,"ext":{"deviceSN":""}}],)"
     R"("cardLossed":{)" NO_ONE R"(,"cardNoList":[]},"cardRegained":{)" NO_ONE R"(,"cardList":[]}})",
     {"CardList"}},
    {"FingerModifyExtend", readInto<FingerModifyExtend>, nullptr,
     R"({"fingerprintList":[{"index":1}],"fingerList":[{"index":2}]})",
     R"({"fingerList":[{"index":2,"nickname":"","fingerGuid":"","quality":0,"type":0,"ext":{"deviceSN":""}}]})",
     {"fingerList"}},

    // ---- bulk work ----
    {"BeginImportCSV", readInto<BeginImportCSVNotifyData>, "BeginImportCSV", R"({"ROWS":120})",
     R"({"rows":120})", {"rows"}},
    {"EndImportCSV with only successRows", readInto<EndImportCSVNotifyData>, "EndImportCSV",
     R"({"successRows":118})", R"({"successRows":118,"failedRows":0})", {"successRows"}},
    {"batchDelete flag true reads 1", readInto<BatchDeleteNotifyData>, "batchDelete",
     R"({"batchDeleteFlag":true})", R"({"batchDeleteFlag":1})", {"batchDeleteFlag"}},
    {"batchImport flag a number", readInto<BatchImportNotifyData>, "batchImport",
     R"({"batchImportFlag":2})", R"({"batchImportFlag":2})", {"batchImportFlag"}},
    {"purePwdVerifyNotice", readInto<PurePwdVerifyNoticeNotifyData>, "purePwdVerifyNotice",
     R"({"deviceList":["a",null,"b"]})", R"({"deviceList":["a","","b"]})", {"deviceList"}},
    {"BasicInfoNotifyData gender last", readInto<BasicInfoNotifyData>, nullptr,
     R"({"gender":1,"name":"Bo","expireTime":"e"})",
     R"({"name":"Bo","sn":"","effectiveTime":"","expireTime":"e","gender":1})", {"gender", "name", "expireTime"}},

    // ---- every kind of change to one person ----
    {"personnelDataChanged writes every part in full", readInto<PersonnelDataChangedNotifyData>,
     "personnelDataChanged", R"({"notifyType":2,"GUID":"p1"})",
     R"({"notifyType":2,"guid":"p1","orgGUID":"",)"
     R"("basicInfo":{"name":"","sn":"","effectiveTime":"","expireTime":"","gender":0},)"
     R"("cardAdded":{)" NO_ONE R"(,"cardList":[]},)"
     R"("cardModified":{"cardList":[],"cardLossed":{)" NO_ONE R"(,"cardNoList":[]},)"
     R"("cardRegained":{)" NO_ONE R"(,"cardList":[]}},)"
     R"("cardRemoved":{)" NO_ONE R"(,"cardNoList":[]},)"
     R"("fingerprintAdded":{)" NO_ONE R"(,"fingerprintList":[]},)"
     R"("fingerprintModified":{"fingerList":[]},)"
     R"("fingerRemoved":{)" NO_ONE R"(,"indexList":[]},)"
     R"("faceAdded":{)" NO_ONE R"(,"faceList":[]},)"
     R"("faceModified":{"faceList":[]},)"
     R"("faceRemoved":{)" NO_ONE R"(,"faceList":[]},)"
     R"("irisAdded":{)" NO_ONE R"(,"irisList":[]},)"
     R"("irisModified":{"irisList":[]},)"
     R"("irisRemoved":{)" NO_ONE R"(,"indexList":[]},)"
     R"("PersonPrivateData":{"PersonPrivateDataList":[]},)"
     R"("addition":)" DEFAULT_ADDITION R"(,"resident":)" DEFAULT_RESIDENT R"(,)"
     R"("accessControlNotify":{"guid":"","accesscontrol":)" DEFAULT_ACCESSCONTROL R"(,"changeSuperuser":false},)"
     R"("cardBindingNotify":{"personnelGUID":"","clearCapture":false,"previousCardBindingList":[],)"
     R"("currentCardBindingList":[]}})",
     {"notifyType", "guid"}},
};

class PersonnelNotifyRecords : public ::testing::TestWithParam<Golden> {};

TEST_P(PersonnelNotifyRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, PersonnelNotifyRecords, ::testing::ValuesIn(kPersonnelGolden),
                         recordtest::rowName<Golden>);

// A second Parse replaces the card list whole but keeps the GUIDs the new data lacks.
TEST(CardAdded, SecondParseEmptiesTheListAndKeepsTheGuids) {
    CardAddedNotifyData added(parseJson(
        R"({"organizationGUID":"o1","personnelGUID":"p1","cardList":[{"no":"1"},{"no":"2"}]})").get());
    ASSERT_EQ(added.cardList.size(), 2u);
    added.Parse(parseJson(R"({"personnelGUID":"p2"})").get());
    EXPECT_TRUE(added.cardList.empty());
    EXPECT_EQ(added.organizationGUID, "o1");
    EXPECT_EQ(added.personnelGUID, "p2");
}

// The aggregate reads each part under its own key and with the part's own layout: a part in the
// shape of another notification, or under that notification's type, stays at its defaults.
TEST(PersonnelDataChanged, PartsReadOnlyUnderTheirOwnKeysAndLayouts) {
    const PersonnelDataChangedNotifyData changed(parseJson(
        R"({"cardModified":{"card":{"no":"1"}},"fingerAdded":{"fingerprintList":[{"index":1}]},)"
        R"("faceAdded":{"personnelGUID":"p1","faceList":[{"index":2}]},)"
        R"("basicInfo":{"name":"Bo","gender":2},"accessControlNotify":{"changeSuperuser":true},)"
        R"("PersonPrivateData":{"PersonPrivateDataList":[{"guid":"p1"}]},)"
        R"("cardBindingNotify":{"currentCardBindingList":[{"cardNo":"1"}]}})").get());
    EXPECT_TRUE(changed.cardModified.cardList.empty());
    EXPECT_EQ(changed.cardModified.presentKeys, (std::unordered_set<std::string>{}));
    EXPECT_TRUE(changed.fingerprintAdded.fingerprintList.empty());
    ASSERT_EQ(changed.faceAdded.faceList.size(), 1u);
    EXPECT_EQ(changed.faceAdded.faceList[0].index, 2);
    EXPECT_EQ(changed.faceAdded.personnelGUID, "p1");
    EXPECT_EQ(changed.basicInfo.personName, "Bo");
    EXPECT_EQ(changed.basicInfo.gender, 2);
    EXPECT_TRUE(changed.accessControlNotify.changeSuperuser);
    ASSERT_EQ(changed.personPrivateData.PersonPrivateDataList.size(), 1u);
    EXPECT_EQ(changed.personPrivateData.PersonPrivateDataList[0].guid, "p1");
    ASSERT_EQ(changed.cardBindingNotify.currentCardBindingList.size(), 1u);
    EXPECT_EQ(changed.cardBindingNotify.currentCardBindingList[0].cardNo, "1");
    EXPECT_EQ(changed.presentKeys,
              (std::unordered_set<std::string>{"cardModified", "faceAdded", "basicInfo",
                                               "accessControlNotify", "PersonPrivateData",
                                               "cardBindingNotify"}));
}

}  // namespace
