#include "Logic/AutoCheckout/AutoCheckOutTask.h"

#include <chrono>
#include <utility>
#include <vector>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/VisitorNotifyRecords.h"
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
    signOff(startOfDay(start), false);
    NightPasses nights(start);
    do {
        // Every pass whose moment has come, also one that went by while a pass ran, with its moment.
        time_t moment = 0;
        while (!stop_->isSet() && nights.nextDue(Keel::WallClock::Now(), moment)) {
            signOff(Keel::TimeUtil::TimeT2LocalTimeStrISO(moment), true);
        }
    } while (!stop_->waitFor(kCheckOutPauseMs));
}

void AutoCheckOutTask::signOff(const std::string& time, bool notify)
{
    signOff(time, notify, queueToManager);
}

void AutoCheckOutTask::signOff(const std::string& time, bool notify, const QueueDownload& queue)
{
    auto& appointments = Keel::CSingleton<AppointmentManager>::Instance();
    std::vector<std::string> freedCodes;
    bool signedOffAny = false;
    bool stopped = false;
    // Who may be overdue is read first, with the connection free between the reads, so that a pass
    // over many visitors keeps no request waiting for its whole length; a pass that finds no one
    // writes nothing.
    OverdueVisitorList overdue;
    if (!VisitorRecordSession::queryOverdue(overdue, time)) {
        LOG_ERROR("The automatic check-out at [%s] was not stored; it is tried again at the next pass.", time.c_str());
        return;
    }
    if (overdue.empty()) {
        return;
    }
    // Each record found is read again in the batch, and signed off when it is still overdue: that
    // check, the new statuses and the deletion of the signed-off visitors' appointments are one
    // batch, so no terminal event changes a record between its check and its new status, and a
    // stop in between never leaves an appointment holding its code for a signed-off visitor.
    const bool committed = CDatabaseConn::runBatch([&] {
        std::vector<std::string> signedOff;
        for (const auto& record : overdue) {
            if (passStopped()) {
                // Stopped between records: nothing of the pass is stored; the next start runs it.
                stopped = true;
                return false;
            }
            const std::string& visitorRecordId = record.second;
            std::string registerStatus;
            if (!VisitorRecordSession::overdueStatus(visitorRecordId, time, registerStatus)) {
                return false;
            }
            if (registerStatus.empty()) {
                continue;  // no longer overdue: changed since it was found
            }
            if (!VisitorRecordSession::updateRegisterStatus(visitorRecordId, signedOffStatus(registerStatus), time)) {
                return false;
            }
            // Its marks are part of this batch: marks that cannot be written undo the whole pass.
            if (registerStatus == "registered" && !queue(visitorRecordId, CMD_DELETE)) {
                return false;
            }
            signedOff.push_back(visitorRecordId);
        }
        signedOffAny = !signedOff.empty();
        return !signedOffAny || appointments.removeAppointmentsInBatch(signedOff, freedCodes);
    });
    if (stopped) {
        LOG_INFO("The automatic check-out at [%s] was stopped; nothing of it is stored, the next start runs it.",
                 time.c_str());
        return;
    }
    if (!committed) {
        LOG_ERROR("The automatic check-out at [%s] was not stored; it is tried again at the next pass.", time.c_str());
        return;
    }
    appointments.releaseAuthCodes(freedCodes);
    if (signedOffAny && notify) {
        TWebsocket(protocol::AppointmentDeleteNotifyData());
    }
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
