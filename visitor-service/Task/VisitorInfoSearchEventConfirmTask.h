#pragma once

#include "Task/TerminalEventTask.h"

namespace visitorserver {

// A visitor terminal's search among the visitor records ("alarmMessage" with eventType 1604):
// searches the database and sends the matches back in batches of up to 1000 visitors
// (pass-through command 11002), each after the previous one was answered. Changes nothing in the
// database. Runs on the steal pool.
class VisitorInfoSearchEventConfirmTask : public TerminalEventTask<VisitorInfoSearchEventConfirmTask> {
public:
    using TerminalEventTask::TerminalEventTask;

    void Exec() override;
};

}  // namespace visitorserver
