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

void queueToManager(const std::string& visitorRecordId, CMDDownload cmd)
{
    Keel::CSingleton<VisitorAccessDownloadManager>::Instance().addDownload(visitorRecordId, cmd);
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
    signOff(startOfDay(Keel::WallClock::Now()), false);
    do {
        const time_t now = Keel::WallClock::Now();
        if (isNightPassTime(now)) {
            signOff(Keel::TimeUtil::TimeT2LocalTimeStrISO(now), true);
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
            if (registerStatus == "registered") {
                // Its marks are part of this batch.
                queue(visitorRecordId, CMD_DELETE);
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
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // whatever the zone says for that midnight
    return Keel::TimeUtil::TimeT2LocalTimeStrISO(mktime(&local));
}

bool AutoCheckOutTask::isNightPassTime(time_t now)
{
    const std::string timeOfDay = Keel::TimeUtil::TimeT2StrTime(now);
    return timeOfDay == "23:59:58" || timeOfDay == "23:59:59";
}

}  // namespace visitorserver
