#include "JSONStruct/DeviceBodyRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/JsonText.h"

#include <tuple>

namespace protocol {

VS_JSON_RECORD_DEFINE(DoorRightFields);
VS_JSON_RECORD_DEFINE(PersonEffectiveTime);
VS_JSON_RECORD_DEFINE(AccessUserAuth);
VS_JSON_RECORD_DEFINE(EffectiveTime);
VS_JSON_RECORD_DEFINE(CardConfigParam);
VS_JSON_RECORD_DEFINE(CardForPerson);
VS_JSON_RECORD_DEFINE(DelCardNo);
VS_JSON_RECORD_DEFINE(FaceConfigForCard);
VS_JSON_RECORD_DEFINE(CardNoMode);
VS_JSON_RECORD_DEFINE(CardReaderMode);
VS_JSON_RECORD_DEFINE(FaceDelete);
VS_JSON_RECORD_DEFINE(DelFaceForPer);

std::string AddFaceForPer::ToJsonString() const {
    using engine::field;
    static const auto members = std::make_tuple(
        field("faceURL", &AddFaceForPer::faceURL).notEmpty(),
        field("faceLibType", &AddFaceForPer::faceLibType),
        field("FDID", &AddFaceForPer::FDID),
        field("FPID", &AddFaceForPer::FPID),
        field("modelData", &AddFaceForPer::modelData).notEmpty(),
        field("faceData", &AddFaceForPer::faceData));
    const JsonPtr json(engine::toJson(*this, members));
    return printJson(json.get());
}

}  // namespace protocol
