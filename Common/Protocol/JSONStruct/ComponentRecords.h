#pragma once
// Payloads of the framework's IPC methods with which it loads components, asks a component for
// the handle of one of its windows or tells it to show one, asks for the permission code of a
// route and hears that a component was closed. The framework gives "type", "timeOut", the ids and
// the progress figures their meaning; the service reads only "url" and "method" of "getPermCode".
//
// Wire spellings stand as peers send them: "filePath" and "timeOut" with a capital letter, and
// "componentsLoadingPercent" with an s where the two list keys have none. All of these records but
// ShowWndRequestData record no keys in presentKeys.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// A component the framework is loading: an element of "componentList".
struct Component : ILPCData {
    std::string id;
    std::string arguments;  // the component's argument text
    std::string filePath;

    VS_JSON_RECORD_UNRECORDED(Component,
                              VS_FIELD("id", id),
                              VS_FIELD("arguments", arguments),
                              VS_FIELD("filePath", filePath))
};

struct LoadComponentsRequestData : ILPCData {
    std::vector<Component> componentList;
    int32_t timeOut = 0;

    const char* name() const override { return "loadComponents"; }
    VS_JSON_RECORD_UNRECORDED(LoadComponentsRequestData,
                              VS_FIELD("componentList", componentList),
                              VS_FIELD("timeOut", timeOut))
};

struct LoadComponentsResponseData : ILPCData {
    bool complete = false;
    std::vector<std::string> componentLoaded;
    std::vector<std::string> componentUnloaded;
    int32_t componentsLoadingPercent = 0;

    const char* name() const override { return "loadComponents"; }
    VS_JSON_RECORD_UNRECORDED(LoadComponentsResponseData,
                              VS_FIELD("complete", complete),
                              VS_FIELD("componentLoaded", componentLoaded),
                              VS_FIELD("componentUnloaded", componentUnloaded),
                              VS_FIELD("componentsLoadingPercent", componentsLoadingPercent))
};

// A window of a component, named by the framework's window type and the window's id: the members
// of "getWndHandle", "showWnd" and "hideShadeFrame". Records its keys.
struct WndTypeIdFields : ILPCData {
    int32_t type = 0;
    std::string id;

    VS_JSON_RECORD(WndTypeIdFields, VS_FIELD("type", type), VS_FIELD("id", id))
};

// The same members as "showWnd", but no keys recorded.
struct GetWndHandleRequestData : WndTypeIdFields {
    const char* name() const override { return "getWndHandle"; }
    VS_JSON_RECORD_UNRECORDED(GetWndHandleRequestData, VS_JSON_RECORD_BASE(WndTypeIdFields))
};

struct GetWndHandleResponseData : ILPCData {
    int32_t wndId = 0;  // the window's handle as an integer

    const char* name() const override { return "getWndHandle"; }
    VS_JSON_RECORD_UNRECORDED(GetWndHandleResponseData, VS_FIELD("wndId", wndId))
};

struct ShowWndRequestData : WndTypeIdFields {
    using WndTypeIdFields::WndTypeIdFields;
    const char* name() const override { return "showWnd"; }
};

// Asks for the permission code of a route and request method.
struct PermissionCodeRequestData : ILPCData {
    std::string url;
    int32_t method = 0;

    const char* name() const override { return "getPermCode"; }
    VS_JSON_RECORD_UNRECORDED(PermissionCodeRequestData,
                              VS_FIELD("url", url),
                              VS_FIELD("method", method))
};

struct PermissionCodeResponseData : ILPCData {
    std::string pcode;

    const char* name() const override { return "getPermCode"; }
    VS_JSON_RECORD_UNRECORDED(PermissionCodeResponseData, VS_FIELD("pcode", pcode))
};

// Names the component the framework closed.
struct ComponentClosedResponseData : ILPCData {
    std::string id;

    const char* name() const override { return "componentClosed"; }
    VS_JSON_RECORD_UNRECORDED(ComponentClosedResponseData, VS_FIELD("id", id))
};

}  // namespace protocol
