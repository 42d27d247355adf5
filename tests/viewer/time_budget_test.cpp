/*
 * Checks a per-frame time budget by writing its used amount directly, so the limit is reached
 * without real waiting.
 */
#include "engine/viewer/time_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeBudget, RefusesOnceMoreThanTheFramesShareIsUsedUntilReset) {
  TTimeBudget presupuesto;
  presupuesto.usados = 100;
  EXPECT_TRUE(presupuesto.Start());
  presupuesto.Stop();
  EXPECT_EQ(presupuesto.pasos, 1);
  EXPECT_GE(presupuesto.usados, 100u);
  EXPECT_FALSE(presupuesto.agotado);

  // One past the limit: 100 still started above, 101 is refused and sets agotado.
  presupuesto.usados = 101;
  EXPECT_FALSE(presupuesto.Start());
  EXPECT_TRUE(presupuesto.agotado);
  EXPECT_FALSE(presupuesto.Start());

  // An arbitrary mark, to show that Reset clears the counters but keeps inicio.
  presupuesto.inicio = 1234;
  presupuesto.Reset();
  EXPECT_EQ(presupuesto.usados, 0u);
  EXPECT_EQ(presupuesto.pasos, 0);
  EXPECT_FALSE(presupuesto.agotado);
  EXPECT_EQ(presupuesto.inicio, 1234u);
  EXPECT_TRUE(presupuesto.Start());
}

}  // namespace
