// The shared components' test helpers.
#include "uikit_support.h"

#include <cstdlib>
#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "uikit/component_window.h"

namespace tessel::test {

bool uikitDisplay() { return uikit::ComponentWindow::displayAvailable(); }

void runLoopFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

bool runLoopUntil(const std::function<bool()> &done, int maxMs) {
    const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(maxMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() > end) return false;
        runLoopFor(10);
    }
    return true;
}

void saveComponentSnapshot(juce::Component &c, const char *tag) {
    const char *folder = std::getenv("TESSEL_TEST_LOGS");
    if (!folder || !*folder || c.getWidth() <= 0 || c.getHeight() <= 0) return;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::File dir(juce::String::fromUTF8(folder));
    dir.createDirectory();
    const juce::String name = juce::String(test ? test->name() : "test") + "_" + tag + ".png";
    const juce::Image image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream out(dir.getChildFile(name));
    if (!out.openedOk()) return;
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(image, out);
}

bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool movePointerTo(juce::Point<int> screen) {
    const std::string command =
        "xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

t_object *patcherFromJsonText(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    const t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    t_object *d = result.a_w.w_obj;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

} // namespace tessel::test
