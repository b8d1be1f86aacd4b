#include "App/Application.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommonMethod/DataEncryptionConfig.h"
#include "CommonMethod/MessageLoopForCronTask.h"
#include "CommonMethod/NotifyCenterManager.h"
#include "CommonMethod/TSLoadManager.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "CommonMethod/UnInitFunManager.h"
#include "CommonMethod/UserDataPath.h"
#include "Communication/Cmd/CmdManager.h"
#include "Communication/ExitWindow.h"
#include "Communication/LpcInterface.h"
#include "DatabaseSession/DatabaseConn.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/RegistrationRecords.h"
#include "Logic/AccessDownload/OberverNotifyManager.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AccessDownload/VisitorNotifyCenterManager.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "Task/NotifyTasks.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/Encrypt.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"
#include "keel/MessageLoop.h"
#include "keel/Singleton.h"
#include "osl/OslFile.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DBCheckImplHelper.h"
#include "schemashift/DataEncryptionMgr.h"

namespace visitorserver {

namespace {

const char kTranslationDir[] = "/translations/";
const char kFrameworkSetupFile[] = "Framework.S/DESetup.xml";
const char kSetupFileName[] = "DESetup.xml";
const char kAppDatabaseName[] = "VisitorManagement";

constexpr int kPoolThreads = 8;
constexpr int kCronLevel = 2;
constexpr int kCronTickMs = 1000;
constexpr int kTestNotifyIntervalMs = 10000;

comm_method::CUserDataPath& userDataPath()
{
    return Keel::CSingleton<comm_method::CUserDataPath>::Instance();
}

// Tells the framework that the service is up: the IPC request envelope {"method": "initFinish"}
// as a notification.
void notifyInitFinish()
{
    protocol::LPCRequestData request;
    request.method = "initFinish";
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.body = request.ToJson();
    lpcNotify(notify);
}

// The framework's process id as argv[1] gives it; 0 when it gives none.
pid_t frameworkOf(int argc, char** argv)
{
    if (argc < 2 || argv[1] == nullptr) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(argv[1], &end, 10);
    const bool whole = end != argv[1] && *end == '\0' && errno == 0;
    return whole && pid > 0 && pid == static_cast<pid_t>(pid) ? static_cast<pid_t>(pid) : 0;
}

// The state letter of process pid ("R", "S", ..., "Z" for one that has ended and waits to be
// collected); empty when /proc has no such process.
std::string processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // "pid (name) state ...", where the name may hold blanks and parentheses.
    const std::size_t nameEnd = std::getline(stat, text) ? text.rfind(')') : std::string::npos;
    std::string state;
    if (nameEnd != std::string::npos) {
        std::istringstream(text.substr(nameEnd + 1)) >> state;
    }
    return state;
}

}  // namespace

CApplication::CApplication(int& argc, char** argv)
    : initialized(false), languageType(0), framework(frameworkOf(argc, argv))
{
    if (argc < 4) {
        LOG_ERROR("Intput Error.Argc[%d]", argc);
        return;
    }
    std::istringstream words(argv[3] != nullptr ? argv[3] : "");
    std::vector<std::string> list;
    for (std::string word; words >> word;) {
        list.push_back(word);
    }
    if (list.size() < 2) {
        LOG_ERROR("Main Input Param Error.");
        return;
    }
    languageType = std::atoi(list.front().c_str());
    LOG_INFO("Language Type:[%d].", languageType);
}

bool CApplication::init()
{
    if (initialized) {
        return false;
    }
    loadTranslate();
    LOG_INFO("Load Translate Success.");
    if (framework == 0) {
        LOG_ERROR("The command line gives no framework process id (argv[1]); the service cannot tell whether its "
                  "framework runs and does not start.");
        return false;
    }
    if (endIfFrameworkGone()) {
        initialized = true;  // nothing started, nothing to stop; the exit is signalled
        return true;
    }
    if (!initDatabase()) {
        LOG_ERROR("Init Database Error.");
        return false;
    }
    LOG_INFO("Init Database Success.");
    if (!initLogical()) {
        LOG_ERROR("Init Logical Failed.");
        // Whatever the logic had started (a half-done IPC link included) stops again here.
        comm_method::CUnInitFunManager::Instance().UnintAll();
        return false;
    }
    LOG_INFO("Init Logical Success.");
    initialized = true;
    return true;
}

void CApplication::loadTranslate()
{
    auto& translations = Keel::CSingleton<comm_method::CTSLoadManager>::Instance();
    translations.init();
    const std::string dir = Keel::FileUtil::GetCurExeDir() + "/.." + kTranslationDir;
    LOG_INFO("Translation Dir Path:[%s].", dir.c_str());
    const std::string name = comm_method::getLanguageName(languageType);
    if (name.empty()) {
        LOG_ERROR("Get Language Name Failed.");
    }
    const std::string path = dir + name + "/template.s_" + comm_method::getLanguageFileName(languageType);
    LOG_INFO("Translation Path:[%s].", path.c_str());
    translations.loadTranslate(path);
}

bool CApplication::initDatabase()
{
    const std::string exeDir = Keel::FileUtil::GetCurExeDir();
    const std::string frameworkSetup = userDataPath().rootPath() + kFrameworkSetupFile;
    if (OSL_AccessFile(frameworkSetup.c_str(), 0) != 0) {
        LOG_FATAL("[%s] is not exist.", frameworkSetup.c_str());
        return false;
    }
    // Without the key from the set-up file the database would be opened, or created, under no key
    // at all: start-up ends here instead.
    comm_method::CDataEncryptionConfig current;
    if (!current.loadConfig(frameworkSetup)) {
        LOG_FATAL("[%s] can not be decrypted.", frameworkSetup.c_str());
        return false;
    }
    const Keel::Encrypt::AESParams aesParams = current.aesParams();
    const std::string databaseKey = current.databaseKey();
    const bool aesParamsSet = Keel::Encrypt::SetAESParams(aesParams);
    RowKit::CSQLite3Conn::SetStaticKey(databaseKey);

    // After a configuration import the import folder holds the set-up file of the installation
    // whose database was staged there; the schema check re-keys that database with it.
    bool imported = false;
    Keel::Encrypt::AESParams importedAESParams;
    std::string importedKey;
    const std::string importedSetup = userDataPath().importPath() + kSetupFileName;
    if (OSL_AccessFile(importedSetup.c_str(), 0) == 0) {
        imported = true;
        comm_method::CDataEncryptionConfig importedConfig;
        importedConfig.loadConfig(importedSetup);
        importedAESParams = importedConfig.aesParams();
        importedKey = importedConfig.databaseKey();
    }
    Keel::CSingleton<SchemaShift::CDataEncryptionMgr>::Instance().Init(aesParams, databaseKey, imported,
                                                                       importedAESParams, importedKey, aesParamsSet);

    SchemaShift::DBCheckImplHelperParams params;
    params.maintainPath = exeDir + "maintain/";
    params.dbPath = userDataPath().dbPath();
    params.importPath = userDataPath().importPath();
    params.dbNames.push_back(kAppDatabaseName);
    params.setupFile = frameworkSetup;
    if (userDataPath().componentFolderWentMissing()) {
        LOG_ERROR("No database is found where this installation had one: the database folder [%s] was missing at the "
                  "start, while [%s] holds the service's log. The folder is made anew, with a new database (or the "
                  "one staged for import), and the access controllers may hold visitors it does not know. If the "
                  "folder was moved, stop the service and put it back; else restore the database from a copy or an "
                  "export, or empty the controllers of visitors and let each log in again.",
                  params.dbPath.c_str(), userDataPath().logPath().c_str());
    }
    std::string msg;
    // The check runs on the service's own connection, which it opens here once the staged copy is
    // in place: the file's key is derived once at start-up (a costly step by design), not again
    // by the first request.
    const auto serviceConnection = [](const std::string&) -> RowKit::CSQLite3Conn& {
        return Keel::CSingleton<CDatabaseConn>::Instance();
    };
    if (SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params, serviceConnection)) {
        return true;
    }
    if (CDatabaseConn::logKeptAside()) {
        // The service runs on, answering every request that uses the database with its failure
        // reply, so the framework and its operator see the damage; the connection logged it.
        LOG_ERROR("The schema is not checked: the database log is kept aside. [msg-%s].", msg.c_str());
        return true;
    }
    LOG_ERROR("Failed to checkAndUpdateDB. [msg-%s].", msg.c_str());
    CDatabaseConn::reportNoRoom(params.dbPath);
    return false;
}

// The services start in the order below. Each stop function is registered with the stop-function
// registry, which runs them last registered first; they are registered so that shut-down runs
//   1. lpcStopIntake              no new call is taken (the IPC callback removed)
//   2. the notify centre's uninit  the observers leave the centre
//   3. the cron loop's EndThread   no new test notification or other cron run
//   4. AutoTaskManager::stop
//   5. the delegate pool's stop    the HTTP-style requests under way finish and reply
//   6. the steal pool's stop       the IPC-method, notification and cron tasks under way finish
//   7. the download manager's stop within half a second: the record in progress is given up (not
//                                  notified; its stored queue item runs again at the next start)
//   8. CCmdManager::clear          the route and method tables emptied
//   9. lpcUnInit                   the communication layer and the IPC library released
//  10. the download manager's release  joins a device exchange that was still in flight
//  11. the notify loop's Stop
// so no worker ever finds the tables empty or the link released, and a failed start-up stops
// exactly what it had started (a half-done IPC link included).
bool CApplication::initLogical()
{
    auto& stops = comm_method::CUnInitFunManager::Instance();

    auto& notifyLoop = Keel::CMessageLoopForNotify::Instance();
    notifyLoop.Start();
    stops.addUnInitFun(&Keel::CMessageLoopWorkThread::Stop, &notifyLoop);
    // A device exchange still in flight at the download manager's stop ends as soon as the link
    // is released; its thread is joined then.
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    stops.addUnInitFun(&VisitorAccessDownloadManager::release, &downloads);
    // Released last of all services, after every worker that uses them has stopped.
    stops.addUnInitFun(&lpcUnInit);
    auto& commands = Keel::CSingleton<CCmdManager>::Instance();
    stops.addUnInitFun(&CCmdManager::clear, &commands);
    // Started once the link is up (the stored downloads queued again at once need it); stopped
    // after the pools.
    stops.addUnInitFun(&VisitorAccessDownloadManager::stop, &downloads);

    auto& stealPool = Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance();
    stealPool.start(kPoolThreads);
    stops.addUnInitFun(&comm_method::CThreadPoolStealModel::stop, &stealPool);

    auto& delegatePool = Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance();
    delegatePool.start(kPoolThreads, 0, 0);
    stops.addUnInitFun(&comm_method::CThreadPoolDelegateModel::stop, &delegatePool);

    auto& autoTasks = Keel::CSingleton<AutoTaskManager>::Instance();
    autoTasks.start();
    stops.addUnInitFun(&AutoTaskManager::stop, &autoTasks);

    auto& cron = Keel::CSingleton<comm_method::CMessageLoopForCronTask>::Instance();
    cron.start(kCronLevel, kCronTickMs);
    stops.addUnInitFun<comm_method::CMessageLoopForCronTask>(&comm_method::CMessageLoopForCronTask::EndThread, &cron);
    LOG_INFO("Base Thread Init Success.");

    auto& notifyCentre = Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance();
    Keel::CSingleton<COberverNotifyManager>::Instance().init();
    stops.addUnInitFun(&comm_method::CNotifyCenterManager::uninit, &notifyCentre);

    if (!lpcInit()) {
        const int error = ipcbridge::GetLPCLastError();
        LOG_ERROR("The link to the framework could not be set up: LastError [%d] (%s).", error,
                  ipcbridge::LPCErrorText(error));
        return false;
    }
    stops.addUnInitFun(&lpcStopIntake);
    LOG_INFO("Init Lpc Success.");
    if (endIfFrameworkGone()) {
        return true;  // the server the link reached is another framework's
    }
    downloads.start();

    commands.init();  // a failed registration is logged there; the service serves on
    LOG_INFO("Init CmdManager Success.");

    auto& terminalEvents = Keel::CSingleton<VisitorNotifyCenterManager>::Instance();
    terminalEvents.setTaskPosters(notifyTaskPosters());
    notifyCentre.addObserver(&terminalEvents);
    notifyCentre.setSubscribeTypes({"deviceLogin", "alarmMessage", "deviceRemoved"});
    notifyCentre.subscribe();
    LOG_INFO("Init Notify Center Success.");

    cron.addTask(&test::notifyTestWebsocket, kTestNotifyIntervalMs);

    notifyInitFinish();
    return true;
}

bool CApplication::endIfFrameworkGone()
{
    if (!frameworkGone(framework)) {
        return false;
    }
    // Another framework started since runs a service of its own: this one serves no one and ends
    // as on "clientDisconnected", its database left for the other.
    LOG_WARN("The framework that started the service (process %d) is gone; the service ends as on "
             "\"clientDisconnected\".",
             static_cast<int>(framework));
    wakeupExit();
    return true;
}

bool frameworkGone(pid_t framework)
{
    const std::string state = processState(framework);
    if (state.empty()) {
        // Without /proc the kernel still tells whether the id is taken.
        return ::kill(framework, 0) != 0 && errno == ESRCH;
    }
    return state == "Z" || state == "X";
}

void CApplication::uninit()
{
    if (!initialized) {
        return;
    }
    LOG_INFO("App Uninit Begin.");
    comm_method::CUnInitFunManager::Instance().UnintAll();
    LOG_INFO("App Uninit Success.");
}

namespace test {

void notifyTestWebsocket()
{
    protocol::TemplateStateNotifyData data;
    data.state = std::rand() % 11;
    TWebsocket(data);
    LOG_INFO("Test Notify Success.State[%d]", data.state);
}

}  // namespace test

}  // namespace visitorserver
