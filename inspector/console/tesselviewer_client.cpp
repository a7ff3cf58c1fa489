// What the console's data view asks of its client "tesselviewer": the texts
// of the object and message cells, their clues and tooltips, the row's
// object, the double click that reveals a row's object, and the painting
// of a message cell: the row's kind colours, then the object's name in bold
// with a bullet, then the text. Hovering the name part lights it up, a hint
// that a double click shows the object. Files dropped on the list open.
// Main thread only.
#include <cstdio>
#include <cstring>
#include <vector>

#include "inspector/console/postwindow.h"
#include "inspector/console/tesselviewer.h"
#include "patcher/drag_record.h"
#include "tessel/app/translation.h"
#include "tessel/dataview/clue.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcherview/patcherview.h"

namespace tessel::inspector {

namespace {

// Answers the data view's client messages with free functions that are bound by name to the
// viewer's class at the end. A row arrives as an opaque reference, which is cast back to the
// posted row that the viewer owns. Painting and hovering depend on each other: painting a message
// cell records in the row where its name ends, the pointer handlers compare against that edge, and
// a change of hovered row asks for a redraw that picks the hover colour. Measuring and drawing
// share one font cache, checked against the console settings at each use. A drop first registers
// an action, whose message later passes the names to the current console.
constexpr double kOddRowDarkening = 0.12;
// Between the name and the text: two blanks, a bullet, two blanks.
constexpr const char *kNameSeparator = "  \xE2\x80\xA2  ";
// The name part is hovered between these x positions.
constexpr double kHoverLeft = 2;
// A tooltip shows the whole text once it is this much wider than the cell.
constexpr double kTooltipSlack = 4;
// The clue messages pass bare pointers without sizes, so the caller's title must hold at least 256
// bytes and its text 2048.
constexpr int32_t kClueTitleSize = 256;
constexpr int32_t kClueTextSize = 2048;


t_postrow *rowOf(t_rowref row) { return static_cast<t_postrow *>(row); }

// Cuts the text to size - 1 bytes and always ends it with a zero; null text gives an empty string.
// Going through "%s" keeps percent signs in posted text literal.
void copyOut(char *out, int32_t size, const char *text) {
    if (!out || size <= 0) return;
    std::snprintf(out, size_t(size), "%s", text ? text : "");
}

// The console's font, plain and bold, made again only when the settings
// change: every painted cell measures and draws with it.
struct FontCache {
    // The settings the fonts were made from. Symbols are unique per spelling, so comparing the
    // pointer is enough to notice a new font name.
    t_symbol *name = nullptr;
    double size = 0;
    t_jfont *plain = nullptr, *bold = nullptr;
    t_jgraphics_font_extents plainExtents{}, boldExtents{};
};

// The settings are compared on each call, so no change message is needed. The returned reference
// stays valid, but a later call may destroy the fonts in it, so don't keep a font pointer across
// calls.
FontCache &fontCache() {
    static auto *cache = new FontCache; // kept for the run, with its fonts
    const ConsoleSettings &s = consoleSettings();
    FontCache &c = *cache;
    if (c.name != s.fontname || c.size != s.fontsize) {
        if (c.plain) jfont_destroy(c.plain);
        if (c.bold) jfont_destroy(c.bold);
        const char *name = s.fontname ? s.fontname->s_name : "";
        c.plain = jfont_create(name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, s.fontsize);
        c.bold = jfont_create(name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, s.fontsize);
        // Extents are refreshed only for a font that was made, so test the font for null before
        // relying on them.
        if (c.plain) jfont_extents(c.plain, &c.plainExtents);
        if (c.bold) jfont_extents(c.bold, &c.boldExtents);
        c.name = s.fontname;
        c.size = s.fontsize;
    }
    return c;
}

double textWidth(const char *text, bool bold) {
    t_jfont *font = bold ? fontCache().bold : fontCache().plain;
    double w = 0, h = 0;
    if (font) jfont_text_measure(font, text, &w, &h);
    return w;
}

// ---- cell contents ----

void *getcelltext(t_tesselviewer *, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    t_postrow *r = rowOf(row);
    if (!r || !text) return nullptr;
    // The answer travels in the caller's buffer, not in the return value; for other columns the
    // buffer is left as it was.
    if (column == gensym("object")) copyOut(text, int32_t(size), r->name ? r->name->s_name : "");
    else if (column == gensym("message")) copyOut(text, int32_t(size), r->text);
    return nullptr;
}

// On entry the count is the room in value, on return the number of atoms written: 1 for the order
// column, 0 for other columns or a null row.
void *getcellvalue(t_tesselviewer *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *value) {
    t_postrow *r = rowOf(row);
    if (!count) return nullptr;
    if (r && column == gensym("order") && value && *count > 0) {
        atom_setlong(value, r->order);
        *count = 1;
    } else {
        *count = 0;
    }
    return nullptr;
}

void *getcelltooltip(t_tesselviewer *, t_symbol *column, t_rowref row, t_rect *cell, char *text, t_atom_long size) {
    t_postrow *r = rowOf(row);
    if (!r || !text || size <= 0 || column != gensym("message") || !r->text) return nullptr;
    // Cleared first, so a text that fits its cell gives an empty tooltip.
    text[0] = 0;
    const double cellWidth = cell ? cell->width : 0;
    // In a cell 300 wide the limit is 296: a text 297 wide gets a tooltip, one of 296 does not.
    // Without a cell rectangle the width counts as 0 and the text is copied whatever its length.
    if (textWidth(r->text, false) > cellWidth - kTooltipSlack) copyOut(text, int32_t(size), r->text);
    return nullptr;
}

// Bound to messages that need an answer but no action.
void *nothing(t_tesselviewer *) { return nullptr; }

void *getrowobject(t_tesselviewer *, t_rowref row) { return row; }

void *doubleclick(t_tesselviewer *, t_symbol *, t_rowref row) {
    postrow_reveal(rowOf(row));
    return nullptr;
}

// ---- clues ----

void *cellclue(t_tesselviewer *, t_symbol *column, t_rowref row, char *title, char *text, char *reference,
               char *style) {
    t_postrow *r = rowOf(row);
    if (!r || !title || !text) return nullptr;
    // Both outputs are optional and are reset before the column is looked at, so only the stored
    // clue below raises the reference flag.
    if (reference) *reference = 0;
    if (style) *style = 0;
    if (column == gensym("object")) {
        copyOut(title, kClueTitleSize, str_tr("Name of Object Posting Message"));
        // The name appears here only while the posting object still lives, whereas the cell itself
        // goes on showing the name kept in the row.
        copyOut(text, kClueTextSize, postrow_haslivingobject(r) && r->name ? r->name->s_name : "");
    } else if (column == gensym("message")) {
        copyOut(title, kClueTitleSize, str_tr("Message"));
        copyOut(text, kClueTextSize, r->text);
    } else if (column == gensym("order")) {
        // A stored clue: the data view looks it up by class and id.
        copyOut(title, kClueTitleSize, "tesselwindow");
        copyOut(text, kClueTextSize, "ordercell");
        if (reference) *reference = 1;
    }
    return nullptr;
}

// Every column header uses a stored clue, with the column's own name as the id.
void *columnclue(t_tesselviewer *, t_symbol *column, char *title, char *text, char *reference) {
    if (!column || !title || !text) return nullptr;
    copyOut(title, kClueTitleSize, "tesselwindow");
    copyOut(text, kClueTextSize, column->s_name);
    if (reference) *reference = 1;
    return nullptr;
}

// ---- painting ----

struct RowColours {
    t_jrgba background, text, name;
};

// Selection wins over the error background, which wins over the striping.
RowColours rowColours(const t_tesselviewer *v, const t_postrow *r, bool selected, bool odd) {
    const ViewerColours &c = v->colours;
    RowColours out{};
    const bool error = r->kind == 1;
    if (selected) out.background = c.selection;
    else if (error) out.background = c.errorbackground;
    else out.background = odd ? c.rowcolor2 : c.rowcolor1;
    // Plain rows already get their stripes from two colours. Selected and error rows have one
    // colour each, so their odd rows are darkened to keep the stripes visible.
    if (odd && (selected || error)) jgraphics_jrgba_darker(&out.background, &out.background, kOddRowDarkening);
    switch (r->kind) {
    case 1: out.text = selected ? c.errortext : c.posttext; break;
    case 2: out.text = c.warningtext; break;
    case 3: out.text = c.bugtext; break;
    default: out.text = c.posttext; break;
    }
    // Only kind 0 gives the name its own colour; in the other kinds, unlisted ones included, it
    // matches the text.
    out.name = r->kind == 0 ? c.postobject : out.text;
    return out;
}

// Draws the text with its baseline set to centre it vertically; returns
// its width.
double drawText(t_jgraphics *g, const char *text, bool bold, double x, double height, const t_jrgba &colour) {
    FontCache &c = fontCache();
    t_jfont *font = bold ? c.bold : c.plain;
    if (!font) return 0;
    const t_jgraphics_font_extents &e = bold ? c.boldExtents : c.plainExtents;
    jgraphics_select_jfont(g, font);
    double w = 0, h = 0;
    jfont_text_measure(font, text, &w, &h);
    jgraphics_set_source_jrgba(g, &colour);
    // With a height of 20, a font height of 14 and an ascent of 11, the baseline lies at (20 - 14)
    // / 2 + 11 = 14.
    jgraphics_move_to(g, x, (height - e.height) / 2 + e.ascent);
    jgraphics_show_text(g, text);
    return w;
}

void *messagePaint(t_tesselviewer *v, t_object *view, t_symbol *, t_rowref row, double width, double height,
                   t_atom_long selected, t_atom_long position) {
    t_postrow *r = rowOf(row);
    t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
    if (!r || !g) return nullptr;
    const RowColours c = rowColours(v, r, selected != 0, (position & 1) != 0);
    jgraphics_set_source_jrgba(g, &c.background);
    jgraphics_rectangle_fill_fast(g, 0, 0, width, height);
    // The left margin is half the row height.
    double x = height / 2;
    if (r->name && r->name->s_name[0]) {
        // The separator takes 7 bytes, so names of up to 264 bytes fit with it in these 272;
        // longer ones are cut at the end.
        char name[kClueTitleSize + 16];
        std::snprintf(name, sizeof name, "%s%s", r->name->s_name, kNameSeparator);
        const t_jrgba &nameColour = r == v->hovered ? v->colours.hovername : c.name;
        const double w = drawText(g, name, true, x, height, nameColour);
        // This is the right edge measured from the cell's left, not a width, and it includes the
        // separator. With a height of 16 and a drawn name 60 wide, it is 8 + 60 = 68, which is
        // also where the text starts.
        r->namewidth = int32_t(x + w);
        x += w;
    }
    drawText(g, r->text ? r->text : "", false, x, height, c.text);
    return nullptr;
}

// ---- hover ----

void setHovered(t_tesselviewer *v, t_postrow *now) {
    // Pointer moves arrive here too, so staying on the same name costs no redraw.
    if (now == v->hovered) return;
    t_postrow *before = v->hovered;
    // Set before the redraws, so that both rows are painted from the new state.
    v->hovered = now;
    if (before) jdataview_redrawrow(v->dv, before);
    if (now) jdataview_redrawrow(v->dv, now);
}

void *cellenter(t_tesselviewer *v, t_symbol *, t_rowref row, double *where) {
    t_postrow *r = rowOf(row);
    const double x = where ? where[0] : 0;
    // With a name edge of 68, x must lie strictly between 2 and 68. Anywhere else, or without a
    // position, the hover is cleared.
    setHovered(v, r && x > kHoverLeft && x < r->namewidth ? r : nullptr);
    return nullptr;
}

void *cellexit(t_tesselviewer *v, t_symbol *, t_rowref row, double *) {
    // Leaving a row that is no longer the hovered one changes nothing, so an exit that comes after
    // another row was entered can't clear the new hover.
    if (rowOf(row) != v->hovered) return nullptr;
    v->hovered = nullptr;
    jdataview_redrawcolumn(v->dv, gensym("message"));
    return nullptr;
}

// ---- drops ----

void *dragreceiver(t_tesselviewer *v) { return v; }

// Files dragged onto the list are opened.
void *acceptsdrag(t_tesselviewer *v, patcher::DragRecord *drag, t_object *) {
    if (!drag) return nullptr;
    // The action's message must be spelled as it is registered below, since that name is what
    // leads to dragOpen.
    patcher::dragAddAction(drag, patcher::DropAction{&v->ob, gensym("drag_open"), str_tr("Open"), nullptr});
    // A non-null answer accepts the drag, whatever its items are.
    return reinterpret_cast<void *>(intptr_t(1));
}

void *dragdrop(t_tesselviewer *v, patcher::DragRecord *drag, t_object *view, void *, double x, double y) {
    return patcher::dragProcessDrop(drag, &v->ob, view, x, y);
}

// Every dragged name goes to the console, which opens those that are files.
void *dragOpen(t_tesselviewer *, patcher::DragRecord *drag, void *, t_object *, void *) {
    t_postwindow *x = postwindow_current();
    if (!drag || !x) return nullptr;
    std::vector<t_atom> names;
    for (size_t i = 0; i < drag->items.size(); ++i) {
        t_atom a;
        atom_setsym(&a, patcher::dragItemName(drag, i));
        names.push_back(a);
    }
    // The names go in one message, in item order; an empty drag sends none.
    if (!names.empty()) typedmess(&x->ob, gensym("dropfiles"), int16_t(names.size()), names.data());
    return nullptr;
}

// The cast drops the signature, so the compiler can't check it: each function's parameters must
// match what the data view sends.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

void tesselviewer_addclientmethods(t_class *c) {
    class_addmethod(c, fn(getcelltext), "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcellvalue), "getcellvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcelltooltip), "getcelltooltip", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(nothing), "getcellmenu", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(nothing), "selected", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getrowobject), "getrowobject", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(doubleclick), "doubleclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(cellclue), "cellclue", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(columnclue), "columnclue", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(messagePaint), "message_paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(cellenter), "message_cellenter", ATOMTYPE_CANT, 0);
    // Entering and moving share one handler, so the hover also changes when the pointer crosses
    // the name's edge within a cell.
    class_addmethod(c, fn(cellenter), "message_cellmoved", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(cellexit), "message_cellexit", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(dragreceiver), "dragreceiver", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(acceptsdrag), "acceptsdrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(dragdrop), "dragdrop", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(dragOpen), "drag_open", ATOMTYPE_CANT, 0);
}

} // namespace tessel::inspector
