// What a patcher answers while something is dragged over it: the drop
// actions it offers (a chain of role tests picks one table of rows), whether
// a locked patcher would take the drag, the view's drag highlight, and the
// drop, which runs the chosen action's handler.
//
// A locked patcher offers only the module rows, a patcher of another class
// namespace a short chain; "couldacceptdrag" asks the same of a locked
// patcher without adding rows; "dragdrop" keeps the drag under
// "###dropitem###" while the handler (patcher/drop.cpp) runs. The drag is a
// DragRecord (patcher/drag_record.h); plug-ins reach it as the opaque t_jdrag
// of include/tessel/editing/drag.h.
#include <cstdint>
#include <cstring>
#include <vector>

#include "object/liveness.h"
#include "patcher/drop.h"
#include "patcher/patcher_internal.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "object/method_cast.h"

namespace tessel::patcher {

namespace {

struct Row {
    const char *selector;
    const char *label; // at most one "%s"
    const char *word;  // the data word of the action, or null
};
using Rows = std::vector<Row>;

const Rows kAttrFormat = {
    {"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
    {"drag_attr_dollarargs", "Create a message box with this attribute", nullptr},
    {"drag_attr_values", "Create a message box with this attribute's current values", nullptr}};
const Rows kAttrPlain = {{"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
                         {"drag_attr_noargs", "Create a message box with this attribute name", nullptr}};
const Rows kMessage = {{"drag_message", "Create a message box with this message name", nullptr}};
const Rows kPatcher = {{"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
                       {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
                       {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
                       {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
                       {"drag_patcher_open", "Open %s in a new window", nullptr}};
const Rows kPatcherDictionary = {{"drag_patcher_dictionary", "Insert the contents into the patcher", nullptr}};
const Rows kObject = {{"drag_object_new", "Create a new instance of %s", nullptr}};
const Rows kPrototype = {{"drag_prototype", "Create a new instance of the %s prototype", nullptr}};
const Rows kClipping = {{"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr}};
const Rows kSnippet = {{"drag_snippet", "Insert the contents of %s into the patcher", nullptr}};
const Rows kDictPlaylist = {{"drag_dict_playlist", "Create a playlist object with %s", nullptr}};
const Rows kUrl = {{"drag_url", "Do something with this URL", nullptr}};
const Rows kColor = {{"drag_color_bg", "Set the background color", nullptr},
                     {"drag_color_editingbg", "Set the editing background color", nullptr}};
const Rows kKytDsp = {{"drag_kytdsp", "Create a kyt~ object with %s", nullptr}};
const Rows kKytWft = {{"drag_kytwft", "Create a wft.kyt object with %s", nullptr}};

// The file kinds of the chain between the snippet test and the dictionary
// test, in the order they are tried; a pair of roles shares one table.
struct FileKind {
    const char *role;
    const char *alsoRole;
    Rows rows;
};
const std::vector<FileKind> &fileKinds() {
    static const std::vector<FileKind> kinds = {
        {"imagefile",
         "vectorimagefile",
         {{"drag_image_fpic", "Create an fpic object that loads %s", nullptr},
          {"drag_image_embedded", "Create an embedded image from %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"audiofile",
         nullptr,
         {{"drag_audiofile_sound", "Create a playlist~ object with %s", nullptr},
          {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
          {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'open %s'", "open"}}},
        {"pfft_patcher", nullptr, {{"drag_patcher_pfft", "Create a pfft~ object with %s", nullptr}}},
        {"poly_patcher", nullptr, {{"drag_patcher_poly", "Create a poly~ object with %s", nullptr}}},
        {"audioplugin",
         nullptr,
         {{"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'plug %s'", "plug"}}},
        {"moviefile",
         nullptr,
         {{"drag_movie_playlist", "Create a wft.playlist object with %s", nullptr},
          {"drag_movie_qtmovie", "Create an wft.movie object that loads %s", nullptr},
          {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"javascript",
         nullptr,
         {{"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
          {"drag_javascript_js", "Create a js object that loads %s", nullptr}}},
        {"textfile",
         nullptr,
         {{"drag_text_text", "Create a text object that loads %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"shader",
         nullptr,
         {{"drag_shader_slab", "Create a wft.gl.slab object that loads %s", nullptr},
          {"drag_shader_shader", "Create a wft.gl.shader object that loads %s", nullptr}}},
        {"pass", nullptr, {{"drag_pass", "Create a wft.gl.pass object that loads %s", nullptr}}},
        {"model", nullptr, {{"drag_model", "Create a wft.gl.model object that loads %s", nullptr}}},
        {"material", nullptr, {{"drag_material", "Create a wft.gl.material object that loads %s", nullptr}}},
        {"kytdsp", nullptr, kKytDsp},
        {"kytwft", nullptr, kKytWft},
        {"tesselforloom", nullptr, {{"drag_tesselforloom", "Create an atsd~ object with %s", nullptr}}},
        {"webpage", nullptr, {{"drag_webpage_jweb", "Create a web browser object that loads %s", nullptr}}},
    };
    return kinds;
}
const Rows kFolder = {{"drag_folder_umenu", "Create a umenu object populated with the contents of %s", nullptr},
                      {"drag_folder_folder", "Create a folder object that loads %s", nullptr}};
const Rows kFile = {{"drag_file_message", "Create a message box with 'read %s'", "read"}};
const Rows kModule = {{"drag_module", "Insert the contents of %s in module mode", nullptr}};
const Rows kPatcherModule = {{"drag_patchermodule", "Create a bpatcher with %s in module mode", nullptr}};

// The first item's name as the labels show it, kept while the drag's
// actions are made.
std::string &itemName() {
    static std::string name;
    return name;
}

// What the chain picked: the rows and the text their labels show.
struct Choice {
    const Rows *rows = nullptr;
    std::string labelName;
};

bool role(DragRecord *d, const char *r) { return dragMatchRole(d, gensym(r), 0); }

// The snippet service answers whether a dragged snippet's information reads
// and whether an item is a snippet text; without it neither is so.
bool snippetInfoReads(t_jpatcher *, DragRecord *) { return false; }
bool snippetText(t_jpatcher *, DragRecord *) { return false; }

// A dictionary registered under the item's name less its first character.
bool namesDictionary(const std::string &name, std::string &shortened) {
    if (name.size() < 2) return false;
    shortened = name.substr(1);
    t_object *o = static_cast<t_object *>(object_findregistered(gensym("dictionary"), gensym(shortened.c_str())));
    return o && object_classname(o) == gensym("dictionary");
}

bool answersGetformat(DragRecord *d) {
    t_object *item = dragItemObject(d, 0);
    return item && dragAnswers(item, "getformat");
}

Choice boxChain(t_jpatcher *p, DragRecord *d) {
    const std::string &name = itemName();
    if (role(d, "attribute")) return {answersGetformat(d) ? &kAttrFormat : &kAttrPlain, ""};
    if (role(d, "message")) return {&kMessage, ""};
    if (role(d, "patcher") || role(d, "helpfile")) return {&kPatcher, name};
    if (role(d, "patcherdictionary")) return {&kPatcherDictionary, name};
    if (role(d, "object")) return {&kObject, name};
    if (role(d, "prototype")) return {&kPrototype, name};
    if (role(d, "clipping")) return {&kClipping, name};
    // A snippet whose information does not read is tried as a folder.
    const bool snippet = role(d, "snippetfile");
    if (snippet && snippetInfoReads(p, d)) return {&kSnippet, name};
    if (!snippet) {
        for (const FileKind &k : fileKinds())
            if (role(d, k.role) || (k.alsoRole && role(d, k.alsoRole))) return {&k.rows, name};
        std::string shortened;
        if (namesDictionary(name, shortened)) return {&kDictPlaylist, shortened};
    }
    if (role(d, "folder")) return {&kFolder, name};
    if (role(d, "file")) return {&kFile, name};
    if (role(d, "color")) return {&kColor, name};
    if (role(d, "url") && snippetText(p, d)) return {&kUrl, name};
    return {};
}

// A patcher of another class namespace takes only what makes sense there;
// a role whose condition fails ends the chain.
Choice shortChain(t_jpatcher *p, DragRecord *d) {
    const std::string &name = itemName();
    t_symbol *ns = p->classnamespace;
    if (role(d, "object")) {
        if (class_findbyname(ns, gensym(name.c_str()))) return {&kObject, name};
        return {};
    }
    if (role(d, "clipping")) return {&kClipping, name};
    if (role(d, "snippetfile")) return snippetInfoReads(p, d) ? Choice{&kSnippet, name} : Choice{};
    if (role(d, "url")) return snippetText(p, d) ? Choice{&kUrl, name} : Choice{};
    if (ns == gensym("dsp.kyt") && role(d, "kytdsp")) return {&kKytDsp, name};
    if (ns == gensym("wft.kyt") && role(d, "kytwft")) return {&kKytWft, name};
    return {};
}

std::string formatLabel(const char *format, const std::string &name) {
    std::string text = str_tr(format);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// Offers each row as an action of the patcher; a patcher only asked
// whether it could take the drag offers nothing.
void addDropActions(t_jpatcher *p, DragRecord *d, const Choice &c) {
    if (p->dropquery) return;
    for (const Row &row : *c.rows) {
        if (d->collecting) {
            dragSetCollectedRole(d, gensym(row.selector));
            continue;
        }
        dragAddAction(d, {&p->ob, gensym(row.selector), formatLabel(row.label, c.labelName),
                          row.word ? gensym(row.word) : nullptr});
    }
}

void *answer(bool yes) { return reinterpret_cast<void *>(intptr_t(yes ? 1 : 0)); }

void *acceptsdragLockedMethod(t_jpatcher *p, DragRecord *d, t_object *) {
    if (!p || !d) return answer(false);
    itemName() = dragItemString(d, 0, false);
    Choice c;
    if (role(d, "module")) c = {&kModule, itemName()};
    else if (role(d, "patchermodule")) c = {&kPatcherModule, itemName()};
    if (!c.rows) return answer(false);
    addDropActions(p, d, c);
    return answer(true);
}

void *acceptsdragUnlockedMethod(t_jpatcher *p, DragRecord *d, t_object *) {
    if (!p || !d) return answer(false);
    itemName() = dragItemString(d, 0, false);
    const bool boxSpace = !p->classnamespace || !*p->classnamespace->s_name || p->classnamespace == gensym("box");
    const Choice c = boxSpace ? boxChain(p, d) : shortChain(p, d);
    if (!c.rows) return answer(false);
    addDropActions(p, d, c);
    return answer(true);
}

void *acceptsdragMethod(t_jpatcher *p, DragRecord *d, t_object *view) {
    if (!p || !d) return answer(false);
    const bool locked = view ? patcherview_get_locked(view) != 0 : p->locked != 0;
    return locked ? acceptsdragLockedMethod(p, d, view) : acceptsdragUnlockedMethod(p, d, view);
}

// A patcher shown inside its box as a view takes drags through that box.
bool shownInBoxView(t_jpatcher *p) {
    t_object *box = p->box;
    if (!box) object_obex_lookup(&p->ob, gensym("#B"), &box);
    if (!box) return false;
    t_object *record = nullptr;
    if (object_obex_lookup(box, gensym("jboxview"), &record) != KERNEL_ERR_NONE || !record) return false;
    return object_attr_getlong(record, gensym("viewvisibility")) != 0;
}

void *couldacceptdragMethod(t_jpatcher *p, DragRecord *d) {
    if (!p || !d || p->noedit || p->abstraction || shownInBoxView(p) || !p->locked) return answer(false);
    const uint8_t wasQuery = p->dropquery;
    p->locked = 0;
    p->dropquery = 1;
    void *result = acceptsdragMethod(p, d, nullptr);
    p->locked = 1;
    p->dropquery = wasQuery;
    return result;
}

void dragactive(t_object *view, bool on) {
    if (view) object_method(view, gensym("dragactive"), reinterpret_cast<void *>(intptr_t(on ? 1 : 0)));
}

void *dragenterMethod(t_jpatcher *, DragRecord *d, t_object *view) {
    if (d) dragactive(view, !d->actions.empty());
    return nullptr;
}

// With nothing to offer a locked view, holding Alt unlocks it so that the
// drag can be asked again as an editing drag.
void *dragmoveMethod(t_jpatcher *, DragRecord *d, t_object *view, void *, void *, void *, t_atom_long *handled) {
    if (!d || !view || !d->actions.empty() || !patcherview_get_locked(view)) return nullptr;
    if (!(jkeyboard_getcurrentmodifiers() & eAltKey)) return nullptr;
    patcherview_set_locked(view, 0);
    dragactive(view, true);
    if (handled) *handled = 1;
    return nullptr;
}

void *dragexitMethod(t_jpatcher *, void *, t_object *view) {
    dragactive(view, false);
    return nullptr;
}

t_symbol *dropItemKey() { return gensym("###dropitem###"); }

void *dragdropMethod(t_jpatcher *p, DragRecord *d, t_object *view, void *, double x, double y) {
    if (!p || !d) return nullptr;
    object_obex_storeflags(&p->ob, dropItemKey(), d, COLLFLAG_DATA);
    void *result = dragProcessDrop(d, &p->ob, view, x, y);
    // A handler may have closed the patcher or its view meanwhile.
    if (tessel::object::isLiveObject(&p->ob)) object_obex_chuck(&p->ob, dropItemKey());
    if (view && tessel::object::isLiveObject(view)) dragactive(view, false);
    return result;
}

void *dragfailMethod(t_jpatcher *) { return nullptr; }

// Drops the drag at the centre of an unlocked view, as if it had landed
// there; the actions are asked afresh so none of an earlier drag is run.
void *insertdragMethod(t_jpatcher *p, DragRecord *d, t_object *view) {
    if (!p || !d || !view || patcherview_get_locked(view)) return nullptr;
    t_rect r{};
    patcherview_get_rect(view, &r);
    d->actions.clear();
    acceptsdragMethod(p, d, view);
    return dragProcessDrop(d, &p->ob, view, r.width / 2, r.height / 2);
}

void *isindropMethod(t_jpatcher *p, void **out) {
    void *d = nullptr;
    if (p) object_obex_lookup(&p->ob, dropItemKey(), &d);
    if (out) *out = d;
    return answer(d != nullptr);
}

} // namespace

void addDragMessages(t_class *c) {
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {M(acceptsdragMethod), "acceptsdrag"},
        {M(acceptsdragLockedMethod), "acceptsdrag_locked"},
        {M(acceptsdragUnlockedMethod), "acceptsdrag_unlocked"},
        {M(couldacceptdragMethod), "couldacceptdrag"},
        {M(dragenterMethod), "dragenter"},
        {M(dragmoveMethod), "dragmove"},
        {M(dragexitMethod), "dragexit"},
        {M(dragdropMethod), "dragdrop"},
        {M(dragfailMethod), "dragfail"},
        {M(insertdragMethod), "insertdrag"},
        {M(isindropMethod), "isindrop"},
    };
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    addDropHandlers(c);
}

} // namespace tessel::patcher
