#include "Task/VisitorEventConfirmTask.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <ctime>
#include <string>
#include <vector>

#include "Communication/TerminalRequest.h"
#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/StringConvert.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/VisitorDetails.h"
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
const std::string kRegisteredStatus = "registered";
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

// The longest picture-store key taken from a terminal.
constexpr size_t kMaxPictureKey = 128;

int32_t stateOf(const std::string& registerStatus)
{
    if (registerStatus == kRegisteredStatus) {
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

// The record's access-point groups into `joined`: those of the event that exist, else the default
// group (none: empty). False when a read failed.
bool accessGroupsOf(std::string& joined, const protocol::VisitorEvent& event)
{
    std::vector<std::string> groups;
    for (const protocol::VisitorRight& right : event.visitorRightList) {
        VisitAccessGroupInfo group;
        if (!right.uuid.empty() && !VisitAccessGroupSession::queryByGuid(group, right.uuid)) {
            return false;
        }
        if (!group.AccessGroupGuid.empty() &&
            std::find(groups.begin(), groups.end(), group.AccessGroupGuid) == groups.end()) {
            groups.push_back(group.AccessGroupGuid);
        }
    }
    if (groups.empty()) {
        return VisitAccessGroupSession::queryDefaultGroupGuid(joined);
    }
    joinNumbers(joined, groups, ';');
    return true;
}

// The terminal's reference of the visitor's face picture, when it is a picture-store key (letters,
// digits, "-" and "_"); anything else, such as a path or an address, is no face at all.
std::string faceImageOf(const protocol::AlarmContent& content)
{
    if (content.imageGuidList.empty()) {
        return std::string();
    }
    const std::string& key = content.imageGuidList.front();
    const bool isKey = !key.empty() && key.size() <= kMaxPictureKey &&
                       std::all_of(key.begin(), key.end(), [](unsigned char c) {
                           return std::isalnum(c) != 0 || c == '-' || c == '_';
                       });
    if (!isKey) {
        LOG_WARN("The visitor's picture reference [%s] is no picture-store key; no face is stored.",
                 protocol::logExcerpt(key).c_str());
        return std::string();
    }
    return key;
}

// The end of a visit day: 23:59:59 local time of the local date of the moment that the first of
// `times` names (not the date written in its text: "2026-12-16T20:00:00Z" is 16 December at
// +08:00 but 17 December at +14:00), else of the service's own moment now (the arrival). Written
// by the formatter whose texts the check-out compares with, with the local zone offset.
std::string endOfVisitDay(std::initializer_list<const std::string*> times)
{
    time_t moment = Keel::WallClock::Now();
    for (const std::string* text : times) {
        time_t named = 0;
        if (Keel::TimeUtil::ReadMoment(*text, named)) {
            moment = named;
            break;
        }
    }
    struct tm day {};
    if (localtime_r(&moment, &day) == nullptr) {
        return std::string();
    }
    day.tm_hour = 23;
    day.tm_min = 59;
    day.tm_sec = 59;
    day.tm_isdst = -1;  // whatever the zone says for that evening
    const time_t end = mktime(&day);
    return end == static_cast<time_t>(-1) ? std::string() : Keel::TimeUtil::TimeT2LocalTimeStrISO(end);
}

// Whether two visit times name the same visit: both empty, or the same moment (a text that names
// no moment only as the same text).
bool sameVisitTime(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) {
        return a.empty() && b.empty();
    }
    time_t first = 0;
    time_t second = 0;
    if (Keel::TimeUtil::ReadMoment(a, first) && Keel::TimeUtil::ReadMoment(b, second)) {
        return first == second;
    }
    return a == b;
}

// Whether `visitTime` names a moment after the one `earlier` names (or `earlier` names none).
bool laterVisitTime(const std::string& visitTime, const std::string& earlier)
{
    time_t moment = 0;
    time_t before = 0;
    if (!Keel::TimeUtil::ReadMoment(visitTime, moment)) {
        return false;
    }
    return !Keel::TimeUtil::ReadMoment(earlier, before) || moment > before;
}

bool signedOff(const std::string& registerStatus)
{
    return registerStatus == kSignOff || registerStatus == kOverdueAutoSignOff;
}

// Logs a read of the event that failed: nothing is changed and the terminal gets no answer, so it
// reports the event again.
void readFailed(const protocol::VisitorEvent& event)
{
    LOG_ERROR("confirm visitor event could not read the visitor data, registerType[%s]; nothing is changed and no "
              "answer sent",
              protocol::logExcerpt(event.registerType).c_str());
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
// False when a read failed.
bool fillFromEvent(VisitorRecordInfo& record, const protocol::VisitorEvent& event,
                   const protocol::AlarmContent& content)
{
    record.AuthCode = event.authCode;
    record.Phone = event.phoneNo;
    record.VisitTime = event.visitTime;
    record.LeaveTime = event.leaveTime;
    record.ReceptionistName = event.receptionistName;
    record.ReceptionistDepartment = event.receptionistDepartment;
    if (!accessGroupsOf(record.AccessGroupGuid, event)) {
        return false;
    }
    record.RegisterType = event.registerType;
    record.RegisterStatus = event.registerStatus;
    storedDetails(record) = terminalDetails(event);
    record.ORCodeEnabled = event.orCodeEnabled ? 1 : 0;
    record.AppointmentVisitTime = event.appointmentVisitTime;
    record.AppointmentLeaveTime = event.appointmentLeaveTime;
    record.FaceImageUrl = faceImageOf(content);
    record.AuthType = authTypeOf(event, record.FaceImageUrl);
    record.UpdateTime = Keel::TimeUtil::TimeT2LocalTimeStrISO(Keel::WallClock::Now());
    return true;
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

// An appointment visitor's record, updated: a sign-off finds it by code and uuid together
// ("registered"), any other event by code as "notRegister". A registration also ends the
// appointment, in the same batch; its code is freed once that batch has committed, and only when
// it deleted the appointment's row. When there is no such record nothing changes (codes are
// reused, so the code alone names no visitor): the identifier stays empty. A registration's leave
// time is the event's, else the booked one, else the end of its visit day. False when a read or a
// write failed; the batch is then undone.
bool storeAppointmentVisitor(VisitorRecordInfo& record, const protocol::VisitorEvent& event)
{
    const bool signOff = event.registerStatus == kSignOff;
    const bool found = signOff ? VisitorRecordSession::queryIdByAuthCodeAndUuid(record.VisitorRecordID, event.authCode,
                                                                                 event.uuid, kRegisteredStatus)
                               : event.authCode.empty() ||
                                     visitorRecords().queryByAuthCodeAndStatus(record.VisitorRecordID, event.authCode,
                                                                               kNotRegister);
    if (!found) {
        readFailed(event);
        return false;
    }
    if (record.VisitorRecordID.empty()) {
        LOG_ERROR("confirm visitor event found no appointment visitor to update, registerStatus[%s]",
                  protocol::logExcerpt(event.registerStatus).c_str());
        return true;
    }
    if (signOff) {
        return visitorRecords().updateVisitorRecordStatus(record);
    }
    // An empty leave time of the event never erases the booked one.
    VisitorRecordInfo booked;
    if (!VisitorRecordSession::queryById(booked, record.VisitorRecordID)) {
        readFailed(event);
        return false;
    }
    if (record.AppointmentLeaveTime.empty()) {
        record.AppointmentLeaveTime = booked.AppointmentLeaveTime;
    }
    if (record.AppointmentLeaveTime.empty() && record.State == 1) {
        record.AppointmentLeaveTime =
            endOfVisitDay({&record.VisitTime, &record.AppointmentVisitTime, &booked.AppointmentVisitTime});
    }
    if (record.State != 1) {
        return visitorRecords().modifyVisitorRecord(record);
    }
    auto& appointments = Keel::CSingleton<AppointmentManager>::Instance();
    bool ended = false;
    if (!CDatabaseConn::runBatch([&] {
            return visitorRecords().modifyVisitorRecord(record) &&
                   appointments.deleteAppointmentByAuthCode(event.authCode, ended);
        })) {
        return false;
    }
    if (ended) {
        appointments.releaseAuthCode(event.authCode);
        protocol::AppointmentDeleteNotifyData deleted;
        deleted.authCode = event.authCode;
        TWebsocket(deleted);
    }
    return true;
}

// The last of the walk-in and companion visits of `visits` (those of one uuid, in stored order)
// that is not signed off (`current`), and the last of them whatever its status (`latest`); null
// when there is none.
struct UuidVisits {
    const VisitorRecordInfo* current = nullptr;
    const VisitorRecordInfo* latest = nullptr;
};

UuidVisits walkInVisitsOf(const std::vector<VisitorRecordInfo>& visits)
{
    UuidVisits found;
    for (const VisitorRecordInfo& visit : visits) {
        if (visit.RegisterType == kAppointment) {
            continue;
        }
        found.latest = &visit;
        if (!signedOff(visit.RegisterStatus)) {
            found.current = &visit;
        }
    }
    return found;
}

// A companion's leave time when its event brings none: its master visitor's stored one, else the
// end of its visit day. False when a read failed.
bool companionLeaveTime(VisitorRecordInfo& record)
{
    if (!record.AppointmentLeaveTime.empty()) {
        return true;
    }
    if (!record.MasterVisitorUuid.empty()) {
        std::vector<VisitorRecordInfo> masters;
        if (!VisitorRecordSession::queryByUuid(masters, record.MasterVisitorUuid)) {
            return false;
        }
        const UuidVisits master = walkInVisitsOf(masters);
        const VisitorRecordInfo* visit = master.current != nullptr ? master.current : master.latest;
        if (visit == nullptr && !masters.empty()) {
            visit = &masters.back();  // an appointment visitor as master
        }
        if (visit != nullptr) {
            record.AppointmentLeaveTime = visit->AppointmentLeaveTime;
        }
    }
    if (record.AppointmentLeaveTime.empty()) {
        record.AppointmentLeaveTime = endOfVisitDay({&record.VisitTime, &record.AppointmentVisitTime});
    }
    return true;
}

// A walk-in's or a companion's record, found by the visitor's uuid (`stored`, empty id when
// there is none) or new. Its leave time: a walk-in's the end of the visit day of its
// "appointmentVisitTime", else of its "visitTime", else of its arrival; a companion's the event's,
// else its master's, else the end of its visit day (also without a master). False when a read or
// the write failed.
bool storeWalkInVisitor(VisitorRecordInfo& record, const protocol::VisitorEvent& event, const VisitorRecordInfo& stored)
{
    record.VisitorRecordID = stored.VisitorRecordID;
    const bool isNew = record.VisitorRecordID.empty();
    if (isNew) {
        record.VisitorRecordID = Keel::GuidUtil::CreateGuid();
    }
    if (event.registerType == kNoAppointment) {
        record.AppointmentLeaveTime = endOfVisitDay({&record.AppointmentVisitTime, &record.VisitTime});
    } else {
        if (record.MasterVisitorUuid.empty()) {
            record.AppointmentLeaveTime.clear();
        }
        if (!companionLeaveTime(record)) {
            readFailed(event);
            return false;
        }
    }
    if (isNew) {
        return visitorRecords().addVisitorRecord(record);
    }
    if (event.registerStatus == kSignOff) {
        return visitorRecords().updateVisitorRecordStatus(record);
    }
    return visitorRecords().modifyVisitorRecord(record);
}

// Asks for the permissions of the stored record (its pairs marked in the caller's batch): removal
// on a sign-off, download on any other event that happens now at the terminal.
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

void VisitorEventConfirmTask::Exec()
{
    const protocol::AlarmContent& content = notify_->alarmContent;
    LOG_INFO("VisitorEventConfirmTask  Json, json[%s]", protocol::logExcerpt(content.detail).c_str());
    protocol::VisitorEvent event;
    if (!protocol::TParseJSONStr(event, content.detail)) {
        LOG_ERROR("confirm visitor event json parse failed, json[%s]", protocol::logExcerpt(content.detail).c_str());
        return;
    }
    // Texts beyond the bounds of the visitor routes would be stored and then break every list
    // that holds them.
    std::string refusal;
    if (!event.Check(refusal)) {
        LOG_ERROR("confirm visitor event refused, reason[%s]; nothing is changed and no answer sent",
                  refusal.c_str());
        return;
    }
    protocol::VisitorEventConfirm confirm;
    confirm.uuid = event.uuid;
    // What the automatic check-out signed off stays as it is, whatever the register type.
    if (event.registerStatus == kOverdueAutoSignOff || event.registerStatus == kOverdueNotRegister) {
        LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", "");
        answer(content, confirm, kSuccess, false);
        return;
    }
    // Every record this event may change is found by the visitor's uuid: without one it names
    // no visitor.
    if (event.uuid.empty()) {
        LOG_ERROR("confirm visitor event without a uuid, registerType[%s]; nothing is changed and no answer sent",
                  protocol::logExcerpt(event.registerType).c_str());
        return;
    }
    // An event of a register type the service does not know gets no answer at all: a "success"
    // would tell the terminal that a visitor was admitted.
    const bool walkIn = event.registerType == kNoAppointment || event.registerType == kGoTogether;
    if (event.registerType != kAppointment && !walkIn) {
        LOG_ERROR("confirm visitor event RegisterType error, [%s]", protocol::logExcerpt(event.registerType).c_str());
        return;
    }

    // A registration with an appointment needs an appointment visitor of its code who has not
    // come yet; the same registration reported again changes nothing.
    if (event.registerType == kAppointment && event.registerStatus == kRegisteredStatus) {
        LOG_INFO("struVisitorEvent.strAuthCode:[%s]", terminal::credentialForLog(event.authCode).c_str());
        if (event.authCode.empty()) {
            answer(content, confirm, kAppointmentNotExist, false);
            return;
        }
        std::vector<VisitorRecordInfo> rows;
        if (!visitorRecords().queryByAuthCode(rows, event.authCode)) {
            readFailed(event);
            return;
        }
        if (rows.empty()) {
            answer(content, confirm, kAppointmentNotExist, false);
            return;
        }
        // The same registration reported again: a record of the code that carries this uuid as
        // registered, or already signed off (or in another status) with the same visit time. Codes
        // are reused, so a replay after the visitor left must not take the code's next visitor.
        const bool replay = std::any_of(rows.begin(), rows.end(), [&](const VisitorRecordInfo& row) {
            return row.Uuid == event.uuid &&
                   (row.RegisterStatus == kRegisteredStatus ||
                    (row.RegisterStatus != kNotRegister && sameVisitTime(row.VisitTime, event.visitTime)));
        });
        const bool waiting = std::any_of(rows.begin(), rows.end(),
                                         [](const VisitorRecordInfo& row) { return row.RegisterStatus == kNotRegister; });
        if (replay || !waiting) {
            answer(content, confirm, kAppointmentRegistered, false);
            return;
        }
    }

    VisitorRecordInfo record;
    record.Uuid = event.uuid;
    record.MasterVisitorUuid = event.masterVisitorUuid;
    record.Name = event.visitorName;
    record.State = stateOf(event.registerStatus);

    // A walk-in or companion reported again (its visit not signed off) keeps the person and card
    // numbers that were downloaded for it, so that a later removal takes away what is on the
    // devices. After a sign-off the same visit reported again changes nothing; a later visit is a
    // new record with the person's numbers, and the earlier visit stays as it was.
    VisitorRecordInfo stored;   // the record this event updates; none: a new record
    VisitorRecordInfo numbers;  // whose person and card numbers it keeps
    if (walkIn) {
        std::vector<VisitorRecordInfo> visits;
        if (!VisitorRecordSession::queryByUuid(visits, event.uuid)) {
            readFailed(event);
            return;
        }
        const UuidVisits found = walkInVisitsOf(visits);
        if (found.current != nullptr) {
            stored = *found.current;
            numbers = stored;
        } else if (found.latest != nullptr) {
            if (event.registerStatus == kSignOff || !laterVisitTime(event.visitTime, found.latest->VisitTime)) {
                LOG_INFO("VisitorEvent of a visit already signed off, struInfo.strGuid[%s]; nothing is changed",
                         found.latest->VisitorRecordID.c_str());
                answer(content, confirm, kSuccess, false);
                return;
            }
            numbers = *found.latest;
        }
    }

    record.Gender = genderOf(event.sex);
    record.VisitReason = event.reason;
    record.CardNo = numbers.CardNo.empty() ? event.cardNo : numbers.CardNo;
    if (event.currentEvent && event.registerStatus != kSignOff) {
        if (record.CardNo.empty()) {
            if (!newCardNo(record.CardNo)) {
                readFailed(event);
                return;
            }
            if (event.orCodeEnabled) {
                confirm.qrCodeInfo.cardNo = record.CardNo;
            }
        } else if (!event.cardNo.empty() || event.orCodeEnabled) {
            confirm.qrCodeInfo.cardNo = record.CardNo;
        }
    }
    confirm.qrCodeInfo.valid = kQrCodeValid;
    confirm.qrCodeInfo.times = kQrCodeTimes;

    if (!fillFromEvent(record, event, content)) {
        readFailed(event);
        return;
    }
    record.EmployeeNo = numbers.EmployeeNo;
    if (record.EmployeeNo.empty() && (record.State == 2 || record.RegisterType == kAppointment) &&
        !VisitorRecordSession::queryEmployeeNoByUuid(record.EmployeeNo, event.uuid)) {
        readFailed(event);
        return;
    }
    if (record.EmployeeNo.empty() && !newEmployeeNo(record.EmployeeNo)) {
        readFailed(event);
        return;
    }

    // The record and the marks of its permissions are one batch.
    const bool kept = CDatabaseConn::runBatch([&] {
        if (!(walkIn ? storeWalkInVisitor(record, event, stored) : storeAppointmentVisitor(record, event))) {
            return false;
        }
        if (!record.VisitorRecordID.empty()) {
            queuePermissions(record.VisitorRecordID, event);
        }
        return true;
    });
    // A terminal told "success" admits the visitor: not for a record the database did not keep.
    if (!kept) {
        LOG_ERROR("confirm visitor event not stored, struInfo.strGuid[%s]; no answer is sent",
                  record.VisitorRecordID.c_str());
        return;
    }

    LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", record.VisitorRecordID.c_str());
    answer(content, confirm, kSuccess, true);
}

}  // namespace visitorserver
