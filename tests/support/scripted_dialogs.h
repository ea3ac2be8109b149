// A UserDialogs for tests: records every message and question, and answers
// from queues (Yes/No, input texts, chosen files); an empty queue answers
// No / cancelled.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace quarvel::test {

// Cancel answers a Yes/No/Cancel question; a Yes/No question takes it as No.
enum class Answer { Yes, No, Cancel };

// The overrides consume queues that the test fills beforehand and append to records that it reads
// afterwards. The current owner is copied into the record of each message and question, so
// setOwner affects later calls and leaves earlier records as they were.
class ScriptedDialogs : public UserDialogs {
 public:
  ScriptedDialogs() = default;
  // Queues the answers in the order given: {Yes, No} answers Yes to the first question and No to
  // the second.
  ScriptedDialogs(std::initializer_list<Answer> answers) : answers_(answers) {}

  void message(const std::string& text) override {
    messages_.push_back(text);
    messageOwners_.push_back(owner_);
  }
  bool ask(const std::string& text) override;
  Choice askYesNoCancel(const std::string& text) override;
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override;
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> chooseDirectory(const std::string& title,
                                                       const std::filesystem::path& initialDir,
                                                       const std::string& tag) override;
  void pump() override { ++pumps_; }
  void setOwner(const void* window) override { owner_ = window; }
  const void* owner() const override { return owner_; }
  void progress(int done, int total, const std::string&) override {
    progress_.emplace_back(done, total);
  }

  // Long work: recorded; answered "stop" once `cancelWorkAt` bytes are done.
  bool working(const std::string& what, unsigned long long done) override {
    work_.emplace_back(what, done);
    // The call is recorded even when it is the one that stops the work. After cancelWorkAt(100), a
    // done of 99 returns true and 100 returns false.
    return done < cancelWorkAt_;
  }
  void cancelWorkAt(unsigned long long bytes) { cancelWorkAt_ = bytes; }
  const std::vector<std::pair<std::string, unsigned long long>>& workCalls() const { return work_; }

  void queueAnswer(Answer a) { answers_.push_back(a); }
  // A queued nullopt cancels one prompt at its place in the sequence, so a test can cancel first
  // and answer the next one.
  void queueInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
  void queueFile(std::optional<std::filesystem::path> p) { files_.push_back(std::move(p)); }
  // Answers of the directory picker; an empty queue cancels.
  void queueDirectory(std::optional<std::filesystem::path> p) { dirs_.push_back(std::move(p)); }

  // A reference to the live record: later messages appear in it and clear() empties it.
  const std::vector<std::string>& messages() const { return messages_; }
  const std::vector<std::string>& questions() const { return questions_; }
  // The window each message and question was raised for (UserDialogs::setOwner).
  const std::vector<const void*>& messageOwners() const { return messageOwners_; }
  const std::vector<const void*>& questionOwners() const { return questionOwners_; }
  const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
  struct DirectoryRequest {
    std::string title;
    std::filesystem::path initialDir;
    std::string tag;
  };
  const std::vector<DirectoryRequest>& directoryRequests() const { return dirRequests_; }
  const std::vector<std::pair<int, int>>& progressCalls() const { return progress_; }
  int pumps() const { return pumps_; }
  // Only messages, questions and their owners are forgotten. Queued answers, file and directory
  // requests, progress, work calls, the pump count and the current owner stay, so later checks on
  // those still include what came before.
  void clear() {
    messages_.clear();
    questions_.clear();
    messageOwners_.clear();
    questionOwners_.clear();
  }

 private:
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<std::optional<std::filesystem::path>> files_;
  std::deque<std::optional<std::filesystem::path>> dirs_;
  std::vector<DirectoryRequest> dirRequests_;
  std::vector<std::string> messages_;
  std::vector<std::string> questions_;
  // Parallel to messages_ and questions_: entry i is the owner at the time text i was recorded, so
  // each pair must grow and be cleared together.
  std::vector<const void*> messageOwners_, questionOwners_;
  const void* owner_ = nullptr;
  std::vector<FileDialogRequest> fileRequests_;
  std::vector<std::pair<int, int>> progress_;
  int pumps_ = 0;
  std::vector<std::pair<std::string, unsigned long long>> work_;
  // The largest value, so that work goes on until a test sets a limit.
  unsigned long long cancelWorkAt_ = ~0ull;
};

}  // namespace quarvel::test
