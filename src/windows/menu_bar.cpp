// SPDX-License-Identifier: MIT
// The main window's menu bar: every action of the window in one place, with its keys, tooltip
// and status tip. The bar lies above the form; the form keeps its size and every control its
// place in it, and the window grows by the bar's height.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <algorithm>

#include "version.h"
#include "windows/controls.h"
#include "windows/help_window.h"
#include "windows/main_window.h"
#include "windows/payload_dialogs.h"
#include "windows/status_line_view.h"

namespace pelorim {

namespace {

// Keeps one disabled entry in an otherwise empty menu, so that the menu shows it has nothing yet;
// the entry goes when an action is added and comes back when the last one is removed. The entry
// belongs to the keeper, so that clearing the menu leaves it alive.
class PlaceholderKeeper : public QObject {
 public:
  PlaceholderKeeper(QMenu* menu, const QString& caption)
      : QObject(menu), menu_(menu), placeholder_(new QAction(caption, this)) {
    placeholder_->setObjectName(QStringLiteral("insertPlaceholder"));
    placeholder_->setEnabled(false);
    menu->addAction(placeholder_);
    menu->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != menu_ || updating_) return false;
    if (event->type() != QEvent::ActionAdded && event->type() != QEvent::ActionRemoved) {
      return false;
    }
    updating_ = true;
    const bool others = menu_->actions().size() > (menu_->actions().contains(placeholder_) ? 1 : 0);
    if (others && menu_->actions().contains(placeholder_)) menu_->removeAction(placeholder_);
    if (!others && !menu_->actions().contains(placeholder_)) menu_->addAction(placeholder_);
    updating_ = false;
    return false;
  }

 private:
  QMenu* menu_;
  QAction* placeholder_;
  bool updating_ = false;
};

// An action's tooltip and status tip: one sentence of what it does.
void Explain(QAction* action, const char* what) {
  action->setToolTip(QString::fromUtf8(what));
  action->setStatusTip(QString::fromUtf8(what));
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* title) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(title));
  menu->setObjectName(QString::fromUtf8(name));
  menu->setToolTipsVisible(true);
  return menu;
}

}  // namespace

QString MainWindow::AboutText() {
  return QStringLiteral("Pelorim " PELORIM_VERSION
                        "\n\n"
                        "由一行文本生成二维码（QR Code），编码器依 ISO/IEC 18004 编写。\n"
                        "许可证：MIT 许可证\n"
                        "读回检查使用两个独立的读码器：zxing-cpp 和 ZBar");
}

void MainWindow::BuildMenuBar() {
  // The form as laid out on the window moves, every control at its place, into the form area
  // below the bar. The window's own focus chain, and so the tab order, stays as it was.
  const QSize form = size();
  form_area_ = new QWidget(this);
  form_area_->setObjectName(QStringLiteral("formArea"));
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child != form_area_) child->setParent(form_area_);
  }
  size_list_->setFocus(Qt::OtherFocusReason);

  menu_bar_ = new QMenuBar(this);
  menu_bar_->setObjectName(QStringLiteral("menuBar"));
  // Always in the window (never a desktop's global menu), so that the form below has its place.
  menu_bar_->setNativeMenuBar(false);
  // The system's colours, not the form's dark blue under black text.
  QPalette bar_palette = QApplication::palette(menu_bar_);
  bar_palette.setResolveMask(~QPalette::ResolveMask(0));
  menu_bar_->setPalette(bar_palette);

  const auto add = [](QMenu* menu, const char* name, const char* caption, QKeySequence keys,
                      const char* what) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcut(keys);
    Explain(action, what);
    return action;
  };

  QMenu* file = AddMenu(menu_bar_, "fileMenu", kFileMenuTitle);
  file->addAction(save_action_);
  Explain(save_action_, "按所选分辨率把二维码保存为 BMP 文件（不含 Logo）");
  file->addAction(save_as_action_);
  Explain(save_as_action_, "把二维码另存为 PNG、SVG、PDF 或 BMP 文件，可包含 Logo");
  file->addAction(copy_action_);
  Explain(copy_action_, "把二维码图片（含 Logo）复制到剪贴板");
  file->addSeparator();
  exit_action_ = add(file, "exitAction", kExitCaption, QKeySequence(Qt::CTRL | Qt::Key_Q),
                     "关闭所有窗口，退出 Pelorim");
  exit_action_->setShortcutContext(Qt::WindowShortcut);
  addAction(exit_action_);

  // Undo, redo and paste work on the text box; their keys are the text box's own.
  QMenu* edit = AddMenu(menu_bar_, "editMenu", kEditMenuTitle);
  // The keys shown are the same on every desktop; the text box also takes its platform's others
  // (Ctrl+Y, Shift+Insert).
  undo_action_ = add(edit, "undoAction", kUndoCaption, QKeySequence(Qt::CTRL | Qt::Key_Z),
                     "撤销文本框中的上一次修改");
  redo_action_ = add(edit, "redoAction", kRedoCaption,
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "重做文本框中撤销的修改");
  edit->addSeparator();
  paste_action_ = add(edit, "pasteTextAction", kPasteTextCaption,
                      QKeySequence(Qt::CTRL | Qt::Key_V), "把剪贴板中的文本粘贴到文本框");
  for (QAction* action : {undo_action_, redo_action_, paste_action_}) {
    action->setShortcutContext(Qt::WidgetShortcut);
    text_input_->addAction(action);
  }
  edit->addSeparator();
  choose_logo_action_ = add(edit, "chooseLogoAction", kChooseLogoCaption, QKeySequence(),
                            "选择一张图片作为 Logo，放在二维码中央");
  clear_logo_action_ =
      add(edit, "clearLogoAction", kClearLogoCaption, QKeySequence(), "移除二维码上的 Logo");
  edit->addSeparator();
  edit->addAction(foreground_action_);
  Explain(foreground_action_, "打开颜色对话框，选择二维码的前景色");

  // Builders of content add their actions here (insertMenu()).
  insert_menu_ = AddMenu(menu_bar_, "insertMenu", kInsertMenuTitle);
  new PlaceholderKeeper(insert_menu_, QString::fromUtf8(kInsertPlaceholder));
  AddPayloadActions(*insert_menu_, *this);

  QMenu* help = AddMenu(menu_bar_, "helpMenu", kHelpMenuTitle);
  usage_action_ =
      add(help, "usageAction", kUsageCaption, QKeySequence::HelpContents, "打开使用说明窗口");
  usage_action_->setShortcutContext(Qt::WindowShortcut);
  addAction(usage_action_);
  help->addSeparator();
  about_action_ = add(help, "aboutAction", kAboutCaption, QKeySequence(),
                      "显示版本、许可证和读回检查所用的读码器");

  const int bar_height = menu_bar_->sizeHint().height();
  menu_bar_->setGeometry(0, 0, form.width(), bar_height);
  form_area_->setGeometry(0, bar_height, form.width(), form.height());
  setFixedSize(form.width(), form.height() + bar_height);

  connect(exit_action_, &QAction::triggered, this, [this] {
    if (help_) help_->close();
    close();
  });
  connect(undo_action_, &QAction::triggered, text_input_, &QLineEdit::undo);
  connect(redo_action_, &QAction::triggered, text_input_, &QLineEdit::redo);
  connect(paste_action_, &QAction::triggered, this, &MainWindow::OnPasteText);
  connect(choose_logo_action_, &QAction::triggered, this, &MainWindow::OnChooseLogo);
  connect(clear_logo_action_, &QAction::triggered, this, &MainWindow::OnClearLogo);
  connect(usage_action_, &QAction::triggered, this, &MainWindow::OnHelp);
  connect(about_action_, &QAction::triggered, this, &MainWindow::OnAbout);
  connect(edit, &QMenu::aboutToShow, this, &MainWindow::UpdateEditActions);
  connect(text_input_, &QLineEdit::textChanged, this, &MainWindow::UpdateEditActions);
  // A status tip shown while the pointer is on an entry gives the line back when the menu goes.
  for (QMenu* menu : {file, edit, insert_menu_, help}) {
    connect(menu, &QMenu::aboutToHide, this, &MainWindow::ShowStatus);
  }
  UpdateEditActions();
}

void MainWindow::UpdateEditActions() {
  undo_action_->setEnabled(text_input_->isUndoAvailable());
  redo_action_->setEnabled(text_input_->isRedoAvailable());
  paste_action_->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
  clear_logo_action_->setEnabled(logo_image_.has_value() || LogoLoading());
}

void MainWindow::OnPasteText() {
  // With the focus in the text box, at its cursor as Ctrl+V; from elsewhere, in place of the
  // whole text, as entering the box selects it all.
  if (!text_input_->hasFocus()) {
    text_input_->setFocus(Qt::OtherFocusReason);
    text_input_->selectAll();
  }
  text_input_->paste();
}

void MainWindow::OnClearLogo() {
  // An empty path removes the logo (and stops a decoding under way).
  logo_path_->clear();
}

void MainWindow::OnAbout() {
  dialogs_->Message(this, AboutText());
}

bool MainWindow::event(QEvent* event) {
  // The status tips of the menu bar's entries, shown in the status line while the pointer is on
  // one; the line comes back when the menu closes (aboutToHide). Other menus (the preview's
  // context menu) say nothing here, since no signal gives the line back after them.
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (tip.isEmpty()) {
      ShowStatus();
    } else if (const QList<QAction*> menus = menu_bar_->actions();
               std::any_of(menus.cbegin(), menus.cend(), [](const QAction* entry) {
                 return entry->menu() != nullptr && entry->menu()->isVisible();
               })) {
      status_line_->setText(tip);
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace pelorim
