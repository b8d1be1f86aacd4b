#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Pushes the visitor right list to the visitor terminals. No state; any thread. One per process:
// Keel::CSingleton<VisitorConfigTaskManager>::Instance().
class VisitorConfigTaskManager : public Keel::CNoncopyable {
public:
    // Asks the framework for every visitor terminal, sends each the right list over device
    // pass-through and writes the per-terminal results as a ReturnData text into reply.
    virtual void setRightConfig(std::string& reply);

protected:
    // Made by Keel::CSingleton; a route test derives a recording handler from it, which is why
    // the operations are virtual (Communication/Cmd/RouteHandlers.h).
    friend class Keel::CSingleton<VisitorConfigTaskManager>;
    VisitorConfigTaskManager() = default;
    virtual ~VisitorConfigTaskManager() = default;
};

}  // namespace visitorserver
