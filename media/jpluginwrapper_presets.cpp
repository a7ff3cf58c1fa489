// The plug-in wrapper's presets: the plug-in's state, all programs (a bank)
// or the current one, saved to and loaded from files, and as the toolkit's
// base-64 text of a memory block ("count.", then six bits per character).
#include <cstdlib>
#include <cstring>

#include "media/direct_words.h"
#include "media/jpluginwrapper.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"

namespace tessel::media {

namespace {

// A bank is the plug-in's whole state, otherwise only the current program's. The block stays empty
// when the plug-in writes nothing.
juce::MemoryBlock stateOf(juce::AudioPluginInstance *p, bool bank) {
    juce::MemoryBlock state;
    if (bank) p->getStateInformation(state);
    else p->getCurrentProgramStateInformation(state);
    return state;
}

// The toolkit takes the size as an int, so larger data is dropped instead of being passed with a
// wrapped size. Empty data is dropped too, and neither case is reported to the caller.
void giveState(juce::AudioPluginInstance *p, bool bank, const void *data, size_t size) {
    if (size == 0 || size > size_t(INT32_MAX)) return;
    if (bank) p->setStateInformation(data, int(size));
    else p->setCurrentProgramStateInformation(data, int(size));
}

// Only the low byte of the word counts: 1 means bank, but 0x100 means program.
bool isBank(void *flag) { return (wordValue(flag) & 0xFF) != 0; }

void *wrapperSavePresetFile(t_jpluginwrapper *x, const char *name, void *pathWord, void *bankFlag) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p || !name) return wordResult(-1);
    const bool bank = isBank(bankFlag);
    const juce::MemoryBlock state = stateOf(p, bank);
    // The state is fetched before the file is created, so a plug-in with nothing to save neither
    // creates nor overwrites a file.
    if (state.isEmpty()) return wordResult(-1);
    // A format without preset types still saves, with a file type of 0.
    const t_fourcc type = x->presettypes ? (bank ? x->presettypes->bankType : x->presettypes->programType) : 0;
    t_sysfile *f = nullptr;
    if (path_createsysfile(name, t_pathid(wordValue(pathWord)), type, &f) != 0 || !f) return wordResult(-1);
    uint64_t count = state.getSize();
    // The count goes in as the bytes wanted and is compared afterwards, so a short write is a
    // failure even when the call returns 0. The file is cut and closed in both cases.
    const bool written = sysfile_write(f, &count, state.getData()) == 0 && count == state.getSize();
    // A longer file of the same name keeps none of its old tail.
    sysfile_seteof(f, state.getSize());
    sysfile_close(f);
    return wordResult(written ? 0 : -1);
}

// The whole file is read and closed before the plug-in sees any of it, so a failed read leaves the
// plug-in's state as it was.
void *wrapperLoadPresetFile(t_jpluginwrapper *x, const char *name, void *pathWord, void *bankFlag) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p || !name) return wordResult(-1);
    t_sysfile *f = nullptr;
    if (path_opensysfile(name, t_pathid(wordValue(pathWord)), &f, PATH_READ_PERM) != 0 || !f) return wordResult(-1);
    uint64_t length = 0;
    juce::MemoryBlock bytes;
    bool ok = sysfile_geteof(f, &length) == 0;
    // An empty file skips the read and still returns 0, and giveState then leaves the plug-in
    // alone.
    if (ok && length > 0) {
        bytes.setSize(size_t(length));
        uint64_t count = length;
        ok = sysfile_read(f, &count, bytes.getData()) == 0 && count == length;
    }
    sysfile_close(f);
    if (!ok) return wordResult(-1);
    giveState(p, isBank(bankFlag), bytes.getData(), bytes.getSize());
    return wordResult(0);
}

// Both arrays need room for two entries. The program type comes first and the bank type second, so
// the count is 0, 1 or 2, and 0 when an array is missing.
void *wrapperPresetFileTypes(t_jpluginwrapper *x, t_fourcc *types, t_symbol **extensions, int16_t *count) {
    if (!count) return wordResult(-1);
    const t_presettypes *t = x->presettypes;
    *count = 0;
    if (!t || !types || !extensions) return wordResult(0);
    types[0] = t->programType;
    extensions[0] = gensym(t->programExtension);
    *count = 1;
    if (t->banks) {
        types[1] = t->bankType;
        extensions[1] = gensym(t->bankExtension);
        *count = 2;
    }
    return wordResult(0);
}

// Returns the text in a new sysmem block that passes to the caller. The length includes the
// closing zero: a state of 3 bytes encodes as "3." and four characters, so the length is 7.
void *wrapperGetPresetBlob(t_jpluginwrapper *x, void *bankFlag, t_atom_long *length, char **text) {
    if (!length || !text) return wordResult(-1);
    *length = 0;
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p) return wordResult(-1);
    const juce::String encoded = stateOf(p, isBank(bankFlag)).toBase64Encoding();
    const char *bytes = encoded.toRawUTF8();
    const size_t n = std::strlen(bytes);
    char *block = static_cast<char *>(sysmem_newptr(n + 1));
    if (!block) return wordResult(-1);
    std::memcpy(block, bytes, n + 1);
    *text = block;
    *length = t_atom_long(n + 1);
    return wordResult(0);
}

// The byte count a text names must fit in its characters: six bits each.
bool countFits(const char *text) {
    const char *dot = std::strchr(text, '.');
    // At least one character must stand before the dot, and the check below demands that the
    // number end exactly there, so "12x." is refused.
    if (!dot || dot == text) return false;
    char *end = nullptr;
    const unsigned long long count = std::strtoull(text, &end, 10);
    if (end != dot) return false;
    const unsigned long long characters = std::strlen(dot + 1);
    // Four characters hold (4 * 6 + 7) / 8 = 3 bytes, so a count of 3 passes and 4 does not. The
    // check comes before decoding because the toolkit sizes its block from the count, not from the
    // characters present.
    return count <= (characters * 6 + 7) / 8;
}

// The text is checked and decoded in full before the plug-in is given anything, so a refused text
// changes no state.
void *wrapperSetPresetBlob(t_jpluginwrapper *x, void *bankFlag, const char *text) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p || !text || !countFits(text)) return wordResult(-1);
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding(juce::String::fromUTF8(text))) return wordResult(-1);
    giveState(p, isBank(bankFlag), state.getData(), state.getSize());
    return wordResult(0);
}

} // namespace

// The names are bound to functions with fixed argument lists, so a changed signature must be
// matched by each sender of that message.
void jpluginwrapper_addpresetmethods(t_class *c) {
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(wrapperSavePresetFile, "savepresetfile");
    add(wrapperLoadPresetFile, "loadpresetfile");
    add(wrapperPresetFileTypes, "presetfiletypes");
    add(wrapperGetPresetBlob, "getpresetblobbase64");
    add(wrapperSetPresetBlob, "setpresetblobbase64");
}

} // namespace tessel::media
