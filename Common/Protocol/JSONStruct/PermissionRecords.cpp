// Parse and ToJson of the records that PermissionRecords.h declares.
#include "JSONStruct/PermissionRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/TextBounds.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(DownloadPermissionInfo);
VS_JSON_RECORD_DEFINE(VisitorErrorRecord);
VS_JSON_RECORD_DEFINE(VisitorErrorRecordResponse);
VS_JSON_RECORD_DEFINE(VisitorErrorRecordResponseData);

bool DownloadPermissionInfo::Check(std::string& error)
{
    return checkLines(error, "visitorRecordList", visitorRecordList);
}

}  // namespace protocol
