#include "logdata/LogColumns.h"

#include <QtGlobal>

namespace Log {

namespace {

using protocol::LogData;
using Condition = protocol::LogFilterCondition;
using Offered = protocol::LogFilterConditionSupported;
using C = CLogColumn;

// The widths leave room for a whole "yyyy-MM-dd hh:mm:ss" time. Column 3 sorts by "subType" while
// its filter list is "logTypeList". The backups name the device columns "ServerName" and
// "ServerType", and the detail column "Detail". The log-file window offers no popup of details.
// Both lists are built on first use, so that other files' start-up code may already read them.
std::vector<LogColumnDeclaration> makeColumns() {
    return {
    {C::OperationTimeColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "OperationTime"), 180, "time", nullptr,
     nullptr, &LogData::time, "OperationTime", false},
    {C::UserNameColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "UserName"), 130, "userName",
     &Condition::userNameList, &Offered::userNameList, &LogData::userName, "UserName", true},
    {C::LogTypeColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "LogType"), 130, "mainType",
     &Condition::mainTypeList, &Offered::mainTypeList, &LogData::mainType, "LogType", true},
    {C::LogDescriptionColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "LogDescription"), 230, "subType",
     &Condition::logTypeList, &Offered::logTypeList, &LogData::logType, "LogDescription", true},
    {C::DeviceNameColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "DeviceName"), 150, "deviceName",
     &Condition::deviceNameList, &Offered::deviceNameList, &LogData::deviceName, "ServerName", true},
    {C::DeviceTypeColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "DeviceType"), 150, "deviceCategory",
     &Condition::deviceCategoryList, &Offered::deviceCategoryList, &LogData::deviceCategory, "ServerType", true},
    {C::GroupNameColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "GroupName"), 150, "groupName",
     &Condition::groupNameList, &Offered::groupNameList, &LogData::groupName, "GroupName", true},
    {C::ObjectNameColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "ObjectName"), 150, "elementName",
     &Condition::elementNameList, &Offered::elementNameList, &LogData::elementName, "ObjectName", true},
    {C::ObjectTypeColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "ObjectType"), 150, "elementType",
     &Condition::elementTypeList, &Offered::elementTypeList, &LogData::elementType, "ObjectType", true},
    {C::DetailInfoColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "DetailInfo"), 130, "detail",
     &Condition::detailList, &Offered::detailList, &LogData::detailInfo, "Detail", false},
    {C::OperationColumn, QT_TRANSLATE_NOOP("Log::CClientLogModel", "Operation"), 130, nullptr, nullptr, nullptr,
     nullptr, "Operation", false},
    };
}

// The backups put the detail before the group, as they always have.
std::vector<int> makeBackupColumns() {
    return {
    C::OperationTimeColumn, C::UserNameColumn,   C::LogTypeColumn,    C::LogDescriptionColumn,
    C::DeviceNameColumn,    C::DeviceTypeColumn, C::DetailInfoColumn, C::GroupNameColumn,
    C::ObjectNameColumn,    C::ObjectTypeColumn, C::OperationColumn,
    };
}

}  // namespace

const LogColumnDeclaration* logColumn(int column) {
    return column >= 0 && column < C::ColumnCount ? &logColumns()[static_cast<std::size_t>(column)] : nullptr;
}

bool hasValuePopup(int column, LogTable table) {
    const LogColumnDeclaration* declaration = logColumn(column);
    if (declaration == nullptr) {
        return false;
    }
    return table == LogTable::Search ? declaration->offered != nullptr : declaration->fileValues;
}

const std::vector<LogColumnDeclaration>& logColumns() {
    static const std::vector<LogColumnDeclaration> columns = makeColumns();
    return columns;
}

const std::vector<int>& logBackupColumns() {
    static const std::vector<int> columns = makeBackupColumns();
    return columns;
}

}  // namespace Log
