// The person records: every record read from a text in other letter cases and partly wrong JSON
// types, written back unformatted and compared whole, with the keys it recorded.
#include "JSONStruct/PersonRecords.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace protocol::personnelcommon;
using recordtest::roundTrip;

#define DEFAULT_CARD \
    R"({"no":"","type":0,"lostStatus":false,"virtualCard":false,"bindCard":false,"smartCard":false,"ext":{"deviceSN":""}})"

const recordtest::ReadCase kPersonCases[] = {
    {"basic keeps gender 1 and leaves empty email phone remark out", &roundTrip<Basic>,
     R"({"GUID":"p1"})",
     R"({"guid":"p1","orgGUID":"","name":"","gender":1,"sn":"","effectiveTime":"","expireTime":""})",
     {"guid"}},
    {"basic gender as text reads 0", &roundTrip<Basic>, R"({"gender":"1"})",
     R"({"guid":"","orgGUID":"","name":"","gender":0,"sn":"","effectiveTime":"","expireTime":""})",
     {"gender"}},
    {"basic writes email phone remark when set", &roundTrip<Basic>,
     R"({"name":"Bo","Email":"bo@example.org","PHONE":"+1 555 0100","remark":"r",)"
     R"("orgguid":"o1","expireTime":"2030-01-01T00:00:00+08:00"})",
     R"({"guid":"","orgGUID":"o1","name":"Bo","gender":1,"sn":"","email":"bo@example.org",)"
     R"("phone":"+1 555 0100","effectiveTime":"","expireTime":"2030-01-01T00:00:00+08:00","remark":"r"})",
     {"name", "email", "phone", "remark", "orgGUID", "expireTime"}},
    {"access control password unchanged and door delay a flag", &roundTrip<Accesscontrol>,
     R"({"password":"p@ss \"w0rd\"","closeDoorDelay":5,"DEVOPERATEPREMESSION":true,"visitTimes":3})",
     R"({"password":"p@ss \"w0rd\"","visitor":false,"visitTimes":3,"superUser":false,)"
     R"("closeDoorDelay":false,"devOperatePremession":true,"blackList":false})",
     {"password", "closeDoorDelay", "devOperatePremession", "visitTimes"}},
    {"door delay true", &roundTrip<Accesscontrol>, R"({"closeDoorDelay":true})",
     R"({"password":"","visitor":false,"visitTimes":0,"superUser":false,)"
     R"("closeDoorDelay":true,"devOperatePremession":false,"blackList":false})",
     {"closeDoorDelay"}},
    {"addition address and credential number unchanged", &roundTrip<Addition>,
     R"({"address":"1 Main St","credentials":1,"CREDENTIALSNO":"ID-42","hireDuration":"2"})",
     R"({"birthDate":"","address":"1 Main St","credentials":1,"credentialsNo":"ID-42","post":"",)"
     R"("hireDate":"","hireDuration":0})",
     {"address", "credentials", "credentialsNo", "hireDuration"}},
    {"resident", &roundTrip<Resident>,
     R"({"roomNo":"101","floorNo":"1","bindDevType":3,"bindDevGuid":"d1"})",
     R"({"roomNo":"101","floorNo":"1","bindDevType":3,"bindDevGUID":"d1"})",
     {"roomNo", "floorNo", "bindDevType", "bindDevGUID"}},
    {"private data", &roundTrip<PrivateData>, R"({"privateGuid":"x","content":"c"})",
     R"({"privateGUID":"x","content":"c"})", {"privateGUID", "content"}},
    {"fingerprint", &roundTrip<Fingerprint>,
     R"({"index":2,"nickname":"thumb","fingerGuid":"f","quality":80,"type":1,"ext":{"deviceSN":"D1"}})",
     R"({"index":2,"nickname":"thumb","fingerGuid":"f","quality":80,"type":1,"ext":{"deviceSN":"D1"}})",
     {"index", "nickname", "fingerGuid", "quality", "type", "ext"}},
    {"face model version in lower case", &roundTrip<Face>,
     R"({"modelversion":"v2","index":1,"EXT":{"devicesn":"D1"}})",
     R"({"index":1,"faceGuid":"","imageSize":0,"ModelVersion":"v2","ext":{"deviceSN":"D1"}})",
     {"ModelVersion", "index", "ext"}},
    {"iris", &roundTrip<Iris>, R"({"index":1,"irisGuid":"i","imageSize":640,"dataType":2})",
     R"({"index":1,"irisGuid":"i","imageSize":640,"dataType":2,"ext":{"deviceSN":""}})",
     {"index", "irisGuid", "imageSize", "dataType"}},
    {"card of a card holder matched in capitals", &roundTrip<CardInfowithPguid>,
     R"({"personnelGUID":"p1","CARD":{"no":"123","lostStatus":true}})",
     R"({"personnelGUID":"p1","card":{"no":"123","type":0,"lostStatus":true,"virtualCard":false,)"
     R"("bindCard":false,"smartCard":false,"ext":{"deviceSN":""}}})",
     {"personnelGUID", "card"}},
    {"card binding indexes from texts read 0", &roundTrip<CardBinding>,
     R"({"cardNo":"1","faceIndexList":["1","2"],"fingerprintIndexList":[3]})",
     R"({"cardNo":"1","fingerprintIndexList":[3],"faceIndexList":[0,0]})",
     {"cardNo", "faceIndexList", "fingerprintIndexList"}},
    {"organisation path", &roundTrip<PersonnelOrgInfo>, R"({"PATH":"/Org/A"})",
     R"({"path":"/Org/A"})", {"path"}},
    {"person query by GUIDs", &roundTrip<QueryPerson>,
     R"({"queryType":"basic,orgInfo","personnelList":{"guidList":["p1","p2"]}})",
     R"({"queryType":"basic,orgInfo","sn":"","bindDeviceGuid":"","name":"","sensitive":false,)"
     R"("personnelList":{"guidList":["p1","p2"]}})",
     {"queryType", "personnelList"}},
    {"card lookup as sent", &roundTrip<CardQueryCondition>,
     R"({"personnelInfo":true,"queryType":"basic","cardNo":"123"})",
     R"({"personnelInfo":true,"queryType":"basic","cardNo":"123"})",
     {"personnelInfo", "queryType", "cardNo"}},
    {"empty lookup answer nests the whole person with every list", &roundTrip<CardInfowithPguidData>,
     "{}",
     R"({"cardInfowithPguid":{"personnelGUID":"","card":)" DEFAULT_CARD R"(},)"
     R"("personnelResp":{"basic":{"guid":"","orgGUID":"","name":"","gender":1,"sn":"",)"
     R"("effectiveTime":"","expireTime":""},)"
     R"("accesscontrol":{"password":"","visitor":false,"visitTimes":0,"superUser":false,)"
     R"("closeDoorDelay":false,"devOperatePremession":false,"blackList":false},)"
     R"("resident":{"roomNo":"","floorNo":"","bindDevType":0,"bindDevGUID":""},)"
     R"("cardList":[],"fingerprintList":[],"faceList":[],"irisList":[],)"
     R"("addition":{"birthDate":"","address":"","credentials":0,"credentialsNo":"","post":"",)"
     R"("hireDate":"","hireDuration":0},"privateDataList":[],"personnelOrgInfo":{"path":""},)"
     R"("cardBindingList":[],"ext":{"deviceSN":""}}})",
     {}},
    {"person with lists", &roundTrip<PersonnelResp>,
     R"({"cardList":[{"no":"1"},{"no":"2"}],"cardBindingList":[{"cardNo":"1"}],"ext":{"deviceSN":"D"},)"
     R"("basic":{"expireTime":"2030-01-01T00:00:00+08:00"}})",
     R"({"basic":{"guid":"","orgGUID":"","name":"","gender":1,"sn":"","effectiveTime":"",)"
     R"("expireTime":"2030-01-01T00:00:00+08:00"},)"
     R"("accesscontrol":{"password":"","visitor":false,"visitTimes":0,"superUser":false,)"
     R"("closeDoorDelay":false,"devOperatePremession":false,"blackList":false},)"
     R"("resident":{"roomNo":"","floorNo":"","bindDevType":0,"bindDevGUID":""},)"
     R"("cardList":[{"no":"1","type":0,"lostStatus":false,"virtualCard":false,"bindCard":false,)"
     R"("smartCard":false,"ext":{"deviceSN":""}},{"no":"2","type":0,"lostStatus":false,)"
     R"("virtualCard":false,"bindCard":false,"smartCard":false,"ext":{"deviceSN":""}}],)"
     R"("fingerprintList":[],"faceList":[],"irisList":[],)"
     R"("addition":{"birthDate":"","address":"","credentials":0,"credentialsNo":"","post":"",)"
     R"("hireDate":"","hireDuration":0},"privateDataList":[],"personnelOrgInfo":{"path":""},)"
     R"("cardBindingList":[{"cardNo":"1","fingerprintIndexList":[],"faceIndexList":[]}],"ext":{"deviceSN":"D"}})",
     {"cardList", "cardBindingList", "ext", "basic"}},
};

class PersonRecords : public ::testing::TestWithParam<recordtest::ReadCase> {};

TEST_P(PersonRecords, ReadsAndWrites) { recordtest::expectRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Records, PersonRecords, ::testing::ValuesIn(kPersonCases),
                         recordtest::rowName<recordtest::ReadCase>);

}  // namespace
