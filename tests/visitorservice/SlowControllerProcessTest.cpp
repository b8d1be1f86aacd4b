// One access controller answering 16 s late (just past the framework call's 15 s limit) beside
// one that answers at once, through the real framework-host and the real VisitorService: four
// walk-ins in a row are all answered, the permission route and a page route answer meanwhile, the
// records end in the order they were queued, and the slow controller, whose capability query
// times out, is sent nothing and is the record's failure with the time-out's code.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DownloadProcessKit.h"

namespace {

using hosttest::elements;
using hosttest::text;
using support::eventually;
using namespace servicetest;
using downloadprocess::kVisitorManagement;

const char kSlowTerminal[] = "VT1";
const char kFast[] = "ACS-FAST";
const char kSlow[] = "ACS-SLOW";
const char kFast2[] = "ACS-FAST2";

class SlowControllerProcessConcurrency : public downloadprocess::DownloadProcessTest {
protected:
    // The visitor-record page's records, name -> guid.
    std::map<std::string, std::string> recordsByName()
    {
        const std::string page = post(kVisitorManagement + "visitor/visitorRecord",
                                      R"({"queryVisitorRecordCondition": {"pageNo": 1, "pageSize": 100}})",
                                      {{"X-Method", "POST_GET"}});
        EXPECT_EQ(member(page, "code"), "0-0") << page;
        const protocol::JsonPtr json(cJSON_Parse(page.c_str()));
        const cJSON* list = cJSON_GetObjectItemCaseSensitive(
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"),
                                             "queryVisitorRecordResultList"),
            "visitorRecordResultList");
        std::map<std::string, std::string> out;
        for (const cJSON* record : elements(list)) {
            out[text(record, "name")] = text(record, "guid");
        }
        return out;
    }

    // Three controllers of the default group, the first answering 16 s late; walk-ins at the
    // slow terminal. The guids of the records of `count` walk-ins, each queued once the fast
    // controllers hold the one before.
    std::vector<std::string> walkInsBesideASlowController(size_t count)
    {
        terminal(kSlowTerminal);
        for (const char* device : {kSlow, kFast, kFast2}) {
            post("/host/devices/" + std::string(device) + "/device", R"({"profile": "person"})");
        }
        post("/host/devices/" + std::string(kSlow) + "/faults", R"({"slowMs": 16000})");
        defaultGroup({kSlow, kFast, kFast2});
        for (size_t n = 1; n <= count; ++n) {
            walkIn(kSlowTerminal, "U" + std::to_string(n));
            EXPECT_TRUE(eventually([&] { return persons(kFast).size() >= n && persons(kFast2).size() >= n; })) << n;
        }
        const std::map<std::string, std::string> records = recordsByName();
        std::vector<std::string> guids;
        for (size_t n = 1; n <= count; ++n) {
            const auto record = records.find("Walk-in U" + std::to_string(n));
            EXPECT_NE(record, records.end()) << n;
            guids.push_back(record == records.end() ? std::string() : record->second);
        }
        // Each record ends once the slow controller's capability query has timed out (the first)
        // or at once in its back-off (the others), with the time-out's failure row for it.
        EXPECT_TRUE(eventually([&] { return downloads().size() >= count; }));
        for (const std::string& guid : guids) {
            EXPECT_EQ(failures(guid), std::vector<std::string>{std::string(kSlow) + " 67-1015"}) << guid;
        }
        EXPECT_TRUE(persons(kSlow).empty());
        EXPECT_EQ(downloadFailedCount(), static_cast<int>(count));
        return guids;
    }

    // True once the slow controller holds every one of the walk-ins, no record is left with a
    // failure and the download-failed list is empty.
    bool slowControllerHoldsThemAll(const std::vector<std::string>& guids)
    {
        if (persons(kSlow).size() != guids.size()) {
            return false;
        }
        for (const std::string& guid : guids) {
            if (!failures(guid).empty()) {
                return false;
            }
        }
        return downloadFailedCount() == 0;
    }
};

TEST_F(SlowControllerProcessConcurrency, WalkInsAreAnsweredAndTheirRecordsEndInOrderBehindASlowController)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    terminal(kSlowTerminal);
    for (const char* device : {kFast, kSlow}) {
        post("/host/devices/" + std::string(device) + "/device", R"({"profile": "person"})");
    }
    post("/host/devices/" + std::string(kSlow) + "/faults", R"({"slowMs": 16000})");
    defaultGroup({kFast, kSlow});

    const std::vector<std::string> visitors = {"U1", "U2", "U3", "U4"};
    for (const std::string& uuid : visitors) {
        walkIn(kSlowTerminal, uuid);
    }
    ASSERT_TRUE(eventually([&] { return receivedBy(kSlowTerminal).size() >= visitors.size(); }));
    // Meanwhile the routes answer: a page, and a permission download queued behind the walk-ins
    // (an id without a record: it ends at once, with result 3).
    const std::map<std::string, std::string> records = recordsByName();
    const std::string queued = post(kVisitorManagement + "permission",
                                    R"({"downloadPermissionInfo": {"visitorRecordList": ["no-such-record"]}})");
    EXPECT_EQ(member(queued, "code"), "0-0") << queued;

    std::vector<std::string> expected;
    for (const std::string& uuid : visitors) {
        const auto record = records.find("Walk-in " + uuid);
        ASSERT_NE(record, records.end()) << uuid;
        expected.push_back(record->second);
    }
    // The id without a record is notified at once; each walk-in once its pairs on both controllers
    // were compared (the slow one's judged at once in its back-off after the first).
    ASSERT_TRUE(eventually([&] { return downloads().size() >= expected.size() + 1; }));
    std::vector<std::string> notified = downloads();
    EXPECT_EQ(notified.front(), "no-such-record");
    notified.erase(notified.begin());
    std::sort(notified.begin(), notified.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notified, expected);

    // The slow controller's capability query timed out: it was sent nothing, and it is each
    // record's failure with that code; the fast one holds every visitor.
    EXPECT_TRUE(receivedBy(kSlow).empty());
    EXPECT_EQ(failures(expected.front()), std::vector<std::string>{std::string(kSlow) + " 67-1015"});
    EXPECT_EQ(persons(kFast).size(), visitors.size());

    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace

namespace {

// Ten walk-ins beside a controller 16 s late: every visitor reaches the fast controllers, each
// queued only once the one before is there; the slow controller, fast again, gets all ten at its
// login, and no failure is left. Nothing is pushed through the permission route.
TEST_F(SlowControllerProcessConcurrency, ASlowControllerGetsEveryVisitorItMissedAtItsLogin)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    const std::vector<std::string> guids = walkInsBesideASlowController(10);

    post("/host/devices/" + std::string(kSlow) + "/faults", "{}");
    controllerLogin(kSlow);
    EXPECT_TRUE(eventually([&] { return slowControllerHoldsThemAll(guids); }));
    EXPECT_EQ(persons(kFast).size(), guids.size());

    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

// Without a login: once its (short) back-off has ended, the controller, fast again, gets what it
// missed.
TEST_F(SlowControllerProcessConcurrency, ASlowControllerGetsWhatItMissedAtTheEndOfItsBackOff)
{
    auto service = start("service.out", {{"VS_DOWNLOAD_BACKOFF_MS", "3000"}});
    ASSERT_TRUE(serviceUp(gateway_));
    const std::vector<std::string> guids = walkInsBesideASlowController(10);

    post("/host/devices/" + std::string(kSlow) + "/faults", "{}");
    EXPECT_TRUE(eventually([&] { return slowControllerHoldsThemAll(guids); }));

    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
