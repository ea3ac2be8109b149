// The numbered controls of the main window, by what they do: the tests find
// them by their designed object names, which say nothing of their role.
#pragma once

namespace quarvel::test {

inline constexpr const char* kAdd = "Command1";              // "Add"
inline constexpr const char* kDir = "Command2";              // "Dir"
inline constexpr const char* kUp = "Command3";               // "Up"
inline constexpr const char* kDown = "Command4";             // "Down"
inline constexpr const char* kDel = "Command5";              // "Del"
inline constexpr const char* kBuildNow = "Command6";         // the hidden "Build" that builds
inline constexpr const char* kBuildMenu = "Command7";        // "Build", which pops up its menu
inline constexpr const char* kChooseEmulator = "Command15";  // "..." beside the emulator path
inline constexpr const char* kExit = "Command16";            // "Exit"
inline constexpr const char* kOptions = "Command18";         // "Options"
inline constexpr const char* kRenamingTools = "Command22";   // "Renaming Tools"

}  // namespace quarvel::test
