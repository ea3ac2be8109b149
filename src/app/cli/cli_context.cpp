#include "cli_context.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "program/startup.h"
#include "romlist/intake.h"

namespace quarvel::cli {

void CliDialogs::message(const std::string& text) {
  ++messages;
  std::cerr << text << '\n';
}

bool CliDialogs::ask(const std::string& text) {
  std::cerr << text << (yes ? " [yes]" : " [no]") << '\n';
  return yes;
}

std::optional<std::string> CliDialogs::input(const std::string& title, const std::string& prompt,
                                             const std::string& initial) {
  // Only a terminal can answer; scripts get the cancelled answer.
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  std::cerr << title << ": " << prompt << (initial.empty() ? "" : " [" + initial + "]") << "\n> ";
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line.empty() ? initial : line;
}

std::optional<int> CliDialogs::enterValue(const ValuePrompt& p) {
  // A script cannot answer: the code's byte stays as it is, as after Cancel, and
  // the output says which code went without its value.
  if (!::isatty(STDIN_FILENO)) {
    message(p.line1 + ": no terminal to answer \"" + p.line2 + "\"; the byte was left unchanged.");
    return std::nullopt;
  }
  return UserDialogs::enterValue(p);
}

std::optional<std::filesystem::path> CliDialogs::chooseFile(const FileDialogRequest&) {
  return std::nullopt;
}

void CliDialogs::progress(int done, int total, const std::string& what) {
  static const bool terminal = ::isatty(STDERR_FILENO) != 0;
  if (!terminal) return;
  std::cerr << '\r' << done << '/' << total << ' ' << what << "\x1b[K" << std::flush;
  if (done >= total) std::cerr << '\n';
}

Session& Context::load() {
  if (session) return *session;
  session = std::make_unique<Session>();
  std::vector<std::string> warnings;
  loadSessionQuietly(*session, &warnings);
  for (const std::string& w : warnings) dialogs.message(w);
  for (const auto& kv : optionOverrides) {
    const auto eq = kv.find('=');
    if (eq == std::string::npos)
      throw CLI::ValidationError("--option", "expected KEY=VALUE: " + kv);
    if (!session->options.set(kv.substr(0, eq), kv.substr(eq + 1)))
      throw CLI::ValidationError("--option", "unknown option: " + kv.substr(0, eq));
  }
  return *session;
}

namespace {

// Appends s with every control character escaped: the C0 bytes and DEL, and the C1
// controls (U+0080 to U+009F, bytes C2 80 to C2 9F in UTF-8), which a terminal would
// otherwise obey (ESC sequences retitle or clear it). Tab, line feed and carriage
// return become `blank` when it is set, else \t, \n and \r.
std::string escapedControls(std::string_view s, const char* blank) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool c1 =
        c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80;
    char hex[8];
    if ((c == '\t' || c == '\n' || c == '\r') && blank) {
      out += blank;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c1) {
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned char>(s[++i]));
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string tsvField(std::string s) { return escapedControls(s, " "); }

std::string lineField(std::string_view s) { return escapedControls(s, nullptr); }

void addFiles(romlist::AddBatch& batch, const std::vector<std::string>& files) {
  std::filesystem::path cwd;
  for (const auto& f : files) {
    const std::filesystem::path p(f);
    if (p.is_absolute()) {
      batch.add(p);
      continue;
    }
    if (cwd.empty()) cwd = std::filesystem::current_path();
    batch.add(cwd / p);
  }
}

void addSessionFlags(CLI::App* cmd, Context& ctx) {
  // One KEY=VALUE per --option, so the arguments after it stay the command's own.
  cmd->add_option("--option", ctx.optionOverrides,
                  "Override a setting of section \"options\" for this run (KEY=VALUE)")
      ->allow_extra_args(false);
  cmd->add_flag("--yes", ctx.dialogs.yes, "Answer Yes to every question");
}

}  // namespace quarvel::cli
