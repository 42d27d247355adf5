/*
 * Drives a moving-map object with made-up GPS fixes and checks what it keeps: history points,
 * speed, heading, turn values, stored position, clock checks, sounds and live-tracking records.
 * Fixes are built from a place, a time counted from Base() and an optional speed and altitude,
 * then handed to Anyade, directly or through the fleet. The clock, the tick and the settings come
 * from the shared fixture, so a test sets and publishes its settings before feeding fixes and puts
 * a moved clock back where later steps depend on it. Some state belongs to the program and not to
 * one object, and table tests that depend on it reset it for each case.
 */
#include "engine/navigation/datos_movil_moving_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/gl3d/vector2d.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/geo/peer.h"
#include "tests/navigation/movil_prueba.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Linea;
using movil_prueba::Lugar;

constexpr double kLat = 41.5;
constexpr double kLon = 2.0;
// Radians in one degree: multiply degrees by it to get radians, divide radians by it to get
// degrees. A turn of 0.1 radians is 0.1 / kGrado, about 5.73 degrees.
constexpr double kGrado = 3.14159265358979323846 / 180.0;

class Movil : public movil_prueba::Entorno {
 protected:
  // Each call gives an object with no fixes behind it. The type is set before the first fix
  // because it changes how fixes are judged: the cases below use 0 for the own receiver and 3 for
  // a simulation.
  std::unique_ptr<TDatosMovilMovingMap> Nuevo(int32_t tipo = 0) {
    auto m = std::make_unique<TDatosMovilMovingMap>();
    m->tipo_fuente = tipo;
    return m;
  }
  // Feeds n fixes one second apart along the east, `paso` metres apart, with the fix speed given;
  // the last result.
  bool Recorre(TDatosMovilMovingMap& m, int n, double paso, float velocidad, double t0 = 0.0,
               std::function<void(TDatosGPSActual&, int)> cambia = nullptr) {
    // The positions start at the same place on every call, since t0 moves only the times. A second
    // call on the same object therefore takes it back to the start of the line.
    std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, paso, n);
    EXPECT_EQ(static_cast<int>(l.size()), n);
    bool r = false;
    // The second bound keeps the loop inside the list when it came back short; the EXPECT above
    // reports that but does not stop the test.
    for (int i = 0; i < n && i < static_cast<int>(l.size()); ++i) {
      TDatosGPSActual f = Fix(l[i], Base() + t0 + i, velocidad);
      // The caller may alter each fix before it is fed, for instance to add a course or a sensor
      // heading.
      if (cambia) cambia(f, i);
      r = m.Anyade(false, f);
    }
    return r;
  }
  // Counts the history slots in use. The history has a fixed number of slots, so Count() says
  // nothing about the fixes taken; a slot counts as used once its time is above 1.0.
  static int Llenos(TDatosMovilMovingMap& m) {
    int n = 0;
    for (int i = 0; i < m.historia->puntos.Count(); ++i) {
      if (m.historia->puntos[i].tiempo > 1.0) ++n;
    }
    return n;
  }
};

// ---- Taking fixes ----

struct CasoFix {
  char const* nombre;
  // Feeds the fixes and checks the result of Anyade on the way; comprueba then looks at the state
  // they leave.
  std::function<void(Movil&, TDatosMovilMovingMap&, TAjustesMovil&)> prepara;
  std::function<void(TDatosMovilMovingMap&)> comprueba;
};

TEST_F(Movil, TakingFixes) {
  Lugar const a{kLat, kLon};
  // Three places 150 km apart going north, so the third is far from the first and also from the
  // second.
  std::vector<Lugar> const lejos = Linea(kLat, kLon, 0.0, 150000.0, 3);
  std::vector<Lugar> const cerca = Linea(lejos[1].lat, lejos[1].lon, 45.0, 10.0, 2);
  std::vector<Lugar> const rapido = Linea(kLat, kLon, 90.0, 600.0, 2);
  std::vector<Lugar> const junto = Linea(kLat, kLon, 90.0, 1.0, 2);
  double const t = Base();
  std::vector<CasoFix> const casos = {
      {"two sentences of one fix make one point",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         TDatosGPSActual f = Fix(a, t, -1.0f, 0.5f);
         f.Satellites = -1;
         EXPECT_TRUE(m.Anyade(false, f));
         // Same time as the sentence before, now with altitude, course and satellites. Anyade
         // returns false because no point is added, yet the values must reach the point already
         // there.
         TDatosGPSActual g = Fix(a, t, -1.0f, 120.0f);
         g.Course = 11.0f * static_cast<float>(kGrado);
         g.Satellites = 7;
         EXPECT_FALSE(m.Anyade(false, g));
       },
       [&](TDatosMovilMovingMap& m) {
         EXPECT_EQ(Llenos(m), 1);
         TPuntVol const p = m.Last_Fix_Point();
         // The course is kept in steps of 2 degrees with the fraction dropped: 11 degrees is 5.5
         // steps and is stored as 5.
         EXPECT_EQ(p.rumbo, 5);
         EXPECT_EQ(p.satelites, 7);
         EXPECT_FLOAT_EQ(p.posicion.altitud, 120.0f);
       }},
      {"a jump of 150 km waits for a second fix near it",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         EXPECT_TRUE(m.Anyade(false, Fix(a, t)));
         // 150 km in 10 s is 15000 m/s. The fix is not thrown away but held as the pending
         // outlier, outside the history.
         EXPECT_FALSE(m.Anyade(false, Fix(lejos[1], t + 10)));
         EXPECT_TRUE(m.hay_punto_dudoso);
         EXPECT_EQ(Llenos(m), 1);
         EXPECT_TRUE(m.Anyade(false, Fix(cerca[1], t + 11)));
       },
       [&](TDatosMovilMovingMap& m) {
         EXPECT_FALSE(m.hay_punto_dudoso);
         // Two points and not three: the second far fix confirms the jump and enters, while the
         // pending one that it confirms is not inserted.
         EXPECT_EQ(Llenos(m), 2);
         EXPECT_NEAR(m.Last_Fix_Point().tiempo, t + 11, 1e-3);
       }},
      {"a fix far from the pending outlier replaces it",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         m.Anyade(false, Fix(a, t));
         EXPECT_FALSE(m.Anyade(false, Fix(lejos[1], t + 10)));
         // Also 150 km from the pending fix, so it confirms nothing and becomes the pending one
         // itself. The history still holds only the first point.
         EXPECT_FALSE(m.Anyade(false, Fix(lejos[2], t + 20)));
       },
       [&](TDatosMovilMovingMap& m) {
         EXPECT_TRUE(m.hay_punto_dudoso);
         EXPECT_NEAR(m.punto_dudoso.tiempo, t + 20, 1e-3);
         EXPECT_EQ(Llenos(m), 1);
       }},
      {"above 500 m/s is a jump for the own receiver",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         m.Anyade(false, Fix(rapido[0], t));
         // 600 m in one second is 600 m/s, above the limit of 500 although the distance itself is
         // small.
         EXPECT_FALSE(m.Anyade(false, Fix(rapido[1], t + 1)));
       },
       [&](TDatosMovilMovingMap& m) { EXPECT_TRUE(m.hay_punto_dudoso); }},
      {"above 500 m/s is taken from a simulation",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         m.tipo_fuente = 3;
         m.Anyade(false, Fix(rapido[0], t));
         EXPECT_TRUE(m.Anyade(false, Fix(rapido[1], t + 1)));
       },
       [&](TDatosMovilMovingMap& m) {
         EXPECT_FALSE(m.hay_punto_dudoso);
         EXPECT_EQ(Llenos(m), 2);
       }},
      {"a fix 0.04 s later is not inserted",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         m.Anyade(false, Fix(a, t));
         // One metre in 0.04 s is 25 m/s, well under the jump limit, so what keeps this fix out is
         // the short time since the last one.
         EXPECT_FALSE(m.Anyade(false, Fix(junto[1], t + 0.04)));
       },
       [&](TDatosMovilMovingMap& m) { EXPECT_EQ(Llenos(m), 1); }},
      {"a forced fix 0.04 s later is inserted",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         m.Anyade(false, Fix(a, t));
         // The first argument forces the insertion; place and time are the same as in the case
         // before.
         EXPECT_TRUE(m.Anyade(true, Fix(junto[1], t + 0.04)));
       },
       [&](TDatosMovilMovingMap& m) { EXPECT_EQ(Llenos(m), 2); }},
      {"the first ten fixes read 0, then the fix speed, then the last good one after a jump",
       [&](Movil& prueba, TDatosMovilMovingMap& m, TAjustesMovil&) {
         std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, 11);
         for (int i = 0; i < 10; ++i) {
           m.Anyade(false, Fix(l[i], t + i, 10.0f));
           // The fixes carry 10 m/s from the start, but the speed stays at 0 until the filter has
           // seen ten of them.
           EXPECT_EQ(m.velocidad, 0.0f) << i;
         }
         m.Anyade(false, Fix(l[10], t + 10, 10.0f));
         EXPECT_FLOAT_EQ(m.velocidad, 10.0f);
         std::vector<Lugar> const s = Linea(l[10].lat, l[10].lon, 90.0, 60.0, 2);
         // 60 m in one second is no position jump, so this tests the speed filter alone: going
         // from 10 to 60 m/s within a second is not believed, and 10 stays.
         m.Anyade(false, Fix(s[1], t + 11, 60.0f));
         (void)prueba;
       },
       [&](TDatosMovilMovingMap& m) { EXPECT_FLOAT_EQ(m.velocidad, 10.0f); }},
      {"no altitude after an RMC keeps the one before",
       [&](Movil&, TDatosMovilMovingMap& m, TAjustesMovil&) {
         m.Anyade(false, Fix(a, t, -1.0f, 250.0f));
         // An altitude of -1001 stands for none. The new point takes the 250 m of the point before
         // it instead of storing that value.
         TDatosGPSActual f = Fix(junto[1], t + 1, -1.0f, -1001.0f);
         f.Sentence = "$GPRMC,100001.00,A";
         m.Anyade(false, f);
       },
       [&](TDatosMovilMovingMap& m) {
         EXPECT_EQ(Llenos(m), 2);
         EXPECT_FLOAT_EQ(m.Last_Fix_Point().posicion.altitud, 250.0f);
       }},
  };
  for (CasoFix const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Program-wide state outlives the object, so without this reset one case could change the
    // result of the next.
    TDatosMovilMovingMap::Reset_Program_State_For_Tests();
    // Starting from default settings also loses the data folder, which is why it is set again
    // before the settings are published.
    ajustes = TAjustesMovil();
    ajustes.Data_Folder = plat_nombre(carpeta_).c_str();
    ajustes.AdjustClockWithGPS_p = false;
    Publica();
    auto m = Nuevo();
    c.prepara(*this, *m, ajustes);
    c.comprueba(*m);
    // The number of slots must be the same after any case, whether the fixes were added, merged or
    // refused.
    EXPECT_EQ(m->historia->puntos.Count(), TDatosMovilMovingMap::kPuntosHistoria);
  }
}

// Heading sources and the stop state, after the speed filter has learnt (eleven fixes).
TEST_F(Movil, HeadingAndStopState) {
  // One radian is about 57.3 degrees, far from both the 90 degrees of the drive and the 81 of the
  // course, so the resulting heading shows which source was used.
  float const sensor = 1.0f;
  struct Caso {
    char const* nombre;
    int32_t modo;
    float velocidad;
    bool curso;
    bool gps_bearing;
    float min_speed;
    float rumbo;  // radians; -1 not checked
    bool parado;
  };
  float const este = static_cast<float>(90.0 * kGrado);
  // 81 degrees is stored as 40 steps of 2 degrees.
  float const curso = static_cast<float>(81.0 * kGrado);
  std::vector<Caso> const casos = {
      {"mode 2 always the sensor", 2, 10.0f, true, true, 0.2f, sensor, false},
      {"mode 0 the sensor while slow", 0, 0.8f, true, true, 0.2f, sensor, false},
      {"mode 0 the track once fast", 0, 10.0f, true, true, 0.2f, curso, false},
      {"mode 1 the track", 1, 0.8f, true, true, 0.2f, curso, false},
      {"without the GPS course setting, the bearing of the two newest", 1, 10.0f, true, false, 0.2f, este, false},
      {"a missing course falls back to the bearing", 1, 10.0f, false, true, 0.2f, este, false},
      {"1 m/s moves off road", 1, 1.0f, true, true, 0.2f, curso, false},
      {"1 m/s stops in slot 6", 1, 1.0f, true, true, 1.4f, -1.0f, true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ajustes.ModeBearing = c.modo;
    ajustes.Use_GPS_bearing = c.gps_bearing;
    // 1 m/s lies between the two values in the table: above 0.2 the object is moving, below 1.4 it
    // is parked.
    ajustes.MinSpeed_Moving = c.min_speed;
    ajustes.AdjustClockWithGPS_p = false;
    Publica();
    auto m = Nuevo();
    // Step and speed are the same number because the fixes are one second apart, so positions and
    // reported speed agree. Ten fixes would not do, as the speed would still read 0.
    Recorre(*m, 11, c.velocidad, c.velocidad, 0.0, [&](TDatosGPSActual& f, int) {
      f.Heading = sensor;
      f.Heading_Valid = true;
      if (c.curso) f.Course = curso;
    });
    EXPECT_EQ(m->parado, c.parado);
    if (c.rumbo >= 0.0f) {
      // Where the heading comes from the course, 80 degrees is expected and not 81, because of the
      // 2-degree steps. Comparing the floats exactly works here since the table holds a copy of
      // curso.
      EXPECT_NEAR(m->rumbo, c.rumbo == curso ? static_cast<float>(80.0 * kGrado) : c.rumbo, 0.01 * kGrado);
    }
    if (c.parado) {
      // Remembers when the stop began. Another slow fix, with the clock 100 s further on, must
      // leave the object parked and must not renew that time.
      TTempsUTC const desde = m->tiempo_movimiento;
      movil_prueba::Ahora().store(Base() + 100);
      std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 1.0, 13);
      m->Anyade(false, Fix(l[12], Base() + 12, 1.0f));
      EXPECT_TRUE(m->parado);
      EXPECT_TRUE(m->tiempo_movimiento == desde);
      movil_prueba::Ahora().store(Base());
    }
  }
}

// Each fix here has one defect: position 0,0, an invalid position, an invalid time, or a latitude
// of 95. f is built anew each time, so a refusal can come only from that one defect.
TEST_F(Movil, RefusedFixesChangeNothing) {
  auto m = Nuevo();
  Lugar const a{kLat, kLon};
  EXPECT_FALSE(m->Anyade(false, Fix(Lugar{0.0, 0.0}, Base())));
  TDatosGPSActual f = Fix(a, Base());
  f.Position_Valid = false;
  EXPECT_FALSE(m->Anyade(false, f));
  f = Fix(a, Base());
  f.Time_Valid = false;
  EXPECT_FALSE(m->Anyade(false, f));
  f = Fix(Lugar{95.0, 10.0}, Base());
  EXPECT_FALSE(m->Anyade(false, f));
  EXPECT_EQ(Llenos(*m), 0);
  EXPECT_FALSE(m->Has_Data());
  // A refused fix must not show up as the latest fix either, not only stay out of the history.
  EXPECT_FALSE(m->ultimo_fix.Position_Valid);
  float v = 0.0f;
  bool atras = false;
  // Counter numbers outside the range, on either side, are refused with false. The segment
  // deletion below also fails, on an object that was given no track.
  EXPECT_FALSE(m->Get_Trip_Counter(8, v, atras));
  EXPECT_FALSE(m->Set_Trip_Counter(-1, 5.0f, false));
  EXPECT_FALSE(m->Delete_Track_Segment(0));
}

// Three fixes turning one way give one trend, the other way the other, straight driving none.
TEST_F(Movil, VerticalRateTrend) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  for (int sentido : {1, -1, 0}) {
    SCOPED_TRACE(sentido);
    auto m = Nuevo();
    std::vector<std::pair<double, double>> pasos;
    for (int i = 0; i < 10; ++i) {
      // A turn of 100 m radius: positions on the circle around the start point.
      double const az = sentido == 0 ? 90.0 : 180.0 + sentido * i * 0.1 / kGrado;
      // On the circle 0.1 radians at 100 m is an arc of 10 m, the same step as on the straight
      // line, so all three drives match the 10 m/s in the fixes.
      pasos.emplace_back(az, sentido == 0 ? 10.0 * i : 100.0);
    }
    std::vector<Lugar> const l = movil_prueba::Directo(kLat, kLon, pasos);
    for (int i = 0; i < 10; ++i) m->Anyade(false, Fix(l[i], Base() + i, 10.0f));
    if (sentido == 0) {
      EXPECT_EQ(m->tendencia, 0);
    } else {
      // Clockwise gives -1 and anticlockwise 1, the opposite sign to sentido.
      EXPECT_EQ(m->tendencia, sentido > 0 ? -1 : 1);
    }
  }
}

// Python's reference: the last three points in a local plane (the WGS 84 radii of curvature at the
// first), the circle through them and the chord speed give v^2 / R.
constexpr char kCirculo[] = R"PY(
import sys, math
pts = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
a, f = 6378137.0, 1 / 298.257223563
e2 = f * (2 - f)
lat0 = math.radians(pts[0][0])
w = math.sqrt(1 - e2 * math.sin(lat0) ** 2)
rn, rm = a / w, a * (1 - e2) / w ** 3
xy = [(math.radians(lo - pts[0][1]) * rn * math.cos(lat0), math.radians(la - pts[0][0]) * rm) for la, lo in pts]
(x1, y1), (x2, y2), (x3, y3) = xy[-3:]
d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2))
ux = ((x1**2 + y1**2) * (y2 - y3) + (x2**2 + y2**2) * (y3 - y1) + (x3**2 + y3**2) * (y1 - y2)) / d
uy = ((x1**2 + y1**2) * (x3 - x2) + (x2**2 + y2**2) * (x1 - x3) + (x3**2 + y3**2) * (x2 - x1)) / d
r = math.hypot(x1 - ux, y1 - uy)
v = (math.hypot(x2 - x1, y2 - y1) + math.hypot(x3 - x2, y3 - y2)) / 2.0
print("%.9f" % (v * v / r))
)PY";

TEST_F(Movil, KinematicsOnACircleAgainstPython) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  auto m = Nuevo();
  // A circle of 100 m radius at 10 m/s: a tenth of a radian a second.
  std::vector<std::pair<double, double>> pasos;
  for (int i = 0; i < 20; ++i) pasos.emplace_back(i * 0.1 / kGrado, 100.0);
  std::vector<Lugar> const l = movil_prueba::Directo(kLat, kLon, pasos);
  ASSERT_EQ(l.size(), 20u);
  std::ostringstream entrada;
  // The default of six significant digits would round the latitude to 0.0001 degrees, about 11 m,
  // which is more than the 10 m between two points, and the script would fit a meaningless circle.
  entrada.precision(15);
  for (int i = 0; i < 20; ++i) {
    m->Anyade(false, Fix(l[i], Base() + i, 10.0f));
    entrada << l[i].lat << ' ' << l[i].lon << '\n';
  }
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPython(kCirculo, entrada.str(), salida, "python3"));
  double const referencia = std::atof(salida.c_str());
  // Checks the reference before it is used: v * v / R is 10 * 10 / 100 = 1. The script measures
  // speed along chords, slightly shorter than the arc, hence the tolerance.
  EXPECT_NEAR(referencia, 1.0, 0.01);
  // The history's window at its newest point averages three velocity changes, the last of them from
  // a one-sided velocity half a step behind: the turn it sees is five sixths of the circle's, within
  // 2 %, and the speed change it reads stays under 0.15 m/s^2.
  double const ventana = referencia * 5.0 / 6.0;
  // The sign depends on the direction of the turn, which this test leaves aside, so only the size
  // is compared: about 0.833 m/s^2.
  EXPECT_NEAR(std::fabs(m->aceleracion_lateral), ventana, 0.02 * ventana);
  EXPECT_NEAR(m->aceleracion_longitudinal, 0.0, 0.15);
  // vario is checked as a turn radius in metres. Seeing five sixths of the turn makes the circle
  // look wider: 100 / (5 / 6) = 120 m.
  EXPECT_NEAR(std::fabs(m->vario), 100.0 / (ventana / referencia), 3.0);
}

TEST_F(Movil, LastPositionIsStoredOnceAMinuteAndReadBack) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  TConfig& c = TConfig::Global();
  // Clears the stored text first, so that whatever is found later was written by this test.
  c.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, 3);
  {
    // Neither a named vehicle nor a simulation may write the stored position; it belongs to the
    // unnamed object of the own receiver.
    auto nombrado = Nuevo();
    nombrado->nombre = "truck";
    nombrado->Anyade(false, Fix(l[0], Base()));
    auto simulado = Nuevo(3);
    simulado->Anyade(false, Fix(l[0], Base()));
    DString t;
    c.GetPrivateProfileString2(t, "TiempoReal", "LastGPSPosition");
    EXPECT_TRUE(t.IsEmpty());
  }
  auto m = Nuevo();
  m->Anyade(false, Fix(l[0], Base()));
  DString primero;
  c.GetPrivateProfileString2(primero, "TiempoReal", "LastGPSPosition");
  EXPECT_FALSE(primero.IsEmpty());
  // Within the same minute the stored text stays.
  m->Anyade(false, Fix(l[1], Base() + 30));
  DString segundo;
  c.GetPrivateProfileString2(segundo, "TiempoReal", "LastGPSPosition");
  EXPECT_STREQ(segundo.c_str(), primero.c_str());
  // 61 s after the fix that was stored, so the minute is over. The place is 20 m further on, so a
  // new text has to differ from the first.
  m->Anyade(false, Fix(l[2], Base() + 61));
  DString tercero;
  c.GetPrivateProfileString2(tercero, "TiempoReal", "LastGPSPosition");
  EXPECT_STRNE(tercero.c_str(), primero.c_str());

  // A new document reads the stored text back and gives its own mobile a last point from it.
  TDatos_QuorvGPS doc;
  TDatosMovilMovingMap* propio = doc.flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  TPuntVol const p = propio->Last_Fix_Point();
  TPuntoCoord esperado;
  esperado.Set_Grados(TPuntoGrados(l[2].lon, l[2].lat));
  // One centimetre is about 0.0000001 degrees of latitude, so the text needs some seven decimals
  // to pass.
  EXPECT_LT(p.posicion.Distance(esperado, 3), 0.01);
  // The restored point carries the time of the clock, which stands at Base(), and not that of the
  // fix at Base() + 61.
  EXPECT_NEAR(p.tiempo, Base(), 1e-3);
  EXPECT_EQ(doc.flota.Get_Current_Mobile(), propio);
  c.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
}

class DocumentoConSuelo : public TDatos_QuorvGPS {
 public:
  // Puts the ground at 300 m everywhere, above the 100 m of the fix used below, so that the ground
  // clamp has a visible effect.
  float Get_Altitude(TPuntoCoord const&, float) override { return 300.0f; }
};

TEST_F(Movil, PositionsShownAndDerived) {
  ajustes.AdjustClockWithGPS_p = false;
  ajustes.Mark_Home_WPT = true;
  Publica();
  DocumentoConSuelo doc;
  // The document is declared before the object that points to it, so it is destroyed after it.
  TDatosMovilMovingMap m(nullptr, &doc);
  TPuntoCoord p;
  // Without a fix the point stays unfilled and the age below is 0, so a caller has to test
  // Rellenado() before using the position.
  m.Current_Position(p, 3, true, false);
  EXPECT_FALSE(p.Rellenado());
  EXPECT_EQ(m.Fix_Age(), 0.0);
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, 2);
  m.Anyade(false, Fix(l[0], Base(), -1.0f, 100.0f));
  movil_prueba::Ahora().store(Base() + 4.5);
  EXPECT_NEAR(m.Fix_Age(), 4.5, 1e-6);
  // The ground clamp lifts a point below the terrain.
  m.Current_Position(p, 3, false, true);
  EXPECT_FLOAT_EQ(p.altitud, 300.0f);
  m.Current_Position(p, 3, false, false);
  EXPECT_FLOAT_EQ(p.altitud, 100.0f);
  // The viewer's shown position stands for 900 ms of the view tick.
  TPuntoCoord visto;
  visto.Set_Grados(TPuntoGrados(l[1].lon, l[1].lat, 5.0f));
  m.Set_Viewed_Position(visto);
  movil_prueba::Tick().store(1000 + 899);
  // The third argument lets the viewer's position stand in for the fix. It still does at 899 ms
  // and no longer at 900; with false the fix is returned even while the viewer's position is
  // fresh.
  m.Current_Position(p, 3, true, false);
  EXPECT_TRUE(p.Same_Position(visto));
  m.Current_Position(p, 3, false, false);
  EXPECT_FALSE(p.Same_Position(visto));
  movil_prueba::Tick().store(1000 + 900);
  m.Current_Position(p, 3, true, false);
  EXPECT_FALSE(p.Same_Position(visto));
  // The home waypoint was marked at the first fix and is the target.
  ASSERT_NE(m.casa, nullptr);
  EXPECT_STREQ(m.casa->nom.c_str(), "Home");
  EXPECT_EQ(m.objetivo, m.casa);
  m.Destination_Position(p);
  EXPECT_TRUE(p.Same_Position(m.casa->posicion));
  // p still holds the home position from the call before, so without a target Destination_Position
  // has to empty it and not just leave it alone.
  m.objetivo = nullptr;
  m.Destination_Position(p);
  EXPECT_FALSE(p.Rellenado());
  // Fewer than 10 samples: the average is the current position.
  m.Average_Position(p);
  TPuntoCoord actual;
  m.Current_Position(actual, 3, true, false);
  EXPECT_TRUE(p.Same_Position(actual));
  EXPECT_FALSE(m.Has_Fleet());
}

TEST_F(Movil, LastPositionTexts) {
  struct Caso {
    char const* texto;
    bool lee;
    double lon;
    double lat;
  };
  // The text is longitude first, then latitude, with an optional third number. A lone number, an
  // empty text, nan, a latitude of 95 and the pair 0,0 are all refused.
  std::vector<Caso> const casos = {
      {"2.0,41.5", true, 2.0, 41.5},
      {"-70.25,-33.5,12", true, -70.25, -33.5},
      {"0,0", false, 0, 0},
      {"2.0", false, 0, 0},
      {"", false, 0, 0},
      {"nan,41", false, 0, 0},
      {"2.0,95.0", false, 0, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    TPuntoCoord p;
    EXPECT_EQ(TControlFlota::Parse_Last_Position(c.texto, p), c.lee);
    if (c.lee) {
      double lon = 0.0;
      double lat = 0.0;
      p.Get_Position(lon, lat);
      EXPECT_NEAR(lon, c.lon, 1e-6);
      EXPECT_NEAR(lat, c.lat, 1e-6);
    } else {
      // A refused text must leave the point unfilled, so half-read coordinates cannot pass for a
      // position.
      EXPECT_FALSE(p.Rellenado());
    }
  }
}

TEST_F(Movil, TheFleetHandsTheOwnReceiversFixesToItsMobile) {
  // The stored last position lies ahead of the fixes' time: the first fix still enters.
  TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "2.0,41.5");
  // The restored point gets the time of the clock, an hour after the fixes. If it counted as a
  // real fix, the ones fed below would look older than it.
  movil_prueba::Ahora().store(Base() + 3600.0);
  TDatos_QuorvGPS doc;
  TDatosMovilMovingMap* propio = doc.flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, 2);
  TDatosGPSActual f = Fix(l[0], Base());
  // Another source's fix goes to a mobile of that source.
  EXPECT_TRUE(doc.flota.New_Fix(1, f));
  // The restored position does not count as data; only a fix of its own does.
  EXPECT_FALSE(propio->Has_Data());
  EXPECT_EQ(doc.flota.Mobile_Count(), 2);
  movil_prueba::Ahora().store(Base());
  doc.flota.New_Fix(0, f);
  EXPECT_TRUE(propio->Has_Data());
  TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
  TDatosGPSActual g = Fix(l[1], Base() + 1);
  g.Text_18 = "van";
  // A named vehicle's fix goes to the vehicle's mobile.
  EXPECT_TRUE(doc.flota.New_Fix(0, g));
  // The own mobile still ends at Base(), so the fix one second later went to the named vehicle
  // alone.
  EXPECT_NEAR(propio->Last_Fix_Point().tiempo, Base(), 1e-3);
  ASSERT_EQ(doc.flota.Mobile_Count(), 3);
  EXPECT_STREQ(doc.flota.Mobile(2)->nombre.c_str(), "van");
  // Each accepted fix of a new time writes one daily-log record: one in each mobile.
  EXPECT_EQ(movil_prueba::Posiciones().load(), 3);
}

// ---- Clock ----

TEST_F(Movil, ClockCheck) {
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 1.0, 70);
  struct Caso {
    char const* nombre;
    double diferencia;
    int year;
    int32_t tipo;
    bool segundo;
    bool registra;
  };
  std::vector<Caso> const casos = {
      {"21 s asks for the clock", 21.0, 2026, 0, false, true},
      {"19 s is close enough", 19.0, 2026, 0, false, false},
      {"a fix of 2007", 21.0, 2007, 0, false, false},
      {"a simulation", 21.0, 2026, 3, false, false},
      {"the second time flag", 21.0, 2026, 0, true, false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The count of checked fixes is program-wide, so each case has to start it again to be sure
    // its single fix is checked.
    TDatosMovilMovingMap::Reset_Program_State_For_Tests();
    std::string const antes = Log();
    auto m = Nuevo(c.tipo);
    TTempsUTC fecha(c.year, 5, 1, 10, 0, 0);
    // Puts the clock ahead of the fix by the tested difference; 21 s must be logged and 19 s must
    // not.
    movil_prueba::Ahora().store(fecha.Unix_Seconds() + c.diferencia);
    TDatosGPSActual f = Fix(l[0], fecha.Unix_Seconds());
    f.No_Clock_Adjustment = c.segundo;
    m->Anyade(false, f);
    // Only the text added by this fix is searched, since the log keeps the lines of earlier cases.
    std::string const nuevo = Log().substr(antes.size());
    EXPECT_EQ(nuevo.find("Adjusting PC Time to GPS time dif=21s") != std::string::npos, c.registra) << nuevo;
    EXPECT_EQ(nuevo.find("dif=19") == std::string::npos, true);
    EXPECT_EQ(nuevo.find("DONE"), std::string::npos);
  }
  // The first 31 qualifying fixes are checked, then every 32nd.
  TDatosMovilMovingMap::Reset_Program_State_For_Tests();
  auto m = Nuevo();
  std::vector<int> comprobados;
  for (int i = 0; i < 70; ++i) {
    std::string const antes = Log();
    // The clock moves along with the fixes, so the difference is 21 s at every one, and a missing
    // log line can only mean that the fix was not checked.
    movil_prueba::Ahora().store(Base() + i + 21.0);
    m->Anyade(false, Fix(l[i], Base() + i));
    if (Log().size() > antes.size() && Log().find("dif=21s", antes.size()) != std::string::npos) {
      comprobados.push_back(i + 1);
    }
  }
  std::vector<int> esperados;
  for (int n = 1; n <= 31; ++n) esperados.push_back(n);
  esperados.push_back(32);
  // 32 and 64 are the multiples of 32 within 70 fixes; the next, 96, lies beyond the drive.
  esperados.push_back(64);
  EXPECT_EQ(comprobados, esperados);
  movil_prueba::Ahora().store(Base());
}

// ---- Speed warnings ----

TEST_F(Movil, SpeedWarnings) {
  ajustes.AdjustClockWithGPS_p = false;
  ajustes.SpeedAlertType = 3;
  ajustes.UserMaxSpeed = 30.0f;  // 8.33 m/s
  Publica();
  auto m = Nuevo();
  // The speed reads 0 for ten fixes, so only the last two are above the limit of 8.33 m/s. Both
  // are, yet one sound is expected.
  Recorre(*m, 12, 10.0, 10.0f);
  ASSERT_FLOAT_EQ(m->velocidad, 10.0f);
  VectorP<TWavConTipo> cola(0, 4, true);
  TThreadPitidos::Global().Copy_Queue(cola);
  ASSERT_EQ(cola.Count(), 1);
  EXPECT_NE(std::string(cola[0].File.c_str()).find("splimit.wav"), std::string::npos);
  EXPECT_EQ(cola[0].Kind, kWavAlarma);
  TThreadPitidos::Global().Clear_Queue();
  // Within 30 000 ms of the tick nothing more, even over the street's limit.
  m->geocode->velocidad_limite = 5.0;
  movil_prueba::Tick().store(1000 + 29000);
  Recorre(*m, 3, 10.0, 10.0f, 20.0);
  EXPECT_EQ(Sonidos(), 0);
  movil_prueba::Tick().store(1000 + 31000);
  Recorre(*m, 2, 10.0, 10.0f, 30.0);
  EXPECT_EQ(Sonidos(), 1);
  TThreadPitidos::Global().Clear_Queue();
  // Other alert types never play it.
  ajustes.SpeedAlertType = 2;
  Publica();
  // 100 s on the tick puts the pause well behind, so the silence that follows is due to the alert
  // type alone.
  movil_prueba::Tick().store(1000 + 100000);
  Recorre(*m, 2, 10.0, 10.0f, 40.0);
  EXPECT_EQ(Sonidos(), 0);
}

// ---- Catch-all ----

class DocumentoQueFalla : public TDatos_QuorvGPS {
 public:
  // Throws an int, which no handler for std::exception can catch, so only a catch (...) stops it.
  bool Coords_a_Geocode(TPuntoCoord const&, float, TGeoCode&, float) override { throw 7; }
};

TEST_F(Movil, AnExceptionIsLoggedWithItsStepAndBeeps) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  DocumentoQueFalla doc;
  TDatosMovilMovingMap m(nullptr, &doc);
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, 2);
  EXPECT_FALSE(m.Anyade(false, Fix(l[0], Base())));
  // The number at the end is the step Anyade had reached when the exception came, so renumbering
  // its steps changes this text.
  EXPECT_NE(Log().find("catch(...) => TDatosMovilMovingMap::Anyade => 17"), std::string::npos);
  EXPECT_EQ(movil_prueba::Beeps().load(), 1);
  int32_t w = 0;
  int32_t r = 0;
  // Reads the object's write and read lock counts. Both must be back at 0, as a lock left behind
  // by the exception would block the next user of the object.
  TThreadBlockElem::Cuentas(m, w, r);
  EXPECT_EQ(w + r, 0);
}

// ---- Live tracking ----

class EmisorDoble : public TThreadEnvioPuntosQTP {
 public:
  void Envia(void const* records, int32_t n) override {
    auto const* b = static_cast<uint8_t const*>(records);
    // Copies the bytes, so the records can be examined after the call without relying on the
    // sender's buffer.
    registros.assign(b, b + static_cast<size_t>(n) * kTamRegistro);
    cuenta = n;
    ++envios;
  }
  // Takes the sending interval out of the test: every fix that qualifies is sent at once.
  bool Is_Time_To_Send() override { return true; }
  std::vector<uint8_t> registros;
  int32_t cuenta = 0;
  int envios = 0;
};

// Reads four bytes with the lowest first: 1, 2, 0, 0 gives 1 + 2 * 256 = 513. The cast on the top
// byte keeps the shift out of the sign bit of int.
uint32_t U32(uint8_t const* r) { return r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24); }

TEST_F(Movil, LiveTrackingRecords) {
  ajustes.AdjustClockWithGPS_p = false;
  ajustes.GPRS_Sending_PointsPerPacket = 4;
  Publica();
  auto* doble = new EmisorDoble();
  TThreadEnvioPuntosQTP::Set_Instance(doble);
  TConfig::Global().GPRS_Sending_Enabled.store(true);
  TVolGPS track;
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, 11);
  for (int i = 0; i < 10; ++i) {
    TPuntVol p;
    TDatosGPSActual::Fill_Track_Point(Fix(l[i], Base() + i, -1.0f, 100.4f + i), p);
    track.Add_Copy(p, -1, false);
  }
  auto m = Nuevo();
  m->track = &track;
  TDatosGPSActual actual = Fix(l[10], Base() + 10, -1.0f, -20.6f);
  m->Anyade(false, actual);
  ASSERT_EQ(doble->envios, 1);
  ASSERT_EQ(doble->cuenta, 5);
  // Four points per packet, taken from the ten in the track, fit a step of 10 / 4 = 2, which gives
  // 0, 2, 4 and 6. The fix just received follows as the fifth record, at second 10.
  int const indices[5] = {0, 2, 4, 6, 10};
  for (int k = 0; k < 5; ++k) {
    uint8_t const* r = doble->registros.data() + k * TThreadEnvioPuntosQTP::kTamRegistro;
    double const t = Base() + indices[k];
    EXPECT_EQ(U32(r + 4), static_cast<uint32_t>(t - 946684800.0)) << k;
    TPuntoCoord c;
    c.Set_Grados(TPuntoGrados(l[indices[k]].lon, l[indices[k]].lat));
    double lo = 0.0;
    double la = 0.0;
    // The expected degrees go through TPuntoCoord as well, so both sides carry the same rounding
    // before they become whole units.
    c.Get_Position(lo, la);
    EXPECT_EQ(static_cast<int32_t>(U32(r + 8)), TThreadEnvioPuntosQTP::Degrees_To_E5(lo)) << k;
    EXPECT_EQ(static_cast<int32_t>(U32(r + 12)), TThreadEnvioPuntosQTP::Degrees_To_E5(la)) << k;
    int16_t const h = static_cast<int16_t>(r[16] | (r[17] << 8));
    // Altitudes are rounded to the nearest metre and keep their sign: -20.6 becomes -21, where
    // cutting the fraction would give -20, and 106.4 becomes 106.
    EXPECT_EQ(h, k == 4 ? -21 : static_cast<int>(std::lround(100.4 + indices[k])));
  }
  // The seconds since 2000 as date reads them.
  uint8_t const* r0 = doble->registros.data();
  std::string const salida = quorv_test::TempDir() + "/date_out.txt";
  // Asks the system's date command, so the offset between the two time counts is checked by
  // something other than the constant used above.
  ASSERT_EQ(quorv_test::RunCommand("date -u -d @" + std::to_string(U32(r0 + 4) + 946684800u) +
                                   " +%Y-%m-%dT%H:%M:%S > " + salida),
            0);
  EXPECT_EQ(quorv_test::ReadFileBytes(salida), "2026-05-01T10:00:00\n");

  // Nothing for a named object, another source, without a track, or after a failure.
  doble->envios = 0;
  for (int caso = 0; caso < 4; ++caso) {
    auto o = Nuevo();
    o->track = caso == 2 ? nullptr : &track;
    if (caso == 0) o->nombre = "van";
    if (caso == 1) o->id_fuente = 2;
    // The failure comes last because all four cases share one sender; any earlier and it could be
    // the reason for the silence of the others.
    if (caso == 3) doble->Fail("test");
    o->Anyade(false, actual);
  }
  EXPECT_EQ(doble->envios, 0);
  TConfig::Global().GPRS_Sending_Enabled.store(false);
  TThreadEnvioPuntosQTP::Delete_Instance();
  EXPECT_EQ(TThreadEnvioPuntosQTP::Instance(), nullptr);
}

}  // namespace
