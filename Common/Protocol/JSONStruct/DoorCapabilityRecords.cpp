// Parse and ToJson of the records that DoorCapabilityRecords.h declares.
#include "JSONStruct/DoorCapabilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(TimeAccuracy);
VS_JSON_RECORD_DEFINE(PlanTemplate);
VS_JSON_RECORD_DEFINE(HolidayGroup);
VS_JSON_RECORD_DEFINE(HolidayPlan);
VS_JSON_RECORD_DEFINE(WeekPlan);
VS_JSON_RECORD_DEFINE(SchedulePlanFields);
VS_JSON_RECORD_DEFINE(DoorCap);

}  // namespace protocol
