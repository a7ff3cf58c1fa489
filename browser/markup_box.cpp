// The "markup" box: a text with the little markup the browsers' details
// use ("<b>" and "</b>", "<br />", the numbered character references that
// markup_escapetext writes), drawn in the box's font and "textcolor".
// "text" holds the markup, "set" replaces it with its atoms as text and
// "prepend2" puts a text, a space and the old content (when there was one)
// in its place. Main thread only.
#include "browser/browser_classes.h"
#include "browser/component_text_box.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/app/jcolor.h"
#include "uikit/hypertext_component.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/accessors.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// Turns a small markup into styled text and paints it in a component that the patcher view owns.
// Every change of the text or the colour stores the new value in the box and then calls redraw.
// The component keeps no copy: it reads text, font and colour from the box and parses the markup
// anew at each paint. Box and component point at each other, and the box forgets the component
// when the view is freed.
class MarkupComponent;

// makeComponentTextBox and showComponentInView fill `component` and `text` by these names, and
// `box` has to stay first.
struct t_markup {
    t_jbox box;
    MarkupComponent *component;
    t_symbol *text;
    t_jrgba textcolor;
};

t_class *markupClass = nullptr;

// The markup as runs of plain and bold text.
juce::AttributedString layoutOf(const std::string &markup, const juce::Font &font, juce::Colour colour) {
    juce::AttributedString out;
    out.setWordWrap(juce::AttributedString::byWord);
    bool bold = false;
    std::string run;
    // Appends the gathered run in the weight that holds now, so it must be called before `bold`
    // changes.
    auto flush = [&] {
        if (run.empty()) return;
        out.append(juce::String::fromUTF8(run.c_str()), bold ? font.boldened() : font, colour);
        run.clear();
    };
    for (size_t i = 0; i < markup.size();) {
        if (markup[i] == '<') {
            const size_t end = markup.find('>', i);
            // A "<" that is not closed ends the parsing: the text before it is still drawn, the
            // rest is not.
            if (end == std::string::npos) break;
            std::string tag = markup.substr(i + 1, end - i - 1);
            // The cast matters for bytes above 127, which may be negative as char, and tolower is
            // undefined for those.
            for (char &c : tag) c = char(std::tolower(static_cast<unsigned char>(c)));
            flush();
            // A tag that begins with "br" becomes a line break in the next run; tags of other
            // names vanish and the text around them stays.
            if (tag == "b") bold = true;
            else if (tag == "/b") bold = false;
            else if (tag.rfind("br", 0) == 0) run += '\n';
            i = end + 1;
        } else if (markup.compare(i, 2, "&#") == 0 && markup.find(';', i) != std::string::npos) {
            // For "&#60;" strtol reads 60 and stops at the semicolon, and "<" joins the run. It is
            // not parsed again, so an escaped "<" can't open a tag.
            const size_t end = markup.find(';', i);
            const long code = std::strtol(markup.c_str() + i + 2, nullptr, 10);
            // A code from 128 up would not be valid UTF-8 as a single byte; such references, and
            // 0, are left out.
            if (code > 0 && code < 128) run += char(code);
            i = end + 1;
        } else {
            // Copies byte by byte. Characters of several bytes stay whole, since in UTF-8 neither
            // "<" nor "&" occurs inside one.
            run += markup[i++];
        }
    }
    flush();
    return out;
}

// A hypertext listener too, so that the box's text can carry links; the
// markup the browsers write has none, so a click on one does nothing here.
class MarkupComponent : public juce::Component, public uikit::HypertextComponent::Listener {
public:
    // Lets the mouse through to what lies beneath the text.
    explicit MarkupComponent(t_markup *box) : box_(box) { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics &g) override {
        if (!box_->text || !*box_->text->s_name) return;
        t_symbol *name = jbox_get_fontname(&box_->box.b_ob);
        const double size = jbox_get_fontsize(&box_->box.b_ob);
        // Without a font name the default sans serif is taken, and a size of 0 or less becomes 12.
        const juce::Font font(name && *name->s_name ? name->s_name : juce::Font::getDefaultSansSerifFontName(),
                              float(size > 0 ? size : 12), juce::Font::plain);
        const t_jrgba &c = box_->textcolor;
        layoutOf(box_->text->s_name, font,
                 juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha)))
            .draw(g, getLocalBounds().toFloat().reduced(2, 1));
    }

    void linkClicked(uikit::HypertextComponent *, const juce::String &) override {}

private:
    t_markup *box_;
};

void redraw(t_markup *x) {
    // The component is null while no view shows the box, yet the text can change then too.
    if (x->component) x->component->repaint();
    jbox_redraw(&x->box);
}

void *markupNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // White and opaque until the box reads its attributes, so a saved "textcolor" wins over it.
    return makeComponentTextBox<t_markup>(markupClass, argc, argv,
                                          [](t_markup *x) { x->textcolor = t_jrgba{1, 1, 1, 1}; });
}

void markupFree(t_markup *x) { jbox_free(&x->box); }

void *markupNewPatcherView(t_markup *x, t_object *view) {
    showComponentInView<MarkupComponent>(x, view);
    return nullptr;
}

void *markupFreePatcherView(t_markup *x, t_object *) {
    // The view owns the component, so the pointer is dropped here without a delete; a later redraw
    // would otherwise reach a component that is gone.
    x->component = nullptr;
    return nullptr;
}

void *markupNothing(t_markup *, t_object *) { return nullptr; }

void *markupSet(t_markup *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    x->text = textOfAtoms(argc, argv);
    redraw(x);
    return nullptr;
}

void *markupPrepend2(t_markup *x, const char *text) {
    std::string s = text ? text : "";
    // "a" put before "b" gives "a b"; before an empty content it gives "a", with no trailing
    // space. A null text counts as empty.
    if (x->text && *x->text->s_name) s += std::string(" ") + x->text->s_name;
    x->text = gensym(s.c_str());
    redraw(x);
    return nullptr;
}

t_max_err setText(t_markup *x, void *, t_atom_long argc, t_atom *argv) {
    // Takes the first atom if it is a symbol; a number or no atom empties the text. "set" differs
    // here, as it turns numbers into text as well.
    x->text = argc > 0 && atom_gettype(argv) == ATOMTYPE_SYM ? atom_getsym(argv) : gensym("");
    redraw(x);
    return KERNEL_ERR_NONE;
}

t_max_err setTextcolor(t_markup *x, void *, t_atom_long argc, t_atom *argv) {
    // Parts not given keep these values: "0.5 0.2" gives red 0.5, green 0.2, blue 0 and alpha 1.
    // Atoms after the fourth are ignored.
    double v[4] = {0, 0, 0, 1};
    for (t_atom_long i = 0; i < argc && i < 4; ++i) v[i] = atom_getfloat(argv + i);
    x->textcolor = t_jrgba{v[0], v[1], v[2], v[3]};
    redraw(x);
    return KERNEL_ERR_NONE;
}

} // namespace

void markup_initclass() {
    if (markupClass) return;
    t_class *c = class_new("markup", reinterpret_cast<method>(markupNew), reinterpret_cast<method>(markupFree),
                           int32_t(sizeof(t_markup)), nullptr, ATOMTYPE_GIMME, 0);
    // The font attributes asked for here are the ones paint reads through jbox_get_fontname and
    // jbox_get_fontsize.
    jbox_initclass(c, JBOX_FONTATTR);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 40.");
    // Goes through setText, because writing the field directly would not repaint; the colour below
    // has its setter for the same reason.
    class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, nullptr, reinterpret_cast<method>(setText),
                                     int32_t(offsetof(t_markup, text))));
    class_addattr(c, attr_offset_array_new("textcolor", gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(setTextcolor), 0,
                                           int32_t(offsetof(t_markup, textcolor))));
    class_addmethod(c, reinterpret_cast<method>(markupSet), "set", ATOMTYPE_GIMME, 0);
    // Takes a C string instead of atoms, so it is registered as untyped, for calls from code.
    class_addmethod(c, reinterpret_cast<method>(markupPrepend2), "prepend2", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(markupNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(markupFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(markupNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(markupNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    markupClass = c;
}

} // namespace tessel::browser
