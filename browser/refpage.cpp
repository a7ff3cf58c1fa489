// Reference pages: the page name an object is documented under, the page of
// a class name, and whether a method or attribute counts as documented. No
// class reference information is kept, so its queries answer null and their
// callers carry on without it.
#include "browser/refpage.h"

#include <algorithm>

#include "tessel/browser/refpage.h"

#include "tessel/files/nametable.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// The video family's class names keep their own page names, whatever the
// name table's aliases say.
t_symbol *videoMovie = nullptr, *videoGrab = nullptr, *videoRecord = nullptr;

constexpr t_atom_long kMostUndocumentedFor = 32;
constexpr size_t kHelpNameBytes = 256;

bool isVideoFamilyName(t_symbol *name) {
    if (!videoMovie) refpage_init();
    return name == videoMovie || name == videoGrab || name == videoRecord;
}

} // namespace

void refpage_init() {
    videoMovie = gensym("wft.qt.movie");
    videoGrab = gensym("wft.qt.grab");
    videoRecord = gensym("wft.qt.record");
}

void refpage_cleanup() {
    // Sent whether or not the application object is there: the kernel's
    // send says so when it is not.
    object_method(gensym("tessel")->s_thing, gensym("killjargon"));
}

} // namespace tessel::browser

using tessel::browser::isVideoFamilyName;
using tessel::browser::kHelpNameBytes;
using tessel::browser::kMostUndocumentedFor;

void *object_getrefpagename(t_object *x, char *name) {
    method m = zgetfn(x, gensym("refpagename"));
    if (!m) return nullptr;
    if (name) name[0] = '\0';
    return reinterpret_cast<void *(*)(t_object *, char *)>(m)(x, name);
}

t_symbol *refpage_classname_resolve(t_symbol *classname) {
    if (!classname) return nullptr;
    if (isVideoFamilyName(classname)) return classname;
    char alias[256] = {0};
    if (nametab_getalias(alias, classname) && alias[0]) return gensym(alias);
    if (classname == gensym("jpatcher")) return gensym("patcher");
    return classname;
}

t_dictionary *refpage_object_classname(t_object *) { return nullptr; }

char object_refpage_method_is_undocumented(t_object *owner, t_object *item) {
    if (!item) return 0;
    if (object_attr_getlong(item, gensym("undocumented")) || object_attr_getlong(item, gensym("obsolete"))) return 1;
    t_symbol *names[kMostUndocumentedFor] = {};
    // The attribute's own length is answered even where it holds more than
    // the names copied.
    const t_atom_long count = std::min(object_attr_getsym_array(item, gensym("undocumentedfor"), kMostUndocumentedFor, names),
                                       kMostUndocumentedFor);
    if (count <= 0 || !owner) return 0;
    method helpname = zgetfn(owner, gensym("helpname"));
    if (!helpname) return 0;
    char buffer[kHelpNameBytes] = {0};
    reinterpret_cast<void *(*)(t_object *, char *)>(helpname)(owner, buffer);
    if (!buffer[0]) return 0;
    t_symbol *help = gensym(buffer);
    for (t_atom_long i = 0; i < count; ++i)
        if (names[i] == help) return 1;
    return 0;
}

char object_refpage_method_is_groupreference(t_object *, t_object *item) {
    return item && object_attr_getlong(item, gensym("groupreference")) ? 1 : 0;
}

t_dictionary *object_refpage_get_class_info(t_object *) { return nullptr; }

t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *) { return nullptr; }
