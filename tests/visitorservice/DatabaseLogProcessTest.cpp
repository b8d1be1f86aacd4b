// The real VisitorService killed (SIGKILL) after answered writes, its write-ahead log then changed
// on disk, and started again through the real framework-host: a log damaged with answered writes
// beyond the damage is kept and every request that uses the database fails until it is restored;
// a log torn at its end (a transaction never answered) is replayed with every answered write.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "RouteTestKit.h"
#include "ServiceRun.h"
#include "support/Patience.h"

namespace {

using handlertest::Reply;
using hosttest::GatewayClient;
using namespace servicetest;

constexpr int kLogAnsweredAdds = 30;
const std::string kLogAppointments = "/Orbit/v1/visitorManagement/visitor/appointment";
const std::string kLogTemplateTests = "/Orbit/v1/template/tests";

std::string replyCode(const GatewayClient& gateway, const std::string& method, const std::string& url,
                      const std::string& body = "")
{
    const httplib::Result result = gateway.send("POST", url, body, {{"X-Method", method}});
    return result && result->status == 200 ? Reply(result->body).code : std::string();
}

std::string addOne(const GatewayClient& gateway, int i)
{
    return replyCode(gateway, "POST", kLogAppointments,
                     R"({"addAppointment": {"appointmentList": [{"name": "Logged )" + std::to_string(i) +
                         R"(", "leaveExpectTime": "2099-12-31T18:00:00+08:00"}]}})");
}

// The appointments listed by the service, -1 when the list is not answered "0-0".
int appointmentsListed(const GatewayClient& gateway)
{
    const httplib::Result result = gateway.send("POST", kLogAppointments, "", {{"X-Method", "POST_GET"}});
    if (!result || result->status != 200 || Reply(result->body).code != "0-0") {
        return -1;
    }
    const protocol::JsonPtr root(cJSON_Parse(result->body.c_str()));
    return static_cast<int>(hosttest::elements(cJSON_GetObjectItemCaseSensitive(
                                                   cJSON_GetObjectItemCaseSensitive(root.get(), "data"),
                                                   "appointmentResultList"))
                                .size());
}

// The bytes of one frame of the write-ahead log `log`: its header's page size and the frame's own
// 24 bytes.
size_t walFrameSize(const std::string& log)
{
    size_t pageSize = 0;
    for (int i = 8; i < 12; ++i) {
        pageSize = pageSize << 8 | static_cast<unsigned char>(log.at(static_cast<size_t>(i)));
    }
    return 24 + pageSize;
}

class DatabaseLogProcessConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<hosttest::HostProcess>(installation_,
                                                        bareHostArgs(installation_, support::kPatienceMs));
        gateway_ = std::make_unique<GatewayClient>(installation_.runtimeDir());
    }

    std::unique_ptr<hosttest::ChildProcess> start(const std::string& output)
    {
        ++starts_;
        auto service = startService(
            {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
            installation_.dir() + "/" + output);
        EXPECT_TRUE(serviceUp(*gateway_, starts_));
        return service;
    }

    // Adds kLogAnsweredAdds appointments, each answered "0-0", and kills the service: the answered
    // writes lie in the log alone.
    void addAndKill()
    {
        addAndEnd(0, kLogAnsweredAdds, true);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_GT(fs::file_size(wal()), 0u);
    }

    std::string wal() const { return file() + "-wal"; }

    // Starts the service on the changed log `damaged`: it keeps the log and a copy of it, says so
    // once at Fatal, and answers every request that uses the database "0-5"; then kills it.
    void expectKeptAside(const std::string& damaged)
    {
        auto service = start("service-again.out");
        EXPECT_EQ(appointmentsListed(*gateway_), -1) << "never a list without the answered writes";
        EXPECT_EQ(replyCode(*gateway_, "POST_GET", kLogAppointments), "0-5");
        EXPECT_EQ(addOne(*gateway_, kLogAnsweredAdds), "0-5");
        EXPECT_EQ(replyCode(*gateway_, "POST", kLogTemplateTests, R"({"templateTest": {"test": "x"}})"), "0-5");
        EXPECT_EQ(occurrences(serviceLogPath(root_), "FATAL The database log [" + wal() + "] is damaged"), 1u);
        service->signal(SIGKILL);
        service->waitExit();
        EXPECT_EQ(support::readFile(wal()), damaged) << "the log is left as it was found";
        EXPECT_EQ(support::readFile(wal() + ".damaged"), damaged) << "and a copy is kept beside it";
    }

    // Ends the service through "clientDisconnected".
    static void stop(hosttest::ChildProcess& service, const GatewayClient& gateway)
    {
        callMethod(gateway, "clientDisconnected");
        EXPECT_EQ(service.waitExit(), std::optional<int>(1));
    }

    // A start with `count` answered adds from `first` on, ended through "clientDisconnected"
    // (the log checkpointed into the file and removed), or killed with the adds in the log alone.
    void addAndEnd(int first, int count, bool kill)
    {
        auto service = start("service-" + std::to_string(starts_ + 1) + ".out");
        for (int i = first; i < first + count; ++i) {
            ASSERT_EQ(addOne(*gateway_, i), "0-0");
        }
        if (kill) {
            service->signal(SIGKILL);
            service->waitExit();
        } else {
            stop(*service, *gateway_);
        }
    }

    std::string file() const { return databasePath(root_); }

    hosttest::Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
    std::unique_ptr<hosttest::HostProcess> host_;
    std::unique_ptr<GatewayClient> gateway_;
    size_t starts_ = 0;
};

TEST_F(DatabaseLogProcessConcurrency, ADamagedLogIsKeptAndNoRequestIsAnsweredWithoutItsWrites)
{
    addAndKill();
    const uintmax_t size = fs::file_size(wal());
    {
        std::fstream log(wal(), std::ios::in | std::ios::out | std::ios::binary);
        log.seekp(static_cast<std::streamoff>(size / 2));
        const std::string flipped(4096, '\x5a');
        log.write(flipped.data(), static_cast<std::streamsize>(flipped.size()));
    }
    expectKeptAside(support::readFile(wal()));

    // Discarding the damaged part, as docs/database.md tells the operator (the log cut at the
    // frame the damage lies in): what lies before it is replayed, and the service answers again.
    fs::remove(wal() + ".damaged");
    const uintmax_t frame = walFrameSize(support::readFile(wal()));
    fs::resize_file(wal(), 32 + (size / 2 - 32) / frame * frame);
    auto service = start("service-restored.out");
    EXPECT_GE(appointmentsListed(*gateway_), 0);
    EXPECT_EQ(addOne(*gateway_, kLogAnsweredAdds), "0-0");
    stop(*service, *gateway_);
}

// The engine ignores a log whose header fails: with its salt bytes changed, every answered write
// since the last checkpoint would be gone. The log of a second run (after a clean stop) is kept.
TEST_F(DatabaseLogProcessConcurrency, ALogWhoseHeaderSaltsChangedIsKept)
{
    auto first = start("service-first.out");
    ASSERT_EQ(addOne(*gateway_, -1), "0-0");
    callMethod(*gateway_, "clientDisconnected");
    ASSERT_EQ(first->waitExit(), std::optional<int>(1));
    addAndKill();
    {
        std::fstream log(wal(), std::ios::in | std::ios::out | std::ios::binary);
        std::string salts(8, '\0');
        log.seekg(16);
        log.read(&salts[0], 8);
        for (char& byte : salts) {
            byte = static_cast<char>(byte ^ 0xff);
        }
        log.seekp(16);
        log.write(salts.data(), 8);
    }
    expectKeptAside(support::readFile(wal()));
}

TEST_F(DatabaseLogProcessConcurrency, ALogTornAtItsEndReplaysEveryAnsweredWrite)
{
    addAndKill();
    // A transaction that was being written when the process died: a frame of it whole but for its
    // last bytes, never answered.
    std::string log = support::readFile(wal());
    const size_t frame = walFrameSize(log);
    ASSERT_GE(log.size(), 32 + frame);
    std::string torn = log.substr(log.size() - frame);
    torn.replace(frame - 100, 100, 100, '\0');
    std::ofstream(wal(), std::ios::binary | std::ios::app) << torn;

    auto service = start("service-again.out");
    EXPECT_EQ(appointmentsListed(*gateway_), kLogAnsweredAdds);
    EXPECT_EQ(occurrences(serviceLogPath(root_), "The database log ["), 0u);
    EXPECT_FALSE(fs::exists(wal() + ".damaged"));
    stop(*service, *gateway_);
}

// A log of another installation (written with another key) put beside a sound file: the first
// read of the log fails, and the handle that read it is not closed, so its pages never reach the
// file. The file keeps its bytes, the log stays with a copy beside it, and every request that
// uses the database answers "0-5", until the log is removed: then every row reads.
TEST_F(DatabaseLogProcessConcurrency, ALogOfAnotherInstallationIsKeptAndNeverWrittenIntoTheFile)
{
    addAndEnd(0, kLogAnsweredAdds, false);
    ASSERT_FALSE(fs::exists(wal()));
    {
        const std::string elsewhere = installation_.dir() + "/other/VisitorManagement";
        fs::create_directories(fs::path(elsewhere).parent_path());
        RowKit::CSQLite3Conn conn;
        conn.Open(elsewhere, true, "another installation's key");
        conn.Execute("CREATE TABLE Appointment (AppointmentID TEXT, Name TEXT)");
        for (int i = 0; i < 20; ++i) {
            conn.Execute("INSERT INTO Appointment (AppointmentID, Name) VALUES (?, 'theirs')", {std::to_string(i)});
        }
        fs::copy_file(elsewhere + "-wal", wal());  // as the restore of a file with the log beside it left it
    }
    const std::string sound = support::readFile(file());
    const std::string log = support::readFile(wal());

    auto service = start("service-other-log.out");
    EXPECT_EQ(appointmentsListed(*gateway_), -1);
    EXPECT_EQ(addOne(*gateway_, kLogAnsweredAdds), "0-5");
    stop(*service, *gateway_);
    EXPECT_EQ(occurrences(serviceLogPath(root_), "FATAL The database log [" + wal() +
                                                    "] cannot be read with this database's key (not this database's "
                                                    "log, or damaged"),
              1u);
    EXPECT_EQ(support::readFile(file()), sound) << "nothing of the other log reached the file";
    EXPECT_EQ(support::readFile(wal()), log);
    EXPECT_EQ(support::readFile(wal() + ".damaged"), log);

    fs::remove(wal());  // as the Fatal line and docs/database.md tell the operator
    service = start("service-log-removed.out");
    EXPECT_EQ(appointmentsListed(*gateway_), kLogAnsweredAdds);
    EXPECT_EQ(addOne(*gateway_, kLogAnsweredAdds), "0-0");
    stop(*service, *gateway_);
}

// A copy of the file put back by hand over a newer one, the old log and index removed as the
// restore steps of old said: the marker beside the file tells that it is older than the file the
// service last wrote, and the start refuses it with a Fatal line that gives the restore steps; the
// file keeps its bytes. With the newer file's log left beside it, the log's pages, written on a
// later state, meet the copy's: the file is refused as damaged once a read meets them, never served
// as if nothing happened, and keeps its bytes. The steps followed (the copy in the import folder with
// the set-up file, the newer file back in its place), every row of the copy reads and a write goes
// through.
TEST_F(DatabaseLogProcessConcurrency, ACopyPutBackByHandOverANewerFileIsRefusedWithTheRestoreSteps)
{
    addAndEnd(0, 100, false);
    const std::string copy = support::readFile(file());  // a copy taken while the service was stopped
    addAndEnd(100, 100, false);
    addAndEnd(200, kLogAnsweredAdds, true);  // the newer file's log: writes after the copy's time
    ASSERT_GT(fs::file_size(wal()), 0u);
    const std::string newer = support::readFile(file());
    const std::string newerLog = support::readFile(wal());

    fs::remove(wal());
    fs::remove(file() + "-shm");
    support::writeFile(file(), copy);
    auto refused = startService(
        {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
        installation_.dir() + "/service-put-back.out");
    EXPECT_EQ(refused->waitExit(), std::optional<int>(0)) << "refused at the start";
    EXPECT_EQ(occurrences(serviceLogPath(root_), "FATAL The database file [" + file() +
                                                     "] is older than the one this installation last wrote"),
              1u);
    EXPECT_EQ(support::readFile(file()), copy) << "the file keeps its bytes";

    support::writeFile(wal(), newerLog);
    {
        auto service = start("service-put-back-with-log.out");
        EXPECT_EQ(appointmentsListed(*gateway_), -1);
        EXPECT_EQ(addOne(*gateway_, 1000), "0-5");
        stop(*service, *gateway_);
    }
    EXPECT_EQ(occurrences(serviceLogPath(root_), "The database file is damaged"), 1u);
    EXPECT_EQ(support::readFile(file()), copy) << "the file keeps its bytes";

    // The steps of the Fatal lines.
    const std::string import = root_ + "Backup/Import/";
    fs::rename(file(), import + "VisitorManagement");
    fs::copy_file(root_ + "Framework.S/DESetup.xml", import + "DESetup.xml");
    support::writeFile(file(), newer);
    support::writeFile(wal(), newerLog);
    auto service = start("service-restored.out");
    EXPECT_EQ(appointmentsListed(*gateway_), 100);
    EXPECT_EQ(addOne(*gateway_, 1000), "0-0");
    stop(*service, *gateway_);
    EXPECT_TRUE(inOrder(serviceLogPath(root_), {"Staged database [" + import + "VisitorManagement] imported into [" +
                                                file() + "]"}));
}

}  // namespace
