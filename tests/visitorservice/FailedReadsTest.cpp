// A read the database cannot answer is an error reply, never an empty success, and the pool of
// authorization codes is never built from such a read.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "DatabaseSession/AppointmentSession.h"
#include "JSONStruct/AppointmentRecords.h"
#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "Logic/VisitorRecordLogic.h"
#include "FailingReads.h"
#include "RouteTestKit.h"
#include "keel/Singleton.h"

namespace {

using handlertest::database;
using handlertest::FailingReads;
using handlertest::insertRow;
using handlertest::Reply;
using handlertest::rowCount;

template <class Logic>
Logic& readsLogic()
{
    return Keel::CSingleton<Logic>::Instance();
}

class FailedReads : public handlertest::RouteTest {
protected:
    void TearDown() override
    {
        ASSERT_TRUE(readsLogic<visitorserver::AppointmentManager>().initAuthCodePool());
    }
};

TEST_F(FailedReads, EveryListingRouteAnswersTheDatabaseFailureWhenItsTableCannotBeRead)
{
    // A row in every table, so that a route which still answered would list something.
    insertRow("Appointment", {{"AppointmentID", "A1"}, {"AuthCode", "0001"}, {"VisitReasonID", "R1"}});
    insertRow("VisitReason", {{"VisitReasonID", "R1"}, {"Name", "meeting"}});
    insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", "G1"}, {"DoorGuid", "DR1"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "A1"}, {"AccessGroupGuid", "G1"}, {"DownloadResult", 2}});
    insertRow("FailStatusRecord", {{"VisitorRecordID", "A1"}, {"DeviceGuid", "D1"}});
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
    insertRow("BasicSetting", {{"Name", "1"}});

    using Route = std::function<void(std::string& reply)>;
    const Route listAll = [](std::string& reply) { readsLogic<visitorserver::CAppointmentLogic>().queryAppointment(reply); };
    const Route appointmentPage = [](std::string& reply) {
        readsLogic<visitorserver::CAppointmentLogic>().queryAppointmentByCondition(
            reply, R"({"queryAppointmentResultCondition": {"pageNo": 1, "pageSize": 10}})");
    };
    const Route recordPage = [](std::string& reply) {
        readsLogic<visitorserver::CVisitorRecordLogic>().queryVisitorRecord(
            reply, R"({"queryVisitorRecordCondition": {"pageNo": 1, "pageSize": 10}})");
    };
    const Route errorRecords = [](std::string& reply) {
        readsLogic<visitorserver::CVisitorRecordLogic>().queryVisitorErrorRecord(reply, "A1");
    };
    const Route downloadFailed = [](std::string& reply) {
        readsLogic<visitorserver::CVisitorRecordLogic>().queryDownloadFailedRecord(reply);
    };
    const Route groups = [](std::string& reply) {
        readsLogic<visitorserver::CAccessPointGroupLogic>().queryAccessPointGroup(reply);
    };
    const Route settings = [](std::string& reply) { readsLogic<visitorserver::CBasicSettingLogic>().getBasicSetting(reply); };

    const struct {
        const char* table;
        std::vector<Route> routes;
    } cases[] = {
        {"Appointment", {listAll, appointmentPage}},
        {"VisitReason", {listAll, appointmentPage, settings}},
        {"VisitorRecord", {recordPage, downloadFailed}},
        {"VisitAccessGroup", {recordPage, downloadFailed, groups}},
        {"VisitAccessGroupDoor", {groups}},
        {"FailStatusRecord", {errorRecords}},
        {"BasicSetting", {settings}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        for (size_t i = 0; i < c.routes.size(); ++i) {
            std::string reply;
            c.routes[i](reply);
            ASSERT_EQ(Reply(reply).code, "0-0") << "route " << i << " before the failure: " << reply;
            const FailingReads failing(c.table);
            c.routes[i](reply);
            const Reply answer(reply);
            EXPECT_EQ(answer.code, "0-5") << "route " << i << ": " << reply;
            EXPECT_EQ(answer.msg, "Save Test Failed.");
            EXPECT_EQ(answer.data, nullptr);
        }
    }
}

TEST_F(FailedReads, NoCodeIsHandedOutFromAPoolWhoseCodesCouldNotBeRead)
{
    insertRow("Appointment", {{"AppointmentID", "held"}, {"AuthCode", "0007"}});
    auto& pool = readsLogic<visitorserver::AppointmentManager>();
    const std::string add = R"({"addAppointment": {"appointmentList": [{"name": "New"}]}})";
    {
        const FailingReads failing("Appointment");
        EXPECT_FALSE(pool.initAuthCodePool());
        EXPECT_EQ(pool.allocAuthCode(), "") << "an unbuilt pool holds no code";
        pool.releaseAuthCode("0042");  // a deletion meanwhile frees nothing into it
        EXPECT_EQ(pool.allocAuthCode(), "");

        std::string reply;
        readsLogic<visitorserver::CAppointmentLogic>().addAppointment(reply, add);
        EXPECT_EQ(Reply(reply).code, "0-5") << reply;
    }
    EXPECT_EQ(rowCount("Appointment"), 1) << "nothing stored, with or without a code";
    EXPECT_EQ(rowCount("VisitorRecord"), 0);

    // Once the table reads again, the next add builds the pool from it: the held code stays held.
    std::string reply;
    readsLogic<visitorserver::CAppointmentLogic>().addAppointment(reply, add);
    const Reply answer(reply);
    ASSERT_EQ(answer.code, "0-0") << reply;
    const auto added = answer.dataAs<protocol::AddAppointmentResultListData>().addAppointmentResultList;
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].code.size(), 4u);
    EXPECT_NE(added[0].code, "0007");
}

}  // namespace
