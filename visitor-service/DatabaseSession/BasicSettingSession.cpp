#include "DatabaseSession/BasicSettingSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "JSONStruct/StringConvert.h"

namespace visitorserver {

namespace {

CDatabaseConn& database()
{
    return Keel::CSingleton<CDatabaseConn>::Instance();
}

std::string joined(const std::vector<int32_t>& values)
{
    std::string text;
    joinIntList(text, values, ',');
    return text;
}

}  // namespace

bool BasicSettingSession::save(const BasicSettingInfo& setting)
{
    return CDatabaseConn::runBatch([&] {
        return database().execute("DELETE FROM BasicSetting") &&
               database().execute(
                   "INSERT INTO BasicSetting (Name, Gender, Phone, VisitExpectTime, LeaveExpectTime, VisitReason, "
                   "Receptionist, Organization, AccessPointGroup, AccompanyingPersonnelNumber, IdentityType, "
                   "IdentityCode, PlateCode, Company, Belongs, Remark, Address, AppointmentDay) VALUES (?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {joined(setting.Name), joined(setting.Gender), joined(setting.Phone),
                    joined(setting.VisitExpectTime), joined(setting.LeaveExpectTime), joined(setting.VisitReason),
                    joined(setting.Receptionist), joined(setting.Organization), joined(setting.AccessPointGroup),
                    joined(setting.AccompanyingPersonnelNumber), joined(setting.IdentityType),
                    joined(setting.IdentityCode), joined(setting.PlateCode), joined(setting.Company),
                    joined(setting.Belongs), joined(setting.Remark), joined(setting.Address),
                    setting.AppointmentDay}) &&
               VisitReasonSession::replaceAll(setting.visitReasons);
    });
}

void BasicSettingSession::query(BasicSettingInfo& setting)
{
    RowKit::CSQLite3Recordset records;
    database().execute("SELECT* FROM BasicSetting", records);
    if (records.IsEOF()) {
        return;
    }
    // Positions 0 to 15 in the table's column order; Address by its name.
    std::vector<int32_t>* const byPosition[] = {
        &setting.Name, &setting.Gender, &setting.Phone, &setting.VisitExpectTime, &setting.LeaveExpectTime,
        &setting.VisitReason, &setting.Receptionist, &setting.Organization, &setting.AccessPointGroup,
        &setting.AccompanyingPersonnelNumber, &setting.IdentityType, &setting.IdentityCode, &setting.PlateCode,
        &setting.Company, &setting.Belongs, &setting.Remark,
    };
    int position = 0;
    for (std::vector<int32_t>* list : byPosition) {
        splitIntList(*list, records.GetString(position++), ',');
    }
    setting.AppointmentDay = records.GetInt(17);
    splitIntList(setting.Address, records.GetString("Address"), ',');
    VisitReasonSession::queryAll(setting.visitReasons);
}

bool VisitReasonSession::replaceAll(const std::vector<VisitReasonInfo>& reasons)
{
    return CDatabaseConn::runBatch([&] {
        if (!database().execute("DELETE FROM VisitReason")) {
            return false;
        }
        for (const VisitReasonInfo& reason : reasons) {
            if (!database().execute("INSERT OR REPLACE INTO VisitReason (VisitReasonID, Name) VALUES (?, ?)",
                                    {reason.VisitReasonID, reason.Name})) {
                return false;
            }
        }
        return true;
    });
}

void VisitReasonSession::queryAll(std::vector<VisitReasonInfo>& reasons)
{
    RowKit::CSQLite3Recordset records;
    database().execute("SELECT* FROM VisitReason", records);
    for (; !records.IsEOF(); records.Next()) {
        VisitReasonInfo reason;
        reason.VisitReasonID = records.GetString(0);
        reason.Name = records.GetString(1);
        reasons.push_back(reason);
    }
}

std::string VisitReasonSession::queryName(const std::string& visitReasonId)
{
    RowKit::CSQLite3Recordset records;
    database().execute("SELECT Name FROM VisitReason WHERE VisitReasonID = ?", {visitReasonId}, records);
    return records.IsEOF() ? std::string() : records.GetString("Name");
}

bool BasicSettingManager::setBasicSetting(const BasicSettingInfo& setting)
{
    return BasicSettingSession::save(setting);
}

void BasicSettingManager::getBasicSetting(BasicSettingInfo& setting)
{
    BasicSettingSession::query(setting);
}

}  // namespace visitorserver
