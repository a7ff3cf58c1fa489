// The text editor object's record and what its files share. Main thread
// only.
#pragma once

#include "dataview/jed_frame_component.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

struct TextEditorObject {
    t_object ob;
    t_object *owner;   // not owned; may be null
    t_object *window;  // the "jwind", owned
    JedFrameComponent *frame; // owned: the window's content
    JedTextEditor *editor;    // the frame's
    t_symbol *filename, *title, *syntax, *uniquename;
    t_pathid path;
    double rect[4];
    char dirty, visible, scratch;
    t_symbol *fontname;
    double fontsize;
    t_atom_long fontface;
    double fontcolor[4];
    char fixedwidth;
    char fontstyle; // 0 plain, 1 bold, 2 italic, 3 bold italic
    t_linklist *errors; // error dictionaries, owned clones
};

// The file name's extension looked up in the syntax table: ".cp" and
// ".cpp" give ".cpp", ".js", ".lua" and ".kytexpr" themselves; the letter
// case counts.
t_symbol *syntaxForFilename(const char *filename);
t_symbol *jed_choosesyntax(TextEditorObject *x);
void jed_rebuildeditor(TextEditorObject *x);
void jed_applyfont(TextEditorObject *x);
t_atom_long jed_filename(TextEditorObject *x, const char *name, t_pathid path);
t_atom_long jed_settext(TextEditorObject *x, const char *text, t_symbol *charset);
t_atom_long jed_saveto(TextEditorObject *x, t_symbol *name, t_pathid path);
// After a save or an open: a new syntax rebuilds the editor.
void jed_checksyntax(TextEditorObject *x);

// Opening: a file in a new editor (0 or -1), a message list as text, the
// open dialog.
t_atom_long jed_openfile(const char *name, t_pathid path);
void jed_openbinbuf(t_object *binbuf);
void jed_opendialog();

TextEditorObject *jed_new(t_object *owner, t_atom_long flags);

} // namespace tessel::dataview
