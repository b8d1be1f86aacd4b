#pragma once
// Running the real VisitorService through the real framework-host (or, where a test needs the
// bare process, on its own): where its files are, its log, its database, its exit.

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommonMethod/DataEncryptionConfig.h"
#include "CommonMethod/UserDataPath.h"
#include "support/ScratchFolder.h"
#include "host/HostTestKit.h"
#include "rowkit/SQLite3Conn.h"

namespace servicetest {

namespace fs = std::filesystem;

constexpr const char kComponent[] = "VisitorManagement.S";
constexpr const char kIpcPath[] = "/host/components/VisitorManagement.S/ipc";

// The folder above the program folders in the build tree, which holds maintain/ and translations/.
inline std::string buildRoot()
{
    return fs::path(VS_VISITOR_SERVICE_PROGRAM).parent_path().parent_path().string() + "/";
}

// The user-data root that the service (and the host) derive from `usersDir`, the folder that
// stands for the public users folder; made when missing.
inline std::string userDataRoot(const std::string& usersDir)
{
    support::Env users("VS_PUBLIC_USERS_DIR", usersDir);
    support::Env homeDrive("HOMEDRIVE", std::nullopt);
    comm_method::CUserDataPath paths;
    EXPECT_TRUE(paths.init(buildRoot(), "Framework.S", -1, -1));
    return paths.rootPath();
}

inline std::string serviceLogPath(const std::string& root)
{
    return root + "Log/VisitorManagement.S/VisitorManagement.S.txt";
}

inline std::string hostLogPath(const std::string& root)
{
    return root + "Log/Framework.S/Framework.S.txt";
}

inline std::string databasePath(const std::string& root)
{
    return root + "VisitorManagement.S/VisitorManagement";
}

// How often `text` occurs in the file at `path`.
inline size_t occurrences(const std::string& path, const std::string& text)
{
    const std::string content = support::readFile(path);
    size_t count = 0;
    for (size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// Whether the lines holding `first`, `second`, ... occur in the file in this order.
inline bool inOrder(const std::string& path, const std::vector<std::string>& texts)
{
    const std::string content = support::readFile(path);
    size_t at = 0;
    for (const std::string& text : texts) {
        at = content.find(text, at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "[" << text << "] missing, or not in order, in " << path;
            return false;
        }
        at += text.size();
    }
    return true;
}

// The framework-host command line of `installation` with the given reply time-out, starting no
// component (the test starts the service itself).
inline std::vector<std::string> bareHostArgs(const hosttest::Installation& installation, int replyTimeoutMs)
{
    return {"--runtime-dir", installation.runtimeDir(), "--user-data-root", installation.usersDir(),
            "--reply-timeout", std::to_string(replyTimeoutMs)};
}

// The framework-host command line that starts the service with `componentArgs` and the given
// reply time-out.
inline std::vector<std::string> hostArgs(const hosttest::Installation& installation, int replyTimeoutMs,
                                         const std::string& componentArgs = "1 x")
{
    std::vector<std::string> args = bareHostArgs(installation, replyTimeoutMs);
    args.insert(args.end(), {"--start", VS_VISITOR_SERVICE_PROGRAM, "--component-args", componentArgs});
    return args;
}

// Waits until the host has seen the service's "initFinish" `count` times.
inline bool serviceUp(const hosttest::GatewayClient& gateway, size_t count = 1)
{
    return support::eventually([&] { return hosttest::initFinishCount(gateway) >= count; });
}

// Sends the IPC method call {"method": method, "data": data} to the service; its reply body.
inline std::string callMethod(const hosttest::GatewayClient& gateway, const std::string& method,
                              const std::string& data = "{}")
{
    const httplib::Result result =
        gateway.send("POST", kIpcPath, R"({"method": ")" + method + R"(", "data": )" + data + "}");
    if (!result || result->status != 200) {
        ADD_FAILURE() << "IPC method " << method << " got no reply";
        return std::string();
    }
    return result->body;
}

// The exit status of the service's latest end that the host's log records ("Component [...]
// (process n) ended with status s."); nullopt when none is recorded or it ended by a signal.
inline std::optional<int> lastEndStatus(const std::string& root)
{
    const std::string content = support::readFile(hostLogPath(root));
    const std::string line = std::string("Component [") + VS_VISITOR_SERVICE_PROGRAM + "] (process ";
    const size_t at = content.rfind(line);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string marker = "ended with status ";
    const size_t status = content.find(marker, at);
    const size_t lineEnd = content.find('\n', at);
    if (status == std::string::npos || lineEnd == std::string::npos || status > lineEnd) {  // not whole yet
        return std::nullopt;
    }
    return std::stoi(content.substr(status + marker.size()));
}

// Ends the service through "clientDisconnected" and waits until the host's log records its end,
// the `ended`th end of the service in that log; the status it ended with, or nullopt.
inline std::optional<int> disconnect(const hosttest::GatewayClient& gateway, const std::string& root, size_t ended = 1)
{
    callMethod(gateway, "clientDisconnected");
    const std::string program = std::string("Component [") + VS_VISITOR_SERVICE_PROGRAM + "] (process ";
    std::optional<int> status;
    support::eventually([&] {
        status = lastEndStatus(root);
        return occurrences(hostLogPath(root), program) >= ended && status.has_value();
    });
    return status;
}

// How many records the download-failed list's answer `answer` lists; -1 without a list.
inline int downloadFailedListed(const std::string& answer)
{
    const protocol::JsonPtr json(cJSON_Parse(answer.c_str()));
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"),
                                         "queryVisitorRecordResultList"),
        "visitorRecordResultList");
    return cJSON_IsArray(list) ? cJSON_GetArraySize(list) : -1;
}

// The value of the text member `key` of the JSON object text `json`; "" when there is none.
inline std::string member(const std::string& json, const char* key)
{
    const protocol::JsonPtr root(cJSON_Parse(json.c_str()));
    return hosttest::text(root.get(), key);
}

// The service's database, opened read-only with the key the framework's set-up file gives.
class Database {
public:
    explicit Database(const std::string& root)
    {
        comm_method::CDataEncryptionConfig setup;
        EXPECT_TRUE(setup.loadConfig(root + "Framework.S/DESetup.xml"));
        try {
            conn_.Open(databasePath(root), false, setup.databaseKey());
            open_ = true;
        } catch (const RowKit::CSQlite3Error& error) {
            ADD_FAILURE() << "the database does not open: " << error.ErrMsg();
        }
    }

    // Runs one statement; false (with the failure added to the test) when it did not run.
    bool execute(const std::string& sql, const RowKit::CSQLite3Params& params = {})
    {
        RowKit::CSQLite3Recordset records;
        return query(sql, params, records);
    }
    bool query(const std::string& sql, const RowKit::CSQLite3Params& params, RowKit::CSQLite3Recordset& records)
    {
        try {
            return open_ && conn_.Execute(sql, params, records);
        } catch (const RowKit::CSQlite3Error& error) {
            ADD_FAILURE() << sql << ": " << error.ErrMsg();
            return false;
        }
    }

    // Rows of table Test whose Name is LIKE `pattern`.
    int countLike(const std::string& pattern)
    {
        if (!open_) {
            return -1;
        }
        RowKit::CSQLite3Recordset records;
        conn_.Execute("SELECT COUNT(*) FROM Test WHERE Name LIKE ?", {pattern}, records);
        return records.GetInt(0);
    }

private:
    RowKit::CSQLite3Conn conn_;
    bool open_ = false;
};

// `env` as "NAME=value" texts.
inline std::vector<std::string> settingsOf(const std::map<std::string, std::string>& env)
{
    std::vector<std::string> settings;
    for (const auto& entry : env) {
        settings.push_back(entry.first + "=" + entry.second);
    }
    return settings;
}

// The service started on its own (not by the host), with `env` set over the test's environment,
// its output into `output`; killed at the end when it still runs. The test process stands for its
// framework: argv[1] is the test's process id, unless `framework` gives another text.
inline std::unique_ptr<hosttest::ChildProcess> startService(const std::map<std::string, std::string>& env,
                                                            const std::string& output,
                                                            std::optional<std::string> framework = std::nullopt)
{
    return std::make_unique<hosttest::ChildProcess>(
        VS_VISITOR_SERVICE_PROGRAM,
        std::vector<std::string>{framework.value_or(std::to_string(::getpid())), "1", "1 x"}, settingsOf(env),
        output);
}

}  // namespace servicetest
