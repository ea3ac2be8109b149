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

  // The window whose action raises the dialogs that follow, as the front end
  // knows its windows (a handle the domain never looks into); null for none.
  // Front ends without windows ignore it.
  virtual void setOwner(const void* /*window*/) {}
  virtual const void* owner() const { return nullptr; }

  // Lets pending window events run, so progress is drawn during long work.
  virtual void pump() {}
  // Progress of long work: done of total items, with a short text.
  virtual void progress(int /*done*/, int /*total*/, const std::string& /*what*/ = {}) {}
  // Long work inside one step, whose end is not known (reading a large archive): what
  // is being done and how many bytes so far. False when the user asked to stop it.
  // The windows show it, with Cancel, once it has taken more than a moment; front ends
  // where nobody can stop it answer true. workDone() ends what working() showed.
  virtual bool working(const std::string& /*what*/, unsigned long long /*done*/) { return true; }
  virtual void workDone() {}
  // Whether the user asked the long work in progress to stop (a progress
  // dialog's Cancel). Loops look after each item; what is done stays done.
  virtual bool cancelled() { return false; }
};

// Passes every dialog on to another UserDialogs; a base for dialogs that add
// something of their own to some of the calls.
class ForwardingDialogs : public UserDialogs {
 public:
  explicit ForwardingDialogs(UserDialogs& inner) : inner_(inner) {}

  void message(const std::string& text) override { inner_.message(text); }
  bool ask(const std::string& text) override { return inner_.ask(text); }
  Choice askYesNoCancel(const std::string& text) override { return inner_.askYesNoCancel(text); }
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial = {}) override {
    return inner_.input(title, prompt, initial);
  }
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& r) override {
    return inner_.chooseFile(r);
  }
  std::optional<std::filesystem::path> chooseDirectory(const std::string& title,
                                                       const std::filesystem::path& initialDir,
                                                       const std::string& tag) override {
    return inner_.chooseDirectory(title, initialDir, tag);
  }
  std::optional<ReplaceTexts> replaceTexts() override { return inner_.replaceTexts(); }
  std::optional<int> enterValue(const ValuePrompt& p) override { return inner_.enterValue(p); }
  void setOwner(const void* window) override { inner_.setOwner(window); }
  const void* owner() const override { return inner_.owner(); }
  void pump() override { inner_.pump(); }
  void progress(int done, int total, const std::string& what) override {
    inner_.progress(done, total, what);
  }
  bool cancelled() override { return inner_.cancelled(); }

 protected:
  UserDialogs& inner_;
};

// The dialogs of one window: each of them is raised with that window as its
// owner, and the owner before it is back afterwards. A window's dialogs handed
// on to another window's (a relay between them) take that window as owner.
class OwnedDialogs final : public ForwardingDialogs {
 public:
  OwnedDialogs(UserDialogs& inner, const void* window)
      : ForwardingDialogs(inner), window_(window) {}

 private:
  template <typename F>
  auto owned(F&& f) {
    struct Restore {
      UserDialogs& d;
      const void* before;
      ~Restore() { d.setOwner(before); }
    } restore{inner_, inner_.owner()};
    inner_.setOwner(handedOn_ ? handedOn_ : window_);
    return f();
  }

 public:
  void message(const std::string& text) override {
    owned([&] { inner_.message(text); });
  }
  bool ask(const std::string& text) override {
    return owned([&] { return inner_.ask(text); });
  }
  Choice askYesNoCancel(const std::string& text) override {
    return owned([&] { return inner_.askYesNoCancel(text); });
  }
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial = {}) override {
    return owned([&] { return inner_.input(title, prompt, initial); });
  }
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& r) override {
    return owned([&] { return inner_.chooseFile(r); });
  }
  std::optional<std::filesystem::path> chooseDirectory(const std::string& title,
                                                       const std::filesystem::path& initialDir,
                                                       const std::string& tag) override {
    return owned([&] { return inner_.chooseDirectory(title, initialDir, tag); });
  }
  std::optional<ReplaceTexts> replaceTexts() override {
    return owned([&] { return inner_.replaceTexts(); });
  }
  std::optional<int> enterValue(const ValuePrompt& p) override {
    return owned([&] { return inner_.enterValue(p); });
  }
  // Set by a window whose dialogs pass through these: that window owns them meanwhile.
  void setOwner(const void* window) override { handedOn_ = window; }
  const void* owner() const override { return handedOn_; }

 private:
  const void* window_;
  const void* handedOn_ = nullptr;
};

}  // namespace quarvel
