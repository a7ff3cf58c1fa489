// A snippet patcher's snippet dictionary: the name it takes from the patcher
// (read from a snippet file that says nothing of itself, and brought up to
// date by "getsnippetinfo" before each write).
#include <cstring>

#include "kernel/fourcc.h"
#include "patcher/patcher_internal.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"

namespace tessel::patcher {

namespace {
// The longest name a snippet dictionary keeps, as the reader cuts it.
constexpr size_t kSnippetNameChars = 512;
} // namespace

t_symbol *snippetNameOf(t_jpatcher *p) {
    if (!p || !p->name || !*p->name->s_name) return nullptr;
    char name[kSnippetNameChars + 1];
    std::strncpy(name, p->name->s_name, kSnippetNameChars);
    name[kSnippetNameChars] = 0;
    static const t_fourcc kTypes[] = {tessel::kernel::fourcc("JSON"), tessel::kernel::fourcc("tSnp")};
    fileformat_stripsuffix(name, kTypes, 2);
    return gensym(name);
}

void *getsnippetinfoMethod(t_jpatcher *p, t_dictionary *snippet) {
    if (!snippet) return nullptr;
    if (t_symbol *name = snippetNameOf(p); name && *name->s_name) {
        dictionary_deleteentry(snippet, gensym("name"));
        dictionary_appendsym(snippet, gensym("name"), name);
    }
    return nullptr;
}

} // namespace tessel::patcher
