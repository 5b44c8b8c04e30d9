// SPDX-License-Identifier: MIT
#include "windows/payload_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <string>
#include <utility>

#include "payloads/contact.h"
#include "payloads/current_wifi.h"
#include "payloads/epc.h"
#include "payloads/event.h"
#include "payloads/short_payloads.h"
#include "payloads/wifi.h"
#include "windows/main_window.h"
#include "windows/payload_forms.h"

namespace pelorim {

namespace {

using payloads::BuildResult;
using payloads::PayloadKind;

// The length is passed along, so the view need not end in a zero byte. Bytes that are not valid
// UTF-8 come out as replacement characters.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// The way back from Q(): toStdString() writes UTF-8, so text read from a field and shown again
// through Q() keeps its non-ASCII characters.
std::string S(const QString& text) {
  return text.toStdString();
}

// Looks the kind up row by row in kPayloadChoices; a kind without a row gives an empty title.
QString TitleOf(PayloadKind kind) {
  for (const PayloadChoice& choice : kPayloadChoices) {
    if (choice.kind == kind) return Q(choice.title);
  }
  return {};
}

// Takes the clock fields as the QDateTime holds them, with no change of time zone. Milliseconds
// are dropped.
payloads::CivilTime CivilTimeOf(const QDateTime& when) {
  const QDate date = when.date();
  const QTime time = when.time();
  return payloads::CivilTime{date.year(), date.month(),  date.day(),
                             time.hour(), time.minute(), time.second()};
}

// The dialogs, one class each: the widgets of the fields, read into the builder's field struct.

class WifiDialog : public PayloadDialog {
 public:
  // The rows appear in the order in which they are added here. The widgets are children of the
  // dialog and are deleted with it.
  WifiDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kWifi), std::move(accepted), parent) {
    ssid_ = AddLine("网络名称（SSID）：", "wifiSsid");
    // The captions are added in the order of kWifiAuthChoices, because Fields() uses the list's
    // index to look up the same array.
    QStringList auths;
    for (const WifiAuthChoice& choice : kWifiAuthChoices)
      auths << Q(choice.caption);
    auth_ = AddList("加密方式：", "wifiAuth", auths);
    password_ = AddLine("密码：", "wifiPassword");
    password_->setEchoMode(QLineEdit::Password);
    // Made by hand rather than with AddCheck(), so that ticking it changes only how the password
    // is displayed and does not run the builder again.
    show_password_ = new QCheckBox(QStringLiteral("显示密码"), this);
    show_password_->setObjectName(QStringLiteral("wifiShowPassword"));
    form()->addRow(QString(), show_password_);
    connect(show_password_, &QCheckBox::toggled, this, [this](bool shown) {
      password_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    hidden_ = AddCheck("隐藏网络（不广播名称）", "wifiHidden");

    // NetworkManager's answers: the network first, its password only on the second button.
    auto* buttons = new QHBoxLayout;
    use_current_ = new QPushButton(QString::fromUtf8(kUseCurrentNetworkCaption), this);
    use_current_->setObjectName(QStringLiteral("useCurrentNetwork"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field could
    // then press this one instead of OK.
    use_current_->setAutoDefault(false);
    read_password_ = new QPushButton(QString::fromUtf8(kReadPasswordCaption), this);
    read_password_->setObjectName(QStringLiteral("readPassword"));
    read_password_->setAutoDefault(false);
    // Stays disabled until NetworkAnswered() has a network that is protected by a password.
    read_password_->setEnabled(false);
    read_password_->setToolTip(
        QStringLiteral("向 NetworkManager 读取当前网络保存的密码（可能需要授权）"));
    buttons->addWidget(use_current_);
    buttons->addWidget(read_password_);
    buttons->addStretch();
    form()->addRow(buttons);
    query_line_ = new QLabel(this);
    query_line_->setObjectName(QStringLiteral("wifiQueryLine"));
    query_line_->setWordWrap(true);
    form()->addRow(query_line_);
    connect(use_current_, &QPushButton::clicked, this, &WifiDialog::AskNetwork);
    connect(read_password_, &QPushButton::clicked, this, &WifiDialog::AskPassword);
    // Connected before any future is set, so even an answer that comes at once is not missed. The
    // watcher lives in the dialog's thread, so the slot may touch the widgets.
    connect(&network_watcher_, &QFutureWatcher<CurrentWifiAnswer>::finished, this,
            &WifiDialog::NetworkAnswered);
    connect(&password_watcher_, &QFutureWatcher<WifiPasswordAnswer>::finished, this,
            &WifiDialog::PasswordAnswered);
    Ready();
  }

 private:
  payloads::WifiFields Fields() const {
    payloads::WifiFields fields;
    fields.ssid = S(ssid_->text());
    fields.password = S(password_->text());
    // currentIndex() is -1 when nothing is selected; max() turns that into row 0 before the cast,
    // which would otherwise make a huge index. Index 2 stays 2.
    fields.auth =
        kWifiAuthChoices[static_cast<std::size_t>(std::max(0, auth_->currentIndex()))].auth;
    fields.hidden = hidden_->isChecked();
    return fields;
  }
  // The reverse of Fields(). Each setter that changes a value signals Refresh(), so the problem
  // line may pass through states in between and ends up matching the complete set.
  void Show(const payloads::WifiFields& fields) {
    ssid_->setText(Q(fields.ssid));
    auth_->setCurrentIndex(WifiAuthPosition(fields.auth));
    password_->setText(Q(fields.password));
    hidden_->setChecked(fields.hidden);
  }
  // The type of the struct selects the builder. The namespace must be written out, because the
  // member Build() hides the free functions of that name.
  BuildResult Build() const override { return payloads::Build(Fields()); }
  PayloadKind Kind() const override { return PayloadKind::kWifi; }

  // The questions run on Qt's thread pool: nmcli may take up to its time limit, and the dialog
  // stays responsive meanwhile. A dialog closed before the answer drops it.
  void AskNetwork() {
    // Setting a new future on a watcher that is still running would drop the answer it waits for.
    if (network_watcher_.isRunning()) return;
    use_current_->setEnabled(false);
    read_password_->setEnabled(false);
    query_line_->setText(QStringLiteral("正在询问 NetworkManager…"));
    // The lambda captures nothing, so the worker thread never reaches the dialog or its widgets.
    network_watcher_.setFuture(QtConcurrent::run([] { return QueryCurrentWifi(); }));
  }
  void NetworkAnswered() {
    const CurrentWifiAnswer answer = network_watcher_.result();
    use_current_->setEnabled(true);
    // On failure only the status line changes; whatever the user has typed stays in the fields.
    if (!answer.network) {
      query_line_->setText(Q(answer.failure));
      return;
    }
    // Kept for AskPassword(), which asks about this network whatever the user later types as the
    // name.
    current_ = *answer.network;
    Show(WifiFieldsOf(*current_));  // the password field is emptied: it belongs to another network
    // An open network has no password to read, so the button stays disabled for it.
    read_password_->setEnabled(current_->security != CurrentWifiSecurity::kNone);
    query_line_->setText(QStringLiteral("已填入当前网络 “%1”").arg(Q(current_->ssid)));
  }
  void AskPassword() {
    // current_ is dereferenced below, so it must hold a network; the second test keeps a running
    // question from being replaced.
    if (!current_ || password_watcher_.isRunning()) return;
    read_password_->setEnabled(false);
    query_line_->setText(QStringLiteral("正在向 NetworkManager 读取密码…"));
    // The network is copied into the task, since current_ belongs to the dialog's thread and may
    // change or go away while the worker runs.
    password_watcher_.setFuture(
        QtConcurrent::run([network = *current_] { return QueryWifiPassword(network); }));
  }
  void PasswordAnswered() {
    const WifiPasswordAnswer answer = password_watcher_.result();
    // Enabled again before the outcome is looked at, so that a refused or failed reading can be
    // tried again.
    read_password_->setEnabled(true);
    if (!answer.password) {
      query_line_->setText(Q(answer.failure));
      return;
    }
    // Fires textChanged and so checks the form again. The echo mode is untouched: the password
    // shows as dots unless the show box is ticked.
    password_->setText(Q(*answer.password));
    query_line_->setText(QStringLiteral("已填入当前网络的密码"));
  }

  QLineEdit* ssid_ = nullptr;
  QComboBox* auth_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* show_password_ = nullptr;
  QCheckBox* hidden_ = nullptr;
  QPushButton* use_current_ = nullptr;
  QPushButton* read_password_ = nullptr;
  QLabel* query_line_ = nullptr;
  // Empty until NetworkManager first names a network; from then on the last one it named.
  std::optional<CurrentWifi> current_;
  QFutureWatcher<CurrentWifiAnswer> network_watcher_;
  QFutureWatcher<WifiPasswordAnswer> password_watcher_;
};

class ContactDialog : public PayloadDialog {
 public:
  // One dialog serves both contact formats. It is titled as a vCard, and Kind() tells the two
  // apart by the format list.
  ContactDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kVCard), std::move(accepted), parent) {
    QStringList formats;
    for (const ContactFormatChoice& choice : kContactFormatChoices)
      formats << Q(choice.caption);
    format_ = AddList("格式：", "contactFormat", formats);
    name_ = AddLine("姓名：", "contactName", "张伟 或 Anna Müller");
    org_ = AddLine("单位：", "contactOrg");
    title_ = AddLine("职位：", "contactTitle");
    cell_ = AddLine("手机：", "contactCell");
    work_ = AddLine("工作电话：", "contactWork");
    home_ = AddLine("住宅电话：", "contactHome");
    email_ = AddLine("电子邮箱：", "contactEmail");
    url_ = AddLine("网址：", "contactUrl");
    address_ = AddLine("地址：", "contactAddress");
    birthday_ = AddLine("生日：", "contactBirthday", "YYYY-MM-DD");
    note_ = AddText("备注：", "contactNote");
    Ready();
  }

 private:
  payloads::ContactFields Fields() const {
    payloads::ContactFields fields;
    // As in the Wi-Fi dialog, the list's position is the index into the array that supplied the
    // captions, and -1 counts as 0.
    fields.format =
        kContactFormatChoices[static_cast<std::size_t>(std::max(0, format_->currentIndex()))]
            .format;
    fields.name = S(name_->text());
    fields.org = S(org_->text());
    fields.title = S(title_->text());
    // Fixes the order of the numbers in the payload fields: mobile, work, home, whatever order
    // they were typed in.
    const std::pair<payloads::PhoneType, const QLineEdit*> phones[] = {
        {payloads::PhoneType::kCell, cell_},
        {payloads::PhoneType::kWork, work_},
        {payloads::PhoneType::kHome, home_}};
    for (const auto& [type, line] : phones) {
      // An empty line adds no entry: with only mobile and home filled in, phones holds two
      // entries, kCell and then kHome. A line of spaces is not empty and is passed to the builder.
      if (!line->text().isEmpty()) fields.phones.push_back({type, S(line->text())});
    }
    fields.email = S(email_->text());
    fields.url = S(url_->text());
    fields.address = S(address_->text());
    fields.birthday = S(birthday_->text());
    fields.note = S(note_->toPlainText());
    return fields;
  }
  BuildResult Build() const override { return payloads::Build(Fields()); }
  // Read from the list at each call, so the error text in Refresh() and the kind reported by
  // accept() follow the format selected at that moment.
  PayloadKind Kind() const override {
    return Fields().format == payloads::ContactFormat::kMeCard ? PayloadKind::kMeCard
                                                               : PayloadKind::kVCard;
  }

  QComboBox* format_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* org_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* cell_ = nullptr;
  QLineEdit* work_ = nullptr;
  QLineEdit* home_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* url_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLineEdit* birthday_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
};

class EventDialog : public PayloadDialog {
 public:
  EventDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kEvent), std::move(accepted), parent) {
    summary_ = AddLine("标题：", "eventSummary");
    all_day_ = AddCheck("全天", "eventAllDay");
    // The next full hour, for an hour.
    const QDateTime now = QDateTime::currentDateTime();
    // Minutes and seconds are cut off, then whole hours are added: at 14:25 this is 14:00, the
    // start 15:00 and the end 16:00. At 23:10 the start becomes 00:00 of the next day, since
    // addSecs() carries into the date.
    const QDateTime start(now.date(), QTime(now.time().hour(), 0));
    start_ = AddTime("开始：", "eventStart", start.addSecs(3600));
    has_end_ = AddCheck("有结束时间", "eventHasEnd");
    end_ = AddTime("结束：", "eventEnd", start.addSecs(7200));
    // Ticked before the connection to end_ below exists; that does no harm, as a new end_ is
    // already enabled and so agrees with the box.
    has_end_->setChecked(true);
    location_ = AddLine("地点：", "eventLocation");
    description_ = AddText("说明：", "eventDescription");
    // Changes only what the two fields display. Fields() reads their date and time, not the text
    // shown, and passes the all-day choice on as a flag of its own.
    connect(all_day_, &QCheckBox::toggled, this, [this](bool whole_days) {
      const QString format =
          whole_days ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm");
      start_->setDisplayFormat(format);
      end_->setDisplayFormat(format);
    });
    connect(has_end_, &QCheckBox::toggled, end_, &QWidget::setEnabled);
    Ready();
  }

 private:
  // The date counterpart of the base class's Add methods: it makes the widget, adds its row and
  // has each change call Refresh(). The first value goes in through the constructor, before the
  // signal is connected.
  QDateTimeEdit* AddTime(const char* label, const char* name, const QDateTime& when) {
    auto* edit = new QDateTimeEdit(when, this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edit->setCalendarPopup(true);
    form()->addRow(QString::fromUtf8(label), edit);
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { Refresh(); });
    return edit;
  }
  payloads::EventFields Fields() const {
    payloads::EventFields fields;
    fields.summary = S(summary_->text());
    // One tick box governs both ends, so the start and the end are always both whole days or both
    // clock times.
    const bool whole_days = all_day_->isChecked();
    // The times as the computer's clock shows them; the builder converts them to UTC.
    fields.start = payloads::EventTime{CivilTimeOf(start_->dateTime()), whole_days, std::nullopt};
    // With the box unticked the end is left unset, though the disabled field still holds a time.
    if (has_end_->isChecked()) {
      fields.end = payloads::EventTime{CivilTimeOf(end_->dateTime()), whole_days, std::nullopt};
    }
    fields.location = S(location_->text());
    fields.description = S(description_->toPlainText());
    return fields;
  }
  BuildResult Build() const override { return payloads::Build(Fields()); }
  PayloadKind Kind() const override { return PayloadKind::kEvent; }

  QLineEdit* summary_ = nullptr;
  QCheckBox* all_day_ = nullptr;
  QDateTimeEdit* start_ = nullptr;
  QCheckBox* has_end_ = nullptr;
  QDateTimeEdit* end_ = nullptr;
  QLineEdit* location_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
};

class PlaceDialog : public PayloadDialog {
 public:
  PlaceDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kGeo), std::move(accepted), parent) {
    latitude_ = AddLine("纬度：", "geoLatitude", "39.908823（北纬为正）");
    longitude_ = AddLine("经度：", "geoLongitude", "116.397470（东经为正）");
    Ready();
  }

 private:
  // The coordinates go to the builder as typed, with no conversion to a number here, so no digits
  // are lost to rounding on the way.
  BuildResult Build() const override {
    return payloads::Build(payloads::GeoFields{S(latitude_->text()), S(longitude_->text())});
  }
  PayloadKind Kind() const override { return PayloadKind::kGeo; }

  QLineEdit* latitude_ = nullptr;
  QLineEdit* longitude_ = nullptr;
};

class CallDialog : public PayloadDialog {
 public:
  CallDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kCall), std::move(accepted), parent) {
    number_ = AddLine("电话号码：", "callNumber", "+86 10 1234 5678");
    Ready();
  }

 private:
  // The number is passed on with its spaces and signs; accepting or rejecting them is left to the
  // builder.
  BuildResult Build() const override {
    return payloads::Build(payloads::CallFields{S(number_->text())});
  }
  PayloadKind Kind() const override { return PayloadKind::kCall; }

  QLineEdit* number_ = nullptr;
};

class MessageDialog : public PayloadDialog {
 public:
  MessageDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kSms), std::move(accepted), parent) {
    number_ = AddLine("电话号码：", "smsNumber");
    body_ = AddText("内容：", "smsBody");
    Ready();
  }

 private:
  // toPlainText() separates lines with a single "\n" on every platform, so the builder sees one
  // kind of line break.
  BuildResult Build() const override {
    return payloads::Build(payloads::SmsFields{S(number_->text()), S(body_->toPlainText())});
  }
  PayloadKind Kind() const override { return PayloadKind::kSms; }

  QLineEdit* number_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
};

class MailDialog : public PayloadDialog {
 public:
  MailDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kMail), std::move(accepted), parent) {
    address_ = AddLine("收件人：", "mailAddress", "name@example.org");
    subject_ = AddLine("主题：", "mailSubject");
    body_ = AddText("正文：", "mailBody");
    Ready();
  }

 private:
  BuildResult Build() const override {
    return payloads::Build(
        payloads::MailFields{S(address_->text()), S(subject_->text()), S(body_->toPlainText())});
  }
  PayloadKind Kind() const override { return PayloadKind::kMail; }

  QLineEdit* address_ = nullptr;
  QLineEdit* subject_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
};

class TransferDialog : public PayloadDialog {
 public:
  TransferDialog(Accepted accepted, QWidget* parent)
      : PayloadDialog(TitleOf(PayloadKind::kEpc), std::move(accepted), parent) {
    name_ = AddLine("收款人：", "epcName");
    iban_ = AddLine("IBAN：", "epcIban", "DE89 3704 0044 0532 0130 00");
    bic_ = AddLine("BIC（可选）：", "epcBic");
    amount_ = AddLine("金额（欧元，可选）：", "epcAmount", "12.50");
    purpose_ = AddLine("用途代码（可选）：", "epcPurpose", "GDDS");
    reference_ = AddLine("RF 付款参考（可选）：", "epcReference", "RF18 5390 0754 7034");
    text_ = AddLine("附言（可选）：", "epcText");
    note_ = AddLine("给付款人的信息（可选）：", "epcNote");
    Ready();
  }

 private:
  // Optional fields are passed like the others: one left blank reaches the builder as an empty
  // string.
  BuildResult Build() const override {
    payloads::EpcFields fields;
    fields.name = S(name_->text());
    fields.iban = S(iban_->text());
    fields.bic = S(bic_->text());
    fields.amount = S(amount_->text());
    fields.purpose = S(purpose_->text());
    fields.reference = S(reference_->text());
    fields.text = S(text_->text());
    fields.note = S(note_->text());
    return payloads::Build(fields);
  }
  PayloadKind Kind() const override { return PayloadKind::kEpc; }

  QLineEdit* name_ = nullptr;
  QLineEdit* iban_ = nullptr;
  QLineEdit* bic_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QLineEdit* purpose_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QLineEdit* text_ = nullptr;
  QLineEdit* note_ = nullptr;
};

}  // namespace

// Stacks the form, the problem line and the buttons. Derived constructors add their rows later,
// yet these appear on top because form_ already has the first place in the layout. Build() must
// not be called from here, as the derived part of the object does not exist yet.
PayloadDialog::PayloadDialog(const QString& title, Accepted accepted, QWidget* parent)
    : QDialog(parent), accepted_(std::move(accepted)) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  form_ = new QFormLayout;
  layout->addLayout(form_);
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("payloadProblem"));
  problem_->setWordWrap(true);
  QPalette colours = problem_->palette();
  colours.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
  problem_->setPalette(colours);
  layout->addWidget(problem_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("payloadButtons"));
  buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  layout->addWidget(buttons_);
  // QDialog::accept is virtual, so this connection runs the override below, with its check of the
  // fields.
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The line belongs to the dialog; the caller keeps the pointer only to read it. textChanged also
// fires for setText(), so values filled in by code are checked like typed ones.
QLineEdit* PayloadDialog::AddLine(const char* label, const char* name, const char* placeholder) {
  auto* line = new QLineEdit(this);
  line->setObjectName(QString::fromUtf8(name));
  if (placeholder != nullptr) line->setPlaceholderText(QString::fromUtf8(placeholder));
  line->setMinimumWidth(260);
  form_->addRow(QString::fromUtf8(label), line);
  connect(line, &QLineEdit::textChanged, this, [this] { Refresh(); });
  return line;
}

QPlainTextEdit* PayloadDialog::AddText(const char* label, const char* name) {
  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QString::fromUtf8(name));
  // Tab moves to the next field, as it does in the one-line fields, instead of being typed into
  // the text.
  text->setTabChangesFocus(true);
  text->setFixedHeight(70);
  form_->addRow(QString::fromUtf8(label), text);
  connect(text, &QPlainTextEdit::textChanged, this, [this] { Refresh(); });
  return text;
}

QComboBox* PayloadDialog::AddList(const char* label, const char* name, const QStringList& items) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::fromUtf8(name));
  // Filling an empty list selects its first item, so a list starts at position 0. This happens
  // before the signal is connected.
  list->addItems(items);
  form_->addRow(QString::fromUtf8(label), list);
  connect(list, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  return list;
}

QCheckBox* PayloadDialog::AddCheck(const char* caption, const char* name) {
  auto* check = new QCheckBox(QString::fromUtf8(caption), this);
  check->setObjectName(QString::fromUtf8(name));
  // The empty label puts the box in the column of the fields, in line with the inputs above and
  // below it.
  form_->addRow(QString(), check);
  connect(check, &QCheckBox::toggled, this, [this] { Refresh(); });
  return check;
}

// Built afresh from the fields at each call; no result is stored in the dialog.
payloads::BuildResult PayloadDialog::Result() const {
  return Build();
}

// The message left by the last Refresh(), empty when the fields build without an error.
QString PayloadDialog::Problem() const {
  return problem_->text();
}

bool PayloadDialog::OkEnabled() const {
  return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

// Must be the last call of each derived constructor. Build() reads all the field pointers, and
// those not yet created are null; until this call Refresh() does nothing.
void PayloadDialog::Ready() {
  ready_ = true;
  Refresh();
}

void PayloadDialog::Refresh() {
  if (!ready_) return;  // a field set while the form is being built
  const BuildResult result = Build();
  // The kind goes along with the error, so the text can depend on the kind of payload. Without an
  // error the old message is cleared.
  problem_->setText(result.error ? Q(FieldErrorText(*result.error, Kind())) : QString());
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(result.ok());
}

void PayloadDialog::accept() {
  // Built again rather than remembered, so the payload handed over is that of the fields as they
  // are now.
  const BuildResult result = Build();
  if (!result.ok()) return;  // Enter in a field while one is wrong
  // The callback runs while the dialog is still open and alive; the base accept() afterwards
  // closes it and leads to its deletion. An empty callback is skipped.
  if (accepted_) accepted_(Kind(), Q(result.payload));
  QDialog::accept();
}

PayloadDialog* OpenPayloadDialog(PayloadKind kind, PayloadDialog::Accepted accepted,
                                 QWidget* parent) {
  PayloadDialog* dialog = nullptr;
  // Each kind needs a case here, since the dialog is used straight after the switch.
  switch (kind) {
    case PayloadKind::kWifi:
      dialog = new WifiDialog(std::move(accepted), parent);
      break;
    // Both kinds open the same dialog, which starts at the first row of its format list; the kind
    // finally made depends on that list.
    case PayloadKind::kVCard:
    case PayloadKind::kMeCard:
      dialog = new ContactDialog(std::move(accepted), parent);
      break;
    case PayloadKind::kEvent:
      dialog = new EventDialog(std::move(accepted), parent);
      break;
    case PayloadKind::kGeo:
      dialog = new PlaceDialog(std::move(accepted), parent);
      break;
    case PayloadKind::kCall:
      dialog = new CallDialog(std::move(accepted), parent);
      break;
    case PayloadKind::kSms:
      dialog = new MessageDialog(std::move(accepted), parent);
      break;
    case PayloadKind::kMail:
      dialog = new MailDialog(std::move(accepted), parent);
      break;
    case PayloadKind::kEpc:
      dialog = new TransferDialog(std::move(accepted), parent);
      break;
  }
  dialog->setObjectName(QStringLiteral("payloadDialog"));
  // Gone once it is closed, by OK, Cancel or Escape.
  QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  // Shows the dialog modal to its window and returns at once, so the payload arrives later through
  // the callback. The returned pointer is good only until the dialog has been closed and deleted.
  dialog->open();
  return dialog;
}

void AddPayloadActions(QMenu& menu, MainWindow& window) {
  for (const PayloadChoice& choice : kPayloadChoices) {
    QAction* action = menu.addAction(Q(choice.caption));
    action->setObjectName(Q(choice.object_name));
    action->setToolTip(Q(choice.tip));
    action->setStatusTip(Q(choice.tip));
    // A copy for the lambda, which runs long after this loop has ended.
    const PayloadKind kind = choice.kind;
    // With the window as context, the connection ends when the window is destroyed. The dialog is
    // its child too, so the reference captured by the inner callback does not outlive it.
    QObject::connect(action, &QAction::triggered, &window, [&window, kind] {
      OpenPayloadDialog(
          kind,
          [&window](PayloadKind made, const QString& payload) {
            // The kind made is used, not the one the menu entry stands for: the contact dialog may
            // report either of its two formats.
            window.InsertPayload(made, payload);
          },
          &window);
    });
  }
}

// Puts a finished payload into the text box. The options are switched first and the text comes
// last, so that the generation started by the new text already uses them.
void MainWindow::InsertPayload(payloads::PayloadKind kind, const QString& payload) {
  // Decides from the payload and the three current list positions which options have to change; an
  // option whose flag is not set keeps the user's choice.
  const PayloadInsertion plan = PlanPayloadInsertion(
      kind, S(payload), model_.position(OptionList::kEncoding), model_.position(OptionList::kLevel),
      model_.position(OptionList::kVersion));
  const auto choose = [this](OptionList list, int position) {
    QComboBox* box = option_lists_[static_cast<int>(list)];
    {
      // Keeps the box from signalling this change. The model is told directly below, once, and so
      // the box and the model hold the same position.
      const QSignalBlocker blocker(box);
      box->setCurrentIndex(position);
    }
    model_.SelectPosition(list, position);
  };
  if (plan.switch_to_utf8) choose(OptionList::kEncoding, 1);
  // Levels count from 1 and list positions from 0, hence the subtraction: a level of 2 would be
  // position 1.
  if (plan.switch_to_level_m) choose(OptionList::kLevel, payloads::kEpcLevel - 1);
  if (plan.switch_to_automatic_version) choose(OptionList::kVersion, 0);
  // Replaced as an edit (not setText, which forgets the undo history), so that one undo brings
  // the old text back; the change handler runs the generation.
  text_input_->setFocus(Qt::OtherFocusReason);
  // With everything selected, insert() replaces the whole text instead of adding to it at the
  // cursor.
  text_input_->selectAll();
  text_input_->insert(payload);
  // insert() delivers textChanged before it returns, so the notice is set after the change handler
  // has run, and ShowModel() then displays the model with it.
  model_.SetNotice(plan.notice);
  ShowModel();
}

}  // namespace pelorim
