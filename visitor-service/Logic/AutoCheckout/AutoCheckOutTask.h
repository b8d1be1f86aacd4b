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

// The automatic check-out: signs off every overdue visitor. Runs on AutoTaskManager's loop from
// the manager's start to its stop: one pass at once for everything that fell due before today
// (without notification), then, looking at the wall clock (Keel::WallClock) every 900 ms, one
// pass whenever the local time of day reads "23:59:58" or "23:59:59" (with notification), that
// is two or three passes every night.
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

    // Where a pass queues the removal of a visitor's permissions.
    using QueueDownload = std::function<void(const std::string& visitorRecordId, CMDDownload cmd)>;

    explicit AutoCheckOutTask(std::shared_ptr<StopFlag> stop);

    // Returns once the stop flag is set.
    void Run() override;

    // One sign-off pass at `time` (a local ISO date-time text). In one database batch every
    // overdue record gets its new status ("registered" -> "overdueAutoSignOff", "notRegister" ->
    // "overdueNotRegister") with UpdateTime and LeaveTime = time, and the appointments with the
    // signed-off records' ids are deleted; a failed write undoes the whole batch (an Error line;
    // the next pass tries again); the removal of each signed-off registered visitor's permissions
    // is asked for in the same batch (CMD_DELETE, in the order the records were read: its marks
    // are part of the batch, so a pass that rolled back marks nothing). After the batch has
    // committed, the auth codes of the deleted appointments are freed. A pass stopped between records stores nothing. Then, with `notify`, one "appointmentDeleted" with an empty "authCode" goes to the
    // framework. A pass that signs nothing off does nothing more. Reports nothing; any thread.
    static void signOff(const std::string& time, bool notify);
    // The same, queueing through `queue` (the download manager's addDownload by default).
    static void signOff(const std::string& time, bool notify, const QueueDownload& queue);

    // The local midnight that began the day of `now`, as a local ISO date-time text.
    static std::string startOfDay(time_t now);
    // True when the local time of day of `now` is "23:59:58" or "23:59:59".
    static bool isNightPassTime(time_t now);

private:
    std::shared_ptr<StopFlag> stop_;
};

}  // namespace visitorserver
