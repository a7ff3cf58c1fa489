// The data view's client messages, each with its arguments in order and its
// default when the client does not answer. Every message goes through the
// object model's method call, so a client answers with methods of plain
// arguments; a message that is sent only "when answered" is looked up on
// the client's class first.
#include "dataview/model/client_protocol.h"

#include <cstring>

#include "dataview/model/dataview_record.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Turns the data view's questions and notices into object_method() calls on its client. A cell
// message first passes sendable(), and where the client's silence needs its own default the
// selector is also looked up through clientAnswers(). Answers come back through out-pointers or
// the returned pointer, and counts and texts are clamped or terminated before the caller sees
// them. Messages named by a column field, such as valuemsg, go out only when that field is set. A
// committed edit runs sendBeginChange(), sendValue() and sendEndChange() in that order, with
// changeinprogress set in between.
constexpr int32_t kClueTitleSize = 256;
constexpr int32_t kClueTextSize = 2048;
constexpr int32_t kDescriptionSize = 2048;

// Casts through intptr_t so that an integer can travel as a pointer-sized argument of the untyped
// method call.
void *word(int64_t v) { return reinterpret_cast<void *>(intptr_t(v)); }

t_symbol *sym(const char *name) { return gensym(name); }

t_object *clientOf(t_jdataview *dv) { return dv ? dv->client : nullptr; }

// Once this is true, dv and dv->client are non-null and the column has a non-empty name, so the
// callers use them without further tests.
bool sendable(t_jdataview *dv, t_symbol *column, t_rowref row) {
    return dv && cellAddressed(dv->client, column, row);
}

} // namespace

method clientMethod(t_object *client, t_symbol *selector, bool report) {
    if (!client || !selector) return nullptr;
    // This test comes before the lookup so that object_getmethod() is not handed a client that is
    // no longer live.
    if (!object::isLiveObject(client)) {
        if (report) zgetfn(client, selector); // says the object is corrupt
        return nullptr;
    }
    method m = object_getmethod(client, selector);
    // The two stub functions count as no method, so callers keep their own default: cellEditable()
    // stays true instead of taking a stub's null as "read-only".
    if (!m || m == reinterpret_cast<method>(method_false) || m == reinterpret_cast<method>(nullfn)) return nullptr;
    return m;
}

bool clientAnswers(t_object *client, t_symbol *selector) { return clientMethod(client, selector) != nullptr; }

// ---- cell contents ----

void cellText(t_jdataview *dv, t_symbol *column, t_rowref row, char *text, int32_t size) {
    if (!text || size <= 0) return;
    text[0] = 0;
    if (!sendable(dv, column, row)) return;
    object_method(dv->client, sym("getcelltext"), column, row, text, word(size));
    // The last byte is zeroed whatever the client wrote, so with size 512 at most 511 bytes of
    // text remain.
    text[size - 1] = 0;
}

int64_t cellTextLength(t_jdataview *dv, t_symbol *column, t_rowref row) {
    if (!sendable(dv, column, row) || !clientAnswers(dv->client, sym("getcelltextlength"))) return -1;
    t_atom_long length = 0;
    object_method(dv->client, sym("getcelltextlength"), column, row, &length);
    // A negative length becomes 0, because -1 is kept for a client that does not answer.
    return length < 0 ? 0 : int64_t(length);
}

int64_t cellValue(t_jdataview *dv, t_symbol *column, t_rowref row, int64_t capacity, t_atom *value) {
    // A client that does not answer writes no atom.
    if (!value || capacity <= 0 || !sendable(dv, column, row) || !clientAnswers(dv->client, sym("getcellvalue")))
        return 0;
    // count carries the capacity in and the number of atoms out. With a capacity of 16, a returned
    // 20 is cut to 16 and a returned -1 becomes 0.
    t_atom_long count = t_atom_long(capacity);
    object_method(dv->client, sym("getcellvalue"), column, row, &count, value);
    if (count < 0) return 0;
    return count > capacity ? capacity : int64_t(count);
}

int64_t cellUnitSymbols(t_jdataview *dv, t_symbol *column, t_rowref row, t_atom **units) {
    if (units) *units = nullptr;
    if (!units || !sendable(dv, column, row)) return 0;
    t_atom_long count = 0;
    object_method(dv->client, sym("getcellunitsyms"), column, row, &count, units);
    // A block that arrives without a positive count is freed here, since a caller told 0 has no
    // reason to free anything. After a return of 0, *units is null.
    if (count <= 0 || !*units) {
        if (*units) sysmem_freeptr(*units);
        *units = nullptr;
        return 0;
    }
    return int64_t(count);
}

CellMenu cellMenu(t_jdataview *dv, t_symbol *column, t_rowref row, t_atom *items) {
    CellMenu menu;
    if (!items || !sendable(dv, column, row)) return menu;
    t_atom_long count = kMenuValueAtoms, current = -1;
    char *enabled = nullptr;
    if (!clientAnswers(dv->client, sym("getcellmenu"))) return menu;
    object_method(dv->client, sym("getcellmenu"), column, row, &count, items, &enabled, &current);
    // The count is held to the room in items: 600 becomes 512 and -3 becomes 0. The enabled block
    // is passed on even when the count is 0, so the caller frees it by its pointer, not by the
    // count.
    menu.count = count < 0 ? 0 : count > kMenuValueAtoms ? kMenuValueAtoms : int64_t(count);
    menu.enabled = enabled;
    menu.current = current;
    return menu;
}

bool cellEditable(t_jdataview *dv, t_symbol *column, t_rowref row) {
    // A cell is editable unless the client really answers with null; a cell that cannot be
    // addressed also counts as editable.
    if (!sendable(dv, column, row) || !clientAnswers(dv->client, sym("getcelleditable"))) return true;
    return object_method(dv->client, sym("getcelleditable"), column, row) != nullptr;
}

void cellDescription(t_jdataview *dv, t_symbol *column, t_rowref row, char *text) {
    if (!text) return;
    text[0] = 0;
    if (!sendable(dv, column, row)) return;
    object_method(dv->client, sym("getcelldescription"), column, row, text);
    // No size is passed in, so the caller's buffer must hold at least kDescriptionSize bytes: this
    // writes text[2047].
    text[kDescriptionSize - 1] = 0;
}

int64_t cellIndentLevel(t_jdataview *dv, t_jcolumn *column, t_rowref row) {
    if (!column || column->indentspacing == 0 || !sendable(dv, column->name, row)) return 0;
    // The level travels in the pointer-sized return value, so a null result reads as level 0.
    return int64_t(intptr_t(object_method(dv->client, sym("getcellindentlevel"), column->name, row)));
}

int64_t cellFileTypes(t_jdataview *dv, t_symbol *column, t_rowref row, uint32_t **types, char *mustfree) {
    // Both outputs are cleared before any early return, so the caller can test *mustfree whatever
    // the count. A client may set it along with a count of 0.
    if (types) *types = nullptr;
    if (mustfree) *mustfree = 0;
    if (!types || !mustfree || !sendable(dv, column, row)) return 0;
    t_atom_long count = 0;
    object_method(dv->client, sym("getcellfiletypes"), column, row, &count, types, mustfree);
    return count < 0 ? 0 : int64_t(count);
}

t_symbol *cellFilterValue(t_jdataview *dv, t_symbol *column, t_rowref row) {
    // Null covers an unaddressed cell, a client that does not answer and a client that answers
    // null; the caller cannot tell them apart.
    if (!sendable(dv, column, row) || !clientAnswers(dv->client, sym("getcellfilterval"))) return nullptr;
    return static_cast<t_symbol *>(object_method(dv->client, sym("getcellfilterval"), column, row));
}

void cellTooltip(t_jdataview *dv, t_symbol *column, t_rowref row, t_rect *cell, char *text, int32_t size) {
    if (!text || size <= 0) return;
    text[0] = 0;
    if (!sendable(dv, column, row)) return;
    object_method(dv->client, sym("getcelltooltip"), column, row, cell, text, word(size));
    text[size - 1] = 0;
}

bool cellColour(t_jdataview *dv, t_symbol *column, t_rowref row, bool odd, t_jrgba *colour) {
    if (!colour || !sendable(dv, column, row) || !clientAnswers(dv->client, sym("getcellcolor"))) return false;
    object_method(dv->client, sym("getcellcolor"), column, row, word(odd ? 1 : 0), colour);
    // True means that the client was asked, even if it left the colour untouched.
    return true;
}

t_jrgba rowColour(t_jdataview *dv, t_rowref row, bool odd) {
    if (!dv) return {};
    t_jrgba c = odd ? dv->rowcolor2 : dv->rowcolor1;
    // There is no column here, so sendable() does not fit and client and row are tested directly.
    // The client receives c already holding the default, which stays if it writes nothing.
    if (dv->client && row && clientAnswers(dv->client, sym("getrowcolor")))
        object_method(dv->client, sym("getrowcolor"), row, word(odd ? 1 : 0), &c);
    return c;
}

t_object *rowObject(t_jdataview *dv, t_rowref row) {
    if (!dv || !dv->client || !row) return nullptr;
    return static_cast<t_object *>(object_method(dv->client, sym("getrowobject"), row));
}

// ---- the column's own messages ----

t_jrgba cellTextColour(t_jdataview *dv, t_jcolumn *column, t_rowref row) {
    t_jrgba c = defaultCellTextColour();
    if (column && column->textcolormsg && sendable(dv, column->name, row) &&
        clientAnswers(dv->client, column->textcolormsg))
        object_method(dv->client, column->textcolormsg, column->name, row, &c);
    return c;
}

int32_t cellTextStyle(t_jdataview *dv, t_jcolumn *column, t_rowref row) {
    // The message has two outputs. Only the style is returned; justification just gives the client
    // a place to write the second.
    int32_t style = 0, justification = 0;
    if (column && column->textstylemsg && sendable(dv, column->name, row) &&
        clientAnswers(dv->client, column->textstylemsg))
        object_method(dv->client, column->textstylemsg, column->name, row, &style, &justification);
    return style;
}

RowComponent cellRowComponent(t_jdataview *dv, t_jcolumn *column, t_rowref row) {
    RowComponent rc;
    rc.option = gensym("");
    if (!column) return rc;
    // The checkbox fallback comes before the address test, so it works without a client or a row.
    // With a message set but no addressable cell, the kind stays 0.
    if (!column->rowcomponentmsg) {
        rc.kind = column->checkbox;
        return rc;
    }
    if (!sendable(dv, column->name, row)) return rc;
    t_atom_long kind = 0, flags = 0;
    t_symbol *option = rc.option;
    object_method(dv->client, column->rowcomponentmsg, column->name, row, &kind, &flags, &option);
    rc.kind = kind;
    rc.flags = flags;
    // A client may set the option to null; it is turned back into the empty symbol so that callers
    // can read its name without a test.
    rc.option = option ? option : gensym("");
    return rc;
}

void sendBeginChange(t_jdataview *dv, t_jcolumn *column, t_rowref row) {
    if (!column || !sendable(dv, column->name, row)) return;
    // Set before the message goes out, so a client handler that looks at the data view already
    // finds the change in progress. It is set even when the column has no begin message.
    dv->changeinprogress = 1;
    if (column->beginchangemsg) object_method(dv->client, column->beginchangemsg, column->name, row);
}

void sendValue(t_jdataview *dv, t_jcolumn *column, t_rowref row, int64_t count, t_atom *atoms) {
    if (!column || !column->valuemsg || !sendable(dv, column->name, row)) return;
    object_method(dv->client, column->valuemsg, column->name, row, word(count), atoms);
}

void sendEndChange(t_jdataview *dv, t_jcolumn *column, t_rowref row, bool suppressed) {
    // When suppressed, the flag is left as it was too, not only the message held back.
    if (suppressed || !column || !sendable(dv, column->name, row)) return;
    // Cleared before the message, so the client's end handler sees the change as finished.
    dv->changeinprogress = 0;
    if (column->endchangemsg) object_method(dv->client, column->endchangemsg, column->name, row);
}

ColumnMenu columnCellMenu(t_jdataview *dv, t_jcolumn *column, t_rowref row) {
    ColumnMenu menu;
    if (!column || !column->cellmenumsg || !sendable(dv, column->name, row)) return menu;
    t_atom_long count = 0;
    object_method(dv->client, column->cellmenumsg, column->name, row, &count, &menu.items, &menu.enabled);
    // A count without items becomes 0, so a loop up to count never indexes a null array. The two
    // pointers are handed over in any case and remain the caller's to free.
    menu.count = count < 0 || !menu.items ? 0 : int64_t(count);
    return menu;
}

void sendMenuChoice(t_jdataview *dv, t_jcolumn *column, t_rowref row, int64_t item) {
    if (!column || !column->menuchoicemsg || !sendable(dv, column->name, row)) return;
    object_method(dv->client, column->menuchoicemsg, column->name, row, word(item));
}

// ---- events ----

void sendSelected(t_jdataview *dv, t_symbol *column, t_rowref row) {
    if (!sendable(dv, column, row)) return;
    // The lookup is made with report set, so a client that is no longer live is posted as corrupt
    // instead of being passed over quietly as in sendDoubleClick().
    if (clientMethod(dv->client, sym("selected"), true)) object_method(dv->client, sym("selected"), column, row);
}

void sendSelectedRow(t_jdataview *dv, t_rowref row) {
    t_object *client = clientOf(dv);
    if (!client || !row) return;
    if (clientMethod(client, sym("selectedrow"), true)) object_method(client, sym("selectedrow"), row);
}

void sendDoubleClick(t_jdataview *dv, t_symbol *column, t_rowref row) {
    if (sendable(dv, column, row) && clientAnswers(dv->client, sym("doubleclick")))
        object_method(dv->client, sym("doubleclick"), column, row);
}

void sendContextualClick(t_jdataview *dv, t_symbol *column, t_rowref row) {
    if (sendable(dv, column, row) && clientAnswers(dv->client, sym("contextualclick")))
        object_method(dv->client, sym("contextualclick"), column, row);
}

void setClientModal(t_jdataview *dv, bool modal) {
    t_object *client = clientOf(dv);
    // This sets an attribute instead of sending a message, so the liveness test that
    // clientMethod() makes for others is made here.
    if (client && object::isLiveObject(client)) object_attr_setlong(client, sym("modal"), modal ? 1 : 0);
}

FontTarget clientFontTarget(t_jdataview *dv) {
    FontTarget target;
    t_object *client = clientOf(dv);
    if (!client) return target;
    t_atom_long count = 0;
    object_method(client, sym("getfonttarget"), &count, &target.objects, &target.extra);
    // As in columnCellMenu(), a count without an array is reported as 0.
    target.count = count < 0 || !target.objects ? 0 : int64_t(count);
    return target;
}

t_object *clientDragReceiver(t_jdataview *dv) {
    t_object *client = clientOf(dv);
    return client ? static_cast<t_object *>(object_method(client, sym("dragreceiver"))) : nullptr;
}

bool rowObjectCanDrag(t_object *rowobject) {
    if (!rowobject) return false;
    // The question goes to the row's own object, not to the client. Without a method for it the
    // row may be dragged; with one, only a null answer forbids it.
    if (!clientAnswers(rowobject, sym("candrag"))) return true;
    return object_method(rowobject, sym("candrag")) != nullptr;
}

// ---- hover ----

namespace {

// The clue a client gives for a cell or a column header; true with both
// texts.
bool askClue(t_object *client, t_symbol *msg, t_symbol *column, t_rowref row, bool header, char *title,
             char *text, char *reference, char *style) {
    // All four outputs are cleared before the tests, so callers can pass uninitialised buffers and
    // still read them after false.
    title[0] = text[0] = 0;
    *reference = *style = 0;
    if (!client || !msg || !column || !clientAnswers(client, msg)) return false;
    // The header form sends neither row nor style, so style keeps its 0 there.
    if (header) object_method(client, msg, column, title, text, reference);
    else object_method(client, msg, column, row, title, text, reference, style);
    // Both buffers must have the full sizes, 256 and 2048 bytes, because their last bytes are
    // written whatever the length of the texts.
    title[kClueTitleSize - 1] = text[kClueTextSize - 1] = 0;
    // One non-empty text is enough: the title "Gain" with an empty text gives true.
    return title[0] || text[0];
}

void showClue(const char *title, const char *text, char reference, char style) {
    // With reference set, the two texts are passed as symbols naming an entry to show and style is
    // not used; otherwise they are shown as they are.
    if (reference) jclue_showentry(gensym(title), gensym(text));
    else jclue_settext(style, title, text);
}

void sendHover(t_jdataview *dv, t_symbol *msg, t_jcolumn *column, t_rowref row, double x, double y) {
    if (!msg || !column || !sendable(dv, column->name, row)) return;
    // The position lives on this function's stack, so a client that needs it after the call must
    // copy the two numbers.
    double where[2] = {x, y};
    object_method(dv->client, msg, column->name, row, where);
}

} // namespace

void cellEnter(t_jdataview *dv, t_jcolumn *column, t_rowref row, double x, double y) {
    if (!column || !sendable(dv, column->name, row)) return;
    char title[kClueTitleSize], text[kClueTextSize], reference = 0, style = 0;
    // A cell without a clue leaves the clue display alone, and the enter message below is sent
    // either way.
    if (askClue(dv->client, column->cellcluemsg, column->name, row, false, title, text, &reference, &style))
        showClue(title, text, reference, style);
    sendHover(dv, column->cellentermsg, column, row, x, y);
}

void cellMoved(t_jdataview *dv, t_jcolumn *column, t_rowref row, double x, double y) {
    // A null column gives a null message, which sendHover() rejects before it looks at the column.
    sendHover(dv, column ? column->cellmovedmsg : nullptr, column, row, x, y);
}

void cellExit(t_jdataview *dv, t_jcolumn *column, t_rowref row, double x, double y) {
    // The clue is cleared before any test, so it goes away even when the column is null or the
    // cell can no longer be addressed.
    jclue_settext(-1, "", "");
    sendHover(dv, column ? column->cellexitmsg : nullptr, column, row, x, y);
}

void columnHeaderClue(t_jdataview *dv, t_jcolumn *column) {
    if (!dv || !column) return;
    char title[kClueTitleSize], text[kClueTextSize], reference = 0, style = 0;
    // The message name comes from the data view, not from the column, so one message serves its
    // headers. The null row is not sent, because the header form leaves it out.
    if (askClue(dv->client, dv->columnheadercluemsg, column->name, nullptr, true, title, text, &reference, &style))
        showClue(title, text, reference, 0);
}

bool cellClueText(t_jdataview *dv, t_jcolumn *column, t_rowref row, char *title, char *text) {
    char reference = 0, style = 0;
    // The texts are emptied here because askClue(), which otherwise does it, is not reached. title
    // and text must have the sizes askClue() expects.
    if (!column || !sendable(dv, column->name, row)) {
        title[0] = text[0] = 0;
        return false;
    }
    return askClue(dv->client, column->cellcluemsg, column->name, row, false, title, text, &reference, &style);
}

t_jrgba defaultCellTextColour() {
    // The lambda runs on the first call only, so a later change of the named colour does not reach
    // cells that use this default.
    static const t_jrgba colour = [] {
        t_jrgba c{0, 0, 0, 1}; // black without the interface description
        jcolor_getcolor(gensym("tesselwindow_posttext"), &c, nullptr);
        return c;
    }();
    return colour;
}

} // namespace tessel::dataview
