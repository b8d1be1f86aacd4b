// The log viewer's records: search condition and reply, log entries, users, display formats and
// local files.
#include "JSONStruct/LogRecords.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace protocol;
using recordtest::Golden;
using recordtest::NamedOutcome;
using recordtest::Outcome;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

// A user has a name although it is also reply data; it records keys on neither base.
NamedOutcome readUserInfo(const char* text) {
    recordtest::Json root = parseJson(text);
    const UserInfo record(root.get());
    const IInboundData& inbound = record;
    const IReturnData& reply = record;
    Outcome outcome{printed(inbound), {inbound.presentKeys.begin(), inbound.presentKeys.end()}};
    outcome.keys.insert(reply.presentKeys.begin(), reply.presentKeys.end());
    return {outcome, record.name()};
}

// What a fresh record of each kind writes.
#define EMPTY_LOG_DATA                                                                        \
    R"({"time":"","userName":"","mainType":"","logType":"","deviceName":"",)"                 \
    R"("deviceCategory":"","groupName":"","elementName":"","elementType":"","detailInfo":"",)" \
    R"("videoFileGUID":"","pictureFileGUID":""})"
#define EMPTY_FILTER_CONDITION                                                                \
    R"({"pageSize":0,"pageNo":0,"pageChangeOnly":false,"filterKeyWord":"","sortRole":"",)"    \
    R"("descending":false,"mainTypeList":[],"logTypeList":[],"operateBeginTime":"",)"         \
    R"("operateEndTime":"","userNameList":[],"deviceNameList":[],"deviceCategoryList":[],)"   \
    R"("groupNameList":[],"elementNameList":[],"elementTypeList":[],"detailList":[]})"
#define EMPTY_SUPPORTED                                                                       \
    R"({"mainTypeList":[],"logTypeList":[],"userNameList":[],"deviceNameList":[],)"           \
    R"("deviceCategoryList":[],"groupNameList":[],"elementNameList":[],"elementTypeList":[],)" \
    R"("detailList":[]})"
#define EMPTY_USER                                                                            \
    R"({"guid":"","type":0,"sname":"","soldPasswd":"","spasswd":"","validPermissionList":[],)" \
    R"("invalidPermissionList":[]})"

class LogRecordGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(LogRecordGolden, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

const Golden kLogRecords[] = {
    {"default filter condition writes all seventeen keys", &readInto<LogFilterCondition>,
     "logFilterCondition", "{}", EMPTY_FILTER_CONDITION, {}},
    {"search condition as the search window fills it", &readInto<LogCodition>, "logCodition",
     R"({"isQuery":true,"logQueryCondition":{"userGUIDList":["U1","U2"],)"
     R"("beginTime":"2024-01-01 00:00:00","endTime":"2024-01-31 23:59:59","logType":3},)"
     R"("logFilterCondition":{"pageSize":100,"pageNo":2,"pageChangeOnly":true,)"
     R"("sortRole":"time","descending":true,"userNameList":["admin"],"detailList":["x"]}})",
     R"({"isQuery":true,"logQueryCondition":{"userGUIDList":["U1","U2"],)"
     R"("beginTime":"2024-01-01 00:00:00","endTime":"2024-01-31 23:59:59","logType":3},)"
     R"("logFilterCondition":{"pageSize":100,"pageNo":2,"pageChangeOnly":true,"filterKeyWord":"",)"
     R"("sortRole":"time","descending":true,"mainTypeList":[],"logTypeList":[],)"
     R"("operateBeginTime":"","operateEndTime":"","userNameList":["admin"],"deviceNameList":[],)"
     R"("deviceCategoryList":[],"groupNameList":[],"elementNameList":[],"elementTypeList":[],)"
     R"("detailList":["x"]}})",
     {}},
    {"isQuery 1 reads true", &readInto<LogCodition>, "logCodition", R"({"isQuery":1})",
     R"({"isQuery":true,"logQueryCondition":{"userGUIDList":[],"beginTime":"","endTime":"",)"
     R"("logType":0},"logFilterCondition":)" EMPTY_FILTER_CONDITION "}",
     {}},
    {"isQuery as the text true reads false", &readInto<LogCodition>, "logCodition",
     R"({"isQuery":"true"})",
     R"({"isQuery":false,"logQueryCondition":{"userGUIDList":[],"beginTime":"","endTime":"",)"
     R"("logType":0},"logFilterCondition":)" EMPTY_FILTER_CONDITION "}",
     {}},
    {"page size in capitals is read and written as pageSize", &readInto<LogFilterCondition>,
     "logFilterCondition", R"({"PAGESIZE":50})",
     R"({"pageSize":50,"pageNo":0,"pageChangeOnly":false,"filterKeyWord":"","sortRole":"",)"
     R"("descending":false,"mainTypeList":[],"logTypeList":[],"operateBeginTime":"",)"
     R"("operateEndTime":"","userNameList":[],"deviceNameList":[],"deviceCategoryList":[],)"
     R"("groupNameList":[],"elementNameList":[],"elementTypeList":[],"detailList":[]})",
     {}},
    {"user GUIDs of other kinds read as empty texts", &readInto<LogQueryCondition>,
     "logQueryCondition", R"({"userGUIDList":["a",7,null],"logType":"3"})",
     R"({"userGUIDList":["a","",""],"beginTime":"","endTime":"","logType":0})", {}},
    {"log entry whose logType is a number", &readInto<LogData>, nullptr,
     R"({"time":"2024-01-02 03:04:05","logType":3,"MAINTYPE":"System Log",)"
     R"("pictureFileGUID":"P1"})",
     R"({"time":"2024-01-02 03:04:05","userName":"","mainType":"System Log","logType":"",)"
     R"("deviceName":"","deviceCategory":"","groupName":"","elementName":"","elementType":"",)"
     R"("detailInfo":"","videoFileGUID":"","pictureFileGUID":"P1"})",
     {}},
    {"reply with entries and offered values", &readInto<LogFilterConditionSupportedData>, nullptr,
     R"({"logFilterConditionSupported":{"userNameList":["admin","guest"]},"total":250,)"
     R"("pageSize":100,"pageNo":3,"logDataList":[{"userName":"admin"},"not an entry"]})",
     R"({"logFilterConditionSupported":{"mainTypeList":[],"logTypeList":[],)"
     R"("userNameList":["admin","guest"],"deviceNameList":[],"deviceCategoryList":[],)"
     R"("groupNameList":[],"elementNameList":[],"elementTypeList":[],"detailList":[]},)"
     R"("total":250,"pageSize":100,"pageNo":3,"logDataList":[)"
     R"({"time":"","userName":"admin","mainType":"","logType":"","deviceName":"",)"
     R"("deviceCategory":"","groupName":"","elementName":"","elementType":"","detailInfo":"",)"
     R"("videoFileGUID":"","pictureFileGUID":""},)" EMPTY_LOG_DATA "]}",
     {}},
    {"reply with an empty entry list writes it back as []",
     &readInto<LogFilterConditionSupportedData>, nullptr, R"({"logDataList":[]})",
     R"({"logFilterConditionSupported":)" EMPTY_SUPPORTED
     R"(,"total":0,"pageSize":0,"pageNo":0,"logDataList":[]})",
     {}},
    {"user list in received order", &readInto<UserInfoListData>, nullptr,
     R"({"userInfoList":[{"sname":"b","guid":"G2","type":1,"validPermissionList":["p"]},)"
     R"({"guid":"G1"},"not a user"]})",
     R"({"userInfoList":[{"guid":"G2","type":1,"sname":"b","soldPasswd":"","spasswd":"",)"
     R"("validPermissionList":["p"],"invalidPermissionList":[]},)"
     R"({"guid":"G1","type":0,"sname":"","soldPasswd":"","spasswd":"","validPermissionList":[],)"
     R"("invalidPermissionList":[]},)" EMPTY_USER "]}",
     {}},
    {"reply without a user list", &readInto<UserInfoListData>, nullptr, "{}",
     R"({"userInfoList":[]})", {}},
    {"user keys in table order", &readUserInfo, "userInfo",
     R"({"invalidPermissionList":["q"],"SNAME":"admin","type":2,"guid":"G"})",
     R"({"guid":"G","type":2,"sname":"admin","soldPasswd":"","spasswd":"",)"
     R"("validPermissionList":[],"invalidPermissionList":["q"]})",
     {}},
    {"formats without their object", &readInto<DateTimeFormatData>, nullptr, R"({"other":1})",
     R"({"DateTimeFormat":{"DateFormat":"","TimeFormat":""}})", {}},
    {"formats", &readInto<DateTimeFormatData>, nullptr,
     R"({"dateTimeFormat":{"DateFormat":"yyyy-MM-dd"}})",
     R"({"DateTimeFormat":{"DateFormat":"yyyy-MM-dd","TimeFormat":""}})", {"DateTimeFormat"}},
    {"clip request writes exactly two keys", &readInto<LocalFile>, "localFile",
     R"({"type":1,"guid":"V1"})", R"({"type":1,"guid":"V1"})", {"type", "guid"}},
    {"path that is a number reads empty", &readInto<LocalFileResultData>, nullptr,
     R"({"localFileResult":{"path":12}})", R"({"localFileResult":{"path":""}})",
     {"localFileResult"}},
    {"located file", &readInto<LocalFileResult>, nullptr, R"({"PATH":"/data/pic/1.jpg"})",
     R"({"path":"/data/pic/1.jpg"})", {"path"}},
};

INSTANTIATE_TEST_SUITE_P(LogRecords, LogRecordGolden, ::testing::ValuesIn(kLogRecords),
                         recordtest::rowName<Golden>);

using recordtest::keysOf;

TEST(LogRecords, SecondParseKeepsMissingNestedRecordsAndEmptiesMissingLists) {
    LogFilterConditionSupportedData reply;
    recordtest::Json first = parseJson(
        R"({"logFilterConditionSupported":{"userNameList":["admin"],"detailList":["d"]},)"
        R"("logDataList":[{"userName":"admin"}]})");
    reply.Parse(first.get());
    ASSERT_EQ(reply.logDataList.size(), 1u);

    recordtest::Json second = parseJson(R"({"total":5})");
    reply.Parse(second.get());
    EXPECT_EQ(reply.logFilterConditionSupported.userNameList,
              (std::vector<std::string>{"admin"}));
    EXPECT_TRUE(reply.logDataList.empty());
    EXPECT_EQ(reply.total, 5);

    recordtest::Json third = parseJson(R"({"logFilterConditionSupported":{"detailList":["e"]}})");
    reply.Parse(third.get());
    EXPECT_TRUE(reply.logFilterConditionSupported.userNameList.empty());
    EXPECT_EQ(reply.logFilterConditionSupported.detailList, (std::vector<std::string>{"e"}));
}

TEST(LogRecords, LogRecordsRecordNoKeysAtAnyDepth) {
    recordtest::Json condition = parseJson(
        R"({"isQuery":true,"logQueryCondition":{"logType":1},"logFilterCondition":{"pageNo":1}})");
    const LogCodition search(condition.get());
    EXPECT_TRUE(keysOf(search).empty());
    EXPECT_TRUE(keysOf(search.logQueryCondition).empty());
    EXPECT_TRUE(keysOf(search.logFilterCondition).empty());

    recordtest::Json replyText = parseJson(
        R"({"logFilterConditionSupported":{"mainTypeList":["m"]},"logDataList":[{"time":"t"}]})");
    const LogFilterConditionSupportedData reply(replyText.get());
    EXPECT_TRUE(keysOf(reply).empty());
    EXPECT_TRUE(keysOf(reply.logFilterConditionSupported).empty());
    ASSERT_EQ(reply.logDataList.size(), 1u);
    EXPECT_TRUE(keysOf(reply.logDataList[0]).empty());

    recordtest::Json users = parseJson(R"({"userInfoList":[{"guid":"G","sname":"n"}]})");
    const UserInfoListData list(users.get());
    ASSERT_EQ(list.userInfoList.size(), 1u);
    EXPECT_TRUE(keysOf(static_cast<const IInboundData&>(list.userInfoList[0])).empty());
    EXPECT_TRUE(keysOf(static_cast<const IReturnData&>(list.userInfoList[0])).empty());
}

TEST(LogRecords, FormatsRecordTheKeysFoundInsideTheirObject) {
    recordtest::Json text = parseJson(R"({"DateTimeFormat":{"timeformat":"HH:mm:ss"}})");
    const DateTimeFormatData data(text.get());
    EXPECT_EQ(keysOf(data), (std::set<std::string>{"DateTimeFormat"}));
    EXPECT_EQ(keysOf(data.dateTimeFormat), (std::set<std::string>{"TimeFormat"}));
    EXPECT_EQ(data.dateTimeFormat.TimeFormat, "HH:mm:ss");
    EXPECT_EQ(data.dateTimeFormat.DateFormat, "");
}

TEST(LogRecords, UserInfoWritesTheSameKeysThroughEitherBase) {
    UserInfo user;
    user.guid = "G";
    user.sname = "admin";
    static_cast<IInboundData&>(user).items = {"soldPasswd", "spasswd"};
    const char* expected =
        R"({"guid":"G","type":0,"sname":"admin","validPermissionList":[],"invalidPermissionList":[]})";
    EXPECT_EQ(printed(static_cast<const IInboundData&>(user)), expected);
    EXPECT_EQ(printed(static_cast<const IReturnData&>(user)), expected);
}

}  // namespace
