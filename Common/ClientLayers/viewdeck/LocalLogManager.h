#pragma once

#include <atomic>

#include "keel/Singleton.h"
#include "tessera/Delegates.h"

namespace ViewDeck {

// Writes the client's operation logs through the delegate given to init:
// Keel::CSingleton<CLocalLogManager>::Instance(). Any thread.
class CLocalLogManager : public Keel::CNoncopyable {
public:
    CLocalLogManager() = default;

    // The delegate is not taken over: it must outlive every later write.
    void init(tessera::CLocalLogDelegate* delegate);

    // Writes the operation-log code; false before init.
    bool writeOtherLog(int code);

private:
    std::atomic<tessera::CLocalLogDelegate*> m_delegate{nullptr};
};

}  // namespace ViewDeck
