#pragma once

#include <string>

namespace comm_method {

// Base of the tasks that the steal pool runs (CThreadPoolForInnerTask).
//
// Whoever posts a task gives up its ownership; the pool deletes it through this virtual
// destructor after Exec, after OnTimeout, or unrun when it drops it.
class CInnerTask {
public:
    // How the steal pool files the task. Only the first task of a key decides its queue's
    // threads and whether that queue may be stolen from.
    struct Settings {
        int level = 1;            // threads of the queue made for this task's key
        bool stealable = false;   // idle surplus threads may take queued tasks of this key
        std::string name;         // the queue's key; empty: the task's dynamic class name
        bool drainOnStop = false; // always false: queued tasks are dropped when the pool stops
        int queueLimit = 10000;   // a queue already holding more than this refuses the task
    };

    // Level 1, not stealable, keyed by the class: one queue with one thread per task class.
    CInnerTask() : CInnerTask(1) {}
    // Keyed by the class; stealable exactly when level is greater than 1.
    explicit CInnerTask(int level) : CInnerTask(level, level > 1, std::string()) {}
    CInnerTask(int level, bool stealable, const std::string& name)
    {
        settings_.level = level;
        settings_.stealable = stealable;
        settings_.name = name;
    }
    virtual ~CInnerTask() = default;

    CInnerTask(const CInnerTask&) = delete;
    CInnerTask& operator=(const CInnerTask&) = delete;

    // The task's work, on a thread of the task's queue or a surplus thread.
    virtual void Exec() = 0;
    // Instead of Exec when the task's queue refuses it for being full.
    virtual void OnTimeout() {}

    const Settings& settings() const { return settings_; }

private:
    Settings settings_;
};

}  // namespace comm_method
