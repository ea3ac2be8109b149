/*
 * Ties a file extension to the program by writing a MIME package, a desktop entry and an optional
 * icon, and undoes that again. Setting and removing both start from describeAssociation, so
 * removal looks for the very paths that setting wrote. A file that fails throws, and the catch of
 * the two public functions turns that into a problem line and a result that is not ok. The
 * desktop's tools run only after the files have changed, and a tool that is missing or fails
 * merely adds a problem.
 */
#include "core/file_association.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "core/bytes.h"
#include "core/change_lock.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/paths.h"

namespace quarvel {
namespace fs = std::filesystem;

namespace {

bool hasControl(std::string_view s) {
  for (char ch : s) {
    // Plain char may be signed; without the cast, the bytes of non-ASCII UTF-8 text would be
    // negative and count as control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A value of the "string" type of a desktop entry: only the backslash needs escaping,
// since the texts put here hold no control characters.
std::string entryValue(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Creating folders that already exist is no error, so ec is set only when the parent folder really
// cannot be made.
void writeFileIn(const fs::path& file, std::string_view text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw FileError(file.parent_path(), ec.message());
  WriteWholeFile(file, text);
}

// Runs one tool when it is installed; what went wrong joins the problems.
void runTool(ProgramRunner& runner, AssociationResult& r, const std::string& name,
             const std::vector<std::string>& args, const std::string& missingMeans) {
  const fs::path program = runner.find(name);
  if (program.empty()) {
    r.problems.push_back(name + " was not found, so " + missingMeans + ".");
    return;
  }
  const int status = runner.run(program, args);
  if (status == -1)
    r.problems.push_back(name + " could not be started, so " + missingMeans + ".");
  else if (status != 0)
    r.problems.push_back(name + " failed (exit status " + std::to_string(status) + "), so " +
                         missingMeans + ".");
}

void updateDesktop(ProgramRunner& runner, AssociationResult& r, const Association& a,
                   const fs::path& dataHome) {
  // This tool takes the "mime" folder itself, the parent of the "packages" folder the type file is
  // written to.
  runTool(runner, r, "update-mime-database", {(dataHome / "mime").string()},
          "the desktop does not know the ." + a.base + " file type yet");
  runTool(runner, r, "update-desktop-database", {(dataHome / "applications").string()},
          "the desktop finds the program for ." + a.base + " files only when it next looks");
}

}  // namespace

fs::path findOnPath(std::string_view name, std::string_view folders) {
  // A name with a slash could lead out of the listed folders, so it finds nothing.
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  size_t pos = 0;
  // Each round handles one entry and steps past its colon. For "/a:/b" (5 characters) pos goes 0,
  // 3, 6, and 6 ends the loop because the last entry's end is the text's size.
  while (pos <= folders.size()) {
    size_t end = folders.find(':', pos);
    if (end == std::string_view::npos) end = folders.size();
    const std::string_view dir = folders.substr(pos, end - pos);
    // An empty entry means the current folder, which is no place to take a tool from.
    if (!dir.empty()) {
      const fs::path candidate = fs::path(std::string(dir)) / std::string(name);
      struct stat st {};
      // Folders carry the execute bit too, so the regular file test is needed beside access().
      // stat() follows links, so a link to a program counts.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    pos = end + 1;
  }
  return {};
}

fs::path ProgramRunner::find(const std::string& name) const {
  const char* path = nonEmptyEnv("PATH");
  return findOnPath(name, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

Association describeAssociation(std::string_view extension, const fs::path& dataHome) {
  if (dataHome.empty())
    throw std::invalid_argument("there is no data folder (neither XDG_DATA_HOME nor HOME is set)");
  std::string base(extension);
  // Only one dot goes: ".QVR" becomes "qvr", while "..qvr" keeps a dot and is refused by the check
  // below.
  if (const auto dot = base.find('.'); dot != std::string::npos) base.erase(dot, 1);
  base = asciiLower(base);
  // The base goes unescaped into XML, a glob pattern, file names and entry lines. Widening the
  // accepted characters would mean escaping in each of those places.
  bool fine = !base.empty();
  for (char c : base)
    fine = fine &&
           ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-');
  if (!fine)
    throw std::invalid_argument("\"" + std::string(extension) + "\" is not a file extension");
  Association a;
  a.base = base;
  a.typeName = asciiUpper(base) + " File";
  a.mimeType = "application/x-quarvel-" + base;
  a.desktopId = "quarvel-" + base + ".desktop";
  a.mimePackage = dataHome / "mime" / "packages" / ("quarvel-" + base + ".xml");
  a.desktopEntry = dataHome / "applications" / a.desktopId;
  // The icon's name holds no extension, so associations of different extensions share this one
  // file.
  a.icon = dataHome / "icons" / "hicolor" / "scalable" / "apps" / (kIconName + ".svg");
  return a;
}

std::string execArgument(std::string_view text) {
  if (!isValidUtf8(text))
    throw std::invalid_argument("the path is not UTF-8 text, which a desktop entry must hold");
  if (hasControl(text))
    throw std::invalid_argument("the path holds a control character a desktop entry cannot hold");
  if (text.find('%') != std::string_view::npos)
    throw std::invalid_argument(
        "the path " + std::string(text) +
        " holds \"%\", which desktops read in two different ways (the desktop entry rules "
        "and GLib disagree), so no entry would start the program everywhere; move the program "
        "to a folder whose path has no \"%\"");
  // The characters the Desktop Entry rules reserve: an argument holding one is quoted.
  if (!text.empty() && text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string_view::npos)
    return std::string(text);
  // An empty text also gets here and becomes a pair of quotes, since otherwise the argument would
  // vanish from the line.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Two layers of escaping: the loop escapes for the quoted argument, entryValue for the value as
  // a whole. So a dollar sign ends up behind two backslashes, and one backslash in the path
  // becomes four.
  return entryValue(quoted);
}

std::string mimePackageText(const Association& a, bool withIcon) {
  // The glob matches without regard to case, so "GAME.QVR" is a project too.
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      a.mimeType +
      "\">\n"
      "    <comment>" +
      a.typeName + "</comment>\n";
  if (withIcon) t += "    <icon name=\"" + kIconName + "\"/>\n";
  t += "    <glob pattern=\"*." + a.base +
       "\"/>\n"
       "  </mime-type>\n"
       "</mime-info>\n";
  return t;
}

// The path is written in two forms. Exec is a command line and takes the quoted argument, followed
// by %f for the opened file; TryExec is a bare path, where quotes would count as part of the name.
// Calling execArgument first also rejects control characters, which entryValue relies on for the
// TryExec line.
std::string desktopEntryText(const Association& a, const fs::path& program, bool withIcon) {
  const std::string exec = execArgument(program.native());
  std::string t =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.4\n"
      "Name=Quarvel\n"
      "Comment=Open " +
      a.typeName +
      " projects\n"
      "Exec=" +
      exec +
      " %f\n"
      "TryExec=" +
      entryValue(program.native()) +
      "\n"
      "MimeType=" +
      a.mimeType + ";\n";
  if (withIcon) t += "Icon=" + kIconName + "\n";
  // The entry opens files; it adds nothing to the desktop's menus.
  t += "NoDisplay=true\nTerminal=false\n";
  return t;
}

std::string iconText() {
  // A cartridge with a label: drawn as shapes only, so no font is needed.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
         "viewBox=\"0 0 48 48\">\n"
         "  <path d=\"M8 4h26l6 6v34H8z\" fill=\"#4b3f8f\"/>\n"
         "  <rect x=\"12\" y=\"9\" width=\"24\" height=\"20\" rx=\"2\" fill=\"#e4e0f7\"/>\n"
         "  <circle cx=\"24\" cy=\"19\" r=\"6\" fill=\"none\" stroke=\"#4b3f8f\" "
         "stroke-width=\"3\"/>\n"
         "  <path d=\"M27 22l5 5\" stroke=\"#4b3f8f\" stroke-width=\"3\" "
         "stroke-linecap=\"round\"/>\n"
         "  <rect x=\"12\" y=\"36\" width=\"24\" height=\"5\" fill=\"#2e2660\"/>\n"
         "</svg>\n";
}

AssociationResult AssociateExtension(std::string_view extension, const fs::path& program,
                                     bool withIcon, const fs::path& dataHome,
                                     ProgramRunner& runner) {
  AssociationResult r;
  try {
    const Association a = describeAssociation(extension, dataHome);
    // The desktop starts the program from a working folder of its own, so a relative path would
    // not lead to it.
    const fs::path exe = fs::absolute(program);
    // Built before the first write, because it throws for a path an entry cannot hold; such a path
    // then leaves no files behind.
    const std::string entry = desktopEntryText(a, exe, withIcon);
    writeFileIn(a.mimePackage, mimePackageText(a, withIcon));
    // Each file is listed right after its write, so when a later one fails the result still tells
    // which were written.
    r.files.push_back(a.mimePackage);
    if (withIcon) {
      writeFileIn(a.icon, iconText());
      r.files.push_back(a.icon);
    }
    writeFileIn(a.desktopEntry, entry);
    r.files.push_back(a.desktopEntry);
    // Set before the tools run, since their failures are only reported; an exception thrown later
    // still clears it.
    r.ok = true;
    updateDesktop(runner, r, a, dataHome);
    // Comes after the entry is written, because xdg-mime is given the entry's id and not its path.
    runTool(runner, r, "xdg-mime", {"default", a.desktopId, a.mimeType},
            "Quarvel was not made the default program for ." + a.base + " files");
  } catch (const std::exception& e) {
    r.ok = false;
    r.problems.push_back(e.what());
  }
  return r;
}

// Works line by line and copies what it does not change byte for byte, so the caller can compare
// the texts to see whether anything was removed.
std::string withoutApplication(std::string_view text, std::string_view mimeType,
                               std::string_view desktopId) {
  std::string out;
  bool inLists = false;  // in [Default Applications] or [Added Associations]
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line break is remembered, so that none is added to it.
    const bool lastLine = end == std::string_view::npos;
    if (lastLine) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string_view t = trimBlanks(line);
    if (!t.empty() && t.front() == '[') {
      // Any other group header, such as "[Removed Associations]", switches this off, so the lines
      // below it stay even when they name the type.
      inLists = t == "[Default Applications]" || t == "[Added Associations]";
    } else if (const auto eq = line.find('='); inLists && eq != std::string_view::npos &&
                                               trimBlanks(line.substr(0, eq)) == mimeType) {
      std::string kept;
      bool removed = false;
      std::string_view apps = trimBlanks(line.substr(eq + 1));
      // Takes one application off the front per round. "quarvel-qvr.desktop;other.desktop;" leaves
      // "other.desktop;" in kept and sets removed; the empty piece after a final semicolon is not
      // kept.
      while (!apps.empty()) {
        const size_t semi = apps.find(';');
        const std::string_view app = trimBlanks(apps.substr(0, semi));
        if (app == desktopId)
          removed = true;
        else if (!app.empty())
          kept += std::string(app) + ";";
        apps = semi == std::string_view::npos ? std::string_view() : apps.substr(semi + 1);
      }
      // The line is written anew only when the entry was in it; otherwise it falls through and is
      // copied with its own spacing. With nothing kept, the whole line goes.
      if (removed) {
        if (!kept.empty()) out += std::string(mimeType) + "=" + kept + (lastLine ? "" : "\n");
        continue;
      }
    }
    out += line;
    if (!lastLine) out += '\n';
  }
  return out;
}

AssociationResult RemoveAssociation(std::string_view extension, const fs::path& dataHome,
                                    const fs::path& configHome, ProgramRunner& runner) {
  AssociationResult r;
  try {
    const Association a = describeAssociation(extension, dataHome);
    for (const fs::path& f : {a.desktopEntry, a.mimePackage, a.icon}) {
      std::error_code ec;
      // A file that is already gone gives false without an error, so removing twice is no failure
      // and the missing file is not listed.
      if (fs::remove(f, ec)) r.files.push_back(f);
      if (ec) throw FileError(f, ec.message());
    }
    // The default choice "xdg-mime default" recorded would name an entry that is gone.
    for (const fs::path& list : {configHome.empty() ? fs::path() : configHome / "mimeapps.list",
                                 dataHome / "applications" / "mimeapps.list"}) {
      // An empty configHome became an empty path above; joined with the file name it would have
      // meant a mimeapps.list in the current folder.
      if (list.empty() || FileExists(list) != 1) continue;
      // Taken before the read and held through the write, because the new text is made from the
      // one read and would overwrite a change made in between.
      const ChangeLock lock(list);
      const Bytes before = ReadWholeFile(list, kSettingsLimit);
      const std::string after = withoutApplication(before, a.mimeType, a.desktopId);
      if (after == before) continue;
      WriteWholeFile(list, after);
      r.files.push_back(list);
    }
    r.ok = true;
    // Run after the files are gone, so the rebuilt caches no longer hold the type and the entry.
    updateDesktop(runner, r, a, dataHome);
  } catch (const std::exception& e) {
    r.ok = false;
    r.problems.push_back(e.what());
  }
  return r;
}

// When the work stopped, `done` is left out and the problems, which include the exception's text,
// follow the fixed first line. When it is ok, tool problems may still follow `done`.
std::string associationReport(const AssociationResult& r, const std::string& done) {
  std::string text = r.ok ? done : "The file associations could not be changed:";
  for (const auto& p : r.problems) text += "\n" + p;
  return text;
}

}  // namespace quarvel
