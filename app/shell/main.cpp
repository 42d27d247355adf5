// The program TarvikApp: its arguments become the one command line the application receives.
#include <string>

#include "app/shell/program_entry.h"
#include "app/shell/tarvik_app_wince.h"
#include "platform/command_line.h"

namespace {

TTarvikApp* MakeApplication() { return new TTarvikAppWinCE(); }

}  // namespace

int main(int argc, char** argv) {
  std::u16string const line = plat::CommandLineFromArguments(argc, argv);
  return Tarvik_Program_Entry(nullptr, line.c_str(), &MakeApplication);
}
