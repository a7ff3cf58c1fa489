// The self-test classes of the object system: "obex_tester", a dictionary
// constructor class with one message of each argument form, attributes
// declared under sticky categories and attributes of methods and
// attributes; and "obex_tester_subclass", which inherits from it and calls
// back into it through the class stack.
#include "object/obex_tester.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/method_object.h"
#include "platform/debug_output.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/method_object.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

using tessel::kernel::postMessage;

using namespace tessel::object;

namespace {

// One record for both classes: the base class's instances end before
// `anotherattrint`, the subclass's are 152 bytes.
struct Tester {
    t_object ob;
    t_obex *obex; // at 32, directly after the header
    t_symbol *attrsym;
    int32_t attrint;
    float attrfloat;
    int32_t attrintarray[4];
    int32_t attrintarrayCount;
    int32_t attratomarrayCount;
    t_atom attratomarray[4];
    uint8_t attrchar;
    int32_t anotherattrint;
};
// This offset is handed to class_obexoffset_set, so the field cannot move without the build
// failing here.
static_assert(offsetof(Tester, obex) == 32);
static_assert(sizeof(Tester) == 152);
// Works out to 148: attrchar sits at 144, three bytes of padding follow, and anotherattrint takes
// the last four of the 152. The base class is declared with this size, so its methods must not
// touch anotherattrint, and a new base field has to go before it.
constexpr int32_t kBaseSize = int32_t(offsetof(Tester, anotherattrint));

// Both pointers stay null until the matching init function has built its class. They make each
// init run once, and the constructors read them to know what to build.
t_class *testerClass = nullptr;
t_class *subclassClass = nullptr;

// Posted to the console and written to the debug output.
__attribute__((format(printf, 1, 2))) void both(const char *fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The text goes in as an argument and not as the format, so a percent sign that came from a
    // symbol name is printed as it stands.
    postMessage("%s", text);
    // Only the debug output gets a line end. A text that filled the buffer (511 characters) leaves
    // room for the terminator alone, so the line end is dropped.
    std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "\n");
    tessel::platform::debugOutput(text);
}

t_max_err charGet(Tester *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    // A caller's own buffer is used when it brings one with a positive count. Otherwise one atom
    // is allocated here, *av is replaced, and the caller has to free it.
    if (*ac <= 0 || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    *ac = 1;
    atom_setlong(*av, x->attrchar);
    return KERNEL_ERR_NONE;
}

t_max_err charSet(Tester *x, t_object *, t_atom_long ac, t_atom *av) {
    // Keeps the low byte only: 300 is stored as 44 and -1 as 255. A call without atoms leaves the
    // field as it was and still reports success.
    if (ac > 0 && av) x->attrchar = uint8_t(atom_getlong(av) & 0xFF);
    return KERNEL_ERR_NONE;
}

// Builds a base instance from the dictionary among its arguments. Without a dictionary, or before
// testerClassInit has run, it returns null with nothing allocated.
void *testerNew(t_symbol *, t_atom_long ac, t_atom *av) {
    t_dictionary *d = object_dictionaryarg(ac, av);
    if (!d || !testerClass) return nullptr;
    auto *x = static_cast<Tester *>(object_alloc(testerClass));
    if (!x) return nullptr;
    x->attrsym = gensym("");
    x->attrint = 0;
    for (int i = 0; i < 4; ++i) x->attrintarray[i] = 10 * i;
    x->attrintarrayCount = 4;
    // Comes after the fields are filled in (attrintarray as 0, 10, 20, 30 with a count of 4), so
    // that values in the dictionary replace these and are not overwritten by them.
    attr_dictionary_process(x, d);
    return x;
}

void *testerCant(Tester *) {
    both("obex tester CANT");
    return nullptr;
}
void *testerGimme(Tester *, t_symbol *, t_atom_long ac, t_atom *) {
    both("obex tester gimme: ac %d", int(ac));
    return nullptr;
}
// Answers through rv with the square of the first argument: 7 posts 7 and gives 49. With no
// arguments it posts -1 and gives -1, which is why the condition is tested again for rv and n is
// not simply squared.
t_max_err testerGimmeback(Tester *, t_symbol *, t_atom_long ac, t_atom *av, t_atom *rv) {
    t_atom_long n = ac > 0 && av ? atom_getlong(av) : -1;
    both("obex tester gimmeback av = %d", int(n));
    atom_setlong(rv, ac > 0 && av ? n * n : -1);
    return KERNEL_ERR_NONE;
}
void *testerBang(Tester *) {
    both("obex tester bang");
    return nullptr;
}
void *testerInt(Tester *, t_atom_long n) {
    both("obex tester int %lld", static_cast<long long>(n));
    return nullptr;
}
void *testerFloat(Tester *, double f) {
    both("obex tester float %f", f);
    return nullptr;
}
void *testerSymbol(Tester *, t_symbol *s) {
    both("obex tester symbol %s", s ? s->s_name : "");
    return nullptr;
}
void *testerAnything(Tester *, t_symbol *s, t_atom_long, t_atom *) {
    both("obex tester anything: %s", s ? s->s_name : "");
    return nullptr;
}
void *testerTask(Tester *) {
    postMessage("obex tester starting backgroundtask");
    auto start = std::chrono::steady_clock::now();
    double x = 0.74;
    // Each pass feeds its result to the next, so the work cannot be split or skipped. As the
    // squares of cosine and sine add up to 1, x is about 1 from the first pass on, and that is the
    // result posted. The calling thread is busy until all 100 million passes are done.
    for (int i = 0; i < 100000000; ++i) x = std::sqrt(std::cos(x) * std::cos(x) + std::sin(x) * std::sin(x));
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    postMessage("obex tester finished backgroundtask result=%f time=%f", x, ms);
    return nullptr;
}
// Frees the object that received the message, so a caller must not use it once this returns.
void *testerComplete(Tester *x) {
    postMessage("obex tester backgroundtask COMPLETE");
    freeobject(&x->ob);
    return nullptr;
}
// The posted "sender=" is the name in s, while "obj=" is the sender's address. Of data only the
// low 32 bits are shown, in hex.
void *testerNotify(Tester *, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    postMessage("obex tester NOTIFY: sender=%s, msg=%s, class=%s, obj=%p, data=%x", s ? s->s_name : "",
                msg ? msg->s_name : "", object_classname(sender)->s_name, sender, unsigned(uintptr_t(data)));
    return nullptr;
}

// The new attribute belongs to the caller until it is handed on; markMethod frees it when the
// method object does not take it.
t_object *longValue(const char *name, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return attribute_new_atoms(name, gensym("long"), 0, 1, &a);
}

t_object *symbolValue(const char *name, const char *v) {
    t_atom a;
    atom_setsym(&a, gensym(v));
    return attribute_new_atoms(name, gensym("symbol"), 0, 1, &a);
}

// An attribute of a declared message's method object.
void markMethod(t_class *c, const char *selector, const char *name) {
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, gensym(selector), &mo) != KERNEL_ERR_NONE || !mo) return;
    if (t_object *a = longValue(name, 1); a && object_addattr(mo, a) != KERNEL_ERR_NONE) freeobject(a);
}

// The order of calls matters here: a sticky attribute applies to the attributes added after it,
// and class_attr_addattr_parse finds its target by name, so the target must have been added first.
void addAttributes(t_class *c) {
    t_symbol *sticky = gensym("sticky_attr");
    t_symbol *atom = gensym("atom");
    class_sticky(c, sticky, gensym("category"), symbolValue("category", "group1"));
    class_sticky(c, sticky, gensym("anotherthing"), symbolValue("anotherthing", "so damn sticky"));
    class_addattr(c, attr_offset_new("attrchar", gensym("char"), 0, reinterpret_cast<method>(charGet),
                                     reinterpret_cast<method>(charSet), int32_t(offsetof(Tester, attrchar))));
    class_attr_addattr_parse(c, "attrchar", "default", atom, 0, "5");
    class_attr_addattr_parse(c, "attrchar", "save", gensym("long"), 0, "1");
    // With no getter or setter given, the value is read and written straight at this offset, so
    // the type name and the field have to be changed together.
    class_addattr(c, attr_offset_new("attrint", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Tester, attrint))));
    class_attr_addattr_parse(c, "attrint", "save", gensym("long"), 0, "1");

    // Moves on to the category for attrfloat and attrsym. The sticky "anotherthing" is not touched
    // and goes on applying.
    class_sticky(c, sticky, gensym("category"), symbolValue("category", "group2"));
    class_addattr(c, attr_offset_new("attrfloat", gensym("float32"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Tester, attrfloat))));
    class_attr_addattr_parse(c, "attrfloat", "default", atom, 0, "27.");
    class_addattr(c, attr_offset_new("attrsym", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Tester, attrsym))));

    // Clears the category alone, so attrintarray is declared without one but still under
    // "anotherthing".
    class_sticky_clear(c, sticky, gensym("category"));
    // The 4 is the capacity and must match the length of the array field. How many elements are in
    // use is kept apart, in attrintarrayCount.
    class_addattr(c, attr_offset_array_new("attrintarray", gensym("long"), 4, 0, nullptr, nullptr,
                                           int32_t(offsetof(Tester, attrintarrayCount)),
                                           int32_t(offsetof(Tester, attrintarray))));

    class_sticky_clear(c, sticky, gensym("all"));
    class_addattr(c, attr_offset_array_new("attratomarray", atom, 4, 0, nullptr, nullptr,
                                           int32_t(offsetof(Tester, attratomarrayCount)),
                                           int32_t(offsetof(Tester, attratomarray))));
    // The string is split into four atoms, the symbol wacky, the integer 2, the float 39 and the
    // symbol stuff, which just fills the capacity of 4.
    class_attr_addattr_parse(c, "attratomarray", "default", atom, 0, "wacky 2 39. stuff");
    double ds[] = {1, 2, 3, 4};
    // The arguments follow the letters of the format: c takes the 0, D takes a count and a pointer
    // (4 and ds), s takes the symbol and p the string to parse. The compiler does not check this,
    // so letters and arguments must be changed together.
    class_attr_addattr_format(c, "attratomarray", "squigglestuff", atom, 0, "cDsp", 0, 4, ds, gensym("five"),
                              "6 seven 8.");
}

// Does nothing once the class exists. When class_new fails testerClass stays null, so a later call
// tries again.
void testerClassInit() {
    if (testerClass) return;
    t_class *c = class_new("obex_tester", reinterpret_cast<method>(testerNew), nullptr, kBaseSize, nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c) return;
    c->flags |= CLASS_FLAG_POLYGLOT | CLASS_FLAG_NEWDICTIONARY;
    class_obexoffset_set(c, int32_t(offsetof(Tester, obex)));
    class_addmethod(c, reinterpret_cast<method>(testerCant), "cant", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(testerGimme), "gimme", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(testerGimmeback), "gimmeback", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(testerBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(testerInt), "int", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, reinterpret_cast<method>(testerFloat), "float", ATOMTYPE_DEFFLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(testerSymbol), "symbol", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, reinterpret_cast<method>(testerAnything), "anything", ATOMTYPE_GIMME, 0);
    // Shares its function with "anything"; the selector passed in s tells the two apart in the
    // posted text.
    class_addmethod(c, reinterpret_cast<method>(testerAnything), "myhiddenmess", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(testerTask), "task", 0);
    class_addmethod(c, reinterpret_cast<method>(testerComplete), "complete", 0);
    class_addmethod(c, reinterpret_cast<method>(testerNotify), "notify", ATOMTYPE_CANT, 0);
    markMethod(c, "myhiddenmess", "undocumented");
    markMethod(c, "myhiddenmess", "obsolete");
    markMethod(c, "cant", "documentable");
    addAttributes(c);
    class_register(gensym("nobox"), c);
    // Set last, so that testerNew and subclassClassInit, which both test it, never see a class
    // that is only partly declared.
    testerClass = c;
}

// The subclass.

void *subclassNew(t_symbol *s, t_atom_long ac, t_atom *av) {
    auto *x = static_cast<Tester *>(class_super_construct(subclassClass, s, ac, av));
    // This field exists in subclass instances only, so it is set here and not in testerNew, which
    // also builds plain base instances.
    if (x) x->anotherattrint = 93;
    return x;
}

// Posts the same words as testerBang but to the console only, so the debug output shows which of
// the two ran.
void *subclassFakebang(Tester *) {
    postMessage("obex tester bang");
    return nullptr;
}

// An int of 5 posts "SUBCLASS int 5", "SUBCLASS calling super int", "obex tester int 5" from the
// base method, "SUBCLASS calling fakebang" and at last "obex tester bang".
void *subclassInt(Tester *x, t_atom_long n) {
    both("SUBCLASS int %lld", static_cast<long long>(n));
    postMessage("SUBCLASS calling super int");
    // Starts the search above this class. An ordinary send of "int" would find this method again
    // and recurse without end.
    object_super_method(&x->ob, gensym("int"), n);
    postMessage("SUBCLASS calling fakebang");
    object_this_method(&x->ob, gensym("fakebang"));
    return nullptr;
}

void subclassClassInit() {
    // Needs the base class: called before testerClassInit has succeeded it returns quietly, and
    // can be called again later.
    if (subclassClass || !testerClass) return;
    t_class *c = class_new("obex_tester_subclass", reinterpret_cast<method>(subclassNew), nullptr,
                           int32_t(sizeof(Tester)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    class_subclass(testerClass, c);
    class_addmethod(c, reinterpret_cast<method>(subclassFakebang), "fakebang", 0);
    class_addmethod(c, reinterpret_cast<method>(subclassInt), "int", 0);
    class_addattr(c, attr_offset_new("anotherattrint", gensym("long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Tester, anotherattrint))));
    subclassClass = c;
    class_register(gensym("nobox"), c);
}

} // namespace

namespace tessel::object {

void obexTesterClassInit() { testerClassInit(); }
// To be called after obexTesterClassInit, or no subclass is made.
void obexTesterSubclassInit() { subclassClassInit(); }

} // namespace tessel::object
