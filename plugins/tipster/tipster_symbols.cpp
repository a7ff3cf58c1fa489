// The tipster's names, interned at class set-up. The runtime's table of
// common names serves the ones it has, so both share one symbol each.
#include "tipster_symbols.h"

#include "tipster.h"

namespace {

t_tipster_symbols symbols;

// Names the build passes on as text: interned here with the rest, so a
// build makes no new symbol of its own.
const char *const kNamesGivenAsText[] = {
    tipster_names::kTopPanel,  tipster_names::kTitle,       tipster_names::kDigest,
    tipster_names::kDescription, tipster_names::kRefButton, tipster_names::kPicture,
    tipster_names::kPicturePanel, tipster_names::kSeeTitle, tipster_names::kSeeMenu,
    tipster_names::kSeePanel,  tipster_names::kTransport,   tipster_names::kTimingTitle,
    tipster_names::kTimingPanel, "", "set", "append", "text", "pic", "spacing_x", "spacing_y", "fontlink",
    "bordercolor", "bgcolor", "bgovercolor", "bgoveroncolor", "bgoncolor", "textcolor", "textoncolor",
    "textovercolor", "border", "mode", "grad1", "grad2", "varname",
};

} // namespace

const t_tipster_symbols &tipster_symbols() { return symbols; }

void tipster_intern_symbols() {
    t_common_symbols_table *common = common_symbols_gettable();
    t_tipster_symbols &s = symbols;
    for (const char *name : kNamesGivenAsText) gensym(name);
    s.dac = gensym(tipster_names::kDac);
    s.dactext = gensym(tipster_names::kDacText);

    s.objectsheading = gensym("(Objects:)");
    s.tutorialsheading = gensym("(Tutorials:)");
    s.vignettesheading = gensym("(Vignettes:)");
    s.topicsheading = gensym("(Topics:)");
    s.separator = gensym("<separator>");
    s.dash = gensym("-");
    s.escapeddash = gensym("\\-");

    s.h31object = gensym("h31object");
    s.digestkey = gensym("digest");
    s.descriptionkey = gensym("description");
    s.seealsos = gensym("seealsos");
    s.displayname = gensym("displayname");

    s.clear = common->s_clear;
    s.getnamedbox = common->s_getnamedbox;
    s.showdoc = common->s_showdoc;
    s.openfile = common->s_openfile;
    s.iterate = common->s_iterate;
    s.bringtofront = gensym("bringtofront");
    s.sendtoback = gensym("sendtoback");
    s.patching_rect = common->s_patching_rect;
    s.patching_position = gensym("patching_position");
    s.patching_size = gensym("patching_size");
    s.activeindex = gensym("activeindex");
    s.name = common->s_name;
    s.midpoints = gensym("midpoints");
    s.free = common->s_free;
    s.mousedown = common->s_mousedown;
    s.modified = common->s_modified;
    s.nobox = gensym("nobox");
    s.globaltransportfile = gensym("GlobalTransport.tesselpat");
    s.arial = gensym("Arial");
    s.tessel = gensym("tessel");
}
