// Local connections between processes of the same user: a lock that only one
// process holds at a time, and stream sockets in the file system whose ends
// check that the peer runs as the same user. The application uses them to
// hand a second launch's command line to the running instance, the remote
// objects as their local transport.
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
// The name of the user the process runs as (its effective user), from the
// user database; empty when it cannot be read.
std::string userLoginName();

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
// A listener whose queue is full is waited for at most timeoutMs (< 0:
// without limit).
LocalConnection *localConnect(const std::string &path, int *error, int timeoutMs = -1);
// Two connected ends in this process.
bool localConnectionPair(LocalConnection **a, LocalConnection **b);
// Whole transfers: true once every byte moved; false on an error, a closed
// peer, or when timeoutMs passed first.
bool localSend(LocalConnection *c, const void *bytes, size_t count, int timeoutMs);
bool localReceive(LocalConnection *c, void *bytes, size_t count, int timeoutMs);
// What has arrived, up to count bytes, waiting at most timeoutMs for the
// first: the count; 0 once the peer has closed; -1 on an error or time-out.
int64_t localReceiveSome(LocalConnection *c, void *bytes, size_t count, int timeoutMs);
// Ends both directions: a wait on the connection in another thread returns
// at once. The caller keeps the connection from being closed meanwhile.
void localShutdown(LocalConnection *c);
void localClose(LocalConnection *c);

// The same for a connected stream socket given by its system handle (the
// toolkit's TCP sockets): a send never raises the broken-pipe signal, so a
// peer that hangs up makes it fail instead of ending the program.
bool socketSendAll(int handle, const void *bytes, size_t count, int timeoutMs);
void socketShutdown(int handle);

} // namespace tessel::platform
