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
#include <filesystem>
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
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "engine/facade/display_power.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "engine/viewer/api_quorv.h"
#include "platform/api_socket.h"
#include "platform/file_system.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;

// Two lower-case digits a byte: "F|0" becomes "467c30". Request texts reach the client's command
// line in this form, so quotes, line feeds and NUL bytes pass through the shell intact. The loop
// variable is unsigned so that bytes from 0x80 up give an index within the table.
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
  // 300 bytes in all. The line is cut at 200, so after the two bytes of "F|" there remain 198 of
  // the 298 x's.
  std::string const largo = "F|" + std::string(298, 'x');
  // The cut comes before the search for the bar: "\nF|0" is an empty line and fails, while
  // "F|0\nE|ignored" keeps its first line. Only the first bar separates, so "a|b|c" has "b|c" as
  // parameters. Rows with a NUL byte give their length, as a plain literal would end at that byte.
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
    // Traced in hexadecimal because some rows hold line feeds or NUL bytes.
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
  // A longitude past half a turn is folded by one full turn: 200 - 360 = -160 and -200 + 360 =
  // 160, while 180 stays as it is. A whole turn either way, a latitude beyond 90 and NaN are
  // refused; -90 itself is accepted.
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
  // Blanks around a number are accepted, but the whole text must be one finite number. A decimal
  // comma is refused, as the comma is what separates parameters.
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
  // 99999999999 doesn't fit in 32 bits and must be refused, not wrapped or clamped.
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

// The user pointer is the fixture's salidas_ counter, so a test can check how many times the
// application was told to quit.
void Salida(void* u) { ++*static_cast<int*>(u); }

void Cuenta_Repintado(void* u, bool) { ++*static_cast<int*>(u); }

// The engine, document and viewer without a transport: tests call the document directly. It is
// wired like Destinos, but with the command-recording viewer and a quit callback, and it doesn't
// need a current mobile.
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
    // The tables expect degrees to come back as they were given, so each test starts from this
    // datum; AddedWaypointConvertedFromWgs84 chooses another one for itself.
    TConfig::Global().Datum = 0;
  }
  void TearDown() override {
    TConfig& c = TConfig::Global();
    c.Datum = 0;
    // A handed-over fix is kept as the last position, which picks the night colours of the engines
    // that start after it: the tests that follow start without one.
    c.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    c.Vision_Nocturna = 0;
    // Same order as in Destinos: the viewer stops while its document lives, then the document, the
    // viewer and the engine go.
    visor_->Shutdown();
    delete doc_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  std::string Texto(char const* orden) {
    // The reply starts as "stale", so a command that never writes its answer shows up as that word
    // instead of passing for an empty reply.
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
  // The rows run in order on one waypoint list, and balizas is the count after the row. The list
  // grows to two with Home and Folded, and drops to one when "7,fOLDED" deletes by name without
  // regard to case. Inserting or moving a row changes the counts below it.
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
    // Successful "5" replies are compared by number, because a stored position comes back rounded
    // to the internal angle unit; all other replies must match letter by letter.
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
      // Checks the eight decimals by position: in "2.17000000," the point is at index 1 and the
      // comma at 10, and 10 - 9 = 1.
      EXPECT_EQ(r.find('.'), r.find(',') - 9) << r;
    } else {
      EXPECT_EQ(r, k.respuesta);
    }
    EXPECT_EQ(Balizas().Numero(), k.balizas);
  }
  // Deleting a waypoint doesn't clear the modified mark that adding one set.
  EXPECT_TRUE(Balizas().Modificado());
  // The fleet's own commands answer there.
  EXPECT_NE(Texto("2"), "stale");
  EXPECT_NE(Texto("2"), "Error:Wrong command");
}

TEST_F(InterfazExterna, NumericWaypointRequests) {
  // Code 12 takes name, description, longitude, latitude, altitude and symbol. The second request
  // has too few words and the third a latitude of 95, so just the first adds a waypoint.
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

  // Deleting an unknown name changes nothing, and "HOME" then matches "Home", as code 13 ignores
  // case too.
  doc_->API_Request(13, "nobody");
  EXPECT_EQ(Balizas().Numero(), 1);
  doc_->API_Request(13, "HOME");
  EXPECT_EQ(Balizas().Numero(), 0);
}

// In another datum the stored point is the WGS 84 one converted; PROJ's cs2cs, with the engine's
// parameters of that datum, brings it back.
TEST_F(InterfazExterna, AddedWaypointConvertedFromWgs84) {
  TListaDatums& datums = Datums_Engine();
  // A negative index means that the engine has no datum of that name.
  int const ed50 = datums.Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  TDatum const& d = datums.Datum(ed50);
  // Set before the waypoint is added, since the conversion takes place when the command stores the
  // point.
  TConfig::Global().Datum = ed50;
  EXPECT_EQ(Texto("6,2.17,41.39,12,Home"), "ok");
  ASSERT_EQ(Balizas().Numero(), 1);
  TPuntoGrados g;
  Balizas().Waypoint(0).posicion.Get_Grados(g);
  char args[256];
  // The doubled percent sign leaves "%.9f" for cs2cs, while the datum's own figures are filled in
  // here. Taking them from the engine's table means the comparison tests the conversion and not a
  // difference between two parameter sets.
  std::snprintf(args, sizeof args,
                "-f %%.9f +proj=longlat +a=%.4f +rf=%.9f +towgs84=%.3f,%.3f,%.3f +to +proj=longlat +datum=WGS84", d.a,
                d.inv_f, d.dx, d.dy, d.dz);
  ASSERT_TRUE(quorv_test::HavePeer("cs2cs"));
  std::string const fichero = quorv_test::TempDir() + "/api_cs2cs.txt";
  char orden[512];
  // The stored degrees go in as longitude, then latitude, with ten decimals, so that rounding the
  // text stays far below the tolerance.
  std::snprintf(orden, sizeof orden, "printf '%%.10f %%.10f\\n' %.10f %.10f | cs2cs %s > '%s'", g.lon, g.lat, args,
                fichero.c_str());
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  std::string const salida = quorv_test::ReadFileBytes(fichero);
  double lon = 0.0;
  double lat = 0.0;
  ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf", &lon, &lat), 2) << salida;
  // 2e-5 degrees is about two metres on the ground.
  EXPECT_NEAR(lon, 2.17, 2e-5);
  EXPECT_NEAR(lat, 41.39, 2e-5);
  // The conversion moved the point at all.
  EXPECT_GT(std::fabs(g.lon - 2.17) + std::fabs(g.lat - 41.39), 1e-4);
}

// ---- Through the socket ----

struct Respuesta {
  // 0 answered, 3 closed without an answer, else a failure of the client.
  int estado;
  std::string texto;
};

// Adds the real socket transport and a Python client. The transport's callbacks only queue notices
// and log lines under cerrojo_; Pide, on the test's thread, takes the notices out and runs them on
// the viewer. A request is therefore answered only while Pide is looping.
class InterfazExternaThreads : public InterfazExterna {
 protected:
  void SetUp() override {
    InterfazExterna::SetUp();
    // A failed ASSERT in the parent's SetUp returns from that function alone, so this one has to
    // look before it goes on.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
    // Under /tmp itself, so that the test of other users can open the way to it.
    char plantilla[] = "/tmp/quorv-api-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why the template is an array and not a
    // literal. The folder is created for its owner alone.
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    carpeta_ = plantilla;
    char const* antes = std::getenv("XDG_RUNTIME_DIR");
    if (antes != nullptr) xdg_antes_ = antes;
    // Set before Start, so that the transport puts its socket in this test's folder. The earlier
    // value is kept for TearDown, as the environment belongs to the whole process.
    setenv("XDG_RUNTIME_DIR", carpeta_.c_str(), 1);
    std::string error;
    ASSERT_TRUE(plat::ApiTransport::Global().Start(
        [this](uint32_t codigo, intptr_t numero) {
          // Wakes Pide, which may be waiting for a notice. The number identifies the waiting
          // request and goes back to the viewer unchanged.
          std::lock_guard<std::mutex> l(cerrojo_);
          avisos_.push_back({codigo, numero});
          cv_.notify_all();
        },
        [this](std::string const& texto) {
          std::lock_guard<std::mutex> l(cerrojo_);
          registro_.push_back(texto);
        },
        &error))
        << error;
    socket_ = plat::ApiTransport::Global().Path();
    // The engine's lines go to a log of the test's own while it runs.
    anterior_ = TRegistra::Comun();
    log_ = quorv_test::TempDir() + "/api_comun.log";
    std::remove(log_.c_str());
    registro_comun_ = std::make_unique<TRegistra>(log_.c_str(), true, true, true, true);
    // The common log is now an object that this fixture owns, so TearDown must put the former one
    // back before destroying it.
    TRegistra::Set_Comun(registro_comun_.get());
  }
  void TearDown() override {
    // The former log returns first, so nothing writes to the one destroyed on the next line.
    TRegistra::Set_Comun(anterior_);
    registro_comun_.reset();
    // The callbacks capture this fixture, so the transport stops before the members they use go
    // away, and before its folder is removed.
    plat::ApiTransport::Global().Stop();
    // An empty text stands for a variable that wasn't set.
    if (xdg_antes_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", xdg_antes_.c_str(), 1);
    }
    if (!carpeta_.empty()) std::filesystem::remove_all(carpeta_);
    InterfazExterna::TearDown();
  }

  // Runs the client on its own thread while this thread, as the application's window, hands every
  // 17698 message to the viewer; ends when the client has its answer or saw the connection close.
  Respuesta Pide(uint32_t codigo, uint32_t parametro, std::string const& texto, std::string const* fichero = nullptr) {
    std::string const salida = quorv_test::TempDir() + "/api_answer.bin";
    // Removes the answer of the previous request, so it can't be read as the answer to this one.
    std::remove(salida.c_str());
    // The client's arguments are the socket, code, parameter, text in hexadecimal and the file for
    // the answer; the file mode adds the request file's contents, also in hexadecimal.
    std::string orden = "/usr/bin/python3 '" QUORV_SOURCE_DIR "/tests/support/api_client.py' '" + socket_ + "' " +
                        std::to_string(codigo) + " " + std::to_string(parametro) + " '" + Hex(texto) + "' '" + salida +
                        "'";
    if (fichero != nullptr) orden += " '" + Hex(*fichero) + "'";
    bool hecho = false;
    int estado = -1;
    // The thread works on this function's locals by reference, so it must be joined before the
    // function returns.
    std::thread cliente([&] {
      int const r = quorv_test::RunCommand(orden);
      std::lock_guard<std::mutex> l(cerrojo_);
      estado = r;
      hecho = true;
      cv_.notify_all();
    });
    std::unique_lock<std::mutex> l(cerrojo_);
    for (;;) {
      // Testing both conditions under the lock means that a notice or an ending that arrives
      // before the wait begins isn't lost.
      cv_.wait(l, [&] { return hecho || !avisos_.empty(); });
      if (!avisos_.empty()) {
        std::pair<uint32_t, intptr_t> const aviso = avisos_.front();
        avisos_.pop_front();
        // The lock is released while the viewer works: the transport's callbacks take the same
        // mutex, which isn't recursive, and would otherwise block or deadlock.
        l.unlock();
        visor_->Ejec_QuorvGPS_API(aviso.first, aviso.second);
        l.lock();
        // Goes round again before looking at hecho, so notices already queued are handled even
        // when the client has finished.
        continue;
      }
      if (hecho) break;
    }
    l.unlock();
    cliente.join();
    // The answer file is read only after status 0; in all other cases the text is empty, which the
    // tables expect next to kSinRespuesta.
    return {estado, estado == 0 ? quorv_test::ReadFileBytes(salida) : std::string()};
  }
  // Code 15 with parameter 3 carries the request line in the frame itself; FileModeAndBadFrames
  // uses other parameters of the same code to go through files.
  Respuesta Linea(std::string const& linea) { return Pide(15, 3, linea); }
  // Looks in both places a message can end up: the engine's common log on disk and the lines the
  // transport handed to its callback. Only the second needs the lock.
  bool Registrado(std::string const& parte) {
    if (quorv_test::ReadFileBytes(log_).find(parte) != std::string::npos) return true;
    std::lock_guard<std::mutex> l(cerrojo_);
    for (std::string const& r : registro_) {
      if (r.find(parte) != std::string::npos) return true;
    }
    return false;
  }

  std::string carpeta_;
  std::string xdg_antes_;
  std::string socket_;
  std::mutex cerrojo_;
  std::condition_variable cv_;
  // First in, first out: the code of each message and the number of the waiting request, in the
  // order they arrived.
  std::deque<std::pair<uint32_t, intptr_t>> avisos_;
  std::vector<std::string> registro_;
  std::string log_;
  TRegistra* anterior_ = nullptr;
  std::unique_ptr<TRegistra> registro_comun_;
};

// The client's exit status when the connection closes without an answer, as opposed to an answer
// that is empty.
constexpr int kSinRespuesta = 3;

TEST_F(InterfazExternaThreads, LettersAndTheirAnswers) {
  DString flota;
  // Taken straight from the fleet before any request, to compare with what "F|2" brings back
  // through the socket.
  doc_->flota.Fleet_Text_Command("2", flota);
  // Without a routing map "V" fails, and "W" fails because respuestas is empty and so each search
  // finds nothing.
  visor_->routing_carga = false;
  TDisplayPower::Global().Display_On();
  int repintados = 0;
  visor_->idc.SetRepaintCallback(&Cuenta_Repintado, &repintados);
  struct Caso {
    std::string linea;
    int estado;
    std::string respuesta;
  };
  // The rows share the waypoint list: "F|4" answers 0, then 1 after Home is added, and "F|7,home"
  // empties it again. The long row has 4 + 296 = 300 bytes and is cut at 200, so 196 x's come
  // back. The row with a NUL byte gives its full length of 9, and the answer stops at "ab".
  std::vector<Caso> const casos = {
      {"F|0", 0, "G|hello world!"},
      {"F|9,x", 0, "G|Error: command unknown:9,x"},
      {"F|1", 0, "G|Comanda NO Implementada!"},
      {"F|2", 0, std::string("G|") + flota.c_str()},
      {"F|4", 0, "G|0"},
      {"F|6,2.17,41.39,12,Home", 0, "G|ok"},
      {"F|4", 0, "G|1"},
      {"F|7,home", 0, "G|ok"},
      {"no bar here", kSinRespuesta, ""},
      {"H|", kSinRespuesta, ""},
      {"X|1", kSinRespuesta, ""},
      {"Y|1", kSinRespuesta, ""},
      {"Z|1", kSinRespuesta, ""},
      {"FF|0", kSinRespuesta, ""},
      {"a|", 0, "B|5"},
      {"V|country=Andorra", 0, "B|14"},
      {"W|country=Andorra", 0, "B|14"},
      {"I|abc", 0, "B|14"},
      {"I|106", 0, "A|"},
      {"N|nobody", 0, "A|"},
      {"O|2.0,41.5", 0, "B|14"},
      {"S|2,41,a,b", 0, "B|14"},
      // The request line: cut at 200 bytes, at the first line feed, at a NUL byte.
      {"F|9," + std::string(296, 'x'), 0, "G|Error: command unknown:9," + std::string(196, 'x')},
      {"F|0\nF|9", 0, "G|hello world!"},
      {std::string("F|9,ab\0cd", 9), 0, "G|Error: command unknown:9,ab"},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(Hex(k.linea.substr(0, 24)));
    // Repaints are counted from here for each row, as earlier rows may have added some.
    int const antes = repintados;
    Respuesta const r = Linea(k.linea);
    EXPECT_EQ(r.estado, k.estado);
    EXPECT_EQ(r.texto, k.respuesta);
    // The waypoint commands that change the user's waypoints repaint the view; the others of "F" do not.
    if (k.linea.rfind("F|6", 0) == 0 || k.linea.rfind("F|7", 0) == 0) {
      EXPECT_GT(repintados, antes);
    } else if (k.linea.rfind("F|", 0) == 0) {
      EXPECT_EQ(repintados, antes);
    }
  }
  EXPECT_TRUE(Registrado("Error in TX format"));
  // Only "I|106" gets through; "I|abc" is refused before the viewer is called. The letter passes
  // no parameter, unlike code 8, which passes the text itself.
  ASSERT_EQ(visor_->ordenes.size(), 1u);
  EXPECT_EQ(visor_->ordenes[0].id, 106);
  EXPECT_EQ(visor_->ordenes[0].elemento, nullptr);
  EXPECT_EQ(visor_->ordenes[0].texto, "<null>");
  EXPECT_EQ(Balizas().Numero(), 0);
  // Requests that end without an answer must leave the waiting list as well.
  EXPECT_EQ(plat::ApiTransport::Global().Waiting(), 0u);

  // The NMEA letter waits for the ready flag, which code 2 sets without an answer.
  std::string const rmc = "$GPRMC,100000,A,4230.000,N,00130.000,E,0.0,0.0,201226,,*";
  char suma[8];
  unsigned x = 0;
  // The check digits are the exclusive or of the characters between "$" and "*". Dropping two from
  // the length leaves out both signs, and the result is appended as two hexadecimal digits.
  for (char c : rmc.substr(1, rmc.size() - 2)) x ^= static_cast<unsigned char>(c);
  std::snprintf(suma, sizeof suma, "%02X", x);
  std::string const sentencia = rmc + suma;
  visor_->listo.store(false);
  // While listo is clear the sentence is refused with 13; the same sentence is accepted once code
  // 2 has set it.
  EXPECT_EQ(Linea("E|" + sentencia).texto, "B|13");
  EXPECT_EQ(Pide(2, 0, "").estado, kSinRespuesta);
  EXPECT_TRUE(visor_->listo.load());
  EXPECT_EQ(Linea("E|" + sentencia).texto, "A|");
  TDatosMovilMovingMap* m = doc_->flota.Get_Current_Mobile();
  ASSERT_NE(m, nullptr);
  TPuntoGrados g;
  m->ultimo_fix.Position.Get_Grados(g);
  // NMEA writes degrees and minutes together: 4230.000 is 42 degrees 30 minutes, so 42.5, and
  // 00130.000 is 1.5.
  EXPECT_NEAR(g.lat, 42.5, 1e-5);
  EXPECT_NEAR(g.lon, 1.5, 1e-5);
  // Letter "a" answers done only while the GPS status (field 330) is 5; the handed-over sentence
  // above leaves it at 2.
  TValCampo estado;
  ASSERT_TRUE(doc_->Retorna_Val_Campo_Global(330, estado));
  EXPECT_NE(estado.AsDouble(), 5.0);
  EXPECT_EQ(Linea("a|").texto, "B|5");
  // A receiver's reader hands the fleet a fix with a position: the status is 5 and "a" answers done.
  TDatosGPSActual recibido = m->ultimo_fix;
  recibido.Status = 1;
  recibido.Position_Valid = true;
  doc_->flota.Set_GPS_Fix(recibido);
  ASSERT_TRUE(doc_->Retorna_Val_Campo_Global(330, estado));
  EXPECT_EQ(estado.AsDouble(), 5.0);
  EXPECT_EQ(Linea("a|").texto, "A|");
  // Without a position the status is 4, and "a" answers no fix again.
  recibido.Position_Valid = false;
  doc_->flota.Set_GPS_Fix(recibido);
  EXPECT_EQ(Linea("a|").texto, "B|5");

  // "R" answers first, then everything closes and the application is told to quit.
  EXPECT_EQ(Linea("R|").texto, "A|");
  EXPECT_EQ(salidas_, 1);
}

TEST_F(InterfazExternaThreads, NumericCodes) {
  // The view needs a projection and a map rectangle before it can tell its centre and scale, which
  // the checks on code 14 read back. The zone value holds the number 31 in its low byte and the
  // band letter T above it.
  std::unique_ptr<TProyeccion> utm(new TProyeccion());
  utm->Create(0);
  utm->Set_Zone(('T' << 8) | 31);
  visor_->idc.SetProjection(*utm);
  visor_->idc.map_rect_set = true;
  visor_->idc.map_rectangle = TRectIG{0, 0, 200, 200};
  // The camera may come as close as the scales asked for here.
  visor_->idc.min_camera_distance = 0.001f;
  visor_->idc.UpdateMatrices();
  struct Caso {
    uint32_t codigo;
    std::string texto;
    int estado;
    std::string respuesta;
  };
  // The order matters: 12 adds "Casa", 13 deletes it whatever the case of the name, and the 16 at
  // the end then names a waypoint that is gone. Of the 14 rows, the second lacks the scale and the
  // third has a latitude of 95.
  std::vector<Caso> const casos = {
      {14, "2.0,41.5,1000", 0, "A|"},
      {14, "2.0,41.5", 0, "B|14"},
      {14, "2.0,95,1000", 0, "B|14"},
      {17, "2,41,a,b", 0, "B|14"},
      {8, "106", 0, "A|"},
      {8, "x", 0, "B|14"},
      {12, "Casa,The house,2.1,41.2,10", 0, "A|"},
      {18, "x|Hello|Caption|0|0", 0, "A|"},
      {13, "CASA", 0, "A|"},
      {99, "", kSinRespuesta, ""},
      {16, "Casa,2,41,0", kSinRespuesta, ""},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(std::to_string(k.codigo) + " " + k.texto);
    Respuesta const r = Pide(k.codigo, 0, k.texto);
    EXPECT_EQ(r.estado, k.estado);
    EXPECT_EQ(r.texto, k.respuesta);
    // Only the accepted row moves the view, so centre and scale are read here, before later rows
    // run. The nested request then asks for a scale below 1, to show that fractions are kept.
    if (k.codigo == 14 && k.texto == "2.0,41.5,1000") {
      visor_->idc.UpdateMatrices();
      TPuntoCoord centro;
      float escala = 0;
      ASSERT_TRUE(visor_->idc.GetCenterAndScale(centro, escala));
      (void)escala;
      TPuntoGrados g;
      centro.Get_Grados(g);
      EXPECT_NEAR(g.lon, 2.0, 1e-5);
      EXPECT_NEAR(g.lat, 41.5, 1e-5);
      EXPECT_NEAR(visor_->idc.GetScale(), 1000.0f, 1.0f);
      EXPECT_EQ(Pide(14, 0, "2.0,41.5,0.5").texto, "A|");
      EXPECT_FLOAT_EQ(visor_->idc.zoom_scale, 0.5f);
    }
    if (k.codigo == 12) {
      EXPECT_EQ(Balizas().Numero(), 1);
    }
    if (k.codigo == 13) {
      EXPECT_EQ(Balizas().Numero(), 0);
    }
  }
  // "8" with "x" was answered with a failure and never became a command, so a single one is
  // recorded.
  ASSERT_EQ(visor_->ordenes.size(), 1u);
  EXPECT_EQ(visor_->ordenes[0].id, 106);
  EXPECT_EQ(visor_->ordenes[0].texto, "106");
  EXPECT_EQ(visor_->ordenes[0].milisegundos, -1);
  ASSERT_FALSE(app_.cajas.empty());
  EXPECT_EQ(app_.cajas.back().texto, "Hello");
}

// Letter "W" centres the view on the address found, at the largest scale of the loaded maps (the
// view's own scale while none is loaded), and marks the view changed; an address not found moves
// nothing.
TEST_F(InterfazExternaThreads, AnAddressFoundIsCentredAtTheLargestMapScale) {
  std::unique_ptr<TProyeccion> utm(new TProyeccion());
  utm->Create(0);
  utm->Set_Zone(('T' << 8) | 31);
  visor_->idc.SetProjection(*utm);
  visor_->idc.map_rect_set = true;
  visor_->idc.map_rectangle = TRectIG{0, 0, 200, 200};
  visor_->idc.min_camera_distance = 0.001f;
  visor_->idc.UpdateMatrices();
  TPuntoCoord antes;
  antes.Set_Grados(TPuntoGrados(1.40, 42.40));
  // A known starting place and scale, away from where the search double puts its result, so that
  // moving and staying can be told apart.
  visor_->idc.CenterOn(antes, 0.2f);
  // Gives its results through references because the ASSERT macros can be used only in a function
  // that returns void.
  auto centro = [this](double& lon, double& lat, float& escala) {
    visor_->idc.UpdateMatrices();
    TPuntoCoord c;
    ASSERT_TRUE(visor_->idc.GetCenterAndScale(c, escala));
    TPuntoGrados g;
    c.Get_Grados(g);
    lon = g.lon;
    lat = g.lat;
  };
  double lon = 0;
  double lat = 0;
  float escala = 0;

  // Not found: "B|14", the view where it was.
  visor_->respuestas = {false, false};
  // Cleared before each request, so that the value read afterwards comes from that request.
  visor_->idc.changed = 0;
  EXPECT_EQ(Linea("W|country=Andorra").texto, "B|14");
  centro(lon, lat, escala);
  EXPECT_NEAR(lon, 1.40, 1e-5);
  EXPECT_NEAR(lat, 42.40, 1e-5);
  EXPECT_EQ(visor_->idc.changed, 0);

  // Found without maps: there, at the view's scale.
  visor_->respuestas = {true};
  // Back to the start of the script: the search that failed has already advanced the counter.
  visor_->busquedas = 0;
  EXPECT_EQ(Linea("W|country=Andorra").texto, "A|");
  centro(lon, lat, escala);
  EXPECT_NEAR(lon, 1.53, 1e-5);
  EXPECT_NEAR(lat, 42.52, 1e-5);
  // The tolerance is one per cent of the scale.
  EXPECT_NEAR(escala, 0.2f, 0.002f);
  EXPECT_EQ(visor_->idc.changed, 3);

  // With a map of 100 m a pixel and one of 25 m a pixel loaded: the finer one's 0.04 pixels a metre.
  std::string const dir = quorv_test::NewTempSubdir("api_mapas");
  for (double paso : {100.0, 25.0}) {
    std::string const base = dir + "/m" + std::to_string(static_cast<int>(paso));
    ASSERT_TRUE(quorv_test::WriteFileBytes(base + ".bmp", mapa_test::Bmp(40, 40, [](int, int) { return 0x808080u; })));
    ASSERT_TRUE(quorv_test::WriteFileBytes(
        base + ".map", mapa_test::Ozi_Utm((base + ".bmp").c_str(), 40, 40, 370000.0, 4710000.0, paso)));
    // Add_Map hands the map to the document's list, so the test doesn't delete it.
    auto* mapa = new TMapa(&doc_->maps);
    DString error;
    // The qualified name calls TMapa's own reading directly, without virtual dispatch.
    ASSERT_TRUE(mapa->TMapa::LeeEx(quorv_test::Nombre(base + ".map"), error, nullptr, false, nullptr)) << error.c_str();
    ASSERT_TRUE(doc_->maps.Add_Map(mapa, 1, error, nullptr, nullptr, nullptr)) << error.c_str();
  }
  visor_->respuestas = {true};
  visor_->busquedas = 0;
  // Back to the starting place: the previous request left the view on the very address that is
  // searched again, and a request that did nothing would otherwise pass.
  visor_->idc.CenterOn(antes, 0.2f);
  visor_->idc.changed = 0;
  EXPECT_EQ(Linea("W|country=Andorra").texto, "A|");
  centro(lon, lat, escala);
  EXPECT_NEAR(lon, 1.53, 1e-5);
  EXPECT_NEAR(lat, 42.52, 1e-5);
  EXPECT_NEAR(escala, 0.04f, 0.0004f);
  EXPECT_EQ(visor_->idc.changed, 3);
}

// "V" (code 19) with the routing map at hand: the address found becomes the destination, at the
// place the search gave, and a journey starts.
TEST_F(InterfazExternaThreads, AnAddressFoundIsTheDestinationOfANewJourney) {
  visor_->routing_carga = true;
  // Two results are at hand, and the check below asks for one search or more, so the test doesn't
  // depend on how many searches the journey makes.
  visor_->respuestas = {true, true};
  visor_->busquedas = 0;
  int const cargas = visor_->cargas_routing;
  int32_t const viaje = TConfig::Global().Journey_Identifier;
  EXPECT_EQ(Linea("V|country=Andorra").texto, "A|");
  // Each request loads the routing map once.
  EXPECT_EQ(visor_->cargas_routing, cargas + 1);
  EXPECT_GE(visor_->busquedas, 1);
  // The identifier lives in the settings and grows by one for each journey, so it is compared with
  // its earlier value and not with a fixed number.
  EXPECT_EQ(static_cast<int32_t>(TConfig::Global().Journey_Identifier), viaje + 1);
  TPuntoGrados g;
  doc_->flota.Last_Historic_Waypoint()->posicion.Get_Grados(g);
  // These are the coordinates that VisorDestinos::Busca_Direccion gives to its results.
  EXPECT_NEAR(g.lon, 1.53, 1e-5);
  EXPECT_NEAR(g.lat, 42.52, 1e-5);
}

// "V" with an address no map finds: the failure number, and no journey, not even to the destination
// before it.
TEST_F(InterfazExternaThreads, AnAddressNotFoundStartsNoJourney) {
  visor_->routing_carga = true;
  visor_->respuestas = {true, true};
  // A first journey leaves a destination behind; without it the checks below couldn't show that a
  // failed search keeps the old one.
  ASSERT_EQ(Linea("V|country=Andorra").texto, "A|");
  TGeoCode antes;
  ASSERT_TRUE(doc_->flota.Get_Destination_Geocode(antes));
  TListaGeoCodes* historia = doc_->flota.GetListaBalizasHistorics();
  ASSERT_NE(historia, nullptr);
  int32_t const entradas = historia->TieneHijos();
  int32_t const viaje = TConfig::Global().Journey_Identifier;
  int const cargas = visor_->cargas_routing;

  visor_->respuestas = {false, false};
  // The counter starts again, so the script of failures is read from its first entry.
  visor_->busquedas = 0;
  EXPECT_EQ(Linea("V|country=Nowhere").texto, "B|14");
  // The routing map is loaded before the search, so the count rises even though the address isn't
  // found.
  EXPECT_EQ(visor_->cargas_routing, cargas + 1);
  EXPECT_GE(visor_->busquedas, 1);
  EXPECT_EQ(static_cast<int32_t>(TConfig::Global().Journey_Identifier), viaje);
  // Neither the list of past destinations nor the current destination may change.
  EXPECT_EQ(historia->TieneHijos(), entradas);
  TGeoCode despues;
  ASSERT_TRUE(doc_->flota.Get_Destination_Geocode(despues));
  EXPECT_EQ(std::string(despues.nombre.c_str()), std::string(antes.nombre.c_str()));
  TPuntoGrados ga;
  TPuntoGrados gd;
  antes.posicion.Get_Grados(ga);
  despues.posicion.Get_Grados(gd);
  // Compared exactly: an untouched point goes through the same conversion twice and gives the same
  // degrees.
  EXPECT_EQ(gd.lon, ga.lon);
  EXPECT_EQ(gd.lat, ga.lat);
  EXPECT_TRUE(Registrado("place not found, no journey started"));
}

TEST_F(InterfazExternaThreads, SettingsWrittenByKindOnly) {
  struct Caso {
    std::string texto;
    bool escrito;
    char const* seccion;
    char const* clave;
    char const* valor;
  };
  // Three settings are accepted, one each in Mapa, Vistas and Balizas; the others are refused by
  // key, by being unknown, or, in the last row, for having no value. The refused rows never read
  // valor, so it is null there.
  std::vector<Caso> const casos = {
      {"Mapa,Show_All_Maps,0", true, "Mapa", "Show_All_Maps", "0"},
      {"Vistas,Brightness,50", true, "Vistas", "Brightness", "50"},
      {"Balizas,Default_Wpt_Name,Casa", true, "Balizas", "Default_Wpt_Name", "Casa"},
      {"General,opengl_dll,x", false, "General", "opengl_dll", nullptr},
      {"Directorios,POIs,x", false, "Directorios", "POIs", nullptr},
      {"Tracks,Default_Polar,x", false, "Tracks", "Default_Polar", nullptr},
      {"Tracks,IGC_Signature_Salt,x", false, "Tracks", "IGC_Signature_Salt", nullptr},
      {"GPRS,GPRS_Sending_Port,81", false, "GPRS", "GPRS_Sending_Port", nullptr},
      {"General,Data_Server,x", false, "General", "Data_Server", nullptr},
      {"Mapa,No_Such_Key,1", false, "Mapa", "No_Such_Key", nullptr},
      {"Mapa,Show_All_Maps", false, "Mapa", "Show_All_Maps", nullptr},
  };
  TConfig& c = TConfig::Global();
  // The written settings go back to what they were for the tests that follow.
  struct Restaura {
    // Points into casos, which is constant and declared earlier, so its rows neither move nor
    // disappear before the destructor runs.
    std::vector<std::pair<Caso const*, std::string>> antes;
    ~Restaura() {
      for (auto const& a : antes) TConfig::Global().SetValorStr(a.first->seccion, a.first->clave, a.second.c_str());
    }
  } restaura;
  for (Caso const& k : casos) {
    DString v;
    // Read before any request is sent. A setting that has no value yet isn't noted and so isn't
    // put back.
    if (k.escrito && c.GetValorStr(k.seccion, k.clave, v)) restaura.antes.push_back({&k, v.c_str()});
  }
  // The whole table runs twice, first as code 26 and then as letter "c", and both ways must accept
  // and refuse the same rows.
  for (bool letra : {false, true}) {
    for (Caso const& k : casos) {
      SCOPED_TRACE(k.texto + (letra ? " as c" : " as 26"));
      // Pending settings are written out before the file is read, so any difference seen later
      // comes from this request.
      ASSERT_TRUE(c.Flush());
      std::string const ini = plat::SystemName(c.Nombre().c_str());
      std::string const antes = quorv_test::ReadFileBytes(ini);
      Respuesta const r = letra ? Linea("c|" + k.texto) : Pide(26, 0, k.texto);
      EXPECT_EQ(r.texto, k.escrito ? "A|" : "B|14");
      ASSERT_TRUE(c.Flush());
      std::string const despues = quorv_test::ReadFileBytes(ini);
      if (k.escrito) {
        DString valor;
        ASSERT_TRUE(c.GetValorStr(k.seccion, k.clave, valor));
        EXPECT_STREQ(valor.c_str(), k.valor);
        EXPECT_NE(despues.find(std::string(k.clave) + "=" + k.valor), std::string::npos);
      } else {
        // The whole file is compared, so a refused request can't have changed another key either.
        EXPECT_EQ(despues, antes);
        // Looks for a second comma, that is, for a value: "Mapa,Show_All_Maps" has only one, and
        // no log line naming the key is asked of it.
        if (std::string(k.texto).find(',', std::string(k.texto).find(',') + 1) != std::string::npos) {
          EXPECT_TRUE(Registrado(std::string("[") + k.seccion + "] " + k.clave));
        }
      }
    }
  }
  // The refused value never reaches the log.
  std::string const log = quorv_test::ReadFileBytes(log_);
  // The refused key is named in the log, which proves that the two searches below look at a log
  // that really holds the refusals.
  EXPECT_NE(log.find("opengl_dll"), std::string::npos);
  EXPECT_EQ(log.find(",x"), std::string::npos) << log;
  EXPECT_EQ(log.find(" x"), std::string::npos) << log;
}

TEST_F(InterfazExternaThreads, FileModeAndBadFrames) {
  std::string const linea = "F|0";
  // The frame's text is empty, and the request line travels in a file that the client gets as its
  // last argument.
  Respuesta r = Pide(15, 0, "", &linea);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.texto, "G|hello world!");
  // The answer is also left in a file in the transport's folder.
  EXPECT_EQ(quorv_test::ReadFileBytes(carpeta_ + "/PACKETRX.DAT"), "G|hello world!");
  // Without the request file the request ends unanswered.
  std::remove((carpeta_ + "/PACKETTX.DAT").c_str());
  EXPECT_EQ(Pide(15, 1, "").estado, kSinRespuesta);

  // A frame announcing more than 1024 bytes, one cut short, and silence: closed without an answer.
  auto conecta = [&] {
    int const s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un d{};
    d.sun_family = AF_UNIX;
    std::snprintf(d.sun_path, sizeof d.sun_path, "%s", socket_.c_str());
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&d), sizeof d), 0);
    // Limits recv to five seconds: if the transport kept the connection open, recv would return -1
    // and fail the check instead of hanging the test.
    timeval t{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    return s;
  };
  // Three 32-bit numbers, low byte first: code 15, parameter 3 and a length of 1 + 4 * 256 = 1025,
  // one more than is allowed. No text follows, so the header alone must be enough to refuse it.
  uint8_t const largo[12] = {15, 0, 0, 0, 3, 0, 0, 0, 1, 4, 0, 0};
  // Stops inside the second number. The socket stays open, so the transport has to give up on the
  // rest by time.
  uint8_t const corto[7] = {15, 0, 0, 0, 3, 0, 0};
  for (int caso = 0; caso < 3; ++caso) {
    SCOPED_TRACE(caso);
    int const s = conecta();
    // The third case sends nothing at all and covers the silent connection.
    if (caso == 0) {
      ASSERT_EQ(send(s, largo, sizeof largo, 0), static_cast<ssize_t>(sizeof largo));
    }
    if (caso == 1) {
      ASSERT_EQ(send(s, corto, sizeof corto, 0), static_cast<ssize_t>(sizeof corto));
    }
    char b = 0;
    // Zero from recv is an orderly close with no byte sent.
    EXPECT_EQ(recv(s, &b, 1, 0), 0);
    close(s);
  }
  EXPECT_TRUE(Registrado("longer than 1024"));
  EXPECT_TRUE(Registrado("cut short or not sent in time"));
  EXPECT_EQ(plat::ApiTransport::Global().Waiting(), 0u);
  // An entry number nobody holds is ignored.
  visor_->Ejec_QuorvGPS_API(15, 987654);
}

TEST_F(InterfazExternaThreads, OtherUsersNeverReachTheEngine) {
  // Only root can switch to another user, so the test is skipped for others.
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  // Runs a client under another user in a child process and returns its exit status: 0 as
  // expected, 10 the user couldn't be changed, 11 the connection went the other way, 12 an answer
  // or a timeout came instead of a close. A child ended by a signal gives -1.
  auto como_otro = [&](bool espera_conexion) {
    pid_t const hijo = fork();
    if (hijo == 0) {
      // The group goes first, since after giving up root the process may no longer change it. The
      // child leaves through _exit everywhere, so it doesn't run the parent's exit handlers or
      // flush its copied output.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      int const s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un d{};
      d.sun_family = AF_UNIX;
      std::snprintf(d.sun_path, sizeof d.sun_path, "%s", socket_.c_str());
      bool const conecto = connect(s, reinterpret_cast<sockaddr*>(&d), sizeof d) == 0;
      if (conecto != espera_conexion) _exit(11);
      if (!conecto) _exit(0);
      // A complete and valid request, code 15, parameter 3, three bytes of "F|0", so that a
      // refusal can only be due to who sends it.
      uint8_t const trama[15] = {15, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 'F', '|', '0'};
      // The other end may already have closed; MSG_NOSIGNAL turns that into an error result
      // instead of a signal that would kill the child.
      ssize_t const w = send(s, trama, sizeof trama, MSG_NOSIGNAL);
      (void)w;
      timeval t{5, 0};
      setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
      char b = 0;
      ssize_t const r = recv(s, &b, 1, 0);
      // A reset counts as a refusal too: closing a socket with unread data can show up that way on
      // the other side.
      _exit(r == 0 || (r < 0 && errno == ECONNRESET) ? 0 : 12);
    }
    int estado = -1;
    EXPECT_EQ(waitpid(hijo, &estado, 0), hijo);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  };
  // Here the file permissions stop the client: the folder made by mkdtemp can be entered only by
  // its owner.
  EXPECT_EQ(como_otro(false), 0);
  // With the folder and the socket opened up, the peer check still refuses.
  ASSERT_EQ(chmod(carpeta_.c_str(), 0755), 0);
  // Connecting needs write permission on the socket, and the folder above must allow passage.
  ASSERT_EQ(chmod(socket_.c_str(), 0666), 0);
  EXPECT_EQ(como_otro(true), 0);
  EXPECT_TRUE(Registrado("another user refused"));
  EXPECT_EQ(plat::ApiTransport::Global().Waiting(), 0u);
  std::lock_guard<std::mutex> l(cerrojo_);
  // No notice was queued, so neither attempt got as far as the window's message.
  EXPECT_TRUE(avisos_.empty());
}

// The sentences gpsbabel writes for a track, handed over one by one as code 3, move the own mobile
// through the moving-map step in their order.
TEST_F(InterfazExternaThreads, HandedOverNmeaMovesTheOwnMobile) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  struct Punto {
    double lat;
    double lon;
  };
  // Neighbouring points differ by at least 0.001 degrees, fifty times the tolerance used below, so
  // one point can't be taken for another.
  std::vector<Punto> const puntos = {{42.5000, 1.5000}, {42.5010, 1.5012}, {42.5021, 1.5025}, {42.5033, 1.5040}};
  std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                    "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>t</name><trkseg>\n";
  for (size_t i = 0; i < puntos.size(); ++i) {
    char linea[160];
    // The points are five seconds apart, from 12:00:00 to 12:00:15, so the sentences carry
    // increasing times.
    std::snprintf(linea, sizeof linea, "<trkpt lat=\"%.4f\" lon=\"%.4f\"><ele>1000</ele><time>2026-12-21T12:00:%02zuZ</time><fix>3d</fix><sat>8</sat></trkpt>\n",
                  puntos[i].lat, puntos[i].lon, i * 5);
    gpx += linea;
  }
  gpx += "</trkseg></trk></gpx>\n";
  std::string const entrada = quorv_test::TempDir() + "/api_pista.gpx";
  std::string const salida = quorv_test::TempDir() + "/api_pista.nmea";
  ASSERT_TRUE(quorv_test::WriteFileBytes(entrada, gpx));
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + entrada + "' -o nmea -F '" + salida + "'"), 0);
  std::istringstream lector(quorv_test::ReadFileBytes(salida));
  std::string sentencia;
  size_t rmc = 0;
  while (std::getline(lector, sentencia)) {
    while (!sentencia.empty() && (sentencia.back() == '\r' || sentencia.back() == '\n')) sentencia.pop_back();
    if (sentencia.empty()) continue;
    SCOPED_TRACE(sentencia);
    // All the sentences gpsbabel writes are handed over and must be accepted; only the $GPRMC ones
    // are matched with a point of the track.
    EXPECT_EQ(Pide(3, 0, sentencia).texto, "A|");
    if (sentencia.rfind("$GPRMC", 0) != 0) continue;
    ASSERT_LT(rmc, puntos.size());
    // The own mobile of the handed-over sentences (source 0) holds the sentence's position.
    bool visto = false;
    // Goes through the whole fleet, so the test doesn't depend on the place that the own mobile
    // has in it.
    for (int32_t i = 0; i < doc_->flota.Mobile_Count(); ++i) {
      TDatosMovilMovingMap* m = doc_->flota.Mobile(i);
      TPuntoGrados g;
      m->ultimo_fix.Position.Get_Grados(g);
      visto = visto || (std::fabs(g.lat - puntos[rmc].lat) < 2e-5 && std::fabs(g.lon - puntos[rmc].lon) < 2e-5);
    }
    EXPECT_TRUE(visto) << rmc;
    ++rmc;
  }
  // Without this, a file with missing $GPRMC sentences would pass with fewer points checked, or
  // none.
  EXPECT_EQ(rmc, puntos.size());
}

// Code 6 and letter "D" open a file; 28 has the current mobile follow a route the document holds.
TEST_F(InterfazExternaThreads, OpensFilesAndFollowsRoutes) {
  std::string const gpx = quorv_test::TempDir() + "/api_puntos.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      gpx, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
           "<wpt lat=\"42.5\" lon=\"1.5\"><name>Uno</name></wpt></gpx>\n"));
  // The request carries the name in the engine's internal form, not as the file system writes it.
  std::string const interno = plat::InternalName(gpx.c_str());
  EXPECT_EQ(Pide(6, 0, interno).texto, "A|");
  EXPECT_TRUE(app_.cajas.empty());
  // The file's waypoints are loaded.
  EXPECT_GE(Balizas().Find_Waypoint_Name("Uno"), 0);
  // A file that is not there still answers done: the opening ran and told its failure.
  EXPECT_EQ(Pide(6, 0, interno + ".missing").texto, "A|");

  // The document's list takes the route. Its waypoints have default positions, as the request
  // finds it by name.
  auto* r = new TRuta(&doc_->rutas);
  r->nom = "Ruta1";
  r->Add_Waypoint_At(TPuntoCoord(), "W1");
  r->Add_Waypoint_At(TPuntoCoord(), "W2");
  doc_->rutas.Insert_Child(r, -1);
  EXPECT_EQ(Pide(28, 0, "Ruta1").texto, "A|");
  TDatosMovilMovingMap* m = doc_->flota.Get_Current_Mobile();
  ASSERT_NE(m, nullptr);
  // Compares pointers: the mobile must follow the document's own route and not a copy.
  EXPECT_EQ(m->ruta, r);
  // An unknown route name is answered as done as well, like the missing file above.
  EXPECT_EQ(Linea("f|No such route").texto, "A|");
}

}  // namespace
