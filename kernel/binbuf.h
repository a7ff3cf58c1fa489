// Inside view of binbufs: the record, the packed layout shared by the
// evaluator, the atom buffers and the binbuf file form, and the text form of
// one list atom.
#pragma once

#include <cstdint>

#include "kernel/text_builder.h"
#include "tessel/kernel/binbuf.h"

// A header-only object: no inlet or outlet words.
struct _binbuf {
    t_messlist *messlist;
    uint64_t magic;
    t_handle handle;  // type area, then value area
    int32_t typesize; // bytes of the type area: at least count + 1, a multiple of 8 except after a delete
    int32_t count;    // atoms
    int32_t used;     // typesize + 8 per valued atom, at least 8
};

namespace tessel::kernel {

// The types that carry an 8-byte value: long, float, symbol, object and the
// two dollars. Every other stored type (the separators, and any stray type)
// has none, so writing and reading agree on where each value lies.
inline bool isValuedType(int type) { return (type >= ATOMTYPE_LONG && type <= ATOMTYPE_OBJ) || type == 12 || type == 13; }

// Stores n atoms as they are; reserve adds a quarter to a grown type area.
t_max_err binbufStore(t_binbuf *x, t_atom_long n, const t_atom *atoms, bool reserve);

// The symbol conversion of binbuf_append on the caller's atoms, in place.
void convertListSymbols(t_atom *atoms, t_atom_long n);
// The symbol with its backslash escapes removed (each backslash dropped, the
// next character kept).
t_symbol *symbolUnescape(t_symbol *s);

// Appends the text of one atom as binbuf_totext writes it (without the
// blanks between atoms), at most kMaxAtomText bytes.
constexpr size_t kMaxAtomText = 32767;
void appendListAtomText(TextBuilder &out, const t_atom &a);
// The escaped name (flags: 1 keeps ',', 2 keeps ';'); false when nothing
// needed escaping (out is then left alone).
bool symbolEscape(const char *name, int32_t flags, TextBuilder &out);
bool symbolNeedsEscape(const char *name, int32_t flags);
// Trims a "%f" text in place (trailing zeros, near-integers and runs of
// 9s or 0s in the fraction) given the value's integer part; returns the new length.
size_t floatTrimText(char *text, t_atom_long intpart);

// Writes atoms one by one as a text into a handle from its start, with the
// blanks of binbuf_totext between them; the text is gathered and copied into
// the handle in large pieces. A failed growth stops the writer.
class ListTextWriter {
public:
    explicit ListTextWriter(t_handle dest) : dest_(dest) {}
    bool add(const t_atom &a);
    // Copies what is still gathered; the handle's size is then the length.
    bool finish() { return flush(); }
    bool failed() const { return failed_; }
    uint64_t length() const { return flushed_ + pending_.size(); }

private:
    bool flush();
    t_handle dest_;
    uint64_t flushed_ = 0;
    TextBuilder pending_;
    bool first_ = true;
    bool afterSemicolon_ = false;
    bool failed_ = false;
};

} // namespace tessel::kernel

namespace tessel::kernel {

// binbuf_evaluate with the caller's message stack of stacksize atoms.
void *binbufEvaluateImp(t_handle storage, t_atom_long valueoffset, t_atom_long argc, t_atom *argv,
                        t_object *receiver, t_atom *stack, t_atom_long stacksize);
// The same over a binbuf, following its type area when a message grows it.
void *binbufEvaluateLive(t_binbuf *x, t_atom_long argc, t_atom *argv, t_object *receiver, t_atom *stack,
                         t_atom_long stacksize);

} // namespace tessel::kernel

