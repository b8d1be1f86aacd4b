// Parse and ToJson of the records that BasicSettingRecords.h declares.
#include "JSONStruct/BasicSettingRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/TextBounds.h"

namespace protocol {

VS_JSON_RECORD_DEFINE_TEMPLATE(VisitReasonFields);
template struct VisitReasonFields<IInboundData>;
template struct VisitReasonFields<IReturnData>;
VS_JSON_RECORD_DEFINE_TEMPLATE(BasicSettingFields);
template struct BasicSettingFields<IInboundData>;
template struct BasicSettingFields<IReturnData>;
VS_JSON_RECORD_DEFINE(BasicSetting);
VS_JSON_RECORD_DEFINE(QueryBasicSettingResult);

bool BasicSetting::Check(std::string& error)
{
    for (std::size_t i = 0; i < visitReasonList.size(); ++i) {
        const std::string in = "visitReasonList[" + std::to_string(i) + "].";
        if (!checkLength(error, in + "visitReasonGuid", visitReasonList[i].visitReasonGuid, kMaxLineChars) ||
            !checkLength(error, in + "Name", visitReasonList[i].reasonName, kMaxLineChars)) {
            return false;
        }
    }
    return true;
}

}  // namespace protocol
