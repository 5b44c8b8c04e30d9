// SPDX-License-Identifier: MIT
// Wall-time benchmarks of the main window, offscreen (QT_QPA_PLATFORM=offscreen is set unless
// the environment says otherwise): one full regeneration for a version 40 text at 512 x 512, and
// pasting the longest text the text box accepts; copying and dragging the largest picture with a
// 512 x 512 logo.
#include <benchmark/benchmark.h>

#include <QMimeData>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "window_fixture.h"

namespace pelorim::bench {
namespace {

void BM_WindowRegeneration(benchmark::State& state, WindowFixture* fixture) {
  const std::vector<QString> texts = fixture->Version40Texts();
  std::size_t next = 0;
  for (auto _ : state) {
    fixture->SetText(texts[next]);
    next ^= 1;
  }
  if (!fixture->Model().preview() || fixture->Model().preview()->width != 4 * 40 + 21) {
    state.SkipWithError("the text did not give a version 40 symbol");
  }
  if (!fixture->Model().kept_picture() || fixture->Model().kept_picture()->width != 512) {
    state.SkipWithError("the kept picture is not 512 pixels wide");
  }
}

void BM_WindowMaskChange(benchmark::State& state, WindowFixture* fixture) {
  fixture->SetText(fixture->Version40Texts()[0]);
  int position = 1;
  for (auto _ : state) {
    fixture->SelectMask(position);
    position = 3 - position;
  }
}

void BM_WindowPasteLongest(benchmark::State& state, WindowFixture* fixture, bool chinese) {
  const std::vector<QString> texts = fixture->LongestTexts(chinese);
  std::size_t next = 0;
  for (auto _ : state) {
    fixture->Paste(texts[next]);
    next ^= 1;
  }
  if (fixture->TextInput().text().size() != texts[0].size()) {
    state.SkipWithError("the paste did not replace the text");
  }
  state.counters["characters"] = static_cast<double>(texts[0].size());
}

// The clipboard and the drag at the largest size with a 512 x 512 logo: the composited picture,
// the SVG with the logo embedded, and for the drag the PNG file written to a temporary folder.
void BM_WindowCopyWithLogo(benchmark::State& state, WindowFixture* fixture) {
  fixture->SetLargeLogo();
  for (auto _ : state)
    fixture->Window().CopyToClipboard();
  if (!QApplication::clipboard()->mimeData()->hasImage()) state.SkipWithError("nothing copied");
}

void BM_WindowDragDataWithLogo(benchmark::State& state, WindowFixture* fixture) {
  fixture->SetLargeLogo();
  for (auto _ : state) {
    std::unique_ptr<QMimeData> data(fixture->Window().DragData());
    if (data == nullptr) state.SkipWithError("no drag data");
  }
}

}  // namespace
}  // namespace pelorim::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  pelorim::bench::WindowFixture fixture;
  benchmark::RegisterBenchmark("BM_WindowRegeneration/v40-H/512",
                               pelorim::bench::BM_WindowRegeneration, &fixture);
  benchmark::RegisterBenchmark("BM_WindowMaskChange/v40-H/512", pelorim::bench::BM_WindowMaskChange,
                               &fixture);
  benchmark::RegisterBenchmark("BM_WindowPasteLongest/ascii", pelorim::bench::BM_WindowPasteLongest,
                               &fixture, false);
  benchmark::RegisterBenchmark("BM_WindowPasteLongest/chinese",
                               pelorim::bench::BM_WindowPasteLongest, &fixture, true);
  benchmark::RegisterBenchmark("BM_WindowCopyWithLogo/512", pelorim::bench::BM_WindowCopyWithLogo,
                               &fixture)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WindowDragDataWithLogo/512",
                               pelorim::bench::BM_WindowDragDataWithLogo, &fixture)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
