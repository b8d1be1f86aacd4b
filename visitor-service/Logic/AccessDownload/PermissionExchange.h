#pragma once

#include <string>
#include <vector>

#include "JSONStruct/DeviceBodyRecords.h"
#include "Logic/AccessDownload/BatchExchange.h"
#include "Logic/AccessDownload/DeviceCommandPlan.h"
#include "Logic/AccessDownload/StopSignal.h"

namespace visitorserver {

// What an exchange puts on or takes off one controller.
struct ExchangeContent {
    std::string visitorRecordId;  // for the item ids and the log
    std::string employeeNo;
    std::string name;
    std::string cardNo;
    std::string beginTime;  // local date and time without zone
    std::string endTime;
    std::vector<int> doors;
    std::string facePicture;  // raw bytes; "" for no face
    // A removal leaves the person (and its face), respectively the card, that another record
    // should hold there.
    bool keepPerson = false;
    bool keepCard = false;
    // An add deletes a face that an earlier add under these numbers left, also when it sends none.
    bool clearFace = false;
    // An add sends the person (and its face) with the card; without, only the card (under the
    // person another record holds there).
    bool withPerson = true;
    // An add first deletes this card, which the record no longer holds there ("" none).
    std::string dropCardNo;
    // A removal on a controller that files faces by card deletes the face filed under this card
    // ("" none), whatever it keeps of the person and the card.
    std::string faceCardNo;
};

// How an add or a removal ended.
struct ExchangeOutcome {
    bool done = true;       // every judged step confirmed
    int failType = 0;       // of the first step that failed (CDownloadFailureRecorder's types)
    std::string code;       // its code
    bool late = false;      // a step timed out or the controller answered offline: nothing is known
    bool faceSent = false;  // the face add was confirmed
};

// The exchanges with one controller: its capability queries, then an add (deletes of face, card
// and person, not judged, then person, card and face) or a removal (face, card and person deletes,
// each judged; "23-6110", the item already gone, counts as done). A face filed by card is never
// deleted under an empty card number. One batch pass-through request
// per step, carried through by CBatchExchange. The stop is looked at before and after each
// exchange (DownloadStopped).
class CPermissionExchange {
public:
    CPermissionExchange(std::string deviceId, const CStopSignal& stop);

    // The capability queries: "" when the controller answered, else the code that says it cannot
    // be reached ("60-13001", "50-7", or "67-1015" when a query timed out).
    std::string queryDevice();
    const CDeviceCommandPlan& plan() const { return plan_; }
    // True when the controller has face-capable card readers.
    bool faceCapable() const;
    // True when it has and files faces by card (not in a face library by person): a face is
    // deleted there under the card it went out under.
    bool filesFacesByCard() const;

    ExchangeOutcome add(const ExchangeContent& content);
    ExchangeOutcome remove(const ExchangeContent& content);

private:
    // One step's single-item request; returns the item's final code.
    std::string runStep(int command, const std::string& itemId, const std::string& itemText,
                        const std::string& preFilledCode, const std::string& enableCardReader, bool send);
    // Records a judged step's code into `outcome`: false when it failed.
    bool judged(ExchangeOutcome& outcome, const std::string& code, int failType, bool removal) const;

    std::string addPerson();
    std::string addCard();
    std::string addFace();
    std::string delPerson();
    std::string delCard();
    // Deletes card `cardNo` in place of the content's.
    std::string delOtherCard(const std::string& cardNo);
    std::string delFace();
    // Deletes the face filed under card `cardNo` in place of the content's.
    std::string delFaceUnder(const std::string& cardNo);
    // text for a log line, with the visitor's numbers masked.
    std::string logged(const std::string& text) const;
    protocol::CardConfigParam cardConfig(bool valid) const;

    std::string deviceId_;
    const CStopSignal& stop_;
    CDeviceCommandPlan plan_;
    ExchangeContent content_;
    CMDDownload command_ = CMD_ADD;
    bool late_ = false;  // a step of the current add or removal timed out or met an offline answer
};

}  // namespace visitorserver
