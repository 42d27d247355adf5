#include "platform/display_power.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

int32_t Soporte(int32_t escape) { return plat::ExtEscape(nullptr, QUERYESCSUPPORT, sizeof(escape), &escape, 0, nullptr); }

// The stand-in driver has both power escapes, keeps the state it is given and refuses records of
// another size.
TEST(DisplayEscapes, StandInKeepsThePowerStateItIsGiven) {
  EXPECT_EQ(Soporte(SETPOWERMANAGEMENT), 1);
  EXPECT_EQ(Soporte(GETPOWERMANAGEMENT), 1);
  EXPECT_EQ(Soporte(6149), 0);
  EXPECT_EQ(plat::ExtEscape(nullptr, QUERYESCSUPPORT, 2, "\x03\x18", 0, nullptr), 0);
  EXPECT_EQ(plat::ExtEscape(nullptr, 4321, 0, nullptr, 0, nullptr), 0);

  for (uint32_t estado : {VideoPowerOff, VideoPowerOn, VideoPowerOff, 2u}) {
    VIDEO_POWER_MANAGEMENT pedido{12, 1, estado};
    EXPECT_EQ(plat::ExtEscape(nullptr, SETPOWERMANAGEMENT, sizeof(pedido), &pedido, 0, nullptr), 1);
    VIDEO_POWER_MANAGEMENT consulta{12, 1, 0};
    VIDEO_POWER_MANAGEMENT leido{0, 0, 99};
    EXPECT_EQ(plat::ExtEscape(nullptr, GETPOWERMANAGEMENT, sizeof(consulta), &consulta, sizeof(leido), &leido), 1);
    EXPECT_EQ(leido.Length, 12u);
    EXPECT_EQ(leido.DPMSVersion, 1u);
    EXPECT_EQ(leido.PowerState, estado);
  }
  // A record that says another length, or a short buffer: refused, the state kept.
  VIDEO_POWER_MANAGEMENT largo{16, 1, VideoPowerOn};
  EXPECT_LT(plat::ExtEscape(nullptr, SETPOWERMANAGEMENT, sizeof(largo), &largo, 0, nullptr), 0);
  EXPECT_LT(plat::ExtEscape(nullptr, SETPOWERMANAGEMENT, 8, &largo, 0, nullptr), 0);
  VIDEO_POWER_MANAGEMENT leido{};
  EXPECT_LT(plat::ExtEscape(nullptr, GETPOWERMANAGEMENT, 0, nullptr, 8, &leido), 0);
  EXPECT_EQ(plat::ExtEscape(nullptr, GETPOWERMANAGEMENT, 0, nullptr, sizeof(leido), &leido), 1);
  EXPECT_EQ(leido.PowerState, 2u);
}

int Sin_Escape(int, int, void const*, int, void*) { return 0; }

TEST(DisplayEscapes, TheHookReplacesTheDriver) {
  plat::SetDisplayEscapeDriverForTesting(&Sin_Escape);
  EXPECT_EQ(Soporte(SETPOWERMANAGEMENT), 0);
  plat::SetDisplayEscapeDriverForTesting(nullptr);
  EXPECT_EQ(Soporte(SETPOWERMANAGEMENT), 1);
}

}  // namespace
