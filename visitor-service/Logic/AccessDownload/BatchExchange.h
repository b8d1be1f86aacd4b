#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "JSONStruct/PassThroughRecords.h"
#include "Logic/AccessDownload/StopSignal.h"

namespace visitorserver {

// The expected result of one item of a batch, until the device reports it.
struct credDownloadResult {
    bool matched = false;           // the device reported this item
    protocol::BatchReturnData data;  // "id" the item id, "code" pre-filled until reported
};

// Expected results of a step by device command number.
using CredDownloadResults = std::map<int, std::vector<credDownloadResult>>;

// One batch pass-through request carried through with one device: the first exchange, its
// resends, the follow-ups until the device says it has finished, and the cancel of a batch given
// up. The transport sends each exchange once; this is the only resend rule:
//   - a first exchange whose send timed out ("67-1015") is sent again, 30 ms later, at most
//     kMaxSends times in all; a follow-up after such a code asks for the previous data again;
//   - any other failing code ends the batch with a cancel;
//   - the whole of it, the exchange in flight and the cancel included, ends within
//     kStepBoundMs on Keel::Clock: a resend or follow-up goes out only while there is room for
//     it and for a cancel (each waits at most the transport's wait of a batch exchange); when
//     there is none the batch is given up (cancelled when the device named it), and its
//     unreported items fail with the last failing code, or "67-1015" when the device never
//     finished.
// Before and after every exchange, and in every pause, the lane's stop is looked at
// (DownloadStopped).
class CBatchExchange {
public:
    static constexpr int kMaxSends = 3;
    static constexpr int64_t kStepBoundMs = 120000;
    // The transport's wait for one batch exchange (the route's time-out).
    static int64_t exchangeWaitMs();

    CBatchExchange(const std::string& deviceId, const CStopSignal& stop);

    // Runs the request and merges the device's reported items into `expected` (the entries of
    // the request's command). Returns the last code of the exchange ("0-0" when all went well).
    std::string run(const protocol::BatchPassThroughReq& request, std::vector<credDownloadResult>& expected);
    // The batch guid the device gave the last run ("" before one).
    const std::string& batchGuid() const { return batchGuid_; }

    // "" and "<a>-<b>" with b 0, or "68-1".
    static bool isSuccessCode(const std::string& code);
    // The code's first two numbers are module and number.
    static bool isCode(const std::string& code, int module, int number);

private:
    // One exchange; throws DownloadStopped when the stop came meanwhile.
    void send(const protocol::BatchPassThroughReq& request, protocol::BatchPassThroughRspData& reply,
              std::string& code) const;
    // The 30 ms pause before a resend or follow-up; throws DownloadStopped at the stop.
    void pause() const;
    // True while a further exchange and a cancel still fit into the step's bound.
    bool roomForAnother(int64_t deadline) const;
    void cancel(protocol::BatchPassThroughRspData& reply) const;

    std::string deviceId_;
    const CStopSignal& stop_;
    std::string batchGuid_;
};

}  // namespace visitorserver
