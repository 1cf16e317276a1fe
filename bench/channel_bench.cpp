#include <benchmark/benchmark.h>

#include "core/base/channel.h"

namespace {

// The runtime drains its channels on every tick; one send and receive must stay cheap.
void BM_ChannelSendRecv(benchmark::State& state) {
  auto [tx, rx] = brindlepot::core::make_channel<int>();
  for (auto _ : state) {
    (void)tx.send(1);
    benchmark::DoNotOptimize(rx.try_recv());
  }
}
BENCHMARK(BM_ChannelSendRecv);

}  // namespace
