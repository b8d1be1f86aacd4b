// A visitor terminal's search (event 1604) end to end: the real VisitorService in a zone east of
// UTC, reached through the real framework-host, with a scripted visitor terminal. The search's
// range is read as instants in whatever form it is written; the search answers from the set of
// rows that matched when it started, each sent once, and ends with a final answer also when a
// batch cannot be read.
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TerminalRoadKit.h"
#include "keel/TimeUtil.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

namespace {

using hosttest::GatewayClient;
using hosttest::text;
using namespace servicetest;

const std::string kSearchAppointments = kVisitorManagement + "visitor/appointment";
const std::string kTerminalTakes = R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})";

// One answer of a search as the terminal received it.
struct SearchAnswer {
    std::string status;
    int numOfMatches = 0;
    int totalMatches = 0;
    std::vector<std::string> names;  // "name registerStatus" of each visitor
};

class TerminalSearchProcessConcurrency : public TerminalRoadKit {
protected:
    const GatewayClient& gateway() const override { return gateway_; }

    std::unique_ptr<hosttest::ChildProcess> start(const std::string& output)
    {
        ++starts_;
        auto service = startService(
            {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
            installation_.dir() + "/" + output);
        EXPECT_TRUE(serviceUp(gateway_, starts_));
        return service;
    }

    // The visitor terminal in the framework's device list; its answers are scripted by each test.
    void listTerminal()
    {
        post("/host/devices/" + std::string(kTerminal) + "/listing",
             R"({"deviceCategory": 108, "loginIp": "10.0.0.80", "loginPort": 8000})");
    }

    // Adds `count` appointments named "<prefix> <i>"; their codes.
    std::vector<std::string> addVisitors(const std::string& prefix, int count)
    {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += std::string(i == 0 ? "" : ",") + R"({"name": ")" + prefix + " " + std::to_string(i) +
                    R"(", "leaveExpectTime": "2099-12-31T18:00:00+08:00"})";
        }
        const std::string added = post(kSearchAppointments, R"({"addAppointment": {"appointmentList": [)" + list + "]}}");
        EXPECT_EQ(member(added, "code"), "0-0") << added.substr(0, 300);
        const protocol::JsonPtr json(cJSON_Parse(added.c_str()));
        std::vector<std::string> codes;
        for (const cJSON* result : hosttest::elements(cJSON_GetObjectItemCaseSensitive(
                 cJSON_GetObjectItemCaseSensitive(json.get(), "data"), "addAppointmentResultList"))) {
            codes.push_back(text(result, "code") + " " + text(result, "guid"));
        }
        return codes;
    }

    // Sends a search with `members` (JSON members joined with ",").
    void search(const std::string& members)
    {
        terminalEvent(1604, R"({"VisitorInfoSearchEvent": {"searchID": "S)" + std::to_string(++searches_) + "\"" +
                                (members.empty() ? "" : ", " + members) + "}}");
    }

    // The search answers the terminal has received, oldest first, once it has `count`.
    std::vector<SearchAnswer> answers(size_t count)
    {
        EXPECT_TRUE(waitReceived(kTerminal, 11002, count));
        std::vector<SearchAnswer> out;
        for (const std::string& buffer : inBuffers(kTerminal, 11002)) {
            const protocol::JsonPtr json(cJSON_Parse(buffer.c_str()));
            const cJSON* confirm = cJSON_GetObjectItemCaseSensitive(json.get(), "VisitorInfoSearchEventConfirm");
            SearchAnswer answer;
            answer.status = text(confirm, "responseStatusStrg");
            answer.numOfMatches = cJSON_GetObjectItemCaseSensitive(confirm, "numOfMatches")->valueint;
            answer.totalMatches = cJSON_GetObjectItemCaseSensitive(confirm, "totalMatches")->valueint;
            for (const cJSON* visitor : hosttest::elements(cJSON_GetObjectItemCaseSensitive(confirm, "VisitorInfo"))) {
                answer.names.push_back(text(visitor, "name") + " " + text(visitor, "registerStatus"));
            }
            out.push_back(answer);
        }
        return out;
    }

    support::TimeZone zone_{"<+08>-8"};  // before the host: the service inherits it
    hosttest::Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
    hosttest::HostProcess host_{installation_, bareHostArgs(installation_, support::kPatienceMs)};
    GatewayClient gateway_{installation_.runtimeDir()};
    size_t starts_ = 0;
    int searches_ = 0;
};

// The visitors' UpdateTime is the moment they were added, written in the service's zone (+08:00):
// a range around that moment finds them whatever form or offset it is written in, and a range
// where nobody came finds nobody.
TEST_F(TerminalSearchProcessConcurrency, TheRangeIsReadAsInstantsInEveryForm)
{
    auto service = start("service.out");
    script(kTerminal, 11002, kTerminalTakes, 20);
    listTerminal();
    const time_t before = time(nullptr) - 60;
    addVisitors("Ranged", 3);
    const time_t after = time(nullptr) + 60;
    const auto utc = [](time_t at, const char* format) {
        char text[40];
        struct tm parts {};
        gmtime_r(&at, &parts);
        strftime(text, sizeof text, format, &parts);
        return std::string(text);
    };
    const auto shifted = [&](time_t at, int offsetHours, const char* suffix) {
        return utc(at + offsetHours * 3600, "%Y-%m-%dT%H:%M:%S") + suffix;
    };
    struct Case {
        const char* name;
        std::string start;
        std::string end;
        int found;
    };
    const Case cases[] = {
        {"UTC", utc(before, "%Y-%m-%dT%H:%M:%SZ"), utc(after, "%Y-%m-%dT%H:%M:%SZ"), 3},
        {"the service's own offset", shifted(before, 8, "+08:00"), shifted(after, 8, "+08:00"), 3},
        {"west of UTC", shifted(before, -5, "-05:00"), shifted(after, -5, "-05:00"), 3},
        {"local time, a blank, no seconds", utc(before + 8 * 3600, "%Y-%m-%d %H:%M"),
         utc(after + 8 * 3600 + 60, "%Y-%m-%d %H:%M"), 3},
        {"start alone", utc(before, "%Y-%m-%dT%H:%M:%SZ"), "", 3},
        {"end alone", "", shifted(after, -5, "-05:00"), 3},
        {"13 hours ahead, west of UTC", shifted(before + 13 * 3600, -5, "-05:00"),
         shifted(after + 13 * 3600, -5, "-05:00"), 0},
        {"ended before they came", "", utc(before, "%Y-%m-%dT%H:%M:%SZ"), 0},
        {"an end that names no moment", utc(before, "%Y-%m-%d"), "", 0},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string members;
        if (!c.start.empty()) {
            members += R"("startTime": ")" + c.start + R"(")";
        }
        if (!c.end.empty()) {
            members += std::string(members.empty() ? "" : ", ") + R"("endTime": ")" + c.end + R"(")";
        }
        search(members);
        const std::vector<SearchAnswer> got = answers(++sent);
        ASSERT_EQ(got.size(), sent);
        EXPECT_EQ(got.back().numOfMatches, c.found);
        EXPECT_EQ(got.back().totalMatches, c.found);
        EXPECT_EQ(got.back().status, c.found == 0 ? "NO MATCH" : "OK");
    }
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

// A search over 2,500 visitors whose rows change while it answers. The terminal takes each answer
// only after a while (its response time), so that the changes, made once it has the first answer,
// fall between the reads of the first two batches, which come before the first answer goes out,
// and the read of the third.
TEST_F(TerminalSearchProcessConcurrency, AnswersFromTheSetThatMatchedWhenItStarted)
{
    auto service = start("service.out");
    script(kTerminal, 11000, kTerminalTakes, 5);
    post("/host/devices/" + std::string(kTerminal) + "/script",
         R"({"command": 11002, "replies": [)" + kTerminalTakes + "," + kTerminalTakes + "," + kTerminalTakes +
             R"(], "delayMs": 3000})");
    listTerminal();
    std::vector<std::string> codes = addVisitors("Early", 2000);
    const std::vector<std::string> late = addVisitors("Late", 500);

    search(R"("registerStatus": ["notRegister", "registered"])");
    ASSERT_TRUE(waitReceived(kTerminal, 11002, 1));
    // Late 7 is deleted, Late 9 registers at the terminal, and another visitor is added.
    const std::string deleted = late[7].substr(late[7].find(' ') + 1);
    EXPECT_EQ(member(post(kSearchAppointments, R"({"deleteAppointment": {"appointmentIDList": [")" + deleted + R"("]}})",
                          "POST_DELETE"),
                     "code"),
              "0-0");
    terminalEvent(1602, R"({"VisitorEvent": {"uuid": "u9", "name": "Late 9", "registerType": "appointment", )"
                        R"("registerStatus": "registered", "currentEvent": true, "authCode": ")" +
                            late[9].substr(0, late[9].find(' ')) + R"("}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11000, 1));
    addVisitors("Added", 1);

    const std::vector<SearchAnswer> got = answers(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].status, "MORE");
    EXPECT_EQ(got[0].totalMatches, 2500);
    EXPECT_EQ(got[1].status, "MORE");
    EXPECT_EQ(got[2].status, "OK");
    EXPECT_EQ(got[2].numOfMatches, 499);
    EXPECT_EQ(got[2].totalMatches, 2499) << "the last answer counts the rows sent";
    std::multiset<std::string> names;
    for (const SearchAnswer& answer : got) {
        EXPECT_EQ(answer.numOfMatches, static_cast<int>(answer.names.size()));
        names.insert(answer.names.begin(), answer.names.end());
    }
    EXPECT_EQ(names.size(), 2499u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each visitor once";
    EXPECT_EQ(names.count("Late 7 notRegister"), 0u) << "deleted before its batch was read";
    EXPECT_EQ(names.count("Late 9 registered"), 1u) << "its status changed: still sent, as it stands";
    EXPECT_EQ(names.count("Added 0 notRegister"), 0u) << "added during the search";
    EXPECT_EQ(received(kTerminal, 11002).size(), 3u) << "no empty final answer";
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

// Whether a copy of the database at `path` with page `page` (from 1) overwritten still reads the
// search's ids and the rows of the first 2,000 visitors, and fails on the rows after them.
bool failsOnlyAfterTheFirstTwoBatches(const std::string& path, const std::string& key, long page, long pageSize)
{
    const std::string copy = path + ".probe";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string flipped(static_cast<size_t>(pageSize) - 64, '\x5a');
    const bool written = fd >= 0 && ::pwrite(fd, flipped.data(), flipped.size(), (page - 1) * pageSize + 32) ==
                                        static_cast<ssize_t>(flipped.size());
    if (fd >= 0) {
        ::close(fd);
    }
    bool fits = false;
    try {
        RowKit::CSQLite3Conn conn;
        conn.Open(copy, false, key);
        RowKit::CSQLite3Recordset rows;
        const auto reads = [&](const std::string& sql) {
            try {
                conn.Execute(sql, rows);
                return true;
            } catch (const RowKit::CSQlite3Error&) {
                return false;
            }
        };
        fits = written && reads("SELECT rowid FROM VisitorRecord WHERE RegisterStatus IN ('notRegister')") &&
               reads("SELECT * FROM VisitorRecord WHERE rowid <= 2000 ORDER BY rowid") &&
               !reads("SELECT * FROM VisitorRecord WHERE rowid > 2000 ORDER BY rowid");
    } catch (const RowKit::CSQlite3Error&) {
    }
    std::filesystem::remove(copy);
    std::filesystem::remove(copy + "-wal");
    std::filesystem::remove(copy + "-shm");
    return fits;
}

// A page of the visitor records damaged among the rows of the third batch: the second answer,
// read ahead before the first went out, ends the search as its final answer.
TEST_F(TerminalSearchProcessConcurrency, ABatchThatCannotBeReadEndsTheSearchWithAFinalAnswer)
{
    auto service = start("service.out");
    addVisitors("Early", 2000);
    addVisitors("Late", 500);
    callMethod(gateway_, "clientDisconnected");
    ASSERT_EQ(service->waitExit(), std::optional<int>(1));

    const std::string path = databasePath(root_);
    ASSERT_FALSE(fs::exists(path + "-wal")) << "the file alone holds every row";
    comm_method::CDataEncryptionConfig setup;
    ASSERT_TRUE(setup.loadConfig(root_ + "Framework.S/DESetup.xml"));
    long pageSize = 0;
    {
        Database database(root_);
        RowKit::CSQLite3Recordset rows;
        ASSERT_TRUE(database.query("PRAGMA page_size", {}, rows));
        pageSize = rows.GetInt(0);
    }
    const long pages = static_cast<long>(fs::file_size(path)) / pageSize;
    long damaged = 0;
    for (long page = pages; page > 1 && damaged == 0; --page) {
        if (failsOnlyAfterTheFirstTwoBatches(path, setup.databaseKey(), page, pageSize)) {
            damaged = page;
        }
    }
    ASSERT_NE(damaged, 0) << "no page holds only rows of the third batch";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string flipped(static_cast<size_t>(pageSize) - 64, '\x5a');
    ASSERT_EQ(::pwrite(fd, flipped.data(), flipped.size(), (damaged - 1) * pageSize + 32),
              static_cast<ssize_t>(flipped.size()));
    ::close(fd);

    service = start("service-again.out");
    script(kTerminal, 11002, kTerminalTakes, 5);
    listTerminal();
    search(R"("registerStatus": ["notRegister"])");
    const std::vector<SearchAnswer> got = answers(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, "MORE");
    EXPECT_EQ(got[1].status, "OK");
    EXPECT_EQ(got[1].numOfMatches, 1000);
    EXPECT_EQ(got[1].totalMatches, 2000) << "the rows sent";
    EXPECT_TRUE(support::eventually([&] {
        return occurrences(serviceLogPath(root_), "Confirm VisitorInfoSearch  Json return") >= 1;
    }));
    EXPECT_EQ(received(kTerminal, 11002).size(), 2u);
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
