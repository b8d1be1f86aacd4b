// The frame every route shares refuses a body whose record member is not an object, before the
// route stores anything.
#include <string>

#include <gtest/gtest.h>

#include "Logic/AccessPointGroupLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "RouteTestKit.h"

namespace {

using handlertest::Reply;

class RequestFrameTest : public handlertest::RouteTest {};

// Each row: a route, the root key of its record, and a body that stores something.
struct Route {
    const char* name;
    const char* rootKey;
    std::string (*send)(const std::string& body);
};

std::string setBasicSetting(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CBasicSettingLogic>::Instance().setBasicSetting(reply, body);
    return reply;
}

std::string addAccessPointGroup(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance().addAccessPointGroup(reply, body);
    return reply;
}

std::string modifyAccessPointGroup(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance().modifyAccessPointGroup(
        reply, body, "0123456789ABCDEF0123456789ABCDEF");
    return reply;
}

const Route kRoutes[] = {
    {"basic setting", "basicSetting", &setBasicSetting},
    {"access point group add", "visitAaccessGroupAddParam", &addAccessPointGroup},
    {"access point group modify", "visitAccessGroupModifyParam", &modifyAccessPointGroup},
};

int rows(const char* table)
{
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(handlertest::database().execute(std::string("SELECT COUNT(*) FROM ") + table, records));
    return records.GetInt(0);
}

TEST_F(RequestFrameTest, ARecordMemberThatIsNotAnObjectIsRefusedAndStoresNothing)
{
    for (const Route& route : kRoutes) {
        for (const std::string value : {"null", "5", "[]", "\"text\"", "true"}) {
            SCOPED_TRACE(std::string(route.name) + ": " + value);
            const int settings = rows("BasicSetting");
            const int groups = rows("VisitAccessGroup");
            const int doors = rows("VisitAccessGroupDoor");
            const Reply answer(route.send(std::string("{\"") + route.rootKey + "\": " + value + "}"));
            EXPECT_EQ(answer.code, "31-3");
            EXPECT_EQ(answer.msg, std::string("Input Parameters Is Invalid.") + route.rootKey + " is not an object.");
            EXPECT_EQ(rows("BasicSetting"), settings);
            EXPECT_EQ(rows("VisitAccessGroup"), groups);
            EXPECT_EQ(rows("VisitReason"), 0);
            EXPECT_EQ(rows("VisitAccessGroupDoor"), doors);
        }
    }
}

}  // namespace
