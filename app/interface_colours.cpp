// Named interface colours by name. Definitions live for the whole run, so a
// looked-up record stays valid; a redefinition changes it in place.
#include "app/interface_colours.h"

#include <map>
#include <memory>
#include <mutex>

namespace tessel::app {

namespace {
std::mutex coloursMutex;
std::map<t_symbol *, std::unique_ptr<t_jcolor>> &colours() {
    static auto *table = new std::map<t_symbol *, std::unique_ptr<t_jcolor>>; // kept for the whole run
    return *table;
}
} // namespace

void interfaceColourDefine(t_symbol *name, const t_jrgba &on, const t_jrgba &off, int32_t flags) {
    if (!name) return;
    std::lock_guard<std::mutex> g(coloursMutex);
    auto &slot = colours()[name];
    if (!slot) slot = std::make_unique<t_jcolor>();
    *slot = t_jcolor{name, on, off, flags};
}

} // namespace tessel::app

t_jcolor *jcolor_lookup(t_symbol *name) {
    std::lock_guard<std::mutex> g(tessel::app::coloursMutex);
    auto &table = tessel::app::colours();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

t_max_err jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off) {
    t_jcolor *c = jcolor_lookup(name);
    if (!c) return -1;
    if (on) *on = c->oncolor;
    if (off && !(c->flags & JCOLOR_FLAG_SOLID)) *off = c->offcolor;
    return 0;
}
