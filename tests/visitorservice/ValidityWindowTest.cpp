// The validity window a visitor's person carries on the devices: from the visit time to the
// appointment leave time, as the local times of those moments without zone (the fixture's site is
// at +08:00), never ending before it begins; "today" for an empty end is the wall clock's day.

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "PermissionDownloadKit.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"
#include "support/Patience.h"

namespace {

using namespace downloadtest;

class ValidityWindowConcurrency : public DownloadFixture {
protected:
    // The "Valid" member of the person that record `id` puts on `device`.
    std::string validityOf(const std::string& id, const std::string& device)
    {
        downloadNow(id, visitorserver::CMD_ADD);
        const auto sent = framework->firstOf(device, 8201).batchSendDataList;
        return sent.empty() ? std::string() : member(sent.at(0).inBuffer, "UserInfo", "Valid");
    }
};

TEST_F(ValidityWindowConcurrency, AWindowNeverEndsBeforeItBegins)
{
    Keel::ScopedTestWallClock clock;
    clock.set(int64_t(1900000000) * 1000);  // 2030-03-17, far from the real day
    const std::string today = Keel::TimeUtil::TimeT2StrDate(1900000000);
    SimDevice sim;
    sim.userInfo = "true";
    const struct {
        const char* name;
        const char* visitTime;
        const char* leaveTime;
        std::string begin;
        std::string end;
    } cases[] = {
        {"on time", "2026-12-16T09:00:00+08:00", "2026-12-16T18:00:00+08:00", "2026-12-16T09:00:00",
         "2026-12-16T18:00:00"},
        {"a late arrival ends with its visit day", "2026-12-16T19:30:00+08:00", "2026-12-16T18:00:00+08:00",
         "2026-12-16T19:30:00", "2026-12-16T23:59:59"},
        {"another offset is read as its moment", "2026-12-16T10:00:00+08:00", "2026-12-16T09:00:00+00:00",
         "2026-12-16T10:00:00", "2026-12-16T17:00:00"},
        {"late by the moments, not the texts", "2026-12-16T10:00:00+08:00", "2026-12-16T01:00:00+00:00",
         "2026-12-16T10:00:00", "2026-12-16T23:59:59"},
        {"UTC and other zones sent as local time", "2026-12-16T01:30:00Z", "2026-12-16T05:00:00-05:00",
         "2026-12-16T09:30:00", "2026-12-16T18:00:00"},
        {"a late arrival in UTC ends with its local visit day", "2026-12-16T20:00:00Z", "2026-12-16T18:00:00+08:00",
         "2026-12-17T04:00:00", "2026-12-17T23:59:59"},
        {"leave time in the past with no visit time", "", "2020-01-01T12:00:00+08:00", today + "T00:00:00",
         today + "T23:59:59"},
        {"no times: the wall clock's day", "", "", today + "T00:00:00", today + "T23:59:59"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string device = "D" + std::to_string(++n);  // a device of its own per case
        framework->addDevice(device, sim);
        addGroup("G" + device, "Lobby");
        addDoor("G" + device, device, 1);
        Visitor v;
        v.id = "R" + device;
        v.accessGroups = "G" + device;
        v.visitTime = c.visitTime;
        v.leaveTime = c.leaveTime;
        addVisitor(v);

        const std::string valid = validityOf(v.id, device);
        EXPECT_NE(valid.find("\"beginTime\":\"" + c.begin + "\""), std::string::npos) << valid;
        EXPECT_NE(valid.find("\"endTime\":\"" + c.end + "\""), std::string::npos) << valid;
    }
}

}  // namespace
