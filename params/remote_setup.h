// What start-up asks of the remote facility: its classes registered before
// anything makes them by name (the global object's "starttesselserver"
// makes the server so), and the search path's link to a peer.
#pragma once

namespace tessel::params {

// Registers the classes and interns the symbols of the facility; once.
void tesselremote_initclasses();

// Gives the search path's sync object ("remotetesselpathsync") its way to
// the peer: the local server's published address and a proxy of the peer's
// object, through which "addpath" and "removepath" reach it.
void remotepathlink_install();

} // namespace tessel::params
