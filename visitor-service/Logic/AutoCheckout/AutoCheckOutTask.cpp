#include "Logic/AutoCheckout/AutoCheckOutTask.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "keel/Clock.h"
#include "keel/Log.h"
#include "keel/WallClock.h"
#include "keel/TimeUtil.h"

namespace visitorserver {

namespace {

constexpr int kCheckOutPauseMs = 900;

// The stop flag of the task whose pass runs on this thread (none for a pass run elsewhere).
thread_local const AutoCheckOutTask::StopFlag* tPassStop = nullptr;

bool passStopped()
{
    return tPassStop != nullptr && tPassStop->isSet();
}

bool queueToManager(const std::string& visitorRecordId, CMDDownload cmd)
{
    return Keel::CSingleton<VisitorAccessDownloadManager>::Instance().addDownload(visitorRecordId, cmd);
}

std::string signedOffStatus(const std::string& registerStatus)
{
    if (registerStatus == "registered") {
        return "overdueAutoSignOff";
    }
    if (registerStatus == "notRegister") {
        return "overdueNotRegister";
    }
    return "UnKnown";
}

}  // namespace

void AutoCheckOutTask::StopFlag::set()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    wake_.notify_all();
}

bool AutoCheckOutTask::StopFlag::isSet() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool AutoCheckOutTask::StopFlag::waitFor(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
}

AutoCheckOutTask::AutoCheckOutTask(std::shared_ptr<StopFlag> stop) : stop_(std::move(stop)) {}

void AutoCheckOutTask::Run()
{
    // The passes of this run look at its stop; the thread forgets it when the run ends.
    struct PassStop {
        explicit PassStop(const StopFlag* stop) { tPassStop = stop; }
        ~PassStop() { tPassStop = nullptr; }
    } passStop(stop_.get());
    const time_t start = Keel::WallClock::Now();
    PassRetries passes([](const std::string& time, bool notify, size_t partSize) {
        return tryPass(time, notify, partSize, queueToManager);
    });
    passes.add(startOfDay(start), false);
    NightPasses nights(start);
    do {
        lookAtPasses(nights, passes, [this] { return stop_->isSet(); });
    } while (!stop_->waitFor(kCheckOutPauseMs));
}

void lookAtPasses(NightPasses& nights, PassRetries& passes, const std::function<bool()>& stopped)
{
    // Every pass whose moment has come, also one that went by while a pass ran, with its moment.
    bool stored = true;
    while (stored && !stopped()) {
        time_t moment = 0;
        while (nights.nextDue(Keel::WallClock::Now(), moment)) {
            passes.add(Keel::TimeUtil::TimeT2LocalTimeStrISO(moment), true);
        }
        stored = passes.runDue();
    }
}

PassOutcome AutoCheckOutTask::tryPass(const std::string& time, bool notify, size_t partSize,
                                      const QueueDownload& queue)
{
    auto& appointments = Keel::CSingleton<AppointmentManager>::Instance();
    CDatabaseConn::CQuietFailures quiet;
    PassOutcome outcome;
    // Who may be overdue is read first, with the connection free between the reads, so that a pass
    // over many visitors keeps no request waiting for its whole length; a pass that finds no one
    // writes nothing.
    OverdueVisitorList overdue;
    if (!VisitorRecordSession::queryOverdue(overdue, time)) {
        outcome.failure = quiet.first();
        return outcome;
    }
    outcome.found = overdue.size();
    const size_t part = std::max<size_t>(partSize, 1);
    bool failed = false;
    for (size_t from = 0; from < overdue.size() && !failed; from += part) {
        if (part < overdue.size()) {
            // Left in the log, the pages of the parts stored before (by this try or an earlier
            // one) would need room beside this part's.
            static_cast<void>(database().Checkpoint());  // what it cannot move stays in the log, as it may
        }
        const size_t to = overdue.size() - from > part ? from + part : overdue.size();
        std::vector<std::string> signedOff;
        std::vector<std::string> freedCodes;
        // Each record found is read again in the batch, and signed off when it is still overdue:
        // that check, the new statuses and the deletion of the signed-off visitors' appointments
        // are one batch, so no terminal event changes a record between its check and its new
        // status, and a stop in between never leaves an appointment holding its code for a
        // signed-off visitor.
        const bool committed = CDatabaseConn::runBatch([&] {
            signedOff.clear();
            for (size_t i = from; i < to; ++i) {
                if (passStopped()) {
                    outcome.stopped = true;  // the part is undone; the next start runs it
                    return false;
                }
                const std::string& visitorRecordId = overdue[i].second;
                std::string registerStatus;
                if (!VisitorRecordSession::overdueStatus(visitorRecordId, time, registerStatus)) {
                    return false;
                }
                if (registerStatus.empty()) {
                    continue;  // no longer overdue: changed since it was found
                }
                if (!VisitorRecordSession::updateRegisterStatus(visitorRecordId, signedOffStatus(registerStatus),
                                                                time)) {
                    return false;
                }
                // Its marks are part of this batch: marks that cannot be written undo the part.
                if (registerStatus == "registered" && !queue(visitorRecordId, CMD_DELETE)) {
                    return false;
                }
                signedOff.push_back(visitorRecordId);
            }
            return signedOff.empty() || appointments.removeAppointmentsInBatch(signedOff, freedCodes);
        });
        if (!committed) {
            outcome.failure = quiet.first();
            failed = true;
            continue;
        }
        ++outcome.parts;
        outcome.signedOff += signedOff.size();
        appointments.releaseAuthCodes(freedCodes);
    }
    outcome.stored = !failed;
    if (outcome.signedOff > 0 && notify) {
        TWebsocket(protocol::AppointmentDeleteNotifyData());
    }
    return outcome;
}

PassRetries::PassRetries(Try tryPass) : try_(std::move(tryPass)) {}

void PassRetries::add(const std::string& time, bool notify)
{
    Pass pass;
    pass.time = time;
    pass.notify = notify;
    passes_.push_back(std::move(pass));
}

bool PassRetries::runDue()
{
    bool storedAny = false;
    while (!passes_.empty()) {
        Pass& pass = passes_.front();
        const int64_t begin = Keel::Clock::NowMs();
        if (begin < pass.nextTryMs) {
            break;
        }
        const PassOutcome outcome = try_(pass.time, pass.notify, pass.partSize);
        const int64_t took = Keel::Clock::NowMs() - begin;
        pass.parts += outcome.parts;
        pass.signedOff += outcome.signedOff;
        if (outcome.stopped) {
            if (pass.parts == 0) {
                LOG_INFO("The automatic check-out at [%s] was stopped; nothing of it is stored, the next start runs it.",
                         pass.time.c_str());
            } else {
                LOG_INFO("The automatic check-out at [%s] was stopped after %zu visitors signed off; the next start "
                         "signs off the others.",
                         pass.time.c_str(), pass.signedOff);
            }
            passes_.clear();
            break;
        }
        if (outcome.stored) {
            if (pass.failures > 0) {
                LOG_INFO("The automatic check-out at [%s] is stored, at its try %d: %zu visitors signed off in %zu "
                         "parts.",
                         pass.time.c_str(), pass.failures + 1, pass.signedOff, pass.parts);
            }
            passes_.pop_front();
            storedAny = true;
            continue;
        }
        ++pass.failures;
        if (pass.kindsLogged.insert(outcome.failure.code).second) {
            CDatabaseConn::logFailure(outcome.failure);
            LOG_ERROR("The automatic check-out at [%s] was not stored; it is tried again until it stores, in parts "
                      "when the whole pass cannot be.",
                      pass.time.c_str());
        }
        if (outcome.found > 0) {
            pass.partSize = std::max<size_t>(std::min(pass.partSize, outcome.found) / 2, 1);
        }
        const int64_t doubled = kFirstWaitMs << std::min(pass.failures - 1, 5);
        pass.nextTryMs = begin + took + std::max(std::min(doubled, kLongestWaitMs), kWaitPerTry * took);
        break;
    }
    return storedAny;
}

std::string AutoCheckOutTask::startOfDay(time_t now)
{
    Keel::TimeUtil::LocalDay day;
    return Keel::TimeUtil::LocalDayOf(now, day) ? Keel::TimeUtil::TimeT2LocalTimeStrISO(day.first) : std::string();
}

NightPasses::NightPasses(time_t start)
{
    Keel::TimeUtil::LocalDay day;
    covered_ = Keel::TimeUtil::LocalDayOf(start, day) ? day.first - 1 : start;
}

bool NightPasses::nextDue(time_t now, time_t& moment)
{
    Keel::TimeUtil::LocalDay today;
    Keel::TimeUtil::LocalDay yesterday;
    if (!Keel::TimeUtil::LocalDayOf(now, today) || !Keel::TimeUtil::LocalDayOf(today.first - 1, yesterday)) {
        return false;
    }
    if (covered_ > today.last) {
        covered_ = today.first - 1;  // the clock was put back by a day or more: from the night of its day
    }
    // The firing moments, 23:59:58 and 23:59:59 local time, of the night before and of tonight.
    for (const time_t firing : {yesterday.last - 1, yesterday.last, today.last - 1, today.last}) {
        if (firing > covered_ && firing <= now) {
            covered_ = firing;
            moment = firing;
            return true;
        }
    }
    return false;
}

}  // namespace visitorserver
