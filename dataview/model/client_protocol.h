// The messages between a data view (or one of its views) and its client:
// what is shown in a cell is asked of the client, and what the user does to
// a cell is told to it, each cell named by its column's name and its row id.
// One function per message, with the message's defaults when the client
// does not answer; a message with no client, an empty column name or a null
// row id is not sent at all. Main thread, except where a caller sorts.
#pragma once

#include <cstdint>

#include "tessel/dataview/jdataview.h"

namespace tessel::dataview {

// Buffer sizes the callers of "getcelltext" give.
constexpr int32_t kPaintTextSize = 2048;  // painting a cell, measuring a column
constexpr int32_t kMeasureTextSize = 1024; // measuring one cell
constexpr int32_t kSortTextSize = 512;     // sorting, type-ahead, copying rows as text
// Atoms a value is read into.
constexpr int32_t kSortValueAtoms = 1;
constexpr int32_t kNumberValueAtoms = 16;
constexpr int32_t kMenuValueAtoms = 512;

// The client's method of that name when it answers it: a class method
// other than the always-false one. A client that is not a live object
// answers nothing; with `report` set that is posted as a corrupt object.
method clientMethod(t_object *client, t_symbol *selector, bool report = false);
bool clientAnswers(t_object *client, t_symbol *selector);

// A cell is sent a message only with all three.
inline bool cellAddressed(t_object *client, t_symbol *column, t_rowref row) {
    return client && column && column->s_name[0] && row;
}

// ---- cell contents ----

// Clears text[0] first; the empty text when the client does not answer.
void cellText(t_jdataview *dv, t_symbol *column, t_rowref row, char *text, int32_t size);
// The text's length when the client answers "getcelltextlength" (0: no
// text), else -1.
int64_t cellTextLength(t_jdataview *dv, t_symbol *column, t_rowref row);
// The number of atoms the client wrote into value (room for capacity); 0
// when it wrote none.
int64_t cellValue(t_jdataview *dv, t_symbol *column, t_rowref row, int64_t capacity, t_atom *value);
// The unit names of a number cell: a count and atoms the caller frees.
int64_t cellUnitSymbols(t_jdataview *dv, t_symbol *column, t_rowref row, t_atom **units);
// The items (room for kMenuValueAtoms), a new block of one enabled byte per
// item or null (the caller frees it), and the ticked item (-1 for none).
struct CellMenu {
    int64_t count = 0;
    char *enabled = nullptr;
    int64_t current = -1;
};
CellMenu cellMenu(t_jdataview *dv, t_symbol *column, t_rowref row, t_atom *items);
bool cellEditable(t_jdataview *dv, t_symbol *column, t_rowref row);
void cellDescription(t_jdataview *dv, t_symbol *column, t_rowref row, char *text);
// Sent only for a column whose indent spacing is not 0.
int64_t cellIndentLevel(t_jdataview *dv, t_jcolumn *column, t_rowref row);
// The file types of a file cell in a block; with *mustfree set the caller
// frees it.
int64_t cellFileTypes(t_jdataview *dv, t_symbol *column, t_rowref row, uint32_t **types, char *mustfree);
t_symbol *cellFilterValue(t_jdataview *dv, t_symbol *column, t_rowref row);
void cellTooltip(t_jdataview *dv, t_symbol *column, t_rowref row, t_rect *cell, char *text, int32_t size);
// True when the client answers "getcellcolor"; the colour starts as given.
bool cellColour(t_jdataview *dv, t_symbol *column, t_rowref row, bool odd, t_jrgba *colour);
// The row background: the client's answer, else row colour 2 for odd and
// row colour 1 for even rows.
t_jrgba rowColour(t_jdataview *dv, t_rowref row, bool odd);
// The object a dragged row stands for, or null.
t_object *rowObject(t_jdataview *dv, t_rowref row);

// ---- the column's own messages ----

// The text colour starts as the default cell text colour.
t_jrgba cellTextColour(t_jdataview *dv, t_jcolumn *column, t_rowref row);
// The font style flags of a cell (0 when not answered).
int32_t cellTextStyle(t_jdataview *dv, t_jcolumn *column, t_rowref row);
struct RowComponent {
    int64_t kind = 0;
    int64_t flags = 0;
    t_symbol *option = nullptr; // the empty symbol when not given
};
// Without a row component message the kind is the column's checkbox value.
RowComponent cellRowComponent(t_jdataview *dv, t_jcolumn *column, t_rowref row);
// A committed value, bracketed by the change messages (the end-change one
// is skipped when suppressed: the data view is going away).
void sendBeginChange(t_jdataview *dv, t_jcolumn *column, t_rowref row);
void sendValue(t_jdataview *dv, t_jcolumn *column, t_rowref row, int64_t count, t_atom *atoms);
void sendEndChange(t_jdataview *dv, t_jcolumn *column, t_rowref row, bool suppressed);
// The items of a column's cell menu: a count, atoms and an enabled array,
// both new blocks the caller frees.
struct ColumnMenu {
    int64_t count = 0;
    t_atom *items = nullptr;
    char *enabled = nullptr;
};
ColumnMenu columnCellMenu(t_jdataview *dv, t_jcolumn *column, t_rowref row);
void sendMenuChoice(t_jdataview *dv, t_jcolumn *column, t_rowref row, int64_t item);

// ---- events ----

void sendSelected(t_jdataview *dv, t_symbol *column, t_rowref row);
void sendSelectedRow(t_jdataview *dv, t_rowref row);
void sendDoubleClick(t_jdataview *dv, t_symbol *column, t_rowref row);
void sendContextualClick(t_jdataview *dv, t_symbol *column, t_rowref row);
// Puts the client into a modal state and out of it ("modal" 1 and 0).
void setClientModal(t_jdataview *dv, bool modal);
// The objects whose font the font panel edits: a count and a new array the
// caller frees, and the third value the client gave.
struct FontTarget {
    int64_t count = 0;
    t_object **objects = nullptr;
    void *extra = nullptr;
};
FontTarget clientFontTarget(t_jdataview *dv);
t_object *clientDragReceiver(t_jdataview *dv);
// Whether the row object lets itself be dragged (yes when it does not say).
bool rowObjectCanDrag(t_object *rowobject);

// ---- hover ----

// The pointer entered a cell: the cell's clue is shown, then the column's
// enter message is sent. Moved and exit likewise; exit clears the clue
// first.
void cellEnter(t_jdataview *dv, t_jcolumn *column, t_rowref row, double x, double y);
void cellMoved(t_jdataview *dv, t_jcolumn *column, t_rowref row, double x, double y);
void cellExit(t_jdataview *dv, t_jcolumn *column, t_rowref row, double x, double y);
// The clue of a column header.
void columnHeaderClue(t_jdataview *dv, t_jcolumn *column);
// The clue text of a cell (the info button's bubble): the text part, empty
// when the column has no clue message or the client gives none.
bool cellClueText(t_jdataview *dv, t_jcolumn *column, t_rowref row, char *title, char *text);

// The default cell text colour ("tesselwindow_posttext", read once).
t_jrgba defaultCellTextColour();

} // namespace tessel::dataview
