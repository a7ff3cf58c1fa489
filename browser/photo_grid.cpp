// The "photogrid" box: results of a controller as a scrolling grid of
// square thumbnails, loaded one result per main-thread pass. The viewport
// lays the grid out (photo_grid_layout.h), the content keeps the items and
// the selection, each item draws its thumbnail (an image file, the picture
// inside a snippet file, an SVG, or what an image supplier gives), its
// texts while hovered, a play button where previews play, and reports
// clicks, hovering, drags and context-menu choices to the box, which
// passes them on to the controller. Without a controller, files dropped on
// the grid are added to it. Main thread only.
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/browser_classes.h"
#include "browser/photo_grid_layout.h"
#include "browser/row_list_attr.h"
#include "editing/drag_service.h"
#include "kernel/main_thread.h"
#include "patcher/drag_record.h"
#include "tessel/app/jcolor.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/accessors.h"
#include "tessel/box/jbox.h"
#include "tessel/editing/drag.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// The grid fills itself from its controller in small steps: a refresh empties it, asks for the
// result count and queues the loader, and every loader pass turns one result into an item and
// queues the next until the count is reached. The items never speak to the controller themselves;
// they send messages to their own box, whose methods forward them when a controller is set. The
// box outlives its component, so box code reaches the items through a pointer that is null while
// no patcher view has one. Selection and layout live in the content component, and the viewport
// recomputes columns and height whenever an item is added or its size changes.
class PhotoGrid2Component;
class PhotoGrid2ContentComponent;

// The object system allocates this struct as raw memory and runs no constructors, so its fields
// must stay plain types and gridNew has to set them. The attributes read and write fields by byte
// offset, which means that a field's type must agree with the type name given in
// photogrid_initclass.
struct t_photogrid {
    // This must stay the first field, because the object system and the jbox functions treat a
    // pointer to the grid as a pointer to its box.
    t_jbox box;
    t_object *view;
    // Borrowed: the component is handed to the patcher view in gridNewPatcherView, and
    // gridFreePatcherView sets this back to null. Test it, or use contentOf, before each use.
    PhotoGrid2Component *grid;
    t_object *controller;
    t_symbol *controllername;
    t_object *imagesupplier;
    t_jrgba bgcolor;
    t_jrgba imagebgcolor;
    int32_t resultcount;
    // Index of the next result to ask the controller for. Loading is finished once it reaches
    // resultcount.
    int32_t loaded;
    t_symbol *kind;
    t_atom_long itemsize;
    char centeringmode;
    char scalingmode;
    char playpreview;
    char readpending;
    char multiselect;
    t_qelem *loader;
};

t_class *gridClass = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }
// Messages sent with object_method carry their integers in pointer-sized slots, so each integer
// argument has to pass through here.
void *arg(t_atom_long v) { return reinterpret_cast<void *>(v); }
juce::Colour colourOf(const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}
// The fallback covers both an unknown colour name and a failed lookup. Only the first of the two
// colours the lookup gives is used.
juce::Colour interfaceColour(const char *name, juce::Colour fallback) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (jcolor_lookup(sym(name)) && jcolor_getcolor(sym(name), &on, &off) == KERNEL_ERR_NONE) return colourOf(on);
    return fallback;
}

// The source image of a file of the kind, or an invalid image.
juce::Image sourceImage(t_photogrid *box, int index, const std::string &path, t_pathid pathid) {
    if (box->imagesupplier) {
        void *surface = nullptr;
        object_method(box->imagesupplier, sym("supplyimage"), arg(index), path.c_str(), arg(pathid), &surface);
        // A supplier's surface is the drawing layer's; it hands it over as a
        // toolkit image only through the supplier, which this grid does not
        // read pixels from.
        return {};
    }
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (box->kind == sym("imagefile")) return juce::ImageFileFormat::loadFrom(file);
    if (box->kind == sym("snippetfile")) {
        const juce::var json = juce::JSON::parse(file);
        // A snippet file is JSON that holds its picture as Base64 text. A missing level yields an
        // empty var rather than an error, so a file without a patcher, snippetinfo or image entry
        // ends as an empty string and is turned away by the next test.
        const juce::String text = json["patcher"]["snippetinfo"]["image"].toString();
        juce::MemoryOutputStream png;
        if (text.isEmpty() || !juce::Base64::convertFromBase64(png, text)) return {};
        return juce::ImageFileFormat::loadFrom(png.getData(), png.getDataSize());
    }
    return {};
}

// The source drawn into a cw x ch thumbnail: cropped to the cell's shape
// (centred or from the corner) or fitted whole from the top-left corner.
juce::Image thumbnailOf(const juce::Image &src, int cw, int ch, const t_photogrid *box) {
    // A cell of 2 pixels or less leaves nothing to draw into, since the caller takes 2 off each
    // side.
    if (cw <= 0 || ch <= 0) return {};
    juce::Image out(juce::Image::ARGB, cw, ch, true);
    juce::Graphics g(out);
    g.fillAll(colourOf(box->imagebgcolor));
    const int iw = src.getWidth(), ih = src.getHeight();
    // A source without pixels still gives a plain tile in the background colour, and the divisions
    // below never see a zero.
    if (iw <= 0 || ih <= 0) return out;
    if (box->scalingmode == 1) {
        double w = iw, h = ih;
        // Fitting only shrinks. A 400 x 200 source in a 100 x 100 cell gets the scale min(0.25,
        // 0.5) = 0.25 and is drawn 100 x 50, a 200 x 50 one becomes 100 x 25, and one smaller than
        // the cell keeps its size. The background colour shows in the rest.
        if (iw > cw && ih > ch) {
            const double s = std::min(double(cw) / iw, double(ch) / ih);
            w = iw * s;
            h = ih * s;
        } else if (iw > cw) {
            w = cw;
            h = ih * double(cw) / iw;
        } else if (ih > ch) {
            h = ch;
            w = iw * double(ch) / ih;
        }
        g.drawImage(src, 0, 0, int(w), int(h), 0, 0, iw, ih);
        return out;
    }
    int sx = 0, sy = 0, sw = iw, sh = ih;
    // Cropping keeps the cell's proportions and cuts the longer side. For 400 x 200 in a 100 x 100
    // cell the ratio 2 is above 1, so sw = 200 * 100 / 100 = 200, and sx is 100 when centred or 0
    // from the corner. A 200 x 400 source takes the other branch, with sh = 200 and sy = 100.
    // Smaller sources are enlarged to fill the cell.
    if (double(iw) / ih > double(cw) / ch) {
        sw = int(double(ih) * cw / ch);
        if (box->centeringmode) sx = (iw - sw) / 2;
    } else {
        sh = int(double(iw) * ch / cw);
        if (box->centeringmode) sy = (ih - sh) / 2;
    }
    g.drawImage(src, 0, 0, cw, ch, sx, sy, sw, sh);
    return out;
}

// ---- the components ----

class Photo2Component : public juce::Component, private juce::Timer {
public:
    Photo2Component(PhotoGrid2ContentComponent *content, std::string path, t_pathid pathid, bool button);
    // Position in the content's item list, sent with every message to the box. add() rewrites it
    // each time the item is put back into the grid.
    int index = 0;
    const std::string &path() const { return path_; }
    t_pathid pathid() const { return pathid_; }
    void clearPreview() { started_ = playing_ = false; }
    void setPreview(bool started, bool playing) {
        started_ = started;
        playing_ = playing;
    }
    bool previewPlaying() const { return playing_; }
    const juce::Image &picture() const { return thumbnail_; }

    void paint(juce::Graphics &g) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void timerCallback() override;
    // A 24 x 24 square, centred across the cell and 20 pixels below its top: in a cell 100 wide it
    // spans x 38 to 62. Painting and hit testing share it, so the drawn circle and the clickable
    // area stay together.
    juce::Rectangle<int> buttonArea() const { return {int(getWidth() * 0.5 - 12), 20, 24, 24}; }
    void drawTexts(juce::Graphics &g);

    PhotoGrid2ContentComponent *content_;
    std::string path_;
    t_pathid pathid_;
    juce::Image thumbnail_;
    std::unique_ptr<juce::Drawable> svg_;
    // started_ says that the preview has been begun and playing_ that it is running now. Started
    // but not playing means paused, which shows the play triangle again.
    bool isSvg_, button_, started_ = false, playing_ = false, overButton_ = false, hovering_ = false;
    // noImage_ and tried_ keep a failed load from being repeated at every repaint. dragStarted_
    // limits a press to one drag attempt and is reset on release.
    bool pressed_ = false, dragStarted_ = false, noImage_ = false, tried_ = false;
    // alpha_ is the strength of the dark hover overlay, and step_ is what each timer tick adds to
    // it, negative while fading out.
    float alpha_ = 0, step_ = 0;
};

// Holds the visible items in order and a cache of all items made so far, keyed by path. The list
// has plain pointers and the cache owns the components, so an item must not leave the cache while
// the list names it.
class PhotoGrid2ContentComponent : public juce::Component {
public:
    explicit PhotoGrid2ContentComponent(t_photogrid *box) : box_(box) {}
    // The items are taken off as children while this component is still whole; after that the
    // members go and the cache deletes them.
    ~PhotoGrid2ContentComponent() override {
        for (Photo2Component *p : items_) removeChildComponent(p);
    }

    t_photogrid *box() const { return box_; }
    int columns = 2;
    bool multiselect = true;
    // Index of the item whose preview button was last used, or -1. It stays set while that preview
    // is paused.
    int playing = -1;
    // Anchor for a shift-click range, or -1 when there is none.
    int lastClicked = -1;
    juce::SparseSet<int> selection;
    const std::vector<Photo2Component *> &items() const { return items_; }

    // Empties the grid but not the cache, so a path that turns up again in the next results keeps
    // its loaded picture. The selection and both indices go too, since they count positions in the
    // old list.
    void clear() {
        for (Photo2Component *p : items_) removeChildComponent(p);
        items_.clear();
        selection.clear();
        playing = lastClicked = -1;
    }
    // An item for the file, the one shown before for it when there is one.
    void add(const std::string &path, t_pathid pathid) {
        auto &kept = cache_[path];
        if (!kept) kept = std::make_unique<Photo2Component>(this, path, pathid, box_->playpreview != 0);
        // A reused item may still carry the play state it had in the earlier results.
        kept->clearPreview();
        kept->index = int(items_.size());
        items_.push_back(kept.get());
        addAndMakeVisible(*kept);
        resized();
        repaint();
    }
    bool isSelected(int i) const { return selection.contains(i); }

    // Applies one click to the selection. The order of the tests matters: a row out of range
    // clears everything, then the command key toggles, then shift extends, and only then is a
    // plain click considered.
    void selectByModifiers(int row, const juce::ModifierKeys &mods) {
        const int n = int(items_.size());
        if (row < 0 || row >= n) {
            selection.clear();
            lastClicked = -1;
        } else if (multiselect && mods.isCommandDown()) {
            if (selection.contains(row)) selection.removeRange({row, row + 1});
            else selection.addRange({row, row + 1});
            lastClicked = row;
        } else if (multiselect && mods.isShiftDown() && lastClicked >= 0) {
            const int a = std::min(lastClicked, row), b = std::max(lastClicked, row);
            // Ranges here exclude their end, hence the + 1: an anchor at 2 and a click on 5 add
            // {2, 6}, which is rows 2 to 5. The range joins what was already selected, and the
            // clicked row becomes the next anchor.
            selection.addRange({std::max(a, 0), std::min(b, n - 1) + 1});
            lastClicked = row;
        } else if (mods.isPopupMenu() && selection.contains(row)) {
        } else if (!(multiselect && selection.contains(row))) {
            selection.clear();
            selection.addRange({row, row + 1});
            lastClicked = row;
        } else {
            lastClicked = row;
        }
        for (Photo2Component *p : items_) p->repaint();
    }

    // Rows out of range are dropped and duplicates merge. With 10 items, {7, 3, 99} selects 3 and
    // 7. The anchor stays if it is still selected, otherwise it moves to the lowest selected row,
    // or to -1 when nothing is selected.
    void setSelection(const std::vector<int> &rows) {
        selection.clear();
        for (int r : rows)
            if (r >= 0 && r < int(items_.size())) selection.addRange({r, r + 1});
        if (lastClicked < 0 || !selection.contains(lastClicked))
            lastClicked = selection.isEmpty() ? -1 : selection[0];
        for (Photo2Component *p : items_) p->repaint();
    }

    // Keeps at most one item in the playing state: the item that played before is reset and
    // repainted before the new index is stored. The calling item sets its own flags first; the
    // request itself goes to the image supplier, if there is one.
    void playPreview(int index, bool on) {
        if (playing >= 0 && playing != index && playing < int(items_.size())) {
            items_[size_t(playing)]->clearPreview();
            items_[size_t(playing)]->repaint();
        }
        playing = index;
        if (box_->imagesupplier && index >= 0 && index < int(items_.size()))
            object_method(box_->imagesupplier, sym("playpreview"), box_, arg(index),
                          items_[size_t(index)]->path().c_str(), arg(items_[size_t(index)]->pathid()), arg(on ? 1 : 0));
    }

    juce::String dragDescription() {
        if (!box_->controller) return {};
        // The record is held by reference and filled by the calls in the loop, so the test at the
        // end sees what was added. Results for which the controller gives no item are left out,
        // and when none gives one the empty string tells mouseDrag not to start.
        const patcher::DragRecord &drag = editing::newDrag();
        for (int i = 0; i < selection.size(); ++i) {
            t_object *item = nullptr;
            object_method(&box_->box.b_ob, sym("getdrag"), arg(selection[i]), &item);
            if (item) editing::dragOwnItem(item);
        }
        return drag.items.empty() ? juce::String() : juce::String(editing::dragToString());
    }

    juce::Image dragPicture() {
        // The picture is as large as the whole content, with each selected thumbnail at its place
        // in the grid, so that it can lie exactly over the originals when the drag begins. An
        // image needs at least one pixel each way, hence the lower bound of 1.
        juce::Image picture(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
        juce::Graphics g(picture);
        for (int i = 0; i < selection.size(); ++i) {
            const int r = selection[i];
            if (r < 0 || r >= int(items_.size())) continue;
            Photo2Component *p = items_[size_t(r)];
            g.drawImageAt(p->picture(), p->getX() + 1, p->getY() + 1);
        }
        picture.multiplyAllAlphas(0.6f);
        return picture;
    }

    void paint(juce::Graphics &g) override { g.fillAll(colourOf(box_->bgcolor)); }
    // Places the items for the current columns value, which the viewport must have set before. The
    // image supplier is told the cell size every time, so it can prepare pictures that match.
    void resized() override {
        const int w = getWidth();
        for (size_t i = 0; i < items_.size(); ++i) {
            const GridCell c = gridCell(w, columns, int(i));
            items_[i]->setBounds(c.x, c.y, c.size, c.size);
        }
        if (box_->imagesupplier) {
            const int s = gridCellSize(w, columns);
            object_method(box_->imagesupplier, sym("imagedimensions"), arg(s), arg(s));
        }
    }

private:
    t_photogrid *box_;
    std::vector<Photo2Component *> items_;
    // Keeps items by full path until the content itself is destroyed, across any number of
    // refreshes.
    std::map<std::string, std::unique_ptr<Photo2Component>> cache_;
};

class PhotoGrid2Component : public juce::Viewport {
public:
    explicit PhotoGrid2Component(t_photogrid *box) : content_(box) {
        // The content is a member of this viewport, so the viewport is told not to delete it.
        setViewedComponent(&content_, false);
        // Only vertical scrolling is offered, because the content is always made as wide as the
        // viewport.
        setScrollBarsShown(true, false);
    }
    // Lets go of the content before the member is destroyed, which happens earlier than the end of
    // the Viewport base.
    ~PhotoGrid2Component() override { setViewedComponent(nullptr, false); }
    PhotoGrid2ContentComponent &content() { return content_; }

    // Works from the outside in: the width and item size give the columns, the columns and item
    // count give the height, and then the cells are placed. It runs for every added item as well
    // as for a change of size.
    void resized() override {
        juce::Viewport::resized();
        // The viewport's own width: a scroll bar, when the grid needs one,
        // lies over the last column's edge rather than taking a column.
        const int w = getWidth();
        t_photogrid *box = content_.box();
        content_.columns = gridColumns(w, int(box->itemsize));
        content_.setSize(w, gridContentHeight(w, content_.columns, int(content_.items().size())));
        // setSize calls resized only when the size really changes. A new column count or a new
        // item in a part-filled row can leave the size as it was, so the cells are placed
        // explicitly.
        content_.resized();
    }
    void relayout() { resized(); }

private:
    PhotoGrid2ContentComponent content_;
};

Photo2Component::Photo2Component(PhotoGrid2ContentComponent *content, std::string path, t_pathid pathid, bool button)
    : content_(content), path_(std::move(path)), pathid_(pathid), button_(button) {
    // The suffix is compared exactly, and the size test asks for at least one character in front
    // of it.
    isSvg_ = path_.size() > 4 && path_.compare(path_.size() - 4, 4, ".svg") == 0;
}

// Fetches the texts from the box at each drawing and keeps no copy. With a description the name
// takes the upper half and the description the lower; without one the name stands alone in the
// lower half. Null texts are drawn as empty ones.
void Photo2Component::drawTexts(juce::Graphics &g) {
    t_photogrid *box = content_->box();
    char *name = nullptr, *description = nullptr;
    object_method(&box->box.b_ob, sym("gettext"), arg(index), &name, &description);
    const int w = getWidth() - 2, h = getHeight();
    g.setColour(juce::Colours::white);
    const juce::Font plain("Arial", 12, juce::Font::plain);
    if (description && *description) {
        g.setFont(plain.boldened());
        g.drawFittedText(juce::String::fromUTF8(name ? name : ""), 1, 0, w, h / 2, juce::Justification::centred, 2);
        g.setFont(plain);
        g.drawFittedText(juce::String::fromUTF8(description), 1, h / 2, w, h / 2, juce::Justification::centred, 2);
    } else {
        g.setFont(plain.boldened());
        g.drawFittedText(juce::String::fromUTF8(name ? name : ""), 1, h / 2, w, h / 2, juce::Justification::centred, 2);
    }
}

void Photo2Component::paint(juce::Graphics &g) {
    t_photogrid *box = content_->box();
    const juce::Colour ink = interfaceColour("patcherbrowser_results_lightrowbg", juce::Colours::lightgrey);
    if (isSvg_) {
        if (!svg_ && !noImage_) {
            svg_ = juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(path_.c_str())));
            // Black shapes are recoloured to the interface's light row colour so that they stand
            // out on a dark grid.
            if (svg_) svg_->replaceColour(juce::Colours::black, ink);
            else noImage_ = true;
        }
        if (svg_)
            svg_->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    } else {
        // The first paint is the only one that loads. By then the item has been given its cell
        // size, which thumbnailOf needs.
        if (!tried_) {
            tried_ = true;
            const juce::Image src = sourceImage(box, index, path_, pathid_);
            if (src.isValid()) thumbnail_ = thumbnailOf(src, getWidth() - 2, getHeight() - 2, box);
            else noImage_ = true;
        }
        if (thumbnail_.isValid()) g.drawImageAt(thumbnail_, 0, 0);
    }
    if (noImage_) {
        // The placeholder: a framed square with a cross, 60 % of the cell.
        const juce::Rectangle<float> r(getWidth() * 0.2f, getHeight() * 0.2f, getWidth() * 0.6f, getHeight() * 0.6f);
        g.setColour(ink);
        g.drawRect(r, 2);
        g.drawLine(r.getX(), r.getY(), r.getRight(), r.getBottom(), 2);
        g.drawLine(r.getRight(), r.getY(), r.getX(), r.getBottom(), 2);
        drawTexts(g);
    }
    // The overlay outlasts the hover while it fades, but the texts and the button vanish as soon
    // as the mouse leaves.
    if (alpha_ > 0) {
        g.setColour(juce::Colour(40, 40, 40).withAlpha(alpha_));
        g.fillRect(1, 1, getWidth() - 2, getHeight() - 2);
        if (hovering_) {
            // An item with the placeholder has already drawn its texts above, so drawing them
            // again would double them.
            if (!noImage_) drawTexts(g);
            if (button_) {
                const juce::Rectangle<int> b = buttonArea();
                g.setColour(juce::Colours::white.withAlpha(overButton_ ? 0.8f : 0.6f));
                g.drawEllipse(b.toFloat(), 4);
                // Taking 7 off each side of the 24 pixel button leaves a 10 x 10 symbol. The pause
                // bars are then 4 wide with a gap of 2, and the triangle starts 1 pixel in.
                juce::Rectangle<float> in = b.toFloat().reduced(7);
                if (started_ && playing_) {
                    g.fillRect(in.getX(), in.getY(), in.getWidth() * 0.4f, in.getHeight());
                    g.fillRect(in.getX() + in.getWidth() * 0.6f, in.getY(), in.getWidth() * 0.4f, in.getHeight());
                } else {
                    juce::Path p;
                    p.addTriangle(in.getX() + in.getWidth() * 0.1f, in.getY(), in.getRight(), in.getCentreY(),
                                  in.getX() + in.getWidth() * 0.1f, in.getBottom());
                    g.fillPath(p);
                }
            }
        }
    }
    // Drawn last so that the frame lies over the picture and the hover overlay.
    if (content_->isSelected(index)) {
        g.setColour(interfaceColour("patcher_box_selection", juce::Colour::fromFloatRGBA(0.3f, 0.6f, 1.0f, 1.0f)));
        g.drawRect(juce::Rectangle<float>(0, 0, float(int(getWidth() - 1.5)), float(int(getHeight() - 1.5))), 3);
    }
}

// The overlay starts at 0.2 on entry; the first tick makes it 0.4 and the second stops the timer.
// On leaving, two ticks bring it from 0.4 through 0.2 to 0 and the third stops. The end test comes
// before the step, which keeps the value within that range.
void Photo2Component::timerCallback() {
    if ((step_ > 0 && alpha_ >= 0.4f) || (step_ < 0 && alpha_ <= 0)) {
        stopTimer();
        return;
    }
    alpha_ += step_;
    repaint();
}

void Photo2Component::mouseMove(const juce::MouseEvent &e) {
    const bool over = button_ && buttonArea().contains(e.getPosition());
    // Repaints only when the pointer crosses the button's edge, not on each move.
    if (over != overButton_) {
        overButton_ = over;
        repaint();
    }
}

void Photo2Component::mouseEnter(const juce::MouseEvent &) {
    // An item lives on in the cache after clear(), but its index then names no result, so nothing
    // is sent while the list is empty.
    if (!content_->items().empty()) object_method(&content_->box()->box.b_ob, sym("mousetrack"), arg(index));
    hovering_ = true;
    alpha_ = 0.2f;
    step_ = 0.2f;
    startTimer(100);
    repaint();
}

void Photo2Component::mouseExit(const juce::MouseEvent &) {
    hovering_ = false;
    overButton_ = false;
    step_ = -0.2f;
    startTimer(100);
}

void Photo2Component::mouseDown(const juce::MouseEvent &e) {
    // Showing a menu or telling the controller of a click can run code that closes the browser and
    // deletes this item. The guarded pointer turns null in that case and is tested before members
    // are used again.
    juce::Component::SafePointer<Photo2Component> self(this);
    t_object *box = &content_->box()->box.b_ob;
    if (e.mods.isPopupMenu()) {
        long n = 0;
        t_symbol **items = nullptr;
        object_method(box, sym("getcontextmenu"), arg(index), &n, &items);
        if (n > 0 && items) {
            t_jpopupmenu *menu = jpopupmenu_create();
            // Menu ids start at 1 because 0 means that nothing was chosen. The controller gets the
            // choice counted from 0, so the third entry has id 3 and is sent as 2.
            for (long i = 0; i < n; ++i)
                jpopupmenu_additem(menu, int(i + 1), items[i] ? items[i]->s_name : "", nullptr, 0, 0, nullptr);
            const juce::Point<int> at = juce::Desktop::getMousePosition();
            const int chosen = jpopupmenu_popup(menu, t_pt{double(at.x), double(at.y)}, 0);
            jpopupmenu_destroy(menu);
            if (chosen > 0 && self) object_method(box, sym("contextmenu"), arg(index), arg(chosen - 1));
        }
        // A context-menu click ends here: it neither changes the selection nor reports a press to
        // the controller.
        return;
    }
    pressed_ = true;
    if (button_ && buttonArea().contains(e.getPosition())) {
        // The button cycles: the first press starts, the next pauses and the one after resumes.
        // The flags are set before playPreview runs, which resets only other items.
        if (started_ && playing_) {
            playing_ = false;
            content_->playPreview(index, false);
        } else if (started_) {
            playing_ = true;
            content_->playPreview(index, true);
        } else {
            started_ = playing_ = true;
            content_->playPreview(index, true);
        }
    } else {
        // The selection is updated before the box is told, so a controller that reads the selected
        // attribute in reply sees the new rows.
        content_->selectByModifiers(index, e.mods);
        object_method(box, sym("mouse"), arg(index), arg(e.getNumberOfClicks()), arg(1));
    }
    if (self) repaint();
}

void Photo2Component::mouseDrag(const juce::MouseEvent &e) {
    if (dragStarted_ || !e.mouseWasDraggedSinceMouseDown()) return;
    // Set before the checks below, so a press that yields nothing to drag does not ask the
    // controller again at every mouse move.
    dragStarted_ = true;
    const juce::String description = content_->dragDescription();
    if (description.isEmpty()) return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!container || container->isDragAndDropActive()) return;
    const juce::Image picture = content_->dragPicture();
    const juce::Point<int> at = e.getEventRelativeTo(content_).getPosition();
    // The offset runs from the pointer to the picture's top-left corner. A press at (130, 250) in
    // the content gives (-130, -250), which puts the thumbnails right over their cells.
    const juce::Point<int> offset(-at.x, -at.y);
    // The content is the drag source, since the drag may carry several items. Dragging outside
    // this window must be allowed for the result to reach a patcher canvas in another one.
    container->startDragging(description, content_, juce::ScaledImage(picture), true, &offset);
}

void Photo2Component::mouseUp(const juce::MouseEvent &) {
    pressed_ = false;
    if (!content_->items().empty())
        object_method(&content_->box()->box.b_ob, sym("mouse"), arg(index), arg(0), arg(0));
    dragStarted_ = false;
    repaint();
}

// ---- the box ----

PhotoGrid2ContentComponent *contentOf(t_photogrid *x) { return x->grid ? &x->grid->content() : nullptr; }

void addItem(t_photogrid *x, const std::string &full, t_pathid pathid) {
    if (PhotoGrid2ContentComponent *c = contentOf(x)) {
        c->add(full, pathid);
        // The new item may need another row, and only the viewport's layout makes the content
        // taller.
        x->grid->relayout();
    }
}

// One pass of the loader. Handling a single result and queueing itself again lets the main thread
// do other work between items. With no results at all, the first pass already sends the
// results_refreshed notice.
void *gridLoad(t_photogrid *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x->controller) return nullptr;
    if (x->loaded >= x->resultcount) {
        object_notify(x, sym("results_refreshed"), nullptr);
        return nullptr;
    }
    auto *r = static_cast<t_dictionary *>(object_method(x->controller, sym("getnthresult"), arg(x->loaded)));
    if (r && object_classname(r) == sym("dictionary")) {
        t_symbol *filename = nullptr, *folder = nullptr;
        t_object *meta = nullptr;
        dictionary_getsym(r, sym("filename"), &filename);
        dictionary_getdictionary(r, sym("metadata"), &meta);
        if (meta) dictionary_getsym(reinterpret_cast<t_dictionary *>(meta), sym("path"), &folder);
        // A result that lacks a filename or folder, or whose path cannot be resolved, adds no
        // item. The counter below moves on regardless, so such a result cannot hold up the
        // loading.
        if (filename && folder) {
            const std::string full = std::string(folder->s_name) + "/" + filename->s_name;
            t_pathid pathid = 0;
            char name[MAX_PATH_CHARS];
            if (path_frompathname(full.c_str(), &pathid, name) == 0) addItem(x, full, pathid);
        }
    }
    ++x->loaded;
    qelem_set(x->loader);
    return nullptr;
}

void *gridNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<t_photogrid *>(object_alloc(gridClass));
    if (!x) return nullptr;
    // Every field gets its default before the first step that can fail, because object_free leads
    // to gridFree, which tests view, controller and loader. The defaults also precede
    // attr_dictionary_process, so values from the dictionary win.
    x->view = nullptr;
    x->grid = nullptr;
    x->controller = nullptr;
    x->controllername = sym("");
    x->imagesupplier = nullptr;
    x->bgcolor = t_jrgba{0.2, 0.2, 0.2, 1};
    x->imagebgcolor = t_jrgba{0.3, 0.3, 0.3, 1};
    x->resultcount = x->loaded = 0;
    x->kind = sym("");
    x->itemsize = kDefaultItemSize;
    x->centeringmode = 1;
    x->scalingmode = 0;
    x->playpreview = x->readpending = 0;
    x->multiselect = 1;
    x->loader = nullptr;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    attr_dictionary_process(x, d);
    // The controller is looked up once, through the object bound to its name, so it must be bound
    // before the box is made. Attaching to it brings the free notice that gridNotify waits for.
    if (*x->controllername->s_name) x->controller = static_cast<t_object *>(x->controllername->s_thing);
    if (x->controller) object_attach_byptr_register(x, x->controller, sym("nobox"));
    x->loader = qelem_new(x, reinterpret_cast<method>(gridLoad));
    jbox_ready(&x->box);
    return x;
}

// The box stops listening to the view and controller first, and the loader is freed so that no
// queued pass can run on a dead box. The jbox part goes last.
void gridFree(t_photogrid *x) {
    if (x->view) object_detach_byptr(x, x->view);
    if (x->controller) object_detach_byptr(x, x->controller);
    if (x->loader) qelem_free(x->loader);
    jbox_free(&x->box);
}

// Drops a pointer as soon as its object is freed. For the controller the pending loader pass is
// cancelled first; from then on the grid behaves like one made without a controller and accepts
// dropped files.
t_max_err gridNotify(t_photogrid *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (msg == sym("free") && sender == x->controller) {
        qelem_unset(x->loader);
        x->controller = nullptr;
    }
    if (msg == sym("free") && sender == x->view) x->view = nullptr;
    return jbox_notify(&x->box, s, msg, sender, data);
}

void *gridVis(t_photogrid *x, t_object *view) {
    if (view) object_attach_byptr_register(x, view, sym("nobox"));
    x->view = view;
    return nullptr;
}

void *gridInvis(t_photogrid *x, t_object *view) {
    // Only the view that was attached is let go; a call for another one changes nothing.
    if (view && view == x->view) {
        object_detach_byptr(x, view);
        x->view = nullptr;
    }
    return nullptr;
}

void *gridNewPatcherView(t_photogrid *x, t_object *view) {
    auto c = std::make_unique<PhotoGrid2Component>(x);
    c->setVisible(true);
    c->content().multiselect = x->multiselect != 0;
    x->grid = c.get();
    // The component passes to the view here, and the box keeps just the plain pointer set on the
    // line before.
    object_method(view, sym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

void *gridFreePatcherView(t_photogrid *x, t_object *) {
    x->grid = nullptr;
    return nullptr;
}

void *gridAdditem(t_photogrid *x, t_symbol *name) {
    if (!name || !*name->s_name) return nullptr;
    // The search works in a writable buffer, so the name is copied: a symbol's text is shared by
    // everyone who uses that symbol and must not be changed.
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", name->s_name);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(file, &path, &type, nullptr, 0) != 0) return nullptr;
    char full[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(path, file, full) != 0) return nullptr;
    addItem(x, full, path);
    return nullptr;
}

t_atom_long gridAcceptsdrag(t_photogrid *x) { return x->controller ? 0 : 1; }

// Takes the first object of the drag and ignores the rest. Its name is then searched for in the
// same way as for an additem message.
void *gridDragdrop(t_photogrid *x, t_jdrag *drag) {
    t_object *item = drag ? jdrag_getobject(drag, 0) : nullptr;
    if (!item) return nullptr;
    t_symbol *name = nullptr;
    object_method(item, sym("getname"), &name);
    if (name) gridAdditem(x, name);
    return nullptr;
}

// Starts a new round. The counters must be reset before the loader is queued, and the layout runs
// on the emptied list so that the old height and scroll position do not remain. Without a
// controller the count stays 0 and files dropped earlier are gone.
void *gridRefresh(t_photogrid *x) {
    if (PhotoGrid2ContentComponent *c = contentOf(x)) {
        c->clear();
        x->grid->relayout();
        x->grid->setViewPosition(0, 0);
    }
    int32_t n = 0;
    if (x->controller) object_method(x->controller, sym("results_count"), &n);
    x->resultcount = n;
    x->loaded = 0;
    qelem_set(x->loader);
    // The index -1 tells the controller that no item is selected any more.
    if (x->controller) object_method(x->controller, sym("results_itemselected"), arg(-1));
    return nullptr;
}

void *gridMouse(t_photogrid *x, t_atom_long index, t_atom_long clicks, t_atom_long down) {
    // Releases are ignored. A double-click therefore arrives as two presses: the first, with a
    // click count of 1, selects, and the second, with 2, is the double-click.
    if (!x->controller || !down) return nullptr;
    object_method(x->controller, sym(clicks > 1 ? "results_itemdblclick" : "results_itemselected"), arg(index));
    return nullptr;
}

void *gridMousetrack(t_photogrid *x, t_atom_long index) {
    if (x->controller) object_method(x->controller, sym("results_displayinfo"), arg(index));
    return nullptr;
}

void *gridGetdrag(t_photogrid *x, t_atom_long index, t_object **out) {
    if (x->controller) object_method(x->controller, sym("results_getdrag"), arg(index), out);
    return nullptr;
}

// Without a controller both pointers keep what the caller put in them, which is null in drawTexts.
void *gridGettext(t_photogrid *x, t_atom_long index, char **name, char **description) {
    char scratch[32] = {0};
    if (x->controller)
        object_method(x->controller, sym("results_getitem"), arg(index), arg(0), name, nullptr, description, scratch);
    return nullptr;
}

void *gridRefreshpreview(t_photogrid *x) {
    if (PhotoGrid2ContentComponent *c = contentOf(x))
        if (c->playing >= 0 && c->playing < int(c->items().size())) c->items()[size_t(c->playing)]->repaint();
    return nullptr;
}

void *gridContextmenu(t_photogrid *x, t_atom_long index, t_atom_long choice) {
    if (x->controller) object_method(x->controller, sym("results_contextmenu"), arg(index), arg(choice));
    return nullptr;
}

void *gridGetcontextmenu(t_photogrid *x, t_atom_long index, long *count, t_symbol ***items) {
    if (x->controller) object_method(x->controller, sym("results_getcontextmenu"), arg(index), count, items);
    return nullptr;
}

// Rows come out in ascending order whatever order they were clicked in. With no component there is
// no selection, so the list is empty.
t_max_err getSelected(t_photogrid *x, t_object *, t_atom_long *ac, t_atom **av) {
    std::vector<int> rows;
    if (PhotoGrid2ContentComponent *c = contentOf(x))
        for (int i = 0; i < c->selection.size(); ++i) rows.push_back(c->selection[i]);
    return rowsToAttrAtoms(rows, ac, av);
}

t_max_err setSelected(t_photogrid *x, t_object *, t_atom_long ac, t_atom *av) {
    std::vector<int> rows;
    for (t_atom_long i = 0; i < ac; ++i) rows.push_back(int(atom_getlong(av + i)));
    if (PhotoGrid2ContentComponent *c = contentOf(x)) c->setSelection(rows);
    return KERNEL_ERR_NONE;
}

t_max_err setColour(t_photogrid *x, t_object *attr, t_atom_long argc, t_atom *argv) {
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    // One setter serves both colour attributes and tells them apart by the attribute's name.
    // Missing values fall back to black and opaque, so 0.5 0.5 becomes 0.5 0.5 0 1, and values
    // after the fourth are ignored.
    t_jrgba &c = name == sym("imagebgcolor") ? x->imagebgcolor : x->bgcolor;
    double v[4] = {0, 0, 0, 1};
    for (t_atom_long i = 0; i < argc && i < 4; ++i) v[i] = atom_getfloat(argv + i);
    c = t_jrgba{v[0], v[1], v[2], v[3]};
    if (x->grid) x->grid->repaint();
    return KERNEL_ERR_NONE;
}

void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, sym(type), 0, nullptr, nullptr, int32_t(offset)));
}

} // namespace

void photogrid_initclass() {
    // Registers the class once; later calls return at once. gridNew allocates from gridClass,
    // which is set at the very end, after registration.
    if (gridClass) return;
    t_class *c = class_new("photogrid", reinterpret_cast<method>(gridNew), reinterpret_cast<method>(gridFree),
                           int32_t(sizeof(t_photogrid)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", sym("float64"), 0, "0. 0. 200. 200.");
    addAttr(c, "controllername", "symbol", offsetof(t_photogrid, controllername));
    addAttr(c, "imagesupplier", "object", offsetof(t_photogrid, imagesupplier));
    // Both colours are exposed as arrays of four float64 at the field's offset, which relies on
    // t_jrgba being four doubles in a row.
    for (const char *name : {"bgcolor", "imagebgcolor"})
        class_addattr(c, attr_offset_array_new(name, sym("float64"), 4, 0, nullptr, reinterpret_cast<method>(setColour),
                                               0,
                                               int32_t(std::string(name) == "bgcolor" ? offsetof(t_photogrid, bgcolor)
                                                                                      : offsetof(t_photogrid, imagebgcolor))));
    addAttr(c, "kind", "symbol", offsetof(t_photogrid, kind));
    addAttr(c, "itemsize", "long", offsetof(t_photogrid, itemsize));
    addAttr(c, "centeringmode", "char", offsetof(t_photogrid, centeringmode));
    addAttr(c, "scalingmode", "char", offsetof(t_photogrid, scalingmode));
    addAttr(c, "playpreview", "char", offsetof(t_photogrid, playpreview));
    addAttr(c, "readpending", "char", offsetof(t_photogrid, readpending));
    addAttr(c, "multiselect", "char", offsetof(t_photogrid, multiselect));
    class_addattr(c, attribute_new("selected", sym("long"), 0, reinterpret_cast<method>(getSelected),
                                   reinterpret_cast<method>(setSelected)));
    const struct {
        method fn;
        const char *name;
    } direct[] = {
        {reinterpret_cast<method>(gridNotify), "notify"},
        {reinterpret_cast<method>(gridVis), "patcherview_vis"},
        {reinterpret_cast<method>(gridInvis), "patcherview_invis"},
        {reinterpret_cast<method>(gridNewPatcherView), "newpatcherview"},
        {reinterpret_cast<method>(gridFreePatcherView), "freepatcherview"},
        {reinterpret_cast<method>(gridAcceptsdrag), "acceptsdrag"},
        {reinterpret_cast<method>(gridDragdrop), "dragdrop"},
        {reinterpret_cast<method>(gridMouse), "mouse"},
        {reinterpret_cast<method>(gridMousetrack), "mousetrack"},
        {reinterpret_cast<method>(gridGetdrag), "getdrag"},
        {reinterpret_cast<method>(gridGettext), "gettext"},
        {reinterpret_cast<method>(gridRefreshpreview), "refreshpreview"},
        {reinterpret_cast<method>(gridContextmenu), "contextmenu"},
        {reinterpret_cast<method>(gridGetcontextmenu), "getcontextmenu"},
    };
    // These entries take raw C arguments and are marked so that they cannot be sent as ordinary
    // messages from a patcher. The additem and refresh messages below are the ones open to
    // patchers.
    for (const auto &d : direct) class_addmethod(c, d.fn, d.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(gridAdditem), "additem", ATOMTYPE_SYM, 0);
    class_addmethod(c, reinterpret_cast<method>(gridRefresh), "refresh", 0);
    class_register(sym("box"), c);
    gridClass = c;
}

} // namespace tessel::browser
