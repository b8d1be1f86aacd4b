#pragma once
// Payloads of the framework's IPC methods about starting, querying and unloading components,
// refreshing resource names, exporting and importing a component's configuration files and the
// download status of access groups. The service reads only "path" of the two configuration-file
// requests; the codes, ids and percentages are the framework's and travel unchanged.
//
// Wire spellings stand as peers send them: "timeOut" and "sleepTimeS" with their capitals, the
// start request named "startframework" in small letters, and the result "code" a text, not a
// number. The reply of "unloadAllComponents" is named "unloadComponents". Every record here
// records the keys it finds. Members for the key "name" are called appName and resourceName.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// A component application named by its id: the members of "getAuxiliaryScreenApp" and
// "appTabRemoved".
struct AppIdFields : ILPCData {
    std::string id;

    VS_JSON_RECORD(AppIdFields, VS_FIELD("id", id))
};

struct GetAuxiliaryScreenAppRequestData : AppIdFields {
    using AppIdFields::AppIdFields;
    const char* name() const override { return "getAuxiliaryScreenApp"; }
};

struct GetAuxiliaryScreenAppResponseData : ILPCData {
    std::string id;
    std::string appName;  // the key "name"
    std::string tabIconPath;
    std::string tabSelIconPath;

    const char* name() const override { return "getAuxiliaryScreenApp"; }
    VS_JSON_RECORD(GetAuxiliaryScreenAppResponseData,
                   VS_FIELD("id", id),
                   VS_FIELD("name", appName),
                   VS_FIELD("tabIconPath", tabIconPath),
                   VS_FIELD("tabSelIconPath", tabSelIconPath))
};

struct AppTabRemovedRequestData : AppIdFields {
    using AppIdFields::AppIdFields;
    const char* name() const override { return "appTabRemoved"; }
};

struct UnloadAllComponentsRequestData : ILPCData {
    int32_t timeOut = 0;

    const char* name() const override { return "unloadAllComponents"; }
    VS_JSON_RECORD(UnloadAllComponentsRequestData, VS_FIELD("timeOut", timeOut))
};

// The reply of "unloadAllComponents", named and registered as "unloadComponents".
struct UnloadComponentsResponseData : ILPCData {
    bool complete = false;
    std::vector<std::string> componentUnloaded;
    int32_t componentUnloadingPercent = 0;

    const char* name() const override { return "unloadComponents"; }
    VS_JSON_RECORD(UnloadComponentsResponseData,
                   VS_FIELD("complete", complete),
                   VS_FIELD("componentUnloaded", componentUnloaded),
                   VS_FIELD("componentUnloadingPercent", componentUnloadingPercent))
};

// Start parameters of the framework, nested in "startframework".
struct StartParam : ILPCData {
    int32_t sleepTimeS = 0;
    std::string runPath;
    int32_t processId = 0;

    VS_JSON_RECORD(StartParam,
                   VS_FIELD("sleepTimeS", sleepTimeS),
                   VS_FIELD("runPath", runPath),
                   VS_FIELD("processId", processId))
};

struct StartframeworkRequestData : ILPCData {
    StartParam startParam;

    const char* name() const override { return "startframework"; }
    VS_JSON_RECORD(StartframeworkRequestData, VS_FIELD("startParam", startParam))
};

// A resource whose name is to be refreshed.
struct RefreshResourceGuid : ILPCData {
    int32_t type = 0;
    std::string guid;
    std::string deviceGuid;

    VS_JSON_RECORD(RefreshResourceGuid,
                   VS_FIELD("type", type),
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid))
};

struct RefreshResourceNameRequestData : ILPCData {
    std::vector<RefreshResourceGuid> refreshResourceGuidList;

    const char* name() const override { return "refreshResourceName"; }
    VS_JSON_RECORD(RefreshResourceNameRequestData,
                   VS_FIELD("refreshResourceGuidList", refreshResourceGuidList))
};

// The refreshed name of one resource, with its error-code text.
struct RefreshResourceResult : ILPCData {
    std::string guid;
    std::string resourceName;  // the key "name"
    std::string code;

    VS_JSON_RECORD(RefreshResourceResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", resourceName),
                   VS_FIELD("code", code))
};

struct RefreshResourceNameResponseData : ILPCData {
    std::vector<RefreshResourceResult> refreshResourceResultList;

    const char* name() const override { return "refreshResourceName"; }
    VS_JSON_RECORD(RefreshResourceNameResponseData,
                   VS_FIELD("refreshResourceResultList", refreshResourceResultList))
};

// The folder, UTF-8, that a component's configuration files are exported into or imported from.
struct ConfigurationFilesPathFields : ILPCData {
    std::string path;

    VS_JSON_RECORD(ConfigurationFilesPathFields, VS_FIELD("path", path))
};

// "path" is the target folder.
struct ExportConfigurationFilesRequestData : ConfigurationFilesPathFields {
    using ConfigurationFilesPathFields::ConfigurationFilesPathFields;
    const char* name() const override { return "exportConfigurationFiles"; }
};

// "path" is the source folder.
struct ImportConfigurationFilesRequestData : ConfigurationFilesPathFields {
    using ConfigurationFilesPathFields::ConfigurationFilesPathFields;
    const char* name() const override { return "importConfigurationFiles"; }
};

struct AccessGroupStatusDownloadRequestData : ILPCData {
    std::vector<std::string> accessGroupGuidList;
    bool download = false;

    const char* name() const override { return "accessGroupStatusDownload"; }
    VS_JSON_RECORD(AccessGroupStatusDownloadRequestData,
                   VS_FIELD("accessGroupGuidList", accessGroupGuidList),
                   VS_FIELD("download", download))
};

}  // namespace protocol
