// A DSP chain: the perform routines objects add while their "dsp" or
// "dsp64" method runs, called in that order once per vector.
#pragma once

#include <vector>

#include "tessel/audio.h"

namespace tessel::audio {

struct PerformRoutine {
    t_perfroutine f32 = nullptr;
    std::vector<t_int> words; // words[0] is the routine, as it expects
    t_perfroutine64 f64 = nullptr;
    t_object *object = nullptr;
    t_atom_long flags = 0;
    void *user = nullptr;
};

struct DspChain {
    std::vector<PerformRoutine> routines;

    // The chain object a 64-bit set-up is given.
    t_object *asObject() { return reinterpret_cast<t_object *>(this); }
    static DspChain *fromObject(t_object *chain) { return reinterpret_cast<DspChain *>(chain); }
};

// The chain dsp_add adds to (it has no chain argument) while a 32-bit
// set-up runs on this thread; cleared again when the set-up returns.
class ChainBuilding {
public:
    explicit ChainBuilding(DspChain &chain);
    ~ChainBuilding();
    ChainBuilding(const ChainBuilding &) = delete;
    ChainBuilding &operator=(const ChainBuilding &) = delete;

private:
    DspChain *previous_;
};

// Runs every routine once over one vector of n frames. 32-bit routines read
// and write the vectors their words name; 64-bit ones get the given ones.
void runChain(DspChain &chain, double **ins, int32_t numins, double **outs, int32_t numouts, int32_t n);

} // namespace tessel::audio
