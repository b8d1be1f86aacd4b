#pragma once

#include <string>

namespace visitorserver {

// The download failures of one visitor record on one device (table FailStatusRecord): a failed
// step stores its row, a device that ends well removes the record's row for it.
class CDownloadFailureRecorder {
public:
    // Failure types.
    static constexpr int kFailPerson = 0;
    static constexpr int kFailCard = 1;
    static constexpr int kFailFace = 2;
    static constexpr int kFailOffline = 3;

    CDownloadFailureRecorder(std::string visitorRecordId, std::string deviceId);

    // Stores the row (replacing the pair's earlier one); false (logged by the connection) when
    // the database did not store it.
    [[nodiscard]] bool store(int failType, const std::string& errorCode, int downloadType) const;
    // Removes the pair's row, when there is one; false (logged by the connection) when the
    // database did not remove it.
    [[nodiscard]] bool clear() const;

private:
    std::string visitorRecordId_;
    std::string deviceId_;
};

}  // namespace visitorserver
