// The keys a box's making asks of its dictionary, most of which a box a
// file holds lacks (its hint, its presentation, its view-host settings...):
// each absent one took a getter's call, a hold of the dictionary's lock and
// a probe of its index. The dictionary's key filter, read once, answers
// most of them; a key it may hold is asked of the dictionary as before.
#pragma once

#include "object/dictionary_internal.h"
#include "tessel/object/dictionary.h"

namespace tessel::box {

// The getters below answer as the dictionary's own do for a key it had no
// entry of when the filter was read: read it again after anything that may
// have stored into the dictionary (a notification's listener, a
// replacement of its values).
class KeyFilter {
public:
    // What a getter answers for a key the dictionary has no entry of.
    static constexpr t_max_err kAbsent = KERNEL_ERR_GENERIC;

    explicit KeyFilter(t_dictionary *d) : d_(d), bits_(d ? tessel::object::dictionaryKeyFilter(d) : 0) {}

    // False only when the dictionary had no entry of the key.
    bool mayHold(const t_symbol *key) const { return d_ && key && tessel::object::keyFilterHolds(bits_, key); }

    t_max_err getlong(t_symbol *key, t_atom_long *v) const {
        return mayHold(key) ? dictionary_getlong(d_, key, v) : kAbsent;
    }
    t_max_err getfloat(t_symbol *key, double *v) const {
        return mayHold(key) ? dictionary_getfloat(d_, key, v) : kAbsent;
    }
    t_max_err getsym(t_symbol *key, t_symbol **v) const {
        return mayHold(key) ? dictionary_getsym(d_, key, v) : kAbsent;
    }
    t_max_err getatoms(t_symbol *key, t_atom_long *ac, t_atom **av) const {
        return mayHold(key) ? dictionary_getatoms(d_, key, ac, av) : kAbsent;
    }
    t_max_err getatoms_ext(t_symbol *key, t_atom_long stringstosymbols, t_atom_long *ac, t_atom **av) const {
        return mayHold(key) ? dictionary_getatoms_ext(d_, key, stringstosymbols, ac, av) : kAbsent;
    }
    bool hasentry(t_symbol *key) const { return mayHold(key) && dictionary_hasentry(d_, key); }

private:
    t_dictionary *d_;
    uint64_t bits_;
};

} // namespace tessel::box
