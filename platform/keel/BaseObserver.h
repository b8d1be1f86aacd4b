#pragma once

namespace vexaorbit {

// Base of every observer interface; observers are deleted through it.
class IBaseObserver {
public:
    virtual ~IBaseObserver() = default;
};

}  // namespace vexaorbit
