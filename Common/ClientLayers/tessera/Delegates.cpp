#include "tessera/Delegates.h"

#include "JSONStruct/JsonText.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/Log.h"

namespace tessera {

bool CLocalLogDelegate::writeOtherLog(int code)
{
    LOG_INFO("Operation log [%d].", code);
    protocol::JsonPtr root(cJSON_CreateObject());
    cJSON_AddStringToObject(root.get(), "method", kOperationLogMethod);
    cJSON_AddNumberToObject(cJSON_AddObjectToObject(root.get(), "data"), "code", code);
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.body = protocol::printJson(root.get());
    if (!ipcbridge::Notify(notify)) {
        LOG_WARN("Operation log [%d] did not reach the framework. LastError: [%d].", code,
                 ipcbridge::GetLPCLastError());
    }
    return true;
}

bool CUserConfigDelegate::hasFunctionPermission(int) const
{
    return true;
}

}  // namespace tessera
