// The "nobox" class "caption": shows a caption bubble beside an anchor
// rectangle on request and takes it away on "hide", when the pointer leaves
// the anchor, or when the object is freed. A second "show" replaces the
// caption still shown.
#include "inspector/toolbar/toolbar_classes.h"

#include <memory>

#include "graphics/look_and_feel.h"
#include "kernel/toolkit_text.h"
#include "patcherview/toolbar_caption.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

using patcherview::ToolbarCaptionComponent;

class CaptionHolder : public patcherview::ToolbarCaptionContainer {
public:
    void hold(std::unique_ptr<ToolbarCaptionComponent> c) { caption_ = std::move(c); }
};

struct t_caption {
    t_object ob;
    // Owned; it holds the caption shown, which may take itself away when
    // the pointer leaves its anchor, so the object asks the container for it.
    CaptionHolder *container;
};

t_class *captionClass = nullptr;

juce::Colour colourOr(const t_jrgba *given, const char *name) {
    if (!given) return graphics::interfaceColours(name).first;
    return juce::Colour(jrgba_to_colour(given));
}

juce::Rectangle<int> truncated(const t_rect &r) { return {int(r.x), int(r.y), int(r.width), int(r.height)}; }

void *captionNew() {
    auto *x = static_cast<t_caption *>(object_alloc(captionClass));
    if (!x) return nullptr;
    x->container = new CaptionHolder;
    return x;
}

void captionFree(t_caption *x) {
    x->container->dismissCaption();
    delete x->container;
    x->container = nullptr;
}

void *captionShow(t_caption *x, t_object *anchor, t_rect *rect, const char *text, t_jrgba *textColour,
                  t_jrgba *background, t_atom_long side, t_atom_long edgeLines) {
    const juce::Colour ink = colourOr(textColour, "toolbar_enabled_off");
    const juce::Colour paper = colourOr(background, "toolbar_background_active");
    t_rect window{0, 0, 0, 0};
    if (anchor) {
        double v[4] = {0, 0, 0, 0};
        if (object_attr_getdouble_array(anchor, gensym("windowrect"), 4, v) == 4) window = {v[0], v[1], v[2], v[3]};
    }
    const t_rect hover = rect ? *rect : t_rect{0, 0, 0, 0};
    auto c = std::make_unique<ToolbarCaptionComponent>(x->container, kernel::toolkitText(text ? text : ""),
                                                       truncated(hover), int(side), truncated(window), paper, ink,
                                                       edgeLines != 0);
    x->container->hold(std::move(c));
    return nullptr;
}

void *captionHide(t_caption *x) {
    x->container->dismissCaption();
    return nullptr;
}

} // namespace

void caption_initclass() {
    if (captionClass) return;
    t_class *c = class_new("caption", toolbarMethod(captionNew), toolbarMethod(captionFree), int32_t(sizeof(t_caption)),
                           nullptr, 0);
    class_addmethod(c, toolbarMethod(captionShow), "show", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(captionHide), "hide", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    captionClass = c;
}

} // namespace tessel::inspector
