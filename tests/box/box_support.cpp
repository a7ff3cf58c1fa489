// The box tests' own box classes, a stand-in text field for the fitting
// tests, and the patcher helpers.
#include "box_support.h"

#include <cstddef>
#include <cstring>

#include "patcher/patcher_internal.h"
#include "support/json_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

namespace tessel::test {

namespace {

std::vector<std::string> logLines;

struct TestBox {
    t_jbox b;
    t_outlet *out;
    int32_t flags;
    t_atom_long level;
    t_atom_long valueof;
};

struct TestClass {
    const char *name;
    int32_t flags;
    int inlets, outlets;
};

const TestClass kClasses[] = {
    {"btest_plain", 0, 1, 1},
    {"btest_colour", JBOX_COLOR | JBOX_COLORMESSAGE, 1, 1},
    {"btest_quiet", JBOX_IGNORECLICK, 1, 1},
    {"btest_oksize", 0, 1, 1},
    {"btest_min", 0, 1, 1},
    {"btest_text", JBOX_TEXTFIELD | JBOX_TEXTSTORAGE | JBOX_FIXWIDTH, 1, 1},
    {"btest_ins", 0, 3, 2},
    {"btest_menu", 0, 1, 1},
    {"btest_value", 0, 1, 1},
};

int32_t flagsOf(t_symbol *name) {
    for (const TestClass &k : kClasses)
        if (name == gensym(k.name)) return k.flags;
    return 0;
}

const TestClass *classNamed(t_symbol *name) {
    for (const TestClass &k : kClasses)
        if (name == gensym(k.name)) return &k;
    return nullptr;
}

void *testBoxNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    const TestClass *k = classNamed(s);
    t_class *c = class_findbyname(gensym("box"), s);
    if (!k || !c) return nullptr;
    auto *x = static_cast<TestBox *>(object_alloc(c));
    if (!x) return nullptr;
    if (jbox_new(&x->b, k->flags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->flags = k->flags;
    for (int i = 1; i < k->inlets; ++i) inlet_append(x, x, nullptr, nullptr);
    for (int i = 0; i < k->outlets; ++i) outlet_append(x, nullptr, nullptr);
    x->out = outlet_nth(x, 0);
    // The value box takes its own attributes from the box dictionary, as
    // the classes that save attributes do.
    if (s == gensym("btest_value"))
        if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void testBoxFree(TestBox *x) { jbox_free(&x->b); }

void *testBoxInt(TestBox *x, t_atom_long n) {
    logLines.push_back(std::string(x->b.b_id->s_name) + ":int " + std::to_string(n));
    if (x->out) outlet_int(x->out, n);
    return nullptr;
}

t_atom_long refusingOksize(TestBox *, t_rect *, t_symbol *) { return 0; }

// "locked_contextmenu": three items around a separator; a choice is logged.
void *testBoxMenu(TestBox *x, t_atom_long *countOrChoice, t_symbol **items) {
    if (*countOrChoice == 0) {
        items[0] = gensym("alpha");
        items[1] = gensym("---");
        items[2] = gensym("beta");
        *countOrChoice = 3;
        return nullptr;
    }
    logLines.push_back(std::string(x->b.b_id->s_name) + ":menu " + std::to_string(*countOrChoice));
    return nullptr;
}

// A stand-in view that only logs the box notifications it gets.
struct WatchView {
    t_object ob;
};
t_class *watchClass = nullptr;
void *watchBoxnotify(WatchView *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2) return nullptr;
    auto *b = reinterpret_cast<t_jbox *>(atom_getobj(argv + 1));
    logLines.push_back(std::string("view:") + atom_getsym(argv)->s_name + " " + (b && b->b_id ? b->b_id->s_name : "?"));
    return nullptr;
}

// --- a stand-in text field: each character 6 units wide, lines 14 high,
// words wrapped at the width ---

struct FakeField {
    t_object ob;
    t_object *box;
    char *text;
    t_atom_long margins[4];
};
t_class *fieldClass = nullptr;

void *fieldNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *f = static_cast<FakeField *>(object_alloc(fieldClass));
    if (f && argc > 0 && argv) f->box = static_cast<t_object *>(atom_getobj(argv));
    return f;
}
void fieldFree(FakeField *f) { sysmem_freeptr(f->text); }
void fieldSettext(FakeField *f, const char *s) {
    sysmem_freeptr(f->text);
    f->text = nullptr;
    if (!s) return;
    size_t n = std::strlen(s) + 1;
    if ((f->text = sysmem_newptr(n))) std::memcpy(f->text, s, n);
}
void fieldGettextptr(FakeField *f, char **text, t_atom_long *size) {
    *text = f->text;
    *size = f->text ? t_atom_long(std::strlen(f->text)) : 0;
}
constexpr double kCharWidth = 6, kLineHeight = 14;
void fieldLayout(FakeField *f, t_atom_long, double *w, double *h, t_atom_long *lines, double *smallest,
                 double *height2) {
    std::vector<size_t> words;
    const char *t = f->text ? f->text : "";
    size_t len = 0;
    for (const char *p = t;; ++p) {
        if (*p == ' ' || !*p) {
            if (len) words.push_back(len);
            len = 0;
            if (!*p) break;
        } else
            ++len;
    }
    double longest = 0, widest = 0, line = 0;
    t_atom_long count = words.empty() ? 0 : 1;
    for (size_t n : words) {
        double ww = double(n) * kCharWidth;
        longest = std::max(longest, ww);
        double next = line == 0 ? ww : line + kCharWidth + ww;
        if (line > 0 && next > *w) {
            ++count;
            widest = std::max(widest, line);
            line = ww;
        } else
            line = next;
    }
    widest = std::max(widest, line);
    if (lines) *lines = count;
    if (smallest) *smallest = count == 1 ? widest : std::max(longest, widest);
    *w = widest;
    *h = double(count) * kLineHeight;
    if (height2) *height2 = *h;
}

void registerFakeField() {
    if (class_findbyname(gensym("nobox"), gensym("textfield"))) return;
    t_class *c = class_new("textfield", reinterpret_cast<method>(fieldNew), reinterpret_cast<method>(fieldFree),
                           int32_t(sizeof(FakeField)), nullptr, ATOMTYPE_GIMME, 0);
    class_addattr(c, attr_offset_array_new("textmargins", gensym("atom_long"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(FakeField, margins))));
    class_addmethod(c, reinterpret_cast<method>(fieldSettext), "settext", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(fieldGettextptr), "gettextptr", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(fieldLayout), "getlayoutinfo", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    fieldClass = c;
}

// --- an object for object boxes: logs "label:int n" and passes it on ---

struct PlainObject {
    t_object ob;
    void *obex;
    t_symbol *label;
    t_outlet *out;
};
t_class *plainClass = nullptr;

void *plainNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<PlainObject *>(object_alloc(plainClass));
    if (!x) return nullptr;
    x->label = argc > 0 && argv->a_type == ATOMTYPE_SYM ? argv->a_w.w_sym : s;
    inlet_append(x, x, nullptr, nullptr);
    x->out = outlet_new_sym(x, nullptr);
    return x;
}
void *plainInt(PlainObject *x, t_atom_long n) {
    logLines.push_back(std::string(x->label->s_name) + ":int " + std::to_string(n));
    outlet_int(x->out, n);
    return nullptr;
}
void *plainLabel(PlainObject *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc > 0 && argv->a_type == ATOMTYPE_SYM) x->label = argv->a_w.w_sym;
    logLines.push_back(std::string(x->label->s_name) + ":label");
    return nullptr;
}

void *plainPupdate(PlainObject *x, t_atom_long value) {
    logLines.push_back(std::string(x->label->s_name) + ":pupdate " + std::to_string(value));
    return reinterpret_cast<void *>(intptr_t(value + 1));
}

void registerPlainObject() {
    t_class *c = class_new("btest_obj", reinterpret_cast<method>(plainNew), nullptr, int32_t(sizeof(PlainObject)),
                           nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(PlainObject, obex)));
    class_addmethod(c, reinterpret_cast<method>(plainInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(plainLabel), "label", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(plainPupdate), "pupdate", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    plainClass = c;
}

// "level" (saved, default 0) and "valueof", whose attribute-attribute
// "parameter_longname" is saved with the box.
void addValueAttributes(t_class *c) {
    class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(TestBox, level))));
    class_attr_addattr_parse(c, "level", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "level", "default", gensym("long"), 0, "0");
    class_addattr(c,
                  attr_offset_new("valueof", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(TestBox, valueof))));
    class_attr_addattr_parse(c, "valueof", "attr_attr_save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "valueof", "parameter_longname", gensym("symbol"), 0, "");
    t_atom one;
    atom_setlong(&one, 1);
    object_attr_addattr_atoms(class_attr_get(c, gensym("valueof")), "parameter_longname", "save", gensym("long"), 0, 1,
                              &one);
}

} // namespace

void registerBoxTestClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    registerFakeField();
    registerPlainObject();
    for (const TestClass &k : kClasses) {
        t_class *c = class_new(k.name, reinterpret_cast<method>(testBoxNew), reinterpret_cast<method>(testBoxFree),
                               int32_t(sizeof(TestBox)), nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(c, k.flags);
        class_addmethod(c, reinterpret_cast<method>(testBoxInt), "int", ATOMTYPE_LONG, 0);
        if (!std::strcmp(k.name, "btest_oksize"))
            class_addmethod(c, reinterpret_cast<method>(refusingOksize), "oksize", ATOMTYPE_CANT, 0);
        if (!std::strcmp(k.name, "btest_menu"))
            class_addmethod(c, reinterpret_cast<method>(testBoxMenu), "locked_contextmenu", ATOMTYPE_CANT, 0);
        if (!std::strcmp(k.name, "btest_min")) class_attr_addattr_parse(c, "patching_size", "min", gensym("float64"), 0, "40. 40.");
        if (!std::strcmp(k.name, "btest_value")) addValueAttributes(c);
        class_register(gensym("box"), c);
    }
    (void)flagsOf;
    watchClass = class_new("btest_view", nullptr, nullptr, int32_t(sizeof(WatchView)), nullptr, 0);
    class_addmethod(watchClass, reinterpret_cast<method>(watchBoxnotify), "boxnotify", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), watchClass);
}

std::vector<std::string> notificationsDuring(t_object *patcher, const std::function<void()> &f) {
    t_jpatcher *p = tessel::patcher::asPatcher(patcher);
    auto *view = static_cast<t_object *>(object_alloc(watchClass));
    const size_t from = logLines.size();
    if (p && p->views && view) linklist_append(p->views, view);
    f();
    if (p && p->views && view) linklist_chuckobject(p->views, view);
    if (view) object_free(view);
    std::vector<std::string> seen;
    for (size_t i = from; i < logLines.size(); ++i)
        if (logLines[i].rfind("view:", 0) == 0) seen.push_back(logLines[i]);
    return seen;
}

std::vector<std::string> &boxLog() { return logLines; }

t_dictionary *boxDictionaryFromJson(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    EXPECT_EQ(err, KERNEL_ERR_NONE) << json;
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    return reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
}

std::string boxTestJson(t_dictionary *d) { return jsonOf(d); }

void BoxTest::SetUp() {
    registerBoxTestClasses();
    logLines.clear();
}

void BoxTest::TearDown() {
    for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) object_free(*it);
    patchers_.clear();
}

t_object *BoxTest::patcher(const std::string &json) {
    t_dictionary *d = boxDictionaryFromJson(json);
    if (!d) return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    if (p) patchers_.push_back(p);
    return p;
}

t_object *BoxTest::box(t_object *p, const std::string &boxJson) {
    t_dictionary *d = boxDictionaryFromJson("{\"box\": " + boxJson + "}");
    if (!d) return nullptr;
    t_atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject_fromdictionary(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return rv.a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(rv.a_w.w_obj) : nullptr;
}

std::vector<t_object *> boxesBackToFront(t_object *patcher) {
    std::vector<t_object *> out;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) out.push_back(b);
    return out;
}

std::string patcherText(t_object *patcher) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    std::string text = jsonOf(d);
    object_free(d);
    return text;
}

} // namespace tessel::test
