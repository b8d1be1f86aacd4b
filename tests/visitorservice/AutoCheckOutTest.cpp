// The automatic check-out: one sign-off pass (statuses, queued removals, appointments, the
// notification), the pass waiting for a download in progress without holding the database, and
// the task's passes at start and every night, driven by the test clock.

#include <cstdio>
#include <ctime>
#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/AppointmentSession.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AutoCheckout/AutoCheckOutTask.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "keel/WallClock.h"
#include "CheckOutPass.h"
#include "RefusedWrites.h"
#include "TerminalEventsKit.h"
#include "support/ScratchFolder.h"
#include "keel/Clock.h"
#include "keel/TimeUtil.h"

namespace {

using handlertest::columnOf;
using handlertest::insertRow;
using handlertest::rowCount;
using visitorserver::AutoCheckOutTask;
using visitorserver::NightPasses;
using visitorserver::PassRetries;
using visitorserver::CMDDownload;
using Downloads = std::vector<std::pair<std::string, int>>;

// The local moment `days` after the day of `now` at hh:mm:ss.
time_t localMoment(time_t now, int days, int hour, int minute, int second)
{
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_mday += days;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return mktime(&local);
}

std::string iso(time_t t)
{
    return Keel::TimeUtil::TimeT2LocalTimeStrISO(t);
}

void storeVisitor(const std::string& id, const std::string& status, const std::string& leaveTime,
                  const std::string& authCode = "")
{
    insertRow("VisitorRecord", {{"VisitorRecordID", id}, {"Uuid", "U-" + id}, {"RegisterStatus", status},
                                {"AppointmentLeaveTime", leaveTime}, {"LeaveTime", "before"},
                                {"UpdateTime", "before"}});
    if (!authCode.empty()) {
        insertRow("Appointment", {{"AppointmentID", id}, {"AuthCode", authCode}});
    }
}

std::string statusOf(const std::string& id)
{
    return columnOf("VisitorRecord", "VisitorRecordID", id, "RegisterStatus");
}

// ---- one pass -----------------------------------------------------------------------------------

class AutoCheckOutPass : public terminaltest::TerminalTest {
protected:
    // Runs a pass at `time` with the removals recorded instead of queued.
    // The removals the pass asked for in its batch; none when the batch rolled back (its marks go
    // with it).
    Downloads signOff(const std::string& time, bool notify)
    {
        Downloads queued;
        const bool stored = handlertest::checkOutPass(time, notify, [&](const std::string& id, CMDDownload cmd) {
            queued.emplace_back(id, cmd);
            return true;
        });
        return stored ? queued : Downloads();
    }
};

// At today's midnight: what was due before is signed off, registered visitors lose their
// permissions, their appointments end; today's and settled visitors stay.
TEST_F(AutoCheckOutPass, OverdueVisitorsAreSignedOffAndTheirAppointmentsEnd)
{
    const time_t now = time(nullptr);
    const std::string midnight = AutoCheckOutTask::startOfDay(now);
    ASSERT_EQ(midnight, iso(localMoment(now, 0, 0, 0, 0)));
    const std::string yesterday = iso(localMoment(now, -1, 18, 0, 0));
    storeVisitor("came", "registered", yesterday, "0042");
    storeVisitor("never", "notRegister", yesterday, "0043");
    storeVisitor("today", "registered", iso(localMoment(now, 0, 18, 0, 0)), "0044");
    storeVisitor("left", "signOff", yesterday);
    storeVisitor("late", "overdueAutoSignOff", yesterday);
    storeVisitor("open", "registered", "");

    terminaltest::NotificationLink link;
    ASSERT_TRUE(link.connected());
    EXPECT_EQ(signOff(midnight, false), (Downloads{{"came", 0}, {"open", 0}}));

    const struct {
        const char* id;
        const char* status;
        bool changed;
    } expected[] = {
        {"came", "overdueAutoSignOff", true}, {"never", "overdueNotRegister", true}, {"open", "overdueAutoSignOff", true},
        {"today", "registered", false},       {"left", "signOff", false},            {"late", "overdueAutoSignOff", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(statusOf(e.id), e.status);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", e.id, "UpdateTime"), e.changed ? midnight : "before");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", e.id, "LeaveTime"), e.changed ? midnight : "before");
    }
    EXPECT_EQ(rowCount("Appointment"), 1);
    EXPECT_EQ(rowCount("Appointment", "AppointmentID", "today"), 1);

    // A second pass finds nothing more; with notification it still sends none.
    EXPECT_TRUE(signOff(midnight, true).empty());
    EXPECT_FALSE(log.has(Keel::LogLevel::Info, "Websocket Notify Success.Type[appointmentDeleted]"));

    // The night pass of the same day: one notification with an empty code.
    EXPECT_EQ(signOff(iso(localMoment(now, 0, 23, 59, 58)), true), (Downloads{{"today", 0}}));
    EXPECT_EQ(statusOf("today"), "overdueAutoSignOff");
    EXPECT_EQ(rowCount("Appointment"), 0);
    ASSERT_TRUE(link.waitFor("appointmentDeleted", 1));
    EXPECT_EQ(link.dataOf("appointmentDeleted"), std::vector<std::string>{R"({"authCode":""})"});
}

// `t` written with the zone offset `hours` east of UTC ("Z" for 0), as another writer would.
std::string inOffset(time_t t, int hours)
{
    const time_t shifted = t + hours * 3600;
    struct tm parts {};
    gmtime_r(&shifted, &parts);
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    if (hours == 0) {
        return std::string(text) + "Z";
    }
    char zone[16];
    std::snprintf(zone, sizeof(zone), "%c%02d:00", hours < 0 ? '-' : '+', hours < 0 ? -hours : hours);
    return text + std::string(zone);
}

// `t` as a local text with a blank and without seconds or offset.
std::string localMinutes(time_t t)
{
    return Keel::TimeUtil::TimeT2StrDatetime(t).substr(0, 16);
}

// Leave times are compared as the moments they name, whatever zone or form they are written in,
// in a service whose zone is not UTC; one that names no moment counts as empty.
TEST_F(AutoCheckOutPass, LeaveTimesCompareAsMomentsInEveryForm)
{
    support::TimeZone zone("<-05>5");
    const time_t now = time(nullptr);
    const time_t midnight = localMoment(now, 0, 0, 0, 0);
    const struct {
        const char* id;
        std::string leaveTime;
        bool signedOff;
    } cases[] = {
        {"same day, local, blank, no seconds", localMinutes(midnight + 23 * 3600), false},
        {"a minute before, local, blank", localMinutes(midnight - 60), true},
        {"an hour after, east of UTC", inOffset(midnight + 3600, 8), false},
        {"a second before, east of UTC", inOffset(midnight - 1, 8), true},
        {"an hour after, in UTC", inOffset(midnight + 3600, 0), false},
        {"exactly then, west of UTC", inOffset(midnight, -9), true},
        {"four hours after, in UTC", inOffset(midnight + 4 * 3600, 0), false},
        {"empty", "", true},
        {"no time", "tomorrow", true},
    };
    for (const auto& c : cases) {
        storeVisitor(c.id, "registered", c.leaveTime);
    }

    signOff(iso(midnight), false);

    for (const auto& c : cases) {
        EXPECT_EQ(statusOf(c.id), c.signedOff ? "overdueAutoSignOff" : "registered") << c.id << " " << c.leaveTime;
    }
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn,
                        "Visitor record [no time] has an appointment leave time that is no time; it counts as empty."));
}

// The new statuses and the appointment deletions are one batch: when the deletion fails, no
// status changes, nothing is queued and no code is freed; the next pass does it all.
TEST_F(AutoCheckOutPass, StatusesAndAppointmentDeletionsAreOneBatch)
{
    const std::string midnight = AutoCheckOutTask::startOfDay(time(nullptr));
    storeVisitor("came", "registered", "2000-01-01T18:00:00+08:00", "0042");
    storeVisitor("never", "notRegister", "2000-01-01T18:00:00+08:00", "0043");
    auto& pool = Keel::CSingleton<visitorserver::AppointmentManager>::Instance();
    ASSERT_TRUE(pool.initAuthCodePool());
    while (!pool.allocAuthCode().empty()) {
    }
    {
        handlertest::RefusedWrites refused("DELETE", "Appointment");
        EXPECT_TRUE(signOff(midnight, false).empty());
    }
    EXPECT_EQ(statusOf("came"), "registered");
    EXPECT_EQ(statusOf("never"), "notRegister");
    EXPECT_EQ(rowCount("Appointment"), 2);
    EXPECT_EQ(pool.allocAuthCode(), "");
    EXPECT_TRUE(log.has(Keel::LogLevel::Error, "The automatic check-out at [" + midnight +
                                                   "] was not stored; it is tried again until it stores, in parts when the whole pass cannot be."));

    EXPECT_EQ(signOff(midnight, false), (Downloads{{"came", 0}}));
    EXPECT_EQ(statusOf("came"), "overdueAutoSignOff");
    EXPECT_EQ(statusOf("never"), "overdueNotRegister");
    EXPECT_EQ(rowCount("Appointment"), 0);
    std::set<std::string> freed{pool.allocAuthCode(), pool.allocAuthCode()};
    EXPECT_EQ(freed, (std::set<std::string>{"0042", "0043"}));
    ASSERT_TRUE(pool.initAuthCodePool());
}

// ---- which night passes are due ------------------------------------------------------------------

// Every moment due at `now`, in the order given.
std::vector<time_t> drain(NightPasses& nights, time_t now)
{
    std::vector<time_t> due;
    for (time_t moment = 0; nights.nextDue(now, moment);) {
        due.push_back(moment);
    }
    return due;
}

// Seeded schedules of looks at the clock (a quiet loop, passes that take seconds or hours, nights
// slept through, restarts) in zones with and without daylight saving: each night's two moments are
// due once, in order, at the first look at or after them, and never for a night before the day the
// task started on (the start-up pass's). A look more than a night late leaves out only the nights
// before the last one.
TEST(NightPasses, EachNightIsDueOnceAtTheFirstLookAfterItsMomentsWhateverTheSchedule)
{
    for (const char* rule : {"<+08>-8", "EST5EDT,M3.2.0,M11.1.0", "<+14>-14", "<-0930>9:30"}) {
        support::TimeZone zone(rule);
        for (unsigned seed = 1; seed <= 150; ++seed) {
            SCOPED_TRACE(std::string(rule) + " seed " + std::to_string(seed));
            std::mt19937 random(seed);
            time_t now = 1767225600 + static_cast<time_t>(random() % (365 * 86400));  // in 2026
            std::optional<NightPasses> nights;
            time_t startDay = 0;
            std::set<time_t> run;
            const auto start = [&] {
                nights.emplace(now);
                startDay = localMoment(now, 0, 0, 0, 0);
                run.clear();
            };
            start();
            for (int look = 0; look < 300; ++look) {
                switch (random() % 8) {
                case 0:
                case 1:
                    now += 1;  // the loop's pause
                    break;
                case 2:
                    now += random() % 6;  // a pass of a few seconds
                    break;
                case 3:
                case 4:  // a few seconds before the next night's first moment
                    now = std::max(now, localMoment(now, 0, 23, 59, 58) - static_cast<time_t>(random() % 4));
                    break;
                case 5:
                    now += random() % 7200;  // a pass of hours
                    break;
                case 6:
                    now += random() % (3 * 86400);  // the machine slept
                    break;
                default:
                    start();  // a restart: the start-up pass covers the nights before today
                    break;
                }
                const std::vector<time_t> due = drain(*nights, now);
                for (size_t i = 0; i < due.size(); ++i) {
                    const std::string timeOfDay = Keel::TimeUtil::TimeT2StrTime(due[i]);
                    EXPECT_TRUE(timeOfDay == "23:59:58" || timeOfDay == "23:59:59") << iso(due[i]);
                    EXPECT_LE(due[i], now) << iso(due[i]) << " due at " << iso(now);
                    EXPECT_GE(due[i], startDay) << iso(due[i]) << ": a night of the start-up pass";
                    EXPECT_TRUE(i == 0 || due[i - 1] < due[i]) << "out of order";
                    EXPECT_TRUE(run.insert(due[i]).second) << iso(due[i]) << " due twice";
                }
                // Every moment of last night and tonight that has come is run by now.
                for (const int day : {-1, 0}) {
                    for (const int second : {58, 59}) {
                        const time_t firing = localMoment(now, day, 23, 59, second);
                        if (firing <= now && firing >= startDay) {
                            EXPECT_EQ(run.count(firing), 1u) << iso(firing) << " not due at " << iso(now);
                        }
                    }
                }
            }
        }
    }
}

// A clock put back within the night due nothing again; put back by a day, that day's night is due
// at its moments; the first night is the start's own, whatever the hour of the start.
TEST(NightPasses, AClockPutBackADayRunsThatDaysNight)
{
    support::TimeZone zone("<+08>-8");
    const auto at = [](const char* text) {
        time_t t = 0;
        EXPECT_TRUE(Keel::TimeUtil::ReadMoment(text, t)) << text;
        return t;
    };
    NightPasses nights(at("2026-12-16T23:59:59+08:00"));
    EXPECT_EQ(drain(nights, at("2026-12-16T23:59:59+08:00")),
              (std::vector<time_t>{at("2026-12-16T23:59:58+08:00"), at("2026-12-16T23:59:59+08:00")}));
    EXPECT_TRUE(drain(nights, at("2026-12-16T23:59:58+08:00")).empty()) << "put back within the night";
    EXPECT_TRUE(drain(nights, at("2026-12-17T00:00:05+08:00")).empty());
    EXPECT_TRUE(drain(nights, at("2026-12-15T12:00:00+08:00")).empty()) << "put back a day: not yet";
    EXPECT_EQ(drain(nights, at("2026-12-15T23:59:58+08:00")), std::vector<time_t>{at("2026-12-15T23:59:58+08:00")});
}

// ---- passes that do not store -------------------------------------------------------------------

// The site as a pass's try sees it: visitors and their leave moments, and what keeps a part from
// being stored: every write refused (a failure kind), or room for at most `room` sign-offs in a
// part (a full disk: the engine's "full", 13), or the task's stop after some parts.
struct SiteModel {
    struct Tried {
        int run;
        std::string time;
        time_t moment;
        int64_t atMs;
        int64_t tookMs;
        size_t partSize;
        size_t found;
        bool stored;
        int kind;
    };

    std::map<int, time_t> leave;
    std::map<int, time_t> signedOffAt;
    int refused = 0;
    size_t room = PassRetries::kWhole;
    int stopAfterParts = -1;  // -1: no stop
    bool stopped = false;
    int run = 0;
    std::vector<Tried> tries;

    visitorserver::PassOutcome tryPass(std::mt19937& random, Keel::ScopedTestClock& clock,
                                       Keel::ScopedTestWallClock& wallClock, const std::string& time, size_t partSize)
    {
        Tried tried{run, time, 0, Keel::Clock::NowMs(), 0, partSize, 0, false, 0};
        EXPECT_TRUE(Keel::TimeUtil::ReadMoment(time, tried.moment)) << time;
        std::vector<int> overdue;
        for (const auto& visitor : leave) {
            if (visitor.second <= tried.moment && signedOffAt.count(visitor.first) == 0) {
                overdue.push_back(visitor.first);
            }
        }
        visitorserver::PassOutcome outcome;
        outcome.found = overdue.size();
        for (size_t from = 0; from < overdue.size() && outcome.failure.code == 0 && !outcome.stopped;
             from += partSize) {
            const size_t part = std::min(partSize, overdue.size() - from);
            if (stopAfterParts == static_cast<int>(outcome.parts)) {
                outcome.stopped = stopped = true;
            } else if (refused != 0 || part > room) {
                outcome.failure.code = refused != 0 ? refused : 13;
            } else {
                for (size_t i = from; i < from + part; ++i) {
                    signedOffAt[overdue[i]] = tried.moment;
                }
                ++outcome.parts;
                outcome.signedOff += part;
            }
        }
        outcome.stored = !outcome.stopped && outcome.failure.code == 0;
        // A try takes a while, now and then a long while.
        tried.tookMs = static_cast<int64_t>(random() % 8 == 0 ? random() % 20000 : random() % 1500);
        clock.advance(tried.tookMs);
        wallClock.advance(tried.tookMs);
        tried.found = outcome.found;
        tried.stored = outcome.stored;
        tried.kind = outcome.failure.code;
        tries.push_back(tried);
        return outcome;
    }
};

// Seeded schedules of the task's looks (nights, passes that take seconds, machines that slept,
// restarts and stops) while the writes fail in turn for a kind, for room or not at all, through
// the task's own look: the passes are tried in the order of their moments, a later one never
// while an earlier one of the run has not stored; a failed pass is tried again at the first look
// after its wait, which doubles from PassRetries::kFirstWaitMs to kLongestWaitMs and is at least
// ten times what the failed try took, in parts of half the failed try's (at least one); each kind
// of failure of a pass is logged once at Error, and a pass that stores after failing says so once;
// once the writes go through every pass stores, and every visitor a stored pass found due is
// signed off, never before its leave moment.
TEST(PassRetries, EveryPassStoresInTheOrderOfItsMomentAtABoundedPaceWhateverTheSchedule)
{
    support::TimeZone zone("<+08>-8");
    Keel::ScopedTestClock clock;
    Keel::ScopedTestWallClock wallClock;
    Keel::LogCapture log;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        wallClock.set((1767225600 + static_cast<int64_t>(random() % (365 * 86400))) * 1000);  // in 2026
        SiteModel site;
        std::map<int, size_t> addedBeforeTry;  // visitor -> how many tries had been made then
        std::optional<PassRetries> passes;
        std::optional<NightPasses> nights;
        size_t runTries = 0;  // where the tries of the run begin
        // Each pass of the run logged its failures and its store as it should.
        const auto endRun = [&] {
            std::map<std::string, std::set<int>> kinds;
            std::map<std::string, int> failures;
            std::map<std::string, bool> storedAfterFailing;
            for (size_t i = runTries; i < site.tries.size(); ++i) {
                const SiteModel::Tried& tried = site.tries[i];
                if (tried.stored) {
                    storedAfterFailing[tried.time] = failures[tried.time] > 0;
                } else if (tried.kind != 0) {  // not a stopped one
                    kinds[tried.time].insert(tried.kind);
                    ++failures[tried.time];
                }
            }
            for (const auto& pass : kinds) {
                EXPECT_EQ(log.countHolding(Keel::LogLevel::Error,
                                       "The automatic check-out at [" + pass.first + "] was not stored"),
                          pass.second.size())
                    << pass.first;
            }
            for (const auto& pass : storedAfterFailing) {
                EXPECT_EQ(log.countHolding(Keel::LogLevel::Info,
                                       "The automatic check-out at [" + pass.first + "] is stored, at its try " +
                                           std::to_string(failures[pass.first] + 1) + ":"),
                          pass.second ? 1u : 0u)
                    << pass.first;
            }
        };
        const auto start = [&] {
            if (passes) {
                endRun();
            }
            log.clear();
            ++site.run;
            site.stopped = false;
            site.stopAfterParts = -1;
            runTries = site.tries.size();
            passes.emplace([&](const std::string& time, bool, size_t partSize) {
                return site.tryPass(random, clock, wallClock, time, partSize);
            });
            passes->add(AutoCheckOutTask::startOfDay(Keel::WallClock::Now()), false);
            nights.emplace(Keel::WallClock::Now());
        };
        // When the run's last try failed: the moment of the next one it is owed.
        const auto owedAt = [&]() -> std::optional<int64_t> {
            if (site.tries.size() == runTries || site.tries.back().stored) {
                return std::nullopt;
            }
            const SiteModel::Tried& last = site.tries.back();
            int failed = 0;
            for (size_t i = runTries; i < site.tries.size(); ++i) {
                failed += site.tries[i].time == last.time ? 1 : 0;
            }
            const int64_t doubled =
                std::min(PassRetries::kFirstWaitMs << std::min(failed - 1, 10), PassRetries::kLongestWaitMs);
            return last.atMs + last.tookMs + std::max(doubled, PassRetries::kWaitPerTry * last.tookMs);
        };
        const auto look = [&] {
            const size_t before = site.tries.size();
            const std::optional<int64_t> owed = owedAt();
            const int64_t now = Keel::Clock::NowMs();
            visitorserver::lookAtPasses(*nights, *passes, [] { return false; });
            if (owed) {
                EXPECT_EQ(site.tries.size() > before, now >= *owed)
                    << "a failed pass is tried again at the first look after its wait, and not before";
            }
            for (size_t i = std::max(before, runTries + 1); i < site.tries.size(); ++i) {
                const SiteModel::Tried& earlier = site.tries[i - 1];
                const SiteModel::Tried& later = site.tries[i];
                EXPECT_LE(earlier.moment, later.moment) << "tried in the order of their moments";
                EXPECT_TRUE(earlier.stored || earlier.time == later.time) << "a pass waits behind one not stored";
                if (earlier.time == later.time && earlier.found > 0) {
                    const size_t failedPart = std::min(earlier.partSize, earlier.found);
                    EXPECT_EQ(later.partSize, std::max<size_t>(failedPart / 2, 1)) << "parts of half the failed ones";
                }
            }
            if (site.stopped) {
                start();  // the stopped task has ended; the service starts again
            }
        };
        const auto pause = [&](int64_t ms) {
            wallClock.advance(ms);
            clock.advance(ms);
        };

        start();
        for (int step = 0; step < 250; ++step) {
            switch (random() % 12) {
            case 0:
            case 1:  // visitors whose leave moments lie about now
                for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) {
                    const int id = static_cast<int>(site.leave.size());
                    site.leave[id] = Keel::WallClock::Now() - 86400 + static_cast<time_t>(random() % (2 * 86400));
                    addedBeforeTry[id] = site.tries.size();
                }
                break;
            case 2:
                site.refused = std::vector<int>{0, 0, 19, 10}[random() % 4];
                break;
            case 3:
                site.room = std::vector<size_t>{PassRetries::kWhole, PassRetries::kWhole, 1, 2, 5, 0}[random() % 6];
                break;
            case 4:  // a few seconds before the next night's first moment
                wallClock.set(std::max<int64_t>(Keel::WallClock::NowMs(),
                                                (localMoment(Keel::WallClock::Now(), 0, 23, 59, 58) -
                                                 static_cast<time_t>(random() % 4)) * 1000));
                break;
            case 5:  // the machine slept
                pause(static_cast<int64_t>(random() % (2 * 86400)) * 1000);
                break;
            case 6:
                if (random() % 3 == 0) {
                    start();  // the service starts again
                } else {
                    site.stopAfterParts = static_cast<int>(random() % 3);  // its stop comes during a try
                }
                break;
            default:
                break;
            }
            pause(900);  // the loop's pause
            look();
        }
        // Writes go through again: every pass stores within its wait, which a try of at most 20 s
        // bounds.
        site.refused = 0;
        site.room = PassRetries::kWhole;
        site.stopAfterParts = -1;
        for (int64_t waited = 0; waited <= PassRetries::kWaitPerTry * 20000 + 900; waited += 900) {
            pause(900);
            look();
        }
        EXPECT_EQ(passes->pending(), 0u) << "every pass stored once writes went through";
        endRun();
        for (const auto& visitor : site.leave) {
            bool due = false;
            for (size_t i = addedBeforeTry[visitor.first]; i < site.tries.size() && !due; ++i) {
                due = site.tries[i].stored && site.tries[i].moment >= visitor.second;
            }
            const auto signedOff = site.signedOffAt.find(visitor.first);
            if (due) {
                EXPECT_NE(signedOff, site.signedOffAt.end()) << "visitor " << visitor.first << " left at "
                                                             << iso(visitor.second);
            }
            if (signedOff != site.signedOffAt.end()) {
                EXPECT_GE(signedOff->second, visitor.second) << "signed off before it left";
            }
        }
    }
}

// ---- a pass while a record is being downloaded ----------------------------------------------

class AutoCheckOutConcurrency : public terminaltest::TerminalTest {};

// The download manager holds its queue while a record's devices work, and they write to the
// database. A pass that queued its removals inside its database batch would wait for the
// manager while holding the database the manager waits for: the removals are queued only once
// the batch has committed, and the pass finishes when the download in progress does.
TEST_F(AutoCheckOutConcurrency, APassWaitsForTheDownloadInProgressWithoutHoldingTheDatabase)
{
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
    insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", "G1"}, {"DeviceGuid", "D1"}, {"DoorNo", 1}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "busy"}, {"RegisterStatus", "registered"},
                                {"AccessGroupGuid", "G1"}, {"AppointmentLeaveTime", "2999-01-01T00:00:00+00:00"}});
    storeVisitor("gone", "registered", "2000-01-01T00:00:00+00:00", "0042");

    // The device of "busy" is held at its first request, so the manager holds its queue.
    terminaltest::Gate& device = deviceGate;
    framework->setCapabilityGate(&device);
    auto& downloads = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    EXPECT_TRUE(downloads.addDownload("busy", visitorserver::CMD_ADD));
    ASSERT_TRUE(device.waitReached());

    std::promise<void> queueing;
    const auto queue = [&](const std::string& id, CMDDownload cmd) {
        queueing.set_value();
        return downloads.addDownload(id, cmd);  // waits for "busy"
    };
    std::promise<void> passed;
    std::thread pass([&] {
        EXPECT_TRUE(handlertest::checkOutPass(iso(time(nullptr)), false, queue));
        passed.set_value();
    });
    const bool queued = queueing.get_future().wait_for(support::kPatience) == std::future_status::ready;
    device.open();
    if (!queued || passed.get_future().wait_for(support::kPatience) != std::future_status::ready) {
        pass.detach();  // stuck for good: the pass and the download wait for each other
        FAIL() << "the pass and the download in progress deadlocked";
    }
    pass.join();
    EXPECT_EQ(statusOf("gone"), "overdueAutoSignOff");
    ASSERT_TRUE(terminaltest::waitForDownloads(log, {"busy", "gone"}, 2));
    EXPECT_EQ(terminaltest::takenDownloads(log, {"busy", "gone"}), (Downloads{{"busy", 1}, {"gone", 0}}));
    EXPECT_EQ(rowCount("Appointment"), 0);
}

// The task: the start-up pass signs off what fell due before today; every night in the last
// seconds of the day the night pass signs off that day's visitors and notifies once.
TEST_F(AutoCheckOutConcurrency, TheTaskSignsOffAtStartAndEveryNight)
{
    Keel::ScopedTestWallClock clock;
    const time_t today = localMoment(Keel::WallClock::Now(), 0, 10, 0, 0);
    const auto moveTo = [&clock](time_t moment) {
        // Half a second into the second, so the wall clock reads that second.
        clock.set(static_cast<int64_t>(moment) * 1000 + 500);
    };
    moveTo(today);
    storeVisitor("yesterday", "registered", iso(localMoment(today, -1, 18, 0, 0)), "0041");
    storeVisitor("today", "registered", iso(localMoment(today, 0, 18, 0, 0)), "0042");
    storeVisitor("tomorrow", "notRegister", iso(localMoment(today, 1, 18, 0, 0)), "0043");
    terminaltest::NotificationLink link;
    ASSERT_TRUE(link.connected());
    const std::set<std::string> records{"yesterday", "today", "tomorrow"};
    auto& autoTasks = Keel::CSingleton<visitorserver::AutoTaskManager>::Instance();
    const auto gone = [](const char* id) { return [id] { return rowCount("Appointment", "AppointmentID", id) == 0; }; };

    autoTasks.start();
    ASSERT_TRUE(support::eventually(gone("yesterday")));
    const std::string midnight = iso(localMoment(today, 0, 0, 0, 0));
    EXPECT_EQ(statusOf("yesterday"), "overdueAutoSignOff");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "yesterday", "LeaveTime"), midnight);
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "yesterday", "UpdateTime"), midnight);
    EXPECT_EQ(statusOf("today"), "registered");

    moveTo(localMoment(today, 0, 23, 59, 58));
    ASSERT_TRUE(support::eventually(gone("today")));
    EXPECT_EQ(statusOf("today"), "overdueAutoSignOff");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "today", "LeaveTime"), iso(localMoment(today, 0, 23, 59, 58)));
    EXPECT_EQ(statusOf("tomorrow"), "notRegister");
    ASSERT_TRUE(link.waitFor("appointmentDeleted", 1));

    moveTo(localMoment(today, 1, 23, 59, 59));
    ASSERT_TRUE(support::eventually(gone("tomorrow")));
    EXPECT_EQ(statusOf("tomorrow"), "overdueNotRegister");
    ASSERT_TRUE(link.waitFor("appointmentDeleted", 2));

    autoTasks.stop();  // joins the task: every pass it ran has ended
    // The start-up pass notifies nothing, and a later pass of the same night finds nothing new.
    EXPECT_EQ(log.count(Keel::LogLevel::Info, "Websocket Notify Success.Type[appointmentDeleted]"), 2u);
    ASSERT_TRUE(terminaltest::waitForDownloads(log, records, 2));
    EXPECT_EQ(terminaltest::takenDownloads(log, records), (Downloads{{"yesterday", 0}, {"today", 0}}));
}

// A pass that finds its task stopped between two records stores nothing of itself (shut-down
// does not wait for a pass over every overdue visitor): no status changes, nothing queued.
TEST_F(AutoCheckOutConcurrency, APassStoppedBetweenRecordsStoresNothing)
{
    storeVisitor("first", "registered", "2000-01-01T00:00:00+00:00", "0041");
    storeVisitor("second", "notRegister", "2000-01-01T00:00:00+00:00", "0042");
    auto stop = std::make_shared<AutoCheckOutTask::StopFlag>();
    stop->set();
    AutoCheckOutTask task(stop);
    task.Run();  // its start-up pass meets the stop at its first record
    EXPECT_EQ(statusOf("first"), "registered");
    EXPECT_EQ(statusOf("second"), "notRegister");
    EXPECT_EQ(rowCount("Appointment", "AppointmentID", "first"), 1);
    EXPECT_EQ(rowCount("PermissionMark", "VisitorRecordID", "first"), 0);
}

}  // namespace
