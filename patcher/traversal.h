// The two walks over a patcher's tree that other patcher code shares: the
// traversal of subpatchers (a callback per patcher) and the walk over every
// box's object.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Traversal flags.
enum : int32_t {
    kTraverseSkipFiles = 1,     // skip subpatchers loaded from a file of their own
    kTraversePostOrder = 2,     // call after the subpatcher's boxes
    kTraverseSkipOnAnswer = 4,  // a non-zero answer skips that subpatcher instead of stopping
};

struct TraversalRecord {
    method callback; // t_atom_long callback(t_object *patcher, void *data)
    void *data;
    int32_t flags;
    t_hashtab *visited; // patchers met already, or null
};

// Calls the callback for every subpatcher of the patcher's boxes'
// objects, descending; the first non-zero answer ends the walk.
t_atom_long traverseBoxes(t_jpatcher *p, const TraversalRecord &r);

// Box-walk flags.
enum : int32_t {
    kWalkSubpatchers = 1,      // also walk the boxes of each subpatcher
    kWalkSkipEmpty = 2,        // skip boxes that hold no object
    kWalkBoxes = 4,            // call with the box rather than its object
    kWalkBoxNamespaceOnly = 8, // descend only into "box" namespaces
    kWalkAskFirst = 16,        // call with the subpatcher first; non-zero skips it
};

struct BoxWalkRecord {
    t_atom_long (*fn)(void *data, t_object *object);
    void *data;
    int32_t flags;
};

t_atom_long walkBoxes(t_jpatcher *p, const BoxWalkRecord &r);

} // namespace tessel::patcher
