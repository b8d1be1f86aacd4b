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
