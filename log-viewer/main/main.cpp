// The log viewer's entry: user-data paths and logging for "Log.C", the crash handler on a thread
// of its own, the application's start-up and its event loop, which the framework's
// "clientDisconnected" or "componentUninit", or the end of the link to the framework, ends. Then the IPC link is taken down in order
// before the application object goes: the callback first, so no new command arrives, then the
// pools, then the communication layer and the link.
#include <QApplication>
#include <QThreadPool>

#include <future>
#include <string>

#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "blackbox/Blackbox.h"
#include "courier/Courier.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/CodePage.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"
#include "keel/Singleton.h"
#include "tessera/ConfigMgr.h"
#include "toolbelt/UserDataPath.h"
#include "ui/Application/VexaApplication.h"
#include "vexaguitoolkit/CalendarManager.h"
#include "vexaguitoolkit/GuiSetup.h"
#include "vexaguitoolkit/ObjectSingleton.h"
#include "viewdeck/HighDPIMgr.h"

namespace {

const char kComponentName[] = "Log.C";
constexpr int kDumpType = 39783;
constexpr int kDumpMaxCount = 1;

toolbelt::CUserDataPath& userDataPath()
{
    return Keel::CSingleton<toolbelt::CUserDataPath>::Instance();
}

// Takes the IPC link down: no new call is taken, the command tasks queued are dropped and those
// running finish, then the communication layer and the link go. A fetch still waiting on Qt's
// pool (a backup's whose wait was given up, the user list's) then fails at once, and is waited
// for. (A backup being written when the program was told to end was finished before the event
// loop returned.)
void shutDownLink()
{
    ipcbridge::SetInvokeCallBack(nullptr, nullptr);
    Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().stop();
    Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().stop();
    courier::CourierUnInit();
    ipcbridge::Uninit();
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace

// Sets up the crash handler with the component's dump folder; runs beside start-up.
void blackboxInit()
{
    if (!Blackbox_Init()) {
        LOG_ERROR("Failed to Blackbox_Init.");
        return;
    }
    const std::string path = userDataPath().dumpPath();
    if (!Blackbox_SetDumpPath(path.c_str()) || !Blackbox_SetDumpType(kDumpType)) {
        LOG_ERROR("Failed to Blackbox_SetDumpPath [%s].", path.c_str());
    }
    if (!Blackbox_SetDumpMaxCount(kDumpMaxCount)) {
        LOG_ERROR("Failed to Blackbox_SetDumpMaxCount [%d].", kDumpMaxCount);
    }
}

int main(int argc, char** argv)
{
    std::string exeDir = Keel::FileUtil::GetCurExeDir();
    exeDir += "../";
    userDataPath().init(exeDir, kComponentName, -1, -1);
    Keel::FileUtil::InitCurExeDirUtf8(Keel::LocalToUTF8(exeDir));
    Keel::details::CLog::Instance().InitLog(userDataPath().logPropertiesPath());

    std::future<void> blackbox = std::async(std::launch::async, blackboxInit);

    VexaGUIToolkit::CObjectSingleton<VexaGUIToolkit::CCalendarManager>::Instance();
    VexaGUIToolkit::CObjectSingleton<VexaGUIToolkit::CCalendarManager>::CreateInstance();
    VexaGUIToolkit::CObjectSingleton<ViewDeck::CHighDPIMgr>::Instance()->doHighDPI(argc, argv);

    int result = -1;
    {
        Log::CVexaApplication app(argc, argv);
        if (!app.Init()) {
            app.UnInit();
            QCoreApplication::exit(0);
            shutDownLink();
            return -1;
        }
        const int language = Keel::CSingleton<tessera::CConfigMgr>::Instance().getLanguage();
        if (VexaGUIToolkit::isRightToLeftLanguage(language)) {
            QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        }
        result = QApplication::exec();
        shutDownLink();
        blackbox.wait();
        Blackbox_Release();
    }
    Keel::details::CLog::Instance().UninitLog();
    return result;
}
