// One QCoreApplication on the main thread for every test of this program, so that queued calls
// reach their objects when a test lets the event loop run. No display: QtCore only.
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

int gArgc = 1;
char gName[] = "test_logdata";
char* gArgv[] = {gName, nullptr};

class CoreApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_application = new QCoreApplication(gArgc, gArgv); }
    void TearDown() override {
        delete m_application;
        m_application = nullptr;
    }

private:
    QCoreApplication* m_application = nullptr;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

}  // namespace
