// Run options: the "setoption" messages that a container's "init*" text
// members, text preference files and patchers send to `tessel`. Each option
// sets a flag, acts at once, or sets a preference through the attribute
// interface (so the preference's own setter runs and the file saves it).
// Unknown options are ignored without a message.
#include <atomic>
#include <string_view>

#include "app/console_window.h"
#include "app/run_options.h"
#include "app/tessel_object.h"
#include "files/lookup_scope.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/runtime/compat.h"

namespace {

std::atomic<uint8_t> cantCloseFlag{0};

// The option's name: a symbol, or the text of a string object; anything
// else names no option.
t_symbol *optionName(t_atom_long argc, t_atom *argv) { return argc > 0 ? atom_getsym(argv) : gensym(""); }

void setPreferenceChar(const char *name, t_atom_long value) {
    if (t_tessel *x = tessel::app::tesselObject()) object_attr_setchar(x, gensym(name), uint8_t(value));
}

} // namespace

namespace tessel::app {

bool containerOnly() { return tessel::files::containerOnlyLookup(); }
bool cantCloseTopLevelPatchers() { return cantCloseFlag.load(std::memory_order_relaxed) != 0; }

} // namespace tessel::app

void *tessel_setoption(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    std::string_view name = optionName(argc, argv)->s_name;
    // A missing value or one that is no number reads as 0, silently: run
    // options report nothing.
    bool numeric = argc > 1 && (atom_gettype(argv + 1) == ATOMTYPE_LONG || atom_gettype(argv + 1) == ATOMTYPE_FLOAT);
    t_atom_long value = numeric ? atom_getlong(argv + 1) : 0;
    if (name == "cantclosetoplevelpatchers") {
        cantCloseFlag.store(uint8_t(value), std::memory_order_relaxed);
    } else if (name == "usesearchpath") {
        // The application's folder and its subfolders join the search path.
        if (value) path_build(path_searchlist(), path_getapppath(), 1);
    } else if (name == "noloadbangdisable") {
        noloadbangdisable_set(int32_t(uint8_t(value)));
    } else if (name == "searchformissingfiles") {
        tessel::files::setContainerOnlyLookup(value == 0);
    } else if (name == "overdrive") {
        setPreferenceChar("overdrive", value);
    } else if (name == "tesselwindowvisible") {
        setPreferenceChar("tesselatstartup", value);
        if (t_tessel *x = tessel::app::tesselObject(); x && object_attr_getchar(x, gensym("tesselatstartup")))
            tessel::app::showConsoleWindow();
    }
    return nullptr;
}
