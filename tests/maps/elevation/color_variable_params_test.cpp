/*
 * Checks colour gradients, which turn a number into a colour by blending between stops, and the
 * file that keeps the stops. A preset gives the stops and Set_Range then places the free ones, so
 * it comes before a colour is asked for. Get_Color works on doubles; Get_Color_Int reads integer
 * tables that Prepare_Tables must build first. The file tests save and load in temporary folders
 * and compare bytes, stops and error texts, also for damaged files and a save that fails.
 */
#include "engine/maps/elevation/color_variable_params.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/dstring.h"
#include "tests/support/test_env.h"

namespace {

TColorIG RGB(int r, int g, int b) { return TColorIG(r, g, b); }

std::string Carpeta(char const* nombre) { return quorv_test::NewTempSubdir(nombre); }

TEST(ColorVariableParamsTest, RainbowSpreadsOverTheRange) {
  TColorVariableParams g;
  ASSERT_EQ(g.Num_Stops(), 6);
  // The ends are given backwards and come out in order. Six free stops leave five equal gaps, 10 /
  // 5 = 2 each.
  ASSERT_TRUE(g.Set_Range(10, 0));
  EXPECT_EQ(g.minimo, 0);
  EXPECT_EQ(g.maximo, 10);
  double esperado[6] = {0, 2, 4, 6, 8, 10};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(g.Stop(i).Value(), esperado[i]) << i;
  EXPECT_EQ(g.Get_Color(0), RGB(0, 0, 255));
  // Half-way between light blue and light cyan.
  EXPECT_EQ(g.Get_Color(1), RGB(0, 127, 255));
  // Outside the range the nearest end stop gives the colour, with no extrapolation. At 1, just
  // above, the green is half of 255, 127.5, cut to 127.
  EXPECT_EQ(g.Get_Color(-5), RGB(0, 0, 255));
  EXPECT_EQ(g.Get_Color(10), RGB(255, 0, 0));
  EXPECT_EQ(g.Get_Color(99), RGB(255, 0, 0));
}

TEST(ColorVariableParamsTest, FixedStopsStayAndTheOthersSpreadBetweenThem) {
  TColorVariableParams g;
  g.Set_Preset_Cold_Warm();
  ASSERT_TRUE(g.Set_Range(-30, 40));
  ASSERT_EQ(g.Num_Stops(), 4);
  EXPECT_EQ(g.Stop(0).Value(), -30);
  // The two middle stops are fixed at 0 and only the ends follow the range; spread evenly, they
  // would sit near -6.7 and 16.7. Sharing one value, they make the colour jump there instead of
  // blending.
  EXPECT_EQ(g.Stop(1).Value(), 0);
  EXPECT_EQ(g.Stop(2).Value(), 0);
  EXPECT_EQ(g.Stop(3).Value(), 40);
  EXPECT_EQ(g.Stop(0).color, static_cast<int32_t>(RGB(0, 0, 255).color));
  EXPECT_EQ(g.Stop(3).color, static_cast<int32_t>(RGB(255, 0, 0).color));
  // Two free stops between a fixed one and the end: a third and two thirds of the way.
  g.Clear_Stops();
  g.Add_Stop(new TColorDeg(RGB(1, 1, 1), 0, false));
  g.Add_Stop(new TColorDeg(RGB(2, 2, 2), 10, true));
  g.Add_Stop(new TColorDeg(RGB(3, 3, 3), 11, false));
  g.Add_Stop(new TColorDeg(RGB(4, 4, 4), 12, false));
  g.Add_Stop(new TColorDeg(RGB(5, 5, 5), 13, false));
  ASSERT_TRUE(g.Set_Range(0, 40));
  // The values 11, 12 and 13 given above do not last: the stops are free, so Set_Range moves them.
  // From the fixed 10 to the end at 40 there are three gaps of 10, hence 20, 30 and 40.
  EXPECT_DOUBLE_EQ(g.Stop(2).Value(), 20);
  EXPECT_DOUBLE_EQ(g.Stop(3).Value(), 30);
  EXPECT_DOUBLE_EQ(g.Stop(4).Value(), 40);
  g.Set_Preset_Warm_Green();
  ASSERT_EQ(g.Num_Stops(), 4);
  EXPECT_EQ(g.Stop(1).color, static_cast<int32_t>(RGB(255, 255, 0).color));
}

TEST(ColorVariableParamsTest, SetRangeNeedsTwoStops) {
  TColorVariableParams g;
  g.Clear_Stops();
  EXPECT_FALSE(g.Set_Range(0, 1));
  EXPECT_EQ(g.Get_Color(3), RGB(0, 0, 0));
  g.Add_Stop(new TColorDeg(RGB(9, 9, 9), 5, true));
  EXPECT_FALSE(g.Set_Range(0, 1));
  // A single stop is no gradient: even at its own value the answer is black and not its colour.
  EXPECT_EQ(g.Get_Color(5), RGB(0, 0, 0));
  g.Prepare_Tables();
  EXPECT_EQ(g.Get_Color_Int(5), RGB(0, 0, 0));
}

TEST(ColorVariableParamsTest, AltitudeStopsOnTheDoubleAndTheIntegerPath) {
  TColorVariableHipsometrico h;
  h.Reset_Default();
  ASSERT_EQ(h.Num_Stops(), 9);
  // t = 498.999 / 998.999 x 256 = 127 between light green and yellow.
  EXPECT_EQ(h.Get_Color(500), RGB(126, 255, 0));
  EXPECT_EQ(h.Get_Color(-20000), RGB(0, 0, 0));
  EXPECT_EQ(h.Get_Color(5000), RGB(0, 255, 255));
  h.Prepare_Tables();
  // The integer tables are read with the gradient's section held; the lock is let go at the end of
  // the test.
  TCriticalSectionLock lock(h.Seccion(), true);
  // 1 and 1.001 have the same integer value: 1 starts the segment to yellow, light green less the
  // fixed-point weight's truncation (65536 / 999 taken as 65).
  EXPECT_EQ(h.Get_Color_Int(1), RGB(0, 252, 0));
  // The 252 above fits that truncation: 999 steps of 65 make 64935 instead of 65536, and 255 x
  // 64935 / 65536 is 252.7, cut to 252. Values beyond the end stops are held to them, as on the
  // double path.
  EXPECT_EQ(h.Get_Color_Int(-20000), RGB(0, 0, 0));
  EXPECT_EQ(h.Get_Color_Int(4000), RGB(0, 255, 255));
  EXPECT_EQ(h.Get_Color_Int(100000), RGB(0, 255, 255));
  // Near the double path everywhere: the weights are short by at most span / 65536 of the colour.
  for (int v = -10000; v <= 4000; v += 37) {
    TColorIG a = h.Get_Color(v);
    TColorIG b = h.Get_Color_Int(v);
    EXPECT_LE(std::abs(a.Red() - b.Red()), 3) << v;
    EXPECT_LE(std::abs(a.Green() - b.Green()), 3) << v;
    EXPECT_LE(std::abs(a.Blue() - b.Blue()), 3) << v;
  }
}

TEST(ColorVariableParamsTest, TheIntegerTablesNeverWrapOnNarrowSegments) {
  TColorVariableParams g;
  g.Clear_Stops();
  // 0.5 and 2.4: integer values 0 and 2; spans from the doubles would weigh more than 2^24.
  g.Add_Stop(new TColorDeg(RGB(255, 255, 255), 0.5, true));
  g.Add_Stop(new TColorDeg(RGB(255, 255, 255), 2.4, true));
  g.Add_Stop(new TColorDeg(RGB(0, 0, 0), 3, true));
  // With the double span of 1.9, one step would weigh 65536 / 1.9 = 34492, and two integer steps
  // 68984, more than the whole 65536; times 255 that passes 2^24. With the integer span of 2 a
  // step weighs 32768 and two make exactly 65536.
  g.Prepare_Tables();
  TCriticalSectionLock lock(g.Seccion(), true);
  // Both stops around 1 are white, so a wrapped weight would show as a much darker red; one unit
  // is left for truncation.
  EXPECT_GE(g.Get_Color_Int(1).Red(), 254);
  EXPECT_GE(g.Get_Color_Int(0).Red(), 254);
}

TEST(ColorVariableParamsTest, StopsFileRoundTrips) {
  std::string dir = Carpeta("grad_ida");
  TColorVariableHipsometrico h;
  h.Reset_Default();
  std::string nombre = dir + "/ipsometric_colors.dat";
  ASSERT_TRUE(h.Save_File(nombre.c_str()));
  std::string bytes = quorv_test::ReadFileBytes(nombre);
  // The header takes 24 bytes, with the version at offset 0 and the number of stops at 20. Each
  // stop adds 21, so nine of them make 24 + 189 = 213.
  ASSERT_EQ(bytes.size(), 24u + 9 * 21);
  int32_t version;
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, 1);
  TColorVariableParams g;
  DString error;
  ASSERT_TRUE(g.Load_File(nombre.c_str(), error)) << error.c_str();
  ASSERT_EQ(g.Num_Stops(), 9);
  EXPECT_EQ(g.maximo, 4000);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(g.Stop(i).Value(), h.Stop(i).Value());
    EXPECT_EQ(g.Stop(i).color, h.Stop(i).color);
    EXPECT_EQ(g.Stop(i).fijo, 1);
  }
  EXPECT_EQ(g.Get_Color(500), h.Get_Color(500));
  // Saving again keeps the old file as a backup.
  ASSERT_TRUE(g.Save_File(nombre.c_str()));
  EXPECT_EQ(quorv_test::ReadFileBytes(nombre), bytes);
  // Stops of one value come back in their order, and with them the colour at that value.
  TColorVariableParams frio;
  frio.Set_Preset_Cold_Warm();
  ASSERT_TRUE(frio.Set_Range(-5, 5));
  ASSERT_TRUE(frio.Save_File(nombre.c_str()));
  TColorVariableParams leido;
  ASSERT_TRUE(leido.Load_File(nombre.c_str(), error));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(leido.Stop(i).color, frio.Stop(i).color) << i;
  EXPECT_EQ(leido.Get_Color(0), frio.Get_Color(0));
}

TEST(ColorVariableParamsTest, BadStopsFilesLeaveTheGradientAlone) {
  std::string dir = Carpeta("grad_mal");
  TColorVariableHipsometrico h;
  h.Reset_Default();
  std::string bueno = dir + "/bueno.dat";
  ASSERT_TRUE(h.Save_File(bueno.c_str()));
  // Each bad file is a copy of this good one with a single thing damaged, so a refusal can only
  // come from that.
  std::string bytes = quorv_test::ReadFileBytes(bueno);
  std::string version2 = bytes;
  version2[0] = 2;
  std::string cuenta_enorme = bytes;
  // This many stops of 21 bytes overflow a 32-bit size, so the count cannot be believed before it
  // is checked.
  int32_t n = 0x7FFFFFF0;
  std::memcpy(&cuenta_enorme[20], &n, 4);
  std::string no_numero = bytes;
  double nan = std::nan("");
  // The value of a stop starts 5 bytes into its record, and the first record follows the 24-byte
  // header.
  std::memcpy(&no_numero[24 + 5], &nan, 8);
  std::string cuenta_negativa = bytes;
  n = -1;
  std::memcpy(&cuenta_negativa[20], &n, 4);
  struct Caso {
    char const* nombre;
    std::string contenido;
    char const* error;
  } casos[] = {{"version2.dat", version2, "Version error in "},
               {"enorme.dat", cuenta_enorme, "Error reading "},
               {"negativa.dat", cuenta_negativa, "Error reading "},
               {"nan.dat", no_numero, "Error reading "},
               {"corta.dat", bytes.substr(0, bytes.size() - 1), "Error reading "},
               {"cabecera.dat", bytes.substr(0, 10), "Error reading "},
               {"vacia.dat", "", "Error reading "}};
  for (auto const& c : casos) {
    std::string ruta = dir + "/" + c.nombre;
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, c.contenido));
    TColorVariableParams g;
    // The range gives the last stop the value 10, which lets the checks below see that a failed
    // load changed neither the stops nor their places.
    ASSERT_TRUE(g.Set_Range(0, 10));
    DString error;
    EXPECT_FALSE(g.Load_File(ruta.c_str(), error)) << c.nombre;
    EXPECT_EQ(std::string(error.c_str()), std::string(c.error) + ruta) << c.nombre;
    EXPECT_EQ(g.Num_Stops(), 6) << c.nombre;
    EXPECT_EQ(g.Stop(5).Value(), 10) << c.nombre;
  }
  TColorVariableParams g;
  DString error;
  // When the file cannot be opened the message has its bare name, while the reading errors above
  // carry the whole path.
  std::string falta = dir + "/falta.dat";
  EXPECT_FALSE(g.Load_File(falta.c_str(), error));
  EXPECT_STREQ(error.c_str(), "Error opening falta.dat");
}

TEST(ColorVariableParamsTest, AFailedSaveKeepsTheOldFile) {
  std::string dir = Carpeta("grad_guarda");
  std::string nombre = dir + "/g.dat";
  TColorVariableParams g;
  ASSERT_TRUE(g.Save_File(nombre.c_str()));
  std::string antes = quorv_test::ReadFileBytes(nombre);
  // The temporary beside it cannot be made: a folder stands in its place.
  ASSERT_EQ(mkdir((nombre + ".$$$").c_str(), 0755), 0);
  // The gradient in memory now differs from the saved one, so equal bytes afterwards prove that
  // the old file was not rewritten.
  g.Set_Preset_Cold_Warm();
  DString error;
  EXPECT_FALSE(g.Save_File(nombre.c_str(), &error));
  EXPECT_EQ(quorv_test::ReadFileBytes(nombre), antes);
}

TEST(ColorVariableParamsTest, TheSystemGradientLoadsAtStartOrTakesTheDefaults) {
  TColorVariableHipsometrico h;
  // This relies on no stops file being there yet, which is why the test deletes the one it saves.
  h.Load_At_Start();
  // No file in the program folder yet: the altitude stops from 0 to 4000.
  ASSERT_EQ(h.Num_Stops(), 9);
  EXPECT_EQ(h.maximo, 4000);
  h.Set_Preset_Rainbow();
  ASSERT_TRUE(h.Set_Range(0, 5));
  ASSERT_TRUE(h.Save());
  TColorVariableHipsometrico otro;
  otro.Load_At_Start();
  EXPECT_EQ(otro.Num_Stops(), 6);
  EXPECT_EQ(otro.maximo, 5);
  std::string fichero = quorv_test::TempDir() + "/ipsometric_colors.dat";
  EXPECT_FALSE(quorv_test::ReadFileBytes(fichero).empty());
  // The file lies in the shared temporary folder, not in one of this test's own; left there, it
  // would replace the defaults at the next Load_At_Start.
  std::remove(fichero.c_str());
  // Comparing addresses shows that each call answers the same object and not a copy.
  EXPECT_EQ(&Hypsometric_Colors(), &Hypsometric_Colors());
}

}  // namespace
