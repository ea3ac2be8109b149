// Starts the emulator and the flashing program for the GUI: QProcess with an
// argument list, detached, no shell, not waited for.
#pragma once

#include "core/program_starter.h"

namespace quarvel::ui {

class QtProgramStarter : public ProgramStarter {
 public:
  bool start(const std::filesystem::path& program,
             const std::vector<std::string>& arguments) override;
  // QDesktopServices: the desktop's handler for the file's type.
  bool openDocument(const std::filesystem::path& file) override;
};

}  // namespace quarvel::ui
