/*
 * Calls the base class's float-array drawing by qualified name and checks that it turns vertices
 * into strip and polygon calls, while unusable input draws nothing.
 */
#include "engine/graphics/idc_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/graphics/recording_driver.h"

namespace {

TEST(IDCDriverTest, FloatArraysWithoutADriverOfTheirOwnBecomeStripsAndPolygons) {
  std::vector<std::string> log;
  {
    RecordingDriver d(&log);
    // Three floats per vertex: 0,0,1 and 10,0,1 are logged as 0,0 and 10,0, so the third value
    // never shows.
    float const v[] = {0, 0, 1, 10, 0, 1, 10, 10, 1, 0, 10, 1};
    d.IDCDriver::DrawFloatArray(v, 4, IDCDriver::kLineStrip);
    d.IDCDriver::DrawFloatArray(v, 4, IDCDriver::kTriangleFan);
    // Too few vertices, or a mode it does not know: nothing.
    d.IDCDriver::DrawFloatArray(v, 1, IDCDriver::kLineStrip);
    d.IDCDriver::DrawFloatArray(v, 2, IDCDriver::kTriangleFan);
    d.IDCDriver::DrawFloatArray(v, 4, 4);
    d.IDCDriver::DrawFloatArray(nullptr, 4, IDCDriver::kLineStrip);
  }
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "Strip 0,0 10,0 10,10 0,10");
  EXPECT_EQ(log[1], "Polygon 0,0 10,0 10,10 0,10");
  EXPECT_EQ(log[2], "deleted");
}

}  // namespace
