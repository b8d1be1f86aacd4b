#include "JSONStruct/RegistrationRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "keel/CodePage.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(ComponentRegisterInfo);
VS_JSON_RECORD_DEFINE(Subscribe);
VS_JSON_RECORD_DEFINE(PermissionItem);
VS_JSON_RECORD_DEFINE(PermissionItemInfos);
VS_JSON_RECORD_DEFINE(QueryComponentCondition);
VS_JSON_RECORD_DEFINE(ComponentIDListData);
VS_JSON_RECORD_DEFINE(TemplateTest);
VS_JSON_RECORD_DEFINE(TemplateTestRsp);
VS_JSON_RECORD_DEFINE(TemplateTestRspData);
VS_JSON_RECORD_DEFINE(TemplateStateNotifyData);

namespace {
constexpr std::size_t kMaxTestBytes = 64;
}

bool TemplateTest::Check(std::string& error) {
    if (Keel::UTF8ToLocal(test).size() > kMaxTestBytes) {
        error = "test length exceeds 64 bytes.";
        return false;
    }
    return true;
}

}  // namespace protocol
