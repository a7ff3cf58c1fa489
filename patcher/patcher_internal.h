// What the files of the patcher layer share: the class, the process-wide
// tables that name patchers, and small walks over a patcher's lists.
#pragma once

#include <string>
#include <vector>

#include "files/fourcc.h"
#include "patcher/patcher_record.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

namespace tessel::patcher {

namespace detail {
extern t_class *thePatcherClass;
}
// The class "jpatcher" (null before set-up) and its registration. Asked at
// every check that an object is a patcher, so it is read in place.
inline t_class *patcherClass() { return detail::thePatcherClass; }
void patcherClassInit();

// The element snapshot of a kernel list, in list order.
std::vector<t_object *> listElements(t_linklist *list);
inline std::vector<t_object *> boxesOf(t_jpatcher *p) { return listElements(p->boxes); }
inline std::vector<t_object *> linesOf(t_jpatcher *p) { return listElements(p->lines); }
inline std::vector<t_object *> viewsOf(t_jpatcher *p) { return listElements(p->views); }

// Boxes at least this far (squared) from a point are never its nearest.
constexpr double kNearestBoxBound = 1e10;
// The squared distance from (x, y) to a rectangle: 0 inside or on its edge,
// else the sum of the squared distances outside it on each axis.
inline double squaredDistanceToRect(const t_rect &r, double x, double y) {
    double dx = x < r.x ? r.x - x : x > r.x + r.width ? x - (r.x + r.width) : 0;
    double dy = y < r.y ? r.y - y : y > r.y + r.height ? y - (r.y + r.height) : 0;
    return dx * dx + dy * dy;
}

// The process-wide tables (made by the class registration).
void patcherTablesInit();
// Makes the patcher's next "pat-%ld" id and enters it in the patcher name
// table (the id it replaces leaves the table).
void assignPatcherId(t_jpatcher *p);
void forgetPatcherId(t_jpatcher *p);
t_jpatcher *patcherById(t_symbol *id);
// Keeps the global patcher name table in step with the attribute: the old
// name leaves the table, the new one (made unique) enters it.
void setGlobalPatcherName(t_jpatcher *p, t_symbol *name);
// The next number for "Untitled%d"; the workspace raises it past the names
// it restores.
int32_t takeUntitledNumber();
void raiseUntitledNumber(int32_t past);
// The placeholder colour shared by every patcher.
t_jrgba &bogusColor();
// The number of live patchers.
int32_t livePatcherCount();
void countPatcher(int32_t delta);

// The class's declared default of a colour attribute ("defaultname" or
// "default"): the value a patcher starts with and that its writer leaves
// out. False when it declares none.
bool classDefaultColor(t_symbol *attr, t_jrgba *out);

// The text a box shows: its text field's, else the text it was made from.
std::string boxDisplayText(t_object *box);

// Whether a view is a window of its own: asked "rootpatcherview", it names
// itself through the pointer it is given. A view that does not answer has
// no root other than itself.
bool isOwnRootView(t_object *view);

// The patcher that holds a box (its "#P"), or null.
t_jpatcher *patcherOfBox(t_object *box);
// The patcher's own parent: through its box, its associated owner, then
// the patcher that was current when it was made.
t_jpatcher *parentOf(t_jpatcher *p);

// Operations other Parts name as messages, reached directly.
// Puts a box into the patcher's id index under the id, in place of any
// other box there.
void idIndexAdd(t_jpatcher *p, t_symbol *id, t_object *box);
// Asks the cache for where the id stands in the index, ahead of a lookup.
void idIndexPrefetch(t_jpatcher *p, t_symbol *id);
// Takes the id out of the index when it stands for that box: the box goes
// or gives the id up.
void idIndexRemove(t_jpatcher *p, t_symbol *id, t_object *box);
// Gives the index room for that many boxes more at once: a file's read
// knows how many boxes it brings.
void idIndexReserve(t_jpatcher *p, t_atom_long boxes);

void patcherShow(t_jpatcher *p);
// A view of the patcher was shown (+1) or hidden (-1): the count decides
// whether the patcher's boxes schedule redraws. Any thread.
void changeVisibleViewCount(t_jpatcher *p, int32_t delta);
int32_t visibleViewCount(const t_jpatcher *p);
// The registered types of patcher files, whose suffixes a patcher's name
// leaves out.
inline constexpr t_fourcc kPatcherFileTypes[] = {
    tessel::files::fourcc("JSON"), tessel::files::fourcc("tsxb"), tessel::files::fourcc("TEXT"),
    tessel::files::fourcc("KytX"), tessel::files::fourcc("tPrj"), tessel::files::fourcc("tZip"),
    tessel::files::fourcc("tLsn"), tessel::files::fourcc("tPak")};
// Points the patcher at a file: its name (without the suffix), folder and
// file name, a file watcher when it lives in a folder; the views hear
// "filepath" and "title".
void patcherSetFilename(t_jpatcher *p, t_symbol *name, t_pathid vol, t_atom_long format);
void patcherSetCollective(t_jpatcher *p, t_object *collective);
void patcherPop(t_jpatcher *p, t_atom_long show);

// Starts capturing the boxes made in the patcher (see jpatcher_newboxes_get).
void beginNewBoxes(t_jpatcher *p);
// The name a snippet patcher gives its snippet dictionary: its name (at most
// 512 characters) without the suffix of a patcher or snippet file.
t_symbol *snippetNameOf(t_jpatcher *p);
// "getsnippetinfo": brings the snippet dictionary up to date before a write.
void *getsnippetinfoMethod(t_jpatcher *p, t_dictionary *snippet);
// Frees a box that was just deleted (its name cleared, its patcher told
// "free"). While a send runs on this thread an object up the stack may be
// the box's own, still inside its method: the free then waits for the
// main queue's next pass, when every send has returned.
void freeDeletedBox(t_object *box);
// Colours a cord from the older 16-entry colour table.
void setLegacyCordColor(t_object *cord, t_atom_long entry);

// The older text form's fonts: the name of a font number, and the ratio of a
// font's height to its character height, by which old font sizes are
// converted.
t_symbol *legacyFontName(int16_t number);
double legacyFontHeightRatio(t_symbol *fontname, double size);

// Where the patcher's "notify" hands what the object defaults service
// owns: an object default changed (the record names class, attribute, key,
// old and new value; the service applies it to the patcher and its boxes
// unless the patcher's own defaults object wins). Unset, it does nothing.
struct NotifyHooks {
    void (*defaultValueChanged)(t_object *patcher, t_object *sender, void *record) = nullptr;
};
NotifyHooks &notifyHooks();

// The "dontshowsubpatcher" flag, the "inhibit_subpatcher_vis" binding and
// an embedded patcher box's load in progress (a patcher it loads that was
// saved open gets no window of its own).
bool subpatcherShowingInhibited();
void setDontShowSubpatcher(bool on);
void bpatcherLoadBegin();
void bpatcherLoadEnd();

} // namespace tessel::patcher
