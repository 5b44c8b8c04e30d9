// SPDX-License-Identifier: MIT
// Dialogs that never open: every choice comes back cancelled and every message is dropped. For
// driving the window where no one answers, in the tests and the benchmarks.
#pragma once

#include <optional>

#include "windows/dialogs.h"

namespace pelorim::test_support {

class NoDialogs : public Dialogs {
 public:
  std::optional<QColor> ChooseColour(QWidget*, QColor, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> OpenFile(QWidget*, const QString&, const QString&,
                                  const QString&) override {
    return std::nullopt;
  }
  void Message(QWidget*, const QString&) override {}
};

}  // namespace pelorim::test_support
