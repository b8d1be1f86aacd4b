#include "Logic/AppointmentLogic.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/PageBounds.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/AppointmentRecords.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/StringConvert.h"
#include "Logic/Handlers/RequestFrame.h"
#include "Logic/VisitorDetails.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"

namespace visitorserver {

namespace {

// An appointment's employee number on the access-control devices: its code's digits become the
// last digits of a ten-digit number ("0042" gives "1000000042", no code "1000000000").
const int32_t kEmployeeNoBase = 1000000000;

AppointmentInfo toAppointmentRow(const protocol::Appointment& element)
{
    AppointmentInfo row;
    storeVisitorDetails(row, element);
    row.VisitReason = element.visitReason;
    row.ReceptionistDepartment = element.receptionistDepartment;
    row.VisitExpectTime = element.visitExpectTime;
    row.LeaveExpectTime = element.leaveExpectTime;
    row.AccessPointGroupID = element.accessPointGroup;
    return row;
}

// The visitor record of an appointment, not yet registered, changed now. Its AuthCode and
// EmployeeNo are the caller's (set only when the appointment is added).
VisitorRecordInfo toVisitorRecord(const AppointmentInfo& row)
{
    VisitorRecordInfo record;
    record.VisitorRecordID = row.AppointmentID;
    storedVisit(record) = storedVisit(row);
    record.VisitReason = row.VisitReason;
    record.ReceptionistDepartment = row.ReceptionistDepartment;
    storedDetails(record) = storedDetails(row);
    record.AccessGroupGuid = row.AccessPointGroupID;
    record.AppointmentVisitTime = row.VisitExpectTime;
    record.AppointmentLeaveTime = row.LeaveExpectTime;
    record.State = 0;
    record.IdentityType = 0;  // the appointment's identity type is not carried over
    record.RegisterType = "appointment";
    record.RegisterStatus = "notRegister";
    record.UpdateTime = Keel::TimeUtil::TimeT2LocalTimeStrISO(Keel::WallClock::Now());
    return record;
}

// The reply element of a listed row, its texts moved out of the row. The visit reason's name is
// the one table VisitReason holds, not the text stored with the appointment.
protocol::AppointmentResult listedResult(AppointmentInfo&& row, const std::string& visitReasonName)
{
    protocol::AppointmentResult result;
    showVisitorDetails(result, row);
    result.appointmentID = std::move(row.AppointmentID);
    result.visitExpectTime = std::move(row.VisitExpectTime);
    result.leaveExpectTime = std::move(row.LeaveExpectTime);
    result.visitReasonName = visitReasonName;
    result.receptionistDepartment = std::move(row.ReceptionistDepartment);
    result.visitGroupGuid = std::move(row.AccessPointGroupID);
    result.authCode = std::move(row.AuthCode);
    return result;
}

// Appends each listed row to the reply's list as the query reads it, so the rows are held once,
// as reply records.
AppointmentSession::OnListed appendTo(protocol::QueryAppointmentResultList& list)
{
    return [&list](AppointmentInfo&& row, const std::string& visitReasonName) {
        list.appointmentResultList.push_back(listedResult(std::move(row), visitReasonName));
    };
}

// Turns the whole numbers among the members of `object` into raw items of their digits, which
// print as the same text: the JSON library prints every number through a floating-point format
// and reads it back, which cost the list of all appointments a tenth of its time.
void numbersAsDigits(cJSON* object)
{
    for (cJSON* item = object->child; item != nullptr; item = item->next) {
        if (!cJSON_IsNumber(item) || item->valuedouble != static_cast<double>(item->valueint)) {
            continue;
        }
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), item->valueint);
        const size_t length = static_cast<size_t>(end.ptr - digits);
        char* raw = static_cast<char*>(cJSON_malloc(length + 1));
        if (raw == nullptr) {
            continue;  // printed as a number
        }
        std::memcpy(raw, digits, length);
        raw[length] = '\0';
        item->valuestring = raw;  // freed with the item
        item->type = cJSON_Raw | (item->type & cJSON_StringIsConst);
    }
}

// The text of one reply element, without blanks.
void appendElementText(std::string& text, const protocol::AppointmentResult& result)
{
    const protocol::JsonPtr json(result.ToJson());
    if (json) {
        numbersAsDigits(json.get());
    }
    char* printed = json ? cJSON_PrintUnformatted(json.get()) : nullptr;
    if (printed != nullptr) {
        text += printed;
        cJSON_free(printed);
    }
}

// What one listed appointment adds to the list-all reply at the least: the text of an element
// whose texts are all empty and numbers 0, and its separating comma.
int64_t emptyElementBytes()
{
    static const int64_t bytes = [] {
        std::string text;
        appendElementText(text, protocol::AppointmentResult());
        return static_cast<int64_t>(text.size() + 1);
    }();
    return bytes;
}

// The list-all reply's text around its elements: what ReturnData writes for an empty list, cut
// inside the list's brackets.
struct ListFrame {
    std::string head;  // up to and with "["
    std::string tail;  // from "]"
};

const ListFrame& listAllFrame()
{
    static const ListFrame frame = [] {
        const std::string empty =
            protocol::ReturnData(std::make_shared<protocol::QueryAppointmentResultList>()).ToJson();
        const size_t list = empty.rfind("[]");
        return ListFrame{empty.substr(0, list + 1), empty.substr(list + 1)};
    }();
    return frame;
}

// A modification or deletion of an id that has no appointment row.
void answerNotFound(std::string& reply)
{
    reply = makeReturnString(replies::kInputRefused, "appointment not found");
}

}  // namespace

void CAppointmentLogic::addAppointment(std::string& reply, const std::string& body)
{
    protocol::AddAppointment request;
    if (!handler::readRequest(reply, request, body, {"appointmentList"})) {
        return;
    }
    // The codes are taken before the batch opens and given back when it did not commit; with no
    // pool (the codes in use cannot be read) nothing is stored.
    auto& appointments = Keel::CSingleton<AppointmentManager>::Instance();
    if (!appointments.ensureAuthCodePool()) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    std::vector<AppointmentInfo> rows;
    std::vector<VisitorRecordInfo> records;
    auto data = std::make_shared<protocol::AddAppointmentResultListData>();
    for (const protocol::Appointment& element : request.appointmentList) {
        AppointmentInfo row = toAppointmentRow(element);
        row.AppointmentID = Keel::GuidUtil::CreateGuid();
        row.AuthCode = appointments.allocAuthCode();  // empty when no code is free
        rows.push_back(row);

        protocol::AddAppointmentResult result;
        result.guid = row.AppointmentID;
        result.code = row.AuthCode;
        data->addAppointmentResultList.push_back(result);

        VisitorRecordInfo record = toVisitorRecord(row);
        record.AuthCode = row.AuthCode;
        record.EmployeeNo = intToString(kEmployeeNoBase + (row.AuthCode.empty() ? 0 : stringToInt(row.AuthCode)));
        records.push_back(std::move(record));
    }
    // The records keep the moment each booking is made: an event from before it is not its visitor's.
    const bool stored = CDatabaseConn::runBatch(
        [&] { return VisitorRecordSession::insertBookings(records) && appointments.addAppointments(rows); });
    if (!stored) {
        for (const AppointmentInfo& row : rows) {
            appointments.releaseAuthCode(row.AuthCode);
        }
        handler::answerDatabaseFailed(reply);
        return;
    }
    handler::answerSuccess(reply, data);
}

void CAppointmentLogic::queryAppointment(std::string& reply)
{
    // A list that cannot fit in one reply frame is refused before it is built: its reply is at
    // least its stored texts plus an empty element's text per row.
    int64_t rows = 0;
    int64_t textBytes = 0;
    if (!AppointmentSession::queryListedSize(rows, textBytes)) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    const int64_t leastReplyBytes = textBytes + rows * emptyElementBytes();
    if (leastReplyBytes > static_cast<int64_t>(ipcbridge::MaxFrameBytes())) {
        LOG_ERROR("Reply Too Large For One Frame. Appointments:[%lld], Least Body Bytes:[%lld], Frame Limit:[%zu].",
                  static_cast<long long>(rows), static_cast<long long>(leastReplyBytes), ipcbridge::MaxFrameBytes());
        reply = makeReturnString(replies::kReplyTooLarge);
        return;
    }
    // The reply's text is written once, element by element as the rows are read: neither the
    // rows, nor reply records, nor a JSON tree of the whole list are held beside it.
    const ListFrame& frame = listAllFrame();
    std::string text;
    // Room for the whole text at once, with a margin for what the least size leaves out (the visit
    // reasons' names, escaped characters), so that it is not moved while it grows; room never
    // written is never touched.
    text.reserve(frame.head.size() + static_cast<size_t>(leastReplyBytes + leastReplyBytes / 8) + frame.tail.size() +
                 4096);
    text = frame.head;
    bool first = true;
    const bool read = AppointmentSession::listAll([&](AppointmentInfo&& row, const std::string& visitReasonName) {
        if (!first) {
            text += ',';
        }
        first = false;
        appendElementText(text, listedResult(std::move(row), visitReasonName));
    });
    if (!read) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    text += frame.tail;  // total, pageNo and pageSize stay 0
    reply = std::move(text);
}

void CAppointmentLogic::queryAppointmentByCondition(std::string& reply, const std::string& body)
{
    protocol::QueryAppointmentResultCondition request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    AppointmentPage page;
    page.pageSize = boundedPageSize(request.pageSize);
    page.pageNo = boundedPageNo(request.pageNo);
    auto list = std::make_shared<protocol::QueryAppointmentResultList>();
    list->appointmentResultList.reserve(static_cast<size_t>(page.pageSize));
    list->total = AppointmentSession::queryCount();  // the whole table: this route has no filter
    if (list->total < 0 || !AppointmentSession::listPage(page, appendTo(*list))) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    list->pageNo = page.pageNo;  // the page that was read
    list->pageSize = page.pageSize;
    handler::answerSuccess(reply, list);
}

void CAppointmentLogic::modifyAppointment(std::string& reply, const std::string& body, const std::string& guid)
{
    protocol::ModifyAppointment request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    AppointmentInfo row = toAppointmentRow(request);
    row.AppointmentID = guid;  // the path names the appointment; the body's "guid" is not used
    bool looked = false;
    bool found = false;
    const bool stored = CDatabaseConn::runBatch([&] {
        std::vector<std::pair<std::string, std::string>> existing;
        looked = AppointmentSession::queryIdsAndAuthCodes(existing, {guid});
        found = !existing.empty();
        // Written by its id, the record is back to "notRegister" with its terminal data (visit
        // time, face, employee and card numbers, uuid, credential kinds) cleared; its code stays.
        return looked && found && Keel::CSingleton<AppointmentManager>::Instance().modifyAppointment(row) &&
               Keel::CSingleton<VisitorRecordManager>::Instance().modifyVisitorRecord(toVisitorRecord(row));
    });
    if (stored) {
        handler::answerSuccess(reply);
    } else if (looked && !found) {
        answerNotFound(reply);
    } else {
        handler::answerDatabaseFailed(reply);
    }
}

void CAppointmentLogic::deleteAppointment(std::string& reply, const std::string& body)
{
    protocol::DeleteAppointment request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    const std::vector<std::string>& ids = request.appointmentIDList;
    bool looked = false;
    bool allFound = false;
    // The appointments and their visitor records go in one batch, and only when every listed id
    // has an appointment; the codes of the deleted rows are free once the batch has committed.
    const bool deleted = Keel::CSingleton<AppointmentManager>::Instance().deleteAppointments(
        ids, [&](const std::set<std::string>& found) {
            looked = true;
            allFound = found == std::set<std::string>(ids.begin(), ids.end());
            return allFound && Keel::CSingleton<VisitorRecordManager>::Instance().deleteVisitorRecord(ids);
        });
    if (deleted) {
        handler::answerSuccess(reply);
    } else if (looked && !allFound) {
        answerNotFound(reply);
    } else {
        handler::answerDatabaseFailed(reply);
    }
}

}  // namespace visitorserver
