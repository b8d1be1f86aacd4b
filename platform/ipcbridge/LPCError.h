#pragma once

namespace ipcbridge {

// The error numbers that GetLPCLastError gives, kept per thread: each failed call of this
// library (client or server) sets the calling thread's number; a successful call leaves it.
enum LPCErrorNumber : int {
    kLpcOk = 0,
    kLpcNotInitialised = 1001,   // no Init, or after Uninit
    kLpcAlreadyInitialised = 1002,
    kLpcInvalidParam = 1003,     // empty or oversized identity, bad server name, time-out <= 0, ...
    kLpcNotConnected = 1004,     // no link, or the link has ended
    kLpcAlreadyConnected = 1005,
    kLpcConnectFailed = 1006,    // no server listens under that name, or the socket failed
    kLpcRefused = 1007,          // the server refused this peer (identity token, user, version)
    kLpcLinkLost = 1008,         // the link broke while the call was under way
    kLpcFrameTooLarge = 1009,    // the message exceeds the frame size limit
    kLpcSocketDir = 1010,        // the socket directory is not absolute, not ours, or open to others
    kLpcWrongThread = 1011,      // called on the library's own thread where it would wait for itself
    kLpcAddressInUse = 1012,     // another live server already serves that name
    kLpcNoSuchPeer = 1013,       // the server has no accepted connection with that id
    kLpcTimeout = 1015,          // no answer in time, or the link stayed busy: worth trying again
};

// What an error number means, in a few words for a log line or a message beside the number
// ("socket folder unusable or unsafe" for 1010); "unknown error" for a number not listed above.
const char* LPCErrorText(int number);

}  // namespace ipcbridge
