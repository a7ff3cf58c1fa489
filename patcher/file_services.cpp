/*
 * Fills a table of patcher calls and hands it to the file layer, which can then work on patchers
 * through its function pointers.
 */
#include "patcher/file_services.h"

#include "files/patcher_model.h"
#include "patcher/dictionary_file.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::patcher {
namespace {

// Walks the linked list of patch lines; a patcher without a first line gives 0.
t_atom_long cordCount(t_object *patcher) {
    t_atom_long cords = 0;
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) ++cords;
    return cords;
}

} // namespace

void installFileServices() {
    files::PatcherModel model;
    model.readDictionary = dictionary_read;
    model.writeDictionary = dictionary_write;
    model.writeDictionaryUnlessHeld = writeDictionaryUnlessHeld;
    model.isPatcher = [](t_object *x) { return ispatcher(x) != 0; };
    model.boxCount = jpatcher_get_count;
    model.cordCount = cordCount;
    model.setTitle = jpatcher_set_title;
    model.eachPatcher = patcher_eachdo;
    // The table is a local, so every slot is filled before this call.
    files::installPatcherModel(&model);
}

} // namespace tessel::patcher
