// The echo path through the stand-in service: a client's move of one object pushed, accepted by
// the service, and its echo applied back at the client (and the event applied at the others).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/host/wbservice/wb_service_participant.h"

namespace {

using wbservice::testing::Participant;

void BM_StandInEchoOfAMove(benchmark::State& state) {
  wbservice::WBStandInService service;
  std::vector<std::unique_ptr<Participant>> clients;
  for (int i = 0; i < state.range(0); ++i) clients.push_back(std::make_unique<Participant>(service, 11 + i));
  Participant& drawer = *clients.front();
  const uint64_t page = drawer.AddPage();
  const uint64_t id = drawer.AddObj(page, wbservice::testing::kShapeKind);
  service.Pump();
  auto obj = drawer.Obj(id);
  float x = 0;
  for (auto _ : state) {
    x += 1;
    drawer.Edit([&] { obj->SetTransformParams({0, 1, 1, x, x}); });
    service.Pump();
  }
  if (drawer.Pending() != 0) state.SkipWithError("an echo was not recognised");
  if (service.AcceptedEvents("doc-1") < static_cast<size_t>(state.iterations())) state.SkipWithError("moves were not sent");
  state.SetItemsProcessed(state.iterations());
}
// The service keeps at most kMaxDocEvents events of a document and refuses the rest: the runs
// stay below that.
BENCHMARK(BM_StandInEchoOfAMove)->Arg(1)->Arg(2)->Arg(3)->Iterations(50000);

}  // namespace
