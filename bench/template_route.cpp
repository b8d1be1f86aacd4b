// The template-test route end to end: an HTTP client posts {"templateTest": ...} to framework-host's
// gateway, which forwards it over the IPC link to the real VisitorService, whose delegate pool
// stores the text in the encrypted database and replies. Against it, in the same run, the bare
// ipcbridge round trip (SendEx to an in-process server that echoes at once) with the same body.
// Each reports requests per second and the p50 and p99 latency in microseconds; the figure is
// the ratio of the two p50s (bench/Figures.h).
#include "ServiceBench.h"

namespace {

const char kTemplateTests[] = "/Orbit/v1/template/tests";
const std::string kBody = R"({"templateTest": {"test": "benchmark visitor"}})";

void TemplateRouteThroughGateway(benchmark::State& state)
{
    benchservice::throughGateway(state, kTemplateTests, kBody);
}
BENCHMARK(TemplateRouteThroughGateway)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BareIpcBridgeRoundTrip(benchmark::State& state)
{
    benchservice::bareIpcRoundTrip(state, kTemplateTests, kBody);
}
BENCHMARK(BareIpcBridgeRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// The bare ipcbridge round trip of the same body takes 23 us (p50, the median; own runs pinned to
// two cores at load 2, 18.2 us at load 9).
int main(int argc, char** argv)
{
    return benchfigures::run(argc, argv,
                             {benchfigures::ratio("template route / bare IPC round trip (p50)",
                                                  {"TemplateRouteThroughGateway", "p50_us"},
                                                  {{{"BareIpcBridgeRoundTrip", "p50_us"}, 23}})});
}
