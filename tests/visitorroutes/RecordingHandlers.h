#pragma once
// The route handlers that the route tests give the command manager: instead of working on the
// database, each operation writes what it was given into its reply text, and the test reads that
// back from the reply that reaches the framework.

#include <string>

namespace routetest {

struct HandlerCall {
    std::string name;  // the operation, e.g. "modifyAppointment"
    std::string body;  // the body it was given, "" when it takes none
    std::string guid;  // the path GUID it was given, "" when it takes none
};

// The reply text of a recorded call, and the call read back from such a text (a text that no
// recorded call wrote gives an empty name).
std::string recordCall(const HandlerCall& call);
HandlerCall readRecordedCall(const std::string& text);

}  // namespace routetest
