// Named shared memory between processes, for the current user only.
#pragma once

#include <cstdint>
#include <string>

namespace tessel::platform {

struct SharedMemory;

// A named region of at least `size` bytes, made when it does not exist
// (made regions belong to their maker, who removes the name on close).
// Null on failure, and for an existing region of another user.
SharedMemory *sharedMemoryCreate(const std::string &name, uint64_t size, bool readOnly);
// An existing named region of this user, mapped whole; null when there is
// none or another user owns it.
SharedMemory *sharedMemoryOpen(const std::string &name, bool readOnly);
void *sharedMemoryAddress(const SharedMemory *m);
// The size asked for at creation; for an opened region its mapped size in
// whole pages.
uint64_t sharedMemorySize(const SharedMemory *m);
// Unmaps and closes; false when either step failed (the record is freed
// all the same).
bool sharedMemoryClose(SharedMemory *m);

} // namespace tessel::platform
