/*
 * Hands a program with its arguments, or a document, over to the system and reports only whether
 * that worked, not how the program fared afterwards.
 */
#include "ui/QtProgramStarter.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "ui/QtDialogs.h"
#include "ui/SessionBus.h"

namespace quarvel::ui {

bool QtProgramStarter::start(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments) {
  QStringList args;
  // Arguments hold file names as the file system's bytes; decode them the same way.
  for (const auto& a : arguments) args << QFile::decodeName(QByteArray::fromStdString(a));
  QProcess process;
  process.setProgram(fromPath(program));
  process.setArguments(args);
  // Without this the child would inherit the bus address that this process may have set for
  // itself.
  process.setProcessEnvironment(startedProgramEnvironment());
  return process.startDetached();
}

bool QtProgramStarter::openDocument(const std::filesystem::path& file) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(fromPath(file)));
}

}  // namespace quarvel::ui
