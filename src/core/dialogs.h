// Every message, question, input box and file dialog the program shows goes
// through this seam, so the GUI, the command line and the tests each answer
// them their own way. Texts are UTF-8; callers convert single-byte texts
// (titles, database names) with cp1252ToUtf8 before putting them in a message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quarvel {

struct FileDialogRequest {
  enum Kind { Open, Save } kind = Open;
  std::string title;
  // Filter in the "Description|*.ext;*.ext2|Description|pattern" form.
  std::string filter;
  std::filesystem::path initialDir;
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // An information message with an OK button.
  virtual void message(const std::string& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool ask(const std::string& text) = 0;
  // An input box; nothing when cancelled.
  virtual std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                           const std::string& initial = {}) = 0;
  // A file dialog; nothing when cancelled or the name is empty.
  virtual std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) = 0;
  // A directory picker opened at `initialDir` (when it names a directory); `tag`
  // says what the answer is for, so a picker can tell its callers apart.
  // Nothing when cancelled; front ends without one answer cancelled.
  virtual std::optional<std::filesystem::path> chooseDirectory(
      const std::string& /*title*/, const std::filesystem::path& /*initialDir*/,
      const std::string& /*tag*/) {
    return std::nullopt;
  }

  // Lets pending window events run, so progress is drawn during long work.
  virtual void pump() {}
  // Progress of long work: done of total items, with a short text.
  virtual void progress(int /*done*/, int /*total*/, const std::string& /*what*/ = {}) {}
};

}  // namespace quarvel
