#include "engine/graphics/idc_var.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

// A projected context whose scale grows down the screen, one tenth of a pixel per row, and which
// remembers the rows it was asked about.
class VistaPrueba : public IDCvar {
 public:
  VistaPrueba() {
    view_width = 320.0f;
    view_height = 240.0f;
  }
  float GetScale() override { return 1.0f; }
  float GetScaleAtRow(int row) override {
    filas.push_back(row);
    return static_cast<float>(row) * 0.1f;
  }
  std::vector<int> filas;
};

TEST(IDCvar, StartsInThePlanViewWithoutA3DPass) {
  VistaPrueba v;
  EXPECT_EQ(v.mode, 0);
  EXPECT_FALSE(v.Begin3D(100.0f));
  v.Begin3DHeight(10);
  v.End3D();
  EXPECT_FALSE(v.pass_3d);
  // Destroyed through either base.
  TInterfaceGraficoCVAR* p = new VistaPrueba();
  delete p;
  IDC* d = new VistaPrueba();
  delete d;
}

TEST(IDCvar, MovePointToRow) {
  struct Caso {
    TPointIG p, q;
    int row;
    TPointIG esperado;
  } const casos[] = {
      {{10, 10}, {20, 30}, 50, {30, 50}},
      {{10, 10}, {20, 10}, 50, {10, 10}},  // horizontal: unchanged
      {{10, 10}, {10, 30}, 50, {10, 50}},  // vertical
      {{-40, 300}, {0, 100}, 200, {-20, 200}},
  };
  for (Caso const& c : casos) {
    TPointIG p = c.p;
    IDCvar::MovePointToRow(p, c.q, c.row);
    EXPECT_EQ(p, c.esperado) << c.p.x << "," << c.p.y;
  }
  // Ends at the far corners of the 32-bit range: no overflow, the row is reached.
  TPointIG p(INT32_MAX, INT32_MIN);
  IDCvar::MovePointToRow(p, TPointIG(INT32_MIN, INT32_MAX), 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_LE(std::abs(p.x), 256);
}

TEST(IDCvar, ProjectSegmentClipsAtTheEyePlane) {
  VistaPrueba v;
  TPointIG pa, pb;
  // The plan view truncates the homogeneous X and Y.
  ASSERT_TRUE(v.ProjectSegment(vector3D(10.7, -3.2, 1.0), vector3D(-0.5, 99.9, 7.0), pa, pb));
  EXPECT_EQ(pa, TPointIG(10, -3));
  EXPECT_EQ(pb, TPointIG(0, 99));

  v.mode = 1;
  ASSERT_TRUE(v.ProjectSegment(vector3D(100, 50, 1), vector3D(200, 100, -1), pa, pb));
  EXPECT_EQ(pa, TPointIG(100, 50));
  // On the line through (100, 50) and (-200, -100), on the bottom row.
  EXPECT_EQ(pb, TPointIG(480, 240));
  ASSERT_TRUE(v.ProjectSegment(vector3D(200, 100, -1), vector3D(100, 50, 1), pa, pb));
  EXPECT_EQ(pa, TPointIG(480, 240));
  EXPECT_EQ(pb, TPointIG(100, 50));
  // Both in front: divided and truncated.
  ASSERT_TRUE(v.ProjectSegment(vector3D(100, 50, 2), vector3D(-7, 9, 2), pa, pb));
  EXPECT_EQ(pa, TPointIG(50, 25));
  EXPECT_EQ(pb, TPointIG(-3, 4));

  struct Caso {
    double ha, hb;
    bool dibuja;
  } const casos[] = {{0, 0, false}, {0, -1, false}, {-1, -2, false}, {1, -1, true}, {1, 0, true}, {0, 1, true}};
  for (Caso const& c : casos)
    EXPECT_EQ(v.ProjectSegment(vector3D(100, 50, c.ha), vector3D(200, 100, c.hb), pa, pb), c.dibuja) << c.ha << " " << c.hb;
  // An end on the eye plane counts as just behind it: the same direction as H = -1.
  ASSERT_TRUE(v.ProjectSegment(vector3D(100, 50, 1), vector3D(200, 100, 0), pa, pb));
  EXPECT_EQ(pb.y, 240);
  EXPECT_NEAR(pb.x, 480, 1);
}

TEST(IDCvar, ClipPointsToRowOnPolylines) {
  TPointIG pts[] = {{0, 600}, {100, 100}, {200, 100}, {300, 700}, {300, 900}};
  uint8_t flags[] = {1, 1, 1, 1, 0};
  int n = 5;
  IDCvar::ClipPointsToRow(n, 500, false, pts, flags, true);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(pts[0], TPointIG(20, 500));  // toward the second point
  EXPECT_EQ(pts[1], TPointIG(100, 100));
  EXPECT_EQ(pts[3], TPointIG(266, 500));  // toward the kept point before it
  EXPECT_EQ(pts[4], TPointIG(300, 500));  // no kept neighbour: straight onto the row
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[3], 0);

  // Fewer than one point, or no arrays: nothing changes.
  int cero = 0;
  IDCvar::ClipPointsToRow(cero, 500, false, pts, flags, true);
  IDCvar::ClipPointsToRow(n, 500, true, nullptr, flags, true);
  EXPECT_EQ(cero, 0);
  EXPECT_EQ(n, 5);
}

TEST(IDCvar, ClipPointsToRowSplitsAHiddenPolygonCornerWhenThereIsRoom) {
  struct Caso {
    char const* nombre;
    std::vector<TPointIG> entrada;
    std::vector<uint8_t> flags;
    bool inserta;
    std::vector<TPointIG> salida;
  } const casos[] = {
      {"room", {{0, 0}, {100, 1000}, {200, 0}}, {1, 0, 1}, true, {{0, 0}, {50, 500}, {150, 500}, {200, 0}}},
      {"no room", {{0, 0}, {100, 1000}, {200, 0}}, {1, 0, 1}, false, {{0, 0}, {100, 500}, {200, 0}}},
      {"first corner", {{100, 1000}, {200, 0}, {0, 0}}, {0, 1, 1}, true, {{50, 500}, {150, 500}, {200, 0}, {0, 0}}},
      {"last corner", {{0, 0}, {200, 0}, {100, 1000}}, {1, 1, 0}, true, {{0, 0}, {200, 0}, {150, 500}, {50, 500}}},
      // Only the first split inserts.
      {"two corners",
       {{0, 0}, {100, 1000}, {200, 0}, {300, 1000}, {400, 0}},
       {1, 0, 1, 0, 1},
       true,
       {{0, 0}, {50, 500}, {150, 500}, {200, 0}, {300, 500}, {400, 0}}},
  };
  for (Caso const& c : casos) {
    std::vector<TPointIG> pts = c.entrada;
    std::vector<uint8_t> flags = c.flags;
    pts.resize(pts.size() + 1);
    flags.resize(flags.size() + 1);
    int n = static_cast<int>(c.entrada.size());
    IDCvar::ClipPointsToRow(n, 500, true, pts.data(), flags.data(), c.inserta);
    ASSERT_EQ(n, static_cast<int>(c.salida.size())) << c.nombre;
    for (int i = 0; i < n; ++i) EXPECT_EQ(pts[i], c.salida[i]) << c.nombre << " " << i;
  }
}

TEST(IDCvar, ClipBufferToRowWorksOnTheSharedBuffers) {
  VistaPrueba v;
  auto llena = [&](int pedidos_pts, int pedidos_flags, std::vector<TPointIG> const& pts, int oculto) {
    TPointIG* p = v.SetBufferPoints(pedidos_pts);
    uint8_t* f = v.SetBufferAuxW(pedidos_flags);
    for (size_t i = 0; i < pts.size(); ++i) {
      p[i] = pts[i];
      f[i] = static_cast<int>(i) == oculto ? 0 : 1;
    }
  };
  std::vector<TPointIG> const triangulo = {{0, 0}, {100, 1000}, {200, 0}};
  llena(3, 3, triangulo, 1);
  int n = 3;
  v.ClipBufferToRow(n, 500, true);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(v.SetBufferPoints(4)[2], TPointIG(150, 500));

  // A full point buffer (ten points in a buffer of ten) replaces the corner by the midpoint.
  v.SetBufferPoints(-1);
  v.SetBufferAuxW(-1);
  std::vector<TPointIG> diez;
  for (int i = 0; i < 10; ++i) diez.push_back(TPointIG(i * 10, i == 4 ? 1000 : 0));
  llena(0, 0, diez, 4);
  ASSERT_EQ(v.GetBufferPointsMax(), 10);
  n = 10;
  v.ClipBufferToRow(n, 500, true);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(v.SetBufferPoints(10)[4], TPointIG(40, 500));

  // Room for one more point but not for its flag: no split, nothing written past the flags.
  v.SetBufferPoints(-1);
  v.SetBufferAuxW(-1);
  llena(10, 0, diez, 4);
  ASSERT_EQ(v.GetBufferAuxWMax(), 10);
  n = 10;
  v.ClipBufferToRow(n, 500, true);
  EXPECT_EQ(n, 10);

  // A count beyond what the buffers hold is not clipped.
  n = 50;
  v.ClipBufferToRow(n, 500, true);
  EXPECT_EQ(n, 50);

  // The painters' polyline form answers the count; a polyline never grows.
  llena(10, 10, {{0, 0}, {100, 900}, {200, 0}}, -1);
  EXPECT_EQ(v.ProjectPolyline(3, 500, 0), 3);
  EXPECT_EQ(v.SetBufferPoints(3)[1], TPointIG(55, 500));
  EXPECT_EQ(v.ProjectPolyline(0, 500, 0), 0);
}

// Widths are seen in the pixels: a vertical polyline drawn in a small 16-bit buffer, measured across.
class IDCvarDibujo : public ::testing::Test {
 protected:
  IDCvarDibujo() : pixels_(64 * 64, 0) {
    raster_.SetBuffer(64, 64, 565, pixels_.data());
    v_.rasterizer = &raster_;
    v_.view_width = -1.0f;
    v_.SetPen(TColorIG(0xFFFFFF), 1, 0);
  }
  // Lit pixels of one row.
  int Ancho(int fila) const {
    int n = 0;
    for (int x = 0; x < 64; ++x) n += pixels_[static_cast<size_t>(fila) * 64 + x] != 0;
    return n;
  }

  std::vector<uint16_t> pixels_;
  TRasterizerZKV16s raster_;
  VistaPrueba v_;
};

TEST_F(IDCvarDibujo, PolylinePerspectiveWidensWithTheScaleOfEachRow) {
  TPointIG const linea[] = {{32, 10}, {32, 60}};
  // Scale 1 at row 10 and 6 at row 60 per world unit: widths 1 and 6, the first raised to 3.
  v_.PolylinePerspective(linea, 2, 1.0f, 3);
  EXPECT_EQ(v_.filas, (std::vector<int>{10, 60}));
  EXPECT_NEAR(Ancho(14), 3, 1);
  EXPECT_NEAR(Ancho(56), 6, 1);
  EXPECT_LT(Ancho(14), Ancho(56));
  EXPECT_EQ(Ancho(2), 0);
}

TEST_F(IDCvarDibujo, PolylinePerspectiveNeedsTwoPointsAndKeepsTheMinimum) {
  TPointIG const punto[] = {{32, 30}};
  v_.PolylinePerspective(punto, 1, 1.0f, 3);
  v_.PolylinePerspective(nullptr, 2, 1.0f, 3);
  EXPECT_TRUE(v_.filas.empty());
  for (int f = 0; f < 64; ++f) EXPECT_EQ(Ancho(f), 0) << f;
  // Every width below the minimum: an even band of the minimum.
  TPointIG const linea[] = {{32, 10}, {32, 60}};
  v_.PolylinePerspective(linea, 2, 0.01f, 5);
  EXPECT_NEAR(Ancho(20), 5, 1);
  EXPECT_EQ(Ancho(20), Ancho(50));
}

}  // namespace
