#include "engine/graphics/idc_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/graphics/recording_driver.h"

namespace {

TEST(IDCdirTest, WorldHasYUpOverTheViewHeight) {
  IDCdir dc;
  EXPECT_EQ(dc.view_width, 100.0f);
  EXPECT_EQ(dc.view_height, 100.0f);
  TPointIG p;
  ASSERT_TRUE(dc.cvar(vector2D(10.7, 20.2), p));
  EXPECT_EQ(p, TPointIG(10, 79));
  vector2D d;
  ASSERT_TRUE(dc.cvar(vector2D(10.7, 20.2), d));
  EXPECT_EQ(d.x, 10.0);
  EXPECT_EQ(d.y, 79.0);
  vector2D w;
  ASSERT_TRUE(dc.cvar_inv(TPointIG(10, 79), w));
  EXPECT_EQ(w.x, 10.0);
  EXPECT_EQ(w.y, 21.0);
  EXPECT_EQ(dc.Escala(), 1.0);
  // A wild world point gives a far-away pixel, never undefined behaviour.
  ASSERT_TRUE(dc.cvar(vector2D(1e300, -1e300), p));
  EXPECT_EQ(p, TPointIG(INT32_MAX, INT32_MAX));
}

TEST(IDCdirTest, OnADeviceContextOnlyTheHeightIsSet) {
  HDC dc = reinterpret_cast<HDC>(0x1234);
  IDCdir d(dc);
  EXPECT_EQ(d.Obten_hdc(), dc);
  EXPECT_EQ(d.view_width, -1.0f);
  EXPECT_EQ(d.view_height, 100.0f);
}

// The copy is a snapshot over the source's surface: it may die first without freeing what the
// source still uses, and neither frees the other's scratch buffers.
TEST(IDCdirTest, CopyIsASnapshotThatFreesNothingShared) {
  std::vector<uint16_t> px(64 * 48, 0);
  TRasterizerZKV16s raster;
  raster.SetBuffer(64, 48, 565, px.data());
  std::vector<std::string> log;
  IDCdir src;
  src.rasterizer = &raster;
  src.driver = new RecordingDriver(&log);
  TRectIG label(1, 2, 3, 4);
  src.labels.Add(&label);
  HDC pushed = reinterpret_cast<HDC>(0x10);
  src.dc_stack.Add(&pushed);
  src.view_height = 48.0f;
  ASSERT_NE(src.SetBufferPoints(20), nullptr);
  {
    IDCdir copy;
    ASSERT_NE(copy.SetBufferPoints(5), nullptr);
    copy = src;
    EXPECT_EQ(copy.duplicate_of, &src);
    EXPECT_EQ(copy.driver, src.driver);
    EXPECT_EQ(copy.rasterizer, &raster);
    EXPECT_EQ(copy.view_height, 48.0f);
    ASSERT_EQ(copy.labels.Count(), 1);
    EXPECT_EQ(copy.labels[0], TRectIG(1, 2, 3, 4));
    EXPECT_NE(&copy.labels[0], &src.labels[0]);
    ASSERT_EQ(copy.dc_stack.Count(), 1);
    EXPECT_EQ(copy.GetBufferPointsMax(), 0);
    TPointIG* own = copy.SetBufferPoints(100);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, src.SetBufferPoints(1));
    copy.Cerrar();
    EXPECT_EQ(copy.driver, src.driver);
  }
  // The source still owns and uses all of it (ASan would report a double free or use after free).
  EXPECT_NE(src.driver, nullptr);
  EXPECT_GE(src.GetBufferPointsMax(), 20);
  EXPECT_EQ(src.labels.Count(), 1);
  IDCdir& self = src;
  src = self;
  EXPECT_EQ(src.duplicate_of, nullptr);
}

}  // namespace
