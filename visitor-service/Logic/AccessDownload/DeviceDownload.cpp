#include "Logic/AccessDownload/DeviceDownload.h"

#include <cstdint>
#include <system_error>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/RecordDeviceSession.h"
#include "JSONStruct/StringConvert.h"
#include "Logic/AccessDownload/VisitorAccessDownload.h"
#include "courier/AccessCapabilityComm.h"
#include "courier/AccessParamComm.h"
#include "keel/Clock.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

// Error codes in their text form.
constexpr const char kDeviceUnreachable[] = "60-13001";
constexpr const char kDeviceUnreachableOther[] = "50-7";
// The framework's time-out: also the code of a device skipped in its back-off.
constexpr const char kTimedOut[] = "67-1015";

// The device's answer to a delete of an item it does not hold: the item is already gone, which
// is what the delete is for, so the step counts as done. Every other failing code of a delete
// (a refusal, an item never reported, an exchange given up) leaves the item on the device.
constexpr const char kItemAlreadyGone[] = "23-6110";

// The device's answer to a delete while it is offline.
constexpr int kOfflineModule = 60;
constexpr int kOfflineNumber = 5003;
// The framework did not answer a capability query in time: the device counts as unreachable.
constexpr int kTimeoutModule = 67;
constexpr int kTimeoutNumber = 1015;

// The single command that lists the device's face-capable card readers.
constexpr int kFaceReaderCommand = 2250;
constexpr const char kFaceReaderInBuffer[] = "2";
constexpr int kFaceReaderTimeoutMs = 15000;

// FailStatusRecord download types: the command the failed download ran under.
constexpr int kDownloadTypeDelete = CMD_DELETE;
constexpr int kDownloadTypeAdd = CMD_ADD;

using Failures = CDownloadFailureRecorder;
using Plan = CDeviceCommandPlan;

std::vector<int32_t> numberList(const std::string& commaText)
{
    std::vector<int32_t> numbers;
    splitIntList(numbers, commaText, ',');
    return numbers;
}

}  // namespace

CDeviceDownload::CDeviceDownload(VisitorAccessDownload* owner) : owner_(owner) {}

CDeviceDownload::~CDeviceDownload()
{
    join();
}

void CDeviceDownload::join()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CDeviceDownload::setDownloadInfo(const DeviceDownloadInfo& info)
{
    info_ = info;
    command_ = info.command;
}

std::string CDeviceDownload::preFilled(const std::string& code) const
{
    return unreachable() ? plan_.unreachableCode : code;
}

void CDeviceDownload::startDownloadData()
{
    finished_.store(false, std::memory_order_release);
    if (command_ == CMD_MODIFY) {
        command_ = CMD_ADD;  // a modify is carried out as delete, then add
        LOG_INFO("startDownloadData, CMD_MODIFY.VisitorRecordGuid:[%s],DeviceGuid:[%s]", info_.visitorRecordId.c_str(),
                 info_.deviceId.c_str());
        if (!FailStatusRecordSession::queryFailType(info_.iResult, info_.visitorRecordId, info_.deviceId) ||
            info_.iResult == -1) {
            LOG_INFO("iResult == -1.VisitorRecordGuid:[%s],DeviceGuid:[%s]", info_.visitorRecordId.c_str(),
                     info_.deviceId.c_str());
        }
    } else {
        info_.iResult = 1;
    }
    join();  // a worker is started once; nothing is held here in practice
    if (controllers() != nullptr) {
        ticket_ = controllers()->enter(info_.deviceId);  // in record order: the manager's thread
    }
    try {
        thread_ = std::thread(&CDeviceDownload::downloadProc, this);
    } catch (const std::system_error& e) {
        // No thread: the device counts as failed, and the owner still hears of its end.
        LOG_ERROR("Failed to start the device download thread.Device[%s],Reason[%s]", info_.deviceId.c_str(), e.what());
        info_.iResult = 3;
        finish();
    }
}

CControllerWatch* CDeviceDownload::controllers() const
{
    return owner_->controllers();
}

bool CDeviceDownload::isLate(int64_t lateMs) const
{
    if (ticket_ != 0 && controllers()->behindOthers(info_.deviceId, ticket_)) {
        return true;
    }
    const int64_t since = queryingSinceMs_.load(std::memory_order_acquire);
    return since != 0 && Keel::Clock::NowMs() - since >= lateMs;
}

void CDeviceDownload::waitForTurn()
{
    if (ticket_ == 0) {
        return;
    }
    if (!controllers()->waitTurn(info_.deviceId, ticket_, [this] { return owner_->stopRequested(); })) {
        throw DownloadStopped();
    }
}

void CDeviceDownload::finish()
{
    if (ticket_ != 0) {
        controllers()->leave(info_.deviceId, ticket_);
    }
    owner_->onDeviceFinished(this);
    owner_->markDeviceFinished([this] { finished_.store(true, std::memory_order_release); });
}

void CDeviceDownload::downloadProc()
{
    try {
        runSteps();
        clearFailRecord();
    } catch (const DownloadStopped&) {
        // The stop: nothing more is sent or stored; the record runs again at the next start.
        LOG_INFO("Device download stopped.Device[%s],VisitorRecordGuid[%s]", info_.deviceId.c_str(),
                 info_.visitorRecordId.c_str());
        info_.iResult = 3;
    } catch (const std::exception& e) {
        // The device ends as failed; the owner still hears of its end.
        LOG_ERROR("Device download ended by an exception.Device[%s],VisitorRecordGuid[%s],What[%s]",
                  info_.deviceId.c_str(), info_.visitorRecordId.c_str(), e.what());
        info_.iResult = 3;
    }
    finish();
    LOG_INFO("==========Download Finish");
}

void CDeviceDownload::failWithoutThread(const char* why)
{
    LOG_ERROR("Device download not started.Device[%s],VisitorRecordGuid[%s],What[%s]", info_.deviceId.c_str(),
              info_.visitorRecordId.c_str(), why);
    info_.iResult = 3;
    finish();
}

void CDeviceDownload::queryDevice()
{
    plan_.faceReaders.clear();
    plan_.unreachableCode.clear();
    const auto stopped = [this] {
        if (owner_->stopRequested()) {
            throw DownloadStopped();
        }
    };

    // Each query goes out once. One the framework does not answer in time counts as an
    // unreachable device, like "60-13001": defaults in place of the device's own capabilities
    // would choose the wrong form of every step.
    std::string error;
    stopped();
    if (controllers() != nullptr && controllers()->inBackoff(info_.deviceId)) {
        // It did not answer in time lately: this record does not wait for it again. Its failure
        // row says so, and the record is queued for it again when it answers.
        plan_.unreachableCode = kTimedOut;
        LOG_WARN("Device[%s] is in its back-off; it is sent nothing.", info_.deviceId.c_str());
        return;
    }
    queryingSinceMs_.store(Keel::Clock::NowMs(), std::memory_order_release);
    courier::accessCapabilityComm::requestTotalCapability(plan_.m_struAccessCapability, info_.deviceId, error);
    queryingSinceMs_.store(0, std::memory_order_release);
    stopped();
    const bool timedOut = CBatchExchange::isCode(error, kTimeoutModule, kTimeoutNumber);
    if (controllers() != nullptr) {
        if (timedOut) {
            controllers()->silent(info_.deviceId);
        } else {
            controllers()->answered(info_.deviceId);
        }
    }
    if (error == kDeviceUnreachable || error == kDeviceUnreachableOther || timedOut) {
        plan_.unreachableCode = error;
        LOG_WARN("Device[%s] cannot be reached [%s]; it is sent nothing.", info_.deviceId.c_str(), error.c_str());
        return;
    }
    courier::accessCapabilityComm::requestAcsCapability(plan_.acsAbility, info_.deviceId);
    stopped();
    protocol::DagPassThroughReq request;
    request.command = kFaceReaderCommand;
    request.inBuffer = kFaceReaderInBuffer;
    protocol::DagPassThroughRspData reply;
    const bool answered =
        courier::accessParamComm::dagThroughRequest(request, info_.deviceId, reply, kFaceReaderTimeoutMs);
    stopped();
    if (answered) {
        const std::string& readers = reply.dagPassThroughRsp.outBuffer;
        if (readers.empty()) {
            LOG_INFO("get device face cardreaderfailed, deviceguid[%s]", info_.deviceId.c_str());
        } else {
            const std::vector<int32_t> numbers = numberList(readers);
            plan_.faceReaders.insert(plan_.faceReaders.end(), numbers.begin(), numbers.end());
        }
    }
}

void CDeviceDownload::runSteps()
{
    waitForTurn();
    queryDevice();
    const std::vector<int> doors = plan_.deviceDoors(info_.deviceId);
    m_bEnableFace = !getFaceCardReaders(doors, Plan::kFaceReaderKind).empty();
    LOG_INFO("Device[%s]  m_bEnableFace is:[%d]", info_.deviceId.c_str(), m_bEnableFace ? 1 : 0);

    const bool withFace = m_bEnableFace && !info_.facePicture.empty();
    if (command_ == CMD_ADD || command_ == CMD_MODIFY) {
        // The deletes before an add clear what an earlier download left; the add's own steps
        // decide the device's result.
        LOG_INFO("==========CMD_ADD or CMD_MODIFY");
        if (!unreachable()) {
            // From here the controller may hold the record, whatever it answers.
            // Not stored (the connection logged it): a later removal still reaches its groups' doors.
            (void)RecordDeviceSession::add(info_.visitorRecordId, info_.deviceId);
        }
        if (withFace) {
            LOG_INFO("==========delFaces1()");
            delFaces();
        }
        if (!info_.CardNo.empty()) {
            LOG_INFO("==========delCards1()");
            delCards();
        }
        LOG_INFO("==========delPersons1()");
        delPersons();
        LOG_INFO("==========downloadPersonel()");
        if (!downloadPersonel()) {
            return;
        }
        if (!info_.CardNo.empty()) {
            LOG_INFO("==========downloadCards()");
            if (!downloadCards()) {
                return;
            }
        }
        if (withFace) {
            LOG_INFO("==========downloadFaces()");
            downloadFaces();
        }
    } else if (command_ == CMD_DELETE) {
        // Every delete step runs; any that leaves its item on the device fails the device.
        LOG_INFO("==========CMD_DELETE");
        if (m_bEnableFace && !info_.keepPerson) {
            LOG_INFO("==========delFaces2()");
            judgeDeleteStep(delFaces(), Failures::kFailFace);
        }
        if (!info_.CardNo.empty() && !info_.keepCard) {
            LOG_INFO("==========delCards2()");
            judgeDeleteStep(delCards(), Failures::kFailCard);
        }
        if (!info_.keepPerson) {
            LOG_INFO("==========delPersons2()");
            judgeDeleteStep(delPersons(), Failures::kFailPerson);
        }
    }
}

std::string CDeviceDownload::getFaceCardReaders(const std::vector<int>& doors, int kind) const
{
    return plan_.getFaceCardReaders(doors, kind);
}

int CDeviceDownload::getCommand(CMDDownload cmd, int kind) const
{
    return plan_.getCommand(cmd, kind);
}

bool CDeviceDownload::isSuccessCode(const std::string& code)
{
    return CBatchExchange::isSuccessCode(code);
}

void CDeviceDownload::clearFailRecord()
{
    if (info_.iResult == 1) {
        // Not removed (the connection logged it): the row stays until the next result.
        (void)failures().clear();
        if (command_ == CMD_DELETE) {
            // The controller no longer holds the record (or kept only what another visit holds).
            // Not removed (the connection logged it): a later removal goes there once more.
            (void)RecordDeviceSession::remove(info_.visitorRecordId, info_.deviceId);
        }
    }
}

void CDeviceDownload::execDownloadRequest(const std::vector<protocol::BatchPassThroughReq>& requests,
                                          CredDownloadResults& results)
{
    if (unreachable()) {
        if (command_ == CMD_DELETE) {
            info_.iResult = 3;
        }
        return;
    }
    CBatchExchange exchange(info_.deviceId, *owner_);
    for (const protocol::BatchPassThroughReq& request : requests) {
        const std::string code = exchange.run(request, results[request.command]);
        batchGuid_ = exchange.batchGuid();
        if (controllers() != nullptr && CBatchExchange::isCode(code, kTimeoutModule, kTimeoutNumber)) {
            controllers()->silent(info_.deviceId);  // the device never finished within the step's bound
        }
        if (CBatchExchange::isCode(code, kOfflineModule, kOfflineNumber) && command_ == CMD_DELETE) {
            LOG_INFO("===delete OffLine:[device:%s]-[VisitorRecordGuid:%s]", info_.deviceId.c_str(),
                     info_.visitorRecordId.c_str());
            // Not stored (the connection logged it): the download goes on; its result says it failed.
            (void)failures().store(Failures::kFailOffline, code, kDownloadTypeDelete);
            info_.iResult = 3;
        }
    }
}

std::string CDeviceDownload::runStep(int command, const std::string& itemId, const std::string& itemText,
                                     const std::string& preFilledCode, const std::string& enableCardReader, bool send,
                                     CredDownloadResults& results)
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

    credDownloadResult expected;
    expected.data.id = itemId;
    expected.data.code = preFilledCode;
    results[command].push_back(expected);
    if (send) {
        execDownloadRequest({request}, results);
    }
    return results[command].front().data.code;
}

bool CDeviceDownload::judgeAddStep(const std::string& code, int failType, const char* successLine,
                                   const char* failureLine)
{
    if (isSuccessCode(code)) {
        LOG_INFO("%s", successLine);
        info_.iResult = 1;
        return true;
    }
    // Not stored (the connection logged it): the download goes on; its result says it failed.
    (void)failures().store(failType, code, kDownloadTypeAdd);
    LOG_INFO("%s", failureLine);
    info_.iResult = 3;
    return false;
}

bool CDeviceDownload::judgeDeleteStep(const std::string& code, int failType)
{
    if (isSuccessCode(code) || code == kItemAlreadyGone) {
        return true;
    }
    // A device that went offline during the delete keeps the offline row of the exchange.
    const int type = CBatchExchange::isCode(code, kOfflineModule, kOfflineNumber) ? Failures::kFailOffline : failType;
    LOG_WARN("Delete step failed.Device[%s],VisitorRecordGuid[%s],FailType[%d],Code[%s]", info_.deviceId.c_str(),
             info_.visitorRecordId.c_str(), type, code.c_str());
    // Not stored (the connection logged it): the download goes on; its result says it failed.
    (void)failures().store(type, code, kDownloadTypeDelete);
    info_.iResult = 3;
    return false;
}

}  // namespace visitorserver
