// Parse and ToJson of the records that VisitorTerminalRecords.h declares.
#include "JSONStruct/VisitorTerminalRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/TextBounds.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(VisitorImage);
VS_JSON_RECORD_DEFINE(VisitorRight);
VS_JSON_RECORD_DEFINE(VisitorEvent);
VS_JSON_RECORD_DEFINE(Visitor);
VS_JSON_RECORD_DEFINE(EmployeeAuthEvent);
VS_JSON_RECORD_DEFINE(EmployeeAuthEventConfirm);
VS_JSON_RECORD_DEFINE(VisitorInfoSearchEvent);
VS_JSON_RECORD_DEFINE(VisitorInfoSearchEventConfirm);
VS_JSON_RECORD_DEFINE(QRCodeInfo);
VS_JSON_RECORD_DEFINE(VisitorEventConfirm);

bool VisitorEvent::Check(std::string& error)
{
    const std::pair<const char*, const std::string*> lines[] = {
        {"uuid", &uuid},
        {"mastervisitoruuid", &masterVisitorUuid},
        {"name", &visitorName},
        {"sex", &sex},
        {"IDNum", &idNum},
        {"authCode", &authCode},
        {"phoneNo", &phoneNo},
        {"cardNo", &cardNo},
        {"registerType", &registerType},
        {"registerStatus", &registerStatus},
        {"reason", &reason},
        {"visitTime", &visitTime},
        {"leaveTime", &leaveTime},
        {"appointmentVisitTime", &appointmentVisitTime},
        {"appointmentLeaveTime", &appointmentLeaveTime},
        {"receptionistName", &receptionistName},
        {"receptionistDepartment", &receptionistDepartment},
        {"plateNo", &plateNo},
        {"company", &company},
    };
    for (const auto& line : lines) {
        if (!checkLength(error, line.first, *line.second, kMaxLineChars)) {
            return false;
        }
    }
    std::size_t index = 0;
    for (const VisitorRight& right : visitorRightList) {
        if (!checkLength(error, "VisitorRightList[" + std::to_string(index++) + "].uuid", right.uuid, kMaxLineChars)) {
            return false;
        }
    }
    return checkLength(error, "belongings", belongings, kMaxFreeTextChars) &&
           checkLength(error, "address", address, kMaxFreeTextChars) &&
           checkLength(error, "remark", remark, kMaxFreeTextChars);
}

}  // namespace protocol
