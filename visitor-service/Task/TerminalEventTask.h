#pragma once

#include <memory>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"
#include "DatabaseSession/DatabaseConn.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"

namespace visitorserver {

// What the tasks answering one visitor-terminal event ("alarmMessage") share: a steal-pool task
// of Task's own memory pool holding the notification, shared with the notify centre so that it
// lives until the task has run.
template <class Task>
class TerminalEventTask : public comm_method::CInnerTask, public comm_method::CPooledAllocation<Task> {
public:
    explicit TerminalEventTask(const std::shared_ptr<protocol::AlarmMessageNotifyData>& notify) : notify_(notify) {}
    ~TerminalEventTask() override = default;

protected:
    std::shared_ptr<protocol::AlarmMessageNotifyData> notify_;

private:
    // From queued to answered, the terminal waits: the download's lanes give way.
    CDatabaseConn::CForegroundWork waited_;
};

}  // namespace visitorserver
