#include "logical/Communication/SwitchUserMgr.h"

#include <algorithm>

#include "keel/MessageLoop.h"

namespace Log {

CSwitchUserMgr& CSwitchUserMgr::Instance()
{
    static CSwitchUserMgr manager;
    return manager;
}

CSwitchUserMgr::CSwitchUserMgr() : m_factory(this) {}

CSwitchUserMgr::~CSwitchUserMgr()
{
    // A fan-out still queued does nothing from now on.
    m_factory.Invalidate();
}

bool CSwitchUserMgr::addObserver(CSwitchUserMgrObserver* observer)
{
    if (observer == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.push_back(observer);
    return true;
}

bool CSwitchUserMgr::removeObserver(CSwitchUserMgrObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    return true;
}

void CSwitchUserMgr::switchUserUpdateFrame()
{
    CSwitchUserMgrObserver::Param param;
    param.type = 1;
    Keel::CMessageLoopForNotify::Instance().PostTask(
        m_factory.NewRunnableMethod(&CSwitchUserMgr::notifyObservers, param));
}

void CSwitchUserMgr::notifyObservers(const CSwitchUserMgrObserver::Param& param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CSwitchUserMgrObserver* observer : m_observers) {
        observer->updateSwitchUser(param);
    }
}

}  // namespace Log
