// The per-user runtime folder: the environment's, or a private one made under the temporary folder.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace {

// With no XDG_RUNTIME_DIR the folder is built from TMPDIR and the user id, so user 1000 gets
// quorv-1000 inside the test's own folder. The values found at the start are put back at the end.
TEST(RuntimeFolder, DefaultIsAPrivateFolderOfThisUser) {
  std::string const tmp = quorv_test::NewTempSubdir("tmpdir");
  char const* xdg = std::getenv("XDG_RUNTIME_DIR");
  // Copied, because the pointer getenv returns may not outlive the setenv and unsetenv calls
  // below.
  std::string const antes = xdg != nullptr ? xdg : "";
  char const* tmpdir = std::getenv("TMPDIR");
  std::string const tmp_antes = tmpdir != nullptr ? tmpdir : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tmp.c_str(), 1);
  std::string const carpeta = plat::RuntimeFolder();
  std::string const esperada = tmp + "/quorv-" + std::to_string(getuid());
  EXPECT_EQ(carpeta, plat::InternalName(esperada.c_str()));
  struct stat st;
  ASSERT_EQ(stat(esperada.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder others may enter is not taken.
  chmod(esperada.c_str(), 0755);
  // The folder already exists by now, so this call has to look at its mode: 0755 lets others in,
  // and the answer is an empty name.
  EXPECT_EQ(plat::RuntimeFolder(), "");
  chmod(esperada.c_str(), 0700);
  unsetenv("TMPDIR");
  if (!tmp_antes.empty()) setenv("TMPDIR", tmp_antes.c_str(), 1);
  if (!antes.empty()) setenv("XDG_RUNTIME_DIR", antes.c_str(), 1);
}

TEST(RuntimeFolder, TheEnvironmentsFolderIsTaken) {
  std::string const d = quorv_test::NewTempSubdir("xdg");
  // The slash added here must not appear in the result.
  setenv("XDG_RUNTIME_DIR", (d + "/").c_str(), 1);
  EXPECT_EQ(plat::RuntimeFolder(), plat::InternalName(d.c_str()));
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
