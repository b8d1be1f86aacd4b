#include "Logic/VisitorConfigTaskManager.h"

#include "Logic/Pending/PendingReply.h"

namespace visitorserver {

void VisitorConfigTaskManager::setRightConfig(std::string& reply) { pending::answer(reply); }

}  // namespace visitorserver
