// Safe saving: the target holds the old or the new content at every moment, and a failed save loses
// nothing.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;

// The back-end bit is left out here: Modo() and the kill test below add 0 for the stream or
// FZKV_HANDLE.
constexpr int kGuardado = FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE;

// Each case runs once per back end, the parameter being the extra mode bit, and starts with
// "viejo" in the target. A save writes to the target's name plus ".$$$", and the old content goes
// to the name plus ".BAK".
class FicheroGuardado : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir("guardado" + std::to_string(GetParam()));
    destino_ = dir_ + "/datos.bin";
    ASSERT_TRUE(WriteFileBytes(destino_, "viejo"));
  }
  // Armed faults live outside the fixture, so they are cleared even when an assertion ended the
  // case early; otherwise one could go off in the next case.
  void TearDown() override {
    plat::ArmFileFault(plat::FileFault::kWrite, 0);
    plat::ArmFileFault(plat::FileFault::kRename, 0);
  }
  // Writes "nuevo" in five single-byte writes.
  static void Escribe(TFicheroZKV& f) {
    // One byte per call lets a case choose by number which byte of the text fails.
    for (char c : std::string("nuevo")) f.GuardaBytes(&c, 1);
  }
  int Modo() const { return kGuardado | GetParam(); }
  bool Existe(const std::string& sufijo) const { return std::filesystem::exists(destino_ + sufijo); }
  std::string dir_;
  std::string destino_;
};

// The first Cierra only finishes the temporary; the second makes the backup and puts the temporary
// in the target's place.
TEST_P(FicheroGuardado, TheTargetChangesOnlyAtTheSecondClose) {
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
  Escribe(f);
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
  EXPECT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
  EXPECT_EQ(ReadFileBytes(destino_ + ".$$$"), "nuevo");
  EXPECT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");
  EXPECT_EQ(ReadFileBytes(destino_ + ".BAK"), "viejo");
  EXPECT_FALSE(Existe(".$$$"));
  EXPECT_TRUE(f.Cierra());  // nothing is pending any more
}

// Neither save here gets its second explicit Cierra. The destructor does both closes of the first
// save, and the reading Abre completes the second one before it opens, which is why it already
// reads "tercero".
TEST_P(FicheroGuardado, TheDestructorAndTheNextOpeningCompleteTheSave) {
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
    Escribe(f);
  }
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
  f.GuardaBytes("tercero", 7);
  f.Cierra();
  ASSERT_TRUE(f.Abre(Nombre(destino_), FZKV_READ | FZKV_BINARY | GetParam()));
  DString todo;
  f.Lee_Todo_Str(todo);
  EXPECT_STREQ(todo.c_str(), "tercero");
  EXPECT_EQ(ReadFileBytes(destino_ + ".BAK"), "nuevo");
}

TEST_P(FicheroGuardado, ANewFileNeedsNoBackupAndACaseVariantReplacesTheFile) {
  std::string nuevo = dir_ + "/Nuevo.TXT";
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(nuevo), Modo()));
    f.GuardaBytes("1", 1);
  }
  EXPECT_EQ(ReadFileBytes(nuevo), "1");
  EXPECT_FALSE(std::filesystem::exists(nuevo + ".BAK"));
  {
    TFicheroZKV f;
    // The lookup ignores case, so this name finds Nuevo.TXT and the save replaces that file under
    // its existing spelling instead of adding a second one.
    ASSERT_TRUE(f.Abre(Nombre(dir_ + "/nuevo.txt"), Modo()));
    f.GuardaBytes("2", 1);
  }
  EXPECT_EQ(ReadFileBytes(nuevo), "2");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/nuevo.txt"));
}

TEST_P(FicheroGuardado, AFailedWriteAtAnyPointKeepsTheOldFile) {
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
    // Armed only after Abre, so that counting starts with Escribe: n = 3 fails the 'e' of "nuevo".
    plat::ArmFileFault(plat::FileFault::kWrite, n);
    Escribe(f);
    // Disarmed before the closes, so the error below comes from the object remembering the failed
    // write and not from a new failure.
    plat::ArmFileFault(plat::FileFault::kWrite, 0);
    f.Cierra();
    DString error;
    // The second close reports the failure, deletes the temporary and drops the save, so the close
    // after it has nothing to do and succeeds.
    EXPECT_FALSE(f.Cierra(&error));
    EXPECT_STREQ(error.c_str(), "Error TFicheroZKV close 3. A write failed; the file was not replaced.");
    EXPECT_EQ(ReadFileBytes(destino_), "viejo");
    EXPECT_FALSE(Existe(".$$$"));
    EXPECT_FALSE(Existe(".BAK"));
    EXPECT_TRUE(f.Cierra());
  }
}

// Unwinding destroys f while the exception is in flight. The destructor completes a save on a
// normal scope exit, but here it has to discard the half-written temporary, or "nue" would replace
// the old content.
TEST_P(FicheroGuardado, AWriterThatThrowsKeepsTheOldFile) {
  try {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
    f.GuardaBytes("nue", 3);
    Lanza_Error_Texto("writer failed");
  } catch (TErrorTexto const&) {
  }
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
  EXPECT_FALSE(Existe(".$$$"));
  // A binary text too long for its length is such a throw.
  try {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
    DString largo;
    // Binary text is stored behind a two-byte length, which cannot hold 70000.
    largo.rellena('x', 70000);
    f << largo;
  } catch (TErrorTexto const&) {
  }
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
  EXPECT_FALSE(Existe(".$$$"));
}

// Unlike a failed write, a failed replace leaves a complete temporary, so the save stays pending
// and can be tried again.
TEST_P(FicheroGuardado, AFailedReplaceKeepsBothContents) {
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
  Escribe(f);
  f.Cierra();
  plat::ArmFileFault(plat::FileFault::kRename, 2);  // the backup copy's rename passes, the replace fails
  DString error;
  EXPECT_FALSE(f.Cierra(&error));
  EXPECT_STREQ(error.c_str(), "Error TFicheroZKV close 2. err=5 ex=1");
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
  EXPECT_EQ(ReadFileBytes(destino_ + ".$$$"), "nuevo");
  // Still pending: the next close puts it in place.
  EXPECT_TRUE(f.Cierra(&error));
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");

  // The temporary vanished between the closes.
  ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
  f.Cierra();
  // With the temporary gone the second close has nothing to rename; it must report that and leave
  // the target with the previous save's content.
  std::filesystem::remove(destino_ + ".$$$");
  EXPECT_FALSE(f.Cierra(&error));
  EXPECT_STREQ(error.c_str(), "Error TFicheroZKV close 1");
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");
}

TEST_P(FicheroGuardado, AReplaceThatNeverSucceedsLeavesNoTemporaryBehind) {
  // A folder in the target's place: every replace fails.
  std::string carpeta = dir_ + "/carpeta";
  // The inner folder gives the last check of this block something to find untouched.
  std::filesystem::create_directories(carpeta + "/dentro");
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(carpeta), Modo()));
    Escribe(f);
    f.Cierra();
    DString error;
    EXPECT_FALSE(f.Cierra(&error));
    EXPECT_EQ(std::strncmp(error.c_str(), "Error TFicheroZKV close 2.", 26), 0) << error.c_str();
    // While the object lives the save stays pending, so a later close may still put it in place.
    EXPECT_TRUE(std::filesystem::exists(carpeta + ".$$$"));
  }
  // The destructor tries the replace once more and, when that fails too, removes the temporary,
  // since no later close can come.
  EXPECT_FALSE(std::filesystem::exists(carpeta + ".$$$"));
  EXPECT_TRUE(std::filesystem::is_directory(carpeta + "/dentro"));

  // Opening another file is the pending save's last chance as well.
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(carpeta), Modo()));
  Escribe(f);
  f.Cierra();
  ASSERT_TRUE(std::filesystem::exists(carpeta + ".$$$"));
  // The pending save fails for good here, yet that does not stop the new file from opening.
  ASSERT_TRUE(f.Abre(Nombre(destino_), FZKV_READ | FZKV_BINARY));
  EXPECT_FALSE(std::filesystem::exists(carpeta + ".$$$"));
  EXPECT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
}

TEST_P(FicheroGuardado, AnUnopenableTemporaryLeavesNothingPending) {
  // A folder under the temporary's name keeps the temporary from being created, so Abre itself
  // fails and the target is never touched.
  std::filesystem::create_directories(destino_ + ".$$$");
  TFicheroZKV f;
  DString error;
  EXPECT_FALSE(f.Abre(Nombre(destino_), Modo(), &error));
  EXPECT_STREQ(error.c_str(), "Error Opening File.");
  EXPECT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(destino_), "viejo");
}

TEST_P(FicheroGuardado, ABackupThatCannotBeMadeFailsTheSaveAndKeepsTheOldFile) {
  // A folder where the backup goes, and then a backup copy whose own rename fails.
  for (int caso = 0; caso < 2; ++caso) {
    SCOPED_TRACE(caso == 0 ? "the .BAK is a folder" : "the backup's rename fails");
    // The second case has to clear the folder left by the first, or it would fail for that reason
    // and never reach the rename.
    if (caso == 0) std::filesystem::create_directories(destino_ + ".BAK/dentro");
    else std::filesystem::remove_all(destino_ + ".BAK");
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
    Escribe(f);
    EXPECT_TRUE(f.Cierra());
    // The backup's rename is the first one of the second close and the replace is the second, so 1
    // hits the backup here where 2 hit the replace in AFailedReplaceKeepsBothContents.
    if (caso == 1) plat::ArmFileFault(plat::FileFault::kRename, 1);
    DString error;
    EXPECT_FALSE(f.Cierra(&error));
    EXPECT_NE(std::strstr(error.c_str(), "datos.bin.BAK"), nullptr) << error.c_str();
    EXPECT_EQ(ReadFileBytes(destino_), "viejo");
    // Without a backup the save is given up and its temporary deleted, whereas a failed replace
    // keeps it.
    EXPECT_FALSE(Existe(".$$$"));
    // Nothing is pending any more.
    EXPECT_TRUE(f.Cierra());
    EXPECT_EQ(ReadFileBytes(destino_), "viejo");
  }
}

TEST_P(FicheroGuardado, TheTargetKeepsItsPermissionBits) {
  // The content arrives in a newly created file, so the target's bits survive only if the save
  // carries them over.
  ASSERT_EQ(chmod(destino_.c_str(), 0600), 0);
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
  Escribe(f);
  f.Cierra();
  ASSERT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");
  struct stat st;
  ASSERT_EQ(stat(destino_.c_str(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_P(FicheroGuardado, ALinkedTargetIsSavedThroughAndTheLinkStays) {
  std::string enlace = dir_ + "/enlace.bin";
  // The link is relative, so it resolves to datos.bin in its own folder. The new content lands in
  // that file, while the backup takes its name from the link.
  ASSERT_EQ(symlink("datos.bin", enlace.c_str()), 0);
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(enlace), Modo()));
  Escribe(f);
  f.Cierra();
  ASSERT_TRUE(f.Cierra());
  EXPECT_TRUE(std::filesystem::is_symlink(enlace));
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");
  EXPECT_EQ(ReadFileBytes(enlace + ".BAK"), "viejo");
  EXPECT_FALSE(std::filesystem::exists(enlace + ".$$$"));
}

TEST_P(FicheroGuardado, AStaleTemporaryIsReplacedNeverFollowedNorReused) {
  // A longer leftover: read-write opening must not keep its tail.
  ASSERT_TRUE(WriteFileBytes(destino_ + ".$$$", "restos de un guardado anterior"));
  {
    TFicheroZKV f;
    // Read-write opening does not empty an existing file, so five bytes written over the 30-byte
    // leftover would give "nuevo" followed by 25 old bytes.
    ASSERT_TRUE(f.Abre(Nombre(destino_), FZKV_READWRITE | FZKV_BINARY | FZKV_SAFE_SAVE | GetParam()));
    Escribe(f);
    f.Cierra();
    ASSERT_TRUE(f.Cierra());
  }
  EXPECT_EQ(ReadFileBytes(destino_), "nuevo");
  // A leftover that is a link to another file: the other file is never written.
  std::string otro = dir_ + "/otro.bin";
  ASSERT_TRUE(WriteFileBytes(otro, "intacto"));
  // If the link were followed, "tercero" would land in otro.bin, and the rename would then put the
  // link itself in the target's place; the checks below cover both.
  ASSERT_EQ(symlink("otro.bin", (destino_ + ".$$$").c_str()), 0);
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(destino_), Modo()));
  f.GuardaBytes("tercero", 7);
  f.Cierra();
  ASSERT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(otro), "intacto");
  EXPECT_EQ(ReadFileBytes(destino_), "tercero");
  EXPECT_FALSE(std::filesystem::is_symlink(destino_));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, FicheroGuardado, ::testing::Values(0, FZKV_HANDLE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Stream") : std::string("Handle");
                         });

// A process killed anywhere in a save leaves the old or the new content under the target's name.
TEST(FicheroGuardadoMuerte, AKilledSaveLeavesTheOldOrTheNewContent) {
  std::string dir = quorv_test::NewTempSubdir("muerte");
  std::string destino = dir + "/datos.bin";
  // Both contents have the same length and differ in every byte, so a truncated or mixed file
  // equals neither.
  const std::string a(256 * 1024, 'A');
  const std::string b(256 * 1024, 'B');
  ASSERT_TRUE(WriteFileBytes(destino, a));
  auto guarda = [&destino](const std::string& contenido, int back_end) {
    TFicheroZKV f;
    if (!f.Abre(Nombre(destino), kGuardado | back_end)) return false;
    // The fixed block length needs a content size that is a multiple of 4096; 256 KiB makes 64
    // writes.
    for (size_t p = 0; p < contenido.size(); p += 4096) f.GuardaBytes(contenido.data() + p, 4096);
    f.Cierra();
    return f.Cierra();
  };
  // The kills are spread over a few saves' time, however fast this machine saves.
  auto antes = std::chrono::steady_clock::now();
  ASSERT_TRUE(guarda(a, 0));
  // The added 1 keeps the remainder taken below from dividing by zero.
  int64_t micros_guardado =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - antes).count() + 1;
  std::mt19937 rng(7);
  int vistos_a = 0;
  int vistos_b = 0;
  for (int vuelta = 0; vuelta < 40; ++vuelta) {
    pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      // Saves the other content over and over until it is killed.
      for (int i = 0;; ++i) {
        std::string actual = ReadFileBytes(destino);
        // Choosing the content the file lacks makes each completed save visible. _exit skips the
        // exit handlers and stream buffers the child inherited from the test process.
        if (!guarda(!actual.empty() && actual[0] == 'A' ? b : a, i % 2 == 0 ? 0 : FZKV_HANDLE)) _exit(2);
      }
    }
    // With S as the time of one save, the wait is below S in round 0 and from 3.9 S to 4.9 S in
    // round 39.
    usleep(static_cast<useconds_t>(micros_guardado * vuelta / 10 + rng() % micros_guardado));
    kill(hijo, SIGKILL);
    int estado = 0;
    // The child must be reaped before the target is read, so that it can no longer be changing it.
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado)) << "the saving process ended by itself: " << WEXITSTATUS(estado);
    std::string ahora = ReadFileBytes(destino);
    // A killed save may leave its temporary behind; it is not removed here, so the next round's
    // first save also has to cope with it.
    ASSERT_TRUE(ahora == a || ahora == b) << "round " << vuelta << ": " << ahora.size() << " bytes";
    (ahora == a ? vistos_a : vistos_b)++;
  }
  // The kills fell in more than one save.
  EXPECT_GT(vistos_a, 0);
  EXPECT_GT(vistos_b, 0);
}

}  // namespace
