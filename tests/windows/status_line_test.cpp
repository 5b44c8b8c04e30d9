// SPDX-License-Identifier: MIT
#include "windows/status_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "generation/text_encoding.h"
#include "windows/main_window_model.h"

namespace pelorim {
namespace {

// A model after the window's load: every list at its default. The "ANSI" code page is that of
// the C locale.
MainWindowModel LoadedModel() {
  // The folder does not exist, so a test that saves must build its own model. The C locale gives
  // code page 1252, which the expected warnings name.
  MainWindowModel model("/nonexistent", AnsiCodePageForLocale("C"));
  // A test that changes a setting does so after this loop, or the default would overwrite it.
  for (OptionList list :
       {OptionList::kVersion, OptionList::kLevel, OptionList::kMask, OptionList::kEncoding}) {
    model.SelectPosition(list, DefaultPosition(list));
  }
  return model;
}

// Runs the read-back the widgets would run off the user-interface thread and hands it back.
StatusLine Settled(MainWindowModel& model) {
  // A job is handed out once, so this is null when the read-back has already been taken and the
  // status line is returned as it stands. The verdict must be accepted, because the model does not
  // change between taking the job and answering it.
  if (std::shared_ptr<const VerdictJob> job = model.TakeVerdictJob()) {
    EXPECT_TRUE(model.AcceptVerdict(job->ticket, RunVerdictJob(*job)));
  }
  return model.status_line();
}

// 40 bytes in byte mode (4 + 8 + 320 = 332 bits): version 5 at level H, not version 1.
constexpr const char* kFortyCharacters = "https://example.com/abcdefghijklmnopqrst";

TEST(StatusLineTest, EachCaseSaysWhatItMadeOrWhyItMayNotScan) {
  // change receives a freshly loaded model, and text is the complete status line once the verdict
  // is in.
  struct Case {
    const char* name;
    std::function<void(MainWindowModel&)> change;
    std::string text;
  };
  // The default text takes 172 bits: 4 for the mode, 8 for the count and 160 for its 20 bytes. The
  // long texts are chosen by capacity. 1300 letters need 4 + 16 + 10400 = 10420 bits, more than
  // the 10208 of version 40-H, so a lower level is suggested. 3000 letters exceed even the 2953
  // bytes of version 40-L, so no suggestion follows.
  const std::vector<Case> cases = {
      {"default", [](MainWindowModel&) {},
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · ✓ 已读回"},
      {"version 40 at 256x256",
       [](MainWindowModel& m) {
         // 177 modules in 256 pixels leave about 1.4 pixels each, below the 2 the warning asks
         // for. In 512 pixels they get about 2.9, so the next case reads back.
         m.SelectPosition(OptionList::kVersion, 40);
         m.ChooseSize("256x256");
       },
       "版本 40-H · 掩码 0 · 177×177 模块 · 数据 180/10208 位 · ✗ 未能读回 · ⚠ 256x256 "
       "时每个模块不足 2 像素，扫描器可能读不出：请选 512x512"},
      // Byte mode's count takes 16 bits from version 10: 4 + 16 + 160 bits.
      {"version 40 at 512x512",
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kVersion, 40);
         m.ChooseSize("512x512");
       },
       "版本 40-H · 掩码 0 · 177×177 模块 · 数据 180/10208 位 · ✓ 已读回"},
      {"black background, black foreground", [](MainWindowModel& m) { m.ChooseBackground("黑色"); },
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · ✗ 未能读回 · ⚠ "
       "前景与背景对比度太低（1.0:1）"},
      {"white on black",
       [](MainWindowModel& m) {
         // The foreground must become white as well, or this would repeat the black on black case.
         // Contrast is at its highest here, so the warning is about light modules on a dark ground
         // instead.
         m.ChooseBackground("黑色");
         m.ApplyDialogColour(kWhite);
       },
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · ✗ 未能读回 · ⚠ "
       "浅色码在深色背景上，许多扫描器读不出"},
      {"ANSI under the C locale",
       [](MainWindowModel& m) {
         // Position 0 is ANSI. Each of the three Chinese characters becomes a single "?" byte, so
         // the text is 3 + 1 + 20 = 24 bytes and takes 4 + 8 + 192 = 204 bits.
         m.SelectPosition(OptionList::kEncoding, 0);
         m.SetText("二维码 https://example.com/");
       },
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 204/208 位 · ✓ 已读回 · ⚠ 3 个字符不在代码页 1252 "
       "中，已变成 ?"},
      {"does not fit version 1",
       [](MainWindowModel& m) {
         // The text needs 332 bits and version 1-H holds 72. Level H can still hold it in a larger
         // version, so the message names version 5 and does not suggest a lower level.
         m.SelectPosition(OptionList::kVersion, 1);
         m.SetText(kFortyCharacters);
       },
       "✗ 文本太长：版本 1 在容错 H 下放不下（版本 5 可以）"},
      {"automatic version shown", [](MainWindowModel& m) { m.SetText(kFortyCharacters); },
       "版本 5-H · 掩码 0 · 37×37 模块 · 数据 332/368 位 · ✓ 已读回"},
      // What holds it: the highest level that does, and the version it takes.
      {"does not fit any version", [](MainWindowModel& m) { m.SetText(std::string(1300, 'a')); },
       "✗ 文本太长：在容错 H 下任何版本都放不下；容错 Q 可以放下，版本 36"},
      {"2000 letters at H", [](MainWindowModel& m) { m.SetText(std::string(2000, 'a')); },
       "✗ 文本太长：在容错 H 下任何版本都放不下；容错 M 可以放下，版本 38"},
      {"forced version 1: the smallest version",
       [](MainWindowModel& m) {
         // Here no version at level H would do. The message says so in brackets and suggests the
         // smallest version that fits at level M, which is 38, and not the forced one.
         m.SelectPosition(OptionList::kVersion, 1);
         m.SetText(std::string(2000, 'a'));
       },
       "✗ 文本太长：版本 1 在容错 H 下放不下（任何版本都放不下）；容错 M 可以放下，版本 38"},
      {"fits no level", [](MainWindowModel& m) { m.SetText(std::string(3000, 'a')); },
       "✗ 文本太长：在容错 H 下任何版本都放不下"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case keeps one case's colours, size or text from reaching the next.
    MainWindowModel model = LoadedModel();
    c.change(model);
    EXPECT_EQ(Settled(model).text, c.text);
  }
}

// Plays the order of events that a slow read-back can cause: a job is taken, the text changes, a
// second job is taken, and the first answer arrives late.
TEST(StatusLineTest, TheVerdictFollowsAndAnOlderOneIsDiscarded) {
  MainWindowModel model = LoadedModel();
  // Held without being answered, so that the line below still shows the read-back as running.
  std::shared_ptr<const VerdictJob> first = model.TakeVerdictJob();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(model.TakeVerdictJob(), nullptr);  // handed out once
  EXPECT_EQ(model.status_line().text,
            "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · 正在读回…");

  // A newer text before the first verdict is back: the first one is for another symbol.
  model.SetText("1234567");
  std::shared_ptr<const VerdictJob> second = model.TakeVerdictJob();
  ASSERT_NE(second, nullptr);
  // Tickets grow with newer symbols, which is how the model tells a late answer from the current
  // one.
  EXPECT_GT(second->ticket, first->ticket);
  // The late verdict is refused and counted, and the line keeps saying that the read-back is
  // running. Accepting it would mark the new symbol with the old one's result.
  EXPECT_FALSE(model.AcceptVerdict(first->ticket, RunVerdictJob(*first)));
  EXPECT_EQ(model.discarded_verdicts(), 1);
  // Seven digits use numeric mode: 4 bits for the mode, 10 for the count, then 10 + 10 + 4 for the
  // groups 123, 456 and 7, which makes 38.
  EXPECT_EQ(model.status_line().text, "版本 1-H · 掩码 0 · 21×21 模块 · 数据 38/72 位 · 正在读回…");
  EXPECT_TRUE(model.AcceptVerdict(second->ticket, RunVerdictJob(*second)));
  const StatusLine line = model.status_line();
  EXPECT_EQ(line.text, "版本 1-H · 掩码 0 · 21×21 模块 · 数据 38/72 位 · ✓ 已读回");
  EXPECT_NE(line.tooltip.find("分段：数字 7"), std::string::npos) << line.tooltip;
}

// The window's logo (a fifth of the preview, centred), all black, over the same text: level L
// cannot correct what it hides, level H can; the reader confirms both.
TEST(StatusLineTest, LogoAgainstTheLevel) {
  // grey and opaque hold one value per pixel, so both need width times height entries, here 16.
  // Grey 0 is black and opaque 1 makes the pixel cover what lies under it.
  auto black = std::make_shared<LogoImage>();
  black->width = 4;
  black->height = 4;
  black->grey.assign(16, 0);
  black->opaque.assign(16, 1);
  struct Case {
    int level_position;
    std::string text;
    Readability readability;
  };
  // The same 332 bits fit version 3 at level L but need version 5 at level H. At L the logo
  // touches 12 codewords of block 1, where 7 can be corrected, so the symbol is lost. At H the
  // line carries no logo warning.
  for (const Case& c :
       {Case{0,
             "版本 3-L · 掩码 0 · 29×29 模块 · 数据 332/440 位 · ✗ 未能读回 · ⚠ Logo 遮住 6% "
             "的模块；第 1 块 12/7，超出纠错能力",
             Readability::kUnreadable},
        Case{3, "版本 5-H · 掩码 0 · 37×37 模块 · 数据 332/368 位 · ✓ 已读回",
             Readability::kReadable}}) {
    SCOPED_TRACE(c.level_position);
    MainWindowModel model = LoadedModel();
    model.SelectPosition(OptionList::kLevel, c.level_position);
    model.SetText(kFortyCharacters);
    model.SetLogo(black);
    std::shared_ptr<const VerdictJob> job = model.TakeVerdictJob();
    ASSERT_NE(job, nullptr);
    // The job carries the logo with it, so the read-back judges the symbol as it is shown and not
    // the bare one.
    ASSERT_NE(job->logo, nullptr);
    // Kept in a variable so that its detail can be printed if the readability is not the expected
    // one.
    const Verdict verdict = RunVerdictJob(*job);
    EXPECT_EQ(verdict.readability, c.readability) << verdict.detail;
    EXPECT_TRUE(model.AcceptVerdict(job->ticket, verdict));
    EXPECT_EQ(model.status_line().text, c.text);
    // The tooltip mentions the covered share at both levels, including level H, where the line
    // itself stays silent.
    EXPECT_NE(model.status_line().tooltip.find("Logo 遮住"), std::string::npos);
  }
}

TEST(StatusLineTest, WrittenFileWarningWording) {
  // 1.04 is shown with one decimal, as 1.0:1 in the expected lines.
  VerdictReason low_contrast;
  low_contrast.kind = VerdictReason::Kind::kLowContrast;
  low_contrast.contrast = 1.04;
  // Two touched codewords are within the five that can be corrected, so this logo cannot explain a
  // failed read.
  VerdictReason mended_logo;
  mended_logo.kind = VerdictReason::Kind::kLogo;
  mended_logo.covered_share = 0.03;
  mended_logo.worst_block = 1;
  mended_logo.touched_codewords = 2;
  mended_logo.correctable_codewords = 5;
  VerdictReason replaced;
  replaced.kind = VerdictReason::Kind::kReplacedCharacters;
  replaced.replaced_characters = 2;
  replaced.code_page = 936;
  // Carries a contrast for each ground, since a translucent colour depends on what lies behind it.
  // 3.95 is rounded to 4.0 in the text.
  VerdictReason translucent;
  translucent.kind = VerdictReason::Kind::kTranslucentForeground;
  translucent.foreground_alpha = 128;
  translucent.contrast_over_white = 3.95;
  translucent.contrast_over_black = 21;
  struct Case {
    const char* name;
    Readability readability;
    std::vector<VerdictReason> reasons;
    std::string line;
  };
  // A readable verdict gives an empty line even when it has a reason. In the case with three
  // reasons only two are printed, joined by a semicolon, because the logo within correction is
  // left out. Unknown readability has its own opening words and takes reasons in the same way.
  for (const Case& c : {
           Case{"readable despite a reason", Readability::kReadable, {low_contrast}, ""},
           Case{"unreadable, no reason",
                Readability::kUnreadable,
                {},
                "⚠ 该文件可能无法扫描：读不出"},
           Case{"unreadable, a logo within correction explains nothing",
                Readability::kUnreadable,
                {mended_logo},
                "⚠ 该文件可能无法扫描：读不出"},
           Case{"unreadable, two reasons",
                Readability::kUnreadable,
                {low_contrast, mended_logo, replaced},
                "⚠ 该文件可能无法扫描：前景与背景对比度太低（1.0:1）；2 个字符不在代码页 936 "
                "中，已变成 ?"},
           Case{"unreadable, a translucent foreground",
                Readability::kUnreadable,
                {translucent},
                "⚠ 该文件可能无法扫描：前景色半透明，模块会变淡（白底上 4.0:1，黑底上 21.0:1）"},
           Case{"unknown", Readability::kUnknown, {}, "⚠ 无法确认能否扫描"},
           Case{"unknown with a reason",
                Readability::kUnknown,
                {low_contrast},
                "⚠ 无法确认能否扫描：前景与背景对比度太低（1.0:1）"},
       }) {
    SCOPED_TRACE(c.name);
    Verdict verdict;
    verdict.readability = c.readability;
    verdict.reasons = c.reasons;
    // The reader's own detail is set for each case but appears in none of the expected lines, so
    // it must not leak into the message.
    verdict.detail = "no QR Code found";
    EXPECT_EQ(WrittenFileWarning(verdict), c.line);
  }
}

TEST(StatusLineTest, TwoColourPictureTakesTheNearerGrey) {
  // Background light grey, foreground dark blue: a pixel goes to the colour whose luma is nearer.
  const Colour background{200, 200, 200};
  const Colour foreground{0, 0, 128};
  // Six pixels of three bytes each, row by row: light grey, dark blue and red, then green and two
  // greys.
  const std::vector<std::uint8_t> rgb = {200, 200, 200, 0,   0,   128, 255, 0,  0,
                                         0,   255, 0,   120, 120, 120, 40,  40, 40};
  // A 0 in the result stands for the background and a 1 for the foreground. Red has luma 76.2,
  // below the midpoint of 107.3, and becomes foreground; the grey of 120 lies above it and becomes
  // background.
  const Picture picture = TwoColourPicture(rgb, 3, 2, background, foreground);
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.background, background);
  EXPECT_EQ(picture.foreground, foreground);
  // Lumas: 200, 14.6, 76.2, 149.7, 120, 40 against 200 and 14.6 (midpoint 107.3).
  EXPECT_EQ(picture.pixels, (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 1}));
  // A 3 by 2 picture needs 18 bytes. With 17 the last pixel would be read past the end, so the
  // call must throw.
  EXPECT_THROW(TwoColourPicture(std::span(rgb).first(17), 3, 2, background, foreground),
               std::invalid_argument);
}

// The checks use the model's current symbol and logo as well as the file, so the model must not
// change between the export and the last check.
TEST(StatusLineTest, WrittenFileReadsBackAsTheFileHoldsIt) {
  // The symbol of LogoAgainstTheLevel at level L: the black logo hides more than it corrects.
  auto black = std::make_shared<LogoImage>();
  black->width = 4;
  black->height = 4;
  black->grey.assign(16, 0);
  black->opaque.assign(16, 1);
  MainWindowModel model = LoadedModel();
  model.SelectPosition(OptionList::kLevel, 0);
  model.SetText(kFortyCharacters);
  model.SetLogo(black);
  // The exported picture does not include the logo that was set, which is why the first check of
  // the picture file can pass.
  const std::optional<Picture> saved = model.PictureToExport();
  ASSERT_TRUE(saved);
  // The kind stays at its default here, while the vector file below sets its own.
  WrittenFile picture_file;
  picture_file.width = saved->width;
  picture_file.height = saved->height;
  for (int y = 0; y < saved->height; ++y) {
    for (int x = 0; x < saved->width; ++x) {
      const Colour colour = saved->ColourAt(x, y);
      // Appending row by row puts the pixel at x, y at byte 3 * (y * width + x). The painting loop
      // further down relies on that layout.
      picture_file.rgb.insert(picture_file.rgb.end(), {colour.red, colour.green, colour.blue});
    }
  }
  // This file has no pixels. The check has to work from the drawing in the model, and with_logo
  // tells it whether to lay the logo on top.
  WrittenFile vector_file;
  vector_file.kind = WrittenFile::Kind::kVector;
  // Both kinds of file must end with this same text: 12 codewords hidden where 7 can be corrected.
  const std::string beyond =
      "⚠ 该文件可能无法扫描：Logo 遮住 6% 的模块；第 1 块 12/7，超出纠错能力";

  // Without the logo both files scan; the vector drawing with the logo laid over it does not, and
  // its reason is the one the status line gives for the preview.
  EXPECT_EQ(model.CheckWrittenFile(picture_file), "");
  EXPECT_EQ(model.CheckWrittenFile(vector_file), "");
  vector_file.with_logo = true;
  EXPECT_EQ(model.CheckWrittenFile(vector_file), beyond);
  // A picture file with the logo's square painted black in its pixels says the same.
  const LogoPlace place = LogoPlaceOver(saved->width);
  for (int y = 0; y < saved->height; ++y) {
    for (int x = 0; x < saved->width; ++x) {
      // A pixel belongs to the logo when its centre, half a pixel in from its corner, lies inside
      // the square. The right and bottom edges are excluded.
      if (x + 0.5 >= place.left && x + 0.5 < place.left + place.side && y + 0.5 >= place.top &&
          y + 0.5 < place.top + place.side) {
        std::fill_n(picture_file.rgb.begin() + 3 * (y * saved->width + x), 3, 0);
      }
    }
  }
  // Set after the painting, because the flag and the pixels must agree for the warning to name the
  // logo as the cause.
  picture_file.with_logo = true;
  EXPECT_EQ(model.CheckWrittenFile(picture_file), beyond);
  // A file that did not load cannot be confirmed.
  EXPECT_EQ(model.CheckWrittenFile(WrittenFile{}), "⚠ 无法确认能否扫描");
}

// The line keeps the summary and the verdict's mark and lists every warning after them, the most
// serious first; its severity gives the colour.
TEST(StatusLineTest, EverythingShowsTheMostSeriousFirst) {
  // The summary of the default text, used by the truncation case, which leaves the symbol as it
  // was.
  const std::string summary = "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位";
  struct Case {
    const char* name;
    // The code page differs by case, so this test builds its own model and does not use
    // LoadedModel.
    int ansi_code_page;
    std::function<void(MainWindowModel&)> change;
    std::string text;
    Severity severity;
  };
  // The bit counts show the encoding in use. Seven Chinese characters take 21 bytes in UTF-8, so 4
  // + 8 + 168 = 180 bits, but 14 bytes in GBK, so 124 bits and a smaller version. The six
  // characters of the Big5 case give 108.
  const std::vector<Case> cases = {
      {"UTF-8 Chinese reads and shows", 936,
       [](MainWindowModel& m) { m.SetText("中文二维码测试"); },
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 180/208 位 · ✓ 已读回", Severity::kOk},
      {"GBK without ECI: the bytes read, the text shown does not", 936,
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kEncoding, 0);
         m.SetText("中文二维码测试");
       },
       "版本 2-H · 掩码 0 · 25×25 模块 · 数据 124/128 位 · ✓ 已读回 · ⚠ 读码器会把 GBK "
       "文字显示成乱码：请选 UTF-8",
       Severity::kWarning},
      {"Big5 without ECI", 950,
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kEncoding, 0);
         m.SetText("中文條碼測試");
       },
       "版本 2-H · 掩码 0 · 25×25 模块 · 数据 108/128 位 · ✓ 已读回 · ⚠ 读码器会把 Big5 "
       "文字显示成乱码：请选 UTF-8",
       Severity::kWarning},
      {"black on black, characters lost and a logo refused: three at once", 1252,
       [](MainWindowModel& m) {
         // Three separate causes at once. The contrast that stops the reading comes first, then
         // the refused logo, then the lost characters, although the changes are made in another
         // order.
         m.SelectPosition(OptionList::kEncoding, 0);
         m.SetText("二维码 https://example.com/");
         m.ChooseBackground("黑色");
         m.RefuseLogo({LogoRefusal::Reason::kNotPicture});
       },
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 204/208 位 · ✗ 未能读回 · ⚠ "
       "前景与背景对比度太低（1.0:1） · ⚠ Logo 文件读不出：不是能载入的图片 · ⚠ 3 "
       "个字符不在代码页 1252 中，已变成 ?",
       Severity::kError},
      {"a paste cut at the box's limit", 1252, [](MainWindowModel& m) { m.NoteTruncated(32767); },
       summary + " · ✓ 已读回 · ⚠ 已截断到 32767 个字符", Severity::kWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lists are set to their defaults before the case's change, as LoadedModel does.
    MainWindowModel model("/nonexistent", c.ansi_code_page);
    for (OptionList list :
         {OptionList::kVersion, OptionList::kLevel, OptionList::kMask, OptionList::kEncoding}) {
      model.SelectPosition(list, DefaultPosition(list));
    }
    c.change(model);
    const StatusLine line = Settled(model);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.severity, c.severity);
    // The tooltip gives every warning in full.
    for (const std::string& warning : line.warnings)
      EXPECT_NE(line.tooltip.find(warning), std::string::npos) << line.tooltip;
  }
}

TEST(StatusLineTest, WarningsThatDoNotFitAreCounted) {
  StatusLine line;
  line.head = "head";
  line.severity = Severity::kOk;
  // The last argument is the rank, with 0 the most serious. The warnings are added as c, a, b and
  // must come out as a, b, c. Adding one also rebuilds the text and raises the severity from ok to
  // warning.
  AddWarning(line, "⚠ c", 3);
  AddWarning(line, "⚠ a", 0);
  AddWarning(line, "⚠ b", 1);
  EXPECT_EQ(line.text, "head · ⚠ a · ⚠ b · ⚠ c");
  EXPECT_EQ(line.severity, Severity::kWarning);
  struct Case {
    std::size_t room;  // bytes
    std::string text;
  };
  // The sign takes 3 bytes and the separator 4, so each warning adds 9 to the 4 of the head, 31 in
  // total. In 25 bytes two warnings and " +1" fit exactly; in 18 one warning and " +2" take 16. In
  // 5 bytes even "head +3" is too long at 7, and it is returned all the same as the shortest form.
  for (const Case& c : {Case{100, "head · ⚠ a · ⚠ b · ⚠ c"}, Case{25, "head · ⚠ a · ⚠ b +1"},
                        Case{18, "head · ⚠ a +2"}, Case{5, "head +3"}}) {
    SCOPED_TRACE(c.room);
    // The caller decides what fits. Here that is a byte count, so the expected results do not
    // depend on a font.
    EXPECT_EQ(FittedText(line, [&](const std::string& text) { return text.size() <= c.room; }),
              c.text);
  }
}

// The save button's message keeps its first line and adds what Save As says of a file that may
// not scan, and that its picture carries no logo while one is shown.
TEST(StatusLineTest, SaveMessageTellsTheTruth) {
  // One black pixel is enough, because the message depends on a logo being shown and not on what
  // it hides.
  auto logo = std::make_shared<LogoImage>();
  logo->width = 1;
  logo->height = 1;
  logo->grey = {0};
  logo->opaque = {1};
  const std::string saved(kSavedMessage);
  struct Case {
    const char* name;
    std::function<void(MainWindowModel&)> change;
    std::string message;
  };
  // Expected messages begin with the plain saved message, and any warning or note follows on a
  // line of its own. The logo case captures the shared pointer by reference, which is valid
  // because the pointer outlives the loop.
  const std::vector<Case> cases = {
      {"readable", [](MainWindowModel&) {}, saved},
      {"version 40 at 256x256",
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kVersion, 40);
         m.ChooseSize("256x256");
       },
       saved +
           "\n⚠ 该文件可能无法扫描：256x256 时每个模块不足 2 像素，扫描器可能读不出：请选 512x512"},
      {"black on black", [](MainWindowModel& m) { m.ChooseBackground("黑色"); },
       saved + "\n⚠ 该文件可能无法扫描：前景与背景对比度太低（1.0:1）"},
      {"a logo shown", [&logo](MainWindowModel& m) { m.SetLogo(logo); },
       saved + "\n" + std::string(kSavedWithoutLogoNote)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pelorim-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // This model gets a real folder, because Save writes a file.
    MainWindowModel model(folder, AnsiCodePageForLocale("C"));
    for (OptionList list :
         {OptionList::kVersion, OptionList::kLevel, OptionList::kMask, OptionList::kEncoding}) {
      model.SelectPosition(list, DefaultPosition(list));
    }
    c.change(model);
    // Saved before and after the status line's own read-back came back.
    for (bool settled : {false, true}) {
      if (settled) Settled(model);
      // Gives the model a symbol to judge again. In the first pass its read-back is still open
      // when Save is called, in the second it has been settled, and the message must be the same.
      model.Regenerate();
      if (settled) Settled(model);
      const SaveResult result = model.Save();
      EXPECT_TRUE(result.saved);
      // EXPECT lets the test go on after a mismatch, so the folder is still removed below.
      EXPECT_EQ(result.message, c.message);
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(StatusLineTest, TextAndMarginWarningsNameCauseAndRemedy) {
  // Builds a reason for text that is shown wrongly. The wording depends on the code page and on
  // the ECI, so these two are the parameters.
  const auto text_shown = [](int code_page, int eci) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kTextShown;
    reason.code_page = code_page;
    reason.eci = eci;
    reason.readers = 1;
    return reason;
  };
  // A suggested size of 0 means there is none, and the warning then ends without advice.
  const auto margin = [](int suggested) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kSmallMargin;
    reason.picture_size = 256;
    reason.suggested_size = suggested;
    return reason;
  };
  struct Case {
    VerdictReason reason;
    std::string text;
  };
  // Without an ECI the message names the encoding and recommends UTF-8. With ECI 32 it says that
  // most readers do not know it. Code page 936 with ECI 29 gets the general wording that the shown
  // text differs. These inputs go straight to ReasonText, with no symbol behind them.
  const Case cases[] = {
      {text_shown(936, kNoEci), "⚠ 读码器会把 GBK 文字显示成乱码：请选 UTF-8"},
      {text_shown(950, kNoEci), "⚠ 读码器会把 Big5 文字显示成乱码：请选 UTF-8"},
      {text_shown(949, kNoEci), "⚠ 读码器会把 EUC-KR 文字显示成乱码：请选 UTF-8"},
      {text_shown(1251, kNoEci), "⚠ 读码器会把 Windows-1251 文字显示成乱码：请选 UTF-8"},
      {text_shown(54936, 32), "⚠ 多数读码器不认识 ECI 32（GB 18030）"},
      {text_shown(936, 29), "⚠ 读码器显示的文字与输入不同"},
      {margin(512), "⚠ 余量很小：打印或缩小后可能读不出：请选 512x512"},
      {margin(0), "⚠ 余量很小：打印或缩小后可能读不出"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReasonText(c.reason), c.text);
  }
}

}  // namespace
}  // namespace pelorim
