// Parse and ToJson of the records that AccessPointGroupRecords.h declares.
#include "JSONStruct/AccessPointGroupRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/TextBounds.h"

namespace protocol {

VS_JSON_RECORD_DEFINE_TEMPLATE(VisitObjectFields);
template struct VisitObjectFields<IInboundData>;
template struct VisitObjectFields<IReturnData>;
VS_JSON_RECORD_DEFINE(VisitAaccessGroupAddParam);
VS_JSON_RECORD_DEFINE(VisitAccessGroupModifyParam);
VS_JSON_RECORD_DEFINE(VisitAccessGroupAddedResult);
VS_JSON_RECORD_DEFINE(VisitAccessGroupModifyResult);
VS_JSON_RECORD_DEFINE(VisitAccessGroupModifyResultData);
VS_JSON_RECORD_DEFINE(VisitAccessGroupQueryResp);
VS_JSON_RECORD_DEFINE(VisitAccessGroupQueryResponseData);
VS_JSON_RECORD_DEFINE(DeleteAccessPointGroupCondition);
VS_JSON_RECORD_DEFINE(DeleteAccessPointGroupRe);
VS_JSON_RECORD_DEFINE(DeleteAccessPointGroupResultData);

namespace {

// A group's name and description, and the texts of its doors (the list named `doorList`).
template <class Door>
bool checkGroup(std::string& error, const std::string& groupName, const std::string& description,
                const std::string& doorList, const std::vector<Door>& doors)
{
    if (!checkLength(error, "name", groupName, kMaxLineChars) ||
        !checkLength(error, "description", description, kMaxFreeTextChars)) {
        return false;
    }
    for (std::size_t i = 0; i < doors.size(); ++i) {
        const std::string in = doorList + "[" + std::to_string(i) + "].";
        const Door& door = doors[i];
        if (!checkLength(error, in + "deviceGuid", door.deviceGuid, kMaxLineChars) ||
            !checkLength(error, in + "objectGuid", door.objectGuid, kMaxLineChars) ||
            !checkLength(error, in + "objGroupGuid", door.objGroupGuid, kMaxLineChars) ||
            !checkLength(error, in + "objectName", door.objectName, kMaxLineChars)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool VisitAaccessGroupAddParam::Check(std::string& error)
{
    return checkGroup(error, groupName, description, "visitObjectAddList", visitObjectAddList);
}

bool VisitAccessGroupModifyParam::Check(std::string& error)
{
    return checkGroup(error, groupName, description, "objectModifyList", objectModifyList);
}

bool DeleteAccessPointGroupCondition::Check(std::string& error)
{
    return checkLines(error, "deleteAccessPointGroupIDList", deleteAccessPointGroupIDList);
}

}  // namespace protocol
