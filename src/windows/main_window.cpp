#include "windows/main_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <cstdlib>
#include <utility>

#include "render/scaling.h"
#include "windows/controls.h"
#include "windows/fonts.h"
#include "windows/geometry.h"
#include "windows/help_window.h"
#include "windows/status_line_view.h"

// The compiled-in pictures live in this static library; register them before first use.
static void InitWindowResources() {
  Q_INIT_RESOURCE(pelorim_windows);
}

namespace pelorim {

namespace {

// Colours as the window's 0x00BBGGRR values name them.
QColor FromBgr(std::uint32_t bgr) {
  const Colour colour = Colour::FromBgr(bgr);
  return QColor(colour.red, colour.green, colour.blue);
}
std::uint32_t ToBgr(const QColor& colour) {
  return Colour{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                static_cast<std::uint8_t>(colour.blue())}
      .ToBgr();
}

constexpr std::uint32_t kWindowColour = 0x400000;        // dark blue
constexpr std::uint32_t kLabelColour = 0xFFFF00;         // cyan
constexpr std::uint32_t kFrameCaptionColour = 0xFFFFFF;  // white
constexpr std::uint32_t kPreviewColour = 0x800000;       // navy
constexpr std::uint32_t kButtonColour = 0xC0C0C0;        // light grey
constexpr std::uint32_t kSaveButtonColour = 0x00FF00;    // green

// The preview image: 2300 twips square, 200 twips inside the preview frame's border.
constexpr int kPreviewTwips = 2300;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPixmap PixmapOf(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB888);
  for (int y = 0; y < picture.height; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < picture.width; ++x) {
      const Colour colour = picture.ColourAt(x, y);
      line[3 * x] = colour.red;
      line[3 * x + 1] = colour.green;
      line[3 * x + 2] = colour.blue;
    }
  }
  return QPixmap::fromImage(image);
}

void SetTextColour(QWidget* widget, std::uint32_t bgr) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, FromBgr(bgr));
  widget->setPalette(palette);
}

void SetButtonColour(QPushButton* button, std::uint32_t bgr) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, FromBgr(bgr));
  palette.setColor(QPalette::ButtonText, Qt::black);
  button->setPalette(palette);
}

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, QRect where) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(where);
  SetTextColour(label, kLabelColour);
  return label;
}

QGroupBox* AddFrame(QWidget* parent, const char* name, const char* caption, QRect where) {
  auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
  frame->setObjectName(QString::fromUtf8(name));
  frame->setGeometry(where);
  SetTextColour(frame, kFrameCaptionColour);
  return frame;
}

// A list that takes no typing, in 宋体 9 pt.
QComboBox* AddOptionList(QWidget* parent, const char* name, const char* tooltip, QRect where) {
  auto* list = new QComboBox(parent);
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
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(where);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setReadOnly(true);
  box->lineEdit()->setAcceptDrops(false);
  box->setCompleter(nullptr);
  return box;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect where,
                       std::uint32_t bgr) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(where);
  button->setAutoDefault(false);
  SetButtonColour(button, bgr);
  return button;
}

// Little-endian and big-endian fields of picture file headers.
quint32 Le32(const uchar* at) {
  return at[0] | (quint32{at[1]} << 8) | (quint32{at[2]} << 16) | (quint32{at[3]} << 24);
}
quint16 Le16(const uchar* at) {
  return static_cast<quint16>(at[0] | (at[1] << 8));
}
quint16 Be16(const uchar* at) {
  return static_cast<quint16>((at[0] << 8) | at[1]);
}

// Whether an uncompressed BMP holds all the pixel rows its header declares. The reader fills the
// rows of a file cut short with nothing and returns a picture that is partly made up.
bool BmpIsComplete(const uchar* data, qint64 size) {
  if (size < 26) return false;
  const qint64 pixel_offset = Le32(data + 10);
  const quint32 header_size = Le32(data + 14);
  qint64 width = 0;
  qint64 height = 0;
  int bits = 0;
  quint32 compression = 0;
  if (header_size == 12) {  // OS/2 BITMAPCOREHEADER
    width = Le16(data + 18);
    height = Le16(data + 20);
    bits = Le16(data + 24);
  } else {
    if (size < 34) return false;
    width = static_cast<qint32>(Le32(data + 18));
    height = static_cast<qint32>(Le32(data + 22));
    bits = Le16(data + 28);
    compression = Le32(data + 30);
  }
  // BI_RGB and BI_BITFIELDS rows are fixed in size; run-length coded files end where their data
  // does and are left to the reader.
  if (compression != 0 && compression != 3) return true;
  const qint64 stride = (std::abs(width) * bits + 31) / 32 * 4;
  return pixel_offset + stride * std::abs(height) <= size;
}

// Whether a JPEG file reaches its end-of-image marker (ISO/IEC 10918-1, B.2): the marker
// segments up to each start of scan, then the entropy-coded data, in which a 0xFF byte is
// followed by 0x00 (a stuffed byte) or a restart marker 0xD0 ... 0xD7, and any other marker ends
// the scan. The decoder pads a file cut short with grey and returns it with only a warning.
bool JpegIsComplete(const uchar* data, qint64 size) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  qint64 at = 2;
  bool in_scan = false;
  while (at + 1 < size) {
    if (in_scan) {
      if (data[at] != 0xFF) {
        ++at;
        continue;
      }
      const uchar next = data[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
        continue;
      }
      if (next == 0xFF) {
        ++at;
        continue;
      }
      in_scan = false;
    }
    if (data[at] != 0xFF) return false;
    const uchar marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;                             // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
      at += 2;
      continue;
    }
    if (at + 3 >= size) return false;
    at += 2 + Be16(data + at + 2);
    if (marker == 0xDA) in_scan = true;  // start of scan: entropy-coded data follows
  }
  return false;
}

// Whether the picture file holds all the data its headers promise, for the formats whose reader
// returns a picture from a file cut short (BMP, JPEG); other readers refuse such files.
bool PictureFileIsComplete(QFile& file, const QByteArray& format) {
  const bool bmp = format == "bmp";
  const bool jpeg = format == "jpeg" || format == "jpg";
  if (!bmp && !jpeg) return true;
  const qint64 size = file.size();
  if (size <= 0) return false;
  uchar* mapped = file.map(0, size);
  QByteArray read;
  if (mapped == nullptr) {  // not mappable: read it instead
    if (!file.seek(0)) return false;
    read = file.read(size);
    if (read.size() != size) return false;
  }
  const uchar* data = mapped != nullptr ? mapped : reinterpret_cast<const uchar*>(read.constData());
  const bool complete = bmp ? BmpIsComplete(data, size) : JpegIsComplete(data, size);
  if (mapped != nullptr) file.unmap(mapped);
  return complete;
}

}  // namespace

std::optional<QImage> LoadLogoImage(const QString& path) {
  // Read through an opened file: given a name, the reader would also try the name with each
  // picture suffix appended, and a path still being typed ("logo") would load "logo.bmp".
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader::setAllocationLimit(kLogoAllocationLimitMb);
  QImageReader reader(&file);
  const QByteArray format = reader.format();  // as the content says; empty once read
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // A file cut short is no loadable picture either, even where the reader makes one up.
  if (!PictureFileIsComplete(file, format)) return std::nullopt;
  return image;
}

MainWindow::MainWindow(QString program_folder, int ansi_code_page, std::unique_ptr<Dialogs> dialogs,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      program_folder_(std::move(program_folder)),
      dialogs_(std::move(dialogs)),
      model_(QFile::encodeName(program_folder_).toStdString(), ansi_code_page) {
  InitWindowResources();
  setObjectName(QStringLiteral("mainWindow"));
  BuildControls();
  BuildStatusLine();
  Load();
  ConnectHandlers();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  setFixedSize(TwipsToPixels(7410), TwipsToPixels(5235));
  QPalette window_palette = palette();
  window_palette.setColor(QPalette::Window, FromBgr(kWindowColour));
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
  text_input_->installEventFilter(this);

  AddLabel(options, "versionLabel", "二维码版本：", TwipsRect(360, 900, 1215, 255));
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
  background_list_->setCurrentIndex(background_list_->findText(FromUtf8(kDefaultBackgroundItem)));

  AddLabel(options, "foregroundLabel", "前景色设定：", TwipsRect(360, 3120, 1215, 255));
  foreground_picker_ = new ClickablePicture(options);
  foreground_picker_->setObjectName(QStringLiteral("foregroundPicker"));
  foreground_picker_->setGeometry(TwipsRect(1560, 3090, 1680, 285));
  foreground_picker_->setScaledContents(true);
  foreground_picker_->setPixmap(QPixmap(QStringLiteral(":/pelorim/colour-choice.png")));

  preview_frame_ = new QFrame(options);
  preview_frame_->setObjectName(QStringLiteral("previewFrame"));
  preview_frame_->setGeometry(TwipsRect(3900, 770, 2700, 2700));
  preview_frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  preview_frame_->setLineWidth(2);
  preview_frame_->setFocusPolicy(Qt::TabFocus);
  QPalette preview_palette = preview_frame_->palette();
  preview_palette.setColor(QPalette::Window, FromBgr(kPreviewColour));
  preview_frame_->setPalette(preview_palette);
  preview_frame_->setAutoFillBackground(true);
  // Positions inside the frame count from the inside of its border.
  const QPoint inside(preview_frame_->frameWidth(), preview_frame_->frameWidth());
  preview_ = new QLabel(preview_frame_);
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setGeometry(TwipsRect(200, 200, kPreviewTwips, kPreviewTwips).translated(inside));
  logo_preview_ = new QLabel(preview_frame_);
  logo_preview_->setObjectName(QStringLiteral("logoPreview"));
  // 440 twips square, centred on the preview image.
  logo_preview_->setGeometry(TwipsRect(1130, 1130, 440, 440).translated(inside));
  logo_preview_->setScaledContents(true);

  // Saving and logo.
  save_options_ =
      AddFrame(this, "saveOptions", " 二维码保存选项 ", TwipsRect(260, 3900, 6915, 1185));
  QWidget* saving = save_options_;
  AddLabel(saving, "logoLabel", "添加logo：", TwipsRect(360, 300, 1095, 255));
  logo_path_ = new FileDropEdit(saving);
  logo_path_->setObjectName(QStringLiteral("logoPath"));
  logo_path_->setGeometry(TwipsRect(1560, 260, 3855, 305));
  logo_path_->setText(QStringLiteral("支持拖放JPG和BMP图片文件"));
  logo_path_->setToolTip(QStringLiteral("支持拖放JPG和BMP图片文件"));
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
    setTabOrder(tab_order[i - 1], tab_order[i]);
  }
  size_list_->setFocus(Qt::OtherFocusReason);
}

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
      const QSignalBlocker blocker(box);
      for (const std::string& item : OptionItems(list))
        box->addItem(QString::fromStdString(item));
      box->setCurrentIndex(DefaultPosition(list));
    }
    model_.SelectPosition(list, DefaultPosition(list));
  }
  model_.Regenerate();
  ShowModel();

  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void MainWindow::ConnectHandlers() {
  connect(text_input_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.SetText(text.toStdString());
    ShowModel();
  });
  for (int i = 0; i < kOptionListCount; ++i) {
    connect(option_lists_[i], &QComboBox::activated, this,
            [this, i](int position) { OnListActivated(static_cast<OptionList>(i), position); });
  }
  connect(size_list_, &QComboBox::activated, this, [this](int) {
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
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Entering the text box selects all of its text, so that typing replaces it at once.
  if (watched == text_input_ && event->type() == QEvent::FocusIn) text_input_->selectAll();
  return QWidget::eventFilter(watched, event);
}

void MainWindow::ShowModel() {
  ShowStatus();
  const std::optional<Picture>& picture = model_.preview();
  if (!picture) {
    preview_->clear();
    return;
  }
  preview_->setPixmap(PixmapOf(StretchNearest(*picture, preview_->width(), preview_->height())));
}

void MainWindow::OnListActivated(OptionList list, int position) {
  model_.SelectPosition(list, position);
  ShowModel();
}

void MainWindow::OnForegroundClicked() {
  const std::optional<QColor> chosen = dialogs_->ChooseColour(
      this, FromBgr(model_.dialog_colour()), QString::fromUtf8(kColourDialogTitle));
  model_.ApplyDialogColour(chosen ? std::optional<std::uint32_t>(ToBgr(*chosen)) : std::nullopt);
  ShowModel();
}

void MainWindow::OnLogoPathChanged() {
  const QString path = logo_path_->text();
  if (path.isEmpty()) {
    logo_preview_->clear();
    model_.SetLogo(nullptr);
  } else if (std::optional<QImage> image = LoadLogoImage(path)) {
    // A path that names no loadable picture (still being typed, the hint text) keeps the logo.
    logo_preview_->setPixmap(QPixmap::fromImage(*image));
    model_.SetLogo(LogoImageOf(*image));
  }
  ShowStatus();
}

void MainWindow::OnChooseLogo() {
  const std::optional<QString> path =
      dialogs_->OpenFile(this, QString::fromUtf8(kLogoDialogTitle), program_folder_,
                         QString::fromUtf8(kLogoDialogFilter));
  if (!path) return;
  logo_path_->setText(*path);
  OnLogoPathChanged();
}

void MainWindow::OnSave() {
  const SaveResult result = model_.Save();
  dialogs_->Message(this, QString::fromStdString(result.message));
}

void MainWindow::OnHelp() {
  if (!help_) help_ = std::make_unique<HelpWindow>(icon_);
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
