#include "Logic/BasicSettingLogic.h"

#include "Logic/Pending/PendingReply.h"

namespace visitorserver {

void CBasicSettingLogic::setBasicSetting(std::string& reply, const std::string&) { pending::answer(reply); }
void CBasicSettingLogic::getBasicSetting(std::string& reply) { pending::answer(reply); }

}  // namespace visitorserver
