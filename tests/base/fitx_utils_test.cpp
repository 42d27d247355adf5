/*
 * Runs the TFitxUtils operations on real folders and checks the result from outside with
 * std::filesystem and raw file reads. Paths go through Nom, which turns a Linux path into the
 * engine's name type, and many tests spell a name in another case than the one on disk, since
 * lookups must find it anyway. Failing operations are checked for what they leave behind as well
 * as for their result. The last tests cover pipes, very deep names and several threads making one
 * folder.
 */
#include "engine/base/fitx_utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/temps.h"
#include "platform/file_system.h"
#include "tests/support/sin_bloqueo.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using quorv_test::NewTempSubdir;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

namespace {

TStringNomFitx Nom(std::string const& linux_path) { return TStringNomFitx(plat::InternalName(linux_path.c_str()).c_str()); }

// Sorted because directory_iterator gives no fixed order. The sort is by byte, so capitals come
// first: "B.gpx" stands before "a.gpx". Dot files are listed too, so a leftover temporary file
// would show up.
std::vector<std::string> Names(std::string const& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The file is found although the case differs. A second delete, a folder and an empty name all
// give false, and the folder stays.
TEST(FitxUtils, DeletesFilesOnly) {
  std::string dir = NewTempSubdir("fu_delete");
  ASSERT_TRUE(WriteFileBytes(dir + "/Track.GPX", "t"));
  fs::create_directories(dir + "/folder");
  EXPECT_TRUE(TFitxUtils::Delete_File(Nom(dir + "/track.gpx")));
  EXPECT_FALSE(fs::exists(dir + "/Track.GPX"));
  EXPECT_FALSE(TFitxUtils::Delete_File(Nom(dir + "/track.gpx")));
  EXPECT_FALSE(TFitxUtils::Delete_File(Nom(dir + "/folder")));
  EXPECT_TRUE(fs::is_directory(dir + "/folder"));
  EXPECT_FALSE(TFitxUtils::Delete_File(TStringNomFitx()));
}

TEST(FitxUtils, AFailedCopyLosesNoData) {
  std::string dir = NewTempSubdir("fu_copy");
  std::string data(100000, 'd');
  ASSERT_TRUE(WriteFileBytes(dir + "/Route.gwpt", data));
  ASSERT_TRUE(WriteFileBytes(dir + "/Backup.gwpt", "old backup"));
  TStringNomFitx src = Nom(dir + "/route.GWPT");
  TStringNomFitx dst = Nom(dir + "/BACKUP.gwpt");

  // With true as the third argument an existing target makes the copy fail, and BACKUP.gwpt counts
  // as existing because Backup.gwpt is there.
  EXPECT_FALSE(TFitxUtils::Copy_File(src, dst, true));
  // The fault makes the next copy fail while writing. The old backup must survive with its
  // content, and no partial file may remain in the folder.
  plat::ArmFileFault(plat::FileFault::kWrite, 2);
  EXPECT_FALSE(TFitxUtils::Copy_File(src, dst, false));
  EXPECT_EQ(ReadFileBytes(dir + "/Backup.gwpt"), "old backup");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Backup.gwpt", "Route.gwpt"}));
  // Copying a file onto itself must be refused before the target is emptied, or the only copy of
  // the data would be lost.
  EXPECT_FALSE(TFitxUtils::Copy_File(src, src, false));
  EXPECT_EQ(ReadFileBytes(dir + "/Route.gwpt"), data);

  // The fault is used up by now, so the same call succeeds. The target keeps its spelling on disk,
  // Backup.gwpt.
  ASSERT_TRUE(TFitxUtils::Copy_File(src, dst, false));
  EXPECT_EQ(quorv_test::RunCommand("cmp -s '" + dir + "/Route.gwpt' '" + dir + "/Backup.gwpt'"), 0);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Backup.gwpt", "Route.gwpt"}));
  // A missing source must be noticed before the target is touched.
  EXPECT_FALSE(TFitxUtils::Copy_File(Nom(dir + "/missing"), dst, false));
  EXPECT_EQ(ReadFileBytes(dir + "/Backup.gwpt"), data);
}

TEST(FitxUtils, MoveNeverOverwritesAndAFailedMoveKeepsTheSource) {
  std::string dir = NewTempSubdir("fu_move");
  ASSERT_TRUE(WriteFileBytes(dir + "/a.gpx", "a"));
  ASSERT_TRUE(WriteFileBytes(dir + "/B.gpx", "b"));
  // b.gpx and B.gpx are the same name here, so the target is taken, although Linux itself would
  // allow both side by side.
  EXPECT_FALSE(TFitxUtils::Move_File(Nom(dir + "/a.gpx"), Nom(dir + "/b.gpx")));
  EXPECT_EQ(ReadFileBytes(dir + "/a.gpx"), "a");
  EXPECT_EQ(ReadFileBytes(dir + "/B.gpx"), "b");

  plat::ArmFileFault(plat::FileFault::kRename, 1);
  EXPECT_FALSE(TFitxUtils::Move_File(Nom(dir + "/a.gpx"), Nom(dir + "/c.gpx")));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"B.gpx", "a.gpx"}));

  fs::create_directories(dir + "/Sub");
  // Existing parts of a path are matched without regard to case, A.GPX to a.gpx and sub to Sub.
  // The new name c.gpx is used as it is written.
  ASSERT_TRUE(TFitxUtils::Move_File(Nom(dir + "/A.GPX"), Nom(dir + "/sub/c.gpx")));
  EXPECT_EQ(ReadFileBytes(dir + "/Sub/c.gpx"), "a");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"B.gpx", "Sub"}));
}

TEST(FitxUtils, SizesAndHiddenEntries) {
  std::string dir = NewTempSubdir("fu_size");
  ASSERT_TRUE(WriteFileBytes(dir + "/Map.qmap", std::string(12345, 'm')));
  ASSERT_TRUE(WriteFileBytes(dir + "/.hidden", "h"));
  EXPECT_EQ(TFitxUtils::Get_File_Size(Nom(dir + "/map.QMAP")), 12345);
  // Missing files and folders give 0, the same value as an empty file, so 0 does not tell whether
  // the file exists.
  EXPECT_EQ(TFitxUtils::Get_File_Size(Nom(dir + "/none")), 0);
  EXPECT_EQ(TFitxUtils::Get_File_Size(Nom(dir)), 0);
  // Past 4 GiB the size is not cut to 32 bits (a sparse file takes no room).
  fs::resize_file(dir + "/Map.qmap", (int64_t(1) << 32) + 7);
  EXPECT_EQ(TFitxUtils::Get_File_Size(Nom(dir + "/map.qmap")), (int64_t(1) << 32) + 7);
  EXPECT_TRUE(TFitxUtils::Is_Hidden(Nom(dir + "/.hidden")));
  EXPECT_FALSE(TFitxUtils::Is_Hidden(Nom(dir + "/Map.qmap")));
  // The leading dot is not enough: for an entry that does not exist the answer is false.
  EXPECT_FALSE(TFitxUtils::Is_Hidden(Nom(dir + "/.none")));
}

TEST(FitxUtils, CreatesFoldersWithTheirParents) {
  std::string dir = NewTempSubdir("fu_folders");
  // Three levels are made in one call, and the slash at the end does not matter.
  EXPECT_TRUE(TFitxUtils::Create_Folder(Nom(dir + "/Log/2026/12/"), false));
  EXPECT_TRUE(fs::is_directory(dir + "/Log/2026/12"));
  EXPECT_TRUE(TFitxUtils::Create_Folder(Nom(dir + "/log/2026"), false));  // exists in another case
  EXPECT_EQ(Names(dir), std::vector<std::string>{"Log"});

  // With true the last part is taken as a file name: its folders are made, but f.gpx itself is
  // not. LOG must lead into the existing Log and not make a second folder.
  EXPECT_TRUE(TFitxUtils::Create_Folder(Nom(dir + "/LOG/tracks/day/f.gpx"), true));
  EXPECT_TRUE(fs::is_directory(dir + "/Log/tracks/day"));
  EXPECT_FALSE(fs::exists(dir + "/Log/tracks/day/f.gpx"));

  // A file in the way of the top-level parent: the walk up ends and the result is false.
  ASSERT_TRUE(WriteFileBytes(dir + "/plain", "p"));
  EXPECT_FALSE(TFitxUtils::Create_Folder(Nom(dir + "/plain/a/b/c"), false));
  EXPECT_FALSE(fs::exists(dir + "/plain/a"));

  // A name without a folder is created where it stands.
  EXPECT_TRUE(TFitxUtils::Create_Folder(TStringNomFitx("relative_top"), false));
  // The relative name ends up below the tests' temporary folder.
  EXPECT_TRUE(fs::is_directory(quorv_test::TempDir() + "/relative_top"));
  EXPECT_FALSE(TFitxUtils::Create_Folder(TStringNomFitx(), false));
}

// Pipes, devices and sockets are not files: their size and date come from their status, and opening
// one as a file is refused at once instead of waiting for a writer that never comes.
TEST(FitxUtils, PipesAndDevicesAreNeverOpenedAsFiles) {
  std::string dir = NewTempSubdir("fu_fifo");
  std::string tubo = dir + "/tubo";
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0) << "mkfifo";
  // Starting values that the calls must change, so a lambda that never finished cannot pass the
  // checks below.
  int64_t tam = -1;
  bool fecha = false;
  // Opening a pipe for reading normally blocks until a writer appears, so the calls run under a
  // helper that reports whether they came to an end.
  EXPECT_TRUE(quorv_test::TerminaSinBloquear(tubo, [&] {
    tam = TFitxUtils::Get_File_Size(Nom(tubo));
    TTemps t;
    fecha = Nom(tubo).Obten_Fecha(t);
  }));
  EXPECT_EQ(tam, 0);
  EXPECT_TRUE(fecha);
  // Reading, writing and both are tried on each back end, nine ways in all, and each must fail
  // with the same message.
  for (int back_end : {0, FZKV_HANDLE, FZKV_HANDLE_CACHE}) {
    for (int acceso : {FZKV_READ, FZKV_WRITE, FZKV_READWRITE}) {
      SCOPED_TRACE(back_end * 16 + acceso);
      bool abierto = true;
      DString error;
      EXPECT_TRUE(quorv_test::TerminaSinBloquear(tubo, [&] {
        TFicheroZKV f;
        abierto = f.Abre(Nom(tubo), acceso | FZKV_BINARY | back_end, &error);
      }));
      EXPECT_FALSE(abierto);
      EXPECT_STREQ(error.c_str(), "Error Opening File.");
    }
    TFicheroZKV f;
    // /dev/null could be opened without waiting, so this shows that the kind of entry decides and
    // not the risk of blocking.
    EXPECT_FALSE(f.Abre(Nom("/dev/null"), FZKV_READ | FZKV_BINARY | back_end));
  }
  // The refused write opens must not have replaced the pipe with a regular file.
  EXPECT_TRUE(fs::is_fifo(tubo));
}

TEST(FitxUtils, NeverMakesATopLevelFolderAndWalksDeepNamesOnce) {
  // The process id makes it unlikely that the folder already exists. As it is missing, it would
  // have to be made directly under the root, and that is refused.
  std::string arriba = "/quorv-no-such-top-" + std::to_string(getpid());
  EXPECT_FALSE(TFitxUtils::Create_Folder(Nom(arriba + "/a/b"), false));
  EXPECT_FALSE(fs::exists(arriba));

  std::string dir = NewTempSubdir("fu_deep");
  std::string hondo = dir;
  // 400 levels add 800 bytes, well below Linux's path limit of 4096; the 3000 levels further down
  // add 6000 and go past it.
  for (int i = 0; i < 400; ++i) hondo += "/d";
  EXPECT_TRUE(TFitxUtils::Create_Folder(Nom(hondo), false));
  EXPECT_TRUE(fs::is_directory(hondo));
  // Deeper than any name the system can pass: refused, and the walk ends.
  std::string demasiado = dir;
  for (int i = 0; i < 3000; ++i) demasiado += "/e";
  EXPECT_FALSE(TFitxUtils::Create_Folder(Nom(demasiado), false));
}

// Log and track writers on several threads may make the same folder at once: whoever loses the race
// still finds the folder there, and that is success.
TEST(FitxUtilsThreads, ThreadsMakingTheSameFolderAllSucceed) {
  std::string dir = NewTempSubdir("fu_threads");
  constexpr int kHilos = 8;
  for (int vuelta = 0; vuelta < 40; ++vuelta) {
    // A new r folder in every round means that all four levels are missing again, so the threads
    // can collide on each of them.
    TStringNomFitx carpeta = Nom(dir + "/r" + std::to_string(vuelta) + "/a/b/c");
    std::atomic<int> listos{0};
    std::atomic<int> fallos{0};
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h) {
      hilos.emplace_back([&] {
        ++listos;
        // Each thread spins until all eight have counted themselves in, so the calls start as
        // close together as possible. Without this the first thread could be done before the last
        // one starts.
        while (listos.load() < kHilos) {
        }
        if (!TFitxUtils::Create_Folder(carpeta, false)) ++fallos;
      });
    }
    // The lambdas hold references to the counters and to carpeta, so the threads must be joined
    // before these go out of scope and before fallos is read.
    for (std::thread& t : hilos) t.join();
    EXPECT_EQ(fallos.load(), 0) << vuelta;
  }
}
