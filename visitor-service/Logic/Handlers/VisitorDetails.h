#pragma once

// The visitor's own details that appointments and visitor records carry alike: the rows name them
// in the table's column spelling, the wire records in the protocol's.

namespace visitorserver {
namespace handler {

// From a stored row (AppointmentInfo, VisitorRecordInfo) to its reply record.
template <class Record, class Row>
void showVisitorDetails(Record& to, const Row& from)
{
    to.accompanyingPersonnelNumber = from.AccompanyingPersonnelNumber;
    to.identityType = from.IdentityType;
    to.identityCode = from.IdentityCode;
    to.plateCode = from.PlateCode;
    to.company = from.Company;
    to.belongings = from.Belongings;
    to.address = from.Address;
    to.remark = from.Remark;
}

// From a request's element to the row that stores it.
template <class Row, class Record>
void storeVisitorDetails(Row& to, const Record& from)
{
    to.AccompanyingPersonnelNumber = from.accompanyingPersonnelNumber;
    to.IdentityType = from.identityType;
    to.IdentityCode = from.identityCode;
    to.PlateCode = from.plateCode;
    to.Company = from.company;
    to.Belongings = from.belongings;
    to.Address = from.address;
    to.Remark = from.remark;
}

}  // namespace handler
}  // namespace visitorserver
