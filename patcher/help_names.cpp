// The name of a patcher's help file ("helpname"): a subpatcher whose own
// name has a help file beside it keeps that name, any other subpatcher asks
// for the help of its box's class; a top patcher answers its name.
#include <cstring>
#include <string>

#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "tessel/box/jbox.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/utf.h"
#include "tessel/object/object.h"

namespace tessel::patcher {

namespace {

std::string withoutPatcherSuffix(const char *name) {
    char text[MAX_PATH_CHARS];
    if (std::strlen(name) >= sizeof text) return name;
    std::strcpy(text, name);
    fileformat_matchsuffix(text, kPatcherFileTypes, int16_t(std::size(kPatcherFileTypes)), 1);
    return text;
}

// A help file of that name in the loading container, the project or the
// search path; the name is looked for in its composed Unicode form.
bool helpFileExists(const std::string &name) {
    std::string composed = name;
    char *nfc = nullptr;
    int64_t size = 0;
    if (charset_utf8_normalize(name.c_str(), int64_t(name.size()), &nfc, &size) && nfc) {
        composed = nfc;
        sysmem_freeptr(nfc);
    }
    char text[MAX_PATH_CHARS];
    if (composed.size() >= sizeof text) return false;
    std::strcpy(text, composed.c_str());
    t_pathid folder = 0;
    t_fourcc type = 0;
    return locatefile_extended(text, &folder, &type, nullptr, 0) == 0;
}

} // namespace

std::string helpName(t_jpatcher *p) {
    t_symbol *empty = gensym("");
    std::string name;
    if (p->name && p->name != empty) name = withoutPatcherSuffix(p->name->s_name);
    else if (p->title && p->title != empty) name = p->title->s_name;
    else name = "patcher";
    if (!p->box) return name;
    const std::string base = withoutPatcherSuffix(name.c_str());
    for (const char *suffix : {".tesselhelp", ".help"})
        if (helpFileExists(base + suffix)) return name;
    t_symbol *cls = object_classname(p->box);
    return cls == gensym("newobj") ? "patcher" : cls->s_name;
}

// "helpname" (patcher, buffer of MAX_PATH_CHARS bytes): a name that does
// not fit is refused, leaving the buffer empty.
void *helpnameMethod(t_jpatcher *p, char *buffer) {
    if (!buffer) return nullptr;
    buffer[0] = '\0';
    const std::string name = helpName(p);
    if (name.size() < MAX_PATH_CHARS) std::memcpy(buffer, name.c_str(), name.size() + 1);
    return nullptr;
}

} // namespace tessel::patcher
