// One QApplication on the main thread for every test of this program, on the offscreen platform
// unless another one is set. It is never destroyed: the offscreen platform of Qt 5 does not free
// its screen when the application goes, and an application that stays keeps that memory reachable
// instead of reported as leaked.
#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

int gArgc = 1;
char gName[] = "test_logviewer";
char* gArgv[] = {gName, nullptr};
QApplication* gApplication = nullptr;

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        gApplication = new QApplication(gArgc, gArgv);
    }
};

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

// Fontconfig, which the offscreen platform loads for the application font, leaves parts of its
// parsed configuration unreachable for the life of the process; once a plugin has been loaded
// through QPluginLoader (the skin tests), the offscreen platform's screen is no longer reachable
// from what the leak checker scans either. That is Qt's and fontconfig's memory, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}
