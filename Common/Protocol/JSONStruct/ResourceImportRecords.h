#pragma once
// Payloads of the framework's IPC methods "importGroup" (devices and their resources imported
// into a group, answered per device and per resource), "getResourceOverview" (resources in use
// out of the total, per kind) and "getDeviceInfo" (devices with their resources, chosen by a
// condition). The service carries the codes, guids and result texts unchanged.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The resources of one kind to import with a device.
struct ResourceImport : ILPCData {
    int32_t type = 0;
    std::vector<std::string> guidList;

    VS_JSON_RECORD(ResourceImport, VS_FIELD("type", type), VS_FIELD("guidList", guidList))
};

// One device to import, with its resources by kind.
struct DeviceImport : ILPCData {
    std::string guid;
    std::vector<ResourceImport> resourceImportList;

    VS_JSON_RECORD(DeviceImport,
                   VS_FIELD("guid", guid),
                   VS_FIELD("resourceImportList", resourceImportList))
};

struct ImportGroupRequestData : ILPCData {
    std::string groupGuid;  // the group to import into
    std::vector<DeviceImport> deviceImportList;

    const char* name() const override { return "importGroup"; }
    VS_JSON_RECORD(ImportGroupRequestData,
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("deviceImportList", deviceImportList))
};

// The result of one imported resource; "code" is a text, not a number.
struct ResourceImportResult : ILPCData {
    std::string guid;
    std::string elementGuid;
    std::string code;

    VS_JSON_RECORD(ResourceImportResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("elementGuid", elementGuid),
                   VS_FIELD("code", code))
};

// The result of one imported device and of its resources; "code" is a text, not a number.
struct DeviceImportResult : ILPCData {
    std::string guid;
    std::string code;
    std::vector<ResourceImportResult> resourceImportResultList;

    VS_JSON_RECORD(DeviceImportResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("code", code),
                   VS_FIELD("resourceImportResultList", resourceImportResultList))
};

struct ImportGroupResponseData : ILPCData {
    std::vector<DeviceImportResult> deviceImportResultList;

    const char* name() const override { return "importGroup"; }
    VS_JSON_RECORD(ImportGroupResponseData,
                   VS_FIELD("deviceImportResultList", deviceImportResultList))
};

// Use of one kind of resource; "resourceType" is a text here.
struct ResourceOverview : ILPCData {
    std::string resourceName;
    std::string resourceType;
    int32_t used = 0;
    int32_t total = 0;

    VS_JSON_RECORD(ResourceOverview,
                   VS_FIELD("resourceName", resourceName),
                   VS_FIELD("resourceType", resourceType),
                   VS_FIELD("used", used),
                   VS_FIELD("total", total))
};

struct GetResourceOverviewResponseData : ILPCData {
    std::vector<ResourceOverview> resourceOverviewList;

    const char* name() const override { return "getResourceOverview"; }
    VS_JSON_RECORD(GetResourceOverviewResponseData,
                   VS_FIELD("resourceOverviewList", resourceOverviewList))
};

// Which devices and resources "getDeviceInfo" asks for. The wire keys are spelled
// "deivceCategoryList" and "...AddtionalFieldList"; peers send them so.
struct QueryDeviceInfoCondition : ILPCData {
    std::vector<int32_t> deivceCategoryList;
    std::vector<std::string> guidList;
    int32_t resourceType = 0;  // an integer here, unlike ResourceOverview's text
    std::vector<std::string> devAddtionalFieldList;
    std::vector<std::string> resAddtionalFieldList;

    VS_JSON_RECORD(QueryDeviceInfoCondition,
                   VS_FIELD("deivceCategoryList", deivceCategoryList),
                   VS_FIELD("guidList", guidList),
                   VS_FIELD("resourceType", resourceType),
                   VS_FIELD("devAddtionalFieldList", devAddtionalFieldList),
                   VS_FIELD("resAddtionalFieldList", resAddtionalFieldList))
};

struct GetDeviceInfoRequestData : ILPCData {
    QueryDeviceInfoCondition queryDeviceInfoCondition;

    const char* name() const override { return "getDeviceInfo"; }
    VS_JSON_RECORD(GetDeviceInfoRequestData,
                   VS_FIELD("queryDeviceInfoCondition", queryDeviceInfoCondition))
};

// One resource of a device.
struct DevResource : ILPCData {
    std::string guid;
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t no = 0;  // the resource's number
    std::string id;
    bool enable = false;
    bool online = false;

    VS_JSON_RECORD(DevResource,
                   VS_FIELD("guid", guid),
                   VS_FIELD("type", type),
                   VS_FIELD("subtype", subtype),
                   VS_FIELD("no", no),
                   VS_FIELD("id", id),
                   VS_FIELD("enable", enable),
                   VS_FIELD("online", online))
};

struct DeviceInfo : ILPCData {
    std::string guid;
    std::string deviceName;  // the key "name"
    std::string ip;
    std::string serialNo;
    std::vector<DevResource> devResourceList;

    VS_JSON_RECORD(DeviceInfo,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", deviceName),
                   VS_FIELD("ip", ip),
                   VS_FIELD("serialNo", serialNo),
                   VS_FIELD("devResourceList", devResourceList))
};

struct GetDeviceInfoResponseData : ILPCData {
    std::vector<DeviceInfo> deviceInfoList;

    const char* name() const override { return "getDeviceInfo"; }
    VS_JSON_RECORD(GetDeviceInfoResponseData, VS_FIELD("deviceInfoList", deviceInfoList))
};

}  // namespace protocol
