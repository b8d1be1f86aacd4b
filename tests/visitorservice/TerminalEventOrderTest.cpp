// A visitor's terminal events in any order: a terminal reports again what it was not answered,
// live or as a sync, and the events of two terminals cross. Seeded orders of one visitor's events
// and their late copies, each order played to its end (every event left unanswered reported
// again, as the terminal does); whatever the order, the visitor ends as the terminal last reported
// the visit, and a visit that is not present has asked for its removal after its last download.
// A failing order is printed with its seed.

#include <algorithm>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AutoCheckout/AutoCheckOutTask.h"
#include "Task/VisitorEventConfirmTask.h"
#include "TerminalEventsKit.h"
#include "keel/Log.h"
#include "keel/TimeUtil.h"
#include "support/ScratchFolder.h"

namespace {

using handlertest::insertRow;
using handlertest::rowCount;
using visitorserver::VisitorRecordInfo;

// Seeds a case plays: enough that every arrival order of its events comes up many times over.
constexpr unsigned kOrderSeeds = 300;

// The night's check-out between two events: an event of this status is no terminal's, it runs the
// pass of 23:59:59 on 15 December.
const char kNight[] = "night";
const char kNightMoment[] = "2026-12-15T23:59:59+08:00";

// One event of the visitor as a terminal sends it.
struct OrderedEvent {
    const char* name;  // for the printed order
    const char* status;
    const char* visitTime;
    bool live;
    const char* uuid = "UV";
    const char* more = "";  // further members
};

std::string describeOrder(const std::vector<OrderedEvent>& events)
{
    std::ostringstream out;
    for (const OrderedEvent& event : events) {
        out << " " << event.name;
    }
    return out.str();
}

// The visits of `uuid`, "status visitTime", in stored order.
std::vector<VisitorRecordInfo> visitsOfUuid(const std::string& uuid)
{
    std::vector<VisitorRecordInfo> rows;
    EXPECT_TRUE(visitorserver::VisitorRecordSession::queryByUuid(rows, uuid));
    return rows;
}

bool namesMoment(const std::string& text, const std::string& expected)
{
    time_t a = 0;
    time_t b = 0;
    return Keel::TimeUtil::ReadMoment(text, a) && Keel::TimeUtil::ReadMoment(expected, b) && a == b;
}

class TerminalEventOrderConcurrency : public terminaltest::TerminalTest {
protected:
    support::TimeZone zone{"<+08>-8"};

    // Plays `events` in that order, each to its answer (the task runs on this thread), then
    // reports again, in order, every event that got no answer, for at most three rounds.
    void play(const std::string& registerType, std::vector<OrderedEvent> events)
    {
        for (int round = 0; round < 4 && !events.empty(); ++round) {
            std::vector<OrderedEvent> unanswered;
            for (const OrderedEvent& event : events) {
                if (event.status == std::string(kNight)) {
                    nightPass();
                    continue;
                }
                const size_t before = framework->commands().size();
                send(registerType, event);
                if (framework->commands().size() == before) {
                    unanswered.push_back(event);
                }
            }
            events = unanswered;
        }
        EXPECT_TRUE(events.empty()) << "never answered:" << describeOrder(events);
    }

    void send(const std::string& registerType, const OrderedEvent& event)
    {
        terminaltest::visitorEvent(event.uuid, registerType, event.status,
                                   std::string(R"(, "visitTime": ")") + event.visitTime + R"(", "currentEvent": )" +
                                       (event.live ? "true" : "false") + event.more);
    }

    // The check-out's pass at kNightMoment; the removals it asks for are logged beside the
    // terminal events' (for marksFollowStatus).
    void nightPass()
    {
        auto& downloads = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
        visitorserver::AutoCheckOutTask::signOff(kNightMoment, false,
                                                 [&](const std::string& id, visitorserver::CMDDownload cmd) {
                                                     LOG_INFO("night pass removal [%s]", id.c_str());
                                                     return downloads.addDownload(id, cmd);
                                                 });
    }

    // Whether every record of `rows` that is not present asked for its removal after its last
    // download, and each present one asked for its download after its last removal.
    ::testing::AssertionResult marksFollowStatus(const std::vector<VisitorRecordInfo>& rows)
    {
        for (const VisitorRecordInfo& row : rows) {
            const std::string add = "CMD_ADD  VisitorEvent, struInfo.strGuid[" + row.VisitorRecordID + "]";
            const std::string removal = "CMD_DELETE  VisitorEvent, struInfo.strGuid[" + row.VisitorRecordID + "]";
            const std::string nightRemoval = "night pass removal [" + row.VisitorRecordID + "]";
            std::string last;
            for (const Keel::LogRecord& line : log.records()) {
                if (line.message == add || line.message == removal || line.message == nightRemoval) {
                    last = line.message;
                }
            }
            const bool present = row.RegisterStatus == "registered";
            if (present ? last != add : last == add) {
                return ::testing::AssertionFailure() << row.VisitorRecordID << " " << row.RegisterStatus
                                                     << " last asked: [" << last << "]";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// A walk-in or a companion came at 09:00, signed off and came back at 14:00 of 16 December (and,
// in half of the seeds, left again). In a third of the seeds the first visit was on the 15th, and
// that night's check-out runs somewhere among the events. Up to three late copies of the first
// visit's events (or of the second registration passed on as a sync) arrive anywhere among them.
// The visitor ends with one visit present, the one of 14:00 with its own leave time and a card,
// or, having left again, with none.
TEST_F(TerminalEventOrderConcurrency, AWalkInOrCompanionEndsAsTheTerminalLastReportedTheVisit)
{
    const char* second = "2026-12-16T14:00:00+08:00";
    for (unsigned seed = 1; seed <= kOrderSeeds; ++seed) {
        std::mt19937 random(seed);
        const bool leavesAgain = seed % 2 == 0;
        const bool overnight = seed % 3 == 0;
        const std::string type = seed % 4 < 2 ? "noAppointment" : "goTogether";
        const char* first = overnight ? "2026-12-15T09:00:00+08:00" : "2026-12-16T09:00:00+08:00";
        const std::vector<OrderedEvent> copies = {
            {"R1-copy", "registered", first, true},
            {"R1-sync", "registered", first, false},
            {"S1-copy", "signOff", first, true},
            {"S1-sync", "signOff", first, false},
            {"R2-sync", "registered", second, false},
            {"R1-utc", "registered", overnight ? "2026-12-15T01:00:00Z" : "2026-12-16T01:00:00Z", true},
        };
        std::vector<OrderedEvent> events = {
            {"R1", "registered", first, true}, {"S1", "signOff", first, true}, {"R2", "registered", second, true}};
        if (leavesAgain) {
            events.push_back({"S2", "signOff", second, true});
        }
        if (overnight) {
            events.push_back({"night", kNight, kNightMoment, true});
        }
        for (size_t n = random() % 4; n > 0; --n) {
            events.push_back(copies[random() % copies.size()]);
        }
        std::shuffle(events.begin(), events.end(), random);
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + type + ":" + describeOrder(events));
        reset();

        play(type, events);

        const std::vector<VisitorRecordInfo> visits = visitsOfUuid("UV");
        std::vector<const VisitorRecordInfo*> present;
        for (const VisitorRecordInfo& visit : visits) {
            if (visit.RegisterStatus == "registered") {
                present.push_back(&visit);
            } else if (visit.RegisterStatus != "overdueAutoSignOff" || !overnight) {
                EXPECT_EQ(visit.RegisterStatus, "signOff") << visit.VisitorRecordID;
            }
        }
        EXPECT_TRUE(marksFollowStatus(visits));
        if (leavesAgain) {
            EXPECT_TRUE(present.empty());
        } else if (present.size() != 1) {
            ADD_FAILURE() << present.size() << " visits present";
        } else {
            EXPECT_TRUE(namesMoment(present[0]->VisitTime, second)) << present[0]->VisitTime;
            EXPECT_EQ(present[0]->AppointmentLeaveTime, "2026-12-16T23:59:59+08:00");
            EXPECT_FALSE(present[0]->CardNo.empty()) << "reported live: it has its card";
        }
        if (HasFailure()) {
            break;
        }
    }
}

// An appointment visitor B registers and signs off with the code 0042, which may have been A's
// before: A signed off long ago (a former holder), or A still present (the code was given again
// once A had registered). B's two events, up to three late copies of them (live or as a sync) and
// of a former holder's, in any order. B ends signed off, present nowhere, the appointment ended;
// A stays as it was; no event is left unanswered once the terminal has reported it again.
TEST_F(TerminalEventOrderConcurrency, AnAppointmentVisitorEndsSignedOffWhicheverEventComesFirst)
{
    const char* visit = "2026-12-16T09:00:00+08:00";
    const char* code = R"(, "authCode": "0042")";
    const char* left = R"(, "authCode": "0042", "leaveTime": "2026-12-16T11:00:00+08:00")";
    const std::vector<OrderedEvent> copies = {
        {"R-copy", "registered", visit, true, "UB", code},
        {"R-sync", "registered", visit, false, "UB", code},
        {"S-copy", "signOff", visit, true, "UB", left},
        {"S-sync", "signOff", visit, false, "UB", left},
        {"A-R", "registered", "2026-12-10T09:00:00+08:00", true, "UA", code},
        {"A-S", "signOff", "2026-12-10T09:00:00+08:00", true, "UA", code},
    };
    for (unsigned seed = 1; seed <= kOrderSeeds; ++seed) {
        std::mt19937 random(seed);
        const char* holders[] = {"", "signOff", "registered"};  // A's status; "" no A
        const std::string holder = holders[seed % 3];
        std::vector<OrderedEvent> events = {{"R", "registered", visit, true, "UB", code},
                                            {"S", "signOff", visit, true, "UB", left}};
        for (size_t n = random() % 4; n > 0; --n) {
            const OrderedEvent& copy = copies[random() % copies.size()];
            if (holder == "signOff" || std::string(copy.uuid) == "UB") {
                events.push_back(copy);
            }
        }
        std::shuffle(events.begin(), events.end(), random);
        SCOPED_TRACE("seed " + std::to_string(seed) + " A " + (holder.empty() ? "none" : holder) + ":" +
                     describeOrder(events));
        reset();
        if (!holder.empty()) {
            insertRow("VisitorRecord", {{"VisitorRecordID", "A"}, {"Uuid", "UA"}, {"AuthCode", "0042"},
                                        {"RegisterType", "appointment"}, {"RegisterStatus", holder},
                                        {"VisitTime", "2026-12-10T09:00:00+08:00"}, {"EmployeeNo", "1000000042"},
                                        {"CardNo", "1000000007"}});
        }
        insertRow("Appointment", {{"AppointmentID", "B"}, {"AuthCode", "0042"}});
        insertRow("VisitorRecord", {{"VisitorRecordID", "B"}, {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                                    {"RegisterStatus", "notRegister"}, {"EmployeeNo", "1000000042"},
                                    {"AppointmentLeaveTime", "2026-12-16T18:00:00+08:00"}});

        play("appointment", events);

        VisitorRecordInfo b;
        ASSERT_TRUE(visitorserver::VisitorRecordSession::queryById(b, "B"));
        EXPECT_EQ(b.RegisterStatus, "signOff");
        EXPECT_EQ(b.Uuid, "UB");
        EXPECT_EQ(rowCount("VisitorRecord", "RegisterStatus", "registered"), holder == "registered" ? 1 : 0);
        EXPECT_EQ(rowCount("Appointment"), 0) << "the appointment ended";
        EXPECT_TRUE(marksFollowStatus({b}));
        if (!holder.empty()) {
            VisitorRecordInfo a;
            ASSERT_TRUE(visitorserver::VisitorRecordSession::queryById(a, "A"));
            EXPECT_EQ(a.RegisterStatus + " " + a.CardNo, holder + " 1000000007");
        }
        if (HasFailure()) {
            break;
        }
    }
}

// Two terminals report a visitor's events at the same moment, each on a worker thread of its own:
// an appointment visitor's registration and sign-off, and a walk-in's return beside a late copy of
// the sign-off of the visit before. Each event is judged by what the other left, in whichever
// order they meet: the appointment visitor ends signed off, the walk-in present with the visit of
// 14:00.
TEST_F(TerminalEventOrderConcurrency, EventsThatCrossOnTwoThreadsEndAsInOneOrder)
{
    const char* code = R"(, "authCode": "0042")";
    const char* left = R"(, "authCode": "0042", "leaveTime": "2026-12-16T11:00:00+08:00")";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        reset();
        insertRow("Appointment", {{"AppointmentID", "B"}, {"AuthCode", "0042"}});
        insertRow("VisitorRecord", {{"VisitorRecordID", "B"}, {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                                    {"RegisterStatus", "notRegister"}, {"EmployeeNo", "1000000042"}});
        insertRow("VisitorRecord", {{"VisitorRecordID", "W1"}, {"Uuid", "UV"}, {"RegisterType", "noAppointment"},
                                    {"RegisterStatus", "signOff"}, {"VisitTime", "2026-12-16T09:00:00+08:00"},
                                    {"EmployeeNo", "1000010005"}, {"CardNo", "1000000005"}});
        const std::pair<std::string, OrderedEvent> sides[2][2] = {
            {{"appointment", {"R", "registered", "2026-12-16T09:00:00+08:00", true, "UB", code}},
             {"noAppointment", {"R2", "registered", "2026-12-16T14:00:00+08:00", true}}},
            {{"appointment", {"S", "signOff", "2026-12-16T09:00:00+08:00", true, "UB", left}},
             {"noAppointment", {"S1-copy", "signOff", "2026-12-16T09:00:00+08:00", true}}},
        };
        std::vector<std::thread> terminals;
        std::promise<void> go;
        std::shared_future<void> started = go.get_future().share();
        for (const auto& side : sides) {
            terminals.emplace_back([this, &side, started] {
                started.wait();
                for (const auto& [type, event] : side) {
                    send(type, event);
                }
            });
        }
        go.set_value();
        for (std::thread& terminal : terminals) {
            terminal.join();
        }

        EXPECT_EQ(framework->commands().size(), 4u) << "every event answered";
        VisitorRecordInfo b;
        ASSERT_TRUE(visitorserver::VisitorRecordSession::queryById(b, "B"));
        EXPECT_EQ(b.RegisterStatus, "signOff");
        EXPECT_TRUE(marksFollowStatus({b}));
        std::vector<std::string> walkIn;
        for (const VisitorRecordInfo& visit : visitsOfUuid("UV")) {
            walkIn.push_back(visit.RegisterStatus + " " + visit.VisitTime);
        }
        EXPECT_EQ(walkIn, (std::vector<std::string>{"signOff 2026-12-16T09:00:00+08:00",
                                                    "registered 2026-12-16T14:00:00+08:00"}));
        if (HasFailure()) {
            break;
        }
    }
}

}  // namespace
