#pragma once

#include <cstdint>
#include <string>

#include "ipcbridge/LPCData.h"
#include "ipcbridge/LPCError.h"

// The component's end of the local IPC link to the host framework: one process-wide client.
// Every operation is thread-safe; each returns false on failure and sets the calling thread's
// last error (GetLPCLastError). After Uninit every operation returns false with
// kLpcNotInitialised until the next Init.
namespace ipcbridge {

// Receives each incoming call on the library's delivery thread, one call at a time, in arrival
// order. The record lives only during the call. The result is not interpreted.
typedef bool (*InvokeCallBack)(const tag_LPCCallBackData& data, void* context);

// Told, on the delivery thread and once per link, that the link ended from the server's side
// (closed, gone or broken) rather than by DisconnectToServer or Uninit.
typedef void (*LinkEndedCallBack)(void* context);

// Readies the client under `identity`, "<component>_<identity token>" (see IdentityToken in
// IpcSettings.h). `reserved` is accepted as callers pass it and changes nothing here.
bool Init(const std::string& identity, bool reserved);

// Connects to the server `serverName` in the socket directory (IpcSettings.h) and presents the
// identity; true once the server has accepted it. A link that ended may be connected again, but
// not from the delivery thread (kLpcWrongThread), which would have to join itself.
bool ConnectToServer(const std::string& serverName);

// Installs the callback for later incoming calls; (nullptr, nullptr) removes it. When it returns,
// no earlier callback is running any more (unless called from inside the callback itself).
// Calls that arrive with no callback installed are dropped.
bool SetInvokeCallBack(InvokeCallBack callback, void* context);

// Installs the function told that the link ended from the server's side; (nullptr, nullptr)
// removes it, and so does Uninit. Like the invoke callback it runs on the delivery thread, so it
// must not disconnect or uninitialise the client itself.
bool SetLinkEndedCallBack(LinkEndedCallBack callback, void* context);

// Sends the reply to the call named by reply.id1 and reply.id2.
bool Reply(const tag_LPCReplyData& reply);

// Sends a one-way notification.
bool Notify(const tag_LPCNotifyData& notify);

// Sends `request` and waits at most `timeoutMs` (> 0; sending included) for its answer, which
// then fills `response`. Time-out or a link that stays busy: false with kLpcTimeout (1015).
// `value` is reserved: it is neither read nor written. Any number of threads may wait at once,
// but not the delivery thread (kLpcWrongThread): it is the one that reads the answers.
bool SendEx(tag_LPCResponseData& response, const tag_LPCRequestData& request, uint64_t& value, int timeoutMs);

// The error number of the calling thread's last failed call of this library, 0 before any.
int GetLPCLastError();

// Ends the link (waiting calls fail with kLpcLinkLost) and joins the delivery thread. True also
// when there was no link. Refused with kLpcWrongThread on the delivery thread.
bool DisconnectToServer();

// Disconnects and releases the client. Refused with kLpcWrongThread on the delivery thread.
bool Uninit();

}  // namespace ipcbridge
