// The instance record of the tipster box class: the object a help patcher
// holds, which builds the patcher's explanatory header (title panel, "See
// Also:" panel, "Timing:" panel) out of ordinary boxes of the patcher. The
// record points at the boxes it found or made but owns none of them: they
// belong to the patcher and stay there when the tipster box goes.
//
// Everything here runs on the main thread except the animation clock's task,
// which only changes the colour numbers, re-arms the clock and sets the
// update element; boxes are changed by the update element's task.
#pragma once

#include <cstdint>

#include "tessel/tessel.h"

// The kind of the documented class; it indexes every colour table.
enum t_tipster_kind : int32_t { kTipsterPlain = 0, kTipsterSignal = 1, kTipsterVideo = 2, kTipsterLive = 3 };
constexpr int32_t kTipsterKinds = 4;

struct t_tipster {
    t_object ob;
    t_symbol *classname;     // the documented class; null until the first build
    int32_t kind;            // t_tipster_kind
    t_linklist *seealso;     // t_tipster_seealso_entry per see-also menu item, in menu order; owns them
    int32_t iconfound;       // 1 when the class icon was found and its full path obtained
    t_symbol *iconpath;      // full path of the class icon
    t_object *toppanel, *title, *digest, *description, *refbutton, *picture, *picturepanel;
    int32_t linelimit;       // lines of the description kept; 0 keeps all
    int32_t descriptionmade; // 1 when the last build made the description box
    double headerbottom;     // bottom of the description after the first shift; 0 once shifted again
    t_symbol *helpfontname;
    float helpfontsize;
    float helppanelwidth;
    t_object *seepanel, *seetitle, *seemenu, *transport, *timingtitle, *timingpanel;
    double linkcolor[4];     // red, green, blue, alpha of the two link buttons' text
    double linkstep[3];      // change of red, green and blue per animation step
    int32_t direction;       // 1 toward the hover colour, 0 on the way back
    int32_t stepcount;       // steps taken in the current direction
    t_clock *clock;          // the animation clock
    t_qelem *update;         // applies the colour on the main thread
};

// One see-also menu item; a kernel block, so the list frees it.
enum t_tipster_entry_kind : int32_t {
    kEntryHeading = 0, // a heading or the separator: choosing it does nothing
    kEntryObject = 1,  // target: the object name whose help opens
    kEntryTutorial = 2,
    kEntryArticle = 3, // a vignette or a topic
};
constexpr int32_t kTipsterEntryText = 512;
struct t_tipster_seealso_entry {
    int32_t kind;
    char key[kTipsterEntryText];
    char target[kTipsterEntryText];
};

// Every box the build makes carries one of these scripting names; each holds
// the word the shift step leaves in place.
namespace tipster_names {
inline constexpr const char *kTopPanel = "tipster_top_panel";
inline constexpr const char *kTitle = "tipster_top_title";
inline constexpr const char *kDigest = "tipster_top_digest";
inline constexpr const char *kDescription = "tipster_top_description";
inline constexpr const char *kRefButton = "tipster_top_ref";
inline constexpr const char *kPicture = "tipster_top_picture";
inline constexpr const char *kPicturePanel = "tipster_top_picture_panel";
inline constexpr const char *kSeeTitle = "tipster_see_title";
inline constexpr const char *kSeeMenu = "tipster_see_menu";
inline constexpr const char *kSeePanel = "tipster_see_panel";
inline constexpr const char *kTransport = "tipster_global_transport";
inline constexpr const char *kTimingTitle = "tipster_itm_title";
inline constexpr const char *kTimingPanel = "tipster_itm_panel";
inline constexpr const char *kDac = "tipster_dac";
inline constexpr const char *kDacText = "tipster_dac_text";
} // namespace tipster_names

// The build (on "loadbang" and "dblclick").
void tipster_build(t_tipster *x);
// The documented class from the help patcher's name, and its kind.
t_symbol *tipster_classname_from_patchername(const char *name);
int32_t tipster_classify(const char *classname);

// Moves the patcher's own content below the header.
void tipster_shift_patcher(t_tipster *x);

// The texts and the see-also menu, from the class's reference data (a
// dictionary, or null when the runtime has none).
void tipster_fill_texts(t_tipster *x, t_dictionary *info);
void tipster_fill_seealso(t_tipster *x, t_dictionary *info);
// The comparators of the see-also lists: whether a goes before b.
t_atom_long tipster_compare_labels(void *a, void *b);
t_atom_long tipster_compare_tutorials(void *a, void *b);
// The file word of an operator's help ("+" has its help under "plus").
t_symbol *tipster_operator_word(t_symbol *name);

// Fonts and colours by kind, the link colour's animation, and the grey of a
// live help patcher.
void tipster_set_colors(t_tipster *x);
void tipster_start_animation(t_tipster *x);
void tipster_animate_tick(t_tipster *x);
void tipster_apply_colors(t_tipster *x);
void tipster_loom_recolor(t_tipster *x, t_symbol *s, short argc, t_atom *argv);

// What the see-also menu and the link buttons do when the user uses them.
void tipster_menu_chosen(t_tipster *x, t_object *menu);

// Small box helpers shared by the build steps.
t_object *tipster_patcher(t_tipster *x);
t_object *tipster_named_box(t_object *patcher, const char *varname);
void tipster_set_rect(t_object *box, double x, double y, double width, double height);
void tipster_set_long(t_object *box, const char *attr, t_atom_long v);
void tipster_set_float(t_object *box, const char *attr, double v);
void tipster_set_symbol(t_object *box, const char *attr, t_symbol *v);
void tipster_set_color(t_object *box, const char *attr, const double (&rgba)[4]);
void tipster_send_symbol(t_object *box, const char *message, t_symbol *arg);
// A text of the reference data, held as a symbol or a string; null without.
const char *tipster_text_entry(t_dictionary *d, t_symbol *key);
// Attaches the tipster to a box's notifications, registering the box first
// when it has no registration to attach to.
void tipster_attach(t_tipster *x, t_object *box);
