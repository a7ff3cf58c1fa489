// The patcher's drop table: which actions a dragged file, folder or page
// offers on a patcher, with their menu texts, and the boxes those actions
// make from the dropped name.
#include "patcher/drop.h"

#include <cstdio>
#include <cstring>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace tessel::patcher {

namespace {

struct RoleRows {
    const char *role;
    std::vector<DropRow> rows;
};

// The chain of a patcher of the "box" namespace, in the order it is tried.
const std::vector<RoleRows> &chain() {
    static const std::vector<RoleRows> table = {
        {"patcher",
         {{"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
          {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
          {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
          {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
          {"drag_patcher_open", "Open %s in a new window", nullptr}}},
        {"helpfile", {}}, // same rows as "patcher", filled below
        {"imagefile",
         {{"drag_image_fpic", "Create an fpic object that loads %s", nullptr},
          {"drag_image_embedded", "Create an embedded image from %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"vectorimagefile", {}}, // same rows as "imagefile"
        {"audiofile",
         {{"drag_audiofile_sound", "Create a playlist~ object with %s", nullptr},
          {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
          {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'open %s'", "open"}}},
        {"pfft_patcher", {{"drag_patcher_pfft", "Create a pfft~ object with %s", nullptr}}},
        {"poly_patcher", {{"drag_patcher_poly", "Create a poly~ object with %s", nullptr}}},
        {"audioplugin",
         {{"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'plug %s'", "plug"}}},
        {"moviefile",
         {{"drag_movie_playlist", "Create a wft.playlist object with %s", nullptr},
          {"drag_movie_qtmovie", "Create an wft.movie object that loads %s", nullptr},
          {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"javascript",
         {{"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
          {"drag_javascript_js", "Create a js object that loads %s", nullptr}}},
        {"textfile",
         {{"drag_text_text", "Create a text object that loads %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"shader",
         {{"drag_shader_slab", "Create a wft.gl.slab object that loads %s", nullptr},
          {"drag_shader_shader", "Create a wft.gl.shader object that loads %s", nullptr}}},
        {"pass", {{"drag_pass", "Create a wft.gl.pass object that loads %s", nullptr}}},
        {"model", {{"drag_model", "Create a wft.gl.model object that loads %s", nullptr}}},
        {"material", {{"drag_material", "Create a wft.gl.material object that loads %s", nullptr}}},
        {"kytdsp", {{"drag_kytdsp", "Create a kyt~ object with %s", nullptr}}},
        {"kytwft", {{"drag_kytwft", "Create a wft.kyt object with %s", nullptr}}},
        {"tesselforloom", {{"drag_tesselforloom", "Create an atsd~ object with %s", nullptr}}},
        {"webpage", {{"drag_webpage_jweb", "Create a web browser object that loads %s", nullptr}}},
        {"folder",
         {{"drag_folder_umenu", "Create a umenu object populated with the contents of %s", nullptr},
          {"drag_folder_folder", "Create a folder object that loads %s", nullptr}}},
        {"file", {{"drag_file_message", "Create a message box with 'read %s'", "read"}}},
    };
    return table;
}

const std::vector<DropRow> &rowsOf(const RoleRows &r) {
    if (!std::strcmp(r.role, "helpfile")) return chain()[0].rows;
    if (!std::strcmp(r.role, "vectorimagefile")) return chain()[2].rows;
    return r.rows;
}

// A box of a class with its attributes as given; names go in as symbols.
struct BoxSpec {
    const char *cls;
    std::vector<std::pair<const char *, t_atom>> attrs;
};

t_atom sym(const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
}
t_atom num(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_object *place(t_jpatcher *p, const BoxSpec &spec, double x, double y) {
    t_dictionary *box = dictionary_new();
    t_dictionary *wrapper = dictionary_new();
    if (!box || !wrapper) {
        if (box) object_free(box);
        if (wrapper) object_free(wrapper);
        return nullptr;
    }
    dictionary_appendsym(box, gensym("tesselclass"), gensym(spec.cls));
    t_atom rect[4];
    atom_setfloat(rect, x);
    atom_setfloat(rect + 1, y);
    atom_setfloat(rect + 2, 100);
    atom_setfloat(rect + 3, 22);
    dictionary_appendatoms(box, gensym("patching_rect"), 4, rect);
    for (auto &[key, value] : spec.attrs) dictionary_appendatom(box, gensym(key), &value);
    dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(&p->ob, wrapper);
    object_free(wrapper);
    return made;
}

// An object box: the class, a blank and the argument text.
BoxSpec objectBox(const std::string &text) { return {"newobj", {{"text", sym(text)}}}; }

} // namespace

std::vector<DropRow> dropRowsFor(const std::vector<std::string> &itemRoles) {
    for (const RoleRows &r : chain())
        for (const std::string &has : itemRoles)
            if (has == r.role) return rowsOf(r);
    return {};
}

std::string dropLabel(const DropRow &row, const std::string &name) {
    std::string out;
    const char *at = std::strstr(row.label, "%s");
    if (!at) return row.label;
    out.assign(row.label, at);
    out += name;
    out += at + 2;
    return out;
}

std::string quotedDropName(const std::string &name) {
    return name.find_first_of(" \t\r\n") == std::string::npos ? name : "\"" + name + "\"";
}

t_object *dropMakeBox(t_jpatcher *p, const char *selector, const char *word, const std::string &name, double x,
                      double y, long index) {
    if (!p || !selector || name.empty()) return nullptr;
    x += 15.0 * double(index);
    y += 15.0 * double(index);
    const std::string n = quotedDropName(name);
    const bool boxSpace = !p->classnamespace || p->classnamespace == gensym("box");
    const std::string s = selector;
    const struct {
        const char *selector;
        const char *prefix; // object box text before the name
    } objects[] = {
        {"drag_patcher_subpatcher", "p "},
        {"drag_patcher_pfft", "pfft~ "},
        {"drag_patcher_poly", "poly~ "},
        {"drag_audioplugin_vst", "vst~ "},
        {"drag_movie_qtmovie", "wft.movie @moviefile "},
        {"drag_javascript_js", "js "},
        {"drag_text_text", "text "},
        {"drag_folder_folder", "folder "},
        {"drag_shader_slab", "wft.gl.slab @file "},
        {"drag_shader_shader", "wft.gl.shader @name new_shader @file "},
        {"drag_pass", "wft.gl.pass @file "},
        {"drag_model", "wft.gl.model @file "},
        {"drag_material", "wft.gl.material @matfile "},
        {"drag_kytdsp", boxSpace ? "kyt~ @kyt " : "kyt @kyt "},
        {"drag_kytwft", boxSpace ? "wft.kyt @kyt " : "kyt @kyt "},
        {"drag_tesselforloom", "atsd~ "},
        {"drag_tesselforloom_atsd", "atsd~ "},
        {"drag_audiofile_sfplay", "sfplay~ 2 @audiofile "},
        {"drag_audiofile_sound", "playlist~ @sources "},
        {"drag_movie_playlist", "wft.playlist @sources "},
    };
    for (const auto &o : objects)
        if (s == o.selector) return place(p, objectBox(o.prefix + n), x, y);

    if (s == "drag_patcher_abstraction") return place(p, objectBox(n), x, y);
    if (s == "drag_patcher_bpatcher")
        return place(p, {"bpatcher", {{"embed", num(1)}, {"name", sym(n)}}}, x, y);
    if (s == "drag_image_fpic")
        return place(p, {"fpic", {{"pic", sym(n)}, {"autofit", num(1)}, {"forceaspect", num(1)}}}, x, y);
    if (s == "drag_image_embedded")
        return place(p, {"fpic", {{"embed", num(1)}, {"pic", sym(n)}, {"autofit", num(1)}, {"forceaspect", num(1)}}},
                     x, y);
    if (s == "drag_movie_imovie") return place(p, {"imovie", {{"name", sym(n)}}}, x, y);
    if (s == "drag_javascript_jsui") return place(p, {"jsui", {{"filename", sym(n)}}}, x, y);
    if (s == "drag_webpage_jweb") return place(p, {"jweb", {{"url", sym(n)}}}, x, y);
    if (s == "drag_folder_umenu")
        return place(p, {"umenu", {{"prefix", sym(n)}, {"autopopulate", num(1)}, {"depth", num(1)}}}, x, y);
    if (s == "drag_file_message" && word)
        return place(p, {"message", {{"text", sym(std::string(word) + " " + n)}}}, x, y);
    return nullptr;
}

} // namespace tessel::patcher
