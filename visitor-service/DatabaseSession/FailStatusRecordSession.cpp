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

int32_t FailStatusRecordSession::queryFailType(const std::string& visitorRecordId, const std::string& deviceGuid)
{
    RowKit::CSQLite3Recordset records;
    database().execute("SELECT FailType FROM FailStatusRecord WHERE VisitorRecordID = ? AND DeviceGuid = ?",
                       {visitorRecordId, deviceGuid}, records);
    return records.IsEOF() ? -1 : records.GetInt("FailType");
}

bool FailStatusRecordSession::removeResult(const std::string& visitorRecordId, const std::string& deviceGuid)
{
    const bool removed = database().execute("DELETE FROM FailStatusRecord WHERE VisitorRecordID = ? AND DeviceGuid = ?",
                       {visitorRecordId, deviceGuid});
    LOG_INFO("remove FailStatusRecordSession, deviceguid:[%s], VisitorRecordID:[%s]", deviceGuid.c_str(),
             visitorRecordId.c_str());
    return removed;
}

void FailStatusRecordSession::queryByDevice(std::vector<FailStatusRecordInfo>& rows, const std::string& deviceGuid,
                                            int32_t downloadType)
{
    kFailColumns.select(database(), "SELECT * FROM FailStatusRecord WHERE DeviceGuid = ? AND DownloadType = ?",
                    {deviceGuid, downloadType}, rows);
}

void FailStatusRecordSession::queryByRecordAndType(std::vector<FailStatusRecordInfo>& rows,
                                                   const std::string& visitorRecordId, int32_t downloadType)
{
    kFailColumns.select(database(), "SELECT * FROM FailStatusRecord WHERE VisitorRecordID = ? AND DownloadType = ?",
                    {visitorRecordId, downloadType}, rows);
}

}  // namespace visitorserver
