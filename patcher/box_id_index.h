// The patcher's index of its boxes by id: a flat table of (id, box) cells,
// probed in a line from the hash of the id's name. A cord end and every new
// box look an id up, and each lookup reads one or two neighbouring cells,
// where a kernel hash table walked a slot list, its lock, its nodes and their
// entry objects.
//
// Each cell keeps the first sixteen bytes of its id's name beside the id, so
// that a cord read from a file finds its end box from the id's text, in the
// cell alone for a name of fifteen bytes or fewer (every "obj-N"), without
// asking the symbol table for the id first.
//
// The index is private to the patcher: it is never handed out, so it need not
// be a hash table object. A zeroed record is an empty index. It holds only
// live boxes under their current ids: a box enters when it joins its patcher
// or takes a new id, and leaves when it goes or gives its id up.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::patcher {

struct BoxIdIndex {
    struct Cell {
        t_symbol *id; // null: the cell is free
        t_object *box;
        // The name's first sixteen bytes, zero-filled past its end: the
        // whole name when its sixteenth byte is zero.
        char head[16];
    };
    Cell *cells;       // capacity cells, a power of two; null until the first box
    uint32_t capacity; // 0 while cells is null
    uint32_t count;    // cells in use
};

// The box under the id, or null. No null id is ever stored.
t_object *boxIdIndexFind(const BoxIdIndex &index, t_symbol *id);
// The box under the id whose name is the text, or null; *id is set to that
// id when one is found. The same box as boxIdIndexFind of the text's symbol,
// for any text gensym keeps as it is (not one it rewrites or cuts).
t_object *boxIdIndexFindText(const BoxIdIndex &index, const char *text, t_symbol **id);
// Asks the cache for the line of the id's home cell, where a find or a
// store of the id starts; it changes nothing.
void boxIdIndexPrefetch(const BoxIdIndex &index, t_symbol *id);
// Puts the box under the id, in place of any box there; false when the
// index could not grow (nothing changed then).
bool boxIdIndexStore(BoxIdIndex &index, t_symbol *id, t_object *box);
// Takes the id out when it stands for that box; another box under the same
// id stays.
void boxIdIndexRemove(BoxIdIndex &index, t_symbol *id, t_object *box);
// Grows the index at once to hold that many boxes in all without growing.
void boxIdIndexReserve(BoxIdIndex &index, uint32_t boxes);
// Frees the cells; the index is empty again.
void boxIdIndexFree(BoxIdIndex &index);

} // namespace tessel::patcher
