// The live-tracking protocols against the fake live-tracking service on the loopback interface: the
// login, the requests and their retries, the answers' items, the poll and its waits, the broadcast
// ageing, the error reports and the logs.

#include "engine/gps/protocolo_kpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/version_programa.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/thread_tiempo_real.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/support/datums_programa.h"
#include "tests/support/servicio_kpl.h"
#include "tests/support/test_env.h"

namespace {

// The fake hands this value out at login, and the log tests search for it. It has to be a text
// that nothing else in an address or answer could contain, or the searches that must find nothing
// would fail.
constexpr char kSesion[] = "s3cr3tSID77";

// Unix seconds for the engine's clock. Atomic because the reader thread of the last test reads it
// while the test thread runs.
std::atomic<double> g_reloj{0};
// Sum of the waits asked for through Espera_Falsa, so a test can check how long a poll would have
// waited without waiting.
std::atomic<int64_t> g_esperado_ms{0};
double Reloj_Falso() { return g_reloj.load(); }
// Moves the clock on by the wait it was asked for, so code that compares times sees the time pass
// although nothing sleeps. A wait of 1500 ms adds 1.5 to g_reloj.
void Espera_Falsa(uint32_t ms) {
  g_esperado_ms += ms;
  g_reloj = g_reloj.load() + ms / 1000.0;
}
// Throws an int, which a handler for std::exception would not catch. The poll has to turn even
// this into an error text.
void Espera_Que_Lanza(uint32_t) { throw 7; }

std::string Fichero_Log() { return quorv_test::TempDir() + "/quorvgps_log.txt"; }
std::string Fichero_Interacciones() { return quorv_test::TempDir() + "/regInterQTP.log"; }

// A position item as the service writes it (the sender's text frame layout).
std::string Item_B(uint32_t tiempo, char ns, int lat, char ew, int lon, int alt) {
  char t[64];
  // The tests cut and alter the text by position: the time ends at index 20, N or S is at 21, the
  // latitude at 22 to 28, E or W at 29, the longitude at 30 to 37 and the altitude from 38.
  // Degrees are scaled by 100000, so 4150000 is 41.5. The altitude 35 gives "+0035", but -12 gives
  // "-012", because the width of %04d includes the minus sign; that item is one character shorter.
  std::snprintf(t, sizeof t, "B0000000012%010u%c%07d%c%08d%s%04d", tiempo, ns, lat, ew, lon, alt >= 0 ? "+" : "", alt);
  return t;
}

// The JSON text of a body.
std::string J(std::string const& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    if (c == '\r') {
      r += "\\r";
    } else if (c == '\n') {
      r += "\\n";
    } else {
      r += c;
    }
  }
  return r + "\"";
}
// Builds the answer list of one page. The fake gives the answers out in order, and a list of one
// answer also serves repeated requests, which the retry and poll tests rely on.
std::string Cuerpos(std::vector<std::string> const& cuerpos) {
  std::string r = "[";
  // A size above 1 means that something follows the opening bracket, so the first element gets no
  // comma before it.
  for (auto const& c : cuerpos) r += (r.size() > 1 ? "," : "") + std::string("{\"body\":") + J(c) + "}";
  return r + "]";
}

std::vector<DString> Items(std::string const& respuesta) {
  std::vector<DString> r;
  std::string actual;
  // The added "&" closes the last item, which would otherwise be lost. Empty pieces are kept:
  // "a&&b" gives three items.
  for (char c : respuesta + "&") {
    if (c == '&') {
      r.push_back(DString(actual.c_str()));
      actual.clear();
    } else {
      actual += c;
    }
  }
  return r;
}

// Starts from a default TConfigComm, so link settings other than the server and the user return to
// their defaults on each call.
void Ajusta_Enlace(std::string const& host, char const* usuario = "ana") {
  TConfigComm v;
  v.Server_Name_Tracking = host.c_str();
  v.GPRS_User_Name = usuario;
  TConfig::Global().Set_Link_Settings(v);
}


class Kpl : public ::testing::Test {
 protected:
  // The clock and the wait are replaced before any protocol object exists, so connecting already
  // runs on fake time. GoogleTest makes a new fixture for each test, and with it a new service.
  void SetUp() override {
    ASSERT_TRUE(servicio_.Ok());
    // The items count seconds from a start 946684800 s after the Unix one, so this clock reads
    // 800000000 in the service's time.
    g_reloj = 800000000.0 + 946684800.0;
    g_esperado_ms = 0;
    Set_Reloj(Reloj_Falso);
    TProtocolo_KPL::Set_Espera(Espera_Falsa);
    Ajusta_Enlace(servicio_.Http_Host());
    // A poll stores the server's time under this key, and the value outlives the protocol object.
    // Without the reset, the "fecha" of a test would depend on the test before it.
    TConfig::Global().WritePrivateProfileString2("GPRS", "GPRS_Last_Time", "0");
  }
  // The clock, the wait and the link settings are global, so they must be put back for the tests
  // that use real time.
  void TearDown() override {
    Set_Reloj(nullptr);
    TProtocolo_KPL::Set_Espera(nullptr);
    TConfig::Global().Set_Link_Settings(TConfigComm());
  }
  // A fragment without the outer braces, so that Conecta can join other pages to it inside one
  // "http" object.
  std::string Login_Ok() { return "\"/login.php\":" + Cuerpos({std::string("STATUS=OK&SESSION_ID=") + kSesion}); }
  // Logged in, with the fake's script set.
  void Conecta(TProtocolo_KPL& p, std::string const& resto) {
    servicio_.Script("{\"http\":{" + Login_Ok() + (resto.empty() ? "" : "," + resto) + "}}");
    TPuertoCom port;
    DString nombre;
    int32_t producto = 0;
    TErrorPr error;
    ASSERT_TRUE(p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error)) << error.Message.c_str();
  }
  // Without a monitor from the caller, the poll gets a fresh one that nobody cancels.
  bool Poll(TProtocolo_KPL& p, TListaDatosGPS& lista, TErrorPr& error, TMonitorProc* monitor = nullptr) {
    TPuertoCom port;
    TMonitorProc propio;
    return p.Pregunta_Datos_Actual(lista, port, monitor != nullptr ? monitor : &propio, 0, error, 0);
  }

  quorv_test::ServicioKpl servicio_{quorv_test::NewTempSubdir("kpl")};
  // The engine log of this test, whatever earlier tests did with theirs.
  TRegistraGPS registro_;
};

// Each row uses a new protocol object, because one that has just logged in would answer a second
// connect without a request.
TEST_F(Kpl, LoginAnswersAsATable) {
  struct Caso {
    char const* respuesta;
    bool ok;
    std::string error;
    char const* linea;
  };
  Caso const casos[] = {
      {"{\"body\":\"STATUS=OK&SESSION_ID=abc\"}", true, "", nullptr},
      {"{\"body\":\"STATUS=OK\"}", false, "No se ha recibido session_id", nullptr},
      {"{\"body\":\"ERROR=406\"}", false, "406 LA AUTENTICACI\xD3N NO ES CORRECTA", "QTPErr:errcode=1001"},
      {"{\"close\":true}", false, TIdiomaDefGPS::Texto('K', 35).c_str(), "QTPErr:errcode=1003"},
      {"{\"body\":\"STATUS=OK&SESSION_ID=abc&junk\"}", false, "Error parseando respuesta de login", nullptr},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.respuesta);
    servicio_.Script(std::string("{\"http\":{\"/login.php\":[") + c.respuesta + "]}}");
    TProtocolo_KPL p;
    TPuertoCom port;
    DString nombre;
    int32_t producto = 0;
    TErrorPr error;
    // The log grows across the rows, so its length is noted here and just the text added by this
    // row is searched.
    std::string const antes = quorv_test::ReadFileBytes(Fichero_Log());
    EXPECT_EQ(p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error), c.ok);
    EXPECT_STREQ(error.Message.c_str(), c.error.c_str());
    if (c.ok) {
      EXPECT_STREQ(p.Session().c_str(), "abc");
      EXPECT_STREQ(nombre.c_str(), "QuorvGPS KPL");
      // Within a minute a second connect sends nothing.
      size_t const logins = servicio_.Lines("HTTP ").size();
      g_reloj = g_reloj.load() + 30;
      EXPECT_TRUE(p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error));
      EXPECT_EQ(servicio_.Lines("HTTP ").size(), logins);
    }
    // A null line means that the row makes no claim about the log.
    if (c.linea != nullptr) {
      std::string const log = quorv_test::ReadFileBytes(Fichero_Log()).substr(antes.size());
      EXPECT_NE(log.find(c.linea), std::string::npos) << log;
    }
  }
}

// Checks the exact request lines, since the service depends on the page, the key names and their
// order. Both protocols share one service, so their six requests arrive in a single list.
TEST_F(Kpl, RequestLinesCarryTheKeysInOrderAndEncodedValues) {
  // The server time is 1000, less than an hour, so the start of the one-hour window would be
  // negative. The first poll asks from 0 instead, then stores 1000, which the broadcast poll sends
  // although it is another object.
  std::string const t = "1000";
  std::string const respuesta = "STATUS=OK&F" + t + "&Abob&" + Item_B(999, 'N', 4150000, 'E', 212345, 35);
  {
    TProtocolo_KPL p;
    Conecta(p, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F1000"}) + ",\"/gete.php\":" + Cuerpos({respuesta}));
    TListaDatosGPS lista;
    TErrorPr error;
    ASSERT_TRUE(Poll(p, lista, error)) << error.Message.c_str();
  }
  {
    TProtocolo_KPL_Broadcast b;
    // With a channel set, the broadcast protocol asks the "broad" pages. The later broadcast tests
    // set none and are served from /getstatee.php and /gete.php.
    b.Set_Channel("abc");
    EXPECT_STREQ(b.Channel().c_str(), "X611=abc");
    Conecta(b, "\"/getstatebroad.php\":" + Cuerpos({"STATUS=OK&F1000"}) + ",\"/getbroad.php\":" + Cuerpos({respuesta}));
    TListaDatosGPS lista;
    TErrorPr error;
    ASSERT_TRUE(Poll(b, lista, error)) << error.Message.c_str();
  }
  std::string const v = std::to_string(Version_Number());
  std::vector<std::string> const lineas = servicio_.Lines("HTTP GET ");
  std::vector<std::string> const esperadas = {
      "/login.php?login=ana&version=" + v,
      std::string("/getstatee.php?sid=") + kSesion,
      std::string("/gete.php?sid=") + kSesion + "&fecha=0",
      "/login.php?login=BROADCAST&version=" + v,
      std::string("/getstatebroad.php?sid=") + kSesion + "&channel=X611=abc",
      // The first poll's server time was kept.
      std::string("/getbroad.php?sid=") + kSesion + "&fecha=1000&channel=X611=abc",
  };
  // The count must stop the test if it differs, because the loop below indexes both lists.
  ASSERT_EQ(lineas.size(), esperadas.size());
  for (size_t i = 0; i < esperadas.size(); ++i) EXPECT_EQ(lineas[i], esperadas[i] + " HTTP/1.1") << i;

  // A name that would add keys or split the request arrives as one value.
  Ajusta_Enlace(servicio_.Http_Host(), "a&b#c%d e\r\nf+g");
  // Sent encoded, the name stays a single "login" value: "&" becomes %26, "#" becomes %23, and CR
  // LF becomes %0D%0A instead of ending the request line.
  TProtocolo_KPL p;
  Conecta(p, "");
  EXPECT_EQ(servicio_.Lines("HTTP GET ").back(), "/login.php?login=a%26b%23c%25d%20e%0D%0Af%2Bg&version=" + v + " HTTP/1.1");
}

// A closed connection or an empty body is tried again, up to three requests in all. An ERROR or
// STATUS=KO answer is final after one request. A first item that is neither, such as "hello", is
// accepted.
TEST_F(Kpl, SendRequestRetriesAndFirstItemsAsATable) {
  struct Caso {
    std::string respuestas;
    bool ok;
    // Compared as a prefix, because the connection error goes on with details of the failure. For
    // the rows that succeed it is empty, so their error text is not checked.
    std::string error;
    size_t peticiones;
    // The log line belongs to the request as a whole: the last row fails twice, succeeds on the
    // third try and must not write it.
    bool linea_1004;
  };
  Caso const casos[] = {
      {"[{\"body\":\"\"},{\"body\":\"STATUS=OK&F5\"}]", true, "", 2, false},
      {"[{\"close\":true}]", false, "Error de Conexion con KPL: ", 3, true},
      {"[{\"body\":\"\"}]", false, "Error de Conexion con KPL: rx vacio", 3, true},
      {"[{\"body\":\"ERROR=405\"}]", false, "405 EL CLIENTE NO ESTA EN LA BASE DE DATOS", 1, false},
      {"[{\"body\":\"ERROR=abc\"}]", false, "Unknown error: abc", 1, false},
      {"[{\"body\":\"STATUS=KO&F5\"}]", false, "STATUS=KO", 1, false},
      {"[{\"close\":true},{\"close\":true},{\"body\":\"hello&F5\"}]", true, "", 3, false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.respuestas);
    TProtocolo_KPL p;
    Conecta(p, "\"/gete.php\":" + c.respuestas);
    // Requests of earlier rows are still recorded, so this row is measured by the difference.
    size_t const antes = servicio_.Lines("HTTP GET /gete.php").size();
    std::string const log_antes = quorv_test::ReadFileBytes(Fichero_Log());
    DString respuesta, error;
    std::vector<DString> items;
    std::string const url = "http://" + servicio_.Http_Host() + "/gete.php?sid=" + kSesion;
    EXPECT_EQ(p.Send_Request(url.c_str(), respuesta, items, nullptr, error), c.ok);
    EXPECT_EQ(std::string(error.c_str()).substr(0, c.error.size()), c.error);
    EXPECT_EQ(servicio_.Lines("HTTP GET /gete.php").size() - antes, c.peticiones);
    std::string const log = quorv_test::ReadFileBytes(Fichero_Log()).substr(log_antes.size());
    EXPECT_EQ(log.find("QTPErr:errcode=1004") != std::string::npos, c.linea_1004) << log;
  }
}

// The first state query is refused with error 420. The poll must log in once more and repeat the
// query, which then takes the second scripted answer, and the caller sees no error.
TEST_F(Kpl, AnErrorFourTwentyLogsInAgainAndThePollGoesOn) {
  TProtocolo_KPL p;
  std::string const datos = "STATUS=OK&F2000&Aeva&" + Item_B(1999, 'N', 100000, 'E', 200000, 5);
  Conecta(p, "\"/getstatee.php\":" + Cuerpos({"ERROR=420", "STATUS=OK&F2000"}) + ",\"/gete.php\":" + Cuerpos({datos}));
  // Counted after Conecta, so the one extra login can come only from the poll.
  size_t const logins = servicio_.Lines("HTTP GET /login.php").size();
  TListaDatosGPS lista;
  TErrorPr error;
  ASSERT_TRUE(Poll(p, lista, error)) << error.Message.c_str();
  EXPECT_EQ(servicio_.Lines("HTTP GET /login.php").size(), logins + 1);
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_STREQ(lista[0].Name.c_str(), "eva");
}

// Feeds the parser directly with split answers, with no connection. An "A" item names the user for
// the items that follow it, and each accepted position or message gives a record; a "D" item adds
// its text to the record already there.
TEST_F(Kpl, AnswerItemsAsATable) {
  std::string const b1 = Item_B(1000, 'N', 4150000, 'E', 212345, 35);
  std::string const b2 = Item_B(1001, 'S', 3312345, 'W', 7012345, -12);
  // Index 21 holds the N or S letter. The next two variants put a letter among the latitude digits
  // and give a latitude of 91 degrees. None of the three may produce a record.
  std::string const b_x = b1.substr(0, 21) + "X" + b1.substr(22);
  std::string const b_digito = b1.substr(0, 25) + "a" + b1.substr(26);
  std::string const b_91 = Item_B(1000, 'N', 9100000, 'E', 1, 1);
  struct Caso {
    std::string respuesta;
    bool ok;
    std::vector<std::string> nombres;  // of the records, in order
    std::string campo;                 // Command_Text or Text_18 of the last record
  };
  // An altitude cut to two or three digits is still accepted (41 or 42 characters), but 40
  // characters are too few. In "D00000A" the digits after the two-digit type are hexadecimal, so
  // 000A reads as 10. File names with a folder part or ".." are dropped, while "pic.png" passes.
  // Without a numeric F item the answer fails, yet the records read before stay in the list.
  Caso const casos[] = {
      {"STATUS=OK&Abob&" + b1 + "&" + b2 + "&F5", true, {"bob", "bob"}, ""},
      {"STATUS=OK&Abob&" + b_x + "&" + b1.substr(0, 40) + "&" + b_digito + "&" + b_91 + "&F5", true, {"XXXXXXXXXXXXXXXXXXXX"}, ""},
      {"STATUS=OK&Abob&" + b1.substr(0, 41) + "&F5", true, {"bob"}, ""},
      {"STATUS=OK&Abob&" + b1.substr(0, 42) + "&F5", true, {"bob"}, ""},
      {"STATUS=OK&Ac&Chello there&F5", true, {"c"}, "PRQTP:X907=hello there"},
      {"STATUS=OK&Am&Mhi&F5", true, {"m"}, "hi"},
      {"STATUS=OK&Ad&" + b1 + "&D00000A&F5", true, {"d"}, "Panic 10"},
      {"STATUS=OK&Ad&" + b1 + "&D0100FF&F5", true, {"d"}, "Puerta 255"},
      {"STATUS=OK&Ad&" + b1 + "&D07000001&F5", true, {"d"}, "Other 1"},
      {"STATUS=OK&Ad&" + b1 + "&D07zz&F5", true, {"d"}, ""},
      {"STATUS=OK&Ax&X611=abc&F5", true, {"x"}, "PRQTP:X611=abc"},
      {"STATUS=OK&Ax&X87=pic.png&F5", true, {"x"}, "PRQTP:X87=pic.png"},
      {"STATUS=OK&Ax&X87=../pic.png&X170=c:\\t.trk&X903=a/b.bmp&X903=..&F5", true, {"XXXXXXXXXXXXXXXXXXXX"}, ""},
      {"STATUS=OK&Abob&" + b1, false, {"bob"}, ""},
      {"STATUS=OK&Fabc", false, {"XXXXXXXXXXXXXXXXXXXX"}, ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.respuesta);
    TProtocolo_KPL p;
    TListaDatosGPS lista;
    // A new list already holds one record, which the first accepted item fills. If nothing is
    // accepted this marker survives, which tells an untouched record from a filled one.
    lista[0].Name = "XXXXXXXXXXXXXXXXXXXX";
    DString error;
    EXPECT_EQ(p.Parse_Answer(Items(c.respuesta), lista, error), c.ok);
    if (!c.ok) {
      EXPECT_STREQ(error.c_str(), "Error: Mensaje incompleto. Falta F.");
    }
    ASSERT_EQ(lista.Count(), static_cast<int32_t>(c.nombres.size()));
    for (int32_t i = 0; i < lista.Count(); ++i) {
      EXPECT_STREQ(lista[i].Name.c_str(), c.nombres[i].c_str()) << i;
      // An untouched record has no source name to check.
      if (c.nombres[i] != "XXXXXXXXXXXXXXXXXXXX") {
        EXPECT_STREQ(lista[i].Source_Name.c_str(), "Friends");
      }
    }
    TDatosGPSActual const& u = lista.Last();
    // Parameters arrive in Command_Text and plain texts in Text_18. Taking the first that is not
    // empty lets one column of the table serve both.
    std::string const campo = !u.Command_Text.IsEmpty() ? u.Command_Text.c_str() : u.Text_18.c_str();
    EXPECT_EQ(campo, c.campo);
  }
  // Signs, altitude and time of the two records of the first case.
  TProtocolo_KPL p;
  TListaDatosGPS lista;
  DString error;
  ASSERT_TRUE(p.Parse_Answer(Items("STATUS=OK&Abob&" + b1 + "&" + b2 + "&F5&G10&U77"), lista, error));
  TPuntoGrados g;
  // The item holds 3312345 with S and 7012345 with W, so both values must come back negative.
  lista[1].Position.Get_Grados(g);
  EXPECT_NEAR(g.lat, -33.12345, 1e-5);
  EXPECT_NEAR(g.lon, -70.12345, 1e-5);
  EXPECT_FLOAT_EQ(lista[1].Position.altitud, -12.0f);
  EXPECT_FLOAT_EQ(lista[0].Position.altitud, 35.0f);
  EXPECT_DOUBLE_EQ(lista[0].Time.Unix_Seconds(), 1000.0 + 946684800.0);
  EXPECT_TRUE(lista[0].Position_Valid);
  EXPECT_EQ(lista[0].Status, 1);
  EXPECT_EQ(p.Server_Time(), 5);
  EXPECT_EQ(p.U_Value(), 77);
  // The answer asked for G10, which is raised to the minimum of 30 seconds.
  EXPECT_EQ(p.Polling_Interval(), 30);
  // A list of two records is appended to.
  ASSERT_TRUE(p.Parse_Answer(Items("STATUS=OK&Aeva&Mhi&F6"), lista, error));
  EXPECT_EQ(lista.Count(), 3);
}

// The split is at the first "=", so "X907=a=b" keeps "a=b" as its value. With the prefixed flag
// the item must begin with "PRQTP:". The code and value of refused items are not compared.
TEST(KplParam, ParamItemsReadTheCodeAndTheValue) {
  struct Caso {
    char const* item;
    bool prefixed;
    bool ok;
    int32_t code;
    char const* value;
  };
  Caso const casos[] = {
      {"X611=abc", false, true, 611, "abc"}, {"PRQTP:X907=a=b", true, true, 907, "a=b"},
      {"X611", false, false, 0, ""},         {"Xab=1", false, false, 0, ""},
      {"", true, false, 0, ""},
  };
  for (Caso const& c : casos) {
    int32_t code = 0;
    DString value;
    EXPECT_EQ(TProtocolo_KPL::Parse_Param_Item(c.item, code, value, c.prefixed), c.ok) << c.item;
    if (c.ok) {
      EXPECT_EQ(code, c.code);
      EXPECT_STREQ(value.c_str(), c.value);
    }
  }
}

// Compares the engine's shift from WGS84 to ED50 with an independent program. If cs2cs is not
// installed, the test fails at once instead of being skipped.
TEST(KplDatum, PositionsAreShiftedFromWgs84AsCs2csShiftsThem) {
  ASSERT_TRUE(quorv_test::HavePeer("cs2cs"));
  quorv_test::Carga_Datums_Del_Programa();
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  *Coord_Settings().datum = ed50;
  TProtocolo_KPL p;
  TDatosGPSActual fix;
  // The datum is a global setting, so it is changed for this one parse and put back to 0 straight
  // after.
  bool const ok = p.Parse_Position(Item_B(1000, 'N', 4150000, 'E', 212345, 35).c_str(), fix, DString("u"));
  TPuntoGrados g;
  fix.Position.Get_Grados(g);
  *Coord_Settings().datum = 0;
  // Checked only after the datum is back at 0. An ASSERT leaves the function at once, and would
  // otherwise leave the tests that follow on the other datum.
  ASSERT_TRUE(ok);
  std::string const dir = quorv_test::TempDir();
  // The same point as the item: 4150000 is 41.5 and 212345 is 2.12345. EPSG:4326 takes the
  // latitude first, and EPSG:4230 is ED50, which also gives the latitude first.
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/kpl_cs2cs.txt", "41.5 2.12345 0\n"));
  ASSERT_EQ(quorv_test::RunCommand("cs2cs -f %.9f EPSG:4326 EPSG:4230 < '" + dir + "/kpl_cs2cs.txt' > '" + dir +
                                   "/kpl_cs2cs_out.txt'"),
            0);
  double lat = 0, lon = 0;
  ASSERT_EQ(std::sscanf(quorv_test::ReadFileBytes(dir + "/kpl_cs2cs_out.txt").c_str(), "%lf %lf", &lat, &lon), 2);
  // The engine's three-parameter shift against PROJ's: within a few metres.
  EXPECT_NEAR(g.lat, lat, 5e-5);
  EXPECT_NEAR(g.lon, lon, 5e-5);
  // Proves that a shift took place. If the engine and cs2cs both left the point where it was, the
  // two comparisons above would pass as well.
  EXPECT_GT(std::fabs(g.lat - 41.5) + std::fabs(g.lon - 2.12345), 1e-4);
}

// The first data answer has no record, so the poll waits for the interval and asks again; the
// second has one and ends the poll. Intervals are held between 30 and 3600 seconds: G600 is used
// as it is, G10 becomes 30 and G99999 becomes 3600.
TEST_F(Kpl, ThePollWaitsForTheServersIntervalAndKeepsTheLastTime) {
  struct Caso {
    char const* g;
    int64_t espera_s;
  };
  for (Caso const c : {Caso{"G600", 600}, Caso{"G10", 30}, Caso{"G99999", 3600}}) {
    SCOPED_TRACE(c.g);
    TProtocolo_KPL p;
    std::string const datos = "STATUS=OK&F3000&Aeva&" + Item_B(2999, 'N', 100000, 'E', 200000, 5);
    Conecta(p, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F3000"}) + ",\"/gete.php\":" +
                   Cuerpos({std::string("STATUS=OK&") + c.g + "&F3000", datos}));
    // Leaves out any wait made while connecting, so the sum belongs to the poll alone.
    g_esperado_ms = 0;
    TListaDatosGPS lista;
    TErrorPr error;
    ASSERT_TRUE(Poll(p, lista, error)) << error.Message.c_str();
    EXPECT_NEAR(static_cast<double>(g_esperado_ms.load()) / 1000.0, static_cast<double>(c.espera_s), 1.0);
    DString guardado;
    ASSERT_TRUE(TConfig::Global().GetPrivateProfileString2(guardado, "GPRS", "GPRS_Last_Time"));
    EXPECT_STREQ(guardado.c_str(), "3000");
  }
}

TEST_F(Kpl, TheFromTimeIsTheLastTimeWithinAnHourOfTheServersTime) {
  struct Caso {
    char const* ultimo;
    char const* fecha;
  };
  // With a server time of 100000 the window is 96400 to 100000. A last time of 0 is raised to
  // 96400, 99000 is sent as it is, and 200000, which lies in the future, is lowered to 100000.
  Caso const casos[] = {{"0", "96400"}, {"99000", "99000"}, {"200000", "100000"}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.ultimo);
    // Written for each row, because the poll of the row before has stored 100000 here.
    TConfig::Global().WritePrivateProfileString2("GPRS", "GPRS_Last_Time", c.ultimo);
    TProtocolo_KPL p;
    std::string const datos = "STATUS=OK&F100000&Aeva&" + Item_B(99999, 'N', 100000, 'E', 200000, 5);
    Conecta(p, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F100000"}) + ",\"/gete.php\":" + Cuerpos({datos}));
    TListaDatosGPS lista;
    TErrorPr error;
    ASSERT_TRUE(Poll(p, lista, error)) << error.Message.c_str();
    // The space that follows the value in the request line is part of the search, so a longer
    // number that starts with the same digits does not match.
    EXPECT_NE(servicio_.Lines("HTTP GET /gete.php").back().find(std::string("&fecha=") + c.fecha + " "), std::string::npos)
        << servicio_.Lines("HTTP GET /gete.php").back();
  }
}

TEST_F(Kpl, WithoutLoginOrWithAnExceptionThePollFailsWithItsText) {
  TProtocolo_KPL p;
  TListaDatosGPS lista;
  TErrorPr error;
  EXPECT_FALSE(Poll(p, lista, error));
  EXPECT_STREQ(error.Message.c_str(), "Error , no hay login");
  EXPECT_TRUE(error.Retryable);
  for (bool broadcast : {false, true}) {
    TProtocolo_KPL normal;
    TProtocolo_KPL_Broadcast difusion;
    TProtocolo_KPL& q = broadcast ? static_cast<TProtocolo_KPL&>(difusion) : normal;
    // The data answer has no record, which makes the poll wait and so reach the function that
    // throws.
    Conecta(q, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F3000"}) + ",\"/gete.php\":" + Cuerpos({"STATUS=OK&F3000"}));
    // Set after Conecta, so the exception can come only from the poll, and taken out again before
    // the next turn connects.
    TProtocolo_KPL::Set_Espera(Espera_Que_Lanza);
    EXPECT_FALSE(Poll(q, lista, error));
    TProtocolo_KPL::Set_Espera(Espera_Falsa);
    EXPECT_STREQ(error.Message.c_str(), broadcast ? "Exception in TProtocolo_KPL_Broadcast::Pregunta_Datos_Actual"
                                                  : "Exception in TProtocolo_KPL::Pregunta_Datos_Actual");
  }
  TPuertoCom port;
  // The inner handler checks the text and then throws the same object again, so that EXPECT_THROW
  // can check its type. The leading space belongs to the message.
  EXPECT_THROW(
      {
        try {
          p.Envia_Punto(port, TDatosGPSActual(), 0);
        } catch (TErrorPr const& e) {
          EXPECT_STREQ(e.Message.c_str(), " TProtocolo_KPL::Envia_Punto no debug!");
          throw;
        }
      },
      TErrorPr);
}

TEST_F(Kpl, BroadcastAgeingDropsOldRecordsAndKeepsMessagesOfUsersStillThere) {
  // The fake clock in the service's time, 800000000. The old records are two hours behind it.
  uint32_t const ahora = static_cast<uint32_t>(g_reloj.load() - 946684800.0);
  uint32_t const viejo = ahora - 7200;
  struct Caso {
    std::string respuesta;
    std::vector<std::string> nombres;
  };
  // In the first row ann's position is too old and goes, dan's position and message both stay, and
  // bob's message goes because he has no position in the list. In the second row both positions
  // are old, but the list keeps its first record instead of becoming empty.
  Caso const casos[] = {
      {"Aann&" + Item_B(viejo, 'N', 1, 'E', 1, 1) + "&Adan&" + Item_B(ahora, 'N', 1, 'E', 1, 1) + "&Mhello&Abob&Mbye",
       {"dan", "dan"}},
      {"Aann&" + Item_B(viejo, 'N', 1, 'E', 1, 1) + "&Abob&" + Item_B(viejo, 'N', 1, 'E', 1, 1), {"ann"}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.respuesta);
    TProtocolo_KPL_Broadcast b;
    Conecta(b, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F" + std::to_string(ahora)}) + ",\"/gete.php\":" +
                   Cuerpos({"STATUS=OK&F" + std::to_string(ahora) + "&" + c.respuesta}));
    TListaDatosGPS lista;
    TErrorPr error;
    ASSERT_TRUE(Poll(b, lista, error)) << error.Message.c_str();
    ASSERT_EQ(lista.Count(), static_cast<int32_t>(c.nombres.size()));
    for (int32_t i = 0; i < lista.Count(); ++i) EXPECT_STREQ(lista[i].Name.c_str(), c.nombres[i].c_str()) << i;
    EXPECT_STREQ(lista[0].Source_Name.c_str(), "Brod");
  }
}

// The data answer lacks its F item, so the poll fails and sends a report to /regerror.php. The
// report carries the full address in hexadecimal, while the log has the session replaced by
// asterisks.
TEST_F(Kpl, AFailedQueryIsReportedInHexadecimalAndLoggedMasked) {
  TProtocolo_KPL p;
  Conecta(p, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F3000"}) + ",\"/gete.php\":" + Cuerpos({"STATUS=OK&Ax"}) +
                 ",\"/regerror.php\":" + Cuerpos({"OK"}));
  std::string const log_antes = quorv_test::ReadFileBytes(Fichero_Log());
  TListaDatosGPS lista;
  TErrorPr error;
  EXPECT_FALSE(Poll(p, lista, error));
  EXPECT_STREQ(error.Message.c_str(), "Error: Mensaje incompleto. Falta F.");
  // The server time 3000 is less than an hour, so the query asks from 0.
  std::string const fallida = "http://" + servicio_.Http_Host() + "/gete.php?sid=" + kSesion + "&fecha=0";
  auto const informes = servicio_.Lines("HTTP GET /regerror.php");
  ASSERT_EQ(informes.size(), 1u);
  // Lines returns what follows the given prefix, so the text begins at "?". The received answer,
  // "STATUS=OK&Ax", has 12 characters, hence rxlen=12.
  EXPECT_EQ(informes[0], std::string("?sid=") + kSesion + "&urlerr=" + KPL_Hex(fallida.c_str()).c_str() + "&err=" +
                             KPL_Hex("Error: Mensaje incompleto. Falta F.").c_str() + "&rxlen=12 HTTP/1.1");
  // Two capital digits for each byte. A byte above 7F must also give just two, without its sign
  // being extended.
  EXPECT_STREQ(KPL_Hex("a\xD3").c_str(), "61D3");
  std::string const log = quorv_test::ReadFileBytes(Fichero_Log()).substr(log_antes.size());
  std::string const enmascarada = "http://" + servicio_.Http_Host() + "/gete.php?sid=***&fecha=0";
  EXPECT_NE(log.find("tx=" + enmascarada), std::string::npos) << log;
}

// Takes the session through the ways it could reach a log: the address of a good query, the text
// of a refused login and the address of a failed query.
TEST_F(Kpl, TheLogsHoldTheInteractionsButNeverTheSession) {
  TProtocolo_KPL p;
  std::string const datos = "STATUS=OK&F3000&Aeva&" + Item_B(2999, 'N', 100000, 'E', 200000, 5);
  Conecta(p, "\"/getstatee.php\":" + Cuerpos({"STATUS=OK&F3000"}) + ",\"/gete.php\":" + Cuerpos({datos}));
  TListaDatosGPS lista;
  TErrorPr error;
  ASSERT_TRUE(Poll(p, lista, error)) << error.Message.c_str();
  // A login whose answer is logged with its session, and a failed query.
  servicio_.Script("{\"http\":{\"/login.php\":" + Cuerpos({std::string("ERROR=406&SESSION_ID=") + kSesion}) + "}}");
  DString texto;
  EXPECT_FALSE(p.Login(nullptr, texto));
  // With no page scripted the query gets no usable answer, so its address goes through the error
  // path.
  servicio_.Script("{\"http\":{}}");
  DString respuesta;
  std::vector<DString> items;
  std::string const url = "http://" + servicio_.Http_Host() + "/gete.php?sid=" + kSesion;
  EXPECT_FALSE(p.Send_Request(url.c_str(), respuesta, items, nullptr, texto));

  std::string const interacciones = quorv_test::ReadFileBytes(Fichero_Interacciones());
  std::string const comun = quorv_test::ReadFileBytes(Fichero_Log());
  EXPECT_EQ(interacciones.find(kSesion), std::string::npos);
  EXPECT_EQ(comun.find(kSesion), std::string::npos);
  // One entry is the page name with the masked address, the answer and then the date, each ended
  // by CR LF.
  std::string const linea = "gete: tx=http://" + servicio_.Http_Host() + "/gete.php?sid=***&fecha=0\r\nrx=" + datos + "\r\n";
  size_t const en = interacciones.find(linea);
  ASSERT_NE(en, std::string::npos) << interacciones;
  // The date takes 19 characters and its CR LF two more, hence 21.
  std::string const fecha = interacciones.substr(en + linea.size(), 21);
  int y, mo, d, h, mi, s;
  EXPECT_EQ(std::sscanf(fecha.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s), 6) << fecha;
  EXPECT_EQ(fecha.substr(19, 2), "\r\n");
  EXPECT_NE(interacciones.find("getstatee: tx="), std::string::npos);
}

// Letters, digits and "=" stay as they are; the other bytes tried become "%" and two capital
// hexadecimal digits. A session value ends at "&", at CR or at the end of the text, and an empty
// one is masked too.
TEST(KplEncoding, ValuesAndMasks) {
  EXPECT_STREQ(KPL_Encode_Value("X611=a b&c#%+\x01\xE9").c_str(), "X611=a%20b%26c%23%25%2B%01%E9");
  EXPECT_STREQ(KPL_Mask_Session("a?sid=abc&x=1 SESSION_ID=zz\r\nsid=").c_str(), "a?sid=***&x=1 SESSION_ID=***\r\nsid=***");
}

// A stop asked while the poll waits for the interval ends it within a second.
class KplThreads : public ::testing::Test {};

// Runs on real time with a real second thread, so it uses a fixture without the fakes and sets and
// restores the link settings itself.
TEST_F(KplThreads, AStopDuringTheWaitEndsThePollWithinASecond) {
  quorv_test::ServicioKpl servicio(quorv_test::NewTempSubdir("kpl_stop"));
  ASSERT_TRUE(servicio.Ok());
  Ajusta_Enlace(servicio.Http_Host());
  servicio.Script("{\"http\":{\"/login.php\":" + Cuerpos({"STATUS=OK&SESSION_ID=abc"}) + ",\"/getstatee.php\":" +
                  Cuerpos({"STATUS=OK&F3000"}) + ",\"/gete.php\":" + Cuerpos({"STATUS=OK&F3000"}) + "}}");
  TProtocolo_KPL p;
  // Removes any replaced wait. With Espera_Falsa the interval would pass at once and there would
  // be nothing to interrupt.
  TProtocolo_KPL::Set_Espera(nullptr);
  TPuertoCom port;
  DString nombre;
  int32_t producto = 0;
  TErrorPr error;
  ASSERT_TRUE(p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error));
  TMonitorProc monitor;
  TListaDatosGPS lista;
  std::atomic<int64_t> parado_en{0};
  std::thread parador([&] {
    // Gives the poll time to make its two queries and enter the wait, so that the stop arrives
    // during it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Noted before the cancel, so the measured time covers the whole reaction. It is atomic
    // because another thread writes it.
    parado_en = std::chrono::steady_clock::now().time_since_epoch().count();
    monitor.Cancelar();
  });
  bool const ok = p.Pregunta_Datos_Actual(lista, port, &monitor, 0, error, 0);
  int64_t const fin = std::chrono::steady_clock::now().time_since_epoch().count();
  // Joined before any check, because destroying a thread that is still joinable ends the program.
  parador.join();
  EXPECT_FALSE(ok);
  EXPECT_STREQ(error.Message.c_str(), "Error orden STOP");
  // One second for the poll to notice the stop, plus 100 ms of margin for scheduling.
  EXPECT_LT(std::chrono::steady_clock::duration(fin - parado_en.load()), std::chrono::milliseconds(1100));
  TConfig::Global().Set_Link_Settings(TConfigComm());
}

}  // namespace

namespace {

// What a reader hands to the data store.
class AlmacenDoble : public TControlFlota {
 public:
  // Called from the reader thread while the test reads the names, hence the mutex. The base class
  // stores the fix first, outside the lock, so a name that appears in the list has already been
  // through the store. The base's result is ignored.
  bool New_Fix(int32_t source, TDatosGPSActual const& fix) override {
    TControlFlota::New_Fix(source, fix);
    std::lock_guard<std::mutex> l(m_);
    nombres_.push_back(fix.Name.c_str());
    return true;
  }
  // Returns a copy, so the caller can look at it while the reader goes on adding names.
  std::vector<std::string> Nombres() {
    std::lock_guard<std::mutex> l(m_);
    return nombres_;
  }

 private:
  std::mutex m_;
  std::vector<std::string> nombres_;
};

std::mutex g_esperas_m;
std::vector<uint32_t> g_esperas;
// Notes the wait the reader asked for and sleeps just 5 ms, enough to keep its loop from spinning.
// The lock is released before the sleep so that the test can look at the list meanwhile.
void Espera_Lector(TThreadTiempoReal&, uint32_t ms) {
  {
    std::lock_guard<std::mutex> l(g_esperas_m);
    g_esperas.push_back(ms);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool Hasta(std::function<bool()> cond, int ms = 20000) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < fin) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look after the deadline, in case the condition became true during the final sleep.
  return cond();
}

class KplReaderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servicio_.Ok());
    g_reloj = 800000000.0 + 946684800.0;
    Set_Reloj(Reloj_Falso);
    TProtocolo_KPL::Set_Espera(Espera_Falsa);
    TThreadTiempoReal::Set_Wait_For_Tests(Espera_Lector);
    Ajusta_Enlace(servicio_.Http_Host());
    // The protocol list is global and TearDown leaves the entry in it, so it is added only if the
    // name is not there yet.
    if (Protocol_List().Find_By_Name("Quorv-Friends") < 0) Protocol_List().Add(new TProtocolo_KPL());
    TConfigPuertos& puertos = TConfig::Global().Puertos;
    // Works on a copy, which takes effect only with Set_Port. The index has to be the one given to
    // the reader in the test, and the protocol name has to match the one registered above.
    TConfigPuerto e = puertos.Get_Port(2);
    e.Port_Id = -103;
    e.Last_Detected_Port = -103;
    e.Protocol_Name = "Quorv-Friends";
    puertos.Set_Port(2, e);
  }
  void TearDown() override {
    TThreadTiempoReal::Set_Wait_For_Tests(nullptr);
    TProtocolo_KPL::Set_Espera(nullptr);
    Set_Reloj(nullptr);
    TConfig::Global().Set_Link_Settings(TConfigComm());
  }
  quorv_test::ServicioKpl servicio_{quorv_test::NewTempSubdir("kpl_lector")};
};

TEST_F(KplReaderThreads, AReaderOnANetworkEntryHandsTheServicesRecordsAndWaitsTwoSecondsAfterAFailure) {
  // Equal to the fake clock in the service's time, so the two positions are 5 and 4 seconds old.
  uint32_t const t = 800000000;
  std::string const datos = "STATUS=OK&F" + std::to_string(t) + "&Aeva&" + Item_B(t - 5, 'N', 100000, 'E', 200000, 5) +
                            "&Abob&" + Item_B(t - 4, 'N', 100100, 'E', 200100, 6);
  servicio_.Script("{\"http\":{\"/login.php\":" + Cuerpos({"STATUS=OK&SESSION_ID=abc"}) + ",\"/getstatee.php\":" +
                   Cuerpos({"STATUS=OK&F" + std::to_string(t)}) + ",\"/gete.php\":" + Cuerpos({datos}) + "}}");
  {
    std::lock_guard<std::mutex> l(g_esperas_m);
    g_esperas.clear();
  }
  // The store and the event double are declared before the reader, so they are destroyed after it
  // and outlive its use of them.
  AlmacenDoble almacen;
  quorv_test::EventoGPSDoble evento;
  TThreadTiempoReal lector(2, &almacen);
  lector.Start(&evento);
  // At least two, because the fake repeats its answer and the reader may already have handed over
  // the same records again. Just the first two are compared.
  ASSERT_TRUE(Hasta([&] { return almacen.Nombres().size() >= 2; }));
  EXPECT_EQ(almacen.Nombres()[0], "eva");
  EXPECT_EQ(almacen.Nombres()[1], "bob");
  // The service stops answering: every reading fails, and the reader waits 2 s after each.
  servicio_.Script("{\"http\":{\"/gete.php\":[{\"close\":true}],\"/getstatee.php\":[{\"close\":true}]}}");
  ASSERT_TRUE(Hasta([&] {
    std::lock_guard<std::mutex> l(g_esperas_m);
    return g_esperas.size() >= 3;
  }));
  // Stopped before the lock is taken. A reader inside Espera_Lector needs the same mutex, and
  // could not finish while the test held it.
  lector.Stop();
  std::lock_guard<std::mutex> l(g_esperas_m);
  // The list also covers the time when the service still answered, so a wait of another length
  // there would fail the test too.
  for (uint32_t ms : g_esperas) EXPECT_EQ(ms, 2000u);
}

}  // namespace
