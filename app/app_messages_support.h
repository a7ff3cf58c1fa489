// Inside view of the support and housekeeping messages of `tessel`.
#pragma once

#include <cstdint>
#include <string>

#include "app/tessel_object.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// The two counters of each small-block pool (0: the large-block pool, 1:
// the 16-byte-granular one), read by "counter" and cleared by "reset".
struct PoolCounters {
    int32_t got = 0;
    int32_t freed = 0;
};
PoolCounters &poolCounters(int pool);

// A new support information holding the keys it has from the start:
// version, platform, architecture and the system's version.
t_dictionary *supportInformationNew();

// The support information as JSON text, with the current values added.
t_max_err supportInformationText(std::string *out);

void *tessel_counter(t_tessel *x);
void *tessel_reset(t_tessel *x);
void *tessel_testdialog(t_tessel *x, t_symbol *title, t_symbol *text);
void *tessel_copysupportinfotoclipboard(t_tessel *x);
void *tessel_cleartesselwindow(t_tessel *x);
void *tessel_tesselpat_to_tesselsnip(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);

} // namespace tessel::app
