#include "ipcbridge/IpcServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "ipcbridge/IpcSettings.h"
#include "ipcbridge/internal/Frame.h"
#include "ipcbridge/internal/LastError.h"
#include "ipcbridge/internal/Link.h"
#include "ipcbridge/internal/PendingCalls.h"
#include "ipcbridge/internal/SocketDir.h"
#include "keel/Clock.h"
#include "keel/Log.h"

namespace ipcbridge {

using detail::CFrameReader;
using detail::CPendingCalls;
using detail::Fail;
using detail::FrameFields;
using detail::FrameKind;
using detail::Message;

namespace {

constexpr size_t kHandshakeMaxFrame = 4096;  // what a peer may send before it is accepted
constexpr int kAcceptBackOffMs = 100;         // pause after a peer could not be taken on
constexpr int64_t kAcceptWarningEveryMs = 60 * 1000;  // while taking peers on keeps failing

// Equal texts, compared in a time that does not depend on where they differ.
bool SameToken(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

// A peer's text fit for a log line: at most 64 characters, control characters as '?'.
std::string Printable(const std::string& text)
{
    std::string out = text.substr(0, 64);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return out;
}

struct Listener {
    std::string name;
    std::string path;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Removes the socket file only while it is still the one this server made.
void CloseListener(Listener& listener)
{
    struct stat info {};
    if (::lstat(listener.path.c_str(), &info) == 0 && info.st_dev == listener.dev && info.st_ino == listener.ino) {
        ::unlink(listener.path.c_str());
    }
    ::close(listener.fd);
    listener.fd = -1;
}

// Makes room for a new socket at `address`: a stale socket is removed; a live server, or a file
// that is not a socket, keeps the name taken.
int ClearAddress(const sockaddr_un& address)
{
    struct stat info {};
    if (::lstat(address.sun_path, &info) != 0) {
        return kLpcOk;
    }
    if (!S_ISSOCK(info.st_mode)) {
        LOG_ERROR("[%s] exists and is not a socket; the IPC server cannot use that name.", address.sun_path);
        return kLpcAddressInUse;
    }
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    const int connectError = errno;
    if (probe >= 0) {
        ::close(probe);
    }
    if (live) {
        LOG_ERROR("Another IPC server already listens on [%s].", address.sun_path);
        return kLpcAddressInUse;
    }
    if (connectError == ECONNREFUSED) {
        ::unlink(address.sun_path);
    }
    return kLpcOk;
}

int Listen(const std::string& dir, const std::string& name, Listener& out)
{
    sockaddr_un address{};
    int error = detail::MakeSocketAddress(dir, name, address);
    if (error == kLpcOk) {
        error = ClearAddress(address);
    }
    if (error != kLpcOk) {
        return error;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat info {};
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 || ::lstat(address.sun_path, &info) != 0) {
        const int cause = errno;
        LOG_ERROR("Failed to listen on [%s]: %s.", address.sun_path, std::strerror(cause));
        if (fd >= 0) {
            ::close(fd);
        }
        return cause == EADDRINUSE ? kLpcAddressInUse : kLpcConnectFailed;
    }
    out = Listener{name, address.sun_path, fd, info.st_dev, info.st_ino};
    return kLpcOk;
}

struct Connection {
    Connection(ConnectionId id, int fd, size_t maxFrameBytes, std::string serverName)
        : link(fd, maxFrameBytes), reader(fd, kHandshakeMaxFrame)
    {
        peer.id = id;
        peer.serverName = std::move(serverName);
    }

    detail::CLink link;
    CFrameReader reader;  // the connection's own thread only
    CPendingCalls pending;
    PeerInfo peer;  // guarded by the server's mutex
    std::thread thread;
    std::atomic<bool> closed{false};    // the link is over: no longer listed or found
    std::atomic<bool> finished{false};  // the thread is done: ready to join
};

}  // namespace

struct CIpcServer::Impl {
    std::mutex controlMutex;  // one Start or Stop at a time

    mutable std::mutex mutex;  // guards the fields below and every Connection::peer
    bool running = false;
    std::map<ConnectionId, std::shared_ptr<Connection>> connections;
    ConnectionId lastId = 0;

    // Set by Start, fixed while running.
    ServerOptions options;
    IServerHandler* handler = nullptr;
    std::vector<Listener> listeners;
    int wakeFd = -1;
    std::thread acceptor;
    std::atomic<bool> stopping{false};
    // The accepting thread's own: when it last logged that a peer could not be taken on.
    bool acceptWarned = false;
    int64_t acceptWarnedMs = 0;

    void Wake() const
    {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof(one));
    }

    // An accepted connection by id, or null with the reason.
    std::shared_ptr<Connection> Find(ConnectionId id, int& error) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) {
            error = kLpcNotInitialised;
            return nullptr;
        }
        const auto found = connections.find(id);
        if (found == connections.end() || !found->second->peer.accepted || found->second->closed) {
            error = kLpcNoSuchPeer;
            return nullptr;
        }
        return found->second;
    }

    bool OnConnectionThread() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& entry : connections) {
            if (entry.second->thread.get_id() == std::this_thread::get_id()) {
                return true;
            }
        }
        return false;
    }

    void Refuse(Connection& c, const PeerInfo& peer, const char* reason)
    {
        const std::string text = reason;
        FrameFields refused{FrameKind::Refused};
        refused.text1 = &text;
        c.link.Send(refused, detail::DeadlineIn(options.sendTimeoutMs));
        LOG_WARN("IPC peer [%s] (pid %d, user %u) on [%s] refused: %s.", Printable(peer.component).c_str(), peer.pid,
                 peer.uid, peer.serverName.c_str(), reason);
        handler->OnConnect(peer);
    }

    // Checks the peer's user and identity and answers the handshake. True: accepted.
    bool Handshake(Connection& c, PeerInfo& peer)
    {
        ucred cred{};
        socklen_t size = sizeof(cred);
        if (::getsockopt(c.link.fd(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) {
            LOG_WARN("IPC peer on [%s] refused: its credentials cannot be read.", peer.serverName.c_str());
            return false;
        }
        peer.pid = cred.pid;
        peer.uid = cred.uid;
        if (cred.uid != ::geteuid()) {
            Refuse(c, peer, "the peer runs as another user");
            return false;
        }
        c.link.SetReceiveTimeout(options.handshakeTimeoutMs);
        Message hello;
        const CFrameReader::Result result = c.reader.Read(hello);
        if (result != CFrameReader::Result::Frame || hello.kind != FrameKind::Hello) {
            LOG_WARN("IPC peer (pid %d) on [%s] sent no identity: %s.", peer.pid, peer.serverName.c_str(),
                     result == CFrameReader::Result::Frame ? "another frame came first" : detail::ResultText(result));
            return false;
        }
        const size_t underscore = hello.text1.rfind('_');
        const std::string token = underscore == std::string::npos ? "" : hello.text1.substr(underscore + 1);
        peer.component = underscore == std::string::npos ? hello.text1 : hello.text1.substr(0, underscore);
        if (hello.flag != detail::kProtocolVersion) {
            Refuse(c, peer, "unknown protocol version");
            return false;
        }
        const std::string expected = options.token.empty() ? IdentityToken(peer.component) : options.token;
        if (expected.empty() || !SameToken(token, expected)) {
            Refuse(c, peer, "the identity token does not match");
            return false;
        }
        c.link.SetReceiveTimeout(0);
        c.reader.SetMaxFrameBytes(options.maxFrameBytes);
        peer.accepted = true;
        // The peer is listed before it learns that it is accepted, and no call can reach it ahead
        // of the welcome. The welcome is the first frame on the socket, so it never waits for room.
        FrameFields welcome{FrameKind::Welcome};
        welcome.id1 = peer.id;
        std::lock_guard<std::mutex> lock(mutex);
        c.peer = peer;
        if (c.link.Send(welcome, detail::DeadlineIn(options.sendTimeoutMs)) != kLpcOk) {
            c.peer.accepted = false;
            return false;
        }
        return true;
    }

    // The receive loop of one connection; runs on its own thread.
    void Serve(Connection& c)
    {
        PeerInfo peer;
        {
            std::lock_guard<std::mutex> lock(mutex);
            peer = c.peer;
        }
        const bool accepted = Handshake(c, peer);
        if (accepted) {
            LOG_INFO("IPC peer [%s] (pid %d) connected to [%s] as connection %d.", Printable(peer.component).c_str(),
                     peer.pid, peer.serverName.c_str(), peer.id);
            handler->OnConnect(peer);
            peer.lost = Receive(c, peer);
            if (stopping) {
                peer.lost.clear();
            }
        }
        c.closed = true;
        c.link.Shutdown();
        c.pending.Close(kLpcLinkLost);
        if (accepted) {
            handler->OnDisconnect(peer);
        }
        c.finished = true;
        Wake();
    }

    // Why the link was lost at this end, or "" when the peer ended it.
    std::string Receive(Connection& c, const PeerInfo& peer)
    {
        Message m;
        for (;;) {
            const CFrameReader::Result result = c.reader.Read(m);
            if (result == CFrameReader::Result::Closed) {
                LOG_INFO("IPC connection %d of [%s] ended.", peer.id, Printable(peer.component).c_str());
                // Shut down at this end (Disconnect, or a write that failed): not the peer's end.
                return c.link.Broken() ? "closed at this end" : "";
            }
            if (result != CFrameReader::Result::Frame) {
                LOG_WARN("IPC connection %d of [%s] closed: %s.", peer.id, Printable(peer.component).c_str(),
                         detail::ResultText(result));
                return detail::ResultText(result);
            }
            if (m.kind == FrameKind::Call) {
                handler->OnCall(peer, detail::TakeCall(m));
            } else if (m.kind == FrameKind::Notify) {
                tag_LPCNotifyData notify;
                notify.text1 = std::move(m.text1);
                notify.headers = std::move(m.headers);
                notify.body = std::move(m.body);
                handler->OnNotify(peer, notify);
            } else if (m.kind == FrameKind::Reply) {
                const int32_t id1 = m.id1;
                const int32_t id2 = m.id2;
                if (!c.pending.Complete(CPendingCalls::Key(id1, id2), m)) {
                    tag_LPCReplyData reply;
                    reply.id1 = id1;
                    reply.id2 = id2;
                    reply.text1 = std::move(m.text1);
                    reply.headers = std::move(m.headers);
                    reply.body = std::move(m.body);
                    handler->OnReply(peer, reply);
                }
            } else {
                LOG_WARN("IPC connection %d of [%s] closed: unexpected frame kind %d.", peer.id,
                         Printable(peer.component).c_str(), static_cast<int>(m.kind));
                return "unexpected frame kind";
            }
        }
    }

    // Joins and forgets the connections whose threads have finished.
    void Reap()
    {
        std::vector<std::shared_ptr<Connection>> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if (it->second->finished) {
                    done.push_back(std::move(it->second));
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& c : done) {
            c->thread.join();
        }
    }

    // A peer could not be taken on for want of files, memory or threads: logged at the first
    // time and then at most once a minute while it goes on, and the next try waits a little so
    // that connections can end (a stop or an ended connection cuts the wait short).
    void AcceptFailed(const Listener& listener, const std::string& reason)
    {
        const int64_t now = Keel::Clock::NowMs();
        if (!acceptWarned || now - acceptWarnedMs >= kAcceptWarningEveryMs) {
            LOG_WARN("Failed to accept an IPC peer on [%s]: %s.", listener.name.c_str(), reason.c_str());
            acceptWarned = true;
            acceptWarnedMs = now;
        }
        pollfd p{wakeFd, POLLIN, 0};
        ::poll(&p, 1, kAcceptBackOffMs);
    }

    void Accept(const Listener& listener)
    {
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                AcceptFailed(listener, std::strerror(errno));
            }
            return;
        }
        std::string noThread;
        bool served = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto c = std::make_shared<Connection>(++lastId, fd, options.maxFrameBytes, listener.name);
            try {
                c->thread = std::thread([this, c] { Serve(*c); });
                connections.emplace(c->peer.id, std::move(c));
            } catch (const std::system_error& error) {
                served = false;  // the connection, and with it the socket, goes here
                noThread = error.what();
            }
        }
        if (!served) {
            AcceptFailed(listener, "no thread for the connection: " + noThread);
        }
    }

    void AcceptLoop()
    {
        std::vector<pollfd> fds;
        fds.push_back(pollfd{wakeFd, POLLIN, 0});
        for (const Listener& listener : listeners) {
            fds.push_back(pollfd{listener.fd, POLLIN, 0});
        }
        while (!stopping) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;  // EINTR
            }
            if ((fds[0].revents & POLLIN) != 0) {
                uint64_t count = 0;
                (void)!::read(wakeFd, &count, sizeof(count));
                Reap();
            }
            for (size_t i = 1; i < fds.size() && !stopping; ++i) {
                if ((fds[i].revents & POLLIN) != 0) {
                    Accept(listeners[i - 1]);
                }
            }
        }
    }

    bool Send(Connection& c, const FrameFields& fields)
    {
        return detail::Succeeded(c.link.Send(fields, detail::DeadlineIn(options.sendTimeoutMs)));
    }
};

CIpcServer::CIpcServer() : impl_(new Impl) {}

CIpcServer::~CIpcServer()
{
    Stop();
}

bool CIpcServer::Start(const ServerOptions& options, IServerHandler& handler)
{
    std::lock_guard<std::mutex> control(impl_->controlMutex);
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->running) {
            return Fail(kLpcAlreadyInitialised);
        }
    }
    if (options.serverNames.empty() || options.sendTimeoutMs <= 0 || options.handshakeTimeoutMs <= 0) {
        return Fail(kLpcInvalidParam);
    }
    ServerOptions resolved = options;
    if (resolved.socketDir.empty()) {
        resolved.socketDir = SocketDirectory();
    }
    if (resolved.maxFrameBytes == 0) {
        resolved.maxFrameBytes = MaxFrameBytes();
    }
    int error = detail::PrepareSocketDirectory(resolved.socketDir, true);
    std::vector<Listener> listeners;
    for (size_t i = 0; error == kLpcOk && i < resolved.serverNames.size(); ++i) {
        Listener listener;
        error = Listen(resolved.socketDir, resolved.serverNames[i], listener);
        if (error == kLpcOk) {
            listeners.push_back(listener);
        }
    }
    const int wakeFd = error == kLpcOk ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (error == kLpcOk && wakeFd < 0) {
        LOG_ERROR("Failed to create the IPC server's wake-up event: %s.", std::strerror(errno));
        error = kLpcConnectFailed;
    }
    if (error != kLpcOk) {
        for (Listener& listener : listeners) {
            CloseListener(listener);
        }
        return Fail(error);
    }
    impl_->options = resolved;
    impl_->handler = &handler;
    impl_->listeners = std::move(listeners);
    impl_->wakeFd = wakeFd;
    impl_->stopping = false;
    impl_->acceptWarned = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->running = true;
    }
    try {
        impl_->acceptor = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
    } catch (const std::system_error& failure) {
        LOG_ERROR("Failed to start the IPC server's accepting thread: %s.", failure.what());
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            impl_->running = false;
        }
        for (Listener& listener : impl_->listeners) {
            CloseListener(listener);
        }
        impl_->listeners.clear();
        ::close(impl_->wakeFd);
        impl_->wakeFd = -1;
        impl_->handler = nullptr;
        return Fail(kLpcConnectFailed);
    }
    for (const Listener& listener : impl_->listeners) {
        LOG_INFO("IPC server listening on [%s].", listener.path.c_str());
    }
    return true;
}

void CIpcServer::Stop()
{
    if (impl_->OnConnectionThread()) {
        LOG_ERROR("The IPC server cannot be stopped from one of its own handlers.");
        return;
    }
    std::lock_guard<std::mutex> control(impl_->controlMutex);
    std::map<ConnectionId, std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (!impl_->running) {
            return;
        }
    }
    impl_->stopping = true;
    impl_->Wake();
    impl_->acceptor.join();
    for (Listener& listener : impl_->listeners) {
        CloseListener(listener);
    }
    impl_->listeners.clear();
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->running = false;
        connections.swap(impl_->connections);
    }
    for (auto& entry : connections) {
        entry.second->link.Shutdown();
    }
    for (auto& entry : connections) {
        entry.second->thread.join();
    }
    ::close(impl_->wakeFd);
    impl_->wakeFd = -1;
    LOG_INFO("IPC server stopped.");
}

bool CIpcServer::Call(ConnectionId peer, tag_LPCCallBackData& call)
{
    int error = kLpcOk;
    const std::shared_ptr<Connection> c = impl_->Find(peer, error);
    if (c == nullptr) {
        return Fail(error);
    }
    call.id1 = peer;
    call.id2 = c->pending.NextId();
    FrameFields fields{FrameKind::Call, call.id1, call.id2, call.flag, call.needReply, &call.text1, &call.text2,
                       &call.headers, &call.body};
    return impl_->Send(*c, fields);
}

bool CIpcServer::Request(ConnectionId peer, tag_LPCCallBackData& call, tag_LPCReplyData& reply, int timeoutMs)
{
    if (timeoutMs <= 0) {
        return Fail(kLpcInvalidParam);
    }
    const detail::Deadline deadline = detail::DeadlineIn(timeoutMs);
    int error = kLpcOk;
    const std::shared_ptr<Connection> c = impl_->Find(peer, error);
    if (c == nullptr) {
        return Fail(error);
    }
    if (c->thread.get_id() == std::this_thread::get_id()) {
        return Fail(kLpcWrongThread);  // this thread is the one that would read the reply
    }
    call.id1 = peer;
    call.id2 = c->pending.NextId();
    call.needReply = true;
    FrameFields fields{FrameKind::Call, call.id1, call.id2, call.flag, true, &call.text1, &call.text2,
                       &call.headers, &call.body};
    Message answer;
    error = c->pending.Exchange(c->link, fields, deadline, answer);
    if (error != kLpcOk) {
        return Fail(error);
    }
    reply.id1 = call.id1;
    reply.id2 = call.id2;
    reply.text1 = std::move(answer.text1);
    reply.headers = std::move(answer.headers);
    reply.body = std::move(answer.body);
    return true;
}

bool CIpcServer::Reply(ConnectionId peer, const tag_LPCReplyData& reply)
{
    int error = kLpcOk;
    const std::shared_ptr<Connection> c = impl_->Find(peer, error);
    if (c == nullptr) {
        return Fail(error);
    }
    FrameFields fields{FrameKind::Reply};
    fields.id1 = reply.id1;
    fields.id2 = reply.id2;
    fields.text1 = &reply.text1;
    fields.headers = &reply.headers;
    fields.body = &reply.body;
    return impl_->Send(*c, fields);
}

bool CIpcServer::Disconnect(ConnectionId peer)
{
    int error = kLpcOk;
    const std::shared_ptr<Connection> c = impl_->Find(peer, error);
    if (c == nullptr) {
        return Fail(error);
    }
    c->link.Shutdown();
    return true;
}

std::vector<PeerInfo> CIpcServer::Peers() const
{
    std::vector<PeerInfo> peers;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const auto& entry : impl_->connections) {
        if (entry.second->peer.accepted && !entry.second->closed) {
            peers.push_back(entry.second->peer);
        }
    }
    return peers;
}

}  // namespace ipcbridge
