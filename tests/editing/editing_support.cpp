// The editing tests' patchers, stand-in view and message helpers.
#include "editing_support.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcher/patcher_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/json.h"

namespace tessel::test {

namespace {

std::vector<std::string> heardLines;

// A view the patcher tells what views hear: "patchernotify" with the
// message, and the clients of the view hear the transaction notices.
struct View {
    t_object ob;
    t_object *patcher;
    t_object *listener;
};
struct Listener {
    t_object ob;
};
t_class *viewClass = nullptr;
t_class *listenerClass = nullptr;

constexpr int32_t kEditViewSelection = 64;
struct EditView {
    t_object ob;
    int32_t boxcount;
    t_atom boxes[kEditViewSelection];
    int32_t linecount;
    t_atom lines[kEditViewSelection];
    t_atom_long presentation, locked, gridsnap;
    double visible[4];
    double pointer[2];
    t_object *edited;
};
t_class *editViewClass = nullptr;

void *editViewVisible(EditView *v, double *out) {
    for (int i = 0; i < 4; ++i) out[i] = v->visible[i];
    return nullptr;
}
// The pointer stands where the test put it, wherever the screen's is.
void *editViewScreenToCanvas(EditView *v, intptr_t, intptr_t, double *x, double *y) {
    *x = v->pointer[0];
    *y = v->pointer[1];
    return nullptr;
}
void *editViewBeginEdit(EditView *v, t_object *box) {
    v->edited = box;
    return nullptr;
}
void *editViewIgnore(EditView *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

void registerEditView() {
    if (editViewClass) return;
    t_class *c = class_new("edits_view", nullptr, nullptr, int32_t(sizeof(EditView)), nullptr, 0);
    class_addattr(c, attr_offset_array_new("selectedboxes", gensym("atom"), kEditViewSelection, 0, nullptr, nullptr,
                                           int32_t(offsetof(EditView, boxcount)), int32_t(offsetof(EditView, boxes))));
    class_addattr(c, attr_offset_array_new("selectedlines", gensym("atom"), kEditViewSelection, 0, nullptr, nullptr,
                                           int32_t(offsetof(EditView, linecount)), int32_t(offsetof(EditView, lines))));
    class_addattr(c, attr_offset_new("presentation", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(EditView, presentation))));
    class_addattr(c, attr_offset_new("locked", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(EditView, locked))));
    class_addattr(c, attr_offset_new("gridsnap", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(EditView, gridsnap))));
    class_addattr(c, attr_offset_array_new("visiblecanvasrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(EditView, visible))));
    class_addattr(c, attr_offset_array_new("pointer", gensym("float64"), 2, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(EditView, pointer))));
    class_addattr(c, attr_offset_new("editedbox", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(EditView, edited))));
    class_addmethod(c, reinterpret_cast<method>(editViewVisible), "getvisiblecanvasrect", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(editViewScreenToCanvas), "screentocanvas", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(editViewBeginEdit), "begineditbox", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(editViewIgnore), "scrollviewtoshow", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    editViewClass = c;
}

void *viewPatchernotify(View *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc > 0 && argv[0].a_type == ATOMTYPE_SYM) heardLines.push_back(argv[0].a_w.w_sym->s_name);
    return nullptr;
}
void *viewIgnore(View *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }
void viewFree(View *v) {
    if (v->listener) {
        object_detach_byptr(v->listener, v);
        object_free(v->listener);
    }
    if (v->patcher && object::isLiveObject(v->patcher))
        if (t_linklist *views = reinterpret_cast<t_jpatcher *>(v->patcher)->views) linklist_chuckobject(views, v);
}
t_max_err listenerNotify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
    if (msg) heardLines.push_back(msg->s_name);
    return KERNEL_ERR_NONE;
}

void registerClasses() {
    if (viewClass) return;
    viewClass = class_new("undotest_view", nullptr, reinterpret_cast<method>(viewFree), int32_t(sizeof(View)), nullptr,
                          0);
    class_addmethod(viewClass, reinterpret_cast<method>(viewPatchernotify), "patchernotify", ATOMTYPE_GIMME, 0);
    for (const char *s : {"boxnotify", "linenotify"})
        class_addmethod(viewClass, reinterpret_cast<method>(viewIgnore), s, ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), viewClass);
    listenerClass = class_new("undotest_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
    class_addmethod(listenerClass, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), listenerClass);
}

} // namespace

std::string objectBox(const std::string &id, const std::string &text, double x, double y) {
    std::ostringstream s;
    s << "{\"box\": {\"id\": \"" << id << "\", \"tesselclass\": \"newobj\", \"text\": \"" << text
      << "\", \"patching_rect\": [" << x << ", " << y << ", 60, 22]}}";
    return s.str();
}

std::string cordBetween(const std::string &from, int outlet, const std::string &to, int inlet) {
    std::ostringstream s;
    s << "{\"patchline\": {\"source\": [\"" << from << "\", " << outlet << "], \"destination\": [\"" << to << "\", "
      << inlet << "]}}";
    return s.str();
}

std::string patcherWith(const std::vector<std::string> &boxes, const std::vector<std::string> &lines) {
    std::string s = "{\"patcher\": {\"boxes\": [";
    for (size_t i = 0; i < boxes.size(); ++i) s += (i ? ", " : "") + boxes[i];
    s += "], \"lines\": [";
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? ", " : "") + lines[i];
    return s + "]}}";
}

std::vector<t_atom> atomsOf(const std::string &text) {
    std::vector<t_atom> out;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        t_atom a;
        char *end = nullptr;
        const long long n = std::strtoll(w.c_str(), &end, 10);
        if (end && *end == '\0') {
            atom_setlong(&a, n);
        } else {
            const double f = std::strtod(w.c_str(), &end);
            if (end && *end == '\0') atom_setfloat(&a, f);
            else atom_setsym(&a, gensym(w.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

void EditingTest::TearDown() {
    for (t_object *v : views_)
        if (object::isLiveObject(v)) object_free(v);
    views_.clear();
    for (t_object *p : made_)
        if (object::isLiveObject(p)) object_free(p);
    made_.clear();
    heardLines.clear();
}

int cordCount(t_object *patcher) {
    int n = 0;
    for (t_object *c = jpatcher_get_firstline(patcher); c; c = jpatchline_get_nextline(c)) ++n;
    return n;
}

std::vector<double> numbersOf(t_object *x, const char *attr) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(x, gensym(attr), &n, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < n; ++i) out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

int exitCodeOfChecks(int failed) {
    if (failed) std::fprintf(stderr, "failed checks (a bit each): %#x\n", unsigned(failed));
    return failed ? 1 : 0;
}

t_dictionary *dictionaryOf(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    const t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    return reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
}

t_object *EditingTest::make(const std::string &json) {
    t_dictionary *d = dictionaryOf(json);
    EXPECT_NE(d, nullptr) << json;
    if (!d) return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    if (p) made_.push_back(p);
    return p;
}

t_object *EditingTest::controllerOf(t_object *patcher) { return patcher ? jpatcher_get_controller(patcher) : nullptr; }

t_object *EditingTest::box(t_object *patcher, const char *id) { return jpatcher_getboxbyid(patcher, gensym(id)); }

void EditingTest::send(t_object *patcher, const char *selector, std::vector<t_atom> atoms) {
    t_atom rv;
    object_method_typed(controllerOf(patcher), gensym(selector), t_atom_long(atoms.size()), atoms.data(), &rv);
}

t_max_err EditingTest::call(t_object *patcher, const char *selector, std::vector<t_atom> atoms) {
    t_object *c = controllerOf(patcher);
    method m = object_getmethod_ifany(c, gensym(selector));
    if (!m) return KERNEL_ERR_GENERIC;
    using Handler = t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *);
    return reinterpret_cast<Handler>(m)(c, gensym(selector), t_atom_long(atoms.size()), atoms.data());
}

t_atom_long EditingTest::ask(t_object *patcher, const char *selector) {
    return t_atom_long(reinterpret_cast<intptr_t>(object_method(controllerOf(patcher), gensym(selector))));
}

std::string EditingTest::askText(t_object *patcher, const char *selector) {
    auto *text = static_cast<const char *>(object_method(controllerOf(patcher), gensym(selector)));
    return text ? text : "(null)";
}

void EditingTest::undo(t_object *patcher) { object_method(controllerOf(patcher), gensym("undo")); }
void EditingTest::redo(t_object *patcher) { object_method(controllerOf(patcher), gensym("redo")); }

t_object *EditingTest::watch(t_object *patcher) {
    registerClasses();
    auto *v = static_cast<View *>(object_alloc(viewClass));
    v->patcher = patcher;
    linklist_append(reinterpret_cast<t_jpatcher *>(patcher)->views, v);
    v->listener = static_cast<t_object *>(object_alloc(listenerClass));
    object_attach_byptr_register(v->listener, v, gensym("nobox"));
    views_.push_back(&v->ob);
    return &v->ob;
}

t_object *EditingTest::editView(t_object *patcher) {
    registerEditView();
    auto *v = static_cast<EditView *>(object_alloc(editViewClass));
    v->visible[2] = v->visible[3] = 400;
    jpatchercontroller_setpatcherview(controllerOf(patcher), &v->ob);
    views_.push_back(&v->ob);
    return &v->ob;
}

std::vector<std::string> &EditingTest::heard() { return heardLines; }

int EditingTest::heardCount(const std::string &what) {
    int n = 0;
    for (const std::string &s : heardLines) n += s == what;
    return n;
}

} // namespace tessel::test
