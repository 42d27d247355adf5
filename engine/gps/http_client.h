#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TMonitorProc;

// The engine's HTTP client: GET only, over its own HTTP/1.1 request on a TCP socket. A URL is
// "http://host[:port]/path" (port 80 by default). Only a 2xx answer is data: any other status, a
// header that never ends, a body cut short of its announced length, or a stop asked on the monitor
// fails the fetch with its text, and a download to a file then leaves no file behind. One thread at a
// time uses a client.
class QUORV_API THttpClient {
 public:
  THttpClient() = default;

  // The URL's body into the file (created when the body starts). The header name and content type
  // come only from the system's Internet service, which is not used here: they are left alone.
  bool Download_To_File(char const* url, char const* fichero, DString& error, TMonitorProc* monitor,
                        DString* nombre_cabecera = nullptr, DString* tipo_contenido = nullptr);

  // The URL's body as text (up to its first zero byte); emptied first, and empty after a failure. A
  // body above kMaxMemoria bytes is refused rather than held.
  bool Download_To_Memory(char const* url, DString& texto, DString& error, TMonitorProc* monitor);

  static constexpr int64_t kMaxMemoria = 32 << 20;

  // Set once a fetch went through the socket road; every fetch takes it here.
  bool modo_socket = false;
  // The name the client gives itself to the system's Internet service. The socket road's request
  // always carries its own fixed user agent.
  DString agente = "QuorvGPS";

 private:
  // Into the file when `fichero` is given, else into `texto`.
  bool Raw_Get(char const* url, char const* fichero, DString* texto, DString& error, TMonitorProc* monitor);
};
