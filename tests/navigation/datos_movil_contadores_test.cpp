// Trip counters of the moving object, checked against sums of GeographicLib's inverse distances.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/peer.h"
#include "tests/navigation/movil_prueba.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

// Python sums sqrt(d^2 + dz^2) of GeodSolve -i distances over the steps from index `desde` on,
// leaving out steps longer than 10 000 m; the input is "lat lon alt" per line.
constexpr char kSuma[] = R"PY(
import subprocess, sys, math
desde = int(sys.argv[1]) if len(sys.argv) > 1 else 0
pts = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
if len(pts) < 2:
    print(0.0); sys.exit(0)
entrada = "".join("%.12f %.12f %.12f %.12f\n" % (a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:]))
out = subprocess.run(["GeodSolve", "-i", "-p", "9"], input=entrada, capture_output=True, text=True, check=True).stdout.split("\n")
total = 0.0
for k, linea in enumerate(out[:len(pts) - 1]):
    d = float(linea.split()[2])
    if k < desde or d > 10000.0:
        continue
    dz = pts[k + 1][2] - pts[k][2]
    total += math.sqrt(d * d + dz * dz)
print("%.6f" % total)
)PY";

double Suma_Python(std::vector<Lugar> const& l, std::vector<float> const& alt, int desde) {
  std::ostringstream entrada;
  entrada.precision(15);
  for (size_t i = 0; i < l.size(); ++i) entrada << l[i].lat << ' ' << l[i].lon << ' ' << alt[i] << '\n';
  std::string programa = kSuma;
  // The first step counted comes as an argument through the script's text.
  programa.insert(0, "import sys\nsys.argv = ['s', '" + std::to_string(desde) + "']\n");
  std::string salida;
  EXPECT_TRUE(quorv_test::RunPython(programa, entrada.str(), salida, "geographiclib-tools"));
  return std::atof(salida.c_str());
}

class Contadores : public movil_prueba::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    ajustes.AdjustClockWithGPS_p = false;
    ajustes.GravarTrack_MovingMap = false;
    Publica();
  }
};

// Fixes feed the counters once the speed filter has learnt: the step into a fix counts by the speed
// of the fix before it, so the first counted step is the one into the twelfth fix.
TEST_F(Contadores, DistanceCountersAgainstGeodesics) {
  struct Caso {
    char const* nombre;
    double paso;
    double segundos;
    float velocidad;
    float subida;
    int n;
  };
  std::vector<Caso> const casos = {
      {"level road", 12.5, 1.0, 12.5f, 0.0f, 20},
      {"climbing 3D", 10.0, 1.0, 10.0f, 2.0f, 20},
      {"a slow walk counts nothing", 0.3, 1.0, 0.3f, 0.0f, 20},
      {"steps above 10 km count nothing", 10500.0, 30.0, 350.0f, 0.0f, 14},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TTripCounter::Forget_Journey_Reset_For_Tests();
    auto m = std::make_unique<TDatosMovilMovingMap>();
    for (int k : {0, 1, 2}) m->contadores[k].valor = m->contadores[k].ultimo_guardado = 0.0f;
    std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 60.0, c.paso, c.n);
    std::vector<float> alt;
    for (int i = 0; i < c.n; ++i) {
      alt.push_back(100.0f + c.subida * i);
      m->Anyade(false, Fix(l[i], Base() + c.segundos * i, c.velocidad, alt.back()));
    }
    double const esperado = c.velocidad >= 0.5f ? Suma_Python(l, alt, 10) : 0.0;
    for (int k : {0, 1, 2}) {
      float v = 0.0f;
      bool atras = false;
      ASSERT_TRUE(m->Get_Trip_Counter(k, v, atras));
      EXPECT_NEAR(v, esperado, 1e-3 * std::max(1.0, esperado) + 0.01) << k;
    }
    // The history's cumulative distance grows by every step, counted or not.
    EXPECT_NEAR(m->historia->puntos[7].distancia - m->historia->puntos[6].distancia, c.paso, std::max(0.01 * c.paso, 0.05));
  }
}

TEST_F(Contadores, AscentAndDescentPassTheThreshold) {
  struct Caso {
    char const* nombre;
    std::vector<float> subidas;
    float ascenso;
    float descenso;
  };
  std::vector<float> sierra;
  for (int i = 0; i < 20; ++i) sierra.push_back(i % 2 == 0 ? 3.0f : -3.0f);
  std::vector<float> rampa(50, 2.0f);
  std::vector<float> bajada(50, -2.0f);
  std::vector<float> pendiente = {2.0f, 2.0f};
  std::vector<Caso> const casos = {
      {"a 3 m saw-tooth gives nothing", sierra, 0.0f, 0.0f},
      {"a steady climb of 100 m", rampa, 100.0f, 0.0f},
      {"a steady descent of 100 m", bajada, 0.0f, 100.0f},
      {"the pending climb shows in the value", pendiente, 4.0f, 0.0f},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TTripCounter a;
    a.Init(3);
    TTripCounter d;
    d.Init(4);
    for (float s : c.subidas) {
      a.Add(10.0f, s);
      d.Add(10.0f, s);
    }
    EXPECT_NEAR(a.Value(), c.ascenso, 1e-3);
    EXPECT_NEAR(d.Value(), c.descenso, 1e-3);
  }
}

TEST_F(Contadores, CarbonDioxideByVehicle) {
  ajustes.Comsumo_CO2_g_per_km = 150;
  for (int vehiculo : {0, 1, 2, 3}) {
    SCOPED_TRACE(vehiculo);
    ajustes.Vehicle_Type = vehiculo;
    Publica();
    TTripCounter c;
    c.Init(7);
    c.Add(2000.0f, 0.0f);
    EXPECT_NEAR(c.Value(), vehiculo <= 1 ? 0.0 : 150 * 2000.0 * 1e-6, 1e-6);
  }
}

TEST_F(Contadores, CountDownSaveResetAndAverage) {
  TConfig& cfg = TConfig::Global();
  // A count-down counter shrinks and may go below 0.
  auto m = std::make_unique<TDatosMovilMovingMap>();
  ASSERT_TRUE(m->Set_Trip_Counter(0, 25.0f, true));
  m->contadores[0].Add(30.0f, 0.0f);
  float v = 0.0f;
  bool atras = false;
  ASSERT_TRUE(m->Get_Trip_Counter(0, v, atras));
  EXPECT_TRUE(atras);
  EXPECT_FLOAT_EQ(v, -5.0f);

  // The odometers and the CO2 total are written only past their margins.
  struct Caso {
    int32_t tipo;
    char const* clave;
    float pequeno;
    float grande;
  };
  for (Caso const& c : {Caso{1, "Total_Odometer", 4000.0f, 2000.0f}, Caso{2, "Total_Odometro_B", 4000.0f, 2000.0f},
                        Caso{6, "Counter_CO2", 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.clave);
    cfg.WritePrivateProfileString2("TiempoReal", c.clave, "10");
    TTripCounter k;
    k.Init(c.tipo);
    EXPECT_FLOAT_EQ(k.Value(), 10.0f);
    if (c.tipo == 6) {
      ajustes.Comsumo_CO2_g_per_km = 1000;
      ajustes.Vehicle_Type = 2;
      Publica();
      k.Add(900.0f, 0.0f);  // 0.9 kg
    } else {
      k.Add(c.pequeno, 0.0f);
    }
    DString t;
    cfg.GetPrivateProfileString2(t, "TiempoReal", c.clave);
    EXPECT_STREQ(t.c_str(), "10");
    if (c.tipo == 6) {
      k.Add(200.0f, 0.0f);
    } else {
      k.Add(c.grande, 0.0f);
    }
    cfg.GetPrivateProfileString2(t, "TiempoReal", c.clave);
    EXPECT_NEAR(std::atof(t.c_str()), k.Value(), 1e-3);
    EXPECT_NE(std::string(t.c_str()), "10");
  }

  // The journey counter resets once per run, and the journey fields follow it.
  EXPECT_FLOAT_EQ(m->Journey_Value(), 0.0f);
  EXPECT_EQ(m->Journey_Elapsed(), 0.0);
  m->contadores[5].Reset();
  m->contadores[5].Add(100.0f, 0.0f);
  movil_prueba::Ahora().store(Base() + 50.0);
  EXPECT_FLOAT_EQ(m->Journey_Value(), 100.0f);
  EXPECT_NEAR(m->Journey_Elapsed(), 50.0, 1e-3);
  EXPECT_NEAR(m->contadores[5].Average_Speed(), 2.0, 1e-4);
  m->contadores[5].Reset();
  EXPECT_FLOAT_EQ(m->Journey_Value(), 100.0f);
  auto otro = std::make_unique<TDatosMovilMovingMap>();
  otro->contadores[5].Reset();
  EXPECT_FALSE(otro->contadores[5].reset_en_ejecucion);

  // No average below 10 m or within a second of the reset.
  TTripCounter corto;
  corto.Init(0);
  corto.Add(9.0f, 0.0f);
  movil_prueba::Ahora().store(Base() + 100.0);
  EXPECT_EQ(corto.Average_Speed(), 0.0f);
  TTripCounter reciente;
  reciente.Init(0);
  reciente.Add(50.0f, 0.0f);
  movil_prueba::Ahora().store(Base() + 100.5);
  EXPECT_EQ(reciente.Average_Speed(), 0.0f);
  movil_prueba::Ahora().store(Base() + 110.0);
  EXPECT_NEAR(reciente.Average_Speed(), 5.0, 1e-4);
  for (char const* clave : {"Total_Odometer", "Total_Odometro_B", "Counter_CO2"}) {
    cfg.WritePrivateProfileString2("TiempoReal", clave, "0");
  }
}

}  // namespace
