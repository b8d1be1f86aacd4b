#pragma once

#include <string>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"

namespace visitorserver {

// An access controller that logged in ("deviceLogin", category 102): its back-off ends and its
// lane compares again every pair it may hold that is unknown or has a failure row, removals and
// adds alike (VisitorAccessDownloadManager::loggedIn). Runs on the steal pool; never waits for a
// lane.
class CAccessLoginTask : public comm_method::CInnerTask, public comm_method::CPooledAllocation<CAccessLoginTask> {
public:
    explicit CAccessLoginTask(const std::string& deviceGuid);
    ~CAccessLoginTask() override = default;

    void Exec() override;

private:
    std::string deviceGuid_;
};

}  // namespace visitorserver
