#include "engine/facade/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/base/string_nom_fitx.h"
#include "tests/support/test_env.h"

namespace {

bool Es_Carpeta(std::string const& ruta) {
  struct stat st;
  return stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Config, FolderSettingsBeginningWithADotAreResolvedByMode) {
  std::string const programa = TStringNomFitx::Ret_Path_Exe().c_str();
  struct Caso {
    char const* texto;
    int32_t modo;
    std::string resuelto;
  } const casos[] = {
      {".", 0, programa + "\\made_here\\"},
      {".\\anything", 0, programa + "\\made_here\\"},
      // No application-data folder is set: the program folder stands in for it.
      {".", 3, programa + "\\made_here\\"},
      {".", 2, ""},
      {".", 1, "made_here"},  // the default name itself
      {"\\somewhere\\else", 0, "\\somewhere\\else"},
      {"", 0, ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " / " + std::to_string(c.modo));
    TstringConfig ajuste(false, "Directorios", "Test_Folder", nullptr, c.texto);
    TConfig::Resolve_Folder(ajuste, "made_here", c.modo);
    EXPECT_EQ(std::string(ajuste.c_str()), c.resuelto);
  }
  EXPECT_TRUE(Es_Carpeta(quorv_test::TempDir() + "/made_here"));

  // A folder that cannot be made (a file stands in its place) leaves the setting empty.
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/a_file", "x"));
  TstringConfig bloqueado(false, "Directorios", "Test_Folder", nullptr, ".");
  TConfig::Resolve_Folder(bloqueado, "a_file\\inside", 0);
  EXPECT_EQ(std::string(bloqueado.c_str()), "");
}

}  // namespace
