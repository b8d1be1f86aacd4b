#pragma once

#include <string>

#include "Communication/Cmd/RouteHandlers.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Pushes the visitor right list to the visitor terminals. No state; any thread. One per process:
// Keel::CSingleton<VisitorConfigTaskManager>::Instance().
class VisitorConfigTaskManager : public Keel::CNoncopyable, public IVisitorRightHandler {
public:
    // Asks the framework for every visitor terminal, sends each the right list over device
    // pass-through and writes the per-terminal results as a ReturnData text into reply.
    void setRightConfig(std::string& reply) override;

private:
    friend class Keel::CSingleton<VisitorConfigTaskManager>;
    VisitorConfigTaskManager() = default;
    ~VisitorConfigTaskManager() = default;
};

}  // namespace visitorserver
