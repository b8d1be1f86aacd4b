#pragma once

#include "Task/TerminalEventTask.h"

namespace visitorserver {

// A visitor terminal's visitor event ("alarmMessage" with eventType 1602): decides whether the
// visit may go ahead, brings the visitor record (and a registered appointment) up to date, queues
// the download or removal of the visitor's permissions, and answers the terminal with a
// protocol::VisitorEventConfirm (pass-through command 11000). Records are found by the event's
// uuid (with the auth code for an appointment visitor), never by an empty key; an event without
// a uuid, of an unknown register type, or whose read or write failed (its batch undone) gets an
// Error line and no answer, and no event that changed nothing it should have is answered
// "success". A time of the event that names no moment counts as absent (a Warn line). The steps
// of Exec: read the event and its kind; then, in one database batch, so that events of one
// visitor that cross are each judged by what the other left, the replay check of a registration
// with an appointment, the walk-in or companion visit it updates (a late copy of an earlier
// visit changes nothing), the appointment visitor it updates (a sign-off before its registration
// is kept for it), the record, the numbers, the store with the marks of its permissions; after
// the commit, the code it freed and the answer. Runs on the steal pool; reports nothing to a
// caller: failures are Error lines, and database changes made before a failed answer stand.
class VisitorEventConfirmTask : public TerminalEventTask<VisitorEventConfirmTask> {
public:
    using TerminalEventTask::TerminalEventTask;

    void Exec() override;
};

}  // namespace visitorserver
