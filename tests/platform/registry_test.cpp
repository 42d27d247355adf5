/*
 * Exercises the registry store, a readable text file for each root, by writing through one key
 * object and reading back through the same or another. The tests cover name matching, exact bytes,
 * refusal to replace a file that cannot be read, failed writes, and writers in several threads.
 * The file outlives the key objects, so the tests that use it delete it first to start from an
 * empty store.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/wintypes.h"
#include "tests/support/test_env.h"

namespace {

using plat::RegistryKey;
using plat::RegistryRoot;

// Gives each test a local machine store that does not exist yet, so no value passes from one test
// to the next.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fichero_ = plat::RegistryFile(RegistryRoot::kLocalMachine);
    std::remove(fichero_.c_str());
  }
  void TearDown() override { std::remove(fichero_.c_str()); }
  std::string fichero_;
};

TEST_F(RegistryTest, StoresLiveInTheConfigurationFolder) {
  EXPECT_EQ(plat::RegistryFolder(), quorv_test::TempDir());
  EXPECT_EQ(fichero_, quorv_test::TempDir() + "/HKEY_LOCAL_MACHINE.reg");
  EXPECT_NE(plat::RegistryFile(RegistryRoot::kCurrentUser), fichero_);
}

TEST_F(RegistryTest, TextValuesRoundTripAsUtf16WithTheirNul) {
  RegistryKey k;
  EXPECT_FALSE(k.Open(RegistryRoot::kLocalMachine, "SOFTWARE\\QuorvGPS\\General", false));
  ASSERT_TRUE(k.Open(RegistryRoot::kLocalMachine, "SOFTWARE\\QuorvGPS\\General", true));
  ASSERT_TRUE(k.SetText("Path_EXE", "\\opt\\quorv \xC3\xB1"));
  k.Close();

  RegistryKey otra;
  // Keys and value names are found without regard to case; parents exist through their children.
  ASSERT_TRUE(otra.Open(RegistryRoot::kLocalMachine, "software\\QUORVGPS\\general", false));
  // SOFTWARE was never created itself and is found through its child. SOFTWARE\Quorv is only the
  // first letters of a child's name, not a whole part of the path, so it must not be found.
  EXPECT_TRUE(RegistryKey().Open(RegistryRoot::kLocalMachine, "SOFTWARE", false));
  EXPECT_FALSE(RegistryKey().Open(RegistryRoot::kLocalMachine, "SOFTWARE\\Quorv", false));
  uint32_t tipo = 0;
  std::vector<uint8_t> datos;
  ASSERT_TRUE(otra.QueryValue("path_exe", &tipo, &datos));
  EXPECT_EQ(tipo, REG_SZ);
  std::vector<uint8_t> esperado;
  // Each unit goes low byte first, so U+00F1 becomes F1 00, and the NUL adds two zero bytes.
  for (char16_t c : std::u16string(u"\\opt\\quorv \u00F1")) {
    esperado.push_back(static_cast<uint8_t>(c & 0xFF));
    esperado.push_back(static_cast<uint8_t>(c >> 8));
  }
  esperado.push_back(0);
  esperado.push_back(0);
  EXPECT_EQ(datos, esperado);
  std::string texto;
  ASSERT_TRUE(otra.QueryText("Path_EXE", &texto));
  EXPECT_EQ(texto, "\\opt\\quorv \xC3\xB1");
  EXPECT_FALSE(otra.QueryText("Missing", &texto));
  // The store is a text a person can read.
  std::string fichero = quorv_test::ReadFileBytes(fichero_);
  EXPECT_NE(fichero.find("[SOFTWARE\\QuorvGPS\\General]\nPath_EXE=sz:\\opt\\quorv \xC3\xB1\n"), std::string::npos)
      << fichero;
}

TEST_F(RegistryTest, EveryValueComesBackByteForByte) {
  RegistryKey k;
  // Leading, doubled and trailing backslashes are dropped, so this is the same key that the last
  // line opens as software\test.
  ASSERT_TRUE(k.Open(RegistryRoot::kLocalMachine, "\\SOFTWARE\\\\Test\\", true));
  struct Caso {
    std::string nombre;
    uint32_t tipo;
    std::vector<uint8_t> datos;
  } const casos[] = {
      {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"binary", REG_BINARY, {0, 1, 2, 0xFF}},
      {"empty", REG_BINARY, {}},
      {"odd text", REG_SZ, {'a', 0, 'b'}},
      {"inner nul", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}},
      {"no nul", REG_SZ, {'a', 0}},
      {"lone surrogate", REG_SZ, {0x00, 0xD8, 0, 0}},
      {"lines", REG_SZ, {'a', 0, '\n', 0, '%', 0, '=', 0, 0, 0}},
      {"a=b [c] %d ;e\n", REG_SZ, {'x', 0, 0, 0}},
      {"", 7, {9}},
  };
  // All values are stored before any is read, so a name or text that broke the line format would
  // spoil its neighbours too: the cases hold line breaks, =, %, brackets and an empty name.
  for (Caso const& c : casos) ASSERT_TRUE(k.SetValue(c.nombre.c_str(), c.tipo, c.datos.data(), c.datos.size()));
  ASSERT_TRUE(k.SetValue("dword", REG_DWORD, casos[0].datos.data(), 4));
  for (Caso const& c : casos) {
    uint32_t tipo = 0;
    std::vector<uint8_t> datos;
    ASSERT_TRUE(k.QueryValue(c.nombre.c_str(), &tipo, &datos)) << c.nombre;
    EXPECT_EQ(tipo, c.tipo) << c.nombre;
    EXPECT_EQ(datos, c.datos) << c.nombre;
  }
  // The bytes 78 56 34 12, low first, are the number 12345678 in hexadecimal, which is how the
  // store shows it.
  EXPECT_NE(quorv_test::ReadFileBytes(fichero_).find("dword=dword:12345678\n"), std::string::npos);
  std::string texto;
  ASSERT_TRUE(k.QueryText("inner nul", &texto));
  EXPECT_EQ(texto, "a");
  ASSERT_TRUE(k.QueryText("odd text", &texto));
  // Three bytes hold one whole unit, the letter a, and half of another, which is left out of the
  // text.
  EXPECT_EQ(texto, "a");
  EXPECT_TRUE(RegistryKey().Open(RegistryRoot::kLocalMachine, "software\\test", false));
}

TEST_F(RegistryTest, AStoreThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero_, "[SOFTWARE]\nnot a value line\n"));
  RegistryKey k;
  // Creating a key would rewrite the file and lose the line that cannot be parsed, so the open
  // itself has to fail.
  EXPECT_FALSE(k.Open(RegistryRoot::kLocalMachine, "SOFTWARE\\New", true));
  EXPECT_EQ(quorv_test::ReadFileBytes(fichero_), "[SOFTWARE]\nnot a value line\n");
  std::remove(fichero_.c_str());
  ASSERT_TRUE(plat::MakeFolder(plat::InternalName(fichero_.c_str()).c_str()));
  EXPECT_FALSE(k.Open(RegistryRoot::kLocalMachine, "SOFTWARE\\New", true));
  EXPECT_TRUE(plat::FolderExists(plat::InternalName(fichero_.c_str()).c_str()));
  plat::RemoveFolder(plat::InternalName(fichero_.c_str()).c_str());
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldStore) {
  RegistryKey k;
  ASSERT_TRUE(k.Open(RegistryRoot::kLocalMachine, "SOFTWARE\\QuorvGPS\\General", true));
  ASSERT_TRUE(k.SetText("v", "old"));
  std::string antes = quorv_test::ReadFileBytes(fichero_);
  // One fault is armed at a time, first in writing and then in renaming, so both steps of
  // replacing the store are seen to fail; 0 disarms it.
  plat::ArmFileFault(plat::FileFault::kWrite, 1);
  EXPECT_FALSE(k.SetText("v", "new"));
  plat::ArmFileFault(plat::FileFault::kWrite, 0);
  plat::ArmFileFault(plat::FileFault::kRename, 1);
  EXPECT_FALSE(k.SetText("v", "new"));
  plat::ArmFileFault(plat::FileFault::kRename, 0);
  EXPECT_EQ(quorv_test::ReadFileBytes(fichero_), antes);
  std::string texto;
  ASSERT_TRUE(k.QueryText("v", &texto));
  EXPECT_EQ(texto, "old");
  std::vector<plat::DirEntry> resto;
  // A failed write must not leave a partial file beside the store; the pattern matches the store's
  // name followed by a dot and anything.
  ASSERT_TRUE(plat::ListFolder(plat::InternalName(quorv_test::TempDir().c_str()).c_str(), "HKEY_LOCAL_MACHINE.reg.*",
                               &resto));
  EXPECT_TRUE(resto.empty());
}

TEST(RegistryUtf16, ConvertsBothWaysAndReplacesWhatIsNotText) {
  struct Caso {
    char const* utf8;
    std::u16string utf16;
    char const* vuelta;
  } const casos[] = {
      {"abc", u"abc", "abc"},
      {"\xC3\xB1\xE2\x82\xAC", u"\u00F1\u20AC", "\xC3\xB1\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", u"a\uFFFDb", "a\xEF\xBF\xBD" "b"},
      {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},
      {"\xC0\x80", u"\uFFFD", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", u"\uFFFD", "\xEF\xBF\xBD"},
  };
  // Ill-formed input becomes U+FFFD, so the way back gives EF BF BD and not the input. A lead byte
  // cut short, an overlong NUL and an encoded surrogate each give just one.
  for (Caso const& c : casos) {
    std::u16string u = plat::Utf8ToUtf16(c.utf8);
    EXPECT_EQ(u, c.utf16) << c.utf8;
    EXPECT_EQ(plat::Utf16ToUtf8(u.data(), u.size()), c.vuelta) << c.utf8;
  }
  char16_t const suelto[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(plat::Utf16ToUtf8(suelto, 3), "a\xEF\xBF\xBD" "b");
}

// Four threads, each with its own key object, add 20 values each to one key. A writer that saved
// from an older copy of the store would wipe out values of the others, so all 80 are looked for
// after the join.
TEST(RegistryThreads, ConcurrentWritersKeepEveryValue) {
  std::remove(plat::RegistryFile(RegistryRoot::kCurrentUser).c_str());
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([h] {
      RegistryKey k;
      ASSERT_TRUE(k.Open(RegistryRoot::kCurrentUser, "SOFTWARE\\Threads", true));
      for (int i = 0; i < 20; ++i) {
        std::string nombre = std::string("v").append(std::to_string(h)).append("_").append(std::to_string(i));
        EXPECT_TRUE(k.SetText(nombre.c_str(), nombre.c_str()));
      }
    });
  }
  for (std::thread& t : hilos) t.join();
  RegistryKey k;
  ASSERT_TRUE(k.Open(RegistryRoot::kCurrentUser, "SOFTWARE\\Threads", false));
  for (int h = 0; h < 4; ++h) {
    for (int i = 0; i < 20; ++i) {
      std::string nombre = std::string("v").append(std::to_string(h)).append("_").append(std::to_string(i));
      std::string texto;
      ASSERT_TRUE(k.QueryText(nombre.c_str(), &texto)) << nombre;
      EXPECT_EQ(texto, nombre);
    }
  }
  std::remove(plat::RegistryFile(RegistryRoot::kCurrentUser).c_str());
}

}  // namespace
