// The folder-watcher thread: one long-lived thread that waits for the
// system's change notices of watched folders and runs the calls queued to
// it. Watches are made and ended on that thread only, so nothing else ever
// touches them; other threads reach it through queued calls. The thread is
// ended at shutdown, before the process's static data goes away under it.
#pragma once

namespace tessel::platform {

// Called on the thread with the watch a notice came for; -1 when notices
// were lost, so that every watch must be taken as changed.
using FolderChangeHandler = void (*)(int watch);

// Starts the thread once, with the handler of every notice. True while it
// runs (later calls only answer that).
bool folderWatchStart(FolderChangeHandler handler);

// Queues a call to run on the thread, in order. False when the thread does
// not run.
bool folderWatchQueue(void (*call)(void *), void *arg);

// Ends the thread for good (the process is shutting down): the calls queued
// before it still run, and once it returns no notice is handled, no call
// runs and the system watches are gone. Later starts and queued calls are
// refused.
void folderWatchStop();

// On the thread only: watches a folder's own entries (not its subfolders)
// for names made, removed or moved, attributes, sizes and writes, and the
// folder itself going away. The watch, or -1 with the error number in
// *error. The same folder watched twice gives the same watch.
int folderWatchAdd(const char *path, int *error);
// On the thread only: ends a watch; no notice comes for it afterwards.
void folderWatchRemove(int watch);

} // namespace tessel::platform
