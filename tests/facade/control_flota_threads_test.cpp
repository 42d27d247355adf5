/*
 * Runs one fleet of mobiles under two feeding threads while the main thread plays the UI: it
 * serves the calls posted to a window double, paints, picks, reads fields and empties the fleet. A
 * shared count of live readers ends this mixed phase, and a last round without emptying gives a
 * state that can be checked exactly. The settings are global, so the data folder is set before the
 * document exists and put back after it is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/conexion_gps.h"
#include "engine/graphics/rect_ig.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/support/datums_programa.h"
#include "tests/support/lienzo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// The offsets wrap at 90 and 70, so i = 95 gives kX0 + 5 and kY0 + 25 and the mobile stays near
// the plan's origin. Text_18 carries the name under which the last checks find the mobile.
TDatosGPSActual Fix(char const* nombre, int32_t i) {
  TDatosGPSActual f;
  f.Status = 1;
  f.Position_Valid = true;
  // The device's own time: a clock this far off would ask for the clock's setting.
  f.Time.Set_Ahora();
  f.Position = elements_test::Utm(elements_test::plano::kX0 + (i % 90), elements_test::plano::kY0 + (i % 70));
  f.Speed = 3.0f;
  f.Text_18 = nombre;
  return f;
}

// Two readers hand fixes in, one of the own receiver and one of fifty named vehicles, while the UI
// thread paints, picks, reads fields, lets go of a route and empties the fleet; nothing is lost or
// used after it is freed, and once the readers are done every vehicle has exactly one mobile.
TEST(ControlFlotaThreads, ReadersAndTheUiThreadShareTheMobiles) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const carpeta = quorv_test::NewTempSubdir("flota_hilos");
  TConfig::Global().Data = quorv_test::Nombre(carpeta).c_str();
  TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  {
    TDatos_QuorvGPS doc;
    quorv_test::EventoGPSDoble ventana;
    doc.flota.Set_Event_Target(&ventana);
    doc.flota.Vacia();
    constexpr int32_t kNombres = 50;
    constexpr int32_t kRondas = 12;
    std::vector<std::string> nombres;
    for (int32_t i = 0; i < kNombres; ++i) nombres.push_back(std::string("vehiculo ").append(std::to_string(i)));

    // Starts at the number of readers. Each takes one off as its last act, so zero means that no
    // further fix of this phase will come.
    std::atomic<int32_t> vivos{2};
    std::atomic<int32_t> tomados{0};
    std::thread propio([&] {
      for (int32_t i = 0; i < kRondas * kNombres; ++i) {
        if (doc.flota.New_Fix(0, Fix("", i))) tomados.fetch_add(1);
      }
      vivos.fetch_sub(1);
    });
    std::thread flota([&] {
      for (int32_t r = 0; r < kRondas; ++r) {
        // The index shifts by 7 a round: vehicle 3 reports from 3, then 10, then 17, so a mobile
        // moves between its fixes.
        for (int32_t i = 0; i < kNombres; ++i) doc.flota.New_Fix(1, Fix(nombres[static_cast<size_t>(i)].c_str(), r * 7 + i));
      }
      vivos.fetch_sub(1);
    });

    using namespace elements_test::plano;
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, 1.0f);
    dc.reduced_drawing = 1;
    TRuta ruta(nullptr);
    ruta.Add_Waypoint_At(elements_test::Utm(kX0, kY0), "A");
    ruta.Add_Waypoint_At(elements_test::Utm(kX0 + 500.0, kY0), "B");
    int32_t vueltas = 0;
    auto sirve = [&] {
      for (quorv_test::MensajeGPS const& m : ventana.Take_All()) {
        if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, true);
      }
    };
    while (vivos.load() > 0) {
      sirve();
      doc.flota.Paint_Mobiles(dc);
      TDatosMovilMovingMap* actual = doc.flota.Get_Current_Mobile();
      if (actual != nullptr) {
        TValCampo v;
        doc.flota.Retorna_Val_Campo_Global(602, v, true, true);
        doc.flota.Retorna_Val_Campo_Global(64, v, true, true);
      }
      doc.flota.Pick_Mobile_At(TPointIG(kLado / 2, kLado / 2), dc, 30);
      TValCampo estado;
      doc.flota.Retorna_Val_Campo_Global(330, estado, true, true);
      doc.flota.Follow_Route(&ruta, false);
      doc.flota.Forget_Element(&ruta);
      // Empties the fleet on turns 40, 80, 120 and so on, while fixes may be arriving.
      if (++vueltas % 40 == 0) doc.flota.Vacia();
      std::this_thread::yield();
    }
    // The joins come after the count reached zero, so no reader can still need this thread to
    // serve a call while it blocks here.
    propio.join();
    flota.join();
    EXPECT_GT(tomados.load(), 0);

    // One more round with the UI thread serving: every vehicle is there once, recording.
    std::atomic<bool> hecho{false};
    // One fix a name is enough, as the fleet is no longer emptied: mobiles left from the first
    // phase must be reused and absent ones created.
    std::thread ultima([&] {
      for (int32_t i = 0; i < kNombres; ++i) doc.flota.New_Fix(1, Fix(nombres[static_cast<size_t>(i)].c_str(), 1000 + i));
      hecho.store(true);
    });
    while (!hecho.load()) {
      sirve();
      std::this_thread::yield();
    }
    ultima.join();
    // Once more after the join, for calls posted between the last turn of the loop and the
    // thread's end.
    sirve();
    std::map<std::string, int32_t> veces;
    for (TMovilCompartido const& m : doc.flota.Mobiles()) ++veces[m->nombre.c_str()];
    // The last round sends no fix of the own receiver, so its mobile must be there already.
    EXPECT_EQ(veces[""], 1) << "the own receiver";
    for (std::string const& n : nombres) {
      EXPECT_EQ(veces[n], 1) << n;
    }
    EXPECT_EQ(doc.flota.Release_Retired(), 0);
    for (int32_t i = 0; i < doc.flota.Mobile_Count(); ++i) {
      TDatosMovilMovingMap* m = doc.flota.Mobile(i);
      if (!m->nombre.IsEmpty()) {
        EXPECT_NE(m->track, nullptr) << m->nombre.c_str();
      }
    }
  }
  TConfig::Global().Data = "";
  TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
}

}  // namespace
