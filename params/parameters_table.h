// The table of the Parameters window, shared by its files: the table box
// ("param_hub_windata", parameters_table.cpp) and what its cells show and
// take (parameters_cells.cpp). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "params/param_object.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/types.h"

namespace tessel::params {

struct ParamsTable {
    t_jbox box;
    t_jdataview *dv;
    t_jrgba brgba;
    t_jrgba frgba;
    t_jrgba selectcolor;
    double rowheight;
    t_jtextlayout *toolLayout; // the letter of the tool cells, made on first paint
    t_object *hub;
    std::vector<t_param_object *> *rows;
};

// The table box's class, registered on first use.
t_class *params_table_initclass();
// The hub's parameters become the table's rows (in the hub's current
// list order); the Map# column shows with a host's device.
void params_table_show(ParamsTable *x, t_object *hub, bool mapColumn);
void params_table_forgethub(ParamsTable *x);

// ---- the cells (parameters_cells.cpp) ----

// The cells' texts and atoms; a setting or parameter without one gives the
// empty text (or "empty" / 0 for the cells of Blob and File parameters).
std::string params_cell_text(t_param_object *p, t_symbol *column);
t_atom_long params_cell_value(t_param_object *p, t_symbol *column, t_atom_long capacity, t_atom *out);
// The items of a menu cell and which of them can be chosen; false for a
// cell without a menu.
struct CellMenuItems {
    std::vector<t_symbol *> items;
    std::vector<char> enabled;
};
bool params_cell_menu(t_param_object *p, t_symbol *column, CellMenuItems &menu);
// A column's edit turned into the setting's value.
std::vector<t_atom> params_cell_setting(t_symbol *column, t_atom_long argc, const t_atom *argv);
// Cells the parameter's type lets the user edit; "tool" always.
bool params_cell_editable(t_param_object *p, t_symbol *column);
// Columns whose values sort and convert as numbers.
bool params_column_numeric(t_symbol *column);

} // namespace tessel::params
