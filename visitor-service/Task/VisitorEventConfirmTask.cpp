#include "Task/VisitorEventConfirmTask.h"

#include <string>
#include <vector>

#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/StringConvert.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Task/TerminalRequest.h"
#include "keel/WallClock.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"
#include "keel/TimeUtil.h"

namespace visitorserver {

namespace {

// Register types and statuses of a visitor event.
const std::string kAppointment = "appointment";
const std::string kNoAppointment = "noAppointment";
const std::string kGoTogether = "goTogether";
const std::string kRegistered = "registered";
const std::string kNotRegister = "notRegister";
const std::string kSignOff = "signOff";
const std::string kOverdueAutoSignOff = "overdueAutoSignOff";
const std::string kOverdueNotRegister = "overdueNotRegister";

// Results of the confirmation.
constexpr const char kSuccess[] = "success";
constexpr const char kAppointmentNotExist[] = "appointmentNotExist";
constexpr const char kAppointmentRegistered[] = "appointmentRegistered";

// The QR code that every confirmation with a QR code grants (the terminal's units).
constexpr int32_t kQrCodeValid = 10080;
constexpr int32_t kQrCodeTimes = 4;

// A walk-in's leave time: the end of the visit day.
constexpr const char kEndOfVisitDay[] = "T23:59:59+08:00";

int32_t stateOf(const std::string& registerStatus)
{
    if (registerStatus == kRegistered) {
        return 1;
    }
    if (registerStatus == kSignOff) {
        return 2;
    }
    return 0;
}

int32_t genderOf(const std::string& sex)
{
    if (sex == "male") {
        return 1;
    }
    return sex == "female" ? 2 : 0;
}

// The record's access-point groups: the event's, else the default group (none: empty).
std::string accessGroupsOf(const protocol::VisitorEvent& event)
{
    if (event.visitorRightList.empty()) {
        return VisitAccessGroupSession::queryDefaultGroupGuid();
    }
    std::vector<std::string> groups;
    for (const protocol::VisitorRight& right : event.visitorRightList) {
        groups.push_back(right.uuid);
    }
    std::string joined;
    joinNumbers(joined, groups, ';');
    return joined;
}

// The credential kinds of the visitor: "1" card, "2" QR code, "3" face, joined with ",".
std::string authTypeOf(const protocol::VisitorEvent& event, const std::string& faceImageUrl)
{
    std::vector<std::string> kinds;
    if (!event.cardNo.empty()) {
        kinds.push_back("1");
    }
    if (event.orCodeEnabled) {
        kinds.push_back("2");
    }
    if (!faceImageUrl.empty()) {
        kinds.push_back("3");
    }
    std::string joined;
    joinNumbers(joined, kinds, ',');
    return joined;
}

// The columns taken from the event as they stand (all but the identifier, CardNo and EmployeeNo).
void fillFromEvent(VisitorRecordInfo& record, const protocol::VisitorEvent& event,
                   const protocol::AlarmContent& content)
{
    record.AuthCode = event.authCode;
    record.Phone = event.phoneNo;
    record.VisitTime = event.visitTime;
    record.LeaveTime = event.leaveTime;
    record.ReceptionistName = event.receptionistName;
    record.ReceptionistDepartment = event.receptionistDepartment;
    record.AccessGroupGuid = accessGroupsOf(event);
    record.RegisterType = event.registerType;
    record.RegisterStatus = event.registerStatus;
    record.AccompanyingPersonnelNumber = event.entourageNum;
    record.IdentityCode = event.idNum;
    record.PlateCode = event.plateNo;
    record.Company = event.company;
    record.Belongings = event.belongings;
    record.Address = event.address;
    record.Remark = event.remark;
    record.ORCodeEnabled = event.orCodeEnabled ? 1 : 0;
    record.AppointmentVisitTime = event.appointmentVisitTime;
    record.AppointmentLeaveTime = event.appointmentLeaveTime;
    record.FaceImageUrl = content.imageGuidList.empty() ? std::string() : content.imageGuidList.front();
    record.AuthType = authTypeOf(event, record.FaceImageUrl);
    record.UpdateTime = Keel::TimeUtil::TimeT2LocalTimeStrISO(Keel::WallClock::Now());
}

// Sends the confirmation with `result` to the terminal that reported the event; without a QR
// code the answer carries no "QRCodeInfo" member at all.
void answer(const protocol::AlarmContent& content, protocol::VisitorEventConfirm& confirm, const char* result,
            bool withQrCode)
{
    confirm.result = result;
    if (!withQrCode) {
        confirm.mode = protocol::SerializationIgnoreItemFeatures::IgnoreListed;
        confirm.items.push_back("QRCodeInfo");
    }
    std::string error;
    if (!terminal::send(terminal::kVisitorEventConfirm, confirm, content.deviceGuid, error)) {
        LOG_ERROR("confirm visitor event failed, device[%s], error[%s]", protocol::logExcerpt(content.deviceGuid).c_str(),
                  protocol::logExcerpt(error).c_str());
    }
}

VisitorRecordManager& visitorRecords()
{
    return Keel::CSingleton<VisitorRecordManager>::Instance();
}

// An appointment visitor's record: the first one of the code in the status the event moves it
// from, updated; a registration also ends the appointment.
void storeAppointmentVisitor(VisitorRecordInfo& record, const protocol::VisitorEvent& event)
{
    if (event.registerStatus == kSignOff) {
        record.VisitorRecordID = visitorRecords().queryByAuthCodeAndStatus(event.authCode, kRegistered);
        visitorRecords().updateVisitorRecordStatus(record);
    } else {
        record.VisitorRecordID = visitorRecords().queryByAuthCodeAndStatus(event.authCode, kNotRegister);
        visitorRecords().modifyVisitorRecord(record);
    }
    if (record.State == 1) {
        auto& appointments = Keel::CSingleton<AppointmentManager>::Instance();
        appointments.deleteAppointmentByAuthCode(event.authCode);
        appointments.releaseAuthCode(event.authCode);
        protocol::AppointmentDeleteNotifyData deleted;
        deleted.authCode = event.authCode;
        TWebsocket(deleted);
    }
}

// A walk-in's or a companion's record, found by the visitor's uuid or new.
void storeWalkInVisitor(VisitorRecordInfo& record, const protocol::VisitorEvent& event)
{
    record.VisitorRecordID = VisitorRecordSession::queryIdByUuid(event.uuid);
    const bool isNew = record.VisitorRecordID.empty();
    if (isNew) {
        record.VisitorRecordID = Keel::GuidUtil::CreateGuid();
    }
    if (event.registerType == kNoAppointment) {
        std::vector<std::string> pieces;
        splitString(pieces, record.AppointmentVisitTime, 'T');
        if (!pieces.empty()) {
            record.AppointmentLeaveTime = pieces.front() + kEndOfVisitDay;
        }
    } else if (record.MasterVisitorUuid.empty()) {
        record.AppointmentLeaveTime.clear();
    }
    if (isNew) {
        visitorRecords().addVisitorRecord(record);
    } else if (event.registerStatus == kSignOff) {
        visitorRecords().updateVisitorRecordStatus(record);
    } else {
        visitorRecords().modifyVisitorRecord(record);
    }
}

// Queues the permissions of the stored record: removal on a sign-off, download on any other
// event that happens now at the terminal.
void queuePermissions(const std::string& visitorRecordId, const protocol::VisitorEvent& event)
{
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    if (event.registerStatus == kSignOff) {
        LOG_INFO("CMD_DELETE  VisitorEvent, struInfo.strGuid[%s]", visitorRecordId.c_str());
        downloads.addDownload(visitorRecordId, CMD_DELETE);
    } else if (event.currentEvent) {
        LOG_INFO("CMD_ADD  VisitorEvent, struInfo.strGuid[%s]", visitorRecordId.c_str());
        downloads.addDownload(visitorRecordId, CMD_ADD);
    }
}

}  // namespace

VisitorEventConfirmTask::VisitorEventConfirmTask(const std::shared_ptr<protocol::AlarmMessageNotifyData>& notify)
    : notify_(notify)
{
}

void VisitorEventConfirmTask::Exec()
{
    const protocol::AlarmContent& content = notify_->alarmContent;
    LOG_INFO("VisitorEventConfirmTask  Json, json[%s]", protocol::logExcerpt(content.detail).c_str());
    protocol::VisitorEvent event;
    if (!protocol::TParseJSONStr(event, content.detail)) {
        LOG_ERROR("confirm visitor event json parse failed, json[%s]", protocol::logExcerpt(content.detail).c_str());
        return;
    }
    protocol::VisitorEventConfirm confirm;
    confirm.uuid = event.uuid;

    // A registration with an appointment needs an appointment visitor who has not come yet.
    if (event.registerType == kAppointment && event.registerStatus == kRegistered) {
        LOG_INFO("struVisitorEvent.strAuthCode:[%s]", terminal::credentialForLog(event.authCode).c_str());
        std::vector<VisitorRecordInfo> rows;
        visitorRecords().queryByAuthCode(rows, event.authCode);
        if (rows.empty()) {
            answer(content, confirm, kAppointmentNotExist, false);
            return;
        }
        bool waiting = false;
        for (const VisitorRecordInfo& row : rows) {
            waiting = waiting || row.RegisterStatus == kNotRegister;
        }
        if (!waiting) {
            answer(content, confirm, kAppointmentRegistered, false);
            return;
        }
    }

    VisitorRecordInfo record;
    record.Uuid = event.uuid;
    record.MasterVisitorUuid = event.masterVisitorUuid;
    record.Name = event.visitorName;
    record.State = stateOf(event.registerStatus);
    // What the automatic check-out signed off stays as it is.
    if (event.registerStatus == kOverdueAutoSignOff || event.registerStatus == kOverdueNotRegister) {
        LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", record.VisitorRecordID.c_str());
        answer(content, confirm, kSuccess, false);
        return;
    }

    record.Gender = genderOf(event.sex);
    record.VisitReason = event.reason;
    record.CardNo = event.cardNo;
    if (event.currentEvent && event.registerStatus != kSignOff) {
        if (event.cardNo.empty()) {
            record.CardNo = newCardNo();
            if (event.orCodeEnabled) {
                confirm.qrCodeInfo.cardNo = record.CardNo;
            }
        } else {
            confirm.qrCodeInfo.cardNo = event.cardNo;
        }
    }
    confirm.qrCodeInfo.valid = kQrCodeValid;
    confirm.qrCodeInfo.times = kQrCodeTimes;

    fillFromEvent(record, event, content);
    if (record.State == 2 || record.RegisterType == kAppointment) {
        record.EmployeeNo = VisitorRecordSession::queryEmployeeNoByUuid(event.uuid);
    }
    if (record.EmployeeNo.empty()) {
        record.EmployeeNo = newEmployeeNo();
    }

    if (event.registerType == kAppointment) {
        storeAppointmentVisitor(record, event);
    } else if (event.registerType == kNoAppointment || event.registerType == kGoTogether) {
        storeWalkInVisitor(record, event);
    } else {
        LOG_ERROR("confirm visitor event RegisterType error, [%s]", protocol::logExcerpt(event.registerType).c_str());
    }

    if (!record.VisitorRecordID.empty()) {
        queuePermissions(record.VisitorRecordID, event);
    }
    LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", record.VisitorRecordID.c_str());
    answer(content, confirm, kSuccess, true);
}

}  // namespace visitorserver
