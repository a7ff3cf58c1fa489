// Where the remote facility's endpoints live on this machine: the local
// sockets and the TCP listeners' session tokens, in "tessel" inside the
// user's runtime folder, a folder no other user may enter (0700).
#pragma once

#include <string>

namespace tessel::params {

// The folder, made when missing and checked private; empty when it cannot be
// had (nothing is then listened on or connected to).
std::string remoteFolder();

// The local socket of a name: the user's login name directly followed by the
// name, in the folder. Empty for a name that is not one plain file name.
std::string localSocketPath(const std::string &name);

// A TCP listener's session token, which a client of the same user reads from
// the token file of the port and sends as its first line.
// Makes a new random token and writes it to the port's file (0600); empty
// when either fails.
std::string tokenCreate(int port);
// The token in the port's file; empty when there is none.
std::string tokenRead(int port);
// Removes the port's file while it still holds this token.
void tokenRemove(int port, const std::string &token);
// The first line a client sends: "remote token " and the token.
std::string tokenLine(const std::string &token);
// Whether a received line is the token line of this token, compared in a
// time that does not tell where the two differ.
bool tokenLineMatches(const std::string &line, const std::string &token);

} // namespace tessel::params
