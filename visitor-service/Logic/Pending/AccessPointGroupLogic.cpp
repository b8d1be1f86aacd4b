#include "Logic/AccessPointGroupLogic.h"

#include "Logic/Pending/PendingReply.h"

namespace visitorserver {

void CAccessPointGroupLogic::queryAccessPointGroup(std::string& reply) { pending::answer(reply); }
void CAccessPointGroupLogic::addAccessPointGroup(std::string& reply, const std::string&) { pending::answer(reply); }
void CAccessPointGroupLogic::modifyAccessPointGroup(std::string& reply, const std::string&, const std::string&)
{
    pending::answer(reply);
}
void CAccessPointGroupLogic::deleteAccessPointGroup(std::string& reply, const std::string&) { pending::answer(reply); }

}  // namespace visitorserver
