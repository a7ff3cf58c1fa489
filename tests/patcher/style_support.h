// What the style tests share: two styled box classes of their own and
// helpers that read colours and build style dictionaries.
//
// "styletest" (and "styletest2", the same under another class name, for
// per-class values) holds "bgcolor", "textcolor" (tied to the generic key
// "textcolor_inverse") and "bordercolor", each styleable with its own
// offset storage; the fill "bgfillcolor"; and the fill "stripefill", tied
// to "stripecolor", which the default style does not define. Its
// constructor applies its dictionary's style first, then the other keys,
// as a box class of a plug-in does.
#pragma once

#include <array>
#include <string>

#include "patcher_support.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

void registerStyleTestClasses();

// Four numbers of an attribute, or {-1, -1, -1, -1} when it gives none.
std::array<double, 4> colourOf(t_object *x, const char *attr);
// Sets a colour through the attribute interface.
void setColour(t_object *x, const char *attr, std::array<double, 4> rgba);
// A style dictionary with one "default" value per attribute as JSON text,
// e.g. styleJson("warm", R"("accentcolor": [1, 0, 0, 1])").
std::string styleJson(const std::string &name, const std::string &defaults, const std::string &parent = "");

class StyleTest : public PatcherTest {
protected:
    void SetUp() override;
    // A patcher of one "styletest" box "a" with the given extra keys, and
    // the given styles array entries.
    t_object *patcherWithBox(const std::string &boxKeys, const std::string &styles = "");
    t_object *boxOf(t_object *patcher, const char *id = "a");
};

} // namespace tessel::test
