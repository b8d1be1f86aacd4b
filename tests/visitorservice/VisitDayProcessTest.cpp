// A visit keeps its day, end to end: the real VisitorService, reached through the real
// framework-host, with a scripted visitor terminal and access controllers that keep what they are
// sent, in the zone of the site (TZ, which the service inherits). A registration replayed after its
// visitor left, a restart, visit times in UTC and local form at sites far from UTC, two visits of
// one person on one day and a second visit after a sign-off: none changes who may open a door.
#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VisitorSiteKit.h"
#include "keel/TimeUtil.h"
#include "support/ScratchFolder.h"

namespace {

using support::eventually;
using namespace servicetest;

class VisitDayProcessConcurrency : public VisitorSiteProcess {
protected:
    VisitDayProcessConcurrency() : VisitorSiteProcess("<+08>-8") {}
};

// Ann registers with the last free code, which Eve's appointment then gets; Ann signs off. Her
// registration reported again, live or as a sync and in another offset, is the same registration:
// Eve keeps her record and appointment and then registers, and Ann gets no access back. Ann booked
// again, with a new visit time, registers.
TEST_F(VisitDayProcessConcurrency, AReplayAfterTheVisitorLeftTakesNothingFromTheCodesNextVisitor)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    site({{"ACS1", "person"}});
    std::string fillers;
    for (int i = 0; i < 9999; ++i) {
        fillers += std::string(i == 0 ? "" : ",") + R"({"name": "Filler"})";
    }
    ASSERT_EQ(addAppointments(fillers).size(), 9999u);
    const std::vector<std::string> ann = addAppointments(R"({"name": "Ann"})");
    ASSERT_EQ(ann.size(), 1u);
    const std::string code = ann[0];

    const std::string visit = R"(, "visitTime": "2096-12-16T09:00:00+08:00")";
    visitorEvent("UA", "Ann", "appointment", "registered", code, visit);
    EXPECT_EQ(answered(), "success+QR");
    ASSERT_TRUE(eventually([&] { return held("ACS1", "persons", "name") == std::vector<std::string>{"Ann"}; }));
    EXPECT_EQ(addAppointments(R"({"name": "Eve"})"), std::vector<std::string>{code});
    visitorEvent("UA", "Ann", "appointment", "signOff", code);
    EXPECT_EQ(answered(), "success+QR");
    ASSERT_TRUE(eventually([&] { return held("ACS1", "persons", "name").empty(); }));
    const int appointments = appointmentTotal();
    EXPECT_EQ(appointments, 10000) << "the fillers and Eve's";

    const struct {
        const char* name;
        const char* visitTime;
        bool live;
    } replays[] = {
        {"live", R"(, "visitTime": "2096-12-16T09:00:00+08:00")", true},
        {"as a sync, in UTC", R"(, "visitTime": "2096-12-16T01:00:00Z")", false},
    };
    for (const auto& replay : replays) {
        SCOPED_TRACE(replay.name);
        visitorEvent("UA", "Ann", "appointment", "registered", code, replay.visitTime, replay.live);
        EXPECT_EQ(answered(), "appointmentRegistered");
        EXPECT_EQ(records(R"("name": "Eve")"), std::vector<std::string>{"Eve notRegister"});
        EXPECT_EQ(records(R"("name": "Ann")"), std::vector<std::string>{"Ann signOff"});
        EXPECT_EQ(appointmentTotal(), appointments) << "Eve's appointment is kept";
    }

    // Downloads run one after another: once Eve is on the door, a replay's download would have run.
    visitorEvent("UE", "Eve", "appointment", "registered", code, visit);
    EXPECT_EQ(answered(), "success+QR");
    EXPECT_TRUE(eventually([&] { return held("ACS1", "persons", "name") == std::vector<std::string>{"Eve"}; }));
    EXPECT_EQ(held("ACS1", "persons", "name"), std::vector<std::string>{"Eve"});

    EXPECT_EQ(addAppointments(R"({"name": "Ann again"})"), std::vector<std::string>{code});
    visitorEvent("UA", "Ann", "appointment", "registered", code, R"(, "visitTime": "2096-12-17T09:00:00+08:00")");
    EXPECT_EQ(answered(), "success+QR");
    EXPECT_EQ(records(R"("name": "Ann")"), (std::vector<std::string>{"Ann registered", "Ann signOff"}));
    EXPECT_TRUE(eventually([&] { return held("ACS1", "persons", "name") == std::vector<std::string>{"Ann", "Eve"}; }));
    stopService(service);
}

// One person (one terminal uuid) comes twice on one day under two appointments, on a person-form
// and a card controller: signing off the morning visit leaves the afternoon visit its person, its
// card and its window on both. A walk-in coming again after its sign-off is a new visit with the
// same person number; the earlier visit stays.
TEST_F(VisitDayProcessConcurrency, TwoVisitsOfOnePersonAndAVisitAfterASignOffKeepTheirOwnAccess)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    site({{"ACSP", "person"}, {"ACSC", "card"}});
    const std::vector<std::string> codes = addAppointments(R"({"name": "Morning"}, {"name": "Afternoon"})");
    ASSERT_EQ(codes.size(), 2u);
    visitorEvent("UP", "Pat", "appointment", "registered", codes[0], R"(, "visitTime": "2096-12-16T09:00:00+08:00")");
    EXPECT_EQ(answered(), "success+QR");
    ASSERT_TRUE(eventually([&] { return held("ACSC", "cards", "cardNo").size() == 1; }));
    const std::string morningCard = held("ACSC", "cards", "cardNo").at(0);
    visitorEvent("UP", "Pat", "appointment", "registered", codes[1],
                 R"(, "visitTime": "2096-12-16T14:00:00+08:00", "appointmentLeaveTime": "2096-12-16T18:00:00+08:00")");
    EXPECT_EQ(answered(), "success+QR");
    ASSERT_TRUE(eventually([&] { return held("ACSC", "cards", "cardNo").size() == 2; }));
    std::vector<std::string> cards = held("ACSC", "cards", "cardNo");
    cards.erase(std::find(cards.begin(), cards.end(), morningCard));
    const std::string afternoonCard = cards.at(0);

    visitorEvent("UP", "Pat", "appointment", "signOff", codes[0]);
    EXPECT_EQ(answered(), "success+QR");
    EXPECT_TRUE(eventually([&] {
        return held("ACSC", "cards", "cardNo") == std::vector<std::string>{afternoonCard} &&
               windows("ACSP") == std::vector<std::string>{"Pat 2096-12-16T14:00:00 2096-12-16T18:00:00"};
    })) << "the afternoon visit lost its access: " << testing::PrintToString(held("ACSC", "cards", "cardNo"))
        << testing::PrintToString(windows("ACSP")) << " afternoon card " << afternoonCard;
    // A visit sent again is deleted before it is added: wait for the controller to settle.
    EXPECT_TRUE(eventually([&] {
        const std::vector<std::string> personCards = held("ACSP", "cards", "cardNo");
        return held("ACSP", "persons", "name") == std::vector<std::string>{"Pat"} &&
               std::find(personCards.begin(), personCards.end(), afternoonCard) != personCards.end();
    })) << testing::PrintToString(held("ACSP", "persons", "name"))
        << testing::PrintToString(held("ACSP", "cards", "cardNo"));
    EXPECT_EQ(records(R"("name": "Pat")"), (std::vector<std::string>{"Pat registered", "Pat signOff"}));

    visitorEvent("UW", "Walt", "noAppointment", "registered", "", R"(, "visitTime": "2096-12-16T09:30:00+08:00")");
    EXPECT_EQ(answered(), "success+QR");
    ASSERT_TRUE(eventually([&] { return held("ACSP", "persons", "name").size() == 2; }));
    const std::vector<std::string> before = held("ACSP", "persons", "employeeNo");
    visitorEvent("UW", "Walt", "noAppointment", "signOff", "", R"(, "visitTime": "2096-12-16T09:30:00+08:00")");
    EXPECT_EQ(answered(), "success+QR");
    ASSERT_TRUE(eventually([&] { return held("ACSP", "persons", "name") == std::vector<std::string>{"Pat"}; }));
    visitorEvent("UW", "Walt", "noAppointment", "registered", "", R"(, "visitTime": "2096-12-16T15:00:00+08:00")");
    EXPECT_EQ(answered(), "success+QR");
    EXPECT_TRUE(eventually([&] { return held("ACSP", "persons", "employeeNo") == before; }))
        << "the second visit is the same person on the controller";
    EXPECT_EQ(records(R"("name": "Walt")", {"name", "registerStatus", "visitTime"}),
              (std::vector<std::string>{"Walt registered 2096-12-16 15:00:00", "Walt signOff 2096-12-16 09:30:00"}));
    stopService(service);
}

// Leave times in every form a terminal may write, through a registration and a restart, at a site
// at +08:00: each that names a moment keeps its visitor until then (stored as written, sent to the
// controller as that local time); a text that names no moment counts as absent, so the booked
// leave time stays, and it reaches neither the record nor the controller.
TEST_F(VisitDayProcessConcurrency, LeaveTimesInEveryFormKeepTheirVisitorThroughARestart)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    site({{"ACS1", "person"}});
    const time_t now = time(nullptr);
    const std::string nowLocal = Keel::TimeUtil::TimeT2LocalTimeStrISO(now);
    const std::string tomorrow = Keel::TimeUtil::TimeT2StrDate(now + 86400);  // no night pass in between
    const std::string bookedEnd = tomorrow + "T23:00:00";
    const std::string toldEnd = tomorrow + "T23:30:00";
    const struct {
        const char* name;
        std::string leaveTime;
        bool names;  // a moment: 23:30 tomorrow, local
    } forms[] = {
        {"A offset with colon", toldEnd + "+08:00", true},
        {"B offset of four digits", toldEnd + "+0800", true},
        {"C offset of hours", toldEnd + "+08", true},
        {"D in UTC", tomorrow + "T15:30:00Z", true},
        {"E lower case", tomorrow + "t15:30:00.250z", true},
        {"F local, blank, no seconds", tomorrow + " 23:30", true},
        {"G words", "garbage", false},
        {"H no such day", "2026-02-30T10:00:00", false},
        {"I compact", "20261217T100000", false},
    };
    std::string elements;
    for (const auto& form : forms) {
        elements += std::string(elements.empty() ? "" : ", ") + R"({"name": ")" + form.name +
                    R"(", "leaveExpectTime": ")" + bookedEnd + R"(+08:00"})";
    }
    const std::vector<std::string> codes = addAppointments(elements);
    ASSERT_EQ(codes.size(), std::size(forms));
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(forms[i].name);
        visitorEvent("U" + std::to_string(i), forms[i].name, "appointment", "registered", codes[i],
                     R"(, "visitTime": ")" + nowLocal + R"(", "appointmentLeaveTime": ")" + forms[i].leaveTime + "\"");
        EXPECT_EQ(answered(), "success+QR");
    }
    std::vector<std::string> expected;
    for (const auto& form : forms) {
        expected.push_back(std::string(form.name) + " " + nowLocal.substr(0, 19) + " " +
                           (form.names ? toldEnd : bookedEnd));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(eventually([&] { return windows("ACS1").size() == std::size(forms); }));

    stopService(service);
    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway_, 2));
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        EXPECT_EQ(records(R"("name": ")" + std::string(form.name) + "\"", {"registerStatus", "appointmentLeaveTime"}),
                  std::vector<std::string>{"registered " + tomorrow + (form.names ? " 23:30:00" : " 23:00:00")});
    }
    EXPECT_EQ(windows("ACS1"), expected);
    stopService(service);
}

// A site in each zone: visitors present by every road stay registered and on the controller
// through a restart; walk-ins whose times come in UTC or local form leave at the end of their local
// visit day, and their controller window starts at their local arrival.
class VisitDayZonesConcurrency : public VisitorSiteProcess, public ::testing::WithParamInterface<const char*> {
protected:
    VisitDayZonesConcurrency() : VisitorSiteProcess(GetParam()) {}
};

TEST_P(VisitDayZonesConcurrency, PresentVisitorsStayThroughARestartAndWalkInsLeaveAtTheEndOfTheirLocalDay)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    site({{"ACS1", "person"}});
    const time_t now = time(nullptr);
    const std::string nowLocal = Keel::TimeUtil::TimeT2LocalTimeStrISO(now);
    const std::string offset = nowLocal.substr(19);  // "+08:00"
    const std::string today = nowLocal.substr(0, 10);
    const std::string yesterday = Keel::TimeUtil::TimeT2StrDate(now - 86400);
    char nowUtc[32];
    struct tm utc {};
    gmtime_r(&now, &utc);
    std::strftime(nowUtc, sizeof(nowUtc), "%Y-%m-%dT%H:%M:%SZ", &utc);

    // Two days on, at an hour whose UTC date is not the local one: 20:00 west of UTC, 06:00 east.
    const bool west = offset[0] == '-';
    struct tm arrival {};
    localtime_r(&now, &arrival);
    arrival.tm_mday += 2;
    arrival.tm_hour = west ? 20 : 6;
    arrival.tm_min = 0;
    arrival.tm_sec = 0;
    arrival.tm_isdst = -1;
    const time_t arrives = mktime(&arrival);
    const std::string arrivalLocal = Keel::TimeUtil::TimeT2LocalTimeStrISO(arrives);
    gmtime_r(&arrives, &utc);
    char arrivalUtc[32];
    std::strftime(arrivalUtc, sizeof(arrivalUtc), "%Y-%m-%dT%H:%M:%SZ", &utc);
    ASSERT_NE(std::string(arrivalUtc).substr(0, 10), arrivalLocal.substr(0, 10));
    const std::string visitDay = arrivalLocal.substr(0, 10);

    const std::vector<std::string> codes = addAppointments(
        R"({"name": "Booked", "leaveExpectTime": ")" + today + R"( 23:00:00"}, {"name": "Told"}, )"
        R"({"name": "Gone", "leaveExpectTime": ")" + yesterday + R"(T18:00:00)" + offset + "\"}");
    ASSERT_EQ(codes.size(), 3u);
    const struct {
        const char* uuid;
        const char* name;
        const char* type;
        std::string code;
        std::string more;
    } visitors[] = {
        {"UB", "Booked", "appointment", codes[0], R"(, "visitTime": ")" + nowLocal + "\""},
        {"UT", "Told", "appointment", codes[1],
         R"(, "visitTime": ")" + nowLocal + R"(", "appointmentLeaveTime": ")" + today + "T23:30:00" + offset + "\""},
        {"UG", "Gone", "appointment", codes[2], R"(, "visitTime": ")" + nowLocal + "\""},  // due yesterday
        {"UU", "Walk UTC", "noAppointment", "",
         R"(, "visitTime": ")" + std::string(arrivalUtc) + R"(", "appointmentVisitTime": ")" + arrivalUtc + "\""},
        {"UL", "Walk local", "noAppointment", "", R"(, "visitTime": ")" + arrivalLocal + "\""},
        {"UC", "Companion", "goTogether", "", R"(, "masterVisitorUuid": "UU")"},
        {"UO", "Alone", "goTogether", "", R"(, "visitTime": ")" + std::string(nowUtc) + "\""},
    };
    for (const auto& v : visitors) {
        SCOPED_TRACE(v.name);
        visitorEvent(v.uuid, v.name, v.type, "registered", v.code, v.more);
        EXPECT_EQ(answered(), "success+QR");
    }
    ASSERT_TRUE(eventually([&] { return held("ACS1", "persons", "name").size() == 7; }));

    // The record list shows times as local date and time.
    const std::string endOfVisitDay = visitDay + " 23:59:59";
    EXPECT_EQ(records(R"("name": "Walk")", {"name", "appointmentLeaveTime"}),
              (std::vector<std::string>{"Walk UTC " + endOfVisitDay, "Walk local " + endOfVisitDay}));
    EXPECT_EQ(records(R"("name": "Companion")", {"appointmentLeaveTime"}), std::vector<std::string>{endOfVisitDay});
    EXPECT_EQ(records(R"("name": "Alone")", {"appointmentLeaveTime"}),
              std::vector<std::string>{today + " 23:59:59"});
    EXPECT_EQ(records(R"("name": "Booked")", {"appointmentLeaveTime"}), std::vector<std::string>{today + " 23:00:00"});
    const std::string window = arrivalLocal.substr(0, 19) + " " + visitDay + "T23:59:59";
    const std::vector<std::string> windowsBefore = windows("ACS1");
    for (const char* walkIn : {"Walk UTC ", "Walk local "}) {
        EXPECT_NE(std::find(windowsBefore.begin(), windowsBefore.end(), walkIn + window), windowsBefore.end())
            << walkIn << "not in " << testing::PrintToString(windowsBefore);
    }

    // The restart's check-out signs off Gone alone (due yesterday), in the batch that would hold
    // any other sign-off.
    stopService(service);
    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway_, 2));
    ASSERT_TRUE(eventually([&] { return records(R"("name": "Gone")") == std::vector<std::string>{"Gone overdueAutoSignOff"}; }));
    EXPECT_EQ(records(R"("State": "registered")", {"name"}),
              (std::vector<std::string>{"Alone", "Booked", "Companion", "Told", "Walk UTC", "Walk local"}));
    EXPECT_TRUE(eventually([&] { return held("ACS1", "persons", "name").size() == 6; }));
    const std::vector<std::string> names = held("ACS1", "persons", "name");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"Alone", "Booked", "Companion", "Told", "Walk UTC", "Walk local"}));
    stopService(service);
}

INSTANTIATE_TEST_SUITE_P(Zones, VisitDayZonesConcurrency, ::testing::Values("<+08>-8", "<-05>5", "<-10>10", "<+14>-14"),
                         [](const auto& info) {
                             const std::string zone = info.param;
                             return (zone[1] == '+' ? "East" : "West") + zone.substr(2, 2);
                         });

}  // namespace
