// Interface translations: the table from English interface texts to the
// active translation's texts, and the lookups every part of the interface
// asks for its texts. The table is filled at start-up and only read after,
// so lookups from any thread need no lock.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/translations.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"

namespace tessel::app {

namespace {
std::unordered_map<t_symbol *, t_symbol *> &table() {
    static auto *t = new std::unordered_map<t_symbol *, t_symbol *>; // kept for the run
    return *t;
}
bool active = false;
} // namespace

void translationStore(t_symbol *english, t_symbol *translated) {
    if (english && translated) table()[english] = translated;
}

void translationSetActive(bool on) { active = on; }
bool translationActive() { return active; }

void translationClear() {
    table().clear();
    active = false;
}

} // namespace tessel::app

t_symbol *symbol_tr(t_symbol *s) {
    if (!s) return nullptr;
    auto &t = tessel::app::table();
    auto it = t.find(s);
    return it == t.end() ? s : it->second;
}

const char *str_tr(const char *s) {
    if (!s || !tessel::app::active) return s;
    return symbol_tr(gensym(s))->s_name;
}

t_symbol *gensym_tr(const char *s) {
    if (!s) return nullptr;
    t_symbol *sym = gensym(s);
    return tessel::app::active ? symbol_tr(sym) : sym;
}

long sprintf_tr(char *buffer, const char *format, ...) {
    if (!buffer || !format) return 0;
    const char *f = str_tr(format);
    va_list ap;
    va_start(ap, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsprintf(buffer, f, ap);
#pragma GCC diagnostic pop
    va_end(ap);
    return n;
}

const char *mayquote(const char *s) {
    static char quoted[512];
    if (!s) return s;
    size_t n = std::strlen(s);
    if ((n >= 2 && s[0] == '"' && s[n - 1] == '"') || !std::strchr(s, ' ') || n > 509) return s;
    std::snprintf(quoted, sizeof quoted, "\"%s\"", s);
    return quoted;
}
