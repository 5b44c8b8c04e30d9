// SPDX-License-Identifier: MIT
// The main window: the text to encode, the option lists, colours and size, the preview with its
// logo, and the save and help buttons. Everything it decides is in MainWindowModel; this class
// lays out the controls, forwards their events and shows the model's pictures.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "payloads/field_error.h"
#include "windows/dialogs.h"
#include "windows/logo_loader.h"
#include "windows/main_window_model.h"
#include "windows/picture_export.h"

class QAction;
class QComboBox;
class QTemporaryDir;
class QLabel;
class QMenu;
class QMenuBar;
class QLineEdit;
class QPushButton;
class QFrame;
class QMimeData;
class QGroupBox;

namespace pelorim {

class ClickablePicture;
class FileDropEdit;
class HelpWindow;
class StatusLineView;
class VerdictRunner;

// Caption and filter of the logo file dialog, in Qt's filter form.
inline constexpr char kLogoDialogTitle[] = "选择logo图片";
inline constexpr char kLogoDialogFilter[] = "图片文件(*.jpg *.jpeg *.bmp)";
inline constexpr char kColourDialogTitle[] = "颜色选择";
// The actions beyond the buttons, in the preview's context menu.
inline constexpr char kSaveAsCaption[] = "另存为…";
inline constexpr char kCopyCaption[] = "复制图片";
inline constexpr char kSaveCaption[] = "立即保存二维码";
inline constexpr char kForegroundCaption[] = "前景色设定…";
inline constexpr char kSaveAsTitle[] = "另存为";
// The logo box's hint and tooltip.
inline constexpr char kLogoHint[] = "支持拖放JPG和BMP图片文件";

// The menu bar above the form: its menus (with their access keys) and the actions it adds to
// those above.
inline constexpr char kFileMenuTitle[] = "文件(&F)";
inline constexpr char kEditMenuTitle[] = "编辑(&E)";
inline constexpr char kInsertMenuTitle[] = "插入(&I)";
inline constexpr char kHelpMenuTitle[] = "帮助(&H)";
inline constexpr char kExitCaption[] = "退出";
inline constexpr char kUndoCaption[] = "撤销";
inline constexpr char kRedoCaption[] = "重做";
inline constexpr char kPasteTextCaption[] = "粘贴文本";
inline constexpr char kChooseLogoCaption[] = "选择 Logo…";
inline constexpr char kClearLogoCaption[] = "清除 Logo";
inline constexpr char kUsageCaption[] = "使用说明";
inline constexpr char kAboutCaption[] = "关于 Pelorim";
// What the insert menu shows while nothing has been added to it.
inline constexpr char kInsertPlaceholder[] = "（暂无内容）";

// The logo dialog's second filter: every picture format Qt's image reader takes (PNG, GIF, ...).
QString EveryLoadablePictureFilter();

// Loads a picture file for the logo on the calling thread, as the decoder program does (with the
// limits of logo_decoding.h, but no time limit); std::nullopt when the file is missing, no
// loadable picture or refused. The window loads its logos with a LogoLoader.
std::optional<QImage> LoadLogoImage(const QString& path);

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // program_folder: where saved pictures go and where the logo dialog starts (the directory of the
  // executable in the program). ansi_code_page: the code page of the "ANSI" choice.
  MainWindow(QString program_folder, int ansi_code_page, std::unique_ptr<Dialogs> dialogs,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  const MainWindowModel& model() const { return model_; }

  // Whether Save As, copy and drag are offered: only when there is a symbol. When not, the reason
  // is DescribeDoesNotFit(*model().last_failure()).
  bool ExportAvailable() const { return model_.HasSymbol(); }
  // A check of each file Save As writes, given its path and whether the logo went into it: a
  // non-empty answer is added to the message after a successful write. The window's own check
  // reads the file back and says when it may not scan (CheckWrittenFile).
  using WrittenFileCheck = std::function<QString(const QString& path, bool with_logo)>;
  void SetWrittenFileCheck(WrittenFileCheck check) { written_file_check_ = std::move(check); }
  // What is exported for the current inputs (the saved picture, the symbol for vectors, and the
  // logo when with_logo and one is shown); std::nullopt without a symbol.
  std::optional<ExportSource> CurrentExport(bool with_logo) const;
  // The picture and SVG put on the clipboard, and the data a drag carries with its PNG file.
  void CopyToClipboard();
  QMimeData* DragData();

  // Whether a logo file is being decoded; the logo shown stays until it is done.
  bool LogoLoading() const { return logo_loader_->Busy(); }

  // Replaces the text box's content with payload as one edit (one undo brings the old text back),
  // first switching the lists the payload needs (UTF-8; level M for a transfer) and saying so on
  // the status line (payload_dialogs.cpp).
  void InsertPayload(payloads::PayloadKind kind, const QString& payload);

  // The help window, once it has been opened.
  HelpWindow* helpWindow() const { return help_.get(); }

  // The menu bar above the form, and the area below it that holds the form: every control lies
  // in the form area at the place the layout gives it, and the window is the form area plus the
  // bar's height.
  QMenuBar* menuBar() const { return menu_bar_; }
  QWidget* formArea() const { return form_area_; }
  // The menu 插入(I), for builders of content to add their actions to. While it holds no action
  // of its own it shows one disabled placeholder entry, which goes when the first action comes.
  QMenu* insertMenu() const { return insert_menu_; }
  // The text of the "关于 Pelorim" message: version, licence, the readers the read-back uses.
  static QString AboutText();

 signals:
  // After every generation run and at load: whether there is a symbol to export.
  void exportAvailabilityChanged(bool available);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  void Load();
  void ShowModel();
  void ShowPreview();
  void OnListActivated(OptionList list, int position);
  void OnForegroundClicked();
  void OnLogoPathChanged();
  void OnLogoLoaded(LogoLoader::Result result);
  void OnChooseLogo();
  void OnSave();
  void OnSaveAs();
  void OnHelp();
  void BuildActions();
  // The menu bar and its actions (menu_bar.cpp).
  void BuildMenuBar();
  void UpdateEditActions();
  void OnPasteText();
  void OnClearLogo();
  void OnAbout();
  // The controls' accessible names and the preview's description (menu_bar.cpp).
  void NameControls();
  void DescribePreview();
  // The status line and its read-back (status_line_view.cpp).
  void BuildStatusLine();
  void ShowStatus();
  // A logo path that names no file, once typing has paused: the status line says so.
  void OnLogoPathPaused();
  // The read-back of a file Save As wrote: a picture file's pixels as loaded, a vector file by
  // its modules; the model's warning, empty when it reads back.
  QString CheckWrittenFile(const QString& path, bool with_logo) const;

  QString program_folder_;
  std::unique_ptr<Dialogs> dialogs_;
  MainWindowModel model_;
  QIcon icon_;
  std::unique_ptr<HelpWindow> help_;
  std::optional<QImage> logo_image_;  // the logo shown, as loaded
  std::unique_ptr<LogoLoader> logo_loader_;
  std::unique_ptr<QTemporaryDir> drag_folder_;  // the PNG files drags hand out
  QPoint drag_start_;
  bool drag_armed_ = false;
  bool screen_watched_ = false;
  WrittenFileCheck written_file_check_;

  QAction* save_as_action_ = nullptr;
  QAction* copy_action_ = nullptr;
  QAction* save_action_ = nullptr;
  QAction* foreground_action_ = nullptr;

  QMenuBar* menu_bar_ = nullptr;
  QWidget* form_area_ = nullptr;
  QMenu* insert_menu_ = nullptr;
  QAction* exit_action_ = nullptr;
  QAction* undo_action_ = nullptr;
  QAction* redo_action_ = nullptr;
  QAction* paste_action_ = nullptr;
  QAction* choose_logo_action_ = nullptr;
  QAction* clear_logo_action_ = nullptr;
  QAction* usage_action_ = nullptr;
  QAction* about_action_ = nullptr;

  QGroupBox* generation_options_ = nullptr;
  QGroupBox* save_options_ = nullptr;
  QLineEdit* text_input_ = nullptr;
  std::array<QComboBox*, kOptionListCount> option_lists_{};
  QComboBox* background_list_ = nullptr;
  ClickablePicture* foreground_picker_ = nullptr;
  QFrame* preview_frame_ = nullptr;
  QLabel* preview_ = nullptr;
  QLabel* logo_preview_ = nullptr;
  FileDropEdit* logo_path_ = nullptr;
  QPushButton* choose_logo_ = nullptr;
  QComboBox* size_list_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* help_button_ = nullptr;
  StatusLineView* status_line_ = nullptr;
  QTimer* logo_pause_ = nullptr;             // runs while a logo path names no file
  std::unique_ptr<VerdictRunner> verdicts_;  // last: it goes before the model it reports to
};

}  // namespace pelorim
