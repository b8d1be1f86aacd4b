// A visitor's terminal events in any order: a terminal reports again what it was not answered,
// live or as a sync, and the events of two terminals cross. Seeded orders of one visitor's events
// and their late copies, each order played to its end (every event left unanswered reported
// again, as the terminal does); whatever the order, the visitor ends as the terminal last reported
// the visit, and a visit that is not present has asked for its removal after its last download.
// A failing order is printed with its seed.

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CheckOutPass.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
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
// The desk's booking between two events: an event of this status is no terminal's, it runs the
// test's `booking`.
const char kBook[] = "book";
// The members of an event with the code 0042.
const char kCode[] = R"(, "authCode": "0042")";

// One event of the visitor as a terminal sends it.
struct OrderedEvent {
    const char* name;  // for the printed order
    const char* status;
    const char* visitTime;
    bool live;
    const char* uuid = "UV";
    const char* more = "";  // further members
    bool answered = true;   // the terminal gets an answer (else it reports the event again, in vain)
};

// Up to three of `copies` (late copies of events), drawn by `random`, added to `events`.
void addCopies(std::vector<OrderedEvent>& events, const std::vector<OrderedEvent>& copies, std::mt19937& random)
{
    for (size_t n = random() % 4; n > 0; --n) {
        events.push_back(copies[random() % copies.size()]);
    }
}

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
    // reports again, in order, every event that got no answer, for at most three rounds. Those
    // that are not to be answered are left unanswered in the end; every other one is answered.
    void play(const std::string& registerType, std::vector<OrderedEvent> events)
    {
        const auto silent = [](const OrderedEvent& event) { return !event.answered; };
        const auto unansweredAtTheEnd = std::count_if(events.begin(), events.end(), silent);
        for (int round = 0; round < 4 && !events.empty(); ++round) {
            std::vector<OrderedEvent> unanswered;
            for (const OrderedEvent& event : events) {
                if (event.status == std::string(kNight)) {
                    nightPass();
                    continue;
                }
                if (event.status == std::string(kBook)) {
                    booking();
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
        EXPECT_TRUE(std::all_of(events.begin(), events.end(), silent) &&
                    static_cast<long>(events.size()) == unansweredAtTheEnd)
            << "unanswered in the end:" << describeOrder(events);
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
        const auto queue = [&](const std::string& id, visitorserver::CMDDownload cmd) {
            LOG_INFO("night pass removal [%s]", id.c_str());
            return downloads.addDownload(id, cmd);
        };
        EXPECT_TRUE(handlertest::checkOutPass(kNightMoment, false, queue));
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

    std::function<void()> booking;  // what an event of status kBook does
};

// A waiting appointment booking `id` of code 0042 made at `madeTime`, to leave at `leaveTime`.
void bookCode0042(const std::string& id, const std::string& madeTime, const std::string& leaveTime)
{
    insertRow("Appointment", {{"AppointmentID", id}, {"AuthCode", "0042"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", id}, {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                                {"RegisterStatus", "notRegister"}, {"EmployeeNo", "1000000042"},
                                {"AppointmentLeaveTime", leaveTime}, {"BookingMadeTime", madeTime}});
}

VisitorRecordInfo storedRecord(const std::string& id)
{
    VisitorRecordInfo row;
    EXPECT_TRUE(visitorserver::VisitorRecordSession::queryById(row, id));
    return row;
}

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
        addCopies(events, copies, random);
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
    const char* left = R"(, "authCode": "0042", "leaveTime": "2026-12-16T11:00:00+08:00")";
    const std::vector<OrderedEvent> copies = {
        {"R-copy", "registered", visit, true, "UB", kCode},
        {"R-sync", "registered", visit, false, "UB", kCode},
        {"S-copy", "signOff", visit, true, "UB", left},
        {"S-sync", "signOff", visit, false, "UB", left},
        {"A-R", "registered", "2026-12-10T09:00:00+08:00", true, "UA", kCode},
        {"A-S", "signOff", "2026-12-10T09:00:00+08:00", true, "UA", kCode},
    };
    for (unsigned seed = 1; seed <= kOrderSeeds; ++seed) {
        std::mt19937 random(seed);
        const char* holders[] = {"", "signOff", "registered"};  // A's status; "" no A
        const std::string holder = holders[seed % 3];
        std::vector<OrderedEvent> events = {{"R", "registered", visit, true, "UB", kCode},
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

// A visitor booked on the code 0042 (booking "B1", made at 07:30) came at 08:00; her registration
// freed the code, which the desk's second booking of her ("B2", made at 12:00) got again. She
// signed off the first visit and came at 13:00 under the second booking (in half of the seeds she
// left again). After the second booking, her first visit's sign-off (also first after the second
// registration) and up to three late copies of her events, live or as a sync, in another offset,
// come in any order; her second sign-off follows her second registration. Each visit ends as the
// terminal last reported it: the first signed off, the second present with a card (or signed
// off), the appointments ended, every record not present asked for its removal last.
TEST_F(TerminalEventOrderConcurrency, AVisitorBookedAgainOnHerCodeEndsEachVisitAsReported)
{
    const char* first = "2026-12-16T08:00:00+08:00";
    const char* second = "2026-12-16T13:00:00+08:00";
    const char* firstLeft = R"(, "authCode": "0042", "leaveTime": "2026-12-16T11:00:00+08:00")";
    const char* secondLeft = R"(, "authCode": "0042", "leaveTime": "2026-12-16T17:00:00+08:00")";
    const std::vector<OrderedEvent> copies = {
        {"R1-copy", "registered", first, true, "UV", kCode},
        {"R1-sync", "registered", first, false, "UV", kCode},
        {"S1-copy", "signOff", first, true, "UV", firstLeft},
        {"S1-sync", "signOff", first, false, "UV", firstLeft},
        {"S1-utc", "signOff", "2026-12-16T00:00:00Z", true, "UV", firstLeft},
        {"R2-sync", "registered", second, false, "UV", kCode},
    };
    booking = [] { bookCode0042("B2", "2026-12-16T12:00:00+08:00", "2026-12-16T18:00:00+08:00"); };
    for (unsigned seed = 1; seed <= kOrderSeeds; ++seed) {
        std::mt19937 random(seed);
        const bool leavesAgain = seed % 2 == 0;
        std::vector<OrderedEvent> later = {{"S1", "signOff", first, true, "UV", firstLeft},
                                           {"R2", "registered", second, true, "UV", kCode}};
        if (leavesAgain) {
            later.push_back({"S2", "signOff", second, true, "UV", secondLeft});
        }
        addCopies(later, copies, random);
        std::shuffle(later.begin(), later.end(), random);
        const auto named = [&](const char* name) {
            return std::find_if(later.begin(), later.end(),
                                [&](const OrderedEvent& event) { return std::string(event.name) == name; });
        };
        if (leavesAgain && named("S2") < named("R2")) {
            std::iter_swap(named("S2"), named("R2"));
        }
        std::vector<OrderedEvent> events = {{"R1", "registered", first, true, "UV", kCode},
                                            {"book", kBook, "", true}};
        events.insert(events.end(), later.begin(), later.end());
        SCOPED_TRACE("seed " + std::to_string(seed) + ":" + describeOrder(events));
        reset();
        bookCode0042("B1", "2026-12-16T07:30:00+08:00", "2026-12-16T18:00:00+08:00");

        play("appointment", events);

        const VisitorRecordInfo b1 = storedRecord("B1");
        const VisitorRecordInfo b2 = storedRecord("B2");
        EXPECT_EQ(b1.Uuid + " " + b1.RegisterStatus, "UV signOff");
        EXPECT_TRUE(namesMoment(b1.VisitTime, first)) << b1.VisitTime;
        EXPECT_EQ(b2.Uuid + " " + b2.RegisterStatus, leavesAgain ? "UV signOff" : "UV registered");
        EXPECT_TRUE(namesMoment(b2.VisitTime, second)) << b2.VisitTime;
        EXPECT_TRUE(leavesAgain || !b2.CardNo.empty()) << "reported live: it has its card";
        EXPECT_EQ(rowCount("VisitorRecord"), 2);
        EXPECT_EQ(rowCount("Appointment"), 0) << "both appointments ended";
        EXPECT_TRUE(marksFollowStatus({b1, b2}));
        if (HasFailure()) {
            break;
        }
    }
}

// The code 0042 was A's, booked for the 15th; A registered and signed off at a terminal cut off
// from the service, and the night's check-out marked her booking "overdueNotRegister" and freed the
// code, which B's booking, made on the 16th at 09:00, then got. A's two events of the 15th and up
// to three late copies of them, live or as a sync, come among B's registration (and, in half of
// the seeds, B's sign-off) in any order. None of A's is answered "success" (her registration is
// answered as for a code with no visitor waiting, her sign-off not at all) nor changes anything;
// B's booking stays B's, who registers; A is given no card.
TEST_F(TerminalEventOrderConcurrency, AFormerHoldersEventsFromBeforeTheBookingLeaveItToItsVisitor)
{
    const char* theirs = "2026-12-15T10:00:00+08:00";
    const char* left = R"(, "authCode": "0042", "leaveTime": "2026-12-15T12:00:00+08:00")";
    const std::vector<OrderedEvent> formerHolders = {
        {"A-R", "registered", theirs, true, "UA", kCode},
        {"A-R-sync", "registered", theirs, false, "UA", kCode},
        {"A-R-utc", "registered", "2026-12-15T02:00:00Z", true, "UA", kCode},
        {"A-S", "signOff", theirs, true, "UA", left, false},
        {"A-S-sync", "signOff", theirs, false, "UA", left, false},
    };
    for (unsigned seed = 1; seed <= kOrderSeeds; ++seed) {
        std::mt19937 random(seed);
        const bool leavesAgain = seed % 2 == 0;
        std::vector<OrderedEvent> events = {{"B-R", "registered", "2026-12-16T10:00:00+08:00", true, "UB", kCode},
                                            formerHolders[seed % 2 == 0 ? 0 : 1], formerHolders[3 + seed % 2]};
        if (leavesAgain) {
            events.push_back({"B-S", "signOff", "2026-12-16T10:00:00+08:00", true, "UB", kCode});
        }
        addCopies(events, formerHolders, random);
        std::shuffle(events.begin(), events.end(), random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ":" + describeOrder(events));
        reset();
        insertRow("VisitorRecord", {{"VisitorRecordID", "A"}, {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                                    {"RegisterStatus", "overdueNotRegister"}, {"EmployeeNo", "1000000042"},
                                    {"AppointmentLeaveTime", "2026-12-15T18:00:00+08:00"},
                                    {"BookingMadeTime", "2026-12-14T16:00:00+08:00"}});
        bookCode0042("B", "2026-12-16T09:00:00+08:00", "2026-12-16T18:00:00+08:00");

        play("appointment", events);

        const VisitorRecordInfo a = storedRecord("A");
        const VisitorRecordInfo b = storedRecord("B");
        EXPECT_EQ(a.Uuid + " " + a.RegisterStatus + " " + a.CardNo, " overdueNotRegister ") << "A's is as it was";
        EXPECT_EQ(b.Uuid + " " + b.RegisterStatus, leavesAgain ? "UB signOff" : "UB registered");
        EXPECT_TRUE(namesMoment(b.VisitTime, "2026-12-16T10:00:00+08:00")) << b.VisitTime;
        EXPECT_EQ(rowCount("VisitorRecord"), 2);
        EXPECT_EQ(rowCount("Appointment"), 0) << "B's appointment ended";
        const std::vector<std::string> toA = answers("UA");
        EXPECT_TRUE(std::none_of(toA.begin(), toA.end(),
                                 [](const std::string& answer) { return answer.rfind("success", 0) == 0; }))
            << ::testing::PrintToString(toA);
        EXPECT_TRUE(marksFollowStatus({a, b}));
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
            {{"appointment", {"R", "registered", "2026-12-16T09:00:00+08:00", true, "UB", kCode}},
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
