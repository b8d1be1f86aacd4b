#pragma once

#include <atomic>
#include <string>
#include <unordered_map>

#include "Communication/Cmd/LpcCmd.h"
#include "Communication/Cmd/RouteHandlers.h"
#include "ipcbridge/LPCData.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The router of the service: which URL (HTTP-style request) and which IPC method each operation
// of CLpcCmd answers, and the registration of those URLs, methods and the service's permission
// item with the framework. One per process: Keel::CSingleton<CCmdManager>::Instance().
//
// The tables are written only by init and clear, on the main thread, while no call is being
// dispatched (start-up fills them before the IPC callback is installed; shut-down removes the
// callback and stops the pools first). In between any number of threads dispatch at once.
class CCmdManager : public Keel::CNoncopyable {
public:
    // A route or IPC-method operation of the command object.
    typedef void (CLpcCmd::*Callback)();

    // Fills both tables, then registers the supported URLs and methods and, when that worked,
    // the permission item. False only when the URL and method registration failed; a failed
    // permission registration is logged and still gives true. The tables stay filled either way.
    bool init();
    void initHttpMap();
    void initLpcMap();
    // Empties the route and method tables; later calls find no entry and get no reply.
    void clear();

    // The handlers that the routes call (not owned; they must outlive every dispatch), given to
    // each command object the dispatch makes. Set before the first dispatch, by the program or a
    // test. Without handlers a route answers the route error reply (31-3 "param input error").
    void setHandlers(const RouteHandlers* handlers) { handlers_.store(handlers); }

    // Runs call through the route of url (or the operation of the IPC method) and, when the call
    // wants one, sends the reply. False, with nothing sent, when the url or method has no entry
    // (logged); otherwise true, or lpcReply's result when a reply was sent. "clientDisconnected"
    // always has its operation, before init and after clear too. Any thread.
    bool dispatchHttp(const std::string& url, const ipcbridge::tag_LPCCallBackData& call);
    bool dispatchLpc(const std::string& method, const ipcbridge::tag_LPCCallBackData& call);

    // True with out = the route pattern that url matches: url itself when it is a pattern,
    // otherwise normalizeUrl(url). False (logged with the url as received) when neither is a route.
    bool isValidUrl(std::string& out, const std::string& url) const;
    // True when the method table holds method exactly (letter case counts); false is logged.
    bool isValidMethod(const std::string& method) const;

    // The route pattern of url: empty segments dropped, a number segment becomes "<id>", a
    // 32-character segment "<guid>"; "/" + segments joined by "/", "" when there are none.
    static std::string normalizeUrl(const std::string& url);

    // The operation under key; false when there is none.
    bool findHttpCallback(Callback& out, const std::string& key) const;
    bool findLpcCallback(Callback& out, const std::string& key) const;

    // The permission code of a route and request method number; "1" when none is registered,
    // which with this service's empty code table is every route.
    std::string findPermissionCode(const std::string& url, int method) const;
    // url + "++##" + method in decimal.
    static std::string makePermissionKey(const std::string& url, int method);

    // Tells the framework the twelve route patterns and the four IPC methods (courier). False
    // when the framework did not take them (logged with the last error).
    bool registerSupport();
    // Registers the permission item "Visitor Management" and empties the permission-code table.
    // False (logged) when the framework did not take it.
    bool registerPermission();

private:
    friend class Keel::CSingleton<CCmdManager>;
    CCmdManager() = default;
    ~CCmdManager() = default;

    // isValidUrl, also giving pathGuid: the segment of url that normalised to the pattern's
    // "<guid>"; "" when the pattern has none or url is the pattern itself. That is the first
    // 32-character segment of url after its first "/"-separated piece.
    bool matchUrl(std::string& pattern, std::string& pathGuid, const std::string& url) const;
    // Steps 3 and 4 of a dispatch: a fresh reply, the operation on a command object made with the
    // handlers and the path GUID, the reply sent when the call wants one.
    bool run(Callback callback, const ipcbridge::tag_LPCCallBackData& call, std::string pathGuid) const;

    std::unordered_map<std::string, Callback> httpMap;
    std::unordered_map<std::string, Callback> lpcMap;
    std::unordered_map<std::string, std::string> permissionCodes;
    std::atomic<const RouteHandlers*> handlers_{nullptr};
};

// The permission code of an item: the four flags at bits 30 to 27, first number from bit 19,
// second number from bit 11, the bit 0x400 and lowBits, each operand used whole, as an unsigned
// decimal; with the first flag set and a prefix, prefix + "," + that decimal.
std::string makePermissionCode(bool firstFlag, bool secondFlag, bool thirdFlag, bool fourthFlag, int firstNumber,
                               int secondNumber, int lowBits, const std::string& prefix);

}  // namespace visitorserver
