// Parse and ToJson of the records that WindowFrameRecords.h declares.
#include "JSONStruct/WindowFrameRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(SyncTimeRequestData);
VS_JSON_RECORD_DEFINE(ComponentStateNotifyRequestData);
VS_JSON_RECORD_DEFINE(ShowShadeFrameRequestData);
VS_JSON_RECORD_DEFINE(JumpWndRequestData);
VS_JSON_RECORD_DEFINE(TabSwitchRequestData);
VS_JSON_RECORD_DEFINE(FrameWindStatusNotifyRequestData);
VS_JSON_RECORD_DEFINE(SwitchUserStopWorkingRequestData);
VS_JSON_RECORD_DEFINE(SwitchUserUpdateFrameRequestData);
VS_JSON_RECORD_DEFINE(ChangeLanguageTypeRequestData);
VS_JSON_RECORD_DEFINE(CalendarTypeRequestData);
VS_JSON_RECORD_DEFINE(CheckPasswordRequestData);
VS_JSON_RECORD_DEFINE(PurePwdVerifyAutoGenRequestData);
VS_JSON_RECORD_DEFINE(PurePwdVerifyLPCNoticeRequestData);
VS_JSON_RECORD_DEFINE(EnableExportPersonInforRequestData);

}  // namespace protocol
