/*
 * Checks that beeps reach a test handler only while it is installed: of four calls, the middle
 * two, 0 and 16, are recorded in order.
 */
#include "platform/message_beep.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> g_oidos;

void Cuenta(uint32_t tipo) { g_oidos.push_back(tipo); }

TEST(MessageBeep, SeenByTheTestHandlerInsteadOfTheTone) {
  g_oidos.clear();
  plat::MessageBeep(plat::kBeepSimple);
  plat::Set_Beep_Handler(Cuenta);
  plat::MessageBeep(plat::kBeepSimple);
  plat::MessageBeep(16);
  plat::Set_Beep_Handler(nullptr);
  plat::MessageBeep(plat::kBeepSimple);
  EXPECT_EQ(g_oidos, (std::vector<uint32_t>{0, 16}));
}

}  // namespace
