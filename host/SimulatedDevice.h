#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "JSONStruct/PassThroughRecords.h"
#include "host/SimulatedDevices.h"

namespace frameworkhost {

// What kind of access-control device a stateful simulated device is: its capability answers and
// face-capable card readers.
struct DeviceProfile {
    std::string name;
    bool personForm = false;   // "isSupportUserInfo": persons, and cards that belong to them
    bool faceLibrary = false;  // "isSupportFDLib": faces kept by person in a face library
    int doors = 2;             // "doorNo" 1..doors
    std::string faceReaders;   // the answer to the face card-reader query: "1,3", or "" for none
};

// The profiles by name: "person-face" (person form, face library, face readers 1 and 3),
// "person" (person form, no face reader), "card-face" (card form, face readers 1 and 3, faces
// kept by card) and "card" (card form, no face reader). False for another name.
bool deviceProfile(const std::string& name, DeviceProfile& profile);

// How a stateful simulated device misbehaves.
struct DeviceFaults {
    bool offline = false;             // capability and single commands "60-13001", batches "60-5003"
    int slowMs = 0;                   // every answer (of the kinds in slowIn) comes this much later
    std::set<std::string> slowIn;     // "capability", "command", "batch": the answers slowMs holds
                                      // back; empty: all of them
    bool silent = false;              // nothing is carried out and nothing answered
    std::map<int32_t, std::string> refuse;  // command -> the code every item of it is reported with
    std::set<int32_t> unreported;     // commands whose items are never reported (nor carried out)
    int rounds = 1;                   // a batch's report is spread over this many exchanges
};

// Limits of the faults a client may set.
constexpr int kMaxSlowMs = 60000;
constexpr int kMaxRounds = 100;

// Item codes of a stateful device (besides "0-0").
constexpr const char kItemAlreadyGone[] = "23-6110";   // a delete or modify of an item it does not hold
constexpr const char kItemWithoutOwner[] = "23-6111";  // a card or face for a person it does not hold
constexpr const char kItemUnreadable[] = "23-6112";    // an item body it cannot read
constexpr const char kCommandUnsupported[] = "23-6113";  // a command its profile does not have

// One access-control device that keeps what it is sent: persons, cards and faces, added,
// modified and deleted by the batch pass-through commands of the person (8200-8202), card
// (8150-8152 card form, 8203-8205 person form) and face (8156-8158 by card, 8209-8211 face
// library) kinds. Each item is carried out and reported on its own; a batch's report may be
// spread over several exchanges (DeviceFaults::rounds), which the follow-ups naming the batch's
// "guid" collect. Thread-safe.
class CSimulatedDevice {
public:
    explicit CSimulatedDevice(const DeviceProfile& profile) : profile_(profile) {}

    void setFaults(const DeviceFaults& faults);
    // The answer to the "AccessControl" or "AcsAbility" capability query.
    DeviceAnswer answerCapability(const std::string& capability);
    // The answer to a single command: 2250 lists the face-capable card readers.
    DeviceAnswer answerCommand(int32_t command);
    // The answer to one exchange of a batch (a first exchange, a follow-up or a cancel).
    DeviceAnswer answerBatch(const protocol::BatchPassThroughReq& request);
    // What the device holds, as JSON text: {"profile", "persons": [{"employeeNo", "name",
    // "doorRight", "beginTime", "endTime"}], "cards": [{"cardNo", "employeeNo", "name"}],
    // "faces": [{"owner", "bytes"}]}, each list in key order.
    std::string contents() const;

private:
    struct Person {
        std::string name;
        std::string doorRight;
        std::string beginTime;
        std::string endTime;
    };
    struct Card {
        std::string employeeNo;
        std::string name;
    };
    struct OpenBatch {
        std::vector<protocol::BatchReturnData> pending;  // reports not yet given out
        int roundsLeft = 1;
    };

    // Carries out one item of `command`; gives its code. The caller holds mutex_.
    std::string apply(int32_t command, const std::string& inBuffer);
    std::string applyPerson(int32_t action, const std::string& inBuffer);
    std::string applyCard(int32_t action, bool personForm, const std::string& inBuffer);
    std::string applyFace(int32_t action, bool library, const std::string& inBuffer);
    // The next part of an open batch's report; the caller holds mutex_.
    DeviceAnswer nextRound(const std::string& guid, OpenBatch& batch);
    // The answer of `kind` ("capability", "command" or "batch"), held back when it is slow.
    DeviceAnswer replied(const char* kind, const std::string& code, const std::string& data) const;
    // The answer of a silent device; the caller holds mutex_.
    DeviceAnswer unanswered() const;

    const DeviceProfile profile_;
    mutable std::mutex mutex_;
    DeviceFaults faults_;
    std::map<std::string, Person> persons_;  // by employee number
    std::map<std::string, Card> cards_;      // by card number
    std::map<std::string, size_t> faces_;    // owner ("person:<no>" or "card:<no>") -> picture bytes
    std::map<std::string, OpenBatch> batches_;
    uint64_t nextBatch_ = 0;
};

// The stateful simulated devices by guid. Thread-safe.
class CDeviceModels {
public:
    // Puts a new, empty device of `profile` at guid (replacing one there).
    void add(const std::string& guid, const DeviceProfile& profile);
    // The device at guid; null when there is none.
    std::shared_ptr<CSimulatedDevice> find(const std::string& guid) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<CSimulatedDevice>> devices_;
};

// A gateway answer: the HTTP status and the JSON body.
struct DeviceModelReply {
    int status = 200;
    std::string body;
};

// POST /host/devices/{guid}/device {"profile": "<name>"}: a new, empty stateful device at guid.
// 400 for an unknown profile.
DeviceModelReply putDeviceModel(CDeviceModels& models, const std::string& guid, const std::string& body);
// POST /host/devices/{guid}/faults: the stateful device's faults (parseDeviceFaults); 404 when
// guid has none, 400 for a bad body.
DeviceModelReply setDeviceModelFaults(CDeviceModels& models, const std::string& guid, const std::string& body);
// GET /host/devices/{guid}/contents: CSimulatedDevice::contents; 404 when guid has none.
DeviceModelReply deviceModelContents(const CDeviceModels& models, const std::string& guid);

// Reads the body of POST /host/devices/{guid}/faults: {"offline": bool, "slowMs": N,
// "slowIn": ["capability" | "command" | "batch", ...], "silent": bool, "refuse": [{"command": N,
// "code": "<code text>"}], "unreported": [N, ...], "rounds": N}, every member optional; slowMs
// 0..kMaxSlowMs, rounds 1..kMaxRounds. False with `error` set.
bool parseDeviceFaults(const std::string& body, DeviceFaults& faults, std::string& error);

}  // namespace frameworkhost
