/*
 * Answers dialogs from queues filled in advance. Each method records its request before looking at
 * its queue, so a cancelled dialog is on record too, and then takes the front entry. ask and
 * askYesNoCancel draw on one shared queue, so answers must be queued in the order the questions
 * come, whichever kind they are.
 */
#include "support/scripted_dialogs.h"

namespace quarvel::test {

bool ScriptedDialogs::ask(const std::string& text) {
  questions_.push_back(text);
  questionOwners_.push_back(owner_);
  if (answers_.empty()) return false;
  const Answer a = answers_.front();
  answers_.pop_front();
  return a == Answer::Yes;
}

// With nothing queued this returns Cancel, where ask returns false.
UserDialogs::Choice ScriptedDialogs::askYesNoCancel(const std::string& text) {
  questions_.push_back(text);
  questionOwners_.push_back(owner_);
  if (answers_.empty()) return Choice::Cancel;
  const Answer a = answers_.front();
  answers_.pop_front();
  return a == Answer::Yes ? Choice::Yes : a == Answer::No ? Choice::No : Choice::Cancel;
}

std::optional<std::string> ScriptedDialogs::input(const std::string&, const std::string& prompt,
                                                  const std::string&) {
  questions_.push_back(prompt);
  questionOwners_.push_back(owner_);
  // An empty queue and a queued nullopt both cancel, but only the latter uses up an entry.
  if (inputs_.empty()) return std::nullopt;
  auto v = inputs_.front();
  inputs_.pop_front();
  return v;
}

std::optional<std::filesystem::path> ScriptedDialogs::chooseFile(const FileDialogRequest& request) {
  fileRequests_.push_back(request);
  if (files_.empty()) return std::nullopt;
  auto v = files_.front();
  files_.pop_front();
  return v;
}

std::optional<std::filesystem::path> ScriptedDialogs::chooseDirectory(
    const std::string& title, const std::filesystem::path& initialDir, const std::string& tag) {
  dirRequests_.push_back({title, initialDir, tag});
  if (dirs_.empty()) return std::nullopt;
  auto v = dirs_.front();
  dirs_.pop_front();
  return v;
}

}  // namespace quarvel::test
