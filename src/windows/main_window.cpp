// SPDX-License-Identifier: MIT
#include "windows/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "generation/named_colours.h"
#include "render/atomic_file.h"
#include "render/image_files.h"
#include "windows/controls.h"
#include "windows/dialog_folders.h"
#include "windows/fonts.h"
#include "windows/geometry.h"
#include "windows/help_window.h"
#include "windows/logo_decoding.h"
#include "windows/logo_loader.h"
#include "windows/payload_dialogs.h"
#include "windows/status_line_view.h"
#include "windows/window_settings.h"

// The compiled-in pictures live in this static library; register them before first use.
static void InitWindowResources() {
  Q_INIT_RESOURCE(pelorim_windows);
}

namespace pelorim {

namespace {

const QColor kWindowColour(0x00, 0x00, 0x40);        // dark blue
const QColor kLabelColour(0x00, 0xFF, 0xFF);         // cyan
const QColor kFrameCaptionColour(0xFF, 0xFF, 0xFF);  // white
const QColor kPreviewColour(0x00, 0x00, 0x80);       // navy
const QColor kButtonColour(0xC0, 0xC0, 0xC0);        // light grey
const QColor kSaveButtonColour(0x00, 0xFF, 0x00);    // green

QColor ToQColor(Colour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}
Colour FromQColor(const QColor& colour) {
  // QColor's alpha has no place in Colour and is dropped. red(), green() and blue() return ints
  // from 0 to 255, so the narrowing casts lose nothing.
  return Colour{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                static_cast<std::uint8_t>(colour.blue())};
}

// The preview image: 2300 twips square, 200 twips inside the preview frame's border.
constexpr int kPreviewTwips = 2300;

QString FromUtf8(std::string_view text) {
  // The length is passed along because a string_view need not end in a zero byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPixmap PixmapOf(const Picture& picture) {
  return QPixmap::fromImage(ImageOf(picture));
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  // Changes one role in a copy of the widget's own palette and sets it back, so the other roles
  // keep their values.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

void SetButtonColour(QPushButton* button, const QColor& colour) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, colour);
  // Black is set together with the button colour: a desktop theme with light button text would
  // otherwise be hard to read on the light grey and green used here.
  palette.setColor(QPalette::ButtonText, Qt::black);
  button->setPalette(palette);
}

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, QRect where) {
  // The parent owns the label and deletes it, so callers may drop the returned pointer, as
  // BuildControls does for its captions. The other Add functions below work the same way.
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(where);
  SetTextColour(label, kLabelColour);
  return label;
}

QGroupBox* AddFrame(QWidget* parent, const char* name, const char* caption, QRect where) {
  auto* frame = new CaptionFrame(QString::fromUtf8(caption), parent);
  frame->setObjectName(QString::fromUtf8(name));
  frame->setGeometry(where);
  SetTextColour(frame, kFrameCaptionColour);
  return frame;
}

// A list that takes no typing, in 宋体 9 pt.
QComboBox* AddOptionList(QWidget* parent, const char* name, const char* tooltip, QRect where) {
  auto* list = new QComboBox(parent);
  // setStyle does not take ownership, so the one shared style object has to outlive the lists that
  // use it.
  list->setStyle(ScrollingListStyle::Instance());
  list->setObjectName(QString::fromUtf8(name));
  list->setGeometry(where);
  list->setFont(SongTiFont(9));
  list->setToolTip(QString::fromUtf8(tooltip));
  list->setMaxVisibleItems(12);
  return list;
}

// A combo box with a text field that shows the chosen item but cannot be typed into: its value
// changes only by choosing from the list.
QComboBox* AddChoiceBox(QWidget* parent, const char* name, QRect where) {
  auto* box = new QComboBox(parent);
  box->setStyle(ScrollingListStyle::Instance());
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(where);
  // Must come before the lineEdit() calls below: a combo box that is not editable has no line edit
  // and returns null. Making it editable also installs a completer, which is taken out again at
  // the end.
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setReadOnly(true);
  box->lineEdit()->setAcceptDrops(false);
  box->setCompleter(nullptr);
  return box;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect where,
                       const QColor& colour) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(where);
  button->setAutoDefault(false);
  SetButtonColour(button, colour);
  return button;
}

}  // namespace

QString EveryLoadablePictureFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    // Each format name becomes a pattern: "png" gives "*.png". Joined with spaces inside the
    // brackets, they form one entry in the syntax of Qt's file dialog filters.
    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  }
  return QStringLiteral("所有图片(") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Decodes in this process and on the calling thread, with the same DecodeLogo outcomes that
// LogoLoader gets from its decoder program. The reasons for a failure are not passed on: a missing
// file, a refused one and one that is no picture are all nullopt.
std::optional<QImage> LoadLogoImage(const QString& path) {
  // Read through an opened file: given a name, the reader would also try the name with each
  // picture suffix appended, and a path still being typed ("logo") would load "logo.bmp".
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read into memory, once: the checks and the reader see the same bytes, and a file that
  // another program cuts short meanwhile only gives fewer of them.
  const std::optional<QByteArray> bytes = ReadLogoFile(file);
  if (!bytes) return std::nullopt;
  // The bytes carry no file name, so the suffix is passed separately.
  LogoDecoding decoding = DecodeLogo(*bytes, LogoSuffixOf(path));
  if (decoding.outcome != LogoDecoding::Outcome::kLoaded) return std::nullopt;
  // The move is needed: a member of a local variable is not moved implicitly on return, so a plain
  // return would copy the QImage into the optional.
  return std::move(decoding.image);
}

// model_ is built from the member program_folder_, because the parameter of that name in the call
// has been moved from by then. Members are initialized in the order the class declares them, so
// program_folder_ must stay declared before model_. The loader's callback captures this, which
// ties the loader's lifetime to the window's.
MainWindow::MainWindow(QString program_folder, int ansi_code_page, std::unique_ptr<Dialogs> dialogs,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      program_folder_(std::move(program_folder)),
      dialogs_(std::move(dialogs)),
      model_(QFile::encodeName(program_folder_).toStdString(), ansi_code_page),
      logo_loader_(std::make_unique<LogoLoader>(
          LogoLoader::DecoderBesideProgram(),
          [this](LogoLoader::Result result) { OnLogoLoaded(std::move(result)); })) {
  // Has to run before BuildControls, which loads the colour picker's picture from the compiled-in
  // resources; an unregistered path would give an empty pixmap.
  InitWindowResources();
  InstallAccessibleControls();  // before any control's interface is made
  setObjectName(QStringLiteral("mainWindow"));
  BuildControls();
  BuildStatusLine();
  // Needs the preview frame and its labels from BuildControls, since the actions and the event
  // filters are attached to them.
  BuildActions();
  BuildMenuBar();
  NameControls();
  // Fills the lists and sets the defaults before ConnectHandlers, so that nothing done while
  // filling reaches a handler.
  Load();
  ConnectHandlers();
}

// Defined here because deleting through unique_ptr needs the complete types of LogoLoader and
// HelpWindow, which this file includes.
MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  setFixedSize(TwipsToPixels(7410), TwipsToPixels(5235));
  QPalette window_palette = palette();
  window_palette.setColor(QPalette::Window, kWindowColour);
  setPalette(window_palette);
  setAutoFillBackground(true);

  // The generation options.
  generation_options_ =
      AddFrame(this, "generationOptions", " 二维码生成选项 ", TwipsRect(260, 160, 6915, 3615));
  QWidget* options = generation_options_;
  AddLabel(options, "textLabel", "网址(文本)：", TwipsRect(360, 375, 1215, 255));
  text_input_ = new QLineEdit(QString::fromUtf8(kDefaultText.data(), kDefaultText.size()), options);
  text_input_->setObjectName(QStringLiteral("textInput"));
  text_input_->setGeometry(TwipsRect(1560, 300, 5065, 335));
  text_input_->setFont(SongTiFont(9));
  text_input_->setToolTip(QStringLiteral("请输入转换的文本（支持中文）\n"));
  // Lets eventFilter see the focus events of the text box.
  text_input_->installEventFilter(this);
  // With this policy the box opens no menu of its own but emits customContextMenuRequested, which
  // ConnectHandlers answers with the extended menu.
  text_input_->setContextMenuPolicy(Qt::CustomContextMenu);

  AddLabel(options, "versionLabel", "二维码版本：", TwipsRect(360, 900, 1215, 255));
  // The index into option_lists_ is the numeric value of OptionList, as Load and ConnectHandlers
  // use it, and not the row on screen. The mask list stands in the second row but has index 2; the
  // level list stands in the fourth row but has index 1. A list put at the wrong index would be
  // filled with another list's items.
  option_lists_[0] = AddOptionList(options, "versionList", "版本", TwipsRect(1560, 800, 1680, 300));
  AddLabel(options, "maskLabel", "掩码模式：", TwipsRect(360, 1390, 1215, 255));
  option_lists_[2] =
      AddOptionList(options, "maskList", "Mask类型", TwipsRect(1560, 1250, 1680, 300));
  AddLabel(options, "encodingLabel", "文本编码：", TwipsRect(360, 1800, 1215, 255));
  option_lists_[3] = AddOptionList(options, "encodingList", "文本编码(默认UTF-8)",
                                   TwipsRect(1560, 1700, 1680, 300));
  AddLabel(options, "levelLabel", "容错(默认H)：", TwipsRect(360, 2230, 1215, 255));
  option_lists_[1] =
      AddOptionList(options, "levelList", "默认容错级别：H-30%", TwipsRect(1560, 2150, 1680, 300));

  AddLabel(options, "backgroundLabel", "背景色设定：", TwipsRect(360, 2680, 1215, 255));
  background_list_ = AddChoiceBox(options, "backgroundList", TwipsRect(1560, 2600, 1680, 300));
  for (const NamedColour& choice : kBackgroundColours) {
    background_list_->addItem(FromUtf8(choice.name));
  }
  background_list_->setMaxVisibleItems(static_cast<int>(kBackgroundColours.size()));
  // The default is found by its text. findText gives -1 for a text that is not in the list, and
  // index -1 selects nothing, so the default's name must match an entry of kBackgroundColours
  // exactly.
  background_list_->setCurrentIndex(background_list_->findText(FromUtf8(kDefaultBackgroundItem)));

  AddLabel(options, "foregroundLabel", "前景色设定：", TwipsRect(360, 3120, 1215, 255));
  foreground_picker_ = new ClickablePicture(options);
  foreground_picker_->setObjectName(QStringLiteral("foregroundPicker"));
  foreground_picker_->setGeometry(TwipsRect(1560, 3090, 1680, 285));
  foreground_picker_->setScaledContents(true);
  foreground_picker_->setPixmap(QPixmap(QStringLiteral(":/pelorim/colour-choice.png")));

  preview_frame_ = new PreviewFrame(TwipsToPixels(200), options);
  preview_frame_->setObjectName(QStringLiteral("previewFrame"));
  preview_frame_->setGeometry(TwipsRect(3900, 770, 2700, 2700));
  preview_frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Style and line width must be set before frameWidth() is read below. For a plain panel the
  // frame width equals the line width, so the two labels are shifted by 2 pixels right and down.
  preview_frame_->setLineWidth(2);
  preview_frame_->setFocusPolicy(Qt::TabFocus);
  QPalette preview_palette = preview_frame_->palette();
  preview_palette.setColor(QPalette::Window, kPreviewColour);
  preview_frame_->setPalette(preview_palette);
  preview_frame_->setAutoFillBackground(true);
  // Positions inside the frame count from the inside of its border.
  const QPoint inside(preview_frame_->frameWidth(), preview_frame_->frameWidth());
  preview_ = new QLabel(preview_frame_);
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setGeometry(TwipsRect(200, 200, kPreviewTwips, kPreviewTwips).translated(inside));
  // Created after preview_, so it is stacked above it. The centres agree: 200 + 2300 / 2 = 1350
  // twips for the preview and 1130 + 440 / 2 = 1350 for the logo. A change to one geometry needs
  // the matching change to the other.
  logo_preview_ = new QLabel(preview_frame_);
  logo_preview_->setObjectName(QStringLiteral("logoPreview"));
  // 440 twips square, centred on the preview image.
  logo_preview_->setGeometry(TwipsRect(1130, 1130, 440, 440).translated(inside));
  // Stretches a logo of whatever size to the square label. preview_ does without this, because
  // ShowPreview draws its picture at the exact size and scaling would blur the modules.
  logo_preview_->setScaledContents(true);

  // Saving and logo.
  save_options_ =
      AddFrame(this, "saveOptions", " 二维码保存选项 ", TwipsRect(260, 3900, 6915, 1185));
  QWidget* saving = save_options_;
  AddLabel(saving, "logoLabel", "添加logo：", TwipsRect(360, 300, 1095, 255));
  logo_path_ = new FileDropEdit(saving);
  logo_path_->setObjectName(QStringLiteral("logoPath"));
  logo_path_->setGeometry(TwipsRect(1560, 260, 3855, 305));
  // The hint is real text in the box and not a placeholder, so OnLogoPathChanged has to compare
  // against it to avoid treating it as a mistyped path.
  logo_path_->setText(QString::fromUtf8(kLogoHint));
  logo_path_->setToolTip(QString::fromUtf8(kLogoHint));
  logo_path_->SetHint(QString::fromUtf8(kLogoHint));
  choose_logo_ =
      AddButton(saving, "chooseLogo", "选择图片", TwipsRect(5520, 260, 1080, 305), kButtonColour);

  AddLabel(saving, "sizeLabel", "保存分辨率：", TwipsRect(360, 750, 1095, 255));
  size_list_ = AddChoiceBox(saving, "sizeList", TwipsRect(1560, 700, 1455, 300));
  for (const SizeChoice& choice : kSizeChoices)
    size_list_->addItem(FromUtf8(choice.item));
  size_list_->setCurrentIndex(size_list_->findText(FromUtf8(kDefaultSizeItem)));
  save_ = AddButton(saving, "save", "立即保存二维码", TwipsRect(3650, 660, 1500, 365),
                    kSaveButtonColour);
  help_button_ =
      AddButton(saving, "help", "使用帮助？", TwipsRect(5520, 700, 1080, 305), kButtonColour);

  // Tab order: size 1, save 2, text 5, version 6, level 7, mask 8, encoding 9, preview 15,
  // background 16, help 18, logo path 26, logo button 27.
  const std::array<QWidget*, 12> tab_order{size_list_,       save_,
                                           text_input_,      option_lists_[0],
                                           option_lists_[1], option_lists_[2],
                                           option_lists_[3], preview_frame_,
                                           background_list_, help_button_,
                                           logo_path_,       choose_logo_};
  for (std::size_t i = 1; i < tab_order.size(); ++i) {
    // Each call places the second widget right behind the first, so the pairs have to be chained
    // from front to back: size then save, save then text, and so on.
    setTabOrder(tab_order[i - 1], tab_order[i]);
  }
  size_list_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::BuildActions() {
  // Shortcuts work anywhere in the window; the context menu of the preview shows them. None of
  // these takes a place in the tab order.
  const auto add = [this](const char* caption, QKeySequence keys) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // Added in two places: to the window, which makes the shortcut work there, and to the preview
    // frame, whose ActionsContextMenu policy builds the menu from the frame's own actions. The
    // order of the add calls below is therefore the order of the menu.
    addAction(action);
    preview_frame_->addAction(action);
    return action;
  };
  save_as_action_ = add(kSaveAsCaption, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  save_as_action_->setObjectName(QStringLiteral("saveAsAction"));
  copy_action_ = add(kCopyCaption, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  copy_action_->setObjectName(QStringLiteral("copyAction"));
  save_action_ = add(kSaveCaption, QKeySequence(Qt::CTRL | Qt::Key_S));
  save_action_->setObjectName(QStringLiteral("saveAction"));
  // An empty key sequence gives the action no shortcut; it is reached through the menu.
  foreground_action_ = add(kForegroundCaption, QKeySequence());
  foreground_action_->setObjectName(QStringLiteral("foregroundAction"));
  preview_frame_->setContextMenuPolicy(Qt::ActionsContextMenu);
  preview_->installEventFilter(this);
  logo_preview_->installEventFilter(this);  // lies over the preview's centre
}

namespace {

// The folders a file dialog may open in: the one remembered, the pictures folder, home.
StartFolders StartFoldersWith(const std::optional<QString>& remembered) {
  StartFolders folders;
  // Without a remembered folder the field keeps its default, and the choice falls to the other
  // candidates. File names go to the model's side in the system's file name encoding, through
  // encodeName.
  if (remembered) folders.remembered = QFile::encodeName(*remembered).toStdString();
  folders.pictures =
      QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
          .toStdString();
  folders.home = QFile::encodeName(QDir::homePath()).toStdString();
  return folders;
}

QString FromPath(const std::filesystem::path& path) {
  // The reverse of encodeName above. Reading the bytes with decodeName keeps a folder name with
  // Chinese characters intact on its way to the settings and back into a dialog.
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

}  // namespace

void MainWindow::Load() {
  icon_.addFile(QStringLiteral(":/pelorim/icons/pelorim-16.png"), QSize(16, 16));
  icon_.addFile(QStringLiteral(":/pelorim/icons/pelorim-32.png"), QSize(32, 32));
  icon_.addFile(QStringLiteral(":/pelorim/icons/pelorim-64.png"), QSize(64, 64));
  setWindowIcon(icon_);
  setWindowTitle(FromUtf8(kWindowTitle));

  // Each list is filled, then given its default; each selection runs the generation routine,
  // which waits until the last list has one.
  constexpr std::array<OptionList, kOptionListCount> kFillOrder{
      OptionList::kVersion, OptionList::kLevel, OptionList::kMask, OptionList::kEncoding};
  for (OptionList list : kFillOrder) {
    QComboBox* box = option_lists_[static_cast<int>(list)];
    {
      // Adding the first item to an empty combo box selects it and emits signals, and so does
      // setting the default. They are held back until the list is complete.
      const QSignalBlocker blocker(box);
      for (const std::string& item : OptionItems(list))
        box->addItem(QString::fromStdString(item));
      box->setCurrentIndex(DefaultPosition(list));
    }
    // The model is told directly: setCurrentIndex does not emit activated, the signal the handlers
    // listen to, so the list and the model would otherwise disagree about the selection.
    model_.SelectPosition(list, DefaultPosition(list));
  }
  model_.Regenerate();
  ShowModel();

  if (const QScreen* screen = this->screen()) {
    // rect().center() is the offset from the window's corner to its middle. With an available area
    // 1000 pixels wide starting at 0 and a window 400 wide, the left edge goes to 499 - 199 = 300.
    move(screen->availableGeometry().center() - rect().center());
  }
}

void MainWindow::ConnectHandlers() {
  connect(text_input_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // toStdString gives UTF-8, so the model receives UTF-8 whatever text encoding is selected in
    // the list.
    model_.SetText(text.toStdString());
    // A paste longer than the box takes is cut at its limit without a word: the line says so.
    const int limit = text_input_->maxLength();
    // The box has already dropped the excess when this signal arrives, so the text itself does not
    // show the cut. A box filled exactly to its limit while the clipboard holds more is taken as
    // the sign: with a limit of 100 and 150 characters copied, the box has 100. The clipboard is
    // read only when the box is full.
    if (text.size() == limit && QApplication::clipboard()->text().size() > limit) {
      model_.NoteTruncated(limit);
    }
    ShowModel();
  });
  for (int i = 0; i < kOptionListCount; ++i) {
    // activated is emitted for a choice by the user, not for setCurrentIndex in code, so the
    // program can move a list without coming back here. i is captured by value because the loop
    // variable is gone when the signal arrives.
    connect(option_lists_[i], &QComboBox::activated, this,
            [this, i](int position) { OnListActivated(static_cast<OptionList>(i), position); });
  }
  connect(size_list_, &QComboBox::activated, this, [this](int) {
    // Size and background are handed over by their text and not by position, so the items shown
    // must be the very names the model knows.
    model_.ChooseSize(size_list_->currentText().toStdString());
    ShowModel();
  });
  connect(background_list_, &QComboBox::activated, this, [this](int) {
    model_.ChooseBackground(background_list_->currentText().toStdString());
    ShowModel();
  });
  connect(foreground_picker_, &ClickablePicture::clicked, this, &MainWindow::OnForegroundClicked);
  connect(logo_path_, &QLineEdit::textChanged, this, &MainWindow::OnLogoPathChanged);
  connect(choose_logo_, &QPushButton::clicked, this, &MainWindow::OnChooseLogo);
  connect(save_, &QPushButton::clicked, this, &MainWindow::OnSave);
  connect(help_button_, &QPushButton::clicked, this, &MainWindow::OnHelp);
  connect(save_as_action_, &QAction::triggered, this, &MainWindow::OnSaveAs);
  connect(copy_action_, &QAction::triggered, this, &MainWindow::CopyToClipboard);
  // Ctrl+S presses the save button.
  connect(save_action_, &QAction::triggered, save_, &QPushButton::click);
  connect(foreground_action_, &QAction::triggered, this, &MainWindow::OnForegroundClicked);
  // The text box's own menu, with the payload dialogs after it.
  connect(text_input_, &QLineEdit::customContextMenuRequested, this, [this](const QPoint& where) {
    QMenu* menu = text_input_->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("textMenu"));
    // The caller owns the menu that createStandardContextMenu returns. popup() returns at once
    // while the menu is still open, so it cannot be deleted here; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    AddPayloadActions(*menu, *this);
    menu->popup(text_input_->mapToGlobal(where));
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Entering the text box selects all of its text, so that typing replaces it at once.
  if (watched == text_input_ && event->type() == QEvent::FocusIn) text_input_->selectAll();
  // Dragging the preview out hands over the picture as a PNG file.
  if (watched == preview_ || watched == logo_preview_) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A press with another button disarms, so a right click that opens the menu cannot turn into
      // a drag.
      drag_armed_ = mouse->button() == Qt::LeftButton;
      drag_start_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      drag_armed_ = false;
    } else if (event->type() == QEvent::MouseMove && drag_armed_) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Small movements of a click are not a drag. With a start distance of 10, a move of 6 to the
      // right and 4 down gives 6 + 4 = 10 and starts one. Both points are relative to the label
      // that was pressed, which keeps receiving the moves until the release.
      if ((mouse->position().toPoint() - drag_start_).manhattanLength() >=
          QApplication::startDragDistance()) {
        // Disarmed before the picture is made: one press makes at most one attempt, even when
        // DragData gives nothing.
        drag_armed_ = false;
        if (QMimeData* data = DragData()) {
          // Made with new and not deleted here, as Qt disposes of a QDrag itself once the drag is
          // over. The drag also takes ownership of data.
          auto* drag = new QDrag(preview_);
          drag->setMimeData(data);
          drag->setPixmap(preview_->pixmap().scaled(64, 64));
          drag->exec(Qt::CopyAction);
        }
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The preview follows the screen's scale: drawn again when the window moves to another screen.
  if (QWindow* window = windowHandle(); window != nullptr && !screen_watched_) {
    // The native window exists only once the widget is being shown, so the connection cannot be
    // made in the constructor. The flag keeps a window that is hidden and shown again from
    // connecting twice.
    screen_watched_ = true;
    connect(window, &QWindow::screenChanged, this, [this] { ShowPreview(); });
  }
  ShowPreview();
}

void MainWindow::ShowPreview() {
  // Drawn at device pixels, so that at any screen scale every module is solid; at a scale of 1
  // the picture is the preview's own size.
  const qreal ratio = preview_->devicePixelRatioF();
  // The side in device pixels: a label 150 wide at a scale of 1.5 gives 225. The lower bound of 1
  // keeps the model from being asked for an empty picture.
  const int side = std::max(1, qRound(preview_->width() * ratio));
  const std::optional<Picture> picture = model_.PreviewAt(side);
  if (!picture) {
    // Without a picture the old symbol is removed, so the preview does not show one that no longer
    // matches the input.
    preview_->clear();
    return;
  }
  QPixmap pixmap = PixmapOf(*picture);
  // Tells Qt that the 225 pixels of the example stand for 150 logical ones. Must come before
  // setPixmap, because the label keeps its own copy; without it the picture would be too large for
  // the label.
  pixmap.setDevicePixelRatio(ratio);
  preview_->setPixmap(pixmap);
}

// To be called after a change to the model that can alter the symbol. It brings the status line,
// the preview and the export actions into step, and emits the signal even if availability has not
// changed. The logo handlers call ShowStatus alone, since the logo lies in a label of its own
// above the preview.
void MainWindow::ShowModel() {
  ShowStatus();
  ShowPreview();
  const bool available = ExportAvailable();
  save_as_action_->setEnabled(available);
  copy_action_->setEnabled(available);
  emit exportAvailabilityChanged(available);
}

void MainWindow::OnListActivated(OptionList list, int position) {
  model_.SelectPosition(list, position);
  ShowModel();
}

void MainWindow::OnForegroundClicked() {
  const std::optional<QColor> chosen = dialogs_->ChooseColour(
      this, ToQColor(model_.dialog_colour()), QString::fromUtf8(kColourDialogTitle));
  // A cancelled dialog is passed on as nullopt and not skipped, so the model decides what
  // cancelling means for the colour.
  model_.ApplyDialogColour(chosen ? std::optional<Colour>(FromQColor(*chosen)) : std::nullopt);
  ShowModel();
}

void MainWindow::OnLogoPathChanged() {
  const QString path = logo_path_->text();
  if (path.isEmpty()) {
    // Stopped first: a load still running would otherwise deliver its logo after the box was
    // emptied. The label, logo_image_ and the model each hold the logo and have to be cleared
    // together.
    logo_loader_->Stop();
    logo_preview_->clear();
    logo_image_.reset();
    model_.SetLogo(nullptr);
  } else if (logo_loader_->Load(path)) {
    // Decoded by the loader: the logo shown stays until the new one is ready (OnLogoLoaded).
    model_.ClearLogoRefusal();
  }
  // A path that names no file (still being typed, the hint text) keeps the logo; once typing
  // pauses the line says so.
  if (!path.isEmpty() && path != QString::fromUtf8(kLogoHint) && !logo_loader_->Busy()) {
    logo_pause_->start();
  } else {
    // Also reached while the loader is busy: its result then sets the line through OnLogoLoaded,
    // and a message about the path would come too early.
    logo_pause_->stop();
  }
  ShowStatus();
}

void MainWindow::OnLogoLoaded(LogoLoader::Result result) {
  switch (result.kind) {
    case LogoLoader::Result::Kind::kLoaded:
      logo_preview_->setPixmap(QPixmap::fromImage(result.image));
      model_.SetLogo(LogoImageOf(result.image));
      // Moved last, because the pixmap and the model's logo above are both made from result.image.
      // The image is kept at its full size for the exports.
      logo_image_ = std::move(result.image);
      break;
    case LogoLoader::Result::Kind::kNotLoadable:  // no picture: the logo stays, the line says so
      // The label, logo_image_ and the model's logo stay untouched here and for kRefused, so
      // exports go on using the logo that is shown.
      model_.RefuseLogo({LogoRefusal::Reason::kNotPicture});
      break;
    case LogoLoader::Result::Kind::kRefused:
      model_.RefuseLogo(result.refusal);
      break;
  }
  ShowStatus();
}

void MainWindow::OnChooseLogo() {
  WindowSettings settings;
  const QString folder = FromPath(LogoStartFolder(
      StartFoldersWith(settings.LogoFolder()), QFile::encodeName(program_folder_).toStdString()));
  const std::optional<QString> path = dialogs_->OpenFile(
      this, QString::fromUtf8(kLogoDialogTitle), folder,
      QString::fromUtf8(kLogoDialogFilter) + QStringLiteral(";;") + EveryLoadablePictureFilter());
  // Cancelled: neither the path nor the remembered folder changes.
  if (!path) return;
  // absolutePath() of a file is the folder that holds it. It is remembered before the picture is
  // decoded, so a refused picture still moves the next dialog there.
  settings.RememberLogoFolder(QFileInfo(*path).absolutePath());
  logo_path_->setText(*path);
  // setText emits textChanged only when the text differs, so choosing the same file again, after
  // it was edited for instance, would do nothing without this call. For a different path the
  // handler runs twice, and the second load stops the first.
  OnLogoPathChanged();
}

void MainWindow::OnSave() {
  // When the program's folder cannot be written (an installed copy), the user's pictures folder.
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The model does the saving and words the outcome; success and failure go through the same
  // message box.
  const SaveResult result = model_.Save(QFile::encodeName(pictures).toStdString());
  dialogs_->Message(this, QString::fromStdString(result.message));
}

std::optional<ExportSource> MainWindow::CurrentExport(bool with_logo) const {
  std::optional<Picture> saved = model_.PictureToExport();
  // An export needs both the symbol and the picture at the chosen size; callers take nullopt as
  // nothing to export.
  if (!saved || !model_.preview()) return std::nullopt;
  ExportSource source{*model_.preview(), std::move(*saved), std::nullopt};
  // logo_image_ may be empty itself, so asking for a logo when none is loaded gives an export
  // without one.
  if (with_logo) source.logo = logo_image_;
  return source;
}

void MainWindow::OnSaveAs() {
  // The action is disabled when there is nothing to export, but the check is repeated here so that
  // no dialog opens if the slot is called in another way.
  if (!ExportAvailable()) return;
  WindowSettings settings;
  const std::optional<QString> last_format = settings.SaveAsFormat();
  QStringList filters;
  int first = 0;  // the format used last, PNG at first
  for (std::size_t i = 0; i < kExportFormats.size(); ++i) {
    filters << QString::fromUtf8(kExportFormats[i].filter);
    // An empty last_format equals no suffix, so on the first use, or with a stored format that is
    // unknown, first stays 0.
    if (last_format == QString::fromLatin1(kExportFormats[i].suffix)) {
      first = static_cast<int>(i);
    }
  }
  const QString name = QStringLiteral("二维码") + size_list_->currentText() + QLatin1Char('.') +
                       QString::fromLatin1(kExportFormats[static_cast<std::size_t>(first)].suffix);
  const QString folder = FromPath(SaveAsStartFolder(StartFoldersWith(settings.SaveAsFolder())));
  const std::optional<SaveChoice> choice = dialogs_->SaveFile(
      this, QString::fromUtf8(kSaveAsTitle), folder, name, filters, first, logo_image_.has_value());
  if (!choice || choice->path.isEmpty()) return;

  // The suffix typed decides the format; without one, the filter's suffix is added.
  QString path = choice->path;
  // A name typed as "code.svg" is written as SVG even when the PNG filter is selected. A name that
  // yields no format keeps what was typed and gets the filter's suffix after it; the clamp turns
  // an index of -1 into 0.
  std::optional<ExportFormat> format = FormatOfSuffix(path);
  if (!format) {
    const ExportFormatEntry& entry =
        kExportFormats[static_cast<std::size_t>(std::clamp(choice->filter, 0, 3))];
    format = entry.format;
    path += QLatin1Char('.') + QString::fromLatin1(entry.suffix);
  }
  for (const ExportFormatEntry& entry : kExportFormats) {
    if (entry.format == *format) {
      // Stores the suffix of the format really used, which may differ from the filter selected, so
      // the next dialog starts with that format. This happens before writing and therefore also
      // when the write fails.
      settings.RememberSaveAs(QFileInfo(path).absolutePath(), QString::fromLatin1(entry.suffix));
    }
  }
  // Taken after the dialog has closed, with the logo only if the user asked for it there.
  const std::optional<ExportSource> source = CurrentExport(choice->include_logo);
  if (!source) return;
  QString message;
  try {
    // The whole file is made in memory before the disk is touched, so a failure while encoding
    // leaves an existing file as it was.
    const QByteArray bytes = ExportBytes(*source, *format);
    WriteFileAtomically(QFile::encodeName(path).toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())));
    message = QString::fromUtf8(kSavedToFolderMessage.data(),
                                static_cast<qsizetype>(kSavedToFolderMessage.size())) +
              path;
    if (written_file_check_) {
      // On this thread, before the message: reading back a picture of at most 512 x 512 pixels
      // takes a few milliseconds.
      const QString verdict = written_file_check_(path, source->logo.has_value());
      // An empty verdict means there is nothing to add; otherwise it goes on a line of its own
      // below the path.
      if (!verdict.isEmpty()) message += QLatin1Char('\n') + verdict;
    }
  } catch (const std::system_error& error) {
    // std::system_error derives from std::exception, so its handler has to stand first; in the
    // other order the error code's own text would not be reached.
    message = QString::fromUtf8(kSaveErrorPrefix.data(),
                                static_cast<qsizetype>(kSaveErrorPrefix.size())) +
              QStringLiteral("无法写入文件 ") + path + QStringLiteral("（") +
              QString::fromStdString(error.code().message()) + QStringLiteral("）");
  } catch (const std::exception& error) {
    message = QString::fromUtf8(kSaveErrorPrefix.data(),
                                static_cast<qsizetype>(kSaveErrorPrefix.size())) +
              path + QStringLiteral("：") + QString::fromUtf8(error.what());
  }
  dialogs_->Message(this, message);
}

void MainWindow::CopyToClipboard() {
  const std::optional<ExportSource> source = CurrentExport(true);
  if (!source) return;
  auto* data = new QMimeData;
  // The same content in two forms, pixels and SVG; the program that pastes picks the one it
  // understands.
  data->setImageData(ExportImage(*source));
  data->setData(QStringLiteral("image/svg+xml"), ExportBytes(*source, ExportFormat::kSvg));
  // The clipboard takes ownership of data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

QMimeData* MainWindow::DragData() {
  const std::optional<ExportSource> source = CurrentExport(true);
  if (!source) return nullptr;
  // Made at the first drag and reused afterwards; a folder that could not be created is tried
  // again at the next drag.
  if (!drag_folder_ || !drag_folder_->isValid()) {
    // QTemporaryDir removes its folder when it is destroyed. It is a member so that the file
    // outlives this call and the drag, as the receiving program may read it after the drop.
    drag_folder_ = std::make_unique<QTemporaryDir>();
    if (!drag_folder_->isValid()) return nullptr;
  }
  const QString path =
      QDir(drag_folder_->path())
          .filePath(QStringLiteral("二维码") + size_list_->currentText() + QStringLiteral(".png"));
  const QImage image = ExportImage(*source);
  QByteArray svg;
  try {
    svg = ExportBytes(*source, ExportFormat::kSvg);
    const QByteArray bytes = ExportBytes(*source, ExportFormat::kPng);
    WriteFileAtomically(QFile::encodeName(path).toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())));
  } catch (const std::exception&) {
    // The caller then starts no drag, and no message is shown.
    return nullptr;
  }
  // Created after the steps that can fail, so the early returns have nothing to free. The caller
  // takes ownership and hands it to the QDrag.
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  data->setImageData(image);
  // As copying does: vector editors take the symbol as SVG.
  data->setData(QStringLiteral("image/svg+xml"), svg);
  return data;
}

void MainWindow::OnHelp() {
  // Made at the first request and kept, so later requests show the same window again.
  if (!help_) help_ = std::make_unique<HelpWindow>(icon_);
  // Centred only when it is not on screen: a help window that is already open stays where the user
  // put it and is just brought to the front below.
  if (!help_->isVisible()) {
    if (const QScreen* screen = this->screen()) {
      help_->move(screen->availableGeometry().center() - help_->rect().center());
    }
    help_->show();
  }
  help_->raise();
  help_->activateWindow();
}

}  // namespace pelorim
