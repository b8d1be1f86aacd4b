#pragma once

#include <QString>

#include "tessera/ConfigMgr.h"

namespace Log {

// What the log viewer reads from the framework's parameter list, the fourth argument: items
// separated by single blanks (empty items kept): 0 skin name, 1 language number, 2 version
// number, 3 a further number, 4 not read, 5 calendar type. A number that is not a decimal
// number reads as 0. A list of fewer than six items (or none) leaves every value at its default.
constexpr int kParameterCount = 6;

struct SysParameters {
    QString list;                       // the fourth argument; empty without one
    QString skin = QStringLiteral("BlackRedSkin");
    int language = 0;
    int version = 0;
    int calendarType = 0;
    bool hasConfig = false;             // the list has six items or more: they were read
    tessera::ConfigParams config;       // items 1, 2, 3 and 0
};

SysParameters parseSysParameters(int argc, char** argv);

}  // namespace Log
