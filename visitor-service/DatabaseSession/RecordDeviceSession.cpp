#include "DatabaseSession/RecordDeviceSession.h"

#include "DatabaseSession/DatabaseConn.h"

namespace visitorserver {

bool RecordDeviceSession::add(const std::string& visitorRecordId, const std::string& deviceGuid)
{
    return database().execute("INSERT OR IGNORE INTO VisitorRecordDevice (VisitorRecordID, DeviceGuid) VALUES (?, ?)",
                              {visitorRecordId, deviceGuid});
}

bool RecordDeviceSession::remove(const std::string& visitorRecordId, const std::string& deviceGuid)
{
    return database().execute("DELETE FROM VisitorRecordDevice WHERE VisitorRecordID = ? AND DeviceGuid = ?",
                              {visitorRecordId, deviceGuid});
}

bool RecordDeviceSession::removeDevice(const std::string& deviceGuid)
{
    return database().execute("DELETE FROM VisitorRecordDevice WHERE DeviceGuid = ?", {deviceGuid});
}

bool RecordDeviceSession::queryByRecord(std::set<std::string>& devices, const std::string& visitorRecordId)
{
    return database().executeEach("SELECT DeviceGuid FROM VisitorRecordDevice WHERE VisitorRecordID = ?",
                                  {visitorRecordId},
                                  [&](const RowKit::CSQLite3Row& row) { devices.insert(row.GetString(0)); });
}

}  // namespace visitorserver
