// quarvel: the desktop program.
#include "ui/MainProgram.h"

int main(int argc, char** argv) { return quarvel::ui::runMainWindow(argc, argv); }
