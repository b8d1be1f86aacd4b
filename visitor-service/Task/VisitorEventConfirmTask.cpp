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
        if (Keel::TimeUtil::ReadMoment(*text, moment)) {
            break;
        }
    }
    Keel::TimeUtil::LocalDay day;
    return Keel::TimeUtil::LocalDayOf(moment, day) ? Keel::TimeUtil::TimeT2LocalTimeStrISO(day.last) : std::string();
}

// Whether `visitTime` names a moment after the one `earlier` names (or `earlier` names none); an
// empty `visitTime` is never later.
bool laterVisitTime(const std::string& visitTime, const std::string& earlier)
{
    time_t moment = 0;
    time_t before = 0;
    if (!Keel::TimeUtil::ReadMoment(visitTime, moment)) {
        return false;
    }
    return !Keel::TimeUtil::ReadMoment(earlier, before) || moment > before;
}

// The event's times: a text that names no moment counts as absent (a Warn line with its excerpt),
// so that it is never stored nor sent to a controller as text, and the stored or booked time stays.
void dropTimesThatNameNoMoment(protocol::VisitorEvent& event)
{
    const struct {
        const char* member;
        std::string* text;
    } times[] = {
        {"visitTime", &event.visitTime},
        {"leaveTime", &event.leaveTime},
        {"appointmentVisitTime", &event.appointmentVisitTime},
        {"appointmentLeaveTime", &event.appointmentLeaveTime},
    };
    for (const auto& time : times) {
        time_t moment = 0;
        if (!time.text->empty() && !Keel::TimeUtil::ReadMoment(*time.text, moment)) {
            LOG_WARN("confirm visitor event %s[%s] names no time; it counts as absent", time.member,
                     protocol::logExcerpt(*time.text).c_str());
            time.text->clear();
        }
    }
}

// The times an event leaves absent keep those of the visit it updates.
void keepStoredTimes(VisitorRecordInfo& record, const VisitorRecordInfo& stored)
{
    for (std::string VisitorRecordInfo::*time : {&VisitorRecordInfo::VisitTime, &VisitorRecordInfo::LeaveTime,
                                                 &VisitorRecordInfo::AppointmentVisitTime,
                                                 &VisitorRecordInfo::AppointmentLeaveTime}) {
        if ((record.*time).empty()) {
            record.*time = stored.*time;
        }
    }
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

// An appointment visitor's record, updated inside the event's batch: a sign-off finds it by code
// and uuid together ("registered"), any other event by code as "notRegister". A registration also
// deletes the appointment's rows (`appointmentEnded`: a row was deleted). When there is no such
// record nothing changes (codes are reused, so the code alone names no visitor): the identifier
// stays empty. The times the event leaves absent keep the booked ones; a registration without a
// leave time gets the end of its visit day. False when a read or a write failed.
bool storeAppointmentVisitor(VisitorRecordInfo& record, const protocol::VisitorEvent& event, bool& appointmentEnded)
{
    const bool signOff = event.registerStatus == kSignOff;
    const bool readRan = signOff ? VisitorRecordSession::queryIdByAuthCodeAndUuid(
                                       record.VisitorRecordID, event.authCode, event.uuid, kRegisteredStatus)
                                 : event.authCode.empty() || visitorRecords().queryByAuthCodeAndStatus(
                                                                 record.VisitorRecordID, event.authCode, kNotRegister);
    if (!readRan) {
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
    VisitorRecordInfo booked;
    if (!VisitorRecordSession::queryById(booked, record.VisitorRecordID)) {
        readFailed(event);
        return false;
    }
    keepStoredTimes(record, booked);
    if (record.AppointmentLeaveTime.empty() && record.State == 1) {
        record.AppointmentLeaveTime = endOfVisitDay({&record.VisitTime, &record.AppointmentVisitTime});
    }
    if (!visitorRecords().modifyVisitorRecord(record)) {
        return false;
    }
    return record.State != 1 ||
           Keel::CSingleton<AppointmentManager>::Instance().deleteAppointmentByAuthCode(event.authCode,
                                                                                        appointmentEnded);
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
    UuidVisits ofUuid;
    for (const VisitorRecordInfo& visit : visits) {
        if (visit.RegisterType == kAppointment) {
            continue;
        }
        ofUuid.latest = &visit;
        if (!signedOff(visit.RegisterStatus)) {
            ofUuid.current = &visit;
        }
    }
    return ofUuid;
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

// A walk-in's or a companion's record, inside the event's batch: the visit found by the visitor's
// uuid (`stored`, empty id when there is none) or a new one. Its leave time: a walk-in's the end of
// the visit day of its "appointmentVisitTime", else of its "visitTime", else of its arrival; a
// companion's the event's (or stored), else its master's, else the end of its visit day (also
// without a master). False when a read or the write failed.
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
// on a sign-off, download on any other event that happens now at the terminal. False when the
// marks could not be written: the caller's batch is undone.
bool queuePermissions(const std::string& visitorRecordId, const protocol::VisitorEvent& event)
{
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    if (event.registerStatus == kSignOff) {
        LOG_INFO("CMD_DELETE  VisitorEvent, struInfo.strGuid[%s]", visitorRecordId.c_str());
        return downloads.addDownload(visitorRecordId, CMD_DELETE);
    }
    if (event.currentEvent) {
        LOG_INFO("CMD_ADD  VisitorEvent, struInfo.strGuid[%s]", visitorRecordId.c_str());
        return downloads.addDownload(visitorRecordId, CMD_ADD);
    }
    return true;
}

// One visitor event on its way through the steps of Exec.
struct EventWork {
    explicit EventWork(const protocol::AlarmContent& alarm) : content(alarm) {}

    const protocol::AlarmContent& content;
    protocol::VisitorEvent event;
    protocol::VisitorEventConfirm confirm;
    bool walkIn = false;        // "noAppointment" or "goTogether"
    VisitorRecordInfo record;   // what is stored
    VisitorRecordInfo stored;   // the walk-in or companion visit the event updates; none: a new record
    VisitorRecordInfo numbers;  // whose person and card numbers the record keeps
};

// Reads the terminal's event: its JSON, the bounds of its texts, and its times (one that names no
// moment counts as absent). False when the event ends here: no change, no answer.
bool readEvent(EventWork& work)
{
    const std::string& detail = work.content.detail;
    LOG_INFO("VisitorEventConfirmTask  Json, json[%s]", protocol::logExcerpt(detail).c_str());
    if (!protocol::TParseJSONStr(work.event, detail)) {
        LOG_ERROR("confirm visitor event json parse failed, json[%s]", protocol::logExcerpt(detail).c_str());
        return false;
    }
    // Texts beyond the bounds of the visitor routes would be stored and then break every list
    // that holds them.
    std::string refusal;
    if (!work.event.Check(refusal)) {
        LOG_ERROR("confirm visitor event refused, reason[%s]; nothing is changed and no answer sent",
                  refusal.c_str());
        return false;
    }
    dropTimesThatNameNoMoment(work.event);
    work.confirm.uuid = work.event.uuid;
    work.walkIn = work.event.registerType == kNoAppointment || work.event.registerType == kGoTogether;
    return true;
}

// What the event's kind settles before any record is read: an overdue status is answered as it
// stands; an event without a uuid or of an unknown register type gets no answer. True when the
// event ends here.
bool endsAtItsKind(EventWork& work)
{
    const protocol::VisitorEvent& event = work.event;
    // What the automatic check-out signed off stays as it is, whatever the register type.
    if (event.registerStatus == kOverdueAutoSignOff || event.registerStatus == kOverdueNotRegister) {
        LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", "");
        answer(work.content, work.confirm, kSuccess, false);
        return true;
    }
    // Every record this event may change is found by the visitor's uuid: without one it names
    // no visitor.
    if (event.uuid.empty()) {
        LOG_ERROR("confirm visitor event without a uuid, registerType[%s]; nothing is changed and no answer sent",
                  protocol::logExcerpt(event.registerType).c_str());
        return true;
    }
    // An event of a register type the service does not know gets no answer at all: a "success"
    // would tell the terminal that a visitor was admitted.
    if (event.registerType != kAppointment && !work.walkIn) {
        LOG_ERROR("confirm visitor event RegisterType error, [%s]", protocol::logExcerpt(event.registerType).c_str());
        return true;
    }
    return false;
}

// A registration with an appointment needs an appointment visitor of its code who has not come
// yet ("notRegister"). A record of the code that carries this uuid and has come is the same
// registration reported again, unless the event's visit time is later than that record's (an
// empty one never is): codes are reused, so a replay after the visitor left must not take the
// code's next visitor; a later visit time is a new visit. True when the event ends here (answered,
// or a read failed).
bool endsAsReplay(EventWork& work)
{
    const protocol::VisitorEvent& event = work.event;
    if (event.registerType != kAppointment || event.registerStatus != kRegisteredStatus) {
        return false;
    }
    LOG_INFO("struVisitorEvent.strAuthCode:[%s]", terminal::credentialForLog(event.authCode).c_str());
    if (event.authCode.empty()) {
        answer(work.content, work.confirm, kAppointmentNotExist, false);
        return true;
    }
    std::vector<VisitorRecordInfo> rows;
    if (!visitorRecords().queryByAuthCode(rows, event.authCode)) {
        readFailed(event);
        return true;
    }
    if (rows.empty()) {
        answer(work.content, work.confirm, kAppointmentNotExist, false);
        return true;
    }
    const bool replay = std::any_of(rows.begin(), rows.end(), [&](const VisitorRecordInfo& row) {
        return row.Uuid == event.uuid && row.RegisterStatus != kNotRegister &&
               !laterVisitTime(event.visitTime, row.VisitTime);
    });
    const bool waiting = std::any_of(rows.begin(), rows.end(),
                                     [](const VisitorRecordInfo& row) { return row.RegisterStatus == kNotRegister; });
    if (replay || !waiting) {
        answer(work.content, work.confirm, kAppointmentRegistered, false);
        return true;
    }
    return false;
}

// The walk-in or companion visit the event updates. One reported again (its visit not signed off)
// keeps the person and card numbers that were downloaded for it, so that a later removal takes
// away what is on the devices. After a sign-off the same visit reported again changes nothing; a
// later visit is a new record with the person's numbers, and the earlier visit stays. True when
// the event ends here (answered, or a read failed).
bool endsAtItsVisit(EventWork& work)
{
    if (!work.walkIn) {
        return false;
    }
    const protocol::VisitorEvent& event = work.event;
    std::vector<VisitorRecordInfo> rows;
    if (!VisitorRecordSession::queryByUuid(rows, event.uuid)) {
        readFailed(event);
        return true;
    }
    const UuidVisits visits = walkInVisitsOf(rows);
    if (visits.current != nullptr) {
        work.stored = *visits.current;
        work.numbers = work.stored;
    } else if (visits.latest != nullptr) {
        if (event.registerStatus == kSignOff || !laterVisitTime(event.visitTime, visits.latest->VisitTime)) {
            LOG_INFO("VisitorEvent of a visit already signed off, struInfo.strGuid[%s]; nothing is changed",
                     visits.latest->VisitorRecordID.c_str());
            answer(work.content, work.confirm, kSuccess, false);
            return true;
        }
        work.numbers = *visits.latest;
    }
    return false;
}

// The record's columns taken from the event. False when a read failed (logged).
bool startRecord(EventWork& work)
{
    const protocol::VisitorEvent& event = work.event;
    VisitorRecordInfo& record = work.record;
    record.Uuid = event.uuid;
    record.MasterVisitorUuid = event.masterVisitorUuid;
    record.Name = event.visitorName;
    record.State = stateOf(event.registerStatus);
    record.Gender = genderOf(event.sex);
    record.VisitReason = event.reason;
    if (!fillFromEvent(record, event, work.content)) {
        readFailed(event);
        return false;
    }
    keepStoredTimes(record, work.stored);
    return true;
}

// The visitor's card number: the one kept from its visit, else the event's, else (for an event
// that happens now and is no sign-off) the next free one; and the answer's QR code. False when a
// read failed (logged).
bool takeCardNumber(EventWork& work)
{
    const protocol::VisitorEvent& event = work.event;
    std::string& cardNo = work.record.CardNo;
    protocol::QRCodeInfo& qrCode = work.confirm.qrCodeInfo;
    cardNo = work.numbers.CardNo.empty() ? event.cardNo : work.numbers.CardNo;
    if (event.currentEvent && event.registerStatus != kSignOff) {
        if (cardNo.empty()) {
            if (!newCardNo(cardNo)) {
                readFailed(event);
                return false;
            }
            if (event.orCodeEnabled) {
                qrCode.cardNo = cardNo;
            }
        } else if (!event.cardNo.empty() || event.orCodeEnabled) {
            qrCode.cardNo = cardNo;
        }
    }
    qrCode.valid = kQrCodeValid;
    qrCode.times = kQrCodeTimes;
    return true;
}

// The visitor's person number: the one kept from its visit, else (for an appointment visitor or a
// sign-off) the one stored for its uuid, else the next free one. False when a read failed (logged).
bool takePersonNumber(EventWork& work)
{
    VisitorRecordInfo& record = work.record;
    record.EmployeeNo = work.numbers.EmployeeNo;
    const bool readRan =
        !record.EmployeeNo.empty() || (record.State != 2 && record.RegisterType != kAppointment) ||
        VisitorRecordSession::queryEmployeeNoByUuid(record.EmployeeNo, work.event.uuid);
    if (!readRan || (record.EmployeeNo.empty() && !newEmployeeNo(record.EmployeeNo))) {
        readFailed(work.event);
        return false;
    }
    return true;
}

// Stores the record in one batch (an appointment visitor's registration ends its appointment in
// it, and so do the marks of the visitor's permissions); once it has committed, frees the code of
// the appointment it ended. False when nothing was stored: the batch is undone, and the terminal gets no answer
// (a "success" admits the visitor).
bool store(EventWork& work)
{
    bool appointmentEnded = false;
    const bool kept = CDatabaseConn::runBatch([&] {
        if (!(work.walkIn ? storeWalkInVisitor(work.record, work.event, work.stored)
                          : storeAppointmentVisitor(work.record, work.event, appointmentEnded))) {
            return false;
        }
        return work.record.VisitorRecordID.empty() || queuePermissions(work.record.VisitorRecordID, work.event);
    });
    if (!kept) {
        LOG_ERROR("confirm visitor event not stored, struInfo.strGuid[%s]; no answer is sent",
                  work.record.VisitorRecordID.c_str());
        return false;
    }
    if (appointmentEnded) {
        Keel::CSingleton<AppointmentManager>::Instance().releaseAuthCode(work.event.authCode);
        protocol::AppointmentDeleteNotifyData deleted;
        deleted.authCode = work.event.authCode;
        TWebsocket(deleted);
    }
    return true;
}

}  // namespace

void VisitorEventConfirmTask::Exec()
{
    EventWork work(notify_->alarmContent);
    if (!readEvent(work) || endsAtItsKind(work) || endsAsReplay(work) || endsAtItsVisit(work)) {
        return;
    }
    if (!startRecord(work) || !takeCardNumber(work) || !takePersonNumber(work) || !store(work)) {
        return;
    }
    LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", work.record.VisitorRecordID.c_str());
    answer(work.content, work.confirm, kSuccess, true);
}

}  // namespace visitorserver
