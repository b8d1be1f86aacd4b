#pragma once

#include <QString>

namespace VexaGUIToolkit {

// Years between the Gregorian count and the Thai Buddhist era.
constexpr int kThaiYearOffset = 543;

// A date-time text that starts with a four-digit Gregorian year ("yyyy-MM-dd hh:mm:ss" and the
// like) with that year counted in the Thai Buddhist era; any other text unchanged.
QString TextGregorianToTextThai(const QString& text);

}  // namespace VexaGUIToolkit
