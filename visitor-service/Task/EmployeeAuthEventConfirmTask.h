#pragma once

#include "Task/TerminalEventTask.h"

namespace visitorserver {

// An employee's card at a visitor terminal ("alarmMessage" with eventType 1603): asks the
// framework for the card's owner and tells the terminal whether that person may register visitors
// now (pass-through command 11001). Changes nothing in the database. Runs on the steal pool.
class EmployeeAuthEventConfirmTask : public TerminalEventTask<EmployeeAuthEventConfirmTask> {
public:
    using TerminalEventTask::TerminalEventTask;

    void Exec() override;
};

}  // namespace visitorserver
