// Opening project files from the desktop: the freedesktop.org form of a file
// association. A shared-mime-info package names the file type by its
// extension, a desktop entry says that this program opens it, and the
// desktop's own tools are asked to take both in and to make the program the
// default one for the type. Everything lives under the user's data folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths.h"

namespace quarvel {

// Runs the desktop's helper programs with an argument list, never through a shell.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // The installed program of that name, looked up on PATH; empty when there is none.
  virtual std::filesystem::path find(const std::string& name) const;
  // Runs the program to its end; its exit status, or -1 when it could not be started.
  virtual int run(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
};

// The first executable regular file of that name in a colon-separated folder list.
std::filesystem::path findOnPath(std::string_view name, std::string_view folders);

// desktopDataHome() is declared with the program's other folders.

inline const std::string kAssociationsSet = "File associations set.";
inline const std::string kAssociationsRemoved = "File associations removed.";
// The file name of the program's icon in the desktop's icon theme.
inline const std::string kIconName = "quarvel";

// What the association of one extension consists of.
struct Association {
  std::string base;                    // the extension in lower case without its dot: "qvr"
  std::string typeName;                // "QVR File"
  std::string mimeType;                // "application/x-quarvel-qvr"
  std::string desktopId;               // "quarvel-qvr.desktop"
  std::filesystem::path mimePackage;   // <data>/mime/packages/quarvel-qvr.xml
  std::filesystem::path desktopEntry;  // <data>/applications/quarvel-qvr.desktop
  std::filesystem::path icon;          // <data>/icons/hicolor/scalable/apps/quarvel.svg
};

// The association of ".QVR", "qvr" and the like (the first dot is dropped, the
// rest lower-cased). Throws std::invalid_argument for an empty extension or one
// holding anything but letters, digits, "_", "+" and "-".
Association describeAssociation(std::string_view extension, const std::filesystem::path& dataHome);

// One argument of a desktop entry's Exec line: as it is when it holds none of the
// characters the Desktop Entry rules reserve (xdg-open without a desktop environment
// takes quotes for part of the name), else in double quotes with the characters those
// rules name escaped, and the backslashes of the result escaped again as the value's
// own rules ask. Throws std::invalid_argument for a text that is not UTF-8, holds
// control characters or holds "%", which the rules and GLib read differently (an entry
// written either way would not start the program everywhere).
std::string execArgument(std::string_view text);

// The text of the two files.
std::string mimePackageText(const Association& a, bool withIcon);
std::string desktopEntryText(const Association& a, const std::filesystem::path& program,
                             bool withIcon);
// The icon drawn for the program and its files.
std::string iconText();

struct AssociationResult {
  bool ok = false;                           // every file is written (or removed)
  std::vector<std::filesystem::path> files;  // those written or removed, in order
  std::vector<std::string> problems;         // what could not be done, one line each
};

// Writes the type package, the icon (when asked for) and the desktop entry
// for the program, then runs update-mime-database, update-desktop-database and
// "xdg-mime default". A tool that is missing or fails is reported among the
// problems and the others still run; a file that cannot be written stops the
// work (files already written stay) and the result is not ok.
AssociationResult AssociateExtension(std::string_view extension,
                                     const std::filesystem::path& program, bool withIcon,
                                     const std::filesystem::path& dataHome, ProgramRunner& runner);

// Takes the association away again: removes the three files, takes the entry out of
// the default and added applications of the type in mimeapps.list (in `configHome`,
// and the older place under `dataHome`/applications), where "xdg-mime default" put it,
// and lets the desktop's tools update their caches.
AssociationResult RemoveAssociation(std::string_view extension,
                                    const std::filesystem::path& dataHome,
                                    const std::filesystem::path& configHome, ProgramRunner& runner);

// The text of a mimeapps.list without `desktopId` among the applications of
// `mimeType`; a line left without applications goes. Other lines stay as they are.
std::string withoutApplication(std::string_view text, std::string_view mimeType,
                               std::string_view desktopId);

// What the user is told: `done` alone, or with the problems under it, or the
// reason the work stopped.
std::string associationReport(const AssociationResult& r, const std::string& done);

}  // namespace quarvel
