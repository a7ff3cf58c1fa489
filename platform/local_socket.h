// Local connections between processes of the same user: a lock that only one
// process holds at a time, and stream sockets in the file system whose ends
// check that the peer runs as the same user. The application uses them to
// hand a second launch's command line to the running instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel::platform {

// The user's private folder for sockets and locks: $XDG_RUNTIME_DIR when it
// is an absolute path to a folder of this user that no one else may enter,
// else "/tmp/tessel-<uid>", made with mode 0700 and checked the same way.
// Empty when neither can be had.
std::string userRuntimeFolder();

// An exclusive lock on a file, held until released or until the process
// ends (the system releases it then, so a crash leaves no stale lock).
struct ProcessLock;
// Null when another process holds the lock (*heldElsewhere true) or the
// file cannot be made (*heldElsewhere false).
ProcessLock *processLockTry(const std::string &path, bool *heldElsewhere);
void processLockRelease(ProcessLock *lock);

struct LocalListener;
struct LocalConnection;

// Listens at the path, replacing whatever socket file was left there (the
// caller holds the process lock that guards the path). Null on failure, with
// the system's error number in *error.
LocalListener *localListen(const std::string &path, int *error);
// Waits up to timeoutMs (< 0: without limit) for a connection of a process
// of this user; connections of other users are closed unread. Null on
// timeout, on failure, or when localListenerWake was called.
LocalConnection *localAccept(LocalListener *listener, int timeoutMs);
// Makes a waiting localAccept return null; safe from any thread.
void localListenerWake(LocalListener *listener);
// Closes the socket and removes its file.
void localListenerClose(LocalListener *listener);

// Connects to a listener of this user; null when none listens there or the
// listener runs as another user (the connection is then closed at once).
LocalConnection *localConnect(const std::string &path, int *error);
// Whole transfers: true once every byte moved; false on an error, a closed
// peer, or when timeoutMs passed first.
bool localSend(LocalConnection *c, const void *bytes, size_t count, int timeoutMs);
bool localReceive(LocalConnection *c, void *bytes, size_t count, int timeoutMs);
void localClose(LocalConnection *c);

} // namespace tessel::platform
