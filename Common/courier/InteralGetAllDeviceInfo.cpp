#include "courier/InteralGetAllDeviceInfo.h"

#include "courier/internal/TypedRequest.h"

namespace courier {

bool CInteralGetAllDeviceInfo::request(protocol::DeviceResponseListData& data,
                                       const protocol::DeviceQueryCondition& condition) {
    return detail::sendTypedRequest(RequestKind::DeviceList, condition, &data);
}

}  // namespace courier
