#include "ipcbridge/IpcClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "ipcbridge/IpcSettings.h"
#include "ipcbridge/internal/Frame.h"
#include "ipcbridge/internal/LastError.h"
#include "ipcbridge/internal/Link.h"
#include "ipcbridge/internal/PendingCalls.h"
#include "ipcbridge/internal/SocketDir.h"
#include "keel/Log.h"

namespace ipcbridge {

using detail::CFrameReader;
using detail::CPendingCalls;
using detail::Fail;
using detail::FrameFields;
using detail::FrameKind;
using detail::Message;

namespace {

constexpr int kHandshakeWaitMs = 5000;
constexpr int kSendWaitMs = 10000;  // longest wait to hand a reply or notification to the server

// One connection to a server: shared by the delivery thread and every sending thread.
struct Session {
    Session(int fd, size_t maxFrameBytes, std::string server)
        : link(fd, maxFrameBytes), reader(fd, maxFrameBytes), serverName(std::move(server))
    {
    }

    detail::CLink link;
    CFrameReader reader;  // the handshake, then the delivery thread only
    CPendingCalls pending;
    const std::string serverName;
    int32_t linkId = 0;  // id1 of this end's calls, given by the server
    std::atomic<bool> closing{false};  // this end is disconnecting
    std::atomic<bool> ended{false};    // the delivery thread has finished
};

// The client whose delivery thread this is, null on every other thread. Set by the thread itself
// for as long as it runs, so it stays true while a Disconnect on another thread joins it.
thread_local const void* tDeliveryThreadOf = nullptr;

}  // namespace

struct CIpcClient::Impl {
    std::mutex controlMutex;  // one Init, Connect, Disconnect or Uninit at a time

    std::mutex stateMutex;  // guards the fields up to the callback's
    bool initialised = false;
    std::string identity;
    std::shared_ptr<Session> session;
    std::thread receiver;  // delivery thread of `session`; joined by Disconnect, Connect or Uninit

    std::recursive_mutex callbackMutex;  // held while the callback runs
    InvokeCallBack callback = nullptr;
    void* context = nullptr;
    LinkEndedCallBack endedCallback = nullptr;
    void* endedContext = nullptr;

    // Whether the caller is this client's delivery thread: such a caller must not take
    // controlMutex, which a Disconnect that joins this very thread may hold.
    bool OnDeliveryThread() const { return tDeliveryThreadOf == this; }

    // The live session, or null with the reason. A caller that waits for an answer cannot be the
    // delivery thread, which is the one to read that answer.
    std::shared_ptr<Session> Current(int& error, bool waitsForAnswer = false)
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!initialised) {
            error = kLpcNotInitialised;
            return nullptr;
        }
        if (waitsForAnswer && OnDeliveryThread()) {
            error = kLpcWrongThread;
            return nullptr;
        }
        if (session == nullptr || session->ended || session->link.Broken()) {
            error = kLpcNotConnected;
            return nullptr;
        }
        return session;
    }

    bool Send(const FrameFields& fields, int waitMs)
    {
        int error = kLpcOk;
        const std::shared_ptr<Session> s = Current(error);
        return s != nullptr ? detail::Succeeded(s->link.Send(fields, detail::DeadlineIn(waitMs)))
                            : Fail(error);
    }

    // Installs one of the callbacks: refused before Init; once set, no earlier one still runs.
    template <typename Function>
    bool SetCallBack(Function& slot, Function function, void*& contextSlot, void* functionContext)
    {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            if (!initialised) {
                return Fail(kLpcNotInitialised);
            }
        }
        std::lock_guard<std::recursive_mutex> lock(callbackMutex);
        slot = function;
        contextSlot = functionContext;
        return true;
    }

    void Deliver(Message& m)
    {
        const tag_LPCCallBackData call = detail::TakeCall(m);
        std::lock_guard<std::recursive_mutex> lock(callbackMutex);
        if (callback == nullptr) {
            LOG_WARN("An IPC call arrived with no callback installed; it is dropped.");
            return;
        }
        callback(call, context);
    }

    void Receive(Session& s)
    {
        tDeliveryThreadOf = this;
        Message m;
        for (;;) {
            const CFrameReader::Result result = s.reader.Read(m);
            if (result != CFrameReader::Result::Frame) {
                if (!s.closing) {
                    LOG_WARN("The IPC link to [%s] ended: %s.", s.serverName.c_str(), detail::ResultText(result));
                }
                break;
            }
            if (m.kind == FrameKind::Call) {
                Deliver(m);
            } else if (m.kind == FrameKind::Reply) {
                if (!s.pending.Complete(CPendingCalls::Key(m.id1, m.id2), m)) {
                    LOG_WARN("An IPC reply [%d-%d] came when no call was waiting for it.", m.id1, m.id2);
                }
            } else {
                LOG_WARN("The IPC link to [%s] ended: unexpected frame kind %d.", s.serverName.c_str(),
                         static_cast<int>(m.kind));
                break;
            }
        }
        s.link.Shutdown();
        s.pending.Close(kLpcLinkLost);
        s.ended = true;
        if (!s.closing) {
            std::lock_guard<std::recursive_mutex> lock(callbackMutex);
            if (endedCallback != nullptr) {
                endedCallback(endedContext);
            }
        }
        tDeliveryThreadOf = nullptr;
    }

    // Ends the link and joins the delivery thread; nothing when there is none. Caller holds
    // controlMutex and is not the delivery thread.
    void EndSession()
    {
        std::shared_ptr<Session> s;
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            s = std::move(session);
            session = nullptr;
            thread = std::move(receiver);
        }
        if (s == nullptr) {
            return;
        }
        s->closing = true;
        s->link.Shutdown();
        if (thread.joinable()) {
            thread.join();
        }
        LOG_INFO("Disconnected from the IPC server [%s].", s->serverName.c_str());
    }

    // DisconnectToServer, and with `release` Uninit.
    bool End(bool release)
    {
        if (OnDeliveryThread()) {
            return Fail(kLpcWrongThread);
        }
        std::lock_guard<std::mutex> control(controlMutex);
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            if (!initialised) {
                return Fail(kLpcNotInitialised);
            }
        }
        EndSession();
        if (release) {
            {
                std::lock_guard<std::recursive_mutex> lock(callbackMutex);
                callback = nullptr;
                context = nullptr;
                endedCallback = nullptr;
                endedContext = nullptr;
            }
            std::lock_guard<std::mutex> lock(stateMutex);
            initialised = false;
            identity.clear();
        }
        return true;
    }

    // Why a Connect cannot start now (kLpcOk when it can); `id`, when given, then receives the
    // identity.
    int ConnectRefusal(std::string* id)
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!initialised) {
            return kLpcNotInitialised;
        }
        if (session != nullptr && !session->ended && !session->link.Broken()) {
            return kLpcAlreadyConnected;
        }
        if (id != nullptr) {
            *id = identity;
        }
        return kLpcOk;
    }

    // Connects, presents the identity and waits for the server's answer.
    int Handshake(Session& s, const std::string& id)
    {
        FrameFields hello{FrameKind::Hello};
        hello.flag = detail::kProtocolVersion;
        hello.text1 = &id;
        int error = s.link.Send(hello, detail::DeadlineIn(kHandshakeWaitMs));
        if (error != kLpcOk) {
            return error == kLpcTimeout ? kLpcConnectFailed : error;
        }
        s.link.SetReceiveTimeout(kHandshakeWaitMs);
        Message answer;
        const CFrameReader::Result result = s.reader.Read(answer);
        s.link.SetReceiveTimeout(0);
        if (result != CFrameReader::Result::Frame) {
            LOG_ERROR("The IPC server [%s] gave no answer to the handshake: %s.", s.serverName.c_str(),
                      detail::ResultText(result));
            return kLpcConnectFailed;
        }
        if (answer.kind == FrameKind::Refused) {
            LOG_ERROR("The IPC server [%s] refused this client: %.200s.", s.serverName.c_str(), answer.text1.c_str());
            return kLpcRefused;
        }
        if (answer.kind != FrameKind::Welcome) {
            LOG_ERROR("The IPC server [%s] answered the handshake with frame kind %d.", s.serverName.c_str(),
                      static_cast<int>(answer.kind));
            return kLpcConnectFailed;
        }
        s.linkId = answer.id1;
        return kLpcOk;
    }
};

CIpcClient::CIpcClient() : impl_(new Impl) {}

CIpcClient::~CIpcClient()
{
    std::lock_guard<std::mutex> lock(impl_->controlMutex);
    impl_->EndSession();
}

CIpcClient& CIpcClient::Instance()
{
    static CIpcClient instance;
    return instance;
}

bool CIpcClient::Init(const std::string& identity, bool /*reserved*/)
{
    if (identity.empty() || identity.size() > kMaxIdentityBytes) {
        return Fail(kLpcInvalidParam);
    }
    if (impl_->OnDeliveryThread()) {  // the client is initialised while its delivery thread runs
        return Fail(kLpcAlreadyInitialised);
    }
    std::lock_guard<std::mutex> control(impl_->controlMutex);
    std::lock_guard<std::mutex> lock(impl_->stateMutex);
    if (impl_->initialised) {
        return Fail(kLpcAlreadyInitialised);
    }
    impl_->initialised = true;
    impl_->identity = identity;
    return true;
}

bool CIpcClient::ConnectToServer(const std::string& serverName)
{
    if (impl_->OnDeliveryThread()) {  // it cannot join itself, nor wait for a Disconnect joining it
        const int error = impl_->ConnectRefusal(nullptr);
        return Fail(error != kLpcOk ? error : kLpcWrongThread);
    }
    std::lock_guard<std::mutex> control(impl_->controlMutex);
    std::string id;
    const int refusal = impl_->ConnectRefusal(&id);
    if (refusal != kLpcOk) {
        return Fail(refusal);
    }
    impl_->EndSession();  // an ended link: join its thread

    const std::string dir = SocketDirectory();
    sockaddr_un address{};
    int error = detail::PrepareSocketDirectory(dir, false);
    if (error == kLpcOk) {
        error = detail::MakeSocketAddress(dir, serverName, address);
    }
    if (error != kLpcOk) {
        return Fail(error);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LOG_ERROR("Failed to create an IPC socket: %s.", std::strerror(errno));
        return Fail(kLpcConnectFailed);
    }
    auto s = std::make_shared<Session>(fd, MaxFrameBytes(), serverName);  // owns fd from here
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        LOG_ERROR("Failed to connect to the IPC server [%s]: %s.", serverName.c_str(), std::strerror(errno));
        return Fail(kLpcConnectFailed);
    }
    error = impl_->Handshake(*s, id);
    if (error != kLpcOk) {
        return Fail(error);
    }
    {
        std::lock_guard<std::mutex> lock(impl_->stateMutex);
        try {
            impl_->receiver = std::thread([impl = impl_.get(), s] { impl->Receive(*s); });
        } catch (const std::system_error& failure) {
            LOG_ERROR("Failed to start the delivery thread for [%s]: %s.", serverName.c_str(), failure.what());
            return Fail(kLpcConnectFailed);
        }
        impl_->session = s;
    }
    LOG_INFO("Connected to the IPC server [%s].", serverName.c_str());
    return true;
}

bool CIpcClient::SetInvokeCallBack(InvokeCallBack callback, void* context)
{
    return impl_->SetCallBack(impl_->callback, callback, impl_->context, context);
}

bool CIpcClient::SetLinkEndedCallBack(LinkEndedCallBack callback, void* context)
{
    return impl_->SetCallBack(impl_->endedCallback, callback, impl_->endedContext, context);
}

bool CIpcClient::Reply(const tag_LPCReplyData& reply)
{
    FrameFields fields{FrameKind::Reply};
    fields.id1 = reply.id1;
    fields.id2 = reply.id2;
    fields.text1 = &reply.text1;
    fields.headers = &reply.headers;
    fields.body = &reply.body;
    return impl_->Send(fields, kSendWaitMs);
}

bool CIpcClient::Notify(const tag_LPCNotifyData& notify)
{
    FrameFields fields{FrameKind::Notify};
    fields.text1 = &notify.text1;
    fields.headers = &notify.headers;
    fields.body = &notify.body;
    return impl_->Send(fields, kSendWaitMs);
}

bool CIpcClient::SendEx(tag_LPCResponseData& response, const tag_LPCRequestData& request, uint64_t& /*value*/,
                        int timeoutMs)
{
    if (timeoutMs <= 0) {
        return Fail(kLpcInvalidParam);
    }
    const detail::Deadline deadline = detail::DeadlineIn(timeoutMs);
    int error = kLpcOk;
    const std::shared_ptr<Session> s = impl_->Current(error, true);
    if (s == nullptr) {
        return Fail(error);
    }
    FrameFields fields{FrameKind::Call};
    fields.id1 = s->linkId;
    fields.id2 = s->pending.NextId();
    fields.needReply = true;
    fields.text1 = &request.text1;
    fields.headers = &request.headers;
    fields.body = &request.body;
    Message reply;
    error = s->pending.Exchange(s->link, fields, deadline, reply);
    if (error != kLpcOk) {
        return Fail(error);
    }
    response.text1 = std::move(reply.text1);
    response.headers = std::move(reply.headers);
    response.body = std::move(reply.body);
    return true;
}

bool CIpcClient::DisconnectToServer()
{
    return impl_->End(false);
}

bool CIpcClient::Uninit()
{
    return impl_->End(true);
}

}  // namespace ipcbridge
