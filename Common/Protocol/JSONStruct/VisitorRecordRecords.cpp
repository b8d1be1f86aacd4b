// Parse and ToJson of the records that VisitorRecordRecords.h declares.
#include "JSONStruct/VisitorRecordRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/TextBounds.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(QueryVisitorRecordCondition);
VS_JSON_RECORD_DEFINE(VisitGroup);
VS_JSON_RECORD_DEFINE(VisitorRecordResult);
VS_JSON_RECORD_DEFINE(QueryVisitorRecordResultList);
VS_JSON_RECORD_DEFINE(QueryVisitorRecordResultListData);

bool QueryVisitorRecordCondition::Check(std::string& error)
{
    return checkLength(error, "name", visitorName, kMaxLineChars) && checkLength(error, "State", state, kMaxLineChars) &&
           checkTime(error, "visitBeginTime", visitBeginTime) && checkTime(error, "visitEndTime", visitEndTime) &&
           checkTime(error, "leaveBeginTime", leaveBeginTime) && checkTime(error, "leaveEndTime", leaveEndTime) &&
           checkLength(error, "sortRole", sortRole, kMaxLineChars);
}

}  // namespace protocol
