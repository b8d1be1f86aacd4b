#include "host/SimulatedDevice.h"

#include <algorithm>

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"
#include "host/HostRecords.h"
#include "host/HostViews.h"
#include "keel/Encrypt.h"

namespace frameworkhost {
namespace {

constexpr const char kSuccess[] = "0-0";
constexpr const char kUnreachable[] = "60-13001";  // capability queries and single commands
constexpr const char kOffline[] = "60-5003";       // batch exchanges
constexpr int32_t kFaceReaderCommand = 2250;
constexpr size_t kMaxOpenBatches = 1000;

// The kinds of answer that "slowIn" names.
constexpr const char kCapabilityKind[] = "capability";
constexpr const char kCommandKind[] = "command";
constexpr const char kBatchKind[] = "batch";

// Actions by a command's distance from its kind's base number.
constexpr int32_t kDelete = 0;
[[maybe_unused]] constexpr int32_t kAdd = 1;
constexpr int32_t kModify = 2;

const DeviceProfile kProfiles[] = {
    {"person-face", true, true, 2, "1,3"},
    {"person", true, false, 2, ""},
    {"card-face", false, false, 2, "1,3"},
    {"card", false, false, 2, ""},
};

// The object under `root` (the document itself when root is null); null when there is none.
const cJSON* objectOf(const cJSON* document, const char* root)
{
    const cJSON* object = root == nullptr ? document : cJSON_GetObjectItemCaseSensitive(document, root);
    return cJSON_IsObject(object) ? object : nullptr;
}

// A member's text ("" when the object or the member is absent).
std::string textOf(const cJSON* object, const char* key)
{
    std::string text;
    if (object != nullptr) {
        protocol::readTextMember(object, key, text);
    }
    return text;
}

// A member's text, a number written in decimal ("" when absent).
std::string numberOrText(const cJSON* object, const char* key)
{
    const cJSON* value = cJSON_GetObjectItemCaseSensitive(object, key);
    if (cJSON_IsNumber(value)) {
        return std::to_string(static_cast<long long>(value->valuedouble));
    }
    return cJSON_IsString(value) ? value->valuestring : "";
}

bool isCodeText(const std::string& text)
{
    const Keel::Error::ErrorCode code = protocol::Str2ErrorCode(text);
    return protocol::ErrorCode2Str(code) == text;
}

}  // namespace

bool deviceProfile(const std::string& name, DeviceProfile& profile)
{
    for (const DeviceProfile& known : kProfiles) {
        if (known.name == name) {
            profile = known;
            return true;
        }
    }
    return false;
}

void CSimulatedDevice::setFaults(const DeviceFaults& faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

DeviceAnswer CSimulatedDevice::replied(const char* kind, const std::string& code, const std::string& data) const
{
    DeviceAnswer answer;
    answer.outcome = DeviceAnswer::Replied;
    answer.reply.code = protocol::Str2ErrorCode(code);
    answer.reply.data = data;
    answer.delayMs = faults_.slowIn.empty() || faults_.slowIn.count(kind) != 0 ? faults_.slowMs : 0;
    return answer;
}

DeviceAnswer CSimulatedDevice::unanswered() const
{
    DeviceAnswer answer;
    answer.outcome = DeviceAnswer::Unanswered;
    return answer;
}

DeviceAnswer CSimulatedDevice::answerCapability(const std::string& capability)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (faults_.silent) {
        return unanswered();
    }
    if (faults_.offline) {
        return replied(kCapabilityKind, kUnreachable, "");
    }
    if (capability == "AccessControl") {
        return replied(kCapabilityKind, kSuccess, std::string("{\"AccessControl\": {\"isSupportUserInfo\": \"") +
                                     (profile_.personForm ? "true" : "false") + "\", \"isSupportFDLib\": \"" +
                                     (profile_.faceLibrary ? "true" : "false") + "\"}}");
    }
    return replied(kCapabilityKind, kSuccess, "{\"AcsAbility\": {\"doorNo\": {\"min\": 1, \"max\": " + std::to_string(profile_.doors) +
                                 "}}}");
}

DeviceAnswer CSimulatedDevice::answerCommand(int32_t command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (faults_.silent) {
        return unanswered();
    }
    if (faults_.offline) {
        return replied(kCommandKind, kUnreachable, "");
    }
    if (command != kFaceReaderCommand) {
        return replied(kCommandKind, kCommandUnsupported, "");
    }
    return replied(kCommandKind, kSuccess, "{\"dagPassThroughRsp\": {\"outBuffer\": \"" + profile_.faceReaders + "\"}}");
}

DeviceAnswer CSimulatedDevice::answerBatch(const protocol::BatchPassThroughReq& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (faults_.silent) {
        return unanswered();
    }
    if (faults_.offline) {
        return replied(kBatchKind, kOffline, "");
    }
    if (!request.guid.empty()) {
        const auto open = batches_.find(request.guid);
        if (open == batches_.end() || request.cancel) {
            if (open != batches_.end()) {
                batches_.erase(open);
            }
            protocol::BatchPassThroughRspData finished;
            finished.batchPassThroughRsp.guid = request.guid;
            finished.batchPassThroughRsp.isFinish = true;
            return replied(kBatchKind, kSuccess, finished.ToBareJsonString());
        }
        return nextRound(request.guid, open->second);
    }

    OpenBatch batch;
    batch.roundsLeft = faults_.rounds;
    const bool unreported = faults_.unreported.count(request.command) != 0;
    const auto refused = faults_.refuse.find(request.command);
    for (const protocol::BatchSendData& item : request.batchSendDataList) {
        if (unreported) {
            continue;
        }
        protocol::BatchReturnData report;
        report.id = item.id;
        report.code = refused != faults_.refuse.end() ? refused->second : apply(request.command, item.inBuffer);
        batch.pending.push_back(report);
    }
    if (batches_.size() >= kMaxOpenBatches) {
        batches_.erase(batches_.begin());  // a client that never follows up does not grow the device
    }
    const std::string guid = "batch-" + std::to_string(++nextBatch_);
    OpenBatch& stored = batches_[guid];
    stored = std::move(batch);
    return nextRound(guid, stored);
}

DeviceAnswer CSimulatedDevice::nextRound(const std::string& guid, OpenBatch& batch)
{
    // An even share of what is left, so the last round reports the rest.
    const size_t share = batch.roundsLeft <= 1 ? batch.pending.size() : batch.pending.size() / batch.roundsLeft;
    protocol::BatchPassThroughRspData data;
    data.batchPassThroughRsp.guid = guid;
    data.batchPassThroughRsp.batchReturnDataList.assign(batch.pending.begin(), batch.pending.begin() + share);
    batch.pending.erase(batch.pending.begin(), batch.pending.begin() + share);
    batch.roundsLeft = std::max(batch.roundsLeft - 1, 0);
    data.batchPassThroughRsp.isFinish = batch.roundsLeft == 0;
    if (data.batchPassThroughRsp.isFinish) {
        batches_.erase(guid);  // batch is gone from here on
    }
    return replied(kBatchKind, kSuccess, data.ToBareJsonString());
}

std::string CSimulatedDevice::apply(int32_t command, const std::string& inBuffer)
{
    if (command >= 8200 && command <= 8202 && profile_.personForm) {
        return applyPerson(command - 8200, inBuffer);
    }
    if (command >= 8203 && command <= 8205 && profile_.personForm) {
        return applyCard(command - 8203, true, inBuffer);
    }
    if (command >= 8150 && command <= 8152 && !profile_.personForm) {
        return applyCard(command - 8150, false, inBuffer);
    }
    if (command >= 8156 && command <= 8158 && !profile_.faceReaders.empty()) {
        return applyFace(command - 8156, false, inBuffer);
    }
    if (command >= 8209 && command <= 8211 && profile_.faceLibrary && !profile_.faceReaders.empty()) {
        return applyFace(command - 8209, true, inBuffer);
    }
    return kCommandUnsupported;
}

std::string CSimulatedDevice::applyPerson(int32_t action, const std::string& inBuffer)
{
    if (action == kDelete) {
        return persons_.erase(inBuffer) != 0 ? kSuccess : kItemAlreadyGone;
    }
    const protocol::JsonPtr document = VS_PARSE_JSON_TEXT(inBuffer);
    const cJSON* user = objectOf(document.get(), "UserInfo");
    const std::string employeeNo = textOf(user, "employeeNo");
    if (user == nullptr || employeeNo.empty()) {
        return kItemUnreadable;
    }
    if (action == kModify && persons_.count(employeeNo) == 0) {
        return kItemAlreadyGone;
    }
    Person& person = persons_[employeeNo];
    person.name = textOf(user, "name");
    person.doorRight = textOf(user, "doorRight");
    const cJSON* valid = objectOf(user, "Valid");
    person.beginTime = textOf(valid, "beginTime");
    person.endTime = textOf(valid, "endTime");
    return kSuccess;
}

std::string CSimulatedDevice::applyCard(int32_t action, bool personForm, const std::string& inBuffer)
{
    if (action == kDelete && personForm) {
        return cards_.erase(inBuffer) != 0 ? kSuccess : kItemAlreadyGone;
    }
    const protocol::JsonPtr document = VS_PARSE_JSON_TEXT(inBuffer);
    const cJSON* card = objectOf(document.get(), personForm ? "CardInfo" : "cardInfo");
    const std::string cardNo = textOf(card, "cardNo");
    if (card == nullptr || cardNo.empty()) {
        return kItemUnreadable;
    }
    if (action == kDelete) {
        return cards_.erase(cardNo) != 0 ? kSuccess : kItemAlreadyGone;
    }
    if (action == kModify && cards_.count(cardNo) == 0) {
        return kItemAlreadyGone;
    }
    Card kept;
    kept.employeeNo = numberOrText(card, "employeeNo");
    if (personForm) {
        const auto owner = persons_.find(kept.employeeNo);
        if (owner == persons_.end()) {
            return kItemWithoutOwner;
        }
        kept.name = owner->second.name;
    } else {
        kept.name = textOf(card, "userName");
    }
    cards_[cardNo] = kept;
    return kSuccess;
}

std::string CSimulatedDevice::applyFace(int32_t action, bool library, const std::string& inBuffer)
{
    const protocol::JsonPtr document = VS_PARSE_JSON_TEXT(inBuffer);
    if (!document) {
        return kItemUnreadable;
    }
    // A face belongs to a person (a bare face-library record with "FPID") or to a card.
    std::string owner;
    std::string faceData;
    if (cJSON_GetObjectItemCaseSensitive(document.get(), "FPID") != nullptr) {
        const std::string fpid = textOf(document.get(), "FPID");
        if (persons_.count(fpid) == 0 && action != kDelete) {
            return kItemWithoutOwner;
        }
        owner = "person:" + fpid;
        faceData = textOf(document.get(), "faceData");
    } else if (library) {
        return kItemUnreadable;
    } else {
        const cJSON* face = action == kDelete ? objectOf(objectOf(document.get(), "faceDelete"), "cardNoMode")
                                              : objectOf(document.get(), "FaceConfig");
        const std::string cardNo = textOf(face, "cardNo");
        if (face == nullptr) {
            return kItemUnreadable;
        }
        if (cards_.count(cardNo) == 0 && action != kDelete) {
            return kItemWithoutOwner;
        }
        owner = "card:" + cardNo;
        faceData = textOf(face, "faceData");
    }
    if (action == kDelete) {
        return faces_.erase(owner) != 0 ? kSuccess : kItemAlreadyGone;
    }
    if (action == kModify && faces_.count(owner) == 0) {
        return kItemAlreadyGone;
    }
    std::string bytes;
    if (faceData.empty() || !Keel::Encrypt::Base64Decode(bytes, faceData)) {
        return kItemUnreadable;
    }
    faces_[owner] = bytes.size();
    return kSuccess;
}

std::string CSimulatedDevice::contents() const
{
    DeviceContentsView view;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        view.profile = profile_.name;
        for (const auto& [employeeNo, person] : persons_) {
            DevicePersonView item;
            item.employeeNo = employeeNo;
            item.name = person.name;
            item.doorRight = person.doorRight;
            item.beginTime = person.beginTime;
            item.endTime = person.endTime;
            view.persons.push_back(item);
        }
        for (const auto& [cardNo, card] : cards_) {
            DeviceCardView item;
            item.cardNo = cardNo;
            item.employeeNo = card.employeeNo;
            item.name = card.name;
            view.cards.push_back(item);
        }
        for (const auto& [owner, size] : faces_) {
            DeviceFaceView item;
            item.owner = owner;
            item.bytes = static_cast<int64_t>(size);
            view.faces.push_back(item);
        }
    }
    const protocol::JsonPtr root(view.ToJson());
    char* printed = cJSON_PrintUnformatted(root.get());
    const std::string text = printed != nullptr ? printed : "{}";
    cJSON_free(printed);
    return text;
}

void CDeviceModels::add(const std::string& guid, const DeviceProfile& profile)
{
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[guid] = std::make_shared<CSimulatedDevice>(profile);
}

std::shared_ptr<CSimulatedDevice> CDeviceModels::find(const std::string& guid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = devices_.find(guid);
    return found == devices_.end() ? nullptr : found->second;
}

DeviceModelReply putDeviceModel(CDeviceModels& models, const std::string& guid, const std::string& body)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    DeviceProfile profile;
    if (!cJSON_IsObject(root.get()) || !deviceProfile(textOf(root.get(), "profile"), profile)) {
        return {400, errorJson("\"profile\" must be one of \"person-face\", \"person\", \"card-face\", \"card\"")};
    }
    models.add(guid, profile);
    return {200, models.find(guid)->contents()};
}

DeviceModelReply setDeviceModelFaults(CDeviceModels& models, const std::string& guid, const std::string& body)
{
    const auto device = models.find(guid);
    if (!device) {
        return {404, errorJson("no stateful device [" + guid + "]")};
    }
    DeviceFaults faults;
    std::string error;
    if (!parseDeviceFaults(body, faults, error)) {
        return {400, errorJson(error)};
    }
    device->setFaults(faults);
    return {200, "{}"};
}

DeviceModelReply deviceModelContents(const CDeviceModels& models, const std::string& guid)
{
    const auto device = models.find(guid);
    if (!device) {
        return {404, errorJson("no stateful device [" + guid + "]")};
    }
    return {200, device->contents()};
}

bool parseDeviceFaults(const std::string& body, DeviceFaults& faults, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!cJSON_IsObject(root.get())) {
        error = "the body must be a JSON object";
        return false;
    }
    DeviceFaults read;
    const auto boolean = [&root, &error](const char* key, bool& out) {
        const cJSON* value = cJSON_GetObjectItemCaseSensitive(root.get(), key);
        if (value == nullptr) {
            return true;
        }
        if (!cJSON_IsBool(value)) {
            error = std::string("\"") + key + "\" must be true or false";
            return false;
        }
        out = cJSON_IsTrue(value);
        return true;
    };
    if (!boolean("offline", read.offline) || !boolean("silent", read.silent)) {
        return false;
    }
    const auto boundedNumber = [&root, &error](const char* key, int low, int high, int& out) {
        const cJSON* value = cJSON_GetObjectItemCaseSensitive(root.get(), key);
        if (value == nullptr) {
            return true;
        }
        if (!cJSON_IsNumber(value) || value->valuedouble < low || value->valuedouble > high ||
            value->valuedouble != static_cast<double>(static_cast<int>(value->valuedouble))) {
            error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high);
            return false;
        }
        out = static_cast<int>(value->valuedouble);
        return true;
    };
    if (!boundedNumber("slowMs", 0, kMaxSlowMs, read.slowMs) || !boundedNumber("rounds", 1, kMaxRounds, read.rounds)) {
        return false;
    }
    const cJSON* slowIn = cJSON_GetObjectItemCaseSensitive(root.get(), "slowIn");
    if (slowIn != nullptr && !cJSON_IsArray(slowIn)) {
        error = "\"slowIn\" must be an array of \"capability\", \"command\" or \"batch\"";
        return false;
    }
    const cJSON* kind = nullptr;
    cJSON_ArrayForEach(kind, slowIn)
    {
        const std::string name = cJSON_IsString(kind) ? kind->valuestring : "";
        if (name != kCapabilityKind && name != kCommandKind && name != kBatchKind) {
            error = "\"slowIn\" must be an array of \"capability\", \"command\" or \"batch\"";
            return false;
        }
        read.slowIn.insert(name);
    }
    const cJSON* refuse = cJSON_GetObjectItemCaseSensitive(root.get(), "refuse");
    if (refuse != nullptr && !cJSON_IsArray(refuse)) {
        error = "\"refuse\" must be an array";
        return false;
    }
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, refuse)
    {
        const cJSON* command = cJSON_GetObjectItemCaseSensitive(entry, "command");
        const std::string code = textOf(entry, "code");
        if (!cJSON_IsNumber(command) || !isCodeText(code)) {
            error = "each of \"refuse\" must be {\"command\": N, \"code\": \"<code text>\"}";
            return false;
        }
        read.refuse[command->valueint] = code;
    }
    const cJSON* unreported = cJSON_GetObjectItemCaseSensitive(root.get(), "unreported");
    if (unreported != nullptr && !cJSON_IsArray(unreported)) {
        error = "\"unreported\" must be an array of command numbers";
        return false;
    }
    cJSON_ArrayForEach(entry, unreported)
    {
        if (!cJSON_IsNumber(entry)) {
            error = "\"unreported\" must be an array of command numbers";
            return false;
        }
        read.unreported.insert(entry->valueint);
    }
    faults = read;
    return true;
}

}  // namespace frameworkhost
