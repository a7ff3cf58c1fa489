// Style files and the folders that hold them: read into the factory,
// vestibule and library tables at start-up, written when a style is saved
// to the library.
#pragma once

#include "tessel/kernel/types.h"

// Reads every style folder into its table; the last step of the style
// system's set-up.
void style_loadfiles();
// Reads one folder and its subfolders: into the library table, or with
// factory into the factory table (the vestibule table under a subfolder
// named "vestibule").
void style_readfolder(t_pathid folder, long factory, long vestibule);
// "Styles" in the user's product folder (made when missing), else the
// preferences styles folder; 0 without either. Styles of the older shared
// location are copied into it first.
t_pathid style_userstylesfolder();
// "styles" in the preferences folder, made when missing; 0 without one.
t_pathid style_prefsstylesfolder();
// Copies the style files of the older shared location that the
// destination does not have yet; the shared folder stays as it is.
void style_migrateoldstyles(t_pathid destination);
// The copying itself, from the older folder.
void style_copyoldstyles(t_pathid old, t_pathid destination);
// Writes every library style still to be written into the user styles
// folder as "<name>.tesselstyle".
void style_savelibraryfiles();
// Whether a style's name can name its file: not empty, and without "/",
// "\" or "..".
bool style_isfilename(t_symbol *name);
