#pragma once

// Gives the heap memory that the process has freed back to the system, as far as the allocator
// can (after a large reply, so that the process's resident size falls back). Thread-safe.
void OSL_ReleaseFreeMemory();
