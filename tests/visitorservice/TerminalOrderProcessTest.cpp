// A visitor terminal's events in any order, end to end: the real VisitorService reached through the
// real framework-host at a site at +08:00, the terminal's events sent as the framework pushes them
// (1602 "alarmMessage" notifications), and two access controllers that keep what they are sent,
// one of the person form and one of cards. A late copy of an earlier visit's event changes nothing
// of the visit present now; an appointment visitor whose sign-off comes first ends signed off and
// held nowhere; a registration passed on and then pushed by the desk, or reported live, can pass.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VisitorSiteKit.h"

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

    void restart()
    {
        stopService(service_);
        service_ = start("service" + std::to_string(++starts_ + 1) + ".out");
        ASSERT_TRUE(serviceUp(gateway_, starts_ + 1));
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
