// Publishes the addresses of the static symbols that kernel code uses by
// global name. Runs inside the symbol table's start, before any lookup works,
// so it finds the records by their text in the static list.
#include "kernel/static_symbols.h"

#include <cstring>

#include "kernel/symbol.h"

t_symbol *ps_int, *ps_float, *ps_list, *ps_bang, *ps_symbol, *ps_anything, *ps_set, *ps_dblclick, *ps_assist,
    *ps_click, *ps_update, *ps_enable, *ps_in1, *ps_in2, *ps_ft1, *ps_ft2, *ps_monitor;
t_symbol *ps_emptysymbol;

void static_symbols_publish() {
    using namespace tessel::kernel;
    t_symbol *records = staticSymbolRecords();
    auto find = [records](const char *text) -> t_symbol * {
        for (size_t i = 0; i < kStaticSymbolCount; ++i)
            if (std::strcmp(records[i].s_name, text) == 0) return &records[i];
        return nullptr;
    };
    struct {
        t_symbol **slot;
        const char *text;
    } const table[] = {
        {&ps_int, "int"},         {&ps_float, "float"},   {&ps_list, "list"},     {&ps_bang, "bang"},
        {&ps_symbol, "symbol"},   {&ps_anything, "anything"}, {&ps_set, "set"},   {&ps_dblclick, "dblclick"},
        {&ps_assist, "assist"},   {&ps_click, "click"},   {&ps_update, "update"}, {&ps_enable, "enable"},
        {&ps_in1, "in1"},         {&ps_in2, "in2"},       {&ps_ft1, "ft1"},       {&ps_ft2, "ft2"},
        {&ps_monitor, "monitor"},
    };
    for (const auto &e : table) *e.slot = find(e.text);
    ps_emptysymbol = &records[kStaticSymbolCount - 1];
}
