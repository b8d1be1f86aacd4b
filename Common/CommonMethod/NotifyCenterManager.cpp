#include "CommonMethod/NotifyCenterManager.h"

#include <algorithm>
#include <utility>

#include "JSONStruct/RegistrationRecords.h"
#include "courier/MessagesComm.h"
#include "keel/Log.h"
#include "keel/MessageLoop.h"

namespace comm_method {

void CNotifyObserverList::add(INotifyCenterManagerObserver* observer)
{
    std::lock_guard<std::mutex> lock(listLock_);
    observers_.push_back(observer);
}

void CNotifyObserverList::remove(INotifyCenterManagerObserver* observer)
{
    // From inside a delivery the list lock is this thread's own: queue the removal instead of
    // trying a lock it already holds.
    if (deliveringThread_.load() != std::this_thread::get_id()) {
        std::unique_lock<std::mutex> lock(listLock_, std::try_to_lock);
        if (lock.owns_lock()) {
            auto it = std::find(observers_.begin(), observers_.end(), observer);
            if (it != observers_.end()) {
                observers_.erase(it);
            }
            return;
        }
    }
    std::lock_guard<std::mutex> lock(removalLock_);
    removals_.push_back(observer);
}

bool CNotifyObserverList::takeQueuedRemoval(INotifyCenterManagerObserver* observer)
{
    std::lock_guard<std::mutex> lock(removalLock_);
    auto it = std::find(removals_.begin(), removals_.end(), observer);
    if (it == removals_.end()) {
        return false;
    }
    removals_.erase(it);
    return true;
}

void CNotifyObserverList::notifyAll(const INotifyCenterManagerObserver::Param& param)
{
    std::lock_guard<std::mutex> lock(listLock_);
    struct DeliveringMark {
        std::atomic<std::thread::id>& mark;
        explicit DeliveringMark(std::atomic<std::thread::id>& m) : mark(m) { mark = std::this_thread::get_id(); }
        ~DeliveringMark() { mark = std::thread::id(); }
    } delivering(deliveringThread_);
    for (size_t i = 0; i < observers_.size();) {
        INotifyCenterManagerObserver* observer = observers_[i];
        if (takeQueuedRemoval(observer)) {
            observers_.erase(observers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        observer->updateNotify(param);
        ++i;
    }
    {
        std::lock_guard<std::mutex> removalLock(removalLock_);
        for (INotifyCenterManagerObserver* removed : removals_) {
            auto it = std::find(observers_.begin(), observers_.end(), removed);
            if (it != observers_.end()) {
                observers_.erase(it);
            }
        }
        removals_.clear();
    }
}

void CNotifyObserverList::clear()
{
    std::lock_guard<std::mutex> lock(listLock_);
    observers_.clear();
    std::lock_guard<std::mutex> removalLock(removalLock_);
    removals_.clear();
}

CNotifyCenterManager::CNotifyCenterManager() : factory_(this) {}

CNotifyCenterManager::~CNotifyCenterManager()
{
    topics_.clear();
    observers_.clear();
    factory_.Invalidate();
}

bool CNotifyCenterManager::addObserver(INotifyCenterManagerObserver* observer)
{
    if (observer == nullptr) {
        return false;
    }
    observers_.add(observer);
    return true;
}

bool CNotifyCenterManager::removeObserver(INotifyCenterManagerObserver* observer)
{
    if (observer == nullptr) {
        return false;
    }
    observers_.remove(observer);
    return true;
}

void CNotifyCenterManager::setSubscribeTypes(const std::vector<std::string>& types)
{
    topics_ = types;
}

void CNotifyCenterManager::subscribe()
{
    if (topics_.empty()) {
        LOG_WARN("Nothing to subscribe.");
        return;
    }
    protocol::Subscribe request;
    request.typeList = topics_;
    if (!courier::CMessagesComm::request(request)) {
        LOG_ERROR("Failed to subscribe messages.");
    }
}

void CNotifyCenterManager::addNotify(std::shared_ptr<protocol::IWebsocketData> data)
{
    if (!data) {
        return;
    }
    INotifyCenterManagerObserver::Param param;
    const char* type = data->name();
    param.type = type != nullptr ? type : "";
    param.data = std::move(data);
    Keel::CMessageLoopForNotify::Instance().PostTask(
        factory_.NewRunnableMethod(&CNotifyCenterManager::deliver, std::move(param)));
}

void CNotifyCenterManager::uninit()
{
    observers_.clear();
}

void CNotifyCenterManager::deliver(const INotifyCenterManagerObserver::Param& param)
{
    observers_.notifyAll(param);
}

}  // namespace comm_method
