#include "engine/facade/config_rtng.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The selector and the travel mode as the settings object holds them, bound to no store.
class ConfigRtngTest : public ::testing::Test {
 protected:
  TintConfig modo{0};
  TintConfig usa_perfiles{1};
  TintConfigRtngMode selector{false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", modo, usa_perfiles};
  TfloatConfigRtng min_speed{false,    "TiempoReal", "MinSpeed_Moving", nullptr, "0.2,0.2,0.2,0.2,0.2,0.2,1.4,1.4",
                             selector, modo,         usa_perfiles,      false};
  TintConfigRtng mode_bearing{false,    "TiempoReal", "ModeBearing", nullptr, "0,0,0,0,1,1,1,1",
                              selector, modo,         usa_perfiles,  true};
  TintConfigRtng recenter{false,    "TiempoReal", "Time_To_Recenter", nullptr, "10,10,10,10,10,10,10,10",
                          selector, modo,         usa_perfiles,       true};
};

TEST_F(ConfigRtngTest, SlotFollowsModeVehicleAndProfiles) {
  EXPECT_FLOAT_EQ(min_speed.GetValor(), 0.2f);
  EXPECT_EQ(mode_bearing.GetValor(), 0);
  modo = 1;
  EXPECT_EQ(selector.GetValor(), 2);
  // Not per mode only: vehicle 2 of mode 1 is slot 6.
  EXPECT_FLOAT_EQ(min_speed.GetValor(), 1.4f);
  EXPECT_EQ(static_cast<int>(mode_bearing), 1);
  usa_perfiles = 0;
  modo = 0;
  EXPECT_FLOAT_EQ(static_cast<float>(min_speed), 1.4f);
  EXPECT_EQ(mode_bearing.GetValor(), 1);
  // A travel mode or vehicle type out of range never reaches past the eight slots.
  usa_perfiles = 1;
  modo = 7;
  selector = 99;
  EXPECT_FLOAT_EQ(min_speed.GetValor(), 0.2f);
}

TEST_F(ConfigRtngTest, ShortListFillsFromTheFirstWord) {
  recenter.SetValorStr("5", false);
  for (int m : {0, 1}) {
    modo = m;
    EXPECT_EQ(recenter.GetValor(), 5);
  }
  recenter.SetValorStr("", false);
  EXPECT_EQ(recenter.GetValor(), 0);
  recenter.ResetValor();
  EXPECT_EQ(recenter.GetValor(), 10);
}

TEST_F(ConfigRtngTest, WritingStoresAllEightSlots) {
  recenter = 10;
  EXPECT_STREQ(recenter.texto.c_str(), "10,10,10,10,10,10,10,10");
  modo = 1;
  recenter = 3;
  EXPECT_STREQ(recenter.texto.c_str(), "10,10,10,10,3,10,10,10,");
  DString t;
  recenter.GetValorStr(t);
  EXPECT_STREQ(t.c_str(), "3");
  recenter.SetValorStr("4", true);
  EXPECT_EQ(recenter.GetValor(), 4);
  // The inner text changed by the store is read again.
  recenter.texto = "1,2,3,4,5,6,7,8";
  EXPECT_EQ(recenter.GetValor(), 5);
}

}  // namespace
