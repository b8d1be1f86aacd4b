#pragma once
// The log viewer's records: the log search condition and its reply (one page of log entries, the
// total and the values each column filter offers), the backup fetch's reply, the suite's users,
// its date and time display formats, and the local path of a log entry's capture or clip.
//
// Keys stand as the framework spells them: "logCodition" and the class LogCodition lack the n of
// "condition". "logType" is a text in a log entry but an integer bit set in the query condition.
// The log records and the user records record no keys; the format and local-file records do.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// ---- log search and backup ---------------------------------------------------------------

// Which logs a search looks for.
struct LogQueryCondition : IInboundData {
    std::vector<std::string> userGUIDList;
    std::string beginTime;
    std::string endTime;
    int32_t logType = 0;  // bit set: 1 system logs, 2 operation logs, 3 both

    const char* name() const override { return "logQueryCondition"; }
    VS_JSON_RECORD_UNRECORDED(LogQueryCondition,
                              VS_FIELD("userGUIDList", userGUIDList),
                              VS_FIELD("beginTime", beginTime),
                              VS_FIELD("endTime", endTime),
                              VS_FIELD("logType", logType))
};

// Paging, sort and column filters over the logs found; an empty list filters nothing.
struct LogFilterCondition : IInboundData {
    int32_t pageSize = 0;
    int32_t pageNo = 0;  // counted from 1
    bool pageChangeOnly = false;
    std::string filterKeyWord;
    std::string sortRole;
    bool descending = false;
    std::vector<std::string> mainTypeList;
    std::vector<std::string> logTypeList;
    std::string operateBeginTime;
    std::string operateEndTime;
    std::vector<std::string> userNameList;
    std::vector<std::string> deviceNameList;
    std::vector<std::string> deviceCategoryList;
    std::vector<std::string> groupNameList;
    std::vector<std::string> elementNameList;
    std::vector<std::string> elementTypeList;
    std::vector<std::string> detailList;

    const char* name() const override { return "logFilterCondition"; }
    VS_JSON_RECORD_UNRECORDED(LogFilterCondition,
                              VS_FIELD("pageSize", pageSize),
                              VS_FIELD("pageNo", pageNo),
                              VS_FIELD("pageChangeOnly", pageChangeOnly),
                              VS_FIELD("filterKeyWord", filterKeyWord),
                              VS_FIELD("sortRole", sortRole),
                              VS_FIELD("descending", descending),
                              VS_FIELD("mainTypeList", mainTypeList),
                              VS_FIELD("logTypeList", logTypeList),
                              VS_FIELD("operateBeginTime", operateBeginTime),
                              VS_FIELD("operateEndTime", operateEndTime),
                              VS_FIELD("userNameList", userNameList),
                              VS_FIELD("deviceNameList", deviceNameList),
                              VS_FIELD("deviceCategoryList", deviceCategoryList),
                              VS_FIELD("groupNameList", groupNameList),
                              VS_FIELD("elementNameList", elementNameList),
                              VS_FIELD("elementTypeList", elementTypeList),
                              VS_FIELD("detailList", detailList))
};

// The condition sent with every search.
struct LogCodition : IInboundData {
    bool isQuery = false;  // true when the query part applies anew, false for a filter, sort or page change
    LogQueryCondition logQueryCondition;
    LogFilterCondition logFilterCondition;

    const char* name() const override { return "logCodition"; }
    VS_JSON_RECORD_UNRECORDED(LogCodition,
                              VS_FIELD("isQuery", isQuery),
                              VS_FIELD("logQueryCondition", logQueryCondition),
                              VS_FIELD("logFilterCondition", logFilterCondition))
};

// One log entry, every field a text, shown and backed up as received.
struct LogData : IReturnData {
    std::string time;
    std::string userName;
    std::string mainType;  // system or operation log, as text
    std::string logType;   // the kind within the main type, as text
    std::string deviceName;
    std::string deviceCategory;
    std::string groupName;
    std::string elementName;
    std::string elementType;
    std::string detailInfo;
    std::string videoFileGUID;    // the entry's clip, empty when none
    std::string pictureFileGUID;  // the entry's capture, empty when none

    VS_JSON_RECORD_UNRECORDED(LogData,
                              VS_FIELD("time", time),
                              VS_FIELD("userName", userName),
                              VS_FIELD("mainType", mainType),
                              VS_FIELD("logType", logType),
                              VS_FIELD("deviceName", deviceName),
                              VS_FIELD("deviceCategory", deviceCategory),
                              VS_FIELD("groupName", groupName),
                              VS_FIELD("elementName", elementName),
                              VS_FIELD("elementType", elementType),
                              VS_FIELD("detailInfo", detailInfo),
                              VS_FIELD("videoFileGUID", videoFileGUID),
                              VS_FIELD("pictureFileGUID", pictureFileGUID))
};

// For each filterable column, the values the logs found hold.
struct LogFilterConditionSupported : IReturnData {
    std::vector<std::string> mainTypeList;
    std::vector<std::string> logTypeList;
    std::vector<std::string> userNameList;
    std::vector<std::string> deviceNameList;
    std::vector<std::string> deviceCategoryList;
    std::vector<std::string> groupNameList;
    std::vector<std::string> elementNameList;
    std::vector<std::string> elementTypeList;
    std::vector<std::string> detailList;

    VS_JSON_RECORD_UNRECORDED(LogFilterConditionSupported,
                              VS_FIELD("mainTypeList", mainTypeList),
                              VS_FIELD("logTypeList", logTypeList),
                              VS_FIELD("userNameList", userNameList),
                              VS_FIELD("deviceNameList", deviceNameList),
                              VS_FIELD("deviceCategoryList", deviceCategoryList),
                              VS_FIELD("groupNameList", groupNameList),
                              VS_FIELD("elementNameList", elementNameList),
                              VS_FIELD("elementTypeList", elementTypeList),
                              VS_FIELD("detailList", detailList))
};

// The reply of a search (one page) or of a backup fetch (the entries to back up).
struct LogFilterConditionSupportedData : IReturnData {
    LogFilterConditionSupported logFilterConditionSupported;
    int32_t total = 0;  // entries that match, over all pages
    int32_t pageSize = 0;
    int32_t pageNo = 0;
    std::vector<LogData> logDataList;

    VS_JSON_RECORD_UNRECORDED(LogFilterConditionSupportedData,
                              VS_FIELD("logFilterConditionSupported", logFilterConditionSupported),
                              VS_FIELD("total", total),
                              VS_FIELD("pageSize", pageSize),
                              VS_FIELD("pageNo", pageNo),
                              VS_FIELD("logDataList", logDataList))
};

// ---- users, display formats and local files ------------------------------------------------

// One user of the suite. The log viewer reads only guid and sname; the two password fields are
// carried by the record and never filled, shown, logged or stored. Both bases share one key
// filter, and the same Parse, ToJson and destructor run through either.
struct UserInfo : IInboundData, IReturnData {
    int32_t type = 0;
    std::string guid;
    std::string sname;
    std::string soldPasswd;
    std::string spasswd;
    std::vector<std::string> validPermissionList;
    std::vector<std::string> invalidPermissionList;

    const char* name() const override { return "userInfo"; }
    VS_JSON_RECORD_UNRECORDED(UserInfo,
                              VS_FIELD("guid", guid),
                              VS_FIELD("type", type),
                              VS_FIELD("sname", sname),
                              VS_FIELD("soldPasswd", soldPasswd),
                              VS_FIELD("spasswd", spasswd),
                              VS_FIELD("validPermissionList", validPermissionList),
                              VS_FIELD("invalidPermissionList", invalidPermissionList))
};

struct UserInfoListData : IReturnData {
    std::vector<UserInfo> userInfoList;

    VS_JSON_RECORD_UNRECORDED(UserInfoListData, VS_FIELD("userInfoList", userInfoList))
};

// The suite's date and time display formats, in the form the widget toolkit takes.
struct DateTimeFormat : IReturnData {
    std::string DateFormat;
    std::string TimeFormat;

    VS_JSON_RECORD(DateTimeFormat,
                   VS_FIELD("DateFormat", DateFormat),
                   VS_FIELD("TimeFormat", TimeFormat))
};

struct DateTimeFormatData : IReturnData {
    DateTimeFormat dateTimeFormat;

    VS_JSON_RECORD(DateTimeFormatData, VS_FIELD("DateTimeFormat", dateTimeFormat))
};

// Which stored file the framework is to locate.
struct LocalFile : IInboundData {
    int32_t type = 0;  // 0 a log entry's capture picture, 1 its video clip
    std::string guid;        // the entry's pictureFileGUID or videoFileGUID

    const char* name() const override { return "localFile"; }
    VS_JSON_RECORD(LocalFile, VS_FIELD("type", type), VS_FIELD("guid", guid))
};

struct LocalFileResult : IReturnData {
    std::string path;  // local path of the file

    VS_JSON_RECORD(LocalFileResult, VS_FIELD("path", path))
};

struct LocalFileResultData : IReturnData {
    LocalFileResult localFileResult;

    VS_JSON_RECORD(LocalFileResultData, VS_FIELD("localFileResult", localFileResult))
};

}  // namespace protocol
