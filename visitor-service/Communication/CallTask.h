#pragma once
// The tasks that carry each incoming call from the IPC library's delivery thread to a worker.
//
// invokeCallBack (Communication/LpcInterface.h) makes one task per call; the task owns its copy
// of the call for its whole life. Whoever posts a task gives up its ownership: the pool deletes it
// after Exec or OnTimeout, or unrun when it refuses or drops it. Task objects come from a memory
// pool of their class (comm_method::CPooledAllocation).

#include <string>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/NetTask.h"
#include "CommonMethod/PooledAllocation.h"
#include "ipcbridge/LPCData.h"

namespace visitorserver {

// The value of header `key` of `call` (keys compared exactly); "" when the call has none.
std::string headerOf(const ipcbridge::tag_LPCCallBackData& call, const std::string& key);

// An HTTP-style request (a call with a "url" header), run on the delegate pool
// (comm_method::CThreadPoolForNetTask). Named url + method, so on the pool's exclusive workers at
// most one request of a URL and method runs at a time; one that waited more than 60000 ms before
// a worker took it gets OnTimeout: no dispatch, no reply.
class CHttpTask : public comm_method::CNetTask, public comm_method::CPooledAllocation<CHttpTask> {
public:
    CHttpTask(const std::string& url, const std::string& method, const ipcbridge::tag_LPCCallBackData& call);
    ~CHttpTask() override = default;

    void OnTimeout() override {}
    // Hands the call to the command manager's route of url (which sends the reply, if any), then
    // logs the request.
    void Exec() override;

private:
    std::string url;
    ipcbridge::tag_LPCCallBackData call;
};

// An IPC method call, run on the steal pool (comm_method::CThreadPoolForInnerTask) with the default
// task settings: one queue and one thread for the class, so the calls run one at a time in arrival
// order. A queue holding more than 10000 of them drops the next through OnTimeout: no dispatch,
// no reply.
class CLpcTask : public comm_method::CInnerTask, public comm_method::CPooledAllocation<CLpcTask, true> {
public:
    explicit CLpcTask(const ipcbridge::tag_LPCCallBackData& call);
    ~CLpcTask() override = default;

    // Hands the call to the command manager's operation of its method; a call without a method
    // is logged and gets no reply.
    void Exec() override;
    void OnTimeout() override {}

    // The "method" of the call's request envelope {"method", "data"}; "" when the body does not
    // parse (logged with a masked excerpt of the body) or names none.
    std::string GetMethod() const;

private:
    ipcbridge::tag_LPCCallBackData call;
};

// A notification pushed by the framework (header "protocol" = "websocket"), run on the steal pool
// like CLpcTask but on a queue and thread of its own: notifications are parsed one at a time in
// arrival order and handed to the notify centre, which delivers them on the notify loop.
class CNotifyTask : public comm_method::CInnerTask, public comm_method::CPooledAllocation<CNotifyTask, true> {
public:
    explicit CNotifyTask(const ipcbridge::tag_LPCCallBackData& call);
    ~CNotifyTask() override = default;

    void Exec() override;
    void OnTimeout() override {}

private:
    ipcbridge::tag_LPCCallBackData call;
};

}  // namespace visitorserver
