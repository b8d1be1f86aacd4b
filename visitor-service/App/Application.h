#pragma once

#include <sys/types.h>

namespace visitorserver {

// The life of the service process between main's set-up of paths and logging and main's return:
// the translation, the way to the encrypted database, and every service of the process started in
// one fixed order and stopped in the order written down in initLogical (docs/service.md).
// The object lives on main's stack; every operation runs on the main thread.
class CApplication {
public:
    // Reads the framework's process id from the second argument (argv[1], decimal) and the
    // language number from the fourth, "<language> <more>": the first of at least two words
    // separated by white space (a word that is no number gives 0). A shorter command line is
    // logged and leaves the language 0.
    CApplication(int& argc, char** argv);

    // Runs loadTranslate, initDatabase and initLogical in this order. True when all went well; then
    // the services run until uninit. False when the command line gives no framework process id
    // (logged, before the database), or the database or the logic could not be started; whatever
    // the logic had started is stopped again before it returns. A framework that is gone before
    // the database is opened (frameworkGone) ends the start-up there: nothing is started, the exit
    // is signalled and it returns true, as initLogical does for one gone by the time the link is
    // up. Runs once: a second call returns false and starts nothing.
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
    // words). When the framework is gone by the time the link is up (frameworkGone), the link
    // reached another framework: the rest is not started, the exit is signalled (wakeupExit) and
    // it returns true, so the service ends as on "clientDisconnected".
    bool initLogical();

    // After a successful init: stops every service, in the shut-down order. Nothing otherwise.
    void uninit();

private:
    // When the framework is gone: a Warn line, the exit signalled, true.
    bool endIfFrameworkGone();

    bool initialized;
    int languageType;
    pid_t framework;  // the framework's process id (argv[1]); 0 when the command line gives none
};

// Whether the framework, process `framework`, is gone: no process of that id runs any more (there
// is none, or it has ended and waits to be collected). The service need not be the framework's
// child. Any thread.
bool frameworkGone(pid_t framework);

namespace test {

// The cron loop's test notification, every 10000 ms: "templateState" with a state from 0 to 10,
// sent to the framework; logged whatever the send gave.
void notifyTestWebsocket();

}  // namespace test

}  // namespace visitorserver
