#pragma once

#include <string>
#include <vector>

#include "ipcbridge/LPCData.h"
#include "keel/Singleton.h"

namespace Log {

// The log viewer's end of the IPC link to the framework: Keel::CSingleton<CIpcBridgePackage>.
// Init registers the program as "Log.C" (with its identity token, a setting), connects to the
// framework's server (ipcbridge::LogViewerServerName), installs invokeCallBack, starts the
// communication layer over the link and subscribes to "LogUpdateUserInfo". Link failures go to
// the debug output under the tag "DeravAzadez", not to the log. Nothing undoes Init: the link
// lasts as long as the process (main removes the callback before the process ends). A link that
// the framework ends (closed, or the framework died) ends the program as "clientDisconnected"
// does (CSignalTransmit::signalClientDisconnected), with a Warn line.
class CIpcBridgePackage : public Keel::CNoncopyable {
public:
    CIpcBridgePackage() = default;

    // Once, on the GUI thread, after the delegate pool has started. Failures are reported as
    // said above and leave the program without a link (or without a subscription).
    void Init();

    // Sends the subscription of the subscribed types.
    void initWebSocket();

    // The IPC library's callback, on its delivery thread: hands each call as a CLPCTask to the
    // delegate pool and returns at once. Always true.
    static bool invokeCallBack(const ipcbridge::tag_LPCCallBackData& data, void* user);

    // Send through the link; false, with a debug line, when the link refuses. Any thread.
    static bool Notify(const ipcbridge::tag_LPCNotifyData& notify);
    static bool Reply(const ipcbridge::tag_LPCReplyData& reply);

private:
    std::vector<std::string> m_subscribeTypes;
};

// The tag of every debug line of the IPC package and the relay.
constexpr const char kDebugTag[] = "DeravAzadez";

}  // namespace Log
