// The template-test route end to end: an HTTP client posts {"templateTest": ...} to framework-host's
// gateway, which forwards it over the IPC link to the real VisitorService, whose delegate pool
// stores the text in the encrypted database and replies. Against it, in the same run, the bare
// ipcbridge round trip (SendEx to an in-process server that echoes at once) with the same body.
// Each reports requests per second and the p50 and p99 latency in microseconds; the figures are
// the ratios of the two.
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

BENCHMARK_MAIN();
