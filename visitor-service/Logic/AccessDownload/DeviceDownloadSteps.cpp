#include "Logic/AccessDownload/DeviceDownload.h"

#include <cstdint>
#include <initializer_list>

#include "Communication/LpcInterface.h"
#include "JSONStruct/DeviceBodyRecords.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/StringConvert.h"
#include "Logic/AccessDownload/CardNumberMask.h"
#include "keel/Encrypt.h"
#include "keel/Log.h"
#include "keel/StringUtil.h"

// The six steps of a device's download: each builds its one item (id, body, pre-filled code) by
// the device's command plan and runs it through runStep.
namespace visitorserver {
namespace {

constexpr const char kItemNotReported[] = "23-6109";  // card and face items
constexpr const char kFaceWithoutKey[] = "23-6108";   // a face add without person or card key

using Failures = CDownloadFailureRecorder;
using Plan = CDeviceCommandPlan;

// The piece at `index` of text split at "#" (empty pieces kept); "" when there is none.
std::string keptPiece(const std::string& text, size_t index)
{
    std::vector<std::string> pieces;
    Keel::StringUtil::SplitString(pieces, text, "#");
    return index < pieces.size() ? pieces[index] : std::string();
}

std::string joined(std::initializer_list<std::string> pieces)
{
    std::string out;
    bool first = true;
    for (const std::string& piece : pieces) {
        if (!first) {
            out += '#';
        }
        out += piece;
        first = false;
    }
    return out;
}

std::vector<int32_t> readerNumbers(const std::string& commaText)
{
    std::vector<int32_t> numbers;
    splitIntList(numbers, commaText, ',');
    return numbers;
}

}  // namespace

protocol::CardConfigParam CDeviceDownload::cardConfig(bool valid) const
{
    protocol::CardConfigParam card;
    card.cardNo = info_.CardNo;
    card.cardValid = valid;
    card.cardType = 1;
    card.effectiveTime.enable = true;
    card.effectiveTime.beginTime = info_.beginTime;
    card.effectiveTime.endTime = info_.endTime;
    card.doorRight.assign(info_.doorNos.begin(), info_.doorNos.end());
    card.userName = info_.Name;
    return card;
}

std::string CDeviceDownload::logged(const std::string& text) const
{
    return withCardNoMasked(withMasked(text, info_.EmployeeNo, maskedEmployeeNo(info_.EmployeeNo)), info_.CardNo);
}

bool CDeviceDownload::downloadPersonel()
{
    LOG_INFO("===========  download Personel Start");
    const int command = getCommand(command_, Plan::kKindPerson);
    const std::string itemId = joined({info_.visitorRecordId, info_.EmployeeNo});

    protocol::AccessUserAuth person;
    person.employeeNo = info_.EmployeeNo;
    person.userName = info_.Name;
    person.userType = info_.userType;
    person.valid.enable = true;
    person.valid.beginTime = info_.beginTime;
    person.valid.endTime = info_.endTime;
    std::vector<int32_t> doors(info_.doorNos.begin(), info_.doorNos.end());
    joinIntList(person.doorRight, doors, ',');
    for (int door : info_.doorNos) {
        protocol::PersonRightPlan plan;
        plan.doorNo = door;
        plan.planTemplateNo = "1";
        person.rightPlan.push_back(plan);
    }
    const std::string itemText = toJsonString(person);

    const bool send = plan_.supportsUserInfo();
    if (send) {
        LOG_INFO("===download person:[device:%s]-[%d,%s]---%s", info_.deviceId.c_str(), command, logged(itemId).c_str(),
                 logged(protocol::logExcerpt(itemText)).c_str());
    } else {
        LOG_INFO("======== not download person, m_struAccessCapability.strIsSupportUserInfo = false  [record:%s]",
                 info_.visitorRecordId.c_str());
    }
    CredDownloadResults results;
    const std::string code = runStep(command, itemId, itemText, preFilled(""), "", send, results);
    return judgeAddStep(code, Failures::kFailPerson, "===========  download Person 1", "===========  download Person 2");
}

std::string CDeviceDownload::delPersons()
{
    LOG_INFO("===========  del person Start");
    const int command = getCommand(CMD_DELETE, Plan::kKindPerson);
    const std::string itemId = joined({info_.visitorRecordId, info_.EmployeeNo});
    const std::string itemText = info_.EmployeeNo;
    if (unreachable() && command_ == CMD_DELETE) {
        LOG_INFO("===delete Person OffLine:[device:%s]-[VisitorRecordGuid:%s]", info_.deviceId.c_str(),
                 info_.visitorRecordId.c_str());
    }
    protocol::CredCfgCond condition;
    condition.totalNum = 1;
    LOG_INFO("===  download person:[device:%s]-[%d,%s]---%s", info_.deviceId.c_str(), command, logged(itemId).c_str(),
             toJsonString(condition).c_str());
    const bool send = plan_.supportsUserInfo();
    if (!send) {
        LOG_INFO("======== not download person, m_struAccessCapability.strIsSupportUserInfo = false  [device:%s]",
                 info_.deviceId.c_str());
    }
    // A person delete the device never reports has not been done.
    CredDownloadResults results;
    return runStep(command, itemId, itemText, preFilled(send ? kItemNotReported : ""), "", send, results);
}

bool CDeviceDownload::downloadCards()
{
    if (command_ == CMD_DELETE) {
        return true;
    }
    LOG_INFO("===========  download Card Start");
    const int command = getCommand(command_, Plan::kKindCard);
    std::string itemId;
    std::string itemText;
    if (plan_.supportsUserInfo()) {
        itemId = joined({info_.visitorRecordId, info_.EmployeeNo, info_.CardNo});
        protocol::CardForPerson card;
        card.employeeNo = info_.EmployeeNo;
        card.cardNo = info_.CardNo;
        card.cardType = "normalCard";
        itemText = toJsonString(card);
    } else {
        itemId = info_.EmployeeNo;
        protocol::CardConfigParam card = cardConfig(true);
        for (int door : info_.doorNos) {
            protocol::CardRight right;
            right.doorNo = door;
            right.planTemplateNo = "1";
            card.cardRight.push_back(right);
        }
        card.employeeNo = 0;
        itemText = toJsonString(card);
    }
    LOG_INFO("===  download card:[device:%s]-[%d,%s]---%s", info_.deviceId.c_str(), command, logged(itemId).c_str(),
             logged(protocol::logExcerpt(itemText)).c_str());
    CredDownloadResults results;
    const std::string code = runStep(command, itemId, itemText, preFilled(kItemNotReported), "", true, results);
    return judgeAddStep(code, Failures::kFailCard, "===========  download Card 1", "===========  download Card 2");
}

std::string CDeviceDownload::delCards()
{
    LOG_INFO("===========  del Card Start");
    const int command = getCommand(CMD_DELETE, Plan::kKindCard);
    const bool personForm = plan_.supportsUserInfo();
    std::string itemId;
    std::string itemText;
    if (personForm) {
        itemId = joined({info_.visitorRecordId, info_.EmployeeNo, info_.CardNo});
        itemText = info_.CardNo;
    } else {
        itemId = joined({info_.EmployeeNo, info_.CardNo});
        protocol::CardConfigParam card = cardConfig(false);
        card.employeeNo = static_cast<int32_t>(stringToLong(info_.EmployeeNo));
        itemText = toJsonString(card);
    }
    if (unreachable() && command_ == CMD_DELETE) {
        if (personForm) {
            LOG_INFO("===delete face OffLine:[device:%s]-[VisitorRecordGuid:%s]", info_.deviceId.c_str(),
                     info_.visitorRecordId.c_str());
        } else {
            LOG_INFO("===delete card OffLine:[device:%s]-[VisitorRecordGuid:%s]", info_.deviceId.c_str(),
                     info_.visitorRecordId.c_str());
        }
    }
    const std::string excerpt = logged(protocol::logExcerpt(itemText));
    if (personForm) {
        LOG_INFO("===delete card:[device:%s]-[%d,%s]----%s", info_.deviceId.c_str(), command, logged(itemId).c_str(),
                 excerpt.c_str());
    } else {
        LOG_INFO("===  delete card:[device:%s]-[%d,%s]----%s", info_.deviceId.c_str(), command,
                 logged(itemId).c_str(), excerpt.c_str());
    }
    CredDownloadResults results;
    return runStep(command, itemId, itemText, preFilled(kItemNotReported), "", true, results);
}

bool CDeviceDownload::downloadFaces()
{
    if (command_ == CMD_DELETE) {
        return true;
    }
    LOG_INFO("===========  download Face Start");
    const int command = getCommand(command_, Plan::kKindFace);
    std::string faceData;
    Keel::Encrypt::Base64Encode(faceData, info_.facePicture);
    const std::string enableCardReader = getFaceCardReaders(plan_.deviceDoors(info_.deviceId), Plan::kFaceReaderKind);
    const std::string itemId = joined({info_.EmployeeNo, info_.CardNo, info_.visitorRecordId, "1"});

    // The face belongs to the visitor's person (person form) or card (card form), named by the
    // visitor's own fields: the item id's pieces shift when one of them is empty.
    std::string itemText;
    std::string key;
    if (plan_.supportsUserInfo()) {
        protocol::AddFaceForPer face;
        face.faceLibType = "blackFD";
        face.FDID = "1";
        face.FPID = info_.EmployeeNo;
        face.faceData = faceData;
        key = face.FPID;
        itemText = face.ToJsonString();
    } else {
        protocol::FaceConfigForCard face;
        face.cardNo = info_.CardNo;
        face.faceDataLength = info_.facePictureSize;
        face.enableCardReader = readerNumbers(getFaceCardReaders(info_.doorNos, Plan::kFaceReaderKind));
        face.faceID = 1;
        face.faceType = 1;
        face.faceData = faceData;
        key = face.cardNo;
        itemText = toJsonString(face);
    }
    const std::string code0 = preFilled(key.empty() ? kFaceWithoutKey : kItemNotReported);
    LOG_INFO("===  download Face:[device:%s]-[%d,%s]", info_.deviceId.c_str(), command, logged(itemId).c_str());
    CredDownloadResults results;
    const std::string code = runStep(command, itemId, itemText, code0, enableCardReader, true, results);
    return judgeAddStep(code, Failures::kFailFace, "===========  download Face 1", "===========  download Face 2");
}

std::string CDeviceDownload::delFaces()
{
    if (plan_.acsAbility.doorNo.max == 0) {
        return std::string();
    }
    LOG_INFO("===========  del Face Start");
    const int command = getCommand(CMD_DELETE, Plan::kKindFace);
    const std::string enableCardReader = getFaceCardReaders(plan_.deviceDoors(info_.deviceId), Plan::kFaceReaderKind);
    std::string itemId;
    std::string itemText;
    if (plan_.supportsFaceLibrary()) {
        itemId = joined({info_.EmployeeNo, "cardNo", "1"});
        protocol::DelFaceForPer face;
        face.FPID = info_.EmployeeNo;
        face.faceLibType = "blackFD";
        itemText = face.ToBareJsonString();
    } else {
        itemId = joined({info_.EmployeeNo, info_.CardNo, "1"});
        protocol::FaceDelete face;
        face.mode = 0;
        face.cardNoMode.cardNo = info_.CardNo;
        face.cardNoMode.enableCardReader = readerNumbers(enableCardReader);
        face.cardNoMode.faceID = {1};
        itemText = toJsonString(face);
    }
    LOG_INFO("===delete face:[device:%s]-[%d,%s]---%s", info_.deviceId.c_str(), command, logged(itemId).c_str(),
             logged(protocol::logExcerpt(itemText)).c_str());
    CredDownloadResults results;
    runStep(command, itemId, itemText, preFilled(kItemNotReported), enableCardReader, true, results);

    for (const credDownloadResult& entry : results[command]) {
        if (isSuccessCode(entry.data.code)) {
            continue;
        }
        std::vector<std::string> pieces;
        Keel::StringUtil::SplitString(pieces, entry.data.id, "#");
        int faceIndex = 0;
        if (pieces.size() == 3) {
            faceIndex = stringToInt(pieces[2]);
        } else if (pieces.size() == 2) {
            faceIndex = stringToInt(pieces[1]);
        }
        LOG_INFO("======delete face failed,employeeno:[%s],no:[%s],faceindex:[%d], error ---[%s]",
                 logged(keptPiece(entry.data.id, 0)).c_str(), logged(keptPiece(entry.data.id, 1)).c_str(), faceIndex,
                 entry.data.code.c_str());
    }
    return results[command].front().data.code;
}

}  // namespace visitorserver
