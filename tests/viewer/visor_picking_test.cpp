// Picking on the device viewer: tracks by their drawn points and joined segments, the exclusion
// flag, implausible ground, and a recording thread appending points meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/elements/thread_block_elem.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/geo/vista_plano.h"

namespace {

// A viewer whose ground under every pixel is one plausible coordinate (or none).
class VisorPick : public TVisor_QuorvGPSPocket {
 public:
  bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) override {
    if (!suelo) return false;
    if (proyectado) return idc.PixelToCoord(pixel, posicion);
    if (fijo.Rellenado()) {
      posicion = fijo;
    } else {
      posicion.Set_Position_Float(1.5f, 42.5f);
    }
    return true;
  }
  bool suelo = true;
  // The ground answered for every pixel when set.
  TPuntoCoord fijo;
  // The ground through the view's projection instead of one fixed coordinate.
  bool proyectado = false;
};

class VisorPicking : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<VisorPick>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
    visor_->idc.view_width = 100;
    visor_->idc.view_height = 100;
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  // A visible track whose points were drawn at the pixels (the first point starts a segment).
  TVolGPS* Track(std::vector<std::pair<int, int>> const& pixeles) {
    auto* track = new TVolGPS(&documento_->tracks);
    EXPECT_TRUE(documento_->Add_Element(track));
    track->flags |= TElementoGPS::kFlagVisible;
    for (auto const& [x, y] : pixeles) {
      TPuntVol& p = track->puntos.New_Item();
      p.posicion.Set_Position_Float(1.5f, 42.5f);
      p.pantalla_x = x;
      p.pantalla_y = y;
    }
    return track;
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorPick> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
};

TEST_F(VisorPicking, TracksArePickedByTheirDrawnPointsAndJoinedSegments) {
  VisorPick& v = *visor_;
  // Points at (20, 50) and (60, 50); a third never drawn.
  TVolGPS* track = Track({{20, 50}, {60, 50}, {TPuntVol::kSinPantalla, 0}});
  track->puntos[2].pantalla_x = TPuntVol::kSinPantalla;
  struct Caso {
    TPointIG punto;
    bool excluir;
    bool suelo;
    bool uniendo;
    TElementoGPS* esperado;
    int64_t id;
  };
  Caso const casos[] = {
      {TPointIG(25, 54), false, true, true, track, 0},     // 9 px from the first point
      {TPointIG(65, 55), false, true, true, nullptr, 7},   // 10 px: too far
      {TPointIG(40, 53), false, true, true, track, 1},     // 20 px from both points, 3 px from the segment
      {TPointIG(40, 53), false, true, false, nullptr, 7},  // the same segment not joined
      {TPointIG(25, 54), true, true, true, nullptr, 7},    // exclusion: only maps and reliefs
      {TPointIG(25, 54), false, false, true, nullptr, 7},  // no ground under the point
  };
  for (Caso const& k : casos) {
    v.suelo = k.suelo;
    uint8_t& f = track->puntos[1].flags;
    f = k.uniendo ? static_cast<uint8_t>(f | TPuntVol::kUnido) : static_cast<uint8_t>(f & ~TPuntVol::kUnido);
    int64_t id = 7;
    EXPECT_EQ(v.Pick_At_Point(k.punto, id, k.excluir), k.esperado) << k.punto.x << "," << k.punto.y;
    EXPECT_EQ(id, k.id) << k.punto.x << "," << k.punto.y;
    EXPECT_GE(v.duracion_pick, 0.0);
  }

  // A track of 10000 points is not searched for segments: its points alone count.
  v.suelo = true;
  TVolGPS* largo = Track({{200, 200}, {260, 200}});
  for (int i = 2; i < TVisor_QuorvGPSPocket::kMaxPuntosSegmentos - 1; ++i) {
    TPuntVol& p = largo->puntos.New_Item();
    p.pantalla_x = 500;
    p.pantalla_y = 500;
  }
  track->flags &= ~TElementoGPS::kFlagVisible;
  int64_t id = 7;
  EXPECT_EQ(v.Pick_At_Point(TPointIG(230, 203), id, false), largo);
  EXPECT_EQ(id, 1);
  TPuntVol& ultimo = largo->puntos.New_Item();
  ultimo.pantalla_x = 500;
  ultimo.pantalla_y = 500;
  id = 7;
  EXPECT_EQ(v.Pick_At_Point(TPointIG(230, 203), id, false), nullptr);
  EXPECT_EQ(id, 7);

  // The common viewer picks nothing and forgets the focused point.
  v.indice_punto_seleccionado = 4;
  EXPECT_EQ(v.TVisor_QuorvGPS_Comun::Pick_At_Point(TPointIG(25, 54), id, false), nullptr);
  EXPECT_EQ(v.indice_punto_seleccionado, -1);
}

TEST_F(VisorPicking, WaypointsWinOverTracksAndAnEditedRoutesPointsComeFirst) {
  VisorPick& v = *visor_;
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  v.idc.SetProjection(utm);
  v.idc.CenterOn(geo_test::PuntoUTM(400000.0, 4700000.0), 0.5f);
  v.idc.UpdateView();
  v.proyectado = true;
  TPointIG centro;
  ASSERT_TRUE(v.idc.CoordToPixel(geo_test::PuntoUTM(400000.0, 4700000.0), centro));
  TVolGPS* track = Track({{centro.x, centro.y}});
  int64_t id = 7;
  EXPECT_EQ(v.Pick_At_Point(centro, id, false), track);
  EXPECT_EQ(id, 0);

  auto* fichero = new TBalizas(&documento_->balizas);
  ASSERT_TRUE(documento_->Add_Element(fichero));
  fichero->flags |= TElementoGPS::kFlagVisible;
  TBaliza* baliza = fichero->New_Waypoint();
  baliza->posicion = geo_test::PuntoUTM(400000.0, 4700000.0);
  EXPECT_EQ(v.Pick_At_Point(centro, id, false), baliza);

  // A route whose first leg runs under the point, its waypoints 20 px away on either side.
  auto* ruta = new TRuta(&documento_->rutas);
  ASSERT_TRUE(documento_->Add_Element(ruta));
  ruta->flags |= TElementoGPS::kFlagVisible;
  ruta->New_Waypoint()->posicion = geo_test::PuntoUTM(399960.0, 4700000.0);
  ruta->New_Waypoint()->posicion = geo_test::PuntoUTM(400040.0, 4700000.0);
  struct Caso {
    int32_t estado;
    TElementoGPS* esperado;
  };
  for (Caso const& k : {Caso{0, baliza}, Caso{13, ruta}, Caso{23, ruta}}) {
    v.estado = k.estado;
    v.seleccionado = track;
    id = 5;
    EXPECT_EQ(v.Pick_At_Point(centro, id, false), k.esperado) << k.estado;
    if (k.esperado != ruta) continue;
    // The leg's id, and the focus forgotten as the point index changed.
    EXPECT_EQ(id, -1) << k.estado;
    EXPECT_EQ(v.seleccionado, nullptr) << k.estado;
  }
  v.estado = 0;
}

TEST_F(VisorPicking, InTheThreeDimensionalViewTheProjectedGroundPointIsTheReference) {
  VisorPick& v = *visor_;
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  v.idc.SetProjection(utm);
  v.idc.mode = 2;
  // Drawn somewhere on screen; its projected position is what counts here.
  TVolGPS* track = Track({{5, 5}});
  track->puntos[0].proyectado_x = 400000.0f;
  track->puntos[0].proyectado_y = 4700000.0f;
  struct Caso {
    double dx, dy;
    bool acierto;
  };
  for (Caso const& k : {Caso{5.0, 4.0, true}, Caso{6.0, 5.0, false}}) {
    v.fijo = geo_test::PuntoUTM(400000.0 + k.dx, 4700000.0 + k.dy);
    int64_t id = 7;
    EXPECT_EQ(v.Pick_At_Point(TPointIG(90, 90), id, false) == track, k.acierto) << k.dx << "," << k.dy;
  }
  v.idc.mode = 0;
}

TEST_F(VisorPicking, CatalogueFramesArePickedWithinFourPixelsOfASideOrACorner) {
  VisorPick& v = *visor_;
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  v.idc.SetProjection(utm);
  v.idc.CenterOn(geo_test::PuntoUTM(400000.0, 4700000.0), 0.5f);
  v.idc.UpdateView();
  v.proyectado = true;
  TConfig::Global().Pintar_RecuadrosMapas = true;
  // A frame of 120 m around the centre: 60 pixels at two metres a pixel.
  std::string const dir = quorv_test::NewTempSubdir("marcos_pick");
  std::string const ruta = dir + "/marco.map";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, mapa_test::Ozi_Utm("x.bmp", 30, 30, 399940.0, 4700060.0, 4.0)));
  auto* marco = new TChartIndex(documento_->indice);
  DString error;
  ASSERT_TRUE(marco->Read_Ozi_Map(TStringNomFitx(quorv_test::Nombre(ruta).c_str()), error)) << error.c_str();
  documento_->indice->Maps.Insert(marco);
  // The frame's corners where the view puts them; the grid north of the zone is not quite the
  // view's up, so the sides lean a little and the distances to them fall between whole pixels.
  TPointIG esquina;
  ASSERT_TRUE(v.idc.CoordToPixel(geo_test::PuntoUTM(399940.0, 4700060.0), esquina));
  TPointIG abajo;
  ASSERT_TRUE(v.idc.CoordToPixel(geo_test::PuntoUTM(399940.0, 4699940.0), abajo));
  ASSERT_GT(abajo.y - esquina.y, 40);
  auto al_lado = [&](int x, int y) {
    double const ax = abajo.x - esquina.x;
    double const ay = abajo.y - esquina.y;
    return std::fabs(ax * (y - esquina.y) - ay * (x - esquina.x)) / std::hypot(ax, ay);
  };
  // A touched pixel left of the left side at a distance in the range (its corners are farther).
  auto busca = [&](double desde, double hasta, TPointIG& p) {
    for (int y = esquina.y; y <= abajo.y; ++y) {
      for (int x = esquina.x - 8; x < esquina.x; ++x) {
        double const d = al_lado(x, y);
        if (d >= desde && d < hasta) {
          p = TPointIG(x, y);
          return true;
        }
      }
    }
    return false;
  };
  TPointIG cerca;
  TPointIG justo;
  ASSERT_TRUE(busca(3.85, 3.95, cerca));
  ASSERT_TRUE(busca(4.0, 4.05, justo));
  struct Caso {
    char const* que;
    TPointIG punto;
    bool acierto;
  };
  // A corner counts one pixel more than its L1 distance.
  Caso const casos[] = {
      {"3.9 px from the left side", cerca, true},
      {"4.0 px from the left side", justo, false},
      {"L1 2 from the corner: 3.0", TPointIG(esquina.x - 1, esquina.y - 1), true},
      {"L1 3 from the corner: 4.0", TPointIG(esquina.x - 2, esquina.y - 1), false},
  };
  for (Caso const& k : casos) {
    int64_t id = 7;
    TElementoGPS* e = v.Pick_At_Point(k.punto, id, false);
    EXPECT_EQ(e, k.acierto ? static_cast<TElementoGPS*>(marco) : nullptr) << k.que;
  }
  int const medio = (esquina.y + abajo.y) / 2;
  // The exclusion flag leaves frames out.
  int64_t id = 7;
  EXPECT_EQ(v.Pick_At_Point(TPointIG(esquina.x - 1, medio), id, true), nullptr);
  // Without the frames shown none is picked.
  TConfig::Global().Pintar_RecuadrosMapas = false;
  EXPECT_EQ(v.Pick_At_Point(TPointIG(esquina.x - 1, medio), id, false), nullptr);
}

class ViewerPickThreads : public VisorPicking {};

TEST_F(ViewerPickThreads, PickingReadsATrackThatIsBeingRecorded) {
  VisorPick& v = *visor_;
  TVolGPS* track = Track({{20, 50}});
  std::atomic<bool> fin{false};
  std::thread grabador([&] {
    for (int i = 0; i < 2000 && !fin.load(); ++i) {
      TThreadBlockElem bloqueo(track, BlockElem_Escritura);
      TPuntVol& p = track->puntos.New_Item();
      p.pantalla_x = 90;
      p.pantalla_y = 90;
    }
  });
  int aciertos = 0;
  for (int i = 0; i < 200; ++i) {
    int64_t id = -1;
    aciertos += v.Pick_At_Point(TPointIG(21, 50), id, false) == track && id == 0;
  }
  fin.store(true);
  grabador.join();
  EXPECT_EQ(aciertos, 200);
}

}  // namespace
