#include "platform/desktop_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace {

// An "xdg-open" of the test first on the path writes its argument count and arguments into a named
// pipe; the test's read of the pipe waits for it. The name holds what a shell would split or take for
// options and commands: none of it may change what is run.
TEST(DesktopOpener, StartsXdgOpenWithTheNameAsItsOneArgument) {
  std::string const d = quorv_test::NewTempSubdir("desktop_opener");
  std::string const tubo = d + "/args";
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  std::string const script = d + "/xdg-open";
  ASSERT_TRUE(quorv_test::WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + tubo + "\"\n"));
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);
  char const* antes = std::getenv("PATH");
  std::string const path_antes = antes != nullptr ? antes : "";
  setenv("PATH", (d + ":" + path_antes).c_str(), 1);

  std::string const pagina = d + "/-x y;touch " + d + "/hit $(id).htm";
  bool const empezado = plat::Open_With_Desktop(plat::InternalName(pagina.c_str()).c_str());
  setenv("PATH", path_antes.c_str(), 1);
  ASSERT_TRUE(empezado);
  std::ifstream lectura(tubo);
  std::string n;
  std::string argumento;
  std::getline(lectura, n);
  std::getline(lectura, argumento);
  EXPECT_EQ(n, "1");
  EXPECT_EQ(argumento, pagina);
  EXPECT_FALSE(std::filesystem::exists(d + "/hit"));
}

TEST(DesktopOpener, AnEmptyNameStartsNothing) { EXPECT_FALSE(plat::Open_With_Desktop("")); }

// A program file starts as itself, with no arguments: a name that a shell would split, expand or take
// for options runs exactly that file. The program writes its argument count into a named pipe, which the
// test's read waits for.
TEST(ProgramStarter, StartsTheFileItselfWithoutArguments) {
  std::string const d = quorv_test::NewTempSubdir("program_starter");
  std::string const tubo = d + "/args";
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  std::string const program = d + "/-x y;touch hit $(id)";
  ASSERT_TRUE(quorv_test::WriteFileBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"" + tubo + "\"\n"));
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  ASSERT_TRUE(plat::Start_Program(plat::InternalName(program.c_str()).c_str()));
  std::ifstream lectura(tubo);
  std::string n;
  std::getline(lectura, n);
  EXPECT_EQ(n, "0");
}

TEST(ProgramStarter, OnlyAFileStarts) {
  std::string const d = quorv_test::NewTempSubdir("program_starter_none");
  std::string const text = d + "/not_a_program.txt";
  ASSERT_TRUE(quorv_test::WriteFileBytes(text, "text"));
  struct Case {
    std::string name;
    bool starts;
  };
  Case const cases[] = {{"", false}, {d + "/missing", false}, {d, false}, {text, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::Start_Program(plat::InternalName(c.name.c_str()).c_str()), c.starts);
  }
}

}  // namespace
