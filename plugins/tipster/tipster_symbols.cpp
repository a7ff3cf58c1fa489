// The tipster's names, interned at class set-up. The runtime's table of
// common names serves the ones it has, so both share one symbol each.
#include "tipster_symbols.h"

#include "tipster.h"

namespace {
t_tipster_symbols symbols;
}

const t_tipster_symbols &tipster_symbols() { return symbols; }

void tipster_intern_symbols() {
    namespace n = tipster_names;
    t_common_symbols_table *common = common_symbols_gettable();
    t_tipster_symbols &s = symbols;
    s.toppanel = gensym(n::kTopPanel);
    s.title = gensym(n::kTitle);
    s.digest = gensym(n::kDigest);
    s.description = gensym(n::kDescription);
    s.refbutton = gensym(n::kRefButton);
    s.picture = gensym(n::kPicture);
    s.picturepanel = gensym(n::kPicturePanel);
    s.seetitle = gensym(n::kSeeTitle);
    s.seemenu = gensym(n::kSeeMenu);
    s.seepanel = gensym(n::kSeePanel);
    s.transport = gensym(n::kTransport);
    s.timingtitle = gensym(n::kTimingTitle);
    s.timingpanel = gensym(n::kTimingPanel);
    s.dac = gensym(n::kDac);
    s.dactext = gensym(n::kDacText);

    s.objectsheading = gensym("(Objects:)");
    s.tutorialsheading = gensym("(Tutorials:)");
    s.vignettesheading = gensym("(Vignettes:)");
    s.topicsheading = gensym("(Topics:)");
    s.separator = gensym("<separator>");
    s.dash = gensym("-");
    s.escapeddash = gensym("\\-");
    s.empty = gensym("");

    s.h31object = gensym("h31object");
    s.digestkey = gensym("digest");
    s.descriptionkey = gensym("description");
    s.seealsos = gensym("seealsos");
    s.displayname = gensym("displayname");

    s.set = common->s_set;
    s.clear = common->s_clear;
    s.append = common->s_append;
    s.text = common->s_text;
    s.pic = gensym("pic");
    s.getnamedbox = common->s_getnamedbox;
    s.showdoc = common->s_showdoc;
    s.openfile = common->s_openfile;
    s.iterate = common->s_iterate;
    s.spacing_x = gensym("spacing_x");
    s.spacing_y = gensym("spacing_y");
    s.fontlink = gensym("fontlink");
    s.bordercolor = gensym("bordercolor");
    s.bgovercolor = gensym("bgovercolor");
    s.bgoveroncolor = gensym("bgoveroncolor");
    s.bgoncolor = gensym("bgoncolor");
    s.textoncolor = gensym("textoncolor");
    s.textovercolor = gensym("textovercolor");
    s.border = gensym("border");
    s.mode = gensym("mode");
    s.grad1 = gensym("grad1");
    s.grad2 = gensym("grad2");
    s.bgcolor = common->s_bgcolor;
    s.textcolor = gensym("textcolor");
    s.patching_rect = common->s_patching_rect;
    s.patching_position = gensym("patching_position");
    s.patching_size = gensym("patching_size");
    s.activeindex = gensym("activeindex");
    s.name = common->s_name;
    s.varname = gensym("varname");
    s.free = common->s_free;
    s.mousedown = common->s_mousedown;
    s.modified = common->s_modified;
    s.bringtofront = gensym("bringtofront");
    s.sendtoback = gensym("sendtoback");
    s.midpoints = gensym("midpoints");
    s.nobox = gensym("nobox");
    s.globaltransportfile = gensym("GlobalTransport.tesselpat");
    s.arial = gensym("Arial");
    s.tessel = gensym("tessel");
}
