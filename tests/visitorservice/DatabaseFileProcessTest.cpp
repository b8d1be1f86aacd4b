// The real VisitorService, started by the real framework-host, on a database file that is not as
// it should be: a damaged page, or a log index ("-shm") that cannot be used.
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "RouteTestKit.h"
#include "ServiceRun.h"
#include "support/Patience.h"

namespace {

using handlertest::Reply;
using hosttest::GatewayClient;
using namespace servicetest;

const std::string kFileAppointmentRoute = "/Orbit/v1/visitorManagement/visitor/appointment";
const std::string kFileTemplateTests = "/Orbit/v1/template/tests";

// The reply code of a request with the "method" header `method`; "" without a reply.
std::string code(const GatewayClient& gateway, const std::string& method, const std::string& url,
                 const std::string& body = "")
{
    const httplib::Result result = gateway.send("POST", url, body, {{"X-Method", method}});
    return result && result->status == 200 ? Reply(result->body).code : std::string();
}

// Adds `count` appointments of visitors who leave long after the test (none is checked out).
std::string addAppointments(const GatewayClient& gateway, int count)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += std::string(i == 0 ? "" : ",") + R"({"name": "Visitor )" + std::to_string(i) + R"(", "remark": ")" +
                std::string(200, 'r') + R"(", "leaveExpectTime": "2099-12-31T18:00:00+08:00"})";
    }
    return code(gateway, "POST", kFileAppointmentRoute, R"({"addAppointment": {"appointmentList": [)" + list + "]}}");
}

class DatabaseFileProcessConcurrency : public ::testing::Test {
protected:
    // One start of the service through the host, ended through "clientDisconnected"; `serve` runs
    // while it is up. The service must end normally (status 1), never by a signal.
    template <typename Serve>
    void runService(Serve serve)
    {
        ++starts_;
        hosttest::HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
        GatewayClient gateway(installation_.runtimeDir());
        ASSERT_TRUE(serviceUp(gateway));
        serve(gateway);
        EXPECT_EQ(disconnect(gateway, root_, starts_), std::optional<int>(1));
    }

    hosttest::Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
    size_t starts_ = 0;
};

// The log's index is kept in the service's memory: whatever lies at "<database>-shm", here a
// folder the engine could neither map nor write, stops nothing, while running or at a start.
TEST_F(DatabaseFileProcessConcurrency, AnUnusableLogIndexFileStopsNothing)
{
    const std::string index = databasePath(root_) + "-shm";
    runService([&](const GatewayClient& gateway) {
        EXPECT_EQ(addAppointments(gateway, 1), "0-0");
        EXPECT_FALSE(fs::exists(index)) << "the index is not a mapped file";
        fs::create_directory(index);
        EXPECT_EQ(addAppointments(gateway, 1), "0-0");
    });
    runService([&](const GatewayClient& gateway) {
        EXPECT_EQ(code(gateway, "POST_GET", kFileAppointmentRoute), "0-0");
        EXPECT_EQ(addAppointments(gateway, 1), "0-0");
    });
    EXPECT_TRUE(fs::is_directory(index));
    fs::remove(index);  // the test's own connection shares the file, and its index
    Database database(root_);
    RowKit::CSQLite3Recordset rows;
    ASSERT_TRUE(database.query("SELECT COUNT(*) FROM Appointment", {}, rows));
    EXPECT_EQ(rows.GetInt(0), 3);
}

// A start on a file with a damaged page (not the first): every read that meets it and every write
// answer the database-failure reply, never an empty list, and the file keeps its bytes.
TEST_F(DatabaseFileProcessConcurrency, ADamagedPageIsAnsweredAsAFailureAndTheFileIsNotWritten)
{
    runService([&](const GatewayClient& gateway) { ASSERT_EQ(addAppointments(gateway, 300), "0-0"); });
    off_t offset = 0;
    {
        Database database(root_);
        RowKit::CSQLite3Recordset rows;
        ASSERT_TRUE(database.query("SELECT rootpage FROM sqlite_master WHERE name = 'Appointment'", {}, rows));
        const long long rootPage = rows.GetInt(0);
        ASSERT_TRUE(database.query("PRAGMA page_size", {}, rows));
        offset = static_cast<off_t>((rootPage - 1) * rows.GetInt(0) + 64);
    }
    const std::string path = databasePath(root_);
    ASSERT_FALSE(fs::exists(path + "-wal")) << "the file alone holds every row";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string flipped(16, '\x5a');
    EXPECT_EQ(::pwrite(fd, flipped.data(), flipped.size(), offset), static_cast<ssize_t>(flipped.size()));
    ::close(fd);
    const std::string damaged = support::readFile(path);

    runService([&](const GatewayClient& gateway) {
        EXPECT_EQ(code(gateway, "POST_GET", kFileAppointmentRoute), "0-5") << "never an empty list";
        EXPECT_EQ(addAppointments(gateway, 1), "0-5");
        EXPECT_EQ(code(gateway, "POST", kFileTemplateTests, R"({"templateTest": {"test": "x"}})"), "0-5");
        EXPECT_EQ(code(gateway, "POST_GET", kFileAppointmentRoute), "0-5");
    });
    EXPECT_EQ(occurrences(serviceLogPath(root_), "The database file is damaged"), 1u);
    EXPECT_EQ(support::readFile(path), damaged) << "the file's bytes are unchanged by the service";
}

}  // namespace
