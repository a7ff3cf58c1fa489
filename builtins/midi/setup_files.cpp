// MIDI setup files: one text preference file per driver, "midi@<driver>.txt"
// in the preferences folder, holding the port settings as messages to the
// port system ("#SM") and whatever the driver adds for itself (addressed to
// "#MD"). Written at shutdown, read when the driver is admitted, so the
// settings come back through the port system's ordinary messages.
//
// A port made on request is written as a "createinport" or "createoutport"
// line with its driver's name, so reading makes it again.
#include <cstdio>
#include <cstring>
#include <string>

#include "builtins/midi/port_system.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"

namespace tessel::midi {

namespace {

constexpr const char *kFallbackFile = "tesselmidiprefs.txt";

std::string setupFileName(t_mididriver *d) {
    char name[512];
    std::snprintf(name, sizeof name, "midi@%s.txt", d && d->d_name ? d->d_name->s_name : "");
    return name;
}

// The lines of one port: a port made on request is made again (by its
// name and its driver's), then its letter, its offset and its state.
void addPortLines(t_binbuf *b, t_sysmidiport *p, int32_t isinput, t_symbol *driverName) {
    t_symbol *sm = gensym("#SM");
    t_symbol *dir = gensym(isinput ? "innum" : "outnum");
    if (p->dynamic)
        textpreferences_addraw(b, "ssss", sm, gensym(isinput ? "createinport" : "createoutport"), p->name, driverName);
    textpreferences_addraw(b, "ssssl", sm, gensym("portabbrev"), dir, p->name, int32_t(p->abbrev));
    textpreferences_addraw(b, "ssssl", sm, gensym("portoffset"), dir, p->name, int32_t(p->offset));
    textpreferences_addraw(b, "sssll", sm, gensym("portenable"), p->name, int32_t(p->enabled ? 1 : 0),
                           int32_t(isinput ? 0 : 1));
}

} // namespace

void saveSetup(t_object *driver) {
    t_mididriver *d = asDriver(driver);
    if (!d) return;
    t_pathid folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0) return;
    t_binbuf *b = textpreferences_open();
    if (!b) return;
    // "driverselect" with the empty name: written as nothing, since a
    // quoted empty text is no driver name a reader should meet.
    textpreferences_add(b, "ss", gensym("midi"), gensym("driverselect"));
    t_symbol *driverName = d->d_name ? d->d_name : gensym("");
    for (int32_t dir = 1; dir >= 0; --dir) {
        PortList *l = portList(dir);
        if (!l) continue;
        for (t_sysmidiport *p : l->snapshot())
            if (p->driver == driver && p->saved) addPortLines(b, p, dir, driverName);
    }
    if (method m = getfn(driver, gensym("saveprefs"))) m(driver, gensym("#MD"), b);
    textpreferences_close(b, setupFileName(d).c_str(), folder);
}

void readSetup(t_object *driver) {
    t_mididriver *d = asDriver(driver);
    if (!d) return;
    t_symbol *md = gensym("#MD");
    void *previous = md->s_thing;
    md->s_thing = driver;
    if (textpreferences_read(setupFileName(d).c_str(), 0, 0) != 0 && d->d_name &&
        std::strcmp(d->d_name->s_name, SYSMIDI_DEFAULT_DRIVER) == 0)
        textpreferences_read(kFallbackFile, 0, 0);
    md->s_thing = previous;
}

} // namespace tessel::midi
