/*
 * Checks TIniManager against real files: how it parses key lines, edits the text in place, delays
 * its writes, and copes with a missing file or a failed write. A typical test writes the bytes of
 * "gps.ini", loads them with Lee, stores or looks up keys, then compares the manager's text, its
 * changed mark and the disk. The fixture puts a hand-moved clock behind the write delay. While
 * that clock stays at 0, a store leaves the disk alone until Flush or the destructor, so several
 * tests close a scope before reading the file back.
 */
#include "engine/base/ini_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"

namespace {

uint64_t g_ahora_ms = 0;
uint64_t Reloj_Prueba() { return g_ahora_ms; }

// Each test gets its own folder for "gps.ini"; the defaults file lives in the program folder.
class IniManagerTest : public ::testing::Test {
 protected:
  // The defaults file sits in a folder shared by the tests, so one left behind would answer
  // lookups that expect no value. The clock is reset and installed before a test body creates its
  // manager.
  void SetUp() override {
    carpeta_ = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ini_ = carpeta_ + "/gps.ini";
    defecto_ = quorv_test::TempDir() + "/gps.default";
    std::remove(defecto_.c_str());
    g_ahora_ms = 0;
    TIniManager::Set_Reloj(&Reloj_Prueba);
  }
  // The clock is set for the whole process, not for one manager. The thread test below does not
  // use this fixture and would otherwise run with frozen time.
  void TearDown() override {
    TIniManager::Set_Reloj(nullptr);
    std::remove(defecto_.c_str());
  }

  std::string Interno() const { return plat::InternalName(ini_.c_str()); }
  std::string Leido() const { return quorv_test::ReadFileBytes(ini_); }

  std::string carpeta_;
  std::string ini_;
  std::string defecto_;
};

std::string Texto(TIniManager& m) { return m.Texto().c_str(); }

std::string Valor(TIniManager& m, char const* s, char const* k, bool* hay = nullptr) {
  DString v("untouched");
  bool ok = m.GetPrivateProfileString(v, s, k);
  if (hay != nullptr) *hay = ok;
  return ok ? v.c_str() : "<none>";
}

TEST_F(IniManagerTest, LookupsFollowTheSyntaxOfKeyLines) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_,
                                         "Orphan=1\r\n"
                                         "[Mapa]\r\n"
                                         "Zoom = 3\r\n"
                                         "ZoomMax=9\r\n"
                                         "  Indent=1\r\n"
                                         ";Comment=1\r\n"
                                         "Tail=ab  \r\n"
                                         "Spaced   =   x y\r\n"
                                         "[Broken\r\n"
                                         "Empty=\r\n"
                                         "[mapa]\r\n"
                                         "Zoom=lower\r\n"
                                         "[Mapa]\r\n"
                                         "Second=2\r\n"
                                         "[LF]\n"
                                         "A=1\n"
                                         "B=2\n"));
  TIniManager m;
  m.Lee(Interno().c_str());
  // "Zoo" must not match by prefix, spaces around '=' go but those ending a value stay, and an
  // indented line is no key. "[Broken" has no closing bracket and so does not end [Mapa], which is
  // why "Empty" is still found there. Section names are case-sensitive, and the second [Mapa] is
  // not merged into the first, so "Second" has no answer.
  struct Caso {
    char const* seccion;
    char const* clave;
    char const* esperado;
  } const casos[] = {
      {"Mapa", "Zoom", "3"},          {"Mapa", "ZoomMax", "9"},      {"Mapa", "Zoo", "<none>"},
      {"Mapa", "Indent", "<none>"},   {"Mapa", ";Comment", "<none>"}, {"Mapa", "Tail", "ab  "},
      {"Mapa", "Spaced", "x y"},      {"Mapa", "Empty", ""},          {"mapa", "Zoom", "lower"},
      {"MAPA", "Zoom", "<none>"},     {"Mapa", "Second", "<none>"},   {"", "Orphan", "<none>"},
      {"Mapa", "Orphan", "<none>"},   {"LF", "A", "1"},               {"LF", "B", "2"},
      {"Nada", "Zoom", "<none>"},
  };
  for (Caso const& c : casos) {
    EXPECT_EQ(Valor(m, c.seccion, c.clave), c.esperado) << c.seccion << "/" << c.clave;
  }
  // A failed lookup must not touch the output string, so a caller can put a fallback value in it
  // first.
  DString v("untouched");
  EXPECT_FALSE(m.GetPrivateProfileString(v, "Mapa", "Nope"));
  EXPECT_STREQ(v.c_str(), "untouched");
  EXPECT_FALSE(m.Cambiado());
}

TEST_F(IniManagerTest, ChangesEditOnlyTheirLineAndKeepTheRestOfAHandEditedFile) {
  std::string original =
      "; my settings\r\n"
      "[Mapa]\r\n"
      "Zoom = 3\r\n"
      "; zoom comment\r\n"
      "Otro=1\r\n"
      "\r\n"
      "; end of Mapa\r\n"
      "[LF]\n"
      "Key  =  old\n"
      "Next=n\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, original));
  TIniManager m;
  m.Lee(Interno().c_str());
  // Replacing a value rewrites its whole line as key=value, so "Zoom = 3" loses its spaces, but
  // the line end stays: the edited [LF] line still closes with a bare "\n".
  m.WritePrivateProfileString("Mapa", "Zoom", "4");
  m.WritePrivateProfileString("LF", "Key", "new value");
  // A new key goes below the last line of its section, here after "; end of Mapa". Its line ends
  // in "\r\n" even in [LF], and an unknown section is added at the end of the text.
  m.WritePrivateProfileString("Mapa", "Nueva", "7");
  m.WritePrivateProfileString("LF", "Added", "a");
  m.WritePrivateProfileString("Otra", "K", "v");
  std::string esperado =
      "; my settings\r\n"
      "[Mapa]\r\n"
      "Zoom=4\r\n"
      "; zoom comment\r\n"
      "Otro=1\r\n"
      "\r\n"
      "; end of Mapa\r\n"
      "Nueva=7\r\n"
      "[LF]\n"
      "Key=new value\n"
      "Next=n\n"
      "Added=a\r\n"
      "[Otra]\r\n"
      "K=v\r\n";
  EXPECT_EQ(Texto(m), esperado);
  // The index moved with the edits: every key still answers, and changing one after the moves
  // edits the right line.
  EXPECT_EQ(Valor(m, "Mapa", "Otro"), "1");
  EXPECT_EQ(Valor(m, "LF", "Next"), "n");
  EXPECT_EQ(Valor(m, "LF", "Added"), "a");
  // These two edits shift the text in opposite directions: "n" grows by ten bytes and "4" shrinks
  // by one. [Otra] lies behind both, so its lookup shows whether the index followed.
  m.WritePrivateProfileString("LF", "Next", "longer text");
  m.WritePrivateProfileString("Mapa", "Zoom", "");
  EXPECT_EQ(Valor(m, "LF", "Next"), "longer text");
  EXPECT_EQ(Valor(m, "Otra", "K"), "v");
  EXPECT_EQ(Valor(m, "Mapa", "Zoom"), "");
  ASSERT_TRUE(m.Flush());
  TIniManager otra;
  otra.Lee(Interno().c_str());
  EXPECT_EQ(Texto(otra), Texto(m));
  EXPECT_EQ(Valor(otra, "Mapa", "Nueva"), "7");
}

TEST_F(IniManagerTest, StoringTheSameValueMarksNothing) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "[A]\r\nk = 5\r\n"));
  TIniManager m;
  m.Lee(Interno().c_str());
  // The comparison is by value, not by line: a rewrite would turn "k = 5" into "k=5" and mark a
  // change.
  m.WritePrivateProfileString("A", "k", "5");
  EXPECT_FALSE(m.Cambiado());
  EXPECT_EQ(Texto(m), "[A]\r\nk = 5\r\n");
}

// The limit counts characters, not lines: six "\n" become four, while "\r\n" pairs are cut to two.
// Cutting inside the text or adding a missing last line end does not set the changed mark, but
// cutting the run at the end does.
TEST_F(IniManagerTest, RunsOfLineEndsAreCutToFour) {
  struct Caso {
    char const* leido;
    char const* texto;
    bool cambiado;
  } const casos[] = {
      {"[A]\r\n\r\n\r\n\r\n\r\n\r\n\r\nk=1\r\n", "[A]\r\n\r\nk=1\r\n", false},
      {"[A]\n\n\n\n\n\nk=1\n", "[A]\n\n\n\nk=1\n", false},
      {"[A]\r\nk=1\r\n\r\n\r\n\r\n", "[A]\r\nk=1\r\n\r\n", true},
      {"[A]\r\nk=1", "[A]\r\nk=1\r\n", false},
      {"", "\r\n", false},
  };
  for (Caso const& c : casos) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, c.leido));
    TIniManager m;
    m.Lee(Interno().c_str());
    EXPECT_EQ(Texto(m), c.texto) << c.leido;
    EXPECT_EQ(m.Cambiado(), c.cambiado) << c.leido;
    EXPECT_EQ(Valor(m, "A", "k"), c.leido[0] != 0 ? "1" : "<none>");
  }
}

TEST_F(IniManagerTest, WritesOnlyWhenTenSecondsPassedSinceTheLastWrite) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "[A]\r\n"));
  {
    TIniManager m;
    m.Lee(Interno().c_str());
    // The clock was 0 when the file was loaded, so 20000 is well past the gap and the store writes
    // at once. That restarts the count: at 25000, 5 seconds later, the change has to wait.
    g_ahora_ms = 20000;
    m.WritePrivateProfileString("A", "uno", "1");
    EXPECT_EQ(Leido(), "[A]\r\nuno=1\r\n");
    EXPECT_FALSE(m.Cambiado());
    g_ahora_ms = 25000;
    m.WritePrivateProfileString("A", "dos", "2");
    EXPECT_EQ(Leido(), "[A]\r\nuno=1\r\n");
    EXPECT_TRUE(m.Cambiado());
    // Exactly 10000 ms after the last write is still too soon; the gap must be exceeded, as it is
    // at 30001. That store then writes dos and tres along with its own key.
    g_ahora_ms = 30000;
    m.WritePrivateProfileString("A", "tres", "3");
    EXPECT_EQ(Leido(), "[A]\r\nuno=1\r\n");
    g_ahora_ms = 30001;
    m.WritePrivateProfileString("A", "cuatro", "4");
    EXPECT_EQ(Leido(), "[A]\r\nuno=1\r\ndos=2\r\ntres=3\r\ncuatro=4\r\n");
    g_ahora_ms = 31000;
    m.WritePrivateProfileString("A", "cinco", "5");
    EXPECT_TRUE(m.Cambiado());
  }
  // The destructor writes what was pending.
  EXPECT_EQ(Leido(), "[A]\r\nuno=1\r\ndos=2\r\ntres=3\r\ncuatro=4\r\ncinco=5\r\n");
}

TEST_F(IniManagerTest, MissingFileAnswersFromTheDefaultsAndIsMadeByTheFirstChange) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(defecto_, "; defaults\r\n[General]\r\nnum_idioma=3\r\n"));
  {
    TIniManager m;
    m.Lee(Interno().c_str());
    EXPECT_EQ(Valor(m, "General", "num_idioma"), "3");
    // A flush with nothing changed succeeds without creating the file, so reading from the
    // defaults leaves no user file behind.
    ASSERT_TRUE(m.Flush());
    EXPECT_FALSE(plat::FileExists(Interno().c_str()));
    m.WritePrivateProfileString("General", "Otro", "x");
  }
  EXPECT_EQ(Leido(), "; defaults\r\n[General]\r\nnum_idioma=3\r\nOtro=x\r\n");
  EXPECT_EQ(quorv_test::ReadFileBytes(defecto_), "; defaults\r\n[General]\r\nnum_idioma=3\r\n");
}

TEST_F(IniManagerTest, NoFilesLeaveAnEmptyTextAndTheFirstChangeMakesExactlyIt) {
  {
    TIniManager m;
    m.Lee(Interno().c_str());
    // With neither file the text is really empty, unlike an empty file on disk, which loads as
    // "\r\n". The file made later therefore has no blank line above its header.
    EXPECT_EQ(Texto(m), "");
    EXPECT_EQ(Valor(m, "General", "x"), "<none>");
    m.WritePrivateProfileString("General", "Path", "C:\\x");
  }
  EXPECT_EQ(Leido(), "[General]\r\nPath=C:\\x\r\n");
}

TEST_F(IniManagerTest, BorraYLeeDropsTheFileAndLoadsTheDefaults) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "[A]\r\nk=user\r\n"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(defecto_, "[A]\r\nk=default\r\n"));
  TIniManager m;
  // The user file leaves the disk at once, not at the next write, and the defaults that replace it
  // count as loaded text, not as a change.
  m.Borra_y_Lee(Interno().c_str());
  EXPECT_FALSE(plat::FileExists(Interno().c_str()));
  EXPECT_EQ(Valor(m, "A", "k"), "default");
  EXPECT_FALSE(m.Cambiado());
}

TEST_F(IniManagerTest, AFailedFlushKeepsTheOldFileAndTheChangesForTheNextTry) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "[A]\r\nk=old\r\n"));
  TIniManager m;
  m.Lee(Interno().c_str());
  m.WritePrivateProfileString("A", "k", "new");
  // The clock is still 0, so the store above has not written and the fault hits the Flush below.
  // Passing 0 disarms it before the second try.
  plat::ArmFileFault(plat::FileFault::kWrite, 1);
  EXPECT_FALSE(m.Flush());
  plat::ArmFileFault(plat::FileFault::kWrite, 0);
  EXPECT_TRUE(m.Cambiado());
  EXPECT_EQ(Leido(), "[A]\r\nk=old\r\n");
  EXPECT_FALSE(plat::FileExists((Interno() + ".$$$").c_str()));
  EXPECT_TRUE(m.Flush());
  EXPECT_FALSE(m.Cambiado());
  EXPECT_EQ(Leido(), "[A]\r\nk=new\r\n");
}

TEST_F(IniManagerTest, AnExistingFileThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(defecto_, "[A]\r\nk=default\r\n"));
  // A folder in the file's place, and a file whose NUL byte would cut the text.
  std::string con_nul("[A]\r\nk=disk\r\n\0[B]\r\nj=1\r\n", 24);
  for (int caso = 0; caso < 2; ++caso) {
    SCOPED_TRACE(caso);
    std::remove(ini_.c_str());
    plat::RemoveFolder(Interno().c_str());
    if (caso == 0) {
      ASSERT_TRUE(plat::MakeFolder(Interno().c_str()));
    } else {
      // The text was built with its length of 24, since a plain C string would stop at the NUL
      // after 13 bytes.
      ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, con_nul));
    }
    {
      TIniManager m;
      m.Lee(Interno().c_str());
      EXPECT_TRUE(m.Protegido());
      EXPECT_EQ(Valor(m, "A", "k"), "default");
      // One more minute puts the store past the ten-second gap, so what holds the write back is
      // the protection, not the clock. The change still answers from memory and stays pending.
      g_ahora_ms += 60000;
      m.WritePrivateProfileString("A", "k", "changed");
      EXPECT_EQ(Valor(m, "A", "k"), "changed");
      EXPECT_FALSE(m.Flush());
      EXPECT_TRUE(m.Cambiado());
    }
    // Checked after the manager is gone, because its destructor normally writes pending changes
    // and must hold back here too.
    if (caso == 0) {
      EXPECT_TRUE(plat::FolderExists(Interno().c_str()));
    } else {
      EXPECT_EQ(Leido(), con_nul);
    }
  }
  plat::RemoveFolder(Interno().c_str());
}

TEST_F(IniManagerTest, TextsThatWouldNotReadBackAsOneLineAreRefused) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "[A]\r\nk=1\r\n"));
  TIniManager m;
  m.Lee(Interno().c_str());
  // Written as given, these texts would read back as something else: the first value would open a
  // section [B], "a=b" would be cut at its '=', and " k" would be an indented line, which is no
  // key.
  m.WritePrivateProfileString("A", "k", "2\r\n[B]\r\nx=1");
  m.WritePrivateProfileString("A", "a=b", "1");
  m.WritePrivateProfileString("A", "", "1");
  m.WritePrivateProfileString("A", " k", "1");
  m.WritePrivateProfileString("A]x", "k", "1");
  m.WritePrivateProfileString("A\n", "k", "1");
  EXPECT_FALSE(m.Cambiado());
  EXPECT_EQ(Texto(m), "[A]\r\nk=1\r\n");
}

TEST_F(IniManagerTest, AfterAByteOrderMarkTheFirstSectionIsFound) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "\xEF\xBB\xBF[A]\r\nk=1\r\n"));
  // The three mark bytes stand before the '[', so unless they are skipped the first line does not
  // look like a header.
  TIniManager m;
  m.Lee(Interno().c_str());
  EXPECT_EQ(Valor(m, "A", "k"), "1");
}

// A file edited by hand in the system's ANSI code page (no byte-order mark) is read into the program's
// UTF-8 text, which is longer than the bytes on disk; it is not mistaken for a cut file.
TEST_F(IniManagerTest, AHandEditedAnsiFileIsReadAndWrittenAgain) {
  quorv_test::DefaultCodepage utf8(65001);
  ASSERT_TRUE(quorv_test::WriteFileBytes(ini_, "[General]\r\nNombre=Cami\xF3n\r\nZoom=3\r\n"));
  {
    TIniManager m;
    m.Lee(Interno().c_str());
    EXPECT_FALSE(m.Protegido());
    // The single byte F3 has become the two bytes C3 B3, which makes the text one byte longer than
    // the file. The second load below shows that writing and reading again neither loses the
    // letter nor converts it twice.
    EXPECT_EQ(Valor(m, "General", "Nombre"), "Cami\xC3\xB3n");
    m.WritePrivateProfileString("General", "Zoom", "4");
  }
  TIniManager m;
  m.Lee(Interno().c_str());
  EXPECT_EQ(Valor(m, "General", "Nombre"), "Cami\xC3\xB3n");
  EXPECT_EQ(Valor(m, "General", "Zoom"), "4");
}

// Readers and writers on several threads share one manager; its lock keeps the index consistent.
TEST(IniManagerThreads, ConcurrentStoresAndLookupsKeepEveryKey) {
  std::string carpeta = quorv_test::NewTempSubdir("ini_threads");
  std::string nombre = plat::InternalName((carpeta + "/gps.ini").c_str());
  constexpr int kHilos = 4;
  constexpr int kClaves = 50;
  {
    TIniManager m;
    m.Lee(nombre.c_str());
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h) {
      hilos.emplace_back([&m, h] {
        char seccion[16];
        // Threads 0 and 2 share S0, 1 and 3 share S1, so they insert into the same sections. The
        // thread number in the key keeps their keys apart, which is why a thread can expect its
        // own value back right after storing it.
        std::snprintf(seccion, sizeof(seccion), "S%d", h % 2);
        for (int i = 0; i < kClaves; ++i) {
          char clave[32];
          char valor[32];
          std::snprintf(clave, sizeof(clave), "k%d_%d", h, i);
          std::snprintf(valor, sizeof(valor), "v%d", i);
          m.WritePrivateProfileString(seccion, clave, valor);
          DString leido;
          EXPECT_TRUE(m.GetPrivateProfileString(leido, seccion, clave));
          EXPECT_STREQ(leido.c_str(), valor);
          if (i % 10 == 0) m.Flush();
        }
      });
    }
    // The threads hold a reference to m, so they must finish before the scope ends and its
    // destructor writes the rest.
    for (std::thread& t : hilos) t.join();
  }
  TIniManager otra;
  otra.Lee(nombre.c_str());
  for (int h = 0; h < kHilos; ++h) {
    for (int i = 0; i < kClaves; ++i) {
      char seccion[16];
      char clave[32];
      std::snprintf(seccion, sizeof(seccion), "S%d", h % 2);
      std::snprintf(clave, sizeof(clave), "k%d_%d", h, i);
      DString leido;
      // ASSERT stops at a missing key, because the c_str() + 1 below, which skips the 'v', needs
      // at least one character.
      ASSERT_TRUE(otra.GetPrivateProfileString(leido, seccion, clave)) << clave;
      EXPECT_EQ(std::to_string(i), std::string(leido.c_str() + 1));
    }
  }
}

}  // namespace
