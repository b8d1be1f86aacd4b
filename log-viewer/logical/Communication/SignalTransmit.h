#pragma once

#include <QMetaType>
#include <QWidget>

#include <string>

#include "ipcbridge/LPCData.h"

Q_DECLARE_METATYPE(ipcbridge::LPCCallBackData)

namespace Log {

// Carries the framework's commands from the delegate pool to the GUI thread. The signals are
// emitted on pool threads; the slots run queued on the GUI thread, each with its own copy of the
// call, and do all window work and all replies to the framework there. A hidden widget, never
// shown.
class CSignalTransmit : public QWidget {
    Q_OBJECT

public:
    // The one relay. The first call must come from the GUI thread (the application's
    // constructor makes it): that is the thread its slots run on. It lives until the process
    // ends and is never destroyed, since a widget must not outlive the application object.
    static CSignalTransmit& Instance();

    // The id of the window named name ("LogSearch", "OpenLogFileWID", exactly), the window made
    // on first use; -1 for any other name or a window that cannot be made. GUI thread.
    static int getWndId(const std::string& name);

signals:
    void SignalGetWnd(const ipcbridge::LPCCallBackData& data);
    void signalShowWnd(const ipcbridge::LPCCallBackData& data);
    void signalClientDisconnected();
    void signalSwitchUserUpdateFrame(const ipcbridge::LPCCallBackData& data);
    void signalUpdatUserListInfo();
    void signalCalendarTypeChanged(const ipcbridge::LPCCallBackData& data);

public slots:
    // "getWndHandle": answers {"wndId"} of the named window; no reply for a body that does not
    // parse, another method or an unknown window.
    void OnSignalGetWnd(const ipcbridge::LPCCallBackData& data);
    // "showWnd": shows the named window (made on first use) and replies with an empty body.
    void onSignalShowWnd(const ipcbridge::LPCCallBackData& data);
    // "switchUserUpdateFrame": the switch-user fan-out (CSwitchUserMgr); no reply.
    void onSwitchUserUpdateFrame(const ipcbridge::LPCCallBackData& data);
    // "calendartype": sets the toolkit's calendar type and replies with an empty body.
    void onCalendarTypeChanged(const ipcbridge::LPCCallBackData& data);

private:
    CSignalTransmit();
    ~CSignalTransmit() override;
};

}  // namespace Log
