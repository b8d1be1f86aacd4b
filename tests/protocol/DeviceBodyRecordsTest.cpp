// Bodies written to access-control devices: persons, cards and faces and the bodies that delete
// them, as read from and written to JSON.
#include "JSONStruct/DeviceBodyRecords.h"
#include "JSONStruct/RootedJsonString.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace protocol;
using recordtest::Golden;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

// What a new CardConfigParam writes.
#define FRESH_CARD                                                                              \
    R"({"cardNo":"","cardValid":false,"cardType":0,"modifyParamType":0,"firstCard":false,)"     \
    R"("userType":0,"EffectiveTime":{"enable":false,"beginTime":"","endTime":"",)"              \
    R"("enableBeginTimeFlag":false,"enableEndTimeFlag":false,"timeDurationNO":0},)"             \
    R"("belongGroup":[],"password":"","doorRight":[],"cardRight":[],"maxSwipeTime":0,)"         \
    R"("SwipedTime":0,"roomNumber":0,"floorNumber":0,"employeeNo":0,"userName":"",)"            \
    R"("departmentNo":1,"shiftPlanNo":1,"shiftPlanType":2,"phoneNo":""})"

// What a new AccessUserAuth writes up to "checkUser", and after it.
#define USER_HEAD                                                                               \
    R"({"employeeNo":"","name":"","userType":"","closeDelayEnabled":false,)"                    \
    R"("Valid":{"enable":false,"beginTime":"","endTime":"","timeType":"local"},)"               \
    R"("belongGroup":"","password":"","doorRight":"","RightPlan":[],"maxOpenDoorTime":0,)"      \
    R"("openDoorTime":0,"roomNumber":0,"floorNumber":0,"doubleLockRight":false,)"               \
    R"("localUIRight":false,"userVerifyMode":"","checkUser":false)"
#define USER_TAIL R"(,"gender":""})"

class DeviceBodyGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(DeviceBodyGolden, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

const Golden kBodies[] = {
    {"fresh card of the card form", &readInto<CardConfigParam>, "cardInfo", "{}", FRESH_CARD, {}},
    {"fresh person writes no floor or call numbers", &readInto<AccessUserAuth>, "UserInfo", "{}",
     USER_HEAD USER_TAIL, {}},
    {"person with floor and call numbers", &readInto<AccessUserAuth>, "UserInfo",
     R"({"floorNumbers":[3,5],"callNumbers":["101","102"]})",
     USER_HEAD R"(,"floorNumbers":[3,5],"callNumbers":["101","102"])" USER_TAIL,
     {"floorNumbers", "callNumbers"}},
    {"person with rights and validity in other letter case", &readInto<AccessUserAuth>, "UserInfo",
     R"({"EMPLOYEENO":"1000000000","valid":{"Enable":true,"timeType":"utc"},)"
     R"("rightplan":[{"doorNo":2,"planTemplateNo":"1"},7],"doorRight":[1]})",
     R"({"employeeNo":"1000000000","name":"","userType":"","closeDelayEnabled":false,)"
     R"("Valid":{"enable":true,"beginTime":"","endTime":"","timeType":"utc"},)"
     R"("belongGroup":"","password":"","doorRight":"",)"
     R"("RightPlan":[{"doorNo":2,"planTemplateNo":"1"},{"doorNo":0,"planTemplateNo":""}],)"
     R"("maxOpenDoorTime":0,"openDoorTime":0,"roomNumber":0,"floorNumber":0,)"
     R"("doubleLockRight":false,"localUIRight":false,"userVerifyMode":"","checkUser":false)"
     USER_TAIL,
     {"employeeNo", "Valid", "RightPlan", "doorRight"}},
    {"flags given as 1 or 1.5 read true", &readInto<CardForPerson>, "CardInfo",
     R"({"checkCardNo":1,"checkEmployeeNo":1.5})",
     R"({"employeeNo":"","cardNo":"","cardType":"","leaderCard":"","checkCardNo":true,)"
     R"("checkEmployeeNo":true})",
     {"checkCardNo", "checkEmployeeNo"}},
    {"flags given as text or 2 read false", &readInto<CardForPerson>, "CardInfo",
     R"({"checkCardNo":"true","checkEmployeeNo":2})",
     R"({"employeeNo":"","cardNo":"","cardType":"","leaderCard":"","checkCardNo":false,)"
     R"("checkEmployeeNo":false})",
     {"checkCardNo", "checkEmployeeNo"}},
    {"card number to delete", &readInto<DelCardNo>, "CardNo", R"({"CARDNO":"77","personKey":"x"})",
     R"({"cardNo":"77"})", {"cardNo"}},
    {"fresh face bound to a card", &readInto<FaceConfigForCard>, "FaceConfig", "{}",
     R"({"cardNo":"","faceDataLength":0,"infraredfaceDataLength":0,"enableCardReader":[],)"
     R"("faceID":0,"faceType":0,"faceData":"","InfraredfaceData":""})",
     {}},
    {"face bound to a card, infrared keys in other case", &readInto<FaceConfigForCard>,
     "FaceConfig",
     R"({"enableCardReader":[1,2,"3"],"infraredfacedata":"aQ==","InfraredFaceDataLength":1})",
     R"({"cardNo":"","faceDataLength":0,"infraredfaceDataLength":1,"enableCardReader":[1,2,0],)"
     R"("faceID":0,"faceType":0,"faceData":"","InfraredfaceData":"aQ=="})",
     {"enableCardReader", "infraredfaceDataLength", "InfraredfaceData"}},
    {"fresh face delete", &readInto<FaceDelete>, "faceDelete", "{}",
     R"({"mode":0,"cardNoMode":{"cardNo":"","enableCardReader":[],"faceID":[]},)"
     R"("CardReaderMode":{"cardReaderNo":0,"clearAllCard":false,"cardNo":""}})",
     {}},
    {"face delete by card number", &readInto<FaceDelete>, "faceDelete",
     R"({"CardNoMode":{"cardNo":"9","enableCardReader":[1,2,3,4],"faceID":[1]},)"
     R"("cardReaderMode":{"clearAllCard":true}})",
     R"({"mode":0,"cardNoMode":{"cardNo":"9","enableCardReader":[1,2,3,4],"faceID":[1]},)"
     R"("CardReaderMode":{"cardReaderNo":0,"clearAllCard":true,"cardNo":""}})",
     {"cardNoMode", "CardReaderMode"}},
    {"face delete of the face library", &readInto<DelFaceForPer>, "DelFaceForPer",
     R"({"fpid":"1000000000","faceLibType":"blackFD"})",
     R"({"FPID":"1000000000","FaceLibType":"blackFD"})", {"FPID", "FaceLibType"}},
    {"door right of a person", &readInto<PersonRightPlan>, "RightPlan",
     R"({"doorNo":3.9,"planTemplateNo":1})", R"({"doorNo":3,"planTemplateNo":""})",
     {"doorNo", "planTemplateNo"}},
    {"door right of a card", &readInto<CardRight>, "cardRight", R"({"DOORNO":2})",
     R"({"doorNo":2,"planTemplateNo":""})", {"doorNo"}},
    {"validity of a person", &readInto<PersonEffectiveTime>, "Valid", "{}",
     R"({"enable":false,"beginTime":"","endTime":"","timeType":"local"})", {}},
    {"validity of a card", &readInto<EffectiveTime>, "EffectiveTime",
     R"({"timedurationno":5,"enableEndTimeFlag":true})",
     R"({"enable":false,"beginTime":"","endTime":"","enableBeginTimeFlag":false,)"
     R"("enableEndTimeFlag":true,"timeDurationNO":5})",
     {"timeDurationNO", "enableEndTimeFlag"}},
    {"faces to delete by card reader", &readInto<CardReaderMode>, "CardReaderMode",
     R"({"cardReaderNo":4})", R"({"cardReaderNo":4,"clearAllCard":false,"cardNo":""})",
     {"cardReaderNo"}},
    {"faces to delete by card number", &readInto<CardNoMode>, "cardNoMode", R"({"faceID":5})",
     R"({"cardNo":"","enableCardReader":[],"faceID":[]})", {"faceID"}},
};
INSTANTIATE_TEST_SUITE_P(Bodies, DeviceBodyGolden, ::testing::ValuesIn(kBodies),
                         recordtest::rowName<Golden>);

TEST(CardConfigParam, ParseEmptiesListsKeepsScalarsAndNeverTouchesThePersonKey) {
    auto first = parseJson(R"({"cardNo":"5","cardRight":[{"doorNo":1}],"doorRight":[1],)"
                           R"("belongGroup":[2],"personKey":"other"})");
    auto second = parseJson(R"({"cardValid":true})");
    CardConfigParam card;
    card.personKey = "7#1000000000";
    card.Parse(first.get());
    ASSERT_EQ(card.cardRight.size(), 1u);
    card.Parse(nullptr);
    EXPECT_EQ(card.cardRight.size(), 1u);
    card.Parse(second.get());
    EXPECT_TRUE(card.cardRight.empty());
    EXPECT_TRUE(card.doorRight.empty());
    EXPECT_TRUE(card.belongGroup.empty());
    EXPECT_EQ(card.cardNo, "5");
    EXPECT_TRUE(card.cardValid);
    EXPECT_EQ(card.personKey, "7#1000000000");
    EXPECT_EQ(printed(card).find("personKey"), std::string::npos);
}

TEST(DeviceBodyFilter, KeepingOnlyTheCardNumberDropsNestedRecordsToo) {
    DelCardNo del;
    del.cardNo = "9";
    del.personKey = "3#1000000000";
    del.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    del.items = {"cardNo"};
    EXPECT_EQ(printed(del), R"({"cardNo":"9"})");

    CardConfigParam card;
    card.cardNo = "9";
    card.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    card.items = {"cardNo"};
    EXPECT_EQ(printed(card), R"({"cardNo":"9"})");
}

TEST(DeviceBodyFilter, ParentFilterLeavesNestedKeysToTheNestedFilter) {
    FaceDelete del;
    del.items = {"CardReaderMode", "cardNo"};
    del.cardNoMode.items = {"faceID"};
    EXPECT_EQ(printed(del), R"({"mode":0,"cardNoMode":{"cardNo":"","enableCardReader":[]}})");
}

// The person body of an added visitor, rooted as it travels to the device.
TEST(AccessUserAuth, PersonBodyForAddTravelsUnderUserInfo) {
    AccessUserAuth user;
    user.employeeNo = "1000000000";
    user.userName = "Ann Lee";
    user.userType = "normal";
    user.valid.enable = true;
    user.valid.beginTime = "2024-05-01T00:00:00";
    user.valid.endTime = "2024-05-01T23:59:59";
    user.doorRight = "1,2";
    for (int32_t door : {1, 2}) {
        PersonRightPlan plan;
        plan.doorNo = door;
        plan.planTemplateNo = "1";
        user.rightPlan.push_back(plan);
    }
    const std::string text = ToRootedJsonString(user, user.name());
    EXPECT_NE(text.find("\n\t"), std::string::npos) << "formatted text expected";
    auto root = parseJson(text.c_str());
    char* unformatted = cJSON_PrintUnformatted(root.get());
    EXPECT_STREQ(unformatted,
                 R"({"UserInfo":{"employeeNo":"1000000000","name":"Ann Lee","userType":"normal",)"
                 R"("closeDelayEnabled":false,"Valid":{"enable":true,)"
                 R"("beginTime":"2024-05-01T00:00:00","endTime":"2024-05-01T23:59:59",)"
                 R"("timeType":"local"},"belongGroup":"","password":"","doorRight":"1,2",)"
                 R"("RightPlan":[{"doorNo":1,"planTemplateNo":"1"},)"
                 R"({"doorNo":2,"planTemplateNo":"1"}],"maxOpenDoorTime":0,"openDoorTime":0,)"
                 R"("roomNumber":0,"floorNumber":0,"doubleLockRight":false,"localUIRight":false,)"
                 R"("userVerifyMode":"","checkUser":false,"gender":""}})");
    cJSON_free(unformatted);
}

// AddFaceForPer's bare text, reprinted unformatted.
std::string addFaceText(const AddFaceForPer& face) {
    const std::string text = face.ToJsonString();
    auto root = parseJson(text.c_str());
    char* unformatted = cJSON_PrintUnformatted(root.get());
    std::string out(unformatted);
    cJSON_free(unformatted);
    return out;
}

TEST(AddFaceForPer, WritesOptionalKeysOnlyWhenSetAndFaceDataLast) {
    AddFaceForPer face;
    EXPECT_EQ(face.mode, SerializationIgnoreItemFeatures::IgnoreListed);
    EXPECT_TRUE(face.items.empty());
    face.faceLibType = "blackFD";
    face.FDID = "1";
    face.FPID = "1000000000";
    face.faceData = "/9j/";
    EXPECT_NE(face.ToJsonString().find("\n\t"), std::string::npos) << "formatted text expected";
    EXPECT_EQ(addFaceText(face),
              R"({"faceLibType":"blackFD","FDID":"1","FPID":"1000000000","faceData":"/9j/"})");

    face.modelData = "m";
    face.faceURL = "http://pic/1";
    EXPECT_EQ(addFaceText(face),
              R"({"faceURL":"http://pic/1","faceLibType":"blackFD","FDID":"1",)"
              R"("FPID":"1000000000","modelData":"m","faceData":"/9j/"})");

    face.items = {"faceURL", "FDID", "modelData"};
    EXPECT_EQ(addFaceText(face),
              R"({"faceLibType":"blackFD","FPID":"1000000000","faceData":"/9j/"})");
}

}  // namespace
