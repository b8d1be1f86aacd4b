#pragma once

#include <string>

#include "Communication/Cmd/RouteHandlers.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the basic-setting route. Every operation writes the whole reply text into `reply`.
// No state; any thread. One per process: Keel::CSingleton<CBasicSettingLogic>::Instance().
class CBasicSettingLogic : public Keel::CNoncopyable, public IBasicSettingHandler {
public:
    // Replaces the basic setting and all visit reasons with those of the body (a reason without
    // id gets a new GUID); no data. A body that is not the setting record answers 31-7.
    void setBasicSetting(std::string& reply, const std::string& body) override;
    // The stored basic setting and visit reasons.
    void getBasicSetting(std::string& reply) override;

private:
    friend class Keel::CSingleton<CBasicSettingLogic>;
    CBasicSettingLogic() = default;
    ~CBasicSettingLogic() = default;
};

}  // namespace visitorserver
