#pragma once
// Payloads of the framework's IPC methods about a component's system configuration page
// ("systemConfigPageChanged", "systemConfigPageSave") and about downloads
// ("showDownloadProgress", "operateDownload"). The service carries page ids, flags and
// download texts unchanged.
//
// Three of these records keep no presentKeys; the wire keys "id " and "needGetStream " end in
// one blank, which peers send and expect.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

struct SystemConfigPageChangedRequestData : ILPCData {
    std::string id;  // the key "id " with its trailing blank; "id" does not match

    const char* name() const override { return "systemConfigPageChanged"; }
    VS_JSON_RECORD_UNRECORDED(SystemConfigPageChangedRequestData, VS_FIELD("id ", id))
};

struct SystemConfigPageChangedResponseData : ILPCData {
    bool result = false;

    const char* name() const override { return "systemConfigPageChanged"; }
    VS_JSON_RECORD_UNRECORDED(SystemConfigPageChangedResponseData, VS_FIELD("result", result))
};

struct SystemConfigPageSaveRequestData : ILPCData {
    std::string id;  // no blank here
    bool save = false;

    const char* name() const override { return "systemConfigPageSave"; }
    VS_JSON_RECORD_UNRECORDED(SystemConfigPageSaveRequestData,
                              VS_FIELD("id", id),
                              VS_FIELD("save", save))
};

// What follows from a saved page.
struct SystemConfigPageSaveResponseData : ILPCData {
    bool result = false;
    bool needReboot = false;
    bool needGetStream = false;  // the key "needGetStream " with its trailing blank
    bool needSearchRecord = false;
    bool needSearchEvent = false;
    bool needSearchVca = false;
    bool playPerformanceChanged = false;

    const char* name() const override { return "systemConfigPageSave"; }
    VS_JSON_RECORD(SystemConfigPageSaveResponseData,
                   VS_FIELD("result", result),
                   VS_FIELD("needReboot", needReboot),
                   VS_FIELD("needGetStream ", needGetStream),
                   VS_FIELD("needSearchRecord", needSearchRecord),
                   VS_FIELD("needSearchEvent", needSearchEvent),
                   VS_FIELD("needSearchVca", needSearchVca),
                   VS_FIELD("playPerformanceChanged", playPerformanceChanged))
};

// One progress entry to show; "updateType" is a text.
struct ProgressD : ILPCData {
    std::string guid;
    std::string updateType;
    std::string progressName;  // the key "name"
    int32_t progress = 0;
    std::string component;

    VS_JSON_RECORD(ProgressD,
                   VS_FIELD("guid", guid),
                   VS_FIELD("updateType", updateType),
                   VS_FIELD("name", progressName),
                   VS_FIELD("progress", progress),
                   VS_FIELD("component", component))
};

struct ShowDownloadProgressRequestData : ILPCData {
    std::vector<ProgressD> progressDList;

    const char* name() const override { return "showDownloadProgress"; }
    VS_JSON_RECORD(ShowDownloadProgressRequestData, VS_FIELD("progressDList", progressDList))
};

// One operation on a download; "operationType" is a text.
struct Operation : ILPCData {
    std::string guid;
    std::string operationType;

    VS_JSON_RECORD(Operation,
                   VS_FIELD("guid", guid),
                   VS_FIELD("operationType", operationType))
};

struct OperateDownloadRequestData : ILPCData {
    std::string component;  // the component addressed
    std::vector<Operation> operationList;

    const char* name() const override { return "operateDownload"; }
    VS_JSON_RECORD(OperateDownloadRequestData,
                   VS_FIELD("component", component),
                   VS_FIELD("operationList", operationList))
};

}  // namespace protocol
