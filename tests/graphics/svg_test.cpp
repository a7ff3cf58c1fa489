/*
 * Follows SVG documents from parsing to pixels. The tests get a t_jsvg from a string, a module
 * resource, a file or a container member, then check for null, read its size, or draw it on a 100
 * x 100 Canvas and sample pixels near the expected edges. SvgPtr destroys the documents a test
 * owns, while those from jsvg_load_cached stay in plain pointers because they are shared. The
 * remap tests build a colour table from one document and write a recoloured second one. The file
 * tests share a fixture whose temporary folder is entered in the path table before any file is
 * looked up.
 */
#include <gtest/gtest.h>

#include <string>

#include "container_support.h"
#include "drawing_support.h"
#include "files/path_table.h"
#include "graphics/resource_registry.h"
#include "graphics/svg.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path_lists.h"
#include "tessel/graphics/matrix.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using tessel::test::Canvas;
using tessel::test::kBlue;
using tessel::test::kGreen;
using tessel::test::kRed;

namespace {

// A 10 x 20 red rectangle.
const char *kTall = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20">
  <rect x="0" y="0" width="10" height="20" fill="#ff0000"/></svg>)svg";

// Left half: a red fill; right half: a green fill with a red stroke; a
// gradient shape whose stop is red, at the bottom.
const char *kShapes = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#ff0000"/></linearGradient></defs>
  <rect x="0" y="0" width="50" height="60" fill="#ff0000"/>
  <g><rect x="55" y="5" width="40" height="50" fill="#00ff00" stroke="#ff0000" stroke-width="10"/></g>
  <rect x="0" y="70" width="100" height="30" fill="url(#g)"/></svg>)svg";

// Destroys its document on leaving the scope, also when an ASSERT returns early. A failed parse
// needs no special case, since null goes to jsvg_destroy as well. The member is public so that
// &copy.svg can serve as an output argument.
struct SvgPtr {
    explicit SvgPtr(t_jsvg *s = nullptr) : svg(s) {}
    ~SvgPtr() { jsvg_destroy(svg); }
    t_jsvg *svg;
};

TEST(Svg, TextParsesIntoADocumentWithItsSize) {
    SvgPtr s(jsvg_create_from_xmlstring(kTall));
    ASSERT_NE(s.svg, nullptr);
    double w = -1, h = -1;
    jsvg_get_size(s.svg, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    // A null document must still write both outputs: w and h hold 10 and 20 at this point, so
    // zeros can only come from this call.
    jsvg_get_size(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // Sizes beyond the int range saturate.
    SvgPtr vast(jsvg_create_from_xmlstring(R"svg(<svg xmlns="http://www.w3.org/2000/svg">
      <rect x="0" y="0" width="1e37" height="1e37" fill="#ff0000"/></svg>)svg"));
    // The root element has no width or height, so the size has to come from the rectangle. Its
    // 1e37 is far above what a 32-bit int holds and ends at 2147483647, the largest such value.
    ASSERT_NE(vast.svg, nullptr);
    jsvg_get_size(vast.svg, &w, &h);
    EXPECT_EQ(w, 2147483647.0);
}

TEST(Svg, TextThatIsNotAnSvgDocumentGivesNull) {
    // The last string is well-formed markup, so it has to be refused for its root element and not
    // for its syntax.
    for (const char *bad : {"", "not xml at all", "<svg", "<<>>", "<html><body/></html>"})
        EXPECT_EQ(jsvg_create_from_xmlstring(bad), nullptr) << bad;
    EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
    jsvg_destroy(nullptr);
}

TEST(Svg, PathDataEndingInALoneLineCommandStopsThere) {
    // Each path ends in a command letter without its number. Only the survival of the document is
    // checked, not what the path draws.
    for (const char *d : {"M0 0 L10 10 h", "M0 0 v", "M0 0 H5 V"}) {
        std::string text = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><path d=")") + d +
                           R"(" fill="#ff0000"/></svg>)";
        SvgPtr s(jsvg_create_from_xmlstring(text.c_str()));
        EXPECT_NE(s.svg, nullptr) << d;
    }
}

TEST(Svg, DrawingFitsTheRectangleCentredAndIgnoresTheUserMatrix) {
    Canvas c(100, 100);
    SvgPtr s(jsvg_create_from_xmlstring(kTall));
    // This scale must have no effect on the drawing below. Were it applied, the picture would end
    // at y = 50 and the sample at (73, 98) would be empty.
    jgraphics_scale(c.g, 0.5, 0.5);
    t_rect r{0, 0, 100, 100};
    jgraphics_draw_jsvg(c.g, s.svg, &r, 0, 1.0);
    // Scaled by 5 to 50 x 100 and centred: x from 25 to 75.
    EXPECT_EQ(c.at(26, 50), kRed);
    EXPECT_EQ(c.at(73, 98), kRed);
    EXPECT_EQ(c.alpha(23, 50), 0u);
    EXPECT_EQ(c.alpha(77, 50), 0u);
    // A null context or document has nothing to check afterwards; the calls only have to return.
    jgraphics_draw_jsvg(nullptr, s.svg, &r, 0, 1.0);
    jgraphics_draw_jsvg(c.g, nullptr, &r, 0, 1.0);
}

TEST(Svg, HalfOpacityDrawsHalfCovered) {
    Canvas c(100, 100);
    SvgPtr s(jsvg_create_from_xmlstring(kTall));
    t_rect r{0, 0, 100, 100};
    jgraphics_draw_jsvg(c.g, s.svg, &r, 0, 0.5);
    // Half of 255 is 127.5, so the tolerance of 2 leaves room for rounding in either direction.
    EXPECT_NEAR(int(c.alpha(50, 50)), 128, 2);
}

TEST(Svg, RenderingFollowsTheUserMatrix) {
    Canvas c(100, 100);
    SvgPtr s(jsvg_create_from_xmlstring(kTall));
    // Translating before scaling sends a point (x, y) to (40 + 2x, 30 + 2y), so the 10 x 20
    // rectangle covers x from 40 to 60 and y from 30 to 70. In the other order the offset would be
    // doubled too.
    jgraphics_translate(c.g, 40, 30);
    jgraphics_scale(c.g, 2, 2);
    jsvg_render(s.svg, c.g);
    EXPECT_EQ(c.at(41, 31), kRed);
    EXPECT_EQ(c.at(58, 68), kRed);
    EXPECT_EQ(c.alpha(39, 31), 0u);
    EXPECT_EQ(c.alpha(61, 31), 0u);
    jsvg_render(nullptr, c.g);
    jsvg_render(s.svg, nullptr);
}

TEST(SvgRemap, PlainColoursAreReplacedInACopyOnly) {
    SvgPtr source(jsvg_create_from_xmlstring(kShapes));
    ASSERT_NE(source.svg, nullptr);
    t_jsvg_remap *remap = jsvg_remap_create(source.svg);
    const t_jrgba red{1, 0, 0, 1}, blue{0, 0, 1, 1}, black{0, 0, 0, 1};
    jsvg_remap_addcolor(remap, &red, &black);
    jsvg_remap_addcolor(remap, &red, &blue); // the second destination wins
    SvgPtr copy;
    jsvg_remap_perform(remap, &copy.svg);
    // The table goes before the copy is drawn, so the copy must not depend on it.
    jsvg_remap_destroy(remap);
    ASSERT_NE(copy.svg, nullptr);

    Canvas before(100, 100), after(100, 100);
    // The document is as large as this rectangle, so one SVG unit is one pixel and the sample
    // points can be read off the markup. The stroke, 10 wide around the edge at x = 55, covers 50
    // to 60 and thus holds x = 56, while x = 75 lies in the fill.
    t_rect r{0, 0, 100, 100};
    jgraphics_draw_jsvg(before.g, source.svg, &r, 0, 1);
    jgraphics_draw_jsvg(after.g, copy.svg, &r, 0, 1);
    EXPECT_EQ(before.at(20, 20), kRed);
    EXPECT_EQ(after.at(20, 20), kBlue) << "a red fill";
    EXPECT_EQ(after.at(56, 30), kBlue) << "a red stroke inside a group";
    EXPECT_EQ(after.at(75, 30), kGreen) << "colours not in the table stay";
    EXPECT_EQ(before.at(56, 30), kRed) << "the source keeps its colours";
    EXPECT_EQ(after.at(50, 85), kRed) << "gradients are not recoloured";
}

TEST(SvgRemap, NullArgumentsAreIgnored) {
    t_jsvg *untouched = nullptr;
    t_jsvg_remap *remap = jsvg_remap_create(nullptr);
    jsvg_remap_addcolor(remap, nullptr, nullptr);
    // With no source document the output pointer must be left as it was.
    jsvg_remap_perform(remap, &untouched);
    EXPECT_EQ(untouched, nullptr);
    jsvg_remap_destroy(remap);
    jsvg_remap_destroy(nullptr);
}

TEST(Svg, ResourcesParseFromTheirRawData) {
    // Only the address matters, as the key under which the resources are kept. A static keeps that
    // address from being reused after the test, as the entries are not removed here.
    static const int module = 0;
    tessel::graphics::moduleResourceAdd(&module, "icon.svg", kTall, std::strlen(kTall));
    tessel::graphics::moduleResourceAdd(&module, "empty.svg", "", 0);
    SvgPtr s(jsvg_create_from_resource(&module, "icon.svg"));
    EXPECT_NE(s.svg, nullptr);
    EXPECT_EQ(jsvg_create_from_resource(&module, "empty.svg"), nullptr);
    EXPECT_EQ(jsvg_create_from_resource(&module, "missing.svg"), nullptr);
    EXPECT_EQ(jsvg_create_from_resource(nullptr, "icon.svg"), nullptr);
}

struct SvgFiles : ::testing::Test {
    // Must stay above path, whose initialiser reads the folder: members are initialised in the
    // order they are declared.
    tessel::test::TempFolder folder{"graphics-svg"};
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());
};

TEST_F(SvgFiles, FilesParseAndBadOnesGiveNull) {
    folder.write("tall.svg", kTall);
    folder.write("broken.svg", "<svg");
    SvgPtr s(jsvg_create_from_file("tall.svg", path));
    EXPECT_NE(s.svg, nullptr);
    EXPECT_EQ(jsvg_create_from_file("broken.svg", path), nullptr);
    EXPECT_EQ(jsvg_create_from_file("missing.svg", path), nullptr);
    tessel::test::ConsoleCapture console;
    // The two ids fail at different stages, which the messages tell apart: 3 at the temporary
    // file, -30000 at the path name.
    EXPECT_EQ(jsvg_create_from_file("tall.svg", 3), nullptr);
    EXPECT_TRUE(console.contains("jsvg_create_from_file: unable to write temp file"));
    EXPECT_EQ(jsvg_create_from_file("tall.svg", -30000), nullptr);
    EXPECT_TRUE(console.contains("jsvg_create_from_file: can't get pathname"));
}

TEST_F(SvgFiles, ContainerMembersParseThroughATemporaryCopy) {
    tessel::test::HeldContainer container(folder, "icons.tsf", {{"inside.svg", kTall}});
    ASSERT_GT(container.vol(), 0);
    SvgPtr s(jsvg_create_from_file("inside.svg", container.vol()));
    ASSERT_NE(s.svg, nullptr);
    double w = 0, h = 0;
    jsvg_get_size(s.svg, &w, &h);
    EXPECT_EQ(h, 20);
}

TEST_F(SvgFiles, CachedDocumentsAreParsedOnceAndShared) {
    folder.write("cached_icon.svg", kTall);
    t_pathid before = path_getdefault();
    path_setdefault(path, 0);
    t_jsvg *first = nullptr, *second = nullptr, *missing = nullptr;
    jsvg_load_cached(gensym("cached_icon.svg"), &first);
    // With the file gone, the second load can succeed only from the cache.
    std::filesystem::remove(folder.file("cached_icon.svg"));
    jsvg_load_cached(gensym("cached_icon.svg"), &second);
    jsvg_load_cached(gensym("no_such_icon.svg"), &missing);
    // Restored before the first ASSERT, since a failing one returns at once and would leave later
    // tests with this temporary folder as their default path.
    path_setdefault(before, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(missing, nullptr);
}

} // namespace

TEST(Svg, AHolderFreesItsObjectOnlyWhileItIsOne) {
    t_dictionary *held = dictionary_new();
    t_dictionary *gone = dictionary_new();
    // From here gone points to a freed object. The holder call has to notice that, leave the
    // object alone and still clear the pointer.
    object_free(gone);
    t_dictionary *empty = nullptr;
    for (t_dictionary **holder : {&held, &gone, &empty}) {
        objectholder_free(holder);
        EXPECT_EQ(*holder, nullptr);
    }
    objectholder_free(nullptr);
}
