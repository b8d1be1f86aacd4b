#include "courier/GetComponentIDComm.h"

#include "courier/internal/TypedRequest.h"

namespace courier {

bool CGetComponentIDComm::request(protocol::ComponentIDListData& data,
                                  const protocol::QueryComponentCondition& condition) {
    return detail::sendTypedRequest(RequestKind::GetComponentID, condition, &data);
}

}  // namespace courier
