#include "DatabaseSession/BasicSettingSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"

namespace visitorserver {

namespace {

// The settings row in the order of the table; each number list is one text of the numbers
// joined with ",".
const RowColumnMap<BasicSettingInfo> kSettingColumns("BasicSetting", {
    {"Name", &BasicSettingInfo::Name},
    {"Gender", &BasicSettingInfo::Gender},
    {"Phone", &BasicSettingInfo::Phone},
    {"VisitExpectTime", &BasicSettingInfo::VisitExpectTime},
    {"LeaveExpectTime", &BasicSettingInfo::LeaveExpectTime},
    {"VisitReason", &BasicSettingInfo::VisitReason},
    {"Receptionist", &BasicSettingInfo::Receptionist},
    {"Organization", &BasicSettingInfo::Organization},
    {"AccessPointGroup", &BasicSettingInfo::AccessPointGroup},
    {"AccompanyingPersonnelNumber", &BasicSettingInfo::AccompanyingPersonnelNumber},
    {"IdentityType", &BasicSettingInfo::IdentityType},
    {"IdentityCode", &BasicSettingInfo::IdentityCode},
    {"PlateCode", &BasicSettingInfo::PlateCode},
    {"Company", &BasicSettingInfo::Company},
    {"Belongs", &BasicSettingInfo::Belongs},
    {"Remark", &BasicSettingInfo::Remark},
    {"Address", &BasicSettingInfo::Address},
    {"AppointmentDay", &BasicSettingInfo::AppointmentDay},
});

const RowColumnMap<VisitReasonInfo> kReasonColumns("VisitReason", {
    {"VisitReasonID", &VisitReasonInfo::VisitReasonID},
    {"Name", &VisitReasonInfo::Name},
});

}  // namespace

bool BasicSettingSession::save(const BasicSettingInfo& setting)
{
    return CDatabaseConn::runBatch([&] {
        return database().execute("DELETE FROM BasicSetting") && kSettingColumns.insert(database(), setting) &&
               VisitReasonSession::replaceAll(setting.visitReasons);
    });
}

bool BasicSettingSession::query(BasicSettingInfo& setting)
{
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT* FROM BasicSetting", records)) {
        return false;
    }
    if (records.IsEOF()) {
        return true;
    }
    kSettingColumns.read(records, setting);
    return VisitReasonSession::queryAll(setting.visitReasons);
}

bool VisitReasonSession::replaceAll(const std::vector<VisitReasonInfo>& reasons)
{
    return CDatabaseConn::runBatch([&] {
        if (!database().execute("DELETE FROM VisitReason")) {
            return false;
        }
        for (const VisitReasonInfo& reason : reasons) {
            if (!kReasonColumns.replace(database(), reason)) {
                return false;
            }
        }
        return true;
    });
}

bool VisitReasonSession::queryAll(std::vector<VisitReasonInfo>& reasons)
{
    return kReasonColumns.select(database(), "SELECT* FROM VisitReason", {}, reasons);
}

bool VisitReasonSession::queryName(std::string& name, const std::string& visitReasonId)
{
    name.clear();
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT Name FROM VisitReason WHERE VisitReasonID = ?", {visitReasonId}, records)) {
        return false;
    }
    if (!records.IsEOF()) {
        name = records.GetString("Name");
    }
    return true;
}

bool BasicSettingManager::setBasicSetting(const BasicSettingInfo& setting)
{
    return BasicSettingSession::save(setting);
}

bool BasicSettingManager::getBasicSetting(BasicSettingInfo& setting)
{
    return BasicSettingSession::query(setting);
}

}  // namespace visitorserver
