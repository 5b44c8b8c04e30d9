// SPDX-License-Identifier: MIT
// The verdict's two readers: a symbol reads when one of them returns its bytes; the text each
// shows is compared with the text typed; the degraded copy says whether the symbol has margin;
// one reader's crash takes nothing from the other; and the kinds of symbol each reads.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "support/verdict_request.h"
#include "verdict/reader_process.h"
#include "verdict/verdict.h"
#include "verdict/verdict_test_support.h"

namespace pelorim {
namespace {

using Kind = VerdictReason::Kind;

using test_support::FakeReader;
using test_support::KindsOf;
using test_support::OpenDescriptors;

// EXPECT_TRUE rather than ASSERT_TRUE, which cannot be used in a function that returns a value.
// When the program is not found the test is marked as failed and goes on with an empty path.
std::filesystem::path RealReader(const char* name = reader::kProgramName) {
  const auto program = reader::FindReaderProgram(name);
  EXPECT_TRUE(program.has_value());
  return program.value_or(std::filesystem::path());
}

// Base64 text from a fixed seed, as bench/verdict_cases.sh encodes.
std::string Base64Text(std::size_t length) {
  // The array has 65 elements with the closing null, but the remainder below stays within 0 to 63
  // and never picks it. Lower-case letters have no place in QR Code's alphanumeric mode.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The output of std::mt19937 for a given seed is laid down by the standard, and the characters
  // are picked with a plain remainder instead of a library distribution, whose results may differ
  // between platforms. A shorter text is always the beginning of a longer one.
  std::mt19937 random(20);
  std::string text(length, 'A');
  for (char& c : text)
    c = kAlphabet[random() % 64];
  return text;
}

// The window's symbol of version at level and size, filled to 60 % of its capacity.
Generation WindowSymbol(int version, int level, int size) {
  QRCode encoder;
  GenerationRequest request;
  request.version = version;
  request.level = level;
  request.size = size;
  request.text = "x";
  // The text "x" only serves to learn how many bits this version holds at this level; its symbol
  // is then thrown away.
  const int capacity_bits = Generate(encoder, request).symbol->capacity_bits();
  // Bits times 6 / 10 gives 60 %, and the division by 8 turns them into characters of one byte,
  // rounding down. A capacity of 1000 bits gives 600 and then 75 characters. Multiplying first
  // keeps the rounding small.
  request.text = Base64Text(static_cast<std::size_t>(capacity_bits) * 6 / 10 / 8);
  return Generate(encoder, request);
}

TEST(TwoReaders, StretchedSymbolsThatOneReaderMissesRead) {
  // zxing-cpp 1.4 alone reads none of these: the stretch makes their modules 2 or 3 pixels wide.
  struct Case {
    int version;
    int size;
  };
  // In none of these does the size divide evenly by the modules. Version 22 has 105 modules a
  // side, so at 256 pixels each gets about 2.4, and neighbouring modules come out of different
  // widths.
  const Case cases[] = {{17, 256}, {22, 256}, {33, 512}, {34, 512},
                        {37, 512}, {38, 512}, {39, 512}};
  for (const Case& c : cases) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE("version " + std::to_string(c.version) + " level " + std::to_string(level) +
                   " at " + std::to_string(c.size));
      const Generation generation = WindowSymbol(c.version, level, c.size);
      const Verdict verdict = JudgeSymbol(test_support::VerdictRequestOf(generation));
      EXPECT_EQ(verdict.readability, Readability::kReadable) << verdict.detail;
      ASSERT_EQ(verdict.readers.size(), 2u);
      // Which reader succeeds is left open; the test holds only that a readable verdict rests on
      // at least one of them.
      EXPECT_TRUE(std::any_of(verdict.readers.begin(), verdict.readers.end(),
                              [](const ReaderVerdict& reader) {
                                return reader.readability == Readability::kReadable;
                              }));
    }
  }
}

TEST(TwoReaders, TheTextShownIsComparedWithTheTextTyped) {
  struct Case {
    const char* name;
    std::string text;
    int code_page;
    bool eci;
    std::vector<Kind> kinds;
    unsigned readers;  // of kTextShown
  };
  // One bit per reader, at the position of its enum value, as the loop below tests it: 0b01 means
  // that only zxing-cpp shows another text, 0b11 that both do.
  const unsigned both = 0b11;
  // Rows without a reason are those where both readers show the typed text. ASCII is among them
  // even through GBK, because GBK gives those characters the same single bytes.
  const Case cases[] = {
      {"GBK without ECI", "中文二维码测试", 936, false, {Kind::kTextShown}, both},
      // zbar guesses Big5 for these bytes; zxing-cpp takes them for ISO 8859-1.
      {"Big5 without ECI", "中文條碼測試", 950, false, {Kind::kTextShown}, 0b01},
      {"UTF-8", "中文二维码测试", kCodePageUtf8, false, {}, 0},
      {"UTF-8 under ECI 26", "中文二维码测试", kCodePageUtf8, true, {}, 0},
      {"ASCII through GBK", "https://example.com/", 936, false, {}, 0},
      // Few readers know ECI 32: both take the bytes for ISO 8859-1.
      {"GB 18030 under ECI 32", "中文𠀀测试", kCodePageGb18030, true, {Kind::kTextShown}, both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRCode encoder;
    GenerationRequest request;
    request.text = c.text;
    request.code_page = c.code_page;
    // value() throws when the text has no ECI in that code page, so a row that cannot be built
    // fails instead of running without its designator.
    if (c.eci) request.eci = EciOfText(c.text, c.code_page).value();
    const Generation generation = Generate(encoder, request);
    VerdictRequest verdict_request = test_support::VerdictRequestOf(generation);
    // What was typed is handed to the verdict along with the symbol: the comparison of texts needs
    // it, while the bytes alone decide whether the symbol reads.
    verdict_request.text = c.text;
    verdict_request.code_page = c.code_page;
    verdict_request.eci = request.eci;
    const Verdict verdict = JudgeSymbol(verdict_request);
    // A text shown wrongly does not make a symbol unreadable. The bytes came back right, so the
    // difference appears only as a reason.
    EXPECT_EQ(verdict.readability, Readability::kReadable) << verdict.detail;
    EXPECT_EQ(KindsOf(verdict.reasons), c.kinds);
    // front() must not be called on an empty list, which is what the matching rows give.
    if (!verdict.reasons.empty()) {
      EXPECT_EQ(verdict.reasons.front().readers, c.readers);
      EXPECT_EQ(verdict.reasons.front().code_page, c.code_page);
    }
    for (const ReaderVerdict& reader : verdict.readers) {
      const bool differs = (c.readers & (1u << static_cast<unsigned>(reader.reader))) != 0;
      // Works both ways: a reader with its bit set must show something else, and one without it
      // exactly the typed text.
      EXPECT_EQ(reader.text_shown != c.text, differs) << reader.text_shown;
    }
  }
}

TEST(TwoReaders, TheDegradedCopySaysWhetherThereIsMargin) {
  struct Case {
    const char* name;
    int version;
    int level;
    int size;
    std::vector<Kind> kinds;
    int suggested_size;
  };
  // A version 3 symbol has 29 modules a side and gets almost 7 pixels for each at 200; version 37
  // has 165 and gets about 3.1 at 512. Only the last loses its margin, and its suggested size
  // stays 0.
  const Case cases[] = {
      {"version 3 at 200x200", 3, 4, 200, {}, 0},
      {"version 10 at 512x512", 10, 2, 512, {}, 0},
      {"version 37 at 512x512", 37, 4, 512, {Kind::kSmallMargin}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Generation generation = WindowSymbol(c.version, c.level, c.size);
    const Verdict verdict = JudgeSymbol(test_support::VerdictRequestOf(generation));
    EXPECT_EQ(verdict.readability, Readability::kReadable) << verdict.detail;
    EXPECT_EQ(KindsOf(verdict.reasons), c.kinds);
    // Margin: some reader reads the degraded copy; none: every reader that read fails on it.
    const bool copy_reads = std::any_of(
        verdict.readers.begin(), verdict.readers.end(),
        [](const ReaderVerdict& reader) { return reader.degraded == Readability::kReadable; });
    // Ties the warning to its cause: the copy must read in the rows without a reason and must fail
    // with both readers in the row that warns.
    EXPECT_EQ(copy_reads, c.kinds.empty());
    if (!verdict.reasons.empty()) {
      EXPECT_EQ(verdict.reasons.front().suggested_size, c.suggested_size);
      EXPECT_EQ(verdict.reasons.front().picture_size, c.size);
    }
  }
}

TEST(TwoReaders, OneReadersCrashTakesNothingFromTheOther) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "https://example.com/";
  const Generation generation = Generate(encoder, request);
  const VerdictRequest verdict_request = test_support::VerdictRequestOf(generation);
  const std::filesystem::path zxing = RealReader();
  const std::filesystem::path zbar = RealReader(reader::kZbarProgramName);
  const std::filesystem::path aborts = FakeReader("Abort");
  struct Case {
    const char* name;
    detail::ReaderPrograms programs;
    Readability readability;
    Readability zxing;
    Readability zbar;
    std::string detail;
  };
  // The programs stand in the order zxing, zbar. One reader that reads settles the verdict,
  // whatever happens to the other. When none reads, a crash leaves it "unknown", even if the other
  // reader returned wrong bytes; only two readers that both did their work make it "unreadable".
  // Details carry the reader's name, except when both say the same, which is then given once.
  const Case cases[] = {
      {"zbar aborts",
       {zxing, aborts},
       Readability::kReadable,
       Readability::kReadable,
       Readability::kUnknown,
       "zbar: the reader was ended by signal 6 (SIGABRT)"},
      {"zxing aborts",
       {aborts, zbar},
       Readability::kReadable,
       Readability::kUnknown,
       Readability::kReadable,
       "zxing: the reader was ended by signal 6 (SIGABRT)"},
      {"zbar answers other bytes",
       {aborts, FakeReader("FoundOther")},
       Readability::kUnknown,
       Readability::kUnknown,
       Readability::kUnreadable,
       "zxing: the reader was ended by signal 6 (SIGABRT); zbar: the reader returned 5 bytes that "
       "differ from the 20 encoded"},
      {"both answer other bytes",
       {FakeReader("FoundOther"), FakeReader("FoundOther")},
       Readability::kUnreadable,
       Readability::kUnreadable,
       Readability::kUnreadable,
       "the reader returned 5 bytes that differ from the 20 encoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = detail::JudgeSymbolWithReaders(verdict_request, c.programs);
    EXPECT_EQ(verdict.readability, c.readability);
    ASSERT_EQ(verdict.readers.size(), 2u);
    EXPECT_EQ(verdict.readers[0].readability, c.zxing);
    EXPECT_EQ(verdict.readers[1].readability, c.zbar);
    EXPECT_EQ(verdict.detail, c.detail);
  }
}

TEST(TwoReaders, AReaderThatCrashesMidwayIsUnknownAlone) {
  // zxing's fake reads the first picture it is given (its answer, "zxing qr", is what the symbol
  // holds) and aborts on the second: the picture with the logo, or the degraded copy that the
  // first reader reads along with the pictures.
  QRCode encoder;
  GenerationRequest request;
  // Must stay equal to the arguments that zxing's program is started with, since the fake answers
  // with those whatever the picture shows.
  request.text = "zxing qr";
  request.size = 256;
  const Generation generation = Generate(encoder, request);
  struct Case {
    const char* name;
    bool logo;
    Readability zxing;
    Readability zxing_degraded;
    Readability zbar_degraded;
    std::string detail;
  };
  // The logo decides what the second picture is. With it, the crash falls on a picture the reading
  // itself depends on, and zxing's result is "unknown". Without it, the crash falls on the
  // degraded copy: the first answer stands, only the degraded result is "unknown", and the detail
  // stays empty.
  const Case cases[] = {
      {"on the picture with the logo", true, Readability::kUnknown, Readability::kUnknown,
       Readability::kReadable, "zxing: the reader was ended by signal 6 (SIGABRT)"},
      {"on the degraded copy", false, Readability::kReadable, Readability::kUnknown,
       Readability::kReadable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerdictRequest verdict_request = test_support::VerdictRequestOf(generation);
    if (c.logo) verdict_request.logo = LogoArea{0.45, 0.45, 0.55, 0.55};
    const int descriptors = OpenDescriptors();
    const Verdict verdict = detail::JudgeSymbolWithReaders(
        verdict_request, {FakeReader("ArgumentsThenAbort"), RealReader(reader::kZbarProgramName)});
    EXPECT_EQ(verdict.readability, Readability::kReadable);
    ASSERT_EQ(verdict.readers.size(), 2u);
    EXPECT_EQ(verdict.readers[0].readability, c.zxing);
    // In the row with the logo no text is reported, although the fake had already answered the
    // first picture with it.
    EXPECT_EQ(verdict.readers[0].text_shown, c.zxing == Readability::kReadable ? "zxing qr" : "");
    EXPECT_EQ(verdict.readers[0].degraded, c.zxing_degraded);
    EXPECT_EQ(verdict.readers[1].readability, Readability::kReadable);
    EXPECT_EQ(verdict.readers[1].text_shown, "zxing qr");
    // The copy fails with zxing, so zbar is asked; it reads it: no small-margin warning.
    EXPECT_EQ(verdict.readers[1].degraded, c.zbar_degraded);
    const std::vector<Kind> kinds = KindsOf(verdict.reasons);
    // Only this kind is counted, so that other reasons the logo may bring do not disturb the test.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::kSmallMargin), 0);
    EXPECT_EQ(verdict.detail, c.detail);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

TEST(TwoReaders, EachKindOfSymbolGoesToTheReadersThatReadIt) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "https://example.com/";
  const Generation generation = Generate(encoder, request);
  struct Case {
    SymbolKind kind;
    std::string arguments;  // what the reader is started with; empty: it is not started
    Readability readability;
    bool zbar_applicable;
    std::string detail;
  };
  // In the last row the expected arguments are empty because neither reader applies: the verdict
  // is "unknown" with a detail of its own, not "unreadable".
  const Case cases[] = {
      {SymbolKind::kQr, "zxing qr", Readability::kReadable, true, ""},
      {SymbolKind::kMicroQr, "zxing micro-qr", Readability::kReadable, false, ""},
      {SymbolKind::kRmqr, "", Readability::kUnknown, false,
       "no reader on this system reads rMQR symbols"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    VerdictRequest verdict_request = test_support::VerdictRequestOf(generation);
    // The picture is the same QR Code symbol in each row and only the kind announced for it
    // changes. That is enough, as the fake takes the pixels without looking at them.
    verdict_request.symbol_kind = c.kind;
    verdict_request.read_degraded = false;
    // The fake answers its own arguments: the verdict reads only when they are the expected ones.
    verdict_request.bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(c.arguments.data()), c.arguments.size());
    const std::filesystem::path answers = FakeReader("Arguments");
    // zbar, when asked, would answer "zbar qr" and differ: only zxing may read.
    const Verdict verdict = detail::JudgeSymbolWithReaders(
        verdict_request,
        {answers, c.zbar_applicable ? RealReader(reader::kZbarProgramName) : FakeReader("Abort")});
    // Where zbar does not apply, its place is taken by a program that aborts. Starting it by
    // mistake would leave a message about the signal in the detail, which is compared below.
    EXPECT_EQ(verdict.readability, c.readability);
    ASSERT_EQ(verdict.readers.size(), 2u);
    EXPECT_EQ(verdict.readers[1].applicable, c.zbar_applicable);
    EXPECT_EQ(verdict.readers[0].applicable, c.kind != SymbolKind::kRmqr);
    EXPECT_EQ(verdict.readers[0].text_shown,
              c.readability == Readability::kReadable ? c.arguments : "");
    // In the QR row zbar takes part too and does not return the expected bytes, so the detail is
    // left unchecked there.
    if (c.kind != SymbolKind::kQr) {
      EXPECT_EQ(verdict.detail, c.detail);
    }
  }
}

TEST(TwoReaders, StructuredAppendFieldsComeWithTheRead) {
  QRCode encoder;
  GenerationRequest request;
  // The same four bytes that the fake InSequence answers with, so that its answer counts as a
  // read.
  request.text = "part";
  const Generation generation = Generate(encoder, request);
  VerdictRequest verdict_request = test_support::VerdictRequestOf(generation);
  verdict_request.read_degraded = false;
  const Verdict in_sequence = detail::JudgeSymbolWithReaders(
      verdict_request, {FakeReader("InSequence"), FakeReader("InSequence")});
  ASSERT_EQ(in_sequence.readability, Readability::kReadable) << in_sequence.detail;
  for (const ReaderVerdict& reader : in_sequence.readers) {
    // The place counts from 0: 1 with a length of 3 is the second symbol of three.
    EXPECT_EQ(reader.sequence, (ReaderVerdict::Sequence{1, 3, "42"}));
  }
  // A symbol alone has none.
  const Verdict alone = JudgeSymbol(verdict_request);
  // The real readers read the same picture here, so the fields above came from the answer and not
  // from the symbol. Without a sequence the optional is empty, rather than holding places of -1.
  ASSERT_EQ(alone.readability, Readability::kReadable) << alone.detail;
  for (const ReaderVerdict& reader : alone.readers)
    EXPECT_FALSE(reader.sequence.has_value());
}

}  // namespace
}  // namespace pelorim
