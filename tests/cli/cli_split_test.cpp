// SPDX-License-Identifier: MIT
// --split: a text as a Structured Append sequence, one file per symbol named by its number, read
// back by zxing-cpp (each part's bytes, index, count and parity, and the parts merged), --info per
// symbol, and the requests refused with status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/read_back.h"
#include "encoder/structured_append.h"
#include "generation/text_encoding.h"
#include "render/png_file.h"
#include "support/cli_in_process.h"
#include "support/decode.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"
#include "support/text_modules.h"

namespace pelorim {
namespace {

using test_support::Decoded;
using test_support::Outcome;
using test_support::RunInProcess;

// Takes the text byte by byte, not by character: a Chinese character in UTF-8 gives three entries.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// The symbol of a txt file, as a picture; ADD_FAILURE when it is none.
Picture TxtPicture(const std::string& text) {
  const std::optional<Picture> picture = test_support::ReadTxt(text);
  if (!picture) {
    // ADD_FAILURE records the failure and carries on; an ASSERT would not compile here, as it
    // returns without a value. The caller then gets an empty picture, and the test is already
    // marked as failed.
    ADD_FAILURE() << "not a txt symbol";
    return {};
  }
  return *picture;
}

// The lines of text, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The end is looked up in the loop condition, so text after the last line break is left out, and
  // two breaks in a row give an empty line.
  for (std::size_t end; (end = text.find('\n', start)) != text.npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// GoogleTest builds a new fixture object for each test, so every test starts with a scratch folder
// of its own, and the entries counted there are the files that test wrote.
class SplitTest : public ::testing::Test {
 protected:
  test_support::ScratchFolder folder_{"pelorim-split"};
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
};

// Checks the sequence from three sides: the --info lines, each symbol's own header and bytes, and
// the message merged by the decoder. The pictures are collected in order, for the merge and for
// the optional README picture.
TEST_F(SplitTest, FilesNumberedFromOneReadBackAsTheMessage) {
  const std::string text = "https://example.com/structured-append?parts=three&text=结构化追加";
  const Outcome run =
      RunInProcess({"--split", "3", "-l", "M", "--info", "-o", Path("part-%02d.txt"), text});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole listing is compared, so a surplus file fails too. %02d pads the number to two
  // digits, hence part-01.
  EXPECT_EQ(folder_.Entries(),
            (std::vector<std::string>{"part-01.txt", "part-02.txt", "part-03.txt"}));
  const std::vector<std::uint8_t> message = Bytes(text);
  // Parity is taken over the bytes of the whole message, not of a part, so the three symbols must
  // carry the same value; it is what ties them together as one sequence.
  const std::string parity = std::to_string(StructuredAppendParity(message));
  const std::vector<std::string> info = Lines(run.err);
  ASSERT_EQ(info.size(), 3u) << run.err;
  std::vector<Picture> pictures;
  std::vector<std::uint8_t> joined;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "symbol " << i + 1);
    // --info counts the symbols from 1, while the decoder's sequence_index below counts from 0,
    // hence i + 1 here and plain i there.
    EXPECT_NE(info[static_cast<std::size_t>(i)].find(
                  "\"structured_append\":{\"index\":" + std::to_string(i + 1) +
                  ",\"count\":3,\"parity\":" + parity + "}"),
              std::string::npos)
        << info[static_cast<std::size_t>(i)];
    pictures.push_back(
        TxtPicture(test_support::ReadFileText(Path("part-0" + std::to_string(i + 1) + ".txt"))));
    const Decoded decoded = test_support::DecodeQr(pictures.back());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.sequence_index, i);
    EXPECT_EQ(decoded.sequence_size, 3);
    EXPECT_EQ(decoded.sequence_id, parity);
    // Each part is UTF-8 text of its own: it starts on a character.
    ASSERT_FALSE(decoded.bytes.empty());
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them.
    // 结 is E7 BB 93: E7 gives C0 and may open a part, BB gives 80 and may not.
    EXPECT_NE(decoded.bytes[0] & 0xC0, 0x80) << "a part starts inside a character";
    joined.insert(joined.end(), decoded.bytes.begin(), decoded.bytes.end());
  }
  // Joined in file order, the parts must give back the message with nothing lost, repeated or
  // added at the cuts.
  EXPECT_EQ(joined, message);
  const Decoded whole = test_support::DecodeSequence(pictures);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.bytes, message);
  EXPECT_EQ(whole.text, text);

  // The README's picture of the three symbols side by side, when asked for.
  if (const char* picture_path = std::getenv("PELORIM_SEQUENCE_PICTURE")) {
    constexpr int kScale = 4;
    Picture row;
    for (const Picture& part : pictures)
      row.width += part.width * kScale;
    row.height = pictures[0].height * kScale;
    // One byte a pixel, stored row by row, all light to begin with.
    row.pixels.assign(static_cast<std::size_t>(row.width) * row.height, 0);
    int left = 0;
    for (const Picture& part : pictures) {
      for (int y = 0; y < row.height; ++y) {
        for (int x = 0; x < part.width * kScale; ++x) {
          // Dividing by the scale repeats each source pixel as a 4 by 4 block: x = 9, y = 4 takes
          // its value from column 2, row 1 of the part. left shifts the part past those already
          // drawn.
          row.pixels[static_cast<std::size_t>(y) * row.width + left + x] =
              part.IsDark(x / kScale, y / kScale) ? 1 : 0;
        }
      }
      left += part.width * kScale;
    }
    const std::vector<std::uint8_t> png = EncodePng(row);
    // Binary mode keeps the stream from translating line-break bytes inside the PNG.
    std::ofstream(picture_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

// Runs the same text through two encodings and three symbol counts, and checks each cut against
// the character starts worked out separately from the converted bytes.
TEST_F(SplitTest, MultiByteTextIsCutBetweenItsCharacters) {
  // Big5: 三 A4 54 and 星 AC 50 end in the letters "T" and "P"; in UTF-8 each takes three bytes.
  // A cut after a lead byte would leave a part that starts inside a character.
  const std::string text = "三星三星三星三星三星三星三星三星三星三星 GALAXY";
  struct Encoding {
    const char* name;
    int code_page;
  };
  for (const Encoding encoding : {Encoding{"big5", 950}, Encoding{"utf-8", kCodePageUtf8}}) {
    const std::vector<std::uint8_t> bytes = ConvertFromUtf8(text, encoding.code_page);
    // Holds 1 at each byte that begins a character: for 三星 in Big5, A4 54 AC 50, the starts are at
    // bytes 0 and 2.
    const std::vector<std::uint8_t> starts = CharacterStarts(bytes, encoding.code_page);
    for (const std::string count : {"2", "5", "16"}) {
      SCOPED_TRACE(std::string(encoding.name) + ", " + count + " symbols");
      const Outcome run = RunInProcess({"--split", count, "-e", encoding.name, "-l", "L", text});
      ASSERT_EQ(run.status, 0) << run.err;
      std::vector<Picture> pictures;
      std::size_t at = 0;
      // A blank line separates the symbols on standard output. In "01\n\n10\n" the gap is at 2:
      // gap + 1 - at keeps the first symbol's own line break, and the next symbol starts at gap +
      // 2.
      for (std::size_t gap; (gap = run.out.find("\n\n", at)) != std::string::npos; at = gap + 2)
        pictures.push_back(TxtPicture(run.out.substr(at, gap + 1 - at)));
      // No blank line follows the last symbol, so the loop never takes it, and the rest of the
      // output belongs to it.
      pictures.push_back(TxtPicture(run.out.substr(at)));
      ASSERT_EQ(pictures.size(), static_cast<std::size_t>(std::stoi(count)));
      std::size_t first = 0;
      for (const Picture& picture : pictures) {
        const Decoded decoded = test_support::DecodeQr(picture);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        // first is the sum of the lengths of the parts before this one, which makes it the offset
        // of this part in the message. It has to be checked before the part's own length is added.
        EXPECT_EQ(starts[first], 1) << "a part starts at byte " << first;
        first += decoded.bytes.size();
      }
      // The offsets prove the cuts; this total proves that the parts cover the message to its end.
      EXPECT_EQ(first, bytes.size());
      const Decoded whole = test_support::DecodeSequence(pictures);
      ASSERT_TRUE(whole.ok) << whole.error;
      EXPECT_EQ(whole.bytes, bytes);
    }
  }
}

// --info prints one line a symbol, so the number of lines stands for the number of symbols that
// auto chose, and the files must agree with it.
TEST_F(SplitTest, PicturesVerifiedPartByPart) {
  const std::string text(2500, 'w');
  const Outcome run = RunInProcess(
      {"--split", "auto", "--verify", "--info", "-l", "Q", "-o", Path("w%d.png"), text});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> info = Lines(run.err);
  ASSERT_GE(info.size(), 2u);
  for (const std::string& line : info)
    EXPECT_NE(line.find("\"readable\":true"), std::string::npos) << line;
  EXPECT_EQ(folder_.Entries().size(), info.size());
  // The fewest symbols: one fewer does not hold it.
  const Outcome fewer = RunInProcess(
      {"--split", std::to_string(info.size() - 1), "-l", "Q", "-o", Path("f%d.png"), text});
  EXPECT_EQ(fewer.status, 2) << fewer.err;
}

// --verify takes a part as read only when the header a reader gives is the part's own: its index,
// the count and the parity of the whole message. zbar gives none and counts by its bytes.
TEST(SequenceReadBack, ReaderHeadersAgainstThePart) {
  // Index, count and parity, with the index counted from 0: this is the second symbol of three.
  const StructuredAppendHeader header{1, 3, 140};
  using Sequence = ReaderVerdict::Sequence;
  struct Case {
    const char* name;
    std::optional<Sequence> zxing;  // the header zxing gave, when it read the bytes
    bool zbar_read;
    Readability expected;
    const char* detail;  // in the verdict's detail when unreadable
  };
  // The three wrong headers differ from the part's own in one field each. Index 0 is reported as
  // "symbol 1 of 3" because the messages count from 1. In the last row the wrong header does no
  // harm, since one reader that read the bytes is enough.
  const std::vector<Case> cases = {
      {"its own header", Sequence{1, 3, "140"}, false, Readability::kReadable, ""},
      {"another index", Sequence{0, 3, "140"}, false, Readability::kUnreadable, "symbol 1 of 3"},
      {"another count", Sequence{1, 4, "140"}, false, Readability::kUnreadable, "of 4"},
      {"another parity", Sequence{1, 3, "141"}, false, Readability::kUnreadable, "parity 141"},
      {"no header", std::nullopt, false, Readability::kUnreadable, "no Structured Append"},
      {"a wrong header, but zbar read the bytes", Sequence{2, 3, "140"}, true,
       Readability::kReadable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Verdict verdict;
    // Starts as readable, as if the bytes had already been matched; CheckSequenceRead is then
    // expected to lower the verdict when the header does not bear it out.
    verdict.readability = Readability::kReadable;
    ReaderVerdict zxing;
    zxing.reader = ReaderName::kZxing;
    zxing.readability = Readability::kReadable;
    zxing.sequence = c.zxing;
    ReaderVerdict zbar;
    // Its sequence stays unset, as zbar reports none.
    zbar.reader = ReaderName::kZbar;
    zbar.readability = c.zbar_read ? Readability::kReadable : Readability::kUnreadable;
    verdict.readers = {zxing, zbar};
    cli::detail::CheckSequenceRead(verdict, header);
    EXPECT_EQ(verdict.readability, c.expected);
    if (c.expected == Readability::kUnreadable) {
      EXPECT_NE(verdict.detail.find(c.detail), std::string::npos) << verdict.detail;
    }
  }
}

// When a single symbol is enough, auto must leave no trace of a sequence: the same output as
// without --split, no structured_append in the JSON and no header in the symbol.
TEST_F(SplitTest, AutoMakesOnePlainSymbolWhenOneHoldsIt) {
  const Outcome plain = RunInProcess({"-l", "M", "https://example.com/"});
  const Outcome split = RunInProcess({"--split", "auto", "-l", "M", "https://example.com/"});
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(split.out, plain.out);
  const Outcome file =
      RunInProcess({"--split", "auto", "--info", "-o", Path("one-%d.txt"), "https://example.com/"});
  ASSERT_EQ(file.status, 0) << file.err;
  // The name pattern still applies to a lone symbol, which gets the number 1.
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"one-1.txt"});
  EXPECT_EQ(file.err.find("structured_append"), std::string::npos) << file.err;
  const Decoded decoded =
      test_support::DecodeQr(TxtPicture(test_support::ReadFileText(Path("one-1.txt"))));
  // zxing-cpp reports -1 as the size for a symbol that belongs to no sequence.
  EXPECT_EQ(decoded.sequence_size, -1);
}

TEST_F(SplitTest, StandardOutputHoldsTheSymbolsOneAfterAnother) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
  const Outcome run = RunInProcess({"--split", "2", text});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t gap = run.out.find("\n\n");
  // Has to stop the test: with npos, gap + 1 and gap + 2 would wrap around to 0 and 1 and cut the
  // output at senseless places.
  ASSERT_NE(gap, std::string::npos);
  std::vector<Picture> pictures{TxtPicture(run.out.substr(0, gap + 1)),
                                TxtPicture(run.out.substr(gap + 2))};
  const Decoded whole = test_support::DecodeSequence(pictures);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.bytes, Bytes(text));
}

TEST_F(SplitTest, RefusedRequestsWriteNothing) {
  // Cut in two, this leaves about 350 letters a symbol, which needs far more than 30 modules a
  // side, so -s 30 cannot give each module a whole pixel.
  const std::string three_symbols(700, 'n');  // 2 symbols of 40-H hold 2 x 1270 bytes of letters
  // Two such symbols hold 234 bytes and three hold 351, which is why the message below says that 3
  // would do.
  const std::string long_text(300, 'n');      // 10-H holds 117 bytes behind the header
  // 1273 bytes is what 40-H holds without a sequence header. With it, 16 symbols hold 16 x 1270 =
  // 20320 bytes, 48 fewer than the 20368 here.
  const std::string too_long(16 * 1273, 'n');
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // The status depends on who chose the count: data too long for a count given by the user is a
  // request to correct, status 2, while auto running out at 16 symbols is status 1.
  const std::vector<Case> cases = {
      {{"--split", "17", "abc"}, 2, "bad value '17' for --split (auto, or 2 to 16 symbols)"},
      {{"--split", "1", "abc"}, 2, "bad value '1' for --split (auto, or 2 to 16 symbols)"},
      {{"--split", "two", "abc"}, 2, "bad value 'two' for --split (auto, or 2 to 16 symbols)"},
      {{"--split", "2", "-V", "10", long_text},
       2,
       "the data does not fit 2 symbols of version 10 at level H (3 would hold it); choose "
       "another --split or --level"},
      {{"--split", "2", "-V", "40", too_long},
       2,
       "the data does not fit 2 symbols of version 40 at level H (not even 16 would hold it); "
       "choose another --split or --level"},
      {{"--split", "auto", too_long}, 1, "the data does not fit 16 symbols at level H"},
      {{"--split", "4", "abc"}, 2, "the data has 3 characters, too few for 4 symbols"},
      {{"--split", "2", "--batch", "-o", "x%d.txt"},
       2,
       "--split makes the symbols of one text; it takes no --batch"},
      {{"--split", "2", "-o", "x.png", "abc"},
       2,
       "with --split, --output needs exactly one %d or %0Nd for the symbol's number, not 'x.png'"},
      {{"--split", "2", "-t", "png", "abc"},
       2,
       "--split writes bmp, png and svg to files: give --output with %d in its name"},
      {{"--split", "2", "-s", "30", "-o", "s%d.png", three_symbols},
       2,
       "symbol 1 of 2: -s 30 is too small for a symbol of"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
      // Patterns move into the scratch folder, so a file written by mistake shows up in its
      // listing. The plain x.png stays as it is because the expected message quotes it.
      if (argument.find('%') != std::string::npos) argument = Path(argument);
    }
    SCOPED_TRACE(c.message);
    const Outcome run = RunInProcess(arguments);
    EXPECT_EQ(run.status, c.status);
    // rfind with position 0 looks at the start only, so the message must open the error output and
    // not merely occur in it.
    EXPECT_EQ(run.err.rfind("pelorim-cli: " + c.message, 0), 0u) << run.err;
    // The first line break must be the last character. An empty output would pass here, as both
    // sides become npos, but it fails the check before.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    // The folder is shared by the cases, so a file left by one of them also fails those after it.
    EXPECT_TRUE(folder_.Entries().empty()) << "a file was written";
  }
}

}  // namespace
}  // namespace pelorim
