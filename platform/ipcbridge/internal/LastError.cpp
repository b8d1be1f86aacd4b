#include "ipcbridge/internal/LastError.h"

#include "ipcbridge/IpcBridge.h"

namespace ipcbridge {
namespace {
thread_local int tLastError = kLpcOk;
}  // namespace

int GetLPCLastError()
{
    return tLastError;
}

const char* LPCErrorText(int number)
{
    switch (number) {
    case kLpcOk: return "no error";
    case kLpcNotInitialised: return "not initialised";
    case kLpcAlreadyInitialised: return "already initialised";
    case kLpcInvalidParam: return "invalid parameter";
    case kLpcNotConnected: return "not connected, or the link has ended";
    case kLpcAlreadyConnected: return "already connected";
    case kLpcConnectFailed: return "connection failed";
    case kLpcRefused: return "refused by the server";
    case kLpcLinkLost: return "link lost while the call was under way";
    case kLpcFrameTooLarge: return "frame over the limit";
    case kLpcSocketDir: return "socket folder unusable or unsafe";
    case kLpcWrongThread: return "called on the library's own thread";
    case kLpcAddressInUse: return "server name already served";
    case kLpcNoSuchPeer: return "no accepted connection with that id";
    case kLpcTimeout: return "time-out or busy link";
    }
    return "unknown error";
}

namespace detail {

bool Fail(int error)
{
    tLastError = error;
    return false;
}

bool Succeeded(int error)
{
    return error == kLpcOk || Fail(error);
}

}  // namespace detail
}  // namespace ipcbridge
