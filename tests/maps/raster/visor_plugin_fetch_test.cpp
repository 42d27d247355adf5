// The download service a plug-in raster hands its plug-in, against a loopback HTTP server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/base/monitor_proc.h"
#include "engine/gps/http_client.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "engine/maps/raster/visor_plugin_rasters.h"
#include "tests/maps/raster/visor_plugin_fixture.h"
#include "tests/support/servidor_crudo.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::NewTempSubdir;
using quorv_test::ServidorCrudo;

// A path that cannot be opened gives an empty string rather than an error, which lets the server's
// constructor poll a file its child has not created yet.
std::string Lee(std::string const& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Escribe(std::string const& path, std::string const& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// `/usr/bin/python3 -m http.server` on a free loopback port, serving a folder.
class ServidorPython {
 public:
  // The child picks the port and the parent learns it from the child's redirected output. The loop
  // below tries 200 times, 50 ms apart, about 10 seconds; after that Puerto() stays 0, which
  // callers must check before using a URL.
  explicit ServidorPython(std::string const& carpeta) {
    // Beside the folder, so the server's own listing does not show it; a fresh one per server.
    std::string const salida = carpeta + ".out";
    // A leftover from an earlier server on the same folder could hand the polling loop its old
    // port before the child truncates the file.
    std::filesystem::remove(salida);
    pid_ = fork();
    if (pid_ == 0) {
      std::FILE* f = std::freopen(salida.c_str(), "w", stdout);
      // The child leaves with _exit, so it runs none of the exit handlers and flushes none of the
      // buffered output it inherited from the test process.
      if (f == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
      // Port 0 has the system pick a free one, and -u makes Python write the line that names it at
      // once; buffered, it would sit in the child while the parent waits.
      execl("/usr/bin/python3", "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
            carpeta.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && puerto_ == 0; ++i) {
      std::string const texto = Lee(salida);
      size_t const p = texto.find(" port ");
      // The 6 is the length of " port ", so for "port 43211 (" atoi begins at the digits and stops
      // at the space.
      if (p != std::string::npos) puerto_ = std::atoi(texto.c_str() + p + 6);
      if (puerto_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~ServidorPython() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
    // signal. The waitpid collects the child so that no zombie stays behind.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Puerto() const { return puerto_; }
  std::string Url(std::string const& ruta) const { return "http://127.0.0.1:" + std::to_string(puerto_) + ruta; }

 private:
  pid_t pid_ = -1;
  int puerto_ = 0;
};

using TTestFetch = int32_t (*)(TPlugInRasterHandle*, TPlugInFetchRequest*);

// The plug-in's test-only entry that hands a request to the viewer's download service, and a folder
// the server serves.
class VisorPlugInFetch : public quorv_test::VisorTestPlugIn {
 protected:
  // The base loads the plug-in first, because Entrada looks the entry up in the library of the
  // list's first plug-in.
  void SetUp() override {
    VisorTestPlugIn::SetUp();
    servida_ = NewTempSubdir("served");
    fetch_ = Entrada<TTestFetch>("QuorvPlugIn_Test_Fetch");
    ASSERT_NE(fetch_, nullptr);
  }
  void TearDown() override {
    // The hook is tied to no viewer, so one left set would go on answering the downloads of the
    // tests that follow.
    TPlugInDownloadHook::Set(nullptr);
    VisorTestPlugIn::TearDown();
  }

  // Fields not set here start at zero: no buffer, no progress object, an empty error. The request
  // is given the caller's pointers, so both strings must live until the fetch returns.
  static TPlugInFetchRequest A_Fichero(char const* url, char const* fichero) {
    TPlugInFetchRequest p{};
    p.to_file = 1;
    p.url = url;
    p.file_name = fichero;
    return p;
  }

  std::string servida_;
  TTestFetch fetch_ = nullptr;
};

}  // namespace

TEST_F(VisorPlugInFetch, TheServiceLivesWhileTheRasterIsOpen) {
  TVisorPlugInRasters visor;
  EXPECT_EQ(visor.handle.download_object, nullptr);
  DString error;
  // A failed Open must leave no service behind, yet the same viewer must still be able to open
  // another raster and get one.
  EXPECT_FALSE(visor.Open(Fichero("failopen.tst"), error, 1, nullptr));
  EXPECT_EQ(visor.handle.download_object, nullptr);
  EXPECT_EQ(visor.servicio, nullptr);
  Abre(visor, "plain.tst");
  auto const* servicio = static_cast<TPlugInDownloadService const*>(visor.handle.download_object);
  ASSERT_NE(servicio, nullptr);
  EXPECT_EQ(servicio->size, static_cast<int32_t>(sizeof(TPlugInDownloadService)));
  EXPECT_EQ(servicio->fetch, &TVisorPlugInRasters::Fetch);
  EXPECT_EQ(servicio->context, visor.servicio);
  ASSERT_NE(servicio->client, nullptr);
  EXPECT_STREQ(static_cast<THttpClient const*>(servicio->client)->agente.c_str(),
               "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)");
  visor.Close();
  EXPECT_EQ(visor.handle.download_object, nullptr);
  EXPECT_EQ(visor.servicio, nullptr);
}

TEST_F(VisorPlugInFetch, FilesAndTextsFromALoopbackServer) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "the test needs /usr/bin/python3";
  std::string datos;
  // The bytes take many values and begin with a zero, so a transfer that treated them as text
  // would show. The largest product, 199999 * 7919 = 1583792081, still fits an int.
  for (int i = 0; i < 200000; ++i) datos += static_cast<char>((i * 7919) >> 3);
  Escribe(servida_ + "/data.bin", datos);
  Escribe(servida_ + "/text.txt", std::string(5000, 'k').replace(0, 3, "abc"));
  ServidorPython servidor(servida_);
  ASSERT_GT(servidor.Puerto(), 0) << "python3 -m http.server did not start";
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  TPlugInRasterHandle* h = &visor.handle;

  // A file lands in the plug-in's folder, byte for byte.
  std::string const url = servidor.Url("/data.bin");
  TPlugInFetchRequest p = A_Fichero(url.c_str(), "data.bin");
  ASSERT_EQ(fetch_(h, &p), 1) << p.error;
  EXPECT_EQ(p.error[0], 0);
  EXPECT_EQ(Lee(temporal_ + "/data.bin"), datos);

  // Memory: 5000 characters into a 100-byte buffer give 99 and a zero, nothing beyond.
  char buffer[120];
  // The array holds 120 bytes but the request declares 100, so index 100 is a guard whose 'Z'
  // would be lost by a write past the declared size.
  std::memset(buffer, 'Z', sizeof buffer);
  std::string const url_texto = servidor.Url("/text.txt");
  TPlugInFetchRequest m{};
  m.url = url_texto.c_str();
  m.buffer = buffer;
  m.buffer_size = 100;
  ASSERT_EQ(fetch_(h, &m), 1) << m.error;
  EXPECT_EQ(std::string(buffer), "abc" + std::string(96, 'k'));
  EXPECT_EQ(buffer[100], 'Z');

  // A 404 is a failure with the server's status, and leaves no file.
  std::string const falta = servidor.Url("/missing.bin");
  TPlugInFetchRequest f = A_Fichero(falta.c_str(), "missing.bin");
  EXPECT_EQ(fetch_(h, &f), 0);
  // "File not found" is the phrase Python's server sends with its 404, so the match shows that the
  // server's own status line is passed on.
  EXPECT_STREQ(f.error, "HTTP error 404 File not found");
  EXPECT_FALSE(std::filesystem::exists(temporal_ + "/missing.bin"));
  TPlugInFetchRequest fm{};
  fm.url = falta.c_str();
  fm.buffer = buffer;
  fm.buffer_size = 10;
  EXPECT_EQ(fetch_(h, &fm), 0);
  EXPECT_EQ(std::string(fm.error).rfind("HTTP error ", 0), 0u) << fm.error;

  // A stop asked on the monitor the plug-in passes on ends the download, without a file.
  TMonitorProc monitor;
  // The stop is raised before the request starts, so the outcome does not depend on how fast the
  // loopback transfer runs.
  monitor.stop = 1;
  TMonitorProcessPlugInPriv progreso(&monitor);
  TPlugInFetchRequest parada = A_Fichero(url.c_str(), "stopped.bin");
  parada.progress = progreso.Objeto();
  EXPECT_EQ(fetch_(h, &parada), 0);
  EXPECT_STREQ(parada.error, "Operation Canceled");
  EXPECT_FALSE(std::filesystem::exists(temporal_ + "/stopped.bin"));
}

TEST_F(VisorPlugInFetch, AWebPlugInServesItsZonesThroughTheService) {
  ASSERT_TRUE(quorv_test::HavePeer("convert")) << "the test needs ImageMagick's convert";
  // The three channels differ, so an answer with red and blue swapped would fail the pixel checks
  // below.
  ASSERT_EQ(quorv_test::RunCommand("convert -size 8x6 xc:'rgb(200,10,30)' BMP3:'" + servida_ + "/tile_0_0.bmp'"), 0);
  ServidorPython servidor(servida_);
  ASSERT_GT(servidor.Puerto(), 0) << "python3 -m http.server did not start";
  std::string const base = servidor.Url("");
  TVisorPlugInRasters visor;
  Abre(visor, "web.tst", base.c_str());
  TDibIG dib;
  TParamsSubTDib params;
  params.dib = &dib;
  TRectIG origen(0, 0, 8, 6);
  ASSERT_TRUE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 8, 6), params)) << params.texto.c_str();
  ASSERT_EQ(dib.Width(), 8);
  TColorIG c = dib.GetPixel(3, 2);
  EXPECT_EQ(c.Red(), 200);
  EXPECT_EQ(c.Green(), 10);
  EXPECT_EQ(c.Blue(), 30);
  // The answer file is the engine's to delete once read.
  EXPECT_FALSE(std::filesystem::exists(temporal_ + "/web_0_0.bmp"));
  // No tile there: the server's answer reaches the caller through the plug-in.
  TRectIG otro(4, 0, 8, 6);
  EXPECT_FALSE(visor.Generate_Sub_Bitmap(otro, TRectIG(0, 0, 4, 6), params));
  EXPECT_STREQ(params.texto.c_str(), "HTTP error 404 File not found");
}

TEST_F(VisorPlugInFetch, BrokenAnswersAndRefusedConnections) {
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  TPlugInRasterHandle* h = &visor.handle;
  // The truncated body has 9 bytes of the 100 announced. The oversize length, 40000000000, is
  // beyond what 32 bits hold (4294967295), so it also checks that the announced length is not
  // wrapped to a smaller one.
  struct Caso {
    char const* nombre;
    std::string respuesta;
    char const* error;
  } const casos[] = {
      {"truncated", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this",
       "Error receiving http body: the answer ended before its announced length"},
      {"no header end", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n", "Error receiving http header"},
      {"empty first line", "\r\n\r\nbody", "Error receiving http header"},
      {"oversize", "HTTP/1.1 200 OK\r\nContent-Length: 40000000000\r\n\r\nabc",
       "Error receiving http body: the answer is larger than a download to memory may be"},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    for (bool a_fichero : {true, false}) {
      // These two filters leave five runs: truncated to a file and to memory, the two header cases
      // to a file only, and oversize to memory only, since its error is about downloads to memory.
      if (!a_fichero && std::strcmp(caso.nombre, "oversize") != 0 && std::strcmp(caso.nombre, "truncated") != 0) continue;
      if (a_fichero && std::strcmp(caso.nombre, "oversize") == 0) continue;
      ServidorCrudo servidor(caso.respuesta);
      std::string const url = servidor.Url();
      char buffer[16];
      TPlugInFetchRequest p = A_Fichero(url.c_str(), "broken.bin");
      // Name and buffer are both supplied and to_file alone selects the target, so the memory runs
      // also check that no file appears.
      p.to_file = a_fichero ? 1 : 0;
      p.buffer = buffer;
      p.buffer_size = sizeof buffer;
      EXPECT_EQ(fetch_(h, &p), 0);
      EXPECT_STREQ(p.error, caso.error);
      EXPECT_FALSE(std::filesystem::exists(temporal_ + "/broken.bin"));
    }
  }
  std::string const cerrado = "http://127.0.0.1:" + std::to_string(quorv_test::Puerto_Cerrado()) + "/x";
  TPlugInFetchRequest p = A_Fichero(cerrado.c_str(), "refused.bin");
  EXPECT_EQ(fetch_(h, &p), 0);
  EXPECT_STREQ(p.error, "Error connect: SOCKET_ERROR");
  EXPECT_FALSE(std::filesystem::exists(temporal_ + "/refused.bin"));
}

TEST_F(VisorPlugInFetch, RequestsTheServiceRefuses) {
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  TPlugInRasterHandle* h = &visor.handle;
  // Nothing must reach the network for these.
  TPlugInDownloadHook::Set([](THttpClient&, char const*, char const*, DString&, DString& error, TMonitorProc*,
                              DString&, DString&) {
    // A hook failure and a refusal both make the fetch return 0. This text tells them apart: it
    // matches none of the expected errors, so a request that got past the checks would fail the
    // comparison.
    error = "the network was asked";
    return false;
  });
  EXPECT_EQ(fetch_(h, nullptr), 0);
  std::filesystem::create_directory(temporal_ + "/folder");
  // The link's target is never created by the test, so if away.bin exists at the end, a download
  // was written through the link to outside the temporary folder.
  std::filesystem::create_symlink(carpeta_ + "/away.bin", temporal_ + "/link.bin");
  std::string const fuera = carpeta_ + "/outside.bin";
  char buffer[8];
  // A null error marks the cases refused for their target path; for those only the start of the
  // text is compared, not what follows the prefix.
  struct Caso {
    char const* nombre;
    uint8_t a_fichero;
    char const* url;
    char const* fichero;
    char* buffer;
    int32_t tamanyo;
    char const* error;
  } const casos[] = {
      {"no URL", 1, nullptr, "a.bin", nullptr, 0, "No URL to download"},
      {"empty URL", 0, "", nullptr, buffer, 8, "No URL to download"},
      {"no file", 1, "http://x/", nullptr, nullptr, 0, "No file to download to"},
      {"no buffer", 0, "http://x/", nullptr, nullptr, 8, "No buffer to download into"},
      {"buffer size 0", 0, "http://x/", nullptr, buffer, 0, "No room in the download buffer"},
      {"buffer size -1", 0, "http://x/", nullptr, buffer, -1, "No room in the download buffer"},
      {"up and out", 1, "http://x/", "../outside.bin", nullptr, 0, nullptr},
      {"absolute elsewhere", 1, "http://x/", fuera.c_str(), nullptr, 0, nullptr},
      {"the folder itself", 1, "http://x/", ".", nullptr, 0, nullptr},
      {"a folder in its place", 1, "http://x/", "folder", nullptr, 0, nullptr},
      {"a link in its place", 1, "http://x/", "link.bin", nullptr, 0, nullptr},
      {"no such subfolder", 1, "http://x/", "sub/a.bin", nullptr, 0, nullptr},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TPlugInFetchRequest p{};
    p.to_file = caso.a_fichero;
    p.url = caso.url;
    p.file_name = caso.fichero;
    p.buffer = caso.buffer;
    p.buffer_size = caso.tamanyo;
    EXPECT_EQ(fetch_(h, &p), 0);
    if (caso.error != nullptr) {
      EXPECT_STREQ(p.error, caso.error);
    } else {
      EXPECT_EQ(std::string(p.error).rfind("Download target outside the plug-in's temporary folder: ", 0), 0u) << p.error;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(fuera));
  EXPECT_FALSE(std::filesystem::exists(carpeta_ + "/away.bin"));
}

TEST_F(VisorPlugInFetch, TextsAreCutToTheirFieldsThroughTheHook) {
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  TPlugInRasterHandle* h = &visor.handle;
  // The file name selects the outcome: "fail" gives a long error and no file, other names give
  // long texts and a small file. It needs a non-null name, so both requests below go to files.
  TPlugInDownloadHook::Set([](THttpClient&, char const*, char const* fichero, DString&, DString& error, TMonitorProc*,
                              DString& nombre, DString& tipo) {
    if (std::strstr(fichero, "fail") != nullptr) {
      error = std::string(200, 'e').c_str();
      return false;
    }
    nombre = std::string(150, 'n').c_str();
    tipo = std::string(150, 't').c_str();
    std::ofstream(plat::SystemName(fichero), std::ios::binary) << "tile";
    return true;
  });
  TPlugInFetchRequest p = A_Fichero("http://x/", "fail.bin");
  // Filling with 'Z' removes the zeros of the fresh request, so the string can only end at 89
  // characters if the service writes the terminator itself.
  std::memset(p.error, 'Z', sizeof p.error);
  EXPECT_EQ(fetch_(h, &p), 0);
  EXPECT_EQ(std::string(p.error), std::string(89, 'e'));
  EXPECT_FALSE(std::filesystem::exists(temporal_ + "/fail.bin"));

  TPlugInFetchRequest q = A_Fichero("http://x/", "good.bin");
  std::memset(q.content_type, 'Z', sizeof q.content_type);
  std::memset(q.server_file_name, 'Z', sizeof q.server_file_name);
  ASSERT_EQ(fetch_(h, &q), 1) << q.error;
  EXPECT_EQ(std::string(q.content_type), std::string(98, 't'));
  EXPECT_EQ(std::string(q.server_file_name), std::string(98, 'n'));
  // Of the 150 characters 98 are kept, at indexes 0 to 97, with the zero at 98; index 99 keeps its
  // filler.
  EXPECT_EQ(q.content_type[99], 'Z');
  EXPECT_EQ(Lee(temporal_ + "/good.bin"), "tile");
}

TEST_F(VisorPlugInFetch, LocationAndCalibrationTextsComeFromThePlugIn) {
  TVisorPlugInRasters visor;
  DString texto;
  EXPECT_FALSE(visor.Get_Location_Text(1.5, 42.0, 0, 0, texto, 0)) << "not open";
  Abre(visor, "plain.tst");
  ASSERT_TRUE(visor.Get_Location_Text(1.5, 42.0, 7, 8, texto, 1)) << texto.c_str();
  EXPECT_STREQ(texto.c_str(), "at 10 1.500 42.000");
  EXPECT_EQ(visor.handle.location_value, nullptr);
  // The plug-in's failure text comes back in the same argument as a successful answer, so only the
  // return value says which of the two it is.
  EXPECT_FALSE(visor.Get_Location_Text(-150, 42.0, 0, 0, texto, 0));
  EXPECT_STREQ(texto.c_str(), "Err1 far away");
  DString calibracion, error;
  ASSERT_TRUE(visor.Read_Extra_Data(calibracion, error)) << error.c_str();
  EXPECT_NE(std::string(calibracion.c_str()).find("plain.tst"), std::string::npos) << calibracion.c_str();
}
