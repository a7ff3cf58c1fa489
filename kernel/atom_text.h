// Inside view of the text form of atoms: the tokenizer's limits, its mode
// switch for the readers of older texts, and the writer of one atom's text
// that posting shares.
#pragma once

#include <atomic>
#include <cstddef>

#include "kernel/text_builder.h"
#include "tessel/kernel/atom.h"

namespace tessel::kernel {

// The tokenizer's work area: a token keeps at most kTokenBufferSize - 1 bytes.
constexpr size_t kTokenBufferSize = 32768;
// atom_setparse allocates at most this many atoms for a text.
constexpr t_atom_long kMaxParsedAtoms = 1048576;

// Flags of atom_gettext.
enum : int32_t {
    kGetTextSymbolsBare = 0x2,
    kGetTextSymbolsQuoted = 0x4,
    kGetTextCommaSeparated = 0x8,
    kGetTextKeepZeros = 0x10,
    kGetTextRoundTrip = 0x20,
    kGetTextTwoDecimals = 0x40
};

// The mode flag is a plain exported integer so that plug-ins can set it; the
// kernel reads and writes it as an atomic. Relaxed order: the flag orders no
// other data, a reader needs only a whole value.
inline std::atomic_ref<int32_t> legacyMode() { return std::atomic_ref<int32_t>(readatom_legacy_mode); }

// Switches the tokenizer to the older text form for its lifetime and
// restores the value it found.
class LegacyTokenizerScope {
public:
    LegacyTokenizerScope() : previous_(legacyMode().exchange(1, std::memory_order_relaxed)) {}
    ~LegacyTokenizerScope() { legacyMode().store(previous_, std::memory_order_relaxed); }
    LegacyTokenizerScope(const LegacyTokenizerScope &) = delete;
    LegacyTokenizerScope &operator=(const LegacyTokenizerScope &) = delete;

private:
    int32_t previous_;
};

// Reads the atoms of text[0 .. len) into av, at most limit of them, in the
// form the mode flag names when it is called, with buf (kTokenBufferSize
// bytes) as the token work area. Returns how many it read.
t_atom_long readTextAtoms(char *buf, const char *text, t_atom_long len, t_atom *av, t_atom_long limit);

// Appends the atom's text as atom_appendtext writes it (the text and one
// blank; nothing for separators and other tags).
void appendAtomText(TextBuilder &out, const t_atom *a);

} // namespace tessel::kernel
