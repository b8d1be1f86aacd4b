#pragma once

#include <string>

#include "Communication/Cmd/RouteHandlers.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the appointment routes: add, list, page, modify and delete visit appointments. Every
// operation writes the whole reply text (a ReturnData envelope) into `reply` and returns nothing.
// A body that is not the route's record is answered 31-7 "Parse Json Failed." and changes nothing.
// A write is one batch: stored whole, or not at all and answered with the database-failure reply
// (0-5 "Save Test Failed."). Modify and delete act only on ids that have an appointment; others
// are answered 31-3 "Input Parameters Is Invalid.appointment not found" and change nothing.
// No state; any thread. One per process: Keel::CSingleton<CAppointmentLogic>::Instance().
class CAppointmentLogic : public Keel::CNoncopyable, public IAppointmentHandler {
public:
    // Body "addAppointment": stores each appointment with a new GUID and a free 4-digit
    // authorisation code, and its visitor record; data: one result per appointment.
    void addAppointment(std::string& reply, const std::string& body) override;
    // Every appointment.
    void queryAppointment(std::string& reply) override;
    // One page by the body's page size and number (bounded as the paged reads bound them, and
    // answered as read), with the number of all appointments as total.
    void queryAppointmentByCondition(std::string& reply, const std::string& body) override;
    // Updates the appointment `guid` (the body's "guid" is not used) and its visitor record, which
    // goes back to "notRegister" with its terminal data cleared; the code stays. No data.
    void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid) override;
    // Deletes the listed appointments and their visitor records and frees their codes, all or
    // none (an id without an appointment deletes nothing); no data.
    void deleteAppointment(std::string& reply, const std::string& body) override;

private:
    friend class Keel::CSingleton<CAppointmentLogic>;
    CAppointmentLogic() = default;
    ~CAppointmentLogic() = default;
};

}  // namespace visitorserver
