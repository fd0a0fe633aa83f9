#pragma once
// A Platform for window tests: it records every message and answers the file and folder dialogs
// from queues that the test fills beforehand, so that no modal box ever opens.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "desktop/platform.h"

class ScriptedPlatform : public orvane::desktop::Platform {
 public:
  // The answers of the next dialogs, in order. A dialog asked with its queue empty is cancelled.
  // A file dialog's answer: one file, several (the multi-file dialog), or a cancel. An answer of
  // several files given to a one-file dialog is a test's mistake and ends the test program.
  void AnswerFile(const QString& path) { files_.emplace_back(QStringList{path}); }
  void AnswerFiles(const QStringList& paths) { files_.emplace_back(paths); }
  void CancelFile() { files_.emplace_back(std::nullopt); }
  void AnswerFolder(const QString& path) { folders_.emplace_back(path); }
  void CancelFolder() { folders_.emplace_back(std::nullopt); }
  void AnswerQuestion(bool yes) { answers_.push_back(yes); }
  // The next progress dialog is cancelled as soon as it starts, before the command's work does,
  // as if the user had pressed its button at once.
  void CancelProgress() { cancelProgress_ = true; }

  // The messages shown since the last call, and forgets them.
  QStringList TakeMessages() { return std::exchange(messages, {}); }

  // What the windows asked for, in order.
  QStringList messages;                      // every ShowMessage and ShowDetailedMessage text
  QStringList details;                       // the details of every ShowDetailedMessage
  QStringList questions;                     // every Ask; one asked with no answer queued is No
  QStringList fileTitles;                    // the title of every ChooseFile and ChooseFiles
  QStringList folderCaptions;                // the caption of every ChooseFolder
  QStringList folderStarts;                  // the start folder of every ChooseFolder
  QList<QPair<QString, QString>> documents;  // every OpenDocument: folder, name
  int progressStarts = 0;                    // every StartProgress
  QList<orvane::desktop::ProgressState> progress;  // the states of the last progress dialog

  // Whether the next documents open.
  bool documentsOpen = true;

  // Answers still queued: a test that leaves some expected a dialog that never came.
  std::size_t PendingAnswers() const { return files_.size() + folders_.size() + answers_.size(); }

  void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }

  void ShowDetailedMessage(QWidget*, const QString& text, const QString& detail) override {
    messages.append(text);
    details.append(detail);
  }

  bool Ask(QWidget*, const QString& question) override {
    questions.append(question);
    if (answers_.empty()) return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
  }

  std::optional<QString> ChooseFile(QWidget*, const QString& title) override {
    fileTitles.append(title);
    const std::optional<QStringList> answer = Next(files_);
    if (!answer) return std::nullopt;
    if (answer->size() != 1)
      qFatal("a one-file dialog was answered with %d files", int(answer->size()));
    return answer->front();
  }

  QStringList ChooseFiles(QWidget*, const QString& title) override {
    fileTitles.append(title);
    return Next(files_).value_or(QStringList{});
  }

  std::optional<QString> ChooseFolder(QWidget*, const QString& caption,
                                      const QString& startFolder) override {
    folderCaptions.append(caption);
    folderStarts.append(startFolder);
    return Next(folders_);
  }

  // Every state it was given, in order, a state the same as the one before left out (the
  // updates come with the run's timing, so their number means nothing).
  std::unique_ptr<orvane::desktop::CommandProgress> StartProgress(
      QWidget*, std::function<void()> cancel) override {
    struct Recorded : orvane::desktop::CommandProgress {
      ScriptedPlatform& platform;
      explicit Recorded(ScriptedPlatform& p) : platform(p) {}
      ~Recorded() override { platform.cancel_ = nullptr; }
      void Update(const orvane::desktop::ProgressState& state) override {
        if (platform.progress.isEmpty() || !(platform.progress.back() == state))
          platform.progress.append(state);
      }
    };
    ++progressStarts;
    progress.clear();
    cancel_ = std::move(cancel);
    if (std::exchange(cancelProgress_, false)) cancel_();
    return std::make_unique<Recorded>(*this);
  }

  // Presses the cancel button of the progress dialog up now, as the user would.
  void PressCancel() {
    if (!cancel_) qFatal("no progress dialog to cancel");
    cancel_();
  }

  bool OpenDocument(const QString& folder, const QString& name) override {
    documents.append({folder, name});
    return documentsOpen;
  }

 private:
  template <typename Answer>
  static std::optional<Answer> Next(std::deque<std::optional<Answer>>& queue) {
    // Built in place and swapped, not move-constructed from the queue: GCC 12 at -O3 takes the
    // moved-from optional for uninitialised.
    std::optional<Answer> answer;
    if (queue.empty()) return answer;
    answer.swap(queue.front());
    queue.pop_front();
    return answer;
  }

  std::deque<std::optional<QStringList>> files_;
  std::deque<std::optional<QString>> folders_;
  std::deque<bool> answers_;
  bool cancelProgress_ = false;
  std::function<void()> cancel_;  // the progress dialog's, while it is up
};
