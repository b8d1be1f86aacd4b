#include "JSONStruct/DeviceBodyRecords.h"

#include "JSONStruct/JsonText.h"

#include <tuple>

namespace protocol {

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
