#include "engine/facade/display_power.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayPowerTest, TheEnginesOwnSwitchingIsTheAnswer) {
  TDisplayPower pantalla;
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  EXPECT_TRUE(IsDisplayOn(pantalla, true));
  pantalla.Display_Off();
  // Switched off by the engine: the cached "on" no longer holds, forced or not.
  EXPECT_FALSE(IsDisplayOn(pantalla, false));
  EXPECT_FALSE(IsDisplayOn(pantalla, true));
  pantalla.Display_On();
  EXPECT_TRUE(IsDisplayOn(pantalla, false));
  EXPECT_EQ(&TDisplayPower::Global(), &TDisplayPower::Global());
  EXPECT_TRUE(IsDisplayOn(TDisplayPower::Global(), false));
}

TEST(DisplayPowerTest, BacklightHoldIsHeldUntilReleased) {
  TDisplayPower pantalla;
  EXPECT_FALSE(pantalla.Backlight_Held());
  pantalla.Hold_Backlight(true);
  pantalla.Hold_Backlight(true);
  EXPECT_TRUE(pantalla.Backlight_Held());
  // The hold is independent of the display's own state.
  pantalla.Display_Off();
  EXPECT_TRUE(pantalla.Backlight_Held());
  pantalla.Hold_Backlight(false);
  EXPECT_FALSE(pantalla.Backlight_Held());
}

}  // namespace
