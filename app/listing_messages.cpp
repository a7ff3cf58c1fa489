// Listings and diagnostics of `tessel`: search paths, loaded plug-in
// classes, symbols, dates, symbol bindings, object properties, and an
// allocator benchmark written to the debug output.
#include "app/listing_messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_messages_support.h"
#include "files/fourcc.h"
#include "files/visited_folders.h"
#include "platform/debug_output.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/plugin.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

// A null list prints the title alone. The extra pointer level is the form in which the path
// functions return their lists.
void postList(const char *title, t_pathnode **list) {
    post("%s", title);
    if (list) pathlist_post(*list);
}

// One folder and its subfolders, depth first in the folder's own order.
// `walked` holds the folders reported so far, so a link back to one of them
// is not followed round again.
void reportFolder(t_pathid folder, files::VisitedFolders &walked) {
    t_pathfolder *f = path_openfolder(folder);
    // A folder that can't be opened is passed over silently, and the walk goes on with its
    // siblings.
    if (!f) return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    // Subfolder names are gathered first and visited after the folder is closed, so only one
    // folder is open at a time however deep the tree goes.
    std::vector<std::string> subfolders;
    while (path_foldernextfile(f, &type, name, 0)) {
        if (type == files::fourcc("fold")) {
            subfolders.emplace_back(name);
            continue;
        }
        if (type != files::fourcc("ts64")) continue;
        // The property is looked up under the file name as listed. A name without the property
        // gives something other than "yes" and is therefore reported too.
        t_symbol *v = objectproperties_get(gensym(name), 0, gensym("h31factoryexternal"));
        if (v != gensym("yes")) post("%s: non-factory external\n", name);
    }
    path_closefolder(f);
    for (const std::string &sub : subfolders) {
        t_pathid id = 0;
        if (path_getsubfolder(folder, sub.c_str(), &id) != 0) continue;
        // firstVisit both asks and records, so the folder is marked before its own contents are
        // read. That ends the recursion on a cycle of links.
        if (walked.firstVisit(id)) reportFolder(id, walked);
    }
}

// One allocation and its release: the size in bytes and both durations in milliseconds, as the
// report prints them.
struct AllocationRecord {
    int32_t size;
    double allocTime;
    double freeTime;
};
constexpr int kRecords = 10240;

// State of the size generator; tessel_membench seeds it before the passes start.
uint32_t benchState = 1;
uint32_t benchRandom() {
    uint32_t &state = benchState;
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The lowest bit merely
    // alternates, so the shift drops it. From state 1 the next state is 1103527590 and the result
    // 551763795, which the first series turns into a size of 7698 bytes.
    state = state * 1103515245u + 12345u;
    return (state >> 1) & 0x7fffffff;
}

void debugLine(const char *fmt, ...) TESSEL_PRINTF(1, 2);
// Formats into a fixed buffer; text beyond 1023 characters is cut off.
void debugLine(const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    platform::debugOutput(text);
}

// Runs four series of 10240 allocations in the thread that calls it and writes one summary for
// each. ownClock is the clock that started the pass, or null for a direct call.
void benchPass(t_clock *ownClock) {
    // Asked at run time, because the same function serves the direct call and the clock callback,
    // and the thread is what tells their reports apart.
    const char *thread = systhread_ismainthread() ? "main" : systhread_istimerthread() ? "timer" : "unknown";
    const char *suffix = systhread_ismainthread() && isr() ? " (isinpoll)" : "";
    std::vector<AllocationRecord> records(kRecords);
    // A size is a random number below modulo, plus offset. The four ranges are 0 to 32750, 32752
    // to 65502, 1048576 to 2097151, and 20971521 to 22020096 bytes.
    struct Series {
        uint32_t modulo;
        int32_t offset;
        const char *entering;
    } series[] = {{32751, 0, "entering getbytes iteration in %s thread%s\n"},
                  {32751, 32752, "entering 1. > getbytes iteration in %s thread%s\n"},
                  {1048576, 1048576, "entering 2. > getbytes iteration in %s thread%s\n"},
                  {1048576, 20971521, "entering 3. > getbytes iteration in %s thread%s\n"}};
    for (int k = 0; k < 4; ++k) {
        const Series &s = series[k];
        debugLine(s.entering, thread, suffix);
        for (AllocationRecord &r : records) {
            r.size = int32_t(benchRandom() % s.modulo) + s.offset;
            // Three readings give both durations, the middle one ending the allocation and
            // starting the release. The block is never written to, so the time is that of the
            // allocator calls alone, and just one block is held at a time.
            double t0 = systimer_hirestime();
            char *p = sysmem_newptr(r.size);
            double t1 = systimer_hirestime();
            sysmem_freeptr(p);
            double t2 = systimer_hirestime();
            r.allocTime = t1 - t0;
            r.freeTime = t2 - t1;
        }
        // Both maxima start at the first record and move only on a strictly larger time, so the
        // earliest of equal times is reported.
        const AllocationRecord *maxAlloc = &records[0], *maxFree = &records[0];
        // The sum of sizes needs more than 32 bits: 10240 blocks of about 21 MB come to some 220
        // thousand million bytes.
        double allocSum = 0, freeSum = 0, sizeSum = 0;
        for (const AllocationRecord &r : records) {
            if (r.allocTime > maxAlloc->allocTime) maxAlloc = &r;
            if (r.freeTime > maxFree->freeTime) maxFree = &r;
            allocSum += r.allocTime;
            freeSum += r.freeTime;
            sizeSum += r.size;
        }
        // The first series gives its average size in bytes; the larger ones divide by 1048576 and
        // give it in MB.
        if (k == 0)
            debugLine("in %s thread%s; %s; size < SYSMEM_MAX_GETBYTES\n \t\t  max alloc time: %.3f ms for %ld bytes; "
                      "avg alloc time: %.3f ms (%lu bytes)\n \t\t  max delloc time: %.3f ms for %ld bytes; avg "
                      "dealloc time: %.3f ms\n",
                      thread, suffix, "SYSMEM_ONLY_MALLOC_POOL enabled", maxAlloc->allocTime, long(maxAlloc->size),
                      allocSum / kRecords, (unsigned long)(sizeSum / kRecords), maxFree->freeTime,
                      long(maxFree->size), freeSum / kRecords);
        else
            debugLine("in %s thread%s; %s; size > SYSMEM_MAX_GETBYTES\n \t\t  max alloc time: %.3f ms for %ld bytes; "
                      "avg alloc time: %.3f ms (%.4f MB)\n \t\t  max delloc time: %.3f ms for %ld bytes; avg "
                      "dealloc time: %.3f ms\n",
                      thread, suffix, "SYSMEM_ONLY_MALLOC_POOL enabled", maxAlloc->allocTime, long(maxAlloc->size),
                      allocSum / kRecords, sizeSum / kRecords / 1048576.0, maxFree->freeTime, long(maxFree->size),
                      freeSum / kRecords);
        std::fill(records.begin(), records.end(), AllocationRecord{});
    }
    // The clock is freed last, at the end of its own callback's work, so nothing may use it after
    // this pass.
    if (ownClock) object_free(ownClock);
}

// The callback gets the address of a heap cell instead of the clock, because the clock doesn't
// exist yet when clock_new is given its argument. The cell is deleted here and the clock by
// benchPass.
void *benchFromClock(t_clock **slot) {
    t_clock *c = *slot;
    delete slot;
    benchPass(c);
    return nullptr;
}

} // namespace

void *tessel_paths(t_tessel *) {
    post("-- startup paths:");
    path_poststartuppath();
    postList("-- search paths:", path_searchlist());
    postList("-- help paths:", path_helplist());
    postList("-- action paths:", path_actionlist());
    postList("-- current default paths:", path_defaultlist());
    return nullptr;
}

// Lists the classes of the "box" namespace that came from a file or a collective, told apart by
// the sign of the class path.
void *tessel_externs(t_tessel *) {
    post("%s", symbol_tr(gensym("Installed external objects"))->s_name);
    t_hashtab *box = class_namespace_findorcreate(gensym("box"));
    int32_t count = 0;
    t_symbol **keys = nullptr;
    // Without the namespace or its keys, the heading stands alone.
    if (!box || hashtab_getkeys(box, &count, &keys) != KERNEL_ERR_NONE) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        t_class *c = class_findbyname(gensym("box"), keys[i]);
        // A class that isn't found counts as path 0, and path 0 matches neither branch below, so
        // nothing is posted for it.
        t_pathid path = c ? class_getpath(c) : 0;
        if (path < 0) {
            char full[MAX_PATH_CHARS] = {}, conformed[MAX_PATH_CHARS] = {};
            path_topathname(path, "", full);
            // Two conversions through the two buffers, the second using the first's output, leave
            // the final form back in full.
            path_nameconform(full, conformed, 0, 1);
            path_nameconform(conformed, full, 0, 1);
            size_t n = std::strlen(full);
            // A slash is added only if the folder doesn't end in one, and n guards against an
            // empty path: "/ext" and "foo" give "/ext/foo".
            post(" %s%s%s", full, n && full[n - 1] == '/' ? "" : "/", keys[i]->s_name);
        } else if (path > 0) {
            char entry[MAX_PATH_CHARS];
            std::snprintf(entry, sizeof entry, "%s (%s)", keys[i]->s_name,
                          symbol_tr(gensym("installed from a collective"))->s_name);
            post(" %s", entry);
        }
    }
    // The key array is released here, but the symbols it lists are not.
    if (keys) sysmem_freeptr(keys);
    return nullptr;
}

void *tessel_size(t_tessel *) {
    post("%lld symbols in memory", (long long)gensym_count());
    return nullptr;
}

// Date fields as the calendar arithmetic can take them: it moves the
// fields by a few thousand (the month to count from 0, the year from 1900)
// within 32 bits, and counts the result in milliseconds within 64 bits, so
// a year beyond a million either way counts as a million.
int32_t dateField(t_atom_long v) { return int32_t(std::clamp<t_atom_long>(v, INT32_MIN + 4096, INT32_MAX - 4096)); }
int32_t yearField(t_atom_long v) { return int32_t(std::clamp<t_atom_long>(v, -1000000, 1000000)); }

// Converts a date to seconds and posts the number in hexadecimal. The fields that the message
// doesn't give stay zero from the initialiser.
void *tessel_goto(t_tessel *, t_atom_long month, t_atom_long day, t_atom_long year) {
    t_datetime d{};
    d.year = yearField(year);
    d.month = dateField(month);
    d.day = dateField(day);
    post("%llx", (unsigned long long)systime_datetoseconds(&d));
    return nullptr;
}

// Shows the address bound to the symbol in hexadecimal and in decimal; an unbound symbol shows 0
// (0).
void *tessel_printsymvalue(t_tessel *, t_symbol *s) {
    if (!s) return nullptr;
    auto v = reinterpret_cast<uintptr_t>(s->s_thing);
    post("%s value %lx (%ld)", s->s_name, (unsigned long)v, long(v));
    return nullptr;
}

// Posts nothing when the class isn't in the "box" namespace or has no such property.
void *tessel_printproperty(t_tessel *, t_symbol *classname, t_symbol *property) {
    if (!classname || !property || !class_findbyname(gensym("box"), classname)) return nullptr;
    if (t_symbol *v = objectproperties_get(classname, 0, property))
        post("property %s of %s is %s", property->s_name, classname->s_name, v->s_name);
    return nullptr;
}

void *tessel_test2floats(t_tessel *, double f1, double f2) {
    post("f1=%f, f2=%f", f1, f2);
    return nullptr;
}
void *tessel_test3floats(t_tessel *, double f1, double f2, double f3) {
    post("f1=%f, f2=%f, f3=%f", f1, f2, f3);
    return nullptr;
}
void *tessel_test4floats(t_tessel *, double f1, double f2, double f3, double f4) {
    post("f1=%f, f2=%f, f3=%f, f4=%f", f1, f2, f3, f4);
    return nullptr;
}
// Five floats pass the typed caller's widest plain form: taken as atoms.
void *tessel_test5floats(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Missing atoms print as zero and those past the fifth are ignored: 1 2 3 gives f4 and f5 as
    // 0.000000.
    double v[5] = {0, 0, 0, 0, 0};
    for (t_atom_long i = 0; i < argc && i < 5; ++i) v[i] = atom_getfloat(argv + i);
    post("f1=%f, f2=%f, f3=%f, f4=%f, f5=%f", v[0], v[1], v[2], v[3], v[4]);
    return nullptr;
}

void *tessel_reportnonfactoryexternals(t_tessel *) {
    if (t_pathid support = path_getsupportpath()) {
        files::VisitedFolders walked;
        // The root is marked before the walk, so a link inside it that leads back to it isn't
        // followed.
        walked.firstVisit(support);
        reportFolder(support, walked);
    }
    return nullptr;
}

// Measures twice: once directly in the calling thread, and once from a clock, in whichever thread
// runs clocks. The direct pass makes 40960 allocations before the message returns.
void *tessel_membench(t_tessel *x) {
    // Seeding from the tick count gives different sizes from run to run.
    benchState = uint32_t(systime_ticks());
    bool overdrive = object_attr_getlong(x, gensym("overdrive")) != 0;
    platform::debugOutput(overdrive ? "membench: overdrive is on\n" : "membench: overdrive is off\n");
    // The cell has to be on the heap, since the clock may fire after this function has returned.
    auto *slot = new t_clock *(nullptr);
    *slot = clock_new(slot, reinterpret_cast<method>(benchFromClock));
    // The clock is started only once its pointer is in the cell, because the callback reads it
    // there. From then on the callback owns the cell; if no clock was made, it is deleted here and
    // just the direct pass runs.
    if (*slot) clock_fdelay(*slot, 0);
    else delete slot;
    benchPass(nullptr);
    return nullptr;
}

} // namespace tessel::app
