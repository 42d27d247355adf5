// The program interface over a started engine: the document's waypoint requests and text commands
// as tables, and, through the Python client (tests/support/api_client.py) on the private socket, the
// letters, the numeric codes, the file mode, the request line's cuts, handed-over NMEA from gpsbabel
// and the refusal of other users and of bad frames. The application double forwards each 17698
// message to Ejec_QuorvGPS_API on the test's thread, as the main page does.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/viewer/api_quorv.h"
#include "platform/api_socket.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;

std::string Hex(std::string const& bytes) {
  static char const kDigitos[] = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) {
    h += kDigitos[c >> 4];
    h += kDigitos[c & 15];
  }
  return h;
}

// ---- The request line and the degrees ----

TEST(ApiLinea, SplitCutAndDegrees) {
  struct Caso {
    std::string linea;
    bool bien;
    std::string letra;
    std::string parametros;
  };
  std::string const largo = "F|" + std::string(298, 'x');
  std::vector<Caso> const casos = {
      {"F|0", true, "F", "0"},
      {"F|9,x", true, "F", "9,x"},
      {"R|", true, "R", ""},
      {"no bar here", false, "", ""},
      {"F|0\nE|ignored", true, "F", "0"},
      {"\nF|0", false, "", ""},
      {std::string("F|0\0zz", 6), true, "F", "0"},
      {std::string("F\0|0", 4), false, "", ""},
      {"a|b|c", true, "a", "b|c"},
      {largo, true, "F", std::string(198, 'x')},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(Hex(k.linea.substr(0, 20)));
    DString letra;
    DString parametros;
    DString error;
    bool const bien = API_Split_Line(k.linea.data(), k.linea.size(), letra, parametros, error);
    EXPECT_EQ(bien, k.bien);
    if (bien) {
      EXPECT_EQ(std::string(letra.c_str()), k.letra);
      EXPECT_EQ(std::string(parametros.c_str()), k.parametros);
    } else {
      EXPECT_STREQ(error.c_str(), "Error in TX format");
    }
  }
  struct Grados {
    double lon;
    double lat;
    bool bien;
    double lon_guardada;
  };
  for (Grados const& k : {Grados{2.17, 41.39, true, 2.17}, Grados{200.0, 10.0, true, -160.0},
                          Grados{-200.0, 10.0, true, 160.0}, Grados{180.0, 0.0, true, 180.0},
                          Grados{360.0, 0.0, false, 0}, Grados{-360.0, 0.0, false, 0}, Grados{0.0, 91.0, false, 0},
                          Grados{0.0, -90.0, true, 0.0}, Grados{NAN, 0.0, false, 0}}) {
    SCOPED_TRACE(std::to_string(k.lon) + " " + std::to_string(k.lat));
    TPuntoGrados g;
    EXPECT_EQ(API_Degrees(k.lon, k.lat, g), k.bien);
    if (k.bien) {
      EXPECT_DOUBLE_EQ(g.lon, k.lon_guardada);
    }
  }
  double v = 0;
  EXPECT_TRUE(API_Number(" 2.5 ", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_FALSE(API_Number("2,5", v));
  EXPECT_FALSE(API_Number("x", v));
  EXPECT_FALSE(API_Number("", v));
  EXPECT_FALSE(API_Number("inf", v));
  int32_t n = 0;
  EXPECT_TRUE(API_Integer("106", n));
  EXPECT_EQ(n, 106);
  EXPECT_FALSE(API_Integer("106x", n));
  EXPECT_FALSE(API_Integer("99999999999", n));
  EXPECT_FALSE(API_Integer("", n));
}

// ---- The viewer double and the application double ----

class VisorAPI : public destinos_prueba::VisorDestinos {
 public:
  struct Orden {
    int32_t id;
    TElementoGPS* elemento;
    std::string texto;
    int32_t milisegundos;
  };
  bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) override {
    ordenes.push_back({id, elemento, parametro != nullptr ? parametro : "<null>", milisegundos});
    return true;
  }
  std::vector<Orden> ordenes;
};

void Salida(void* u) { ++*static_cast<int*>(u); }

class InterfazExterna : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<VisorAPI>();
    doc_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(doc_);
    doc_->visor = visor_.get();
    doc_->Set_MessageBox_Callback(&destinos_prueba::Muestra, &app_);
    visor_->Set_Window(ventana_);
    visor_->cjto_charts = &mapas_;
    visor_->callback_quit = &Salida;
    visor_->callback_quit_user = &salidas_;
    TConfig::Global().Datum = 0;
  }
  void TearDown() override {
    TConfig::Global().Datum = 0;
    visor_->Shutdown();
    delete doc_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  std::string Texto(char const* orden) {
    DString r = "stale";
    doc_->API_Text_Command(orden, r);
    return r.c_str();
  }
  TBalizas& Balizas() { return doc_->Get_User_Waypoints(); }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorAPI> visor_;
  TDatos_QuorvGPS_Pocket* doc_ = nullptr;
  destinos_prueba::MapasPrueba mapas_;
  destinos_prueba::Aplicacion app_;
  int salidas_ = 0;
};

TEST_F(InterfazExterna, TextCommandsOnTheUserWaypoints) {
  struct Caso {
    char const* orden;
    char const* respuesta;
    int32_t balizas;
  };
  std::vector<Caso> const casos = {
      {"5,0", "Error:Out of Range", 0},
      {"4", "0", 0},
      {"0", "hello world!", 0},
      {"6,2.17,41.39,12,Home", "ok", 1},
      {"6,2.17,41.39,12", "Error:Wrong Parameters", 1},
      {"6,x,41.39,12,Bad", "Error:Wrong Parameters", 1},
      {"6,2.17,91,12,Bad", "Error:Wrong Parameters", 1},
      {"6,360,41,12,Bad", "Error:Wrong Parameters", 1},
      {"6,200,41,12,Folded,Its text,Flag", "ok", 2},
      {"4", "2", 2},
      // Degrees within the internal angle unit; the default symbol of a waypoint without one.
      {"5,0", "2.17,41.39,12.0,Home,,Waypoint", 2},
      {"5,1", "-160,41,12.0,Folded,Its text,Flag", 2},
      {"5,2", "Error:Out of Range", 2},
      {"5,-1", "Error:Out of Range", 2},
      {"5,x", "Error:Out of Range", 2},
      {"9", "Error:Wrong command", 2},
      {"", "Error:Wrong command", 2},
      {"7,Nobody", "ok", 2},
      {"7,fOLDED", "ok", 1},
      {"4", "1", 1},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.orden);
    std::string const r = Texto(k.orden);
    if (k.orden[0] == '5' && k.respuesta[0] != 'E') {
      double lon = 0;
      double lat = 0;
      double esperada_lon = 0;
      double esperada_lat = 0;
      ASSERT_EQ(std::sscanf(r.c_str(), "%lf,%lf", &lon, &lat), 2) << r;
      ASSERT_EQ(std::sscanf(k.respuesta, "%lf,%lf", &esperada_lon, &esperada_lat), 2);
      EXPECT_NEAR(lon, esperada_lon, 1e-6);
      EXPECT_NEAR(lat, esperada_lat, 1e-6);
      // Eight decimals, then the rest as given.
      std::string const resto = std::string(k.respuesta).substr(std::string(k.respuesta).find(",12.0,"));
      EXPECT_EQ(r.substr(r.find(",12.0,")), resto);
      EXPECT_EQ(r.find('.'), r.find(',') - 9) << r;
    } else {
      EXPECT_EQ(r, k.respuesta);
    }
    EXPECT_EQ(Balizas().Numero(), k.balizas);
  }
  EXPECT_TRUE(Balizas().Modificado());
  // The fleet's own commands answer there.
  EXPECT_NE(Texto("2"), "stale");
  EXPECT_NE(Texto("2"), "Error:Wrong command");
}

TEST_F(InterfazExterna, NumericWaypointRequests) {
  doc_->API_Request(12, "Home,The house,2.17,41.39,12,Flag");
  doc_->API_Request(12, "Short,2.17,41.39,12");
  doc_->API_Request(12, "Pole,x,2.17,95,12");
  ASSERT_EQ(Balizas().Numero(), 1);
  TBaliza& b = Balizas().Waypoint(0);
  EXPECT_STREQ(b.nom.c_str(), "Home");
  EXPECT_STREQ(b.descripcion.c_str(), "The house");
  EXPECT_STREQ(b.simbolo.c_str(), "Flag");
  TPuntoGrados g;
  b.posicion.Get_Grados(g);
  EXPECT_NEAR(g.lon, 2.17, 1e-6);
  EXPECT_NEAR(g.lat, 41.39, 1e-6);
  EXPECT_NEAR(b.posicion.altitud, 12.0f, 1e-3);

  // 16 moves only with exactly four words, and never out of range.
  doc_->API_Request(16, "home,2.5,41.5,100,extra");
  doc_->API_Request(16, "home,2.5,100,100");
  b.posicion.Get_Grados(g);
  EXPECT_NEAR(g.lon, 2.17, 1e-6);
  doc_->API_Request(16, "home,2.5,41.5,100");
  b.posicion.Get_Grados(g);
  EXPECT_NEAR(g.lon, 2.5, 1e-6);
  EXPECT_NEAR(g.lat, 41.5, 1e-6);
  EXPECT_NEAR(b.posicion.altitud, 100.0f, 1e-3);

  // 18: text, caption, style, extra after an ignored first word.
  app_.cajas.clear();
  doc_->API_Request(18, "x|The text|The caption|4");
  ASSERT_EQ(app_.cajas.size(), 1u);
  EXPECT_EQ(app_.cajas[0].texto, "The text");
  EXPECT_EQ(app_.cajas[0].flags, 4u);

  doc_->API_Request(13, "nobody");
  EXPECT_EQ(Balizas().Numero(), 1);
  doc_->API_Request(13, "HOME");
  EXPECT_EQ(Balizas().Numero(), 0);
}

// In another datum the stored point is the WGS 84 one converted; PROJ's cs2cs, with the engine's
// parameters of that datum, brings it back.
TEST_F(InterfazExterna, AddedWaypointConvertedFromWgs84) {
  TListaDatums& datums = Datums_Engine();
  int const ed50 = datums.Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  TDatum const& d = datums.Datum(ed50);
  TConfig::Global().Datum = ed50;
  EXPECT_EQ(Texto("6,2.17,41.39,12,Home"), "ok");
  ASSERT_EQ(Balizas().Numero(), 1);
  TPuntoGrados g;
  Balizas().Waypoint(0).posicion.Get_Grados(g);
  char args[256];
  std::snprintf(args, sizeof args,
                "-f %%.9f +proj=longlat +a=%.4f +rf=%.9f +towgs84=%.3f,%.3f,%.3f +to +proj=longlat +datum=WGS84", d.a,
                d.inv_f, d.dx, d.dy, d.dz);
  ASSERT_TRUE(quorv_test::HavePeer("cs2cs"));
  std::string const fichero = quorv_test::TempDir() + "/api_cs2cs.txt";
  char orden[512];
  std::snprintf(orden, sizeof orden, "printf '%%.10f %%.10f\\n' %.10f %.10f | cs2cs %s > '%s'", g.lon, g.lat, args,
                fichero.c_str());
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  std::string const salida = quorv_test::ReadFileBytes(fichero);
  double lon = 0.0;
  double lat = 0.0;
  ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf", &lon, &lat), 2) << salida;
  EXPECT_NEAR(lon, 2.17, 2e-5);
  EXPECT_NEAR(lat, 41.39, 2e-5);
  // The conversion moved the point at all.
  EXPECT_GT(std::fabs(g.lon - 2.17) + std::fabs(g.lat - 41.39), 1e-4);
}

}  // namespace
