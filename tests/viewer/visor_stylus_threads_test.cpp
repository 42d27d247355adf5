// Route editing on the map while the route is followed: the UI thread drags the followed route's
// points one after the other through the stylus while a reader thread runs fixes along it through
// the moving object and a detailing thread rewrites its legs under the route's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/navigation/ruta_recta.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

constexpr int kTramos = 6;
constexpr int kPorTramo = 5;

using movil_prueba::Coord;

TPolilineaCoords* Tramo(std::vector<Lugar> const& l, int k) { return movil_prueba::Tramo(l, k, kPorTramo); }

// Every pixel hits the edited route's point the test names.
class VisorPrueba : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Pick_At_Point(TPointIG const&, int64_t& id, bool) override {
    id = punto;
    return ruta;
  }
  void Update_Checks() override {}
  TElementoGPS* ruta = nullptr;
  int64_t punto = 0;
};

class StylusEditThreads : public movil_prueba::Entorno {};

TEST_F(StylusEditThreads, FollowedRouteDraggedPointByPointWhileFollowedAndDetailed) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 20.0, kTramos * kPorTramo + 1);
  std::unique_ptr<TRuta> ruta = movil_prueba::Ruta_Recta(l, kTramos, kPorTramo);

  VisorPrueba visor;
  TDatos_QuorvGPS_Pocket documento(&visor.elemento);
  visor.Bind_Document(&documento);
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  visor.idc.SetProjection(utm);
  visor.idc.view_width = 200;
  visor.idc.view_height = 200;
  visor.idc.map_rect_set = true;
  visor.idc.map_rectangle = TRectIG{0, 0, 200, 200};
  visor.idc.CenterOn(Coord(l[kTramos * kPorTramo / 2]), 0.0f);
  visor.idc.UpdateMatrices();
  visor.ruta = ruta.get();
  documento.seleccionado = ruta.get();
  visor.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;

  TDatosMovilMovingMap movil;
  movil.Set_Route(ruta.get(), 0);
  constexpr int kFixes = 300;
  std::atomic<bool> fin{false};
  std::atomic<int> hechos{0};
  std::thread lector([&] {
    for (int i = 0; i < kFixes; ++i) {
      double const t = Base() + 0.1 * i;
      movil_prueba::Ahora().store(t);
      int const j = (i / 2) % static_cast<int>(l.size());
      movil.Anyade(false, Fix(l[j], t, 20.0f));
      hechos.store(i + 1);
    }
  });
  std::thread detalle([&] {
    int vuelta = 0;
    while (!fin.load()) {
      TThreadBlockElem bloqueo(ruta.get(), BlockElem_Escritura);
      int const k = vuelta % kTramos;
      ruta->Set_Segment(Tramo(l, k), k, false);
      ++vuelta;
    }
  });

  int arrastres = 0;
  while (hechos.load() < kFixes || arrastres < 20) {
    visor.punto = arrastres % (kTramos + 1);
    int const x = 60 + arrastres % 50;
    visor.MouseDown(x, 100, 1, 0.0);
    visor.MouseMove(x + 20, 90, 1, 5.0);
    visor.MouseUp(x + 20, 90, 1);
    ++arrastres;
  }
  lector.join();
  fin.store(true);
  detalle.join();
  EXPECT_EQ(visor.arrastrado, nullptr);
  EXPECT_EQ(ruta->Numero(), kTramos + 1);
  // The drags reached the route: its first point is no longer where it was.
  EXPECT_NE(ruta->Waypoint(0).posicion.lon, Coord(l[0]).lon);
  movil.Forget_Route(ruta.get());
  documento.seleccionado = nullptr;
}

}  // namespace
