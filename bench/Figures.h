#pragma once
// The figures of a benchmark program, printed after the benchmarks' own table. Every goal a
// benchmark carries is a figure here (never only a benchmark's name, a counter or a comment), of
// one of two kinds:
// - a ratio: a subject over its reference (or the sum of several), measured in the same run; its
//   goal, when it has one, the ratio it should stay within;
// - a value: a time, a size or a count of the subject against an absolute goal (a ratio taken
//   inside one repetition, such as a first search over the later ones, is such a value too).
// A figure is the median of the subject's repetitions; beside it the worst repetition (the
// largest: every goal is "at most"), and a figure with a goal says "within" when every repetition
// is within it, "misses" when the worst one is not. In place of the figure it says "invalid" with
// the reason when
// - the subject failed in a repetition (its error is printed) or gave no value,
// - a reference failed or did not run,
// - a reference's repetition lies outside the reference's plausible range: it then did not
//   measure what it names (a commit that waited for something else, a machine far busier than the
//   one the range was taken on, a step slowed by the test switch below), or
// - a reference's repetitions spread by more than kMaxSpread (largest over smallest): it then
//   depends on something the run does not hold still, and a ratio against it means nothing.
//
// Plausible ranges: each reference is written with its quiet median, what it takes (the median of
// its repetitions) on a quiet machine of this class (eight cores, nothing else running, the program
// pinned to two of them), and its range is that median divided and multiplied by the one factor
// kPlausibleFactor. A reference slowed by more than (kPlausibleFactor - 1) times its quiet median
// leaves its range, and its figure reads "invalid" rather than a flattering ratio; the README
// gives that smallest slowing for each figure.
//
// A benchmark whose repetition is one whole site (a service started and a scenario run once, each
// repetition a single value) runs kSiteRepetitions of them, so that its median is not one site's
// luck and its worst repetition stands beside it.
//
// The console table is coloured only when the standard output is a terminal.
//
// Test switch: VS_BENCH_SLOW_REFERENCE_US=<n> makes every step of every reference (each place
// that calls slowReference()) pause n microseconds (a sleep, so at least n: the system's timer
// slack adds some 50 us or more). Set so that a reference lands just past the top of its range,
// every figure against it reads "invalid"; a figure of the second kind has no reference and is
// not touched.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace benchfigures {

// How far a reference may lie from its quiet median, either way (a factor of it).
constexpr double kPlausibleFactor = 1.4;
// How far the repetitions of one reference may spread (largest over smallest).
constexpr double kMaxSpread = 1.5;
// Repetitions of every benchmark when neither it nor the command line says.
constexpr int kRepetitions = 3;
// Repetitions of a benchmark whose repetition is one whole site.
constexpr int kSiteRepetitions = 5;

// One value of a run: `run` is the benchmark's name with its arguments ("NewSearch/100000"), and
// `counter` one of its counters, or empty for its real time per iteration in microseconds.
struct Measure {
    std::string run;
    std::string counter;
};

// A measure that a subject is weighed against, with its quiet median (in microseconds for times,
// else in the counter's unit).
struct Reference {
    Measure measure;
    double quietMedian;

    double lowest() const { return quietMedian / kPlausibleFactor; }
    double highest() const { return quietMedian * kPlausibleFactor; }
};

// A figure of either kind: with references, `subject` over their sum; without, the subject's own
// value, shown in `unit` (one `unit` being `perUnit` of the measure's value: 1000 for
// milliseconds of a measure in microseconds).
struct Figure {
    std::string name;
    Measure subject;
    std::vector<Reference> references;
    std::optional<double> goal;  // at most this: the ratio, or the value in `unit`
    std::string unit;
    double perUnit = 1;
};

// `subject` over the sum of `references`, within `goal` when given.
inline Figure ratio(std::string name, Measure subject, std::vector<Reference> references,
                    std::optional<double> goal = std::nullopt)
{
    return {std::move(name), std::move(subject), std::move(references), goal, std::string(), 1};
}

// `subject`'s own value, at most `goal` `unit`s (`perUnit`: the measure's value of one unit).
inline Figure atMost(std::string name, Measure subject, double goal, std::string unit = std::string(),
                     double perUnit = 1)
{
    return {std::move(name), std::move(subject), {}, goal, std::move(unit), perUnit};
}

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
                values.error = run.error_message.empty() ? "no reason given" : run.error_message;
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

    // Why `measure` has no values ("" when it has): it failed, did not run, or lacks the counter.
    std::string missing(const Measure& measure) const
    {
        const auto found = kept_.find(measure.run);
        if (found == kept_.end()) {
            return nameOf(measure) + " did not run";
        }
        if (!found->second.error.empty()) {
            return measure.run + " failed: " + found->second.error;
        }
        return values(measure).empty() ? nameOf(measure) + " gave no value" : std::string();
    }

    // The repetitions' values of `measure`; empty when it did not run or failed in a repetition.
    std::vector<double> values(const Measure& measure) const
    {
        const auto found = kept_.find(measure.run);
        if (found == kept_.end() || !found->second.error.empty()) {
            return {};
        }
        if (measure.counter.empty()) {
            return found->second.timeUs;
        }
        const auto counter = found->second.counters.find(measure.counter);
        return counter == found->second.counters.end() ? std::vector<double>() : counter->second;
    }

    static std::string nameOf(const Measure& measure)
    {
        return measure.counter.empty() ? measure.run : measure.run + " " + measure.counter;
    }

private:
    struct Values {
        std::string error;  // the error of a repetition that failed
        std::vector<double> timeUs;
        std::map<std::string, std::vector<double>> counters;
    };
    std::map<std::string, Values> kept_;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Why a figure cannot be given, or "" when it can.
inline std::string invalidBecause(const Keeper& keeper, const Figure& figure)
{
    const std::string subject = keeper.missing(figure.subject);
    if (!subject.empty()) {
        return subject;
    }
    char text[384];
    for (const Reference& reference : figure.references) {
        const std::string missing = keeper.missing(reference.measure);
        if (!missing.empty()) {
            return "the reference " + missing;
        }
        const std::vector<double> values = keeper.values(reference.measure);
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        if (*lowest < reference.lowest() || *highest > reference.highest()) {
            std::snprintf(text, sizeof text,
                          "the reference %s took %.4g to %.4g, outside its plausible %.4g to %.4g (quiet median %.4g)",
                          Keeper::nameOf(reference.measure).c_str(), *lowest, *highest, reference.lowest(),
                          reference.highest(), reference.quietMedian);
            return text;
        }
        if (*highest > kMaxSpread * *lowest) {
            std::snprintf(text, sizeof text, "the reference %s spread from %.4g to %.4g over its repetitions (bound %.2g)",
                          Keeper::nameOf(reference.measure).c_str(), *lowest, *highest, kMaxSpread);
            return text;
        }
    }
    return std::string();
}

// A value as the figures print it: three digits, whole numbers from 100 up.
inline std::string shown(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 || value <= -100 ? "%.0f" : "%.3g", value);
    return text;
}

// The figure's line after its name: the median, the worst repetition and the verdict.
inline std::string judged(const Keeper& keeper, const Figure& figure)
{
    const std::vector<double> subject = keeper.values(figure.subject);
    double divisor = figure.perUnit;
    double quiet = 0;
    if (!figure.references.empty()) {
        divisor = 0;
        for (const Reference& part : figure.references) {
            divisor += median(keeper.values(part.measure));
            quiet += part.quietMedian;
        }
    }
    const double value = median(subject) / divisor;
    const double worst = *std::max_element(subject.begin(), subject.end()) / divisor;
    const std::string unit = figure.unit.empty() ? std::string() : " " + figure.unit;
    std::string text = shown(value) + unit + " (worst repetition " + shown(worst) + unit;
    if (!figure.references.empty()) {
        char share[64];
        std::snprintf(share, sizeof share, "; the reference at %.2f times its quiet median", divisor / quiet);
        text += share;
    }
    text += ")";
    if (figure.goal) {
        text += (worst > *figure.goal ? "; the worst repetition misses the goal of at most "
                                      : "; every repetition within the goal of at most ") +
                shown(*figure.goal) + unit;
    }
    return text;
}

}  // namespace detail

// Runs the benchmarks the command line selects (kRepetitions of each unless it or the command
// line says), then prints each figure whose subject was selected: its value, or "invalid" and
// why. Use it in place of BENCHMARK_MAIN().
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
            std::printf("\nFigures (median of the repetitions; a reference is plausible within %.2g times its quiet "
                        "median either way and may spread by %.2g):\n",
                        kPlausibleFactor, kMaxSpread);
            any = true;
        }
        const std::string why = detail::invalidBecause(keeper, figure);
        std::printf("  %s: %s\n", figure.name.c_str(),
                    why.empty() ? detail::judged(keeper, figure).c_str() : ("invalid (" + why + ")").c_str());
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace benchfigures
