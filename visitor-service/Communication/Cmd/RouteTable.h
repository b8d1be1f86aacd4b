#pragma once

#include <string>
#include <vector>

#include "Communication/Cmd/LpcCmd.h"
#include "Communication/Cmd/RouteHandlers.h"

namespace visitorserver {

// What one request method of a route hands its handler: the route's handlers, the request body
// and the path GUID; the handler writes the whole reply text into `reply`.
struct RouteCall {
    const RouteHandlers& handlers;
    const std::string& body;
    const std::string& guid;
    std::string& reply;
};

// One request method of a route and the handler operation it calls.
struct RouteMethod {
    int method;  // MethodType
    void (*call)(const RouteCall& call);
};

// One row of the route table, the one place a route is declared: its pattern ("<guid>" standing
// for a 32-character segment), the command object's operation that answers it, and the request
// methods it takes with the handler each calls. A route whose `methods` is empty answers by its
// operation alone (the template test); every other operation answers by its row
// (CLpcCmd::answerRoute).
struct RouteRow {
    std::string pattern;
    void (CLpcCmd::*operation)();
    std::vector<RouteMethod> methods;
};

// One row of the IPC method table: the method's name and the operation that answers it.
struct MethodRow {
    std::string name;
    void (CLpcCmd::*operation)();
};

// The routes and the IPC methods, in the order they are registered with the framework.
const std::vector<RouteRow>& routeTable();
const std::vector<MethodRow>& methodTable();

// The pattern's segment that stands for a path GUID.
extern const char kGuidSegment[];
// The IPC method by which the framework stops the service.
extern const char kClientDisconnected[];

}  // namespace visitorserver
