// The real VisitorService, started by the real framework-host, driven through the host's gateway:
// start-up, the request road, notifications both ways, configuration import, shut-down and the
// exit status the framework reads.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceRun.h"
#include "support/Patience.h"
#include "support/Sanitizers.h"

namespace {

using hosttest::elements;
using support::eventually;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using hosttest::text;
using namespace servicetest;

// The sanitizers slow every request down many times.
constexpr int kRequestsPerClient = support::kUnderSanitizer ? 40 : 250;
constexpr int kServiceClients = 8;
const std::string kServiceTemplateTests = "/Orbit/v1/template/tests";
const std::string kServiceAppointmentRoute = "/Orbit/v1/visitorManagement/visitor/appointment/";

std::string templateBody(const std::string& test)
{
    return R"({"templateTest": {"test": ")" + test + R"("}})";
}

// Stores `test` through the template-test route; the reply's code, "" without a reply.
std::string storeTemplate(const GatewayClient& gateway, const std::string& test)
{
    const httplib::Result result = gateway.send("POST", kServiceTemplateTests, templateBody(test));
    return result && result->status == 200 ? member(result->body, "code") : std::string();
}

// The texts of a JSON array member.
std::vector<std::string> texts(const cJSON* array)
{
    std::vector<std::string> out;
    for (const cJSON* item : elements(array)) {
        out.push_back(cJSON_IsString(item) ? item->valuestring : "");
    }
    return out;
}

// The journal's entries before the first event of `kind`, summarised as "kind url-or-method".
std::vector<std::string> startEvents(const GatewayClient& gateway)
{
    std::vector<std::string> out;
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        EXPECT_EQ(text(event, "component"), kComponent);
        const std::string kind = text(event, "kind");
        if (kind == "connect") {
            out.push_back(kind + (cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(event, "accepted")) ? " accepted" : " refused"));
        } else if (kind == "request") {
            out.push_back(kind + " " + text(event, "url"));
        } else {
            out.push_back(kind + " " + text(event, "method"));
        }
        if (out.back() == "notify initFinish") {
            break;
        }
    }
    return out;
}

// The service as a framework that ends right after starting it leaves it: a launcher process starts
// it and ends, and only once the launcher has ended and been collected does the service's program
// run, with the launcher's process id as argv[1] and `env` set over the test's environment, its
// output into `output`. A keeper process, the test's child, takes the launcher's place as the
// service's parent (a child reaper) and ends with the service's exit status; the keeper and the
// service form a process group, killed at the end when it still runs.
class OrphanService {
public:
    OrphanService(const std::map<std::string, std::string>& env, const std::string& output)
    {
        // Everything the processes use is made before the first fork: after it, in a copy of this
        // many-threaded process, only calls that are safe there are made.
        std::vector<std::string> argv{VS_VISITOR_SERVICE_PROGRAM, std::string(16, '\0'), "1", "1 x"};
        const std::vector<std::string> environment = hosttest::environmentWith(settingsOf(env));
        std::vector<char*> argvPointers = hosttest::cStrings(argv);
        const std::vector<char*> envPointers = hosttest::cStrings(environment);
        char* const launcherText = argvPointers[1];
        int go[2];
        int report[2];
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || ::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes for the orphan";
            return;
        }
        keeper_ = ::fork();
        if (keeper_ == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t launcher = ::fork();
            if (launcher == 0) {
                writeDecimal(::getpid(), launcherText);
                if (::fork() == 0) {
                    char byte = 0;
                    while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
                    }
                    ::dup2(out, STDOUT_FILENO);
                    ::dup2(out, STDERR_FILENO);
                    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
                    ::_exit(127);
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(launcher, &status, 0);
            (void)!::write(report[1], &launcher, sizeof(launcher));
            (void)!::write(go[1], "x", 1);
            const pid_t service = ::wait(&status);  // the only child left
            ::_exit(service > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 255);
        }
        ::close(out);
        ::close(go[0]);
        ::close(go[1]);
        ::close(report[1]);
        pollfd readable{report[0], POLLIN, 0};
        if (keeper_ < 0 || ::poll(&readable, 1, support::kPatienceMs) != 1 ||
            ::read(report[0], &launcher_, sizeof(launcher_)) != static_cast<ssize_t>(sizeof(launcher_))) {
            ADD_FAILURE() << "the launcher never ended";
        }
        ::close(report[0]);
    }
    ~OrphanService()
    {
        if (keeper_ > 0) {
            ::kill(-keeper_, SIGKILL);
            int status = 0;
            ::waitpid(keeper_, &status, 0);
        }
    }
    OrphanService(const OrphanService&) = delete;
    OrphanService& operator=(const OrphanService&) = delete;

    // The launcher's process id, the service's argv[1]; 0 when it is not known.
    pid_t launcher() const { return launcher_; }

    // Waits for the service to end; its exit status, or nullopt when it ended otherwise or not in
    // time.
    std::optional<int> waitExit()
    {
        int status = 0;
        if (keeper_ <= 0 || !eventually([&] { return ::waitpid(keeper_, &status, WNOHANG) == keeper_; })) {
            return std::nullopt;
        }
        keeper_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? std::optional<int>(WEXITSTATUS(status))
                                                               : std::nullopt;
    }

private:
    // Writes pid in decimal at text (room for 16 characters), as a copy of this process after a
    // fork may.
    static void writeDecimal(pid_t pid, char* text)
    {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + pid % 10);
            pid /= 10;
        } while (pid > 0 && count < 15);
        for (int at = 0; at < count; ++at) {
            text[at] = digits[count - 1 - at];
        }
        text[count] = '\0';
    }

    pid_t keeper_ = -1;
    pid_t launcher_ = 0;
};

class ServiceProcessConcurrency : public ::testing::Test {
protected:
    Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
    std::string output_ = installation_.dir() + "/service.out";  // the service's own output, when run alone
};

// One start of the service serves every check of the main road, so the wait for the first test
// notification (10 s after start-up) is paid once.
TEST_F(ServiceProcessConcurrency, TheServiceStartsServesAndStopsThroughTheHost)
{
    // A long reply time-out, so that a slow disk does not fail a write.
    HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
    GatewayClient gateway(installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(gateway));

    // Start-up, in order: connected with its token, routes and methods, permission item,
    // subscription, "initFinish".
    EXPECT_EQ(startEvents(gateway), (std::vector<std::string>{"connect accepted",
                                                              "request /Orbit/v1/framework/component/register",
                                                              "request /Orbit/v1/framework/permission/register",
                                                              "request /Orbit/v1/framework/messages/subscribe",
                                                              "notify initFinish"}));
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    ASSERT_EQ(elements(registrations.get()).size(), 1u);
    const cJSON* service = elements(registrations.get()).front();
    EXPECT_EQ(texts(cJSON_GetObjectItemCaseSensitive(service, "urls")).size(), 12u);
    EXPECT_EQ(texts(cJSON_GetObjectItemCaseSensitive(service, "methods")),
              (std::vector<std::string>{"getPermCode", "exportConfigurationFiles", "importConfigurationFiles",
                                        "clientDisconnected"}));
    const auto items = elements(cJSON_GetObjectItemCaseSensitive(service, "permissionItems"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(text(items.front(), "describe"), "Visitor Management");
    EXPECT_EQ(texts(cJSON_GetObjectItemCaseSensitive(service, "subscriptions")),
              (std::vector<std::string>{"deviceLogin", "alarmMessage", "deviceRemoved"}));
    const std::string log = serviceLogPath(root_);
    // The host sees "initFinish" from within the last step; the closing lines follow it.
    EXPECT_TRUE(eventually([&] { return occurrences(log, "App Init Success.") == 1; }));
    EXPECT_TRUE(inOrder(log, {"Language Type:[1].", "Translation Path:[", "/translations/Chinese/template.s_zh.ts].",
                              "Init Database Success.", "Base Thread Init Success.", "Init Lpc Success.",
                              "Init CmdManager Success.", "Init Notify Center Success.", "Init Logical Success.",
                              "App Init Success."}));

    // The template test: stored (a GUID back), other methods refused.
    httplib::Result stored = gateway.send("POST", kServiceTemplateTests, templateBody("main road"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(member(stored->body, "code"), "0-0");
    const protocol::JsonPtr reply(cJSON_Parse(stored->body.c_str()));
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(reply.get(), "data");
    EXPECT_EQ(text(cJSON_GetObjectItemCaseSensitive(data, "templateTestRsp"), "test").size(), 32u) << stored->body;
    httplib::Result query = gateway.send("POST", kServiceTemplateTests, templateBody("x"), {{"X-Method", "POST_GET"}});
    ASSERT_TRUE(query);
    EXPECT_EQ(member(query->body, "code"), "3-3");

    // A GUID route reaches its handler, which answers: no appointment has that GUID.
    const std::string guidUrl = kServiceAppointmentRoute + "0123456789ABCDEF0123456789ABCDEF";
    httplib::Result guid = gateway.send("POST", guidUrl, R"({"modifyAppointment": {}})");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->status, 200);
    EXPECT_EQ(member(guid->body, "code"), "31-3") << guid->body;
    EXPECT_TRUE(eventually([&] { return occurrences(log, "Get Http Request.URL[" + guidUrl + "]") == 1; }));

    // A notification the service subscribed to is parsed and handed to the notify centre.
    httplib::Result pushed =
        gateway.send("POST", "/host/notify", R"({"guid": "1", "type": "deviceLogin", "data": {"deviceID": "7"}})");
    ASSERT_TRUE(pushed);
    EXPECT_NE(pushed->body.find(kComponent), std::string::npos) << pushed->body;
    EXPECT_TRUE(eventually([&] { return occurrences(log, "Add Notify Success.Type:[deviceLogin]") == 1; }));

    // Many clients at once: every request answered, every row stored.
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int client = 0; client < kServiceClients; ++client) {
        clients.emplace_back([&, client] {
            for (int i = 0; i < kRequestsPerClient; ++i) {
                if (storeTemplate(gateway, "load-" + std::to_string(client) + "-" + std::to_string(i)) == "0-0") {
                    ++answered;
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(answered.load(), kServiceClients * kRequestsPerClient);

    // The cron loop's test notification, first due 10 s after start-up.
    EXPECT_TRUE(eventually([&] {
        const protocol::JsonPtr notifications = gateway.getJson("/host/notifications");
        for (const cJSON* entry : elements(notifications.get())) {
            if (text(entry, "type") == "templateState") {
                const protocol::JsonPtr body(cJSON_Parse(text(entry, "body").c_str()));
                const int state = cJSON_GetObjectItemCaseSensitive(
                                      cJSON_GetObjectItemCaseSensitive(body.get(), "data"), "state")->valueint;
                return text(entry, "component") == kComponent && state >= 0 && state <= 10;
            }
        }
        return false;
    }));

    // "clientDisconnected": the stop sequence, then status 1.
    EXPECT_EQ(disconnect(gateway, root_), std::optional<int>(1));
    EXPECT_TRUE(inOrder(log, {"wakeupExit begin", "waitExit end", "App Uninit Begin.", "Lpc Intake Stopped.",
                              "Lpc UnInit Finished.", "App Uninit Success."}));
    EXPECT_EQ(occurrences(log, "Exit Process Success."), 1u);
    EXPECT_EQ(occurrences(log, "Failed to"), 0u) << support::readFile(log);

    Database database(root_);
    EXPECT_EQ(database.countLike("main road"), 1);
    EXPECT_EQ(database.countLike("load-%"), kServiceClients * kRequestsPerClient);
}

// A configuration import is staged while the service runs and takes effect at its next start:
// the database then holds what was exported, not what was written after the export.
TEST_F(ServiceProcessConcurrency, AStagedImportIsInEffectAfterTheNextStart)
{
    const std::string folder = installation_.dir() + "/exported";
    fs::create_directories(folder);
    {
        HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
        GatewayClient gateway(installation_.runtimeDir());
        ASSERT_TRUE(serviceUp(gateway));
        ASSERT_EQ(storeTemplate(gateway, "exported row"), "0-0");
        const std::string path = R"({"path": ")" + folder + R"("})";
        EXPECT_NE(callMethod(gateway, "exportConfigurationFiles", path).find("\"errorCode\":\t0"), std::string::npos);
        ASSERT_EQ(storeTemplate(gateway, "row after the export"), "0-0");
        EXPECT_NE(callMethod(gateway, "importConfigurationFiles", path).find("\"errorCode\":\t0"), std::string::npos);
        // The framework puts its set-up file beside the staged database, as an import does.
        fs::copy_file(root_ + "Framework.S/DESetup.xml", root_ + "Backup/Import/DESetup.xml");
        EXPECT_EQ(disconnect(gateway, root_), std::optional<int>(1));
    }
    EXPECT_TRUE(fs::exists(root_ + "Backup/Import/VisitorManagement"));
    {
        HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
        GatewayClient gateway(installation_.runtimeDir());
        ASSERT_TRUE(serviceUp(gateway));
        EXPECT_EQ(disconnect(gateway, root_, 2), std::optional<int>(1));
    }
    EXPECT_FALSE(fs::exists(root_ + "Backup/Import/VisitorManagement"));
    EXPECT_TRUE(fs::exists(databasePath(root_) + ".bak"));
    Database database(root_);
    EXPECT_EQ(database.countLike("exported row"), 1);
    EXPECT_EQ(database.countLike("row after the export"), 0);
}

// SIGTERM (or SIGINT) takes the session-end path of the exit latch: a normal shut-down, status 1.
TEST_F(ServiceProcessConcurrency, ATerminationSignalEndsTheServiceCleanly)
{
    HostProcess host(installation_, bareHostArgs(installation_, 3000));
    GatewayClient gateway(installation_.runtimeDir());
    const auto service = startService(
        {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}}, output_);
    ASSERT_TRUE(serviceUp(gateway));

    // A path that no route takes gets no reply at all: the host gives up after its time-out.
    httplib::Result unrouted = gateway.send("POST", kServiceAppointmentRoute + "123", "{}");
    ASSERT_TRUE(unrouted);
    EXPECT_EQ(unrouted->status, 504);
    EXPECT_TRUE(eventually(
        [&] { return occurrences(serviceLogPath(root_), "Url Is InValid.Url[" + kServiceAppointmentRoute + "123]") == 1; }));

    service->signal(SIGTERM);
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
    EXPECT_TRUE(inOrder(serviceLogPath(root_), {"WindowProc WM_QUERYENDSESSION.", "waitExit end", "App Uninit Begin.",
                                                "App Uninit Success."}));
}

// A framework that dies (SIGKILL) leaves no service behind: the service ends by itself as on
// "clientDisconnected" (status 1 to nobody, its database free again), and a new framework on the
// same folders starts it again.
TEST_F(ServiceProcessConcurrency, AKilledFrameworkLeavesNoServiceAndTheNextOneStartsIt)
{
    int pid = 0;
    {
        HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
        GatewayClient gateway(installation_.runtimeDir());
        ASSERT_TRUE(serviceUp(gateway));
        const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
        ASSERT_EQ(elements(registrations.get()).size(), 1u);
        pid = cJSON_GetObjectItemCaseSensitive(elements(registrations.get()).front(), "pid")->valueint;
        host.signal(SIGKILL);
        EXPECT_EQ(host.waitExit(), std::nullopt);
    }
    // The service is no child of the test: it is gone once its pid is.
    EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; })) << "the service still runs";
    EXPECT_TRUE(inOrder(serviceLogPath(root_), {"The link to the framework [ServerFramework] ended", "waitExit end",
                                                "App Uninit Begin.", "App Uninit Success."}));

    // The dead host's gateway files are stale: the next host writes its own.
    fs::remove(installation_.runtimeDir() + "/gateway.addr");
    HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
    GatewayClient gateway(installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(gateway));
    EXPECT_EQ(storeTemplate(gateway, "after the framework died"), "0-0");
}

// A framework that ends right after starting its service, before the service's first line ran
// (the launcher here, argv[1] its process id), while a new framework runs on the same folders
// with a service of its own: the orphan finds its framework gone before it opens the database and
// ends as on "clientDisconnected" (status 1); the new framework's service keeps the database and
// serves, alone.
TEST_F(ServiceProcessConcurrency, AServiceWhoseFrameworkIsGoneAtItsStartEndsBeforeTheDatabaseAndTheNewOneServes)
{
    HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
    GatewayClient gateway(installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(gateway));

    OrphanService orphan({{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
                         output_);
    ASSERT_GT(orphan.launcher(), 0);
    EXPECT_EQ(orphan.waitExit(), std::optional<int>(1)) << support::readFile(serviceLogPath(root_));
    const std::string gone =
        "The framework that started the service (process " + std::to_string(orphan.launcher()) + ") is gone";
    EXPECT_TRUE(inOrder(serviceLogPath(root_), {gone, "App Uninit Success."}));
    EXPECT_EQ(occurrences(serviceLogPath(root_), "Init Database Success."), 1u) << "the orphan opened the database";
    EXPECT_EQ(occurrences(serviceLogPath(root_), "is held by another process"), 0u);

    EXPECT_EQ(storeTemplate(gateway, "served by the new framework's service"), "0-0");
    EXPECT_EQ(elements(gateway.getJson("/host/registrations").get()).size(), 1u);
    EXPECT_EQ(host.output().find("failed at start-up"), std::string::npos) << host.output();
}

// A command line whose argv[1] is no process id: the service cannot tell whether its framework
// runs, says so and does not start (status 0), before the database.
TEST_F(ServiceProcessConcurrency, WithoutItsFrameworksProcessIdTheServiceDoesNotStart)
{
    const char* const refusal = "The command line gives no framework process id (argv[1])";
    const std::string texts[] = {"", "host", "0", "-5", "12x"};
    for (const std::string& framework : texts) {
        SCOPED_TRACE("[" + framework + "]");
        const auto service = startService(
            {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}}, output_,
            framework);
        EXPECT_EQ(service->waitExit(), std::optional<int>(0));
        EXPECT_EQ(occurrences(serviceLogPath(root_), refusal), static_cast<size_t>(&framework - texts + 1));
    }
    EXPECT_TRUE(inOrder(serviceLogPath(root_), {refusal, "App Init Error."}));
    EXPECT_EQ(occurrences(serviceLogPath(root_), "Init Database"), 0u);
    EXPECT_FALSE(fs::exists(databasePath(root_)));
}

// A service that finds its database held by another process says so and fails its start-up
// (status 0), which the host names as such.
TEST_F(ServiceProcessConcurrency, ADatabaseHeldByAnotherProcessFailsTheStartUpInWords)
{
    HostProcess host(installation_, {"--runtime-dir", installation_.runtimeDir(), "--user-data-root",
                                     installation_.usersDir()});
    GatewayClient gateway(installation_.runtimeDir());
    const auto holder = startService(
        {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}}, output_);
    ASSERT_TRUE(serviceUp(gateway));

    // A second framework on the same user data starts a second service.
    const std::string secondRun = installation_.dir() + "/run2";
    const std::string secondOutput = installation_.dir() + "/host2.out";
    hosttest::ChildProcess second(VS_FRAMEWORK_HOST_PROGRAM,
                                  {"--runtime-dir", secondRun, "--user-data-root", installation_.usersDir(), "--start",
                                   VS_VISITOR_SERVICE_PROGRAM, "--component-args", "1 x"},
                                  {}, secondOutput);
    EXPECT_TRUE(eventually([&] {
        return support::hasWholeLine(support::readFile(secondOutput), "failed at start-up (exited with status 0).");
    })) << support::readFile(secondOutput);
    EXPECT_TRUE(inOrder(serviceLogPath(root_), {"is held by another process", "App Init Error."}));
    GatewayClient secondGateway(secondRun);
    bool journaled = false;
    const protocol::JsonPtr events = secondGateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        journaled = journaled || (text(event, "kind") == "exit" &&
                                  text(event, "body").find(R"("outcome": "failed at start-up")") != std::string::npos);
    }
    EXPECT_TRUE(journaled);
    second.signal(SIGTERM);
    EXPECT_EQ(second.waitExit(), std::optional<int>(0));
}

// No framework listens: start-up fails at the IPC link after the threads and pools have started,
// stops all of them again (the half-done link included) and ends with status 0.
TEST_F(ServiceProcessConcurrency, AStartUpThatCannotReachTheFrameworkStopsWhatItStarted)
{
    // A host made the framework's set-up file once and has gone again.
    {
        HostProcess host(installation_, {"--runtime-dir", installation_.runtimeDir(), "--user-data-root",
                                         installation_.usersDir()});
        GatewayClient gateway(installation_.runtimeDir());
    }
    const auto service = startService(
        {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}}, output_);
    EXPECT_EQ(service->waitExit(), std::optional<int>(0));
    EXPECT_TRUE(inOrder(serviceLogPath(root_),
                        {"Init Database Success.", "Base Thread Init Success.",
                         "Failed to ipcbridge::connectToServer. LastError: [1006].", "Init Logical Failed.",
                         "Lpc UnInit Finished.", "App Init Error."}));
}

// A start-up that cannot reach the database ends with status 0 and a Fatal line, before any
// service thread starts and without connecting to the framework; no database is opened or made.
TEST_F(ServiceProcessConcurrency, WithoutAUsableSetUpFileStartUpFailsBeforeAnythingStarts)
{
    // The host serves its own user-data root; the service looks in another one.
    HostProcess host(installation_, {"--runtime-dir", installation_.runtimeDir(), "--user-data-root",
                                     installation_.usersDir()});
    GatewayClient gateway(installation_.runtimeDir());
    struct Case {
        const char* name;
        std::optional<std::string> setupFile;
        const char* fatal;
    } cases[] = {
        {"missing", std::nullopt, "] is not exist."},
        {"not decryptable", std::string("bm90IGEgc2V0LXVwIGZpbGU="), "] can not be decrypted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string users = installation_.dir() + "/users-" + std::to_string(&c - cases);
        const std::string root = userDataRoot(users);
        if (c.setupFile) {
            support::writeFile(root + "Framework.S/DESetup.xml", *c.setupFile);
        }
        const auto service =
            startService({{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", users}}, output_);
        EXPECT_EQ(service->waitExit(), std::optional<int>(0));

        const std::string log = serviceLogPath(root);
        const std::string fatal = "FATAL [" + root + "Framework.S/DESetup.xml" + c.fatal;
        EXPECT_TRUE(inOrder(log, {fatal, "Init Database Error.", "App Init Error."}));
        EXPECT_EQ(occurrences(log, "Base Thread Init Success."), 0u);
        EXPECT_EQ(occurrences(log, "Init Lpc"), 0u);
        EXPECT_FALSE(fs::exists(databasePath(root)));
    }
    EXPECT_TRUE(startEvents(gateway).empty());
}

}  // namespace
