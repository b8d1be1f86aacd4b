#pragma once
// The records with which the service registers with the framework (its URLs, IPC methods and
// permission items), subscribes to notifications and asks which components run, and the records
// of the template-test route and of the test notification.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The URLs and IPC methods the service supports, sent at registration.
struct ComponentRegisterInfo : IInboundData {
    std::vector<std::string> supportUrlList;
    std::vector<std::string> supportMethodList;
    const char* name() const override { return "componentRegisterInfo"; }
    VS_JSON_RECORD(ComponentRegisterInfo,
                   VS_FIELD("supportUrlList", supportUrlList),
                   VS_FIELD("supportMethodList", supportMethodList))
};

// The notification types the service subscribes to.
struct Subscribe : IInboundData {
    std::vector<std::string> typeList;
    const char* name() const override { return "subscribe"; }
    VS_JSON_RECORD_UNRECORDED(Subscribe, VS_FIELD("typeList", typeList))
};

// One permission item registered with the framework. Both bases share one key filter, and the
// same Parse, ToJson and destructor run through either.
struct PermissionItem : IInboundData, IReturnData {
    std::string permissionCode;
    std::string describe;
    const char* name() const override { return "permissionItem"; }
    VS_JSON_RECORD_UNRECORDED(PermissionItem,
                              VS_FIELD("permissionCode", permissionCode),
                              VS_FIELD("describe", describe))
};

// The permission items sent at registration.
struct PermissionItemInfos : IInboundData {
    std::vector<PermissionItem> permissionItemList;
    const char* name() const override { return "permissionItemInfos"; }
    VS_JSON_RECORD_UNRECORDED(PermissionItemInfos,
                              VS_FIELD("permissionItemList", permissionItemList))
};

// Condition of the framework's component query (log-off and shut-down).
struct QueryComponentCondition : IInboundData {
    std::string method;
    const char* name() const override { return "queryComponentCondition"; }
    VS_JSON_RECORD(QueryComponentCondition, VS_FIELD("method", method))
};

// Reply data of the component query.
struct ComponentIDListData : IReturnData {
    std::vector<std::string> componentIDList;
    VS_JSON_RECORD(ComponentIDListData, VS_FIELD("componentIDList", componentIDList))
};

// Request body of the template-test route.
struct TemplateTest : IInboundData {
    std::string test;
    const char* name() const override { return "templateTest"; }
    // False with "test length exceeds 64 bytes." when test, in the local code page, is longer
    // than 64 bytes.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(TemplateTest, VS_FIELD("test", test))
};

// The test text echoed by the template-test route.
struct TemplateTestRsp : IReturnData {
    std::string test;
    VS_JSON_RECORD(TemplateTestRsp, VS_FIELD("test", test))
};

// Reply data of the template-test route.
struct TemplateTestRspData : IReturnData {
    TemplateTestRsp templateTestRsp;
    VS_JSON_RECORD(TemplateTestRspData, VS_FIELD("templateTestRsp", templateTestRsp))
};

// Payload of the test notification "templateState".
struct TemplateStateNotifyData : IWebsocketData {
    int32_t state = 0;
    const char* name() const override { return "templateState"; }
    VS_JSON_RECORD(TemplateStateNotifyData, VS_FIELD("state", state))
};

}  // namespace protocol
