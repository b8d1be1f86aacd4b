#include "courier/ComponentRegisterComm.h"

#include "courier/internal/TypedRequest.h"

namespace courier {

bool CComponentRegisterComm::request(const protocol::ComponentRegisterInfo& info) {
    return detail::sendTypedRequest(RequestKind::ComponentRegister, info, nullptr);
}

}  // namespace courier
