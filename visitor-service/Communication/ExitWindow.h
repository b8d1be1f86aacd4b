#pragma once

namespace visitorserver {

// The exit latch that the main thread waits on for the whole run of the service.
//
// waitExit blocks until wakeupExit (the framework's "clientDisconnected") or until SIGTERM or
// SIGINT. A wake-up or signal that comes before the wait is kept, and the wait then ends at once;
// each wait consumes every wake-up given before it ends. A signal takes the session-end path: the
// waiting thread sends the framework the "pc logoff" component query (courier), then the wait
// ends. Signals after the wait are ignored, so shut-down runs to its end.

// Blocks the calling (main) thread as above. Installs the signal handling first when
// installExitSignals has not.
void waitExit();

// Gives the exit signal; any thread.
void wakeupExit();

// Makes SIGTERM and SIGINT end the wait from now on, also when they come before it; start-up calls
// it early so that a signal during start-up is kept. Idempotent; any thread.
void installExitSignals();

}  // namespace visitorserver
