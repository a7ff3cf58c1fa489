// Inside view of the messages `tessel` passes on: to objects by name, to
// the MIDI system and the audio engine, to a relay for remote clients, to
// the local object server, to the desktop's opener and to reference pages.
#pragma once

#include <string>

#include "app/tessel_object.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// What "launchbrowser" may hand to the desktop's opener: web and mail
// addresses, and documents that exist (never programs, nor launcher files
// that would start one). The text to open, or empty when refused.
std::string launchTarget(const char *text);

void *tessel_sendtonamed(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_midi(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_dspstatus(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_handleremotesend(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_starttesselserver(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_stoptesselserver(t_tessel *x);
void *tessel_launchbrowser(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_htmlref(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
const char *tessel_getpattr_separator(t_tessel *x);

} // namespace tessel::app
