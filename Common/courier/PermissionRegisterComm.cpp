#include "courier/PermissionRegisterComm.h"

#include "courier/internal/TypedRequest.h"

namespace courier {

bool CPermissionRegisterComm::request(const protocol::PermissionItemInfos& infos) {
    return detail::sendTypedRequest(RequestKind::PermissionRegister, infos, nullptr);
}

}  // namespace courier
