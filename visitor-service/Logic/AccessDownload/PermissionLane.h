#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "Logic/AccessDownload/PermissionExchange.h"
#include "Logic/AccessDownload/StopSignal.h"

namespace visitorserver {

struct MarkedPair;
struct WantedPermission;
struct LedgerRow;

// What a lane is given besides its controller and stop.
struct LaneHooks {
    // Sends the record's "downloadPermission" notification with its result.
    std::function<void(const std::string& visitorRecordId, int result)> notify;
    // Fetches a face picture by its stored reference: true with the bytes, else false with the
    // fetch's code.
    std::function<bool(std::string& picture, std::string& code, const std::string& url)> fetchPicture;
};

// One controller's lane: it makes what the controller may hold (the ledger) equal to what it
// should hold (the database), one step at a time. A step takes the controller's oldest mark,
// compares the pair's two sides and, when they differ, runs one exchange (an add, or a removal by
// the ledger's keys), with the ledger's state written before it goes out and after its answer;
// then it takes the mark off (unless the pair was marked again meanwhile), stores the record's
// result and sends the notifications that are due.
//
// Lateness is the lane's own: a capability query or a batch step that times out, or an offline
// answer, starts a back-off (firstBackoffMs(), doubled after each back-off that ends in another
// time-out, up to kBackoffCapMs). An answer does not end it; its end or a login does, and marks
// every pair of the controller that is unknown or has a failure row. A pair that needs an exchange
// while the back-off runs is judged at once: its failure row ("67-1015"), no exchange. A failure
// without lateness (a refused step, a face picture not fetched) starts no back-off; the failed pairs
// are compared again after the first back-off's length.
//
// step() runs on one thread at a time (the lane's thread, or a test's); loggedIn, inBackoff and
// untilBackoffEndMs from any thread.
class CPermissionLane {
public:
    static constexpr int64_t kBackoffCapMs = 600000;
    // The first back-off: VS_DOWNLOAD_BACKOFF_MS (1 to kBackoffCapMs), else 30 s.
    static int64_t firstBackoffMs();

    CPermissionLane(std::string deviceGuid, const CStopSignal& stop, LaneHooks hooks);

    const std::string& device() const { return device_; }
    // One step; false when the controller had no mark (or the database could not be read).
    // Throws DownloadStopped at the stop.
    bool step();
    // The controller logged in, or came back: its back-off ends, its capabilities are asked
    // again, and every pair it may hold (`allPairs`) or that is unknown or failed is marked.
    void loggedIn(bool allPairs);
    bool inBackoff() const;
    // Milliseconds until the back-off ends, or the failed pairs are compared again (Keel::Clock); -1
    // when neither is due.
    int64_t untilBackoffEndMs() const;

private:
    // The back-off ended: it is over and the pairs to re-check are marked.
    void endBackoffIfDue();
    void startBackoff(const std::string& code);
    // The pair needs no exchange: the ledger follows what it should hold.
    bool converge(const MarkedPair& pair, const WantedPermission& wanted, bool held);
    // Hands the controller's row of record `from` to `owner` (dropped when `owner` has one), and
    // marks `owner`'s pair.
    bool passRow(const std::string& from, const std::string& owner);
    // The pair is compared: its mark taken off, its request pairs covered, its record's result
    // stored, and the due notifications sent.
    void finish(const MarkedPair& pair);
    // Marks the controller's pairs of the registered visits that share the record's numbers.
    bool markSharers(const std::string& visitorRecordId);
    // The results of the other visits that share the record's numbers.
    void judgeNumberSharers(const std::string& visitorRecordId);
    // One add, respectively removal, of the pair.
    void sendAdd(const MarkedPair& pair, const WantedPermission& wanted, const LedgerRow& ledger);
    // What a removal of a row leaves for the registered visits that should hold its numbers there.
    struct RemovalPlan {
        bool keepPerson = false;
        bool keepCard = false;
        bool cardGoes = false;  // its card goes, no visit keeps it
        std::string owner;      // the visit that holds its person there now ("" none)
    };
    bool planRemoval(RemovalPlan& plan, const std::string& visitorRecordId, const LedgerRow& ledger);
    // True when the controller lost the record (or the row passed on).
    bool sendRemoval(const MarkedPair& pair, const LedgerRow& ledger);
    // The capability queries when the lane does not know them; false when the controller did not
    // answer (its back-off has started).
    bool knowDevice(std::string& code);
    // Stores the pair's failure row; the lane compares its failed pairs again at the latest after
    // the first back-off's length (a refused step, a picture not fetched: no back-off).
    void storeFailure(const std::string& visitorRecordId, int failType, const std::string& code, int downloadType);

    const std::string device_;
    const CStopSignal& stop_;
    const LaneHooks hooks_;
    CPermissionExchange exchange_;
    bool known_ = false;  // the capabilities were asked since the last back-off or login
    struct {
        std::string employeeNo;
        std::string cardNo;
    } keys_;  // the numbers of the pair in the current step

    mutable std::mutex backoffLock_;  // guards the back-off
    int64_t backoffLengthMs_ = 0;
    int64_t backoffEndMs_ = 0;
    bool backoffRunning_ = false;
    bool forgetDevice_ = false;  // a login: the capabilities are asked again
    int64_t retryAtMs_ = 0;      // when the failed pairs are compared again; 0 none
};

}  // namespace visitorserver
