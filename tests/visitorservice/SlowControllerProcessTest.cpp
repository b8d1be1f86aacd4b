// One access controller answering 16 s late (just past the framework call's 15 s limit) beside
// one that answers at once, through the real framework-host and the real VisitorService: four
// walk-ins in a row are all answered, the permission route and a page route answer meanwhile, the
// records end in the order they were queued, and the slow controller, whose capability query
// times out, is sent nothing and is the record's failure with the time-out's code.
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

    // The download failures of `record`, each as "<device> <error code>".
    std::vector<std::string> failures(const std::string& record)
    {
        const std::string answer =
            post(kVisitorManagement + "visitor/visitorErrorRecord/" + record, "{}", {{"X-Method", "POST_GET"}});
        const protocol::JsonPtr json(cJSON_Parse(answer.c_str()));
        const cJSON* response = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"),
                                                                 "VisitorErrorRecordResponse");
        std::vector<std::string> out;
        for (const cJSON* entry : elements(cJSON_GetObjectItemCaseSensitive(response, "VisitorErrorRecordList"))) {
            out.push_back(text(entry, "DeviceGuid") + " " + text(entry, "ErrorCode"));
        }
        return out;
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
    expected.push_back("no-such-record");
    for (size_t n = 1; n <= expected.size(); ++n) {  // one record after the other
        ASSERT_TRUE(eventually([&] { return downloads().size() >= n; })) << n;
    }
    EXPECT_EQ(downloads(), expected);

    // The slow controller's capability query timed out: it was sent nothing, and it is each
    // record's failure with that code; the fast one holds every visitor.
    EXPECT_TRUE(receivedBy(kSlow).empty());
    EXPECT_EQ(failures(expected.front()), std::vector<std::string>{std::string(kSlow) + " 67-1015"});
    EXPECT_EQ(persons(kFast).size(), visitors.size());

    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
