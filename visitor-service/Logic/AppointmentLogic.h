#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the appointment routes: add, list, page, modify and delete visit appointments. Every
// operation writes the whole reply text (a ReturnData envelope) into `reply` and returns nothing.
// A body that is not the route's record is answered 31-7 "Parse Json Failed." and changes nothing.
// A write is one batch: stored whole, or not at all and answered with the database-failure reply
// (0-5 "Save Test Failed."). Modify and delete act only on ids that have an appointment; others
// are answered 31-3 "Input Parameters Is Invalid.appointment not found" and change nothing.
// No state; any thread. One per process: Keel::CSingleton<CAppointmentLogic>::Instance().
class CAppointmentLogic : public Keel::CNoncopyable {
public:
    // Body "addAppointment": stores each appointment with a new GUID and a free 4-digit
    // authorisation code, and its visitor record; data: one result per appointment.
    virtual void addAppointment(std::string& reply, const std::string& body);
    // Every appointment.
    virtual void queryAppointment(std::string& reply);
    // One page by the body's page size and number (bounded as the paged reads bound them, and
    // answered as read), with the number of all appointments as total.
    virtual void queryAppointmentByCondition(std::string& reply, const std::string& body);
    // Updates the appointment `guid` (the body's "guid" is not used) and its visitor record, which
    // goes back to "notRegister" with its terminal data cleared; the code stays. No data.
    virtual void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid);
    // Deletes the listed appointments and their visitor records and frees their codes, all or
    // none (an id without an appointment deletes nothing); no data.
    virtual void deleteAppointment(std::string& reply, const std::string& body);

protected:
    // Made by Keel::CSingleton; a route test derives a recording handler from it, which is why
    // the operations are virtual (Communication/Cmd/RouteHandlers.h).
    friend class Keel::CSingleton<CAppointmentLogic>;
    CAppointmentLogic() = default;
    virtual ~CAppointmentLogic() = default;
};

}  // namespace visitorserver
