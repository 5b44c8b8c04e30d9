// SPDX-License-Identifier: MIT
// Dialogs that answer from a script and record what they were asked, for driving the main
// window without a modal loop. Each dialog takes the next answer of its queue, and cancels when
// the queue is empty; every message is kept. With nothing scripted no dialog ever opens.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "windows/dialogs.h"

namespace pelorim::test_support {

class ScriptedDialogs : public Dialogs {
 public:
  struct ColourCall {
    QColor current;
    QString title;
  };
  struct FileCall {
    QString title;
    QString folder;
    QString filter;
  };
  struct SaveCall {
    QString folder;
    QString name;
    QStringList filters;
    int filter;  // the filter chosen at first
    bool offer_logo;
  };

  std::optional<QColor> ChooseColour(QWidget*, QColor current, const QString& title) override {
    colour_calls.push_back({current, title});
    return Next(colours);
  }
  std::optional<QString> OpenFile(QWidget*, const QString& title, const QString& folder,
                                  const QString& filter) override {
    file_calls.push_back({title, folder, filter});
    return Next(files);
  }
  void Message(QWidget*, const QString& text) override { messages.push_back(text); }
  std::optional<SaveChoice> SaveFile(QWidget*, const QString&, const QString& folder,
                                     const QString& name, const QStringList& filters, int filter,
                                     bool offer_logo) override {
    save_calls.push_back({folder, name, filters, filter, offer_logo});
    if (saves.empty()) return std::nullopt;
    const SaveChoice choice = saves.front();
    saves.pop_front();
    return choice;
  }

  // The answers, in order; std::nullopt in a queue is a Cancel.
  std::deque<std::optional<QColor>> colours;
  std::deque<std::optional<QString>> files;
  std::deque<SaveChoice> saves;

  // What was asked, in order.
  std::vector<ColourCall> colour_calls;
  std::vector<FileCall> file_calls;
  std::vector<SaveCall> save_calls;
  std::vector<QString> messages;

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    const std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace pelorim::test_support
