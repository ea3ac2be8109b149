// Runs the desktop's helper programs for the GUI with QProcess: an argument
// list, no shell, waiting for the end.
#pragma once

#include "core/file_association.h"

namespace quarvel::ui {

class QtProgramRunner : public ProgramRunner {
 public:
  int run(const std::filesystem::path& program, const std::vector<std::string>& args) override;
};

}  // namespace quarvel::ui
