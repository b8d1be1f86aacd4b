#include "Logic/PermissionLogic.h"

#include "Logic/Pending/PendingReply.h"

namespace visitorserver {

void CPermissionLogic::downloadPermission(std::string& reply, const std::string&) { pending::answer(reply); }

}  // namespace visitorserver
