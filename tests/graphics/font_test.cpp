/*
 * Checks fonts, text drawn through a context and text layouts by what can be observed of them:
 * measured sizes, glyph positions and inked pixels. Fonts and layouts come from create calls and
 * are held by unique_ptrs that call the matching destroy. Drawing goes into a Canvas, whose pixels
 * are then counted, while other checks look at the toolkit's font or glyphs inside the program's
 * own types. The expected typefaces make the results depend on the fonts installed on the machine.
 * The font scale and native text rendering are global, so a test that changes them sets them back
 * for the tests after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "drawing_support.h"
#include "graphics/context.h"
#include "graphics/font.h"
#include "graphics/path.h"
#include "graphics/textlayout.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/symbol.h"

using tessel::test::Canvas;

namespace {

struct FontDeleter {
    // Gives up one reference. A font that jfont_reference was called on needs one more destroy
    // than this.
    void operator()(t_jfont *f) const { jfont_destroy(f); }
};
using FontPtr = std::unique_ptr<t_jfont, FontDeleter>;

// Slant and weight are plain ints cast to the enums, which lets a test pass a value such as 2.
FontPtr font(const char *family, double size = 12, int slant = 0, int weight = 0) {
    return FontPtr(jfont_create(family, t_jgraphics_font_slant(slant), t_jgraphics_font_weight(weight), size));
}

struct LayoutDeleter {
    void operator()(t_jtextlayout *l) const { jtextlayout_destroy(l); }
};
using LayoutPtr = std::unique_ptr<t_jtextlayout, LayoutDeleter>;

// Pixels with any ink in a rectangle of a surface.
int inkIn(const Canvas &c, int x0, int y0, int x1, int y1) {
    // The right and bottom edges are excluded, and faint antialiased edge pixels count as ink too.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += c.alpha(x, y) > 0;
    return n;
}

TEST(Font, FamiliesOfOtherSystemsMapToInstalledOnes) {
    struct Case {
        const char *asked, *installed;
        bool mono;
    } const cases[] = {{"Arial", "Liberation Sans", false},
                       {"Helvetica", "Liberation Sans", false},
                       {"Lato Regular", "Liberation Sans", false},
                       {"Courier", "Liberation Mono", true},
                       {"Courier New", "Liberation Mono", true},
                       {"Times New Roman", "Liberation Serif", false},
                       {"Liberation Serif", "Liberation Serif", false}};
    // A font keeps two names: the family it was asked for, which the getter returns, and the
    // installed typeface it draws with. Asking for "Arial" reads back as "Arial" while the
    // typeface is "Liberation Sans".
    for (const auto &c : cases) {
        FontPtr f = font(c.asked);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->font.getTypefaceName(), c.installed) << c.asked;
        EXPECT_EQ(jfont_get_family(f.get()), gensym(c.asked));
        EXPECT_EQ(jfont_ismonospaced(gensym(c.asked)), c.mono) << c.asked;
    }
    // A family nobody has still draws, in some installed family.
    FontPtr unknown = font("No Such Family At All");
    EXPECT_TRUE(juce::Font::findAllTypefaceNames().contains(unknown->font.getTypefaceName()));
    double w = 0;
    jfont_text_measure(unknown.get(), "Hello", &w, nullptr);
    EXPECT_GT(w, 10);
    EXPECT_EQ(jfont_get_family(nullptr), gensym(""));
    t_symbol *mono = jfont_defaultmonospacedfamily();
    EXPECT_NE(mono, gensym(""));
    EXPECT_TRUE(jfont_ismonospaced(mono));
}

// The bytes 0xff and 0xfe cannot occur in UTF-8, and 0xe0 must be followed by continuation bytes
// that are missing here. The first literal is split before "Arial" because A is a hex digit and
// would be read as part of the escape.
TEST(Font, MalformedFamilyNamesStillGiveAnInstalledFamily) {
    // Patcher files can name a font with any bytes.
    const char *const names[] = {"\xff\xff\xfe\xff\xf0\xfa\xf4\xff" "Arial",
                                 "Aril\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0lal"};
    for (const char *name : names) {
        FontPtr f = font(name);
        ASSERT_TRUE(f);
        EXPECT_TRUE(juce::Font::findAllTypefaceNames().contains(f->font.getTypefaceName()));
        // The name is kept byte for byte, so it can be written back as it was read.
        EXPECT_EQ(jfont_get_family(f.get()), gensym(name));
    }
}

TEST(Font, StyleAndSizeAreKeptThroughTheFontScale) {
    // Creation and the setter treat weight 2 differently: jfont_create makes the font bold, read
    // back as 1, while jfont_set_weight turns bold off.
    FontPtr f = font("Arial", 12, 0, 2);
    EXPECT_EQ(jfont_get_weight(f.get()), 1);
    EXPECT_EQ(jfont_get_font_size(f.get()), 12);
    jfont_set_weight(f.get(), t_jgraphics_font_weight(2)); // only 1 is bold
    EXPECT_EQ(jfont_get_weight(f.get()), 0);
    jfont_set_slant(f.get(), JGRAPHICS_FONT_SLANT_ITALIC);
    EXPECT_EQ(jfont_get_slant(f.get()), 1);
    // Any such nonzero value is stored as plain on, so 5 reads back as 1.
    jfont_set_underline(f.get(), 5);
    EXPECT_EQ(jfont_get_underline(f.get()), 1);
    jfont_set_font_size(f.get(), 20);
    EXPECT_EQ(jfont_get_font_size(f.get()), 20);
    jfont_set_family(f.get(), gensym("Courier"));
    EXPECT_EQ(jfont_get_family(f.get()), gensym("Courier"));
    EXPECT_EQ(f->font.getTypefaceName(), "Liberation Mono");

    // The scale multiplies the toolkit font's height, 12 * 2 = 24, and the getter divides it out
    // again, so callers keep seeing the 12 they asked for.
    tessel::graphics::setFontScale(2.0);
    FontPtr scaled = font("Arial", 12);
    EXPECT_EQ(scaled->font.getHeight(), 24);
    EXPECT_EQ(jfont_get_font_size(scaled.get()), 12);
    EXPECT_EQ(jgraphics_getfontscale(), 2.0);
    jgraphics_init_shared_sources(); // back to 1
    EXPECT_EQ(jgraphics_getfontscale(), 1.0);

    FontPtr same = font("Arial", 12), other = font("Arial", 13);
    FontPtr again = font("Arial", 12);
    EXPECT_EQ(jfont_isequalto(same.get(), again.get()), 1);
    EXPECT_EQ(jfont_isequalto(same.get(), other.get()), 0);
    EXPECT_EQ(jfont_isequalto(same.get(), nullptr), 0);
    EXPECT_EQ(jfont_reference(same.get()), same.get());
    // Balances the jfont_reference above. The unique_ptr still holds its own reference and gives
    // it up at the end of the scope.
    jfont_destroy(same.get());
}

// Fonts made alike in a row share what they were made of: each must still
// be its own font when another changes, and a font made of other inputs
// right after must not be the one before.
TEST(Font, FontsMadeAlikeStayApartWhenOneChanges) {
    FontPtr first = font("Arial", 12), second = font("Arial", 12);
    EXPECT_EQ(jfont_isequalto(first.get(), second.get()), 1);
    // If this change reached what the two fonts share, the first would read back 30 and bold.
    jfont_set_font_size(second.get(), 30);
    jfont_set_weight(second.get(), JGRAPHICS_FONT_WEIGHT_BOLD);
    EXPECT_EQ(jfont_get_font_size(first.get()), 12);
    EXPECT_EQ(jfont_get_weight(first.get()), 0);
    // Made from the first inputs after the second font changed: it must match the first, which
    // shows that the change didn't leak into what new fonts are made from.
    FontPtr third = font("Arial", 12);
    EXPECT_EQ(jfont_isequalto(first.get(), third.get()), 1);
    // Made in a row with a changed weight, then another size, then another family, so a comparison
    // that left out one of these inputs would hand back the wrong font.
    FontPtr bold = font("Arial", 12, 0, 1), larger = font("Arial", 12.5), other = font("Courier", 12.5);
    EXPECT_EQ(jfont_get_weight(bold.get()), 1);
    EXPECT_EQ(jfont_get_font_size(larger.get()), 12.5);
    EXPECT_EQ(jfont_isequalto(larger.get(), other.get()), 0);
    EXPECT_EQ(jfont_get_family(other.get()), gensym("Courier"));
}

TEST(Font, OlderFontNumbersNameTheirFamilies) {
    FontPtr courier(jfont_create_from_tesselfont(4, 10));
    EXPECT_EQ(jfont_get_family(courier.get()), gensym("Courier New"));
    EXPECT_EQ(jfont_get_font_size(courier.get()), 10);
    // A number that has no family gives Arial instead of failing.
    FontPtr unnamed(jfont_create_from_tesselfont(30000, 9));
    EXPECT_EQ(jfont_get_family(unnamed.get()), gensym("Arial"));
}

TEST(Font, MeasurementsComeFromTheTypeface) {
    FontPtr f = font("Arial", 20);
    t_jgraphics_font_extents e{};
    EXPECT_EQ(jfont_extents(f.get(), &e), 0);
    EXPECT_NEAR(e.ascent + e.descent, e.height, 1e-4);
    // The widest advance is reported as 0, so callers can't size anything by it.
    EXPECT_EQ(e.max_x_advance, 0);
    double w = 0, h = 0;
    jfont_get_em_dimensions(f.get(), &w, &h);
    EXPECT_EQ(h, 20);
    EXPECT_GT(w, 10);
    EXPECT_LT(w, 25);
    EXPECT_GT(jfont_get_heighttocharheightratio(f.get()), 0.5);
    EXPECT_EQ(jfont_get_heighttocharheightratio(nullptr), 1.0);

    double one = 0, two = 0, height = 0;
    jfont_text_measure(f.get(), "W", &one, &height);
    jfont_text_measure(f.get(), "WW", &two, nullptr);
    // Twice the letter is twice the width: the advances add up with nothing extra between or
    // around them.
    EXPECT_NEAR(two, 2 * one, 0.01);
    EXPECT_EQ(height, 20);
    jfont_text_measure(f.get(), nullptr, &one, nullptr); // no text: the width stays
    EXPECT_NEAR(two, 2 * one, 0.01);

    long lines = 0;
    jfont_text_measuretext_wrapped(f.get(), "one two three four five six", 80, 0, &w, &h, &lines);
    EXPECT_GE(lines, 2);
    EXPECT_LE(w, 80);
    // Two lines of a 20-high font make 40, so anything above 30 shows that the height counts the
    // lines.
    EXPECT_GT(h, 30);

    EXPECT_EQ(jfont_getsystemfontheight(0), 10); // 10.5, truncated
    EXPECT_EQ(jfont_getsystemfontheight(20), 20);
}

TEST(Font, NativeTextRenderingDecidesTransparentAntialiasing) {
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
    jgraphics_set_nativetextrendering(1);
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 0);
    // Besides testing the way back, this leaves the global setting off for later tests.
    jgraphics_set_nativetextrendering(0);
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
}

TEST(Text, ShownTextContinuesWhereTheLastEnded) {
    Canvas c(200, 60);
    jgraphics_select_font_face(c.g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(c.g, 20);
    jgraphics_set_source_rgb(c.g, 1, 0, 0);
    double hello = 0;
    jgraphics_text_measure(c.g, "Hello", &hello, nullptr);
    jgraphics_move_to(c.g, 10, 40);
    jgraphics_show_text(c.g, "Hello");
    double x = 0, y = 0;
    jgraphics_get_current_point(c.g, &x, &y);
    // Showing text moves the current point by the text's advance and leaves y on the baseline,
    // which is why the second call below needs no move.
    EXPECT_NEAR(x, 10 + hello, 1.0);
    EXPECT_EQ(y, 40);
    // Rows 20 to 40 reach down to the baseline at 40; nothing in "Hello" hangs below it.
    EXPECT_GT(inkIn(c, 10, 20, int(10 + hello), 41), 20);
    EXPECT_EQ(inkIn(c, int(x) + 1, 0, 200, 60), 0);
    jgraphics_show_text(c.g, "World");
    EXPECT_GT(inkIn(c, int(x) + 1, 20, 200, 41), 20);
    EXPECT_EQ(c.at(int(10 + hello / 2), 5), 0u);
    unsigned reddest = 0;
    // pixelAt gives straight colours, so an antialiased pixel isn't darkened by its alpha. Row 32
    // crosses the letters 8 pixels above the baseline.
    for (int px = 10; px < 190; ++px) reddest = std::max(reddest, (c.at(px, 32) >> 16) & 0xff);
    EXPECT_EQ(reddest, 255u); // drawn in the source colour
}

// Text placed millions of pixels out, or at a position that is not a number
// (a script's 0/0), cannot show: it must draw nothing, and never write
// outside the surface. Run in a child, so memory it spoils cannot reach the
// other tests.
TEST(Text, TextFarOffOrAtNoNumberDrawsNothing) {
    // Counts the cases that left ink. There are four positions and three rectangles, so the result
    // is at most 7 and fits in an exit status.
    auto check = [] {
        int wrong = 0;
        // y stays at 30, inside the surface, so x alone puts the text out of reach.
        for (double x : {9e6, -9e6, 1e20, std::nan("")}) {
            Canvas c(120, 40);
            jgraphics_move_to(c.g, x, 30);
            jgraphics_show_text(c.g, "Hello");
            wrong += inkIn(c, 0, 0, 120, 40) != 0;
        }
        struct Rect {
            double x, width, height;
            long justification;
        } const rects[] = {{3e9, 50, 30, 9}, {0, std::nan(""), 30, 36}, {0, 1e30, 1e30, 36}};
        // One font serves all the rectangles, so the layouts differ just in their geometry: an
        // origin far out, a width that is no number, and a huge size.
        FontPtr f = font("Arial", 12);
        for (const Rect &r : rects) {
            Canvas c(120, 40);
            LayoutPtr l(jtextlayout_create());
            jtextlayout_set(l.get(), "Hello world", f.get(), r.x, 0, r.width, r.height, r.justification, 0);
            jtextlayout_draw(l.get(), c.g);
            wrong += inkIn(c, 0, 0, 120, 40) != 0;
        }
        return wrong;
    };
    // _Exit ends the child at once without exit handlers or static destructors. A crash fails the
    // test as well, since the child then doesn't exit with 0.
    EXPECT_EXIT(std::_Exit(check()), ::testing::ExitedWithCode(0), "");
}

TEST(Text, TextPathsAddOutlinesToTheCurrentPath) {
    Canvas c(200, 60);
    jgraphics_set_font_size(c.g, 30);
    jgraphics_move_to(c.g, 5, 45);
    jgraphics_text_path(c.g, "Ink");
    // text_path draws nothing itself: the outlines wait in the context's path until the fill below
    // paints them.
    EXPECT_FALSE(c.g->path.isEmpty());
    EXPECT_GT(c.g->path.getBounds().getWidth(), 20);
    jgraphics_fill(c.g);
    EXPECT_GT(inkIn(c, 0, 0, 200, 60), 50);

    t_jgraphics_font_extents e{};
    jgraphics_font_extents(c.g, &e);
    EXPECT_EQ(e.height, 30);
    FontPtr bold = font("Times", 16, 0, 1);
    jgraphics_select_jfont(c.g, bold.get());
    jgraphics_font_extents(c.g, &e);
    EXPECT_EQ(e.height, 16);
    jgraphics_select_font_face(c.g, "Courier", JGRAPHICS_FONT_SLANT_ITALIC, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_font_extents(c.g, &e);
    // Selecting a face changes family, slant and weight but not the size, so the 16 from the font
    // selected before still holds.
    EXPECT_EQ(e.height, 16); // the size stays
    EXPECT_TRUE(c.g->state->font.font.isItalic());
    jgraphics_set_underline(c.g, 1);
    EXPECT_TRUE(c.g->state->font.font.isUnderlined());
    double w = 0, h = 0;
    long lines = 0;
    jgraphics_text_measuretext_wrapped(c.g, "a b", 1000, 1, &w, &h, &lines);
    EXPECT_EQ(lines, 1);
}

TEST(TextLayout, AnEmptyRectangleLeavesTheLayoutEmpty) {
    LayoutPtr l(jtextlayout_create());
    FontPtr f = font("Arial");
    // A width of 0 leaves no room, so no glyphs are made. The same layout can be set again, and
    // the next call with a width of 100 fills it.
    jtextlayout_set(l.get(), "text", f.get(), 0, 0, 0, 20, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 0);
    jtextlayout_set(l.get(), "text", f.get(), 0, 0, 100, 20, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 4);
    long ch = 0;
    EXPECT_EQ(jtextlayout_getchar(l.get(), 1, &ch), 0);
    EXPECT_EQ(ch, 'e');
    // Four characters have indexes 0 to 3, so 4 is one past the end. Success is 0 and failure -1,
    // which a null layout or a null out pointer gives too.
    EXPECT_EQ(jtextlayout_getchar(l.get(), 4, &ch), -1);
    EXPECT_EQ(jtextlayout_getchar(l.get(), -1, &ch), -1);
    EXPECT_EQ(jtextlayout_getchar(nullptr, 0, &ch), -1);
    t_rect box{};
    EXPECT_EQ(jtextlayout_getcharbox(l.get(), 0, nullptr), -1);
    EXPECT_EQ(jtextlayout_getcharbox(l.get(), 0, &box), 0);
    EXPECT_EQ(box.height, 12);
    EXPECT_NEAR(box.y, 0, 0.5); // top placement: baseline one (rounded) ascent down
}

TEST(TextLayout, ASingleLineIsCutAtTheWidthWithAnEllipsis) {
    LayoutPtr l(jtextlayout_create());
    FontPtr f = font("Arial", 14);
    const double width = 60;
    jtextlayout_set(l.get(), "a rather long label for a small box", f.get(), 10, 0, width, 20, 1,
                    JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
    long n = jtextlayout_getnumchars(l.get());
    ASSERT_GT(n, 2);
    long last = 0;
    jtextlayout_getchar(l.get(), n - 1, &last);
    // The ellipsis may be the single character 0x2026 or a row of full stops; both are accepted.
    EXPECT_TRUE(last == 0x2026 || last == '.') << last;
    for (long i = 0; i < n; ++i) {
        t_rect box{};
        jtextlayout_getcharbox(l.get(), i, &box);
        // The limit is the rectangle's right edge, 10 + 60 = 70, and not its width. The 0.01
        // allows for float rounding.
        EXPECT_LE(box.x + box.width, 10 + width + 0.01);
    }
    long lines = 0;
    // Starting at 0 with -1 takes in the whole text.
    jtextlayout_measuretext(l.get(), 0, -1, 0, nullptr, nullptr, &lines);
    EXPECT_EQ(lines, 1);
}

TEST(TextLayout, JustificationPlacesTheText) {
    FontPtr f = font("Arial", 14);
    t_jgraphics_font_extents e{};
    jfont_extents(f.get(), &e);
    LayoutPtr centred(jtextlayout_create());
    jtextlayout_set(centred.get(), "mid", f.get(), 0, 0, 200, 100, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    JGRAPHICS_TEXTLAYOUT_NOWRAP);
    juce::Rectangle<float> box = centred->glyphs.getBoundingBox(0, -1, false);
    // The middle of 200 by 100 is (100, 50). The glyph box rarely sits evenly around the ink and
    // positions are rounded, hence the 1.5.
    EXPECT_NEAR(box.getCentreX(), 100, 1.5);
    EXPECT_NEAR(box.getCentreY(), 50, 1.5);

    LayoutPtr topLeft(jtextlayout_create());
    jtextlayout_set(topLeft.get(), "top", f.get(), 3, 7, 200, 100, 9, 0);
    // The baseline lies one ascent below the rectangle's top and is rounded to a whole pixel: an
    // ascent of 12.7 would give floor(7 + 12.7 + 0.5) = 20.
    EXPECT_EQ(topLeft->glyphs.getGlyph(0).getBaselineY(), std::floor(7 + e.ascent + 0.5));
    EXPECT_EQ(topLeft->glyphs.getGlyph(0).getLeft(), 3);

    LayoutPtr right(jtextlayout_create());
    jtextlayout_set(right.get(), "end", f.get(), 0, 0, 200, 100, JGRAPHICS_TEXT_JUSTIFICATION_RIGHT, 0);
    EXPECT_NEAR(right->glyphs.getBoundingBox(0, -1, false).getRight(), 200, 1.5);

    LayoutPtr wrapped(jtextlayout_create());
    jtextlayout_set(wrapped.get(), "first line second line", f.get(), 0, 0, 70, 100, 1, 0);
    long lines = 0;
    double w = 0, h = 0;
    jtextlayout_measuretext(wrapped.get(), 0, -1, 0, &w, &h, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_LE(w, 70);
    // Measures just the start of the text, "first", and passes null for the height and line count
    // it doesn't need.
    jtextlayout_measuretext(wrapped.get(), 0, 5, 0, &w, nullptr, nullptr);
    EXPECT_GT(w, 10);
}

// The wrapped measure finds its answers without a layout; they must be the
// layout's own to the last bit (a box's saved line count and its size come
// from them), for breaks at blanks, inside long words, at line ends of each
// kind, with blanks counted or not.
TEST(TextLayout, AWrappedMeasureEqualsTheMeasureOfItsLayout) {
    // The list has the three kinds of line end and text with no place to break. In "of\reach" the
    // escape is a lone carriage return before "each". The literal with "break" is split because b
    // is a hex digit and would be taken into the escape before it.
    const char *const texts[] = {"",
                                 "benchobj 17",
                                 "one two three four five six seven",
                                 "averyveryverylongwordwithoutanyblank in it",
                                 "ends with blanks   ",
                                 "   starts with blanks",
                                 "line\nbreaks\r\nof\reach\n\nkind\n",
                                 "\nfirst a break",
                                 ("no\xc2\xa0" "break\xc2\xa0space and \xc3\xa9t\xc3\xa9 \xe2\x82\xac"),
                                 "tab\there and  two  blanks"};
    // Covers zero and negative widths, one narrower than a letter, fractions, and one so wide that
    // nothing wraps. With ten texts, three fonts and both blank settings this makes 540
    // comparisons.
    const double wraps[] = {0, -5, 1, 7.5, 20, 37.25, 53 - 8, 80, 1e9};
    FontPtr fonts[] = {font("Arial", 12), font("Courier", 9.5), font("Times", 23, 1, 1)};
    for (const FontPtr &f : fonts)
        for (const char *text : texts)
            for (double wrap : wraps)
                for (long blanks : {0L, 1L}) {
                    LayoutPtr layout(jtextlayout_create());
                    jtextlayout_set(layout.get(), text, f.get(), 0, 0, wrap, 100, 1, 0);
                    // The two sets start from different values, so if both calls left a result
                    // unwritten the comparison would fail instead of passing by chance.
                    double w = -1, h = -1, mw = -2, mh = -2;
                    long lines = -1, mlines = -2;
                    jtextlayout_measuretext(layout.get(), 0, -1, blanks, &w, &h, &lines);
                    jfont_text_measuretext_wrapped(f.get(), text, wrap, blanks, &mw, &mh, &mlines);
                    SCOPED_TRACE(std::string(text) + " at " + std::to_string(wrap) + (blanks ? " with blanks" : ""));
                    // An exact comparison of doubles on purpose: a tolerance would hide the small
                    // differences this test is for.
                    EXPECT_EQ(mw, w);
                    EXPECT_EQ(mh, h);
                    EXPECT_EQ(mlines, lines);
                }
}

TEST(TextLayout, LayoutsDrawInTheirColourWithoutABackground) {
    Canvas c(120, 40);
    FontPtr f = font("Arial", 24);
    t_jrgba bg{0, 1, 0, 1};
    // The background colour is accepted but not painted, which the count of other colours below
    // shows.
    LayoutPtr l(jtextlayout_withbgcolor(c.g, &bg));
    jtextlayout_set(l.get(), "Ink", f.get(), 5, 5, 110, 30, 9, 0);
    t_jrgba blue{0, 0, 1, 1};
    // The layout's own colour must win over the context's red source set below, and drawing must
    // not change that source.
    jtextlayout_settextcolor(l.get(), &blue);
    jgraphics_set_source_rgb(c.g, 1, 0, 0);
    jtextlayout_draw(l.get(), c.g);
    int blueInk = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t p = c.at(x, y);
            if (p == 0) continue;
            // The mask keeps the red and green bytes. Zero means pure blue at whatever alpha, so
            // antialiased edges count as blue as well.
            if ((p & 0x00ffff00) == 0) ++blueInk; else ++other;
        }
    EXPECT_GT(blueInk, 30);
    EXPECT_EQ(other, 0); // no background, nothing in another colour
    EXPECT_EQ(c.at(110, 35), 0u);
    // The cast relies on the source being the solid red set above.
    EXPECT_EQ(static_cast<tessel::graphics::SolidPattern *>(c.g->state->source)->red, 1.0); // the state came back

    // The path is a new object that the caller must destroy; the layout stays usable afterwards.
    t_jpath *outlines = jtextlayout_createpath(l.get());
    EXPECT_GT(outlines->path.getBounds().getWidth(), 20);
    jgraphics_path_destroy(outlines);
    // settext replaces the old glyphs and takes no rectangle, so the new text sits on a baseline
    // at 0.
    jtextlayout_settext(l.get(), "xy", f.get());
    EXPECT_EQ(l->glyphs.getGlyph(0).getBaselineY(), 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 2);
}

} // namespace
