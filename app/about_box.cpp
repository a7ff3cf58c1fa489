// The about box `sysabout`: one instance per process, whose window is a
// small locked patcher that cannot be zoomed, minimised or resized, built
// from box texts as scripting builds boxes: the version text, a button
// joined by a hidden cord to a hidden message box that sends
// "copysupportinfotoclipboard" to `tessel`, the notice, and the background
// image. The interface boxes it names come with the application's
// container. Closing the window frees the patcher; the instance forgets it
// and builds a new one on the next request. Main thread only.
//
// Class "sysabout"; the window is centred on the display's usable area;
// "copysupportinfotoclipboard" is answered by app/app_messages_support.cpp,
// which fills the support information and puts it on the clipboard. The
// boxes of interface classes not loaded yet are left out, without a word.
#include "app/about_box.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/patcher_services.h"
#include "files/plugin_loading.h"
#include "kernel/main_thread.h"
#include "tessel/app/about.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"

namespace tessel::app {

namespace {

struct SysAbout {
    t_object ob;
    t_object *patcher; // the about patcher; null once it has been freed
};

t_class *aboutClass = nullptr;
SysAbout *instance = nullptr;

// The interface font, or the toolkit's default when none is set.
const char *interfaceFont() {
    t_symbol *font = preferences_uifontname();
    return font && *font->s_name ? font->s_name : "Lato Regular";
}

// Whether boxes of the class can be made (looking may load its plug-in).
void windowMessage(t_object *patcher, std::initializer_list<const char *> words) {
    t_atom av[2];
    long ac = 0;
    for (const char *w : words) atom_setsym(av + ac++, gensym(w));
    object_method_typed(patcher, gensym("window"), ac, av, nullptr);
}

// The patcher of the about box, locked, with its boxes and cord; null when
// no patcher can be made.
t_object *buildPatcher(SysAbout *x) {
    juce::Rectangle<int> area;
    if (juce::MessageManager::getInstanceWithoutCreating())
        if (const auto *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) area = d->userArea;
    const AboutRect r = aboutRect(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"",
                                         double(r.x), double(r.y), double(r.width), double(r.height));
    t_object *patcher = newLockedPatcher(d);
    if (!patcher) return nullptr;
    object_attr_setsym(patcher, gensym("title"), symbol_tr(gensym("About Tessel 7")));
    object_attr_setlong(patcher, gensym("noedit"), 1);
    windowMessage(patcher, {"flags", "nozoom"});
    windowMessage(patcher, {"flags", "nominimize"});
    windowMessage(patcher, {"flags", "nogrow"});
    windowMessage(patcher, {"nomenu"});
    windowMessage(patcher, {"exec"});
    // The instance hears of the patcher's freeing.
    if (object_attach_byptr(x, patcher) != KERNEL_ERR_NONE)
        object_attach_byptr_register(x, patcher, gensym("nobox"));

    const char *font = interfaceFont();
    char version[256];
    sysabout_versionstring(version, sizeof version);
    // A box whose class is neither registered nor brought by a plug-in is
    // left out, and so is the cord of a missing end: the window still opens,
    // and says nothing of what it cannot show.
    const bool comments = files::boxClassAvailable("comment");
    const bool button = files::boxClassAvailable("textbutton"), message = files::boxClassAvailable("message");
    if (comments)
        newobject_sprintf(patcher,
                          "@tesselclass comment @patching_rect 17 0 220 12 @fixwidth 1 @text \"%s\" "
                          "@textcolor .8 .8 .8 1. @fontsize 11 @bgcolor 1. 1. 1. 0. @fontname \"%s\"",
                          version, font);
    if (button)
        newobject_sprintf(patcher,
                          "@tesselclass textbutton @varname about_tb @patching_rect 240 0 227 20 @text \"%s\" "
                          "@selectioncolor 0.55 0.55 0.55 1 @bgcolor 0 0 0 0 @textcolor 0.8 0.8 0.8 1 "
                          "@color 0.96 0.82 0.15 1 @fontname \"%s\"",
                          str_tr("Copy support information to clipboard"), font);
    if (message)
        newobject_sprintf(patcher, "@tesselclass message @hidden 1 @varname about_mm @patching_rect 301. 239. 180. 32. "
                                   "@text \";tessel copysupportinfotoclipboard\"");
    if (button && message) {
        t_atom connect[6];
        atom_setsym(connect, gensym("hidden"));
        atom_setsym(connect + 1, gensym("connect"));
        atom_setsym(connect + 2, gensym("about_tb"));
        atom_setlong(connect + 3, 0);
        atom_setsym(connect + 4, gensym("about_mm"));
        atom_setlong(connect + 5, 0);
        object_method_typed(patcher, gensym("script"), 6, connect, nullptr);
    }
    if (comments)
        newobject_sprintf(patcher,
                          "@tesselclass comment @patching_rect 24 364 464 60 @fontsize 11 @textcolor 0.8 0.8 0.8 1 "
                          "@text \"%s\"",
                          aboutNotice());
    if (files::boxClassAvailable("svgcolor"))
        newobject_sprintf(patcher, "@tesselclass svgcolor @patching_rect 0. 0. 492. 444. @filename aboutbox.svg "
                                   "@draggable 0 @freesize 1");
    return patcher;
}

// The instance lets go of its patcher when the patcher goes.
void *aboutNotify(SysAbout *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg == gensym("free") && sender && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
    }
    return nullptr;
}

void *aboutNew() {
    auto *x = static_cast<SysAbout *>(object_alloc(aboutClass));
    if (x) x->patcher = buildPatcher(x);
    return x;
}

// A menu's enable query: the command's enabler decides when it has one.
t_atom_long aboutUpdateCommand(SysAbout *x, t_symbol *command, int32_t *enabled) {
    t_atom_long answer = 1;
    method enabler = nullptr;
    if (command && object_getenabler(&x->ob, command, &enabler) == 0 && enabler)
        answer = reinterpret_cast<t_atom_long (*)(SysAbout *, t_symbol *)>(enabler)(x, command);
    if (enabled) *enabled = int32_t(answer);
    return answer;
}

void initAboutBoxClass() {
    if (aboutClass) return;
    t_class *c = class_new("sysabout", reinterpret_cast<method>(aboutNew), nullptr, int32_t(sizeof(SysAbout)),
                           nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(aboutNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(aboutUpdateCommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    aboutClass = c;
}

} // namespace

AboutRect aboutRect(int areaX, int areaY, int areaWidth, int areaHeight) {
    return {areaX + areaWidth / 2 - kAboutWidth / 2, areaY + areaHeight / 2 - kAboutHeight / 2, kAboutWidth,
            kAboutHeight};
}

const char *buildIdentifier() { return "be88c5a"; }

const char *aboutNotice() {
    return "Tessel 7 is a visual dataflow programming environment.\n"
           "Copyright Hollowbrook. All rights reserved.";
}

t_object *aboutPatcher() { return instance ? instance->patcher : nullptr; }

void aboutClose() {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!instance || !instance->patcher) return;
    t_object *p = instance->patcher;
    object_detach_byptr(instance, p);
    instance->patcher = nullptr;
    object_free(p);
}

} // namespace tessel::app

using namespace tessel::app;

void sysabout_versionstring(char *buffer, long size) {
    if (!buffer || size <= 0) return;
    char number[96];
    std::snprintf(number, sizeof number, "%s (%s)", "7.3.5", buildIdentifier());
    std::snprintf(buffer, size_t(size), "%s %s (64-bit %s)", str_tr("Version"), number, "linux");
}

void sysabout_show(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    initAboutBoxClass();
    if (!instance) {
        instance = static_cast<SysAbout *>(object_new(gensym("nobox"), gensym("sysabout")));
        if (!instance) return;
        // A window still open at the end of the run goes before the toolkit.
        quittask_install(reinterpret_cast<method>(+[](void *) { aboutClose(); }), nullptr);
    } else if (!instance->patcher) {
        instance->patcher = buildPatcher(instance);
    }
    if (!instance->patcher) return;
    object_method(instance->patcher, gensym("vis"));
    if (t_object *view = patcherFirstView(instance->patcher)) object_attr_setobj(view, gensym("owner"), &instance->ob);
}
