#include "engine/facade/hal_binding.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/base/device_id.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "tests/support/test_env.h"

namespace {

// The variant name is the tail of a file name: "v6" gives QuorvHAL_Test_v6.so in the plugins
// folder. Paths go through plat::InternalName before they reach the binding calls.
std::string Variante(char const* nombre) {
  return plat::InternalName((std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvHAL_Test_" + nombre + ".so").c_str());
}

std::string Estandar() { return plat::InternalName((std::string(QUORV_BIN_DIR) + "/QuorvHAL.so").c_str()); }

struct CasoBinding {
  char const* variante;  // null: the stand-in library of the program folder
  bool ok;
  char const* error;
};

class HalBindingTest : public ::testing::TestWithParam<CasoBinding> {};

TEST_P(HalBindingTest, BindsOrFailsWithItsText) {
  CasoBinding const& c = GetParam();
  TQuorvHAL_Table table;
  DString error;
  std::string fichero = c.variante != nullptr ? Variante(c.variante) : Estandar();
  EXPECT_EQ(Bind_Hardware_Library_At(table, fichero.c_str(), error), c.ok) << error.c_str();
  EXPECT_STREQ(error.c_str(), c.error);
  // Checked for the refused rows too: a library that loads but is turned down stays in the table,
  // so a caller has to unload after a failed bind as well.
  EXPECT_NE(table.hModule, nullptr);
  EXPECT_TRUE(Unload_Hardware_Library(table));
  EXPECT_EQ(table.hModule, nullptr);
  // Unloading clears the entries along with the handle, so no pointer into the freed library is
  // left. A second unload finds no module and answers false.
  for (void* e : table.entries) EXPECT_EQ(e, nullptr);
  EXPECT_FALSE(Unload_Hardware_Library(table));
}

// The texts are compared to the last character. The list of missing functions puts a blank after
// each name, so the blank at its end belongs to the expected text.
INSTANTIATE_TEST_SUITE_P(
    Variantes, HalBindingTest,
    ::testing::Values(
        CasoBinding{nullptr, true, ""},
        CasoBinding{"noversion", false,
                    "Error: QuorvHAL version (OLD - NO VERSION) is not the expected version (POCKETPC2003_7)"},
        CasoBinding{"v6", false,
                    "Error: QuorvHAL version (POCKETPC2003_6) is not the expected version (POCKETPC2003_7)"},
        CasoBinding{"noaccel", true, ""},
        CasoBinding{"nobacklight", false, "Error: missing functions in QuorvHAL: HAL_SetBackight HAL_PowerReboot "},
        CasoBinding{"initzero", false, "Error initializing QuorvHAL modules"},
        CasoBinding{"palvetro", true, ""}));

TEST(HalBinding, MissingLibraryFailsWithTheLoadingText) {
  TQuorvHAL_Table table;
  DString error;
  std::string fichero = plat::InternalName((quorv_test::TempDir() + "/nothing/QuorvHAL.so").c_str());
  EXPECT_FALSE(Bind_Hardware_Library_At(table, fichero.c_str(), error));
  EXPECT_STREQ(error.c_str(),
               "Error loading QuorvHAL.dll (possible causes: QuorvHAL.dll doesn't exist or missing functions in "
               "OS DLL)");
  // Unlike a library refused after loading, one that cannot be loaded leaves no handle, so there
  // is nothing to unload.
  EXPECT_EQ(table.hModule, nullptr);
  EXPECT_FALSE(Unload_Hardware_Library(table));
}

// The library comes from the program folder only, never from the search path.
TEST(HalBinding, LoadsFromTheProgramFolder) {
  std::string programa = quorv_test::TempDir() + "/QuorvHAL.so";
  // A copy left in the folder would let the first bind succeed, and copy_file throws when its
  // target already exists.
  std::filesystem::remove(programa);
  TQuorvHAL_Table table;
  DString error;
  EXPECT_FALSE(Bind_Hardware_Library(table, error));
  std::filesystem::copy_file(std::string(QUORV_BIN_DIR) + "/QuorvHAL.so", programa);
  // Emptied so that a message printed for the second bind cannot be the text of the first.
  error = "";
  EXPECT_TRUE(Bind_Hardware_Library(table, error)) << error.c_str();
  EXPECT_TRUE(Unload_Hardware_Library(table));
  std::filesystem::remove(programa);
}

// With the half library of the other version every call of a missing entry is skipped, and the
// present ones are made.
TEST(HalBinding, MissingEntriesAreSkipped) {
  DString error;
  // The bind succeeds although entries such as kHAL_SetBacklight stay null, so the wrappers have
  // to test their entry at the call. For a missing one they answer false, or -1 for the
  // brightness.
  ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Variante("palvetro").c_str(), error));
  EXPECT_EQ(QuorvHAL_Global().entries[kHAL_SetBacklight], nullptr);
  EXPECT_FALSE(QuorvHAL_SetBacklight(1));
  EXPECT_FALSE(QuorvHAL_Video_PowerOn());
  EXPECT_EQ(QuorvHAL_GetBrightness(), -1);
  EXPECT_FALSE(QuorvHAL_DisableUSBFunction());
  DString id;
  EXPECT_FALSE(QuorvHAL_GetMachineID(id));
  int v = 0;
  EXPECT_FALSE(QuorvHAL_Read_Sensor(kHAL_GetBatteryTemperature, v));
  // Present in the half library.
  EXPECT_TRUE(QuorvHAL_Video_PowerOff());
  EXPECT_TRUE(QuorvHAL_SetBrightness(25));
  // Starts as true so that the false found afterwards must have been written by the call.
  bool r = true;
  EXPECT_TRUE(QuorvHAL_SetSysSleep(r));
  EXPECT_FALSE(r);
  EXPECT_TRUE(Unload_Hardware_Library(QuorvHAL_Global()));
}

// ---- The stand-in library over a sysfs tree the test lays out.

class HalStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    DString error;
    ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Estandar().c_str(), error)) << error.c_str();
    // The setter is looked up in the bound module itself, so the pointer is good only until the
    // library is unloaded.
    set_root_ = reinterpret_cast<void (*)(char const*)>(
        plat::GetProcAddress(QuorvHAL_Global().hModule, "QuorvHAL_Set_Sysfs_Root"));
    ASSERT_NE(set_root_, nullptr);
    root_ = quorv_test::NewTempSubdir("sysfs");
    set_root_(root_.c_str());
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, and the pointer is then still
    // null. The root is reset before the unload because the setter lives in the library.
    if (set_root_ != nullptr) set_root_(nullptr);
    Unload_Hardware_Library(QuorvHAL_Global());
  }
  void Escribe(std::string const& relativo, std::string const& texto) {
    std::filesystem::path p = root_ + "/" + relativo;
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(quorv_test::WriteFileBytes(p.string(), texto));
  }
  std::string root_;
  void (*set_root_)(char const*) = nullptr;
};

TEST_F(HalStandIn, TemperaturesAsTheTreeHoldsThem) {
  // A read that fails must leave the caller's value alone, so 99 has to survive both calls.
  int v = 99;
  EXPECT_FALSE(QuorvHAL_Read_Sensor(kHAL_GetInternalTemperature, v));
  EXPECT_FALSE(QuorvHAL_Read_Sensor(kHAL_GetBatteryTemperature, v));
  EXPECT_EQ(v, 99);
  // Tenths of a degree for a battery (the supply without a temperature is passed over), millidegrees
  // for a thermal zone; zone 2 comes before zone 10.
  Escribe("class/power_supply/AC/online", "1\n");
  Escribe("class/power_supply/BAT0/temp", "296\n");
  Escribe("class/thermal/thermal_zone10/temp", "80000\n");
  // The zones are ordered by number. Ordered as text, thermal_zone10 would come first and the
  // reading would be 80 instead of 48.
  Escribe("class/thermal/thermal_zone2/temp", "47600\n");
  EXPECT_TRUE(QuorvHAL_Read_Sensor(kHAL_GetBatteryTemperature, v));
  // Readings are rounded to the nearest degree: 296 tenths are 29.6 and give 30, 47600 thousandths
  // are 47.6 and give 48, and -54 tenths are -5.4 and give -5, not -6.
  EXPECT_EQ(v, 30);
  EXPECT_TRUE(QuorvHAL_Read_Sensor(kHAL_GetInternalTemperature, v));
  EXPECT_EQ(v, 48);
  Escribe("class/power_supply/BAT0/temp", "-54\n");
  EXPECT_TRUE(QuorvHAL_Read_Sensor(kHAL_GetBatteryTemperature, v));
  EXPECT_EQ(v, -5);
  // Pressure, outside temperature and compass deliver nothing; brightness has no value.
  for (EQuorvHAL_Entry e : {kHAL_GetPressure, kHAL_GetExternalTemperature, kHAL_GetCompass}) {
    EXPECT_FALSE(QuorvHAL_Read_Sensor(e, v)) << QuorvHAL_Entry_Name(e);
  }
  EXPECT_EQ(QuorvHAL_GetBrightness(), -1);
  bool encendido = true;
  EXPECT_TRUE(QuorvHAL_Video_PowerOnIfOff(encendido));
  EXPECT_FALSE(encendido);
}

TEST_F(HalStandIn, SystemVersionAndMachineId) {
  utsname u;
  ASSERT_EQ(uname(&u), 0);
  std::string esperado = std::string(u.sysname) + " " + u.release;
  // The version is limited to 31 characters. With "Linux" and the blank taking 6, at most 25 of
  // the release remain, so the expected text is cut the same way.
  esperado = esperado.substr(0, 31);
  DString version;
  ASSERT_TRUE(QuorvHAL_GetOSVersion(version));
  EXPECT_EQ(std::string(version.c_str()), esperado);
  DString id, del_motor;
  ASSERT_TRUE(QuorvHAL_GetMachineID(id));
  // The library and the engine must derive the same identifier for one machine.
  GetDeviceUniqueId(del_motor);
  EXPECT_STREQ(id.c_str(), del_motor.c_str());
}

// A sensor read on a reader thread while the library is unloaded either reads the value or finds no
// entry; it never calls into the freed library.
TEST(HalBindingThreads, ReadsWhileUnloadingFindNoEntry) {
  DString error;
  ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Estandar().c_str(), error));
  std::atomic<bool> parar{false};
  std::atomic<int> lecturas{0};
  std::thread lector([&] {
    while (!parar.load()) {
      int v = 0;
      // The answers are not checked, since a read may fall before or after the unload and both
      // outcomes are right. Reaching the end without a crash is the test.
      QuorvHAL_Read_Sensor(kHAL_GetInternalTemperature, v);
      DString os;
      QuorvHAL_GetOSVersion(os);
      lecturas.fetch_add(1);
    }
  });
  while (lecturas.load() < 50) std::this_thread::yield();
  // The 50 rounds waited for above ensure that the reader is already running when the library
  // goes. The 50 after it make it call on against the emptied table.
  EXPECT_TRUE(Unload_Hardware_Library(QuorvHAL_Global()));
  int antes = lecturas.load();
  while (lecturas.load() < antes + 50) std::this_thread::yield();
  parar = true;
  // Joined first, so that the table is examined with no other thread using it.
  lector.join();
  for (void* e : QuorvHAL_Global().entries) EXPECT_EQ(e, nullptr);
  DString os;
  EXPECT_FALSE(QuorvHAL_GetOSVersion(os));
  int v = 0;
  EXPECT_FALSE(QuorvHAL_Read_Sensor(kHAL_GetInternalTemperature, v));
}

}  // namespace
