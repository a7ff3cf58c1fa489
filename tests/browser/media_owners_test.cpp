// The image and video owners: collections that hold their files as tabs,
// from the base queries' rows, switched between user and all content by
// the built-in content preference, gathered again after a collection change
// only once the owner closed; the readable-image and folder filters; and
// the video thumbnails, each kept under a digest of its movie's full path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "browser/movie_player.h"
#include "editing/file_drag.h"
#include "projects/collection.h"
#include "support/scoped_env.h"
#include "tessel/app/preferences.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/tesselcache.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// The namespace is part of the key: each test passes its own, so one test does not look for its
// rows in the owner another test filled. The returned owner is not freed by the tests.
t_object *owner(const char *category, const char *ns) { return categoryowner_get(gensym(category), gensym(ns)); }

// A null answer is turned into "<null>", so the end of the query list can be compared as text and
// no std::string is built from a null pointer.
std::string baseQuery(t_object *o, long index) {
    char *sql = nullptr;
    object_method(o, gensym("basequery"), (void *)index, &sql);
    return sql ? sql : "<null>";
}

// Hands over one row of one column, as if the query of this index had found the file. The 1 has to
// match the length of row, which lives only for this call.
void baseResult(t_object *o, long index, const char *file) {
    const char *row[1] = {file};
    object_method(o, gensym("baseresult"), (void *)index, (void *)0, (void *)1, row);
}

// The labels are copied into strings before the dictionary is freed, so the result does not depend
// on it.
std::vector<std::string> tabsOf(t_object *o) {
    t_dictionary *tabs = nullptr;
    object_method(o, gensym("filtertab"), &tabs);
    std::vector<std::string> labels = tabLabels(tabs);
    object_free(tabs);
    return labels;
}

// Runs the owner's filter on one row and returns true while skip stays 0. The columns must come as
// file, then folder, with their count of 2 before them. A collection is passed as the "category"
// of the extra dictionary; without one the dictionary stays empty, as for the "All" tab.
bool kept(t_object *o, const char *file, const char *folder, const char *collection = nullptr) {
    const char *row[2] = {file, folder};
    t_dictionary *extra = dictionary_new();
    if (collection) dictionary_appendsym(extra, gensym("category"), gensym(collection));
    char *display = nullptr;
    long skip = 0;
    t_object *info = nullptr;
    t_symbol *kind = nullptr;
    object_method(o, gensym("filter"), (void *)0, (void *)2, row, extra, &display, &skip, &info, &kind);
    if (info) object_free(info);
    object_free(extra);
    return skip == 0;
}

// Collections of the user's, written through the projects' own calls, which
// tell the collection manager and so every owner attached to it.
class CollectionsHome : public ::testing::Test {
protected:
    // Returns void because ASSERT_EQ leaves through a plain return. Only a collection that was
    // written is put into made, for TearDown to delete.
    void collection(const char *name, std::vector<const char *> files) {
        t_object *c = tessel::projects::collection_new(gensym(name), gensym("filelist"));
        for (const char *f : files) tessel::projects::collection_addfile(c, f);
        ASSERT_EQ(tessel::projects::collection_write(c), 0);
        made.push_back(c);
    }
    // Runs before the members are destroyed, so the collection files are deleted while the
    // temporary home folder is still there.
    void TearDown() override {
        for (t_object *c : made) tessel::projects::collection_deletefile(c);
    }
    TempFolder home{"media-owners-home"};
    // Must stay declared after home: members are initialised in order of declaration, and this one
    // reads home.path().
    ScopedEnv homeEnv{"HOME", home.path().string()};
    std::vector<t_object *> made;
};

} // namespace

TEST_F(CollectionsHome, ImageTabsFollowTheBuiltInContentPreference) {
    t_object *images = owner("browser_images", "image-tabs");
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(object_attr_getsym(images, gensym("label")), gensym("Images"));
    EXPECT_EQ(object_attr_getsym(images, gensym("results_classname")), gensym("photogrid"));
    // The two base queries differ only in the _path condition: index 0 leaves out the built-in
    // locations, index 1 takes files from everywhere. Index 2 answers null, which ends the list.
    EXPECT_EQ(baseQuery(images, 0),
              "SELECT DISTINCT _filename FROM _things WHERE (_filename IS NOT NULL AND (_status IS '') AND _kind IN "
              "('imagefile', 'vectorimagefile') AND _kind NOT IN ('folder', 'application') AND (_path NOT LIKE "
              "'H31:/%%' AND _path NOT LIKE './%%' AND _path NOT LIKE '%%examples%%'))");
    EXPECT_EQ(baseQuery(images, 1), "SELECT DISTINCT _filename FROM _things WHERE (_filename IS NOT NULL AND (_status "
                                    "IS '') AND _kind IN ('imagefile', 'vectorimagefile') AND _kind NOT IN ('folder', "
                                    "'application') )");
    EXPECT_EQ(baseQuery(images, 2), "<null>");
    collection("Pics", {"mine.png"});
    collection("Factory Art", {"builtin.png"});
    // The user's file is given to both queries, since the second one covers user files too.
    // builtin.png goes to the second alone, so "Factory Art" has a gathered file only while
    // built-in content is shown.
    baseResult(images, 0, "mine.png");
    baseResult(images, 1, "mine.png");
    baseResult(images, 1, "builtin.png");
    object_method(images, gensym("finalize"));
    // Once finalized, the owner offers no base query until it starts gathering again.
    EXPECT_EQ(baseQuery(images, 0), "<null>");
    EXPECT_EQ(tabsOf(images), (std::vector<std::string>{"All", "Factory Art", "Pics"}));
    // The preference only chooses between the two gathered sets: with 0 the set of query 0 counts,
    // which lacks builtin.png, so "Factory Art" goes and "Pics" stays.
    preferences_setchar("imagesbrowser_factorycontent", 0);
    EXPECT_EQ(tabsOf(images), (std::vector<std::string>{"All", "Pics"})); // no new base queries
    preferences_setchar("imagesbrowser_factorycontent", 1);

    // A change before the owner closed waits for the close.
    collection("Later", {"mine.png"});
    EXPECT_EQ(baseQuery(images, 0), "<null>");
    // The three are still "All", "Factory Art" and "Pics". "Later" is missing although its
    // mine.png was gathered, because the change has not been taken up yet.
    EXPECT_EQ(tabsOf(images).size(), 3u);
    object_method(images, gensym("close"));
    EXPECT_NE(baseQuery(images, 0), "<null>"); // gathering again
    EXPECT_EQ(tabsOf(images), std::vector<std::string>{"All"});
    // After the close a change empties the tabs at once.
    baseResult(images, 1, "mine.png");
    object_method(images, gensym("finalize"));
    // "Factory Art" is gone because this second gathering was given mine.png only, and a
    // collection without a gathered file gets no tab.
    EXPECT_EQ(tabsOf(images), (std::vector<std::string>{"All", "Later", "Pics"}));
    collection("Even Later", {"x.png"});
    // Even "Later" and "Pics", whose file was gathered, are gone: the change dropped the gathered
    // rows, not just the list of collections.
    EXPECT_EQ(tabsOf(images), std::vector<std::string>{"All"});
}

TEST_F(CollectionsHome, ImageRowsAreReadableImagesOfTheTabsCollection) {
    // The filter has to know .png as an image type before the rows below are tried. This test
    // writes no a.png, so the rows are judged by name and collection, not by content.
    fileformat_registertype(gensym(".png"), gensym("PNG "), FILEFORMAT_FLAG_IMAGE, gensym("PNG image"),
                            gensym("imagefile"));
    t_object *images = owner("browser_images", "image-rows");
    collection("Pics", {"a.png"});
    EXPECT_TRUE(kept(images, "a.png", "/pictures"));
    EXPECT_TRUE(kept(images, "a.png", "/pictures", "Pics"));
    // b.png has the same readable type as a.png, so only its absence from "Pics" can make the
    // filter skip it.
    EXPECT_FALSE(kept(images, "b.png", "/pictures", "Pics"));
    EXPECT_FALSE(kept(images, "a.unknownimage", "/pictures")); // not a format the program reads
}

TEST(VideoOwner, QueriesAndTheFolderFilter) {
    t_object *videos = owner("browser_video", "video-rows");
    ASSERT_NE(videos, nullptr);
    EXPECT_EQ(object_attr_getlong(videos, gensym("multiselect")), 1);
    EXPECT_EQ(baseQuery(videos, 1), "SELECT DISTINCT _filename FROM _things WHERE _kind IS 'moviefile' AND _path NOT "
                                    "LIKE '%lesson%' AND _status = '' ");
    // The typed text becomes a prefix pattern, "ab" giving 'ab%'. The comparison is exact,
    // including the doubled space before the next AND.
    EXPECT_EQ(ownerQuery(videos, "ab"), "SELECT DISTINCT _filename, _path FROM _things WHERE _kind IS 'moviefile' AND "
                                        "_filename LIKE 'ab%'  AND _path NOT LIKE '%lesson%' AND _status = '' ORDER "
                                        "BY _filename");
    TempFolder movies("video-owner-movies");
    movies.write("clip.mov", "");
    // The movie is an empty file, so the filter cannot depend on its content. The same name is
    // refused below when its folder cannot be found.
    EXPECT_TRUE(kept(videos, "clip.mov", movies.path().c_str()));
    EXPECT_FALSE(kept(videos, "clip.mov", "no such folder"));
    t_symbol *first = nullptr, *second = nullptr;
    object_method(videos, gensym("viewcontrol"), &first, &second);
    EXPECT_EQ(first, gensym("View by Preview"));
    EXPECT_EQ(second, gensym("View by Name"));
}

namespace {

// The added slash marks the whole path as a folder, with no file name left over. A path that
// cannot be resolved gives 0.
t_pathid folderOf(const TempFolder &f) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname((f.path().string() + "/").c_str(), &id, name) == 0 ? id : 0;
}

// The surface is destroyed before the result is returned, so a failed write does not leak it.
bool writeJpeg(const std::string &name, t_pathid folder) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    t_max_err err = jgraphics_image_surface_writejpeg(s, name.c_str(), folder);
    jgraphics_surface_destroy(s);
    return err == 0;
}

// Returns null when the owner has no picture for the movie; a surface that does come back is the
// caller's to destroy.
t_jsurface *supply(t_object *videos, const char *file, t_pathid folder) {
    t_jsurface *surface = nullptr;
    object_method(videos, gensym("supplyimage"), (void *)5, gensym(file), (void *)t_atom_long(folder), &surface);
    return surface;
}

} // namespace

// Two movies of one name in two folders keep two thumbnails: a cached one
// is found under its movie's full path, never under the bare name.
TEST(VideoOwner, ThumbnailsAreKeyedByTheMoviesFullPath) {
    t_object *videos = owner("browser_video", "thumbnails");
    t_pathid cache = tesselcache_getpath();
    ASSERT_NE(cache, 0);
    TempFolder a("video-thumbs-a"), b("video-thumbs-b");
    a.write("same.mov", "");
    b.write("same.mov", "");
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(folderOf(a), "same.mov", full), 0);
    // The cached name is the digest of a list holding just this full path, plus ".jpg". It has to
    // be built from the same path the owner works out from folder and file name, or the lookup
    // misses.
    ASSERT_TRUE(writeJpeg(std::string(tessel::editing::fileListKey({full})->s_name) + ".jpg", cache));
    // A decoy under the bare name: a lookup by file name alone would find it for the movie in
    // folder b, and the null expected there would fail.
    ASSERT_TRUE(writeJpeg("same.mov.jpg", cache));
    t_jsurface *found = supply(videos, "same.mov", folderOf(a));
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(supply(videos, "same.mov", folderOf(b)), nullptr); // no library to make one
    if (found) jgraphics_surface_destroy(found);
}

TEST(VideoOwner, MoviesAreReadWithinThePreviewSize) {
    tessel::browser::MoviePlayer player;
    struct Case {
        // The shorter side is brought down to 120 and the other follows in proportion: 1920x1080
        // gives 1920 * 120 / 1080 = 213.3, so 213x120. A movie whose shorter side is 120 or less
        // keeps its size, so 100x80 is not enlarged and 120x400 stays as tall as it is.
        t_atom_long w, h, width, height;
    } cases[] = {{1920, 1080, 213, 120}, {100, 80, 100, 80}, {1080, 1920, 120, 213}, {120, 400, 120, 400}};
    for (const Case &c : cases) {
        t_atom_long width = 0, height = 0;
        player.fittedSize(c.w, c.h, &width, &height);
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h;
    }
    // Without the video library there is no movie: no frame, no thumbnail.
    EXPECT_EQ(player.frame(), nullptr);
    EXPECT_EQ(player.thumbnail(gensym("a.mov")), nullptr);
    EXPECT_FALSE(player.load(gensym("a.mov"), false));
}
