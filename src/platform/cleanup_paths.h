#pragma once

namespace tessary::platform {

// Files that must not outlive the process if it is killed while it writes them,
// such as a temporary index before it is renamed into place. The terminal machine
// removes every registered file when a signal ends the process, from inside the
// signal handler, and when it ends the process through Exit; the caller removes or
// renames the file on every other way and then clears it.
//
// The table is fixed and the names are copied into it, so the handler needs no
// allocation and calls nothing but unlink(2). A relative name is taken from the
// current directory at the time of the removal: register an absolute one when the
// process may change its directory. Call from one thread.

// Registers a file; false (and nothing registered) when the name is empty, longer
// than the table holds (4095 bytes) or every slot (8) is taken.
bool RegisterCleanupPath(const char* path);

// Forgets a file registered with this very name; nothing happens to the file.
void ClearCleanupPath(const char* path);

// Removes every registered file and forgets them. Async-signal-safe.
void RemoveCleanupPaths() noexcept;

}  // namespace tessary::platform
