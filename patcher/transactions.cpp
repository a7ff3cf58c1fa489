// Editing support of a patcher: transaction notifications to its views,
// batches that postpone cord updates while boxes move, dismissing obtrusive
// errors and following their links, the patcher's context-menu entries,
// and the text search over boxes and subpatchers.
//
// When a box moves, the notification handler runs the cord follow-up
// (numbers, the destination outlet's order, straightened ends,
// "linechanged"), or, inside a cord-update batch, marks the box with the
// batch's bit and leaves the follow-up to the batch's end.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "box/box_internal.h"
#include "kernel/char_class.h"
#include "object/liveness.h"
#include "patcher/arrangement.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_services.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/transactions.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;
using namespace tessel::patcher;

namespace {

constexpr size_t kMaxText = 2047;

void notifyTransaction(t_object *po, t_object *view, t_symbol *msg) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    if (view) {
        object_notify(view, msg, nullptr);
        return;
    }
    for (t_object *v : viewsOf(p)) object_notify(v, msg, nullptr);
}

std::string lowered(std::string s, bool caseSensitive) {
    return caseSensitive ? s : tessel::kernel::lowerAscii(s);
}

// The text a box shows: its text field's when it has one, else the text
// it was made from.
std::string boxText(t_object *box) {
    if (t_object *field = jbox_get_textfield(box); field && zgetfn(field, gensym("getptr"))) {
        char *text = nullptr;
        t_atom_long size = 0;
        object_method_imp(field, gensym("getptr"), &text, &size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (text) return std::string(text, strnlen(text, kMaxText));
    }
    t_jbox *b = asBox(box);
    if (const char *text = b ? tessel::box::keptText(b) : nullptr) return std::string(text, strnlen(text, kMaxText));
    return {};
}

struct Search {
    std::string text;
    t_atom_long flags;
    t_object *top;
    std::vector<t_symbol *> matches;
    std::vector<std::pair<t_symbol *, t_atom_long>> subpatchers;
};

bool matches(const Search &s, const std::string &candidate) {
    std::string c = lowered(candidate, s.flags & JPATCHER_FIND_CASESENSITIVE);
    return (s.flags & JPATCHER_FIND_WHOLE) ? c == s.text : c.find(s.text) != std::string::npos;
}

bool boxMatches(const Search &s, t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return false;
    if (s.flags & JPATCHER_FIND_CLASS) {
        t_symbol *cls = b->b_containerstate ? tessel::box::boxClassName(b) : object_classname(jbox_get_object(box));
        if (matches(s, cls ? cls->s_name : "")) return true;
    }
    if ((s.flags & JPATCHER_FIND_TEXT) && matches(s, boxText(box))) return true;
    if ((s.flags & JPATCHER_FIND_VARNAME) && b->b_varname && *b->b_varname->s_name && matches(s, b->b_varname->s_name))
        return true;
    return false;
}

// A match in the searched patcher is listed; a match inside a subpatcher,
// however deep, counts for the subpatcher that holds the box.
void searchPatcher(Search &s, t_jpatcher *p, int depth) {
    if (!p || depth > 64) return;
    for (t_object *box : boxesOf(p)) {
        if (boxMatches(s, box)) {
            if (depth == 0) {
                s.matches.push_back(jbox_get_id(box));
            } else {
                auto it = std::find_if(s.subpatchers.begin(), s.subpatchers.end(),
                                       [p](const auto &e) { return e.first == p->patcherid; });
                if (it == s.subpatchers.end()) s.subpatchers.emplace_back(p->patcherid, 1);
                else ++it->second;
            }
        }
        t_object *inner = jbox_get_object(box);
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(inner, &index, nullptr)) {
            t_jpatcher *sp = asPatcher(sub);
            if (!sp || sp == p) continue;
            searchPatcher(s, sp, depth + 1);
        }
    }
}

// The selectors a "tessel:" link may send: windows and reports that only
// show information. A link in an error text comes from a patch, so it must
// not reach the rest of the application's messages (quitting, launching,
// changing settings).
bool allowedLinkSelector(std::string_view s) {
    static constexpr std::string_view kAllowed[] = {"dspstatus",     "enabledspstatus", "newfilebrowser",
                                                    "packagebrowser", "showdebugger",   "showmatrixprobe",
                                                    "showwiretaps",  "showwatchpoints", "paths",
                                                    "externs",       "formats"};
    return std::find(std::begin(kAllowed), std::end(kAllowed), s) != std::end(kAllowed);
}

// "contextmenu" (index in/out, item texts out): a query with index 0
// fills the items; a choice runs one.
void *contextmenuMethod(t_jpatcher *p, t_atom_long *index, t_symbol **items) {
    if (!index || !p->box) return nullptr;
    const bool abstractionCase = p->abstraction && !p->editedabstraction;
    auto showsInPlace = [p] {
        return object_method_imp(p->box, gensym("displaycontainingview"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr) != nullptr;
    };
    std::string name = p->name ? p->name->s_name : "";
    if (*index == 0) {
        char text[600];
        if (abstractionCase) {
            while (!name.empty() && name.front() == '[') {
                name.erase(0, 1);
                if (!name.empty()) name.pop_back();
            }
            std::snprintf(text, sizeof text, "Open Original \"%s\"", name.c_str());
            if (items) items[0] = gensym(text);
            *index = 1;
        } else if (showsInPlace()) {
            std::snprintf(text, sizeof text, "New Patcher With Contents of %s", name.c_str());
            if (items) items[0] = gensym(text);
            std::snprintf(text, sizeof text, "New View of %s", name.c_str());
            if (items) items[1] = gensym(text);
            *index = 2;
        }
        return nullptr;
    }
    if (abstractionCase) {
        object_method_imp(p, gensym("openoriginal"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    } else if (!showsInPlace()) {
        // The entries were offered for a box showing its patcher in place;
        // a choice that comes when it no longer does is stale.
    } else if (*index == 1) {
        t_object *fresh = jpatcher_new_untitled();
        t_dictionary *d = dictionary_new();
        if (fresh && d && jpatcher_appendtodictionary(&p->ob, d) == KERNEL_ERR_NONE) jpatcher_fromdictionary(fresh, d);
        if (d) object_free(d);
    } else if (*index == 2) {
        t_atom a;
        atom_setobj(&a, &p->ob);
        if (auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a)))
            object_method_imp(view, gensym("vis"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return nullptr;
}

void *findMethod(t_jpatcher *p, const char *text, t_atom_long flags, t_atom_long *count, t_atom **av,
                 t_atom_long *subcount, t_atom **subav) {
    return reinterpret_cast<void *>(intptr_t(jpatcher_find(&p->ob, text, flags, count, av, subcount, subav)));
}

} // namespace

namespace tessel::patcher {
std::string boxDisplayText(t_object *box) { return box ? boxText(box) : std::string(); }
} // namespace tessel::patcher

namespace tessel::patcher {
void addTransactionMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(contextmenuMethod), "contextmenu", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(findMethod), "find", ATOMTYPE_CANT, 0);
}
} // namespace tessel::patcher

void jpatcher_notify_begintransaction(t_object *p, t_object *view) {
    static t_symbol *const msg = gensym("begintransaction");
    notifyTransaction(p, view, msg);
}

void jpatcher_notify_endtransaction(t_object *p, t_object *view) {
    static t_symbol *const msg = gensym("endtransaction");
    notifyTransaction(p, view, msg);
}

void jpatcher_deferlineupdates_begin(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    jpatcher_box_pushtemp(po);
    jpatcher_box_cleartemp(po);
    p->batchmove = 1;
}

// Batches nest, each with its own bit; the inner end clears the batch flag
// although the outer batch is still open, so later moves update at once.
void jpatcher_deferlineupdates_end(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    followCordsOfMarkedBoxes(p);
    jpatcher_box_poptemp(po);
    p->batchmove = 0;
}

void jpatcher_error_dismissfirst(t_object *p) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !x->errorlist) return;
    dismissFirstObtrusiveError(p);
    jpatcher_patchernotify(p, gensym("obtrusiveerror"));
}

void jpatcher_error_dismissall(t_object *p) {
    t_jpatcher *x = asPatcher(p);
    if (!x) return;
    while (pendingObtrusiveErrors(p) > 0) jpatcher_error_dismissfirst(p);
    if (x->errorlist) object_free(x->errorlist);
    x->errorlist = nullptr;
}

void jpatcher_error_followlink(const char *linktext) {
    static constexpr std::string_view kScheme = "tessel:";
    if (!linktext || std::strncmp(linktext, kScheme.data(), kScheme.size()) != 0) return;
    const char *selector = linktext + kScheme.size();
    if (!allowedLinkSelector(selector)) {
        error("jpatcher_error_followlink: link not allowed: %s", selector);
        return;
    }
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!app || !tessel::object::isLiveObject(app)) {
        post_warning("method %s called on invalid object", selector);
        return;
    }
    typedmess(app, gensym(selector), 0, nullptr);
}

t_max_err jpatcher_find(t_object *po, const char *text, t_atom_long flags, t_atom_long *count, t_atom **av,
                        t_atom_long *subcount, t_atom **subav) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !text || !count || !av || !subcount || !subav) return KERNEL_ERR_GENERIC;
    *count = *subcount = 0;
    *av = *subav = nullptr;
    if (!*text) return KERNEL_ERR_NONE;
    Search s{lowered(std::string(text, strnlen(text, kMaxText)), flags & JPATCHER_FIND_CASESENSITIVE), flags, po, {}, {}};
    searchPatcher(s, p, 0);
    if (!s.matches.empty()) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * s.matches.size()));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
        for (size_t i = 0; i < s.matches.size(); ++i) atom_setsym(*av + i, s.matches[i]);
        *count = t_atom_long(s.matches.size());
    }
    if (!s.subpatchers.empty()) {
        *subav = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 2 * s.subpatchers.size()));
        if (!*subav) return KERNEL_ERR_OUT_OF_MEM;
        for (size_t i = 0; i < s.subpatchers.size(); ++i) {
            atom_setsym(*subav + 2 * i, s.subpatchers[i].first);
            atom_setlong(*subav + 2 * i + 1, s.subpatchers[i].second);
        }
        *subcount = t_atom_long(s.subpatchers.size());
    }
    return KERNEL_ERR_NONE;
}
