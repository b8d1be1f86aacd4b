#include "ui/Application/VexaApplication.h"

#include <QDir>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QtDebug>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/LogRecords.h"
#include "courier/Courier.h"
#include "courier/LogViewerComm.h"
#include "ipcbridge/LPCData.h"
#include "keel/Log.h"
#include "keel/MessageLoop.h"
#include "keel/Singleton.h"
#include "logical/Communication/IpcBridgePackage.h"
#include "logical/Communication/SignalTransmit.h"
#include "tessera/ConfigMgr.h"
#include "tessera/Delegates.h"
#include "ui/Application/ApplicationEvents.h"
#include "ui/Application/ISkinPlugin.h"
#include "ui/Application/SysParameters.h"
#include "ui/LogWindows.h"
#include "vexaguitoolkit/CalendarManager.h"
#include "vexaguitoolkit/GuiSetup.h"
#include "vexaguitoolkit/ObjectSingleton.h"
#include "viewdeck/LocalLogManager.h"
#include "viewdeck/PermissionManager.h"
#include "viewdeck/Translations.h"

namespace Log {
namespace {

const char kAppId[] = "Vexa-Orbit V3.0 Log Application";
const char kStyleFolder[] = ":/VexaGUIToolKit/Qss/Qss/VexaGUIToolkit/";
constexpr int kPoolThreads = 8;

tessera::CConfigMgr& configMgr()
{
    return Keel::CSingleton<tessera::CConfigMgr>::Instance();
}

void stopMessageLoops()
{
    Keel::CMessageLoopForNotify::Instance().Stop();
    Keel::CMessageLoopForCleanup::Instance().Stop();
    Keel::CMessageLoopForNetSDK::Instance().Stop();
}

}  // namespace

CVexaApplication::CVexaApplication(int& argc, char** argv)
    : SharedTools::QtSingleApplication(QString::fromLatin1(kAppId), argc, argv)
{
    InitLibraryPath();
    InitFont();
    InitSysParameter(argc, argv);
    connect(&CSignalTransmit::Instance(), &CSignalTransmit::signalClientDisconnected, this,
            &CVexaApplication::OnLastWindowClosed);
}

CVexaApplication::~CVexaApplication()
{
    stopMessageLoops();
}

void CVexaApplication::InitLibraryPath()
{
    QCoreApplication::addLibraryPath(
        QStringLiteral("%1%2plugins").arg(QCoreApplication::applicationDirPath(), QStringLiteral("/../")));
}

void CVexaApplication::InitFont()
{
    const VexaGUIToolkit::FontInfo info = VexaGUIToolkit::getFontInfoByLanguage(configMgr().getLanguage());
    QFont font;
    font.setFamily(info.family);
    font.setPixelSize(info.pixelSize);
    font.setKerning(false);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
    QApplication::setFont(font);
}

void CVexaApplication::InitSysParameter(int argc, char** argv)
{
    const SysParameters parameters = parseSysParameters(argc, argv);
    m_skinName = parameters.skin;
    m_languageType = parameters.language;
    m_versionType = parameters.version;
    m_calendarType = parameters.calendarType;
    if (parameters.hasConfig) {
        configMgr().init(parameters.config);
    } else {
        LOG_WARN("The parameter list [%s] has fewer than %d items. The defaults are used.",
                 protocol::logExcerpt(parameters.list.toStdString()).c_str(), kParameterCount);
    }
    LOG_INFO("InitSysParameter:list-%s,skin-%s,lan-%d,vers-%d",
             protocol::logExcerpt(parameters.list.toStdString()).c_str(),
             protocol::logExcerpt(m_skinName.toStdString()).c_str(), m_languageType, m_versionType);
}

bool CVexaApplication::Init()
{
    LoadSkin();
    LOG_INFO("LoadSkin Success.");
    LoadStyle();
    LOG_INFO("LoadStyle Success.");
    InitGuiToolKit();
    LOG_INFO("InitGuiToolKit Success.");
    InitManager();
    LOG_INFO("InitManager Success.");
    VexaGUIToolkit::CCalendarManager::SetCalendarType(m_calendarType);
    LOG_INFO("initCalendarType Success.");
    if (!InitLogical()) {
        LOG_INFO("InitLogical Failed.");
        return false;
    }
    initDateTimeFormat();
    LOG_INFO("initDateTimeFormat Success.");
    return true;
}

void CVexaApplication::LoadSkin()
{
    const QString folder = skinFolder(m_skinName);
    const QString base = VexaGUIToolkit::GetTargetPath();
    const QString sharedDir = base + QStringLiteral("../plugins/skins/") + folder + QLatin1Char('/');

    const QString toolkitKey = QStringLiteral("VexaGUIToolKit") + m_skinName;
    const bool toolkitFound = findSkinPlugin(toolkitKey, sharedDir) != nullptr;
    qWarning("---qvk--- LoadSkin = %s %s", qUtf8Printable(toolkitKey), toolkitFound ? "Success" : "failed");

    const bool commonFound = findSkinPlugin(QStringLiteral("ClientCommon") + m_skinName, sharedDir) != nullptr;
    qWarning("---qvk--- LoadSkin = %s %s", qUtf8Printable(m_skinName), commonFound ? "Success" : "failed");

    const QString ownDir = base + QStringLiteral("plugins/skins/") + folder + QLatin1Char('/');
    if (findSkinPlugin(QStringLiteral("Log") + m_skinName, ownDir) != nullptr) {
        LOG_INFO("success to load DeviRireduRoze.");
    } else {
        LOG_INFO("Failed to load ClientCommSkin.");
    }
}

void CVexaApplication::LoadStyle()
{
    QStyle* style = QStyleFactory::create(QStringLiteral("CVexaStyle"));
    if (style == nullptr) {
        qDebug("[qvk][CVexaApplication::LoadStyle]The CVexaStyle does not exist.");
    }
    QApplication::setStyle(style);  // a null style leaves the current one

    const QString folder = QString::fromLatin1(kStyleFolder);
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    files.removeOne(QStringLiteral("MacSpecial.qss"));
    QString styleSheet;
    if (VexaGUIToolkit::isRightToLeftLanguage(m_languageType)) {
        styleSheet = VexaGUIToolkit::CFile::ReadAllHb(files, folder);
    } else {
        VexaGUIToolkit::QssHandleParams params;
        params.language = m_languageType;
        styleSheet = VexaGUIToolkit::handleQssByInputParams(VexaGUIToolkit::CFile::ReadAll(files, folder), params);
    }
    qApp->setStyleSheet(styleSheet);
}

void CVexaApplication::InitGuiToolKit()
{
    LoadTranslations();
    VexaGUIToolkit::InitGuiLocale(ViewDeck::getLocale(m_languageType));
    if (VexaGUIToolkit::isRightToLeftLanguage(m_languageType)) {
        VexaGUIToolkit::initGuiLayoutDirection(false);
    }
    VexaGUIToolkit::initSkinType(QString::fromStdString(configMgr().getSkinType()));
}

void CVexaApplication::LoadTranslations()
{
    ViewDeck::loadTranslations(m_languageType, VexaGUIToolkit::GetTargetPath() + QStringLiteral("../translations/"));
}

void CVexaApplication::InitManager()
{
    Keel::CMessageLoopForNotify::Instance().Start();
    Keel::CMessageLoopForCleanup::Instance().Start();
    Keel::CMessageLoopForNetSDK::Instance().Start();
    CSignalTransmit::Instance();
    provideLogWindows();  // before the link can relay a window command
    Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().start(kPoolThreads, 0, 0);
    Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().start(kPoolThreads);
    Keel::CSingleton<CIpcBridgePackage>::Instance().Init();
    courier::CourierInitParams params;
    params.httpClient = new comm_method::CHTTPOverIpcBridge();
    if (!courier::CourierInit(params)) {
        delete params.httpClient;  // refused, so not taken over
    }
    m_localLogDelegate = new tessera::CLocalLogDelegate();
    Keel::CSingleton<ViewDeck::CLocalLogManager>::Instance().init(m_localLogDelegate);
}

bool CVexaApplication::InitLogical()
{
    VexaGUIToolkit::CObjectSingleton<ViewDeck::CPermissionManager>::CreateInstance(this)->init(
        new tessera::CUserConfigDelegate());
    protocol::LPCRequestData request;
    request.method = "initFinish";
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.body = request.ToJson();
    CIpcBridgePackage::Notify(notify);
    return true;
}

void CVexaApplication::initDateTimeFormat()
{
    protocol::DateTimeFormatData formats;
    courier::CGetDateTimeFormat::request(formats);
    VexaGUIToolkit::initDateFormat(QString::fromStdString(formats.dateTimeFormat.DateFormat));
    VexaGUIToolkit::initTimeFormat(QString::fromStdString(formats.dateTimeFormat.TimeFormat));
}

void CVexaApplication::UnInit()
{
    stopMessageLoops();
    LOG_INFO("UninitBase Success.");
}

void CVexaApplication::OnLastWindowClosed()
{
    UnInit();
    QCoreApplication::quit();
}

bool CVexaApplication::notify(QObject* receiver, QEvent* event)
{
    if (preprocessApplicationEvent(receiver, event)) {
        return true;
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

}  // namespace Log
