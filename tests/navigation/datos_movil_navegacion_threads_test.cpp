// A reader thread runs fixes along a route through the moving object while the UI thread changes what
// it follows and reads its fields, and a detailing thread rewrites the followed route's legs, codes
// and cues under the route's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/tracks/ruta.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/navigation/ruta_recta.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

constexpr int kTramos = 6;
// Neighbouring legs share their end point, so six legs of five steps take 6 * 5 + 1 = 31 points.
constexpr int kPorTramo = 5;

using movil_prueba::Coord;

TPolilineaCoords* Tramo(std::vector<Lugar> const& l, int k) { return movil_prueba::Tramo(l, k, kPorTramo); }

std::unique_ptr<TRuta> Ruta(std::vector<Lugar> const& l) { return movil_prueba::Ruta_Recta(l, kTramos, kPorTramo); }

class NavegacionThreads : public movil_prueba::Entorno {};

TEST_F(NavegacionThreads, FixesFollowARouteWhileTheInterfaceAndTheDetailingChangeIt) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  // 20 m between points: 100 m legs.
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 20.0, kTramos * kPorTramo + 1);
  ASSERT_EQ(static_cast<int>(l.size()), kTramos * kPorTramo + 1);
  std::unique_ptr<TRuta> const a = Ruta(l);
  std::unique_ptr<TRuta> const b = Ruta(l);
  TBaliza suelta(nullptr);
  suelta.posicion = Coord(l.back());

  TDatosMovilMovingMap movil;
  // Following starts before any thread does, so the first fixes already have a route.
  movil.Set_Route(a.get(), 0);
  constexpr int kFixes = 400;
  std::atomic<bool> fin{false};
  // Counts finished fixes and ends the interface loop; fin ends the detailing thread, which has no
  // count of its own.
  std::atomic<int> hechos{0};

  std::thread lector([&] {
    for (int i = 0; i < kFixes; ++i) {
      double const t = Base() + 0.1 * i;
      movil_prueba::Ahora().store(t);
      // Back and forth along the route at 20 m/s.
      int const k = (i / 2) % (2 * static_cast<int>(l.size()) - 2);
      // With 31 points k runs from 0 to 59. Up to 30 it is the index itself; beyond that it folds
      // back, 31 giving 29 and 59 giving 1, so neither end is visited twice in a row.
      int const j = k < static_cast<int>(l.size()) ? k : 2 * static_cast<int>(l.size()) - 2 - k;
      movil.Anyade(false, Fix(l[j], t, 20.0f));
      hechos.store(i + 1);
    }
  });
  std::thread detalle([&] {
    int vuelta = 0;
    while (!fin.load()) {
      for (TRuta* r : {a.get(), b.get()}) {
        // The write lock lasts for one route's pass of the loop body and is released before the
        // next route, which leaves the other threads gaps to run in.
        TThreadBlockElem bloqueo(r, BlockElem_Escritura);
        int const k = vuelta % kTramos;
        r->Set_Segment(Tramo(l, k), k, false);
        TBaliza& w = r->Waypoint(k + 1);
        Set_Manoeuvre_Code(w, vuelta % 2 == 0 ? 201 : 302);
        // The container is made on the first visit only; later visits find it and just add another
        // proximity warning.
        if (w.contenedor == nullptr) {
          w.contenedor = new TContenedor(&w);
          w.contenedor->Add_File("TurnRight.wav", 3, nullptr);
        }
        TAvisoProximidad aviso;
        aviso.distancia = 80.0;
        aviso.tipo = 1;
        w.contenedor->avisos.Add(&aviso);
      }
      ++vuelta;
    }
  });

  int vueltas = 0;
  while (hechos.load() < kFixes) {
    switch (vueltas % 8) {
      case 0: movil.Set_Route(a.get(), 1); break;
      case 1: movil.Set_Target(&a->Waypoint(3)); break;
      case 2: movil.Skip_Waypoint(1); break;
      case 3: movil.Set_Route(b.get(), 0); break;
      case 4: movil.Repeat_Voice_Cue(0); break;
      // This target belongs to neither route, so the object also has to leave a route for a loose
      // waypoint.
      case 5: movil.Set_Target(&suelta); break;
      case 6: movil.Reset_Navigation(); break;
      default: movil.Set_Route(a.get(), 0); break;
    }
    // The answers are dropped because they depend on how the threads interleave; the calls are
    // here to read while the others write.
    movil.Can_Skip_Waypoint();
    movil.Can_Go_Back_Waypoint();
    movil.Navigation_Active();
    movil.Off_Route_Count();
    for (TEnumCampo c : {300, 301, 302, 303, 309, 310, 311, 313, 317}) {
      TValCampo valor;
      movil.Retorna_Val_Campo_Global(c, valor, false, false);
    }
    ++vueltas;
  }
  lector.join();
  // The reader ends by itself after its last fix, but the detailing thread loops until fin is set,
  // so joining it before this store would never return.
  fin.store(true);
  detalle.join();
  EXPECT_GT(vueltas, 0);
  // Either route may still be followed, depending on the step the loop stopped at. Once both are
  // forgotten the object must hold no route.
  movil.Forget_Route(a.get());
  movil.Forget_Route(b.get());
  EXPECT_EQ(movil.ruta, nullptr);
}

}  // namespace
