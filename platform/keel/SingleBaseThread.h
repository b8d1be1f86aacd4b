#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "keel/Singleton.h"

namespace Keel {

// Marker base: the object's own operations are meant for one thread at a time unless its class
// says otherwise.
class CNonThreadSafe {
protected:
    CNonThreadSafe() = default;
    ~CNonThreadSafe() = default;
};

// One thread owned by this object.
//
// BeginThread starts the thread, which runs threadProc. The default threadProc calls tick(),
// then pauses intervalMs milliseconds (a pause that EndThread cuts short), and repeats until
// EndThread or until tick() returns false. A class with a loop of its own overrides threadProc
// instead and watches its own stop condition; EndThread then only waits for it to return.
//
// BeginThread and EndThread belong to the owner's thread (never the thread itself). A derived
// class that overrides tick or threadProc must call EndThread in its own destructor; the base
// destructor ends a thread still running only as a last resort.
class CSingleBaseThread {
public:
    virtual ~CSingleBaseThread();

    // False when the thread is already running or cannot be created. intervalMs below 1 counts
    // as 1.
    bool BeginThread(int intervalMs);

    // Asks the default loop to end, wakes its pause and returns once threadProc has returned.
    // Nothing when no thread runs.
    void EndThread();

    // True from BeginThread until threadProc has returned.
    bool IsRunning() const;

protected:
    CSingleBaseThread() = default;

    virtual void threadProc();
    // The periodic hook of the default threadProc; false ends the thread.
    virtual bool tick() { return true; }

    // True once EndThread was asked.
    bool IsStopRequested() const;
    // Pauses up to ms milliseconds or until EndThread; true when the thread is to end.
    bool WaitForStop(int ms);

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    bool running_ = false;
    int intervalMs_ = 1;
    std::thread thread_;
};

}  // namespace Keel
