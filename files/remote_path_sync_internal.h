// Inside view of remote path sync: how the sync object reaches its peer, the
// hooks the search list calls, and the address rule for peers.
#pragma once

#include <functional>
#include <memory>

#include <string>

#include "tessel/files/path.h"
#include "tessel/kernel/types.h"

namespace tessel::files {

// The peer's object, as the remote object facility gives it: a method call
// with typed atoms; the facility's error code (0 for success).
class RemotePathPeer {
public:
    virtual ~RemotePathPeer() = default;
    virtual t_max_err call(t_symbol *selector, t_atom_long argc, t_atom *argv) = 0;
};

// What the remote object facility provides: the address of the peer's object
// server, and a proxy of the named object there (null when it cannot be
// reached). Until one is installed no peer is reachable and changes are
// dropped, as for a peer that cannot be reached.
struct RemotePathLink {
    std::function<std::string()> serverAddress;
    std::function<std::unique_ptr<RemotePathPeer>(const std::string &address, t_symbol *objectName)> connect;
};
void setRemotePathLink(RemotePathLink link);

// Whether an address names a peer on this machine only: a TCP address of the
// loopback interface ("tesselremote://127.0.0.1:port", "localhost",
// "[::1]"), or a local socket name (one plain name, which the transport
// opens in the user's private runtime folder and checks for this user).
bool isLocalPeerAddress(const std::string &address);

// Registers the class "remotetesselpathsync" (path initialisation).
void remotePathSyncInitClass();

// The search list's calls, for a top node appended or about to be removed.
void remotePathSyncAdded(t_pathid id, int16_t recursive);
void remotePathSyncWillRemove(t_pathid id);

// The current sync object (the newest), or null.
t_object *remotePathSyncCurrent();

} // namespace tessel::files
