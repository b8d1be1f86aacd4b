// Parse and ToJson of the records that AlarmEventNotifyRecords.h declares.
#include "JSONStruct/AlarmEventNotifyRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(AlarmInfo);
VS_JSON_RECORD_DEFINE(LinkAction);
VS_JSON_RECORD_DEFINE(AlarmMsgNotifyData);
VS_JSON_RECORD_DEFINE(AlarmPicUrlNotifyData);
VS_JSON_RECORD_DEFINE(EventSourceFields);
VS_JSON_RECORD_DEFINE(AlarmHostFields);
VS_JSON_RECORD_DEFINE(CardPassFields);
VS_JSON_RECORD_DEFINE_TEMPLATE(IdCardFields);
template struct IdCardFields<IdCard>;
template struct IdCardFields<SyncEventIdCard>;
VS_JSON_RECORD_DEFINE(ImageGuidInfo);
VS_JSON_RECORD_DEFINE(AlarmHostRelated);
VS_JSON_RECORD_DEFINE(AccessControlRelated);
VS_JSON_RECORD_DEFINE(AlarmContent);
VS_JSON_RECORD_DEFINE(EventConfig);
VS_JSON_RECORD_DEFINE(AlarmMessageNotifyData);
VS_JSON_RECORD_DEFINE(ImageInfo);
VS_JSON_RECORD_DEFINE(AlarmImageNotifyData);
VS_JSON_RECORD_DEFINE(ProcessingInfo);
VS_JSON_RECORD_DEFINE(ProsessingAlarmNotifyData);
VS_JSON_RECORD_DEFINE(CardRecordNotifyData);
VS_JSON_RECORD_DEFINE(NoticeReceiptNotifyData);
VS_JSON_RECORD_DEFINE(SyncAccessControlRelated);
VS_JSON_RECORD_DEFINE(SyncEventContent);
VS_JSON_RECORD_DEFINE(SyncEventConfig);
VS_JSON_RECORD_DEFINE(SyncEventMessageNotifyData);

}  // namespace protocol
