// The drag's calls for drag sources, drop targets and plug-ins, over the
// program's one drag: its items, actions and drop point, the description
// that names it, and the drags of colours and of texts from outside.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "editing/drag_service.h"
#include "editing/file_drag.h"
#include "editing/url_drag.h"
#include "files/fourcc.h"
#include "patcher/drag_record.h"
#include "tessel/app/translation.h"
#include "tessel/editing/drag.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::files::fourcc;
using tessel::patcher::DragRecord;

// The handle is the record's own address under another type, so a null handle gives a null record,
// and recordOf(drag) serves as the null test in the calls below.
DragRecord *recordOf(t_jdrag *drag) { return reinterpret_cast<DragRecord *>(drag); }
t_jdrag *dragOf(DragRecord *record) { return reinterpret_cast<t_jdrag *>(record); }

// The description handed out last; valid until the next call.
const char *described() {
    // Static so that the characters outlive the return. jdrag_tostring and the begin calls for
    // colours and URLs share this one buffer, so a caller who needs two descriptions must copy the
    // first.
    static std::string text;
    text = tessel::editing::dragToString();
    return text.c_str();
}

// ---- the items the program makes itself ----

struct ColorDrag {
    // The header has to stay the first field: the record is handed on as &item->ob and cast back
    // to ColorDrag from that same address.
    t_object ob;
    t_symbol *dragrole;
    double color[4];
    t_symbol *key;
    t_symbol *label;
};

t_class *colordragClass() {
    // The initialiser runs on the first call only, so the class is made and registered once, when
    // the first colour is dragged.
    static t_class *c = [] {
        t_class *k = class_new("colordrag", nullptr, nullptr, int32_t(sizeof(ColorDrag)), nullptr, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(ColorDrag, dragrole))));
        // Four float64 values laid over the double array; count and type here must change together
        // with the field.
        class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(ColorDrag, color))));
        class_addattr(k, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(ColorDrag, label))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A menu text: the translated format with its "%s" conversions replaced
// by the words in turn; nothing else in it is read as a conversion, so a
// translation cannot ask for arguments that are not there. At most the
// 2,047 bytes a menu text has room for.
std::string actionText(const char *format, std::initializer_list<const char *> words) {
    const std::string f = str_tr(format);
    std::string out;
    auto word = words.begin();
    for (size_t i = 0; i < f.size(); ++i) {
        // With the words "kick" and "read", "Read %s using %s" becomes "Read kick using read". A
        // third "%s" finds no word left and is copied as it stands, as is a lone percent sign at
        // the end.
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's' && word != words.end()) {
            out += *word++;
            ++i;
        } else {
            out += f[i];
        }
    }
    if (out.size() > 2047) out.resize(2047);
    return out;
}

std::string firstItemName(t_jdrag *drag) {
    // A drag that is null or has no items gives an empty name, so the action texts can be built
    // without a further test.
    const DragRecord *d = recordOf(drag);
    return d && !d->items.empty() ? tessel::patcher::dragItemName(d, 0)->s_name : "";
}

// A box, when its patcher is open for editing, also offers a message box
// holding the message and the name, connected to it.
void addConnectAction(t_jdrag *drag, t_object *box, t_symbol *message, const std::string &name) {
    t_object *patcher = jbox_get_patcher(box);
    // A box outside a patcher, or in a locked one, gets no connect action; the action added before
    // it by the caller stays.
    if (!patcher || jpatcher_get_locked(patcher)) return;
    tessel::patcher::dragAddAction(
        recordOf(drag), {box, gensym("drag_jbox_connect"),
                         actionText("Connect a message box containing %s %s to this object", {message->s_name, name.c_str()}),
                         message});
}

// The types whose suffix a dragged file's bare name loses.
constexpr t_fourcc kBareNameTypes[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"),
                                       fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak")};

bool namesAFolder(const std::string &text) {
    // One slash, colon or backslash at any place is enough: "samples/kick.json" names a folder,
    // "kick.json" does not.
    return text.rfind(":", 0) == 0 || text.rfind("./", 0) == 0 || text.rfind(".\\", 0) == 0 ||
           text.find_first_of("/:\\") != std::string::npos;
}

} // namespace

t_jdrag *jdrag_new(void) { return dragOf(&tessel::editing::newDrag()); }

const char *jdrag_tostring(t_jdrag *) { return described(); }

t_jdrag *jdrag_fromstring(const char *text) {
    return text ? dragOf(tessel::editing::dragFromString(text)) : nullptr;
}

t_max_err jdrag_additem(t_jdrag *drag, t_object *object) {
    // The pointer is appended as it is and no ownership is taken here, unlike the items the
    // program makes itself, which go through dragOwnItem. Adding an object twice gives two items.
    if (!recordOf(drag) || !object) return KERNEL_ERR_GENERIC;
    recordOf(drag)->items.push_back(object);
    return KERNEL_ERR_NONE;
}

// The object may be null, but the selector may not. A null text is replaced because a std::string
// cannot be built from a null pointer. The data pointer is stored as a symbol, so callers must
// pass a t_symbol or null.
t_max_err jdrag_add(t_jdrag *drag, t_object *object, t_symbol *selector, const char *text, void *data) {
    if (!recordOf(drag) || !selector) return KERNEL_ERR_GENERIC;
    tessel::patcher::dragAddAction(recordOf(drag),
                                   {object, selector, text ? text : "", static_cast<t_symbol *>(data)});
    return KERNEL_ERR_NONE;
}

t_atom_long jdrag_matchdragrole(t_jdrag *drag, t_symbol *role, t_atom_long flags) {
    return tessel::patcher::dragMatchRole(recordOf(drag), role, long(flags)) ? 1 : 0;
}

void jdrag_setcollectedrole(t_jdrag *drag, t_symbol *role) {
    tessel::patcher::dragSetCollectedRole(recordOf(drag), role);
}

// A null drag counts as empty, which lets jdrag_getitemnames answer it with an empty list and no
// error.
t_atom_long jdrag_itemcount(t_jdrag *drag) { return recordOf(drag) ? t_atom_long(recordOf(drag)->items.size()) : 0; }

t_object *jdrag_getobject(t_jdrag *drag, t_atom_long index) {
    // A negative index is stopped before the cast, since -1 as a size_t would be the largest index
    // there is.
    return index < 0 ? nullptr : tessel::patcher::dragItemObject(recordOf(drag), size_t(index));
}

void jdrag_getlocation(t_jdrag *drag, t_object *, double *x, double *y) {
    // Either output pointer may be null when the caller wants only one coordinate; without a drag
    // both are 0.
    const DragRecord *d = recordOf(drag);
    if (x) *x = d ? double(d->dropX) : 0;
    if (y) *y = d ? double(d->dropY) : 0;
}

const char *jdrag_getitemstring(t_jdrag *drag, t_atom_long index, t_atom_long quote, t_atom_long) {
    // A buffer of its own, apart from the one for descriptions. Each call overwrites it, and
    // jdrag_getitempath calls this too, so an earlier result must be copied before either is used
    // again. A bad index or a null drag gives an empty text, not null.
    static std::string text;
    text = index < 0 || !recordOf(drag) ? std::string()
                                        : tessel::patcher::dragItemString(recordOf(drag), size_t(index), quote != 0);
    return text.c_str();
}

t_max_err jdrag_getitemnames(t_jdrag *drag, t_atom_long *count, t_atom **names) {
    if (!count || !names) return KERNEL_ERR_GENERIC;
    *count = jdrag_itemcount(drag);
    *names = *count ? reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * size_t(*count))) : nullptr;
    // An empty drag is no failure: it leaves a count of 0 and a null list. Only a count without a
    // block is an error, and the count is then set back so that the caller does not read a list
    // that is not there. On success the block is the caller's.
    if (*count && !*names) {
        *count = 0;
        return KERNEL_ERR_OUT_OF_MEM;
    }
    for (t_atom_long i = 0; i < *count; ++i)
        atom_setsym(*names + i, tessel::patcher::dragItemName(recordOf(drag), size_t(i)));
    return KERNEL_ERR_NONE;
}

void jdrag_setglobalcoords(t_jdrag *, t_atom_long x, t_atom_long y) {
    tessel::editing::dragSetGlobalCoords(long(x), long(y));
}

void *jdrag_process_drop(t_jdrag *drag, t_object *target, t_object *view, t_symbol *, void *, double x, double y) {
    return tessel::patcher::dragProcessDrop(recordOf(drag), target, view, x, y);
}

const char *jdrag_begincolordrag(t_symbol *label, double r, double g, double b, double a) {
    const juce::Colour colour = juce::Colour::fromFloatRGBA(float(r), float(g), float(b), float(a));
    // The key is the colour as text, eight bits a channel: opaque red gives "ffff0000". Colours
    // that differ by less than such a step share a key and count as the same drag.
    t_symbol *key = gensym(colour.toString().toRawUTF8());
    // The same colour dragged on is the same drag: only its label follows.
    if (DragRecord *d = tessel::editing::currentDrag(); d && tessel::editing::dragKey() == key && !d->items.empty()) {
        // The cast rests on the key: a drag under a colour's key is taken to start with a
        // ColorDrag, as the one built below does. The item keeps the colour values it was made
        // with.
        reinterpret_cast<ColorDrag *>(d->items.front())->label = label ? label : gensym("");
        return described();
    }
    // Made before newDrag, so that a failed allocation returns null and leaves the current drag as
    // it was.
    auto *item = static_cast<ColorDrag *>(object_alloc(colordragClass()));
    if (!item) return nullptr;
    item->dragrole = gensym("color");
    item->color[0] = r;
    item->color[1] = g;
    item->color[2] = b;
    item->color[3] = a;
    item->key = key;
    item->label = label ? label : gensym("");
    tessel::editing::newDrag();
    // Key and item follow newDrag because they have to belong to the new drag, not to the one it
    // replaces.
    tessel::editing::setDragKey(key);
    tessel::editing::dragOwnItem(&item->ob);
    return described();
}

const char *jdrag_beginurldrag(const char *text) {
    const std::string url = text ? text : "";
    if (DragRecord *d = tessel::editing::currentDrag(); d && !d->items.empty()) {
        // A null answer means that the first item is not a URL drag; a new drag is then begun, as
        // it is for a different text.
        const std::string *same = tessel::editing::urldragText(d->items.front());
        if (same && *same == url) return described();
    }
    t_object *item = tessel::editing::urldragNew(url);
    if (!item) return nullptr;
    tessel::editing::newDrag();
    tessel::editing::dragOwnItem(item);
    return described();
}

t_max_err jdrag_box_add(t_jdrag *drag, t_object *box, t_symbol *message) {
    if (!recordOf(drag) || !box || !message) return KERNEL_ERR_GENERIC;
    // Read once, since the action for the box and the one for a connected message box show the
    // same name.
    const std::string name = firstItemName(drag);
    tessel::patcher::dragAddAction(
        recordOf(drag), {box, gensym("drag_jbox_message"),
                         actionText("Read %s into this object (using message %s)", {name.c_str(), message->s_name}),
                         message});
    addConnectAction(drag, box, message, name);
    return KERNEL_ERR_NONE;
}

t_max_err jdrag_object_add(t_jdrag *drag, t_object *object, t_symbol *message) {
    if (!recordOf(drag) || !object || !message) return KERNEL_ERR_GENERIC;
    const std::string name = firstItemName(drag);
    // The action carries no object: the one passed in serves only to find its box below.
    tessel::patcher::dragAddAction(recordOf(drag), {nullptr, gensym("drag_newobj_message"),
                                                    actionText("Read %s into this object", {name.c_str()}), message});
    // Starts null because the lookup's result is not tested: an object without a box simply gets
    // no connect action.
    t_object *box = nullptr;
    object_obex_lookup(object, gensym("#B"), &box);
    if (box) addConnectAction(drag, box, message, name);
    return KERNEL_ERR_NONE;
}

t_symbol *jdrag_getitempath(t_jdrag *drag, t_atom_long index) {
    // Copied into a string at once, because the pointer leads into the shared static buffer.
    std::string file = jdrag_getitemstring(drag, index, 0, 0);
    if (namesAFolder(file)) {
        t_pathentry entry{};
        char name[MAX_PATH_CHARS] = {0};
        // Zero means found; name then holds the part after the folder. For a missing folder the
        // text is cut after its last separator, so "gone/kick.json" becomes "kick.json".
        if (pathentry_fromname(file.c_str(), &entry, name) == 0) {
            path_id_ensure(&entry); // the folder is known to the path table from now on
            file = name;
        } else {
            // A folder that is not there (any more) still is no part of the
            // bare name.
            file = file.substr(file.find_last_of("/:\\") + 1);
        }
    }
    // The suffix is taken off in place, so the name needs a writable copy with its own terminator;
    // the symbol is made from what remains.
    std::vector<char> base(file.begin(), file.end());
    base.push_back('\0');
    fileformat_matchsuffix(base.data(), kBareNameTypes, int16_t(sizeof(kBareNameTypes) / sizeof(kBareNameTypes[0])), 0);
    return gensym(base.data());
}

void jdrag_setboxlocation(t_jdrag *drag, t_object *box) {
    if (DragRecord *d = recordOf(drag)) d->boxLocation = box;
}
