// What the fuzz targets share: the kernel started once, and the JSON text of
// a dictionary.
#pragma once

#include <cstdlib>
#include <string>

#include "tessel/app/runtime.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace tessel::fuzz {

// Without a display: a fuzzed patcher may ask to be shown (a subpatcher box
// with no patcher of its own opens one), and a window made outside a
// standalone application has no X error handler of the toolkit's, so the
// first X error (a window manager property on a display without a window
// manager) would end the run. The targets read data; windows are the GUI
// tests' work. A display named as none, not an unset one: without a name
// the toolkit tries display 0, which may well exist.
inline void startKernelOnce() {
    static const bool started = [] {
        setenv("DISPLAY", "no-display", 1);
        runtime_startup();
        return true;
    }();
    (void)started;
}

// Parses a text; the caller owns the value of a successful parse.
inline bool parseJson(const char *text, size_t size, t_atom *out) {
    t_jsonreader *r = jsonreader_new();
    if (!r) return false;
    out->a_type = ATOMTYPE_NOTHING;
    out->a_w.w_obj = nullptr;
    bool ok = jsonreader_parse(r, text, t_atom_long(size), out) == KERNEL_ERR_NONE;
    char message[JSONREADER_ERRORSTRING_SIZE];
    jsonreader_errorstring(r, text, message);
    object_free(r);
    return ok;
}

inline std::string writeJson(const t_atom &value) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writeatom(w, &value);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string s = h ? std::string(*h) : std::string();
    object_free(w);
    return s;
}

// Reads and writes the text twice more: the system's own text must read
// back, and the second writing must be the first one again.
inline void checkRoundTrip(const t_atom &value) {
    std::string once = writeJson(value);
    t_atom again;
    if (!parseJson(once.data(), once.size(), &again)) __builtin_trap();
    std::string twice = writeJson(again);
    object_free(again.a_w.w_obj);
    t_atom third;
    if (!parseJson(twice.data(), twice.size(), &third)) __builtin_trap();
    if (writeJson(third) != twice) __builtin_trap();
    object_free(third.a_w.w_obj);
}

} // namespace tessel::fuzz
