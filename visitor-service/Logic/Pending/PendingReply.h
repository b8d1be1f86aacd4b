#pragma once
// Stand-in bodies of the route handlers whose database and download work is not built yet: each
// answers as a route that does not accept the call, the error reply (31, 3) "param input error".
// They form the library visitorlogic_pending, which the program links until the real handlers
// replace them one by one.

#include <string>

#include "Communication/Cmd/LpcCmd.h"
#include "Communication/LpcInterface.h"

namespace visitorserver {
namespace pending {

inline void answer(std::string& reply)
{
    reply = makeReturnString(cmdcode::kRouteParamError, cmdcode::kParamInputError);
}

}  // namespace pending
}  // namespace visitorserver
