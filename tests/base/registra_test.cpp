#include "engine/base/registra.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

char const kBom[] = "\xEF\xBB\xBF";
// The date and time of a line's prefix and of the start banner.
std::string const kFecha = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";

// The system's form of a Linux path: '\' separators.
std::string Nombre(std::string const& ruta) {
  std::string r = ruta;
  for (char& c : r) {
    if (c == '/') c = '\\';
  }
  return r;
}

bool Encaja(std::string const& texto, std::string const& patron) {
  return std::regex_match(texto, std::regex(patron));
}

// The common log and the process code page are process-wide: every test starts and ends without a
// common log and with the code page it found.
class RegistraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRegistra::Set_Comun(nullptr);
    codepage_ = DUString::default_codepage;
    dir_ = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    TRegistra::Set_Comun(nullptr);
    DUString::default_codepage = codepage_;
  }
  std::string Ruta(char const* fitx) const { return dir_ + "/" + fitx; }
  // A log on a file of this test's folder, name kept as given.
  std::unique_ptr<TRegistra> Log(char const* fitx, bool sin_banners, bool sin_rotacion, bool cerrar) {
    return std::make_unique<TRegistra>(Nombre(Ruta(fitx)).c_str(), sin_banners, true, sin_rotacion, cerrar);
  }

  std::string dir_;
  int codepage_ = 0;
};

double RelojFijo() { return 1709647629.25; }  // 2024-03-05 14:07:09.25 UTC

TEST_F(RegistraTest, LinesStartWithALineEndAndTheTimePrefixWhenAsked) {
  // Before any zone is read the engine's local time is UTC.
  Set_Reloj(RelojFijo);
  auto log = Log("a.txt", true, true, false);
  log->Start();
  EXPECT_FALSE(fs::exists(Ruta("a.txt"))) << "Start without banners touches no file";
  log->Log("one").Log("two", true);
  // Flushed after every line: the open file already holds both.
  EXPECT_EQ(ReadFileBytes(Ruta("a.txt")), "\r\none\r\n2024-03-05 14:07:09  two");
  log->Write("three\r\n", false);
  log->Write("four", false);
  log->Write(nullptr, false);
  log.reset();
  Set_Reloj(nullptr);
  EXPECT_EQ(ReadFileBytes(Ruta("a.txt")), "\r\none\r\n2024-03-05 14:07:09  two\r\nthree\r\n\r\nfour\r\n")
      << "a text ending in a line end leaves an empty line behind it";
}

TEST_F(RegistraTest, BannersMarkTheStartEachOpeningAndTheEnd) {
  DUString::default_codepage = 65001;
  auto log = Log("b.txt", false, true, false);
  log->Start();
  log->Log("first", true);
  log->Log("second");
  log.reset();
  std::string const sep = R"(\r\n\*\*\*\*\*)";
  std::string const banner = sep + R"(\r\n\*{64}\r\n)" + kFecha + R"( Start\r\n)";
  EXPECT_TRUE(Encaja(ReadFileBytes(Ruta("b.txt")),
                     kBom + banner + sep + "\r\n" + kFecha + "  first\r\nsecond\r\n" + kFecha + "  fin\r\n"))
      << ReadFileBytes(Ruta("b.txt"));

  // A log reopened later appends behind the earlier content, the byte-order mark untouched.
  auto otra = Log("b.txt", false, true, false);
  otra->Start();
  otra.reset();
  std::string todo = ReadFileBytes(Ruta("b.txt"));
  EXPECT_EQ(todo.find(kBom), 0u);
  EXPECT_EQ(todo.find(kBom, 1), std::string::npos);
  EXPECT_NE(todo.find(" Start\r\n"), todo.rfind(" Start\r\n")) << "the second banner follows the first";
}

TEST_F(RegistraTest, ALogWrittenBeforeStartStartsItself) {
  auto log = Log("c.txt", false, true, true);
  log->Log("early record", true);
  log.reset();
  std::string todo = ReadFileBytes(Ruta("c.txt"));
  EXPECT_NE(todo.find(" Start\r\n"), std::string::npos) << todo;
  EXPECT_NE(todo.find("  early record"), std::string::npos) << todo;
  EXPECT_EQ(todo.find("fin"), std::string::npos) << "closed after every line: no end marker";
}

TEST_F(RegistraTest, AnUnkeptNameGoesToTheProgramFolder) {
  TRegistra log("placed.txt", true, false, true, false);
  log.Log("x");
  EXPECT_EQ(ReadFileBytes(quorv_test::TempDir() + "/placed.txt"), "\r\nx");
}

TEST_F(RegistraTest, PastTheSizeTheLogMovesToOldAndANewFileBegins) {
  DUString::default_codepage = 65001;
  std::string const lleno(static_cast<size_t>(TRegistra::kTamRotacion) - 10, 'x');
  ASSERT_TRUE(WriteFileBytes(Ruta("r.txt"), lleno));
  ASSERT_TRUE(WriteFileBytes(Ruta("r.OLD"), "older rotation"));
  auto log = Log("r.txt", true, false, false);
  log->Log("below the size");  // 10 + 16 bytes: past the size
  EXPECT_EQ(ReadFileBytes(Ruta("r.OLD")), lleno + "\r\nbelow the size");
  EXPECT_EQ(ReadFileBytes(Ruta("r.txt")), std::string(kBom) + " ");
  log->Log("after");
  log.reset();
  EXPECT_EQ(ReadFileBytes(Ruta("r.txt")), std::string(kBom) + " \r\nafter");

  // Without rotation the file just grows.
  ASSERT_TRUE(WriteFileBytes(Ruta("s.txt"), lleno));
  auto sin = Log("s.txt", true, true, false);
  sin->Log("below the size");
  sin.reset();
  EXPECT_FALSE(fs::exists(Ruta("s.OLD")));
  EXPECT_EQ(ReadFileBytes(Ruta("s.txt")).size(), lleno.size() + 16);
}

TEST_F(RegistraTest, ALogThatCannotBeMovedAsideKeepsItsLines) {
  std::string const lleno(static_cast<size_t>(TRegistra::kTamRotacion), 'x');
  ASSERT_TRUE(WriteFileBytes(Ruta("m.txt"), lleno));
  fs::create_directory(Ruta("m.OLD"));
  ASSERT_TRUE(WriteFileBytes(Ruta("m.OLD/inside"), "kept"));
  auto log = Log("m.txt", true, false, false);
  log->Log("one");
  log->Log("two");
  log.reset();
  EXPECT_EQ(ReadFileBytes(Ruta("m.txt")), lleno + "\r\none\r\ntwo");
}

TEST_F(RegistraTest, ALogThatCannotBeRecreatedAfterRotationThrowsAtTheBoundary) {
  std::string const lleno(static_cast<size_t>(TRegistra::kTamRotacion), 'x');
  ASSERT_TRUE(WriteFileBytes(Ruta("q.txt"), lleno));
  // Once q.txt has moved away, its name matches this folder without case: no file can be made there.
  fs::create_directory(Ruta("Q.TXT"));
  auto log = Log("q.txt", true, false, false);
  try {
    log->Log("last line");
    FAIL() << "rotation did not report the missing log";
  } catch (TErrorTexto const& e) {
    EXPECT_STREQ(e.Texto(), "Can\xB4t open file REGISTRA to write");
  }
  EXPECT_EQ(ReadFileBytes(Ruta("q.OLD")), lleno + "\r\nlast line") << "nothing written was lost";
  // The lock left with the exception: another thread can still write (and is told the same).
  std::thread otro([&] { EXPECT_NO_THROW(log->Log("dropped")); });
  otro.join();
}

TEST_F(RegistraTest, AFileThatCannotBeOpenedIsReplacedByANumberedOne) {
  fs::create_directory(Ruta("n.log"));
  auto log = Log("n.log", true, true, true);
  log->Log("one");
  log->Log("two");
  EXPECT_EQ(ReadFileBytes(Ruta("n-01.log")), "\r\none\r\ntwo") << "while -01 exists and -02 does not";
  ASSERT_TRUE(WriteFileBytes(Ruta("n-02.log"), "other"));
  log->Log("three");
  EXPECT_EQ(ReadFileBytes(Ruta("n-02.log")), "other\r\nthree");
  log.reset();

  // Without an extension the number simply ends the name.
  fs::create_directory(Ruta("plain"));
  Log("plain", true, true, true)->Log("p");
  EXPECT_EQ(ReadFileBytes(Ruta("plain-01")), "\r\np");

  // Without close-each-line the line is dropped and no stand-in is made.
  fs::create_directory(Ruta("d.log"));
  Log("d.log", true, true, false)->Log("lost");
  EXPECT_FALSE(fs::exists(Ruta("d-01.log")));
}

TEST_F(RegistraTest, WithoutACommonLogNothingHappens) {
  RegistraComun("nobody listens", true);
  RegistraComun(nullptr, false);
  // A container error still throws when there is no log to write it to.
  EXPECT_THROW(Error_Vectores_DG_x(7, "", 0, 0, 0, 0), TErrorTexto);
  EXPECT_EQ(TRegistra::Comun(), nullptr);
}

TEST_F(RegistraTest, TheFirstLogBecomesCommonAndTheEngineLogTakesOver) {
  auto primero = Log("first.txt", true, true, false);
  EXPECT_EQ(TRegistra::Comun(), primero.get());
  Log("second.txt", true, true, false).reset();
  EXPECT_EQ(TRegistra::Comun(), primero.get()) << "a later log leaves the common one in place";
  auto motor = Log("engine.txt", true, true, false);
  TRegistra::Set_Comun(motor.get());
  RegistraComun("through the common log", false);
  motor.reset();
  EXPECT_EQ(ReadFileBytes(Ruta("engine.txt")), "\r\nthrough the common log");
  EXPECT_FALSE(fs::exists(Ruta("first.txt")));
}

TEST_F(RegistraTest, ADestroyedCommonLogIsNeverReached) {
  auto registro = Log("gone.txt", true, true, false);
  EXPECT_EQ(TRegistra::Comun(), registro.get());
  registro.reset();
  EXPECT_EQ(TRegistra::Comun(), nullptr);
  // AddressSanitizer reports a use after free if the destroyed log were still installed.
  RegistraComun("after the log is gone", true);
  EXPECT_THROW(Verifica_Ptr(nullptr, 8, 2), TErrorTexto);
}

using RegistraThreads = RegistraTest;

TEST_F(RegistraThreads, LinesFromManyThreadsStayWhole) {
  auto log = Log("t.txt", false, true, false);
  log->Start();
  constexpr int kHilos = 4;
  constexpr int kLineas = 300;
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      std::string texto = "worker " + std::to_string(h) + " line";
      for (int i = 0; i < kLineas; ++i) {
        if (i % 50 == 0) {
          log->Log((texto + "\n").c_str(), true);  // closes the file
        } else {
          RegistraComun(texto.c_str(), (i & 1) != 0);
        }
      }
    });
  }
  for (std::thread& h : hilos) h.join();
  log.reset();
  std::string todo = ReadFileBytes(Ruta("t.txt"));
  std::regex linea("\r\n(" + kFecha + "  )?worker [0-3] line");
  auto n = std::distance(std::sregex_iterator(todo.begin(), todo.end(), linea), std::sregex_iterator());
  EXPECT_EQ(n, kHilos * kLineas);
}

TEST_F(RegistraThreads, WorkersWriteWhileTheCommonLogChanges) {
  auto uno = Log("u.txt", true, true, false);
  auto otro = Log("o.txt", true, true, true);
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([] {
      for (int i = 0; i < 500; ++i) RegistraComun("worker line", (i & 1) != 0);
    });
  }
  for (int i = 0; i < 500; ++i) TRegistra::Set_Comun((i & 1) != 0 ? uno.get() : otro.get());
  for (std::thread& h : hilos) h.join();
  TRegistra::Set_Comun(nullptr);
}

}  // namespace
