#pragma once

#include <string>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"
#include "JSONStruct/VisitorTerminalConfigRecords.h"

namespace visitorserver {

// A visitor terminal that logged in ("deviceLogin", category 108) gets the right list
// (pass-through command 11003). Runs on the steal pool; a failure is logged, not repeated.
class VisitorRightListCfgTask : public comm_method::CInnerTask,
                                public comm_method::CPooledAllocation<VisitorRightListCfgTask> {
public:
    explicit VisitorRightListCfgTask(const std::string& deviceGuid);
    ~VisitorRightListCfgTask() override = default;

    void Exec() override;

private:
    std::string deviceGuid_;
};

// A visitor terminal that logged in gets its advanced parameters (pass-through command 11004):
// automatic synchronisation, appointments and confirmation of current events all on; the
// synchronisation interval is left to the terminal. Runs on the steal pool; a failure is logged,
// not repeated.
class VisitorAdvanceParamCfgTask : public comm_method::CInnerTask,
                                   public comm_method::CPooledAllocation<VisitorAdvanceParamCfgTask> {
public:
    explicit VisitorAdvanceParamCfgTask(const std::string& deviceGuid);
    ~VisitorAdvanceParamCfgTask() override = default;

    void Exec() override;

private:
    std::string deviceGuid_;
};

}  // namespace visitorserver
