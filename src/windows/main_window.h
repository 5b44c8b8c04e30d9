// The main window: the text to encode, the option lists, colours and size, the preview with its
// logo, and the save and help buttons. Everything it decides is in MainWindowModel; this class
// lays out the controls, forwards their events and shows the model's pictures.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "windows/dialogs.h"
#include "windows/main_window_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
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

// The most a logo file may make the image reader allocate, in megabytes: a file that declares
// enormous dimensions is refused instead of exhausting memory.
inline constexpr int kLogoAllocationLimitMb = 64;

// Loads a picture file for the logo; std::nullopt when the file is missing or no loadable picture.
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
  // The help window, once it has been opened.
  HelpWindow* helpWindow() const { return help_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  void Load();
  void ShowModel();
  void OnListActivated(OptionList list, int position);
  void OnForegroundClicked();
  void OnLogoPathChanged();
  void OnChooseLogo();
  void OnSave();
  void OnHelp();
  // The status line and its read-back (status_line_view.cpp).
  void BuildStatusLine();
  void ShowStatus();

  QString program_folder_;
  std::unique_ptr<Dialogs> dialogs_;
  MainWindowModel model_;
  QIcon icon_;
  std::unique_ptr<HelpWindow> help_;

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
  std::unique_ptr<VerdictRunner> verdicts_;  // last: it goes before the model it reports to
};

}  // namespace pelorim
