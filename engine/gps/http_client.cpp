/*
 * Fetches http and https URLs with GET into a text or a file, using a new socket for each request.
 * Both downloads go through Get, which takes the platform connection, hooks the monitor's cancel
 * and calls Raw_Get. That one parses the URL, sends the request, lets Read_Response take the
 * header and the body, and goes round again for a redirect. A body reaches memory or disk through
 * TSalida. The pointer to the socket in use is set, cleared and cancelled under one lock. Failures
 * append to the caller's error text and answer false.
 */
#include "engine/gps/http_client.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/gps/socket_tcp.h"
#include "platform/file_system.h"

namespace {

constexpr char kCancelada[] = "Operation Canceled";
constexpr char kErrorCabecera[] = "Error receiving http header";
constexpr char kDemasiadoGrande[] =
    "Error receiving http body: the answer is larger than a download to memory may be";
constexpr int kTrozo = 65535;
// Eight interim answers may come before the real one; a ninth ends the request with an error.
constexpr int kMaxInterinas = 8;
constexpr char kTexto330[] = "Downloading: %d KB";
constexpr char kTexto331[] = "Downloading: %d of %d KB";

bool Igual_Sin_Caso(std::string const& a, char const* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Recorta(std::string const& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// A plain decimal of at most 18 digits (so it fits 63 bits); -1 otherwise.
int64_t Decimal(std::string const& s) {
  if (s.empty() || s.size() > 18) return -1;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The header lines after the status line, split at CR and LF.
template <class F>
void Por_Lineas(char const* cabecera, F&& f) {
  // The callback answers true to stop the walk. Empty pieces, such as the one between CR and LF,
  // are skipped and not passed on.
  if (cabecera == nullptr) return;
  char const* p = cabecera;
  while (*p != 0) {
    char const* fin = p;
    while (*fin != 0 && *fin != '\r' && *fin != '\n') ++fin;
    if (fin > p && f(std::string(p, static_cast<size_t>(fin - p)))) return;
    p = *fin == 0 ? fin : fin + 1;
  }
}

// The value of the first header line named `nombre` (without case); false when there is none.
bool Valor_Cabecera(char const* cabecera, char const* nombre, std::string& valor) {
  bool hallado = false;
  Por_Lineas(cabecera, [&](std::string const& linea) {
    size_t dos = linea.find(':');
    if (dos == std::string::npos || !Igual_Sin_Caso(Recorta(linea.substr(0, dos)), nombre)) return false;
    valor = Recorta(linea.substr(dos + 1));
    hallado = true;
    return true;
  });
  return hallado;
}

struct TUrl {
  bool segura = false;
  std::string host;
  int puerto = 80;
  std::string ruta;
  std::string host_cabecera;
};

// Refuses what would split or bend the request line: controls, blanks, user information, a port
// that is no number, any scheme but http and https.
bool Analiza_Url(char const* url, TUrl& u, DString& error) {
  std::string const texto = url != nullptr ? url : "";
  auto malo = [&](char const* porque) {
    error += "Error: bad URL (";
    error += porque;
    error += ")";
    return false;
  };
  if (texto.empty()) return malo("empty");
  for (unsigned char c : texto) {
    if (c <= 0x20 || c == 0x7f) return malo("a control character or a blank");
  }
  std::string resto = texto;
  // A URL without "://" is taken as plain http, port 80 unless it names another.
  size_t esquema = resto.find("://");
  if (esquema != std::string::npos) {
    std::string const nombre = resto.substr(0, esquema);
    if (Igual_Sin_Caso(nombre, "https")) {
      u.segura = true;
    } else if (!Igual_Sin_Caso(nombre, "http")) {
      error += "Error: only http and https URLs are fetched: ";
      error += texto.c_str();
      return false;
    }
    resto.erase(0, esquema + 3);
  }
  u.puerto = u.segura ? 443 : 80;
  size_t fin_autoridad = resto.find_first_of("/?#");
  std::string autoridad = resto.substr(0, fin_autoridad);
  std::string ruta = fin_autoridad == std::string::npos ? std::string() : resto.substr(fin_autoridad);
  // The fragment is for the client alone and is not sent to the server.
  size_t almohadilla = ruta.find('#');
  if (almohadilla != std::string::npos) ruta.erase(almohadilla);
  // "host?x=1" has no path of its own; it becomes "/?x=1", because the request line needs a
  // leading slash.
  if (ruta.empty() || ruta[0] != '/') {
    std::string con_barra(1, '/');
    con_barra += ruta;
    ruta.swap(con_barra);
  }
  // Only the part before the path is searched, so an "@" inside the path or the query is accepted.
  if (autoridad.find('@') != std::string::npos) return malo("user information before the host");
  std::string puerto;
  bool con_puerto = false;
  if (!autoridad.empty() && autoridad[0] == '[') {
    size_t cierra = autoridad.find(']');
    if (cierra == std::string::npos) return malo("an IPv6 address without its closing bracket");
    u.host = autoridad.substr(1, cierra - 1);
    std::string tras = autoridad.substr(cierra + 1);
    if (!tras.empty()) {
      if (tras[0] != ':') return malo("text after the IPv6 address");
      puerto = tras.substr(1);
      con_puerto = true;
    }
    if (u.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return malo("a bad IPv6 address");
  } else {
    size_t dos = autoridad.find(':');
    u.host = autoridad.substr(0, dos);
    if (dos != std::string::npos) {
      puerto = autoridad.substr(dos + 1);
      con_puerto = true;
    }
    if (u.host.find_first_of("[]:") != std::string::npos) return malo("a bad host");
  }
  if (u.host.empty()) return malo("no host");
  if (con_puerto) {
    int64_t p = Decimal(puerto);
    // Decimal answers -1 for an empty text or one with other characters, so "host:" and "host:80a"
    // are refused here too.
    if (p < 1 || p > 65535) return malo("a port that is no number from 1 to 65535");
    u.puerto = static_cast<int>(p);
  }
  // Bytes from 0x80 up are percent-encoded one by one, so 0xC3 becomes "%C3". ASCII is copied as
  // it is, which leaves escapes already in the URL alone.
  static char const kHex[] = "0123456789ABCDEF";
  for (unsigned char c : ruta) {
    if (c >= 0x80) {
      u.ruta += '%';
      u.ruta += kHex[c >> 4];
      u.ruta += kHex[c & 15];
    } else {
      u.ruta += static_cast<char>(c);
    }
  }
  u.host_cabecera.clear();
  bool const ipv6 = u.host.find(':') != std::string::npos;
  if (ipv6) u.host_cabecera += '[';
  u.host_cabecera += u.host;
  if (ipv6) u.host_cabecera += ']';
  // The port is named only when it is not the scheme's default: http on 8080 sends "host:8080",
  // http on 80 sends "host".
  if (u.puerto != (u.segura ? 443 : 80)) {
    u.host_cabecera += ':';
    u.host_cabecera += std::to_string(u.puerto);
  }
  return true;
}

// A Location against the URL it answered: absolute, scheme-relative, or a path on the same server.
std::string Resuelve_Location(TUrl const& base, std::string const& location) {
  if (location.find("://") != std::string::npos) return location;
  std::string const origen = std::string(base.segura ? "https://" : "http://") + base.host_cabecera;
  // This must be tested before the single slash, which it also begins with; otherwise the new host
  // would be read as a path.
  if (location.compare(0, 2, "//") == 0) return std::string(base.segura ? "https:" : "http:") + location;
  if (!location.empty() && location[0] == '/') return origen + location;
  // The query is cut first, so that a slash inside it is not taken for a folder. With the base
  // "/a/b.html?x=1/2", the location "c.html" resolves to "/a/c.html".
  std::string ruta = base.ruta.substr(0, base.ruta.find('?'));
  ruta.erase(ruta.rfind('/') + 1);
  return origen + ruta + location;
}

// Where a body goes: the memory text under its bound, or the file beside the target.
class TSalida {
 public:
  // A null file selects memory. The file is borrowed: Raw_Get owns it and closes it.
  explicit TSalida(TFicheroZKV* f) : fichero_(f) {}
  bool Escribe(char const* datos, size_t n, DString& error) {
    if (fichero_ == nullptr) {
      // Tested before the append, so the text does not pass the bound even when no length was
      // announced.
      if (static_cast<int64_t>(memoria_.size() + n) > THttpClient::kMaxMemoria) {
        error += kDemasiadoGrande;
        return false;
      }
      memoria_.append(datos, n);
    } else if (n > 0 && !fichero_->GuardaBytes(datos, static_cast<int>(n))) {
      error += "Error writing the downloaded file";
      return false;
    }
    return true;
  }
  bool A_Memoria() const { return fichero_ == nullptr; }
  // An announced length within the bound is held in one block from the start.
  void Reserva(int64_t n) {
    if (fichero_ == nullptr && n > 0 && n <= THttpClient::kMaxMemoria) memoria_.reserve(static_cast<size_t>(n));
  }
  std::string const& Memoria() const { return memoria_; }

 private:
  TFicheroZKV* fichero_;
  std::string memoria_;
};

}  // namespace

// One answer as Read_Response fills it. The output is borrowed; with a null one, only the header
// is read.
struct THttpClient::TRespuesta {
  int estado = 0;
  std::string razon;
  std::string cabecera;
  TSalida* salida = nullptr;
  // Bytes that came after the header block with it.
  std::string resto;
};

// ---- TConnMgrLink ----

TConnMgrLink::~TConnMgrLink() { Drop(); }

// One link shared by the clients of the process, which is why it counts holders.
TConnMgrLink& TConnMgrLink::Global() {
  static TConnMgrLink enlace;
  return enlace;
}

// The two entry points are taken as a pair or not at all: with only one, a connection could be
// made and not given back. Binding also restarts the count and forgets the handle.
void TConnMgrLink::Bind(TEstablece establece, TLibera libera) {
  std::lock_guard<std::mutex> g(lock_);
  bool const ambos = establece != nullptr && libera != nullptr;
  establece_ = ambos ? establece : nullptr;
  libera_ = ambos ? libera : nullptr;
  holders_ = 0;
  handle_ = -1;
}

bool TConnMgrLink::Load() {
  std::lock_guard<std::mutex> g(lock_);
  return establece_ != nullptr;
}

bool TConnMgrLink::Acquire(DString& error) {
  // Without entry points there is no connection to manage, and the request goes on without
  // counting a holder.
  if (!Load()) return true;
  std::lock_guard<std::mutex> g(lock_);
  // Only the first holder establishes the connection; later ones share its handle.
  if (holders_ >= 1) {
    ++holders_;
    return true;
  }
  int32_t handle = -1;
  // The pointer is tested again because the lock was free between Load and here, and Bind may have
  // changed it.
  if (establece_ == nullptr || establece_(kEsperaConexionMs, &handle) != 0) {
    error += "Error In Establish Connection";
    return false;
  }
  handle_ = handle;
  holders_ = 1;
  return true;
}

void TConnMgrLink::Release() {
  if (!Load()) return;
  // The decision is made under the lock but Drop is called after it, since Drop takes the same
  // mutex, which is not recursive.
  bool suelta;
  {
    std::lock_guard<std::mutex> g(lock_);
    --holders_;
    suelta = holders_ < 1 && handle_ != -1;
    if (holders_ < 0) holders_ = 0;
  }
  if (suelta) Drop();
}

// Gives the connection up whatever the count is. Release comes here for the last holder, the
// destructor without asking.
void TConnMgrLink::Drop() {
  std::lock_guard<std::mutex> g(lock_);
  // The platform may keep the connection cached for the next holder.
  if (handle_ != -1 && libera_ != nullptr) libera_(handle_, 1);
  handle_ = -1;
  holders_ = 0;
}

int32_t TConnMgrLink::Holders() {
  std::lock_guard<std::mutex> g(lock_);
  return holders_;
}

int32_t TConnMgrLink::Handle() {
  std::lock_guard<std::mutex> g(lock_);
  return handle_;
}

// ---- THttpClient ----

THttpClient::THttpClient(HWND ventana_propietaria) : ventana(ventana_propietaria) {}

// The arguments are ignored: requests carry no user or password.
THttpClient::THttpClient(char const* /*usuario*/, char const* /*clave*/, int32_t /*modo*/) {}

THttpClient::~THttpClient() {
  if (retiene_conexion_) TConnMgrLink::Global().Release();
}

bool THttpClient::Open_Internet(DString& error) {
  // A client counts as one holder however many downloads it makes, and keeps the connection until
  // it is destroyed.
  if (retiene_conexion_) return true;
  if (!TConnMgrLink::Global().Acquire(error)) return false;
  // Without entry points nothing was counted, so there is nothing to give back.
  retiene_conexion_ = TConnMgrLink::Global().Load();
  return true;
}

bool THttpClient::Download_To_File(char const* url, char const* fichero, DString& error, TMonitorProc* monitor,
                                   DString* nombre_cabecera, DString* tipo_contenido) {
  if (fichero == nullptr || *fichero == 0) {
    error += "Error opening the local file for HTTP download:  \"\"";
    return false;
  }
  return Get(url, fichero, nullptr, error, monitor, nombre_cabecera, tipo_contenido);
}

bool THttpClient::Download_To_Memory(char const* url, DString& texto, DString& error, TMonitorProc* monitor) {
  // Emptied first, and filled only on success, so a failed download leaves an empty text and not
  // an earlier one.
  texto = "";
  return Get(url, nullptr, &texto, error, monitor, nullptr, nullptr);
}

// The monitor's cancel hook; the context is the client itself. The flag is needed besides the
// socket's cancel: when no socket is registered, as between two redirects, Raw_Get finds the flag
// and cancels the next one at once.
void THttpClient::Cancel_Close_Handle(void* contexto) {
  auto* cliente = static_cast<THttpClient*>(contexto);
  std::lock_guard<std::mutex> g(cliente->lock_conexion_);
  cliente->cancelado_ = true;
  if (cliente->conexion_ != nullptr) cliente->conexion_->Cancela();
}

bool THttpClient::Get(char const* url, char const* fichero, DString* texto, DString& error, TMonitorProc* monitor,
                      DString* nombre_cabecera, DString* tipo_contenido) {
  {
    // A cancel belongs to one download; left set, it would end the next one as well.
    std::lock_guard<std::mutex> g(lock_conexion_);
    cancelado_ = false;
  }
  if (!Open_Internet(error)) return false;
  bool const con_cancel = monitor != nullptr && monitor->VersionFuncCancel() >= 1;
  if (con_cancel) {
    TCriticalSectionLock g(TMonitorProc::Seccion_Monitores(), true);
    monitor->func_cancel = Cancel_Close_Handle;
    monitor->contexto_cancel = this;
    monitor->total.store(1);
    monitor->npasos.store(0);
  }
  bool ok = Raw_Get(url, fichero, texto, error, monitor, nombre_cabecera, tipo_contenido);
  // The hook is taken out before returning, under the same section it was set in, so that the
  // monitor keeps no pointer to a client that may be destroyed.
  if (con_cancel) {
    TCriticalSectionLock g(TMonitorProc::Seccion_Monitores(), true);
    monitor->func_cancel = nullptr;
    monitor->contexto_cancel = nullptr;
  }
  if (ok) modo_socket = true;
  return ok;
}

void THttpClient::Update_Progress_Text(TMonitorProc* monitor) {
  if (monitor == nullptr) return;
  // Whole KB, rounded down: 1536 bytes show as 1 KB. The clamp keeps a very large count within the
  // 32 bits of the text's arguments.
  int32_t const hecho_kb = static_cast<int32_t>(std::min<int64_t>(hecho_ >> 10, INT32_MAX));
  int32_t const total_kb = static_cast<int32_t>(std::min<int64_t>(total_ >> 10, INT32_MAX));
  DString linea;
  if (total_ < 2) {
    // Without a length there is no total to show.
    linea.Dsprintf(TIdiomaDefGPS::Formato('E', 330, "d", kTexto330), hecho_kb);
  } else {
    linea.Dsprintf(TIdiomaDefGPS::Formato('E', 331, "dd", kTexto331), hecho_kb, total_kb);
  }
  monitor->Set_Texto_Proceso(linea.c_str());
}

// Reads one answer, and its body when the status is 2xx and there is an output. True means that
// the answer was well formed, not that the status was a success: Raw_Get judges redirects and
// errors from `estado`. False means that the error text was extended.
bool THttpClient::Read_Response(TSocketTCP& s, TRespuesta& r, DString& error, TMonitorProc* monitor) {
  // The header block, interim 1xx answers passed over.
  std::string datos;
  size_t fin;
  char buffer[kTrozo];
  // Interim answers are passed over, but a server that sends only those never answers.
  for (int interinas = 0;; ++interinas) {
    if (interinas > kMaxInterinas) {
      error += kErrorCabecera;
      return false;
    }
    size_t desde = 0;
    while ((fin = datos.find("\r\n\r\n", desde)) == std::string::npos) {
      if (datos.compare(0, 2, "\r\n") == 0 || datos.size() > kMaxCabecera) {
        error += kErrorCabecera;
        return false;
      }
      // The blank line may be split between two reads, so the search steps back three bytes: after
      // 100 bytes it goes on from 97.
      desde = datos.size() > 3 ? datos.size() - 3 : 0;
      // The limit leaves room for the largest header allowed plus the four bytes that end it, and
      // no more.
      int n = static_cast<int>(std::min<size_t>(sizeof buffer, kMaxCabecera + 4 - datos.size()));
      if (!s.Receive(buffer, n, error)) return false;
      // Receive gives back in `n` the bytes it got; 0 means that the server closed before the
      // header was complete.
      if (n == 0) {
        error += kErrorCabecera;
        return false;
      }
      datos.append(buffer, static_cast<size_t>(n));
    }
    // An answer that begins with an empty line has no status line.
    if (fin == 0 || fin > kMaxCabecera || datos.compare(0, 2, "\r\n") == 0) {
      error += kErrorCabecera;
      return false;
    }
    std::string const linea = datos.substr(0, datos.find("\r\n"));
    // "HTTP/d.d ddd reason"
    bool const es_http = linea.size() >= 12 && linea.compare(0, 5, "HTTP/") == 0 && std::isdigit(static_cast<unsigned char>(linea[5])) &&
                         linea[6] == '.' && std::isdigit(static_cast<unsigned char>(linea[7])) && linea[8] == ' ' &&
                         std::isdigit(static_cast<unsigned char>(linea[9])) && std::isdigit(static_cast<unsigned char>(linea[10])) &&
                         std::isdigit(static_cast<unsigned char>(linea[11])) && (linea.size() == 12 || linea[12] == ' ');
    if (!es_http) {
      error += "Error: the answer is not HTTP: ";
      error += linea.substr(0, 80).c_str();
      return false;
    }
    // Fixed positions, checked just above: in "HTTP/1.1 404 Not Found" the number begins at 9 and
    // the reason at 13.
    r.estado = std::atoi(linea.c_str() + 9);
    r.razon = linea.size() > 13 ? linea.substr(13) : std::string();
    // Keeps the CR LF of the last header line. With no header lines at all the length comes out as
    // 0 and the block is empty.
    r.cabecera = datos.substr(linea.size() + 2, fin + 2 - (linea.size() + 2));
    r.resto = datos.substr(fin + 4);
    // 101 is not passed over like the other 1xx answers, as no further answer follows it; Raw_Get
    // then reports it as an HTTP error.
    if (r.estado >= 200 || r.estado == 101) break;
    // What followed the interim header is the start of the next answer and must not be lost.
    datos = r.resto;
  }
  // The body of a redirect or an error is not read, so it cannot end up in the caller's text or
  // file.
  if (r.salida == nullptr || r.estado < 200 || r.estado > 299) return true;

  std::string codificacion;
  bool const troceado = Valor_Cabecera(r.cabecera.c_str(), "Transfer-Encoding", codificacion) &&
                        Minusculas(codificacion).find("chunked") != std::string::npos;
  // From here -1 means that the length is unknown, and chunked framing overrides any
  // Content-Length. A length that cannot be read is refused, since the end of the body could not
  // be told.
  int64_t anunciada = troceado ? -1 : Header_Content_Length(r.cabecera.c_str());
  if (anunciada == -2) {
    error += "Error receiving http body: a bad Content-Length";
    return false;
  }
  // These two statuses carry no body, whatever length the header gives.
  if (r.estado == 204 || r.estado == 205) anunciada = 0;
  // Refused before any of the body is stored, when the announced length already shows that it
  // cannot fit.
  if (r.salida->A_Memoria() && anunciada > kMaxMemoria) {
    error += kDemasiadoGrande;
    return false;
  }
  r.salida->Reserva(anunciada);
  hecho_ = 0;
  total_ = anunciada > 0 ? anunciada : 0;
  if (monitor != nullptr) {
    monitor->npasos.store(0);
    monitor->total.store(static_cast<int32_t>(std::min<int64_t>(total_, INT32_MAX)));
    Update_Progress_Text(monitor);
  }

  // Bytes are taken first from what came with the header, then from the socket; 0 at the close.
  std::string pendiente = std::move(r.resto);
  size_t pos = 0;
  // May give fewer bytes than asked, so callers loop. The pointer leads into `pendiente` or
  // `buffer` and holds only until the next call.
  auto recibe = [&](char const*& p, size_t pide, size_t& n) {
    if (pos < pendiente.size()) {
      n = std::min(pide, pendiente.size() - pos);
      p = pendiente.data() + pos;
      pos += n;
      return true;
    }
    int m = static_cast<int>(std::min<size_t>(pide, sizeof buffer));
    if (!s.Receive(buffer, m, error)) return false;
    p = buffer;
    n = static_cast<size_t>(m);
    return true;
  };
  // Stores first and then looks at the stop, so a stopped download ends after the current piece.
  auto entrega = [&](char const* p, size_t n) {
    if (!r.salida->Escribe(p, n, error)) return false;
    hecho_ += static_cast<int64_t>(n);
    if (monitor != nullptr) {
      monitor->npasos.store(static_cast<int32_t>(std::min<int64_t>(hecho_, INT32_MAX)));
      Update_Progress_Text(monitor);
      if (monitor->HayStop()) {
        error += kCancelada;
        return false;
      }
    }
    return true;
  };
  // One line of the chunked framing, bounded like the header.
  auto lee_linea = [&](std::string& linea) {
    linea.clear();
    for (;;) {
      char const* p;
      size_t n;
      if (!recibe(p, 1, n)) return false;
      if (n == 0) {
        error += "Error receiving http body: the answer ended inside its chunked framing";
        return false;
      }
      if (*p == '\n') {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        return true;
      }
      linea += *p;
      if (linea.size() > kMaxCabecera) {
        error += "Error receiving http body: a chunked framing line beyond its bound";
        return false;
      }
    }
  };

  if (troceado) {
    std::string linea;
    for (;;) {
      if (!lee_linea(linea)) return false;
      // Anything after ";" is a chunk extension and is dropped: "1A;x=1" gives 26 bytes. At most
      // 15 hexadecimal digits are 60 bits, so the conversion cannot overflow.
      std::string tam = Recorta(linea.substr(0, linea.find(';')));
      if (tam.empty() || tam.size() > 15 || tam.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        error += "Error receiving http body: a bad chunk size";
        return false;
      }
      int64_t queda = std::stoll(tam, nullptr, 16);
      // A chunk of size zero ends the body; only trailer lines follow.
      if (queda == 0) break;
      while (queda > 0) {
        char const* p;
        size_t n;
        if (!recibe(p, static_cast<size_t>(std::min<int64_t>(queda, kTrozo)), n)) return false;
        if (n == 0) {
          error += "Error receiving http body: the answer ended inside a chunk";
          return false;
        }
        if (!entrega(p, n)) return false;
        queda -= static_cast<int64_t>(n);
      }
      // The CR LF after the chunk's data reads as an empty line. Anything else means that the
      // sizes and the data no longer agree.
      if (!lee_linea(linea)) return false;
      if (!linea.empty()) {
        error += "Error receiving http body: a chunk not followed by its line end";
        return false;
      }
    }
    // The trailer lines, up to the empty one.
    do {
      if (!lee_linea(linea)) return false;
    } while (!linea.empty());
    return true;
  }
  // An announced length of 0 skips the loop; a negative one reads until the server closes, which
  // the "Connection: close" of the request asks for.
  while (anunciada < 0 || hecho_ < anunciada) {
    size_t pide = kTrozo;
    // Never asks for more than the announced length still lacks, so extra bytes from the server
    // are not stored.
    if (anunciada >= 0) pide = static_cast<size_t>(std::min<int64_t>(anunciada - hecho_, kTrozo));
    char const* p;
    size_t n;
    if (!recibe(p, pide, n)) return false;
    if (n == 0) {
      // Without a length the close is the normal end of the body; with one, an early close is an
      // error and the partial body is not accepted.
      if (anunciada < 0) return true;
      error += "Error receiving http body: the answer ended before its announced length";
      return false;
    }
    if (!entrega(p, n)) return false;
  }
  return true;
}

bool THttpClient::Raw_Get(char const* url, char const* fichero, DString* texto, DString& error, TMonitorProc* monitor,
                          DString* nombre_cabecera, DString* tipo_contenido) {
  TUrl u;
  // Parsed before the file is opened, so that a bad URL creates nothing on disk.
  if (!Analiza_Url(url, u, error)) return false;
  std::string const destino = fichero != nullptr ? fichero : "";
  // Written beside the target and put in its place only once whole.
  TStringNomFitx const temporal((destino + ".$$$").c_str());
  std::unique_ptr<TFicheroZKV> f;
  if (fichero != nullptr) {
    f = std::make_unique<TFicheroZKV>();
    if (!f->Abre(temporal, FZKV_WRITE | FZKV_BINARY)) {
      error += "Error opening the local file for HTTP download:  \"";
      error += fichero;
      error += "\"";
      return false;
    }
  }
  TSalida salida(f.get());
  std::string agente_limpio;
  // Control characters are dropped from the agent: a CR LF in it would end the header line and
  // begin another.
  for (char c : std::string(agente.c_str() != nullptr ? agente.c_str() : "")) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) agente_limpio += c;
  }
  bool ok = false;
  TRespuesta r;
  // Each pass is one request on its own socket; only a redirect that can be followed comes round
  // again.
  for (int saltos = 0;; ++saltos) {
    if (monitor != nullptr && monitor->HayStop()) {
      error += kCancelada;
      break;
    }
    std::string peticion = "GET " + u.ruta + " HTTP/1.1\r\n";
    peticion += "Host: " + u.host_cabecera + "\r\n";
    peticion += "User-Agent: " + agente_limpio + "\r\n";
    peticion += "Connection: close\r\n\r\n";
    TSocketTCP s;
    s.host = u.host.c_str();
    s.port = u.puerto;
    s.espera_ms = espera_ms;
    {
      // From here a cancel reaches this socket. One that came earlier found no socket and left the
      // flag, which is applied now. The pointer must be cleared before the pass ends, because the
      // socket is local to it.
      std::lock_guard<std::mutex> g(lock_conexion_);
      conexion_ = &s;
      if (cancelado_) s.Cancela();
    }
    // Starts clean, so that no header of the redirecting answer is taken for one of the final
    // answer.
    r = TRespuesta();
    r.salida = &salida;
    // Each step runs only if the one before succeeded; for https the handshake comes before the
    // first byte of the request.
    bool paso = s.Connect(error) && (!u.segura || s.Inicia_TLS(u.host.c_str(), error)) &&
                s.Send(peticion.data(), static_cast<int>(peticion.size()), error);
    if (paso) {
      paso = Read_Response(s, r, error, monitor);
      bool const salta = paso && (r.estado == 301 || r.estado == 302 || r.estado == 303 || r.estado == 307 || r.estado == 308);
      if (paso && !salta) {
        if (r.estado < 200 || r.estado > 299) {
          error += "HTTP error ";
          error += std::to_string(r.estado).c_str();
          error += " ";
          error += r.razon.c_str();
          paso = false;
        }
        ok = paso;
      }
      if (paso && salta) {
        std::string location;
        if (!Valor_Cabecera(r.cabecera.c_str(), "Location", location) || location.empty()) {
          error += ("HTTP error " + std::to_string(r.estado) + " without a Location").c_str();
          paso = false;
        } else if (saltos + 1 > kMaxRedirecciones) {
          error += "Error: too many redirects";
          paso = false;
        } else {
          // Parsed into a fresh record, since the location is resolved against the current one and
          // Analiza_Url adds to what it is given. The new URL passes the same checks as the first.
          TUrl siguiente;
          std::string const nueva = Resuelve_Location(u, location);
          paso = Analiza_Url(nueva.c_str(), siguiente, error);
          if (paso) u = siguiente;
        }
      }
      s.Close();
      std::lock_guard<std::mutex> g(lock_conexion_);
      conexion_ = nullptr;
      if (!paso || !salta) break;
      continue;
    }
    std::lock_guard<std::mutex> g(lock_conexion_);
    conexion_ = nullptr;
    break;
  }
  if (ok) {
    // A name or type missing from the header leaves the caller's value as it was.
    if (nombre_cabecera != nullptr) {
      DString nombre = Header_File_Name(r.cabecera.c_str());
      if (!nombre.IsEmpty()) *nombre_cabecera = nombre;
    }
    if (tipo_contenido != nullptr) {
      DString tipo = Header_Content_Type(r.cabecera.c_str());
      if (!tipo.IsEmpty()) *tipo_contenido = tipo;
    }
  }
  if (salida.A_Memoria()) {
    // Text: what follows a zero byte is not part of it.
    if (ok) *texto = salida.Memoria().c_str();
    return ok;
  }
  // The file is closed even after a failure, as it must be before it is renamed or deleted. A
  // close that fails makes the download fail too.
  ok = f->Cierra(&error) && ok;
  if (ok && !plat::ReplaceFile(temporal.c_str(), TStringNomFitx(fichero).c_str())) {
    error += "Error writing the downloaded file: ";
    error += fichero;
    ok = false;
  }
  // On failure only the temporary goes.
  if (!ok) TFitxUtils::Delete_File(temporal);
  return ok;
}

DString THttpClient::Header_File_Name(char const* cabecera) {
  DString nombre;
  Por_Lineas(cabecera, [&](std::string const& linea) {
    // The search runs on a lower-case copy and the value is cut from the original, which works
    // because lowering keeps the positions. The line `Content-Disposition: attachment;
    // filename="Track 1.gpx"` gives Track 1.gpx with its capitals.
    size_t p = Minusculas(linea).find("filename=");
    if (p == std::string::npos) return false;
    std::string valor = Recorta(linea.substr(p + 9));
    if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"') valor = valor.substr(1, valor.size() - 2);
    nombre = valor.c_str();
    return true;
  });
  return nombre;
}

DString THttpClient::Header_Content_Type(char const* cabecera) {
  std::string valor;
  if (!Valor_Cabecera(cabecera, "Content-Type", valor)) return DString();
  return DString(valor.c_str());
}

// Three kinds of result that Read_Response tells apart: -1 without the header, -2 when its value
// is not a plain decimal, else the length.
int64_t THttpClient::Header_Content_Length(char const* cabecera) {
  std::string valor;
  if (!Valor_Cabecera(cabecera, "Content-Length", valor)) return -1;
  int64_t n = Decimal(valor);
  return n < 0 ? -2 : n;
}

// Tells whether a downloaded file is really an error page. More than 3000 bytes counts as real
// content; a smaller file is judged by its first ten bytes. A null name, or a file that cannot be
// opened or read, also answers true, while an empty file answers false.
bool Is_Http_Error_File(char const* fichero) {
  if (fichero == nullptr) return true;
  TStringNomFitx const nombre(fichero);
  if (TFitxUtils::Get_File_Size(nombre) > 3000) return false;
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return true;
  // One byte more than is read, all zero, so the text stays terminated for the comparisons.
  char inicio[11] = {};
  int64_t const tam = f.FileSize64();
  int const n = static_cast<int>(std::min<int64_t>(tam, 10));
  if (n > 0 && !f.LeeTokenBin(inicio, n, nullptr, -1)) return true;
  f.Cierra();
  return std::strncmp(inicio, "Error 404", 9) == 0 || std::strncmp(inicio, "<!D", 3) == 0;
}
