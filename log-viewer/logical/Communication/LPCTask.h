#pragma once

#include <string>

#include "CommonMethod/NetTask.h"
#include "ipcbridge/LPCData.h"

namespace Log {

// One call from the framework, run on a delegate-pool thread: a notification goes to the client
// notify centre (and "LogUpdateUserInfo" also to the search windows); a command
// ("getWndHandle", "showWnd", "clientDisconnected", "componentUninit", "switchUserUpdateFrame",
// "calendartype") is relayed to the GUI thread as a signal of CSignalTransmit, which answers it
// there. Touches no widget. Other calls end without effect.
class CLPCTask : public comm_method::CNetTask {
public:
    // Keeps its own copy of data; user is the package that installed the callback.
    CLPCTask(const std::string& url, const std::string& method, const ipcbridge::tag_LPCCallBackData& data,
             void* user);

    void Exec() override;

private:
    void relayCommand();

    std::string m_url;
    std::string m_method;
    ipcbridge::tag_LPCCallBackData m_data;
    [[maybe_unused]] void* m_user;
};

}  // namespace Log
