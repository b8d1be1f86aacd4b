#pragma once

// Inside the keel library only: the link from the logger to the live LogCapture objects.

#include "keel/LogCapture.h"

namespace Keel {
namespace internal {

// Cheap check, so that the logger formats nothing when neither log4cxx nor a capture wants it.
bool CapturesActive();

// Appends the record to every live capture.
void DeliverToCaptures(const LogRecord& record);

}  // namespace internal
}  // namespace Keel
