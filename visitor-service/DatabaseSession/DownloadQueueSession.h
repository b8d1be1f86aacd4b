#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace visitorserver {

// One stored queue item: a permission download that was queued and has not finished yet.
struct DownloadQueueRow {
    std::string ItemKey;          // names the item; unique
    std::string VisitorRecordID;
    int32_t Command = 0;          // the CMDDownload
    std::string DeviceGuid;       // the one controller it is for; "" every controller of the record
};

// The stored download queue, table DownloadQueue: every queued permission download from its
// queuing until its record has finished, so that a restart queues it again. Kept apart from the
// download failures (FailStatusRecord): a queued item is neither a failure nor a reason to narrow
// a delete. Stateless; every function runs one statement on the shared CDatabaseConn, from any
// thread (inside the caller's open batch, when it has one).
class DownloadQueueSession {
public:
    // Stores the item at the back of the stored queue. False when it was not stored.
    [[nodiscard]] static bool insert(const DownloadQueueRow& row);
    // Removes the item named by itemKey (nothing when there is none).
    [[nodiscard]] static bool remove(const std::string& itemKey);
    // Every stored item, oldest first. False when the read failed (rows then empty).
    [[nodiscard]] static bool queryAll(std::vector<DownloadQueueRow>& rows);
};

}  // namespace visitorserver
