#include "Logic/BasicSettingLogic.h"

#include <memory>
#include <utility>
#include <vector>

#include "DatabaseSession/BasicSettingSession.h"
#include "JSONStruct/BasicSettingRecords.h"
#include "Logic/Handlers/RequestFrame.h"
#include "keel/GuidUtil.h"

namespace visitorserver {

namespace {

// The seventeen number lists of a settings record and of the stored settings, paired in the
// order of the record, so that set and get map them the same way.
template <class Record, class Setting>
auto pairedLists(Record& record, Setting& setting)
{
    return std::vector<std::pair<decltype(&record.gender), decltype(&setting.Gender)>>{
        {&record.visitorName, &setting.Name},
        {&record.gender, &setting.Gender},
        {&record.phone, &setting.Phone},
        {&record.visitExpectTime, &setting.VisitExpectTime},
        {&record.leaveExpectTime, &setting.LeaveExpectTime},
        {&record.visitReasonID, &setting.VisitReason},
        {&record.receptionistID, &setting.Receptionist},
        {&record.organization, &setting.Organization},
        {&record.accessPointGroup, &setting.AccessPointGroup},
        {&record.accompanyingPersonnelNumber, &setting.AccompanyingPersonnelNumber},
        {&record.identityType, &setting.IdentityType},
        {&record.identityCode, &setting.IdentityCode},
        {&record.plateCode, &setting.PlateCode},
        {&record.company, &setting.Company},
        {&record.belongings, &setting.Belongs},
        {&record.address, &setting.Address},
        {&record.remark, &setting.Remark},
    };
}

}  // namespace

void CBasicSettingLogic::setBasicSetting(std::string& reply, const std::string& body)
{
    protocol::BasicSetting request;
    if (!handler::readRequest(reply, request, body, {"visitReasonList"})) {
        return;
    }
    BasicSettingInfo setting;
    for (const auto& lists : pairedLists(request, setting)) {
        *lists.second = *lists.first;
    }
    setting.AppointmentDay = request.appointmentDay;
    for (const protocol::VisitReason& element : request.visitReasonList) {
        VisitReasonInfo reason;
        reason.VisitReasonID = element.visitReasonGuid.empty() ? Keel::GuidUtil::CreateGuid() : element.visitReasonGuid;
        reason.Name = element.reasonName;
        setting.visitReasons.push_back(reason);
    }
    if (!Keel::CSingleton<BasicSettingManager>::Instance().setBasicSetting(setting)) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    handler::answerSuccess(reply);
}

void CBasicSettingLogic::getBasicSetting(std::string& reply)
{
    BasicSettingInfo setting;
    if (!Keel::CSingleton<BasicSettingManager>::Instance().getBasicSetting(setting)) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    auto data = std::make_shared<protocol::QueryBasicSettingResult>();
    for (const auto& lists : pairedLists(*data, setting)) {
        *lists.first = *lists.second;
    }
    data->appointmentDay = setting.AppointmentDay;
    for (const VisitReasonInfo& reason : setting.visitReasons) {
        protocol::VisitReasonResult element;
        element.visitReasonGuid = reason.VisitReasonID;
        element.reasonName = reason.Name;
        data->visitReasonResultList.push_back(element);
    }
    handler::answerSuccess(reply, data);
}

}  // namespace visitorserver
