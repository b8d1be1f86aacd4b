#pragma once

#include <mutex>
#include <string>

#include "keel/Singleton.h"

namespace tessera {

// The client's start-up parameters, as the framework hands them to a component.
struct ConfigParams {
    int language = 0;              // language number
    int version = 0;               // version number
    int extra = 0;                 // a further number the framework passes on
    std::string skin = "BlackRedSkin";
};

// The client configuration of this process: Keel::CSingleton<CConfigMgr>::Instance(). Holds its
// defaults (language 0, skin "BlackRedSkin") until init. Any thread.
class CConfigMgr : public Keel::CNoncopyable {
public:
    CConfigMgr() = default;

    // Takes the parameters over; a later init replaces them.
    void init(const ConfigParams& params);

    int getLanguage() const;
    int getVersion() const;
    int getExtra() const;
    std::string getSkinType() const;

private:
    mutable std::mutex m_mutex;
    ConfigParams m_params;
};

}  // namespace tessera
