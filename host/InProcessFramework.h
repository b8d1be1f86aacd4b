#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "courier/IHTTPClient.h"
#include "host/CourierService.h"
#include "host/LogStore.h"
#include "host/PersonDirectory.h"
#include "host/ReceivedCommands.h"
#include "host/Registry.h"
#include "host/SimulatedDevices.h"

namespace frameworkhost {

// One request as CInProcessFramework carried it.
struct CarriedRequest {
    std::string url;
    std::string body;
    bool retry = false;
};

// The host's framework services (CCourierService) and simulated devices as the communication
// layer's transport of a component in the same process, for tests and benchmarks: each typed
// request is answered on the calling thread, after the device's response time, and recorded; a
// silent device's request fails at once with the framework's time-out, "67-1015".
// Thread-safe.
class CInProcessFramework : public courier::IHTTPClient {
public:
    CSimulatedDevices devices;

    // Runs before each request is answered, on the requesting thread (it may throw).
    void onRequest(std::function<void(const CarriedRequest&)> hook);
    // Every request carried so far, in order.
    std::vector<CarriedRequest> carried() const;

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override;

private:
    CRegistry registry_;
    CLogStore logs_;
    CPersonDirectory persons_;
    CReceivedCommands received_;
    CCourierService service_{registry_, devices, logs_, persons_, received_};
    mutable std::mutex mutex_;
    std::vector<CarriedRequest> carried_;
    std::function<void(const CarriedRequest&)> hook_;
};

}  // namespace frameworkhost
