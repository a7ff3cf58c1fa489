/* The soak: TesselRT headless, its main patcher holding one box of
 * "soakpost", which posts a line from a clock that sets itself 1 ms ahead
 * (1,000 lines a second) for as long as the run lasts. Every second the
 * process's resident memory is noted; at the end the program writes how far
 * it rose after the first minute and how far the time between two of the
 * clock's runs strayed from 1 ms (the figure tessel_clock_jitter gives for
 * the clock alone).
 *
 *   tessel_soak [seconds] [clear]   120 s by default; 600 is the ten-minute
 *                                   soak; "clear" empties the console every
 *                                   10 s ("cleartesselwindow")
 *
 * The console keeps every row it was given, so with its rows the resident
 * memory grows with the lines posted; cleared, what is left is the rest of
 * the runtime.
 *
 * The program is TesselRT's own entry over the shared library, as the
 * start-up probe is, with the container of its name beside it; the class is
 * registered through the plug-in path hook, which start-up calls before the
 * container's patcher is loaded. Without a display (the program clears
 * DISPLAY) no window opens. The lines go to the console as every post does;
 * the figures go to the standard error. Nothing it keeps grows with the
 * run: the samples and the interval histogram are fixed arrays. */
#include <fcntl.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tessel/tessel.h"

enum { kMostSeconds = 3600, kBins = 20000 };
/* Interval error in bins of 10 microseconds, the last one everything past. */
static const double kBinsPerMs = 100.0;

static double runSeconds = 120;
static int clearing;
static long residentKb[kMostSeconds + 2];
static int samples;
static long errorBins[kBins + 1];
static long intervals;
static double lastRun = -1;
static long posted;

typedef struct {
    t_object ob;
    void *obex;
    t_clock *post;
    t_clock *sample;
    t_clock *end;
    t_clock *clear;
} t_soakpost;

static t_class *soakClass;

/* Resident memory from the kernel's own count, read without the C
 * library's buffered files (which would allocate). */
static long residentKbNow(void) {
    char text[128];
    long pages = 0, resident = 0;
    ssize_t n;
    int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0) return 0;
    n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    if (sscanf(text, "%ld %ld", &pages, &resident) != 2) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static void soakTick(t_soakpost *x) {
    double now = systimer_gettime();
    if (lastRun >= 0) {
        double off = fabs(now - lastRun - 1.0);
        long bin = (long)(off * kBinsPerMs);
        errorBins[bin < kBins ? bin : kBins]++;
        ++intervals;
    }
    lastRun = now;
    post("soak: line %ld", ++posted);
    clock_fdelay(x->post, 1.0);
}

static void soakSample(t_soakpost *x) {
    if (samples <= kMostSeconds) residentKb[samples++] = residentKbNow();
    clock_fdelay(x->sample, 1000.0);
}

static void soakClear(t_soakpost *x) {
    t_object *app = (t_object *)gensym("tessel")->s_thing;
    if (app) typedmess(app, gensym("cleartesselwindow"), 0, NULL);
    clock_fdelay(x->clear, 10000.0);
}

static void soakEnd(t_soakpost *x) {
    t_object *app = (t_object *)gensym("tessel")->s_thing;
    clock_unset(x->post);
    clock_unset(x->sample);
    clock_unset(x->clear);
    if (app) typedmess(app, gensym("quit"), 0, NULL);
}

static void *soakNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_soakpost *x;
    (void)s;
    (void)argc;
    (void)argv;
    x = (t_soakpost *)object_alloc(soakClass);
    if (!x) return NULL;
    x->post = clock_new(x, (method)soakTick);
    x->sample = clock_new(x, (method)soakSample);
    x->end = clock_new(x, (method)soakEnd);
    x->clear = clock_new(x, (method)soakClear);
    clock_fdelay(x->post, 1.0);
    if (clearing) clock_fdelay(x->clear, 10000.0);
    clock_fdelay(x->sample, 0.0);
    clock_fdelay(x->end, runSeconds * 1000.0);
    return x;
}

static void soakFree(t_soakpost *x) {
    object_free(x->post);
    object_free(x->sample);
    object_free(x->end);
    object_free(x->clear);
}

static void registerSoakClass(long unused) {
    t_class *c;
    (void)unused;
    c = class_new("soakpost", (method)soakNew, (method)soakFree, (int32_t)sizeof(t_soakpost), NULL, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, (int32_t)offsetof(t_soakpost, obex));
    class_register(gensym("box"), c);
    soakClass = c;
}

/* The interval error below which the given share of the intervals lie. */
static double percentile(double share) {
    long want = (long)ceil(share * (double)intervals), seen = 0;
    for (int i = 0; i <= kBins; ++i) {
        seen += errorBins[i];
        if (seen >= want && want > 0) return (i + 0.5) / kBinsPerMs;
    }
    return 0;
}

static double highestBin(void) {
    for (int i = kBins; i >= 0; --i)
        if (errorBins[i]) return (i + 0.5) / kBinsPerMs;
    return 0;
}

static void report(void) {
    long atMinute = samples > 60 ? residentKb[60] : 0, highest = 0, last = samples ? residentKb[samples - 1] : 0;
    for (int i = 61; i < samples; ++i)
        if (residentKb[i] > highest) highest = residentKb[i];
    fprintf(stderr, "soak: %.0f s, %ld lines posted, %ld intervals, %d memory samples%s\n", runSeconds, posted,
            intervals, samples, clearing ? ", the console cleared every 10 s" : "");
    if (atMinute > 0 && highest > 0)
        fprintf(stderr,
                "  resident memory: %.1f MiB at 60 s, %.1f MiB at the end, highest after the first minute %.1f MiB "
                "(%+.1f %% of the 60 s figure)\n",
                atMinute / 1024.0, last / 1024.0, highest / 1024.0, 100.0 * (double)(highest - atMinute) / atMinute);
    else
        fprintf(stderr, "  resident memory: %.1f MiB at the end (a run past 60 s compares it with the first minute)\n",
                last / 1024.0);
    fprintf(stderr,
            "  interval between runs, distance from 1 ms: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
            percentile(0.5), percentile(0.99), highestBin());
}

int main(int argc, const char *argv[]) {
    int result;
    if (argc > 1) {
        double seconds = atof(argv[1]);
        if (seconds < 1 || seconds > kMostSeconds) {
            fprintf(stderr, "tessel_soak: seconds from 1 to %d\n", kMostSeconds);
            return 2;
        }
        runSeconds = seconds;
    }
    clearing = argc > 2 && strcmp(argv[2], "clear") == 0;
    unsetenv("DISPLAY");
    gensym("##setplugpath##")->s_thing = (t_object *)(void *)registerSoakClass;
    result = tessel_application_main(1, argv);
    report();
    return result;
}
