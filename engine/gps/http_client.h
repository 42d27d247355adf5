#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "platform/wintypes.h"

class TMonitorProc;
class TSocketTCP;

// The engine's one device data connection, shared by every HTTP client: the first holder establishes
// it, the last one gives it back, engine shutdown drops what is still held. Linux has no connection
// manager, so until a test binds the two entry points `Load` answers false, `Acquire` answers true and
// nothing is counted.
class QUORV_API TConnMgrLink {
 public:
  // The connection manager's establish call: fills the handle, answers 0 on success.
  using TEstablece = int32_t (*)(int32_t espera_ms, int32_t* handle);
  // Its release call: the handle and whether the platform may keep the connection cached.
  using TLibera = int32_t (*)(int32_t handle, int32_t cachea);

  TConnMgrLink() = default;
  // The engine's unload: a held connection is given back.
  ~TConnMgrLink();
  TConnMgrLink(TConnMgrLink const&) = delete;
  TConnMgrLink& operator=(TConnMgrLink const&) = delete;

  bool Load();
  bool Acquire(DString& error);
  void Release();
  void Drop();
  // Engine shutdown: drops the connection still held.
  void Shutdown() { Drop(); }

  // Both, or neither (null) to unbind; the count starts again at 0.
  void Bind(TEstablece establece, TLibera libera);
  int32_t Holders();
  int32_t Handle();

  // The engine-wide link.
  static TConnMgrLink& Global();

  // The establish call's bound, as the connection manager takes it.
  static constexpr int32_t kEsperaConexionMs = 20000;

 private:
  std::mutex lock_;
  int32_t holders_ = 0;
  int32_t handle_ = -1;
  TEstablece establece_ = nullptr;
  TLibera libera_ = nullptr;
};

// The engine's HTTP client: a GET over its own HTTP/1.1 request on a TCP socket, TLS for "https".
// A URL is "http[s]://host[:port][/path][?query]", the host a name, a dotted address or a bracketed
// IPv6 literal; the scheme is matched without case. Only a 2xx answer is data; 301, 302, 303, 307
// and 308 are followed (at most kMaxRedirecciones times, to http or https only); any other status, a
// header that never ends, a bad length or chunk, a body cut short, a TLS check that fails, or a stop
// asked on the monitor fails the fetch with its text. A download to a file writes beside the target
// and replaces it only once the body is whole, so a failure leaves an existing file as it was and a
// new one absent. One thread at a time uses a client; a monitor's cancel may come from any thread.
class QUORV_API THttpClient {
 public:
  explicit THttpClient(HWND ventana_propietaria = nullptr);
  // The form callers with credentials name. They all pass empty texts, and a 401 or 407 fails like any
  // other status, so nothing is kept or sent.
  THttpClient(char const* usuario, char const* clave, int32_t modo);
  ~THttpClient();
  THttpClient(THttpClient const&) = delete;
  THttpClient& operator=(THttpClient const&) = delete;

  // The URL's body into the file. `nombre_cabecera` receives the announced file name (a "filename="
  // header), `tipo_contenido` the Content-Type; either may be null, and each is left alone when the
  // answer does not carry it.
  bool Download_To_File(char const* url, char const* fichero, DString& error, TMonitorProc* monitor,
                        DString* nombre_cabecera = nullptr, DString* tipo_contenido = nullptr);

  // The URL's body as text (up to its first zero byte): a DString holds no zero, so a caller that
  // wants bytes downloads to a file. Emptied first, and empty after a failure. A body above
  // kMaxMemoria bytes is refused when announced and stopped when reached.
  bool Download_To_Memory(char const* url, DString& texto, DString& error, TMonitorProc* monitor);

  // The header readers, over a header block of CRLF lines; names are matched without case.
  // The rest of the first line holding "filename=", without enclosing quotes; else empty.
  static DString Header_File_Name(char const* cabecera);
  // The Content-Type value trimmed of blanks; else empty.
  static DString Header_Content_Type(char const* cabecera);
  // -1 without a Content-Length; -2 when its value is not a plain decimal that fits 63 bits.
  static int64_t Header_Content_Length(char const* cabecera);

  static constexpr int64_t kMaxMemoria = 32 << 20;
  // A header block beyond this is not an answer this client takes.
  static constexpr size_t kMaxCabecera = 64 << 10;
  static constexpr int kMaxRedirecciones = 5;

  // Set once a fetch went through the socket road; every fetch takes it here.
  bool modo_socket = false;
  // Sent as User-Agent.
  DString agente = "QuorvGPS";
  // Kept for the callers that give one; no dialog is ever shown.
  HWND ventana = nullptr;
  // Each socket's bound on a connect and on every wait for data, in milliseconds.
  int32_t espera_ms = 60000;

 private:
  struct TRespuesta;

  bool Open_Internet(DString& error);
  bool Get(char const* url, char const* fichero, DString* texto, DString& error, TMonitorProc* monitor,
           DString* nombre_cabecera, DString* tipo_contenido);
  // Into the file when `fichero` is given, else into `texto`; follows redirects.
  bool Raw_Get(char const* url, char const* fichero, DString* texto, DString& error, TMonitorProc* monitor,
               DString* nombre_cabecera, DString* tipo_contenido);
  // One request on one connection: the status, the header block and the body into `salida`.
  bool Read_Response(TSocketTCP& s, TRespuesta& r, DString& error, TMonitorProc* monitor);
  void Update_Progress_Text(TMonitorProc* monitor);
  // The monitor's cancel, on the cancelling thread: shuts the fetch's connection down.
  static void Cancel_Close_Handle(void* cliente);

  // The fetch's open connection (what a cancel wakes); only the fetching thread sets and closes it.
  TSocketTCP* conexion_ = nullptr;
  std::mutex lock_conexion_;
  bool cancelado_ = false;
  // This client holds one reference on the shared link.
  bool retiene_conexion_ = false;
  int64_t hecho_ = 0;
  int64_t total_ = 0;
};

// Whether a downloaded file is a server's error page rather than data: false above 3000 bytes, true
// when it cannot be opened, else whether it begins with "Error 404" or "<!D".
QUORV_API bool Is_Http_Error_File(char const* fichero);
