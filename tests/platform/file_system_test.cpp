#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using quorv_test::NewTempSubdir;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

namespace {

// The internal form of a Linux path made by a test.
std::string In(const std::string& linux_path) { return plat::InternalName(linux_path.c_str()); }

std::string ReadAll(const std::string& internal_name) {
  FILE* f = plat::OpenFile(internal_name.c_str(), "rb");
  if (f == nullptr) return "<unopenable>";
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

bool WriteAll(const std::string& internal_name, const std::string& bytes) {
  FILE* f = plat::OpenFile(internal_name.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = plat::WriteBytes(f, bytes.data(), bytes.size());
  return fclose(f) == 0 && ok;
}

std::vector<std::string> Names(const std::string& linux_dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(linux_dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(FileSystemNames, ConvertsSeparatorsBothWays) {
  EXPECT_EQ(plat::SystemNameRaw("\\a\\b c\\d.txt"), "/a/b c/d.txt");
  EXPECT_EQ(plat::InternalName("/tmp/x/y"), "\\tmp\\x\\y");
  setenv("QUORV_TEST_PATH", "/opt/maps/", 1);
  EXPECT_EQ(plat::EnvironmentName("QUORV_TEST_PATH"), "\\opt\\maps\\");
  EXPECT_EQ(plat::EnvironmentName("QUORV_TEST_UNSET_VARIABLE"), "");
}

TEST(FileSystemNames, ComparesAndMatchesWithoutCase) {
  EXPECT_EQ(plat::CompareNamesNoCase("MAPAS\\Andorra.MAP", "mapas\\andorra.map"), 0);
  EXPECT_EQ(plat::CompareNamesNoCase("\xC3\x91" "and\xC3\xBA", "\xC3\xB1" "AND\xC3\x9A"), 0);  // Ñandú
  EXPECT_EQ(plat::CompareNamesNoCase("\xD0\x9C\xD0\xBE\xD1\x81", "\xD0\xBC\xD0\x9E\xD0\xA1"), 0);  // Мос
  EXPECT_LT(plat::CompareNamesNoCase("abc", "abd"), 0);
  EXPECT_GT(plat::CompareNamesNoCase("abcd", "ABC"), 0);

  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "README", true},        {"*.*", "a.b.c", true},      {"*", ".hidden", true},
      {"*.txt", "NOTES.TXT", true},   {"*.txt", "notes.txt.bak", false},
      {"?.c", "x.c", true},           {"?.c", "xy.c", false},      {"readme.*", "README", true}, {"read.*", "README", false},
      {"*.gwpt", "a.gwp", false},     {"*me*", "SomeName", true},  {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},     {"", "x", false},            {"*.map", "\xC3\x91U.MAP", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(FileSystemCase, FindsNamesStoredInAnotherCase) {
  std::string dir = NewTempSubdir("case_find");
  fs::create_directories(dir + "/Data/Maps");
  ASSERT_TRUE(WriteFileBytes(dir + "/Data/Maps/Andorra.MAP", "map"));

  std::string asked = In(dir) + "\\DATA\\maps\\andorra.map";
  EXPECT_EQ(plat::SystemName(asked.c_str()), dir + "/Data/Maps/Andorra.MAP");
  EXPECT_EQ(ReadAll(asked), "map");
  plat::FileInfo info;
  ASSERT_TRUE(plat::GetFileInfo(asked.c_str(), &info));
  EXPECT_EQ(info.size, 3u);
  EXPECT_FALSE(info.is_dir);
  EXPECT_TRUE(plat::FileExists(asked.c_str()));
  EXPECT_TRUE(plat::FolderExists((In(dir) + "\\data\\MAPS").c_str()));
  EXPECT_FALSE(plat::FolderExists(asked.c_str()));
  EXPECT_FALSE(plat::FileExists((In(dir) + "\\data\\maps\\monaco.map").c_str()));
}

// A folder reached through a link is the same folder: same device and inode; another folder is not.
TEST(FileSystemInfo, DeviceAndInodeTellFoldersApart) {
  std::string dir = NewTempSubdir("identity");
  fs::create_directories(dir + "/a");
  fs::create_directories(dir + "/b");
  fs::create_directory_symlink(dir + "/a", dir + "/b/to_a");
  plat::FileInfo a, b, link;
  ASSERT_TRUE(plat::GetFileInfo(In(dir + "/a").c_str(), &a));
  ASSERT_TRUE(plat::GetFileInfo(In(dir + "/b").c_str(), &b));
  ASSERT_TRUE(plat::GetFileInfo(In(dir + "/b/to_a").c_str(), &link));
  struct stat st;
  ASSERT_EQ(stat((dir + "/a").c_str(), &st), 0);
  EXPECT_EQ(a.inode, static_cast<uint64_t>(st.st_ino));
  EXPECT_EQ(a.device, static_cast<uint64_t>(st.st_dev));
  EXPECT_TRUE(link.is_link);
  EXPECT_EQ(link.inode, a.inode);
  EXPECT_EQ(link.device, a.device);
  EXPECT_NE(b.inode, a.inode);
}

TEST(FileSystemCase, ExactMatchWinsElseFirstInNameOrder) {
  std::string dir = NewTempSubdir("case_order");
  ASSERT_TRUE(WriteFileBytes(dir + "/x.txt", "lower"));
  ASSERT_TRUE(WriteFileBytes(dir + "/X.txt", "upper"));
  ASSERT_TRUE(WriteFileBytes(dir + "/X.TXT", "both"));
  EXPECT_EQ(ReadAll(In(dir) + "\\x.txt"), "lower");
  EXPECT_EQ(ReadAll(In(dir) + "\\X.txt"), "upper");
  // No exact entry: "X.TXT" < "X.txt" < "x.txt" in byte order.
  EXPECT_EQ(ReadAll(In(dir) + "\\x.TXT"), "both");
}

TEST(FileSystemCase, WriteToACaseVariantReplacesTheFile) {
  std::string dir = NewTempSubdir("case_write");
  fs::create_directories(dir + "/Tracks");
  ASSERT_TRUE(WriteFileBytes(dir + "/Tracks/Notes.TXT", "old"));
  ASSERT_TRUE(WriteAll(In(dir) + "\\tracks\\notes.txt", "new"));
  EXPECT_EQ(Names(dir + "/Tracks"), std::vector<std::string>{"Notes.TXT"});
  EXPECT_EQ(ReadFileBytes(dir + "/Tracks/Notes.TXT"), "new");

  // A new file goes into the existing folder under the case it was given.
  ASSERT_TRUE(WriteAll(In(dir) + "\\TRACKS\\Day1.gpx", "gpx"));
  EXPECT_EQ(Names(dir + "/Tracks"), (std::vector<std::string>{"Day1.gpx", "Notes.TXT"}));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"Tracks"});

  int fd = plat::OpenFd((In(dir) + "\\tracks\\DAY1.GPX").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "x", 1), 1);
  close(fd);
  EXPECT_EQ(ReadFileBytes(dir + "/Tracks/Day1.gpx"), "x");
}

TEST(FileSystemCase, CacheIsForgottenOnCreateDeleteAndRename) {
  std::string dir = NewTempSubdir("case_cache");
  ASSERT_TRUE(WriteFileBytes(dir + "/b.txt", "b"));
  std::string asked = In(dir) + "\\B.TXT";

  plat::ForgetResolvedNames();
  EXPECT_EQ(ReadAll(asked), "b");
  EXPECT_GT(plat::ResolvedNamesCached(), 0u);
  ASSERT_TRUE(plat::DeleteFile(asked.c_str()));
  EXPECT_EQ(plat::ResolvedNamesCached(), 0u);
  EXPECT_FALSE(plat::FileExists(asked.c_str()));

  ASSERT_TRUE(WriteFileBytes(dir + "/B.txt", "second"));
  EXPECT_EQ(ReadAll(asked), "second");
  ASSERT_GT(plat::ResolvedNamesCached(), 0u);
  ASSERT_TRUE(WriteAll(In(dir) + "\\c.txt", "c"));
  EXPECT_EQ(plat::ResolvedNamesCached(), 0u);

  EXPECT_EQ(ReadAll(asked), "second");
  ASSERT_TRUE(plat::RenameFile((In(dir) + "\\b.TXT").c_str(), (In(dir) + "\\d.txt").c_str()));
  EXPECT_EQ(plat::ResolvedNamesCached(), 0u);
  EXPECT_FALSE(plat::FileExists(asked.c_str()));
  EXPECT_EQ(ReadFileBytes(dir + "/d.txt"), "second");

  // A cached answer whose entry vanished behind the layer's back is resolved again.
  ASSERT_TRUE(WriteFileBytes(dir + "/e.txt", "e"));
  EXPECT_EQ(ReadAll(In(dir) + "\\E.TXT"), "e");
  fs::rename(dir + "/e.txt", dir + "/E.txt");
  EXPECT_EQ(ReadAll(In(dir) + "\\e.TXT"), "e");
}

TEST(FileSystemChanges, RenameReplacesInOneStepAndChangesCase) {
  std::string dir = NewTempSubdir("rename");
  ASSERT_TRUE(WriteFileBytes(dir + "/Route.gwpt", "old"));
  ASSERT_TRUE(WriteFileBytes(dir + "/route.gwpt.$$$", "new"));
  ASSERT_TRUE(plat::RenameFile((In(dir) + "\\route.gwpt.$$$").c_str(), (In(dir) + "\\ROUTE.GWPT").c_str()));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"Route.gwpt"});
  EXPECT_EQ(ReadFileBytes(dir + "/Route.gwpt"), "new");

  ASSERT_TRUE(plat::RenameFile((In(dir) + "\\route.gwpt").c_str(), (In(dir) + "\\ROUTE.gwpt").c_str()));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"ROUTE.gwpt"});

  EXPECT_FALSE(plat::RenameFile((In(dir) + "\\missing").c_str(), (In(dir) + "\\other").c_str()));
  EXPECT_EQ(errno, ENOENT);

  // A failed rename leaves both files as they were.
  ASSERT_TRUE(WriteFileBytes(dir + "/ROUTE.gwpt.$$$", "newer"));
  plat::ArmFileFault(plat::FileFault::kRename, 1);
  EXPECT_FALSE(plat::RenameFile((In(dir) + "\\ROUTE.gwpt.$$$").c_str(), (In(dir) + "\\ROUTE.gwpt").c_str()));
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(ReadFileBytes(dir + "/ROUTE.gwpt"), "new");
  EXPECT_EQ(ReadFileBytes(dir + "/ROUTE.gwpt.$$$"), "newer");
}

TEST(FileSystemChanges, MoveNeverReplaces) {
  std::string dir = NewTempSubdir("move");
  ASSERT_TRUE(WriteFileBytes(dir + "/a.txt", "a"));
  ASSERT_TRUE(WriteFileBytes(dir + "/B.txt", "b"));
  EXPECT_FALSE(plat::MoveFile((In(dir) + "\\a.txt").c_str(), (In(dir) + "\\b.TXT").c_str()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFileBytes(dir + "/a.txt"), "a");
  EXPECT_EQ(ReadFileBytes(dir + "/B.txt"), "b");

  fs::create_directories(dir + "/Sub");
  ASSERT_TRUE(plat::MoveFile((In(dir) + "\\A.TXT").c_str(), (In(dir) + "\\sub\\c.txt").c_str()));
  EXPECT_EQ(ReadFileBytes(dir + "/Sub/c.txt"), "a");
  EXPECT_FALSE(fs::exists(dir + "/a.txt"));

  ASSERT_TRUE(plat::MoveFile((In(dir) + "\\sub\\c.txt").c_str(), (In(dir) + "\\sub\\C.txt").c_str()));
  EXPECT_EQ(Names(dir + "/Sub"), std::vector<std::string>{"C.txt"});

  ASSERT_TRUE(plat::MoveFile((In(dir) + "\\sub").c_str(), (In(dir) + "\\Moved").c_str()));
  EXPECT_TRUE(fs::exists(dir + "/Moved/C.txt"));
}

TEST(FileSystemChanges, MoveAcrossFileSystemsCopiesAndLosesNothingOnFailure) {
  std::string other = "/dev/shm";
  struct stat a, b;
  if (stat(other.c_str(), &b) != 0 || stat(quorv_test::TempDir().c_str(), &a) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  std::string dir = NewTempSubdir("move_xdev");
  std::string far = plat::InternalName(other.c_str()) + "\\quorv-move-" + std::to_string(getpid());
  ASSERT_TRUE(WriteFileBytes(dir + "/t.bin", std::string(200000, 'q')));

  plat::ArmFileFault(plat::FileFault::kWrite, 2);
  EXPECT_FALSE(plat::MoveFile((In(dir) + "\\t.bin").c_str(), far.c_str()));
  EXPECT_EQ(ReadFileBytes(dir + "/t.bin").size(), 200000u);
  EXPECT_FALSE(fs::exists(plat::SystemNameRaw(far.c_str())));
  // Neither the target nor a temporary of the failed copy is left on the far side.
  std::vector<std::string> far_names = Names(other);
  EXPECT_EQ(std::count_if(far_names.begin(), far_names.end(),
                          [&](const std::string& n) {
                            return n.find("quorv-move-" + std::to_string(getpid())) != std::string::npos;
                          }),
            0);

  ASSERT_TRUE(plat::MoveFile((In(dir) + "\\t.bin").c_str(), far.c_str()));
  EXPECT_FALSE(fs::exists(dir + "/t.bin"));
  EXPECT_EQ(ReadFileBytes(plat::SystemNameRaw(far.c_str())), std::string(200000, 'q'));
  fs::remove(plat::SystemNameRaw(far.c_str()));
}

TEST(FileSystemChanges, CopyKeepsTheTargetWholeUntilTheCopyIsComplete) {
  std::string dir = NewTempSubdir("copy");
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(WriteFileBytes(dir + "/src.bin", big));
  ASSERT_TRUE(WriteFileBytes(dir + "/Dst.bin", "precious"));
  std::string src = In(dir) + "\\src.bin";
  std::string dst = In(dir) + "\\dst.BIN";

  EXPECT_FALSE(plat::CopyFile(src.c_str(), dst.c_str(), true));
  EXPECT_EQ(errno, EEXIST);
  plat::ArmFileFault(plat::FileFault::kWrite, 3);
  EXPECT_FALSE(plat::CopyFile(src.c_str(), dst.c_str(), false));
  plat::ArmFileFault(plat::FileFault::kRename, 1);
  EXPECT_FALSE(plat::CopyFile(src.c_str(), dst.c_str(), false));
  EXPECT_EQ(ReadFileBytes(dir + "/Dst.bin"), "precious");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Dst.bin", "src.bin"}));  // no temporary left

  EXPECT_FALSE(plat::CopyFile(src.c_str(), src.c_str(), false));
  EXPECT_FALSE(plat::CopyFile((In(dir) + "\\SRC.bin").c_str(), src.c_str(), false));
  EXPECT_EQ(ReadFileBytes(dir + "/src.bin"), big);

  fs::last_write_time(dir + "/src.bin", fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_TRUE(plat::CopyFile(src.c_str(), dst.c_str(), false));
  EXPECT_EQ(ReadFileBytes(dir + "/Dst.bin"), big);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Dst.bin", "src.bin"}));
  plat::FileInfo s, d;
  ASSERT_TRUE(plat::GetFileInfo(src.c_str(), &s));
  ASSERT_TRUE(plat::GetFileInfo(dst.c_str(), &d));
  EXPECT_EQ(s.mtime_sec, d.mtime_sec);

  ASSERT_TRUE(plat::CopyFile(src.c_str(), (In(dir) + "\\fresh.bin").c_str(), true));
  EXPECT_EQ(ReadFileBytes(dir + "/fresh.bin"), big);
  EXPECT_FALSE(plat::CopyFile((In(dir) + "\\none.bin").c_str(), (In(dir) + "\\x.bin").c_str(), false));
  EXPECT_FALSE(plat::CopyFile(src.c_str(), (In(dir) + "\\nofolder\\x.bin").c_str(), false));
}

TEST(FileSystemChanges, FoldersAreMadeWithParentsAndRemoved) {
  std::string dir = NewTempSubdir("folders");
  std::string deep = In(dir) + "\\One\\Two\\Three\\";
  EXPECT_FALSE(plat::MakeFolder(deep.c_str()));
  ASSERT_TRUE(plat::MakeFolders(deep.c_str()));
  EXPECT_TRUE(fs::is_directory(dir + "/One/Two/Three"));
  EXPECT_TRUE(plat::MakeFolders((In(dir) + "\\one\\TWO").c_str()));
  EXPECT_FALSE(plat::MakeFolder((In(dir) + "\\ONE").c_str()));
  EXPECT_EQ(errno, EEXIST);
  ASSERT_TRUE(plat::MakeFolder((In(dir) + "\\one\\four").c_str()));
  EXPECT_EQ(Names(dir + "/One"), (std::vector<std::string>{"Two", "four"}));

  ASSERT_TRUE(WriteFileBytes(dir + "/file", "f"));
  EXPECT_FALSE(plat::MakeFolders((In(dir) + "\\file\\sub").c_str()));
  EXPECT_FALSE(plat::DeleteFile((In(dir) + "\\one").c_str()));
  EXPECT_FALSE(plat::RemoveFolder((In(dir) + "\\one").c_str()));  // not empty
  ASSERT_TRUE(plat::RemoveFolder((In(dir) + "\\one\\FOUR").c_str()));
  EXPECT_FALSE(fs::exists(dir + "/One/four"));
}

TEST(FileSystemChanges, AFolderInPlaceOfAFileDoesNotOpen) {
  std::string dir = NewTempSubdir("dir_in_place");
  fs::create_directories(dir + "/gps.ini");
  EXPECT_EQ(plat::OpenFile((In(dir) + "\\gps.ini").c_str(), "rb"), nullptr);
  EXPECT_EQ(plat::OpenFile((In(dir) + "\\GPS.INI").c_str(), "wb"), nullptr);
  EXPECT_LT(plat::OpenFd((In(dir) + "\\gps.ini").c_str(), O_RDONLY), 0);
  EXPECT_FALSE(plat::FileExists((In(dir) + "\\gps.ini").c_str()));
}

TEST(FileSystemChanges, ReadOnlyIsReportedAndCleared) {
  std::string dir = NewTempSubdir("readonly");
  ASSERT_TRUE(WriteFileBytes(dir + "/ro.txt", "r"));
  fs::permissions(dir + "/ro.txt", fs::perms::owner_read | fs::perms::group_read);
  plat::FileInfo info;
  ASSERT_TRUE(plat::GetFileInfo((In(dir) + "\\RO.txt").c_str(), &info));
  EXPECT_TRUE(info.read_only);
  ASSERT_TRUE(plat::ClearReadOnly((In(dir) + "\\RO.txt").c_str()));
  ASSERT_TRUE(plat::GetFileInfo((In(dir) + "\\ro.txt").c_str(), &info));
  EXPECT_FALSE(info.read_only);
}

TEST(FileSystemListing, ListsMatchingEntriesSortedWithAttributes) {
  std::string dir = NewTempSubdir("listing");
  fs::create_directories(dir + "/Maps/sub");
  ASSERT_TRUE(WriteFileBytes(dir + "/Maps/b.MAP", "12345"));
  ASSERT_TRUE(WriteFileBytes(dir + "/Maps/a.map", ""));
  ASSERT_TRUE(WriteFileBytes(dir + "/Maps/README", "r"));
  ASSERT_TRUE(WriteFileBytes(dir + "/Maps/.cache", "c"));
  fs::create_directory_symlink(dir + "/Maps/sub", dir + "/Maps/zlink");

  std::vector<plat::DirEntry> all;
  ASSERT_TRUE(plat::ListFolder((In(dir) + "\\MAPS").c_str(), "*.*", &all));
  std::vector<std::string> names;
  for (auto& e : all) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".cache", "README", "a.map", "b.MAP", "sub", "zlink"}));
  EXPECT_TRUE(all[0].info.hidden);
  EXPECT_FALSE(all[1].info.hidden);
  EXPECT_EQ(all[3].info.size, 5u);
  EXPECT_TRUE(all[4].info.is_dir);
  EXPECT_FALSE(all[3].info.is_dir);
  EXPECT_FALSE(all[4].info.is_link);
  EXPECT_TRUE(all[5].info.is_dir);
  EXPECT_TRUE(all[5].info.is_link);

  std::vector<plat::DirEntry> maps;
  ASSERT_TRUE(plat::ListFolder((In(dir) + "\\maps").c_str(), "*.map", &maps));
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].name, "a.map");
  EXPECT_EQ(maps[1].name, "b.MAP");

  EXPECT_FALSE(plat::ListFolder((In(dir) + "\\nothing").c_str(), "*", &maps));
  EXPECT_TRUE(maps.empty());
}

TEST(FileSystemFolders, ProgramAndTemporaryFolders) {
  EXPECT_EQ(plat::ProgramFolder(), In(quorv_test::TempDir()));
  std::string module = plat::ModuleFileName();
  EXPECT_EQ(module.rfind(In(quorv_test::TempDir()) + "\\", 0), 0u) << module;
  EXPECT_EQ(module.find('/'), std::string::npos);

  std::string t1 = plat::MakeTempFolder();
  std::string t2 = plat::MakeTempFolder();
  ASSERT_FALSE(t1.empty());
  EXPECT_NE(t1, t2);
  EXPECT_EQ(t1[0], '\\');
  struct stat st;
  ASSERT_EQ(stat(plat::SystemNameRaw(t1.c_str()).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(plat::RemoveFolder(t1.c_str()));
  EXPECT_TRUE(plat::RemoveFolder(t2.c_str()));

  EXPECT_EQ(plat::CurrentFolder(), In(fs::current_path().string()));
}

TEST(FileSystemThreads, ResolutionStaysRightWhileOtherThreadsChangeTheFolder) {
  std::string dir = NewTempSubdir("threads");
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(WriteFileBytes(dir + "/Stable" + std::to_string(i) + ".TXT", "s"));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        std::string stable = In(dir) + "\\stable" + std::to_string(round % 8) + ".txt";
        if (!plat::FileExists(stable.c_str())) ++wrong;
        std::string mine = In(dir) + "\\Temp" + std::to_string(t) + ".txt";
        if (!WriteAll(mine, "x")) ++wrong;
        std::string other = In(dir) + "\\TEMP" + std::to_string(t) + ".TXT";
        if (!plat::RenameFile(other.c_str(), (In(dir) + "\\moved" + std::to_string(t)).c_str())) ++wrong;
        if (!plat::DeleteFile((In(dir) + "\\MOVED" + std::to_string(t)).c_str())) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(Names(dir).size(), 8u);
}
