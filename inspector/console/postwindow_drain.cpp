// From the ring to the rows. A post fills a ring slot and asks for the
// drain: at once after a quiet spell, else when the 200 ms throttle runs out
// (while trace stepping, on the next main-thread pass). The drain, on the
// main thread, builds lines from the entries' flags: "end line" finishes the
// line being built, "append" adds the text to it after a blank, "flush"
// emits it as a row left open for further appends. Rows reach the data view
// in batches, and a drain run takes at most one ring's worth of entries and
// runs for at most 10 ms, so a flood is shown in slices while the window
// stays responsive.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/trace_mode.h"
#include "inspector/console/postwindow.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// Entries taken from the ring in one hold of its lock.
constexpr int32_t kTakenAtOnce = 256;
// A drain run also ends once it has taken this long, so that the window it
// fills paints between two runs of a flood.
constexpr double kDrainBudgetMs = 10;
constexpr const char *kOverflowFormat =
    "Too many lines (more than %ld) were posted to the Tessel Console at once; output truncated.";

// The tracer's stepping switch, read on any posting thread: a relaxed read
// of a byte only the main thread writes.
bool traceStepping() { return std::atomic_ref<uint8_t>(app::traceState().on).load(std::memory_order_relaxed) != 0; }

t_symbol *emptySymbol() {
    static t_symbol *const s = gensym("");
    return s;
}

void forgetLine(t_postwindow *x) {
    x->lineobject = nullptr;
    x->linekind = 0;
    x->linename = emptySymbol();
}

// The line goes to the open row, else becomes a new row; the buffer is
// emptied. Returns the row that now holds it.
t_postrow *emitLine(t_postwindow *x) {
    x->line[x->linelength] = 0;
    t_postrow *row = x->openrow;
    if (row) postwindow_appendtorow(x, row, x->line);
    else row = postwindow_newrow(x, x->lineobject, x->linename, x->line, x->linekind);
    x->linelength = 0;
    x->line[0] = 0;
    return row;
}

void endLine(t_postwindow *x) {
    if (x->linelength > 0) emitLine(x);
    x->openrow = nullptr;
    forgetLine(x);
}

// The text joins the line after one blank; the line is kept within its
// buffer, the text cut at its end.
void appendToLine(t_postwindow *x, const t_postentry &e, t_object *object) {
    int32_t room = kLineBufferSize - 1 - x->linelength;
    if (x->linelength > 0 && room > 0) {
        x->line[x->linelength++] = ' ';
        --room;
    }
    const size_t length = std::strlen(e.text);
    const int32_t n = int32_t(length < size_t(room) ? length : size_t(room > 0 ? room : 0));
    std::memcpy(x->line + x->linelength, e.text, size_t(n));
    x->linelength += n;
    x->line[x->linelength] = 0;
    x->lineobject = object;
    x->linekind = e.kind;
    x->linename = e.name ? e.name : emptySymbol();
}

// One post, one row: the entry's own text becomes the row's, uncopied.
bool rowOfItsOwn(const t_postwindow *x, const t_postentry &e) {
    return (e.flags & kEntryAppend) && (e.flags & kEntryFlush) && x->linelength == 0 && !x->openrow &&
           std::strlen(e.text) < size_t(kLineBufferSize);
}

// The entry's text is freed by the caller unless a row took it (then null).
void drainEntry(t_postwindow *x, t_postentry &e, t_object *object) {
    const bool endsLine = (e.flags & kEntryEndLine) || ((e.flags & kEntryEndLineOnNewObject) && object != x->lineobject);
    if (endsLine) endLine(x);
    if (rowOfItsOwn(x, e)) {
        t_postrow *row = postwindow_newrow_taking(x, object, e.name ? e.name : emptySymbol(), e.text, e.kind);
        if (row) {
            e.text = nullptr;
            x->openrow = row;
            x->lineobject = object;
            x->linekind = e.kind;
            x->linename = e.name ? e.name : emptySymbol();
            return;
        }
    }
    if (e.flags & kEntryAppend) appendToLine(x, e, object);
    if ((e.flags & kEntryFlush) && x->linelength > 0) x->openrow = emitLine(x);
}

} // namespace

void postwindow_append(t_postwindow *x, t_object *object, t_symbol *name, int32_t kind, int32_t flags,
                       const char *text) {
    if (!x || !x->ring) return;
    if (object) object_obex_setconsoleref(object);
    if (traceStepping()) {
        x->ring->append(object, name, kind, flags, text);
        if (x->stepping) object_method(x->stepping, gensym("set"));
        return;
    }
    const PostRing::Schedule s = x->ring->post(object, name, kind, flags, text, systimer_gettime);
    if (s.drainNow) qelem_set(x->drain);
    else if (s.throttleDelay > 0 && x->throttle) clock_fdelay(x->throttle, s.throttleDelay);
}

void postwindow_throttle(t_postwindow *x) {
    x->ring->throttleFired(systimer_gettime());
    qelem_set(x->drain);
}

void postwindow_drain(t_postwindow *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !x->ring) return;
    t_postentry taken[kTakenAtOnce];
    const double started = systimer_gettime();
    for (int32_t n = 0; n < kDrainSlice && systimer_gettime() - started < kDrainBudgetMs;) {
        bool reportOverflow = false;
        const int32_t count = x->ring->takeSome(taken, std::min(kTakenAtOnce, kDrainSlice - n), reportOverflow);
        if (count == 0) {
            tesselviewer_addbatch(x->viewer);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            t_postentry &e = taken[i];
            // A posting object freed since it posted is shown without an object.
            t_object *object = e.object && object::isLiveObject(e.object) ? e.object : nullptr;
            // Posted through the console itself: the report is the next entry.
            if (reportOverflow && i == count - 1)
                object_error_obtrusive(object, str_tr(kOverflowFormat), long(kRingSize));
            drainEntry(x, e, object);
            if (e.text) sysmem_freeptr(e.text);
        }
        n += count;
    }
    tesselviewer_addbatch(x->viewer);
    qelem_set(x->drain);
}

} // namespace tessel::inspector
