#pragma once
// A Platform for window tests: it records every message and answers the file and folder dialogs
// from queues that the test fills beforehand, so that no modal box ever opens.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>

#include "desktop/platform.h"

class ScriptedPlatform : public Platform {
 public:
  // The answers of the next dialogs, in order. A dialog asked with its queue empty is cancelled.
  void AnswerFile(const QString& path) { files_.emplace_back(path); }
  void CancelFile() { files_.emplace_back(std::nullopt); }
  void AnswerFolder(const QString& path) { folders_.emplace_back(path); }
  void CancelFolder() { folders_.emplace_back(std::nullopt); }

  // The messages shown since the last call, and forgets them.
  QStringList TakeMessages() { return std::exchange(messages, {}); }

  // What the windows asked for, in order.
  QStringList messages;                      // every ShowMessage text
  QStringList fileTitles;                    // the title of every ChooseFile
  QStringList folderCaptions;                // the caption of every ChooseFolder
  QStringList folderStarts;                  // the start folder of every ChooseFolder
  QList<QPair<QString, QString>> documents;  // every OpenDocument: folder, name

  // Whether the next documents open.
  bool documentsOpen = true;

  // Answers still queued: a test that leaves some expected a dialog that never came.
  std::size_t PendingAnswers() const { return files_.size() + folders_.size(); }

  void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }

  std::optional<QString> ChooseFile(QWidget*, const QString& title) override {
    fileTitles.append(title);
    return Next(files_);
  }

  std::optional<QString> ChooseFolder(QWidget*, const QString& caption,
                                      const QString& startFolder) override {
    folderCaptions.append(caption);
    folderStarts.append(startFolder);
    return Next(folders_);
  }

  bool OpenDocument(const QString& folder, const QString& name) override {
    documents.append({folder, name});
    return documentsOpen;
  }

 private:
  static std::optional<QString> Next(std::deque<std::optional<QString>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<QString> answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }

  std::deque<std::optional<QString>> files_;
  std::deque<std::optional<QString>> folders_;
};
