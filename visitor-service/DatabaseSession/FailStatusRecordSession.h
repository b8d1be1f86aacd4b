#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace visitorserver {

// One stored download failure: the request that carried a visitor's permission to a device
// failed. A row is addressed by the pair (VisitorRecordID, DeviceGuid).
struct FailStatusRecordInfo {
    std::string VisitorRecordID;
    std::string DeviceGuid;
    int32_t FailType = 0;      // 0 person, 1 card, 2 face, 3 device offline while deleting
    std::string ErrorCode;     // "<first>-<second>"
    int32_t DownloadType = 0;  // the CMDDownload the request ran under: 0 delete, 1 add, 2 modify
};

// The download-failure table FailStatusRecord. Stateless; every function runs one statement on
// the shared CDatabaseConn, from any thread. A write gives true only when its statement ran (the
// connection has logged a failed one); a read gives false when its query failed, its outputs
// first. The list queries append to the caller's list in the database's order.
class FailStatusRecordSession {
public:
    // Stores the row, replacing the pair's earlier row. Logs the stored row (Info); a row the
    // database did not store is logged by the connection alone.
    [[nodiscard]] static bool insert(const FailStatusRecordInfo& row);
    // Sets FailType and ErrorCode of the pair's row; DownloadType stays. Creates no row.
    [[nodiscard]] static bool update(const FailStatusRecordInfo& row);
    // Every row of the visitor record. False when the query failed.
    [[nodiscard]] static bool queryByRecord(std::vector<FailStatusRecordInfo>& rows, const std::string& visitorRecordId);
    // `failType`: FailType of the pair's row; -1 when there is none.
    [[nodiscard]] static bool queryFailType(int32_t& failType, const std::string& visitorRecordId,
                                            const std::string& deviceGuid);
    // Deletes the pair's row. Logs the pair (Info) whether or not a row was there.
    [[nodiscard]] static bool removeResult(const std::string& visitorRecordId, const std::string& deviceGuid);
    // Deletes every row of the device (a device removed is owed nothing).
    [[nodiscard]] static bool removeDevice(const std::string& deviceGuid);
    // Every row of the device stored under the download command `downloadType`.
    [[nodiscard]] static bool queryByDevice(std::vector<FailStatusRecordInfo>& rows, const std::string& deviceGuid,
                              int32_t downloadType);
    // Every row of the visitor record stored under the download command `downloadType`.
    [[nodiscard]] static bool queryByRecordAndType(std::vector<FailStatusRecordInfo>& rows, const std::string& visitorRecordId,
                                     int32_t downloadType);
};

}  // namespace visitorserver
