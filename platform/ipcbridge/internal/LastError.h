#pragma once

namespace ipcbridge {
namespace detail {

// Sets the calling thread's last error and returns false, for `return Fail(kLpc...);`.
bool Fail(int error);

// Sets the calling thread's last error when `error` is not kLpcOk; true exactly when it is.
bool Succeeded(int error);

}  // namespace detail
}  // namespace ipcbridge
