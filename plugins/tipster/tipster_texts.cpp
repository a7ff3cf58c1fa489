// The header's texts from the class's reference data: the title, the two
// link buttons' labels, the digest and the description, cut to the line
// limit; and the class icon in its frame.
#include <cstring>
#include <string>

#include "tipster.h"
#include "tipster_symbols.h"

namespace {

t_symbol *symbolEntry(t_dictionary *d, t_symbol *key) {
    const char *text = tipster_text_entry(d, key);
    return text ? gensym(text) : nullptr;
}

// The description up to its limit-th line feed, or all of it when it has
// fewer lines or no block can be had for the shorter text.
t_symbol *limitedDescription(t_symbol *description, int32_t limit) {
    if (limit <= 0) return description;
    const char *text = description->s_name;
    const char *cut = text;
    for (int32_t n = 0; n < limit; ++n) {
        cut = std::strchr(n == 0 ? cut : cut + 1, '\n');
        if (!cut) return description;
    }
    const size_t length = size_t(cut - text);
    char *shorter = sysmem_newptr(length + 1);
    if (!shorter) return description;
    std::memcpy(shorter, text, length);
    shorter[length] = '\0';
    t_symbol *result = gensym(shorter);
    sysmem_freeptr(shorter);
    return result;
}

} // namespace

void tipster_fill_texts(t_tipster *x, t_dictionary *info) {
    const t_tipster_symbols &s = tipster_symbols();
    if (info) {
        if (t_symbol *object = symbolEntry(info, s.h31object)) {
            tipster_send_symbol(x->title, "set", object);
            std::string label = std::string("open ") + object->s_name + " reference";
            tipster_set_symbol(x->refbutton, "text", gensym(label.c_str()));
            tipster_set_symbol(x->transport, "text", gensym("open GlobalTransport"));
        }
        if (t_symbol *digest = symbolEntry(info, s.digestkey)) tipster_send_symbol(x->digest, "set", digest);
        if (t_symbol *description = symbolEntry(info, s.descriptionkey))
            tipster_send_symbol(x->description, "set", limitedDescription(description, x->linelimit));
    }
    if (x->iconfound && x->picturepanel && x->iconpath) {
        tipster_set_symbol(x->picture, "pic", x->iconpath);
        // The frame is drawn over the icon.
        typedmess(x->picturepanel, s.bringtofront, 0, nullptr);
        if (x->picture) typedmess(x->picture, s.sendtoback, 0, nullptr);
    }
}
