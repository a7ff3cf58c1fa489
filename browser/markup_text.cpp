// Markup escaping: the three characters the markup reads as its own are
// written as numeric character references.
#include "browser/markup_text.h"

#include <cstring>
#include <string>

#include "tessel/kernel/memory.h"

t_max_err markup_escapetext(const char *text, char **result) {
    if (!result) return -1;
    *result = nullptr;
    if (!text) return -1;
    std::string out;
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&#0038;"; break;
        case '<': out += "&#0060;"; break;
        case '>': out += "&#0062;"; break;
        default: out += *p;
        }
    }
    char *block = sysmem_newptr(out.size() + 1);
    if (!block) return -1;
    std::memcpy(block, out.c_str(), out.size() + 1);
    *result = block;
    return 0;
}
