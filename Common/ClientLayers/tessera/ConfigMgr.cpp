#include "tessera/ConfigMgr.h"

namespace tessera {

void CConfigMgr::init(const ConfigParams& params)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_params = params;
}

int CConfigMgr::getLanguage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params.language;
}

int CConfigMgr::getVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params.version;
}

int CConfigMgr::getExtra() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params.extra;
}

std::string CConfigMgr::getSkinType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params.skin;
}

}  // namespace tessera
