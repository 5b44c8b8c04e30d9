// SPDX-License-Identifier: MIT
// The dialogs of the 插入 actions: one small form per kind of payload (Wi-Fi network, contact,
// event, place, call, message, mail, SEPA transfer). Each reads its fields into the builders'
// plain field structs and asks the builder, on every change, for the payload; while a field is
// wrong the OK button is off and the line under the fields says why. On OK the main window puts
// the payload into its text box (MainWindow::InsertPayload).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "payloads/field_error.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;

namespace pelorim {

class MainWindow;

// Adds the eight actions (kPayloadChoices) to menu, in order. Each opens its dialog over window
// without blocking; the dialog's OK puts the payload into window's text box.
void AddPayloadActions(QMenu& menu, MainWindow& window);

class PayloadDialog : public QDialog {
 public:
  using Accepted = std::function<void(payloads::PayloadKind kind, const QString& payload)>;

  // The payload for the fields as they are, or the first field that is wrong.
  payloads::BuildResult Result() const;
  // The line that says what is wrong; empty when the fields are good.
  QString Problem() const;
  bool OkEnabled() const;

 protected:
  PayloadDialog(const QString& title, Accepted accepted, QWidget* parent);
  // The builder over the fields as the widgets hold them, and the kind of payload they make.
  virtual payloads::BuildResult Build() const = 0;
  virtual payloads::PayloadKind Kind() const = 0;

  QFormLayout* form() const { return form_; }
  // Form rows whose every change checks the fields again.
  QLineEdit* AddLine(const char* label, const char* name, const char* placeholder = nullptr);
  QPlainTextEdit* AddText(const char* label, const char* name);
  QComboBox* AddList(const char* label, const char* name, const QStringList& items);
  QCheckBox* AddCheck(const char* caption, const char* name);
  // Called by the subclass once its fields are all there: from then on every change asks the
  // builder again (Refresh).
  void Ready();
  // Asks the builder again and shows what it says.
  void Refresh();

 private:
  void accept() override;

  Accepted accepted_;
  QFormLayout* form_ = nullptr;
  QLabel* problem_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  bool ready_ = false;
};

// The dialog of kind (one of kPayloadChoices' kinds), shown without blocking and deleted when it
// closes; accepted gets its payload on OK.
PayloadDialog* OpenPayloadDialog(payloads::PayloadKind kind, PayloadDialog::Accepted accepted,
                                 QWidget* parent);

// The captions of the Wi-Fi dialog's NetworkManager buttons.
inline constexpr char kUseCurrentNetworkCaption[] = "使用当前网络";
inline constexpr char kReadPasswordCaption[] = "读取密码";

}  // namespace pelorim
