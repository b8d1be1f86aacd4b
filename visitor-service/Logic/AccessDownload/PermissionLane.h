#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "DatabaseSession/PermissionLedgerSession.h"
#include "Logic/AccessDownload/PermissionExchange.h"
#include "Logic/AccessDownload/PermissionSides.h"
#include "Logic/AccessDownload/StopSignal.h"

namespace visitorserver {

// What a lane is given besides its controller and stop.
struct LaneHooks {
    // Sends the record's "downloadPermission" notification with its result.
    std::function<void(const std::string& visitorRecordId, int result)> notify;
    // Fetches a face picture by its stored reference: true with the bytes, else false with the
    // fetch's code.
    std::function<bool(std::string& picture, std::string& code, const std::string& url)> fetchPicture;
};

// One controller's lane: it makes what the controller may hold (the ledger) equal to what it
// should hold (the database), one step at a time. A step takes the controller's most urgent mark
// (a visitor who should no longer be there before the adds that wait, a change's before a
// re-check's, each the oldest first), compares the pair's two sides and, when they differ, runs one
// exchange (an add, or a removal by the ledger's keys), with the ledger's state written before it
// goes out and after its answer; then it takes the mark off (unless the pair was marked again
// meanwhile), stores the record's result and sends the notifications that are due.
//
// Lateness is the lane's own: a capability query or a batch step that times out, or an offline
// answer, starts a back-off (firstBackoffMs(), doubled after each back-off that ends in another
// time-out, up to kBackoffCapMs; an exchange that goes through makes the next one the first's
// length again). An answer does not end it; its end or a login does, and marks every pair of the
// controller that is unknown or has a failure row. A pair that needs an exchange while the
// back-off runs is judged at once: its failure row ("67-1015"), no exchange. A failure without
// lateness (a refused step, a face picture not fetched) starts no back-off; the failed pairs are
// compared again after the first back-off's length. A step whose own database read or write fails
// keeps its mark and the pair's state, and the whole lane pauses for the first back-off's length
// (an Error line): every pair of the controller waits with it, then its marks are taken in order.
//
// A step writes only the ledger columns it decides, over the state it read, each other row read
// again in the batch that writes it; a row that changed meanwhile is left and its pair compared
// again. No copy of a row read before an exchange is written back after it.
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
    // One step; false when the controller had no mark, or the step could not read or store what
    // it needs (its mark stays). Throws DownloadStopped at the stop.
    bool step();
    // The controller logged in (and so may have lost what it held: reset, replaced): its back-off
    // ends, its capabilities are asked again, every "held" row of it becomes unknown and every
    // pair of its ledger is marked, to be sent again whole after the pairs a change marked.
    // `comesBack`: it had been taken away and is so no more. Marked on the caller's thread; when
    // that cannot be stored, the lane does it at its pace.
    void loggedIn(bool comesBack);
    bool inBackoff() const;
    // Milliseconds until the back-off ends, the failed pairs are compared again, or the lane comes
    // back to a step it could not store (Keel::Clock); -1 when none is due.
    int64_t untilBackoffEndMs() const;

private:
    // What one step read of its pair.
    struct Comparison {
        WantedPermission wanted;
        LedgerRow ledger;
        bool held = false;  // the pair has a ledger row
        int32_t failType = -1;
        bool removed = false;  // the controller is taken away
    };
    // How a step ended: its pair compared (the mark goes), the pair to be compared again at once
    // (a removal under other keys, the add follows), or the step's own read or write failed.
    enum class StepEnd { Compared, Again, Failed };
    // Writes a step leaves for its end: run in the grouped commit that takes the pair's mark off
    // (CDatabaseConn::runGrouped), maybe on another lane's thread while this one waits, maybe more
    // than once; each starts from what it captured.
    using Writes = std::function<bool()>;
    // A re-check of the controller's pairs that is due (PermissionLedgerSession::markRecheck).
    struct Recheck {
        bool due = false;
        bool allPairs = false;
        bool resend = false;
        bool comesBack = false;
    };
    // What a removal of a row leaves for the registered visits that should hold its keys there.
    struct RemovalPlan {
        bool keepPerson = false;
        bool keepCard = false;
        bool cardGoes = false;     // its card goes, no visit keeps it
        bool cardToOwner = false;  // the card is kept for `owner`: it passes with the row
        bool faceGoes = false;     // the face filed under its FaceCard goes
        std::string owner;         // the visit that holds its person there now ("" none)
    };
    // One add: what goes out and the ledger rows around it.
    struct AddPlan {
        ExchangeContent content;
        LedgerRow row;                // the pair's row as it is written before the exchange
        std::vector<LedgerRow> same;  // the controller's rows under its keys
        bool wantsFace = false;
        std::string pictureCode;      // the picture fetch's code when it failed
        bool byCard = false;          // the controller files faces by card
        std::string faceCardBefore;   // the row's FaceCard before the add
    };

    // The step's phases.
    bool paused();
    bool runDueRecheck();
    bool writeRecheck(const Recheck& recheck);
    bool compare(Comparison& c, const MarkedPair& pair);
    // What the pair needs: at most one exchange, and into `tail` the writes that record it.
    StepEnd act(const MarkedPair& pair, Comparison& c, Writes& tail);
    // act, with an exception out of the pair's exchange (a picture fetch, a query, a step) failing
    // that pair; the lane goes on.
    StepEnd actGuarded(const MarkedPair& pair, Comparison& c, Writes& tail);
    StepEnd compareHeld(const MarkedPair& pair, Comparison& c, Writes& tail);
    // The face the row filed under a card that is not its own there goes (a delete under that card
    // only), before anything else of the pair is compared again.
    StepEnd takeFaceOff(const MarkedPair& pair, const LedgerRow& ledger, Writes& tail);
    // The rows of `rows` (but `exceptId`'s) whose face went out under `faceCard` become unknown and
    // are marked, in one batch: a delete under that card is about to go out.
    bool unknowFaces(const std::vector<LedgerRow>& rows, const std::string& faceCard, const std::string& exceptId);
    // Stores the step's `tail` and, when the pair was compared, its finish, in one grouped commit;
    // then sends the notifications due. False when that could not be stored.
    bool store(const MarkedPair& pair, StepEnd end, const Writes& tail);
    // `first`, then `second`.
    static Writes then(Writes first, Writes second);
    // The step could not read or store what it needs (`what`): its mark stays, and the lane comes
    // back after the first back-off's length.
    void failed(const std::string& what);

    // The back-off ended: it is over and the pairs to re-check are due.
    void endBackoffIfDue();
    void startBackoff(const std::string& code);
    // An exchange ended: a late one starts the back-off, one that went through makes the next
    // back-off the first's length.
    void noteAnswer(const ExchangeOutcome& outcome);
    // Whether the pair's exchange may go out now. Else it is judged at once, without one, into
    // `tail`: while the back-off runs (failure row "67-1015"), or when the controller does not
    // answer its capability queries (failure row of `failType` with their code).
    bool mayExchange(const MarkedPair& pair, int failType, int downloadType, Writes& tail);

    // The pair needs no exchange: its failure row goes.
    Writes converge(const MarkedPair& pair);
    // The pair's row must go (the record should hold none of its keys there, or holds others now).
    StepEnd takeRowOff(const MarkedPair& pair, const Comparison& c, bool thenAdd, Writes& tail);
    bool planRemoval(RemovalPlan& plan, const std::string& visitorRecordId, const LedgerRow& ledger);
    StepEnd sendRemoval(const MarkedPair& pair, const LedgerRow& ledger, const RemovalPlan& plan, bool thenAdd,
                        Writes& tail);
    // The row goes (no owner), or passes to the plan's owner; its failure row goes.
    Writes rowGone(const std::string& visitorRecordId, const RemovalPlan& plan);
    // Before the removal goes out, in one batch: the row "removing", the records of its keys that
    // show 1 show 0, and the other rows that carry a key it deletes unknown. `unchanged` false
    // when the row was no longer as `ledger` says (nothing is written then, nothing goes out).
    bool markBeforeRemoval(bool& unchanged, const LedgerRow& ledger, const RemovalPlan& plan);
    // Hands the controller's row of record `from` to `plan.owner` (dropped when the owner has one),
    // and marks the owner's pair.
    bool passRow(const std::string& from, const RemovalPlan& plan);
    // True into `carried` when a row of the controller other than `exceptId`'s carries `cardNo`.
    bool cardCarried(bool& carried, const std::string& cardNo, const std::string& exceptId);

    StepEnd sendAdd(const MarkedPair& pair, const Comparison& c, Writes& tail);
    bool planAdd(AddPlan& add, const MarkedPair& pair, const Comparison& c);
    // Before the add goes out, in one batch: the pair's row "sending", the records of its keys
    // that show 1 show 0, and the other rows under its person unknown (the add deletes before it
    // adds).
    bool markBeforeAdd(const AddPlan& add);
    // After the add's answer: the row "held", the failure row, and the other rows under its keys.
    bool recordAdd(const AddPlan& add, const ExchangeOutcome& outcome, const WantedPermission& wanted);
    bool afterAdd(const AddPlan& add, bool faceSent);

    // The pair is compared: its mark taken off, its request pairs covered, its record's result
    // stored and those of the other visits that share its numbers; `notices` gets the
    // notifications due. Inside the step's grouped commit.
    bool finish(const MarkedPair& pair, std::vector<std::pair<std::string, int>>& notices);
    // Marks the controller's pairs of the registered visits that share the record's numbers.
    bool markSharers(const std::string& visitorRecordId);
    // The records stored with one of the step's numbers (keys_), other than `visitorRecordId`;
    // `registeredOnly`: those "registered" only.
    bool sharersOf(std::set<std::string>& ids, const std::string& visitorRecordId, bool registeredOnly);
    // The capability queries when the lane does not know them; false when the controller did not
    // answer (its back-off has started).
    bool knowDevice(std::string& code);
    // Stores the pair's failure row; the lane compares its failed pairs again at the latest after
    // the first back-off's length (a refused step, a picture not fetched: no back-off).
    [[nodiscard]] bool storeFailure(const std::string& visitorRecordId, int failType, const std::string& code,
                                    int downloadType);
    Writes failure(const std::string& visitorRecordId, int failType, const std::string& code, int downloadType);

    const std::string device_;
    const CStopSignal& stop_;
    const LaneHooks hooks_;
    CPermissionExchange exchange_;
    bool known_ = false;  // the capabilities were asked since the last back-off or login
    // The numbers of the pair in the current step: the record's own, and those its ledger row
    // carries there (they may differ: a card the row no longer carries, a row under other keys).
    struct Numbers {
        std::string employeeNo;
        std::string cardNo;
    };
    Numbers keys_[2];

    mutable std::mutex backoffLock_;  // guards what follows
    int64_t backoffLengthMs_ = 0;
    int64_t backoffEndMs_ = 0;
    bool backoffRunning_ = false;
    bool forgetDevice_ = false;  // a login: the capabilities are asked again
    int64_t retryAtMs_ = 0;      // when the failed pairs are compared again; 0 none
    int64_t pausedUntilMs_ = 0;  // a step could not be stored: the lane comes back then; 0 none
    Recheck recheck_;            // a re-check that is due and not yet written
    uint64_t rechecksAsked_ = 0;
};

}  // namespace visitorserver
