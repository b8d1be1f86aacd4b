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

// Whether an event with visit time `visitTime` is a late copy of an earlier walk-in or companion
// visit of its uuid (`visits`, the open one `open` or none): its visit time names a moment before
// the open visit's, or the moment of a visit other than the open one. An event without a readable
// visit time never is (it cannot be told from the open visit's own), nor is one with the open
// visit's moment.
bool copiesAnEarlierVisit(const std::string& visitTime, const std::vector<VisitorRecordInfo>& visits,
                          const VisitorRecordInfo* open)
{
    time_t at = 0;
    if (!Keel::TimeUtil::ReadMoment(visitTime, at)) {
        return false;
    }
    time_t openAt = 0;
    if (open != nullptr && Keel::TimeUtil::ReadMoment(open->VisitTime, openAt)) {
        if (at == openAt) {
            return false;
        }
        if (at < openAt) {
            return true;
        }
    }
    return std::any_of(visits.begin(), visits.end(), [&](const VisitorRecordInfo& visit) {
        time_t visitAt = 0;
        return &visit != open && visit.RegisterType != kAppointment &&
               Keel::TimeUtil::ReadMoment(visit.VisitTime, visitAt) && visitAt == at;
    });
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

// Asks for the removal of a signed-off visitor's permissions (its pairs marked in the caller's
// batch). False when the marks could not be written: the caller's batch is undone.
bool queueRemoval(const std::string& visitorRecordId)
{
    LOG_INFO("CMD_DELETE  VisitorEvent, struInfo.strGuid[%s]", visitorRecordId.c_str());
    return Keel::CSingleton<VisitorAccessDownloadManager>::Instance().addDownload(visitorRecordId, CMD_DELETE);
}

// Asks for the permissions of the stored record (its pairs marked in the caller's batch): removal
// on a sign-off, download on any other event that happens now at the terminal. False when the
// marks could not be written: the caller's batch is undone.
bool queuePermissions(const std::string& visitorRecordId, const protocol::VisitorEvent& event)
{
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    if (event.registerStatus == kSignOff) {
        return queueRemoval(visitorRecordId);
    }
    if (event.currentEvent) {
        LOG_INFO("CMD_ADD  VisitorEvent, struInfo.strGuid[%s]", visitorRecordId.c_str());
        return downloads.addDownload(visitorRecordId, CMD_ADD);
    }
    return true;
}

// What the terminal is told once the event's batch has committed: the result, and whether the
// answer carries a QR code. No result: no answer.
struct Reply {
    const char* result = nullptr;
    bool withQrCode = false;
};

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
    std::string appointmentVisitor;  // the id of the appointment visitor record the event updates
    Reply reply;                     // sent once the batch has committed
    bool recordStored = false;       // the event's record is stored (the Info line after the batch)
    bool appointmentEnded = false;   // the batch deleted the code's appointment: the code is freed after it
    bool failed = false;             // the batch is undone and the terminal gets no answer
    bool failureLogged = false;      // a failed read has said so; a failed write is said after the batch
};

void settle(EventWork& work, const char* result, bool withQrCode)
{
    work.reply = Reply{result, withQrCode};
}

// A read of the event failed: logged, the batch is undone and the terminal gets no answer (it
// reports the event again).
void failRead(EventWork& work)
{
    LOG_ERROR("confirm visitor event could not read the visitor data, registerType[%s]; nothing is changed and no "
              "answer sent",
              protocol::logExcerpt(work.event.registerType).c_str());
    work.failed = true;
    work.failureLogged = true;
}

// A write of the event failed: the batch is undone, and Exec says so once it is.
void failWrite(EventWork& work)
{
    work.failed = true;
}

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

// The record's columns taken from the event. False when a read failed (logged, failure marked).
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
        failRead(work);
        return false;
    }
    keepStoredTimes(record, work.stored);
    return true;
}

// A registration whose visitor's sign-off came first and was kept on the waiting record `booked`:
// the record takes the registration, signed off at the kept moment, and the appointment ends (its
// code is freed after the batch); the removal is asked for, as a sign-off's is, so that the record
// shows where it is held (nowhere). A read or a write that fails marks the failure.
void storeVisitAlreadyOver(EventWork& work, const VisitorRecordInfo& booked, const KeptSignOff& kept)
{
    if (!startRecord(work)) {
        return;
    }
    VisitorRecordInfo& record = work.record;
    keepStoredTimes(record, booked);
    record.VisitorRecordID = booked.VisitorRecordID;
    record.EmployeeNo = booked.EmployeeNo;
    record.CardNo = booked.CardNo;
    record.State = stateOf(kSignOff);
    record.RegisterStatus = kSignOff;
    record.LeaveTime = kept.time;
    if (!visitorRecords().modifyVisitorRecord(record) || !visitorRecords().updateVisitorRecordStatus(record) ||
        !Keel::CSingleton<AppointmentManager>::Instance().deleteAppointmentByAuthCode(work.event.authCode,
                                                                                     work.appointmentEnded) ||
        !queueRemoval(record.VisitorRecordID)) {
        failWrite(work);
        return;
    }
    LOG_INFO("VisitorEvent of a visitor who signed off before the registration came, struInfo.strGuid[%s]; it is "
             "stored signed off",
             record.VisitorRecordID.c_str());
}

// A late copy of an earlier visit's event: nothing is changed, and the answer is a replay's.
// `visitorRecordId` names the visit the Info line shows (the one left as it is).
void settleAsCopyOfAnEarlierVisit(EventWork& work, const std::string& visitorRecordId)
{
    LOG_INFO("VisitorEvent of an earlier visit, struInfo.strGuid[%s]; nothing is changed", visitorRecordId.c_str());
    settle(work, kSuccess, false);
}

// How long before the moment a booking was made a terminal may still say its visit began: the
// terminal's clock is not the service's.
constexpr time_t kBookingClockSlackSeconds = 10 * 60;

// Whether a visit at `visitTime` is from before the booking made at `madeTime`: it lies on a local
// day before the one the booking was made on, or more than kBookingClockSlackSeconds before that
// moment. Never when either names no moment (an event without a visit time, a booking stored
// before its making moment was kept).
bool visitBeforeBooking(const std::string& visitTime, const std::string& madeTime)
{
    time_t visit = 0;
    time_t made = 0;
    if (!Keel::TimeUtil::ReadMoment(visitTime, visit) || !Keel::TimeUtil::ReadMoment(madeTime, made)) {
        return false;
    }
    Keel::TimeUtil::LocalDay visitDay;
    Keel::TimeUtil::LocalDay madeDay;
    return made - visit > kBookingClockSlackSeconds ||
           (Keel::TimeUtil::LocalDayOf(visit, visitDay) && Keel::TimeUtil::LocalDayOf(made, madeDay) &&
            visitDay.first < madeDay.first);
}

// Whether the waiting booking `bookingId` can be the event's (`its`): not when the event's visit
// time is from before the booking was made (visitBeforeBooking). Codes come back, so such an event
// is of an earlier holder of the code, and the booking is left to its own visitor. An event
// without a visit time can be any booking's (nothing is read). False when the read failed (logged,
// failure marked).
bool readWhetherBookingIsItsOwn(bool& its, EventWork& work, const std::string& bookingId)
{
    its = true;
    if (work.event.visitTime.empty()) {
        return true;
    }
    std::string madeTime;
    if (!VisitorRecordSession::queryBookingMadeTime(madeTime, bookingId)) {
        failRead(work);
        return false;
    }
    its = !visitBeforeBooking(work.event.visitTime, madeTime);
    if (!its) {
        LOG_INFO("VisitorEvent of a visit before the booking of its code was made, struInfo.strGuid[%s]; the "
                 "booking is not changed",
                 bookingId.c_str());
    }
    return true;
}

// A registration with an appointment needs an appointment visitor of its code who has not come
// yet ("notRegister"). A record of the code that carries this uuid and has come is the same
// registration reported again, unless the event's visit time is later than that record's (an
// empty one never is): codes are reused, so a replay after the visitor left must not take the
// code's next visitor; a later visit time is a new visit. A replay that happens now of a visit a
// terminal passed on before (stored without a card number) gives the visit its numbers and asks
// for its access. A registration from before the waiting booking was made is not that booking's:
// answered as when no visitor of the code waits. A registration whose visitor's sign-off was kept
// on the waiting record, and whose visit time is not later than that sign-off, is the same visit,
// over already. True when the event ends here (its answer settled, or a failure marked).
bool endsAsReplay(EventWork& work)
{
    const protocol::VisitorEvent& event = work.event;
    if (event.registerType != kAppointment || event.registerStatus != kRegisteredStatus) {
        return false;
    }
    LOG_INFO("struVisitorEvent.strAuthCode:[%s]", terminal::credentialForLog(event.authCode).c_str());
    if (event.authCode.empty()) {
        settle(work, kAppointmentNotExist, false);
        return true;
    }
    std::vector<VisitorRecordInfo> rows;
    if (!visitorRecords().queryByAuthCode(rows, event.authCode)) {
        failRead(work);
        return true;
    }
    if (rows.empty()) {
        settle(work, kAppointmentNotExist, false);
        return true;
    }
    const auto replayed = std::find_if(rows.begin(), rows.end(), [&](const VisitorRecordInfo& row) {
        return row.Uuid == event.uuid && row.RegisterStatus != kNotRegister &&
               !laterVisitTime(event.visitTime, row.VisitTime);
    });
    if (replayed != rows.end()) {
        settle(work, kAppointmentRegistered, false);
        bool numbered = false;
        if (event.currentEvent && (!numberRegisteredVisit(replayed->VisitorRecordID, event.cardNo, numbered) ||
                                   (numbered && !queuePermissions(replayed->VisitorRecordID, event)))) {
            failWrite(work);
        }
        return true;
    }
    const auto waiting = std::find_if(rows.begin(), rows.end(),
                                      [](const VisitorRecordInfo& row) { return row.RegisterStatus == kNotRegister; });
    if (waiting == rows.end()) {
        settle(work, kAppointmentRegistered, false);
        return true;
    }
    if (waiting->VisitorRecordID.empty()) {
        return false;  // no sign-off nor making moment is kept on a record without an id
    }
    bool itsOwn = true;
    if (!readWhetherBookingIsItsOwn(itsOwn, work, waiting->VisitorRecordID)) {
        return true;
    }
    if (!itsOwn) {
        settle(work, kAppointmentRegistered, false);
        return true;
    }
    KeptSignOff kept;
    if (!VisitorRecordSession::queryKeptSignOff(kept, waiting->VisitorRecordID)) {
        failRead(work);
        return true;
    }
    if (kept.uuid != event.uuid || laterVisitTime(event.visitTime, kept.time)) {
        return false;
    }
    settle(work, kAppointmentRegistered, false);
    storeVisitAlreadyOver(work, *waiting, kept);
    return true;
}

// The walk-in or companion visit the event updates. A late copy of an earlier visit's event
// changes nothing. One reported again (its visit not signed off) keeps the person and card numbers
// that were downloaded for it, so that a later removal takes away what is on the devices. After a
// sign-off the same visit reported again changes nothing; a later visit is a new record with the
// person's numbers (a sign-off of it too, stored signed off, so that its registration coming after
// it changes nothing), and the earlier visit stays. True when the event ends here (its answer
// settled, or a failure marked).
bool endsAtItsVisit(EventWork& work)
{
    if (!work.walkIn) {
        return false;
    }
    const protocol::VisitorEvent& event = work.event;
    std::vector<VisitorRecordInfo> rows;
    if (!VisitorRecordSession::queryByUuid(rows, event.uuid)) {
        failRead(work);
        return true;
    }
    const UuidVisits visits = walkInVisitsOf(rows);
    if (copiesAnEarlierVisit(event.visitTime, rows, visits.current)) {
        settleAsCopyOfAnEarlierVisit(work, (visits.current != nullptr ? visits.current : visits.latest)->VisitorRecordID);
        return true;
    }
    if (visits.current != nullptr) {
        work.stored = *visits.current;
        work.numbers = work.stored;
    } else if (visits.latest != nullptr) {
        if (!laterVisitTime(event.visitTime, visits.latest->VisitTime)) {
            LOG_INFO("VisitorEvent of a visit already signed off, struInfo.strGuid[%s]; nothing is changed",
                     visits.latest->VisitorRecordID.c_str());
            settle(work, kSuccess, false);
            return true;
        }
        work.numbers = *visits.latest;
    }
    return false;
}

// The moment of an appointment visitor's sign-off as the terminal wrote it: the event's leave
// time, else its visit time, else the service's own moment now.
std::string signOffMoment(const protocol::VisitorEvent& event)
{
    if (!event.leaveTime.empty()) {
        return event.leaveTime;
    }
    return event.visitTime.empty() ? Keel::TimeUtil::TimeT2LocalTimeStrISO(Keel::WallClock::Now()) : event.visitTime;
}

// An appointment visitor's sign-off with no registered visitor of its code and uuid (`rows`: the
// code's records). A copy of a sign-off stored already (a signed-off visitor of the code and uuid
// whose visit time is not before the event's: a former holder's, or its own sent again) changes
// nothing, so it never touches a new booking of the reused code. One whose registration has not
// come is kept on the waiting record of the code, when no record that holds the code now (present
// or waiting) carries another uuid, nor a sign-off of another uuid is kept there already, and the
// sign-off is not from before that booking was made; the registration is then the same visit,
// over already. True when the event ends here (its answer settled, or a failure marked); false
// when it can be neither.
bool endsAsEarlySignOff(EventWork& work, const std::vector<VisitorRecordInfo>& rows)
{
    const protocol::VisitorEvent& event = work.event;
    const auto done = std::find_if(rows.begin(), rows.end(), [&](const VisitorRecordInfo& row) {
        return row.Uuid == event.uuid && signedOff(row.RegisterStatus) && !laterVisitTime(event.visitTime, row.VisitTime);
    });
    if (done != rows.end()) {
        LOG_INFO("VisitorEvent of a visit already signed off, struInfo.strGuid[%s]; nothing is changed",
                 done->VisitorRecordID.c_str());
        settle(work, kSuccess, false);
        return true;
    }
    const auto waiting = std::find_if(rows.begin(), rows.end(), [](const VisitorRecordInfo& row) {
        return row.RegisterStatus == kNotRegister && !row.VisitorRecordID.empty();
    });
    if (waiting == rows.end()) {
        return false;
    }
    bool itsOwn = true;
    if (!readWhetherBookingIsItsOwn(itsOwn, work, waiting->VisitorRecordID)) {
        return true;
    }
    if (!itsOwn) {
        return false;
    }
    KeptSignOff kept;
    if (!VisitorRecordSession::queryKeptSignOff(kept, waiting->VisitorRecordID)) {
        failRead(work);
        return true;
    }
    const bool anotherUuid = (!kept.uuid.empty() && kept.uuid != event.uuid) ||
                             std::any_of(rows.begin(), rows.end(), [&](const VisitorRecordInfo& row) {
                                 const bool holdsCode =
                                     row.RegisterStatus == kRegisteredStatus || row.RegisterStatus == kNotRegister;
                                 return holdsCode && !row.Uuid.empty() && row.Uuid != event.uuid;
                             });
    if (anotherUuid) {
        return false;
    }
    if (!VisitorRecordSession::keepSignOff(waiting->VisitorRecordID, KeptSignOff{event.uuid, signOffMoment(event)})) {
        failWrite(work);
        return true;
    }
    LOG_INFO("VisitorEvent of a visitor not registered yet, struInfo.strGuid[%s]; the sign-off is kept for the "
             "registration",
             waiting->VisitorRecordID.c_str());
    work.confirm.qrCodeInfo.valid = kQrCodeValid;
    work.confirm.qrCodeInfo.times = kQrCodeTimes;
    settle(work, kSuccess, true);
    return true;
}

// The visit an appointment sign-off ends among the records of its code (`rows`). With a readable
// visit time: the registered visit of its uuid with the same instant; else the event is a late
// copy of an earlier visit (`copyOf`: the visit its Info line names, left as it is) when a
// signed-off visit of its uuid has that instant, or when it is earlier than every registered visit
// of the uuid (a code comes back, and the same person may hold it again). Otherwise, and without a
// readable visit time, the first registered visit of its uuid. Neither: none is registered.
struct SignOffVisit {
    const VisitorRecordInfo* ends = nullptr;
    const VisitorRecordInfo* copyOf = nullptr;
};

SignOffVisit signOffVisitOf(const protocol::VisitorEvent& event, const std::vector<VisitorRecordInfo>& rows)
{
    time_t at = 0;
    const bool timed = Keel::TimeUtil::ReadMoment(event.visitTime, at);
    SignOffVisit visit;
    const VisitorRecordInfo* firstRegistered = nullptr;
    const VisitorRecordInfo* signedOffThen = nullptr;  // a signed-off visit with the event's instant
    bool registeredLater = true;                       // every registered visit is later than the event's
    for (const VisitorRecordInfo& row : rows) {
        const bool registered = row.RegisterStatus == kRegisteredStatus;
        if (row.Uuid != event.uuid || (!registered && !signedOff(row.RegisterStatus))) {
            continue;
        }
        time_t rowAt = 0;
        const bool rowTimed = timed && Keel::TimeUtil::ReadMoment(row.VisitTime, rowAt);
        const bool sameInstant = rowTimed && rowAt == at;
        if (!registered) {
            signedOffThen = signedOffThen == nullptr && sameInstant ? &row : signedOffThen;
            continue;
        }
        firstRegistered = firstRegistered == nullptr ? &row : firstRegistered;
        registeredLater = registeredLater && rowTimed && rowAt > at;
        visit.ends = visit.ends == nullptr && sameInstant ? &row : visit.ends;
    }
    if (visit.ends == nullptr && timed && signedOffThen != nullptr) {
        visit.copyOf = signedOffThen;
    } else if (visit.ends == nullptr && timed && firstRegistered != nullptr && registeredLater) {
        visit.copyOf = firstRegistered;
    } else if (visit.ends == nullptr) {
        visit.ends = firstRegistered;
    }
    return visit;
}

// The appointment visitor record the event updates (`work.appointmentVisitor`): a sign-off's a
// registered visit of its code and uuid (signOffVisitOf; a late copy of an earlier visit changes
// nothing), any other event's the waiting ("notRegister") record of its code, unless the event is
// from before that booking was made; codes are reused, so the code alone names no visitor. A
// sign-off without its registered visitor may be an early one (endsAsEarlySignOff). Otherwise
// nothing is changed and no "success" is sent: a code that names no record at all is answered
// "appointmentNotExist", any other event gets no answer (the terminal reports it again). True when
// the event ends here.
bool endsAtItsAppointment(EventWork& work)
{
    if (work.walkIn) {
        return false;
    }
    const protocol::VisitorEvent& event = work.event;
    const bool signOff = event.registerStatus == kSignOff;
    std::string& id = work.appointmentVisitor;
    std::vector<VisitorRecordInfo> rows;
    const auto readRows = [&] {
        if (event.authCode.empty() || visitorRecords().queryByAuthCode(rows, event.authCode)) {
            return true;
        }
        failRead(work);
        return false;
    };
    if (signOff) {
        if (!readRows()) {
            return true;
        }
        const SignOffVisit visit = signOffVisitOf(event, rows);
        if (visit.copyOf != nullptr) {
            settleAsCopyOfAnEarlierVisit(work, visit.copyOf->VisitorRecordID);
            return true;
        }
        id = visit.ends != nullptr ? visit.ends->VisitorRecordID : std::string();
    } else {
        if (!event.authCode.empty() && !visitorRecords().queryByAuthCodeAndStatus(id, event.authCode, kNotRegister)) {
            failRead(work);
            return true;
        }
        // A registration's booking was judged with its replay check.
        bool itsOwn = true;
        if (!id.empty() && event.registerStatus != kRegisteredStatus &&
            !readWhetherBookingIsItsOwn(itsOwn, work, id)) {
            return true;
        }
        if (!itsOwn) {
            id.clear();
        }
        if (id.empty() && !readRows()) {
            return true;
        }
    }
    if (!id.empty()) {
        return false;
    }
    if (signOff && !rows.empty() && endsAsEarlySignOff(work, rows)) {
        return true;
    }
    LOG_ERROR("confirm visitor event found no appointment visitor to update, registerStatus[%s]",
              protocol::logExcerpt(event.registerStatus).c_str());
    if (rows.empty()) {
        settle(work, kAppointmentNotExist, false);
    }
    return true;
}

// The visitor's card number: the one kept from its visit, else the event's, else (for an event
// that happens now and is no sign-off) the next free one; and the answer's QR code. False when a
// read failed (logged, failure marked).
bool takeCardNumber(EventWork& work)
{
    const protocol::VisitorEvent& event = work.event;
    std::string& cardNo = work.record.CardNo;
    protocol::QRCodeInfo& qrCode = work.confirm.qrCodeInfo;
    cardNo = work.numbers.CardNo.empty() ? event.cardNo : work.numbers.CardNo;
    if (event.currentEvent && event.registerStatus != kSignOff) {
        if (cardNo.empty()) {
            if (!newCardNo(cardNo)) {
                failRead(work);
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
// sign-off) the one stored for its uuid, else the next free one. False when a read failed (logged,
// failure marked).
bool takePersonNumber(EventWork& work)
{
    VisitorRecordInfo& record = work.record;
    record.EmployeeNo = work.numbers.EmployeeNo;
    const bool readRan =
        !record.EmployeeNo.empty() || (record.State != 2 && record.RegisterType != kAppointment) ||
        VisitorRecordSession::queryEmployeeNoByUuid(record.EmployeeNo, work.event.uuid);
    if (!readRan || (record.EmployeeNo.empty() && !newEmployeeNo(record.EmployeeNo))) {
        failRead(work);
        return false;
    }
    return true;
}

// A walk-in's or a companion's record: the visit found by the visitor's uuid (`work.stored`,
// empty id when there is none) or a new one. Its leave time: a walk-in's the end of the visit day
// of its "appointmentVisitTime", else of its "visitTime", else of its arrival; a companion's the
// event's (or stored), else its master's, else the end of its visit day (also without a master).
// A sign-off of the open visit whose visit time is later than the stored one is that later visit's
// (a later registration reports the open visit too): the visit takes that time with its sign-off,
// so that the later registration, coming after it, changes nothing. False when a read or the write
// failed (failure marked).
bool storeWalkInVisitor(EventWork& work)
{
    VisitorRecordInfo& record = work.record;
    record.VisitorRecordID = work.stored.VisitorRecordID;
    const bool isNew = record.VisitorRecordID.empty();
    if (isNew) {
        record.VisitorRecordID = Keel::GuidUtil::CreateGuid();
    }
    if (work.event.registerType == kNoAppointment) {
        record.AppointmentLeaveTime = endOfVisitDay({&record.AppointmentVisitTime, &record.VisitTime});
    } else {
        if (record.MasterVisitorUuid.empty()) {
            record.AppointmentLeaveTime.clear();
        }
        if (!companionLeaveTime(record)) {
            failRead(work);
            return false;
        }
    }
    const bool signOff = work.event.registerStatus == kSignOff;
    const bool written =
        isNew ? visitorRecords().addVisitorRecord(record)
              : signOff ? visitorRecords().updateVisitorRecordStatus(record) &&
                              (!laterVisitTime(work.event.visitTime, work.stored.VisitTime) ||
                               VisitorRecordSession::updateVisitTime(record.VisitorRecordID, work.event.visitTime))
                        : visitorRecords().modifyVisitorRecord(record);
    if (!written) {
        failWrite(work);
    }
    return written;
}

// An appointment visitor's record (`work.appointmentVisitor`): a sign-off updates its status only,
// any other event the whole record, whose absent times keep the booked ones (a registration
// without a leave time gets the end of its visit day); a registration also deletes the
// appointment's rows (`appointmentEnded`: a row was deleted). False when a read or a write failed
// (failure marked).
bool storeAppointmentVisitor(EventWork& work)
{
    VisitorRecordInfo& record = work.record;
    record.VisitorRecordID = work.appointmentVisitor;
    if (work.event.registerStatus != kSignOff) {
        VisitorRecordInfo booked;
        if (!VisitorRecordSession::queryById(booked, record.VisitorRecordID)) {
            failRead(work);
            return false;
        }
        keepStoredTimes(record, booked);
        if (record.AppointmentLeaveTime.empty() && record.State == 1) {
            record.AppointmentLeaveTime = endOfVisitDay({&record.VisitTime, &record.AppointmentVisitTime});
        }
    }
    const bool written =
        work.event.registerStatus == kSignOff
            ? visitorRecords().updateVisitorRecordStatus(record)
            : visitorRecords().modifyVisitorRecord(record) &&
                  (record.State != 1 || Keel::CSingleton<AppointmentManager>::Instance().deleteAppointmentByAuthCode(
                                            work.event.authCode, work.appointmentEnded));
    if (!written) {
        failWrite(work);
    }
    return written;
}

// The record of the event, with its numbers, stored with the marks of its permissions; the answer
// then is "success" with the QR code. A read or a write that fails marks the failure.
void storeRecord(EventWork& work)
{
    if (!startRecord(work) || !takeCardNumber(work) || !takePersonNumber(work) ||
        !(work.walkIn ? storeWalkInVisitor(work) : storeAppointmentVisitor(work))) {
        return;
    }
    if (!queuePermissions(work.record.VisitorRecordID, work.event)) {
        failWrite(work);
        return;
    }
    work.recordStored = true;
    settle(work, kSuccess, true);
}

// Judges the event against the stored records and stores what it changes, in one batch: an event
// of the same visitor that crosses it (another task, another terminal) is judged by what this one
// left. Once the batch has committed, frees the code of the appointment it ended and answers the
// terminal. A read or a write that failed undoes the batch: no answer (a "success" admits the
// visitor; the terminal reports the event again).
void judgeAndStore(EventWork& work)
{
    const bool kept = CDatabaseConn::runBatch([&] {
        if (!endsAsReplay(work) && !endsAtItsVisit(work) && !endsAtItsAppointment(work)) {
            storeRecord(work);
        }
        return !work.failed;
    });
    if (!kept) {
        if (!work.failureLogged) {
            LOG_ERROR("confirm visitor event not stored, struInfo.strGuid[%s]; no answer is sent",
                      work.record.VisitorRecordID.c_str());
        }
        return;
    }
    if (work.appointmentEnded) {
        Keel::CSingleton<AppointmentManager>::Instance().releaseAuthCode(work.event.authCode);
        protocol::AppointmentDeleteNotifyData deleted;
        deleted.authCode = work.event.authCode;
        TWebsocket(deleted);
    }
    if (work.recordStored) {
        LOG_INFO("VisitorEvent, struInfo.strGuid[%s]", work.record.VisitorRecordID.c_str());
    }
    if (work.reply.result != nullptr) {
        answer(work.content, work.confirm, work.reply.result, work.reply.withQrCode);
    }
}

}  // namespace

void VisitorEventConfirmTask::Exec()
{
    EventWork work(notify_->alarmContent);
    if (!readEvent(work) || endsAtItsKind(work)) {
        return;
    }
    judgeAndStore(work);
}

}  // namespace visitorserver
