#pragma once

// Portable file operations. Paths are narrow texts in the local code page (UTF-8 here). Each
// operation returns 0 on success and -1 on failure; the reason of the last failure on the calling
// thread is OSL_GetSystemLastError. Thread-safe.

// 0 when `path` exists and allows `mode`: 0 existence only, 2 writing, 4 reading, 6 both.
int OSL_AccessFile(const char* path, int mode);

// Creates the one directory `path` (its parent must exist), owner-only (0700). A trailing "/" is
// allowed. 0 when it was created; -1 when it already exists or cannot be made.
int OSL_MakeDir(const char* path);

// Copies the regular file `source` to `destination`. The copy is written beside the destination
// and then moved into place, so the destination is either untouched or the whole copy; a new
// destination is owner-only (0600). With `failIfExists` 0 an existing destination is replaced;
// otherwise an existing destination makes the copy fail.
int OSL_CopyFile(const char* source, const char* destination, int failIfExists);

// The system error number (errno) of the last failed OSL call on this thread, 0 when none failed.
int OSL_GetSystemLastError();
