#include "engine/gl3d/light3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(Light3DTest, ConstructorAndDefaultLight) {
  TLight3D l;
  EXPECT_DOUBLE_EQ(l.ambient, 0.2);
  EXPECT_DOUBLE_EQ(l.diffuse, 1.2);
  double const c = std::cos(std::numbers::pi / 4.0);
  EXPECT_NEAR(l.direction.x, 0.0, 1e-12);
  EXPECT_NEAR(l.direction.y, -c, 1e-12);
  EXPECT_NEAR(l.direction.z, c, 1e-12);
  TLight3D const& d = Default_Light3D();
  EXPECT_DOUBLE_EQ(d.ambient, 0.7);
  EXPECT_DOUBLE_EQ(d.diffuse, 0.7);
  EXPECT_NEAR(d.direction.x, std::cos(0.2) * std::cos(0.3), 1e-12);
  EXPECT_NEAR(d.direction.y, std::cos(0.2) * std::sin(0.3), 1e-12);
  EXPECT_NEAR(d.direction.z, std::sin(0.2), 1e-12);
  EXPECT_NEAR(d.direction.Length(), 1.0, 1e-12);
}

TEST(Light3DTest, ShadeClampsKeepsAlphaAndHonoursSides) {
  TLight3D l;
  // Facing the light: f = 0.2 + 0.8 x 1.2 = 1.16, so 100 -> 116 and 250 clamps to 255.
  TColorIG c(100, 250, 0);
  c.color |= 0x7F000000u;
  l.Shade(c, l.direction, false);
  EXPECT_EQ(c.Red(), 116);
  EXPECT_EQ(c.Green(), 255);
  EXPECT_EQ(c.Blue(), 0);
  EXPECT_EQ(c.color >> 24, 0x7Fu);
  // Facing away, one-sided: 0.2 - 0.96 < 0 gives black; two-sided it shades as the reversed normal.
  TColorIG atras(100, 100, 100);
  l.Shade(atras, l.direction.Negated(), false);
  EXPECT_EQ(atras.color, 0u);
  TColorIG doble(100, 100, 100);
  l.Shade(doble, l.direction.Negated(), true);
  EXPECT_EQ(doble.Red(), 116);
  // A normal across the light keeps the ambient share.
  TColorIG lado(200, 200, 200);
  l.Shade(lado, vector3D(1, 0, 0), false);
  EXPECT_EQ(lado.Red(), 40);
}

}  // namespace
