#include "ui/QtProgramRunner.h"

#include <QProcess>
#include <QStringList>

#include "ui/QtDialogs.h"
#include "ui/SessionBus.h"

namespace quarvel::ui {

int QtProgramRunner::run(const std::filesystem::path& program,
                         const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& a : args) list << QString::fromUtf8(a.data(), qsizetype(a.size()));
  QProcess p;
  p.setProgram(fromPath(program));
  p.setArguments(list);
  p.setProcessEnvironment(startedProgramEnvironment());
  // The tools say nothing worth showing; what matters is their exit status.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start();
  if (!p.waitForStarted()) return -1;
  // The tools finish in moments; one that hangs is stopped rather than hanging the window.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (p.exitStatus() != QProcess::NormalExit) return -1;
  return p.exitCode();
}

}  // namespace quarvel::ui
