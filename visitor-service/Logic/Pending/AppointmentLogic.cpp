#include "Logic/AppointmentLogic.h"

#include "Logic/Pending/PendingReply.h"

namespace visitorserver {

void CAppointmentLogic::addAppointment(std::string& reply, const std::string&) { pending::answer(reply); }
void CAppointmentLogic::queryAppointment(std::string& reply) { pending::answer(reply); }
void CAppointmentLogic::queryAppointmentByCondition(std::string& reply, const std::string&) { pending::answer(reply); }
void CAppointmentLogic::modifyAppointment(std::string& reply, const std::string&, const std::string&)
{
    pending::answer(reply);
}
void CAppointmentLogic::deleteAppointment(std::string& reply, const std::string&) { pending::answer(reply); }

}  // namespace visitorserver
