#pragma once
// The visit and the visitor's own details that appointments, visitor records and the visitor
// terminals' records carry alike, each in its own spelling: the rows in the table's column names, the client's
// records and the terminals' in the protocol's. Each spelling lists them once, in one order
// (companions, identity number, plate, company, belongings, address, remark), as a tuple of
// references, so one assignment copies them all from one spelling to another. The identity type,
// which the terminals do not carry, goes alongside.

#include <tuple>

namespace visitorserver {

// AppointmentInfo, VisitorRecordInfo.
template <class Row>
auto storedDetails(Row& row)
{
    return std::tie(row.AccompanyingPersonnelNumber, row.IdentityCode, row.PlateCode, row.Company, row.Belongings,
                    row.Address, row.Remark);
}

// The client's protocol::Appointment, AppointmentResult, VisitorRecordResult.
template <class Record>
auto clientDetails(Record& record)
{
    return std::tie(record.accompanyingPersonnelNumber, record.identityCode, record.plateCode, record.company,
                    record.belongings, record.address, record.remark);
}

// A visitor terminal's protocol::VisitorEvent and Visitor (protocol::VisitorFields).
template <class Record>
auto terminalDetails(Record& record)
{
    return std::tie(record.entourageNum, record.idNum, record.plateNo, record.company, record.belongings,
                    record.address, record.remark);
}

// The visit itself, as appointments, visitor records and the client's records carry it alike:
// the visitor's name, gender and phone, the visit reason's id and whom the visitor comes to see
// (id and name). The reason's text and the receptionist's department, spelled differently in the
// client's records, go alongside. AppointmentInfo, VisitorRecordInfo:
template <class Row>
auto storedVisit(Row& row)
{
    return std::tie(row.Name, row.Gender, row.Phone, row.VisitReasonID, row.ReceptionistID, row.ReceptionistName);
}

// The client's protocol::Appointment, AppointmentResult, VisitorRecordResult.
template <class Record>
auto clientVisit(Record& record)
{
    return std::tie(record.visitorName, record.gender, record.phone, record.visitReasonID, record.receptionistID,
                    record.receptionistName);
}

// From a stored row to the client's reply record: the visit and the details, identity type
// included.
template <class Record, class Row>
void showVisitorDetails(Record& to, const Row& from)
{
    clientVisit(to) = storedVisit(from);
    clientDetails(to) = storedDetails(from);
    to.identityType = from.IdentityType;
}

// From a client's request element to the row that stores it: the visit and the details, identity
// type included.
template <class Row, class Record>
void storeVisitorDetails(Row& to, const Record& from)
{
    storedVisit(to) = clientVisit(from);
    storedDetails(to) = clientDetails(from);
    to.IdentityType = from.identityType;
}

}  // namespace visitorserver
