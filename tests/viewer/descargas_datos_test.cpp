// The data server's packages and the tracking server's channels: the readers of both answers, and the
// viewer's downloads against the loopback support server (tests/support/servidor_http.py) with canned
// answers.

#include "engine/viewer/descargas_datos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/protocolo_kpl.h"
#include "engine/gps/rscombase.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"
#include "tests/support/servidor_http.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::ReadFileBytes;
using quorv_test::ServidorHttp;
using quorv_test::WriteFileBytes;

// A DString may hand back a null c_str(), and building a std::string from null is undefined, so
// null reads as empty text here.
std::string S(DString const& d) { return d.c_str() != nullptr ? d.c_str() : ""; }

constexpr char kInicio[] = "START=QuorvGPS TarvikData";
constexpr char kFin[] = "END=QuorvGPS TarvikData";

// The order of the cases shows the precedence: the server's own "ERROR=" text is passed on as it
// is and not marked for logging, while an answer of the wrong shape gets a numbered text and is
// marked. Two markers with nothing between them give "4" or "5" depending on the `lista` flag, and
// a missing first or last marker gives "6".
TEST(DatosPaquetes, DataListAnswersAreCheckedAndTheirEntriesShownWithSizes) {
  struct Caso {
    char const* respuesta;
    bool lista;
    char const* codigo;  // null: the text after "ERROR=" (in `error`), "": accepted
    char const* error;
    bool registrar;
  } const casos[] = {
      {"ERROR=No packages for this device", true, nullptr, "No packages for this device", false},
      {"START=QuorvGPS TarvikData\r\nEND=QuorvGPS TarvikData", true, "4", nullptr, true},
      {"START=QuorvGPS TarvikData\r\nEND=QuorvGPS TarvikData", false, "5", nullptr, true},
      {"START=QuorvGPS TarvikData\r\n1=a\r\n2=b", true, "6", nullptr, true},
      {"<html>\r\n1=a\r\nEND=QuorvGPS TarvikData", true, "6", nullptr, true},
      {"START=QuorvGPS TarvikData\r\n1=a\r\nEND=QuorvGPS TarvikData\r\n", true, "", nullptr, false},
  };
  for (Caso const& c : casos) {
    std::vector<DString> lineas;
    DString error;
    bool registrar = false;
    bool const bien = Check_Data_List(c.respuesta, c.lista, lineas, error, registrar);
    EXPECT_EQ(registrar, c.registrar) << c.respuesta;
    // The accepted answer gives three lines because both markers stay in `lineas`, and the line
    // break after END adds no empty fourth one.
    if (c.codigo != nullptr && c.codigo[0] == 0) {
      EXPECT_TRUE(bien) << c.respuesta;
      EXPECT_EQ(lineas.size(), 3u) << c.respuesta;
      continue;
    }
    EXPECT_FALSE(bien) << c.respuesta;
    std::string const esperado = c.codigo != nullptr ? S(Data_Server_Error(c.codigo)) : c.error;
    EXPECT_EQ(S(error), esperado) << c.respuesta;
  }
  // Without the language file the built-in text names the code.
  EXPECT_NE(S(Data_Server_Error("4")).find('4'), std::string::npos);

  // The unit goes up while the number is above 16384, and division cuts the fraction. 16384 itself
  // stays in bytes; 20000 / 1024 gives 19 Kb; 20000000 is 19531 Kb, still too many, so it becomes
  // 19 Mb. A line without a size is shown unchanged.
  struct Tam {
    char const* linea;
    char const* texto;
  } const tams[] = {
      {"1=a|20000", "1=a (19 Kb)"},
      {"2=b|20000000", "2=b (19 Mb)"},
      {"3=c|16384", "3=c (16384 bytes)"},
      {"4=d", "4=d"},
      // Above 16384 Mb the unit is Gb, so the number stays true.
      {"5=e|40000000000", "5=e (37 Gb)"},
  };
  for (Tam const& t : tams) EXPECT_EQ(S(Data_List_Choice(t.linea)), t.texto) << t.linea;

  // An entry has to match by place and by number, the number being the index plus one. Index 2
  // finds the third entry, but that is numbered 4 and not 3; index 3 would fit the number 4, but
  // no entry stands in that place. The size after the bar is not part of the kind.
  std::string const lista = std::string(kInicio) + "\r\n1=MAPAS|20000\r\n2=RADARES\r\n4=X|1\r\n" + kFin;
  struct Item {
    int32_t indice;
    char const* tipo;  // null: refused with "7"
  } const items[] = {{0, "MAPAS"}, {1, "RADARES"}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
  for (Item const& it : items) {
    DString tipo;
    DString error;
    bool const bien = Data_List_Item_Kind(lista.c_str(), it.indice, tipo, error);
    EXPECT_EQ(bien, it.tipo != nullptr) << it.indice;
    if (it.tipo != nullptr) {
      EXPECT_EQ(S(tipo), it.tipo);
    } else {
      EXPECT_EQ(S(error), S(Data_Server_Error("7")));
    }
  }
}

// Package lines steer where files go: only single names below the three folders, never a program.
TEST(DatosPaquetes, PackageLinesArePlacedBelowTheirFolderAndHostileOnesRefused) {
  // Only the radar folder ends in a backslash; the expected folders below end in exactly one
  // either way.
  TCarpetasPaquete carpetas;
  carpetas.mapas = "\\t\\maps";
  carpetas.radares = "\\t\\radars\\";
  carpetas.datos = "\\t\\data";
  // The folder part has to start with a known root followed by a slash, so "Mapsx" does not pass
  // for "Maps", and its slashes become backslashes with empty parts dropped, as in "x//y". Parts
  // holding "..", a backslash or a colon refuse the line, and so do such names. The line needs
  // exactly three fields with a name that is not empty, and the program extensions match in either
  // case.
  struct Caso {
    char const* linea;
    char const* carpeta;  // null: refused
    char const* nombre;
  } const casos[] = {
      {"1=/documents/Maps/|http://h/a.map|a.map", "\\t\\maps\\", "a.map"},
      {"2=/documents/Maps/Spain/Madrid/|http://h/b|b.map", "\\t\\maps\\Spain\\Madrid\\", "b.map"},
      {"3=/documents/Radars/|http://h/r|r.txt", "\\t\\radars\\", "r.txt"},
      {"4=/documents/Data/x//y|http://h/d|d.txt", "\\t\\data\\x\\y\\", "d.txt"},
      {"5=/documents/Maps/../../etc/|http://h/a|a.map", nullptr, nullptr},
      {"6=/documents/Maps/a\\b/|http://h/a|a.map", nullptr, nullptr},
      {"7=/documents/Maps/c:/|http://h/a|a.map", nullptr, nullptr},
      {"8=/documents/Maps/|http://h/a|/etc/passwd", nullptr, nullptr},
      {"9=/documents/Maps/|http://h/a|..\\x.map", nullptr, nullptr},
      {"10=/documents/Maps/|http://h/a|C:x.map", nullptr, nullptr},
      {"11=/documents/Maps/|http://h/a|..", nullptr, nullptr},
      {"12=/elsewhere/|http://h/a|a.map", nullptr, nullptr},
      {"13=/documents/Mapsx/|http://h/a|a.map", nullptr, nullptr},
      {"14=/documents/Data/|http://h/a|tool.EXE", nullptr, nullptr},
      {"15=/documents/Data/|http://h/a|lib.dll", nullptr, nullptr},
      {"16=/documents/Data/|http://h/a|lib.so", nullptr, nullptr},
      {"17=/documents/Data/|http://h/a", nullptr, nullptr},
      {"18=/documents/Data/|http://h/a|b|c", nullptr, nullptr},
      {"19=/documents/Data/|http://h/a|", nullptr, nullptr},
  };
  for (Caso const& c : casos) {
    TFicheroPaquete f;
    DString error;
    bool const bien = Package_File_Line(c.linea, carpetas, f, error);
    EXPECT_EQ(bien, c.carpeta != nullptr) << c.linea;
    if (c.carpeta != nullptr) {
      EXPECT_EQ(S(f.carpeta), c.carpeta) << c.linea;
      EXPECT_EQ(S(f.nombre), c.nombre) << c.linea;
    } else {
      // Every refusal in the table gives the same text, so the reason for it cannot be told from
      // `error`.
      EXPECT_EQ(S(error), S(Data_Server_Error("3"))) << c.linea;
    }
  }
  // A folder not configured takes nothing.
  carpetas.datos = "";
  TFicheroPaquete f;
  DString error;
  EXPECT_FALSE(Package_File_Line("1=/documents/Data/|http://h/a|d.txt", carpetas, f, error));
}

// The server's time may differ from the device's by 600 seconds either way: 1800000600 passes
// against 1800000000, while 1800000601 and 1799999399 are one second too far. The version is
// checked before the date, and the date before the channels.
TEST(DatosPaquetes, ChannelListsAreCheckedAgainstTheDeviceClock) {
  // The device time is handed in as an argument, so these cases do not depend on the clock of the
  // machine running them.
  double const ahora = 1800000000.0;
  struct Caso {
    char const* texto;
    char const* error;  // null: accepted
    int canales;
  } const casos[] = {
      {"channel_list_version=1\r\nfecha=1800000000\r\n", "Error downloading index chanels from Internet. wrong version",
       0},
      {"", "Error downloading index chanels from Internet. wrong version", 0},
      {"channel_list_version=2", "Error downloading index chanels from Internet.", 0},
      {"channel_list_version=2\r\ndate=1800000000", "Error downloading index chanels from Internet. wrong date", 0},
      {"channel_list_version=2\r\nfecha=18x", "Error downloading index chanels from Internet. wrong date", 0},
      {"channel_list_version=2\r\nfecha=1800000601\r\nA|1",
       "This PDA seems to have an incorrect time/date. The server time is this: 1800000601", 0},
      {"channel_list_version=2\r\nfecha=1799999399\r\nA|1",
       "This PDA seems to have an incorrect time/date. The server time is this: 1799999399", 0},
      {"channel_list_version=2\r\nfecha=1800000600\r\nA|1|x\r\nnothing\r\nB|2", nullptr, 2},
  };
  for (Caso const& c : casos) {
    std::vector<TCanalBroadcast> canales;
    DString error;
    bool const bien = Parse_Channel_List(c.texto, ahora, canales, error);
    EXPECT_EQ(bien, c.error == nullptr) << c.texto;
    if (c.error != nullptr) {
      EXPECT_EQ(S(error), c.error);
    }
    // A refused list leaves no channels, even when a good line such as "A|1" follows the date. In
    // the accepted case the line without a bar is skipped and the third field of "A|1|x" is
    // ignored, which leaves two.
    EXPECT_EQ(static_cast<int>(canales.size()), c.canales) << c.texto;
  }
  // In the expected text the first 2 counts the channels and the second is the argument passed in.
  // The viewer's own list further down, with one more entry, shows them apart as "3,2,...".
  std::vector<TCanalBroadcast> canales;
  DString error;
  ASSERT_TRUE(
      Parse_Channel_List("channel_list_version=2\r\nfecha=1800000000\r\nOne|c1\r\nTwo|c2", ahora, canales, error));
  EXPECT_EQ(S(canales[1].nombre), "Two");
  EXPECT_EQ(S(Channel_Choice_Text(canales, 2)), "2,2,c1,c2,");
}

// The private password leaves only over https, and logs show the address without it.
TEST(DatosPaquetes, ThePrivatePasswordGoesOverHttpsOnlyAndNeverIntoALog) {
  // Without a scheme the password decides it: http when there is none, https when there is one. A
  // scheme that is given is kept, so http together with a password is refused, with the scheme
  // recognised in capitals too. One closing slash of the host is dropped and the password is
  // percent-encoded.
  struct Caso {
    char const* host;
    char const* clave;
    char const* url;  // null: refused with the text
    char const* error;
  } const casos[] = {
      {"track.example:8080", "", "http://track.example:8080/broadcast/channel_embedded.php?ver=2&lang=3&pw=", nullptr},
      {"track.example", "s3cret", "https://track.example/broadcast/channel_embedded.php?ver=2&lang=3&pw=s3cret",
       nullptr},
      {"https://track.example/", "a b", "https://track.example/broadcast/channel_embedded.php?ver=2&lang=3&pw=a%20b",
       nullptr},
      {"HTTP://track.example", "s3cret", nullptr, "The private channel password is sent over https only"},
      {"", "", nullptr, "No server configured"},
  };
  for (Caso const& c : casos) {
    DString url;
    DString error;
    bool const bien = Channel_List_Url(c.host, 3, c.clave, url, error);
    EXPECT_EQ(bien, c.url != nullptr) << c.host;
    if (c.url != nullptr) {
      EXPECT_EQ(S(url), c.url);
    } else {
      EXPECT_EQ(S(error), c.error);
    }
  }
  // The mask covers the value up to the next "&" or the end of the address. The whole parameter
  // name must match, so "xpw" keeps its value.
  EXPECT_EQ(S(Url_For_Log("https://h/b.php?ver=2&pw=s3cret")), "https://h/b.php?ver=2&pw=***");
  EXPECT_EQ(S(Url_For_Log("https://h/b.php?pw=s3cret&lang=1")), "https://h/b.php?pw=***&lang=1");
  EXPECT_EQ(S(Url_For_Log("https://h/b.php?xpw=1")), "https://h/b.php?xpw=1");
}

// ---- The viewer against the loopback server ----

class Destino : public TEventoGPS {
 public:
  // An error arrives as a heap object whose pointer travels in the LPARAM, and the receiver has to
  // free it. Other messages carry no object to delete here. No lock is taken, so nothing may still
  // be posting when this object goes.
  ~Destino() override {
    for (auto const& m : recibidos_) {
      if (m.first == kTiempoRealError) delete reinterpret_cast<TErrorTiempoReal*>(m.second);
    }
  }
  void Post(uint32_t, WPARAM w, LPARAM l) override { Anota(w, l); }
  void Post_Once(uint32_t, WPARAM w, LPARAM l) override { Anota(w, l); }

 private:
  // Both ways of posting end here, and the lock lets them append from different threads at once.
  // Post_Once does not drop repeats in this receiver, so each error object is still kept and
  // freed.
  void Anota(WPARAM w, LPARAM l) {
    std::lock_guard<std::mutex> g(m_);
    recibidos_.emplace_back(w, l);
  }
  std::mutex m_;
  std::vector<std::pair<WPARAM, LPARAM>> recibidos_;
};

// What the callbacks below saw, for the tests to compare. Message boxes and processes add up until
// a test clears them, whereas the options and the question hold just the latest ones.
struct Respuestas {
  std::vector<std::string> cajas;
  std::vector<std::string> opciones;
  std::string pregunta;
  std::vector<std::string> procesos;
  // The host's page: cancels the process once this holds.
  std::function<bool(TMonitorProc&)> cancela_si;
};

// Pagina reaches the answers through this pointer because it is registered with a null user
// pointer. It is valid only between SetUp and TearDown.
Respuestas* g_respuestas = nullptr;

int32_t Caja(void* u, char const* texto, char const*, uint32_t, int32_t) {
  static_cast<Respuestas*>(u)->cajas.emplace_back(texto);
  return 1;
}

// It records the options and returns at once without choosing one. The tests make the choice
// themselves afterwards, through Download_List_Item or Channel_Chosen.
int32_t Radio(void* u, char const*, char const*, Vector<DString>& opciones, int32_t) {
  auto* r = static_cast<Respuestas*>(u);
  r->opciones.clear();
  for (int32_t i = 0; i < opciones.Count(); ++i) r->opciones.push_back(S(opciones[i]));
  return 1;
}

// Only the question is noted and no text is given back; a typed password is delivered separately
// with Private_Channel_Entered.
int32_t Texto(void* u, char const*, char const* texto, char const*, int32_t) {
  static_cast<Respuestas*>(u)->pregunta = texto;
  return 1;
}

// Without a cancel condition it notes the description and returns false straight away. With one it
// polls until the process sets `finalizado`, so the work has to run on another thread or the loop
// would not end. After the cancel it goes on waiting, and `cancelado` keeps Cancelar from being
// called again on each turn.
bool Pagina(void*, TMonitorProc& monitor, char const*, char const* descripcion, bool&, EModoProcesosLentos, bool) {
  Respuestas* r = g_respuestas;
  r->procesos.emplace_back(descripcion != nullptr ? descripcion : "");
  if (!r->cancela_si) return false;
  bool cancelado = false;
  while (monitor.finalizado.load() == 0) {
    if (!cancelado && r->cancela_si(monitor)) {
      monitor.Cancelar();
      cancelado = true;
    }
    std::this_thread::yield();
  }
  return true;
}

// One support server serves the whole suite from one answers folder, while each test gets a new
// root folder, viewer and document. Canned answers stay there from one test to the next, so a test
// has to write each answer it relies on before asking for it.
class VisorDescargasThreads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    respuestas_dir_ = new std::string(quorv_test::NewTempSubdir("descargas_srv"));
    ServidorHttp::Opciones o;
    o.carpeta = *respuestas_dir_;
    // The log lies beside the answers folder and not inside it, so it is not among the files meant
    // to be served.
    servidor_ = new ServidorHttp(*respuestas_dir_ + ".log", o);
  }
  static void TearDownTestSuite() {
    delete servidor_;
    delete respuestas_dir_;
  }
  void SetUp() override {
    ASSERT_NE(servidor_->Puerto(), 0) << "the support server did not start (/usr/bin/python3)";
    raiz_ = quorv_test::NewTempSubdir("descargas");
    for (char const* d : {"maps", "radars", "data"}) fs::create_directories(raiz_ + "/" + d);
    TConfig& c = TConfig::Global();
    // The configuration is shared by the whole process, so the three folders are copied as text
    // before they are replaced, and TearDown writes them back.
    antes_maps_ = c.Maps2.c_str();
    antes_data_ = c.Data.c_str();
    antes_radares_ = c.SpeedCams.c_str();
    c.Maps2 = plat::InternalName((raiz_ + "/maps").c_str()).c_str();
    c.Data = plat::InternalName((raiz_ + "/data").c_str()).c_str();
    c.SpeedCams = plat::InternalName((raiz_ + "/radars").c_str()).c_str();
    c.Data_Server = ("127.0.0.1:" + std::to_string(servidor_->Puerto())).c_str();
    // This has to be set before Pagina is installed, since Pagina uses the pointer without a null
    // check.
    g_respuestas = &r_;
    SetCallbackProcesosLentos(Pagina, nullptr);
    documento_ = new TDatos_QuorvGPS_Pocket();
    documento_->funcion_message_box = Caja;
    documento_->usuario_message_box = &r_;
    visor_.Bind_Document(documento_);
    visor_.callback_ask_radio = Radio;
    visor_.callback_ask_radio_user = &r_;
  }
  void TearDown() override {
    // The document goes while the page callback and its answers are still in place. With
    // g_respuestas cleared first, a slow process started during the deletion would make Pagina
    // follow a null pointer. The viewer is a fixture member and outlives the document.
    delete documento_;
    SetCallbackProcesosLentos(nullptr, nullptr);
    g_respuestas = nullptr;
    TConfig& c = TConfig::Global();
    c.Maps2 = antes_maps_.c_str();
    c.Data = antes_data_.c_str();
    c.SpeedCams = antes_radares_.c_str();
    c.Data_Server = "";
  }
  // The file name selects the request it answers: "tarvikdata_" plus the kind for a data request,
  // "channel_list" for the channels, and other names through the address made by Url.
  static void Respuesta(std::string const& nombre, std::string const& texto) {
    WriteFileBytes(*respuestas_dir_ + "/" + nombre, texto);
  }
  static std::string Lista(std::vector<std::string> const& lineas) {
    std::string r = std::string(kInicio) + "\r\n";
    for (auto const& l : lineas) r += l + "\r\n";
    return r + kFin + "\r\n";
  }
  static std::string Url(std::string const& fichero) { return servidor_->Url("/files/" + fichero); }
  // Every file below the root, as "folder/name".
  std::vector<std::string> Escritos() {
    std::vector<std::string> r;
    for (auto const& e : fs::recursive_directory_iterator(raiz_)) {
      // Folders are listed as well as files, so a folder that should not have been made also shows
      // up in the comparisons.
      r.push_back(fs::relative(e.path(), raiz_).string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(r.begin(), r.end());
    return r;
  }

  static std::string* respuestas_dir_;
  static ServidorHttp* servidor_;
  std::string raiz_;
  std::string antes_maps_;
  std::string antes_data_;
  std::string antes_radares_;
  // Declared before the viewer and so destroyed after it, because the viewer holds its address as
  // the callbacks' user pointer.
  Respuestas r_;
  TVisor_QuorvGPSPocket visor_;
  // Null at first because TearDown also runs when the port check in SetUp fails, and deleting null
  // does nothing.
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
};

std::string* VisorDescargasThreads::respuestas_dir_ = nullptr;
ServidorHttp* VisorDescargasThreads::servidor_ = nullptr;

TEST_F(VisorDescargasThreads, TheDataListIsShownOrItsFaultReported) {
  struct Caso {
    std::string respuesta;
    std::string caja;  // empty: the list is shown
  } const casos[] = {
      {"ERROR=text", "text"},
      {std::string(kInicio) + "\r\n" + kFin, S(Data_Server_Error("4"))},
      {std::string(kInicio) + "\r\n1=a|20000\r\n2=b\r\n", S(Data_Server_Error("6"))},
      {Lista({"a|20000", "b|20000000", "c"}), ""},
  };
  for (Caso const& c : casos) {
    Respuesta("tarvikdata_LISTA", c.respuesta);
    r_.cajas.clear();
    r_.opciones.clear();
    // Cleared for each case, so that a request pending from an earlier one cannot pass for the
    // result of this one.
    visor_.tipo_pendiente = 0;
    bool const mostrada = visor_.Download_Demo_Data();
    EXPECT_EQ(mostrada, c.caja.empty()) << c.respuesta;
    if (!c.caja.empty()) {
      ASSERT_EQ(r_.cajas.size(), 1u) << c.respuesta;
      EXPECT_EQ(r_.cajas[0], c.caja);
      EXPECT_EQ(visor_.tipo_pendiente, 0);
      continue;
    }
    EXPECT_TRUE(r_.cajas.empty());
    EXPECT_EQ(r_.opciones, (std::vector<std::string>{"a (19 Kb)", "b (19 Mb)", "c"}));
    EXPECT_EQ(visor_.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionPaquete);
    // The raw answer is kept, not the texts with sizes: Download_List_Item later looks up the
    // chosen index in it to find the package kind.
    EXPECT_EQ(S(visor_.texto_pendiente1), c.respuesta);
  }
  std::string const log = servidor_->Log();
  EXPECT_NE(log.find("GET /tarvikdata/?version="), std::string::npos) << log;
  EXPECT_NE(log.find("&Device_product=Tarvik_iphone&lang="), std::string::npos) << log;
  EXPECT_NE(log.find("&tipo=LISTA&devid="), std::string::npos) << log;

  // No server: nothing is fetched.
  TConfig::Global().Data_Server = "";
  // The box from the last fetch must not be counted here, where exactly one is expected.
  r_.cajas.clear();
  EXPECT_FALSE(visor_.Download_Demo_Data());
  ASSERT_EQ(r_.cajas.size(), 1u);
  EXPECT_EQ(r_.cajas[0], "No server configured");
}

TEST_F(VisorDescargasThreads, TheChosenPackageIsWrittenIntoItsFoldersAndTheMapIndexBuiltAgain) {
  Respuesta("a.map", "map A");
  Respuesta("b.map", "map B");
  Respuesta("r.txt", "radars");
  Respuesta("d.txt", "data");
  // The file is there on the server, but its text is that of an error page. The viewer has to
  // report it as a 404 with its address and not save it as a map.
  Respuesta("no.map", "Error 404 page not found");
  Respuesta("tarvikdata_MAPAS", Lista({"1=/documents/Maps/|" + Url("a.map") + "|a.map",
                                       "2=/documents/Maps/Spain/Madrid/|" + Url("b.map") + "|b.map",
                                       "3=/documents/Radars/|" + Url("r.txt") + "|r.txt",
                                       "4=/documents/Data/sub/|" + Url("d.txt") + "|d.txt"}));
  Respuesta("c.map", "map C");
  // The failing file comes first, so c.map arrives only if the viewer goes on after a failure.
  Respuesta("tarvikdata_NO", Lista({"1=/documents/Maps/|" + Url("no.map") + "|no.map",
                                    "2=/documents/Maps/|" + Url("c.map") + "|c.map"}));
  Respuesta("tarvikdata_MAL", Lista({"1=/documents/Maps/|" + Url("a.map") + "|a.map",
                                     "2=/documents/Maps/../../|" + Url("b.map") + "|b.map"}));
  // Stands in for a list already shown: index 0 picks "MAPAS", which makes the viewer request that
  // kind and get the answer stored as tarvikdata_MAPAS.
  visor_.texto_pendiente1 = Lista({"1=MAPAS|20000", "2=NO", "3=MAL"}).c_str();

  visor_.Download_List_Item(0);
  EXPECT_TRUE(r_.cajas.empty()) << r_.cajas[0];
  // The sort is by byte value, so "maps/Spain" comes before "maps/a.map": capitals precede small
  // letters.
  EXPECT_EQ(Escritos(),
            (std::vector<std::string>{"data", "data/sub", "data/sub/d.txt", "maps", "maps/Spain", "maps/Spain/Madrid",
                                      "maps/Spain/Madrid/b.map", "maps/a.map", "radars", "radars/r.txt"}));
  EXPECT_EQ(ReadFileBytes(raiz_ + "/maps/Spain/Madrid/b.map"), "map B");
  // The catalogue index was built again after the package, as its own slow process.
  ASSERT_FALSE(r_.procesos.empty());
  EXPECT_EQ(r_.procesos.back(), S(TIdiomaDefGPS::Texto('K', 54)));
  EXPECT_TRUE(visor_.indice_mapas_cargado);

  struct Caso {
    int32_t indice;
    std::string caja;
    // Written all the same: the package's other files.
    std::vector<std::string> nuevos;
  } const casos[] = {
      {1, "Error 404 " + Url("no.map"), {"maps/c.map"}},
      // A refused package writes nothing at all, not even its good lines.
      {2, S(Data_Server_Error("3")), {}},
      {5, S(Data_Server_Error("7")), {}},
  };
  for (Caso const& c : casos) {
    r_.cajas.clear();
    // The expected state is what lies on disk before the call plus the case's new files, since the
    // first package and earlier cases have already left theirs.
    std::vector<std::string> esperados = Escritos();
    esperados.insert(esperados.end(), c.nuevos.begin(), c.nuevos.end());
    std::sort(esperados.begin(), esperados.end());
    visor_.Download_List_Item(c.indice);
    ASSERT_EQ(r_.cajas.size(), 1u) << c.indice;
    EXPECT_EQ(r_.cajas[0], c.caja);
    EXPECT_EQ(Escritos(), esperados) << c.indice;
  }
}

TEST_F(VisorDescargasThreads, ACancelKeepsTheFilesWrittenAndLeavesNoPartOfTheNext) {
  Respuesta("a.map", "map A");
  Respuesta("tarvikdata_CORTE", Lista({"1=/documents/Maps/|" + Url("a.map") + "|a.map",
                                       "2=/documents/Maps/|" + servidor_->Url("/slow") + "|big.map"}));
  // The user cancels while the second file is coming: the server has its request.
  std::string const primero = raiz_ + "/maps/a.map";
  // The three conditions together place the cancel inside the second transfer: the process text
  // names big.map, the first file is on disk, and the server has logged the slow request.
  // Cancelling on the text alone could come before the request went out.
  r_.cancela_si = [&](TMonitorProc& monitor) {
    return S(monitor.Texto_Proceso(false)).find("big.map") != std::string::npos && fs::exists(primero) &&
           servidor_->Log().find("GET /slow") != std::string::npos;
  };
  EXPECT_FALSE(visor_.Download_Package("CORTE"));
  ASSERT_EQ(r_.cajas.size(), 1u);
  EXPECT_EQ(r_.cajas[0], S(TIdiomaDefGPS::Texto('E', 81)));
  // Neither big.map nor a temporary name for it may appear; the file finished before the cancel
  // stays.
  EXPECT_EQ(Escritos(), (std::vector<std::string>{"data", "maps", "maps/a.map", "radars"}));
}

TEST_F(VisorDescargasThreads, ChannelsAreListedAndTheChosenOneFollowed) {
  Protocol_List().Fill();
  TConfig& c = TConfig::Global();
  std::string const antes_host = S(c.Server_Name_Tracking);
  c.Server_Name_Tracking = ("127.0.0.1:" + std::to_string(servidor_->Puerto())).c_str();
  c.Password_Private_Channel = "";
  Respuesta("channel_list", "channel_list_version=2\r\nfecha=1800000000\r\nOne|c1\r\nshort\r\nTwo|c2|x\r\n");
  // 601 seconds after the list's date, one more than the allowed difference, so the list is
  // refused and nothing becomes pending.
  Set_Reloj([] { return 1800000000.0 + 601.0; });
  visor_.Choose_Broadcast_Channel();
  ASSERT_EQ(r_.cajas.size(), 1u);
  EXPECT_EQ(r_.cajas[0], "This PDA seems to have an incorrect time/date. The server time is this: 1800000000");
  EXPECT_EQ(visor_.tipo_pendiente, 0);

  Set_Reloj([] { return 1800000000.0 + 30.0; });
  visor_.Choose_Broadcast_Channel();
  // The real clock has to come back, because the clock function is shared and the password test
  // dates its list by the current time.
  Set_Reloj(nullptr);
  // The line "short" has no bar and is left out, and the viewer adds the private entry after the
  // server's channels. That entry counts too, hence the leading 3 in the pending text below.
  EXPECT_EQ(r_.opciones, (std::vector<std::string>{"One", "Two", "Private Channels"}));
  EXPECT_EQ(visor_.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionCanal);
  EXPECT_EQ(S(visor_.texto_pendiente1), "3,2,c1,c2,privatelogin,");

  // The private entry asks for its password.
  visor_.callback_input_text = Texto;
  visor_.callback_input_text_user = &r_;
  // Index 2 is the added private entry, one past the two real channels, so it leads to the
  // password question and not to a channel.
  visor_.Channel_Chosen(2);
  EXPECT_EQ(r_.pregunta, "Enter Private channel Password");
  EXPECT_EQ(visor_.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionClaveCanal);

  // Another entry is followed on port entry 2, and a second choose stops it.
  documento_->evento = new Destino();
  // Following a channel rewrites this port entry in the shared configuration, so a copy is kept to
  // put back at the end.
  TConfigPuerto const antes_puerto = c.Puertos.Get_Port(2);
  visor_.Channel_Chosen(1);
  auto* kpl = dynamic_cast<TProtocolo_KPL*>(Protocol_List().Broadcast);
  ASSERT_NE(kpl, nullptr);
  EXPECT_EQ(S(kpl->Channel()), "X611=c2");
  TConfigPuerto const entrada = c.Puertos.Get_Port(2);
  EXPECT_EQ(S(entrada.Protocol_Name), "Quorv-Broadcast");
  EXPECT_EQ(entrada.Port_Id, kPuertoRed);
  EXPECT_NE(documento_->flota.Reader(2), nullptr);
  visor_.Choose_Broadcast_Channel();
  EXPECT_EQ(documento_->flota.Reader(2), nullptr);
  // The protocol object belongs to the shared list and outlives this test, so its channel is
  // emptied by hand.
  kpl->Set_Channel("");
  c.Puertos.Set_Port(2, antes_puerto);
  c.Server_Name_Tracking = antes_host.c_str();
}

// The typed private password is kept in the protected store and becomes the channel; the next list
// sends it inside an https request only, and the engine log shows it as "***".
TEST_F(VisorDescargasThreads, ThePrivatePasswordIsStoredAndLeavesOnlyInsideHttps) {
  ASSERT_TRUE(quorv_test::HavePeer("openssl"));
  std::string const d = quorv_test::NewTempSubdir("descargas_tls");
  std::string const ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  ASSERT_EQ(quorv_test::RunCommand("cd '" + d + "' && openssl req -x509 " + ec +
                                   " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Quorv Test CA'"
                                   " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign"
                                   " 2>/dev/null && openssl req " +
                                   ec +
                                   " -keyout srv.key -out srv.csr -subj /CN=localhost 2>/dev/null &&"
                                   " printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext.cnf &&"
                                   " openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
                                   " -extfile ext.cnf -out srv.pem 2>/dev/null"),
            0);
  ServidorHttp::Opciones o;
  o.carpeta = *respuestas_dir_;
  o.cert = d + "/srv.pem";
  o.key = d + "/srv.key";
  ServidorHttp tls(d + "/tls.log", o);
  ASSERT_NE(tls.Puerto(), 0);
  // OpenSSL takes its default trusted certificates from this file, so the test authority is
  // accepted with certificate checking left on.
  setenv("SSL_CERT_FILE", (d + "/ca.pem").c_str(), 1);
  Protocol_List().Fill();
  TConfig& c = TConfig::Global();
  std::string const antes_host = S(c.Server_Name_Tracking);
  TConfigPuerto const antes_puerto = c.Puertos.Get_Port(2);
  int const antes_cambio = c.CambioMapa_MovingMap;
  int const antes_proa = c.Usar_Linea_Proa2;
  documento_->evento = new Destino();

  std::string const log_motor = quorv_test::TempDir() + "/quorvgps_log.txt";
  // A log left by an earlier run could already hold the texts searched for below, so it is removed
  // first.
  std::remove(log_motor.c_str());
  {
    // The inner block ends this object's life before the log file is read back.
    TRegistraGPS registro;
    // Both settings start at 1 so that the zeros expected below can only come from following the
    // channel.
    c.CambioMapa_MovingMap = 1;
    c.Usar_Linea_Proa2 = 1;
    visor_.Private_Channel_Entered("s3cret");
    EXPECT_STREQ(c.Password_Private_Channel.c_str(), "s3cret");
    EXPECT_EQ(static_cast<int>(c.CambioMapa_MovingMap), 0);
    EXPECT_EQ(static_cast<int>(c.Usar_Linea_Proa2), 0);
    auto* kpl = dynamic_cast<TProtocolo_KPL*>(Protocol_List().Broadcast);
    ASSERT_NE(kpl, nullptr);
    EXPECT_EQ(S(kpl->Channel()), "X611=s3cret");
    EXPECT_NE(documento_->flota.Reader(2), nullptr);
    // Port entry 2 is already being followed, so choosing it again stops the reader.
    visor_.Set_Broadcast_Source(2);
    EXPECT_EQ(documento_->flota.Reader(2), nullptr);
    kpl->Set_Channel("");

    // A plain http tracking server never gets it.
    c.Server_Name_Tracking = ("http://127.0.0.1:" + std::to_string(servidor_->Puerto())).c_str();
    std::vector<TCanalBroadcast> canales;
    DString error;
    EXPECT_FALSE(visor_.Download_Channel_List(canales, error));
    EXPECT_EQ(S(error), "The private channel password is sent over https only");

    // The date is the current time because the viewer compares it with the device clock and allows
    // 600 seconds. Both servers share the answers folder, so the https one serves this file.
    Respuesta("channel_list", "channel_list_version=2\r\nfecha=" +
                                  std::to_string(static_cast<int64_t>(Reloj_UTC_Ahora())) + "\r\nOne|c1\r\n");
    // No scheme is given here: the stored password alone makes the viewer choose https.
    c.Server_Name_Tracking = ("localhost:" + std::to_string(tls.Puerto())).c_str();
    EXPECT_TRUE(visor_.Download_Channel_List(canales, error)) << S(error);
    EXPECT_EQ(canales.size(), 1u);
  }
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(servidor_->Log().find("s3cret"), std::string::npos);
  EXPECT_NE(tls.Log().find("GET /broadcast/channel_embedded.php?ver=2&lang="), std::string::npos);
  // The password did reach the https server, so its absence from the plain server's log and the
  // engine log is not due to a request that never went out.
  EXPECT_NE(tls.Log().find("&pw=s3cret"), std::string::npos);
  std::string const texto = ReadFileBytes(log_motor);
  EXPECT_NE(texto.find("&pw=***"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("s3cret"), std::string::npos) << texto;

  // These settings belong to the whole process; a password left behind would send later channel
  // lists over https.
  c.Password_Private_Channel = "";
  c.CambioMapa_MovingMap = antes_cambio;
  c.Usar_Linea_Proa2 = antes_proa;
  c.Puertos.Set_Port(2, antes_puerto);
  c.Server_Name_Tracking = antes_host.c_str();
}

}  // namespace
