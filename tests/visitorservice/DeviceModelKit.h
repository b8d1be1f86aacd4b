#pragma once
// The download against framework-host's own device stand-ins, in process: the communication
// layer's transport hands each typed request to the host's framework services
// (frameworkhost::CCourierService) and its simulated devices, the stateful ones
// (host/SimulatedDevice.h) among them, and records what it carried.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"
#include "PermissionDownloadKit.h"
#include "courier/Courier.h"
#include "host/CourierService.h"
#include "host/SimulatedDevice.h"
#include "keel/Encrypt.h"

namespace downloadtest {

// One request as the transport carried it.
struct Carried {
    std::string url;
    std::string body;
    bool retry = false;
};

// The transport: answers with the host's services; a device's response time is spent on the
// requesting thread, as a link would. Thread-safe.
class HostDevices : public courier::IHTTPClient {
public:
    frameworkhost::CSimulatedDevices devices;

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
    // Runs before each request is answered, on the requesting thread (it may throw).
    void onRequest(std::function<void(const Carried&)> hook)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook_ = std::move(hook);
    }
    std::vector<Carried> carried() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return carried_;
    }

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override
    {
        const Carried entry{params.url, params.body, retry};
        std::function<void(const Carried&)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            carried_.push_back(entry);
            hook = hook_;
        }
        if (hook) {
            hook(entry);
        }
        const frameworkhost::CourierAnswer answer = service_.answer(ipcbridge::PeerInfo(), params.url, params.body);
        if (answer.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));  // the device's response time
        }
        rsp.headers["Content-Type"] = courier::kJsonContentType;
        rsp.body = answer.body;
        const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(answer.body);
        std::string code;
        protocol::readTextMember(root.get(), "code", code);
        const Keel::Error::ErrorCode parsed = protocol::Str2ErrorCode(code);
        if (parsed.second != 0) {
            Keel::Error::SetLastError(parsed);
            return false;
        }
        return true;
    }

private:
    frameworkhost::CRegistry registry_;
    frameworkhost::CLogStore logs_;
    frameworkhost::CCourierService service_{registry_, devices, logs_};
    mutable std::mutex mutex_;
    std::vector<Carried> carried_;
    std::function<void(const Carried&)> hook_;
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
