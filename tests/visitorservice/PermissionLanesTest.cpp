// The lanes on their own threads, as the service runs them, against three stateful controllers
// with one fault each (slow answers, batches reported over several rounds, a refused card): the
// visitors asked for while the lanes run end on every controller, a sign-off takes its visitor
// off them all, and a login of the refusing controller, its fault gone, repairs what it refused.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceModelKit.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "PermissionDownloadKit.h"
#include "host/SimulatedDevice.h"

namespace {

using namespace downloadtest;
using Texts = std::vector<std::string>;

visitorserver::VisitorAccessDownloadManager& laneManager()
{
    return Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
}

class PermissionLanesConcurrency : public DeviceModelFixture {
protected:
    void SetUp() override
    {
        DeviceModelFixture::SetUp();
        addGroup("G", "Lobby");
        const struct {
            const char* guid;
            const char* faults;
        } controllers[] = {
            {"SLOW", R"({"slowMs": 20})"},
            {"ROUNDS", R"({"rounds": 3})"},
            {"REFUSE", R"({"refuse": [{"command": 8204, "code": "23-6120"}]})"},
        };
        for (const auto& controller : controllers) {
            hostDevices->addDevice(controller.guid, "person");
            ASSERT_EQ(frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), controller.guid,
                                                          controller.faults)
                          .status,
                      200);
            addDoor("G", controller.guid, 1);
        }
        laneManager().start();
    }

    Texts persons(const std::string& device) { return listed(hostDevices->contents(device), "persons", "employeeNo"); }
    Texts cards(const std::string& device) { return listed(hostDevices->contents(device), "cards", "cardNo"); }
};

TEST_F(PermissionLanesConcurrency, EveryControllerEndsHoldingTheVisitorsWhateverItsFault)
{
    const Texts ids = {"V1", "V2", "V3", "V4"};
    for (const std::string& id : ids) {
        Visitor v;
        v.id = id;
        v.employeeNo = "E" + id;
        v.cardNo = "C" + id;
        v.accessGroups = "G";
        addVisitor(v);
        EXPECT_TRUE(laneManager().addDownload(id, visitorserver::CMD_ADD));
    }
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = 'V1'"));
    EXPECT_TRUE(laneManager().addDownload("V1", visitorserver::CMD_DELETE));

    const Texts present = {"EV2", "EV3", "EV4"};
    const Texts presentCards = {"CV2", "CV3", "CV4"};
    // V1's removal goes before the adds that wait, so V4's card is the last thing each gets.
    EXPECT_TRUE(eventually([&] {
        return persons("SLOW") == present && persons("ROUNDS") == present && persons("REFUSE") == present &&
               cards("SLOW") == presentCards && cards("ROUNDS") == presentCards && downloadResult("V1") == 1 &&
               downloadResult("V4") == 2;
    }));
    EXPECT_TRUE(cards("REFUSE").empty());
    for (const char* id : {"V2", "V3"}) {
        EXPECT_EQ(downloadResult(id), 2) << id;
        EXPECT_EQ(failureOf(id, "REFUSE"), "1 23-6120 1") << id;
    }

    frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), "REFUSE", "{}");
    laneManager().loggedIn("REFUSE");
    EXPECT_TRUE(eventually([&] {
        return cards("REFUSE") == Texts{"CV2", "CV3", "CV4"} && downloadResult("V2") == 1 &&
               downloadResult("V3") == 1 && downloadResult("V4") == 1;
    }));
    EXPECT_EQ(persons("SLOW"), present);
}

}  // namespace
