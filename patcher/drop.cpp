// The handlers of the drop actions a patcher offers: each makes the box its
// row names from the dragged items (a dropped file, class, message,
// attribute or colour), at the drop point. Names go in as attribute values
// and box texts, never into a creation text that is parsed again.
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "patcher/drop.h"
#include "patcher/patcher_internal.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/string_utils.h"
#include "object/method_cast.h"

namespace tessel::patcher {

namespace {

using Handler = void *(*)(t_jpatcher *, DragRecord *, void *, t_object *, t_symbol *);

// The item number travels in the pointer value itself and is never dereferenced. dragProcessDrop
// passes nullptr in this place, so a handler it runs gets index 0: the first item, with no offset.
long indexOf(void *index) { return long(reinterpret_cast<intptr_t>(index)); }

// A box attribute value: a symbol for names and texts, else a number.
struct Value {
    // Only the pointer is kept, and makeBox interns it while the call runs, so the key must
    // outlive that call. The literals used here do.
    const char *key;
    t_atom atom;
};
// The whole string becomes one symbol, so a name with blanks such as "my photo.png" stays a single
// value.
Value sym(const char *key, const std::string &s) {
    Value v{key, {}};
    atom_setsym(&v.atom, gensym(s.c_str()));
    return v;
}
Value num(const char *key, t_atom_long n) {
    Value v{key, {}};
    atom_setlong(&v.atom, n);
    return v;
}

// Builds the box dictionary from a class and its attribute values, then gives it to
// dragCreateObject. The index does two jobs there: it shifts the box by 15 units per step and
// picks the item that is told "dragobjectcreated".
t_object *makeBox(t_jpatcher *p, DragRecord *d, t_object *view, long index, const char *cls,
                  std::initializer_list<Value> values) {
    t_dictionary *box = dictionary_new();
    if (!box) return nullptr;
    dictionary_appendsym(box, gensym("tesselclass"), gensym(cls));
    for (const Value &v : values) dictionary_appendatom(box, gensym(v.key), &v.atom);
    // dragCreateObject consumes the dictionary whether or not it makes a box, so it must not be
    // touched or freed after this call.
    return dragCreateObject(d, &p->ob, view, box, index);
}

// The name as a word of a box text (parsed again by the box), and as it is
// (an attribute value, never parsed).
std::string quotedName(DragRecord *d) { return dragItemWord(d, 0); }
std::string plainName(DragRecord *d) { return dragItemString(d, 0, false); }
// The shared precondition of the handlers that read names: a record whose first item is not null.
// Later items are not checked, and a null one among them reads as an empty name.
bool hasItem(DragRecord *d) { return d && !d->items.empty() && dragItemObject(d, 0); }

// --- object boxes whose text is a class, its arguments and the name ---

struct ObjectRow {
    // The message name this row answers to. addDropHandlers registers it with the handler built
    // for the same row index.
    const char *selector;
    const char *boxSpacePrefix; // in a patcher of the "box" namespace
    const char *otherPrefix;    // in any other
};
// The row index ties a handler to its selector, and the table's size sets how many handlers are
// built, so a row can be added or moved without touching other code. In a prefix, the text before
// the first blank is the class and the rest goes in front of the item's name.
const ObjectRow kObjectRows[] = {
    {"drag_patcher_pfft", "pfft~", "pfft~"},
    {"drag_patcher_poly", "poly~", "poly~"},
    {"drag_audioplugin_vst", "vst~", "vst~"},
    {"drag_movie_qtmovie", "wft.movie @moviefile", "wft.movie @moviefile"},
    {"drag_javascript_js", "js", "js"},
    {"drag_text_text", "text", "text"},
    {"drag_folder_folder", "folder", "folder"},
    {"drag_shader_slab", "wft.gl.slab @file", "wft.gl.slab @file"},
    {"drag_shader_shader", "wft.gl.shader @name new_shader @file", "wft.gl.shader @name new_shader @file"},
    {"drag_pass", "wft.gl.pass @file", "wft.gl.pass @file"},
    {"drag_model", "wft.gl.model @file", "wft.gl.model @file"},
    {"drag_material", "wft.gl.material @matfile", "wft.gl.material @matfile"},
    {"drag_kytdsp", "kyt~ @kyt", "kyt @kyt"},
    {"drag_kytwft", "wft.kyt @kyt", "kyt @kyt"},
    {"drag_tesselforloom", "atsd~", "atsd~"},
    {"drag_tesselforloom_atsd", "atsd~", "atsd~"},
};

// A patcher with no namespace, or an empty one, counts as "box". After a false answer
// p->classnamespace is therefore known to be set, which objectNew relies on.
bool inBoxSpace(t_jpatcher *p) {
    return !p->classnamespace || !*p->classnamespace->s_name || p->classnamespace == gensym("box");
}

// One handler serves every object row: the selector it was called with
// picks the row, so the method table passes it through a small trampoline.
void *objectRow(const ObjectRow &row, t_jpatcher *p, DragRecord *d, t_object *view) {
    if (!p || !hasItem(d)) return nullptr;
    const std::string cls = inBoxSpace(p) ? row.boxSpacePrefix : row.otherPrefix;
    // The prefix is split because dragCreateNewObj takes the class and the text apart and joins
    // them with one blank. For "wft.movie @moviefile" and an item clip.mov the head is "wft.movie"
    // and the arguments are "@moviefile clip.mov". A prefix without a blank, such as "js", is all
    // head, and the name is the only argument.
    const size_t blank = cls.find(' ');
    const std::string head = cls.substr(0, blank);
    const std::string args = blank == std::string::npos ? quotedName(d) : cls.substr(blank + 1) + " " + quotedName(d);
    return dragCreateNewObj(d, &p->ob, view, head, args);
}
template <size_t I> void *objectHandler(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    return objectRow(kObjectRows[I], p, d, view);
}
template <size_t... I> constexpr auto objectHandlers(std::index_sequence<I...>) {
    return std::array<Handler, sizeof...(I)>{&objectHandler<I>...};
}

// --- boxes made from a box dictionary ---

void *patcherAbstraction(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    // The name is the whole text of the object box, so it goes in as a quoted word. Unquoted, a
    // file name with a blank would be read as an object and an argument.
    return makeBox(p, d, view, indexOf(index), "newobj", {sym("text", quotedName(d))});
}

void *patcherBpatcher(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    // The name is an attribute value here and is not parsed, so it goes in plain. Quoting it would
    // make the quote marks part of the name.
    return makeBox(p, d, view, indexOf(index), "bpatcher", {num("embed", 1), sym("name", plainName(d))});
}

void *imageFpic(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    return makeBox(p, d, view, indexOf(index), "fpic",
                   {sym("pic", plainName(d)), num("autofit", 1), num("forceaspect", 1)});
}

// The same box as imageFpic makes, with the "embed" attribute set as well.
void *imageEmbedded(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    return makeBox(p, d, view, indexOf(index), "fpic",
                   {num("embed", 1), sym("pic", plainName(d)), num("autofit", 1), num("forceaspect", 1)});
}

void *movieImovie(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    return makeBox(p, d, view, indexOf(index), "imovie", {sym("name", plainName(d))});
}

void *javascriptJsui(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    return makeBox(p, d, view, indexOf(index), "jsui", {sym("filename", plainName(d))});
}

void *webpageJweb(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    return makeBox(p, d, view, indexOf(index), "jweb", {sym("url", plainName(d))});
}

void *folderUmenu(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    return makeBox(p, d, view, indexOf(index), "umenu",
                   {sym("prefix", plainName(d)), num("autopopulate", 1), num("depth", 1)});
}

// A message box of the row's word ("read", "open", "plug") and the name.
void *fileMessage(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *word) {
    // The word comes from the chosen DropAction, which dragProcessDrop passes on as the last
    // argument. An action that carries no word makes no box.
    if (!p || !hasItem(d) || !word) return nullptr;
    t_atom a;
    // The raw symbol is passed, because dragCreateMessage turns each symbol into a box word itself
    // and quoting it here would quote it twice. With the word "read" and the item "my loop.wav"
    // the text becomes read "my loop.wav".
    atom_setsym(&a, dragItemName(d, 0));
    return dragCreateMessage(d, &p->ob, view, word, 1, &a);
}

// A class name: a box class is made as itself (and the text boxes open for
// typing); any other becomes an object box the view types the name into.
void *objectNew(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    const std::string name = plainName(d);
    // The class is looked up in the patcher's own namespace, so the same name can be a box class
    // in one kind of patcher and unknown in another.
    t_class *c = class_findbyname(inBoxSpace(p) ? gensym("box") : p->classnamespace, gensym(name.c_str()));
    if (c && class_is_ui(c)) {
        // The dragged name is itself the box class here, so no text is given. For the three text
        // classes below the view then opens the new box for editing, provided there is a view.
        t_object *box = makeBox(p, d, view, indexOf(index), name.c_str(), {});
        if (box && view && (name == "newobj" || name == "message" || name == "comment"))
            object_method(view, gensym("begineditbox"), box);
        return box;
    }
    // Without a view nothing would type the name, so the box gets it as text.
    t_object *box = view ? makeBox(p, d, view, indexOf(index), "newobj", {})
                         : makeBox(p, d, view, indexOf(index), "newobj", {sym("text", name)});
    // The name is inserted through the view only after the box exists. This pairs with the empty
    // value list above: with a view the text arrives here, without one it was already in the
    // dictionary.
    if (box && view) object_method(view, gensym("insertboxtext"), box, gensym(name.c_str()));
    return box;
}

// The editing controller pastes a file's boxes with their top-left corner
// at the point, or into every patcher inside a box.
void controllerPasteFile(t_jpatcher *p, const std::string &name, double x, double y) {
    // Pasting is done by the controller alone, so without one nothing happens, unlike
    // dragCreateObject, which can build a box directly. The empty name check also skips null
    // items, since their name reads as empty.
    if (!p->controller || name.empty()) return;
    t_atom args[3];
    atom_setsym(args, gensym(name.c_str()));
    atom_setfloat(args + 1, x);
    atom_setfloat(args + 2, y);
    t_atom rv;
    object_method_typed(p->controller, gensym("pastefile"), 3, args, &rv);
}

// A subpatcher named by the file, filled with the file's boxes.
void *patcherSubpatcher(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    // The file name is needed in two forms: as a quoted word in the box text, which is parsed, and
    // plain for the controller message below, which takes it as a C string. That temporary string
    // lives until the call has returned.
    t_object *box = dragCreateNewObj(d, &p->ob, view, "p", quotedName(d));
    if (box && p->controller)
        object_method(p->controller, gensym("pastefileintoobject"), box, dragItemString(d, 0, false).c_str());
    return box;
}

// Each file's boxes pasted at the drop point, each further file 15 units
// further right and down.
void *pasteItems(t_jpatcher *p, DragRecord *d, void *, t_object *, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    // With a drop at (100, 80) the first file goes to (100, 80), the second to (115, 95) and the
    // third to (130, 110). A skipped item still uses up its step, so the others keep their places.
    for (size_t i = 0; i < d->items.size(); ++i)
        controllerPasteFile(p, dragItemString(d, i, false), double(d->dropX) + 15.0 * double(i),
                            double(d->dropY) + 15.0 * double(i));
    // A paste may bring in many boxes or none, so there is no single box to return.
    return nullptr;
}

void *patcherOpen(t_jpatcher *p, DragRecord *d, void *, t_object *, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    t_atom args[2];
    // The first argument is a fresh symbol for each call, so no two opens share it. The file's
    // name comes second.
    atom_setsym(args, symbol_unique());
    atom_setsym(args + 1, dragItemName(d, 0));
    // An application object that is not there posts the usual warning.
    object_method_typed(gensym("tessel")->s_thing, gensym("openfile"), 2, args, nullptr);
    return nullptr;
}

// The patcher dictionary of a file found by name, or null.
t_dictionary *readNamedFile(const std::string &name) {
    // The search gets a writable copy of the name, and the same buffer, together with the folder
    // the search reports, then tells dictionary_read which file to open. The length test leaves
    // room for the terminating zero. The caller owns the dictionary returned and has to free it.
    char buffer[MAX_PATH_CHARS];
    if (name.empty() || name.size() >= sizeof buffer) return nullptr;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    t_pathid folder = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buffer, &folder, &type, nullptr, 0) != 0) return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_read(buffer, folder, &d) != KERNEL_ERR_NONE) return nullptr;
    return d;
}

// The "boxes" entries of a dictionary, as the box dictionaries they hold.
std::vector<t_dictionary *> boxesOf(t_dictionary *patcher) {
    // The pointers collected here are borrowed from the dictionary passed in and die with it. A
    // caller must finish with them, or clone what it keeps, before it frees that dictionary.
    // Without a "boxes" list the result is empty.
    std::vector<t_dictionary *> out;
    t_object *list = nullptr;
    if (!patcher || dictionary_getatomarray(patcher, gensym("boxes"), &list) != KERNEL_ERR_NONE || !list) return out;
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(list), &ac, &av);
    for (int32_t i = 0; i < ac; ++i) {
        // Entries that are not dictionaries, or that hold no "box", are left out, so a position in
        // the result need not be the position in the file.
        if (!atomisdictionary(av + i)) continue;
        auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
        t_object *box = nullptr;
        if (dictionary_getdictionary(entry, gensym("box"), &box) == KERNEL_ERR_NONE && box)
            out.push_back(reinterpret_cast<t_dictionary *>(box));
    }
    return out;
}

// A clipping whose first embedded patcher box is embedded is extracted into
// a bpatcher; any other clipping is pasted.
bool extractsToBpatcher(const std::string &name) {
    t_dictionary *file = readNamedFile(name);
    if (!file) return false;
    bool extract = false;
    t_object *inner = nullptr;
    if (dictionary_getdictionary(file, gensym("patcher"), &inner) == KERNEL_ERR_NONE && inner)
        for (t_dictionary *box : boxesOf(reinterpret_cast<t_dictionary *>(inner))) {
            t_symbol *cls = nullptr;
            // Boxes of other classes are passed over, and the first bpatcher settles the answer.
            // In a file with a newobj, a bpatcher with embed 0 and a bpatcher with embed 1, the
            // answer is false, because the loop stops at the second box.
            if (dictionary_getsym(box, gensym("tesselclass"), &cls) != KERNEL_ERR_NONE || cls != gensym("bpatcher"))
                continue;
            // Starts at 0 so that a bpatcher without an "embed" entry counts as not embedded.
            t_atom_long embed = 0;
            dictionary_getlong(box, gensym("embed"), &embed);
            extract = embed != 0;
            break;
        }
    // Freed only after the loop, because the boxes it walks belong to this dictionary.
    object_free(file);
    return extract;
}

void *clippingPatcher(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    t_object *last = nullptr;
    for (size_t i = 0; i < d->items.size(); ++i) {
        // Each item is judged by itself, so one drop can mix extracted and pasted clippings. Both
        // branches step by 15 units per index, makeBox through the index and the paste through the
        // sums below, which keeps the items in one diagonal row.
        if (extractsToBpatcher(dragItemString(d, i, false))) {
            if (t_object *box = makeBox(p, d, view, long(i), "bpatcher",
                                        {num("extract", 1), sym("name", dragItemString(d, i, false))}))
                last = box;
        } else {
            controllerPasteFile(p, dragItemString(d, i, false), double(d->dropX) + 15.0 * double(i),
                                double(d->dropY) + 15.0 * double(i));
        }
    }
    // The last bpatcher made, or null when every clipping was pasted, since a paste yields no box.
    return last;
}

void *patcherDictionary(t_jpatcher *p, DragRecord *d, void *, t_object *, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    const std::string name = plainName(d);
    // The lookup adds a reference to the dictionary it finds. It is held until the paste message
    // has returned and must be given back exactly once, with or without a controller.
    t_dictionary *found = dictobj_findregistered_retain(gensym(name.c_str()));
    if (!found) {
        object_error(&p->ob, "no dict for %s", name.c_str());
        return nullptr;
    }
    if (p->controller) {
        t_atom args[3];
        // The dictionary goes to the controller as an object atom, so this paste depends on the
        // registered object itself and not on a file or a name.
        atom_setobj(args, found);
        atom_setfloat(args + 1, double(d->dropX));
        atom_setfloat(args + 2, double(d->dropY));
        t_atom rv;
        object_method_typed(p->controller, gensym("pastedictionary"), 3, args, &rv);
    }
    dictobj_release(found);
    return nullptr;
}

// The item's bare name: no folder, and no suffix of a patcher file type.
std::string bareName(const std::string &path) {
    // The cut falls after the last slash, backslash or colon, whichever comes latest:
    // "lib/dials/big" gives "big". A path without any of them is used whole.
    const size_t slash = path.find_last_of("/\\:");
    char file[MAX_PATH_CHARS];
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name too long for the buffer is returned with its suffix still on.
    if (name.size() >= sizeof file) return name;
    std::memcpy(file, name.c_str(), name.size() + 1);
    // The suffix is taken off in the buffer itself, so the result is built from the buffer and not
    // from the string copied into it.
    fileformat_matchsuffix(file, kPatcherFileTypes, int16_t(std::size(kPatcherFileTypes)), 1);
    return file;
}

void *prototype(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    const std::string path = plainName(d);
    t_dictionary *file = readNamedFile(path);
    if (!file) return nullptr;
    std::vector<t_dictionary *> boxes = boxesOf(file);
    // Only the file's first box is used. It belongs to the file's dictionary, so it is cloned
    // before that is freed, and the clone is then consumed by dragCreateObject.
    t_dictionary *box = boxes.empty() ? nullptr : dictionary_clone(boxes.front());
    object_free(file);
    if (!box) return nullptr;
    dictionary_appendsym(box, gensym("prototypename"), gensym(bareName(path).c_str()));
    // A prototype that has its own rectangle keeps its size: with the drop at (200, 50) and index
    // 0, a patching_rect of 10 10 120 22 becomes 200 50 120 22.
    return dragCreateObject(d, &p->ob, view, box, indexOf(index));
}

// The class of a playlist box followed by the source list.
void *playlistOf(const char *cls, t_jpatcher *p, DragRecord *d, t_object *view) {
    if (!p || !hasItem(d)) return nullptr;
    // The list names every dragged item, so one box serves the whole drop. Two files a.wav and
    // b.wav dropped for "playlist~" give the text "playlist~ @sources a.wav b.wav ".
    return dragCreateNewObj(d, &p->ob, view, cls, dropSourceList(d));
}
void *audiofileSound(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    return playlistOf("playlist~", p, d, view);
}
void *moviePlaylist(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    return playlistOf("wft.playlist", p, d, view);
}
void *dictPlaylist(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    return playlistOf("playlist", p, d, view);
}

void *audiofileSfplay(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    t_object *box = dragCreateNewObj(d, &p->ob, view, "sfplay~", "2 @audiofile " + quotedName(d));
    // The box may be missing or hold no object, and the object may not know "open", so each is
    // tested before the file is sent. The box is returned in any case.
    if (t_object *o = box ? jbox_get_object(box) : nullptr; o && dragAnswers(o, "open")) {
        t_atom a;
        // A typed message is not parsed from text, so the name goes in unquoted here, while the
        // box text above needs the quoted form.
        atom_setsym(&a, dragItemName(d, 0));
        object_method_typed(o, gensym("open"), 1, &a, nullptr);
    }
    return box;
}

// Sound-file headers are read by the media layer, which this runtime does
// not have yet: the buffer is then made without a channel count.
std::string channelCount(const std::string &) { return ""; }

void *audiofileBuffer(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    const std::string n = quotedName(d);
    // The name is written twice, both times as a quoted word. For kick.wav, with channelCount
    // giving an empty string, the text is "buffer~ kick.wav kick.wav -1 ", with a blank at its
    // end.
    const std::string text = "buffer~ " + n + " " + n + " -1 " + channelCount(plainName(d));
    return makeBox(p, d, view, indexOf(index), "newobj", {sym("text", text)});
}

void *dragMessage(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p || !hasItem(d)) return nullptr;
    t_symbol *s = dragItemName(d, 0);
    const long i = indexOf(index);
    // Symbols are interned, so comparing pointers compares names. The basic message types get a
    // matching box class, and any other name falls through to a message box at the end.
    if (s == gensym("int")) return makeBox(p, d, view, i, "number", {sym("text", s->s_name)});
    if (s == gensym("float")) return makeBox(p, d, view, i, "flonum", {sym("text", s->s_name)});
    if (s == gensym("bang")) return makeBox(p, d, view, i, "button", {});
    if (s == gensym("list") || s == gensym("anything")) return makeBox(p, d, view, i, "message", {sym("text", "$1 $2")});
    return makeBox(p, d, view, i, "message", {sym("text", s->s_name)});
}

// --- attributes dragged from an attribute list ---

struct AttrItem {
    t_object *object = nullptr;
    bool sendToBox = false;
};
// An empty or null record gives a null object, which the attribute handlers test in place of
// hasItem.
AttrItem attrItem(DragRecord *d) {
    AttrItem a;
    a.object = dragItemObject(d, 0);
    if (!a.object) return a;
    t_atom_long flag = 0;
    // The item writes its answer through the pointer. An item without this method leaves the flag
    // at 0, and the attribute is then treated as the object's own.
    if (dragAnswers(a.object, "sendboxattr")) object_method(a.object, gensym("sendboxattr"), &flag);
    a.sendToBox = flag != 0;
    return a;
}
// Null when the object has no such method or writes no answer, so callers must test the result
// before using it as a name.
t_symbol *askSymbol(t_object *o, const char *message) {
    t_symbol *s = nullptr;
    if (dragAnswers(o, message)) object_method(o, gensym(message), &s);
    return s;
}

// "sendbox" and the message when the attribute belongs to the box, else the
// message itself.
t_object *attrMessage(t_jpatcher *p, DragRecord *d, t_object *view, bool toBox, t_symbol *msg,
                      const std::vector<t_atom> &args) {
    // For the message "size" with the value 12 this gives "size 12", and the path below gives
    // "sendbox size 12". The argument list may be empty, in which case the message stands alone.
    if (!toBox) return dragCreateMessage(d, &p->ob, view, msg, t_atom_long(args.size()), args.data());
    // Starts with one slot for the message, because after "sendbox" the message is itself the
    // first argument and the values follow it.
    std::vector<t_atom> all(1);
    atom_setsym(all.data(), msg);
    all.insert(all.end(), args.begin(), args.end());
    return dragCreateMessage(d, &p->ob, view, gensym("sendbox"), t_atom_long(all.size()), all.data());
}

void *attrAttrui(t_jpatcher *p, DragRecord *d, void *index, t_object *view, t_symbol *) {
    if (!p) return nullptr;
    AttrItem a = attrItem(d);
    if (!a.object) return nullptr;
    t_symbol *name = askSymbol(a.object, "getname");
    // The box and its attribute are one step.
    DragEditStep step(&p->ob, "insertobject");
    // The transaction closes when step is destroyed on return, so the box and the attribute set
    // below must both stay within its scope to be undone together.
    t_object *box = makeBox(p, d, view, indexOf(index), "newobj", {sym("text", "attrui")});
    // The attribute is set on the object the box holds, not on the box, and that object exists
    // only once the box is made. An item that gives no name still gets its attrui box, just with
    // no attribute chosen.
    if (t_object *o = box && name ? jbox_get_object(box) : nullptr) {
        t_atom value;
        atom_setsym(&value, name);
        dragSetAttribute(&p->ob, o, gensym("attr"), 1, &value);
    }
    return box;
}

void *attrValues(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!p) return nullptr;
    AttrItem a = attrItem(d);
    if (!a.object) return nullptr;
    t_symbol *name = askSymbol(a.object, "getname");
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dragAnswers(a.object, "getcurrentvalue"))
        object_method(a.object, gensym("getcurrentvalue"), &ac, &av);
    t_object *box = nullptr;
    // The atoms are copied into a vector, so the item's array can be freed straight afterwards. An
    // attribute without a current value makes no box.
    if (name && ac > 0 && av) box = attrMessage(p, d, view, a.sendToBox, name, std::vector<t_atom>(av, av + ac));
    sysmem_freeptr(av);
    return box;
}

void *attrDollarargs(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!p) return nullptr;
    AttrItem a = attrItem(d);
    if (!a.object) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dragAnswers(a.object, "getformat")) object_method(a.object, gensym("getformat"), &ac, &av);
    std::vector<t_atom> format;
    // The count the item reports is held between 0 and 16 before it is used as a length: -1 gives
    // 0 atoms and 20 gives the first 16.
    if (av) format.assign(av, av + std::min<t_atom_long>(std::max<t_atom_long>(ac, 0), 16));
    sysmem_freeptr(av);
    // The message name is asked for separately from "getname", which attrValues uses. Without one
    // there is nothing to send and no box is made.
    t_symbol *msg = askSymbol(a.object, "getmsgname");
    return msg ? attrMessage(p, d, view, a.sendToBox, msg, format) : nullptr;
}

void *attrNoargs(t_jpatcher *p, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!p) return nullptr;
    AttrItem a = attrItem(d);
    if (!a.object) return nullptr;
    t_symbol *msg = askSymbol(a.object, "getmsgname");
    return msg ? attrMessage(p, d, view, a.sendToBox, msg, {}) : nullptr;
}

// --- colours ---

void setColourFromItem(t_jpatcher *p, DragRecord *d, const char *attr) {
    t_object *o = dragItemObject(d, 0);
    if (!p || !o) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The patcher is passed as both the patcher and the object, which makes dragSetAttribute send
    // "setpatcherattr" to the controller and leave out the target. If the item has no readable
    // colour, the patcher keeps its own.
    if (object_attr_getvalueof(o, gensym("color"), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av)
        dragSetAttribute(&p->ob, &p->ob, gensym(attr), ac, av);
    sysmem_freeptr(av);
}
void *colorBg(t_jpatcher *p, DragRecord *d, void *, t_object *, t_symbol *) {
    setColourFromItem(p, d, "locked_bgcolor");
    return nullptr;
}
void *colorEditingBg(t_jpatcher *p, DragRecord *d, void *, t_object *, t_symbol *) {
    setColourFromItem(p, d, "editing_bgcolor");
    return nullptr;
}

} // namespace

std::string dropSourceList(const DragRecord *d) {
    std::string out = "@sources ";
    if (!d) return out;
    for (size_t i = 0; i < d->items.size(); ++i) {
        std::string name = dragItemString(d, i, true);
        // The outer quotes come off so that the path test and dragTextWord work on the bare name,
        // and dragTextWord puts them back where needed. The length test keeps a name that is a
        // single quote mark from counting as both ends.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        // Only a name with a folder in it is conformed. A bare file name is left as it is, and so
        // is a path that cannot be conformed.
        if (name.find_first_of("/\\") != std::string::npos) {
            char conformed[MAX_PATH_CHARS];
            if (path_nameconform(name.c_str(), conformed, 0, 1) == 0) name = conformed;
        }
        // Quoted (and escaped) where the box would split or change it.
        name = dragTextWord(name);
        // Each name is followed by a blank, so the list ends in one.
        out += name + " ";
    }
    return out;
}

void addDropHandlers(t_class *c) {
    // One handler per row of kObjectRows, worked out at compile time, so objects[i] and
    // kObjectRows[i] below describe the same action.
    static constexpr auto objects = objectHandlers(std::make_index_sequence<std::size(kObjectRows)>{});
    for (size_t i = 0; i < objects.size(); ++i)
        class_addmethod(c, M(objects[i]), kObjectRows[i].selector, ATOMTYPE_CANT, 0);
    // Several names may share one function, as the patcher and clipping forms of "open" do. A name
    // here must equal the selector of the DropAction meant to run it, because dragProcessDrop
    // sends that selector.
    const struct {
        Handler fn;
        const char *name;
    } handlers[] = {
        {objectNew, "drag_object_new"},
        {patcherAbstraction, "drag_patcher_abstraction"},
        {patcherSubpatcher, "drag_patcher_subpatcher"},
        {pasteItems, "drag_patcher_insert"},
        {pasteItems, "drag_snippet"},
        {patcherBpatcher, "drag_patcher_bpatcher"},
        {patcherBpatcher, "drag_clipping_bpatcher"},
        {patcherOpen, "drag_patcher_open"},
        {patcherOpen, "drag_clipping_open"},
        {clippingPatcher, "drag_clipping_patcher"},
        {patcherDictionary, "drag_patcher_dictionary"},
        {prototype, "drag_prototype"},
        {imageFpic, "drag_image_fpic"},
        {imageEmbedded, "drag_image_embedded"},
        {fileMessage, "drag_file_message"},
        {audiofileSound, "drag_audiofile_sound"},
        {moviePlaylist, "drag_movie_playlist"},
        {dictPlaylist, "drag_dict_playlist"},
        {audiofileSfplay, "drag_audiofile_sfplay"},
        {audiofileBuffer, "drag_audiofile_buffer"},
        {movieImovie, "drag_movie_imovie"},
        {javascriptJsui, "drag_javascript_jsui"},
        {webpageJweb, "drag_webpage_jweb"},
        {folderUmenu, "drag_folder_umenu"},
        {dragMessage, "drag_message"},
        {attrAttrui, "drag_attr_attrui"},
        {attrValues, "drag_attr_values"},
        {attrDollarargs, "drag_attr_dollarargs"},
        {attrNoargs, "drag_attr_noargs"},
        {colorBg, "drag_color_bg"},
        {colorEditingBg, "drag_color_editingbg"},
    };
    // With ATOMTYPE_CANT the arguments reach the handler as raw pointers with no type check, so
    // each function must keep the Handler signature that matches what dragProcessDrop sends: the
    // record, the index, the view and the word.
    for (const auto &h : handlers) class_addmethod(c, M(h.fn), h.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcher
