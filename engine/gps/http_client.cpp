#include "engine/gps/http_client.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"

namespace {

constexpr int kRecibeCabecera = 400;
constexpr int kRecibeCuerpo = 65535;
// A silent server ends the fetch instead of holding the caller for ever.
constexpr int kEsperaSegundos = 20;

class Socket {
 public:
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  bool Connect(std::string const& host, std::string const& puerto, DString& error) {
    addrinfo pista{};
    pista.ai_family = AF_INET;
    pista.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    int r = getaddrinfo(host.c_str(), puerto.c_str(), &pista, &lista);
    if (r != 0 || lista == nullptr) {
      error += "Error: Host not found er=";
      error += std::to_string(r).c_str();
      return false;
    }
    fd_ = socket(lista->ai_family, lista->ai_socktype, lista->ai_protocol);
    timeval espera{kEsperaSegundos, 0};
    bool ok = fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof(espera)) == 0 &&
              setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof(espera)) == 0 &&
              connect(fd_, lista->ai_addr, lista->ai_addrlen) == 0;
    freeaddrinfo(lista);
    if (!ok) {
      error += "Error connect: SOCKET_ERROR";
      return false;
    }
    return true;
  }
  bool Send(std::string const& datos, DString& error) {
    size_t enviado = 0;
    while (enviado < datos.size()) {
      ssize_t n = send(fd_, datos.data() + enviado, datos.size() - enviado, MSG_NOSIGNAL);
      if (n <= 0) {
        error += "Error send: SOCKET_ERROR";
        return false;
      }
      enviado += static_cast<size_t>(n);
    }
    return true;
  }
  // The bytes received (0 when the peer closed), -1 on an error or a time-out.
  ssize_t Receive(char* buffer, size_t n) {
    ssize_t r;
    do r = recv(fd_, buffer, n, 0);
    while (r < 0 && errno == EINTR);
    return r;
  }

 private:
  int fd_ = -1;
};

// "Content-Length:" in the first 40 lines of the header, -1 when absent.
int64_t Longitud_Anunciada(std::string const& cabecera) {
  size_t linea = 0;
  for (int i = 0; i < 40 && linea < cabecera.size(); ++i) {
    size_t fin = cabecera.find("\r\n", linea);
    std::string texto = cabecera.substr(linea, fin == std::string::npos ? std::string::npos : fin - linea);
    size_t p = texto.find("Content-Length:");
    if (p != std::string::npos) return std::strtoll(texto.c_str() + p + 15, nullptr, 10);
    if (fin == std::string::npos) break;
    linea = fin + 2;
  }
  return -1;
}

}  // namespace

bool THttpClient::Download_To_File(char const* url, char const* fichero, DString& error, TMonitorProc* monitor,
                                   DString* /*nombre_cabecera*/, DString* /*tipo_contenido*/) {
  if (fichero == nullptr || *fichero == 0) {
    error += "Error opening the local file for HTTP download:  \"\"";
    return false;
  }
  bool ok = Raw_Get(url, fichero, nullptr, error, monitor);
  if (ok) modo_socket = true;
  return ok;
}

bool THttpClient::Download_To_Memory(char const* url, DString& texto, DString& error, TMonitorProc* monitor) {
  texto = "";
  bool ok = Raw_Get(url, nullptr, &texto, error, monitor);
  if (ok) modo_socket = true;
  return ok;
}

bool THttpClient::Raw_Get(char const* url, char const* fichero, DString* texto, DString& error,
                          TMonitorProc* monitor) {
  std::string resto = url != nullptr ? url : "";
  if (resto.compare(0, 7, "http://") == 0) resto.erase(0, 7);
  size_t barra = resto.find('/', 1);
  std::string host = barra == std::string::npos ? resto : resto.substr(0, barra);
  // An empty path is not a request line a server takes: the root is meant.
  std::string ruta = barra == std::string::npos ? std::string(1, '/') : resto.substr(barra);
  std::string puerto = "80";
  size_t dos_puntos = host.rfind(':');
  std::string host_cabecera = host;
  if (dos_puntos != std::string::npos) {
    puerto = host.substr(dos_puntos + 1);
    host.erase(dos_puntos);
  }
  std::string peticion = "GET ";
  peticion.append(ruta).append(" HTTP/1.1\r\n");
  peticion.append("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)\r\n");
  peticion.append("Host: ").append(host_cabecera).append("\r\n");
  peticion.append("Connection: Keep-Alive\r\n").append("\r\n\r\n");
  Socket s;
  if (!s.Connect(host, puerto, error) || !s.Send(peticion, error)) return false;
  std::string cabecera;
  char buffer[kRecibeCuerpo];
  size_t fin_cabecera;
  while ((fin_cabecera = cabecera.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = s.Receive(buffer, kRecibeCabecera);
    if (n < 0) {
      error += "Error recv: SOCKET_ERROR";
      return false;
    }
    if (n == 0) break;
    cabecera.append(buffer, static_cast<size_t>(n));
  }
  if (fin_cabecera == std::string::npos || fin_cabecera == 0) {
    error += "Error receiving http header";
    return false;
  }
  std::string cuerpo = cabecera.substr(fin_cabecera + 4);
  cabecera.erase(fin_cabecera);
  // Only a success status carries the resource; an error page is not the file asked for.
  size_t blanco = cabecera.find(' ');
  int estado = blanco == std::string::npos ? 0 : std::atoi(cabecera.c_str() + blanco + 1);
  if (cabecera.compare(0, 5, "HTTP/") != 0 || estado < 200 || estado > 299) {
    error += "HTTP error: ";
    error += cabecera.substr(0, cabecera.find("\r\n")).c_str();
    return false;
  }
  int64_t anunciada = Longitud_Anunciada(cabecera);
  bool const a_memoria = fichero == nullptr;
  if (a_memoria && anunciada > kMaxMemoria) {
    error += "Error receiving http body: the answer is larger than a download to memory may be";
    return false;
  }
  TStringNomFitx nombre(a_memoria ? "" : fichero);
  TFicheroZKV f;
  if (!a_memoria && !f.Abre(nombre, FZKV_WRITE | FZKV_BINARY)) {
    error += "Error creating file to download";
    return false;
  }
  std::string memoria;
  bool ok = true;
  int64_t recibido = 0;
  auto escribe = [&](char const* datos, size_t n) {
    if (anunciada >= 0 && recibido + static_cast<int64_t>(n) > anunciada) n = static_cast<size_t>(anunciada - recibido);
    if (a_memoria) {
      if (recibido + static_cast<int64_t>(n) > kMaxMemoria) {
        error += "Error receiving http body: the answer is larger than a download to memory may be";
        ok = false;
        return;
      }
      memoria.append(datos, n);
    } else if (n > 0 && !f.GuardaBytes(datos, static_cast<int>(n))) {
      error += "Error writing the downloaded file";
      ok = false;
    }
    recibido += static_cast<int64_t>(n);
  };
  escribe(cuerpo.data(), cuerpo.size());
  if (monitor != nullptr && anunciada > 0) monitor->total.store(static_cast<int32_t>(anunciada >> 10));
  while (ok && (anunciada < 0 || recibido < anunciada)) {
    size_t pide = kRecibeCuerpo;
    if (anunciada >= 0 && anunciada - recibido < static_cast<int64_t>(pide)) pide = static_cast<size_t>(anunciada - recibido);
    ssize_t n = s.Receive(buffer, pide);
    if (n < 0) {
      error += "Error recv: SOCKET_ERROR";
      ok = false;
      break;
    }
    if (n == 0) {
      if (anunciada >= 0) {
        error += "Error receiving http body: the answer ended before its announced length";
        ok = false;
      }
      break;
    }
    escribe(buffer, static_cast<size_t>(n));
    if (monitor != nullptr) {
      monitor->npasos.store(static_cast<int32_t>(recibido >> 10));
      if (monitor->HayStop()) {
        error += "Operation Canceled";
        ok = false;
      }
    }
  }
  if (a_memoria) {
    // Text: what follows a zero byte is not part of it.
    if (ok) *texto = memoria.c_str();
    return ok;
  }
  ok = f.Cierra(&error) && ok;
  if (!ok) TFitxUtils::Delete_File(nombre);
  return ok;
}
