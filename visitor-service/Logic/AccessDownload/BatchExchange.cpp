#include "Logic/AccessDownload/BatchExchange.h"

#include "JSONStruct/StringConvert.h"
#include "courier/AccessParamComm.h"
#include "courier/CourierRoutes.h"
#include "keel/Clock.h"
#include "keel/Log.h"
#include "keel/StringUtil.h"

namespace visitorserver {
namespace {

constexpr const char kNoError[] = "0-0";
constexpr const char kSendTimedOut[] = "67-1015";  // the framework did not answer in time
constexpr int64_t kPauseMs = 30;                    // between the exchanges of one batch

bool isSendTimeout(const std::string& code)
{
    return CBatchExchange::isCode(code, 67, 1015);
}

// Merges the device's reported items into the expected results.
void mergeResults(const std::vector<protocol::BatchReturnData>& reported, std::vector<credDownloadResult>& expected)
{
    for (const protocol::BatchReturnData& item : reported) {
        for (credDownloadResult& entry : expected) {
            if (entry.data.id == item.id) {
                entry.matched = true;
                entry.data.code = item.code;
                entry.data.outBuffer = item.outBuffer;
                entry.data.outBufferEncoding = item.outBufferEncoding;
            }
        }
    }
}

}  // namespace

int64_t CBatchExchange::exchangeWaitMs()
{
    return courier::route(courier::RequestKind::AccessBatchPassThrough).timeoutMs;
}

CBatchExchange::CBatchExchange(const std::string& deviceId, const CStopSignal& stop)
    : deviceId_(deviceId), stop_(stop)
{
}

bool CBatchExchange::isSuccessCode(const std::string& code)
{
    if (code.empty()) {
        return true;
    }
    std::vector<std::string> pieces;
    Keel::StringUtil::SplitString(pieces, code, "-");
    if (pieces.size() != 2) {
        return false;
    }
    return pieces[1] == "0" || (pieces[0] == "68" && pieces[1] == "1");
}

bool CBatchExchange::isCode(const std::string& code, int module, int number)
{
    std::vector<int32_t> numbers;
    splitIntList(numbers, code, '-');
    return numbers.size() >= 2 && numbers[0] == module && numbers[1] == number;
}

void CBatchExchange::send(const protocol::BatchPassThroughReq& request, protocol::BatchPassThroughRspData& reply,
                          std::string& code) const
{
    if (stop_.isSet()) {
        throw DownloadStopped();
    }
    courier::accessParamComm::batchPassThroughRequest(request, deviceId_, reply, code);
    if (stop_.isSet()) {
        throw DownloadStopped();
    }
}

void CBatchExchange::pause() const
{
    if (stop_.pause(kPauseMs)) {
        throw DownloadStopped();
    }
}

bool CBatchExchange::roomForAnother(int64_t deadline) const
{
    return Keel::Clock::NowMs() + 2 * exchangeWaitMs() <= deadline;
}

void CBatchExchange::cancel(protocol::BatchPassThroughRspData& reply) const
{
    protocol::BatchPassThroughReq cancel;
    cancel.guid = batchGuid_;
    cancel.cancel = true;
    std::string cancelCode;
    send(cancel, reply, cancelCode);
}

std::string CBatchExchange::run(const protocol::BatchPassThroughReq& request, std::vector<credDownloadResult>& expected)
{
    std::string code = kNoError;
    protocol::BatchPassThroughRspData reply;
    protocol::BatchPassThroughRsp& answer = reply.batchPassThroughRsp;
    const int64_t deadline = Keel::Clock::NowMs() + kStepBoundMs;
    bool givenUp = false;
    batchGuid_.clear();

    // The first exchange, sent again while its send times out.
    for (int sends = 1;; ++sends) {
        send(request, reply, code);
        if (isSuccessCode(code) || !isSendTimeout(code)) {
            break;
        }
        if (sends >= kMaxSends || !roomForAnother(deadline)) {
            givenUp = true;
            break;
        }
        pause();
        LOG_INFO("CDeviceDownload::batchPassThroughRequest failed, lpc send data timeout:[%s]", code.c_str());
    }

    batchGuid_ = answer.guid;
    while (!answer.isFinish && !givenUp) {
        pause();
        mergeResults(answer.batchReturnDataList, expected);
        const bool askAgain = isSendTimeout(code);
        if (!isSuccessCode(code)) {
            LOG_INFO("DeviceDownload batchPassThroughRequest error code :[%s]", code.c_str());
        }
        if ((!isSuccessCode(code) && !askAgain) || !roomForAnother(deadline)) {
            if (isSuccessCode(code) || askAgain) {
                LOG_ERROR("CDeviceDownload::batchPassThroughRequest gave up within [%lld] ms.Device[%s],Code[%s]",
                          static_cast<long long>(kStepBoundMs), deviceId_.c_str(), code.c_str());
                code = kSendTimedOut;  // the device never finished: its items are not done
            }
            LOG_INFO("CDeviceDownload::batchPassThroughRequest download failed[%s]", code.c_str());
            givenUp = true;
            break;
        }
        answer.batchReturnDataList.clear();
        answer.isFinish = false;
        protocol::BatchPassThroughReq followUp;
        followUp.guid = batchGuid_;
        followUp.getPreviousData = askAgain;
        send(followUp, reply, code);
    }
    if (givenUp) {
        answer.batchReturnDataList.clear();
        answer.isFinish = false;
        if (!batchGuid_.empty()) {
            cancel(reply);
        }
    }
    if (answer.isFinish) {
        mergeResults(answer.batchReturnDataList, expected);
    }
    if (code != kNoError) {
        for (credDownloadResult& entry : expected) {
            if (!entry.matched) {
                entry.data.code = code;
            }
        }
    }
    return code;
}

}  // namespace visitorserver
