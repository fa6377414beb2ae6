// tolkar_picture: the picture of a menu as a user sees it, made on the
// virtual PC: the program started with /go on the menu files of a
// directory, its screen at the first wait for a key written as SVG.
//
//   tolkar_picture MENU-DIRECTORY OUTPUT.svg [colour parameters...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/terminal/logic/linux_text.h"
#include "host/vpc/virtual_pc.h"
#include "shell/program.h"
#include "tools/picture/screen_picture.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MENU-DIRECTORY OUTPUT.svg [colour parameters...]\n", argv[0]);
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path(argv[1]) / "TOLKAR.TXT", error)) {
    std::fprintf(stderr, "%s: no TOLKAR.TXT in %s\n", argv[0], argv[1]);
    return 1;
  }
  std::string tail = "/go";
  for (int i = 3; i < argc; ++i) tail += std::string(" ") + argv[i];

  // The menu directory is drive C:'s root, the program's own directory.
  vpc::VirtualPc machine(vpc::Display::ColourVga);
  term::LinuxTextCodec utf8Text;
  machine.SetTextCodec(&utf8Text);
  machine.MapDrive('C', argv[1]);
  machine.SetCurrentDrive('C');
  machine.SetCommandLine("C:\\TOLKAR.EXE", tail);
  machine.SetTimeOfDay({12, 0, 0, 0});
  try {
    vpc::RunOn(machine, shell::ProgramEntry);
    std::fprintf(stderr, "%s: the program ended without waiting for a key\n", argv[0]);
    return 1;
  } catch (const vpc::KeyboardStarved&) {
    // The menu stands and waits for the user: the moment of the picture.
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << picture::ScreenSvg(machine);
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
