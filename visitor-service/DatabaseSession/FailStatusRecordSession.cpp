#include "DatabaseSession/FailStatusRecordSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

const RowColumnMap<FailStatusRecordInfo> kFailColumns("FailStatusRecord", {
    {"VisitorRecordID", &FailStatusRecordInfo::VisitorRecordID},
    {"DeviceGuid", &FailStatusRecordInfo::DeviceGuid},
    {"FailType", &FailStatusRecordInfo::FailType},
    {"ErrorCode", &FailStatusRecordInfo::ErrorCode},
    {"DownloadType", &FailStatusRecordInfo::DownloadType},
});

}  // namespace

bool FailStatusRecordSession::insert(const FailStatusRecordInfo& row)
{
    if (!kFailColumns.replace(database(), row)) {
        return false;  // the connection has logged the failed statement
    }
    LOG_INFO("insert FailStatusRecordSession, deviceguid:[%s], VisitorRecordID:[%s],ErrorCode:[%s],FailType:[%d],"
             "DownloadType:[%d]",
             row.DeviceGuid.c_str(), row.VisitorRecordID.c_str(), row.ErrorCode.c_str(), row.FailType,
             row.DownloadType);
    return true;
}

bool FailStatusRecordSession::update(const FailStatusRecordInfo& row)
{
    return kFailColumns.update(database(), row, {"FailType", "ErrorCode"}, {"VisitorRecordID", "DeviceGuid"});
}

bool FailStatusRecordSession::queryByRecord(std::vector<FailStatusRecordInfo>& rows, const std::string& visitorRecordId)
{
    return kFailColumns.select(database(), "SELECT * FROM FailStatusRecord WHERE VisitorRecordID = ?", {visitorRecordId}, rows);
}

bool FailStatusRecordSession::queryFailType(int32_t& failType, const std::string& visitorRecordId,
                                            const std::string& deviceGuid)
{
    failType = -1;
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT FailType FROM FailStatusRecord WHERE VisitorRecordID = ? AND DeviceGuid = ?",
                            {visitorRecordId, deviceGuid}, records)) {
        return false;
    }
    if (!records.IsEOF()) {
        failType = records.GetInt("FailType");
    }
    return true;
}

bool FailStatusRecordSession::removeResult(const std::string& visitorRecordId, const std::string& deviceGuid)
{
    const bool removed = database().execute("DELETE FROM FailStatusRecord WHERE VisitorRecordID = ? AND DeviceGuid = ?",
                       {visitorRecordId, deviceGuid});
    LOG_INFO("remove FailStatusRecordSession, deviceguid:[%s], VisitorRecordID:[%s]", deviceGuid.c_str(),
             visitorRecordId.c_str());
    return removed;
}

bool FailStatusRecordSession::removeDevice(const std::string& deviceGuid)
{
    return database().execute("DELETE FROM FailStatusRecord WHERE DeviceGuid = ?", {deviceGuid});
}

bool FailStatusRecordSession::queryByDevice(std::vector<FailStatusRecordInfo>& rows, const std::string& deviceGuid,
                                            int32_t downloadType)
{
    return kFailColumns.select(database(), "SELECT * FROM FailStatusRecord WHERE DeviceGuid = ? AND DownloadType = ?",
                    {deviceGuid, downloadType}, rows);
}

bool FailStatusRecordSession::queryByRecordAndType(std::vector<FailStatusRecordInfo>& rows,
                                                   const std::string& visitorRecordId, int32_t downloadType)
{
    return kFailColumns.select(database(), "SELECT * FROM FailStatusRecord WHERE VisitorRecordID = ? AND DownloadType = ?",
                    {visitorRecordId, downloadType}, rows);
}

}  // namespace visitorserver
