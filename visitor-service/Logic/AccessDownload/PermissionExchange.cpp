#include "Logic/AccessDownload/PermissionExchange.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "Communication/LpcInterface.h"
#include "JSONStruct/DeviceBodyRecords.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/StringConvert.h"
#include "Logic/AccessDownload/CardNumberMask.h"
#include "Logic/AccessDownload/DownloadFailureRecorder.h"
#include "courier/AccessCapabilityComm.h"
#include "courier/AccessParamComm.h"
#include "keel/Encrypt.h"
#include "keel/Error.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

constexpr const char kDeviceUnreachable[] = "60-13001";
constexpr const char kDeviceUnreachableOther[] = "50-7";
constexpr const char kItemNotReported[] = "23-6109";  // card and face items
constexpr const char kFaceWithoutKey[] = "23-6108";   // a face add without person or card key
// The device's answer to a delete of an item it does not hold: the item is already gone.
constexpr const char kItemAlreadyGone[] = "23-6110";

// The framework did not answer in time; the device's answer to a batch while it is offline.
constexpr int kTimeoutModule = 67;
constexpr int kTimeoutNumber = 1015;
constexpr int kOfflineModule = 60;
constexpr int kOfflineNumber = 5003;

// The single command that lists the device's face-capable card readers.
constexpr int kFaceReaderCommand = 2250;
constexpr const char kFaceReaderInBuffer[] = "2";
constexpr int kFaceReaderTimeoutMs = 15000;

using Failures = CDownloadFailureRecorder;
using Plan = CDeviceCommandPlan;

std::string joined(std::initializer_list<std::string> pieces)
{
    std::string out;
    bool first = true;
    for (const std::string& piece : pieces) {
        out += first ? "" : "#";
        out += piece;
        first = false;
    }
    return out;
}

std::vector<int32_t> numberList(const std::string& commaText)
{
    std::vector<int32_t> numbers;
    splitIntList(numbers, commaText, ',');
    return numbers;
}

bool isLateCode(const std::string& code)
{
    return CBatchExchange::isCode(code, kTimeoutModule, kTimeoutNumber) ||
           CBatchExchange::isCode(code, kOfflineModule, kOfflineNumber);
}

}  // namespace

CPermissionExchange::CPermissionExchange(std::string deviceId, const CStopSignal& stop)
    : deviceId_(std::move(deviceId)), stop_(stop)
{
}

std::string CPermissionExchange::queryDevice()
{
    plan_ = CDeviceCommandPlan();
    const auto stopped = [this] {
        if (stop_.isSet()) {
            throw DownloadStopped();
        }
    };
    // Each query goes out once. Defaults in place of the device's own capabilities would choose
    // the wrong form of every step, so a query not answered leaves the device unreached.
    std::string error;
    stopped();
    courier::accessCapabilityComm::requestTotalCapability(plan_.m_struAccessCapability, deviceId_, error);
    stopped();
    if (error == kDeviceUnreachable || error == kDeviceUnreachableOther ||
        CBatchExchange::isCode(error, kTimeoutModule, kTimeoutNumber)) {
        plan_.unreachableCode = error;
        LOG_WARN("Device[%s] cannot be reached [%s]; it is sent nothing.", deviceId_.c_str(), error.c_str());
        return error;
    }
    // The door range and the face readers decide which faces go and which are deleted: a query
    // not answered leaves the controller unreached as well, so that no face is left behind.
    const auto lastCode = [] {
        const std::string code = protocol::ErrorCode2Str(Keel::Error::GetLastError());
        return CBatchExchange::isSuccessCode(code) ? std::string("67-1015") : code;
    };
    if (!courier::accessCapabilityComm::requestAcsCapability(plan_.acsAbility, deviceId_)) {
        plan_.unreachableCode = lastCode();
    }
    stopped();
    protocol::DagPassThroughReq request;
    request.command = kFaceReaderCommand;
    request.inBuffer = kFaceReaderInBuffer;
    protocol::DagPassThroughRspData reply;
    const bool answered = plan_.unreachableCode.empty() &&
                          courier::accessParamComm::dagThroughRequest(request, deviceId_, reply, kFaceReaderTimeoutMs);
    stopped();
    if (!answered && plan_.unreachableCode.empty()) {
        plan_.unreachableCode = lastCode();
    }
    if (!plan_.unreachableCode.empty()) {
        LOG_WARN("Device[%s] did not answer its door or face-reader query [%s]; it is sent nothing.", deviceId_.c_str(),
                 plan_.unreachableCode.c_str());
        return plan_.unreachableCode;
    }
    if (!reply.dagPassThroughRsp.outBuffer.empty()) {
        const std::vector<int32_t> numbers = numberList(reply.dagPassThroughRsp.outBuffer);
        plan_.faceReaders.insert(plan_.faceReaders.end(), numbers.begin(), numbers.end());
    }
    return std::string();
}

bool CPermissionExchange::faceCapable() const
{
    return !plan_.getFaceCardReaders(plan_.deviceDoors(deviceId_), Plan::kFaceReaderKind).empty();
}

bool CPermissionExchange::filesFacesByCard() const
{
    return faceCapable() && !plan_.supportsFaceLibrary();
}

bool CPermissionExchange::judged(ExchangeOutcome& outcome, const std::string& code, int failType, bool removal) const
{
    if (CBatchExchange::isSuccessCode(code) || (removal && code == kItemAlreadyGone)) {
        return true;
    }
    if (outcome.done) {
        outcome.done = false;
        outcome.failType =
            removal && CBatchExchange::isCode(code, kOfflineModule, kOfflineNumber) ? Failures::kFailOffline : failType;
        outcome.code = code;
    }
    LOG_WARN("Download step failed.Device[%s],VisitorRecordGuid[%s],FailType[%d],Code[%s]", deviceId_.c_str(),
             content_.visitorRecordId.c_str(), failType, code.c_str());
    return false;
}

ExchangeOutcome CPermissionExchange::add(const ExchangeContent& content)
{
    content_ = content;
    command_ = CMD_ADD;
    late_ = false;
    ExchangeOutcome outcome;
    const bool person = content_.withPerson;
    const bool withFace = person && faceCapable() && !content_.facePicture.empty();
    // The deletes clear what an earlier download left; the add's own steps are judged. A face
    // filed by card goes by the add's own card, and there is none to clear without one.
    if ((withFace || (person && content_.clearFace && faceCapable())) &&
        !(filesFacesByCard() && content_.cardNo.empty())) {
        delFace();
    }
    if (!content_.dropCardNo.empty() && !late_) {
        delOtherCard(content_.dropCardNo);
    }
    if (!content_.cardNo.empty() && !late_) {
        delCard();
    }
    if (person && !late_) {
        delPerson();
    }
    if (late_ || (person && !judged(outcome, addPerson(), Failures::kFailPerson, false))) {
        outcome.late = late_;
        if (late_ && outcome.done) {
            outcome.done = false;
            outcome.code = "67-1015";
        }
        return outcome;
    }
    if (!content_.cardNo.empty() && !judged(outcome, addCard(), Failures::kFailCard, false)) {
        outcome.late = late_;
        return outcome;
    }
    if (withFace) {
        outcome.faceSent = judged(outcome, addFace(), Failures::kFailFace, false);
    }
    outcome.late = late_;
    return outcome;
}

ExchangeOutcome CPermissionExchange::remove(const ExchangeContent& content)
{
    content_ = content;
    command_ = CMD_DELETE;
    late_ = false;
    ExchangeOutcome outcome;
    // Every step runs until the controller stops answering; any that leaves its item fails. A face
    // filed by person goes with the person; one filed by card goes by the card it went out under.
    if (filesFacesByCard() ? !content_.faceCardNo.empty() : faceCapable() && !content_.keepPerson) {
        judged(outcome, filesFacesByCard() ? delFaceUnder(content_.faceCardNo) : delFace(), Failures::kFailFace, true);
    }
    if (!content_.cardNo.empty() && !content_.keepCard && !late_) {
        judged(outcome, delCard(), Failures::kFailCard, true);
    }
    if (!content_.keepPerson && !content_.employeeNo.empty() && !late_) {
        judged(outcome, delPerson(), Failures::kFailPerson, true);
    }
    outcome.late = late_;
    return outcome;
}

std::string CPermissionExchange::runStep(int command, const std::string& itemId, const std::string& itemText,
                                         const std::string& preFilledCode, const std::string& enableCardReader,
                                         bool send)
{
    protocol::BatchSendData item;
    item.id = itemId;
    item.inBuffer = itemText;
    protocol::BatchPassThroughReq request;
    request.command = command;
    protocol::CredCfgCond condition;
    condition.totalNum = 1;
    condition.enableCardReader = enableCardReader;
    request.condBuffer = toJsonString(condition);
    request.batchSendDataList.push_back(item);

    std::vector<credDownloadResult> expected(1);
    expected.front().data.id = itemId;
    expected.front().data.code = preFilledCode;
    if (send) {
        CBatchExchange exchange(deviceId_, stop_);
        const std::string code = exchange.run(request, expected);
        late_ = late_ || isLateCode(code);
    }
    return expected.front().data.code;
}

std::string CPermissionExchange::logged(const std::string& text) const
{
    return withCardNoMasked(withMasked(text, content_.employeeNo, maskedEmployeeNo(content_.employeeNo)),
                            content_.cardNo);
}

protocol::CardConfigParam CPermissionExchange::cardConfig(bool valid) const
{
    protocol::CardConfigParam card;
    card.cardNo = content_.cardNo;
    card.cardValid = valid;
    card.cardType = 1;
    card.effectiveTime.enable = true;
    card.effectiveTime.beginTime = content_.beginTime;
    card.effectiveTime.endTime = content_.endTime;
    card.doorRight.assign(content_.doors.begin(), content_.doors.end());
    card.userName = content_.name;
    return card;
}

std::string CPermissionExchange::addPerson()
{
    const int command = plan_.getCommand(CMD_ADD, Plan::kKindPerson);
    const std::string itemId = joined({content_.visitorRecordId, content_.employeeNo});
    protocol::AccessUserAuth person;
    person.employeeNo = content_.employeeNo;
    person.userName = content_.name;
    person.userType = "normal";
    person.valid.enable = true;
    person.valid.beginTime = content_.beginTime;
    person.valid.endTime = content_.endTime;
    std::vector<int32_t> doors(content_.doors.begin(), content_.doors.end());
    joinIntList(person.doorRight, doors, ',');
    for (int door : content_.doors) {
        protocol::PersonRightPlan plan;
        plan.doorNo = door;
        plan.planTemplateNo = "1";
        person.rightPlan.push_back(plan);
    }
    const std::string itemText = toJsonString(person);
    const bool send = plan_.supportsUserInfo();
    if (send) {
        LOG_INFO("===download person:[device:%s]-[%d,%s]---%s", deviceId_.c_str(), command, logged(itemId).c_str(),
                 logged(protocol::logExcerpt(itemText)).c_str());
    } else {
        LOG_INFO("Device[%s] keeps no persons; the person of record [%s] is not sent.", deviceId_.c_str(),
                 content_.visitorRecordId.c_str());
    }
    return runStep(command, itemId, itemText, "", "", send);
}

std::string CPermissionExchange::delPerson()
{
    const int command = plan_.getCommand(CMD_DELETE, Plan::kKindPerson);
    const std::string itemId = joined({content_.visitorRecordId, content_.employeeNo});
    const bool send = plan_.supportsUserInfo();
    LOG_INFO("===delete person:[device:%s]-[%d,%s]", deviceId_.c_str(), command, logged(itemId).c_str());
    // A person delete the device never reports has not been done.
    return runStep(command, itemId, content_.employeeNo, send ? kItemNotReported : "", "", send);
}

std::string CPermissionExchange::addCard()
{
    const int command = plan_.getCommand(CMD_ADD, Plan::kKindCard);
    std::string itemId;
    std::string itemText;
    if (plan_.supportsUserInfo()) {
        itemId = joined({content_.visitorRecordId, content_.employeeNo, content_.cardNo});
        protocol::CardForPerson card;
        card.employeeNo = content_.employeeNo;
        card.cardNo = content_.cardNo;
        card.cardType = "normalCard";
        itemText = toJsonString(card);
    } else {
        itemId = content_.employeeNo;
        protocol::CardConfigParam card = cardConfig(true);
        for (int door : content_.doors) {
            protocol::CardRight right;
            right.doorNo = door;
            right.planTemplateNo = "1";
            card.cardRight.push_back(right);
        }
        card.employeeNo = 0;
        itemText = toJsonString(card);
    }
    LOG_INFO("===download card:[device:%s]-[%d,%s]---%s", deviceId_.c_str(), command, logged(itemId).c_str(),
             logged(protocol::logExcerpt(itemText)).c_str());
    return runStep(command, itemId, itemText, kItemNotReported, "", true);
}

std::string CPermissionExchange::delCard()
{
    const int command = plan_.getCommand(CMD_DELETE, Plan::kKindCard);
    std::string itemId;
    std::string itemText;
    if (plan_.supportsUserInfo()) {
        itemId = joined({content_.visitorRecordId, content_.employeeNo, content_.cardNo});
        itemText = content_.cardNo;
    } else {
        itemId = joined({content_.employeeNo, content_.cardNo});
        protocol::CardConfigParam card = cardConfig(false);
        card.employeeNo = static_cast<int32_t>(stringToLong(content_.employeeNo));
        itemText = toJsonString(card);
    }
    LOG_INFO("===delete card:[device:%s]-[%d,%s]---%s", deviceId_.c_str(), command, logged(itemId).c_str(),
             logged(protocol::logExcerpt(itemText)).c_str());
    return runStep(command, itemId, itemText, kItemNotReported, "", true);
}

namespace {

// Runs `step` with the content's card number `cardNo` in place of its own.
std::string underCard(std::string& contentCard, const std::string& cardNo, const std::function<std::string()>& step)
{
    const std::string own = contentCard;
    contentCard = cardNo;
    const std::string code = step();
    contentCard = own;
    return code;
}

}  // namespace

std::string CPermissionExchange::delOtherCard(const std::string& cardNo)
{
    return underCard(content_.cardNo, cardNo, [this] { return delCard(); });
}

std::string CPermissionExchange::delFaceUnder(const std::string& cardNo)
{
    return underCard(content_.cardNo, cardNo, [this] { return delFace(); });
}

std::string CPermissionExchange::addFace()
{
    const int command = plan_.getCommand(CMD_ADD, Plan::kKindFace);
    std::string faceData;
    Keel::Encrypt::Base64Encode(faceData, content_.facePicture);
    const std::string enableCardReader =
        plan_.getFaceCardReaders(plan_.deviceDoors(deviceId_), Plan::kFaceReaderKind);
    const std::string itemId = joined({content_.employeeNo, content_.cardNo, content_.visitorRecordId, "1"});
    // The face belongs to the visitor's person (person form) or card (card form), named by the
    // visitor's own fields.
    std::string itemText;
    std::string key;
    if (plan_.supportsUserInfo()) {
        protocol::AddFaceForPer face;
        face.faceLibType = "blackFD";
        face.FDID = "1";
        face.FPID = content_.employeeNo;
        face.faceData = faceData;
        key = face.FPID;
        itemText = face.ToJsonString();
    } else {
        protocol::FaceConfigForCard face;
        face.cardNo = content_.cardNo;
        face.faceDataLength = static_cast<int>(content_.facePicture.size());
        face.enableCardReader = numberList(plan_.getFaceCardReaders(content_.doors, Plan::kFaceReaderKind));
        face.faceID = 1;
        face.faceType = 1;
        face.faceData = faceData;
        key = face.cardNo;
        itemText = toJsonString(face);
    }
    LOG_INFO("===download Face:[device:%s]-[%d,%s] <%zu bytes>", deviceId_.c_str(), command, logged(itemId).c_str(),
             content_.facePicture.size());
    return runStep(command, itemId, itemText, key.empty() ? kFaceWithoutKey : kItemNotReported, enableCardReader, true);
}

std::string CPermissionExchange::delFace()
{
    if (plan_.acsAbility.doorNo.max == 0) {
        return std::string();
    }
    const int command = plan_.getCommand(CMD_DELETE, Plan::kKindFace);
    const std::string enableCardReader =
        plan_.getFaceCardReaders(plan_.deviceDoors(deviceId_), Plan::kFaceReaderKind);
    std::string itemId;
    std::string itemText;
    if (plan_.supportsFaceLibrary()) {
        itemId = joined({content_.employeeNo, "cardNo", "1"});
        protocol::DelFaceForPer face;
        face.FPID = content_.employeeNo;
        face.faceLibType = "blackFD";
        itemText = face.ToBareJsonString();
    } else {
        itemId = joined({content_.employeeNo, content_.cardNo, "1"});
        protocol::FaceDelete face;
        face.mode = 0;
        face.cardNoMode.cardNo = content_.cardNo;
        face.cardNoMode.enableCardReader = numberList(enableCardReader);
        face.cardNoMode.faceID = {1};
        itemText = toJsonString(face);
    }
    LOG_INFO("===delete face:[device:%s]-[%d,%s]---%s", deviceId_.c_str(), command, logged(itemId).c_str(),
             logged(protocol::logExcerpt(itemText)).c_str());
    return runStep(command, itemId, itemText, kItemNotReported, enableCardReader, true);
}

}  // namespace visitorserver
