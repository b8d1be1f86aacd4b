// A visitor terminal's events in any order, end to end: the real VisitorService reached through the
// real framework-host at a site at +08:00, the terminal's events sent as the framework pushes them
// (1602 "alarmMessage" notifications), and two access controllers that keep what they are sent,
// one of the person form and one of cards. A late copy of an earlier visit's event changes nothing
// of the visit present now; an appointment visitor whose sign-off comes first ends signed off and
// held nowhere; a registration passed on and then pushed by the desk, or reported live, can pass.
#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VisitorSiteKit.h"
#include "keel/TimeUtil.h"

namespace {

using support::eventually;
using namespace servicetest;
using Lines = std::vector<std::string>;

const char kPersonDoor[] = "ACSP";
const char kCardDoor[] = "ACSC";
const char kOk[] = R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})";

// The members of an event at `time` of a visitor who uses QR codes (so the records show the card).
std::string visitAt(const std::string& time)
{
    return R"(, "ORCodeEnabled": true, "visitTime": ")" + time + "\"";
}

class TerminalOrderProcessConcurrency : public VisitorSiteProcess {
protected:
    TerminalOrderProcessConcurrency() : VisitorSiteProcess("<+08>-8") {}

    // The service, and the site: the terminal (with an answer for every confirmation of the test)
    // and the default group with a door of each controller.
    void openSite()
    {
        service_ = start("service1.out");
        ASSERT_TRUE(serviceUp(gateway_));
        site({{kPersonDoor, "person"}, {kCardDoor, "card"}});
        script(kTerminal, 11000, kOk, 400);
    }

    // Stops the service, runs `whileStopped` (the database is the test's then), and starts it
    // again.
    void restart(const std::function<void()>& whileStopped = {})
    {
        stopService(service_);
        if (whileStopped) {
            whileStopped();
        }
        service_ = start("service" + std::to_string(++starts_ + 1) + ".out");
        ASSERT_TRUE(serviceUp(gateway_, starts_ + 1));
    }

    // Starts the service again on a nearly full pool of codes: `bookings` stored as the desk
    // stores them (appointment and waiting record, stored before the booking's making moment was
    // kept), and every code but `freeCode` (-1: none) that they do not hold taken by a filler
    // appointment. The pool is built from the appointments the service finds when it starts.
    struct StoredBooking {
        std::string id;
        std::string name;
        std::string code;
        std::string leaveTime;
    };
    void restartWithCodesHeld(const std::vector<StoredBooking>& bookings, int freeCode)
    {
        restart([&] {
            Database database(root_);
            for (const StoredBooking& booking : bookings) {
                ASSERT_TRUE(database.execute("INSERT INTO Appointment (AppointmentID, Name, AuthCode, LeaveExpectTime) "
                                             "VALUES (?, ?, ?, ?)",
                                             {booking.id, booking.name, booking.code, booking.leaveTime}));
                ASSERT_TRUE(database.execute(
                    "INSERT INTO VisitorRecord (VisitorRecordID, Name, AuthCode, EmployeeNo, State, RegisterType, "
                    "RegisterStatus, AppointmentLeaveTime) VALUES (?, ?, ?, ?, 0, 'appointment', 'notRegister', ?)",
                    {booking.id, booking.name, booking.code, "100000" + booking.code, booking.leaveTime}));
            }
            ASSERT_TRUE(database.execute(
                "INSERT INTO Appointment (AppointmentID, Name, AuthCode) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                "SELECT 'F' || i, 'Filler', printf('%04d', i) FROM n "
                "WHERE i <> ? AND printf('%04d', i) NOT IN (SELECT AuthCode FROM Appointment)",
                {freeCode}));
        });
    }

    void TearDown() override
    {
        if (service_) {
            stopService(service_);
        }
    }

    // Whether the controllers hold exactly the registered visitors of `registered`: the person
    // controller each person (by name) with the window "begin end" and a card, the card controller
    // the cards of those persons; and every registered record shows DownloadResult 1.
    ::testing::AssertionResult controllersHold(const std::map<std::string, std::string>& registered)
    {
        Lines expected;
        for (const auto& [name, window] : registered) {
            expected.push_back(name + " " + window);
        }
        const Lines persons = windows(kPersonDoor);
        if (persons != expected) {
            return ::testing::AssertionFailure() << "person controller holds " << ::testing::PrintToString(persons);
        }
        Lines personCards = held(kPersonDoor, "cards", "cardNo");
        Lines cards = held(kCardDoor, "cards", "cardNo");
        std::sort(personCards.begin(), personCards.end());
        std::sort(cards.begin(), cards.end());
        if (personCards.size() != registered.size() || cards != personCards) {
            return ::testing::AssertionFailure() << "cards " << ::testing::PrintToString(personCards)
                                                 << " on the person controller, " << ::testing::PrintToString(cards)
                                                 << " on the card controller";
        }
        for (const std::string& line : records(R"("State": "registered")", {"name", "DownloadResult"})) {
            if (line.substr(line.size() - 2) != " 1") {
                return ::testing::AssertionFailure() << "not done: " << line;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Waits until the service has logged, `count` times in all, that an appointment event found no
    // visitor to update (such an event gets no answer).
    bool foundNoVisitor(size_t count)
    {
        return eventually([&] {
            return occurrences(serviceLogPath(root_), "confirm visitor event found no appointment visitor to update") >=
                   count;
        });
    }

    std::unique_ptr<hosttest::ChildProcess> service_;
    size_t starts_ = 0;
};

// A walk-in and a companion who signed off and came back, on the same day, on the next day, and
// after the check-out signed the first visit off (its day was long ago; the restart's pass stands
// for the night's). Each earlier event is then sent again, live and as a sync: it is answered as
// a replay and changes nothing; the visit present now stays registered with its own window and
// card on both controllers, also after a restart. Control rows send nothing again.
TEST_F(TerminalOrderProcessConcurrency, ALateCopyOfAnEarlierVisitChangesNothingOfTheVisitNow)
{
    openSite();
    const std::string now = "2096-12-16T14:00:00+08:00";
    const struct {
        const char* name;
        const char* first;  // the first visit's time
        bool signedOffAtTheTerminal;
        const char* firstStatus;  // afterwards
    } whens[] = {
        {"same-day", "2096-12-16T09:00:00+08:00", true, "signOff"},
        {"next-day", "2096-12-15T09:00:00+08:00", true, "signOff"},
        {"after-night", "2020-01-10T09:00:00+08:00", false, "overdueAutoSignOff"},
    };
    const struct {
        const char* name;
        const char* status;  // "" sends nothing again
        bool live;
    } copies[] = {
        {"signOff-live", "signOff", true},       {"signOff-sync", "signOff", false},
        {"registered-live", "registered", true}, {"registered-sync", "registered", false},
        {"control", "", true},
    };
    struct Row {
        std::string uuid;
        std::string name;
        std::string type;
        const char* first;
        bool signOff;
        const char* firstStatus;
        const char* copyStatus;
        bool copyLive;
    };
    std::vector<Row> rows;
    for (const char* type : {"noAppointment", "goTogether"}) {
        for (const auto& when : whens) {
            for (const auto& copy : copies) {
                const std::string name = std::string(type) + "-" + when.name + "-" + copy.name;
                rows.push_back({"U" + std::to_string(rows.size()), name, type, when.first,
                                when.signedOffAtTheTerminal, when.firstStatus, copy.status, copy.live});
            }
        }
    }

    // The first visits, and the sign-offs the terminal reported.
    for (const Row& row : rows) {
        visitorEvent(row.uuid, row.name, row.type, "registered", "", visitAt(row.first));
        EXPECT_EQ(answered(), "success+QR") << row.name;
        if (row.signOff) {
            visitorEvent(row.uuid, row.name, row.type, "signOff", "", visitAt(row.first));
            EXPECT_EQ(answered(), "success+QR") << row.name;
        }
    }
    restart();  // its check-out signs off the first visits of long ago
    // Everybody comes back.
    std::map<std::string, std::string> present;
    Lines expected;
    for (const Row& row : rows) {
        visitorEvent(row.uuid, row.name, row.type, "registered", "", visitAt(now));
        EXPECT_EQ(answered(), "success+QR") << row.name;
        present[row.name] = "2096-12-16T14:00:00 2096-12-16T23:59:59";
        expected.push_back(row.name + " registered 2096-12-16 14:00:00");
        expected.push_back(row.name + " " + row.firstStatus + " " + std::string(row.first).substr(0, 10) + " 09:00:00");
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(eventually([&] { return controllersHold(present); })) << controllersHold(present).message();
    const Lines cardsBefore = records(R"("State": "registered")", {"name", "cardNo"});
    for (const std::string& line : cardsBefore) {
        EXPECT_EQ(line.substr(line.rfind(' ') + 1).size(), 10u) << line;
    }

    // The earlier events come again.
    for (const Row& row : rows) {
        if (*row.copyStatus != 0) {
            visitorEvent(row.uuid, row.name, row.type, row.copyStatus, "", visitAt(row.first), row.copyLive);
            EXPECT_EQ(answered(), "success") << row.name << " answered as a replay";
        }
    }
    EXPECT_EQ(records("", {"name", "registerStatus", "visitTime"}), expected);
    EXPECT_EQ(records(R"("State": "registered")", {"name", "cardNo"}), cardsBefore);
    EXPECT_TRUE(eventually([&] { return controllersHold(present); })) << controllersHold(present).message();

    restart();
    EXPECT_EQ(records("", {"name", "registerStatus", "visitTime"}), expected);
    EXPECT_TRUE(eventually([&] { return controllersHold(present); })) << controllersHold(present).message();
    EXPECT_EQ(downloadFailedCount(), 0);
}

// An appointment visitor's sign-off before the registration (live or the registration as a sync),
// and the normal order: each ends signed off, held by no controller, the appointment ended. The
// control row: a former holder's sign-off sent again while a new booking of the same code waits
// changes nothing of the booking, whose visitor then registers.
TEST_F(TerminalOrderProcessConcurrency, AnAppointmentVisitorWhoseSignOffComesFirstEndsSignedOffAndHeldNowhere)
{
    openSite();
    const std::string visit = visitAt("2096-12-16T09:00:00+08:00");
    const std::string left = visit + R"(, "leaveTime": "2096-12-16T11:00:00+08:00")";
    const struct {
        const char* name;
        bool signOffFirst;
        bool registrationLive;
        const char* registrationAnswer;
    } rows[] = {
        {"Ann the normal order", false, true, "success+QR"},
        {"Bea signs off first", true, true, "appointmentRegistered"},
        {"Cid signs off first, registration passed on", true, false, "appointmentRegistered"},
    };
    // Every code but three taken, so that the next booking after these three gets one of theirs.
    std::string elements;
    for (int i = 0; i < 9997; ++i) {
        elements += std::string(i == 0 ? "" : ",") + R"({"name": "Filler"})";
    }
    ASSERT_EQ(addAppointments(elements).size(), 9997u);
    elements.clear();
    for (const auto& row : rows) {
        elements += std::string(elements.empty() ? "" : ",") + R"({"name": ")" + row.name + "\"}";
    }
    const std::vector<std::string> codes = addAppointments(elements);
    ASSERT_EQ(codes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string uuid = "UA" + std::to_string(i);
        const auto registration = [&] {
            visitorEvent(uuid, rows[i].name, "appointment", "registered", codes[i], visit, rows[i].registrationLive);
            EXPECT_EQ(answered(), rows[i].registrationAnswer) << rows[i].name;
        };
        if (!rows[i].signOffFirst) {
            registration();
            ASSERT_TRUE(eventually([&] { return held(kCardDoor, "cards", "cardNo").size() == 1; })) << rows[i].name;
        }
        visitorEvent(uuid, rows[i].name, "appointment", "signOff", codes[i], left);
        EXPECT_EQ(answered(), "success+QR") << rows[i].name;
        if (rows[i].signOffFirst) {
            registration();
        }
    }
    EXPECT_EQ(records(R"("State": "signOff")"), (Lines{"Ann the normal order signOff", "Bea signs off first signOff",
                                  "Cid signs off first, registration passed on signOff"}));
    EXPECT_EQ(appointmentTotal(), 9997) << "theirs ended";
    EXPECT_TRUE(eventually([&] { return controllersHold({}); })) << controllersHold({}).message();
    for (const auto& row : rows) {
        EXPECT_EQ(records(R"("name": ")" + std::string(row.name) + "\"", {"DownloadResult"}), Lines{"1"})
            << row.name << " is shown held nowhere";
    }

    // Dee's booking gets one of their codes; its former holder's sign-off comes again.
    const std::vector<std::string> dee = addAppointments(R"({"name": "Dee"})");
    ASSERT_EQ(dee.size(), 1u);
    const size_t holder = static_cast<size_t>(std::find(codes.begin(), codes.end(), dee[0]) - codes.begin());
    ASSERT_LT(holder, codes.size());
    visitorEvent("UA" + std::to_string(holder), rows[holder].name, "appointment", "signOff", dee[0], left);
    EXPECT_EQ(answered(), "success") << "a copy of a sign-off already stored";
    EXPECT_EQ(records(R"("name": "Dee")"), Lines{"Dee notRegister"});
    visitorEvent("UD", "Dee", "appointment", "registered", dee[0], visitAt("2096-12-16T15:00:00+08:00"));
    EXPECT_EQ(answered(), "success+QR");
    EXPECT_EQ(records(R"("name": "Dee")"), Lines{"Dee registered"});
    EXPECT_TRUE(eventually([&] { return controllersHold({{"Dee", "2096-12-16T15:00:00 2096-12-16T23:59:59"}}); }))
        << controllersHold({{"Dee", "2096-12-16T15:00:00 2096-12-16T23:59:59"}}).message();
}

// A visitor booked again on her code: every code but 0042 is held (appointments stored before the
// start), so the code she registered with comes straight back to her second booking. She came at
// 08:00 and signed off, and came again at 13:00. The 08:00 sign-off sent again, live or as a sync,
// is a copy of the first visit's: answered as a replay ("success", no QR code), and the 13:00 visit
// stays registered, its window and card on both controllers. Control rows: nothing sent again; the
// 08:00 sign-off arriving for the first time after the second registration (it signs off the
// 08:00 visit); the normal order (she leaves again); the same person on two codes (booked before
// the start), her first sign-off sent again.
TEST_F(TerminalOrderProcessConcurrency, AFirstVisitsSignOffSentAgainLeavesTheSecondVisitOnTheSameCode)
{
    openSite();
    const std::string booked = "2096-12-16T23:59:59+08:00";
    restartWithCodesHeld({{"FLO1", "Flo", "0100", booked}, {"FLO2", "Flo", "0101", booked}}, 42);
    const std::string first = visitAt("2096-12-16T08:00:00+08:00");
    const std::string firstLeft = first + R"(, "leaveTime": "2096-12-16T11:00:00+08:00")";
    const std::string second = visitAt("2096-12-16T13:00:00+08:00");
    const std::string secondLeft = second + R"(, "leaveTime": "2096-12-16T17:00:00+08:00")";
    const std::string window = "2096-12-16T13:00:00 2096-12-16T23:59:59";
    const struct {
        const char* name;
        bool signOffFirst;  // the 08:00 sign-off before the second registration
        const char* again;  // the 08:00 sign-off after the second registration: "live", "sync" or ""
        const char* againAnswer;
        bool leavesAgain;
    } rows[] = {
        {"Ann's sign-off sent again live", true, "live", "success", false},
        {"Bea's sign-off sent again as a sync", true, "sync", "success", false},
        {"Cid nothing sent again", true, "", "", false},
        {"Dot signs off first after her second registration", false, "live", "success+QR", false},
        {"Eve the normal order", true, "", "", true},
    };
    std::map<std::string, std::string> present;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string uuid = "UR" + std::to_string(i);
        const std::string name = rows[i].name;
        const std::string element = R"({"name": ")" + name + "\"}";
        ASSERT_EQ(addAppointments(element), std::vector<std::string>{"0042"}) << "the only free code";
        visitorEvent(uuid, name, "appointment", "registered", "0042", first);
        EXPECT_EQ(answered(), "success+QR");
        if (rows[i].signOffFirst) {
            visitorEvent(uuid, name, "appointment", "signOff", "0042", firstLeft);
            EXPECT_EQ(answered(), "success+QR");
        }
        ASSERT_EQ(addAppointments(element), std::vector<std::string>{"0042"}) << "her code came back";
        visitorEvent(uuid, name, "appointment", "registered", "0042", second);
        EXPECT_EQ(answered(), "success+QR");
        if (*rows[i].again != 0) {
            visitorEvent(uuid, name, "appointment", "signOff", "0042", firstLeft, rows[i].again == std::string("live"));
            EXPECT_EQ(answered(), rows[i].againAnswer);
        }
        if (rows[i].leavesAgain) {
            visitorEvent(uuid, name, "appointment", "signOff", "0042", secondLeft);
            EXPECT_EQ(answered(), "success+QR");
        } else {
            present[name] = window;
        }
        EXPECT_EQ(records(R"("name": ")" + name + "\"", {"registerStatus", "visitTime"}),
                  (rows[i].leavesAgain ? Lines{"signOff 2096-12-16 08:00:00", "signOff 2096-12-16 13:00:00"}
                                       : Lines{"registered 2096-12-16 13:00:00", "signOff 2096-12-16 08:00:00"}));
    }
    // Flo on two codes of her own.
    visitorEvent("UF", "Flo", "appointment", "registered", "0100", first);
    EXPECT_EQ(answered(), "success+QR");
    visitorEvent("UF", "Flo", "appointment", "registered", "0101", second);
    EXPECT_EQ(answered(), "success+QR");
    visitorEvent("UF", "Flo", "appointment", "signOff", "0100", firstLeft);
    EXPECT_EQ(answered(), "success+QR");
    visitorEvent("UF", "Flo", "appointment", "signOff", "0100", firstLeft);
    EXPECT_EQ(answered(), "success");
    present["Flo"] = window;
    EXPECT_EQ(records(R"("name": "Flo")", {"registerStatus", "visitTime"}),
              (Lines{"registered 2096-12-16 13:00:00", "signOff 2096-12-16 08:00:00"}));

    EXPECT_TRUE(eventually([&] { return controllersHold(present); })) << controllersHold(present).message();
    EXPECT_EQ(downloadFailedCount(), 0);
}

// Bookings of the day before whose visitors never reached the service: each former holder
// registered and signed off at a terminal cut off from it, and the start-up check-out (their day
// is over) marked the bookings "overdueNotRegister" and freed their codes, which the new bookings
// of today then got (every other code is held by an appointment stored before the start). The
// former holder's two events of the day before synced then, in either order, or her registration
// reported live: her registration is answered "appointmentRegistered", her sign-off not at all,
// and nothing changes; the new booking waits on, and its own visitor registers. Only the new
// visitors are on the controllers. Control rows: nothing synced; a new visitor registering within
// a minute of the booking, the terminal's visit time a minute before it.
TEST_F(TerminalOrderProcessConcurrency, AFormerHoldersEventsOfTheDayBeforeLeaveTheNewBookingOfHerCode)
{
    openSite();
    const time_t started = time(nullptr);
    const std::string yesterday = Keel::TimeUtil::TimeT2StrDate(started - 86400);
    const std::string theirVisit = R"(, "visitTime": ")" + yesterday + R"(T10:00:00+08:00")";
    const std::string theirLeave = theirVisit + R"(, "leaveTime": ")" + yesterday + R"(T12:00:00+08:00")";
    const struct {
        const char* name;
        std::vector<std::pair<const char*, bool>> synced;  // the former holder's events, (status, live)
        bool aMinuteBefore;  // the new visitor's visit time a minute before the booking was made
    } rows[] = {
        {"sign-off first", {{"signOff", false}, {"registered", false}}, false},
        {"registration first", {{"registered", false}, {"signOff", false}}, false},
        {"registration live", {{"registered", true}, {"signOff", false}}, false},
        {"nothing synced", {}, false},
        {"registered a minute before the booking", {}, true},
    };
    std::vector<StoredBooking> formerHolders;
    std::vector<std::string> formerStatuses;
    for (size_t i = 1; i <= std::size(rows); ++i) {
        const std::string code = "000" + std::to_string(i);
        formerHolders.push_back({"FORMER" + code, "Former " + code, code, yesterday + "T18:00:00+08:00"});
        formerStatuses.push_back("Former " + code + " overdueNotRegister");
    }
    restartWithCodesHeld(formerHolders, -1);
    ASSERT_TRUE(eventually([&] { return records(R"("name": "Former")") == formerStatuses; }))
        << "the start-up check-out frees their codes";

    size_t unanswered = occurrences(serviceLogPath(root_), "confirm visitor event found no appointment visitor to update");
    std::map<std::string, std::string> present;
    Lines newcomers;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string name = "New " + std::to_string(i);
        const std::vector<std::string> codes = addAppointments(R"({"name": ")" + name + "\"}");
        ASSERT_EQ(codes.size(), 1u);
        const std::string code = codes[0];
        const time_t booked = time(nullptr);
        ASSERT_TRUE(code >= "0001" && code <= "0005") << code << " is a former holder's";
        for (const auto& [status, live] : rows[i].synced) {
            visitorEvent("UF" + code, "Former " + code, "appointment", status, code,
                         std::string(status) == "signOff" ? theirLeave : theirVisit, live);
            if (std::string(status) == "signOff") {
                EXPECT_TRUE(foundNoVisitor(++unanswered)) << "her sign-off is not answered";
            } else {
                EXPECT_EQ(answered(), "appointmentRegistered");
            }
        }
        EXPECT_EQ(records(R"("name": ")" + name + "\"", {"name", "registerStatus", "visitTime"}),
                  Lines{name + " notRegister "});

        std::string visit = "2096-12-16T10:00:00+08:00";
        if (rows[i].aMinuteBefore) {
            Keel::TimeUtil::LocalDay day;
            ASSERT_TRUE(Keel::TimeUtil::LocalDayOf(booked, day));
            visit = Keel::TimeUtil::TimeT2LocalTimeStrISO(std::max(booked - 60, day.first));
        }
        visitorEvent("UN" + std::to_string(i), name, "appointment", "registered", code, visitAt(visit));
        EXPECT_EQ(answered(), "success+QR");
        present[name] = visit.substr(0, 19) + " " + visit.substr(0, 10) + "T23:59:59";
        newcomers.push_back(name + " registered");
    }
    EXPECT_EQ(records(R"("name": "Former")"), formerStatuses) << "the former holders' are as they were";
    EXPECT_EQ(records(R"("name": "New")"), newcomers);
    EXPECT_TRUE(eventually([&] { return controllersHold(present); })) << controllersHold(present).message();
    EXPECT_EQ(inBuffers(kTerminal, 11000).size(), answers_) << "no other answer";
}

// A registration a terminal passed on (as a sync) has no card number and asks for nothing. The
// desk's push gives it its numbers and sends it; the visit reported live after the sync gets them
// too (an appointment's answered as the replay it is). Either way its card is on the card
// controller and its person, with that card, on the person controller.
TEST_F(TerminalOrderProcessConcurrency, ARegistrationPassedOnCanPassOncePushedOrReportedLive)
{
    openSite();
    const std::string visit = visitAt("2096-12-16T09:00:00+08:00");
    const struct {
        const char* name;
        const char* type;
        bool push;
        const char* liveAnswer;  // "" no live report
    } rows[] = {
        {"Walk-in pushed", "noAppointment", true, ""},
        {"Walk-in reported live", "noAppointment", false, "success+QR"},
        {"Companion pushed", "goTogether", true, ""},
        {"Guest pushed", "appointment", true, ""},
        {"Guest reported live", "appointment", false, "appointmentRegistered"},
    };
    std::map<std::string, std::string> present;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string uuid = "UP" + std::to_string(i);
        std::string code;
        if (std::string(rows[i].type) == "appointment") {
            const std::vector<std::string> booked = addAppointments(R"({"name": ")" + std::string(rows[i].name) + "\"}");
            ASSERT_EQ(booked.size(), 1u);
            code = booked[0];
        }
        visitorEvent(uuid, rows[i].name, rows[i].type, "registered", code, visit, false);
        EXPECT_EQ(answered(), "success+QR") << rows[i].name;
        EXPECT_EQ(records(R"("name": ")" + std::string(rows[i].name) + "\"", {"registerStatus", "cardNo"}),
                  Lines{"registered "})
            << "passed on: no card number";
        if (rows[i].push) {
            const std::string pushed =
                post(kVisitorManagement + "permission",
                     R"({"downloadPermissionInfo": {"visitorRecordList": [")" + guidOf(rows[i].name) + R"("]}})");
            EXPECT_EQ(member(pushed, "code"), "0-0") << pushed;
        } else {
            visitorEvent(uuid, rows[i].name, rows[i].type, "registered", code, visit);
            EXPECT_EQ(answered(), rows[i].liveAnswer) << rows[i].name;
        }
        present[rows[i].name] = "2096-12-16T09:00:00 2096-12-16T23:59:59";
    }
    EXPECT_TRUE(eventually([&] { return controllersHold(present); })) << controllersHold(present).message();
    Lines cards = held(kCardDoor, "cards", "cardNo");
    Lines stored;
    for (const std::string& line : records(R"("State": "registered")", {"cardNo"})) {
        stored.push_back(line);
    }
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, stored) << "the cards the records carry";
    EXPECT_EQ(downloadFailedCount(), 0);
}

}  // namespace
