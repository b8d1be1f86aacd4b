#pragma once
// Bodies and reply data of the access-point group routes: list, add, modify and delete groups of
// doors. Appointments and visitor records name a group by its GUID.
//
// Wire spellings that peers depend on: the add body's root key "visitAaccessGroupAddParam"
// (double a), the listed doors under "vistObjectResList" and the modify reply's key "code " with
// a trailing blank. A member for the key "name" is called groupName.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The members of one door of a group, shared by the three door records.
template <class Base>
struct VisitObjectFields : Base {
    std::string deviceGuid;    // access-control device that holds the door
    std::string objectGuid;    // the door
    std::string objGroupGuid;  // the door's group
    std::string objectName;
    int32_t objectNo = 0;
    int32_t objectType = 0;

    VS_JSON_RECORD(VisitObjectFields,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("objectGuid", objectGuid),
                   VS_FIELD("objGroupGuid", objGroupGuid),
                   VS_FIELD("objectName", objectName),
                   VS_FIELD("objectNo", objectNo),
                   VS_FIELD("objectType", objectType))
};

// A door of a group being added.
struct VisitObjectAdd : VisitObjectFields<IInboundData> {
    using VisitObjectFields::VisitObjectFields;
    const char* name() const override { return "visitObjectAdd"; }
};

// A door of a group being modified.
struct ObjectModify : VisitObjectFields<IInboundData> {
    using VisitObjectFields::VisitObjectFields;
    const char* name() const override { return "objectModify"; }
};

// A door of a listed group.
struct VistObjectRes : VisitObjectFields<IReturnData> {
    using VisitObjectFields::VisitObjectFields;
};

struct VisitAaccessGroupAddParam : IInboundData {
    std::string groupName;
    int32_t defaultGroup = 0;  // a number, not a JSON true/false
    std::string description;
    std::vector<VisitObjectAdd> visitObjectAddList;

    const char* name() const override { return "visitAaccessGroupAddParam"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(VisitAaccessGroupAddParam,
                   VS_FIELD("name", groupName),
                   VS_FIELD("defaultGroup", defaultGroup),
                   VS_FIELD("description", description),
                   VS_FIELD("visitObjectAddList", visitObjectAddList))
};

// The new content of the group named by the route; "description" comes before "defaultGroup".
struct VisitAccessGroupModifyParam : IInboundData {
    std::string groupName;
    std::string description;
    int32_t defaultGroup = 0;
    std::vector<ObjectModify> objectModifyList;

    const char* name() const override { return "visitAccessGroupModifyParam"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(VisitAccessGroupModifyParam,
                   VS_FIELD("name", groupName),
                   VS_FIELD("description", description),
                   VS_FIELD("defaultGroup", defaultGroup),
                   VS_FIELD("objectModifyList", objectModifyList))
};

// Reply data of the add route.
struct VisitAccessGroupAddedResult : IReturnData {
    std::string groupName;
    std::string accessGroupGuid;  // GUID given to the new group
    std::string code;             // result code as text, "0-0"

    VS_JSON_RECORD(VisitAccessGroupAddedResult,
                   VS_FIELD("name", groupName),
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("code", code))
};

// The modify route's result; its code is keyed "code " (trailing blank) for reading and writing.
struct VisitAccessGroupModifyResult : IReturnData {
    std::string groupName;
    std::string accessGroupGuid;
    std::string code;

    VS_JSON_RECORD(VisitAccessGroupModifyResult,
                   VS_FIELD("name", groupName),
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("code ", code))
};

// Reply data of the modify route.
struct VisitAccessGroupModifyResultData : IReturnData {
    VisitAccessGroupModifyResult visitAccessGroupModifyResult;

    VS_JSON_RECORD(VisitAccessGroupModifyResultData,
                   VS_FIELD("visitAccessGroupModifyResult", visitAccessGroupModifyResult))
};

// One stored group as the list route returns it.
struct VisitAccessGroupQueryResp : IReturnData {
    std::string accessGroupGuid;
    std::string groupName;
    int32_t defaultGroup = 0;
    std::string description;
    std::vector<VistObjectRes> vistObjectResList;

    VS_JSON_RECORD(VisitAccessGroupQueryResp,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("name", groupName),
                   VS_FIELD("defaultGroup", defaultGroup),
                   VS_FIELD("description", description),
                   VS_FIELD("vistObjectResList", vistObjectResList))
};

// Reply data of the list route.
struct VisitAccessGroupQueryResponseData : IReturnData {
    std::vector<VisitAccessGroupQueryResp> visitAccessGroupQueryResponse;

    VS_JSON_RECORD(VisitAccessGroupQueryResponseData,
                   VS_FIELD("visitAccessGroupQueryResponse", visitAccessGroupQueryResponse))
};

struct DeleteAccessPointGroupCondition : IInboundData {
    std::vector<std::string> deleteAccessPointGroupIDList;  // GUIDs of the groups to delete

    const char* name() const override { return "deleteAccessPointGroupCondition"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(DeleteAccessPointGroupCondition,
                   VS_FIELD("deleteAccessPointGroupIDList", deleteAccessPointGroupIDList))
};

// The outcome for one group named in the delete request.
struct DeleteAccessPointGroupRe : IReturnData {
    std::string guid;
    std::string code;  // "0-0" deleted; "1-1" kept, an appointment or visitor record refers to it

    VS_JSON_RECORD(DeleteAccessPointGroupRe, VS_FIELD("guid", guid), VS_FIELD("code", code))
};

// Reply data of the delete route: one entry per GUID of the request, in the request's order.
struct DeleteAccessPointGroupResultData : IReturnData {
    std::vector<DeleteAccessPointGroupRe> deleteAccessPointGroupResult;

    VS_JSON_RECORD(DeleteAccessPointGroupResultData,
                   VS_FIELD("deleteAccessPointGroupResult", deleteAccessPointGroupResult))
};

}  // namespace protocol
