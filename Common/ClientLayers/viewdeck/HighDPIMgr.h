#pragma once

namespace ViewDeck {

// Readies Qt for screens of any pixel density. Reached through
// VexaGUIToolkit::CObjectSingleton<CHighDPIMgr>::Instance().
class CHighDPIMgr {
public:
    // Before the application object exists: scales the user interface by the screen's density
    // and draws high-resolution pixmaps. argc and argv are the program's; they are not changed.
    void doHighDPI(int argc, char** argv);
};

}  // namespace ViewDeck
