// A door group that changes under its visitors, end to end: the real VisitorService reached through
// the real framework-host, with a scripted visitor terminal and person controllers P1 and P2 that
// keep what they are sent. Access follows the group's doors, and a sign-off takes the visitors off
// every controller that may hold them, also one the group no longer names and one that was offline.
// The group route answers before the downloads run, so each read waits for the controllers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VisitorSiteKit.h"

namespace {

using support::eventually;
using namespace servicetest;
using Names = std::vector<std::string>;

const std::string kGroupRoute = kVisitorManagement + "visitor/accessPointGroup";
const std::string kVisit = R"(, "visitTime": "2096-12-16T09:00:00+08:00")";

class GroupChangeProcessConcurrency : public VisitorSiteProcess {
protected:
    GroupChangeProcessConcurrency() : VisitorSiteProcess("<+08>-8") {}

    // The site: the terminal, the default group "Hall" with P1's door, and P2 beside it.
    void hallOnP1()
    {
        site({{"P1", "person"}});
        accessController("P2");
        const std::string groups = post(kGroupRoute, "{}", "POST_GET");
        const protocol::JsonPtr json(cJSON_Parse(groups.c_str()));
        const std::vector<const cJSON*> listed = hosttest::elements(cJSON_GetObjectItemCaseSensitive(
            cJSON_GetObjectItemCaseSensitive(json.get(), "data"), "visitAccessGroupQueryResponse"));
        ASSERT_EQ(listed.size(), 1u) << groups;
        hall_ = hosttest::text(listed.front(), "accessGroupGuid");
    }

    // Hall's doors become door 1 of each of `controllers`; the route answers "0-0".
    void hallOn(const std::vector<std::string>& controllers)
    {
        std::string doors;
        for (const std::string& device : controllers) {
            doors += std::string(doors.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                     device + R"(-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101})";
        }
        const std::string answer = post(kGroupRoute + "/" + hall_,
                                        R"({"visitAccessGroupModifyParam": {"name": "Hall", "description": "", )"
                                        R"("defaultGroup": 1, "objectModifyList": [)" + doors + "]}}");
        EXPECT_EQ(member(answer, "code"), "0-0") << answer;
    }

    // The names of the persons `device` holds, sorted.
    Names names(const std::string& device)
    {
        Names out = held(device, "persons", "name");
        std::sort(out.begin(), out.end());
        return out;
    }

    // Walk-in Walt (W1) registers at the terminal and is answered.
    void walkIn(const std::string& status)
    {
        visitorEvent("UW", "Walt", "noAppointment", status, "", kVisit);
        EXPECT_EQ(answered().substr(0, 7), "success") << status;
    }

    std::string hall_;
};

// W1 and A1 register on Hall's P1; Hall gains P2, then loses P1: each visitor follows. Both sign
// off: no controller holds them, both are "signOff" with DownloadResult 1, the failed list is empty.
TEST_F(GroupChangeProcessConcurrency, AccessFollowsTheGroupsDoorsAndASignOffLeavesNoControllerHoldingTheVisitor)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    hallOnP1();
    const std::vector<std::string> codes = addAppointments(R"({"name": "Ann"})");
    ASSERT_EQ(codes.size(), 1u);
    walkIn("registered");
    visitorEvent("UA", "Ann", "appointment", "registered", codes[0], kVisit);
    EXPECT_EQ(answered().substr(0, 7), "success");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Walt"}; }));

    hallOn({"P1", "P2"});
    EXPECT_TRUE(eventually([&] { return names("P2") == Names{"Ann", "Walt"}; }));
    EXPECT_EQ(names("P1"), (Names{"Ann", "Walt"}));

    hallOn({"P2"});
    EXPECT_TRUE(eventually([&] { return names("P1").empty(); }));
    EXPECT_EQ(names("P2"), (Names{"Ann", "Walt"}));

    walkIn("signOff");
    visitorEvent("UA", "Ann", "appointment", "signOff", codes[0]);
    EXPECT_EQ(answered().substr(0, 7), "success");
    EXPECT_TRUE(eventually([&] { return names("P2").empty(); }));
    EXPECT_TRUE(names("P1").empty());
    const Names done{"Ann signOff 1", "Walt signOff 1"};
    EXPECT_TRUE(eventually([&] { return results() == done; }));
    EXPECT_EQ(results(), done);
    EXPECT_EQ(downloadFailedCount(), 0);
}

// P1 is offline while Hall moves to P2: W1's removal there shows as failed. W1 signs off with P1
// still offline: P2 loses W1 at once, P1 at its next "deviceLogin", and then W1 is done.
TEST_F(GroupChangeProcessConcurrency, ARemovalOwedToAnOfflineControllerIsCarriedOutAtItsLogin)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    hallOnP1();
    walkIn("registered");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Walt"}; }));
    const std::string w1 = guidOf("Walt");

    faults("P1", R"({"offline": true})");
    hallOn({"P2"});
    EXPECT_TRUE(eventually([&] { return names("P2") == Names{"Walt"}; }));
    EXPECT_TRUE(eventually([&] { return failures(w1) == Names{"P1 60-13001"}; }));
    EXPECT_TRUE(eventually([&] { return downloadFailedCount() == 1; }));

    walkIn("signOff");
    EXPECT_TRUE(eventually([&] { return names("P2").empty(); }));
    EXPECT_EQ(names("P1"), Names{"Walt"});
    // P1 is in its back-off: the removal is judged at once, with the time-out's code.
    EXPECT_TRUE(eventually([&] { return failures(w1) == Names{"P1 67-1015"}; }));

    faults("P1", "{}");
    deviceEvent("deviceLogin", "P1", 102, 8100);
    EXPECT_TRUE(eventually([&] { return names("P1").empty(); }));
    EXPECT_TRUE(eventually([&] { return results() == Names{"Walt signOff 1"}; }));
    EXPECT_EQ(results(), Names{"Walt signOff 1"});
    EXPECT_TRUE(failures(w1).empty());
    EXPECT_EQ(downloadFailedCount(), 0);
}

}  // namespace
