#pragma once

#include <string>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"

namespace visitorserver {

// An access controller that logged in ("deviceLogin", category 102): every visitor record whose
// permission removal failed on it is queued for removal again (CMD_DELETE), in the order the
// failure rows are read, after its back-off has ended; then the registered visitors it was not
// reached for are queued for it alone (VisitorAccessDownloadManager::queueMissed). The failure
// rows themselves are the repeated download's affair. Runs
// on the steal pool; queuing never waits for a record being downloaded.
class CAccessLoginTask : public comm_method::CInnerTask, public comm_method::CPooledAllocation<CAccessLoginTask> {
public:
    explicit CAccessLoginTask(const std::string& deviceGuid);
    ~CAccessLoginTask() override = default;

    void Exec() override;

private:
    std::string deviceGuid_;
};

}  // namespace visitorserver
