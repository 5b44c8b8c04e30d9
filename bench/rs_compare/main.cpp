// SPDX-License-Identifier: MIT
// One Google Benchmark program holding the Reed-Solomon coder of an earlier revision ("old") and
// of this tree ("new"), so that both run side by side, interleaved, in one process. Built by
// bench/rs_compare.sh.
#include <benchmark/benchmark.h>

void RegisterOld();
void RegisterNew();

int main(int argc, char** argv) {
  RegisterOld();
  RegisterNew();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
