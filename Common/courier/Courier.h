#pragma once

#include "courier/IHTTPClient.h"

// Start and end of the communication layer. Every typed request (the *Comm classes) travels
// through the HTTP client given to CourierInit.
namespace courier {

struct CourierInitParams {
    IHTTPClient* httpClient = nullptr;  // made with new; CourierInit takes ownership
    void* reserved = nullptr;           // left null
};

// Installs params.httpClient as the transport of every later typed request; a client installed
// before is replaced and deleted once no request uses it any more. False (nothing changes,
// nothing is taken over) when params.httpClient is null. Thread-safe.
bool CourierInit(const CourierInitParams& params);

// Removes the transport; later typed requests fail with (67, 1001) until the next CourierInit.
// The client is deleted once no request in flight uses it. Always true. Thread-safe.
bool CourierUnInit();

}  // namespace courier
