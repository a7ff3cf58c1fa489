// The audio owner: its duration tabs and the slider's default range, the
// duration labels, the filter's bounds over metadata from its base query,
// the details, the built-in content preference in its query, and the
// preview, played through its hidden patcher of stand-in audio boxes with a
// play circle that records what it is told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/audio_durations.h"
#include "browser/browser_support.h"
#include "browser/preview_circle.h"
#include "support/queue_drain.h"
#include "tessel/app/preferences.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

using namespace tessel::test;
using tessel::browser::PreviewCircle;

namespace {

// The namespace picks the owner a test talks to; the filter and preview tests, which feed it
// state, use names of their own.
t_object *audio(const char *ns = "box") { return categoryowner_get(gensym("browser_audio"), gensym(ns)); }

double extraValue(t_dictionary *d, const char *key) {
    double v = -1;
    dictionary_getfloat(d, gensym(key), &v);
    return v;
}

// Hands the owner one row as its base query would: file name, folder and metadata JSON, with the
// column count 3 before it. object_method is untyped, so the numbers are cast to pointer width.
// The row array lives only during the call.
void feedMetadata(t_object *owner, const char *file, const char *json) {
    const char *row[3] = {file, "/sounds", json};
    object_method(owner, gensym("baseresult"), (void *)0, (void *)0, (void *)3, row);
}

// Runs the owner's filter on one row and reports whether it stays. The file name fills both
// columns, standing for the _filename and _name that the owner's query selects.
bool kept(t_object *owner, const char *file, t_dictionary *extra) {
    const char *row[2] = {file, file};
    char *display = nullptr;
    // Starts at 0, so a filter that leaves it alone keeps the row; a nonzero value drops it.
    long skip = 0;
    t_object *info = nullptr;
    t_symbol *kind = nullptr;
    object_method(owner, gensym("filter"), (void *)0, (void *)2, row, extra, &display, &skip, &info, &kind);
    // An info object handed back through the call belongs to the caller.
    if (info) object_free(info);
    return skip == 0;
}

std::string details(t_object *owner, const char *metadataJson) {
    t_dictionary *entry = dict("@filename kick.wav");
    // With nullptr the entry has no metadata key at all, which is a different case from metadata
    // that lacks some of its keys.
    if (metadataJson)
        dictionary_appenddictionary(entry, gensym("metadata"),
                                    reinterpret_cast<t_object *>(dictionary_newfromjson(metadataJson)));
    char *text = nullptr;
    char free = 1;
    object_method(owner, gensym("makedetails"), entry, &text, &free);
    // Copied into a string before the entry is freed, so the result doesn't depend on the entry's
    // lifetime.
    std::string out = text ? text : "";
    object_free(entry);
    return out;
}

} // namespace

TEST(AudioOwner, HeadDurationTabsAndTheSlidersRange) {
    t_object *o = audio();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_attr_getlong(o, gensym("rowheight")), 22);
    EXPECT_EQ(object_attr_getsym(o, gensym("label")), gensym("Audio"));
    EXPECT_EQ(object_attr_getsym(o, gensym("omnistring")), gensym("kind:audio factory:true"));
    EXPECT_EQ(object_attr_getsym(o, gensym("kind")), gensym("audiofile"));
    // A null result is the expected one: this class has no such attribute.
    EXPECT_EQ(class_attr_get(object_class(o), gensym("detailsheight")), nullptr);

    t_dictionary *tabs = nullptr;
    object_method(o, gensym("filtertab"), &tabs);
    EXPECT_EQ(tabLabels(tabs), (std::vector<std::string>{"All", "Impulses", "Hits", "Samples", "Loops", "Recordings"}));
    object_free(tabs);
    // Tabs 0, 3 and 5 are All, Samples and Recordings. All three give 600 to 8500, so the slider's
    // default range doesn't depend on these tabs.
    for (long tab : {0L, 3L, 5L}) {
        t_dictionary *extra = nullptr;
        object_method(o, gensym("ouc_dictionary"), (void *)tab, (void *)0, &extra);
        EXPECT_EQ(extraValue(extra, "minduration"), 600);
        EXPECT_EQ(extraValue(extra, "maxduration"), 8500);
        object_free(extra);
    }
}

TEST(AudioOwner, DurationLabelsBesideTheSlider) {
    std::vector<std::string> labels;
    // The positions are 24 apart while the lengths grow by factors: from 275 ms to 1.1 seconds is
    // fourfold. The label's unit changes along the way, from samples to milliseconds to seconds.
    for (int position : {15, 39, 63, 87, 111})
        labels.push_back(tessel::browser::durationLabel(tessel::browser::durationAt(position)));
    EXPECT_EQ(labels, (std::vector<std::string>{"600 samples", "275 ms", "1.1 seconds", "3.5 seconds", "16 seconds"}));
    EXPECT_EQ(tessel::browser::durationAt(127), 1200000);
    // Neighbouring positions can share a duration at the low end, so a duration doesn't always
    // lead back to one position.
    EXPECT_EQ(tessel::browser::durationAt(6), tessel::browser::durationAt(5)); // 60 samples twice
}

TEST(AudioOwner, TheFilterKeepsDurationsFromTheMinimumUpToTheMaximum) {
    t_object *o = audio("filter");
    // The range is closed below and open above: 600 is kept, while 8500 is left out although it
    // equals the maximum.
    feedMetadata(o, "at-min.wav", R"({"duration": 600})");
    feedMetadata(o, "at-max.wav", R"({"duration": 8500})");
    feedMetadata(o, "inside.wav", R"({"duration": 1000})");
    feedMetadata(o, "long.wav", R"({"duration": 90000})");
    feedMetadata(o, "broken.wav", "not json");
    // Sent once, after the last metadata row and before the first row is filtered.
    object_method(o, gensym("finalize"));
    t_dictionary *range = dict("@minduration 600. @maxduration 8500.");
    EXPECT_TRUE(kept(o, "at-min.wav", range));
    EXPECT_FALSE(kept(o, "at-max.wav", range));
    EXPECT_TRUE(kept(o, "inside.wav", range));
    EXPECT_FALSE(kept(o, "long.wav", range));
    EXPECT_FALSE(kept(o, "broken.wav", range)); // no metadata: left out
    EXPECT_FALSE(kept(o, "unknown.wav", range));
    // A maximum of 0 means no upper limit, or the 90000 of long.wav would be left out. Metadata is
    // still required, so broken.wav is dropped even here.
    t_dictionary *all = dict("@minduration 0. @maxduration 0.");
    EXPECT_TRUE(kept(o, "long.wav", all));
    EXPECT_FALSE(kept(o, "broken.wav", all));
    object_free(range);
    object_free(all);
}

TEST(AudioOwner, DetailsFromTheMetadata) {
    t_object *o = audio();
    // The duration is divided by 1000 and shown with one decimal: 2500 becomes 2.5 seconds. One
    // channel reads Mono, two read Stereo, and the other counts tested here, 0 and 6, are written
    // as numbers.
    EXPECT_EQ(details(o, R"({"format": "AIFF", "duration": 2500, "channels": 2})"),
              "Name: kick.wav<br/><br/>Format: AIFF<br/>Length: 2.5 seconds<br/>Stereo");
    // Each key falls back by itself: no format gives Unknown and no duration gives 0.0, while the
    // channel count that is present is still used.
    EXPECT_EQ(details(o, R"({"channels": 1})"), "Name: kick.wav<br/><br/>Format: Unknown<br/>Length: 0.0 seconds<br/>Mono");
    EXPECT_THAT(details(o, R"({"channels": 6})"), ::testing::EndsWith("<br/>6 Channels"));
    EXPECT_EQ(details(o, nullptr), "Name: kick.wav<br/><br/>Format: Unknown<br/>Length: 0.0 seconds<br/>0 Channels");
}

// The toggle's storage is the preference of the global object: setting the
// preference changes the query.
TEST(AudioOwner, TheBuiltInContentPreferenceShapesTheQuery) {
    // The first query below holds only while built-in content is on, so the test stops here if the
    // preference starts out otherwise.
    ASSERT_EQ(preferences_getchar("audiobrowser_factorycontent"), 1);
    // The comparison is exact, spaces included: the double space before ORDER BY is where the path
    // condition goes when the preference is 0.
    EXPECT_EQ(ownerQuery(audio(), "ab"), "SELECT _filename, _name FROM _things WHERE _status = '' AND _kind IS "
                                         "'audiofile' AND _filename LIKE 'ab%'  ORDER BY _name");
    preferences_setchar("audiobrowser_factorycontent", 0);
    // An empty search drops the LIKE on the file name, and the preference adds three path
    // exclusions. In LIKE, two percent signs together match the same as one.
    EXPECT_EQ(ownerQuery(audio(), ""),
              "SELECT _filename, _name FROM _things WHERE _status = '' AND _kind IS 'audiofile'  AND (_path NOT LIKE "
              "'H31:/%%' AND _path NOT LIKE './%%' AND _path NOT LIKE '%%examples%%') ORDER BY _name");
    // The preference is global and outlives this test, so it is put back to the value the check at
    // the top expects.
    preferences_setchar("audiobrowser_factorycontent", 1);
}

// Through the model: the metadata comes from the base query's rows over the
// database, the range from the extra dictionary.
TEST(AudioOwner, SoundsThroughTheModelByDuration) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    // One sound for each case: 700 lies inside the range, 9000 above it, Gamma has no metadata,
    // and 600 sits on the minimum. Alpha and Delta remain.
    struct Sound {
        const char *file, *name, *meta;
    } sounds[] = {{"a.wav", "Alpha", R"({"duration": 700})"}, {"b.wav", "Beta", R"({"duration": 9000})"},
                  {"c.wav", "Gamma", nullptr},                 {"d.wav", "Delta", R"({"duration": 600})"}};
    for (const Sound &s : sounds) {
        ThingRow row{{"_filename", s.file}, {"_name", s.name}, {"_kind", "audiofile"}, {"_path", "/sounds"}};
        // Without metadata the column is left out of the row altogether, not filled with an empty
        // text.
        if (s.meta) row["_meta"] = s.meta;
        files.add(row);
    }
    ModelClient client;
    t_dictionary *range = dict("@minduration 600. @maxduration 8500.");
    EXPECT_EQ(valuesOf(client.run(gensym("browser_audio"), "", range, "by-duration"), "displayname"),
              (std::vector<std::string>{"Alpha", "Delta"}));
}

namespace {

// Stand-ins for the audio boxes the preview patcher holds: each records
// the messages it gets; the player has the four outlets of the real one.
std::vector<std::string> &heard() {
    static std::vector<std::string> log;
    return log;
}

// One layout serves all three classes. The t_object has to come first, because the kernel treats a
// pointer to the whole as a pointer to its head. The memory comes from object_alloc, which runs no
// C++ constructors, so the members are plain pointers.
struct StandIn {
    t_object ob;
    t_symbol *name;
    t_outlet *outlets[4];
};
// The player made most recently; playerEnds() sends its report from this one.
StandIn *lastPlayer = nullptr;

// An entry is the box's class name, a space and the message, as in "sfplay~ int 1".
void hear(StandIn *x, const std::string &what) { heard().push_back(std::string(x->name->s_name) + " " + what); }
void *standInInt(StandIn *x, t_atom_long v) {
    hear(x, "int " + std::to_string(v));
    return nullptr;
}
void *standInOpen(StandIn *x, t_symbol *file) {
    hear(x, std::string("open ") + file->s_name);
    return nullptr;
}
void *standInPause(StandIn *x) {
    hear(x, "pause");
    return nullptr;
}
void *standInResume(StandIn *x) {
    hear(x, "resume");
    return nullptr;
}

t_class *standInClasses[3];

// Shared constructor: the symbol the object is made under tells which of the three registered
// classes to allocate and which outlets it gets.
void *standInNew(t_symbol *s, long, t_atom *) {
    t_class *c = nullptr;
    for (t_class *k : standInClasses)
        if (k && class_nameget(k) == s) c = k;
    auto *x = static_cast<StandIn *>(object_alloc(c));
    x->name = s;
    if (s == gensym("sfplay~")) {
        // Made from 3 down to 0 but stored by number, so the outlet for the end-of-file report,
        // number 3, is the first one created.
        for (int i = 3; i >= 0; --i) x->outlets[i] = outlet_new_sym(x, nullptr);
        lastPlayer = x;
    } else if (s == gensym("dac~")) {
        inlet_append(x, nullptr, nullptr, nullptr);
    } else {
        x->outlets[0] = outlet_new_sym(x, nullptr);
    }
    return x;
}

void registerStandIns() {
    // SetUp calls this before each test, but the classes stay registered for the whole run, so a
    // filled first slot means there is nothing left to do.
    if (standInClasses[0]) return;
    const char *names[] = {"sfplay~", "dac~", "snapshot~"};
    for (int i = 0; i < 3; ++i) {
        t_class *c = class_new(names[i], reinterpret_cast<method>(standInNew), nullptr, int32_t(sizeof(StandIn)),
                               nullptr, ATOMTYPE_GIMME, 0);
        // Each class gets all four handlers, so a message sent to the wrong box still shows up in
        // the log under that box's name.
        class_addmethod(c, reinterpret_cast<method>(standInInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(c, reinterpret_cast<method>(standInOpen), "open", ATOMTYPE_SYM, 0);
        class_addmethod(c, reinterpret_cast<method>(standInPause), "pause", 0);
        class_addmethod(c, reinterpret_cast<method>(standInResume), "resume", 0);
        class_register(gensym("box"), c);
        standInClasses[i] = c;
    }
}

// A play circle that records its state, as the results view's would.
struct RecordingCircle : PreviewCircle {
    bool on = false;
    double at = 0;
    int repaints = 0;
    bool playing() const override { return on; }
    void setPlaying(bool v) override { on = v; }
    double progress() const override { return at; }
    void setProgress(double p) override { at = p; }
    void repaintCircle() override { ++repaints; }
    // The pointer passes through void*, which carries no type. circle() casts it back to
    // RecordingCircle, so it has to leave here as exactly that type.
    void *component() override { return this; }
};

class AudioPreview : public ::testing::Test {
protected:
    void SetUp() override {
        registerStandIns();
        heard().clear();
        // The maker returns a bare new object; circle() takes ownership of it.
        tessel::browser::setPreviewCircleMaker([](t_object *) -> PreviewCircle * { return new RecordingCircle; });
    }
    void TearDown() override {
        tessel::browser::setPreviewCircleMaker(nullptr);
        // Sent while the circles still exist: the fixture's members are destroyed only after
        // TearDown.
        object_method(owner, gensym("close"));
    }
    // Has the owner create its preview component, which is the circle from the maker, and keeps it
    // in circles. The returned pointer is borrowed and valid until that list is cleared.
    RecordingCircle *circle() {
        void *component = nullptr;
        object_method(owner, gensym("createpreviewcomponent"), nullptr, &component);
        circles.emplace_back(static_cast<RecordingCircle *>(component));
        return circles.back().get();
    }
    void resume(const char *file, RecordingCircle *c) {
        // The circle is marked as playing before the owner is told, so a later false can only come
        // from the owner.
        c->on = true;
        // object_method converts nothing, so the circle is cast to the base type the owner works
        // with before it is passed.
        object_method(owner, gensym("resume"), gensym(file), static_cast<PreviewCircle *>(c));
    }
    // The player's end-of-file report, through its cord to the "bbbang" box.
    void playerEnds() {
        ASSERT_NE(lastPlayer, nullptr);
        outlet_bang(lastPlayer->outlets[3]);
        // Runs whatever the report left on the queue, so the expectations that follow see its
        // effect.
        drainQueue();
    }
    t_object *owner = audio("preview");
    std::vector<std::unique_ptr<RecordingCircle>> circles;
};

} // namespace

TEST_F(AudioPreview, ASecondFileStartedWhileTheFirstPlaysOutlivesTheFirstsEnd) {
    RecordingCircle *first = circle();
    ASSERT_NE(first, nullptr);
    resume("one.wav", first);
    // The order counts: the output is switched on first, then the file is opened, and only then
    // does the player start.
    EXPECT_EQ(heard(), (std::vector<std::string>{"dac~ int 1", "sfplay~ open one.wav", "sfplay~ int 1"}));
    RecordingCircle *second = circle();
    // The second file starts before the first has reported its end. That report is still to come,
    // and it must not stop the second circle.
    resume("two.wav", second);
    EXPECT_FALSE(first->on); // the first circle is reset
    EXPECT_EQ(first->at, 0);
    EXPECT_GT(first->repaints, 0);
    EXPECT_EQ(heard().back(), "sfplay~ int 1");

    playerEnds(); // the end of the first file: ignored once
    EXPECT_TRUE(second->on);
    playerEnds(); // the end of the second
    EXPECT_FALSE(second->on);
    EXPECT_EQ(second->at, 0);
}

TEST_F(AudioPreview, PausingAndResumingTheSameFile) {
    RecordingCircle *c = circle();
    resume("loop.wav", c);
    // Drops the messages of the first start, so the comparison covers only the pause and the
    // restart.
    heard().clear();
    object_method(owner, gensym("pause"));
    // The position is still 0: the file starts again from the start.
    resume("loop.wav", c);
    // There is no second "open" and no second "dac~ int 1": the same file is still loaded, so
    // starting the player again is enough.
    EXPECT_EQ(heard(), (std::vector<std::string>{"sfplay~ pause", "sfplay~ int 1"}));
    // A circle that goes is let go of: the end report touches nothing.
    circles.clear();
    // From here c points to a deleted circle. No expectation follows; the test passes if the
    // report is handled without reaching for it.
    playerEnds();
}
