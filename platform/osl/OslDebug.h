#pragma once

// Debug output: a line for a developer watching the program, apart from its log files.
// OSL_OutputDebug writes "[<tag>] <text>" and a line feed to standard error in one write call, so
// lines of several threads do not interleave. `format` follows printf; a line is cut at 4095
// bytes. A null tag or format writes nothing. Thread-safe.
void OSL_OutputDebug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
