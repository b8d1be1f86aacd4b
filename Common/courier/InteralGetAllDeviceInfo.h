#pragma once

#include "JSONStruct/DeviceListRecords.h"

namespace courier {

// Typed request of the framework's device list.
class CInteralGetAllDeviceInfo {
public:
    // Sends condition and fills data from the reply's "data" (its list is emptied first when the
    // reply carries "data"): the devices that match. True when the framework answered with
    // success; on false Keel::Error::GetLastError tells why. Any thread.
    static bool request(protocol::DeviceResponseListData& data, const protocol::DeviceQueryCondition& condition);
};

}  // namespace courier
