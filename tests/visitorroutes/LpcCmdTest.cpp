#include "Communication/Cmd/LpcCmd.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/UserDataPath.h"
#include "Communication/LpcInterface.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/TestSession.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/RegistrationRecords.h"
#include "support/ScratchFolder.h"
#include "keel/LogCapture.h"
#include "support/Patience.h"
#include "rowkit/SQLite3Conn.h"
#include "visitorservice/VisitorDatabase.h"

namespace {

namespace fs = std::filesystem;
using Keel::LogLevel;
using visitorserver::CDatabaseConn;
using visitorserver::CLpcCmd;
using visitorserver::TestSession;
using support::readFile;
using support::writeFile;

typedef void (CLpcCmd::*Operation)();

// Runs one operation of a command object over a call with these headers and body, as the dispatch
// does, and gives the reply it filled.
ipcbridge::tag_LPCReplyData run(Operation operation, const std::string& body,
                                const ipcbridge::LPCHeaders& headers = {})
{
    ipcbridge::tag_LPCCallBackData call;
    call.id1 = 7;
    call.id2 = 8;
    call.headers = headers;
    call.body = body;
    ipcbridge::tag_LPCReplyData reply;
    CLpcCmd command(reply, call);
    (command.*operation)();
    EXPECT_EQ(reply.id1, 7);
    EXPECT_EQ(reply.id2, 8);
    return reply;
}

// The parts of an IPC reply envelope that the framework reads.
struct Envelope {
    int errorCode = -1;
    int errorModule = -1;
    std::string method;
    std::string pcode;  // "data" "pcode", when there is one
    bool hasData = false;
};

Envelope readEnvelope(const std::string& text)
{
    Envelope out;
    cJSON* root = cJSON_Parse(text.c_str());
    if (root == nullptr) {
        ADD_FAILURE() << "not JSON: " << text;
        return out;
    }
    out.errorCode = cJSON_GetObjectItemCaseSensitive(root, "errorCode")->valueint;
    out.errorModule = cJSON_GetObjectItemCaseSensitive(root, "errorModule")->valueint;
    out.method = cJSON_GetObjectItemCaseSensitive(root, "method")->valuestring;
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root, "data");
    out.hasData = data != nullptr;
    const cJSON* pcode = cJSON_GetObjectItemCaseSensitive(data, "pcode");
    out.pcode = cJSON_IsString(pcode) ? pcode->valuestring : "";
    cJSON_Delete(root);
    return out;
}

std::string requestBody(const std::string& method, const std::string& path)
{
    cJSON* root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "method", method.c_str());
    cJSON_AddStringToObject(cJSON_AddObjectToObject(root, "data"), "path", path.c_str());
    char* printed = cJSON_Print(root);
    const std::string text = printed;
    cJSON_free(printed);
    cJSON_Delete(root);
    return text;
}

// ---- getPermCode ---------------------------------------------------------------------------

TEST(LpcCmdPermissionCode, AnswersOneForEveryUrlAndMethod)
{
    for (const char* data : {"{\"url\": \"/Orbit/v1/visitorManagement/permission\", \"method\": 1}",
                             "{\"url\": \"/anything\", \"method\": 3}", "{}"}) {
        const auto reply = run(&CLpcCmd::getPermissionCode,
                               std::string("{\"method\": \"getPermCode\", \"data\": ") + data + "}");
        const Envelope envelope = readEnvelope(reply.body);
        EXPECT_EQ(envelope.errorCode, 0) << data;
        EXPECT_EQ(envelope.errorModule, 0) << data;
        EXPECT_EQ(envelope.method, "getPermCode");
        EXPECT_EQ(envelope.pcode, "1") << data;
    }
}

// ---- A body that is not JSON ---------------------------------------------------------------

TEST(LpcCmdParseFailure, EachMethodAnswersItsOwnNumbersAndLogsAnExcerpt)
{
    const struct {
        const char* method;
        Operation operation;
        int errorCode;
        int errorModule;
    } cases[] = {
        {"getPermCode", &CLpcCmd::getPermissionCode, 0, 7},
        {"exportConfigurationFiles", &CLpcCmd::exportConfigFile, 0, 7},
        {"importConfigurationFiles", &CLpcCmd::importConfigFile, 31, 7},
    };
    // Long enough to be cut, with a password that must not reach the log.
    const std::string body = "{\"password\": \"hunter2\", " + std::string(300, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Keel::LogCapture log;
        const Envelope envelope = readEnvelope(run(c.operation, body).body);
        EXPECT_EQ(envelope.errorCode, c.errorCode);
        EXPECT_EQ(envelope.errorModule, c.errorModule);
        EXPECT_EQ(envelope.method, c.method);
        EXPECT_FALSE(envelope.hasData);
        bool logged = false;
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.message.find("hunter2"), std::string::npos) << record.message;
            if (record.message.rfind("Parsing JSON Failed. Body[", 0) == 0) {
                logged = true;
                EXPECT_NE(record.message.find("...(" + std::to_string(body.size()) + " bytes)"), std::string::npos)
                    << record.message;
            }
        }
        EXPECT_TRUE(logged);
    }
}

// ---- Template test ---------------------------------------------------------------------------

class LpcCmdTemplateTest : public ::testing::Test {
protected:
    LpcCmdTemplateTest() { visitortest::prepareVisitorDatabase(); }

    static int countOf(const std::string& text)
    {
        RowKit::CSQLite3Recordset records;
        EXPECT_TRUE(Keel::CSingleton<CDatabaseConn>::Instance().execute("SELECT COUNT(*) FROM Test WHERE Name = ?",
                                                                        {text}, records));
        return records.GetInt(0);
    }

    // The template test's reply to body (method POST) as a ReturnData.
    static protocol::ReturnData post(const std::string& body, std::shared_ptr<protocol::TemplateTestRspData> data)
    {
        protocol::ReturnData envelope(data);
        const auto reply = run(&CLpcCmd::templateTest, body, {{"method", "POST"}});
        EXPECT_TRUE(envelope.Parse(reply.body)) << reply.body;
        return envelope;
    }

    static std::string bodyOf(const std::string& test)
    {
        protocol::TemplateTest record;
        record.test = test;
        return visitorserver::toJsonString(record);
    }
};

TEST_F(LpcCmdTemplateTest, StoresTheTextAndAnswersANewGuid)
{
    const std::string text = "template row 'quoted'";
    const int before = countOf(text);
    const auto data = std::make_shared<protocol::TemplateTestRspData>();
    const protocol::ReturnData envelope = post(bodyOf(text), data);
    EXPECT_EQ(envelope.code, Keel::Error::ErrorCode(0, 0));
    EXPECT_EQ(envelope.msg, "");
    EXPECT_EQ(data->templateTestRsp.test.size(), 32u);
    EXPECT_NE(data->templateTestRsp.test, text);
    EXPECT_EQ(countOf(text), before + 1);
}

TEST_F(LpcCmdTemplateTest, ABodyThatFailsAnswersItsCode)
{
    const struct {
        const char* name;
        std::string body;
        Keel::Error::ErrorCode code;
        std::string msg;
    } cases[] = {
        {"not JSON", "not json", {0, 7}, "Parse Json Failed."},
        {"another record", "{\"appointment\": {}}", {0, 7}, "Parse Json Failed."},
        {"65 bytes", bodyOf(std::string(65, 'a')), {0, 3}, "Input Parameters Is Invalid.test length exceeds 64 bytes."},
    };
    for (const auto& c : cases) {
        const auto data = std::make_shared<protocol::TemplateTestRspData>();
        const protocol::ReturnData envelope = post(c.body, data);
        EXPECT_EQ(envelope.code, c.code) << c.name;
        EXPECT_EQ(envelope.msg, c.msg) << c.name;
        EXPECT_EQ(data->templateTestRsp.test, "") << c.name;
    }
    EXPECT_EQ(countOf(std::string(65, 'a')), 0);
}

TEST_F(LpcCmdTemplateTest, ARowTheDatabaseRefusesIsAnsweredAsAFailure)
{
    auto& database = Keel::CSingleton<CDatabaseConn>::Instance();
    ASSERT_TRUE(database.execute("ALTER TABLE Test RENAME TO TestAside"));
    const auto data = std::make_shared<protocol::TemplateTestRspData>();
    const protocol::ReturnData envelope = post(bodyOf("not stored"), data);
    ASSERT_TRUE(database.execute("ALTER TABLE TestAside RENAME TO Test"));
    EXPECT_EQ(envelope.code, Keel::Error::ErrorCode(0, 5));
    EXPECT_EQ(envelope.msg, "Save Test Failed.");
    EXPECT_EQ(data->templateTestRsp.test, "");
}

// A commit the database refuses (here a deferred constraint of the connection's own tables that
// the row breaks) stores nothing and answers the failure, not a new guid.
TEST_F(LpcCmdTemplateTest, ACommitTheDatabaseRefusesIsAnsweredAsAFailure)
{
    auto& database = Keel::CSingleton<CDatabaseConn>::Instance();
    for (const char* sql :
         {"PRAGMA foreign_keys = ON", "CREATE TEMP TABLE CommitParent (Id INTEGER PRIMARY KEY)",
          "CREATE TEMP TABLE CommitChild (Parent INTEGER REFERENCES CommitParent (Id) DEFERRABLE INITIALLY DEFERRED)",
          "CREATE TEMP TRIGGER RefuseCommit AFTER INSERT ON main.Test BEGIN INSERT INTO CommitChild VALUES (1); END"}) {
        ASSERT_TRUE(database.execute(sql)) << sql;
    }
    const auto data = std::make_shared<protocol::TemplateTestRspData>();
    const protocol::ReturnData envelope = post(bodyOf("refused at its commit"), data);
    for (const char* sql : {"DROP TRIGGER temp.RefuseCommit", "DROP TABLE temp.CommitChild", "DROP TABLE temp.CommitParent",
                            "PRAGMA foreign_keys = OFF"}) {
        ASSERT_TRUE(database.execute(sql)) << sql;
    }
    EXPECT_EQ(envelope.code, Keel::Error::ErrorCode(0, 5));
    EXPECT_EQ(envelope.msg, "Save Test Failed.");
    EXPECT_EQ(data->templateTestRsp.test, "");
    EXPECT_EQ(countOf("refused at its commit"), 0);
}

// ---- Configuration export and import -------------------------------------------------------

class LpcCmdConfigFiles : public ::testing::Test {
protected:
    LpcCmdConfigFiles()
    {
        visitortest::prepareVisitorDatabase();
        importPath = Keel::CSingleton<comm_method::CUserDataPath>::Instance().importPath();
        std::error_code ignored;
        fs::remove(fs::path(importPath) / "VisitorManagement", ignored);
    }

    static Envelope exportTo(const std::string& folder)
    {
        return readEnvelope(run(&CLpcCmd::exportConfigFile, requestBody("exportConfigurationFiles", folder)).body);
    }
    static Envelope importFrom(const std::string& folder)
    {
        return readEnvelope(run(&CLpcCmd::importConfigFile, requestBody("importConfigurationFiles", folder)).body);
    }

    // The rows named text in the database file at path.
    static int rowsIn(const fs::path& path, const std::string& text, bool checkIntegrity = false)
    {
        RowKit::CSQLite3Conn copy;
        copy.Open(path.string(), false, visitortest::kDatabaseKey);
        RowKit::CSQLite3Recordset records;
        if (checkIntegrity) {
            copy.Execute("PRAGMA integrity_check", records);
            EXPECT_EQ(records.GetString(0), "ok");
        }
        copy.Execute("SELECT COUNT(*) FROM Test WHERE Name = ?", {text}, records);
        return records.GetInt(0);
    }

    std::string importPath;
    support::Folder folder;
};

// The export copies the database; then the database's generation moves past the copy's, in the
// file and in its marker, so that the copy put back by hand later is told at the next start.
TEST_F(LpcCmdConfigFiles, ExportCopiesTheDatabaseIntoTheComponentFolder)
{
    ASSERT_TRUE(TestSession::insert("exported visitor"));
    const Envelope envelope = exportTo(folder());
    EXPECT_EQ(envelope.errorCode, 0);
    EXPECT_EQ(envelope.errorModule, 0);
    EXPECT_EQ(envelope.method, "exportConfigurationFiles");
    const fs::path copy = fs::path(folder()) / "VisitorManagement.S" / "VisitorManagement";
    EXPECT_GE(rowsIn(copy, "exported visitor"), 1);

    RowKit::CSQLite3Recordset records;
    ASSERT_TRUE(Keel::CSingleton<CDatabaseConn>::Instance().execute("SELECT Generation FROM DatabaseGeneration", records));
    const std::string live = records.GetString(0);
    RowKit::CSQLite3Conn exported;
    exported.Open(copy.string(), false, visitortest::kDatabaseKey);
    exported.Execute("SELECT Generation FROM DatabaseGeneration", records);
    EXPECT_EQ(std::stoll(live), std::stoll(records.GetString(0)) + 1);
    EXPECT_EQ(readFile(visitortest::prepareVisitorDatabase() + "VisitorManagement.generation"), live + "\n");
}

TEST_F(LpcCmdConfigFiles, ExportWaitsForAnOpenBatchAndCopiesItWhole)
{
    constexpr int kRows = 20;
    const std::string text = "batch open during export";
    std::promise<void> batchOpen;
    std::promise<void> commitNow;
    std::thread writer([&] {
        CDatabaseConn::CBatch batch(Keel::CSingleton<CDatabaseConn>::Instance());
        for (int i = 0; i < kRows; ++i) {
            EXPECT_TRUE(TestSession::insert(text));
        }
        batchOpen.set_value();
        commitNow.get_future().wait();
    });
    batchOpen.get_future().wait();
    auto exported = std::async(std::launch::async, [&] { return exportTo(folder()); });
    // The commit comes once the export queues up for the connection, or once an export that does
    // not wait has copied the half-written file.
    const CDatabaseConn& database = Keel::CSingleton<CDatabaseConn>::Instance();
    EXPECT_TRUE(support::eventually([&] {
        return database.Waiting() > 0 || exported.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    commitNow.set_value();
    writer.join();
    const Envelope envelope = exported.get();
    EXPECT_EQ(envelope.errorCode, 0);
    EXPECT_EQ(envelope.errorModule, 0);
    EXPECT_EQ(rowsIn(fs::path(folder()) / "VisitorManagement.S" / "VisitorManagement", text, true), kRows);
}

TEST_F(LpcCmdConfigFiles, ImportCopiesTheComponentFolderIntoTheImportFolder)
{
    fs::create_directory(folder("/VisitorManagement.S"));
    writeFile(folder("/VisitorManagement.S/VisitorManagement"), "exported database bytes");
    const Envelope envelope = importFrom(folder());
    EXPECT_EQ(envelope.errorCode, 0);
    EXPECT_EQ(envelope.errorModule, 0);
    EXPECT_EQ(envelope.method, "importConfigurationFiles");
    EXPECT_EQ(readFile(fs::path(importPath) / "VisitorManagement"), "exported database bytes");
}

TEST_F(LpcCmdConfigFiles, ImportFromAFolderWithoutTheComponentFolderCopiesNothingAndSucceeds)
{
    // Beside it, a folder whose name merely ends the same way is not the component's folder.
    fs::create_directory(folder("/otherVisitorManagement.S"));
    writeFile(folder("/otherVisitorManagement.S/VisitorManagement"), "not ours");
    fs::create_directory(folder("/other"));
    const Envelope envelope = importFrom(folder("/other"));
    EXPECT_EQ(envelope.errorCode, 0);
    EXPECT_EQ(envelope.errorModule, 0);
    EXPECT_FALSE(fs::exists(fs::path(importPath) / "VisitorManagement"));
}

TEST_F(LpcCmdConfigFiles, AFailedCopyIsLoggedAndNeverAnsweredAsSuccess)
{
    // Export: the component folder's name is taken by a file. Import: the component folder holds
    // no database.
    writeFile(folder("/VisitorManagement.S"), "in the way");
    fs::create_directory(folder("/empty"));
    fs::create_directory(folder("/empty/VisitorManagement.S"));
    const struct {
        const char* name;
        Envelope envelope;
    } cases[] = {{"export", exportTo(folder())}, {"import", importFrom(folder("/empty"))}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.envelope.errorCode, 31) << c.name;
        EXPECT_EQ(c.envelope.errorModule, 5) << c.name;
    }
    Keel::LogCapture log;
    exportTo(folder());
    size_t copyLines = 0;
    for (const auto& record : log.records()) {
        copyLines += record.level == LogLevel::Error && record.message.rfind("Failed to copyFiles. [msg-", 0) == 0;
    }
    EXPECT_EQ(copyLines, 1u);
}

TEST_F(LpcCmdConfigFiles, AFolderThatIsNotAnAbsoluteExistingDirectoryIsRefused)
{
    fs::create_directory(folder("/a"));
    fs::create_directory(folder("/a/VisitorManagement.S"));
    writeFile(folder("/a/VisitorManagement.S/VisitorManagement"), "bytes");
    writeFile(folder("/file"), "a file, not a folder");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"relative", "relative/folder"},
        {"parent step", folder("/a/../a")},
        {"current step", folder("/a/./")},
        {"missing", folder("/missing")},
        {"a file", folder("/file")},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        for (bool isExport : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (isExport ? " export" : " import"));
            Keel::LogCapture log;
            const Envelope envelope = isExport ? exportTo(c.path) : importFrom(c.path);
            EXPECT_EQ(envelope.errorCode, 31);
            EXPECT_EQ(envelope.errorModule, 3);
            EXPECT_TRUE(log.has(LogLevel::Error, "Configuration Folder Is InValid.Path[" + c.path + "]"));
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(importPath) / "VisitorManagement"));
    EXPECT_FALSE(fs::exists(folder("/missing")));
}

// ---- Call and reply ------------------------------------------------------------------------

TEST(LpcCmdCall, MethodNumbersAreExact)
{
    const struct {
        const char* header;  // nullptr: no header
        int number;
    } cases[] = {{"POST", 1}, {"POST_GET", 2}, {"POST_DELETE", 3}, {"post", 0}, {"PUT", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        ipcbridge::tag_LPCCallBackData call;
        if (c.header != nullptr) {
            call.headers["method"] = c.header;
        }
        ipcbridge::tag_LPCReplyData reply;
        EXPECT_EQ(CLpcCmd(reply, call).getMethodType(), c.number) << (c.header ? c.header : "no header");
    }
}

TEST(LpcCmdCall, ReplyCopiesTheCallsIdsTextAndHeaders)
{
    ipcbridge::tag_LPCCallBackData call;
    call.id1 = 3;
    call.id2 = 4;
    call.text1 = "0";
    call.text2 = "not copied";
    call.headers = {{"url", "/u"}, {"method", "POST"}};
    ipcbridge::tag_LPCReplyData reply;
    CLpcCmd(reply, call).reply("body");
    EXPECT_EQ(reply.id1, 3);
    EXPECT_EQ(reply.id2, 4);
    EXPECT_EQ(reply.text1, "0");
    EXPECT_EQ(reply.headers, call.headers);
    EXPECT_EQ(reply.body, "body");
}

}  // namespace
