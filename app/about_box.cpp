// The about box `sysabout`: one instance per process, holding a small
// locked window that cannot be zoomed, minimised or resized. Its content
// is drawn by the toolkit: the background image, the version text, a
// button that sends "copysupportinfotoclipboard" to `tessel`, and the
// notice. The instance forgets the window when the user closes it, so the
// next request builds it anew. Main thread only.
#include "app/about_box.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/component_window.h"
#include "tessel/app/about.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

const juce::Colour kText = juce::Colour::fromFloatRGBA(0.8f, 0.8f, 0.8f, 1.0f);
const juce::Colour kAccent = juce::Colour::fromFloatRGBA(0.96f, 0.82f, 0.15f, 1.0f);
const juce::Colour kBackground = juce::Colour::fromFloatRGBA(0.12f, 0.12f, 0.13f, 1.0f);

void copySupportInformation() {
    if (auto *t = static_cast<t_object *>(gensym("tessel")->s_thing))
        typedmess(t, gensym("copysupportinfotoclipboard"), 0, nullptr);
}

// The background image "aboutbox.svg" when the search path has it.
std::unique_ptr<juce::Drawable> backgroundImage() {
    char name[MAX_PATH_CHARS] = "aboutbox.svg";
    t_pathid folder = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &folder, &type, nullptr, 0) != 0) return nullptr;
    char full[MAX_PATH_CHARS] = {};
    if (path_toabsolutesystempath(folder, name, full) != 0) return nullptr;
    return juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(full)));
}

class AboutContent final : public juce::Component {
public:
    AboutContent() {
        juce::String font = juce::String::fromUTF8(preferences_uifontname() ? preferences_uifontname()->s_name : "");
        char version[256];
        sysabout_versionstring(version, sizeof version);
        setup(version_, version, font);
        version_.setBounds(17, 0, 220, 16);
        setup(notice_, aboutNotice(), font);
        notice_.setBounds(24, 364, 464, 60);
        notice_.setJustificationType(juce::Justification::topLeft);
        copy_.setButtonText(juce::String::fromUTF8(str_tr("Copy support information to clipboard")));
        copy_.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        copy_.setColour(juce::TextButton::buttonOnColourId, juce::Colour::fromFloatRGBA(0.55f, 0.55f, 0.55f, 1.0f));
        copy_.setColour(juce::TextButton::textColourOffId, kText);
        copy_.setColour(juce::TextButton::textColourOnId, kAccent);
        copy_.setBounds(240, 0, 227, 20);
        copy_.onClick = copySupportInformation;
        addAndMakeVisible(copy_);
        background_ = backgroundImage();
        setSize(kAboutWidth, kAboutHeight);
    }
    juce::Button &copyButton() { return copy_; }

    void paint(juce::Graphics &g) override {
        g.fillAll(kBackground);
        if (background_)
            background_->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

private:
    void setup(juce::Label &label, const char *text, const juce::String &font) {
        label.setText(juce::String::fromUTF8(text), juce::dontSendNotification);
        label.setColour(juce::Label::textColourId, kText);
        label.setFont(juce::Font(font, 11.0f, juce::Font::plain));
        label.setInterceptsMouseClicks(false, false);
        addAndMakeVisible(label);
    }
    juce::Label version_, notice_;
    juce::TextButton copy_;
    std::unique_ptr<juce::Drawable> background_;
};

class AboutWindow;
AboutWindow *openWindow = nullptr;

class AboutWindow final : public juce::DocumentWindow {
public:
    AboutWindow()
        : juce::DocumentWindow(juce::String::fromUTF8(str_tr("About Tessel 7")), kBackground,
                               juce::DocumentWindow::closeButton) {
        setUsingNativeTitleBar(true);
        setResizable(false, false);
        content_ = new AboutContent;
        setContentOwned(content_, true);
        juce::Rectangle<int> area;
        if (const auto *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) area = d->userArea;
        AboutRect r = aboutRect(area.getX(), area.getY(), area.getWidth(), area.getHeight());
        setBounds(r.x, r.y, getWidth(), getHeight());
    }
    AboutContent &content() { return *content_; }
    // Closing frees the window; the instance builds a new one when asked.
    void closeButtonPressed() override {
        if (openWindow == this) openWindow = nullptr;
        delete this;
    }

private:
    AboutContent *content_ = nullptr;
};

// The object through which menus and scripting reach the about box.
struct SysAbout {
    t_object ob;
};
t_class *aboutClass = nullptr;
SysAbout *instance = nullptr;

void *aboutNew() { return object_alloc(aboutClass); }
// The "about" command is always available.
t_atom_long aboutUpdateCommand(SysAbout *, t_symbol *) { return 1; }

void initAboutBoxClass() {
    if (aboutClass) return;
    t_class *c = class_new("sysabout", reinterpret_cast<method>(aboutNew), nullptr, int32_t(sizeof(SysAbout)),
                           nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(aboutUpdateCommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    aboutClass = c;
}

} // namespace

AboutRect aboutRect(int areaX, int areaY, int areaWidth, int areaHeight) {
    return {areaX + areaWidth / 2 - kAboutWidth / 2, areaY + areaHeight / 2 - kAboutHeight / 2, kAboutWidth,
            kAboutHeight};
}

const char *buildIdentifier() { return "be88c5a"; }

const char *aboutNotice() {
    return "Tessel 7 is a visual dataflow programming environment.\n"
           "Copyright Hollowbrook. All rights reserved.";
}

juce::Component *aboutWindow() { return openWindow; }
juce::Button *aboutCopyButton() { return openWindow ? &openWindow->content().copyButton() : nullptr; }
void aboutClose() {
    if (openWindow) openWindow->closeButtonPressed();
}

} // namespace tessel::app

using namespace tessel::app;

void sysabout_versionstring(char *buffer, long size) {
    if (!buffer || size <= 0) return;
    char number[96];
    std::snprintf(number, sizeof number, "%s (%s)", "7.3.5", buildIdentifier());
    std::snprintf(buffer, size_t(size), "%s %s (64-bit %s)", str_tr("Version"), number, "linux");
}

void sysabout_show(void) {
    if (!tessel::app::ComponentWindow::displayAvailable()) return;
    initAboutBoxClass();
    if (!instance) {
        instance = static_cast<SysAbout *>(object_new(gensym("nobox"), gensym("sysabout")));
        // A window still open at the end of the run goes before the toolkit.
        quittask_install(reinterpret_cast<method>(+[](void *) { aboutClose(); }), nullptr);
    }
    if (!openWindow) openWindow = new AboutWindow;
    openWindow->setVisible(true);
    openWindow->toFront(true);
}
