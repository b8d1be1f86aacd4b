#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the basic-setting route. Every operation writes the whole reply text into `reply`.
// No state; any thread. One per process: Keel::CSingleton<CBasicSettingLogic>::Instance().
class CBasicSettingLogic : public Keel::CNoncopyable {
public:
    // Replaces the basic setting and all visit reasons with those of the body (a reason without
    // id gets a new GUID); no data. A body that is not the setting record answers 31-7.
    virtual void setBasicSetting(std::string& reply, const std::string& body);
    // The stored basic setting and visit reasons.
    virtual void getBasicSetting(std::string& reply);

protected:
    // Made by Keel::CSingleton; a route test derives a recording handler from it, which is why
    // the operations are virtual (Communication/Cmd/RouteHandlers.h).
    friend class Keel::CSingleton<CBasicSettingLogic>;
    CBasicSettingLogic() = default;
    virtual ~CBasicSettingLogic() = default;
};

}  // namespace visitorserver
