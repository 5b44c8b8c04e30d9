// SPDX-License-Identifier: MIT
// The reader program's messages, and the verdict with reader programs that abort, hang, exit
// early or answer wrongly: each gives "unknown" (or what it answered), within the time limit, and
// leaves no process, no descriptor and no signal behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "generation/generation.h"
#include "support/verdict_request.h"
#include "verdict/reader_process.h"
#include "verdict/reader_protocol.h"
#include "verdict/verdict.h"
#include "verdict/verdict_test_support.h"

namespace pelorim {
namespace {

using reader::ReaderAnswer;
using Bytes = std::vector<std::uint8_t>;

// Lays the 12 bytes out by hand instead of calling PictureMessage, so that the parser is checked
// against a layout fixed here: the first four characters of magic, then width and height, least
// significant byte first. A width of 3 becomes 3, 0, 0, 0. No value is refused, which lets the
// tests build headers that break the limits.
Bytes Header(const char* magic, std::uint32_t width, std::uint32_t height) {
  Bytes bytes(magic, magic + 4);
  for (std::uint32_t value : {width, height}) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return bytes;
}

// A header that breaks a rule must give std::nullopt, never a clamped size. The second half takes
// a picture through PictureMessage and back, so that writer and parser are held to the same
// layout.
TEST(ReaderProtocol, PictureHeadersWithinTheLimitsOnly) {
  struct Case {
    const char* name;
    Bytes header;
    std::optional<reader::PictureSize> expected;
  };
  const std::uint32_t side = reader::kMaxSide;
  // The accepted sizes sit on the limits and the refused ones just past them: a side of 16384
  // passes, one more does not. 0x80000000 would turn negative if it were stored in an int before
  // the check. The short header has 11 bytes, one fewer than the layout needs.
  const Case cases[] = {
      {"small", Header("PQG1", 3, 2), reader::PictureSize{3, 2}},
      {"largest side", Header("PQG1", side, 1), reader::PictureSize{static_cast<int>(side), 1}},
      {"largest picture", Header("PQG1", side, side), reader::PictureSize{16384, 16384}},
      {"other magic", Header("PQA1", 3, 2), std::nullopt},
      {"no width", Header("PQG1", 0, 2), std::nullopt},
      {"no height", Header("PQG1", 2, 0), std::nullopt},
      {"side too long", Header("PQG1", side + 1, 1), std::nullopt},
      {"negative as signed", Header("PQG1", 0x80000000u, 1), std::nullopt},
      {"largest words", Header("PQG1", 0xFFFFFFFFu, 0xFFFFFFFFu), std::nullopt},
      {"short", Bytes{'P', 'Q', 'G', '1', 3, 0, 0, 0, 2, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reader::ParsePictureHeader(c.header), c.expected);
  }
  // While this holds, a picture whose sides both pass the side limit cannot exceed the pixel
  // limit: 16384 x 16384 is 268435456 pixels. Raising kMaxSide alone would stop the build here.
  static_assert(std::size_t{reader::kMaxSide} * reader::kMaxSide <= reader::kMaxPixels);

  const Bytes grey = {0, 255, 7, 9, 11, 13};
  const auto message = reader::PictureMessage(grey, 3, 2);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(reader::ParsePictureHeader(std::span(*message).first(reader::kPictureHeaderSize)),
            (reader::PictureSize{3, 2}));
  // The pixels follow the header unchanged, one byte each: six for 3 x 2.
  EXPECT_EQ(Bytes(message->begin() + reader::kPictureHeaderSize, message->end()), grey);
  EXPECT_FALSE(reader::PictureMessage(grey, 4, 2).has_value());  // fewer pixels than 4 x 2
  EXPECT_FALSE(reader::PictureMessage(grey, 0, 2).has_value());
  // The product of -3 and -2 is 6, just the number of pixels given, so a check of the product
  // alone would accept this picture. The sides must be checked one by one.
  EXPECT_FALSE(reader::PictureMessage(grey, -3, -2).has_value());
}

// An answer message: the fields' lengths and bytes, then the place and the length of the
// sequence.
Bytes Answer(std::uint8_t status, const std::string& bytes, const std::string& text,
             const std::string& id, std::uint32_t index, std::uint32_t count,
             std::uint32_t announced = 0) {
  Bytes message = {'P', 'Q', 'A', '2', status};
  const auto word = [&message](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      message.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  for (const std::string* field : {&bytes, &text, &id}) {
    // A non-zero announced replaces the length written for the first field only; the field's real
    // bytes still follow. That makes a message that claims more than it holds, while 0 leaves the
    // true length in place.
    word(field == &bytes && announced > 0 ? announced : static_cast<std::uint32_t>(field->size()));
    message.insert(message.end(), field->begin(), field->end());
  }
  word(index);
  word(count);
  return message;
}

// ParseAnswer takes exactly one complete message: a byte missing or a byte too many makes it no
// answer at all. Messages built by hand with Answer pin the layout, and those from AnswerMessage
// show that the writer keeps to it.
TEST(ReaderProtocol, AnswersParseOnlyWhenWhole) {
  const Bytes found = reader::AnswerMessage({ReaderAnswer::Status::kFound, {'a', 'b'}});
  // A symbol outside any sequence is sent with 0xFFFFFFFF as both place and length, which is -1
  // when read as a signed 32-bit number. The row with 0xFFFFFFFE, or -2, shows that nothing below
  // that is taken.
  EXPECT_EQ(found, Answer(1, "ab", "", "", 0xFFFFFFFF, 0xFFFFFFFF));
  ReaderAnswer in_sequence(ReaderAnswer::Status::kFound, {'a'});
  // One character in two bytes of UTF-8: the field's length counts bytes, so 2 is sent, not 1.
  in_sequence.text = "\xC3\xA4";
  in_sequence.sequence_index = 2;
  in_sequence.sequence_count = 3;
  in_sequence.sequence_id = "17";
  struct Case {
    const char* name;
    Bytes message;
    std::optional<ReaderAnswer> expected;
  };
  Bytes longer = found;
  longer.push_back('c');
  Bytes beyond = Answer(1, "", "", "", 0, 0, 65537);  // 65537 bytes announced
  beyond.insert(beyond.begin() + 13, 65537, 'x');
  // Status 0 may carry neither bytes nor text, and a status above 2 is refused. The default
  // ReaderAnswer stands for "not found", which is why it can be written and compared without
  // setting a field.
  const Case cases[] = {
      {"found", found, ReaderAnswer{ReaderAnswer::Status::kFound, {'a', 'b'}}},
      {"found in a sequence, with its text", Answer(1, "a", "\xC3\xA4", "17", 2, 3), in_sequence},
      {"written and parsed", reader::AnswerMessage(in_sequence), in_sequence},
      {"not found", reader::AnswerMessage({}), ReaderAnswer{}},
      {"failed", reader::AnswerMessage({ReaderAnswer::Status::kFailed, {'w'}}),
       ReaderAnswer{ReaderAnswer::Status::kFailed, {'w'}}},
      {"empty", {}, std::nullopt},
      {"one byte short", Bytes(found.begin(), found.end() - 1), std::nullopt},
      {"one byte more", longer, std::nullopt},
      {"header only, short", Bytes(found.begin(), found.begin() + 8), std::nullopt},
      {"other status", Answer(3, "", "", "", 0, 0), std::nullopt},
      {"bytes after not found", Answer(0, "a", "", "", 0, 0), std::nullopt},
      {"text after not found", Answer(0, "", "a", "", 0, 0), std::nullopt},
      {"a place below -1", Answer(1, "a", "", "", 0xFFFFFFFE, 3), std::nullopt},
      {"longer than any answer", beyond, std::nullopt},
      {"the first version's answer", Bytes{'P', 'Q', 'A', '1', 1, 2, 0, 0, 0, 'a', 'b'},
       std::nullopt},
      {"other magic", Bytes{'P', 'Q', 'G', '1', 0, 0, 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reader::ParseAnswer(c.message), c.expected);
  }
}

// Answers of one run arrive in one stream, so a reader of that stream must know where each ends
// before it can parse it. AnswerExtent needs only the bytes up to the third length and ignores
// what comes after the answer, where ParseAnswer would refuse it.
TEST(ReaderProtocol, AnswerExtentTellsWhereOneAnswerOfARunEnds) {
  ReaderAnswer in_sequence(ReaderAnswer::Status::kFound, {'a', 'b'});
  in_sequence.text = "ab";
  in_sequence.sequence_id = "7";
  const Bytes found = reader::AnswerMessage(in_sequence);
  const Bytes not_found = reader::AnswerMessage({});
  Bytes two = found;
  two.insert(two.end(), not_found.begin(), not_found.end());
  // The third length comes after the first two fields: 5 + 4 + 2 + 4 + 2 bytes, then 4.
  const std::size_t third_length_end = reader::kAnswerHeaderSize + 4 + 2 + 4 + 2 + 4;
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<std::size_t> expected;
  };
  // The first 21 bytes of found are enough to tell its size of 30: one byte follows for the id
  // "7", then eight for the place and the length of the sequence. With 20 bytes the third length
  // is still cut off. An extent that is not yet known and a message that can never be valid both
  // give std::nullopt here.
  const Case cases[] = {
      {"whole", found, found.size()},
      {"another answer after it", two, found.size()},
      {"known from its third length", Bytes(found.begin(), found.begin() + third_length_end),
       found.size()},
      {"third length incomplete", Bytes(found.begin(), found.begin() + third_length_end - 1),
       std::nullopt},
      {"header only", Bytes(found.begin(), found.begin() + reader::kAnswerHeaderSize),
       std::nullopt},
      {"empty", {}, std::nullopt},
      {"length beyond the limit", Answer(1, "", "", "", 0, 0, 65537), std::nullopt},
      {"other magic", Bytes{'P', 'Q', 'A', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reader::AnswerExtent(c.bytes), c.expected);
  }
  // With all three fields empty only the fixed part is left: 5 bytes of header, three lengths of 4
  // and two words of 4, 25 in all.
  EXPECT_EQ(reader::AnswerExtent(not_found), reader::kAnswerFixedSize);
}

using test_support::FakeReader;
using test_support::OpenDescriptors;

// A version 40 symbol's 512 x 512 saved picture: larger than a socket's buffer.
struct Made {
  // Kept beside the request made from it, because the request's bytes are a view that owns
  // nothing.
  Generation generation;
  VerdictRequest request;
};

// The version is forced up to 40 although the text has only 20 bytes, to get a picture of 262144
// pixels. The program that sends it cannot hand it over in one go to a reader that takes nothing,
// which is what the HangUnread case depends on.
Made MakeVersion40() {
  QRCode encoder;
  GenerationRequest request;
  request.text = "https://example.com/";
  request.version = 40;
  request.size = 512;
  Made made;
  made.generation = Generate(encoder, request);
  made.request = test_support::VerdictRequestOf(made.generation);
  return made;
}

TEST(ReaderProcess, MisbehavingReadersGiveUnknownWithinTheLimit) {
  using std::chrono::milliseconds;
  struct Case {
    std::string reader;  // a fake_reader_ behaviour, or a path that holds no program
    milliseconds limit;
    Readability readability;
    std::string detail;  // what the verdict's detail holds
  };
  // "Unknown" covers a reader that failed, "unreadable" one that worked and returned other bytes,
  // as FoundOther does with 5 against 20. AnswerLingers does send a complete answer, "x", but the
  // verdict is still "unknown": an answer counts only once its program has ended within the limit.
  // QuitUnread exits with status 0, so its failure has to be noticed by the missing answer.
  const Case cases[] = {
      {"Abort", milliseconds(2000), Readability::kUnknown,
       "the reader was ended by signal 6 (SIGABRT)"},
      {"Hang", milliseconds(300), Readability::kUnknown,
       "the reader took longer than the 300 ms allowed and was stopped"},
      {"HangUnread", milliseconds(300), Readability::kUnknown,
       "the reader took longer than the 300 ms allowed and was stopped"},
      {"AnswerLingers", milliseconds(300), Readability::kUnknown,
       "the reader took longer than the 300 ms allowed and was stopped"},
      {"QuitUnread", milliseconds(2000), Readability::kUnknown,
       "the reader gave a malformed answer"},
      {"Garbage", milliseconds(2000), Readability::kUnknown, "the reader gave a malformed answer"},
      {"StatusOne", milliseconds(2000), Readability::kUnknown, "the reader exited with status 1"},
      {"FoundOther", milliseconds(2000), Readability::kUnreadable,
       "the reader returned 5 bytes that differ from the 20 encoded"},
      {"/nonexistent/pelorim-read", milliseconds(2000), Readability::kUnknown,
       "cannot start the reader /nonexistent/pelorim-read: No such file or directory"},
  };
  Made made = MakeVersion40();
  // The baseline is taken after the symbol is made and before the first reader starts, so that a
  // later difference comes from the reader runs alone.
  const int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    made.request.decode_limit = c.limit;
    const std::filesystem::path program =
        c.reader.starts_with('/') ? std::filesystem::path(c.reader) : FakeReader(c.reader);
    // A steady clock, since a change of the system's time during the run would falsify the
    // measured span.
    const auto start = std::chrono::steady_clock::now();
    const Verdict verdict = detail::JudgeSymbolWithReader(made.request, program);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(verdict.readability, c.readability);
    EXPECT_EQ(verdict.detail, c.detail);
    // Stopped at the limit, not left to run: a hung reader would never return at all.
    EXPECT_LT(took, c.limit + std::chrono::seconds(5));
    // Reaped, and nothing of the exchange left open.
    errno = 0;
    // waitpid gives 0 while a child still runs and its process number when one has ended unreaped.
    // Only -1 with ECHILD means that no child is left, and errno is cleared first so that an old
    // value cannot pass for it.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

// The real reader programs beside the tests, and the fake ones: each start reads every picture
// it is given in turn; a reader that fails midway keeps the answers it gave whole and fails the
// rest; one that fails after answering them all keeps none; nothing is left behind.
TEST(ReaderProcess, OneStartAnswersEachPictureInTurn) {
  using std::chrono::milliseconds;
  const Made made = MakeVersion40();
  const Picture& picture = *made.request.picture;
  Bytes grey(picture.pixels.size());
  // The saved picture marks dark pixels with a non-zero value, while the reader's message takes
  // grey levels with 0 as black, so the values are turned round.
  std::transform(picture.pixels.begin(), picture.pixels.end(), grey.begin(),
                 [](std::uint8_t pixel) { return pixel != 0 ? 0 : 255; });
  // An all-white picture holds no symbol and must give "not found". Placed between two pictures
  // that do read, it would show up an answer credited to the wrong picture.
  const Bytes blank(grey.size(), 255);
  const std::vector<Bytes> messages = {
      *reader::PictureMessage(grey, picture.width, picture.height),
      *reader::PictureMessage(blank, picture.width, picture.height),
      *reader::PictureMessage(grey, picture.width, picture.height)};
  const Bytes url(made.request.bytes.begin(), made.request.bytes.end());
  ReaderAnswer found(ReaderAnswer::Status::kFound, url);
  found.text = "https://example.com/";
  // What the fake sends back when it is started with the two arguments below, so this also checks
  // that the arguments reach the program in order.
  ReaderAnswer arguments(ReaderAnswer::Status::kFound, {'z', 'x', 'i', 'n', 'g', ' ', 'q', 'r'});
  arguments.text = "zxing qr";
  const std::string aborted = "the reader was ended by signal 6 (SIGABRT)";
  const std::string too_slow = "the reader took longer than the 300 ms allowed and was stopped";
  struct Case {
    std::filesystem::path program;
    std::vector<std::optional<ReaderAnswer>> answers;  // per picture; std::nullopt: failure
    std::string failure;
  };
  const auto zxing = reader::FindReaderProgram();
  const auto zbar = reader::FindReaderProgram(reader::kZbarProgramName);
  // Checked before the table, whose first rows dereference both paths.
  ASSERT_TRUE(zxing && zbar);
  // ArgumentsThenAbort keeps its first answer and fails the second and third pictures with the
  // same message. AnswerLingers answers all three but never exits, so none of its answers is kept.
  // In the first two rows the default ReaderAnswer is a real answer, "not found", and not a
  // failure.
  const Case cases[] = {
      {*zxing, {found, ReaderAnswer{}, found}, ""},
      {*zbar, {found, ReaderAnswer{}, found}, ""},
      {FakeReader("Arguments"), {arguments, arguments, arguments}, ""},
      {FakeReader("ArgumentsThenAbort"), {arguments, std::nullopt, std::nullopt}, aborted},
      {FakeReader("Abort"), {std::nullopt, std::nullopt, std::nullopt}, aborted},
      {FakeReader("AnswerLingers"), {std::nullopt, std::nullopt, std::nullopt}, too_slow},
      {FakeReader("StatusOne"),
       {std::nullopt, std::nullopt, std::nullopt},
       "the reader exited with status 1"},
      {FakeReader("Garbage"),
       {std::nullopt, std::nullopt, std::nullopt},
       "the reader gave a malformed answer"},
  };
  const int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.filename().string());
    const std::string symbols = c.program == *zbar ? reader::kZbarArgument : reader::kZxingArgument;
    // The limit must be 300 ms where too_slow is expected, since that message names it. The other
    // programs get 5 seconds, so that a slow start is not taken for a hang.
    const std::vector<reader::ReaderRun> runs =
        reader::RunReaderOnEach(c.program, {symbols, reader::kQrArgument}, messages,
                                milliseconds(c.failure == too_slow ? 300 : 5000));
    ASSERT_EQ(runs.size(), messages.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(runs[i].answer, c.answers[i]);
      // Each picture has either an answer or a failure. "Not found" is an answer too, so its
      // failure stays empty.
      EXPECT_EQ(runs[i].failure, c.answers[i] ? "" : c.failure);
    }
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
  // Nothing to read: nothing started.
  EXPECT_TRUE(reader::RunReaderOnEach(FakeReader("Abort"), {}, {}, milliseconds(300)).empty());

  // One message more, asked for once the answers are in, given them: read by the same start.
  const std::vector<Bytes> first(messages.begin(), messages.begin() + 1);
  // Notes how many answers each call of the follow-up was shown, which tells both how often and
  // when it was called.
  std::vector<std::size_t> given;
  const reader::FollowUp blank_after = [&](const std::vector<ReaderAnswer>& answers) {
    given.push_back(answers.size());
    return std::optional<Bytes>(messages[1]);
  };
  // The follow-up is called after the one picture in first has been answered, and the message it
  // returns is read as a second one. It is not called again after that answer: given ends up
  // holding a single 1.
  const auto followed = reader::RunReaderOnEach(*zxing, {}, first, milliseconds(5000), blank_after);
  ASSERT_EQ(followed.size(), 2u);
  EXPECT_EQ(followed[0].answer, found);
  EXPECT_EQ(followed[1].answer, ReaderAnswer{});
  EXPECT_EQ(given, std::vector<std::size_t>{1});
  // An empty optional means that there is nothing more to read, so the run ends with the one
  // result it has.
  const reader::FollowUp none = [](const std::vector<ReaderAnswer>&) {
    return std::optional<Bytes>();
  };
  EXPECT_EQ(reader::RunReaderOnEach(*zxing, {}, first, milliseconds(5000), none).size(), 1u);
  // A reader that fails before answering is not asked for more.
  given.clear();
  const auto aborted_runs =
      reader::RunReaderOnEach(FakeReader("Abort"), {}, first, milliseconds(5000), blank_after);
  // The picture that was sent still gets its result, holding the failure; no result is added for a
  // picture that was never asked for.
  ASSERT_EQ(aborted_runs.size(), 1u);
  EXPECT_EQ(aborted_runs[0].failure, aborted);
  EXPECT_TRUE(given.empty());
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(ReaderProcess, SubPixelPicturesAreDecidedWithoutStartingTheReader) {
  GenerationRequest request;
  request.text = "https://example.com/";
  request.version = 40;
  // A version 40 symbol has 177 modules a side, so at 128 pixels a module gets about 0.72 of a
  // pixel.
  request.size = 128;
  QRCode encoder;
  const Generation small = Generate(encoder, request);
  const VerdictRequest verdict_request = test_support::VerdictRequestOf(small);
  // The reader here aborts on any picture: had it been given one, the detail would say so.
  const Verdict verdict = detail::JudgeSymbolWithReader(verdict_request, FakeReader("Abort"));
  EXPECT_EQ(verdict.readability, Readability::kUnreadable);
  EXPECT_EQ(verdict.detail, "modules smaller than a pixel");
}

TEST(ReaderProcess, ConcurrentReadsKeepTheirOwnChannels) {
  // Readers that hang for longer than the others' limit run beside readers that answer: a
  // channel of one that reached another's process would hold it open past its limit.
  const Made made = MakeVersion40();
  // Sized before the threads start: each thread writes only its own element and the vectors never
  // grow, so no lock is needed.
  std::vector<Verdict> answered(4);
  std::vector<Verdict> hung(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < answered.size(); ++i) {
    // i is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference and outlives them, as they are joined below.
    threads.emplace_back([&, i] {
      // A copy, so that the longer limit set here does not change made.request, which the
      // answering threads read at the same time.
      VerdictRequest request = made.request;
      request.decode_limit = std::chrono::milliseconds(3000);
      hung[i] = detail::JudgeSymbolWithReader(request, FakeReader("Hang"));
    });
    // Three reads in a row make it likelier that a reader starts while the hanging ones hold their
    // channels open.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round)
        answered[i] = JudgeSymbol(made.request);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // Had a hanging reader inherited the channel of one of these reads, that read would have waited
  // for its end and run into the limit, giving "unknown" here.
  for (const Verdict& verdict : answered) {
    EXPECT_EQ(verdict.readability, Readability::kReadable) << verdict.detail;
  }
  for (const Verdict& verdict : hung)
    EXPECT_EQ(verdict.readability, Readability::kUnknown);
}

}  // namespace
}  // namespace pelorim
