// What the colour components' sources share: interned names, methods as
// the class table takes them, and whether dialogs are held back (the
// tests' setting, under which nothing attaches to the colour panel).
#pragma once

#include "files/file_dialogs_internal.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/types.h"

namespace tessel::uikit::colour {

inline t_symbol *sym(const char *s) { return gensym(s); }

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

inline bool dialogsSuppressed() { return files::dialogSuppression() != 0; }

} // namespace tessel::uikit::colour
