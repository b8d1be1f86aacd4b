#include "courier/InternalFindPersonbyCardNoComm.h"

#include "courier/internal/TypedRequest.h"

namespace courier {

bool InternalFindPersonbyCardNoComm::request(protocol::personnelcommon::CardInfowithPguidData& data,
                                             const protocol::personnelcommon::CardQueryCondition& condition) {
    return detail::sendTypedRequest(RequestKind::FindPersonByCardNo, condition, &data);
}

}  // namespace courier
