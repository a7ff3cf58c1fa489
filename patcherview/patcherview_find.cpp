// The view's find bar search: the bar belongs to the window frame of the
// root view (the window's "assoc" view), the search itself runs from the
// view's find element so that quick typing starts one search. The view
// keeps the matching boxes and the subpatchers with matches, labels the
// result, steps through the matches and can go on in a subpatcher.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/popup_menu.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_tabbed_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/queries.h"
#include "uikit/find_component.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

constexpr double kSubpatcherMenuFontSize = 11.5;

void findTask(t_patcherview *v);

// Typing, the find messages and the Find command all ask for a search through here. The element is
// made on the first request and reused after that, so a view that is never searched has none.
void queueFind(t_patcherview *v) {
    // A closing view ends the edit of its canvas, which asks for a search;
    // an element made then would outlive the view.
    if (v->closing) return;
    if (!v->findqelem) v->findqelem = qelem_new(v, M(findTask));
    if (v->findqelem) qelem_set(v->findqelem);
}

// The view owns both arrays, so they are freed before findTask stores new ones. The counts and
// pointers go back to zero together, because the click handlers trust a count to describe its
// array.
void releaseResults(t_patcherview *v) {
    v->findcount = v->findsubcount = 0;
    sysmem_freeptr(v->findresults);
    sysmem_freeptr(v->findsubresults);
    v->findresults = v->findsubresults = nullptr;
}

// Opens the bar in the root view's frame and chooses who answers it. An unlocked view serves
// itself. A locked view passes the job to its find master, which must write a nonzero answer to
// "showfind". On an early return neither shown flag changes.
void openFindBar(t_patcherview *v) {
    PatcherFrameComponent *frame = rootFrameOf(v);
    if (!frame) return;
    t_object *serving = &v->ob;
    if (v->locked) {
        serving = v->findmaster;
        if (!serving) return;
        int32_t answer = 0;
        object_method(serving, gensym("showfind"), &answer);
        if (!answer) return;
    }
    // The reply is a plain integer read as a pointer, so any nonzero value counts as yes.
    const bool selectAll = object_method(serving, gensym("find_enableselectall")) != nullptr;
    frame->showFindBar(true, selectAll);
    v->findbarshown = 1;
    // Opening while locked sets both flags, and opening while unlocked sets just the first.
    // findActiveMethod picks the flag to report by the lock state at the time it is asked.
    if (v->locked) v->findbarshownlocked = 1;
    frame->findComponent().setTarget(serving);
}

// The text and flags are read when the task runs, not when it was queued, so the search uses what
// the bar holds by then. A view locked in the meantime drops the search and keeps its old results.
void findTask(t_patcherview *v) {
    if (v->locked) return;
    PatcherFrameComponent *frame = rootFrameOf(v);
    const std::string text = frame ? frame->findComponent().getText().toStdString() : std::string();
    const t_atom_long flags = frame ? frame->findComponent().flags() : 0;
    releaseResults(v);
    t_atom_long count = 0, subcount = 0;
    t_atom *found = nullptr, *subs = nullptr;
    object_method(v->patcher, gensym("find"), text.c_str(), reinterpret_cast<void *>(flags), &count, &found,
                  &subcount, &subs);
    // The patcher names its matches by box id; the view keeps the boxes.
    for (t_atom_long i = 0; i < count && found; ++i)
        if (found[i].a_type == ATOMTYPE_SYM)
            if (t_object *box = jpatcher_getboxbyid(v->patcher, found[i].a_w.w_sym)) atom_setobj(found + i, box);
    // The arrays from the patcher now belong to the view, until releaseResults frees them. An atom
    // whose id found no box stays a symbol.
    v->findresults = found;
    v->findcount = uint32_t(count);
    v->findsubresults = subs;
    v->findsubcount = uint32_t(subcount);
    // Without a frame the results are still stored; there is just no bar to label.
    if (!frame) return;
    uikit::FindComponent &bar = frame->findComponent();
    bar.setSteppingEnabled(v->findcount != 0);
    char label[256];
    std::snprintf(label, sizeof label, "%ld %s", long(v->findcount), str_tr(v->findcount == 1 ? "match" : "matches"));
    bar.setResultText(1, label);
    // The buffer still holds the first label. Emptying it clears the second label when no
    // subpatcher matched.
    label[0] = 0;
    // findsubresults holds two atoms per subpatcher, first its name and then its match count, so
    // atom 1 is the count of the first pair.
    if (v->findsubcount == 1)
        sprintf_tr(label, "(%lld in a subpatcher)", static_cast<long long>(atom_getlong(v->findsubresults + 1)));
    else if (v->findsubcount > 1)
        sprintf_tr(label, "(%ld subpatchers have matches)", long(v->findsubcount));
    bar.setResultText(2, label);
}

// Stepping passes one match and select-all passes the whole array. The selection is set before the
// scroll message, which works on the selected objects. Focus moves to the canvas content if it is
// showing, as JUCE expects of a component that grabs focus.
void showMatches(t_patcherview *v, t_atom_long count, t_atom *matches) {
    object_attr_setvalueof(&v->ob, gensym("selectedboxes"), count, matches);
    object_method(&v->ob, gensym("scrollselectedobjectsintoview"), reinterpret_cast<void *>(1));
    if (v->component && v->component->content().isShowing()) v->component->content().grabKeyboardFocus();
}

void step(t_patcherview *v, int by) {
    // A signed count keeps the wrap arithmetic right: with no matches, n - 1 is -1 and not a huge
    // unsigned number.
    const auto n = int32_t(v->findcount);
    // With 3 matches, a step forward from index 2 gives 3 and wraps to 0, and a step back from 0
    // gives -1 and wraps to 2. With no matches the range test below fails and nothing is shown.
    v->findindex += by;
    if (by > 0 && v->findindex >= n) v->findindex = 0;
    if (by < 0 && v->findindex < 0) v->findindex = n - 1;
    if (v->findindex >= 0 && v->findindex < n) showMatches(v, 1, v->findresults + v->findindex);
}

void *updatefindMethod(t_patcherview *v) {
    queueFind(v);
    return nullptr;
}

// The text is not kept in the view: it goes into the bar, and findTask reads it back from there.
void *executefindMethod(t_patcherview *v, const char *text) {
    if (v->locked) return nullptr;
    openFindBar(v);
    if (PatcherFrameComponent *frame = rootFrameOf(v)) frame->findComponent().setText(text ? text : "");
    queueFind(v);
    return nullptr;
}

void *findnextclickedMethod(t_patcherview *v) {
    step(v, 1);
    return nullptr;
}

void *findprevclickedMethod(t_patcherview *v) {
    step(v, -1);
    return nullptr;
}

void *findselectallclickedMethod(t_patcherview *v) {
    if (v->findcount > 0) showMatches(v, t_atom_long(v->findcount), v->findresults);
    return nullptr;
}

// The search is only queued here, so the loop tinges the matches of the last finished search.
void *findreturnkeypressedMethod(t_patcherview *v) {
    queueFind(v);
    for (uint32_t i = 0; i < v->findcount; ++i)
        object_method(&v->ob, gensym("tinge"), reinterpret_cast<void *>(1), v->findresults + i, nullptr,
                      reinterpret_cast<void *>(0), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0));
    return nullptr;
}

void *findresults1clickedMethod(t_patcherview *) { return nullptr; }

// Opens the subpatcher's first view (in its tab, or its own window) and
// runs the same search there.
void goToSubpatcher(t_patcherview *v, t_symbol *name) {
    t_object *sub = jpatcher_findbypatcherid(name);
    if (!sub) return;
    // A subpatcher shown on a tab of this window: its tab comes forward.
    t_patcherview *there = nullptr;
    PatcherFrameComponent *own = viewFrame(v);
    // Tabs are looked up just when this view is itself the root and its own frame has them.
    if (rootViewOf(v) == v && own && own->hasTabs())
        if (t_object *first = jpatcher_get_firstview(sub)) {
            const int tab = own->tabbedComponent()->findTabOfView(first);
            if (tab >= 0) {
                own->tabbedComponent()->setCurrentTabIndex(tab, true);
                there = asView(first);
            }
        }
    if (!there) {
        // The first view is asked for again after "vis", since the subpatcher may have had none
        // before it was shown.
        object_method(sub, gensym("vis"));
        there = asView(jpatcher_get_firstview(sub));
    }
    if (!there) return;
    PatcherFrameComponent *frame = rootFrameOf(v);
    // This copy outlasts any change to the bar. On a tab the other view may share the bar, whose
    // text executefind sets again.
    const std::string text = frame ? frame->findComponent().getText().toStdString() : std::string();
    // Unlocking must come first, because executefind does nothing in a locked view.
    object_method(&there->ob, gensym("setlocked"), reinterpret_cast<void *>(0));
    object_method(&there->ob, gensym("executefind"), text.c_str());
}

// The menu of subpatchers with matches: the interface font, bold, on a
// pale green.
void styleSubpatcherMenu(t_jpopupmenu *menu) {
    jpopupmenu_setstandardstyle(menu, 1, kSubpatcherMenuFontSize, 0);
    // Colour parts run from 0 to 1, so 8-bit values are divided by 255: 244 becomes about 0.957.
    const t_jrgba text{61 / 255.0, 53 / 255.0, 53 / 255.0, 1.0};
    const t_jrgba background{244 / 255.0, 251 / 255.0, 215 / 255.0, 1.0};
    const t_jrgba highlighted{216 / 255.0, 221 / 255.0, 192 / 255.0, 1.0};
    // The text colour is passed twice, so a highlighted row changes just its background.
    jpopupmenu_setcolors(menu, text, background, text, highlighted);
    const juce::Colour header = juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    menu->lookAndFeel->setColour(juce::PopupMenu::headerTextColourId, header);
}

// A name comes as a symbol or as an object that hands out its characters through "getptr". Other
// atoms give null.
t_symbol *subpatcherName(const t_atom *a) {
    if (a->a_type == ATOMTYPE_SYM) return a->a_w.w_sym;
    if (a->a_type == ATOMTYPE_OBJ && a->a_w.w_obj)
        if (auto *s = static_cast<const char *>(object_method(a->a_w.w_obj, gensym("getptr")))) return gensym(s);
    return nullptr;
}

void *findresults2clickedMethod(t_patcherview *v, double *x, double *y) {
    if (v->findsubcount == 0) return nullptr;
    if (v->findsubcount == 1) {
        goToSubpatcher(v, subpatcherName(v->findsubresults));
        return nullptr;
    }
    std::unique_ptr<t_jpopupmenu, void (*)(t_jpopupmenu *)> menu(jpopupmenu_create(), jpopupmenu_destroy);
    if (!menu) return nullptr;
    styleSubpatcherMenu(menu.get());
    // Item ids are the pair index plus one, which leaves 0 to mean no choice. A skipped subpatcher
    // leaves a gap in the ids, so the others still point to their own pairs.
    for (uint32_t i = 0; i < v->findsubcount; ++i) {
        t_object *sub = jpatcher_findbypatcherid(subpatcherName(v->findsubresults + 2 * i));
        if (!sub) continue;
        char described[512] = "";
        jpatcher_describe(sub, described);
        const long long n = atom_getlong(v->findsubresults + 2 * i + 1);
        char text[600];
        std::snprintf(text, sizeof text, "%s (%lld match%s)", described, n, n == 1 ? "" : "es");
        jpopupmenu_additem(menu.get(), int(i + 1), text, nullptr, 0, 0, nullptr);
    }
    const t_pt at{double(x ? juce::roundToInt(*x) : 0), double(y ? juce::roundToInt(*y) : 0)};
    t_object *self = &v->ob;
    const int chosen = jpopupmenu_popup(menu.get(), at, 0);
    // The menu ran the message loop: the view may have gone meanwhile.
    t_patcherview *view = asView(self);
    // The choice is checked against the current count, as a search may have replaced the results
    // while the menu was open. Id 3 then reads the name at atom 4.
    if (!view || chosen < 1 || uint32_t(chosen) > view->findsubcount) return nullptr;
    goToSubpatcher(view, subpatcherName(view->findsubresults + 2 * (chosen - 1)));
    return nullptr;
}

void *finddoneclickedMethod(t_patcherview *v) {
    v->findbarshown = 0;
    if (v->locked) v->findbarshownlocked = 0;
    if (PatcherFrameComponent *frame = rootFrameOf(v)) frame->showFindBar(false, false);
    return nullptr;
}

t_atom_long findEnableselectallMethod(t_patcherview *) { return 1; }

t_atom_long findActiveMethod(t_patcherview *v) { return v->locked ? v->findbarshownlocked : v->findbarshown; }

// The caller gets a fresh block, one byte longer than the text for its terminator, and must free
// it. Without a frame the output is left untouched.
void *getfindtextMethod(t_patcherview *v, char **out) {
    PatcherFrameComponent *frame = rootFrameOf(v);
    if (!frame || !out) return nullptr;
    const std::string text = frame->findComponent().getText().toStdString();
    *out = sysmem_newptr(long(text.size() + 1));
    if (*out) std::memcpy(*out, text.c_str(), text.size() + 1);
    return nullptr;
}

void *setfindtextMethod(t_patcherview *v, const char *text) {
    if (PatcherFrameComponent *frame = rootFrameOf(v)) frame->findComponent().setText(text ? text : "");
    return nullptr;
}

void *getfindflagsMethod(t_patcherview *v, t_atom_long *out) {
    PatcherFrameComponent *frame = rootFrameOf(v);
    if (out) *out = frame ? frame->findComponent().flags() : 0;
    return nullptr;
}

void *setfindflagsMethod(t_patcherview *v, t_atom_long flags) {
    if (PatcherFrameComponent *frame = rootFrameOf(v)) frame->findComponent().setFlags(flags);
    return nullptr;
}

// The label number is a template argument, so each label has its own function with the same
// signature for the message table.
template <int Label> void *setfindresulttextMethod(t_patcherview *v, const char *text) {
    if (PatcherFrameComponent *frame = rootFrameOf(v)) frame->findComponent().setResultText(Label, text ? text : "");
    return nullptr;
}

void *setfindenablementMethod(t_patcherview *v, t_atom_long on) {
    if (PatcherFrameComponent *frame = rootFrameOf(v)) frame->findComponent().setSteppingEnabled(on != 0);
    return nullptr;
}

// The Find command: the find bar opens with the text it had, focused; the
// search runs again. A locked view needs its find master.
t_max_err findCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_patcherview *root = rootViewOf(v);
    openFindBar(v);
    // openFindBar reports no result, so the flag for the current lock state tells whether to focus
    // the text and search.
    if (v->locked ? v->findbarshownlocked : v->findbarshown) {
        if (PatcherFrameComponent *frame = rootFrameOf(root)) frame->findComponent().focusText();
        queueFind(v);
    }
    return KERNEL_ERR_NONE;
}

t_atom_long enableFind(t_patcherview *v, t_symbol *) { return rootFrameOf(v) && (!v->locked || v->findmaster) ? 1 : 0; }

} // namespace

void addFindMessages(t_class *c) {
    class_addcommand(c, M(findCommand), M(enableFind), viewCommandDispatcher(), "find");
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {M(updatefindMethod), "updatefind"},
        {M(updatefindMethod), "findtextchanged"},
        {M(executefindMethod), "executefind"},
        {M(findnextclickedMethod), "findnextclicked"},
        {M(findprevclickedMethod), "findprevclicked"},
        {M(findselectallclickedMethod), "findselectallclicked"},
        {M(findreturnkeypressedMethod), "findreturnkeypressed"},
        {M(findresults1clickedMethod), "findresults1clicked"},
        {M(findresults2clickedMethod), "findresults2clicked"},
        {M(finddoneclickedMethod), "finddoneclicked"},
        {M(findEnableselectallMethod), "find_enableselectall"},
        {M(findActiveMethod), "find_active"},
        {M(getfindtextMethod), "getfindtext"},
        {M(setfindtextMethod), "setfindtext"},
        {M(getfindflagsMethod), "getfindflags"},
        {M(setfindflagsMethod), "setfindflags"},
        {M(setfindresulttextMethod<1>), "setfindresult1text"},
        {M(setfindresulttextMethod<2>), "setfindresult2text"},
        {M(setfindenablementMethod), "setfindenablement"},
    };
    // The handlers take raw C arguments such as char ** and double *, hence ATOMTYPE_CANT in place
    // of a list of atom types.
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
