// SPDX-License-Identifier: MIT
// rMQR symbols through pelorim-cli: every output type read back by zxing-wasm, the size choice
// with --rmqr-height, --info, the capacity edges, and the wrong combinations refused with
// status 2. Also writes the README's picture (PELORIM_RMQR_PICTURE=FILE).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "encoder/rmqr.h"
#include "support/cli_in_process.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"
#include "support/zxing_wasm.h"

namespace pelorim {
namespace {

using test_support::Outcome;
using test_support::RunInProcess;

// Each char turns into a byte modulo 256, so values above 0x7F survive: '\x93' becomes 147, which
// is what the reader's raw bytes are compared with.
std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// A line counts only once its '\n' is found: "a\nb" gives just "a", while an empty line between
// two breaks is kept as an empty string.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The value of "key" in a one-line JSON object of --info, as written (strings with quotes).
std::string JsonField(const std::string& json, const std::string& key) {
  // The quotes and the colon belong to the search, so a key cannot match the tail of a longer key.
  // They also mean the JSON must have no space before the colon.
  const std::string name = "\"" + key + "\":";
  const std::size_t at = json.find(name);
  // An absent key gives an empty string, which equals none of the expected values, so the calling
  // test fails instead of reading at a wrong position.
  if (at == std::string::npos) return "";
  const std::size_t begin = at + name.size();
  std::size_t end = begin;
  if (json[begin] == '"') {
    // One past the closing quote, so both quotes stay in the result: "version":"R7x43" gives seven
    // characters, and callers must expect the quotes.
    end = json.find('"', begin + 1) + 1;
  } else {
    // Numbers and null run up to the next comma or the closing brace: "width":27, gives 27.
    end = json.find_first_of(",}", begin);
  }
  return json.substr(begin, end - begin);
}

// The picture file written as type, made readable by zxing-wasm: png and bmp as they are, svg
// through rsvg-convert, eps and pdf through Ghostscript; std::nullopt when a converter fails.
std::optional<std::string> Readable(const std::string& file, const std::string& type,
                                    const std::filesystem::path& folder) {
  if (type == "png" || type == "bmp") return file;
  // The type is part of the name because eps and pdf both end up as .pgm in the same folder, and
  // the second would otherwise overwrite the first before the reader sees it.
  const std::string out = (folder / (type + "-page")).string();
  std::string command;
  if (type == "svg") {
    command = "rsvg-convert -o '" + out + ".png' '" + file + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return out + ".png";
  }
  // At 288 dpi a point (1/72 inch) becomes 4 pixels. EPSCrop cuts the page to the bounding box of
  // the eps. The std::string around the choice is needed because two plain C strings cannot be
  // joined with +.
  command = "gs -q -dSAFER -dBATCH -dNOPAUSE " + std::string(type == "eps" ? "-dEPSCrop " : "") +
            "-sDEVICE=pgmraw -r288 -sOutputFile='" + out + ".pgm' '" + file + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return out + ".pgm";
}

// The lowercase letters are outside the QR alphanumeric set, so this text cannot be stored in
// numeric and alphanumeric segments alone.
const std::string kText = "Pelorim rMQR 2027-01-01";

// Works in two passes: the loop writes and converts one picture per type, then a single reader
// call decodes them together. Entry i of the results belongs to types[i], so a type may not be
// skipped in the first pass.
TEST(CliRmqr, EveryPictureTypeReadsBackWithItsSizeAndLevel) {
  const test_support::ScratchFolder folder("pelorim-cli-rmqr");
  std::vector<std::string> readable;
  const std::vector<std::string> types{"png", "bmp", "svg", "eps", "pdf"};
  for (const std::string& type : types) {
    SCOPED_TRACE(type);
    const std::string file = (folder.path() / ("symbol." + type)).string();
    // Neither --symbol nor -t is given: the form of the -V value selects rMQR, and the ending of
    // the file name selects the picture type.
    const Outcome outcome = RunInProcess({"-V", "R13x77", "-l", "H", "-o", file, kText});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::optional<std::string> picture = Readable(file, type, folder.path());
    // Leaving the test here when a converter fails keeps readable and types at the same length, on
    // which the indexing below relies.
    ASSERT_TRUE(picture.has_value());
    readable.push_back(*picture);
  }
  const auto reads = test_support::ZxingWasmReadFiles(readable);
  for (std::size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(types[i]);
    // Must stop the test when nothing was read, since the lines below dereference the optional.
    ASSERT_TRUE(reads[i].has_value());
    EXPECT_EQ(reads[i]->format, "RMQRCode");
    EXPECT_EQ(reads[i]->version, "R13x77");
    EXPECT_EQ(reads[i]->level, "H");
    EXPECT_EQ(reads[i]->bytes, BytesOf(kText));
  }
}

// Checks the margin through the picture's dimensions alone, read straight from the PNG header
// without decoding the image.
TEST(CliRmqr, PicturesHaveATwoModuleMargin) {
  const test_support::ScratchFolder folder("pelorim-cli-rmqr-margin");
  const std::string file = (folder.path() / "symbol.png").string();
  ASSERT_EQ(RunInProcess({"-V", "R7x43", "--scale", "3", "-o", file, "1"}).status, 0);
  const std::string png = test_support::ReadFileText(file);
  // The 8-byte signature, 4 bytes of chunk length, 4 of chunk type, then width and height at 4
  // each make 24, the last byte be32 touches below.
  ASSERT_GE(png.size(), 24u);
  // PNG stores integers with the highest byte first. The casts to unsigned char keep a byte of
  // 0x80 or more from being sign-extended and spoiling the higher bits.
  auto be32 = [&png](std::size_t at) {
    return static_cast<int>(
        static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
        static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
  };
  // Two light modules on both sides add 4 to each dimension, so at 3 pixels a module the picture
  // is 141 by 33.
  EXPECT_EQ(be32(16), (43 + 4) * 3);  // IHDR width
  EXPECT_EQ(be32(20), (7 + 4) * 3);   // IHDR height
}

// The txt form is proved first by decoding it, and then serves as the reference for the ascii
// form. The block forms are checked by their line count only.
TEST(CliRmqr, TerminalFormsHoldTheModulesWithATwoModuleMargin) {
  const Outcome txt = RunInProcess({"-V", "R13x27", "-t", "txt", "HELLO"});
  ASSERT_EQ(txt.status, 0) << txt.err;
  const std::vector<std::string> rows = Lines(txt.out);
  // The txt form has no margin: exactly 13 rows of 27 characters, '1' for a dark module.
  ASSERT_EQ(rows.size(), 13u);
  std::vector<std::uint8_t> modules;
  for (const std::string& row : rows) {
    ASSERT_EQ(row.size(), 27u);
    for (const char c : row)
      modules.push_back(c == '1' ? 1 : 0);
  }
  // Width comes before height. The modules were appended row by row, so swapping the two would
  // shear the symbol.
  const auto read = test_support::ZxingWasmReadModules(modules, 27, 13);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bytes, BytesOf("HELLO"));

  // ascii: two characters a module, the txt modules inside a light margin of 2.
  const Outcome ascii = RunInProcess({"-V", "R13x27", "-t", "ascii", "HELLO"});
  ASSERT_EQ(ascii.status, 0) << ascii.err;
  const std::vector<std::string> lines = Lines(ascii.out);
  ASSERT_EQ(lines.size(), 13u + 4u);
  for (std::size_t y = 0; y < lines.size(); ++y) {
    ASSERT_EQ(lines[y].size(), (27u + 4u) * 2u);
    for (std::size_t x = 0; x < 27 + 4; ++x) {
      // The symbol covers columns 2 to 28 and rows 2 to 14 of the 31 by 17 field. The next line
      // depends on this test coming first: in the margin, y - 2 or x - 2 would wrap around or pass
      // the end of rows.
      const bool inside = y >= 2 && y < 15 && x >= 2 && x < 29;
      const bool dark = inside && rows[y - 2][x - 2] == '1';
      EXPECT_EQ(lines[y].substr(2 * x, 2), dark ? "##" : "  ") << x << ", " << y;
    }
  }
  // The block forms take two module rows a line: (13 + 4 + 1) / 2 lines.
  for (const char* type : {"utf8", "utf8i", "ansi"}) {
    const Outcome drawn = RunInProcess({"-V", "R13x27", "-t", type, "HELLO"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    // With its margin the symbol is 17 rows high. The ansi form uses one line for each row, hence
    // 17; the other two pair the rows, and the odd last row takes a line of its own, hence 9.
    EXPECT_EQ(Lines(drawn.out).size(), std::string(type) == "ansi" ? 17u : 9u) << type;
  }
}

// The JSON is read from the error stream, which leaves standard output to the symbol itself.
TEST(CliRmqr, InfoNamesTheKindAndTheSize) {
  const Outcome outcome = RunInProcess({"--symbol", "rmqr", "--info", "12345"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(JsonField(outcome.err, "symbol"), "\"rmqr\"");
  // R7x43 holds these five digits at level H too, but it has 7 x 43 = 301 modules against 11 x 27
  // = 297 here.
  EXPECT_EQ(JsonField(outcome.err, "version"), "\"R11x27\"");
  EXPECT_EQ(JsonField(outcome.err, "width"), "27");
  EXPECT_EQ(JsonField(outcome.err, "height"), "11");
  // Without -l the highest level that holds the data: H.
  EXPECT_EQ(JsonField(outcome.err, "level"), "\"H\"");
  // rMQR has one fixed mask, so there is no mask number to report.
  EXPECT_EQ(JsonField(outcome.err, "mask"), "null");
}

// Shift JIS text goes into Kanji segments, and a batch makes one rMQR symbol per line.
TEST(CliRmqr, KanjiAndBatchesReadBack) {
  const test_support::ScratchFolder folder("pelorim-cli-rmqr-batch");
  const std::string kanji = (folder.path() / "kanji.png").string();
  // The argument is UTF-8 (three bytes a character); -e has it converted to Shift JIS, two bytes
  // each, before the segments are chosen.
  const Outcome outcome = RunInProcess(
      {"--symbol", "rmqr", "-e", "shift_jis", "--info", "-o", kanji, "\xE7\x82\xB9\xE8\xAA\x9E"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find(R"({"mode":"kanji","count":2})"), std::string::npos) << outcome.err;
  // The number of the input line, counted from 1, replaces %d, which gives the names 1.png to
  // 3.png collected below.
  const std::string pattern = (folder.path() / "%d.png").string();
  const Outcome batch =
      RunInProcess({"--batch", "--symbol", "rmqr", "-o", pattern}, "one\n22222\nTHREE\n");
  ASSERT_EQ(batch.status, 0) << batch.err;
  std::vector<std::string> files{kanji};
  for (int line = 1; line <= 3; ++line)
    files.push_back((folder.path() / (std::to_string(line) + ".png")).string());
  const auto reads = test_support::ZxingWasmReadFiles(files);
  // The first entry is the Shift JIS form of the two characters, not the UTF-8 passed in, because
  // the reader hands back the stored bytes. The order must match files, where the kanji picture
  // comes first.
  const std::vector<std::string> expected{"\x93\x5F\x8C\xEA", "one", "22222", "THREE"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(reads[i].has_value()) << files[i];
    EXPECT_EQ(reads[i]->format, "RMQRCode");
    EXPECT_EQ(reads[i]->bytes, BytesOf(expected[i])) << files[i];
  }
}

// Debian 12's zxing-cpp reads no rMQR: --verify says it cannot tell, plainly, and fails nothing.
TEST(CliRmqr, VerifySaysUnknown) {
  const test_support::ScratchFolder folder("pelorim-cli-rmqr-verify");
  const std::string file = (folder.path() / "symbol.png").string();
  const Outcome outcome =
      RunInProcess({"--symbol", "rmqr", "--verify", "--info", "-o", file, "12345"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // null is the third state beside true and false: the check gave no answer, so the status stays
  // 0.
  EXPECT_EQ(JsonField(outcome.err, "readable"), "null") << outcome.err;
  // The search is case-sensitive, so the lowercase "rmqr" of the symbol field cannot satisfy it;
  // the notice itself has to name the kind.
  EXPECT_NE(outcome.err.find("rMQR"), std::string::npos) << outcome.err;
}

// The height option is an upper limit, not an exact height: 10 gives R7x43, 7 modules high. A size
// named by -V may reach the limit itself, as R9x43 does with 9.
TEST(CliRmqr, AutomaticSizeKeepsWithinTheHeightAsked) {
  struct Choice {
    std::vector<std::string> arguments;
    const char* version;
    const char* level;
  };
  const std::vector<Choice> choices{
      {{"--symbol", "rmqr"}, "R11x27", "H"},
      {{"--symbol", "rmqr", "--rmqr-height", "7"}, "R7x43", "H"},
      {{"--symbol", "rmqr", "--rmqr-height", "10"}, "R7x43", "H"},
      {{"--symbol", "rmqr", "-V", "auto", "-l", "M"}, "R11x27", "M"},
      {{"-V", "R17x139"}, "R17x139", "H"},
      {{"-V", "R9x43", "--rmqr-height", "9"}, "R9x43", "H"},
  };
  for (const Choice& choice : choices) {
    std::vector<std::string> arguments = choice.arguments;
    // Appended here so that the table holds just the options that differ; the same text A1 goes
    // into each symbol.
    arguments.insert(arguments.end(), {"--info", "A1"});
    const Outcome outcome = RunInProcess(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(JsonField(outcome.err, "version"), std::string("\"") + choice.version + "\"")
        << outcome.err;
    EXPECT_EQ(JsonField(outcome.err, "level"), std::string("\"") + choice.level + "\"");
  }
  // 40 bytes need more than 7 modules of height at H, and at M fit R7x139.
  const std::string forty(40, 'a');
  // No -l is given, so the level is free to give way while the height limit holds: the outcome is
  // M at height 7, not H in a taller symbol.
  const Outcome high = RunInProcess({"--symbol", "rmqr", "--rmqr-height", "7", "--info", forty});
  ASSERT_EQ(high.status, 0) << high.err;
  EXPECT_EQ(JsonField(high.err, "version"), "\"R7x139\"");
  EXPECT_EQ(JsonField(high.err, "level"), "\"M\"");
}

TEST(CliRmqr, CapacityEdges) {
  // The largest input of each row fits; one character more does not (status 1).
  struct Edge {
    const char* size;
    const char* level;
    // A plain function pointer is enough because the two lambdas below capture nothing and convert
    // to it.
    std::string (*text)(int);
    int largest;
  };
  auto digits = [](int n) { return std::string(static_cast<std::size_t>(n), '7'); };
  auto bytes = [](int n) { return std::string(static_cast<std::size_t>(n), 'x'); };
  // For R7x43 at M there are 48 data bits. Mode and count take 3 + 4, and 12 digits take 40,
  // together 47; a 13th digit needs 44 and makes 51. Sizes and levels are both fixed here, so
  // nothing can give way to make room.
  const std::vector<Edge> edges{
      {"R7x43", "M", digits, 12},    {"R7x43", "H", digits, 5},   {"R7x43", "M", bytes, 5},
      {"R17x139", "M", digits, 361}, {"R17x139", "H", bytes, 74}, {"R11x27", "H", digits, 9},
  };
  for (const Edge& edge : edges) {
    SCOPED_TRACE(std::string(edge.size) + "-" + edge.level + " " + std::to_string(edge.largest));
    const Outcome fits = RunInProcess({"-V", edge.size, "-l", edge.level, edge.text(edge.largest)});
    EXPECT_EQ(fits.status, 0) << fits.err;
    const Outcome over =
        RunInProcess({"-V", edge.size, "-l", edge.level, edge.text(edge.largest + 1)});
    // Status 1 means that the data is too long, as opposed to status 2 for options that contradict
    // each other.
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find(std::string("does not fit ") + edge.size), std::string::npos)
        << over.err;
  }
  // Nothing holds it at all.
  const Outcome none = RunInProcess({"--symbol", "rmqr", std::string(400, '9')});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("does not fit any rMQR symbol"), std::string::npos) << none.err;
}

// Each row pairs options with a fragment of the message they must cause. The heights 6 and 18 lie
// just outside the accepted range of 7 to 17.
TEST(CliRmqr, WrongCombinationsAreRefusedWithStatusTwo) {
  struct Wrong {
    std::vector<std::string> arguments;
    const char* message;
  };
  const std::vector<Wrong> wrongs{
      {{"-V", "R7x43", "-l", "Q"}, "R7x43 has no level Q (levels M and H)"},
      {{"-V", "R7x43", "-l", "L"}, "R7x43 has no level L (levels M and H)"},
      {{"--symbol", "rmqr", "-l", "Q"}, "rMQR Code has no level Q (levels M and H)"},
      {{"--symbol", "rmqr", "--rmqr-height", "6"}, "bad value '6' for --rmqr-height"},
      {{"--symbol", "rmqr", "--rmqr-height", "18"}, "bad value '18' for --rmqr-height"},
      {{"--rmqr-height", "9", "-V", "R17x139"},
       "-V R17x139 is 17 modules high, above --rmqr-height 9"},
      {{"--rmqr-height", "9"}, "--rmqr-height is for rMQR symbols"},
      {{"--symbol", "micro", "--rmqr-height", "9"}, "--rmqr-height is for rMQR symbols"},
      {{"--symbol", "micro", "-V", "R7x43"}, "-V R7x43 is no micro symbol"},
      {{"-V", "R7x44"}, "bad value 'R7x44' for -V"},
      {{"-V", "R19x43"}, "bad value 'R19x43' for -V"},
      {{"--symbol", "rmqr", "--eci"}, "--eci is for QR only"},
      {{"--symbol", "rmqr", "-s", "200", "-o", "x.png"}, "--size draws a square picture"},
  };
  for (const Wrong& wrong : wrongs) {
    std::vector<std::string> arguments = wrong.arguments;
    // A text is supplied so that the refusal stems from the options and not from missing input.
    // Five digits fit even R7x43 at H, which rules out a capacity error as well.
    arguments.push_back("12345");
    const Outcome outcome = RunInProcess(arguments);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find(wrong.message), std::string::npos) << outcome.err;
  }
}

// The README's rMQR example: the picture is this test's own, written when
// PELORIM_RMQR_PICTURE names a file, and the committed one must be what the command makes now.
TEST(CliRmqr, TheReadmePictureIsWhatItsCommandMakes) {
  const test_support::ScratchFolder folder("pelorim-cli-rmqr-readme");
  const std::string file = (folder.path() / "rmqr.png").string();
  const Outcome outcome = RunInProcess({"--symbol", "rmqr", "--rmqr-height", "9", "--scale", "4",
                                        "-o", file, "https://example.com/"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The results are a temporary, but auto copies the first one, so read stays valid after this
  // line.
  const auto read = test_support::ZxingWasmReadFiles({file}).front();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bytes, BytesOf("https://example.com/"));
  if (const char* target = std::getenv("PELORIM_RMQR_PICTURE")) {
    // Without overwrite_existing, copy_file throws when the target exists. The copy comes before
    // the comparison, so naming docs/rmqr.png as the target refreshes it and lets the same run
    // compare against the new picture.
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
  }
  // Whole files are compared, not pixels, so a change in how the PNG is compressed or laid out
  // also shows up here.
  EXPECT_EQ(test_support::ReadFileText(file),
            test_support::ReadFileText(PELORIM_SOURCE_DIR "/docs/rmqr.png"));
}

}  // namespace
}  // namespace pelorim
