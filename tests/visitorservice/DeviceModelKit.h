#pragma once
// The download against framework-host's own device stand-ins, in process: the communication
// layer's transport is the host's framework services (frameworkhost::CInProcessFramework) with
// its simulated devices, the stateful ones (host/SimulatedDevice.h) among them.

#include <memory>
#include <string>
#include <vector>

#include "JSONStruct/JsonText.h"
#include "PermissionDownloadKit.h"
#include "courier/Courier.h"
#include "host/InProcessFramework.h"
#include "host/SimulatedDevice.h"
#include "keel/Encrypt.h"

namespace downloadtest {

using Carried = frameworkhost::CarriedRequest;

// The transport: framework-host's services in process, with helpers for the stateful devices.
class HostDevices : public frameworkhost::CInProcessFramework {
public:
    // A stateful device of the named profile at guid, empty and without faults.
    std::shared_ptr<frameworkhost::CSimulatedDevice> addDevice(const std::string& guid, const std::string& profileName)
    {
        frameworkhost::DeviceProfile profile;
        EXPECT_TRUE(frameworkhost::deviceProfile(profileName, profile)) << profileName;
        devices.models().add(guid, profile);
        return devices.models().find(guid);
    }
    void addPicture(const std::string& url, const std::string& bytes)
    {
        std::string base64;
        Keel::Encrypt::Base64Encode(base64, bytes);
        devices.setPicture(url, base64);
    }
    // The device's contents, read.
    protocol::JsonPtr contents(const std::string& guid)
    {
        const auto device = devices.models().find(guid);
        return VS_PARSE_JSON_TEXT(device ? device->contents() : std::string("{}"));
    }
};

// DownloadFixture with HostDevices as the transport in place of the scripted framework.
class DeviceModelFixture : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        hostDevices = new HostDevices;
        ASSERT_TRUE(courier::CourierInit({hostDevices, nullptr}));
    }

    HostDevices* hostDevices = nullptr;  // owned by the communication layer
};

// The texts of `key` of every object in the list `list` of a device's contents.
inline std::vector<std::string> listed(const protocol::JsonPtr& contents, const char* list, const char* key)
{
    std::vector<std::string> out;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(contents.get(), list))
    {
        std::string text;
        protocol::readTextMember(item, key, text);
        out.push_back(text);
    }
    return out;
}

}  // namespace downloadtest
