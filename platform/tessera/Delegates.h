#pragma once

namespace tessera {

// Writes the client's operation logs: each is one operation-log code, written as a line of the
// component's log. Any thread.
class CLocalLogDelegate {
public:
    virtual ~CLocalLogDelegate() = default;

    // Always true.
    virtual bool writeOtherLog(int code);
};

// Tells which functions the signed-in user may use. The host framework that this system runs
// under keeps no users and rights of its own, so every function is allowed. Any thread.
class CUserConfigDelegate {
public:
    virtual ~CUserConfigDelegate() = default;

    virtual bool hasFunctionPermission(int function) const;
};

}  // namespace tessera
