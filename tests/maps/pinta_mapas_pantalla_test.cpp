/*
 * Paints two overlapping maps into a real window on a private X server and checks what ends up in
 * the window's buffer and on the screen. The coarse map, the detailed map and both together are
 * painted through the same view, so one index means the same place in the three buffers. Comparing
 * them shows which map is on top. The server's screen and the window have the same size, which
 * lets the final screen capture be compared with the last buffer pixel by pixel.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/graphics/idc_dirodu_rud.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/pinta_mapas.h"
#include "platform/window_surface.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/servidor_x.h"
#include "tests/support/test_env.h"

namespace {

using mapa_test::Texto;

constexpr int kW = 800;
constexpr int kH = 480;

using quorv_test::ServidorX;

// The hill-shade cut-outs of Andorra the sample-map tool made: a coarse one, and inside it a
// detailed one.
TMapa* Andorra(TCjtoCharts& set, char const* nombre) {
  // The map is added to the set only if it was read. On failure it is deleted here and null is
  // returned; on success it is left with the set.
  auto* m = new TMapa(&set);
  DString error;
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/maps/" + nombre;
  if (!m->Lee(quorv_test::Nombre(ruta), error, nullptr) || !set.Add_Map(m, 1, error, nullptr, nullptr, nullptr)) {
    ADD_FAILURE() << nombre << ": " << Texto(error);
    delete m;
    return nullptr;
  }
  return m;
}

class PantallaMapas : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
  // Frames painted into the window until it is mapped; the window's buffer of the last one.
  std::vector<uint16_t> Pinta(IDC_DiroduRUD& dc, HWND w, TCjtoCharts& set) {
    // Six frames, 30 ms apart, give the window about 180 ms to appear; only what the last one left
    // is read.
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(dc.BeginPaintDBuffer(dc.Obten_hdc(), w, 1, true));
      TParamsPintaMapas params;
      Paint_Maps(set, dc, params, nullptr);
      EXPECT_TRUE(dc.EndPaintDBuffer(nullptr));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    HDC const s = plat::GetDC(w);
    std::vector<uint16_t> px(static_cast<size_t>(kW) * kH);
    // Rows are stepped by the stride in bytes and only then read as 16-bit pixels, since a row may
    // take more room than kW pixels.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        px[static_cast<size_t>(y) * kW + x] = reinterpret_cast<uint16_t const*>(
            static_cast<uint8_t const*>(s->pixels) + static_cast<int64_t>(y) * s->stride)[x];
    return px;
  }
};

TEST_F(PantallaMapas, TheDetailedAndorraMapIsShownOverTheCoarseOne) {
  ASSERT_TRUE(quorv_test::HaveProgram("Xvfb")) << "Xvfb (package xvfb) is missing";
  ASSERT_TRUE(quorv_test::HaveProgram("import")) << "import (package imagemagick) is missing";
  ServidorX x(kW, kH);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // The environment must be set before the window is created, or it would not open on the private
  // server.
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The private X server has no desktop session: without this the bus library would try to start a
  // session bus through it.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  std::string error;
  HWND w = plat::CreateSurfaceWindow("mapas", kW, kH, error);
  ASSERT_NE(w, nullptr) << error;
  IDC_DiroduRUD dc;
  dc.SetWindow(w, nullptr);
  dc.UpdateViewSize();

  TCjtoCharts solo_grueso(nullptr), solo_fino(nullptr), ambos(nullptr);
  TMapa* grueso = Andorra(solo_grueso, "andorra_relieve_corte.rmap");
  ASSERT_NE(grueso, nullptr);
  ASSERT_NE(Andorra(solo_fino, "andorra_relieve_detalle_corte.rmap"), nullptr);
  ASSERT_NE(Andorra(ambos, "andorra_relieve_corte.rmap"), nullptr);
  ASSERT_NE(Andorra(ambos, "andorra_relieve_detalle_corte.rmap"), nullptr);
  // A UTM view at 20 m per pixel centred on the tile's pixel (720, 576): the coarse map fills it and
  // the detailed one covers part of it.
  TProyeccion utm;
  utm.Create(0);
  // The band letter goes in the high byte and the zone number in the low one: 'T' and 31 give
  // 0x541F.
  utm.Set_Zone(('T' << 8) | 31);
  dc.SetProjection(utm);
  TPuntoCoord c;
  // 720 / 1200 = 0.6 and 576 / 1200 = 0.48, so the centre is 1.6 east, 42.52 north. At 0.05 pixels
  // per metre the window shows 16000 x 9600 m.
  c.Set_Grados(TPuntoGrados(1.0 + 720 / 1200.0, 43.0 - 576 / 1200.0));
  vector3D centro;
  ASSERT_TRUE(utm.Project(c, centro, -1));
  dc.PlacePointAt(vector3D(centro.x, centro.y, 0.0), nullptr, 0.05f, nullptr);
  dc.UpdateView();
  dc.ComputeVisibleArea();

  std::vector<uint16_t> const a = Pinta(dc, w, solo_grueso);
  std::vector<uint16_t> const f = Pinta(dc, w, solo_fino);
  // Both maps are painted last because the screen capture below is compared with this buffer.
  std::vector<uint16_t> const b = Pinta(dc, w, ambos);
  uint16_t const fondo = TConfig::Global().Color_Fondo_Mapa_tn.AsTColorIG().Col16bits_565();
  int de_fino = 0, fondos = 0, fuera = 0, dentro = 0, cambia = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    fondos += a[i] == fondo;
    // Where the detailed map alone left something other than the background, it must win;
    // elsewhere the coarse map must be unchanged.
    if (f[i] != fondo) {
      ++de_fino;
      dentro += b[i] != f[i];
      cambia += a[i] != f[i];
    } else {
      fuera += b[i] != a[i];
    }
  }
  EXPECT_EQ(fondos, 0) << "the coarse map fills the view";
  // The map has 120 x 80 pixels, so it must fill more than 38400 screen pixels, but fewer than
  // half of the window's 384000.
  EXPECT_GT(de_fino, 120 * 80 * 4);
  EXPECT_LT(de_fino, kW * kH / 2);
  EXPECT_EQ(dentro, 0) << "the detailed map is drawn on top";
  EXPECT_EQ(fuera, 0) << "the coarse map shows around it";
  // If both maps looked alike, the checks above could not tell which one was on top.
  EXPECT_GT(cambia, de_fino / 4) << "the two resolutions differ";

  std::string const captura = quorv_test::TempDir() + "/mapas.rgb";
  ASSERT_EQ(quorv_test::RunCommand("import -display " + x.display() + " -window root -depth 8 rgb:" + captura), 0);
  std::string const rgb = quorv_test::ReadFileBytes(captura);
  ASSERT_EQ(rgb.size(), static_cast<size_t>(kW * kH * 3));
  int distintos = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    // The bytes are made unsigned first, then cut to 5, 6 and 5 bits like the buffer: (255, 128,
    // 0) becomes 0xFC00.
    uint8_t const r8 = static_cast<uint8_t>(rgb[3 * i]), g8 = static_cast<uint8_t>(rgb[3 * i + 1]),
                  b8 = static_cast<uint8_t>(rgb[3 * i + 2]);
    distintos += static_cast<uint16_t>(((r8 >> 3) << 11) | ((g8 >> 2) << 5) | (b8 >> 3)) != b[i];
  }
  EXPECT_EQ(distintos, 0);
  dc.Cerrar();
  plat::DestroySurfaceWindow(w);
}

}  // namespace
