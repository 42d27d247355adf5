#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/facade/display_power.h"
#include "engine/facade/pocket_shell.h"
#include "platform/display_power.h"

namespace {

std::atomic<uint32_t> g_reloj{0};

int32_t En_Bateria(SYSTEM_POWER_STATUS_EX* s, int32_t) {
  *s = SYSTEM_POWER_STATUS_EX{};
  s->ACLineStatus = AC_LINE_OFFLINE;
  s->BatteryFlag = BATTERY_FLAG_HIGH;
  s->BatteryLifePercent = 60;
  return 1;
}

// Taps on the user-interface thread and the keep-alive's timeout at once, while the repaint reads
// whether the display is on; the platform's driver keeps the state the engine set.
TEST(DisplayPowerThreads, WakeUpAndAutoOffWhileTheRepaintReads) {
  TDisplayPower::Set_Clock_For_Testing([] { return g_reloj.load(); });
  TPocketShellEntries tabla;
  tabla.GetSystemPowerStatusEx = &En_Bateria;
  Set_Pocket_Shell_Entries_For_Testing(&tabla);
  {
    TDisplayPower pantalla;
    std::atomic<bool> fin{false};
    std::thread repintado([&] {
      while (!fin.load()) IsDisplayOn(pantalla, false);
    });
    std::thread keep_alive([&] {
      for (int i = 0; i < 2000; ++i) {
        g_reloj += 700;
        pantalla.Auto_Off(1, true);
      }
    });
    for (int i = 0; i < 2000; ++i) pantalla.Wake_Up();
    keep_alive.join();
    fin.store(true);
    repintado.join();
    pantalla.Wake_Up();
    EXPECT_TRUE(pantalla.Is_Display_On(false));
    EXPECT_TRUE(IsDisplayOn(pantalla, true));
  }
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
  TDisplayPower::Set_Clock_For_Testing(nullptr);
}

}  // namespace
