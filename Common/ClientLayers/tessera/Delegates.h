#pragma once

namespace tessera {

// The IPC notification that carries an operation-log code to the framework:
// {"method": "operationLog", "data": {"code": <code>}}.
constexpr const char kOperationLogMethod[] = "operationLog";

// Writes the client's operation logs: each is one operation-log code, written as a line of the
// component's log and sent to the framework (kOperationLogMethod) over the component's IPC link,
// where the framework keeps it in the suite's operation log. Any thread.
class CLocalLogDelegate {
public:
    virtual ~CLocalLogDelegate() = default;

    // Always true; a code that does not reach the framework is noted in a Warn line.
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
