// SPDX-License-Identifier: MIT
// Trials of the degraded copy's figures: for the window's 640 symbols (versions 1-40 x levels
// L/M/Q/H x the sizes 128, 200, 256, 512, each filled to 60 % of its capacity as
// bench/verdict_cases.sh fills them), how many of those that read fail as a degraded copy with
// both readers, for each pair of figures (pixels a module kept, blur in modules) given on the
// command line; split by the picture's pixels a module, below 3 and from 3 on.
// Usage: pelorim_margin_trials 2:0.333 2:0.25 2.5:0.333 ...
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "generation/generation.h"
#include "verdict/degraded_copy.h"
#include "verdict/reader_process.h"
#include "verdict/verdict.h"

namespace {

using namespace pelorim;

// The fixed seed makes the text depend on length alone, so repeated runs judge the same symbols,
// and a shorter text is a prefix of a longer one.
std::string Base64Text(std::size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 random(20);
  std::string text(length, 'A');
  for (char& c : text)
    c = kAlphabet[random() % 64];
  return text;
}

// True only when the reader reports a find and its bytes equal expected exactly, so a misread
// counts as a failure, as does a missing message or answer.
bool Reads(const std::filesystem::path& program, const char* reader, const GreyPicture& grey,
           const std::vector<std::uint8_t>& expected) {
  const auto message = reader::PictureMessage(grey.grey, grey.width, grey.height);
  if (!message) return false;
  const reader::ReaderRun run =
      reader::RunReader(program, {reader, reader::kQrArgument}, *message, std::chrono::seconds(2));
  return run.answer && run.answer->status == reader::ReaderAnswer::Status::kFound &&
         run.answer->bytes == expected;
}

}  // namespace

int main(int argc, char** argv) {
  const auto program = reader::FindReaderProgram();
  if (!program) {
    std::fprintf(stderr, "pelorim-read is missing\n");
    return 2;
  }
  // One pair from the command line with its own failure counts, which add up over all versions,
  // levels and sizes.
  struct Figures {
    double kept;
    double blur;
    int fail_below_3 = 0;
    int fail_from_3 = 0;
  };
  std::vector<Figures> trials;
  for (int i = 1; i < argc; ++i) {
    Figures figures{};
    // Both numbers must parse: "2:0.333" gives kept 2 and blur 0.333, while "2" alone ends the run
    // before any symbol is made.
    if (std::sscanf(argv[i], "%lf:%lf", &figures.kept, &figures.blur) != 2) return 2;
    trials.push_back(figures);
  }
  int readable_below_3 = 0;
  int readable_from_3 = 0;
  QRCode encoder;
  for (int version = 1; version <= 40; ++version) {
    for (int level = 1; level <= 4; ++level) {
      GenerationRequest request;
      request.version = version;
      request.level = level;
      // A one-character text fits every version and level, so this first generation serves just to
      // learn the capacity.
      request.text = "x";
      request.size = 512;
      const int capacity = Generate(encoder, request).symbol->capacity_bits();
      // Multiplying first keeps the integer rounding small: 152 bits give 912, then 91, then 11
      // characters.
      request.text = Base64Text(static_cast<std::size_t>(capacity) * 6 / 10 / 8);
      for (int size : kWindowPictureSizes) {
        request.size = size;
        const Generation generation = Generate(encoder, request);
        // Holds pointers into generation, which must outlive the judging.
        VerdictRequest judged;
        judged.symbol = &*generation.symbol;
        judged.bytes = generation.bytes;
        judged.picture = &*generation.saved_picture;
        // The verdict's own degraded reading is left out, so that the baseline does not depend on
        // the figures under trial.
        judged.read_degraded = false;
        if (JudgeSymbol(judged).readability != Readability::kReadable) continue;
        // Two modules of margin on each side: version 40 has 177 + 4 = 181.
        const int side_modules = generation.symbol->size() + 4;
        // Compares without dividing: version 10 needs 3 x 61 = 183 pixels, so 128 falls below and
        // 200 does not.
        const bool fine = size >= 3 * side_modules;
        (fine ? readable_from_3 : readable_below_3)++;
        const Picture& picture = *generation.saved_picture;
        std::vector<std::uint8_t> grey(picture.pixels.size());
        // Set pixels are the dark ones and become black, 0.
        for (std::size_t i = 0; i < grey.size(); ++i)
          grey[i] = picture.pixels[i] != 0 ? 0 : 255;
        for (Figures& figures : trials) {
          const GreyPicture copy = DegradedCopy(grey, picture.width, picture.height, side_modules,
                                                figures.kept, figures.blur);
          // The second reader runs only if the first fails; one success is enough.
          if (!Reads(*program, reader::kZxingArgument, copy, generation.bytes) &&
              !Reads(*program, reader::kZbarArgument, copy, generation.bytes)) {
            (fine ? figures.fail_from_3 : figures.fail_below_3)++;
          }
        }
      }
    }
  }
  std::printf("readable: %d below 3 pixels a module, %d from 3 on\n", readable_below_3,
              readable_from_3);
  for (const Figures& figures : trials) {
    std::printf(
        "kept %.2f px/module, blur %.3f module: degraded copy fails %d below 3, %d from 3\n",
        figures.kept, figures.blur, figures.fail_below_3, figures.fail_from_3);
  }
  return 0;
}
