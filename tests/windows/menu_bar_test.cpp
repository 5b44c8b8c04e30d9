// SPDX-License-Identifier: MIT
// The menu bar above the form and what it leaves as it was: every control at its place, size and
// tab order in the form area, which keeps its size. The menus' actions with their keys, tips and
// access keys; the insert menu's place for content builders; the accessible names and roles of
// every control (through Qt's accessibility interface, as a screen reader sees them); the
// preview's focus ring, read back from its pixels; and the screenshot of the open menu.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusTipEvent>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/scripted_dialogs.h"
#include "support/window_test.h"
#include "version.h"
#include "windows/controls.h"
#include "windows/geometry.h"
#include "windows/help_window.h"
#include "windows/main_window.h"

namespace pelorim {
namespace {

class MenuBarTest : public test_support::WindowTest<test_support::ScriptedDialogs> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseScratchHome(true));
    Open(folder_.path());
  }
  QMenu* Menu(const char* name) { return Find<QMenu>(name); }
  // The entries of a menu, separators left out.
  static std::vector<QAction*> Entries(QMenu* menu) {
    std::vector<QAction*> entries;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) entries.push_back(action);
    }
    return entries;
  }
};

// Where the form places each control, in twips inside its container (the form area for the two
// frames and the status line, a frame for the controls in it, the preview's frame for its
// pictures, counted from the inside of its 2-pixel border).
struct Place {
  const char* name;
  int left, top, width, height;
  int inset = 0;  // pixels added to left and top
};
const Place kPlaces[] = {
    {"generationOptions", 260, 160, 6915, 3615},
    {"saveOptions", 260, 3900, 6915, 1185},
    {"statusLine", 260, 5160, 6915, 540},
    {"textLabel", 360, 375, 1215, 255},
    {"textInput", 1560, 300, 5065, 335},
    {"versionLabel", 360, 900, 1215, 255},
    {"versionList", 1560, 800, 1680, 300},
    {"maskLabel", 360, 1390, 1215, 255},
    {"maskList", 1560, 1250, 1680, 300},
    {"encodingLabel", 360, 1800, 1215, 255},
    {"encodingList", 1560, 1700, 1680, 300},
    {"levelLabel", 360, 2230, 1215, 255},
    {"levelList", 1560, 2150, 1680, 300},
    {"backgroundLabel", 360, 2680, 1215, 255},
    {"backgroundList", 1560, 2600, 1680, 300},
    {"foregroundLabel", 360, 3120, 1215, 255},
    {"foregroundPicker", 1560, 3090, 1680, 285},
    {"previewFrame", 3900, 770, 2700, 2700},
    {"preview", 200, 200, 2300, 2300, 2},
    {"logoPreview", 1130, 1130, 440, 440, 2},
    {"logoLabel", 360, 300, 1095, 255},
    {"logoPath", 1560, 260, 3855, 305},
    {"chooseLogo", 5520, 260, 1080, 305},
    {"sizeLabel", 360, 750, 1095, 255},
    {"sizeList", 1560, 700, 1455, 300},
    {"save", 3650, 660, 1500, 365},
    {"help", 5520, 700, 1080, 305},
};

TEST_F(MenuBarTest, FormKeepsItsSizeAndEveryControlItsPlaceBelowTheBar) {
  QMenuBar* bar = window_->menuBar();
  QWidget* form = window_->formArea();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_GT(bar->height(), 10);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, window_->width(), bar->height()));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->isNativeMenuBar());
  // The client area of the form: 494 x 349 and the status line's two rows (36 pixels), right below
  // the bar; the window is that and the bar.
  EXPECT_EQ(form->geometry(), QRect(0, bar->height(), 494, 385));
  EXPECT_EQ(window_->size(), QSize(494, 385 + bar->height()));
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    QWidget* control = Find<QWidget>(place.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), TwipsRect(place.left, place.top, place.width, place.height)
                                       .translated(place.inset, place.inset));
    EXPECT_TRUE(form->isAncestorOf(control));
    EXPECT_FALSE(bar->geometry().intersects(control->geometry().translated(
        control->parentWidget()->mapTo(window_.get(), QPoint(0, 0)))));
  }
  // The bar takes no place in the tab order (MainWindowTest.TabOrderAndTabSelectsAllText walks
  // it) and no focus.
  EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
}

TEST_F(MenuBarTest, MenusHoldEveryActionWithKeysAndTips) {
  struct Entry {
    const char* caption;
    QKeySequence keys;
  };
  struct MenuCase {
    const char* name;
    const char* title;
    std::vector<Entry> entries;
  };
  const std::vector<MenuCase> menus = {
      {"fileMenu",
       "文件(&F)",
       {{"立即保存二维码", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"另存为…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"复制图片", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"退出", QKeySequence(Qt::CTRL | Qt::Key_Q)}}},
      {"editMenu",
       "编辑(&E)",
       {{"撤销", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"重做", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"粘贴文本", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"选择 Logo…", QKeySequence()},
        {"清除 Logo", QKeySequence()},
        {"前景色设定…", QKeySequence()}}},
      {"insertMenu",
       "插入(&I)",
       {{"无线网络…", QKeySequence()},
        {"名片…", QKeySequence()},
        {"日程…", QKeySequence()},
        {"位置…", QKeySequence()},
        {"电话…", QKeySequence()},
        {"短信…", QKeySequence()},
        {"邮件…", QKeySequence()},
        {"银行转账（SEPA）…", QKeySequence()}}},
      {"helpMenu",
       "帮助(&H)",
       {{"使用说明", QKeySequence(Qt::Key_F1)}, {"关于 Pelorim", QKeySequence()}}},
  };
  const QList<QAction*> bar_entries = window_->menuBar()->actions();
  ASSERT_EQ(bar_entries.size(), static_cast<qsizetype>(menus.size()));
  std::set<QString> tips;
  for (std::size_t m = 0; m < menus.size(); ++m) {
    SCOPED_TRACE(menus[m].name);
    QMenu* menu = Menu(menus[m].name);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(bar_entries[static_cast<qsizetype>(m)]->menu(), menu);
    EXPECT_EQ(menu->title(), QString::fromUtf8(menus[m].title));
    EXPECT_TRUE(menu->toolTipsVisible());
    const std::vector<QAction*> entries = Entries(menu);
    ASSERT_EQ(entries.size(), menus[m].entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(menus[m].entries[i].caption);
      EXPECT_EQ(entries[i]->text(), QString::fromUtf8(menus[m].entries[i].caption));
      EXPECT_EQ(entries[i]->shortcut(), menus[m].entries[i].keys);
      if (menu == window_->insertMenu()) {
        EXPECT_TRUE(entries[i]->isEnabled());
      }
      // A tooltip and a status tip of its own, which is more than the caption.
      EXPECT_FALSE(entries[i]->statusTip().isEmpty());
      EXPECT_EQ(entries[i]->toolTip(), entries[i]->statusTip());
      EXPECT_NE(entries[i]->toolTip(), entries[i]->text());
      EXPECT_TRUE(tips.insert(entries[i]->statusTip()).second) << "a tip said twice";
    }
  }
  // The preview's context menu keeps its four actions.
  EXPECT_EQ(Find<QWidget>("previewFrame")->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_EQ(Find<QWidget>("previewFrame")->actions().size(), 4);
}

TEST_F(MenuBarTest, AltWithTheAccessKeyOpensEachMenu) {
  const std::vector<std::pair<Qt::Key, const char*>> keys = {{Qt::Key_F, "fileMenu"},
                                                             {Qt::Key_E, "editMenu"},
                                                             {Qt::Key_I, "insertMenu"},
                                                             {Qt::Key_H, "helpMenu"}};
  for (const auto& [key, name] : keys) {
    SCOPED_TRACE(name);
    QMenu* menu = Menu(name);
    QTest::keyClick(window_.get(), key, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    menu->hide();
    QApplication::setActiveWindow(window_.get());
  }
}

TEST_F(MenuBarTest, StatusTipShowsInTheStatusLineWhileTheMenuIsOpen) {
  auto* status = Find<QLabel>("statusLine");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().contains(u'…'); }, 5000));
  const QString line = status->text();
  QMenu* file = Menu("fileMenu");
  QTest::keyClick(window_.get(), Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
  QAction* save_as = window_->findChild<QAction*>(QStringLiteral("saveAsAction"));
  file->setActiveAction(save_as);
  QApplication::processEvents();
  EXPECT_EQ(status->text(), save_as->statusTip());
  file->hide();
  EXPECT_EQ(status->text(), line);
  // A menu outside the bar (as the preview's context menu) leaves the line alone.
  QMenu other(Find<QWidget>("previewFrame"));
  other.addAction(save_as);
  other.popup(window_->mapToGlobal(QPoint(300, 100)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.setActiveAction(save_as);
  QApplication::processEvents();
  QStatusTipEvent tip(save_as->statusTip());
  QApplication::sendEvent(Find<QWidget>("previewFrame"), &tip);
  EXPECT_EQ(status->text(), line);
  other.hide();
}

TEST_F(MenuBarTest, InsertMenuIsAPlaceForContentBuilders) {
  QMenu* insert = window_->insertMenu();
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->objectName(), QStringLiteral("insertMenu"));
  EXPECT_TRUE(insert->isEnabled());
  const auto placeholder_shown = [insert] {
    for (QAction* action : insert->actions()) {
      if (action->objectName() == QStringLiteral("insertPlaceholder")) return true;
    }
    return false;
  };
  // The content builders fill it; emptied, it shows the placeholder.
  EXPECT_FALSE(placeholder_shown());
  EXPECT_EQ(insert->actions().size(), 8);
  insert->clear();
  EXPECT_TRUE(placeholder_shown());
  // A builder's action replaces the placeholder; when the last one goes, it comes back.
  QAction* wifi = insert->addAction(QStringLiteral("Wi-Fi…"));
  EXPECT_FALSE(placeholder_shown());
  ASSERT_EQ(insert->actions().size(), 1);
  QAction* contact = insert->addAction(QStringLiteral("联系人…"));
  EXPECT_EQ(insert->actions().size(), 2);
  insert->removeAction(wifi);
  EXPECT_FALSE(placeholder_shown());
  insert->removeAction(contact);
  EXPECT_TRUE(placeholder_shown());
  EXPECT_EQ(insert->actions().size(), 1);
  delete wifi;
  delete contact;
  // Cleared by a builder: the placeholder stays usable.
  insert->addAction(QStringLiteral("日程…"));
  insert->clear();
  EXPECT_TRUE(placeholder_shown());
  insert->addAction(QStringLiteral("位置…"));
  EXPECT_FALSE(placeholder_shown());
  EXPECT_EQ(insert->actions().size(), 1);
}

TEST_F(MenuBarTest, EditActionsWorkOnTheTextBox) {
  QLineEdit* text = Find<QLineEdit>("textInput");
  QAction* undo = window_->findChild<QAction*>(QStringLiteral("undoAction"));
  QAction* redo = window_->findChild<QAction*>(QStringLiteral("redoAction"));
  QAction* paste = window_->findChild<QAction*>(QStringLiteral("pasteTextAction"));
  ASSERT_TRUE(undo && redo && paste);
  const QString original = text->text();
  EXPECT_FALSE(undo->isEnabled());

  // Typed, undone and redone from the menu: the symbol follows the text each time.
  text->setFocus();
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("abc"));
  EXPECT_TRUE(undo->isEnabled());
  Find<QComboBox>("sizeList")->setFocus();
  undo->trigger();
  EXPECT_NE(text->text(), QStringLiteral("abc"));
  while (text->isUndoAvailable())
    undo->trigger();
  EXPECT_EQ(text->text(), original);
  EXPECT_EQ(window_->model().text(), original.toStdString());
  emit Menu("editMenu")->aboutToShow();
  EXPECT_TRUE(redo->isEnabled());
  while (text->isRedoAvailable())
    redo->trigger();
  EXPECT_EQ(text->text(), QStringLiteral("abc"));
  EXPECT_EQ(window_->model().text(), "abc");

  // Ctrl+Z in the text box is the text box's own: one step, as in a text box without the menu.
  QLineEdit plain;
  for (QLineEdit* edit : {text, &plain}) {
    edit->setText(QStringLiteral("start"));
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral(" one"));
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClicks(edit, QStringLiteral("two"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  }
  EXPECT_EQ(text->text(), plain.text());
  EXPECT_NE(text->text(), QStringLiteral("start one two"));

  // Pasted from elsewhere: in place of the whole text. In the text box: at its cursor.
  QGuiApplication::clipboard()->setText(QStringLiteral("https://example.org/"));
  emit Menu("editMenu")->aboutToShow();
  EXPECT_TRUE(paste->isEnabled());
  Find<QComboBox>("sizeList")->setFocus();
  paste->trigger();
  EXPECT_EQ(text->text(), QStringLiteral("https://example.org/"));
  EXPECT_EQ(window_->model().text(), "https://example.org/");
  text->setFocus();
  text->deselect();
  text->setCursorPosition(8);
  paste->trigger();
  EXPECT_EQ(text->text(), QStringLiteral("https://https://example.org/example.org/"));
  QGuiApplication::clipboard()->clear();
  emit Menu("editMenu")->aboutToShow();
  EXPECT_FALSE(paste->isEnabled());
}

TEST_F(MenuBarTest, LogoActionsChooseAndClearTheLogo) {
  QImage logo(40, 40, QImage::Format_RGB32);
  logo.fill(Qt::red);
  const QString path = folder_.path() + QStringLiteral("/logo.png");
  ASSERT_TRUE(logo.save(path, "PNG"));
  QAction* choose = window_->findChild<QAction*>(QStringLiteral("chooseLogoAction"));
  QAction* clear = window_->findChild<QAction*>(QStringLiteral("clearLogoAction"));
  ASSERT_TRUE(choose && clear);
  emit Menu("editMenu")->aboutToShow();
  EXPECT_FALSE(clear->isEnabled());
  dialogs_->files = {path};
  choose->trigger();
  ASSERT_EQ(dialogs_->file_calls.size(), 1u);
  EXPECT_EQ(dialogs_->file_calls[0].title, QStringLiteral("选择logo图片"));
  WaitForLogo();
  auto* logo_preview = Find<QLabel>("logoPreview");
  EXPECT_FALSE(logo_preview->pixmap().isNull());
  emit Menu("editMenu")->aboutToShow();
  EXPECT_TRUE(clear->isEnabled());
  clear->trigger();
  EXPECT_TRUE(logo_preview->pixmap().isNull());
  EXPECT_TRUE(Find<QLineEdit>("logoPath")->text().isEmpty());
  emit Menu("editMenu")->aboutToShow();
  EXPECT_FALSE(clear->isEnabled());
}

TEST_F(MenuBarTest, HelpMenuOpensTheHelpWindowAndTellsAboutTheProgram) {
  window_->findChild<QAction*>(QStringLiteral("usageAction"))->trigger();
  ASSERT_NE(window_->helpWindow(), nullptr);
  EXPECT_TRUE(window_->helpWindow()->isVisible());
  window_->findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  const QString about = dialogs_->messages[0];
  for (const char* part : {"Pelorim " PELORIM_VERSION, "MIT", "zxing-cpp", "ZBar"}) {
    EXPECT_TRUE(about.contains(QString::fromUtf8(part))) << part;
  }
}

TEST_F(MenuBarTest, ExitClosesEveryWindow) {
  window_->findChild<QAction*>(QStringLiteral("usageAction"))->trigger();
  ASSERT_TRUE(window_->helpWindow()->isVisible());
  QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->helpWindow()->isVisible());
}

// Every control of the form as assistive technology finds it.
TEST_F(MenuBarTest, EveryControlHasItsOwnAccessibleNameAndRole) {
  struct Expected {
    const char* object;
    const char* name;
    QAccessible::Role role;
  };
  const Expected expected[] = {
      {"textInput", "文本", QAccessible::EditableText},
      {"versionList", "版本", QAccessible::ComboBox},
      {"levelList", "纠错等级", QAccessible::ComboBox},
      {"maskList", "掩码", QAccessible::ComboBox},
      {"encodingList", "编码", QAccessible::ComboBox},
      {"sizeList", "保存分辨率", QAccessible::ComboBox},
      {"backgroundList", "背景色", QAccessible::ComboBox},
      {"foregroundPicker", "前景色", QAccessible::Button},
      {"logoPath", "Logo 文件", QAccessible::EditableText},
      {"chooseLogo", "选择 Logo 图片", QAccessible::Button},
      {"save", "立即保存二维码", QAccessible::Button},
      {"help", "使用帮助", QAccessible::Button},
      {"previewFrame", "二维码预览", QAccessible::Graphic},
      {"preview", "二维码图片", QAccessible::Graphic},
      // No logo yet: a label without a picture (a graphic once a logo is shown).
      {"logoPreview", "Logo 图片", QAccessible::StaticText},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.object);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Find<QWidget>(e.object));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(e.name));
    EXPECT_EQ(control->role(), e.role);
  }
  // The lists are named after what they choose, not their value (two of them read "自动").
  QAccessibleInterface* versions =
      QAccessible::queryAccessibleInterface(Find<QWidget>("versionList"));
  EXPECT_EQ(versions->text(QAccessible::Value), QStringLiteral("自动"));
  EXPECT_EQ(versions->text(QAccessible::Description), QStringLiteral("版本"));

  // Walking the tree as a screen reader does: every control that takes the focus or a click has
  // a name, and no two controls of the window share one.
  std::map<QString, QString> names;  // name -> the object it belongs to
  std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window_.get())};
  while (!pending.empty()) {
    QAccessibleInterface* node = pending.back();
    pending.pop_back();
    QWidget* widget = qobject_cast<QWidget*>(node->object());
    // The parts of a combo box (its text field and list) speak for the box.
    if (node->role() == QAccessible::ComboBox || node->role() == QAccessible::MenuBar) {
      // The box itself is checked; its parts are not walked.
    } else {
      for (int i = 0; i < node->childCount(); ++i)
        pending.push_back(node->child(i));
    }
    if (widget == nullptr || widget == window_.get()) continue;
    const QString name = node->text(QAccessible::Name);
    if (widget->focusPolicy() != Qt::NoFocus || node->role() == QAccessible::Button) {
      EXPECT_FALSE(name.isEmpty()) << widget->objectName().toStdString();
    }
    if (name.isEmpty()) continue;
    const auto [where, fresh] = names.emplace(name, widget->objectName());
    EXPECT_TRUE(fresh) << name.toStdString() << ": " << where->second.toStdString() << " and "
                       << widget->objectName().toStdString();
  }
  EXPECT_GE(names.size(), std::size(expected));

  // The foreground picture is pressed as a button is: the colour dialog opens.
  QAccessibleInterface* picker =
      QAccessible::queryAccessibleInterface(Find<QWidget>("foregroundPicker"));
  ASSERT_NE(picker->actionInterface(), nullptr);
  picker->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dialogs_->colour_calls.size(), 1u);
}

TEST_F(MenuBarTest, PreviewDescriptionIsTheStatusLine) {
  auto* status = Find<QLabel>("statusLine");
  QAccessibleInterface* preview =
      QAccessible::queryAccessibleInterface(Find<QWidget>("previewFrame"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().contains(u'…'); }, 5000));
  EXPECT_EQ(preview->text(QAccessible::Description),
            QString::fromStdString(window_->model().status_line().text));
  EXPECT_TRUE(preview->text(QAccessible::Description).contains(QStringLiteral("29×29")));
  Find<QLineEdit>("textInput")->setText(QStringLiteral("1234567"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().contains(u'…'); }, 5000));
  EXPECT_EQ(preview->text(QAccessible::Description),
            QString::fromStdString(window_->model().status_line().text));
  EXPECT_TRUE(preview->text(QAccessible::Description).contains(QStringLiteral("21×21")));
}

// The preview's focus ring, read back from the frame's pixels: visible with the focus, gone
// without it, and the picture of the symbol the same pixels either way.
TEST_F(MenuBarTest, PreviewShowsItsFocusWithoutCoveringTheSymbol) {
  auto* frame = Find<PreviewFrame>("previewFrame");
  auto* preview = Find<QLabel>("preview");
  ASSERT_NE(frame, nullptr);
  Find<QComboBox>("sizeList")->setFocus();
  ASSERT_FALSE(frame->hasFocus());
  const QImage without = frame->grab().toImage();
  frame->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(frame->hasFocus());
  const QImage with = frame->grab().toImage();
  ASSERT_EQ(with.size(), without.size());

  const QColor navy(0x00, 0x00, 0x80);
  const QRect ring = frame->FocusRing();
  const QRect picture = preview->geometry();
  // The ring lies inside the border and clear of the picture.
  EXPECT_TRUE(
      ring.contains(picture.adjusted(-PreviewFrame::kFocusRingGap, -PreviewFrame::kFocusRingGap,
                                     PreviewFrame::kFocusRingGap, PreviewFrame::kFocusRingGap)));
  EXPECT_GE(ring.left(), frame->frameWidth());
  int ring_pixels = 0;
  int changed = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const bool on_ring =
          ring.contains(x, y) &&
          !ring.adjusted(PreviewFrame::kFocusRingWidth, PreviewFrame::kFocusRingWidth,
                         -PreviewFrame::kFocusRingWidth, -PreviewFrame::kFocusRingWidth)
               .contains(x, y);
      if (with.pixel(x, y) != without.pixel(x, y)) {
        ++changed;
        EXPECT_TRUE(on_ring) << x << ", " << y;
      }
      if (on_ring) {
        ++ring_pixels;
        EXPECT_EQ(without.pixelColor(x, y), navy) << x << ", " << y;
        // Far from the navy panel: yellow.
        EXPECT_GT(qGray(with.pixel(x, y)), 160) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(changed, ring_pixels);
  EXPECT_GT(ring_pixels, 4 * (picture.width() + 10));
  // The symbol's pixels are the preview's picture, untouched by the ring.
  const QImage shown = preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(with.copy(picture).convertToFormat(QImage::Format_RGB32), shown);
}

// The window with its file menu open, as the README shows it: one picture of the window and the
// menu laid where it opens. Written when PELORIM_MENU_BAR_SCREENSHOT names a file.
TEST_F(MenuBarTest, ScreenshotWithTheFileMenuOpen) {
  auto* status = Find<QLabel>("statusLine");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().contains(u'…'); }, 5000));
  QMenu* file = Menu("fileMenu");
  QTest::keyClick(window_.get(), Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  file->setActiveAction(window_->findChild<QAction*>(QStringLiteral("saveAsAction")));
  QApplication::processEvents();
  // The menu opens below its title in the bar.
  const QPoint at = file->pos() - window_->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(at.y(), window_->menuBar()->height());
  QImage shot = window_->grab().toImage();
  {
    QPainter painter(&shot);
    painter.drawImage(at, file->grab().toImage());
  }
  // Where the menu lies the picture is the menu's, not the dark blue form.
  const QColor form = window_->palette().color(QPalette::Window);
  EXPECT_NE(shot.pixelColor(at + QPoint(file->width() / 2, file->height() / 2)), form);
  if (const QByteArray path = qgetenv("PELORIM_MENU_BAR_SCREENSHOT"); !path.isEmpty()) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
  }
  file->hide();
}

// The manual page of pelorim names every menu, every entry and its keys, as the menu bar has
// them (the page writes characters beyond ASCII as \[uXXXX] and a hyphen as \-).
TEST_F(MenuBarTest, ManualPageNamesEveryMenuAction) {
  QFile page(QStringLiteral(PELORIM_SOURCE_DIR "/packaging/man/pelorim.1.in"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
  QString text = QString::fromUtf8(page.readAll());
  static const QRegularExpression escape(QStringLiteral("\\\\\\[u([0-9A-F]{4,5})\\]"));
  for (QRegularExpressionMatch match = escape.match(text); match.hasMatch();
       match = escape.match(text)) {
    const char32_t code = match.captured(1).toUInt(nullptr, 16);
    text.replace(match.capturedStart(), match.capturedLength(), QString::fromUcs4(&code, 1));
  }
  text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
  int named = 0;
  for (QAction* entry : window_->menuBar()->actions()) {
    QMenu* menu = entry->menu();
    ASSERT_NE(menu, nullptr);
    const QString title = menu->title().remove(QLatin1Char('&'));
    EXPECT_TRUE(text.contains(title)) << title.toStdString();
    for (QAction* action : Entries(menu)) {
      if (action->objectName() == QStringLiteral("insertPlaceholder")) continue;
      SCOPED_TRACE(action->text().toStdString());
      EXPECT_TRUE(text.contains(action->text())) << "not in the manual page";
      if (!action->shortcut().isEmpty()) {
        EXPECT_TRUE(text.contains(action->shortcut().toString(QKeySequence::PortableText)));
      }
      ++named;
    }
  }
  EXPECT_EQ(named, 20);
}

}  // namespace
}  // namespace pelorim
