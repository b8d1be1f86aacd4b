// Parse and ToJson of the records that PersonRecords.h declares.
#include "JSONStruct/PersonRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {
namespace personnelcommon {

VS_JSON_RECORD_DEFINE(Basic);
VS_JSON_RECORD_DEFINE(Accesscontrol);
VS_JSON_RECORD_DEFINE(Resident);
VS_JSON_RECORD_DEFINE(Addition);
VS_JSON_RECORD_DEFINE(PrivateData);
VS_JSON_RECORD_DEFINE(Ext);
VS_JSON_RECORD_DEFINE(Card);
VS_JSON_RECORD_DEFINE(Fingerprint);
VS_JSON_RECORD_DEFINE(Face);
VS_JSON_RECORD_DEFINE(Iris);
VS_JSON_RECORD_DEFINE(PersonnelList);
VS_JSON_RECORD_DEFINE(QueryPerson);
VS_JSON_RECORD_DEFINE(CardQueryCondition);
VS_JSON_RECORD_DEFINE(CardInfowithPguid);
VS_JSON_RECORD_DEFINE(PersonnelOrgInfo);
VS_JSON_RECORD_DEFINE(CardBinding);
VS_JSON_RECORD_DEFINE(PersonnelResp);
VS_JSON_RECORD_DEFINE(CardInfowithPguidData);

}  // namespace personnelcommon
}  // namespace protocol
