// SPDX-License-Identifier: MIT
#include "windows/main_window_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render/image_files.h"
#include "support/decode.h"
#include "support/file_contents.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  // The folder name joins the process id and the running test's name, so test programs running at
  // the same time do not share a folder. gtest has a current test only while one is running, so
  // build this object inside a test body, not as a global.
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("pelorim-model-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears what an earlier process with the same id may have left behind. This overload throws
    // on failure, so a test does not start in a folder that still holds old files.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // A destructor must not throw, so both calls take an error code and its value is dropped.
    std::error_code ignored;
    // Deleting the entries of a folder needs write permission on that folder. A test may end with
    // it taken away, so the owner's rights are added back before the removal.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Going through char8_t makes the path read the bytes as UTF-8. A path built from plain char takes
// them in the platform's own narrow encoding, which matters for the Chinese file names compared
// below.
fs::path Utf8Path(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// A model after the window's load sequence: each list gets its default, then one more run.
MainWindowModel LoadedModel(const fs::path& folder, int ansi_code_page = 1252) {
  MainWindowModel model(folder, ansi_code_page);
  for (int list = 0; list < kOptionListCount; ++list) {
    model.SelectPosition(static_cast<OptionList>(list),
                         DefaultPosition(static_cast<OptionList>(list)));
  }
  // Selecting the last list in the loop has already built a symbol, so this is the second build.
  // Tests that count builds therefore compare with a count taken beforehand instead of a fixed
  // number.
  model.Regenerate();
  return model;
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Blanks around a number are ignored and the whole remainder has to be numeric. Hex digits fill 32
// bits that are then read as signed, so &HFFFFFFFF gives -1 while &HFFFFFF stays positive at
// 16777215. Nine hex digits do not fit and give no value.
TEST(NumberTextTest, ConvertsAsTheValueTextsAreRead) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"decimal", "3030", 3030},
      {"decimal with blanks", "  7710 ", 7710},
      {"negative decimal", "-20", -20},
      {"hex white", "&HFFFFFF", 0xFFFFFF},
      {"hex lower-case prefix", "&h80ff80", 0x80FF80},
      {"hex black", "&H000000", 0},
      {"hex all bits is minus one", "&HFFFFFFFF", -1},
      {"hex too long", "&H123456789", std::nullopt},
      {"prefix only", "&H", std::nullopt},
      {"not a number", "传值给变量PicSize", std::nullopt},
      {"empty", "", std::nullopt},
      {"trailing junk", "12ab", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseNumberText(c.text), c.value);
  }
}

// The packed colour has blue in its high byte and red in its low byte, the reverse of the usual
// RRGGBB. Leading zeros are kept, so 0x00000A becomes &H00000A.
TEST(ColourTextTest, SixUpperCaseDigitsBlueFirst) {
  struct Case {
    std::uint32_t colour;
    const char* text;
  };
  const Case cases[] = {
      {0x000000, "&H000000"}, {0xFF8040, "&HFF8040"}, {0x0000FF, "&H0000FF"},  // pure red
      {0xFF0000, "&HFF0000"},                                                  // pure blue
      {0x00000A, "&H00000A"}, {0xABCDEF, "&HABCDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ColourText(c.colour), c.text);
    // The text must read back to the number it came from. A colour has 24 bits, so the cast to a
    // signed 32-bit value cannot turn it negative.
    EXPECT_EQ(ParseNumberText(c.text), static_cast<std::int32_t>(c.colour));
  }
}

// Positions and values line up differently in the two numbered lists. Version position n is
// version n, but mask position n is mask n - 1, because masks start at 0 and position 0 is taken
// by the automatic entry. So masks[8] is "7" while versions[40] is "40".
TEST(OptionItemsTest, ListsAndDefaults) {
  const std::vector<std::string> versions = OptionItems(OptionList::kVersion);
  ASSERT_EQ(versions.size(), 41u);
  EXPECT_EQ(versions[0], "自动");
  EXPECT_EQ(versions[1], "1");
  EXPECT_EQ(versions[40], "40");
  const std::vector<std::string> masks = OptionItems(OptionList::kMask);
  ASSERT_EQ(masks.size(), 9u);
  EXPECT_EQ(masks[0], "自动");
  EXPECT_EQ(masks[8], "7");
  EXPECT_EQ(OptionItems(OptionList::kLevel),
            (std::vector<std::string>{"L - 7%", "M - 15%", "Q - 25%", "H - 30%"}));
  EXPECT_EQ(OptionItems(OptionList::kEncoding), (std::vector<std::string>{"ANSI", "UTF-8"}));
  EXPECT_EQ(OptionItems(OptionList::kLevel)[DefaultPosition(OptionList::kLevel)], "H - 30%");
  EXPECT_EQ(OptionItems(OptionList::kEncoding)[DefaultPosition(OptionList::kEncoding)], "UTF-8");
  EXPECT_EQ(DefaultPosition(OptionList::kVersion), 0);
  EXPECT_EQ(DefaultPosition(OptionList::kMask), 0);
}

TEST(MainWindowModelTest, GenerationWaitsUntilEveryListHasASelection) {
  TempFolder folder;
  MainWindowModel model(folder.path(), 1252);
  EXPECT_EQ(model.surface_size_twips_text(), "3030");
  EXPECT_EQ(model.background_text(), "&HFFFFFF");
  EXPECT_EQ(model.foreground_text(), "&H000000");
  // Stops one short of the end, leaving the encoding list without a selection. This relies on
  // kEncoding being the last enumerator; a list added after it would break the count of 1 expected
  // below.
  for (int list = 0; list < kOptionListCount - 1; ++list) {
    model.SelectPosition(static_cast<OptionList>(list),
                         DefaultPosition(static_cast<OptionList>(list)));
    EXPECT_EQ(model.generation_runs(), 0);
    EXPECT_FALSE(model.preview().has_value());
  }
  // Position 1 is UTF-8, the list's default. This last selection completes the set and sets off
  // the first build by itself, with no call to Regenerate.
  model.SelectPosition(OptionList::kEncoding, 1);
  EXPECT_EQ(model.generation_runs(), 1);
  ASSERT_TRUE(model.preview().has_value());
  const test_support::Decoded decoded = test_support::DecodeQr(*model.preview());
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(Text(decoded.bytes), kDefaultText);
  EXPECT_EQ(decoded.level, "H");
}

// The size text is in twips, 15 to a pixel, and covers the picture side plus 2 pixels: (128 + 2) *
// 15 = 1950 and (512 + 2) * 15 = 7710.
TEST(MainWindowModelTest, SizeChoicesSetThePictureSize) {
  struct Case {
    const char* item;
    const char* pic_size;
    int pixels;
  };
  const Case cases[] = {{"128x128", "1950", 128},
                        {"200x200", "3030", 200},
                        {"256x256", "3870", 256},
                        {"512x512", "7710", 512}};
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    model.ChooseSize(c.item);
    EXPECT_EQ(model.surface_size_twips_text(), c.pic_size);
    // Each choice has to leave a fresh picture. The assertion also guards the dereferences that
    // follow.
    ASSERT_TRUE(model.kept_picture().has_value());
    EXPECT_EQ(model.kept_picture()->width, c.pixels);
    EXPECT_EQ(model.kept_picture()->height, c.pixels);
    EXPECT_EQ(model.SavePath(), folder.path() / Utf8Path(std::string("二维码") + c.item + ".BMP"));
  }
  // A text that names no size keeps the last one, and the symbol is still rebuilt.
  const int runs = model.generation_runs();
  model.ChooseSize("300x300");
  EXPECT_EQ(model.surface_size_twips_text(), "7710");
  EXPECT_EQ(model.generation_runs(), runs + 1);
}

TEST(MainWindowModelTest, BackgroundNamesSetTheColourText) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  model.ChooseBackground("亮绿");
  // The text has blue first and Colour has red first, so the same three bytes appear in opposite
  // order here and in the pixel check.
  EXPECT_EQ(model.background_text(), "&H40FF00");
  ASSERT_TRUE(model.kept_picture().has_value());
  // The corner pixel lies in the light margin: red 00, green FF, blue 40.
  EXPECT_EQ(model.kept_picture()->ColourAt(0, 0), (Colour{0x00, 0xFF, 0x40}));
  // A name outside the list is ignored, so the text from the previous choice stays.
  model.ChooseBackground("不是颜色");
  EXPECT_EQ(model.background_text(), "&H40FF00");
}

TEST(MainWindowModelTest, ColourDialogCancelKeepsTheDialogsColour) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  model.ApplyDialogColour(Colour{0xFF, 0x00, 0x00});  // pure red
  EXPECT_EQ(model.foreground_text(), "&H0000FF");
  // An empty optional stands for a cancelled dialog. The colour last chosen is applied again, so
  // the foreground stays red and does not fall back to black.
  model.ApplyDialogColour(std::nullopt);
  EXPECT_EQ(model.foreground_text(), "&H0000FF");
  EXPECT_EQ(model.dialog_colour(), (Colour{0xFF, 0x00, 0x00}));
  ASSERT_TRUE(model.preview().has_value());
  // Module (0, 0) is the dark corner of the top-left finder pattern, at pixel (2, 2).
  EXPECT_EQ(model.preview()->ColourAt(2, 2), (Colour{0xFF, 0x00, 0x00}));
}

TEST(MainWindowModelTest, SaveWritesTheKeptPictureOnce) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  ASSERT_TRUE(model.kept_picture().has_value());
  // A copy, because a successful save empties kept_picture and the file is compared with the
  // picture afterwards.
  const Picture kept = *model.kept_picture();

  const SaveResult first = model.Save();
  EXPECT_TRUE(first.saved);
  EXPECT_EQ(first.message, kSavedMessage);
  EXPECT_EQ(first.path, folder.path() / Utf8Path("二维码200x200.BMP"));
  EXPECT_EQ(test_support::ReadFileBytes(first.path), EncodeBmp(kept));
  const test_support::Decoded decoded = test_support::DecodeQr(kept);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(Text(decoded.bytes), kDefaultText);

  // The save consumed the picture: the second one reports an error and writes nothing new.
  EXPECT_FALSE(model.kept_picture().has_value());
  // With the first file gone, the later existence check shows whether the second save wrote
  // anything.
  fs::remove(first.path);
  const SaveResult second = model.Save();
  EXPECT_FALSE(second.saved);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // message begins with the prefix. The size check after it requires a reason to follow the
  // prefix.
  EXPECT_EQ(second.message.rfind(kSaveErrorPrefix, 0), 0u) << second.message;
  EXPECT_GT(second.message.size(), kSaveErrorPrefix.size());
  EXPECT_FALSE(fs::exists(first.path));

  // Any change makes a new picture to save.
  model.SetText("second");
  EXPECT_TRUE(model.Save().saved);
}

TEST(MainWindowModelTest, TextThatDoesNotFitIsAnErrorAndWritesNothing) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  model.SelectPosition(OptionList::kVersion, 1);  // version 1-H holds 17 bytes
  // The text is 33 bytes long against a capacity of 17. The failed build must also drop the
  // picture of the previous text, or Save would write a symbol that no longer matches the input.
  model.SetText("https://example.com/a-longer-path");
  EXPECT_FALSE(model.preview().has_value());
  EXPECT_FALSE(model.kept_picture().has_value());
  ASSERT_TRUE(model.last_failure().has_value());

  // With no picture to write, the message has to carry the cause of the failed build, naming the
  // chosen version and level.
  const SaveResult result = model.Save();
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.message.rfind(kSaveErrorPrefix, 0), 0u);
  EXPECT_NE(result.message.find("容纳不下"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("版本 1"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("H"), std::string::npos) << result.message;
  EXPECT_FALSE(fs::exists(model.SavePath()));

  // Automatic version at H: too long for version 40 as well.
  model.SelectPosition(OptionList::kVersion, 0);
  model.SetText(std::string(1300, 'x'));  // 40-H holds 1273 bytes
  ASSERT_TRUE(model.last_failure().has_value());
  EXPECT_NE(model.Save().message.find("任何二维码版本都容纳不下"), std::string::npos);
  EXPECT_FALSE(fs::exists(model.SavePath()));
}

TEST(MainWindowModelTest, SaveOverAnExistingFileReplacesIt) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  const fs::path path = model.SavePath();
  { std::ofstream(path, std::ios::binary) << "old"; }
  ASSERT_TRUE(model.Save().saved);
  EXPECT_NE(test_support::ReadFileBytes(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
  // BMP files start with the two letters BM.
  EXPECT_EQ(test_support::ReadFileBytes(path)[0], 'B');
}

TEST(MainWindowModelTest, SaveWhereTheFileNameIsAFolderFails) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  // A folder that already has the picture's name blocks the write for root too, so this case needs
  // no permission changes.
  fs::create_directories(model.SavePath());
  const SaveResult result = model.Save();
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.message.rfind(kSaveErrorPrefix, 0), 0u);
  EXPECT_NE(result.message.find("无法写入文件"), std::string::npos) << result.message;
  EXPECT_TRUE(fs::is_directory(model.SavePath()));
  // A failed save keeps the picture for the next try.
  EXPECT_TRUE(model.kept_picture().has_value());
  // Removing a folder this way works only if it is empty, so this step also shows that the failed
  // save left nothing inside it.
  fs::remove(model.SavePath());
  EXPECT_TRUE(model.Save().saved);
}

TEST(MainWindowModelTest, SaveWhereTheProgramFolderIsAFileFails) {
  TempFolder folder;
  const fs::path not_a_folder = folder.path() / "plain-file";
  { std::ofstream(not_a_folder) << "x"; }
  // Loading works even though the given path is a plain file. The problem shows up only in Save,
  // where no file can be created beneath it.
  MainWindowModel model = LoadedModel(not_a_folder);
  const SaveResult result = model.Save();
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.message.rfind(kSaveErrorPrefix, 0), 0u);
  EXPECT_TRUE(fs::is_regular_file(not_a_folder));
}

TEST(MainWindowModelTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  const fs::path path = model.SavePath();
  { std::ofstream(path, std::ios::binary) << "old"; }
  // Without write permission no entry can be created or replaced in the folder, but existing files
  // can still be reached. The old file itself stays writable, so a save that simply opened and
  // overwrote it would succeed; the expected failure depends on Save needing write access to the
  // folder.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const SaveResult result = model.Save();
  // Given back straight after the save, so the remaining checks and the clean-up work on an
  // ordinary folder.
  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.message.rfind(kSaveErrorPrefix, 0), 0u);
  EXPECT_EQ(test_support::ReadFileBytes(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
}

TEST(MainWindowModelTest, PreviewAtRepeatsEachModuleOverWholePixels) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  const Picture& picture = *model.preview();
  // 153 pixels: the preview's size at a screen scale of 1; 2 and 3 times the picture: each
  // module becomes exactly 2 x 2 or 3 x 3 pixels of its own colour.
  for (int side : {153, 2 * picture.width, 3 * picture.width}) {
    SCOPED_TRACE(side);
    const std::optional<Picture> scaled = model.PreviewAt(side);
    ASSERT_TRUE(scaled.has_value());
    ASSERT_EQ(scaled->width, side);
    ASSERT_EQ(scaled->height, side);
    // The centre of pixel x lies at (x + 0.5) / side of the width; doubling both parts keeps the
    // sum in whole numbers. For the default symbol, 33 pixels wide with its margin, and side 153,
    // x = 4 gives 9 * 33 / 306 = 0 and x = 5 gives 11 * 33 / 306 = 1. The first column is thus 5
    // pixels wide and the next one 4, since 153 is no multiple of 33.
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // The module under the pixel's centre.
        ASSERT_EQ(scaled->IsDark(x, y), picture.IsDark((2 * x + 1) * picture.width / (2 * side),
                                                       (2 * y + 1) * picture.height / (2 * side)))
            << x << ", " << y;
      }
    }
  }
  model.SetText(std::string(3000, 'a'));  // fits no version at level H
  EXPECT_FALSE(model.PreviewAt(153).has_value());
}

TEST(ProgramFolderTest, SystemTreesAreNeverWritten) {
  TempFolder folder;
  // The system folders must be refused even when the tests run as root, for whom a plain
  // permission check would pass. Paths with ".." are judged by where they lead, so
  // /tmp/../usr/share counts as /usr.
  const struct {
    fs::path folder;
    bool writable;
  } cases[] = {
      {"/usr/bin", false},
      {"/usr/local/bin", false},
      {"/usr", false},
      {"/usr/lib/pelorim/../../bin", false},  // still /usr
      {"/bin", false},
      {"/opt/pelorim", false},
      {"/etc", false},
      {"/lib64", false},
      {"/tmp/../usr/share", false},
      {"/tmp", true},  // written by anyone, and no system tree
      {folder.path(), true},
      {folder.path() / "missing", false},
      {"/usrlocal-no-such-folder", false},  // not /usr, but missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    EXPECT_EQ(ProgramFolderIsWritable(c.folder), c.writable);
  }
}

TEST(MainWindowModelTest, SaveFallsBackWhenTheProgramFolderIsASystemFolder) {
  TempFolder folder;
  const fs::path pictures = folder.path() / "home" / "Pictures";  // created by the save
  // A folder under /usr is refused as a place to save, which makes the model turn to the fallback
  // passed to Save.
  MainWindowModel model("/usr/lib/pelorim-not-installed-here", 1252);
  for (int list = 0; list < kOptionListCount; ++list) {
    model.SelectPosition(static_cast<OptionList>(list),
                         DefaultPosition(static_cast<OptionList>(list)));
  }
  // SavePath and Save must agree on the place for the same fallback, even before that folder
  // exists.
  EXPECT_EQ(model.SavePath(pictures), pictures / Utf8Path("二维码200x200.BMP"));
  const SaveResult result = model.Save(pictures);
  EXPECT_TRUE(result.saved) << result.message;
  EXPECT_EQ(result.path, pictures / Utf8Path("二维码200x200.BMP"));
  EXPECT_EQ(result.message, std::string(kSavedToFolderMessage) + pictures.string());
  // The headers take 54 bytes. A row of 200 pixels takes 600 bytes, already a multiple of 4, so no
  // padding is added and the file has 120054 bytes.
  EXPECT_EQ(test_support::ReadFileBytes(result.path).size(), 54u + 200u * 200u * 3u);
  // Without a fallback the Part's message says why it failed.
  model.SetText("again");
  const SaveResult without = model.Save();
  EXPECT_FALSE(without.saved);
  EXPECT_EQ(without.message.rfind(kSaveErrorPrefix, 0), 0u);
}

TEST(MainWindowModelTest, SaveIntoAWritableProgramFolderIgnoresTheFallback) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  // The fallback counts only when the program folder cannot be used. Here it is neither written
  // nor created, and the message is the plain one without a folder name.
  const SaveResult result = model.Save(folder.path() / "elsewhere");
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(result.message, std::string(kSavedMessage));
  EXPECT_EQ(result.path.parent_path(), folder.path());
  EXPECT_FALSE(fs::exists(folder.path() / "elsewhere"));
}

TEST(MainWindowModelTest, AnsiUsesTheGivenCodePage) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path(), 936);
  model.SetText("中");
  const test_support::Decoded utf8 = test_support::DecodeQr(*model.preview());
  ASSERT_TRUE(utf8.ok) << utf8.error;
  EXPECT_EQ(utf8.bytes, (std::vector<std::uint8_t>{0xE4, 0xB8, 0xAD}));
  // Position 0 is ANSI. Changing the list rebuilds the symbol, so the same character now appears
  // as the two bytes of code page 936 instead of the three of UTF-8.
  model.SelectPosition(OptionList::kEncoding, 0);
  const test_support::Decoded ansi = test_support::DecodeQr(*model.preview());
  ASSERT_TRUE(ansi.ok) << ansi.error;
  EXPECT_EQ(ansi.bytes, (std::vector<std::uint8_t>{0xD6, 0xD0}));
}

// A refused logo is said in the status line, first in its tooltip too, until the next logo is
// set or removed, the next generation or a new load; the symbol's own line comes back then.
TEST(MainWindowModelTest, RefusedLogoIsSaidUntilTheNextChange) {
  TempFolder folder;
  MainWindowModel model = LoadedModel(folder.path());
  const StatusLine plain = model.status_line();
  ASSERT_FALSE(plain.text.empty());
  struct Case {
    LogoRefusal refusal;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{LogoRefusal::Reason::kTooSlow}, "⚠ Logo 图片解码超过 2 秒，未载入"},
      {{LogoRefusal::Reason::kTooManyPixels, 60000, 50000},
       "⚠ Logo 图片太大（60000×50000 像素，最多 4096×4096），未载入"},
      {{LogoRefusal::Reason::kFileTooLarge}, "⚠ Logo 文件超过 64 MB，未载入"},
      {{LogoRefusal::Reason::kDecoderFailed}, "⚠ Logo 图片解码失败，未载入"},
      {{LogoRefusal::Reason::kNoDecoder}, "⚠ 无法启动 Logo 解码程序，未载入"},
      {{LogoRefusal::Reason::kMissing}, "⚠ Logo 文件读不出：文件不存在"},
      {{LogoRefusal::Reason::kNotPicture}, "⚠ Logo 文件读不出：不是能载入的图片"},
  };
  // The smallest possible logo: one pixel, with one entry in each of the two vectors to match its
  // width and height.
  auto logo = std::make_shared<LogoImage>();
  logo->width = 1;
  logo->height = 1;
  logo->grey = {0};
  logo->opaque = {1};
  const std::vector<std::function<void(MainWindowModel&)>> changes = {
      [](MainWindowModel& m) { m.ClearLogoRefusal(); },
      [&logo](MainWindowModel& m) { m.SetLogo(logo); },
      [](MainWindowModel& m) { m.SetLogo(nullptr); },
      [](MainWindowModel& m) { m.SetText("another text"); },
  };
  for (const Case& c : cases) {
    // The refusal is set again for each change, because the change before it has just cleared it.
    // Seven refusals with four changes give 28 rounds on the same model.
    for (std::size_t change = 0; change < changes.size(); ++change) {
      SCOPED_TRACE(c.text + ", change " + std::to_string(change));
      model.RefuseLogo(c.refusal);
      const StatusLine line = model.status_line();
      // The symbol's own line stays and the refusal follows it, on the line and in the tooltip.
      const StatusLine own = [&] {
        // Clearing the refusal on a copy gives the symbol's own line and leaves the model still
        // refusing for the change under test. It is worked out anew in each round because earlier
        // rounds have changed the text and the logo, so the line from the start may no longer
        // apply.
        MainWindowModel copy = model;
        copy.ClearLogoRefusal();
        return copy.status_line();
      }();
      EXPECT_EQ(line.text, own.text + " · " + c.text);
      EXPECT_EQ(line.tooltip, own.tooltip + "\n" + c.text);
      EXPECT_EQ(line.severity, Severity::kWarning);
      changes[change](model);
      // Checks only that the refusal is gone; the rest of the line may differ after a new text or
      // logo.
      EXPECT_EQ(model.status_line().text.find(c.text), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pelorim
