// The details panel box and the component it shows in each view.
#include "dataview/sidebar/details_panel.h"

#include <algorithm>
#include <cstdio>

#include "box/box_making.h"
#include "dataview/sidebar/sidebar_helpers.h"
#include "graphics/look_and_feel.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "object/liveness.h"

namespace tessel::dataview {

namespace {

// The panel is its own first inlet, without a border, and grows both ways.
constexpr int32_t kDetailsNewFlags = 67;
constexpr float kHeadlineSize = 14, kTextSize = 12, kLinkSize = 13;
// A link button's top sits kButtonBottom above the panel's lower edge, so a button 20 high leaves
// 5 pixels under it, the same as kMargin.
constexpr int kMargin = 5, kHeadlineTop = 10, kButtonHeight = 20, kButtonBottom = 25;

t_class *detailsClass = nullptr;

method dtFn(auto f) { return reinterpret_cast<method>(f); }

bool empty(t_symbol *s) { return !s || !*s->s_name; }

// The init lambda gives the fields their starting values. A null component is how the other
// methods tell that no view has been made yet.
void *detailsNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto init = [](t_details *x) {
        x->component = nullptr;
        t_symbol *none = gensym("");
        x->fontname = x->deftitle = x->defdigest = x->defdesc = none;
        // Each button is a pair, link word then text, and rebuild() takes empty words as no
        // button.
        for (t_symbol **b : {x->button1, x->button2, x->button3}) b[0] = b[1] = none;
        x->bgcolor = x->defaultbgcolor = {1, 1, 1, 1};
        x->titlecolor = x->defaulttitlecolor = x->textcolor = {0, 0, 0, 1};
        x->linkcolor = {0, 0, 1, 1};
    };
    return box::newBoxFromDictionary<t_details>(detailsClass, kDetailsNewFlags,
                                                box::kBoxRestyle | box::kBoxClearSetFlags, argc, argv, init);
}

void detailsFree(t_details *x) { jbox_free(&x->box); }

// The component is noted in x->component before release() hands it to the view. A second view
// overwrites that pointer, so from then on "show" and "getname" work with the newer component
// alone.
void *detailsNewPatcherView(t_details *x, t_object *view) {
    auto c = std::make_unique<DetailsComponent>(x);
    c->setVisible(true);
    x->component = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

void *detailsNothing(t_details *, t_object *) { return nullptr; }

// With no component yet the message is dropped, not stored, so a view made later starts without
// it. A null word becomes the empty symbol, and an empty title selects the defaults.
void *detailsShow(t_details *x, t_symbol *title, t_symbol *second) {
    if (x->component) x->component->show(title ? title : gensym(""), second ? second : gensym(""));
    return nullptr;
}

// The title goes back through out; the return value is null in every case. The empty symbol can
// mean that no view has been made or that the defaults are showing.
void *detailsGetName(t_details *x, t_symbol **out) {
    if (out) *out = x->component ? x->component->title() : gensym("");
    return nullptr;
}

t_max_err detailsNotify(t_details *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

DetailsComponent::DetailsComponent(t_details *box) : box_(box), title_(gensym("")), second_(gensym("")) {}

// Members are destroyed after this body, so the buttons still exist here and can let go of their
// listener first.
DetailsComponent::~DetailsComponent() {
    for (auto &b : buttons_)
        if (b) b->removeListener(this);
}

// The order matters: rebuild() gives linkFont_ to the buttons it makes, and resized() measures
// their texts with it and reads the showingDefaults_ that rebuild() sets. resized() is called by
// hand because the bounds have not changed, so the toolkit would not call it.
void DetailsComponent::show(t_symbol *title, t_symbol *second) {
    title_ = title;
    second_ = second;
    linkFont_ = graphics::interfaceFont(kLinkSize, juce::Font::underlined);
    shown_ = true;
    rebuild();
    resized();
    repaint();
}

juce::String DetailsComponent::headline() const { return headline_.getText(); }

// With an empty title, a deftitle of Help and a defdigest of Basics give "Help - Basics" with Help
// alone in bold, and defdesc becomes the description. A title of gain gives just "gain" in bold
// and no description, so paint() stops after the headline.
void DetailsComponent::rebuild() {
    headline_ = juce::AttributedString();
    const juce::Font bold = graphics::interfaceFont(kHeadlineSize, juce::Font::bold);
    const juce::Font plain = graphics::interfaceFont(kHeadlineSize, juce::Font::plain);
    if (empty(title_)) {
        headline_.append(sidebar::symbolText(box_->deftitle), bold);
        headline_.append(" - ", plain);
        headline_.append(sidebar::symbolText(box_->defdigest), plain);
        description_ = sidebar::symbolText(box_->defdesc);
        showingDefaults_ = true;
    } else {
        headline_.append(sidebar::symbolText(title_), bold);
        description_ = {};
        showingDefaults_ = false;
    }
    headline_.setJustification(juce::Justification::topLeft);
    // Buttons are made once, from the attributes as they are then.
    static const char *const names[3] = {"button1", "button2", "button3"};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // A slot still without a button is tried again at the next show, so an attribute filled in
        // later can still produce one.
        if (buttons_[i]) continue;
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // With av null the call allocates the atoms, which are freed below. The two symbols are
        // interned, so the pointers taken from the atoms outlast them.
        if (object_attr_getvalueof(box_, gensym(names[i]), &ac, &av) != KERNEL_ERR_NONE) continue;
        t_symbol *link = ac == 2 ? atom_getsym(av) : nullptr;
        t_symbol *text = ac == 2 ? atom_getsym(av + 1) : nullptr;
        sysmem_freeptr(av);
        // The attribute always holds two words; one given leaves the second
        // empty, which counts as not given.
        if (empty(link) || empty(text)) continue;
        auto b = std::make_unique<juce::HyperlinkButton>(sidebar::symbolText(text), juce::URL());
        b->setFont(linkFont_, false, juce::Justification::topLeft);
        b->setColour(juce::HyperlinkButton::textColourId, sidebar::colourOf(box_->linkcolor));
        b->addListener(this);
        // Added hidden; resized() places it and makes it visible once a title is showing.
        addChildComponent(*b);
        links_[i] = link;
        buttons_[i] = std::move(b);
    }
}

void DetailsComponent::resized() {
    layout_.createLayoutWithBalancedLineLengths(headline_, float(std::max(1, getWidth() - 2 * kMargin)));
    // Buttons run left to right, and empty slots take no room. In a panel 200 high with texts 40
    // and 60 wide, the first button gets x 5, y 175 and width 45, and x moves on to 60 for the
    // second, which leaves a gap of 10.
    int x = kMargin;
    for (auto &b : buttons_) {
        if (!b) continue;
        if (showingDefaults_) {
            b->setVisible(false);
            continue;
        }
        const int w = int(linkFont_.getStringWidthFloat(b->getButtonText()));
        b->setBounds(x, getHeight() - kButtonBottom, w + kMargin, kButtonHeight);
        b->setVisible(true);
        x += w + 15;
    }
}

void DetailsComponent::paint(juce::Graphics &g) {
    g.fillAll(sidebar::colourOf(showingDefaults_ ? box_->defaultbgcolor : box_->bgcolor));
    g.setColour(sidebar::colourOf(box_->textcolor));
    g.drawLine(0, 0, float(getWidth()), 0);
    if (!shown_) return;
    // headline_ is kept without a colour and a copy is coloured here, so a changed title colour
    // shows at the next repaint without a rebuild.
    juce::AttributedString coloured = headline_;
    coloured.setColour(sidebar::colourOf(showingDefaults_ ? box_->defaulttitlecolor : box_->titlecolor));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(coloured, float(std::max(1, getWidth() - 2 * kMargin)));
    const float h = layout.getHeight();
    layout.draw(g, {float(kMargin), float(kHeadlineTop), float(getWidth() - 2 * kMargin), h});
    // The description fills the space between the headline and the buttons. With a headline 17
    // high in a panel 150 high it starts at 37 and is 88 high, so it ends at 125, where the
    // buttons begin. In a panel too low for that the rectangle is empty and nothing more is drawn.
    const juce::Rectangle<int> text(kMargin, int(h) + 20, getWidth() - 2 * kMargin, getHeight() - int(h) - 45);
    if (text.isEmpty() || description_.isEmpty()) return;
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(text);
    g.setColour(sidebar::colourOf(box_->textcolor));
    g.setFont(graphics::interfaceFont(kTextSize, juce::Font::plain));
    g.drawFittedText(description_, text, juce::Justification::topLeft, 200, 1.0f);
}

void DetailsComponent::buttonClicked(juce::Button *b) {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == b) {
            // The view owns this component, not the box, so the box is checked before it is used.
            // links_ has the same index as buttons_.
            if (object::isLiveObject(&box_->box.b_ob)) object_notify(box_, gensym("action"), links_[i]);
            return;
        }
}

void details_initclass() {
    if (detailsClass) return;
    t_class *c = class_new("details", dtFn(detailsNew), dtFn(detailsFree), int32_t(sizeof(t_details)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 100 100");
    class_addattr(c, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_details, fontname))));
    for (auto [name, offset] : {std::pair{"deftitle", offsetof(t_details, deftitle)},
                                std::pair{"defdigest", offsetof(t_details, defdigest)},
                                std::pair{"defdesc", offsetof(t_details, defdesc)}})
        class_addattr(c, attr_offset_new(name, gensym("symbol"), 0, nullptr, nullptr, int32_t(offset)));
    for (auto [name, offset] : {std::pair{"button1", offsetof(t_details, button1)},
                                std::pair{"button2", offsetof(t_details, button2)},
                                std::pair{"button3", offsetof(t_details, button3)}})
        class_addattr(c, attr_offset_array_new(name, gensym("symbol"), 2, 0, nullptr, nullptr, 0, int32_t(offset)));
    for (auto [name, offset] : {std::pair{"bgcolor", offsetof(t_details, bgcolor)},
                                std::pair{"defaultbgcolor", offsetof(t_details, defaultbgcolor)},
                                std::pair{"titlecolor", offsetof(t_details, titlecolor)},
                                std::pair{"defaulttitlecolor", offsetof(t_details, defaulttitlecolor)},
                                std::pair{"textcolor", offsetof(t_details, textcolor)},
                                std::pair{"linkcolor", offsetof(t_details, linkcolor)}}) {
        class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                               dtFn(jgraphics_attr_setrgba), 0, int32_t(offset)));
        // The colours are marked for repainting. The default texts above are not, and they are
        // read again at the next "show".
        class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    }
    class_addmethod(c, dtFn(detailsNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, dtFn(detailsNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, dtFn(detailsNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, dtFn(detailsNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, dtFn(detailsNothing), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, dtFn(detailsGetName), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, dtFn(detailsShow), "show", ATOMTYPE_DEFSYM, ATOMTYPE_DEFSYM, 0);
    class_register(gensym("box"), c);
    detailsClass = c;
}

} // namespace tessel::dataview
