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
  // A file name to propose (a full path, or a name inside initialDir); empty for none.
  std::filesystem::path initialFile = {};
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // An information message with an OK button.
  virtual void message(const std::string& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool ask(const std::string& text) = 0;
  // A Yes/No/Cancel question, as "Save changes to ...?" asks it. By default a
  // Yes/No question, which never answers Cancel.
  enum class Choice { Yes, No, Cancel };
  virtual Choice askYesNoCancel(const std::string& text) {
    return ask(text) ? Choice::Yes : Choice::No;
  }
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

  // The find-and-replace dialog of the renaming commands: the text to find and
  // its replacement, nothing when cancelled. By default two input boxes ask.
  struct ReplaceTexts {
    std::string find, replacement;
  };
  virtual std::optional<ReplaceTexts> replaceTexts() {
    auto find = input("User Defined Replace", "Find");
    if (!find) return std::nullopt;
    auto replacement = input("User Defined Replace", "Replace with");
    if (!replacement) return std::nullopt;
    return ReplaceTexts{*find, *replacement};
  }

  // The value prompt of a build ("Enter in a Value"), asked for a code whose byte
  // or digit the user gives: a whole number from 0 to `limit` (255 or 15), nothing
  // when cancelled. By default an input box asks until the answer is a number in
  // range or cancelled, with the checks of checkValueAnswer (core/value_prompt.h).
  struct ValuePrompt {
    int limit = 255;
    std::string line1, line2;  // "For the game ...", "Enter value for: ..."
  };
  virtual std::optional<int> enterValue(const ValuePrompt& prompt);

  // Lets pending window events run, so progress is drawn during long work.
  virtual void pump() {}
  // Progress of long work: done of total items, with a short text.
  virtual void progress(int /*done*/, int /*total*/, const std::string& /*what*/ = {}) {}
};

}  // namespace quarvel
