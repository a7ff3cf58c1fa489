// "print": every message it receives becomes one console line under the
// print's own name. With "popup" on, the last printed text is also shown
// in a bubble beside the box. Printing may happen on any thread; the text
// for the bubble is handed over under the object's lock and shown on the
// main thread by a queue element, so several prints before it runs show
// the last one.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/console_window.h"
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "builtins/objects/ui_services.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

BuiltinUiServices &builtinUiServices() {
    static BuiltinUiServices services;
    return services;
}

namespace {

// The text of one print, terminator included.
constexpr size_t kPrintTextSize = 2048;

struct Print {
    t_object ob;
    void *obex;
    t_atom name;
    char popup; // the attribute "popup"
    void *popupHandle;
    char *popupText; // the last text while "popup" is on; under `lock`
    t_qelem *popupQueue;
    t_critical lock;
};

t_class *printClass = nullptr;

void *printNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Print *>(object_alloc(printClass));
    if (!x) return nullptr;
    critical_new(&x->lock);
    atom_setsym(&x->name, gensym("print"));
    bool startsWithAttribute =
        argc > 0 && argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym && argv[0].a_w.w_sym->s_name[0] == '@';
    if (argc > 0 && argv && !startsWithAttribute) x->name = argv[0];
    if (argc > 0 && argv) attr_args_process(x, int16_t(argc > INT16_MAX ? INT16_MAX : argc), argv);
    return x;
}

// The queue element is taken out under the lock, so a print on another
// thread never sets one being freed here.
void printPopupOff(Print *x) {
    critical_enter(x->lock);
    std::atomic_ref<char>(x->popup).store(0, std::memory_order_relaxed);
    t_qelem *queue = x->popupQueue;
    x->popupQueue = nullptr;
    critical_exit(x->lock);
    if (queue) qelem_free(queue);
    if (x->popupHandle && builtinUiServices().releasePopup) builtinUiServices().releasePopup(x->popupHandle);
    x->popupHandle = nullptr;
}

void printFree(Print *x) {
    printPopupOff(x);
    critical_enter(x->lock);
    sysmem_freeptr(x->popupText);
    x->popupText = nullptr;
    critical_exit(x->lock);
    critical_free(x->lock);
}

// Runs on the main thread: shows a copy of the last text, taken under the
// lock, so a print on another thread can replace it meanwhile.
void printShowPopup(Print *x) {
    std::string text;
    critical_enter(x->lock);
    if (x->popupText) text = x->popupText;
    critical_exit(x->lock);
    t_object *box = obexBox(&x->ob), *patcher = obexPatcher(&x->ob);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (view && box && x->popupHandle && builtinUiServices().showPopup)
        builtinUiServices().showPopup(x->popupHandle, view, box, text.c_str());
}

void printPost(Print *x, const char *text) {
    object_post(&x->ob, "%s", text);
    // A print may run on any thread while the main thread turns "popup"
    // off: the flag is read atomically here and the element under the lock.
    if (!std::atomic_ref<char>(x->popup).load(std::memory_order_relaxed)) return;
    char *copy = sysmem_newptr(std::strlen(text) + 1);
    if (copy) std::strcpy(copy, text);
    critical_enter(x->lock);
    sysmem_freeptr(x->popupText);
    x->popupText = copy;
    if (x->popupQueue) qelem_set(x->popupQueue);
    critical_exit(x->lock);
}

void printBang(Print *x) { printPost(x, "bang"); }

void printInt(Print *x, t_atom_long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", (long long)n);
    printPost(x, text);
}

void printFloat(Print *x, double f) {
    char text[kPrintTextSize];
    std::snprintf(text, sizeof text, "%f", f);
    printPost(x, text);
}

// The atoms' text, symbols unquoted, into the room given.
void printAtomsText(t_atom_long argc, const t_atom *argv, char *out, size_t room) {
    out[0] = 0;
    if (argc <= 0 || !argv || room < 2) return;
    t_atom_long size = t_atom_long(room);
    atom_gettext(argc, argv, &size, &out, 2);
}

void printList(Print *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    char text[kPrintTextSize];
    printAtomsText(argc, argv, text, sizeof text);
    printPost(x, text);
}

// The selector, one blank, then the atoms in the room that is left; a
// selector that fills the buffer is printed alone, cut.
void printAnything(Print *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    char text[kPrintTextSize];
    const char *sel = s ? s->s_name : "";
    size_t length = std::strlen(sel);
    if (length + 1 < kPrintTextSize) {
        std::memcpy(text, sel, length);
        text[length] = ' ';
        printAtomsText(argc, argv, text + length + 1, kPrintTextSize - length - 1);
        if (argc <= 0) text[length + 1] = 0;
    } else {
        std::memcpy(text, sel, kPrintTextSize - 1);
        text[kPrintTextSize - 1] = 0;
    }
    printPost(x, text);
}

void printDblclick(Print *) { app::showConsoleWindow(); }

// The name for the console's object column: "print" itself answers the
// empty symbol, so that the class name shows.
void printPostname(Print *x, t_symbol **out) {
    if (!out) return;
    if (x->name.a_type == ATOMTYPE_SYM) *out = x->name.a_w.w_sym == gensym("print") ? ps_emptysymbol : x->name.a_w.w_sym;
    else *out = gensym(atom_string(&x->name));
}

void printAssist(Print *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction != kAssistInlet || index != 0 || !s) return;
    char text[kAssistRoom];
    sprintf_tr(text, " Anything to be Printed in Tessel Window");
    assistf(s, "%s", text);
}

t_max_err printSetPopup(Print *x, void *, t_atom_long argc, t_atom *argv) {
    char on = argc > 0 && argv && atom_getlong(argv) != 0 ? 1 : 0;
    if (on == x->popup) return KERNEL_ERR_NONE;
    if (!on) {
        printPopupOff(x);
        return KERNEL_ERR_NONE;
    }
    if (!x->popupHandle && builtinUiServices().makePopup) x->popupHandle = builtinUiServices().makePopup();
    t_qelem *queue = qelem_new(x, M(printShowPopup));
    critical_enter(x->lock);
    std::atomic_ref<char>(x->popup).store(1, std::memory_order_relaxed);
    if (!x->popupQueue) std::swap(x->popupQueue, queue);
    critical_exit(x->lock);
    if (queue) qelem_free(queue);
    return KERNEL_ERR_NONE;
}

} // namespace

void print_initclass() {
    t_class *c = class_new("print", M(printNew), M(printFree), int32_t(sizeof(Print)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Print, obex));
    class_addmethod(c, M(printBang), "bang", 0);
    class_addmethod(c, M(printInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(printFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(printList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(printAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(printDblclick), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(printPostname), "postname", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(printAssist), "assist", ATOMTYPE_CANT, 0);
    t_symbol *sym = gensym("symbol");
    class_addattr(c, attr_offset_new("popup", gensym("char"), 0, nullptr, M(printSetPopup),
                                     int32_t(offsetof(Print, popup))));
    class_attr_addattr_parse(c, "popup", "default", gensym("atom"), 0, "0");
    class_attr_addattr_parse(c, "popup", "style", sym, 0, "onoff");
    // Quoted, so that a translated text of several words stays one symbol.
    char text[512];
    std::snprintf(text, sizeof text, "\"%s\"", symbol_tr(gensym("Popup When Message Received"))->s_name);
    class_attr_addattr_parse(c, "popup", "label", sym, 0, text);
    std::snprintf(text, sizeof text, "\"%s\"", symbol_tr(gensym("Behavior"))->s_name);
    class_attr_addattr_parse(c, "popup", "category", sym, 0, text);
    class_attr_addattr_parse(c, "popup", "basic", gensym("long"), 0, "1");
    printClass = registerBoxClass(c);
}

} // namespace tessel::builtins
