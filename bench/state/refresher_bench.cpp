// A refresher run: every value field marked, and a single marked field.
#include <benchmark/benchmark.h>

#include <atomic>

#include "state/refresher.h"

namespace {

using namespace kv;

// 25 tags, one per value field; the check after the all-fields run expects exactly this many
// drawn.
constexpr int kValueFields[] = {tag::EFreq1,  tag::EDemod, tag::EBW,      tag::EShift, tag::ENotchW,
                                tag::ENotchP, tag::EAGCL,  tag::EThresh,  tag::EDNR,   tag::EReso,
                                tag::ELTop,   tag::ESpan,  tag::ERefresh, tag::ETime,  tag::ESigB,
                                tag::ESpecB,  tag::EGridB, tag::ENBP,     tag::ENBD,   tag::EHold,
                                tag::EAttack, tag::EFreq2, tag::EResoD,   tag::ELBot,  tag::EStepsRX};

struct Rig {
    TReceiverState state;
    MainScreenModel model;
    // Stays false for the whole benchmark.
    std::atomic<bool> closing{false};
    // The first hook adds one here each time it is called; the second hook is left empty.
    int repaints = 0;
    // Members are built in declaration order, so the refresher must stay declared after state,
    // model, closing and repaints, which it refers to and whose owner the lambda captures.
    Refresher refresher{state, model, closing, NumberFormat(QLocale(QLocale::German, QLocale::Germany)),
                        Refresher::Hooks{[this](int) { ++repaints; }, {}}};
    // Gives the fields typical values to format, including negative, fractional and large ones.
    Rig() {
        state.Frequency = 71000005;
        state.TxFrequency = 145000000;
        state.Demodulator = 3;
        state.Bandwidth = 2400;
        state.Shift = -150;
        state.NotchWidth = 300;
        state.NotchPosition = 1200;
        state.AgcLimit = 100;
        state.RfThreshold = 120;
        state.DnrLevel = 4;
        state.Resolution = 160.0f;
        state.TopLevel = 200;
        state.DbPerDivision = 10;
        state.RefreshCode = 4;
        state.NoiseBlankerDuration = 25;
        state.AgcAutoBit = 3;
        state.OptionFlags = 1u << 3;
        state.AgcHold = 52;
        state.AgcAttack = 1234;
        state.TuningStep = 100000;
    }
};

void BM_RefresherAllValueFields(benchmark::State& st) {
    Rig rig;
    for (auto _ : st) {
        // Every field is marked again on each iteration, so every run starts with the full set
        // marked.
        for (int t : kValueFields) rig.model.mark(t, kMarkFine);
        rig.refresher.run();
        benchmark::DoNotOptimize(rig.model.FieldText.data());
    }
    // This checks only the last run's count.
    if (rig.refresher.drawnInLastRun() != 25) st.SkipWithError("not every value field was drawn");
}
BENCHMARK(BM_RefresherAllValueFields);

void BM_RefresherOneField(benchmark::State& st) {
    Rig rig;
    for (auto _ : st) {
        // Only the first frequency field is marked, so each run should draw exactly one field.
        rig.model.mark(tag::EFreq1, kMarkNormal);
        rig.refresher.run();
        benchmark::DoNotOptimize(rig.model.FieldText.data());
    }
    if (rig.refresher.drawnInLastRun() != 1) st.SkipWithError("expected one field drawn");
}
BENCHMARK(BM_RefresherOneField);

}  // namespace
