#pragma once

#include <sys/types.h>

namespace visitorserver {

// The life of the service process between main's set-up of paths and logging and main's return:
// the translation, the way to the encrypted database, and every service of the process started in
// one fixed order and stopped in the order written down in initLogical (docs/service.md).
// The object lives on main's stack; every operation runs on the main thread.
class CApplication {
public:
    // Reads the language number from the fourth argument, "<language> <more>": the first of at
    // least two words separated by white space (a word that is no number gives 0). A shorter
    // command line is logged and leaves the language 0.
    CApplication(int& argc, char** argv);

    // Runs loadTranslate, initDatabase and initLogical in this order. True when all went well; then
    // the services run until uninit. False when the database or the logic could not be started;
    // whatever the logic had started is stopped again before it returns. Runs once: a second call
    // returns false and starts nothing.
    bool init();

    // Loads "<program folder>/../translations/<language folder>/template.s_<language file>". A
    // language without a name or a file that cannot be read leaves the process untranslated.
    void loadTranslate();

    // Reads the framework's set-up file "<user-data root>Framework.S/DESetup.xml" (and, after a
    // configuration import, the one in the import folder), makes its database key the key of every
    // later database connection, sets the AES parameters, and checks and updates the database
    // (applying a staged import). False (logged) when the set-up file is missing or cannot be
    // decrypted, or the check fails; no database is opened or created then.
    bool initDatabase();

    // Starts the services and connects to the framework (see the .cpp for the order and the stop
    // order). False only when the IPC link could not be set up (logged with the IPC error in
    // words). When the framework that started the service is gone by the time the link is up
    // (frameworkGone), the link reached another framework: the rest is not started, the exit is
    // signalled (wakeupExit) and it returns true, so the service ends as on "clientDisconnected".
    bool initLogical();

    // After a successful init: stops every service, in the shut-down order. Nothing otherwise.
    void uninit();

private:
    bool initialized;
    int languageType;
};

// Whether the framework that started the service, process `startedBy`, is gone: the service is no
// longer its child (a process whose parent ends passes to another). Any thread.
bool frameworkGone(pid_t startedBy);

namespace test {

// The cron loop's test notification, every 10000 ms: "templateState" with a state from 0 to 10,
// sent to the framework; logged whatever the send gave.
void notifyTestWebsocket();

}  // namespace test

}  // namespace visitorserver
