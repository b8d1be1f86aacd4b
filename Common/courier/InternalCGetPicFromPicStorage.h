#pragma once

#include <string>

#include "JSONStruct/DeviceListRecords.h"

namespace courier {

// Typed request of the framework's picture storage.
class CInternalCGetPicFromPicStorage {
public:
    // picture := the raw bytes of the stored picture that source.picUrl names. True when the
    // framework gave it; on false picture is empty and Keel::Error::GetLastError tells why
    // ((1, 7) also for picture data that is not Base64). Any thread.
    static bool request(std::string& picture, const protocol::PicStorageSource& source);
};

}  // namespace courier
