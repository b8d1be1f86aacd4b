#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "DatabaseSession/DatabaseConn.h"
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

// What one try of a check-out pass did.
struct PassOutcome {
    bool stored = false;   // every visitor overdue at its moment is signed off now (also when none was)
    bool stopped = false;  // the task's stop came during it: the part under way was not stored
    size_t found = 0;      // the visitors it found overdue (0 also when that read failed)
    size_t parts = 0;      // the parts it stored, each one batch with its marks
    size_t signedOff = 0;  // the visitors those parts signed off
    CDatabaseConn::Failure failure;  // the first statement that failed (code 0: none did)
};

// The check-out's passes that have not stored yet, each tried again until it stores (a full
// disk, a refused write). The passes are tried in the order they were added (their moments'
// order): a pass waits behind an earlier one that has not stored, so every visitor is signed off
// with the first moment at which it was overdue. A pass's tries keep a bounded pace: the first
// again kFirstWaitMs after it failed, each further wait twice the one before up to kLongestWaitMs,
// and never less than kWaitPerTry times what the failed try took (Keel::Clock). After a failed
// try the pass is stored in parts, each one batch with its marks, of half as many visitors as the
// failed try's parts (at least one), so a pass that needs more log than the disk has room for
// still stores. Each kind of failure (the engine's code) of a pass is logged once, at Error, with
// the statement that failed; a pass that stores after failing says so at Info. Not thread-safe:
// the task's own.
class PassRetries {
public:
    static constexpr int64_t kFirstWaitMs = 2000;
    static constexpr int64_t kLongestWaitMs = 60000;
    static constexpr int64_t kWaitPerTry = 10;
    static constexpr size_t kWhole = std::numeric_limits<size_t>::max();

    // One try of the pass at `time` (a local ISO date-time text), with `notify`, in parts of at
    // most `partSize` visitors (kWhole: one batch).
    using Try = std::function<PassOutcome(const std::string& time, bool notify, size_t partSize)>;

    explicit PassRetries(Try tryPass);

    // A pass that has fallen due: tried at the next runDue, after those added before it.
    void add(const std::string& time, bool notify);
    // Tries the passes in order while each one's turn has come at Keel::Clock::NowMs(), until one
    // does not store; a stopped try ends the task's passes (all are forgotten). True when it
    // stored at least one pass.
    bool runDue();
    // The passes not stored yet.
    size_t pending() const { return passes_.size(); }

private:
    struct Pass {
        std::string time;
        bool notify = false;
        size_t partSize = kWhole;
        int failures = 0;
        int64_t nextTryMs = 0;
        std::set<int> kindsLogged;
        size_t parts = 0;
        size_t signedOff = 0;
    };

    Try try_;
    std::deque<Pass> passes_;
};

// One look of the check-out's loop at Keel::WallClock: every night pass due is added (NightPasses,
// each with its moment) and the passes due are tried (PassRetries); again while they store, for
// the moments that came meanwhile, unless `stopped`.
void lookAtPasses(NightPasses& nights, PassRetries& passes, const std::function<bool()>& stopped);

// The automatic check-out: signs off every overdue visitor. Runs on AutoTaskManager's loop from
// the manager's start to its stop: one pass at once for everything that fell due before today
// (without notification), then, looking at the wall clock (Keel::WallClock) every 900 ms, each
// night one pass at 23:59:58 and one at 23:59:59 (with notification; NightPasses), a pass whose
// moment went by during another running at the next look with its own moment. A pass that does
// not store is tried again at the loop's looks until it does (PassRetries).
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

    // One try of the sign-off pass at `time` (a local ISO date-time text), in parts of at most
    // `partSize` of the records found overdue, in the order read. In one database batch a part's
    // records that are still overdue get their new status ("registered" -> "overdueAutoSignOff",
    // "notRegister" -> "overdueNotRegister") with UpdateTime and LeaveTime = time, and the
    // appointments with their ids are deleted; the removal of each signed-off registered
    // visitor's permissions is asked for in the same batch (CMD_DELETE: its marks are part of the
    // batch, so a part that rolled back marks nothing, and marks that cannot be written undo the
    // part). A failed read or write undoes the part and ends the try; the parts stored before it
    // stay. After each part has committed, the auth codes of its deleted appointments are freed,
    // and the log is moved into the file before the next part (a disk without room for the log of
    // the whole pass may hold a part's). A part stopped between records stores nothing. Then,
    // with `notify`, when the try signed anyone off, one "appointmentDeleted" with an empty
    // "authCode" goes to the framework. The connection does not log the failed statements
    // (CDatabaseConn::CQuietFailures): the first is in the outcome. Any thread.
    static PassOutcome tryPass(const std::string& time, bool notify, size_t partSize, const QueueDownload& queue);

    // The local midnight that began the day of `now`, as a local ISO date-time text.
    static std::string startOfDay(time_t now);

private:
    std::shared_ptr<StopFlag> stop_;
};

}  // namespace visitorserver
