// The request body parser with the records of the visitor routes: any body is read or refused
// for a reason, never half-read, and a record that was read writes a text that reads back the same.
#include <memory>

#include "FuzzKit.h"
#include "JSONStruct/AccessPointGroupRecords.h"
#include "JSONStruct/AppointmentRecords.h"
#include "JSONStruct/BasicSettingRecords.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PermissionRecords.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "JSONStruct/VisitorRecordRecords.h"

namespace {

template <class R>
void readBody(const std::string& body)
{
    R record;
    const protocol::BodyReading reading = protocol::TParseJSONBody(record, body);
    std::string refusal;
    record.Check(refusal);
    if (reading != protocol::BodyReading::Read) {
        return;
    }
    const std::string written = protocol::ToRootedJsonString(record, record.name());
    R again;
    fuzzkit::require(protocol::TParseJSONBody(again, written) == protocol::BodyReading::Read,
                     "a written body does not read back", written);
    fuzzkit::require(protocol::ToRootedJsonString(again, again.name()) == written, "a body changes when read back",
                     written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body = fuzzkit::text(data, size);
    readBody<protocol::TemplateTest>(body);
    readBody<protocol::BasicSetting>(body);
    readBody<protocol::QueryVisitorRecordCondition>(body);
    readBody<protocol::VisitAaccessGroupAddParam>(body);
    readBody<protocol::VisitAccessGroupModifyParam>(body);
    readBody<protocol::AddAppointment>(body);
    readBody<protocol::QueryAppointmentResultCondition>(body);
    readBody<protocol::DownloadPermissionInfo>(body);
    return 0;
}
