// The moving object's fields that read the hardware library, the fix's sensors, the history and the
// route's look-ahead, and the parts of its painting beyond the icon: the turn circle, the 3D icon and
// the missing extra pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "engine/facade/hal_binding.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/graphics/recording_driver.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/support/lienzo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "platform/file_system.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

constexpr double kPi = 3.14159265358979323846;
constexpr double kKelvin = 273.15;

class PresentacionCampos : public movil_prueba::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    ajustes.AdjustClockWithGPS_p = false;
    Publica();
  }
  // An active object that moved east at 10 m/s for 11 s.
  void Mueve(TDatosMovilMovingMap& m, TDatosGPSActual const* ultimo = nullptr) {
    std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 12);
    ASSERT_EQ(l.size(), 12u);
    for (int i = 0; i < 11; ++i) m.Anyade(false, Fix(l[i], Base() + i, 10.0f, 100.0f + i));
    TDatosGPSActual f = ultimo != nullptr ? *ultimo : Fix(l[11], Base() + 11, 10.0f, 111.0f);
    f.Position = Fix(l[11], Base() + 11, 10.0f, 111.0f).Position;
    TTempsUTC t;
    t.Set_Unix_Seconds(Base() + 11);
    f.Time = t;
    m.Anyade(false, f);
  }
};

// Stand-ins of the hardware library's sensor entries.
int Presion(int* v) {
  *v = 101325;
  return 1;
}
int Interna(int* v) {
  *v = 48;
  return 1;
}
int Externa(int* v) {
  *v = -5;
  return 1;
}
int Bateria(int* v) {
  *v = 30;
  return 1;
}
int Brujula(int* v) {
  *v = 100;
  return 1;
}
int Nada(int*) { return 0; }

// Sets the sensor entries of the engine-wide table for the test and puts back what was there.
class Sensores {
 public:
  Sensores() {
    for (int e : kEntradas) guardadas_.push_back(QuorvHAL_Global().entries[e]);
  }
  ~Sensores() {
    for (size_t i = 0; i < guardadas_.size(); ++i) QuorvHAL_Global().entries[kEntradas[i]] = guardadas_[i];
  }
  void Pon(int (*f)(int*)) {
    for (int e : kEntradas) QuorvHAL_Global().entries[e] = reinterpret_cast<void*>(f);
  }
  void Reales() {
    QuorvHAL_Global().entries[kHAL_GetPressure] = reinterpret_cast<void*>(&Presion);
    QuorvHAL_Global().entries[kHAL_GetInternalTemperature] = reinterpret_cast<void*>(&Interna);
    QuorvHAL_Global().entries[kHAL_GetExternalTemperature] = reinterpret_cast<void*>(&Externa);
    QuorvHAL_Global().entries[kHAL_GetBatteryTemperature] = reinterpret_cast<void*>(&Bateria);
    QuorvHAL_Global().entries[kHAL_GetCompass] = reinterpret_cast<void*>(&Brujula);
  }

 private:
  static constexpr int kEntradas[] = {kHAL_GetPressure, kHAL_GetInternalTemperature, kHAL_GetExternalTemperature,
                                      kHAL_GetBatteryTemperature, kHAL_GetCompass};
  std::vector<void*> guardadas_;
};

// The hardware library's pressure, temperatures and compass: "--" without an entry or without a
// reading, kelvin from whole degrees, and the compass in degrees turned back by the screen rotation (4
// as 3) and only while the heading comes from the sensor.
TEST_F(PresentacionCampos, HardwareSensorFields) {
  Sensores sensores;
  TDatosMovilMovingMap m;
  TValCampo v;
  TConfig& c = TConfig::Global();
  for (int (*f)(int*) : {static_cast<int (*)(int*)>(nullptr), &Nada}) {
    sensores.Pon(f);
    for (TEnumCampo campo : {47, 74, 360, 361, 362}) {
      ASSERT_TRUE(m.Retorna_Val_Campo_Global(campo, v, false, false)) << campo;
      EXPECT_STREQ(v.texto.c_str(), "--") << campo;
    }
  }
  sensores.Reales();
  // Inactive: the early fields answer, the pressure needs an active object.
  EXPECT_FALSE(m.Retorna_Val_Campo_Global(93, v, false, false));
  struct Caso {
    TEnumCampo campo;
    double numero;
  } const temperaturas[] = {{74, -5 + kKelvin}, {360, 48 + kKelvin}, {361, -5 + kKelvin}, {362, 30 + kKelvin}};
  for (Caso const& t : temperaturas) {
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(t.campo, v, false, false)) << t.campo;
    EXPECT_NEAR(v.numero, t.numero, 1e-4) << t.campo;
  }
  struct Brujula {
    int modo_rumbo, rotacion;
    double grados;  // NAN: "--"
  } const brujulas[] = {{0, 0, 100.0}, {0, 1, 10.0}, {2, 4, 190.0}, {2, 3, 190.0}, {1, 0, NAN}};
  for (Brujula const& b : brujulas) {
    SCOPED_TRACE(b.rotacion);
    ajustes.ModeBearing = b.modo_rumbo;
    Publica();
    c.WindowsScreenRotation = b.rotacion;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(47, v, false, false));
    if (std::isnan(b.grados)) {
      EXPECT_STREQ(v.texto.c_str(), "--");
    } else {
      EXPECT_NEAR(v.numero, b.grados, 1e-4);
    }
  }
  // The text shows degrees, as the heading's does.
  ajustes.ModeBearing = 0;
  Publica();
  c.WindowsScreenRotation = 1;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(47, v, true, true));
  EXPECT_EQ(std::string(v.texto.c_str()).substr(0, 3), "010") << v.texto.c_str();
  c.WindowsScreenRotation = 0;
  Mueve(m);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(93, v, false, false));
  EXPECT_EQ(v.numero, 101325.0);
}

// What the fix carries: its sensors when present, the differential flag, the magnetic course, the
// sensor heading against the shown one, and the fixed texts.
TEST_F(PresentacionCampos, FixSensorFields) {
  TDatosMovilMovingMap m;
  TDatosGPSActual f;
  f.Position_Valid = true;
  f.Satellites = 8;
  f.Speed = 10.0f;
  f.Sentence = "$GPGGA";
  f.DGPS = true;
  f.Course_Magnetic = 1.5f;
  f.Water_Speed_Valid = true;
  f.Water_Speed = 2.5f;
  f.Temperature_Valid = true;
  f.Temperature = 290.0f;
  f.Baro_Altitude_Valid = true;
  f.Baro_Altitude = 812.0f;
  f.Depth_Valid = true;
  f.Depth = 12.5f;
  f.Heading_Valid = true;
  f.Heading = 2.0f;
  Mueve(m, &f);
  struct Caso {
    TEnumCampo campo;
    double numero;      // NAN: not checked
    char const* texto;  // null: not checked
  } const casos[] = {
      {89, 1.0, "YES"},  {334, 1.5 * 180.0 / kPi, nullptr},    {2601, 2.5, nullptr}, {2602, 290.0, nullptr},
      {2603, 812.0, nullptr}, {2604, NAN, "--"}, {2610, 12.5, nullptr}, {2611, NAN, "--"},
      {2609, 2.0 * 180.0 / kPi, nullptr}, {2605, 0.0, nullptr}, {2607, 3333.0, "_!!!!"}, {2608, 3333.0, "_!!!!"},
      {73, 12.0, nullptr},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.campo);
    TValCampo v;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(c.campo, v, false, false));
    if (!std::isnan(c.numero)) {
      EXPECT_NEAR(v.numero, c.numero, 1e-4);
    }
    if (c.texto != nullptr) {
      EXPECT_STREQ(v.texto.c_str(), c.texto);
    }
  }
  // The street's bearing draws the shown heading away from the sensor's.
  ajustes.OffRoadOnRoadMode = 1;
  ajustes.OnRoadMagnet_Bearing = 1;
  Publica();
  m.posicion_calle = m.Last_Fix_Point().posicion;
  m.rumbo_calle = 1.5f;
  TValCampo v;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(2605, v, false, false));
  EXPECT_NEAR(v.numero, 0.5 * 180.0 / kPi, 1e-3);
  m.ultimo_fix.DGPS = false;
  m.ultimo_fix.Course_Magnetic = -1.0f;
  m.ultimo_fix.Heading_Valid = false;
  for (auto const& [campo, texto] : std::vector<std::pair<TEnumCampo, char const*>>{
           {89, "NO"}, {334, "--"}, {2605, "--"}, {2609, "--"}}) {
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(campo, v, false, false)) << campo;
    EXPECT_STREQ(v.texto.c_str(), texto) << campo;
  }
}

// The history's values, the street's link number, the day vision in a tunnel and the position in
// the display datum.
TEST_F(PresentacionCampos, HistoryGeocodeAndDatumFields) {
  TDatosMovilMovingMap m;
  Mueve(m);
  TValCampo v;
  double esperado = 0.0;
  {
    TVolGPS& h = *m.historia;
    int32_t const n = h.puntos.Count() - 1;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(62, v, false, false));
    EXPECT_NEAR(v.numero, h.Vertical_Speed(n, 1), 1e-6);
    EXPECT_NEAR(v.numero, 1.0, 0.05);  // a metre of climb each second
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(61, v, false, false));
    EXPECT_NEAR(v.numero, h.Climb_Power(0, n), 1e-3);
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(59, v, false, false));
    esperado = h.Slope_At(n);
    EXPECT_NEAR(v.numero, esperado, 1e-6);
  }
  // Slow: no slope.
  m.velocidad = 1.0f;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(59, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  m.velocidad = 10.0f;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(218, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  m.geocode->id_enlace = 4711;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(218, v, false, false));
  EXPECT_EQ(v.numero, 4711.0);
  // Midday: day, and in a tunnel the night screen while the automatic night vision asks for it.
  TConfig& c = TConfig::Global();
  struct Vision {
    bool tunel;
    int automatica, esperado;
  } const visiones[] = {{false, 3, 1}, {true, 3, 3}, {true, 1, 1}};
  for (Vision const& x : visiones) {
    m.geocode->flags_geo[1] = x.tunel ? 1 : 0;
    c.Vision_Nocturna__Auto = x.automatica;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(348, v, false, false));
    EXPECT_EQ(static_cast<int>(v.numero), x.esperado) << x.tunel << x.automatica;
  }
  c.Vision_Nocturna__Auto = 3;
  m.geocode->flags_geo[1] = 0;
  // Longitude and latitude follow the display datum, as the position text does.
  TValCampo lon_wgs, lat_wgs, lon_ed50, lat_ed50;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(198, lon_wgs, false, false));
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(199, lat_wgs, false, false));
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  ASSERT_GT(ed50, 0);
  *Coord_Settings().datum_display = ed50;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(198, lon_ed50, false, false));
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(199, lat_ed50, false, false));
  *Coord_Settings().datum_display = 0;
  TPuntoGrados g(lon_wgs.numero, lat_wgs.numero, 0.0);
  DString error;
  ASSERT_TRUE(Transforma_Grados_Datum(g, -1, ed50, error)) << error.c_str();
  EXPECT_NEAR(lon_ed50.numero, g.lon, 1e-9);
  EXPECT_NEAR(lat_ed50.numero, g.lat, 1e-9);
  // Some tens of metres apart near Barcelona.
  EXPECT_GT(std::fabs(lon_ed50.numero - lon_wgs.numero) + std::fabs(lat_ed50.numero - lat_wgs.numero), 5e-4);
}

// The route's look-ahead: the distance from the object to each found item (the stored distance for
// 351 before the object is placed), only the kinds configured, the speed camera's limit, the
// waypoint two ahead, and the target's text on a route without road data.
TEST_F(PresentacionCampos, RouteLookAheadFields) {
  TDatosMovilMovingMap m;
  Mueve(m);
  TValCampo v;
  for (TEnumCampo campo : {351, 352, 367, 372}) {
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(campo, v, false, false)) << campo;
    EXPECT_STREQ(v.texto.c_str(), "--") << campo;
  }
  TRuta ruta(nullptr);
  for (int i = 0; i < 4; ++i) {
    auto* b = new TBaliza(&ruta);
    char texto[16];
    std::snprintf(texto, sizeof texto, "W%d", i);
    b->nom = texto;
    std::snprintf(texto, sizeof texto, "leg %d", i);
    b->descripcion = texto;
    ruta.Insert_Waypoint(b, -1, false);
  }
  m.ruta = &ruta;
  // A route without its look-ahead table.
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(351, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  TBaliza radar(nullptr);
  radar.pantalla = 5u << 24;  // 50 km/h
  TBaliza gasolinera(nullptr);
  TEntradaSiguiente* cache = ruta.Search_Cache(true);
  cache[0] = TEntradaSiguiente{&radar, 900.0f, 1, -1};
  cache[1] = TEntradaSiguiente{&gasolinera, 1500.0f, 1, -1};
  cache[2] = TEntradaSiguiente{nullptr, -1.0f, 2, -1};
  TConfig& c = TConfig::Global();
  static_cast<TstringConfig&>(c.DistToNext_Poi_Types) = "Fuel,Hotel";
  struct Caso {
    float distancia_ruta;
    TEnumCampo campo;
    double numero;  // NAN: "--"
  } const casos[] = {
      {-1.0f, 351, 900.0}, {-1.0f, 367, NAN}, {200.0f, 351, 700.0}, {200.0f, 367, 1300.0},
      {200.0f, 368, NAN},  {200.0f, 369, NAN}, {1000.0f, 351, 900.0}, {1000.0f, 367, 500.0},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(testing::Message() << k.campo << " at " << k.distancia_ruta);
    m.distancia_ruta = k.distancia_ruta;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(k.campo, v, false, false));
    if (std::isnan(k.numero)) {
      EXPECT_STREQ(v.texto.c_str(), "--");
    } else {
      EXPECT_NEAR(v.numero, k.numero, 1e-3);
    }
  }
  // Only the kinds configured are read.
  static_cast<TstringConfig&>(c.DistToNext_Poi_Types) = "";
  m.distancia_ruta = 200.0f;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(367, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(352, v, false, false));
  EXPECT_NEAR(v.numero, 50.0 / 3.6, 1e-4);
  radar.pantalla = 0x0F000000u | (2u << 28);  // the high bits are not the limit
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(352, v, false, false));
  EXPECT_NEAR(v.numero, 150.0 / 3.6, 1e-4);
  radar.pantalla = 0;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(352, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  // Two waypoints ahead of the leg from W0 is W2.
  m.posicion_ruta = 0.4f;
  TValCampo esperado;
  ruta.Waypoint(2).simbolo = "Flag, Red";
  ASSERT_TRUE(ruta.Waypoint(2).Retorna_Val_Campo_Global(314, esperado, false, false));
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(372, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), esperado.texto.c_str());
  EXPECT_EQ(v.icono, esperado.icono);
  m.posicion_ruta = 2.5f;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(372, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  // A hand-drawn route names the target in its description.
  m.objetivo = &ruta.Waypoint(1);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(318, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), ":W1:   leg 1");
  m.ruta = nullptr;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(318, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "leg 1");
  m.objetivo = nullptr;
}

// The turn circle of the plan view: through the object, its centre to the side it turns to, left
// out at 1000 pixels or more and below 1 m/s.
TEST_F(PresentacionCampos, TurnCircle) {
  using namespace elements_test::plano;
  TConfig& c = TConfig::Global();
  c.Color_Lineas_Aux_MovingMap = TColorIG(0, 255, 0);
  c.Usar_Linea_Proa2 = 0;
  c.Mostrar_Radio_Giro2 = 1;
  TPuntoGrados g;
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  struct Caso {
    float radio, velocidad, escala;
    bool dibujado;
  } const casos[] = {
      {40.0f, 5.0f, 1.0f, true},    // turning right while heading north: centre east
      {-40.0f, 5.0f, 1.0f, true},   // left: centre west
      {40.0f, 0.5f, 1.0f, false},   // too slow
      {1200.0f, 5.0f, 1.0f, false}, // 1200 px
      {999.0f, 5.0f, 0.05f, true},  // 50 px at this scale
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(testing::Message() << k.radio << " " << k.velocidad);
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, k.escala);
    dc.reduced_drawing = 1;
    lienzo.Fill(kBlanco);
    TDatosMovilMovingMap m;
    TDatosGPSActual f = Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f);
    ASSERT_TRUE(m.Anyade(false, f));
    m.flags |= TElementoGPS::kFlagVisible;
    m.rumbo_sensor = 0.0f;
    m.velocidad = k.velocidad;
    m.vario = k.radio;
    m.Pinta(dc, true, false);
    double sx = 0.0;
    int n = 0;
    for (int y = 0; y < kLado; ++y) {
      for (int x = 0; x < kLado; ++x) {
        if (lienzo.At(x, y) != kVerde) continue;
        sx += x - kLado / 2;
        ++n;
      }
    }
    if (!k.dibujado) {
      EXPECT_EQ(n, 0);
      continue;
    }
    double const r_px = std::fabs(k.radio) * k.escala;
    EXPECT_GT(n, 4.0 * r_px);
    // The circle's centroid is its centre, at the radius to the turning side.
    EXPECT_NEAR(sx / n, k.radio * k.escala, 1.5);
  }
  c.Mostrar_Radio_Giro2 = 0;
  c.Usar_Linea_Proa2 = 1;
  c.Color_Lineas_Aux_MovingMap = TColorIG(0);
}

// The plan view's other auxiliary lines, as a table: the heading line in metres, its parallels, the
// speed arrow above 2 m/s, the acceleration vectors above 0.2, the elastic line to the anchor; none of
// them in the 3D view; white in night vision. The object heads east; probes are pixels from it (the
// cross covers 25 of them around it).
TEST_F(PresentacionCampos, AuxiliaryLinesTable) {
  using namespace elements_test::plano;
  constexpr uint16_t kCian = 0x07FF;
  TConfig& c = TConfig::Global();
  int const linea = static_cast<int>(c.Usar_Linea_Proa2);
  int const paralelas = static_cast<int>(c.Usar_Paralelas_Proa2);
  int const fijo = static_cast<int>(c.Usar_Anillo_Fijo2);
  int const variable = static_cast<int>(c.Usar_Anillo_Variable2);
  float const radio_fijo = c.Radio_Anillo_Fijo2;
  int const pixeles = c.Pixels_Linea_Proa;
  int const nocturna = c.Vision_Nocturna;
  c.Color_Lineas_Aux_MovingMap = TColorIG(0, 255, 0);
  c.Usar_Anillo_Fijo2 = 0;
  c.Usar_Anillo_Variable2 = 0;
  TPuntoGrados g;
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  TPuntoCoord const oeste = elements_test::Utm(kX0 - 59.5, kY0 - 0.5);
  struct Sonda {
    int dx, dy;
    uint16_t color;
  };
  struct Caso {
    char const* nombre;
    int proa;  // Pixels_Linea_Proa; 0: no heading line
    bool paralelas, vectores, elastica, tres_d, nocturna;
    float escala, velocidad, longitudinal, lateral;
    std::vector<Sonda> sondas;
  };
  std::vector<Caso> const casos = {
      {"50 m of heading line at 2 px/m", -50, false, false, false, false, false, 2.0f, 0.0f, 0.0f, 0.0f,
       {{90, 0, kVerde}, {110, 0, kGris}}},
      {"90 px of heading line", 90, false, false, false, false, false, 2.0f, 0.0f, 0.0f, 0.0f,
       {{85, 0, kVerde}, {95, 0, kGris}}},
      {"parallels 15 m aside", 80, true, false, false, false, false, 1.0f, 0.0f, 0.0f, 0.0f,
       {{60, -15, kVerde}, {60, 15, kVerde}, {60, 0, kVerde}, {60, 8, kGris}}},
      {"speed arrow of 4 px per m/s", 0, false, true, false, false, false, 1.0f, 10.0f, 0.0f, 0.0f,
       {{35, 0, kCian}, {45, 0, kGris}}},
      {"no arrow at 1.5 m/s", 0, false, true, false, false, false, 1.0f, 1.5f, 0.0f, 0.0f, {{35, 0, kGris}}},
      {"accelerations of 50 px per m/s2", 0, false, true, false, false, false, 1.0f, 0.0f, 1.0f, 0.6f,
       {{45, 0, kRojo}, {55, 0, kGris}, {0, 28, kRojo}, {0, 35, kGris}}},
      {"accelerations within 0.2 are left out", 0, false, true, false, false, false, 1.0f, 0.0f, 0.1f, -0.15f,
       {{30, 0, kGris}, {0, -30, kGris}}},
      {"elastic line to the anchor", 0, false, false, true, false, false, 1.0f, 0.0f, 0.0f, 0.0f,
       {{-50, 0, kVerde}, {-65, 0, kGris}}},
      {"3D view: no auxiliary line", -50, true, true, true, true, false, 2.0f, 10.0f, 1.0f, 0.6f,
       {{90, 0, kGris}, {35, 0, kGris}, {-50, 0, kGris}}},
      {"night vision: white", 90, false, false, false, false, true, 2.0f, 0.0f, 0.0f, 0.0f, {{85, 0, kBlanco}}},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.nombre);
    c.Usar_Linea_Proa2 = k.proa != 0 ? 1 : 0;
    c.Pixels_Linea_Proa = k.proa;
    c.Usar_Paralelas_Proa2 = k.paralelas ? 1 : 0;
    c.Radio_Anillo_Fijo2 = 15.0f;
    c.Mostrar_Vectores_Vel_Accel = k.vectores;
    c.Elastic_Line = k.elastica;
    c.Vision_Nocturna = k.nocturna ? 1 : 0;
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    if (k.tres_d) {
      dc.Plano_3D(kX0, kY0, k.escala);
    } else {
      dc.Plano(kX0, kY0, k.escala);
    }
    dc.reduced_drawing = 1;
    lienzo.Fill(kGris);
    TDatosMovilMovingMap m;
    ASSERT_TRUE(m.Anyade(false, Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f)));
    m.flags |= TElementoGPS::kFlagVisible;
    m.rumbo_sensor = static_cast<float>(kPi / 2);
    m.velocidad = k.velocidad;
    m.aceleracion_longitudinal = k.longitudinal;
    m.aceleracion_lateral = k.lateral;
    m.ancla_elastica = oeste;
    m.Pinta(dc, true, false);
    TPointIG o;
    ASSERT_TRUE(dc.CoordToPixel(m.Last_Fix_Point().posicion, o));
    for (Sonda const& s : k.sondas) {
      int const x = o.x + s.dx, y = o.y + s.dy;
      if (s.color == kGris) {
        EXPECT_EQ(lienzo.At(x, y), kGris) << s.dx << "," << s.dy;
        continue;
      }
      // A line may land a pixel either way.
      int hallados = 0;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) hallados += lienzo.At(x + i, y + j) == s.color ? 1 : 0;
      }
      EXPECT_GT(hallados, 0) << s.dx << "," << s.dy;
    }
  }
  c.Usar_Linea_Proa2 = linea;
  c.Usar_Paralelas_Proa2 = paralelas;
  c.Usar_Anillo_Fijo2 = fijo;
  c.Usar_Anillo_Variable2 = variable;
  c.Radio_Anillo_Fijo2 = radio_fijo;
  c.Pixels_Linea_Proa = pixeles;
  c.Vision_Nocturna = nocturna;
  c.Mostrar_Vectores_Vel_Accel = false;
  c.Elastic_Line = false;
  c.Color_Lineas_Aux_MovingMap = TColorIG(0);
}

// The 3D icon in the 3D view: the model is read once and drawn in place of the plan icon; a model
// that does not read is logged once with its text and the plan icon is drawn.
TEST_F(PresentacionCampos, ThreeDimensionalIcon) {
  using namespace elements_test::plano;
  TConfig& c = TConfig::Global();
  std::string const modelo = carpeta_ + "/icon3d.3di";
  {
    std::ofstream f(modelo);
    f << "LINE=[0,0,0]:[1,1,1]\n";
  }
  TPuntoGrados g;
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  struct Caso {
    char const* fichero;
    bool modelo;
  } const casos[] = {{"icon3d.3di", true}, {"missing.3di", false}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.fichero);
    c.Nom_3DIcon_MovingMap = k.fichero;
    // The model is looked for in the data folder.
    std::string const en_datos = plat::SystemName(TDatosMovilMovingMap().Icon_3D_File().c_str());
    if (k.modelo) {
      quorv_test::RunCommand("cp '" + modelo + "' '" + en_datos + "'");
    } else {
      std::remove(en_datos.c_str());
    }
    std::vector<std::string> registro;
    elements_test::Mapa dc(kLado, kLado);
    dc.Plano_3D(kX0, kY0, 1.0f);
    dc.driver = new RecordingDriver(&registro);
    dc.opengl_active = true;
    dc.reduced_drawing = 1;
    TDatosMovilMovingMap m;
    ASSERT_TRUE(m.Anyade(false, Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f)));
    m.flags |= TElementoGPS::kFlagVisible;
    for (int vez = 0; vez < 2; ++vez) m.Pinta(dc, true, false);
    int modelos = 0;
    for (std::string const& l : registro) modelos += l == "PushMultMatrix" ? 1 : 0;
    EXPECT_EQ(modelos, k.modelo ? 2 : 0);
    EXPECT_EQ(m.icono_3d != nullptr, k.modelo);
    std::string const log = Log();
    size_t const primero = log.find("3D icon not loaded");
    EXPECT_EQ(primero != std::string::npos, !k.modelo);
    if (primero != std::string::npos) {
      EXPECT_EQ(log.find("3D icon not loaded", primero + 1), std::string::npos);
      EXPECT_NE(log.find("missing.3di"), std::string::npos);
    }
    if (!k.modelo) {
      // The plan icon instead: the cross's lines went to the driver.
      EXPECT_GT(registro.size(), 2u);
    }
    if (k.modelo) std::remove(en_datos.c_str());
  }
  c.Nom_3DIcon_MovingMap = "";
}

// The track the object records into is its active log, so its drawing keeps to the tail the settings
// ask (here the last five seconds), and it is an ordinary track again once the object lets it go.
TEST_F(PresentacionCampos, RecordingTrackDrawsItsTail) {
  using namespace elements_test::plano;
  TintConfig modo{1};
  TfloatConfig cola{7200.0f};
  TDifTempsConfig retardo{TDifTemps(0.0)};
  TfloatConfig espesor{2.0f};
  TboolConfig ignora{true};
  TAjustesPintaTrack a;
  a.modo_pintar_track_moving_map = &modo;
  a.tiempo_cola_track_movingmap = &cola;
  a.animacion_retardada = &retardo;
  a.espesor_m_track_movingmap = &espesor;
  a.ignore_error_points2 = &ignora;
  Bind_Track_Paint_Settings(&a);
  TVolGPS track(nullptr);
  track.flags |= TElementoGPS::kFlagVisible;
  track.ancho = 1;
  TDatosMovilMovingMap m;
  m.flags |= TElementoGPS::kFlagVisible;
  m.Activate(0, &track);
  EXPECT_TRUE(track.es_log_activo);
  Mueve(m);
  movil_prueba::Ahora().store(Base() + 11.0);
  ASSERT_GE(track.puntos.Count(), 10);
  TPuntoUTM centro;
  track.puntos[track.puntos.Count() / 2].posicion.Get_UTM(centro);
  auto pinta = [&](float segundos) {
    cola = segundos;
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(centro.x, centro.y, 1.0f);
    lienzo.Fill(kGris);
    TTrackPaintParams p;
    track.Paint(dc, p);
    return kLado * kLado - lienzo.Cuenta(kGris);
  };
  int const entero = pinta(7200.0f);
  int const cinco = pinta(5.0f);
  // 110 m at a pixel a metre, and the last 50 of them.
  EXPECT_NEAR(entero, 110, 12);
  EXPECT_NEAR(cinco, 50, 12);
  // A hidden object hides its log.
  m.flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_EQ(pinta(7200.0f), 0);
  m.Activate(0, nullptr);
  EXPECT_FALSE(track.es_log_activo);
  EXPECT_EQ(pinta(5.0f), entero);
  Bind_Track_Paint_Settings(nullptr);
}

// A stale icon's overlay missing from "symbols\internal" is logged once.
TEST_F(PresentacionCampos, MissingExtraPictureLoggedOnce) {
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/convert"));
  using namespace elements_test::plano;
  std::string const ruta = quorv_test::TempDir() + "/icono_extra.bmp";
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/convert -size 8x8 xc:red -fill white -draw 'point 7,7' 'BMP3:" + ruta +
                                   "'"),
            0);  // the bottom-right pixel is the symbol's transparent colour
  TPuntoGrados g;
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  TConfig::Global().Usar_Linea_Proa2 = 0;
  Lienzo lienzo(kLado, kLado);
  elements_test::Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(kX0, kY0, 1.0f);
  dc.reduced_drawing = 1;
  TDatosMovilMovingMap m;
  m.nombre = "Ana";
  m.fichero_icono = quorv_test::Nombre(ruta).c_str();
  ASSERT_TRUE(m.Anyade(false, Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f)));
  m.flags |= TElementoGPS::kFlagVisible;
  // Older than ten minutes: stale.
  movil_prueba::Ahora().store(Base() + 601.0);
  lienzo.Fill(kGris);
  for (int vez = 0; vez < 3; ++vez) m.Pinta(dc, true, false);
  std::string const log = Log();
  std::string const linea = "Pinta_BMP_Extra file not found: error.png";
  size_t const primero = log.find(linea);
  ASSERT_NE(primero, std::string::npos) << log;
  EXPECT_EQ(log.find(linea, primero + 1), std::string::npos);
  EXPECT_EQ(lienzo.Cuenta(kVerde), 0);
  EXPECT_GT(lienzo.Cuenta(kRojo), 50) << log;
  // With the picture (green, its corner the transparent colour; a BMP, which the cache then answers
  // for the PNG name) a stale icon gets it over its middle, and a fresh one does not. The cache keeps
  // it for the rest of the run.
  std::string const internas = quorv_test::TempDir() + "/symbols/internal";
  ASSERT_EQ(quorv_test::RunCommand("mkdir -p '" + internas + "' && /usr/bin/convert -size 5x5 xc:lime -fill white "
                                   "-draw 'point 4,4' 'BMP3:" + internas + "/error.bmp'"),
            0);
  ASSERT_NE(TCacheBMP::Global().Load_DIB_File(quorv_test::Nombre(internas + "/error.bmp"), false), nullptr);
  TCacheBMP::Global().Olvida_Indice();
  lienzo.Fill(kGris);
  m.Pinta(dc, true, false);
  EXPECT_GE(lienzo.Cuenta(kVerde), 16);
  EXPECT_LE(lienzo.Cuenta(kVerde), 25);
  EXPECT_EQ(lienzo.At(kLado / 2, kLado / 2), kVerde);
  movil_prueba::Ahora().store(Base() + 599.0);
  lienzo.Fill(kGris);
  m.Pinta(dc, true, false);
  EXPECT_EQ(lienzo.Cuenta(kVerde), 0);
  EXPECT_GT(lienzo.Cuenta(kRojo), 50);
  TConfig::Global().Usar_Linea_Proa2 = 1;
}

}  // namespace
