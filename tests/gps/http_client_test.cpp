// The HTTP client against the loopback support server (tests/support/servidor_http.py), curl as the
// peer for the bytes, and the raw peer for answers that must be exact bytes.

#include "engine/gps/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/monitor_proc.h"
#include "tests/support/servidor_crudo.h"
#include "tests/support/servidor_http.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Puerto_Cerrado;
using quorv_test::ReadFileBytes;
using quorv_test::ServidorCrudo;
using quorv_test::ServidorHttp;
using quorv_test::WriteFileBytes;

// Turns the null that an empty DString may return from c_str() into "". gtest's EXPECT_STREQ
// counts null and "" as different, and the header tables write "" for a value that is absent.
char const* S(DString const& d) { return d.c_str() != nullptr ? d.c_str() : ""; }

std::string Repite(std::string const& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Cuts the bytes to what a c_str() reader can see, for comparing with text downloaded to memory.
// binario.bin has a zero as its fourth byte, so it comes out as "BIN"; without a zero, find gives
// npos and substr keeps everything.
std::string Texto_Hasta_Cero(std::string const& bytes) { return bytes.substr(0, bytes.find('\0')); }

// Binds to ::1 as well as opening the socket, because an IPv6 socket can be created on a machine
// whose loopback has no IPv6 address. The port stays 0 from the zeroed struct, so the system picks
// a free one and the probe cannot collide with a listener.
bool Hay_IPv6_Loopback() {
  int fd = socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 dir{};
  dir.sin6_family = AF_INET6;
  dir.sin6_addr = in6addr_loopback;
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
  close(fd);
  return ok;
}

// One folder and one server are shared by all tests of the suite, while dir_ is made anew for each
// test. The server's log therefore keeps growing from test to test: a check that nothing was sent
// must compare it with a copy taken earlier, not with an empty string.
class HttpClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    carpeta_ = new std::string(quorv_test::NewTempSubdir("http_servidor"));
    std::string binario = "BIN";
    // The cast keeps the low 8 bits, and since 7 is odd the run passes through all 256 byte
    // values, zero first: i = 37 gives 259, stored as 3. With the three letters in front the file
    // has 5003 bytes, the minimum the download table asks for.
    for (int i = 0; i < 5000; ++i) binario += static_cast<char>(i * 7);
    WriteFileBytes(*carpeta_ + "/binario.bin", binario);
    // Mixes CRLF, a bare LF and a last line without an end, 41 bytes in all, so any line-end
    // conversion on the way would show in the comparison.
    WriteFileBytes(*carpeta_ + "/texto.txt", "Line one\r\nLine two\nthird line without end");
    ServidorHttp::Opciones o;
    o.carpeta = *carpeta_;
    // The log goes beside the served folder, not into it.
    servidor_ = new ServidorHttp(*carpeta_ + ".log", o);
  }
  // HttpClientTls inherits both suite hooks, so the pair runs again for that suite and
  // SetUpTestSuite sets the two pointers afresh before its tests use them.
  static void TearDownTestSuite() {
    delete servidor_;
    delete carpeta_;
  }
  void SetUp() override {
    // Port 0 is the sign of a server that did not start. A fatal failure in SetUp makes gtest skip
    // the test body, so no test goes on to build URLs with that port.
    ASSERT_NE(servidor_->Puerto(), 0) << "the support server did not start (/usr/bin/python3)";
    dir_ = quorv_test::NewTempSubdir("http");
  }
  // Fetches with curl and returns the saved bytes as the reference. -f turns an HTTP error status
  // into a non-zero exit instead of a saved error page, and the quotes keep ? and & from the
  // shell. The checks are EXPECT because gtest's ASSERT needs a function returning void; callers
  // check the size of the result themselves.
  static std::string Curl(std::string const& url, std::string const& destino, std::string const& extra = "") {
    EXPECT_TRUE(quorv_test::HavePeer("curl"));
    EXPECT_EQ(quorv_test::RunCommand("curl -s -S -f " + extra + " -o '" + destino + "' '" + url + "'"), 0);
    return ReadFileBytes(destino);
  }

  static std::string* carpeta_;
  static ServidorHttp* servidor_;
  std::string dir_;
};

std::string* HttpClient::carpeta_ = nullptr;
ServidorHttp* HttpClient::servidor_ = nullptr;

// Compares the client with curl, route by route, for both kinds of download. The file comparison
// covers the full body; the memory one stops at the first zero byte because it goes through
// c_str().
TEST_F(HttpClient, DownloadsEqualWhatCurlSaves) {
  struct Fila {
    char const* ruta;
    size_t minimo;  // guards against a peer and a client that both got nothing
  } const filas[] = {
      {"/files/texto.txt", 40},   // text
      {"/files/binario.bin", 5003},  // binary, zero bytes inside
      {"/len/70000", 70000},      // Content-Length, longer than one receive
      {"/nolen/70000", 70000},    // no length: closed at the end
      {"/chunked", 38},           // chunked with an extension and a trailer
      {"/len/0", 0},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.ruta);
    std::string const url = servidor_->Url(f.ruta);
    std::string const esperado = Curl(url, dir_ + "/curl.bin");
    ASSERT_GE(esperado.size(), f.minimo);
    THttpClient cliente;
    DString error;
    // The name is the same in all rows, so from the second row on the download has to replace a
    // file that already exists.
    std::string const destino = dir_ + "/fichero.bin";
    ASSERT_TRUE(cliente.Download_To_File(url.c_str(), destino.c_str(), error, nullptr)) << error.c_str();
    EXPECT_EQ(ReadFileBytes(destino), esperado);
    // The ".$$$" name is the partial file's; it must be gone once the download has succeeded.
    EXPECT_FALSE(std::filesystem::exists(destino + ".$$$"));
    // Starts non-empty so that appending to the output, or leaving it untouched for the empty body
    // of /len/0, would fail the comparison.
    DString texto = "left over";
    ASSERT_TRUE(cliente.Download_To_Memory(url.c_str(), texto, error, nullptr)) << error.c_str();
    EXPECT_EQ(std::string(texto.c_str() != nullptr ? texto.c_str() : ""), Texto_Hasta_Cero(esperado));
    EXPECT_TRUE(cliente.modo_socket);
  }
}

// Reads the request back from the server's log. The searched line has " HTTP/1.1" right after %41,
// so it proves two things at once: the fragment is not sent, and an escape already in the URL is
// neither decoded to "A" nor escaped again.
TEST_F(HttpClient, RequestCarriesPathQueryHostAgentAndClose) {
  THttpClient cliente;
  cliente.agente = "QuorvTest/2.0 (loopback)";
  DString texto, error;
  std::string const url = servidor_->Url("/len/3?agente=1&b=%41") + "#fragment";
  ASSERT_TRUE(cliente.Download_To_Memory(url.c_str(), texto, error, nullptr)) << error.c_str();
  std::string const log = servidor_->Log();
  size_t const p = log.find("GET /len/3?agente=1&b=%41 HTTP/1.1\r\n");
  ASSERT_NE(p, std::string::npos) << log;
  // Isolates this request from the others in the shared log. The cut ends before the blank line,
  // so the last header has no CRLF after it; that is why Connection is searched without a closing
  // line end.
  std::string const peticion = log.substr(p, log.find("\r\n\r\n", p) - p);
  EXPECT_NE(peticion.find("\r\nHost: 127.0.0.1:" + std::to_string(servidor_->Puerto()) + "\r\n"), std::string::npos);
  EXPECT_NE(peticion.find("\r\nUser-Agent: QuorvTest/2.0 (loopback)\r\n"), std::string::npos);
  EXPECT_NE(peticion.find("\r\nConnection: close"), std::string::npos);
  EXPECT_EQ(peticion.find("Keep-Alive"), std::string::npos);
  EXPECT_EQ(peticion.find("MSIE"), std::string::npos);

  // Bytes from 0x80 on go percent-encoded; the server decodes them back to the file's name.
  WriteFileBytes(*carpeta_ + "/\xc3\xb1.txt", "enye");
  ASSERT_TRUE(cliente.Download_To_Memory(servidor_->Url("/files/\xc3\xb1.txt").c_str(), texto, error, nullptr))
      << error.c_str();
  EXPECT_STREQ(texto.c_str(), "enye");
  EXPECT_NE(servidor_->Log().find("GET /files/%C3%B1.txt HTTP/1.1"), std::string::npos);
}

// The brackets separate the address's colons from the port's. They must appear in the Host header
// too, though the address used for connecting has none.
TEST_F(HttpClient, Ipv6LiteralWithPort) {
  if (!Hay_IPv6_Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  ServidorHttp::Opciones o;
  o.bind = "::1";
  ServidorHttp seis(dir_ + "/seis.log", o);
  // The shared server's check in SetUp says nothing about this second one, so its port is checked
  // here.
  ASSERT_NE(seis.Puerto(), 0);
  THttpClient cliente;
  DString texto, error;
  std::string const url = "http://[::1]:" + std::to_string(seis.Puerto()) + "/chunked";
  ASSERT_TRUE(cliente.Download_To_Memory(url.c_str(), texto, error, nullptr)) << error.c_str();
  EXPECT_STREQ(texto.c_str(), "Hello, world from a chunked answer.\n");
  EXPECT_NE(seis.Log().find("Host: [::1]:" + std::to_string(seis.Puerto())), std::string::npos);
}

// Covers a quoted file name with a space, whose quotes are dropped, and an unquoted one. Both
// outputs start as "old" to show that they are overwritten.
TEST_F(HttpClient, ContentTypeAndFileNameFillTheOutputs) {
  struct Fila {
    char const* consulta;
    char const* tipo;
    char const* nombre;
  } const filas[] = {
      {"?ct=image/png&fn=%22tile%2012.png%22", "image/png", "tile 12.png"},
      {"?ct=text/plain;%20charset=utf-8&fn=plano.txt", "text/plain; charset=utf-8", "plano.txt"},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.consulta);
    THttpClient cliente;
    DString error, nombre = "old", tipo = "old";
    std::string const destino = dir_ + "/cabeceras.bin";
    ASSERT_TRUE(cliente.Download_To_File(servidor_->Url(std::string("/headers") + f.consulta).c_str(), destino.c_str(),
                                         error, nullptr, &nombre, &tipo))
        << error.c_str();
    EXPECT_STREQ(tipo.c_str(), f.tipo);
    EXPECT_STREQ(nombre.c_str(), f.nombre);
    EXPECT_EQ(ReadFileBytes(destino), "with headers");
  }
  // An answer without a file name leaves that output alone.
  THttpClient cliente;
  DString error, nombre = "kept", tipo;
  ASSERT_TRUE(cliente.Download_To_File(servidor_->Url("/len/4").c_str(), (dir_ + "/x.bin").c_str(), error, nullptr,
                                       &nombre, &tipo));
  EXPECT_STREQ(nombre.c_str(), "kept");
  EXPECT_STREQ(tipo.c_str(), "application/octet-stream");
}

// Steps are bytes, while the text shows whole kilobytes rounded down: 300000 / 1024 is 292.97,
// shown as 292. Without a Content-Length the total stays 0 and the text leaves out the "of" part.
TEST_F(HttpClient, ProgressCountsBytesAgainstTheAnnouncedLength) {
  struct Fila {
    char const* ruta;
    int32_t total;
    char const* texto;  // lines 330 and 331 of the language file, which say the same as the built-in ones
  } const filas[] = {{"/len/300000", 300000, "Downloading: 292 of 292 KB"}, {"/nolen/300000", 0, "Downloading: 292 KB"}};
  for (auto const& f : filas) {
    SCOPED_TRACE(f.ruta);
    TMonitorProc monitor;
    THttpClient cliente;
    DString texto, error;
    ASSERT_TRUE(cliente.Download_To_Memory(servidor_->Url(f.ruta).c_str(), texto, error, &monitor)) << error.c_str();
    EXPECT_EQ(monitor.GetTotal(), f.total);
    EXPECT_EQ(monitor.GetNpasos(), 300000);
    EXPECT_STREQ(monitor.texto_proceso.c_str(), f.texto);
    // The cancel is the client's only while it fetches.
    EXPECT_EQ(monitor.func_cancel, nullptr);
  }
}

// /redirect/4 is the longest chain expected to work; /redirect/5, in the failures table, must end
// in "too many redirects".
TEST_F(HttpClient, RedirectsAreFollowedUpToFive) {
  THttpClient cliente;
  DString texto, error;
  ASSERT_TRUE(cliente.Download_To_Memory(servidor_->Url("/redirect/2?to=/files/texto.txt").c_str(), texto, error,
                                         nullptr))
      << error.c_str();
  EXPECT_STREQ(texto.c_str(), "Line one\r\nLine two\nthird line without end");
  ASSERT_TRUE(cliente.Download_To_Memory(servidor_->Url("/redirect/4?to=/len/2").c_str(), texto, error, nullptr))
      << error.c_str();
}

// Runs each failing URL with and without a file already at the target. A failed download must not
// create the target, must leave an older file byte for byte as it was, and must remove its partial
// file.
TEST_F(HttpClient, FailuresAnswerFalseWithTheirTextAndLeaveNoFile) {
  // A loopback port with no listener, so the failure comes from the connection itself and not from
  // an answer.
  std::string const cerrado = "http://127.0.0.1:" + std::to_string(Puerto_Cerrado()) + "/x";
  // texto is the start of the expected error, not all of it: the host row, for example, is
  // followed by a resolver code. The redirect to ftp shows that the scheme is checked again on the
  // new address, not just on the URL the caller gave.
  struct Fila {
    std::string url;
    char const* texto;
  } const filas[] = {
      {servidor_->Url("/status/404"), "HTTP error 404 Not Found"},
      {servidor_->Url("/status/500"), "HTTP error 500 Internal Server Error"},
      {servidor_->Url("/status/401"), "HTTP error 401 Unauthorized"},
      {servidor_->Url("/redirect/5?to=/len/2"), "Error: too many redirects"},
      {servidor_->Url("/redirect/1?to=ftp://127.0.0.1/x"), "Error: only http and https URLs are fetched"},
      {servidor_->Url("/short/20000"), "Error receiving http body: the answer ended before its announced length"},
      {servidor_->Url("/badlen"), "Error receiving http body: a bad Content-Length"},
      {"http://nosuch.invalid/x", "Error: Host not found er="},
      {cerrado, "Error connect: SOCKET_ERROR"},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.url);
    for (bool existe : {false, true}) {
      std::string const destino = dir_ + "/destino.bin";
      // Clears what the previous URL's second pass left behind; removing a file that is not there
      // is no error for std::filesystem.
      std::filesystem::remove(destino);
      if (existe) WriteFileBytes(destino, "older download");
      THttpClient cliente;
      DString error;
      EXPECT_FALSE(cliente.Download_To_File(f.url.c_str(), destino.c_str(), error, nullptr));
      // A find result of 0 means that the error begins with the expected text; finding it further
      // on does not count.
      EXPECT_EQ(std::string(error.c_str()).find(f.texto), 0u) << error.c_str();
      EXPECT_EQ(std::filesystem::exists(destino), existe);
      if (existe) {
        EXPECT_EQ(ReadFileBytes(destino), "older download");
      }
      EXPECT_FALSE(std::filesystem::exists(destino + ".$$$"));
      // After a failure the output must be empty: neither the old text nor the part of the body
      // received before the fault, as with /short/20000, may remain.
      DString texto = "left over";
      error = "";
      EXPECT_FALSE(cliente.Download_To_Memory(f.url.c_str(), texto, error, nullptr));
      EXPECT_EQ(std::string(error.c_str()).find(f.texto), 0u) << error.c_str();
      EXPECT_TRUE(texto.IsEmpty());
      // The counterpart of the check after a good download, where this flag is true.
      EXPECT_FALSE(cliente.modo_socket);
    }
  }
}

TEST_F(HttpClient, HostNotFoundCarriesTheResolverCode) {
  THttpClient cliente;
  DString texto, error;
  ASSERT_FALSE(cliente.Download_To_Memory("http://nosuch.invalid/", texto, error, nullptr));
  std::string const e = error.c_str();
  // This must hold before the number is read, since the 25 below is the length of this prefix.
  // atoi gives 0 when no digits follow, so a missing code fails the next check as well.
  ASSERT_EQ(e.find("Error: Host not found er="), 0u);
  // A getaddrinfo code: negative, never 0.
  EXPECT_LT(std::atoi(e.c_str() + 25), 0) << e;
}

// The rows hold control characters and spaces, other schemes, missing hosts, bad ports, user data,
// an unclosed bracket and an empty URL. A raw line break matters most: sent as it stands,
// "/a\nHost: x" would add a header line to the request. Appending 0000 to the real port takes it
// past 65535.
TEST_F(HttpClient, BadUrlsAreRefusedBeforeAnythingIsSent) {
  std::string const base = "127.0.0.1:" + std::to_string(servidor_->Puerto());
  std::string const filas[] = {
      "http://" + base + "/a\rb",      "http://" + base + "/a\nHost: x",  "http://" + base + "/a b",
      "http://" + base + "/a\x01",     "http://" + base + "/a\x7f",        "ftp://" + base + "/a",
      "gopher://" + base + "/",        "http:///a",                        "http://:80/a",
      "http://" + base + "0000/a",     "http://127.0.0.1:70000/a",        "http://127.0.0.1:8x/a",
      "http://user:pw@" + base + "/a", "http://[::1/a",                    "",
  };
  // The log is shared by the suite, so it is copied here and must be identical at the end. That
  // proves for the rows aimed at this server that no request left the client.
  std::string const antes = servidor_->Log();
  for (auto const& url : filas) {
    SCOPED_TRACE(url);
    THttpClient cliente;
    DString texto, error;
    std::string const destino = dir_ + "/mala.bin";
    EXPECT_FALSE(cliente.Download_To_Memory(url.c_str(), texto, error, nullptr));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(cliente.Download_To_File(url.c_str(), destino.c_str(), error, nullptr));
    EXPECT_FALSE(std::filesystem::exists(destino));
    EXPECT_FALSE(std::filesystem::exists(destino + ".$$$"));
  }
  EXPECT_EQ(servidor_->Log(), antes);
}

// The local file has to be opened before the request goes out, so a bad path costs no transfer. An
// empty path takes the same way and gives the same message with empty quotes.
TEST_F(HttpClient, TargetThatCannotBeWrittenIsRefusedBeforeTheRequest) {
  std::string const antes = servidor_->Log();
  std::string const destino = dir_ + "/no/such/folder/x.bin";
  THttpClient cliente;
  DString error;
  EXPECT_FALSE(cliente.Download_To_File(servidor_->Url("/len/3").c_str(), destino.c_str(), error, nullptr));
  EXPECT_STREQ(error.c_str(), ("Error opening the local file for HTTP download:  \"" + destino + "\"").c_str());
  error = "";
  EXPECT_FALSE(cliente.Download_To_File(servidor_->Url("/len/3").c_str(), "", error, nullptr));
  EXPECT_STREQ(error.c_str(), "Error opening the local file for HTTP download:  \"\"");
  EXPECT_EQ(servidor_->Log(), antes);
}

TEST_F(HttpClient, SchemeIsMatchedWithoutCase) {
  THttpClient cliente;
  DString texto, error;
  std::string url = servidor_->Url("/len/5");
  // Replaces just the four letters of "http"; the "://" and the rest of the URL stay as the server
  // gave them.
  url.replace(0, 4, "HtTp");
  ASSERT_TRUE(cliente.Download_To_Memory(url.c_str(), texto, error, nullptr)) << error.c_str();
}

// One byte over the bound, reached in two ways. /len announces the size, so it can be refused from
// the header; /nolen announces nothing, so the limit has to be noticed while receiving, and what
// was gathered until then must not reach the output.
TEST_F(HttpClient, MemoryBoundIsRefusedWhenAnnouncedAndStoppedWhenReached) {
  std::string const mas = std::to_string(THttpClient::kMaxMemoria + 1);
  for (std::string const& ruta : {"/len/" + mas, "/nolen/" + mas}) {
    SCOPED_TRACE(ruta);
    THttpClient cliente;
    DString texto, error;
    EXPECT_FALSE(cliente.Download_To_Memory(servidor_->Url(ruta).c_str(), texto, error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error receiving http body: the answer is larger than a download to memory may be");
    EXPECT_TRUE(texto.IsEmpty());
  }
}

TEST_F(HttpClient, RawAnswersThatMustBeExactBytes) {
  ServidorCrudo crudo;
  ASSERT_NE(crudo.Puerto(), 0);
  // A header block with no blank line that grows past kMaxCabecera, so the client has to give up
  // because of its size and not wait for an end.
  std::string sin_fin = "HTTP/1.1 200 OK\r\n";
  while (sin_fin.size() < THttpClient::kMaxCabecera + 1000) sin_fin += "X-Relleno: abcdefghijklmnopqrstuvwxyz\r\n";
  // A row expects either an error beginning with texto or a success with cuerpo. The answers sit
  // close to the limits: "2000" is no three-digit status, "okIGNORED" with length 2 must stop
  // after "ok", and one 100 Continue is skipped while nine in a row are refused.
  struct Fila {
    std::string respuesta;
    char const* texto;  // null: success with `cuerpo`
    char const* cuerpo;
  } const filas[] = {
      {sin_fin, "Error receiving http header", nullptr},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", "Error receiving http header", nullptr},
      {"\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "Error receiving http header", nullptr},
      {"ICY 200 OK\r\n\r\nok", "Error: the answer is not HTTP: ICY 200 OK", nullptr},
      {"HTTP/1.1 2000 OK\r\n\r\nok", "Error: the answer is not HTTP", nullptr},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", "Error receiving http body: the answer ended before", nullptr},
      {"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nokIGNORED", nullptr, "ok"},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", "Error receiving http body: a bad Content-Length", nullptr},
      {"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", nullptr, "ok"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nok\r\n0\r\n\r\n",
       "Error receiving http body: a bad chunk size", nullptr},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-2\r\nok\r\n0\r\n\r\n",
       "Error receiving http body: a bad chunk size", nullptr},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nok", "Error receiving http body: the answer ended inside a chunk",
       nullptr},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokX0\r\n\r\n",
       "Error receiving http body: a chunk not followed by its line end", nullptr},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", nullptr, "ok"},
      {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", "HTTP error 302 without a Location", nullptr},
      {Repite("HTTP/1.1 100 Continue\r\n\r\n", 9) + "HTTP/1.1 200 OK\r\n\r\nok", "Error receiving http header", nullptr},
      {"HTTP/1.0 204 No Content\r\n\r\n", nullptr, ""},
  };
  for (auto const& f : filas) {
    // Keeps the trace short, since the oversized header row would otherwise be printed whole.
    SCOPED_TRACE(f.respuesta.substr(0, 60));
    crudo.Pon(f.respuesta);
    THttpClient cliente;
    DString texto, error;
    bool const ok = cliente.Download_To_Memory(crudo.Url().c_str(), texto, error, nullptr);
    if (f.texto == nullptr) {
      ASSERT_TRUE(ok) << error.c_str();
      // A 204 has no body, and the empty DString may then hand back null, which EXPECT_STREQ would
      // not accept as "".
      EXPECT_STREQ(texto.c_str() != nullptr ? texto.c_str() : "", f.cuerpo);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(std::string(error.c_str()).find(f.texto), 0u) << error.c_str();
    }
    std::string const destino = dir_ + "/crudo.bin";
    error = "";
    // The same answer is fetched again to a file. The outcome must match the memory download, and
    // a file may exist only if that one succeeded.
    EXPECT_EQ(cliente.Download_To_File(crudo.Url().c_str(), destino.c_str(), error, nullptr), ok) << error.c_str();
    EXPECT_EQ(std::filesystem::exists(destino), ok);
    // A success leaves the file behind, and the next failing row would then find it and fail its
    // check.
    std::filesystem::remove(destino);
  }
}

// A test CA made by openssl req, a server certificate for "localhost" signed by it, and a second
// self-made certificate nobody trusts.
class HttpClientTls : public HttpClient {
 protected:
  // The base SetUp comes first because it creates dir_, where all keys, certificates and logs go.
  void SetUp() override {
    HttpClient::SetUp();
    ASSERT_TRUE(quorv_test::HavePeer("openssl"));
    std::string const d = dir_;
    // -nodes leaves the private keys unencrypted, so neither openssl nor the server has to ask for
    // a passphrase.
    std::string const ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The steps are joined with &&, so one failure gives a non-zero result for the lot. otro.pem
    // names localhost just as srv.pem does, so trust is the one thing it lacks. In the printf text
    // the doubled backslash leaves \n for the shell's printf to turn into a line break.
    ASSERT_EQ(quorv_test::RunCommand(("cd '" + d + "' && openssl req -x509 " + ec +
                                      " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Quorv Test CA'"
                                      " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign"
                                      " 2>/dev/null && openssl req " + ec +
                                      " -keyout srv.key -out srv.csr -subj /CN=localhost 2>/dev/null &&"
                                      " printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext.cnf &&"
                                      " openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
                                      " -extfile ext.cnf -out srv.pem 2>/dev/null && openssl req -x509 " + ec +
                                      " -keyout otro.key -out otro.pem -days 2 -subj /CN=localhost"
                                      " -addext subjectAltName=DNS:localhost 2>/dev/null")
                                         ),
              0);
    ServidorHttp::Opciones o;
    o.cert = d + "/srv.pem";
    o.key = d + "/srv.key";
    tls_ = std::make_unique<ServidorHttp>(d + "/tls.log", o);
    ASSERT_NE(tls_->Puerto(), 0);
    o.cert = d + "/otro.pem";
    o.key = d + "/otro.key";
    ajeno_ = std::make_unique<ServidorHttp>(d + "/ajeno.log", o);
    ASSERT_NE(ajeno_->Puerto(), 0);
    // OpenSSL takes its default CA file from this variable. It makes the test CA trusted by the
    // client without any setting in the client itself.
    setenv("SSL_CERT_FILE", (d + "/ca.pem").c_str(), 1);
  }
  // The variable belongs to the whole process, so leaving it set would change what later tests
  // trust. Unsetting it twice does no harm, which matters because one test unsets it itself.
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  // tls_ shows the certificate signed by the test CA and ajeno_ the self-signed one. Both are
  // started anew for each test, so their logs can be compared with an empty string.
  std::unique_ptr<ServidorHttp> tls_;
  std::unique_ptr<ServidorHttp> ajeno_;
};

TEST_F(HttpClientTls, TrustedServerIsFetched) {
  // curl gets the test CA by option. The host must be "localhost", the one name in the
  // certificate.
  std::string const esperado = Curl(tls_->Url("/len/100000", "https", "localhost"), dir_ + "/curl.bin",
                                    "--cacert '" + dir_ + "/ca.pem'");
  ASSERT_EQ(esperado.size(), 100000u);
  for (char const* esquema : {"https", "HTTPS"}) {
    SCOPED_TRACE(esquema);
    THttpClient cliente;
    DString error;
    std::string const destino = dir_ + "/tls.bin";
    ASSERT_TRUE(cliente.Download_To_File(tls_->Url("/len/100000", esquema, "localhost").c_str(), destino.c_str(),
                                         error, nullptr))
        << error.c_str();
    EXPECT_EQ(ReadFileBytes(destino), esperado);
    DString texto;
    ASSERT_TRUE(cliente.Download_To_Memory(tls_->Url("/chunked", esquema, "localhost").c_str(), texto, error, nullptr))
        << error.c_str();
    EXPECT_STREQ(texto.c_str(), "Hello, world from a chunked answer.\n");
  }
  // A plain http client on the TLS port gets no HTTP answer back.
  THttpClient cliente;
  DString texto, error;
  EXPECT_FALSE(cliente.Download_To_Memory(tls_->Url("/len/1", "http", "localhost").c_str(), texto, error, nullptr));
}

// Each row breaks one condition. The first has the right name but no trusted issuer; the second
// has a trusted issuer, but the certificate lists localhost and no IP address. The empty log shows
// that the request is not sent once the check has failed.
TEST_F(HttpClientTls, UntrustedOrMisnamedCertificateFailsBeforeTheRequest) {
  struct Fila {
    ServidorHttp* servidor;
    char const* host;
    char const* texto;
  } const filas[] = {
      {ajeno_.get(), "localhost", "Error TLS: certificate verify failed: self-signed certificate"},
      {tls_.get(), "127.0.0.1", "Error TLS: certificate verify failed: IP address mismatch"},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.texto);
    THttpClient cliente;
    DString error;
    std::string const destino = dir_ + "/no.bin";
    EXPECT_FALSE(cliente.Download_To_File(f.servidor->Url("/len/10", "https", f.host).c_str(), destino.c_str(), error,
                                          nullptr));
    EXPECT_STREQ(error.c_str(), f.texto);
    EXPECT_FALSE(std::filesystem::exists(destino));
    EXPECT_EQ(f.servidor->Log(), "");
  }
  // The system's own store does not hold the test CA either.
  unsetenv("SSL_CERT_FILE");
  THttpClient cliente;
  DString texto, error;
  EXPECT_FALSE(cliente.Download_To_Memory(tls_->Url("/len/10", "https", "localhost").c_str(), texto, error, nullptr));
  // Compares just the start, because the reason after it may depend on the system's certificate
  // store.
  EXPECT_EQ(std::string(error.c_str()).find("Error TLS: certificate verify failed: "), 0u) << error.c_str();
  EXPECT_EQ(tls_->Log(), "");
}

// Calls the static readers on header text directly, without a server. Names match in any case but
// must begin the line, so X-Content-Type does not count as Content-Type. Spaces around the type
// are trimmed, while its parameters are kept.
TEST(HttpClientHeaders, ReadersTakeTheirLines) {
  struct FilaNombre {
    char const* cabecera;
    char const* nombre;
  } const nombres[] = {
      {"Content-Type: x\r\nContent-Disposition: attachment; filename=\"a b.png\"\r\n", "a b.png"},
      {"Content-Disposition: attachment; filename=plain.zip\r\n", "plain.zip"},
      {"Content-Disposition: attachment; FILENAME=\"Mixed.gpx\"\n", "Mixed.gpx"},
      {"Content-Type: x\r\n", ""},
      {"", ""},
  };
  for (auto const& f : nombres) EXPECT_STREQ(S(THttpClient::Header_File_Name(f.cabecera)), f.nombre) << f.cabecera;
  struct FilaTipo {
    char const* cabecera;
    char const* tipo;
  } const tipos[] = {
      {"Content-Type:   image/png   \r\nX: y\r\n", "image/png"},
      {"content-type:text/xml; charset=utf-8\r\n", "text/xml; charset=utf-8"},
      {"X-Content-Type: no\r\n", ""},
      {"Server: x\r\n", ""},
  };
  for (auto const& f : tipos) EXPECT_STREQ(S(THttpClient::Header_Content_Type(f.cabecera)), f.tipo) << f.cabecera;
  // Two negative results keep two cases apart: -1 means no such header, and -2 one whose value is
  // unusable. The raw answers show why: a body without a length is read until the close, but a bad
  // length is an error. 123456789012 needs more than 32 bits, and the row of twenty nines exceeds
  // int64_t.
  struct FilaLongitud {
    char const* cabecera;
    int64_t longitud;
  } const longitudes[] = {
      {"Content-Length: 10\r\n", 10},
      {"content-length: 10\r\n", 10},
      {"Server: x\r\nCONTENT-LENGTH:7\r\n", 7},
      {"Content-Length: 123456789012\r\n", 123456789012},
      {"Server: x\r\n", -1},
      {"Content-Length: ten\r\n", -2},
      {"Content-Length: 10x\r\n", -2},
      {"Content-Length: -1\r\n", -2},
      {"Content-Length: \r\n", -2},
      {"Content-Length: 99999999999999999999\r\n", -2},
  };
  for (auto const& f : longitudes) EXPECT_EQ(THttpClient::Header_Content_Length(f.cabecera), f.longitud) << f.cabecera;
}

// "<!DOCTYPE html>" is 15 bytes, so the padding gives totals of exactly 3001 and 3000: the larger
// counts as data, the smaller as an error page. The markers are case-sensitive and may be short:
// "<!D" is enough, and "Error 404" counts while "Error 40" does not. An empty file is data, but a
// missing one is an error.
TEST(HttpClientHeaders, ErrorFilesAreToldFromData) {
  std::string const d = quorv_test::NewTempSubdir("error_files");
  struct Fila {
    char const* nombre;
    std::string bytes;
    bool error;
  } const filas[] = {
      {"grande.html", "<!DOCTYPE html>" + std::string(3001 - 15, 'x'), false},
      {"justo.html", "<!DOCTYPE html>" + std::string(3000 - 15, 'x'), true},
      {"corto.html", "<!D", true},
      {"error.txt", "Error 404 Not Found", true},
      {"error9.txt", "Error 404", true},
      {"casi.txt", "Error 40", false},
      {"datos.png", "\x89PNG\r\n\x1a\n", false},
      {"vacio.bin", "", false},
      {"minus.html", "<!doctype html>", false},
  };
  for (auto const& f : filas) {
    WriteFileBytes(d + "/" + f.nombre, f.bytes);
    EXPECT_EQ(Is_Http_Error_File((d + "/" + f.nombre).c_str()), f.error) << f.nombre;
  }
  EXPECT_TRUE(Is_Http_Error_File((d + "/missing.bin").c_str()));
}

// The connection manager's entry points, bound by the tests only.
struct Gestor {
  // Static because the link is given plain functions, which carry no object; the constructor
  // resets them so that counts do not run on between two Gestor blocks.
  static inline int establecidas = 0;
  static inline int liberadas = 0;
  static inline int resultado = 0;
  // Sets the handle even when it returns a failure, so the client has to judge by the returned
  // code. 0 is success.
  static int32_t Establece(int32_t espera_ms, int32_t* handle) {
    EXPECT_EQ(espera_ms, 20000);
    ++establecidas;
    *handle = 77;
    return resultado;
  }
  static int32_t Libera(int32_t handle, int32_t cachea) {
    EXPECT_EQ(handle, 77);
    EXPECT_EQ(cachea, 1);
    ++liberadas;
    return 0;
  }
  // The reset clears resultado as well, so a test that wants a failure must set it after
  // constructing the Gestor.
  Gestor() {
    establecidas = liberadas = resultado = 0;
    TConnMgrLink::Global().Bind(Establece, Libera);
  }
  // The link is global, so it is unbound here; otherwise later tests would go through these
  // functions. Declared first in its block, the Gestor is destroyed last, and clients still alive
  // there let go while it is bound.
  ~Gestor() { TConnMgrLink::Global().Bind(nullptr, nullptr); }
};

// Follows one connection through several clients, then through a shutdown, a failed establish and
// an unbound link.
TEST_F(HttpClient, ClientsShareOneHeldConnection) {
  TConnMgrLink& enlace = TConnMgrLink::Global();
  {
    Gestor gestor;
    ASSERT_TRUE(enlace.Load());
    auto a = std::make_unique<THttpClient>();
    auto b = std::make_unique<THttpClient>(nullptr);
    DString texto, error;
    ASSERT_TRUE(a->Download_To_Memory(servidor_->Url("/len/1").c_str(), texto, error, nullptr)) << error.c_str();
    ASSERT_TRUE(b->Download_To_Memory(servidor_->Url("/len/1").c_str(), texto, error, nullptr)) << error.c_str();
    ASSERT_TRUE(a->Download_To_Memory(servidor_->Url("/len/1").c_str(), texto, error, nullptr)) << error.c_str();
    // Three downloads by two clients establish once and count two holders: holders are clients,
    // not downloads, and a's second fetch adds nothing.
    EXPECT_EQ(Gestor::establecidas, 1);
    EXPECT_EQ(enlace.Holders(), 2);
    a.reset();
    // b still holds the connection, so a's end must not release it; the release comes with the
    // last holder, and the handle then goes back to -1.
    EXPECT_EQ(Gestor::liberadas, 0);
    EXPECT_EQ(enlace.Handle(), 77);
    b.reset();
    EXPECT_EQ(Gestor::liberadas, 1);
    EXPECT_EQ(enlace.Handle(), -1);
    EXPECT_EQ(enlace.Holders(), 0);

    // Engine shutdown drops a connection still held.
    THttpClient c("", "", 0);
    // With no holder left, this fetch has to establish a new connection. Shutdown then releases it
    // although c is still alive, which takes the release count from 1 to 2.
    ASSERT_TRUE(c.Download_To_Memory(servidor_->Url("/len/1").c_str(), texto, error, nullptr)) << error.c_str();
    EXPECT_EQ(enlace.Holders(), 1);
    enlace.Shutdown();
    EXPECT_EQ(Gestor::liberadas, 2);
    EXPECT_EQ(enlace.Handle(), -1);
  }
  {
    Gestor gestor;
    Gestor::resultado = 5;
    THttpClient cliente;
    DString texto, error;
    EXPECT_FALSE(cliente.Download_To_Memory(servidor_->Url("/len/1").c_str(), texto, error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error In Establish Connection");
    // A failed establish must not leave the client counted as a holder, or the count would not
    // return to zero.
    EXPECT_EQ(enlace.Holders(), 0);
  }
  // Without entry points the link lets every fetch through and counts nothing.
  EXPECT_FALSE(enlace.Load());
  DString error;
  // Acquire reports success with nothing bound, which is why the other tests can download without
  // a Gestor.
  EXPECT_TRUE(enlace.Acquire(error));
  EXPECT_EQ(enlace.Holders(), 0);
  THttpClient cliente;
  DString texto;
  ASSERT_TRUE(cliente.Download_To_Memory(servidor_->Url("/len/1").c_str(), texto, error, nullptr)) << error.c_str();
  EXPECT_EQ(enlace.Holders(), 0);
}

}  // namespace
