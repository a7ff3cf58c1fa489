// The rows and sections of a data view. Each section keeps its row ids in
// an index map of its own; the first section, "default", takes the rows of
// the plain row calls and is never removed. Rows may be added and removed
// on any thread: the maps and the section list lock themselves, and the
// views hear of the change on the main thread.
#include "dataview/model/dataview_internal.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

namespace tessel::dataview {

// Keeps the rows as ids inside sections and tells the tables when they change. The plain row calls
// forward to the section calls with firstSection; those check the section with holds, change its
// index map and then call broadcastRowsChanged. locateRow goes from an id to its section and
// position, and the redraw and selection calls build on it. newSection and freeSection handle only
// the section and its map, so the caller links it into dv->sections and must take it out before
// freeing it.
t_jdataview_section *newSection(t_symbol *name, t_jsurface *icon, bool headervisible) {
    auto *s = reinterpret_cast<t_jdataview_section *>(sysmem_newptrclear(sizeof(t_jdataview_section)));
    if (!s) return nullptr;
    s->rows = indexmap_new();
    if (!s->rows) {
        sysmem_freeptr(s);
        return nullptr;
    }
    s->name = name ? name : gensym("");
    s->open = 1;
    s->headervisible = headervisible ? 1 : 0;
    s->icon = icon;
    return s;
}

void freeSection(t_jdataview_section *s) {
    if (!s) return;
    indexmap_free(s->rows);
    sysmem_freeptr(s);
}

t_jdataview_section *firstSection(t_jdataview *dv) {
    return dv && dv->sections ? static_cast<t_jdataview_section *>(linklist_getindex(dv->sections, 0)) : nullptr;
}

// Both outputs are written even on failure, as the first section and 0, so only the return value
// tells whether the row was found. With r1 in section A and r2 in B, r2 gives B and its position
// there, and an unknown id gives A, 0 and false.
bool locateRow(t_jdataview *dv, t_rowref row, t_jdataview_section **section, int32_t *position) {
    t_jdataview_section *found = nullptr;
    int32_t at = 0;
    if (row)
        forEachSection(dv, [&](t_jdataview_section *s) {
            // Returning true moves on to the next section. An id held by two sections resolves to
            // the earlier one.
            if (indexmap_id2position(s->rows, row, &at) != KERNEL_ERR_NONE) return true;
            found = s;
            return false;
        });
    if (section) *section = found ? found : firstSection(dv);
    if (position) *position = found ? at : 0;
    return found != nullptr;
}

namespace {

// Looks for the pointer itself in the list without reading through it, so a pointer to a section
// already taken out is turned away before its map is used.
bool holds(t_jdataview *dv, t_jdataview_section *s) {
    return dv && s && linklist_objptr2index(dv->sections, s) >= 0;
}

} // namespace

} // namespace tessel::dataview

using namespace tessel::dataview;

void jdataview_addrow(t_jdataview *dv, t_rowref id) { jdataview_section_addrow(dv, firstSection(dv), id); }

void jdataview_addrows(t_jdataview *dv, t_atom_long count, t_rowref *ids) {
    jdataview_section_addrows(dv, firstSection(dv), count, ids);
}

void jdataview_deleterow(t_jdataview *dv, t_rowref id) { jdataview_section_deleterow(dv, firstSection(dv), id); }

void jdataview_deleterows(t_jdataview *dv, t_atom_long count, t_rowref *ids) {
    jdataview_section_deleterows(dv, firstSection(dv), count, ids);
}

void jdataview_clear(t_jdataview *dv) {
    if (!dv) return;
    t_jdataview_section *first = firstSection(dv);
    // Sections past the first are taken out first, then freed.
    while (linklist_getsize(dv->sections) > 1) {
        // Index 1 every time, since the list closes up: of A, B and C, B goes first, then C from
        // the same index, and A stays.
        auto *s = static_cast<t_jdataview_section *>(linklist_getindex(dv->sections, 1));
        linklist_chuckindex(dv->sections, 1);
        freeSection(s);
    }
    if (first) indexmap_clear(first->rows);
    broadcastRowsChanged(dv);
}

t_atom_long jdataview_getnumrows(t_jdataview *dv) {
    t_atom_long n = 0;
    forEachSection(dv, [&](t_jdataview_section *s) {
        n += indexmap_getcount(s->rows);
        return true;
    });
    return n;
}

// Takes a row id and returns its position within its section; an id in no section gives 0 and the
// first section.
t_atom_long jdataview_row2id(t_jdataview *dv, t_rowref id, t_jdataview_section **section) {
    int32_t position = 0;
    locateRow(dv, id, section, &position);
    return position;
}

void jdataview_showrow(t_jdataview *dv, t_rowref id) {
    if (dv) broadcast(dv, selectors().showrow, id);
}

t_jdataview_section *jdataview_section_new(t_jdataview *dv, t_symbol *name, t_jsurface *icon,
                                           t_atom_long headervisible) {
    if (!dv) return nullptr;
    t_jdataview_section *s = newSection(name, icon, headervisible != 0);
    // Appending keeps the first section first. The tables are not told of the new section here.
    if (s) linklist_append(dv->sections, s);
    return s;
}

void jdataview_section_addrow(t_jdataview *dv, t_jdataview_section *s, t_rowref id) {
    if (!holds(dv, s) || !id) return;
    indexmap_append(s->rows, id);
    broadcastRowsChanged(dv);
}

void jdataview_section_addrows(t_jdataview *dv, t_jdataview_section *s, t_atom_long count, t_rowref *ids) {
    if (!holds(dv, s) || count <= 0 || !ids) return;
    indexmap_appendseveral(s->rows, count, ids);
    broadcastRowsChanged(dv);
}

void jdataview_section_deleterow(t_jdataview *dv, t_jdataview_section *s, t_rowref id) {
    if (!holds(dv, s)) return;
    indexmap_delete(s->rows, id);
    broadcastRowsChanged(dv);
}

void jdataview_section_deleterows(t_jdataview *dv, t_jdataview_section *s, t_atom_long count, t_rowref *ids) {
    if (!holds(dv, s) || count <= 0 || !ids) return;
    indexmap_deleteseveral(s->rows, count, ids);
    broadcastRowsChanged(dv);
}

t_atom_long jdataview_getnumsections(t_jdataview *dv) { return dv ? linklist_getsize(dv->sections) : 0; }

t_jdataview_section *jdataview_getnthsection(t_jdataview *dv, t_atom_long index) {
    return dv && index >= 0 ? static_cast<t_jdataview_section *>(linklist_getindex(dv->sections, index)) : nullptr;
}

t_symbol *jdataview_section_getname(t_jdataview_section *s) { return s ? s->name : nullptr; }
t_jsurface *jdataview_section_geticon(t_jdataview_section *s) { return s ? s->icon : nullptr; }
t_atom_long jdataview_section_isopen(t_jdataview_section *s) { return s && s->open ? 1 : 0; }
t_atom_long jdataview_section_isheadervisible(t_jdataview_section *s) { return s && s->headervisible ? 1 : 0; }
t_atom_long jdataview_section_getnumrows(t_jdataview_section *s) { return s ? indexmap_getcount(s->rows) : 0; }

t_rowref jdataview_section_getnthrow(t_jdataview_section *s, t_atom_long index) {
    return s ? indexmap_position2id(s->rows, index) : nullptr;
}

void jdataview_section_setopen(t_jdataview *dv, t_jdataview_section *s, t_atom_long open) {
    // Compared as true or false, so passing 5 for an open section changes nothing and sends no
    // broadcast.
    if (!holds(dv, s) || (s->open != 0) == (open != 0)) return;
    s->open = open ? 1 : 0;
    broadcastRowsChanged(dv);
}

char *jdataview_getsectionopenness(t_jdataview *dv, t_atom_long *count) {
    if (count) *count = 0;
    if (!dv) return nullptr;
    const t_atom_long n = linklist_getsize(dv->sections);
    // At least one byte, so that an empty section list still gives an array, with a count of 0.
    // The caller owns it.
    auto *flags = sysmem_newptrclear(uint64_t(n > 0 ? n : 1));
    if (!flags) return nullptr;
    t_atom_long i = 0;
    forEachSection(dv, [&](t_jdataview_section *s) {
        // The list may change between the count and this walk, so writing stops at n bytes and
        // count reports the flags really written.
        if (i < n) flags[i++] = s->open;
        return i < n;
    });
    if (count) *count = i;
    return flags;
}

// Sections that already match stay quiet. With three sections open and flags 1, 0, the second and
// third close and each asks for its own broadcast.
void jdataview_setsectionopenness(t_jdataview *dv, const char *flags, t_atom_long count) {
    if (!dv) return;
    t_atom_long i = 0;
    forEachSection(dv, [&](t_jdataview_section *s) {
        // Past the end of the flags every section closes.
        jdataview_section_setopen(dv, s, flags && i < count ? flags[i] != 0 : 0);
        ++i;
        return true;
    });
}
