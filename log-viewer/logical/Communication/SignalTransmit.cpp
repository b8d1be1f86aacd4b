#include "logical/Communication/SignalTransmit.h"

#include <memory>

#include "JSONStruct/ComponentRecords.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/WindowFrameRecords.h"
#include "keel/Log.h"
#include "logical/Communication/IpcBridgePackage.h"
#include "logical/Communication/SwitchUserMgr.h"
#include "logical/Communication/WndProvider.h"
#include "vexaguitoolkit/CalendarManager.h"

namespace Log {
namespace {

const char kLogSearch[] = "LogSearch";
const char kOpenLogFile[] = "OpenLogFileWID";

// The reply to the call data with body.
ipcbridge::tag_LPCReplyData replyTo(const ipcbridge::LPCCallBackData& data, const std::string& body)
{
    ipcbridge::tag_LPCReplyData reply;
    reply.id1 = data.id1;
    reply.id2 = data.id2;
    reply.text1 = "0";
    reply.headers = data.headers;
    reply.body = body;
    return reply;
}

}  // namespace

CSignalTransmit& CSignalTransmit::Instance()
{
    // Made on first use and never destroyed (see the header).
    static CSignalTransmit* const relay = new CSignalTransmit();
    return *relay;
}

CSignalTransmit::CSignalTransmit() : QWidget(nullptr)
{
    qRegisterMetaType<ipcbridge::LPCCallBackData>("ipcbridge::LPCCallBackData");
    connect(this, &CSignalTransmit::SignalGetWnd, this, &CSignalTransmit::OnSignalGetWnd);
    connect(this, &CSignalTransmit::signalShowWnd, this, &CSignalTransmit::onSignalShowWnd);
    connect(this, &CSignalTransmit::signalSwitchUserUpdateFrame, this, &CSignalTransmit::onSwitchUserUpdateFrame);
    connect(this, &CSignalTransmit::signalCalendarTypeChanged, this, &CSignalTransmit::onCalendarTypeChanged);
}

CSignalTransmit::~CSignalTransmit() = default;

int CSignalTransmit::getWndId(const std::string& name)
{
    int id = -1;
    if (name == kLogSearch) {
        return CWndProvider::Instance().getLogSearchWnd(id) ? id : -1;
    }
    if (name == kOpenLogFile) {
        return CWndProvider::Instance().getOpenLogFileWnd(id) ? id : -1;
    }
    return -1;
}

void CSignalTransmit::OnSignalGetWnd(const ipcbridge::LPCCallBackData& data)
{
    auto window = std::make_shared<protocol::GetWndHandleRequestData>();
    protocol::LPCRequestData request(window);
    if (!request.Parse(data.body) || request.method != "getWndHandle") {
        return;
    }
    const int id = getWndId(window->id);
    if (id == -1) {
        LOG_INFO("Get window id Error.");
        return;
    }
    auto answer = std::make_shared<protocol::GetWndHandleResponseData>();
    answer->wndId = id;
    LPCResponseData response(answer);
    response.method = "getWndHandle";
    CIpcBridgePackage::Reply(replyTo(data, response.ToJson()));
}

void CSignalTransmit::onSignalShowWnd(const ipcbridge::LPCCallBackData& data)
{
    auto window = std::make_shared<protocol::ShowWndRequestData>();
    protocol::LPCRequestData request(window);
    if (!request.Parse(data.body)) {
        return;
    }
    const int id = getWndId(window->id);
    if (id != -1) {
        if (QWidget* widget = QWidget::find(static_cast<WId>(id))) {
            widget->show();
        }
    }
    CIpcBridgePackage::Reply(replyTo(data, std::string()));
}

void CSignalTransmit::onSwitchUserUpdateFrame(const ipcbridge::LPCCallBackData&)
{
    CSwitchUserMgr::Instance().switchUserUpdateFrame();
}

void CSignalTransmit::onCalendarTypeChanged(const ipcbridge::LPCCallBackData& data)
{
    auto calendar = std::make_shared<protocol::CalendarTypeRequestData>();
    protocol::LPCRequestData request(calendar);
    if (!request.Parse(data.body)) {
        return;
    }
    VexaGUIToolkit::CCalendarManager::SetCalendarType(calendar->calendarType);
    CIpcBridgePackage::Reply(replyTo(data, std::string()));
}

}  // namespace Log
