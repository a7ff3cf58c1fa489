// The swatch set, its file and the selector that shows it. The set starts
// with the program's defaults, takes the preferences folder's file the
// first time a selector asks, and is written back at shutdown only when a
// swatch was stored or a file loaded.
#include "uikit/colour/colour_swatches.h"

#include <cstring>

#include "graphics/toolkit.h"
#include "tessel/app/preferences.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace tessel::uikit::colour {

namespace {

constexpr t_fourcc kJsonType = 0x4A534F4E; // 'JSON'
constexpr const char *kSwatchesFile = "swatches.tesselswatches";
constexpr const char *kOlderSwatchesFile = "swatches.tesselpref";
constexpr const char *kProposedName = "untitled.tesselswatches";

// The live set, not just the defaults: storing and loading overwrite it in place. An index here is
// also the swatch's index in the selector and its position in the file's list.
t_jrgba gSwatches[kSwatchCount] = {
    {0, 0, 0, 1},
    {1, 1, 1, 1},
    {0.858824, 0.858824, 0.858824, 1},
    {0.827451, 0.827451, 0.827451, 1},
    {0.694118, 0.694118, 0.694118, 1},
    {0.537255, 0.537255, 0.537255, 1},
    {0.360784, 0.360784, 0.360784, 1},
    {0.258824, 0.258824, 0.258824, 1},
    {0.811765, 0.372549, 0.372549, 1},
    {0.827451, 0.364706, 0.541176, 1},
    {0.592157, 0.278431, 0.486275, 1},
    {0.87451, 0.25098, 0.717647, 1},
    {0.929412, 0.360784, 0.866667, 1},
    {0.756863, 0.329412, 0.843137, 1},
    {0.145098, 0.07451, 0.376471, 1},
    {0.615686, 0.552941, 0.827451, 1},
    {0.403922, 0.109804, 0.701961, 1},
    {0.321569, 0.184314, 0.454902, 1},
    {0.082353, 0.25098, 0.431373, 1},
    {0.082353, 0.431373, 0.411765, 1},
    {0.501961, 0.717647, 0.764706, 1},
    {0.047059, 0.913725, 0.913725, 1},
    {0.239216, 0.643137, 0.709804, 1},
    {0.678431, 0.819608, 0.819608, 1},
    {0.533333, 0.74902, 0.533333, 1},
    {0.545098, 0.85098, 0.592157, 1},
    {0.317647, 0.709804, 0.321569, 1},
    {0.478431, 0.709804, 0.317647, 1},
    {0.67451, 0.819608, 0.572549, 1},
    {0.764706, 0.819608, 0.572549, 1},
    {0.835294, 0.858824, 0.541176, 1},
    {0.917647, 0.937255, 0.670588, 1},
    {0.843137, 0.741176, 0.431373, 1},
    {0.501961, 0.360784, 0.262745, 1},
    {0.415686, 0.239216, 0.109804, 1},
    {0.407843, 0.360784, 0.043137, 1},
    {0.470588, 0.113725, 0.545098, 1},
    {0.392157, 0.278431, 0.376471, 1},
    {0.584314, 0.403922, 0.533333, 1},
    {0.513726, 0.435294, 0.490196, 1},
    {0.419608, 0.435294, 0.521569, 1},
    {0.419608, 0.521569, 0.521569, 1},
    {0.372549, 0.439216, 0.352941, 1},
    {0.141176, 0.25098, 0.109804, 1},
    {0.494118, 0.423529, 0.505882, 1},
    {0.929412, 0.584314, 1, 1},
    {0.352941, 0.337255, 0.521569, 1},
    {0.945098, 0.913725, 0.407843, 1},
    {1, 0.337255, 0.619608, 1},
    {0.211765, 0.066667, 0.12549, 1},
    {0.192157, 0.282353, 0.098039, 1},
    {0.211765, 0.133333, 0.066667, 1},
    {0.96, 0.44, 0.48, 1},
    {0.28, 0.92, 0.64, 1},
    {0.827451, 0.737255, 0.835294, 1},
    {0.741176, 0.184314, 0.756863, 1},
};

// Decides whether shutdown writes the file. Storing a swatch and loading through the dialog set
// it; colorswatches_read does not, so the first read from the preferences folder causes no write.
// Nothing clears it again.
bool gSwatchesChanged = false;
bool gSwatchesLoaded = false;

// Both number types count, because a whole value such as 1 in the file may come back as an
// integer.
bool isNumber(const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT; }

// An entry's colour: four numbers under "color", else nothing.
bool entryColour(const t_atom &entry, t_jrgba &out) {
    if (!atomisdictionary(&entry)) return false;
    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&entry));
    t_atom_long n = 0;
    t_atom *v = nullptr;
    // More than four numbers are accepted and the rest ignored. out is written only after all four
    // pass, so a refused entry leaves the caller's colour alone.
    if (dictionary_getatoms(d, gensym("color"), &n, &v) != KERNEL_ERR_NONE || n < 4 || !v) return false;
    for (int i = 0; i < 4; ++i)
        if (!isNumber(v[i])) return false;
    out = t_jrgba{atom_getfloat(v), atom_getfloat(v + 1), atom_getfloat(v + 2), atom_getfloat(v + 3)};
    return true;
}

} // namespace

t_jrgba swatchColour(int index) {
    // An index outside the set gives opaque black instead of reading past the array.
    return index >= 0 && index < kSwatchCount ? gSwatches[index] : t_jrgba{0, 0, 0, 1};
}

void storeSwatch(int index, const t_jrgba &c) {
    if (index < 0 || index >= kSwatchCount) return;
    // Set even when the new colour equals the old one; an index out of range returns before this.
    gSwatchesChanged = true;
    gSwatches[index] = c;
}

bool swatchesChanged() { return gSwatchesChanged; }

// Returns 0 when the file holds a list with at least one entry, even if some entries are unusable,
// and -1 otherwise, with the set untouched.
int colorswatches_read(const char *name, t_pathid path) {
    t_dictionary *d = nullptr;
    if (!name || dictionary_read(name, path, &d) != KERNEL_ERR_NONE || !d) return -1;
    t_object *list = nullptr;
    int32_t count = 0;
    t_atom *entries = nullptr;
    if (dictionary_getatomarray(d, gensym("swatches"), &list) != KERNEL_ERR_NONE || !list ||
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(list), &count, &entries) != KERNEL_ERR_NONE ||
        count < 1 || !entries) {
        object_free(d);
        return -1;
    }
    // Entries replace swatches by position, and a bad one is skipped without moving the rest. With
    // three entries whose second has no colour, swatches 0 and 2 change, while 1 and those from 3
    // on keep what they had. Entries beyond kSwatchCount are ignored.
    for (int32_t i = 0; i < count && i < kSwatchCount; ++i) {
        t_jrgba c;
        if (entryColour(entries[i], c)) gSwatches[i] = c;
    }
    // The list and its entries belong to the dictionary, so this one call frees them all; the
    // colours were copied out by then.
    object_free(d);
    return 0;
}

int colorswatches_write(const char *name, t_pathid path) {
    t_dictionary *d = dictionary_new();
    t_atomarray *list = atomarray_new(0, nullptr);
    // Either one may have been made without the other, and neither owns the other yet, so each is
    // freed by itself.
    if (!d || !list) {
        if (list) object_free(list);
        if (d) object_free(d);
        return 0;
    }
    // Makes the list free its entry dictionaries along with itself; without it they would leak,
    // since nothing else keeps them.
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    for (const t_jrgba &c : gSwatches) {
        t_dictionary *entry = dictionary_new();
        if (!entry) continue;
        t_atom rgba[4];
        atom_setfloat(rgba, c.red);
        atom_setfloat(rgba + 1, c.green);
        atom_setfloat(rgba + 2, c.blue);
        atom_setfloat(rgba + 3, c.alpha);
        dictionary_appendatoms(entry, gensym("color"), 4, rgba);
        t_atom a;
        atom_setobj(&a, entry);
        atomarray_appendatom(list, &a);
    }
    // From here the dictionary owns the list, so freeing the dictionary after the write releases
    // list and entries too, and the list must not be freed separately.
    dictionary_appendatomarray(d, gensym("swatches"), reinterpret_cast<t_object *>(list));
    dictionary_write(d, name, path);
    object_free(d);
    return 0;
}

int colorswatches_initialread(t_pathid folder) {
    // The second name is tried whenever the first read fails, which covers a missing file as well
    // as one without a usable list.
    if (colorswatches_read(kSwatchesFile, folder) == 0) return 0;
    return colorswatches_read(kOlderSwatchesFile, folder);
}

void colorswatches_loadonce() {
    if (gSwatchesLoaded) return;
    // Set before the attempt, so a missing folder or file is not tried again each time a selector
    // asks for its swatch count. The defaults then stay in place.
    gSwatchesLoaded = true;
    t_pathid folder = 0;
    if (preferences_path(nullptr, 1, &folder) == 0 && folder) colorswatches_initialread(folder);
}

bool colorswatches_loaddialog() {
    char name[MAX_PATH_CHARS] = {};
    t_pathid folder = 0;
    t_fourcc type = 0;
    const t_fourcc types[1] = {kJsonType};
    // A result other than 0 means no file was picked: the set and its changed flag stay as they
    // are, and the caller gets false.
    if (open_dialog(name, &folder, &type, types, 1) != 0) return false;
    colorswatches_read(name, folder);
    // The read leaves this flag alone, so it is set here to have shutdown write the loaded
    // swatches to the preferences folder.
    gSwatchesChanged = true;
    return true;
}

void colorswatches_savedialog() {
    char name[MAX_PATH_CHARS] = {};
    // The buffer starts zeroed and the copy stops one short of its end, so the name stays
    // terminated whatever its length.
    std::strncpy(name, kProposedName, sizeof name - 1);
    t_pathid folder = 0;
    t_fourcc type = kJsonType;
    const t_fourcc types[1] = {kJsonType};
    if (saveasdialog_extended(name, &folder, &type, types, 1) == 0) colorswatches_write(name, folder);
}

void colorswatches_shutdown() {
    // With no change there is no write, so a set read under the older file name stays in that file
    // alone. After a change the whole set is written under the newer name, which the next start
    // tries first.
    if (!gSwatchesChanged) return;
    t_pathid folder = 0;
    if (preferences_path(nullptr, 1, &folder) == 0 && folder) colorswatches_write(kSwatchesFile, folder);
}

// ---- the selector with swatches ----

ColourSelectorWithSwatches::ColourSelectorWithSwatches() {
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    setMouseClickGrabsKeyboardFocus(true);
    setName("Colour");
    // By now the base constructor has finished, so virtual calls caused by the new size reach this
    // class's swatch methods; during the base constructor they would have found the base's count
    // of 0.
    setSize(300, 420);
}

int ColourSelectorWithSwatches::getNumSwatches() {
    // Loading hangs on this call, so the count has to be asked for before the colours:
    // getSwatchColour alone would show the defaults.
    colorswatches_loadonce();
    return kSwatchCount;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index) {
    return graphics::toolkitColour(swatchColour(index));
}

void ColourSelectorWithSwatches::setSwatchColour(int index, juce::Colour colour) {
    // juce::Colour holds 8 bits a channel, so a stored swatch is one of 256 steps; half
    // brightness, for instance, becomes 127 or 128 out of 255.
    storeSwatch(index, graphics::colourFromToolkit(colour));
}

} // namespace tessel::uikit::colour
