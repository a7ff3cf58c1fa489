// The multiband engine's building blocks against the float32 model: each
// filter, split, clipper, mixer, noise form, meter, limiter variant and gain
// stage, one sample at a time in the model and block by block (plain and
// unrolled) in the engine, over bursts, silence, DC and non-finite input.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "limiter_channel.h"
#include "limiter_settings.h"
#include "mbproc_blocks.h"
#include "mbproc_dynamics.h"
#include "mbproc_model.h"
#include "mbproc_support.h"

namespace {

using namespace mbproc_test;
namespace model = mbproc_model;

// The length has to stay a multiple of 50: the gain rider test copies 50 samples at a time and the
// width test steps through 4 * 1500 samples by 100, both without a check for a short last block.
// Other loops cut or drop the remainder, as 1500 = 2 * 512 + 476.
constexpr size_t kLength = 1500;
constexpr int kLargest = 512;

// A block of the engine: n samples of in into up to three outputs.
using UnitBlock = std::function<void(const float *in, float *const *out, int n, t_mbproc_loop loop)>;
// The model of the same: one sample in, up to three out.
using ModelBlock = std::function<std::array<float, 3>(float x)>;

// Both members are factories, not blocks: calling one makes new state, so a plain run leaves
// nothing behind for the unrolled run after it. At most three outputs fit, since runUnit passes
// three pointers and a model step returns three values.
struct BlockCase {
    std::string name;
    int outputs;
    std::function<UnitBlock()> unit; // a fresh state per run
    std::function<ModelBlock()> model;
};

// Runs the signal through the unit in blocks of the given sizes (cycled)
// and returns its outputs one after the other.
std::vector<float> runUnit(const BlockCase &c, const std::vector<float> &in, const std::vector<int> &sizes,
                           t_mbproc_loop loop) {
    // The state lives in the returned block and is carried from one call to the next, which is
    // what makes the split into blocks testable at all.
    UnitBlock block = c.unit();
    std::vector<std::vector<float>> out(size_t(c.outputs), std::vector<float>(in.size()));
    size_t at = 0;
    for (size_t k = 0; at < in.size(); ++k) {
        // The last block is cut to what is left: with sizes {512} the 1500 samples run as 512, 512
        // and 476. A size of zero would never move the position on, so the sizes must be positive.
        const int n = int(std::min(in.size() - at, size_t(sizes[k % sizes.size()])));
        // Pointers beyond the case's number of outputs stay null, so a unit may write just as many
        // outputs as its case declares.
        float *outs[3] = {};
        for (int j = 0; j < c.outputs; ++j) outs[j] = &out[size_t(j)][at];
        block(&in[at], outs, n, loop);
        at += size_t(n);
    }
    // The outputs are joined whole, in the same layout as runModel gives. Position p is therefore
    // sample p % in.size() of output p / in.size(): with 1500 samples, 1600 is sample 100 of the
    // second output.
    std::vector<float> all;
    for (auto &o : out) all.insert(all.end(), o.begin(), o.end());
    return all;
}

// Steps the model through the signal without any notion of blocks, so one result serves as
// reference for all block sizes. Array elements past the declared outputs are ignored.
std::vector<float> runModel(const BlockCase &c, const std::vector<float> &in) {
    ModelBlock step = c.model();
    std::vector<std::vector<float>> out(size_t(c.outputs));
    for (float x : in) {
        std::array<float, 3> y = step(x);
        for (int j = 0; j < c.outputs; ++j) out[size_t(j)].push_back(y[size_t(j)]);
    }
    std::vector<float> all;
    for (auto &o : out) all.insert(all.end(), o.begin(), o.end());
    return all;
}

// Pairs engine blocks with model steps. The coefficients are written out on both sides, so a
// changed number has to be changed in the unit and in the model lambda alike.
std::vector<BlockCase> blockCases() {
    std::vector<BlockCase> cases;
    auto add = [&](std::string name, int outputs, std::function<UnitBlock()> unit, std::function<ModelBlock()> m) {
        cases.push_back({std::move(name), outputs, std::move(unit), std::move(m)});
    };
    add("one-pole low-pass", 1, [] {
        // State is held by shared pointer because std::function copies its target: a copied block
        // must go on with the same state instead of a duplicate. This holds for the stateful cases
        // below too.
        auto a = std::make_shared<float>(0.0f);
        return UnitBlock([a](const float *in, float *const *o, int n, t_mbproc_loop l) { mbproc_onepole(a.get(), 0.3f, in, o[0], n, l); });
    }, [] {
        auto a = std::make_shared<float>(0.0f);
        return ModelBlock([a](float x) { return std::array<float, 3>{model::lowpassStep(*a, x, 0.3f)}; });
    });
    add("DC blocker", 1, [] {
        auto p = std::make_shared<t_mbproc_pole>();
        return UnitBlock([p](const float *in, float *const *o, int n, t_mbproc_loop l) { mbproc_dcblock(p.get(), in, o[0], n, l); });
    }, [] {
        auto d = std::make_shared<model::Dc>();
        return ModelBlock([d](float x) { return std::array<float, 3>{d->step(x)}; });
    });
    // The two-way splits: fixed 0.765625, the 1/8 variant, a settable k.
    for (int variant = 0; variant < 3; ++variant) {
        // The model is given k on each step. For variants 0 and 1 it differs from the 0.2 stored
        // in the engine's state, so these match only if the engine uses its built-in coefficient
        // and not the stored one.
        const float k = variant == 0 ? 0.765625f : variant == 1 ? 0.125f : 0.2f;
        add("two-way split " + std::to_string(variant), 2, [variant] {
            auto s = std::make_shared<t_mbproc_split2>();
            s->k = 0.2f, s->g1 = 0.7f, s->g2 = 1.3f;
            return UnitBlock([s, variant](const float *in, float *const *o, int n, t_mbproc_loop l) {
                if (variant == 0) mbproc_split2_fixed(s.get(), in, o[0], o[1], n, l);
                else if (variant == 1) mbproc_split2_eighth(s.get(), in, o[0], o[1], n, l);
                else mbproc_split2(s.get(), in, o[0], o[1], n, l);
            });
        }, [variant, k] {
            auto c = std::make_shared<model::ThirdOrder>();
            return ModelBlock([c, variant, k](float x) {
                float lp = c->step(x, k);
                // The 1/8 variant returns the negated, scaled remainder first and the untouched
                // input second; the second gain has no part in it. With x = 1 and lp = 0.2 the
                // outputs are -0.56 and 1.
                if (variant == 1) return std::array<float, 3>{-(x - lp) * 0.7f, x};
                return std::array<float, 3>{0.7f * lp, (x - lp) * 1.3f};
            });
        });
    }
    for (int kind : {kMbprocSplit3Fixed, kMbprocSplit3Negated, kMbprocSplit3Positive}) {
        add("three-way split " + std::to_string(kind), 3, [kind] {
            auto s = std::make_shared<t_mbproc_split3>();
            s->k1 = 0.05f, s->k2 = 0.3f, s->g1 = 0.9f, s->g2 = 1.1f, s->g3 = 0.8f;
            return UnitBlock([s, kind](const float *in, float *const *o, int n, t_mbproc_loop l) {
                mbproc_split3(s.get(), t_mbproc_split3_kind(kind), in, o[0], o[1], o[2], n, l);
            });
        }, [kind] {
            auto a = std::make_shared<model::ThirdOrder>(), b = std::make_shared<model::ThirdOrder>();
            return ModelBlock([a, b, kind](float x) {
                const bool fixed = kind == kMbprocSplit3Fixed;
                float lo = a->step(x, fixed ? 1.0f / 128 : 0.05f);
                // The second filter works on what the first leaves, x - lo, but the fixed kind
                // feeds it x + lo. The fixed kind also has its own coefficients, 1/128 and 1/16,
                // in place of the 0.05 and 0.3 set in the state.
                float mi = b->step(fixed ? x + lo : x - lo, fixed ? 1.0f / 16 : 0.3f);
                float low = kind == kMbprocSplit3Positive ? 0.9f * lo : -(0.9f * lo);
                // The high band is the rest after both filters, so before the gains lo + mi + high
                // gives x back, up to rounding. The subtractions run left to right; another order
                // may round differently and break the bitwise match.
                return std::array<float, 3>{low, 1.1f * mi, (x - lo - mi) * 0.8f};
            });
        });
    }
    for (int order = 1; order <= 5; ++order) {
        add("high-pass cascade of order " + std::to_string(order), 1, [order] {
            auto f = std::make_shared<t_mbproc_filter>();
            f->k = 0.07f, f->dry = 0.25f, f->order = order;
            return UnitBlock([f](const float *in, float *const *o, int n, t_mbproc_loop l) { mbproc_highpass(f.get(), in, o[0], n, l); });
        }, [order] {
            auto c = std::make_shared<model::Cascade>();
            c->k = 0.07f, c->dry = 0.25f, c->order = order;
            return ModelBlock([c](float x) { return std::array<float, 3>{c->high(x)}; });
        });
        // Low-pass kinds 0 to 2 are crossed with orders 1 to 5, giving fifteen cases beside the
        // five high-pass ones. Order and coefficients sit in the state, while the kind is passed
        // with the call.
        for (int kind = 0; kind < 3; ++kind)
            add("low-pass cascade of order " + std::to_string(order) + " kind " + std::to_string(kind), 1, [order, kind] {
                auto f = std::make_shared<t_mbproc_filter>();
                f->k = 0.07f, f->dry = 0.25f, f->order = order;
                return UnitBlock([f, kind](const float *in, float *const *o, int n, t_mbproc_loop l) {
                    mbproc_lowpass(f.get(), t_mbproc_lowpass_kind(kind), in, o[0], n, l);
                });
            }, [order, kind] {
                auto c = std::make_shared<model::Cascade>();
                c->k = 0.07f, c->dry = 0.25f, c->order = order;
                return ModelBlock([c, kind](float x) { return std::array<float, 3>{c->low(x, kind)}; });
            });
    }
    for (int order = 1; order <= 3; ++order)
        add("shelving of order " + std::to_string(order), 1, [order] {
            auto f = std::make_shared<t_mbproc_shelf>();
            f->k1 = 0.02f, f->k2 = 0.4f, f->gain = 1.2f, f->order = order;
            return UnitBlock([f](const float *in, float *const *o, int n, t_mbproc_loop l) { mbproc_shelf(f.get(), in, o[0], n, l); });
        }, [order] {
            auto s = std::make_shared<model::Shelf>();
            s->k1 = 0.02f, s->k2 = 0.4f, s->gain = 1.2f, s->order = order;
            return ModelBlock([s](float x) { return std::array<float, 3>{s->step(x)}; });
        });
    add("scalers", 3, [] {
        auto g = std::make_shared<t_mbproc_gain>();
        // Setting the gain also prepares its inverse. The model multiplies by 1 / 1.7 rounded to
        // single precision, since dividing x by 1.7 could differ in the last bit.
        mbproc_setgain(g.get(), 1.7f, 0);
        return UnitBlock([g](const float *in, float *const *o, int n, t_mbproc_loop l) {
            mbproc_quarter(in, o[0], n, l);
            mbproc_scale(g.get(), in, o[1], n, l);
            mbproc_scaleinverse(g.get(), in, o[2], n, l);
        });
    }, [] { return ModelBlock([](float x) { return std::array<float, 3>{x * 0.25f, x * 1.7f, x * (1.0f / 1.7f)}; }); });
    // Three clippers share one case as three outputs of the same input. The hard and the fixed
    // soft clipper take no state; the third gets the drive 1.3 on both sides before its first
    // sample.
    add("clippers", 3, [] {
        auto c = std::make_shared<t_mbproc_softclip>();
        mbproc_setsoftclip(c.get(), 1.3f);
        return UnitBlock([c](const float *in, float *const *o, int n, t_mbproc_loop l) {
            mbproc_hardclip(in, o[0], n, l);
            mbproc_softclip_fixed(in, o[1], n, l);
            mbproc_softclip(c.get(), in, o[2], n, l);
        });
    }, [] {
        auto c = std::make_shared<model::SoftClip>();
        c->drive(1.3f);
        return ModelBlock([c](float x) { return std::array<float, 3>{model::hardClip(x), model::softClipFixed(x), c->step(x)}; });
    });
    add("LFE delay", 1, [] {
        auto d = std::make_shared<t_mbproc_lfedelay>();
        // Seven samples is far shorter than the 512-sample block, so a large block has to return
        // samples that came in during the same call, while its first seven come from the state.
        mbproc_lfedelay_setlength(d.get(), 7);
        return UnitBlock([d](const float *in, float *const *o, int n, t_mbproc_loop l) { mbproc_lfedelay(d.get(), in, o[0], n, l); });
    }, [] {
        auto d = std::make_shared<model::LfeDelay>();
        d->length = 7;
        return ModelBlock([d](float x) { return std::array<float, 3>{d->step(x)}; });
    });
    add("mixer of five", 1, [] {
        return UnitBlock([](const float *in, float *const *o, int n, t_mbproc_loop l) {
            std::vector<float> a(in, in + n), b(a.size()), c(a.size()), d(a.size()), e(a.size());
            // Four more inputs are derived from the signal, x/2, -x, x * x and a constant, so that
            // a swapped input or gain shows up in the sum.
            for (int i = 0; i < n; ++i) b[size_t(i)] = a[size_t(i)] * 0.5f, c[size_t(i)] = -a[size_t(i)], d[size_t(i)] = a[size_t(i)] * a[size_t(i)], e[size_t(i)] = 0.125f;
            const float *ins[] = {a.data(), b.data(), c.data(), d.data(), e.data()};
            const float gains[] = {0.3f, 1.1f, 0.7f, 2.0f, -1.5f};
            mbproc_mix(ins, gains, 5, o[0], n, l);
        });
    }, [] {
        return ModelBlock([](float x) {
            // The sum is built term by term in input order, because float addition rounds at every
            // step. For x = 1 it goes 0.3, 0.85, 0.15, 2.15 and ends near 1.9625.
            float sum = 0.3f * x;
            sum = sum + 1.1f * (x * 0.5f);
            sum = sum + 0.7f * -x;
            sum = sum + 2.0f * (x * x);
            sum = sum + -1.5f * 0.125f;
            return std::array<float, 3>{sum};
        });
    });
    return cases;
}

class BlocksAgainstModel : public ::testing::TestWithParam<Signal> {};

TEST_P(BlocksAgainstModel, EveryBlockComesOutBitForBitAsTheModelInEveryBlockSizeAndLoop) {
    const std::vector<float> in = signal(GetParam(), kLength, 3);
    for (const BlockCase &c : blockCases()) {
        // The model runs once per case; its result is compared with four engine runs, two loop
        // forms times two ways of cutting blocks. The mixed sizes test the hand-over of state, the
        // large ones the long inner loops.
        const std::vector<float> want = runModel(c, in);
        for (t_mbproc_loop loop : {kMbprocLoopPlain, kMbprocLoopUnrolled}) {
            EXPECT_EQ(firstDifference(runUnit(c, in, blockSizes(kLargest), loop), want), -1)
                << c.name << ", " << signalName(GetParam()) << (loop ? ", unrolled" : ", plain");
            EXPECT_EQ(firstDifference(runUnit(c, in, {kLargest}, loop), want), -1) << c.name << " in large blocks";
        }
    }
}

std::string signalCaseName(const ::testing::TestParamInfo<Signal> &info) { return signalTestName(info.param); }

// Each signal becomes a test of its own, so a failure name tells the signal and the streamed
// message tells the block.
INSTANTIATE_TEST_SUITE_P(Signals, BlocksAgainstModel,
                         ::testing::Values(Signal::Bursts, Signal::Silence, Signal::Dc, Signal::NonFinite),
                         signalCaseName);

TEST(MbprocNoise, TheSeedGivesTheSameSequenceEveryRunInEachForm) {
    // 22222 * 196314165 + 907633515 modulo 2^32, as a signed word, * 2^-48.
    uint32_t s = kMbprocNoiseSeed;
    // The new word 4009202705 is above 2^31, so as a signed word it is 4009202705 - 4294967296 =
    // -285764591, which scales to about -1.0e-6. The sample comes from the state after the step,
    // not from the seed.
    EXPECT_EQ(mbproc_noisesample(&s), float(-285764591) * 0x1p-48f);
    EXPECT_EQ(s, 4009202705u);
    for (t_mbproc_loop loop : {kMbprocLoopPlain, kMbprocLoopUnrolled}) {
        model::Noise m;
        uint32_t state = kMbprocNoiseSeed;
        // 37 is prime, so an unrolled loop is left with tail samples to handle. The second buffer
        // starts at 0.5 because the adding form works in place, unlike the third, which reads one
        // buffer and writes another.
        std::vector<float> only(37), added(37, 0.5f), plus(37);
        const std::vector<float> in(37, -0.25f);
        mbproc_noise(&state, only.data(), 37, loop);
        mbproc_addnoise(&state, added.data(), 37, loop);
        mbproc_noiseplus(&state, in.data(), plus.data(), 37, loop);
        // The three engine calls share one state, and the model draws 111 numbers in a row. The
        // checks must therefore stay in the order of the calls.
        for (float v : only) ASSERT_TRUE(sameBits(v, m.next()));
        for (float v : added) ASSERT_TRUE(sameBits(v, 0.5f + m.next()));
        for (float v : plus) ASSERT_TRUE(sameBits(v, -0.25f + m.next()));
        EXPECT_EQ(state, m.state);
    }
    // Far below any signal: about 2^-17.
    uint32_t t = kMbprocNoiseSeed;
    // A signed word reaches at most 2^31 in size, and 2^31 * 2^-48 = 2^-17. The bound itself can
    // occur, hence less-or-equal.
    for (int i = 0; i < 1000; ++i) ASSERT_LE(std::fabs(mbproc_noisesample(&t)), 0x1p-17f);
}

TEST(MbprocNoise, TheFifteenBitSequenceIsTheStandardExampleGeneratorsWhateverTheLibrary) {
    // The C standard's example rand() from seed 1, RAND_MAX 32,767.
    const int32_t expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    uint32_t state = kMbprocRandomSeed;
    // From seed 1 the example generator steps to 1 * 1103515245 + 12345 = 1103527590, and that
    // divided by 65536 gives 16838, the first entry. A library's own rand() may give other
    // numbers, so it cannot stand in here.
    for (int32_t v : expected) EXPECT_EQ(mbproc_random15(&state), v);
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = mbproc_random15(&state);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(MbprocSplits, TheDitheredSplitOfWordsMatchesTheModel) {
    std::vector<int16_t> words(700);
    std::mt19937 rng(5);
    // The remainder minus 32768 covers the whole 16-bit range. The fixed seed makes the words the
    // same on each run, and the extremes and zero are then planted by hand because chance need not
    // produce them.
    for (int16_t &w : words) w = int16_t(int32_t(rng() % 65536) - 32768);
    words[3] = 32767, words[4] = -32768, words[5] = 0;
    for (t_mbproc_loop loop : {kMbprocLoopPlain, kMbprocLoopUnrolled}) {
        t_mbproc_split3 s{};
        s.k1 = 0.04f, s.k2 = 0.25f, s.g1 = 1.0f, s.g2 = 0.9f, s.g3 = 1.1f;
        uint32_t random = kMbprocRandomSeed;
        std::vector<float> low(words.size()), mid(words.size()), high(words.size());
        // The blocks of 70 divide the 700 words exactly; there is no handling of a remainder.
        // Filter state and random state are both carried across the ten calls.
        for (size_t at = 0; at < words.size(); at += 70)
            mbproc_split3_dithered(&s, &random, &words[at], &low[at], &mid[at], &high[at], 70, loop);
        model::Rand15 r;
        model::ThirdOrder a, b;
        for (size_t i = 0; i < words.size(); ++i) {
            // One random number serves all three bands of a word. It lies in 0..32767, so the
            // dither runs from -0.125 to just under 0.125 of one word step; a draw of 16838 gives
            // 454 / 131072, about 0.0035.
            float dither = float(r.next() - 16384) * 0x1p-17f;
            float x = (float(words[i]) + dither) * 0x1p-15f, t = dither * 0x1p-15f;
            float lo = a.step(x, 0.04f), mi = b.step(x - lo, 0.25f);
            // The filters see the dithered input, and the dither is then added to low and mid but
            // subtracted from high. With unit gains the bands sum to x + t, so one share of it
            // remains, not three.
            ASSERT_TRUE(sameBits(low[i], 1.0f * lo + t)) << i;
            ASSERT_TRUE(sameBits(mid[i], 0.9f * mi + t)) << i;
            ASSERT_TRUE(sameBits(high[i], (x - lo - mi) * 1.1f - t)) << i;
        }
    }
}

// The limiter's band timings and its variants.

TEST(MbprocLimiters, TheBandTypesAndWindowKindsSetTheirTiming) {
    // Hold, look-ahead and smoothing go with the type, the window with the kind: the two type 2
    // rows differ in nothing but kind, and their windows are 40 and 10.
    struct Case {
        int type, kind, hold, lookAhead, window;
        float smoothing;
    } cases[] = {{3, 3, 81, 79, 80, 0.0625f}, {4, 4, 161, 79, 80, 0.0625f}, {1, 4, 11, 9, 80, 0.25f}, {2, 2, 41, 39, 40, 0.125f}, {2, 1, 41, 39, 10, 0.125f}};
    for (const Case &c : cases) {
        t_peaklim_channel ch{};
        // A non-zero count is planted first, since with zero a mode change that clears the running
        // hold would go unnoticed.
        ch.holdCounter = 5;
        peaklim_setmode(&ch, c.type, 1.5f, c.kind, 0.8f);
        EXPECT_EQ(ch.holdLength, c.hold) << c.type;
        EXPECT_EQ(peaklim_lookahead(&ch), c.lookAhead) << c.type;
        EXPECT_EQ(ch.smoothing, c.smoothing) << c.type;
        EXPECT_EQ(ch.holdCounter, 5); // kept
        EXPECT_EQ(peaklim_window(&ch), c.window) << c.kind;
    }
}

TEST(MbprocLimiters, TheInPlaceAndClampedVariantsMatchTheModel) {
    struct Case {
        int type, kind;
        bool slow;
    } cases[] = {{4, 4, true}, {3, 3, false}, {1, 4, true}, {1, 1, false}, {2, 2, true}};
    for (Signal sig : {Signal::Bursts, Signal::Dc, Signal::NonFinite, Signal::Silence}) {
        const std::vector<float> in = signal(sig, kLength, 9);
        for (const Case &c : cases) {
            // The sizes lie on both sides of the longest window of 80: at 40, 64 and 77 samples a
            // delayed sample must survive one or more whole calls, while at 400 it can leave
            // within the call it came in.
            for (int n : {40, 64, 77, 400}) {
                t_peaklim_channel ch{};
                peaklim_setmode(&ch, c.type, 1.0009765625f, c.kind, 0.9f);
                model::Limiter m;
                m.setMode(c.type, 1.0009765625f, c.kind, 0.9f);
                std::vector<float> buf(size_t(n) + 100);
                // Only whole blocks run. At n = 77 that is 19 blocks or 1463 samples, and the last
                // 37 are not used.
                for (size_t at = 0; at + size_t(n) <= in.size(); at += size_t(n)) {
                    // Just the first n samples are refilled and compared. The 100 elements after
                    // them are room behind the block and keep whatever the previous call left
                    // there.
                    std::copy(&in[at], &in[at] + n, buf.begin());
                    peaklim_limit_inplace(&ch, buf.data(), n, c.slow);
                    std::vector<float> want(&in[at], &in[at] + n);
                    m.inPlace(want, c.slow);
                    ASSERT_EQ(firstDifference(std::vector<float>(buf.begin(), buf.begin() + n), want), -1)
                        << "type " << c.type << " n " << n << " at " << at << ", " << signalName(sig);
                }
                // The gains are compared by value, and a NaN is not equal even to itself. With the
                // non-finite signal this also demands that the gain state comes through as
                // ordinary numbers.
                EXPECT_EQ(ch.blockMinGain, m.blockMin);
                EXPECT_EQ(ch.slowGain, m.slow);
            }
            // The clamped form gets a new channel and a new model, with a lower ceiling and
            // another release, so nothing carries over from the in-place runs. It writes to a
            // separate buffer and leaves its input alone.
            t_peaklim_channel ch{};
            peaklim_setmode(&ch, c.type, 1.001953125f, c.kind, 0.5f);
            model::Limiter m;
            m.setMode(c.type, 1.001953125f, c.kind, 0.5f);
            std::vector<float> out(100);
            for (size_t at = 0; at + 100 <= in.size(); at += 100) {
                peaklim_limit_clamped(&ch, &in[at], out.data(), 100);
                ASSERT_EQ(firstDifference(out, m.separate(std::vector<float>(&in[at], &in[at] + 100), true)), -1)
                    << "clamped, type " << c.type << ", " << signalName(sig);
            }
        }
    }
}

TEST(MbprocLimiters, TheClampedVariantNeverPassesFullScaleNorLetsThePeakGainBelowASixtyFourth) {
    t_peaklim_channel ch{};
    peaklim_setmode(&ch, 1, 1.001953125f, 1, 0.5f);
    std::vector<float> in(400, 1000.0f), out(400);
    peaklim_limit_clamped(&ch, in.data(), out.data(), 400);
    // Bringing 1000 down to the ceiling 0.5 would take a gain of 0.0005. That is below 1/64 =
    // 0.015625, so the floor decides, and the output clamp has to deal with the remaining 15.625.
    EXPECT_EQ(ch.peakGain, 1.0f / 64.0f);
    for (float v : out) ASSERT_LE(std::fabs(v), 1.0f);
    EXPECT_EQ(out.back(), 1.0f); // 1000 / 64 clamped at full scale, not at the ceiling
}

TEST(MbprocLimiters, AnInPlaceLimiterDelaysByItsWindow) {
    t_peaklim_channel ch{};
    peaklim_setmode(&ch, 4, 1.0009765625f, 4, 1.0f);
    std::vector<float> buf(64 + 100, 0.0f);
    // The pulse of 0.5 stays under the ceiling of 1.0, so the gain remains 1 and the pulse must
    // come out with its exact value.
    buf[3] = 0.5f;
    peaklim_limit_inplace(&ch, buf.data(), 64, 1);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(buf[size_t(i)], 0.0f);
    // The whole buffer is cleared, the part behind the block included. The pulse in the second
    // call can then come only from the channel's own delay memory.
    std::fill(buf.begin(), buf.end(), 0.0f);
    peaklim_limit_inplace(&ch, buf.data(), 64, 1);
    // Input index 3 plus the window of 80 is index 83 of the stream, which is 83 - 64 = 19 in the
    // second block.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(buf[size_t(i)], i == 3 + 80 - 64 ? 0.5f : 0.0f) << i;
}

// The gain stages.

TEST(MbprocDynamics, TheExpanderMatchesTheModelAndStartsAtItsThreshold) {
    // The base is the sixth root of two, so 42 steps are seven doublings: 2^7 * 2^-17 = 2^-10 =
    // 0.0009765625. The first check wants the computed float exactly, the second the round value
    // closely.
    EXPECT_EQ(mbproc_expander_start(), float(std::pow(1.12246204830937, 42.0) * 0x1p-17));
    EXPECT_NEAR(mbproc_expander_start(), 0.0009765625f, 1e-7f); // 7 * 6 dB above 2^-17
    for (Signal sig : {Signal::Bursts, Signal::Silence, Signal::Dc, Signal::NonFinite}) {
        std::vector<float> in = signal(sig, kLength, 4);
        // Samples 400 to 799 and from 1200 on are turned down by 1000. This moves loud signals
        // across the threshold of 0.01 in both directions, so that opening and closing are both
        // run.
        for (size_t i = 0; i < in.size(); ++i) in[i] = in[i] * ((i / 400) % 2 ? 0.001f : 1.0f);
        t_mbproc_expander e{};
        mbproc_expander_reset(&e);
        // Threshold and drive are set after the reset on both sides, so what a reset leaves in
        // these fields cannot matter.
        e.threshold = 0.01f, e.drive = 2.0f;
        model::Expander m;
        m.reset();
        m.threshold = 0.01f, m.drive = 2.0f;
        std::vector<float> out(in.size());
        for (size_t at = 0; at < in.size(); at += 61)
            mbproc_expand(&e, &in[at], &out[at], int(std::min<size_t>(61, in.size() - at)));
        std::vector<float> want;
        for (float x : in) want.push_back(m.step(x));
        EXPECT_EQ(firstDifference(out, want), -1) << signalName(sig);
    }
}

TEST(MbprocDynamics, TheRiseRateTableIsBuiltByIntegerDivision) {
    t_gainrider r{};
    gainrider_buildtable(&r, kRiderTableStartAtCreation);
    // The division drops its fraction before 5000 is added: 1966080000 / 128001 is 15359.88, taken
    // as 15359, so the entry is 20359 / 131072, about 0.155. Dividing in floating point would give
    // another value.
    EXPECT_EQ(r.table[0], float(1966080000 / 128001 + 5000) * 0x1p-17f);
    // The divisor grows by 6000 per entry. For entry 63 it is 506001, the quotient 3885, and the
    // entry 8885 / 131072.
    EXPECT_EQ(r.table[63], float(1966080000 / (128001 + 6000 * 63) + 5000) * 0x1p-17f);
    // A higher setting means a smaller first divisor and so larger entries. The ends are 256001
    // for 0 and 1 for 100; clamping the setting first keeps the divisor from reaching zero.
    gainrider_settable(&r, 100);
    EXPECT_EQ(r.tableStart, 1);
    EXPECT_EQ(r.table[0], float(1966080000 + 5000) * 0x1p-17f);
    gainrider_settable(&r, 250); // clamped to 100
    EXPECT_EQ(r.tableStart, 1);
    gainrider_settable(&r, -3); // clamped to 0
    EXPECT_EQ(r.tableStart, 256001);
}

// Three of the members are copied into the rider's state. The two-stage flag is not: it chooses
// which run function is called.
struct RiderCase {
    int gate;
    bool fast, twoStage, exponentOn;
};

TEST(MbprocDynamics, TheGainRiderMatchesTheModelInEveryGateAndMode) {
    const RiderCase cases[] = {{0, false, false, true}, {1, false, false, true}, {2, false, false, true},
                               {0, true, false, false}, {0, false, true, true}, {1, true, true, false}};
    for (const RiderCase &c : cases) {
        for (Signal sig : {Signal::Bursts, Signal::Silence, Signal::Dc}) {
            std::vector<float> a = signal(sig, kLength, 6), b = signal(sig, kLength, 7);
            t_gainrider r{};
            gainrider_buildtable(&r, 1000);
            gainrider_reset(&r);
            model::Rider m;
            m.buildTable(1000);
            // The chained assignments give engine and model the same value from one literal, so
            // the two sets of parameters cannot drift apart.
            r.ceiling = m.ceiling = 6.0f;
            r.rise = m.rise = 0.002f;
            r.fall = m.fall = 0.001f;
            r.threshold = m.threshold = 0.3f;
            r.exponent = m.exponent = 0.6f;
            r.threshold2 = m.threshold2 = 0.2f;
            r.fall2 = m.fall2 = 0.004f;
            r.gate = m.gate = c.gate;
            r.fast = c.fast, m.fast = c.fast;
            r.exponentOn = c.exponentOn, m.exponentOn = c.exponentOn;
            for (size_t at = 0; at < a.size(); at += 50) {
                std::vector<float> ua(&a[at], &a[at] + 50), ub(&b[at], &b[at] + 50);
                // The rider works in place on all channels at once, so the block is copied for the
                // engine and again for the model. Passing the source would hand one side the
                // other's output.
                float *bufs[] = {ua.data(), ub.data()};
                if (c.twoStage) gainrider_run2(&r, bufs, 2, 50);
                else gainrider_run(&r, bufs, 2, 50);
                std::vector<float> ma(&a[at], &a[at] + 50), mb(&b[at], &b[at] + 50);
                m.run({&ma, &mb}, c.twoStage);
                ASSERT_EQ(firstDifference(ua, ma), -1) << "gate " << c.gate << " at " << at << ", " << signalName(sig);
                ASSERT_EQ(firstDifference(ub, mb), -1);
            }
            // The end state is compared as well, because a wrong gain may not yet have reached the
            // samples when the signal ends.
            EXPECT_EQ(r.gain, m.gain);
            EXPECT_EQ(r.applied, m.applied);
            EXPECT_EQ(r.inverse, m.inverse);
        }
    }
}

TEST(MbprocDynamics, AFrozenGateStopsTheRiseAndQuietInputLetsTheGainClimbToItsCeiling) {
    std::vector<float> quiet(64 * 400, 0.01f);
    // Both rides are the same but for the gate, so the difference in the final gain is the gate's
    // doing. The input is copied per block, as the rider overwrites it and the second ride needs
    // it unchanged.
    auto ride = [&](int gate) {
        t_gainrider r{};
        gainrider_buildtable(&r, 1);
        gainrider_reset(&r);
        r.ceiling = 4.0f, r.rise = 0.05f, r.fall = 0.001f, r.threshold = 0.5f, r.gate = gate;
        for (size_t at = 0; at < quiet.size(); at += 64) {
            std::vector<float> v(&quiet[at], &quiet[at] + 64);
            float *bufs[] = {v.data()};
            gainrider_run(&r, bufs, 1, 64);
        }
        return r.gain;
    };
    EXPECT_EQ(ride(kRiderGateFrozen), 1.0f);
    // Even at the full gain of 4 the input reaches just 0.04, well under the threshold of 0.5.
    // Nothing pulls the gain back, and after 400 blocks it sits exactly at the ceiling.
    EXPECT_EQ(ride(kRiderGateNormal), 4.0f);
}

TEST(MbprocDynamics, TheStereoWidthMatchesTheModelAndStaysWithinItsBounds) {
    for (Signal sig : {Signal::Bursts, Signal::Silence, Signal::Dc}) {
        std::vector<float> l = signal(sig, kLength * 4, 1), r = l;
        // The right channel is the left at 0.9 with 0.01 added to every fifth sample, so there is
        // a small side signal for the widener to work on.
        for (size_t i = 0; i < r.size(); ++i) r[i] = r[i] * 0.9f + (i % 5 == 0 ? 0.01f : 0.0f); // nearly mono
        t_mbproc_width w{};
        mbproc_width_reset(&w);
        // The cap of 2.5 is set below the limit of 3.0, so it is the cap that the upper bound
        // check below relies on.
        w.step = 0.01f, w.target = 0.5f, w.limit = 3.0f, w.cap = 2.5f;
        model::Width m;
        m.step = 0.01f, m.target = 0.5f, m.limit = 3.0f, m.cap = 2.5f;
        // The engine's copies must be taken before the model runs, since the model overwrites l
        // and r and they then serve as the expected result.
        std::vector<float> ul = l, ur = r;
        for (size_t at = 0; at < l.size(); at += 100) mbproc_width(&w, &ul[at], &ur[at], 100);
        m.run(l, r);
        EXPECT_EQ(firstDifference(ul, l), -1) << signalName(sig);
        EXPECT_EQ(firstDifference(ur, r), -1);
        EXPECT_EQ(w.w, m.w);
        EXPECT_GE(w.w, 1.0f);
        EXPECT_LE(w.w, 2.5f);
        if (sig == Signal::Bursts) {
            EXPECT_GT(w.w, 1.0f) << "near-mono input is widened";
        }
    }
}

TEST(MbprocMeters, ThePeakMetersMatchTheModelAndKeepTheirCap) {
    for (Signal sig : {Signal::Bursts, Signal::Silence, Signal::Dc, Signal::NonFinite}) {
        const std::vector<float> in = signal(sig, 64 * 150, 8);
        t_mbproc_richmeter u{};
        u.meter.cap = 2.0f;
        model::RichMeter m;
        m.m.cap = 2.0f;
        for (size_t at = 0; at < in.size(); at += 64) {
            mbproc_richmeter(&u, &in[at], 64);
            m.run(std::vector<float>(&in[at], &in[at] + 64));
            // The readings are taken after every tenth block, beginning with the first, and on
            // both sides at the same moment. Taking one side earlier would shift its held values
            // against the other's.
            if (at % 640 == 0) mbproc_meter_take(&u.meter), m.m.take();
            ASSERT_EQ(u.meter.peak, m.m.peak) << at;
            ASSERT_EQ(u.mean, m.mean) << at;
            ASSERT_EQ(u.overShare, m.overShare) << at;
            ASSERT_EQ(u.decaying, m.decaying) << at;
            ASSERT_EQ(u.meter.held[0], m.m.held0) << at;
            ASSERT_EQ(u.meter.held[1], m.m.held1) << at;
        }
        EXPECT_EQ(u.maximum, m.maximum);
        EXPECT_LE(u.meter.maximum, 2.0f);
        // 150 blocks have run, yet the fill count stands at 100: it stops there instead of
        // counting on.
        EXPECT_EQ(u.filled, 100);
    }
}

// Small utilities and display values.

TEST(MbprocUtilities, SnappingClassifyingAndGuarding) {
    // The pairs sit on both sides of each boundary. A rate must exceed the boundary to take the
    // higher value, so 90001 gives 96000 but 90000 gives 88200; everything from 28000 down, even
    // 0, gives 22050.
    struct Snap {
        int32_t in, out;
    } snaps[] = {{96000, 96000}, {90001, 96000}, {90000, 88200}, {80001, 88200}, {80000, 48000}, {46001, 48000},
                 {46000, 44100}, {38001, 44100}, {38000, 32000}, {28001, 32000}, {28000, 22050}, {0, 22050}};
    for (const Snap &s : snaps) EXPECT_EQ(mbproc_snaprate(s.in), s.out) << s.in;
    EXPECT_EQ(mbproc_classify(0.6f, 0.5f), kMbprocAbove);
    EXPECT_EQ(mbproc_classify(-0.6f, 0.5f), kMbprocBelow);
    EXPECT_EQ(mbproc_classify(0.5f, 0.5f), kMbprocInside);
    EXPECT_EQ(mbproc_guard16(-32768), -32768);
    // This is no ordinary saturation: a value below the range gives the positive limit too, -32769
    // becoming 32767 and not -32768. Callers must not count on the sign being kept.
    EXPECT_EQ(mbproc_guard16(-32769), 32767);
    EXPECT_EQ(mbproc_guard16(40000), 32767);
    EXPECT_EQ(mbproc_min(3.0f, 2.0f, 7.0f, -1.0f, 5.0f, 0.0f, 9.0f), -1.0f);
    EXPECT_EQ(mbproc_min(3.0f, 2.0f), 2.0f);
    EXPECT_EQ(mbproc_max(3.0f, 2.0f), 3.0f);
    EXPECT_EQ(mbproc_notbelowzero(-0.5f), 0.0f);
    // The value is scaled, cut toward zero and scaled back: 1.37 * 4 = 5.48, then 5, then 1.25.
    // The negative case tells this from rounding down, which would give -1.5.
    EXPECT_EQ(mbproc_truncto(1.37f, 4.0f), 1.25f);
    EXPECT_EQ(mbproc_truncto(-1.37f, 4.0f), -1.25f);
    EXPECT_EQ(mbproc_clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(mbproc_bytehold(10, 200), 200);
    EXPECT_EQ(mbproc_bytehold(210, 200), 210);
    t_mbproc_gain g{};
    // A non-zero last argument overrides the requested 3.0 with unity gain.
    mbproc_setgain(&g, 3.0f, 1);
    EXPECT_EQ(g.gain, 1.0f);
    mbproc_setgain(&g, 0.0f, 0);
    // A gain of zero has no inverse, so 0 is stored in its place and no infinity reaches the
    // scaled samples.
    EXPECT_EQ(g.inverse, 0.0f);
}

TEST(MbprocDisplay, EachKindShowsItsFormula) {
    // The table fixes one or more points of each formula. Kinds 0 and 33 show the value itself,
    // and kind 28 is not monotonic: 1 to 4 show 2, 3, 5 and 4, so it cannot be interpolated.
    struct Case {
        int32_t value, kind;
        double shown;
    } cases[] = {
        {50, 1, 0.0},     {0, 1, -12.0},   {100, 2, -12.0},  {25, 3, -3.0},   {10, 4, 1.75},   {100, 5, 24.0},
        {10, 6, 3.5},     {10, 7, 10.75},  {10, 8, 1.25},    {10, 9, 3.0},    {10, 10, 10.5},  {50, 11, 0.0},
        {100, 12, 0.0},   {50, 13, 7.0},   {100, 13, 51.0},  {30, 13, 3.2},   {45, 13, 5.8},   {100, 14, 0.0},
        {100, 15, 30.0},  {7, 16, -7.0},   {100, 17, 18.0},  {50, 18, 0.0},   {50, 19, 4.25},  {50, 20, 0.0},
        {50, 21, 0.0},    {100, 22, 0.0},  {100, 23, 8.0},   {0, 23, 1.0},    {0, 24, 1.0},    {99, 24, 9.0},
        {100, 25, 0.0},   {50, 26, -24.0}, {100, 27, 0.0},   {1, 28, 2.0},    {2, 28, 3.0},    {3, 28, 5.0},
        {4, 28, 4.0},     {50, 29, 0.0},   {75, 30, 0.0},    {100, 32, 0.0},  {0, 32, -90.0},  {77, 33, 77.0},
        {77, 0, 77.0},    {50, 31, 0.0},
    };
    // This comparison allows four units in the last place, so values such as 3.2, which binary
    // cannot hold exactly, need not match to the bit.
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(peaklim_displayvalue(c.value, c.kind), c.shown) << "kind " << c.kind << " value " << c.value;
}

TEST(MbprocDisplay, TheTextKindsWriteTheirWordsAndOthersLeaveTheBufferAlone) {
    struct Case {
        int32_t value, kind;
        const char *text;
    } cases[] = {
        {100, 34, "Ratio: Inf:1"},
        {50, 34, "Ratio: 7.0:1"},
        {30, 34, "Ratio: 3.2:1"},
        {0, 35, "Downward Expansion disabled"},
        {6, 35, "Downward Expansion enabled up to 5.1 channels"},
        {2, 35, "Downward Expansion enabled up to 2.0 channels"},
        {0, 36, "Disabled"},
        {6, 36, "Enabled up to 5.1 channels"},
        {4, 36, "Enabled up to 4.0 channels"},
        {0, 37, "X-fade: Very Slow"},
        {3, 37, "X-fade: Quick"},
        {5, 37, "X-fade: Instant"},
        {100, 38, "Inf:1"},
        {45, 38, "5.8:1"},
    };
    for (const Case &c : cases) {
        // The buffer is filled beforehand so that a call which reports success without writing is
        // caught.
        char text[64] = "untouched";
        EXPECT_EQ(peaklim_displaytext(text, sizeof(text), c.value, c.kind), 1);
        EXPECT_STREQ(text, c.text) << c.kind;
    }
    // Two ways to be refused: the first two pairs are values outside 0..5 for a kind that has
    // text, the last two are kinds without text. Both return 0, and the caller's buffer must keep
    // its content.
    for (auto [value, kind] : {std::pair{6, 37}, std::pair{-1, 37}, std::pair{50, 13}, std::pair{50, 39}}) {
        char text[16] = "untouched";
        EXPECT_EQ(peaklim_displaytext(text, sizeof(text), value, kind), 0);
        EXPECT_STREQ(text, "untouched");
    }
    // Six bytes hold five characters and the terminator. A shortened text still returns 1, so the
    // result does not tell the caller that something was cut.
    char small[6];
    EXPECT_EQ(peaklim_displaytext(small, sizeof(small), 0, 36), 1);
    EXPECT_STREQ(small, "Disab"); // cut to the buffer, terminated
}

TEST(MbprocDisplay, OutOfRangeValuesStayDefined) {
    // Converting a double outside the integer range, or a NaN, to an integer is undefined in C++.
    // The results are therefore pinned: the oversized value stops at the largest 32-bit integer
    // and NaN becomes 0.
    EXPECT_EQ(peaklim_displayvalue(100000, 13), double(INT32_MAX));
    EXPECT_EQ(peaklim_quantize(std::nan(""), 4.0), 0.0);
}

} // namespace
