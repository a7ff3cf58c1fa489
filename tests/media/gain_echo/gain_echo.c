/* The media tests' audio plug-in, an LV2 plug-in of two stereo gains that
 * echo their MIDI input: each event whose length is that of its status byte
 * comes out again at its own time, others are dropped (and so is the host's
 * time position, which it asks for). One binary, two plug-ins: the second
 * starts at half gain. */
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

enum { kInLeft, kInRight, kOutLeft, kOutRight, kGain, kMidiIn, kMidiOut };

typedef struct {
    const float *in[2];
    float *out[2];
    const float *gain;
    const LV2_Atom_Sequence *midiIn;
    LV2_Atom_Sequence *midiOut;
    LV2_URID midiEvent;
    LV2_Atom_Forge forge;
} GainEcho;

/* The bytes a message of this status has: 3, or 2 for program change and
 * channel pressure; 0 for what the echo does not pass. */
static uint32_t messageLength(uint8_t status) {
    if (status >= 0x80 && status < 0xC0) return 3;
    if (status >= 0xC0 && status < 0xE0) return 2;
    if (status >= 0xE0 && status < 0xF0) return 3;
    return 0;
}

static LV2_Handle instantiate(const LV2_Descriptor *d, double rate, const char *bundle, const LV2_Feature *const *f) {
    (void)d, (void)rate, (void)bundle;
    LV2_URID_Map *map = NULL;
    for (int i = 0; f && f[i]; ++i)
        if (strcmp(f[i]->URI, LV2_URID__map) == 0) map = (LV2_URID_Map *)f[i]->data;
    if (!map) return NULL;
    GainEcho *g = (GainEcho *)calloc(1, sizeof(GainEcho));
    if (!g) return NULL;
    g->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    lv2_atom_forge_init(&g->forge, map);
    return g;
}

static void connect(LV2_Handle h, uint32_t port, void *data) {
    GainEcho *g = (GainEcho *)h;
    switch (port) {
    case kInLeft: g->in[0] = (const float *)data; break;
    case kInRight: g->in[1] = (const float *)data; break;
    case kOutLeft: g->out[0] = (float *)data; break;
    case kOutRight: g->out[1] = (float *)data; break;
    case kGain: g->gain = (const float *)data; break;
    case kMidiIn: g->midiIn = (const LV2_Atom_Sequence *)data; break;
    case kMidiOut: g->midiOut = (LV2_Atom_Sequence *)data; break;
    default: break;
    }
}

static void run(LV2_Handle h, uint32_t n) {
    GainEcho *g = (GainEcho *)h;
    const float gain = g->gain ? *g->gain : 1.0f;
    for (int c = 0; c < 2; ++c)
        if (g->in[c] && g->out[c])
            for (uint32_t i = 0; i < n; ++i) g->out[c][i] = g->in[c][i] * gain;
    if (!g->midiOut) return;
    const uint32_t capacity = g->midiOut->atom.size;
    lv2_atom_forge_set_buffer(&g->forge, (uint8_t *)g->midiOut, capacity);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&g->forge, &frame, 0);
    if (g->midiIn) {
        LV2_ATOM_SEQUENCE_FOREACH (g->midiIn, ev) {
            if (ev->body.type != g->midiEvent || ev->body.size == 0) continue;
            const uint8_t *msg = (const uint8_t *)(ev + 1);
            if (ev->body.size != messageLength(msg[0])) continue;
            lv2_atom_forge_frame_time(&g->forge, ev->time.frames);
            lv2_atom_forge_atom(&g->forge, ev->body.size, g->midiEvent);
            lv2_atom_forge_write(&g->forge, msg, ev->body.size);
        }
    }
    lv2_atom_forge_pop(&g->forge, &frame);
}

static void cleanup(LV2_Handle h) { free(h); }

static const LV2_Descriptor kDescriptors[] = {
    {"urn:tessel:test:gain-echo", instantiate, connect, NULL, run, NULL, cleanup, NULL},
    {"urn:tessel:test:gain-echo-half", instantiate, connect, NULL, run, NULL, cleanup, NULL},
};

LV2_SYMBOL_EXPORT const LV2_Descriptor *lv2_descriptor(uint32_t index) {
    return index < 2 ? &kDescriptors[index] : NULL;
}
