#pragma once

#include <string>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"

namespace visitorserver {

// An access controller that logged in ("deviceLogin", category 102): its back-off ends and its
// lane sends again every pair it may hold, whole (the controller may have been reset or replaced),
// after the pairs a change marked, and the unknown and failed removals
// (VisitorAccessDownloadManager::loggedIn). Runs on the steal pool; never waits for a lane.
class CAccessLoginTask : public comm_method::CInnerTask, public comm_method::CPooledAllocation<CAccessLoginTask> {
public:
    explicit CAccessLoginTask(const std::string& deviceGuid);
    ~CAccessLoginTask() override = default;

    void Exec() override;

private:
    std::string deviceGuid_;
};

}  // namespace visitorserver
