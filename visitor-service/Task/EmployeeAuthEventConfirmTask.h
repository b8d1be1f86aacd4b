#pragma once

#include <memory>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"

namespace visitorserver {

// An employee's card at a visitor terminal ("alarmMessage" with eventType 1603): asks the
// framework for the card's owner and tells the terminal whether that person may register visitors
// now (pass-through command 11001). Changes nothing in the database. Runs on the steal pool.
class EmployeeAuthEventConfirmTask : public comm_method::CInnerTask,
                                     public comm_method::CPooledAllocation<EmployeeAuthEventConfirmTask> {
public:
    // Shares the notification with the notify centre, so it lives until the task has run.
    explicit EmployeeAuthEventConfirmTask(const std::shared_ptr<protocol::AlarmMessageNotifyData>& notify);
    ~EmployeeAuthEventConfirmTask() override = default;

    void Exec() override;

private:
    std::shared_ptr<protocol::AlarmMessageNotifyData> notify_;
};

}  // namespace visitorserver
