/*
 * Checks that a folder list splits its setting text at semicolons, drops empty names, and gives
 * the same folders after a save and a new split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/config_folder_list.h"

namespace {

std::vector<std::string> Lista(TConfigFolderList& l) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < l.Count(); ++i) v.emplace_back(l.Folder(i).c_str());
  return v;
}

TEST(ConfigFolderList, SplitsAtSemicolonsAndSavesWithoutEmptyNames) {
  TConfigFolderList l(false, "Directorios", "Maps2", nullptr, "");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(std::string(l.Folder(0).c_str()), "");
  l = "\\a;;\\b c;0\\d";
  EXPECT_EQ(Lista(l), (std::vector<std::string>{"\\a", "\\b c", "0\\d"}));
  DString vacio("");
  // The empty name is put in by hand, so it is Save that has to skip it.
  l.Folders.Add(&vacio, 1);
  DString e("\\e");
  l.Folders.Add(&e);
  l.Save();
  EXPECT_EQ(std::string(l.c_str()), "\\a;\\b c;0\\d;\\e");
  l.Resplit();
  EXPECT_EQ(Lista(l), (std::vector<std::string>{"\\a", "\\b c", "0\\d", "\\e"}));
}

}  // namespace
