#include "courier/InternalCGetPicFromPicStorage.h"

#include "courier/CourierRecords.h"
#include "courier/internal/TypedRequest.h"
#include "keel/Encrypt.h"
#include "keel/Error.h"
#include "keel/Log.h"

namespace courier {

bool CInternalCGetPicFromPicStorage::request(std::string& picture, const protocol::PicStorageSource& source) {
    picture.clear();
    PictureData reply;
    if (!detail::sendTypedRequest(RequestKind::PicStorage, source, &reply)) {
        return false;
    }
    if (!Keel::Encrypt::Base64Decode(picture, reply.pictureData)) {
        LOG_WARN("The stored picture is not Base64. [size-%zu].", reply.pictureData.size());
        Keel::Error::SetLastError(1, 7);
        return false;
    }
    return true;
}

}  // namespace courier
