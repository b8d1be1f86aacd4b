#pragma once
// The figures of a benchmark program: each the ratio of a subject to its reference, both measured
// in the same run, printed after the benchmarks' own table. A ratio is only as good as its
// reference, so a figure is printed as "invalid" (with the reason) in place of a ratio when
// - a reference did not run, or
// - one of its repetitions lies outside the reference's plausible range (written beside each
//   figure: what the reference's work takes on this class of machine, quiet or with busy
//   neighbours, and no more: a value outside it means the reference did not measure what it names,
//   e.g. a commit that waited for something else, or a step slowed by the test switch below), or
// - its repetitions spread by more than kMaxSpread (largest over smallest): the reference then
//   depends on something the run does not hold still, and a ratio against it means nothing.
// The subject and each reference are taken as the median of their repetitions (kRepetitions
// unless --benchmark_repetitions is given); a reference may be the sum of several measures. Beside
// the median ratio the subject's worst repetition is printed against the same reference, and a
// figure with a goal says whether the worst repetition misses it.
//
// The console table is coloured only when the standard output is a terminal.
//
// Test switch: VS_BENCH_SLOW_REFERENCE_US=<n> makes every step of every reference (each place
// that calls slowReference()) pause n microseconds (a sleep, so at least n: the system's timer
// slack adds some 50 us or more), so that a run shows that a slowed reference gives "invalid",
// never a flattering ratio: with n = 30 the record engine's and the IPC round trip's do.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace benchfigures {

// How far the repetitions of one reference may spread (largest over smallest).
constexpr double kMaxSpread = 1.5;
// Repetitions of every benchmark when the command line does not say.
constexpr int kRepetitions = 3;

// One value of a run: `run` is the benchmark's name with its arguments ("NewSearch/100000"), and
// `counter` one of its counters, or empty for its real time per iteration in microseconds.
struct Measure {
    std::string run;
    std::string counter;
};

// A measure that a subject is weighed against, with the range its value may plausibly take (in
// microseconds for times, else in the counter's unit).
struct Reference {
    Measure measure;
    double lowest;
    double highest;
};

// `subject` over the sum of `references`; `goal`, when above 0, the ratio it should stay within.
struct Figure {
    std::string name;
    Measure subject;
    std::vector<Reference> references;
    double goal = 0;
};

// The pause of the test switch; call it in every step of a reference.
inline void slowReference()
{
    static const long pauseUs = [] {
        const char* value = std::getenv("VS_BENCH_SLOW_REFERENCE_US");
        return value != nullptr ? std::strtol(value, nullptr, 10) : 0L;
    }();
    if (pauseUs > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
    }
}

namespace detail {

// The console table as usual, and every repetition's values kept for the figures.
class Keeper : public benchmark::ConsoleReporter {
public:
    Keeper() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            Values& values = kept_[name];
            if (run.error_occurred) {
                values.failed = true;
                continue;
            }
            values.timeUs.push_back(run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit));
            for (const auto& counter : run.counters) {
                values.counters[counter.first].push_back(counter.second.value);
            }
        }
    }

    // Whether the run `name` was selected (whether or not it succeeded).
    bool selected(const std::string& name) const { return kept_.count(name) != 0; }

    // The repetitions' values of `measure`; empty when it did not run.
    std::vector<double> values(const Measure& measure) const
    {
        const auto found = kept_.find(measure.run);
        if (found == kept_.end() || found->second.failed) {
            return {};
        }
        if (measure.counter.empty()) {
            return found->second.timeUs;
        }
        const auto counter = found->second.counters.find(measure.counter);
        return counter == found->second.counters.end() ? std::vector<double>() : counter->second;
    }

private:
    struct Values {
        bool failed = false;
        std::vector<double> timeUs;
        std::map<std::string, std::vector<double>> counters;
    };
    std::map<std::string, Values> kept_;
};

inline std::string nameOf(const Measure& measure)
{
    return measure.counter.empty() ? measure.run : measure.run + " " + measure.counter;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Why a figure cannot be given, or "" when it can.
inline std::string invalidBecause(const Keeper& keeper, const Figure& figure)
{
    if (keeper.values(figure.subject).empty()) {
        return nameOf(figure.subject) + " did not run";
    }
    char text[256];
    for (const Reference& reference : figure.references) {
        const std::vector<double> values = keeper.values(reference.measure);
        if (values.empty()) {
            return "the reference " + nameOf(reference.measure) + " did not run";
        }
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        if (*lowest < reference.lowest || *highest > reference.highest) {
            std::snprintf(text, sizeof text, "the reference %s took %.4g to %.4g, outside its plausible %.4g to %.4g",
                          nameOf(reference.measure).c_str(), *lowest, *highest, reference.lowest, reference.highest);
            return text;
        }
        if (*highest > kMaxSpread * *lowest) {
            std::snprintf(text, sizeof text, "the reference %s spread from %.4g to %.4g over its repetitions (bound %.2g)",
                          nameOf(reference.measure).c_str(), *lowest, *highest, kMaxSpread);
            return text;
        }
    }
    return std::string();
}

}  // namespace detail

// Runs the benchmarks the command line selects (kRepetitions of each unless it says), then prints
// each figure whose subject ran: its ratio, or "invalid" and why. Use it in place of
// BENCHMARK_MAIN().
inline int run(int argc, char** argv, const std::vector<Figure>& figures)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRepetitions);
    if (std::none_of(args.begin(), args.end(),
                     [](const char* arg) { return std::strncmp(arg, "--benchmark_repetitions", 23) == 0; })) {
        args.push_back(repetitions.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    detail::Keeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    bool any = false;
    for (const Figure& figure : figures) {
        if (!keeper.selected(figure.subject.run)) {
            continue;
        }
        if (!any) {
            std::printf("\nFigures (median of the repetitions; a reference may spread by %.2g):\n", kMaxSpread);
            any = true;
        }
        const std::string why = detail::invalidBecause(keeper, figure);
        if (!why.empty()) {
            std::printf("  %s: invalid (%s)\n", figure.name.c_str(), why.c_str());
            continue;
        }
        double reference = 0;
        for (const Reference& part : figure.references) {
            reference += detail::median(keeper.values(part.measure));
        }
        const std::vector<double> subject = keeper.values(figure.subject);
        const double worst = *std::max_element(subject.begin(), subject.end()) / reference;
        std::printf("  %s: %.2f (worst repetition %.2f)", figure.name.c_str(), detail::median(subject) / reference,
                    worst);
        if (figure.goal > 0) {
            std::printf(worst > figure.goal ? "; the worst repetition misses the goal of at most %.2g"
                                            : "; every repetition within the goal of at most %.2g",
                        figure.goal);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace benchfigures
