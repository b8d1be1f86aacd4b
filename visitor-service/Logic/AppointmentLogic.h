#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the appointment routes: add, list, page, modify and delete visit appointments. Every
// operation writes the whole reply text (a ReturnData envelope) into `reply` and returns nothing.
// A body that is not the route's record is answered 31-7 "Parse Json Failed." and changes nothing.
// Database failures are not reported (the reply is still 0-0).
// No state; any thread. One per process: Keel::CSingleton<CAppointmentLogic>::Instance().
class CAppointmentLogic : public Keel::CNoncopyable {
public:
    // Body "addAppointment": stores each appointment with a new GUID and a free 4-digit
    // authorisation code, and its visitor record; data: one result per appointment.
    void addAppointment(std::string& reply, const std::string& body);
    // Every appointment.
    void queryAppointment(std::string& reply);
    // One page by the body's page size and number, with the number of all appointments as total.
    void queryAppointmentByCondition(std::string& reply, const std::string& body);
    // Updates the appointment `guid` (the body's "guid" is not used) and its visitor record, which
    // goes back to "notRegister" with its terminal data cleared; the code stays. No data.
    void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid);
    // Deletes the listed appointments and their visitor records and frees their codes; no data.
    void deleteAppointment(std::string& reply, const std::string& body);

private:
    friend class Keel::CSingleton<CAppointmentLogic>;
    CAppointmentLogic() = default;
    ~CAppointmentLogic() = default;
};

}  // namespace visitorserver
