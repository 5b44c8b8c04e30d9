#include "windows/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generation/text_encoding.h"
#include "windows/main_window_model.h"

namespace pelorim {
namespace {

// A model after the window's load: every list at its default. The "ANSI" code page is that of
// the C locale.
MainWindowModel LoadedModel() {
  MainWindowModel model("/nonexistent", AnsiCodePageForLocale("C"));
  for (OptionList list :
       {OptionList::kVersion, OptionList::kLevel, OptionList::kMask, OptionList::kEncoding}) {
    model.SelectPosition(list, DefaultPosition(list));
  }
  return model;
}

// Runs the read-back the widgets would run off the user-interface thread and hands it back.
StatusLine Settled(MainWindowModel& model) {
  if (std::shared_ptr<const VerdictJob> job = model.TakeVerdictJob()) {
    EXPECT_TRUE(model.AcceptVerdict(job->ticket, RunVerdictJob(*job)));
  }
  return model.status_line();
}

// 40 bytes in byte mode (4 + 8 + 320 = 332 bits): version 5 at level H, not version 1.
constexpr const char* kFortyCharacters = "https://example.com/abcdefghijklmnopqrst";

TEST(StatusLineTest, EachCaseSaysWhatItMadeOrWhyItMayNotScan) {
  struct Case {
    const char* name;
    std::function<void(MainWindowModel&)> change;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"default", [](MainWindowModel&) {},
       "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · ✓ 已读回"},
      {"version 40 at 256x256",
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kVersion, 40);
         m.ChooseSize("256x256");
       },
       "⚠ 256x256 时每个模块不足 2 像素，扫描器可能读不出：请选 512x512"},
      // Byte mode's count takes 16 bits from version 10: 4 + 16 + 160 bits.
      {"version 40 at 512x512",
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kVersion, 40);
         m.ChooseSize("512x512");
       },
       "版本 40-H · 掩码 0 · 177×177 模块 · 数据 180/10208 位 · ✓ 已读回"},
      {"black background, black foreground", [](MainWindowModel& m) { m.ChooseBackground("黑色"); },
       "⚠ 前景与背景对比度太低（1.0:1）"},
      {"white on black",
       [](MainWindowModel& m) {
         m.ChooseBackground("黑色");
         m.ApplyDialogColour(kWhite);
       },
       "⚠ 浅色码在深色背景上，许多扫描器读不出"},
      {"ANSI under the C locale",
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kEncoding, 0);
         m.SetText("二维码 https://example.com/");
       },
       "⚠ 3 个字符不在代码页 1252 中，已变成 ?"},
      {"does not fit version 1",
       [](MainWindowModel& m) {
         m.SelectPosition(OptionList::kVersion, 1);
         m.SetText(kFortyCharacters);
       },
       "✗ 文本太长：版本 1 在容错 H 下放不下（版本 5 可以）"},
      {"automatic version shown", [](MainWindowModel& m) { m.SetText(kFortyCharacters); },
       "版本 5-H · 掩码 0 · 37×37 模块 · 数据 332/368 位 · ✓ 已读回"},
      {"does not fit any version", [](MainWindowModel& m) { m.SetText(std::string(1300, 'a')); },
       "✗ 文本太长：在容错 H 下任何版本都放不下"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowModel model = LoadedModel();
    c.change(model);
    EXPECT_EQ(Settled(model).text, c.text);
  }
}

TEST(StatusLineTest, TheVerdictFollowsAndAnOlderOneIsDiscarded) {
  MainWindowModel model = LoadedModel();
  std::shared_ptr<const VerdictJob> first = model.TakeVerdictJob();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(model.TakeVerdictJob(), nullptr);  // handed out once
  EXPECT_EQ(model.status_line().text,
            "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · 正在读回…");

  // A newer text before the first verdict is back: the first one is for another symbol.
  model.SetText("1234567");
  std::shared_ptr<const VerdictJob> second = model.TakeVerdictJob();
  ASSERT_NE(second, nullptr);
  EXPECT_GT(second->ticket, first->ticket);
  EXPECT_FALSE(model.AcceptVerdict(first->ticket, RunVerdictJob(*first)));
  EXPECT_EQ(model.discarded_verdicts(), 1);
  EXPECT_EQ(model.status_line().text, "版本 1-H · 掩码 0 · 21×21 模块 · 数据 38/72 位 · 正在读回…");
  EXPECT_TRUE(model.AcceptVerdict(second->ticket, RunVerdictJob(*second)));
  const StatusLine line = model.status_line();
  EXPECT_EQ(line.text, "版本 1-H · 掩码 0 · 21×21 模块 · 数据 38/72 位 · ✓ 已读回");
  EXPECT_NE(line.tooltip.find("分段：数字 7"), std::string::npos) << line.tooltip;
}

// The window's logo (a fifth of the preview, centred), all black, over the same text: level L
// cannot correct what it hides, level H can; the reader confirms both.
TEST(StatusLineTest, LogoAgainstTheLevel) {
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
  for (const Case& c :
       {Case{0, "⚠ Logo 遮住 6% 的模块；第 1 块 12/7，超出纠错能力", Readability::kUnreadable},
        Case{3, "版本 5-H · 掩码 0 · 37×37 模块 · 数据 332/368 位 · ✓ 已读回",
             Readability::kReadable}}) {
    SCOPED_TRACE(c.level_position);
    MainWindowModel model = LoadedModel();
    model.SelectPosition(OptionList::kLevel, c.level_position);
    model.SetText(kFortyCharacters);
    model.SetLogo(black);
    std::shared_ptr<const VerdictJob> job = model.TakeVerdictJob();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->logo, nullptr);
    const Verdict verdict = RunVerdictJob(*job);
    EXPECT_EQ(verdict.readability, c.readability) << verdict.detail;
    EXPECT_TRUE(model.AcceptVerdict(job->ticket, verdict));
    EXPECT_EQ(model.status_line().text, c.text);
    EXPECT_NE(model.status_line().tooltip.find("Logo 遮住"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelorim
