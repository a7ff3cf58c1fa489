// The snapshot file form: one snapshot ("snapshot" holds the owner's
// payload) or a list of them ("snapshotlist"), with its file reference
// (name, file name, folder, position in a list file and an MD5 file id).
// Readers take a dictionary apart; writers build one and choose its file.
// Unlike the form's older users, this system writes the files it names:
// a new file snapshot's file is written (staged beside it and renamed)
// before the snapshot counts as one, and only files this process wrote in
// the snapshot folder are ever deleted. Main thread only.
#pragma once

#include <string>

#include "tessel/editing/snapshots.h"
#include "tessel/kernel/types.h"

struct _snapshotreader {
    t_object ob;
    t_dictionary *dictionary; // owned
    t_dictionary *payload;    // inside the dictionary, or null
    t_dictionary *list;       // inside the dictionary, or null
    t_symbol *filetype, *type, *subtype;
    t_atom_long version, minorversion;
    t_symbol *name, *origin;
    t_symbol *filename, *folder;
    t_atom_long filepos;
    t_atom_long zipped;
};

struct _snapshotwriter {
    t_object ob;
    t_symbol *name, *origin, *type, *subtype;
    t_dictionary *output;  // owned
    t_dictionary *payload; // owned copy, or null
    t_dictionary *list;    // owned copy, or null
    t_symbol *filename;    // "" at first
    t_symbol *folder;      // "" at first: an absolute folder path
    t_atom_long filepos;   // -1 at first
    char embed;
    char zipped;
};

// ---- readers ----
t_snapshotreader *snapshotreader_new(void);
t_snapshotreader *snapshotreader_fromfile(const char *name, t_pathid folder);
// 0, or -1 when "filetype", "type", "version" or "name" is missing or not
// of its kind, or the version is above 2.
t_max_err snapshotreader_parse(t_snapshotreader *x, t_dictionary *d);
t_snapshotreader *snapshotreader_openfileref(t_snapshotreader *x);
t_max_err snapshotreader_getdictionary(t_snapshotreader *x, t_dictionary **out);

// ---- writers ----
t_snapshotwriter *snapshotwriter_new(t_symbol *name, t_symbol *origin, const char *type, const char *subtype,
                                     char embed);
t_max_err snapshotwriter_build(t_snapshotwriter *x);
t_max_err snapshotwriter_todictionary(t_snapshotwriter *x, t_dictionary **out);
t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *snapshot);
void snapshotwriter_copyfileref(t_snapshotwriter *x, t_dictionary *snapshot);
void snapshotwriter_setfileref(t_snapshotwriter *x, t_symbol *filename, t_symbol *folder, t_atom_long filepos);
void snapshotwriter_ensureextension(t_snapshotwriter *x);
// 0 when the file's folder resolves, else -1. Writes nothing.
t_max_err snapshotwriter_preparefile(t_snapshotwriter *x);
t_symbol *snapshotwriter_uniquefilename(t_snapshotwriter *x);

// ---- a single-form snapshot dictionary ----
t_symbol *snapshot_getname(t_dictionary *d);
t_symbol *snapshot_getorigin(t_dictionary *d);
t_symbol *snapshot_gettype(t_dictionary *d);
t_symbol *snapshot_getsubtype(t_dictionary *d);
char snapshot_getembed(t_dictionary *d);
void snapshot_setname(t_dictionary *d, t_symbol *name);
t_symbol *snapshot_getfileid(t_dictionary *d);
void snapshot_getfileref(t_dictionary *d, t_symbol **folder, t_symbol **filename);
// 0 when found: the name as found and its folder.
t_max_err snapshot_locatefile(t_dictionary *d, char *name, t_pathid *folder);
// Deletes the snapshot's file when it lies in the snapshot folder and this
// process wrote it; 0 when a file was deleted.
t_max_err snapshot_deletefile(t_dictionary *d);
t_symbol *snapshot_makefileid(t_symbol *filename, t_symbol *folder, t_symbol *origin, t_atom_long filepos);
// The absolute path of the folder new snapshot files go to, or "".
t_symbol *snapshot_getfolder(void);
t_max_err snapshot_locateorask(t_symbol *name, t_symbol *defaultname, char *outname, t_pathid *outfolder);
// Writes the single form (without its file reference) to the file its
// reference names, replacing it through a staged copy; 0 when written.
t_max_err snapshot_writefile(t_dictionary *d);

namespace tessel::editing {

// The day a unique file name is stamped with, "%d%02d%02d".
std::string snapshotDateStamp();
// A dictionary entry as a symbol, whether stored as a symbol or a string.
t_symbol *snapshotSymbolEntry(t_dictionary *d, const char *key);
t_dictionary *snapshotDictionaryEntry(t_dictionary *d, const char *key);

} // namespace tessel::editing
