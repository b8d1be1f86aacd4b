// The visitor service's entry: user-data paths and logging, the crash handler on a second thread,
// the application's start-up, the wait for the framework's disconnect (or SIGTERM / SIGINT), the
// shut-down. The exit status tells the framework how start-up went: 1 after a normal run, 0 when
// start-up failed.
#include <future>
#include <string>

#include "App/Application.h"
#include "Communication/ExitWindow.h"
#include "Communication/Cmd/CmdManager.h"
#include "CommonMethod/UserDataPath.h"
#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "Logic/PermissionLogic.h"
#include "Logic/VisitorConfigTaskManager.h"
#include "Logic/VisitorRecordLogic.h"
#include "blackbox/Blackbox.h"
#include "keel/CodePage.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"
#include "keel/Singleton.h"

namespace {

const char kComponentName[] = "VisitorManagement.S";
constexpr int kDumpType = 0x9B67;
constexpr int kDumpMaxCount = 1;

template <class T>
T& instance()
{
    return Keel::CSingleton<T>::Instance();
}

}  // namespace

// Sets up the crash handler with the component's dump folder; runs beside start-up.
void blackboxInit()
{
    if (!Blackbox_Init()) {
        return;
    }
    LOG_INFO("Blackbox Init Success.");
    const std::string path = Keel::CSingleton<comm_method::CUserDataPath>::Instance().dumpPath();
    if (!Blackbox_SetDumpPath(path.c_str()) || !Blackbox_SetDumpType(kDumpType)) {
        LOG_ERROR("Failed to Blackbox_SetDumpPath [%s].", path.c_str());
    }
    if (!Blackbox_SetDumpMaxCount(kDumpMaxCount)) {
        LOG_ERROR("Failed to Blackbox_SetDumpMaxCount [%d].", kDumpMaxCount);
    }
}

int main(int argc, char** argv)
{
    // A SIGTERM or SIGINT during start-up is kept and ends the wait at once.
    visitorserver::installExitSignals();

    std::string exeDir = Keel::FileUtil::GetCurExeDir();
    exeDir += "../";
    auto& paths = Keel::CSingleton<comm_method::CUserDataPath>::Instance();
    paths.init(exeDir, kComponentName, -1, -1);
    Keel::details::CLog::Instance().InitLog(paths.logPropertiesPath());
    Keel::FileUtil::InitCurExeDirUtf8(Keel::LocalToUTF8(exeDir));
    LOG_INFO("ExeDir Init Success.");

    std::future<void> blackbox = std::async(std::launch::async, blackboxInit);

    // The routes are answered by the service's own handler objects.
    static const visitorserver::RouteHandlers handlers{
        instance<visitorserver::CAppointmentLogic>(),      instance<visitorserver::CVisitorRecordLogic>(),
        instance<visitorserver::CPermissionLogic>(),       instance<visitorserver::CBasicSettingLogic>(),
        instance<visitorserver::CAccessPointGroupLogic>(), instance<visitorserver::VisitorConfigTaskManager>()};
    instance<visitorserver::CCmdManager>().setHandlers(&handlers);

    visitorserver::CApplication app(argc, argv);
    const bool started = app.init();
    if (started) {
        LOG_INFO("App Init Success.");
        visitorserver::waitExit();
    } else {
        LOG_ERROR("App Init Error.");
    }
    app.uninit();

    blackbox.wait();
    Blackbox_Release();
    Keel::details::CLog::Instance().UninitLog();
    return started ? 1 : 0;
}
