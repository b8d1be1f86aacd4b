#pragma once

#include <memory>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"

namespace visitorserver {

// A visitor terminal's search among the visitor records ("alarmMessage" with eventType 1604):
// searches the database and sends the matches back in batches of up to 1000 visitors
// (pass-through command 11002), each after the previous one was answered. Changes nothing in the
// database. Runs on the steal pool.
class VisitorInfoSearchEventConfirmTask : public comm_method::CInnerTask,
                                          public comm_method::CPooledAllocation<VisitorInfoSearchEventConfirmTask> {
public:
    // Shares the notification with the notify centre, so it lives until the task has run.
    explicit VisitorInfoSearchEventConfirmTask(const std::shared_ptr<protocol::AlarmMessageNotifyData>& notify);
    ~VisitorInfoSearchEventConfirmTask() override = default;

    void Exec() override;

private:
    std::shared_ptr<protocol::AlarmMessageNotifyData> notify_;
};

}  // namespace visitorserver
