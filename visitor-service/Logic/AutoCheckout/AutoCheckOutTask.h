#pragma once

#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "keel/MessageLoop.h"

namespace visitorserver {

// Which night passes of the check-out are due: every night the two firing moments 23:59:58 and
// 23:59:59 local time, each once, from the night of the day the task started on (the nights
// before are the start-up pass's). A moment that went by while the loop was busy is due at its
// next look, with that moment; when more than a night went by unseen, only the moments of the
// night before the look's day and of its own day are. A clock put back by a day or more starts
// again from the night of its day. Not thread-safe: the task's own.
class NightPasses {
public:
    explicit NightPasses(time_t start);
    // The earliest moment due at `now`, into `moment`, and from then on counted as run; false
    // when none is due.
    bool nextDue(time_t now, time_t& moment);

private:
    time_t covered_;  // the moments up to this one are run or the start-up pass's
};

// The automatic check-out: signs off every overdue visitor. Runs on AutoTaskManager's loop from
// the manager's start to its stop: one pass at once for everything that fell due before today
// (without notification), then, looking at the wall clock (Keel::WallClock) every 900 ms, each
// night one pass at 23:59:58 and one at 23:59:59 (with notification; NightPasses), a pass whose
// moment went by during another running at the next look with its own moment.
//
// A visitor record is overdue at the moment t when its RegisterStatus is "registered" or
// "notRegister" and its AppointmentLeaveTime names a moment at most t, compared as moments
// (Keel::TimeUtil::ReadMoment: any zone offset, or none for local time); an empty one always is,
// and so is one that names no moment (with a Warn line naming the record).
class AutoCheckOutTask : public Keel::CTask {
public:
    // The task's stop flag, shared with whoever stops it: the stopper never needs the task
    // object, which the loop owns and deletes. Thread-safe.
    class StopFlag {
    public:
        // Sets the flag and wakes the task's pause.
        void set();
        // Pauses up to `ms` milliseconds or until the flag is set; true when it is set.
        bool waitFor(int ms);
        bool isSet() const;

    private:
        mutable std::mutex mutex_;
        std::condition_variable wake_;
        bool set_ = false;
    };

    // Where a pass queues the removal of a visitor's permissions; false when its marks could not be
    // written (the pass's batch is then undone).
    using QueueDownload = std::function<bool(const std::string& visitorRecordId, CMDDownload cmd)>;

    explicit AutoCheckOutTask(std::shared_ptr<StopFlag> stop);

    // Returns once the stop flag is set.
    void Run() override;

    // One sign-off pass at `time` (a local ISO date-time text). In one database batch every
    // overdue record gets its new status ("registered" -> "overdueAutoSignOff", "notRegister" ->
    // "overdueNotRegister") with UpdateTime and LeaveTime = time, and the appointments with the
    // signed-off records' ids are deleted; a failed write undoes the whole batch (an Error line;
    // the next pass tries again); the removal of each signed-off registered visitor's permissions
    // is asked for in the same batch (CMD_DELETE, in the order the records were read: its marks
    // are part of the batch, so a pass that rolled back marks nothing, and marks that cannot be
    // written undo the pass). After the batch has
    // committed, the auth codes of the deleted appointments are freed. A pass stopped between records stores nothing. Then, with `notify`, one "appointmentDeleted" with an empty "authCode" goes to the
    // framework. A pass that signs nothing off does nothing more. Reports nothing; any thread.
    static void signOff(const std::string& time, bool notify);
    // The same, queueing through `queue` (the download manager's addDownload by default).
    static void signOff(const std::string& time, bool notify, const QueueDownload& queue);

    // The local midnight that began the day of `now`, as a local ISO date-time text.
    static std::string startOfDay(time_t now);

private:
    std::shared_ptr<StopFlag> stop_;
};

}  // namespace visitorserver
