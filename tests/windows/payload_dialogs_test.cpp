// SPDX-License-Identifier: MIT
// The payload dialogs in the real window, offscreen: the text box's menu that opens them, each
// dialog's fields typed with QTest, the reason shown while a field is wrong, OK replacing the text
// as one undo step, the lists switched for the payload, and the Wi-Fi dialog's questions to a fake
// nmcli on PATH.
#include <gtest/gtest.h>
#include <time.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <memory>
#include <string>
#include <vector>

#include "payloads/contact.h"
#include "payloads/epc.h"
#include "payloads/wifi.h"
#include "support/fake_nmcli.h"
#include "support/no_dialogs.h"
#include "support/window_test.h"
#include "windows/main_window.h"
#include "windows/payload_dialogs.h"
#include "windows/payload_forms.h"

namespace pelorim {
namespace {

using payloads::PayloadKind;
using test_support::Details;
using test_support::FakeNmcli;
using test_support::WifiListing;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Waits until no worker of Qt's pool runs: the window's read-backs and the Wi-Fi dialog's
// questions start programs there, which read the environment a test changes.
void NoWorkerRunning() {
  QThreadPool::globalInstance()->waitForDone();
}

class PayloadDialogsTest : public test_support::WindowTest<test_support::NoDialogs> {
 protected:
  void SetUp() override {
    NoWorkerRunning();
    nmcli_ = std::make_unique<FakeNmcli>(NmcliAlone());
    UseScratchHome(true);
    Open(folder_.path());
    text_ = Find<QLineEdit>("textInput");
    status_ = Find<QLabel>("statusLine");
  }
  void TearDown() override {
    WindowTest::TearDown();
    NoWorkerRunning();
    nmcli_.reset();
  }
  // Whether PATH holds the fake nmcli's folder alone (no nmcli at all until Answer).
  virtual bool NmcliAlone() const { return false; }

  // Opens the dialog of kind through the actions AddPayloadActions makes.
  PayloadDialog* OpenDialog(PayloadKind kind) {
    QMenu menu;
    AddPayloadActions(menu, *window_);
    for (const PayloadChoice& choice : kPayloadChoices) {
      if (choice.kind == kind) {
        auto* action = menu.findChild<QAction*>(Q(choice.object_name));
        EXPECT_NE(action, nullptr);
        if (action != nullptr) action->trigger();
      }
    }
    // The one open: those closed before are deleted once the event loop runs.
    PayloadDialog* dialog = nullptr;
    for (PayloadDialog* open : window_->findChildren<PayloadDialog*>()) {
      if (open->isVisible()) dialog = open;
    }
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    return dialog;
  }

  // Keystroke by keystroke; beyond ASCII a key event that carries the character, as an input
  // method delivers it.
  static void Keys(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
      if (ch == u'\n') {
        QTest::keyClick(widget, Qt::Key_Return);
      } else if (ch.unicode() < 0x80) {
        QTest::keyClick(widget, static_cast<char>(ch.unicode()));
      } else {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
    }
  }
  // Types text into the dialog's field name, a line or a text box, as a user does.
  static void Type(PayloadDialog* dialog, const char* name, const QString& text) {
    if (auto* line = dialog->findChild<QLineEdit*>(QString::fromUtf8(name))) {
      line->setFocus();
      line->selectAll();
      if (text.isEmpty()) {
        QTest::keyClick(line, Qt::Key_Delete);
      } else {
        Keys(line, text);
      }
      return;
    }
    auto* box = dialog->findChild<QPlainTextEdit*>(QString::fromUtf8(name));
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    Keys(box, text);
  }
  template <typename T>
  static T* Field(PayloadDialog* dialog, const char* name) {
    T* widget = dialog->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static void PressOk(PayloadDialog* dialog) {
    QPushButton* ok =
        Field<QDialogButtonBox>(dialog, "payloadButtons")->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  // Replaces the window's text by typing.
  void TypeText(const QString& text) {
    text_->setFocus();
    text_->selectAll();
    QTest::keyClicks(text_, text);
    ASSERT_EQ(text_->text(), text);
  }

  std::unique_ptr<FakeNmcli> nmcli_;
  QLineEdit* text_ = nullptr;
  QLabel* status_ = nullptr;
};

TEST_F(PayloadDialogsTest, TextBoxMenuOffersTheEightKindsAfterItsOwnActions) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), text_->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(text_, &event);
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          if (widget->objectName() == QStringLiteral("textMenu") && widget->isVisible())
            menu = qobject_cast<QMenu*>(widget);
        }
        return menu != nullptr;
      },
      2000));
  const QList<QAction*> actions = menu->actions();
  ASSERT_GT(actions.size(), static_cast<qsizetype>(kPayloadChoices.size()));
  const qsizetype first = actions.size() - static_cast<qsizetype>(kPayloadChoices.size());
  EXPECT_TRUE(actions[first - 1]->isSeparator());
  QStringList captions;
  for (qsizetype i = first; i < actions.size(); ++i)
    captions << actions[i]->text();
  EXPECT_EQ(captions, (QStringList{"无线网络…", "名片…", "日程…", "位置…", "电话…", "短信…",
                                   "邮件…", "银行转账（SEPA）…"}));
  for (qsizetype i = first; i < actions.size(); ++i) {
    const PayloadChoice& choice = kPayloadChoices[static_cast<std::size_t>(i - first)];
    EXPECT_EQ(actions[i]->toolTip(), Q(choice.tip));
    EXPECT_EQ(actions[i]->statusTip(), Q(choice.tip));
    EXPECT_GT(actions[i]->toolTip().size(), actions[i]->text().size());
  }
  // The text box's own actions stay first: undo, cut, copy, paste...
  EXPECT_FALSE(actions[0]->text().isEmpty());
  actions[first]->trigger();
  menu->close();
  auto* dialog = window_->findChild<PayloadDialog*>(QStringLiteral("payloadDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("无线网络"));
  EXPECT_TRUE(dialog->isVisible());
}

// One dialog filled in: the reason shown at first, the fields typed, the payload OK puts into the
// text box.
struct DialogCase {
  const char* name;
  PayloadKind kind;
  QString title;
  QString first_problem;
  std::vector<std::pair<const char*, QString>> typing;
  std::string payload;  // hand-written from the format, or the builder's for fields as typed
};

class EachDialogTest : public PayloadDialogsTest,
                       public ::testing::WithParamInterface<DialogCase> {};

TEST_P(EachDialogTest, OkPutsThePayloadOfTheFieldsTyped) {
  const DialogCase& c = GetParam();
  PayloadDialog* dialog = OpenDialog(c.kind);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), c.title);
  EXPECT_EQ(dialog->Problem(), c.first_problem);
  EXPECT_FALSE(dialog->OkEnabled());
  for (const auto& [field, text] : c.typing)
    Type(dialog, field, text);
  EXPECT_EQ(dialog->Problem(), QString());
  ASSERT_TRUE(dialog->OkEnabled());
  PressOk(dialog);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(text_->text().toStdString(), c.payload);
  EXPECT_EQ(window_->model().text(), c.payload);
  EXPECT_TRUE(window_->model().HasSymbol());
}

std::string ContactPayload() {
  payloads::ContactFields fields;
  fields.name = "张伟";
  fields.org = "示例公司, 北京";
  fields.phones = {{payloads::PhoneType::kCell, "138 0000 0000"},
                   {payloads::PhoneType::kWork, "+86 10 1234 5678"}};
  fields.email = "zhang.wei@example.com";
  fields.note = "第一行\n第二行; 完";
  return payloads::Build(fields).payload;
}

std::string TransferPayload() {
  payloads::EpcFields fields;
  fields.name = "Anna Müller";
  fields.iban = "DE89 3704 0044 0532 0130 00";
  fields.amount = "12.5";
  fields.text = "Rechnung 42";
  return payloads::Build(fields).payload;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EachDialogTest,
    ::testing::Values(
        DialogCase{"Wifi",
                   PayloadKind::kWifi,
                   "无线网络",
                   "请填写网络名称（SSID）",
                   {{"wifiSsid", "家里的网络"}, {"wifiPassword", "pa;ss:wo,rd"}},
                   R"(WIFI:T:WPA;S:家里的网络;P:pa\;ss\:wo\,rd;;)"},
        // Every character the format escapes, in both fields.
        DialogCase{"WifiReservedCharacters",
                   PayloadKind::kWifi,
                   "无线网络",
                   "请填写网络名称（SSID）",
                   {{"wifiSsid", R"(a\b;c,d:e"f)"}, {"wifiPassword", R"(p\;,:"word)"}},
                   R"(WIFI:T:WPA;S:a\\b\;c\,d\:e\"f;P:p\\\;\,\:\"word;;)"},
        DialogCase{"Contact",
                   PayloadKind::kVCard,
                   "名片",
                   "请填写姓名",
                   {{"contactName", "张伟"},
                    {"contactOrg", "示例公司, 北京"},
                    {"contactCell", "138 0000 0000"},
                    {"contactWork", "+86 10 1234 5678"},
                    {"contactEmail", "zhang.wei@example.com"},
                    {"contactNote", "第一行\n第二行; 完"}},
                   ContactPayload()},
        DialogCase{"Place",
                   PayloadKind::kGeo,
                   "位置",
                   "请填写纬度",
                   {{"geoLatitude", "39.908823"}, {"geoLongitude", "116.397470"}},
                   "geo:39.908823,116.397470"},
        DialogCase{"Call",
                   PayloadKind::kCall,
                   "电话",
                   "请填写电话号码",
                   {{"callNumber", "+86 (10) 1234-5678"}},
                   "tel:+861012345678"},
        DialogCase{"Message",
                   PayloadKind::kSms,
                   "短信",
                   "请填写电话号码",
                   {{"smsNumber", "10086"}, {"smsBody", "你好"}},
                   "SMSTO:10086:你好"},
        DialogCase{"Mail",
                   PayloadKind::kMail,
                   "邮件",
                   "请填写收件人",
                   {{"mailAddress", "a@example.org"}, {"mailSubject", "会议"}, {"mailBody", "hi"}},
                   "mailto:a@example.org?subject=%E4%BC%9A%E8%AE%AE&body=hi"},
        DialogCase{"Transfer",
                   PayloadKind::kEpc,
                   "银行转账（SEPA）",
                   "请填写收款人",
                   {{"epcName", "Anna Müller"},
                    {"epcIban", "DE89 3704 0044 0532 0130 00"},
                    {"epcAmount", "12.5"},
                    {"epcText", "Rechnung 42"}},
                   TransferPayload()}),
    [](const auto& info) { return std::string(info.param.name); });

// The computer's time zone for one test.
class TimeZone {
 public:
  explicit TimeZone(const char* zone)
      : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZone() {
    NoWorkerRunning();
    if (had_) {
      qputenv("TZ", saved_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  QByteArray saved_;
  bool had_;
};

TEST_F(PayloadDialogsTest, EventTimesAreTheClocksAndTheBuilderConvertsThem) {
  const TimeZone beijing("Asia/Shanghai");  // UTC+8 all year
  PayloadDialog* dialog = OpenDialog(PayloadKind::kEvent);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("日程"));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("请填写标题"));
  EXPECT_FALSE(dialog->OkEnabled());
  Type(dialog, "eventSummary", QStringLiteral("周会; 第 3 次"));
  auto* start = Field<QDateTimeEdit>(dialog, "eventStart");
  auto* end = Field<QDateTimeEdit>(dialog, "eventEnd");
  start->setDateTime(QDateTime(QDate(2027, 1, 15), QTime(9, 30)));
  end->setDateTime(QDateTime(QDate(2027, 1, 15), QTime(9, 0)));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("结束须在开始之后（全天日程可在同一天结束）"));
  EXPECT_FALSE(dialog->OkEnabled());
  end->setDateTime(QDateTime(QDate(2027, 1, 15), QTime(10, 45)));
  Type(dialog, "eventLocation", QStringLiteral("三楼会议室"));
  EXPECT_EQ(dialog->Problem(), QString());

  PressOk(dialog);
  // 09:30 and 10:45 in Beijing are 01:30 and 02:45 UTC.
  EXPECT_EQ(text_->text(), QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:周会\\; 第 3 次\r\n"
                                          "DTSTART:20270115T013000Z\r\nDTEND:20270115T024500Z\r\n"
                                          "LOCATION:三楼会议室\r\nEND:VEVENT\r\n"));

  // All day: dates only, the same day allowed.
  dialog = OpenDialog(PayloadKind::kEvent);
  Type(dialog, "eventSummary", QStringLiteral("年会"));
  auto* all_day = Field<QCheckBox>(dialog, "eventAllDay");
  all_day->setFocus();
  QTest::keyClick(all_day, Qt::Key_Space);
  EXPECT_EQ(Field<QDateTimeEdit>(dialog, "eventStart")->displayFormat(),
            QStringLiteral("yyyy-MM-dd"));
  Field<QDateTimeEdit>(dialog, "eventStart")
      ->setDateTime(QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
  Field<QDateTimeEdit>(dialog, "eventEnd")->setDateTime(QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
  EXPECT_TRUE(Field<QCheckBox>(dialog, "eventAllDay")->isChecked());
  EXPECT_EQ(dialog->Problem(), QString());
  PressOk(dialog);
  EXPECT_FALSE(dialog->isVisible());
  // DTEND is exclusive: the day after the last.
  EXPECT_EQ(text_->text(), QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:年会\r\n"
                                          "DTSTART;VALUE=DATE:20270201\r\n"
                                          "DTEND;VALUE=DATE:20270202\r\nEND:VEVENT\r\n"));
}

TEST_F(PayloadDialogsTest, WrongFieldsTurnOkOffAndSayWhy) {
  PayloadDialog* dialog = OpenDialog(PayloadKind::kWifi);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, "wifiSsid", QStringLiteral("Home"));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("请填写密码"));
  Type(dialog, "wifiPassword", QStringLiteral("short"));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("密码须为 8 到 63 个字符，或 64 位十六进制数字"));
  EXPECT_FALSE(dialog->OkEnabled());
  // Enter while a field is wrong does nothing.
  QTest::keyClick(Field<QLineEdit>(dialog, "wifiPassword"), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(text_->text(), QStringLiteral("https://example.com/"));
  Type(dialog, "wifiPassword", QStringLiteral("long enough"));
  EXPECT_TRUE(dialog->OkEnabled());
  Field<QComboBox>(dialog, "wifiAuth")
      ->setCurrentIndex(WifiAuthPosition(payloads::WifiAuth::kNone));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("无密码的网络不能填密码"));
  EXPECT_FALSE(dialog->OkEnabled());
  Type(dialog, "wifiPassword", QString());
  EXPECT_TRUE(dialog->OkEnabled());
  Type(dialog, "wifiSsid", QStringLiteral("一二三四五六七八九十一"));  // 33 bytes
  EXPECT_EQ(dialog->Problem(),
            QStringLiteral("网络名称（SSID）太长：最多 32 字节（UTF-8，一个汉字占 3 字节）"));
  EXPECT_FALSE(dialog->OkEnabled());
  dialog->reject();

  dialog = OpenDialog(PayloadKind::kEpc);
  Type(dialog, "epcName", QStringLiteral("A"));
  Type(dialog, "epcIban", QStringLiteral("DE88 3704 0044 0532 0130 00"));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("IBAN 的校验数字不对（mod 97），请检查是否输错"));
  EXPECT_FALSE(dialog->OkEnabled());
  Type(dialog, "epcIban", QStringLiteral("DE89 3704 0044 0532 0130 00"));
  Type(dialog, "epcName", QString(71, u'a'));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("收款人太长：最多 70 个字符"));
  EXPECT_FALSE(dialog->OkEnabled());
}

TEST_F(PayloadDialogsTest, OneUndoBringsTheOldTextBack) {
  TypeText(QStringLiteral("my old text"));
  PayloadDialog* dialog = OpenDialog(PayloadKind::kGeo);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, "geoLatitude", QStringLiteral("-33.8568"));
  Type(dialog, "geoLongitude", QStringLiteral("151.2153"));
  PressOk(dialog);
  EXPECT_EQ(text_->text(), QStringLiteral("geo:-33.8568,151.2153"));
  QTest::keyClick(text_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text_->text(), QStringLiteral("my old text"));
  EXPECT_EQ(window_->model().text(), "my old text");
  QTest::keyClick(text_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(text_->text(), QStringLiteral("geo:-33.8568,151.2153"));
}

TEST_F(PayloadDialogsTest, MultiLinePayloadKeepsItsLineBreaks) {
  PayloadDialog* dialog = OpenDialog(PayloadKind::kVCard);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, "contactName", QStringLiteral("Anna"));
  PressOk(dialog);
  EXPECT_TRUE(text_->text().startsWith(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n")))
      << text_->text().toStdString();
  EXPECT_TRUE(window_->model().text().ends_with("END:VCARD\r\n") ||
              window_->model().text().ends_with("END:VCARD"));
  QTest::keyClick(text_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text_->text(), QStringLiteral("https://example.com/"));
}

TEST_F(PayloadDialogsTest, CancelLeavesTheText) {
  PayloadDialog* dialog = OpenDialog(PayloadKind::kCall);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, "callNumber", QStringLiteral("10086"));
  QTest::mouseClick(
      Field<QDialogButtonBox>(dialog, "payloadButtons")->button(QDialogButtonBox::Cancel),
      Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(text_->text(), QStringLiteral("https://example.com/"));
}

TEST_F(PayloadDialogsTest, TextBeyondAsciiSwitchesAnsiToUtf8AndSaysSo) {
  auto* encoding = Find<QComboBox>("encodingList");
  Choose(encoding, 0);  // ANSI
  ASSERT_EQ(window_->model().position(OptionList::kEncoding), 0);

  // ASCII only: the same bytes either way, nothing changes.
  PayloadDialog* dialog = OpenDialog(PayloadKind::kSms);
  Type(dialog, "smsNumber", QStringLiteral("10086"));
  Type(dialog, "smsBody", QStringLiteral("hello"));
  PressOk(dialog);
  EXPECT_EQ(encoding->currentIndex(), 0);
  EXPECT_EQ(window_->model().position(OptionList::kEncoding), 0);
  EXPECT_FALSE(status_->text().contains(QStringLiteral("UTF-8")));

  dialog = OpenDialog(PayloadKind::kSms);
  Type(dialog, "smsNumber", QStringLiteral("10086"));
  Type(dialog, "smsBody", QStringLiteral("你好"));
  PressOk(dialog);
  EXPECT_EQ(encoding->currentIndex(), 1);
  EXPECT_EQ(window_->model().position(OptionList::kEncoding), 1);
  const QString notice =
      QStringLiteral("已改用 UTF-8 编码：内容含有非 ASCII 字符，手机按 UTF-8 读取");
  // The notice follows the symbol's summary, which stays in front, and goes with the next change.
  EXPECT_TRUE(status_->text().startsWith(QStringLiteral("版本"))) << status_->text().toStdString();
  EXPECT_TRUE(status_->toolTip().contains(notice));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !status_->toolTip().contains(u'…'); }, 5000));
  EXPECT_TRUE(status_->toolTip().contains(notice));
  text_->setFocus();
  QTest::keyClick(text_, Qt::Key_End);
  QTest::keyClicks(text_, QStringLiteral("!"));
  EXPECT_FALSE(status_->toolTip().contains(notice));
}

TEST_F(PayloadDialogsTest, TransferSwitchesToLevelMAndSaysSo) {
  Choose("versionList", 20);
  ASSERT_EQ(window_->model().position(OptionList::kLevel), 3);  // H by default
  PayloadDialog* dialog = OpenDialog(PayloadKind::kEpc);
  Type(dialog, "epcName", QStringLiteral("Anna Müller"));
  Type(dialog, "epcIban", QStringLiteral("DE89370400440532013000"));
  PressOk(dialog);
  EXPECT_EQ(Find<QComboBox>("levelList")->currentIndex(), 1);
  EXPECT_EQ(window_->model().position(OptionList::kLevel), 1);
  EXPECT_EQ(Find<QComboBox>("versionList")->currentIndex(), 0);
  EXPECT_EQ(window_->model().position(OptionList::kVersion), 0);
  EXPECT_TRUE(status_->toolTip().contains(
      QStringLiteral("已改用容错 M和自动版本：银行转账二维码须为容错 M、版本不超过 13")));
  ASSERT_TRUE(window_->model().preview().has_value());

  // Chosen back to H: the line warns, after the symbol's summary, for as long as the transfer is
  // in such a symbol.
  Choose("levelList", 3);
  const QRegularExpressionMatch symbol =
      QRegularExpression(QStringLiteral("^版本 (\\d+)-H ")).match(status_->text());
  ASSERT_TRUE(symbol.hasMatch()) << status_->text().toStdString();
  const QString warning = QStringLiteral(
                              "⚠ 银行转账须用容错 M、版本不超过 13 的二维码（现为 %1-H），"
                              "银行应用可能不收")
                              .arg(symbol.captured(1));
  EXPECT_TRUE(status_->toolTip().contains(warning)) << status_->toolTip().toStdString();
  Choose("levelList", 1);
  EXPECT_TRUE(status_->text().startsWith(QStringLiteral("版本 "))) << status_->text().toStdString();
  EXPECT_FALSE(status_->toolTip().contains(QStringLiteral("银行应用可能不收")));
}

// Every file under folder whose bytes hold needle.
QStringList FilesHolding(const QString& folder, const QByteArray& needle) {
  QStringList found;
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
  }
  return found;
}

TEST_F(PayloadDialogsTest, CurrentNetworkFillsTheFieldsAndThePasswordOnlyOnRequest) {
  FakeNmcli& nmcli = *nmcli_;
  const std::string password = R"(p;a,s:s"w\d)";
  nmcli.Answer({WifiListing()}, {Details("咖啡馆 Wi-Fi", "yes", "sae")},
               {"802-11-wireless-security.psk:" + password + "\n"});
  PayloadDialog* dialog = OpenDialog(PayloadKind::kWifi);
  ASSERT_NE(dialog, nullptr);
  auto* line = Field<QLabel>(dialog, "wifiQueryLine");
  auto* read_password = Field<QPushButton>(dialog, "readPassword");
  EXPECT_EQ(Field<QPushButton>(dialog, "useCurrentNetwork")->text(),
            QStringLiteral("使用当前网络"));
  EXPECT_FALSE(read_password->isEnabled());

  ::testing::internal::CaptureStderr();
  QTest::mouseClick(Field<QPushButton>(dialog, "useCurrentNetwork"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return line->text() == QStringLiteral("已填入当前网络 “咖啡馆 Wi-Fi”"); }, 5000))
      << line->text().toStdString();
  EXPECT_EQ(Field<QLineEdit>(dialog, "wifiSsid")->text(), QStringLiteral("咖啡馆 Wi-Fi"));
  EXPECT_EQ(Field<QComboBox>(dialog, "wifiAuth")->currentIndex(),
            WifiAuthPosition(payloads::WifiAuth::kSae));
  EXPECT_TRUE(Field<QCheckBox>(dialog, "wifiHidden")->isChecked());
  EXPECT_EQ(Field<QLineEdit>(dialog, "wifiPassword")->text(), QString());
  EXPECT_EQ(dialog->Problem(), QStringLiteral("请填写密码"));
  // Only the network was asked for.
  EXPECT_EQ(nmcli.Log().find("--show-secrets"), std::string::npos);
  ASSERT_TRUE(read_password->isEnabled());

  QTest::mouseClick(read_password, Qt::LeftButton);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return line->text() == QStringLiteral("已填入当前网络的密码"); }, 5000))
      << line->text().toStdString();
  auto* password_field = Field<QLineEdit>(dialog, "wifiPassword");
  EXPECT_EQ(password_field->text().toStdString(), password);
  EXPECT_EQ(password_field->echoMode(), QLineEdit::Password);
  EXPECT_NE(nmcli.Log().find("--show-secrets"), std::string::npos);
  EXPECT_TRUE(dialog->OkEnabled());

  if (const QByteArray shot = qgetenv("PELORIM_WIFI_DIALOG_SCREENSHOT"); !shot.isEmpty()) {
    dialog->grab().save(QString::fromLocal8Bit(shot));
  }
  payloads::WifiFields fields;
  fields.ssid = "咖啡馆 Wi-Fi";
  fields.password = password;
  fields.auth = payloads::WifiAuth::kSae;
  fields.hidden = true;
  PressOk(dialog);
  EXPECT_EQ(text_->text().toStdString(), payloads::Build(fields).payload);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("s\"w"), std::string::npos) << said;
  // Nothing kept it: no file of the user's home holds it.
  EXPECT_EQ(FilesHolding(home_, QByteArray::fromStdString(password)), QStringList());
}

TEST_F(PayloadDialogsTest, SlowNetworkManagerNeitherFreezesTheDialogNorOutlivesIt) {
  nmcli_->Answer(test_support::Hangs());
  PayloadDialog* dialog = OpenDialog(PayloadKind::kWifi);
  ASSERT_NE(dialog, nullptr);
  auto* line = Field<QLabel>(dialog, "wifiQueryLine");
  auto* ask = Field<QPushButton>(dialog, "useCurrentNetwork");
  QTest::mouseClick(ask, Qt::LeftButton);
  EXPECT_EQ(line->text(), QStringLiteral("正在询问 NetworkManager…"));
  EXPECT_FALSE(ask->isEnabled());
  // The fields take typing while nmcli does not answer.
  Type(dialog, "wifiSsid", QStringLiteral("typed meanwhile"));
  EXPECT_EQ(dialog->Problem(), QStringLiteral("请填写密码"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return line->text() == QStringLiteral("nmcli 在 2 秒内没有回答，已放弃"); }, 10000))
      << line->text().toStdString();
  EXPECT_EQ(Field<QLineEdit>(dialog, "wifiSsid")->text(), QStringLiteral("typed meanwhile"));
  EXPECT_TRUE(ask->isEnabled());

  // Closed while a question runs: the answer comes to nobody.
  QTest::mouseClick(ask, Qt::LeftButton);
  dialog->reject();
  QTest::qWait(2500);
  EXPECT_EQ(window_->findChildren<PayloadDialog*>().size(), 0);
  EXPECT_EQ(text_->text(), QStringLiteral("https://example.com/"));
}

struct QueryFailureCase {
  const char* name;
  bool installed;
  test_support::FakeAnswer listing;
  QString line;
};

class CurrentNetworkFailureTest : public PayloadDialogsTest,
                                  public ::testing::WithParamInterface<QueryFailureCase> {
 protected:
  bool NmcliAlone() const override { return !GetParam().installed; }
};

TEST_P(CurrentNetworkFailureTest, OneLineSaysWhyAndTheFieldsStay) {
  if (GetParam().installed) nmcli_->Answer(GetParam().listing);
  PayloadDialog* dialog = OpenDialog(PayloadKind::kWifi);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, "wifiSsid", QStringLiteral("typed"));
  auto* line = Field<QLabel>(dialog, "wifiQueryLine");
  QTest::mouseClick(Field<QPushButton>(dialog, "useCurrentNetwork"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return line->text() == GetParam().line; }, 5000))
      << line->text().toStdString();
  EXPECT_EQ(Field<QLineEdit>(dialog, "wifiSsid")->text(), QStringLiteral("typed"));
  EXPECT_FALSE(Field<QPushButton>(dialog, "readPassword")->isEnabled());
  EXPECT_TRUE(Field<QPushButton>(dialog, "useCurrentNetwork")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CurrentNetworkFailureTest,
    ::testing::Values(
        QueryFailureCase{
            "Missing", false, {}, "找不到 nmcli：本机没有安装 NetworkManager 的命令行工具"},
        QueryFailureCase{"NotRunning", true,
                         test_support::Exits(8, "Error: NetworkManager is not running.\n"),
                         "NetworkManager 没有运行"},
        QueryFailureCase{"Garbage", true, {"\x01\x02 what?\n"}, "nmcli 的回答无法识别"},
        QueryFailureCase{"NoWifi", true, {""}, "当前没有已连接的无线网络"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorim
