#include "platform/credential_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libsecret/secret.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/registry.h"

namespace plat {

namespace {

std::mutex g_credenciales;

std::string Hex(std::string const& s) {
  static char const kDigitos[] = "0123456789abcdef";
  std::string r;
  for (unsigned char c : s) {
    r += kDigitos[c >> 4];
    r += kDigitos[c & 15];
  }
  return r;
}

bool De_Hex(std::string const& h, std::string& s) {
  if (h.size() % 2 != 0) return false;
  s.clear();
  for (size_t i = 0; i < h.size(); i += 2) {
    int v = 0;
    for (size_t j = i; j < i + 2; ++j) {
      char c = h[j];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    s += static_cast<char>(v);
  }
  return true;
}

// The entries of the file; false (with why) for a file that cannot be trusted or read. A missing
// file is an empty store.
bool Lee_Todo(std::map<std::string, std::string>& entradas, std::string& motivo) {
  std::string const fichero = CredentialFile();
  int fd = ::open(fichero.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    motivo = "credential store cannot be opened: " + std::string(std::strerror(errno));
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    motivo = "credential store is not a file";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    motivo = "credential store refused: its mode lets others read or write it";
    return false;
  }
  std::string texto;
  char bloque[4096];
  ssize_t n;
  while ((n = ::read(fd, bloque, sizeof bloque)) > 0) texto.append(bloque, static_cast<size_t>(n));
  ::close(fd);
  size_t p = 0;
  while (p < texto.size()) {
    size_t fin = texto.find('\n', p);
    if (fin == std::string::npos) fin = texto.size();
    std::string const linea = texto.substr(p, fin - p);
    p = fin + 1;
    size_t const igual = linea.find('=');
    std::string nombre, valor;
    if (igual == std::string::npos || !De_Hex(linea.substr(0, igual), nombre) ||
        !De_Hex(linea.substr(igual + 1), valor)) {
      continue;
    }
    entradas[nombre] = valor;
  }
  return true;
}

bool Fichero_Lee(std::string const& nombre, std::string& valor, bool& existe, std::string& motivo) {
  std::map<std::string, std::string> entradas;
  existe = false;
  valor.clear();
  if (!Lee_Todo(entradas, motivo)) return false;
  auto it = entradas.find(nombre);
  if (it != entradas.end()) {
    existe = true;
    valor = it->second;
  }
  return true;
}

bool Fichero_Guarda(std::string const& nombre, std::string const& valor, std::string& motivo) {
  std::map<std::string, std::string> entradas;
  if (!Lee_Todo(entradas, motivo)) return false;
  if (valor.empty()) {
    entradas.erase(nombre);
  } else {
    entradas[nombre] = valor;
  }
  std::string texto;
  for (auto const& [n, v] : entradas) texto += Hex(n) + "=" + Hex(v) + "\n";
  std::string const fichero = CredentialFile();
  ::mkdir(RegistryFolder().c_str(), 0700);
  std::string const temporal = fichero + ".new";
  ::unlink(temporal.c_str());
  int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    motivo = "credential store cannot be written: " + std::string(std::strerror(errno));
    return false;
  }
  // The mode is set whatever the process's mask.
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t escrito = 0;
  while (ok && escrito < texto.size()) {
    ssize_t n = ::write(fd, texto.data() + escrito, texto.size() - escrito);
    if (n <= 0) ok = false;
    if (n > 0) escrito += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporal.c_str(), fichero.c_str()) != 0) {
    ::unlink(temporal.c_str());
    motivo = "credential store cannot be written";
    return false;
  }
  return true;
}

// --- The Secret Service ---

// The first answer of the bus and the service: no person is involved, so a few seconds are plenty.
constexpr std::chrono::seconds kPlazoSonda{5};
// A lookup or store may wait for the user to unlock the collection at the session's prompt.
constexpr std::chrono::seconds kPlazoLlamada{60};

SecretSchema const* Esquema() {
  static SecretSchema const esquema = [] {
    SecretSchema e{};
    e.name = "org.quorv.Credential";
    // Items other clients stored with the same attributes (secret-tool store) carry no schema name.
    e.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    e.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    e.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return e;
  }();
  return &esquema;
}

// Runs a synchronous libsecret call with a cancellable that is cancelled when the call outlasts
// `plazo`, so a bus or service that never answers makes the call fail instead of hanging.
template <class Llamada>
auto Con_Plazo(std::chrono::seconds plazo, Llamada&& llamada) {
  GCancellable* cancelable = g_cancellable_new();
  std::mutex m;
  std::condition_variable cv;
  bool hecho = false;
  std::thread vigia([&] {
    std::unique_lock<std::mutex> l(m);
    if (!cv.wait_for(l, plazo, [&] { return hecho; })) g_cancellable_cancel(cancelable);
  });
  auto resultado = llamada(cancelable);
  {
    std::lock_guard<std::mutex> l(m);
    hecho = true;
  }
  cv.notify_one();
  vigia.join();
  g_object_unref(cancelable);
  return resultado;
}

std::string Error_De(GError*& error, bool cancelado_por_plazo) {
  std::string texto = cancelado_por_plazo ? std::string("no answer in time")
                                          : std::string(error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  return texto;
}

bool Cancelado(GError* error) { return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// The two attributes of a name "<application>/<key>".
void Atributos(std::string const& nombre, std::string& aplicacion, std::string& clave) {
  size_t const barra = nombre.find('/');
  if (barra == std::string::npos) {
    aplicacion.clear();
    clave = nombre;
    return;
  }
  aplicacion = nombre.substr(0, barra);
  clave = nombre.substr(barra + 1);
}

bool Servicio_Lee(std::string const& nombre, std::string& valor, bool& existe, std::string& motivo) {
  std::string aplicacion, clave;
  Atributos(nombre, aplicacion, clave);
  GError* error = nullptr;
  gchar* texto = Con_Plazo(kPlazoLlamada, [&](GCancellable* c) {
    return secret_password_lookup_sync(Esquema(), c, &error, "application", aplicacion.c_str(), "key", clave.c_str(),
                                       nullptr);
  });
  if (error != nullptr) {
    bool const plazo = Cancelado(error);
    motivo = "Secret Service lookup failed: " + Error_De(error, plazo);
    return false;
  }
  if (texto == nullptr) return Fichero_Lee(nombre, valor, existe, motivo);
  valor = texto;
  existe = true;
  secret_password_free(texto);
  return true;
}

bool Servicio_Guarda(std::string const& nombre, std::string const& valor, std::string& motivo) {
  std::string aplicacion, clave;
  Atributos(nombre, aplicacion, clave);
  GError* error = nullptr;
  Con_Plazo(kPlazoLlamada, [&](GCancellable* c) {
    if (valor.empty()) {
      // False without an error when there was nothing to remove.
      return secret_password_clear_sync(Esquema(), c, &error, "application", aplicacion.c_str(), "key",
                                        clave.c_str(), nullptr);
    }
    std::string const etiqueta = aplicacion + " " + clave;
    return secret_password_store_sync(Esquema(), SECRET_COLLECTION_DEFAULT, etiqueta.c_str(), valor.c_str(), c, &error,
                                      "application", aplicacion.c_str(), "key", clave.c_str(), nullptr);
  });
  if (error != nullptr) {
    bool const plazo = Cancelado(error);
    motivo = "Secret Service store failed: " + Error_De(error, plazo);
    return false;
  }
  // A copy from a run without the Secret Service would otherwise outlive the change.
  std::string antiguo, ignorado;
  bool existe = false;
  if (Fichero_Lee(nombre, antiguo, existe, ignorado) && existe) Fichero_Guarda(nombre, "", ignorado);
  return true;
}

// The probe of the session: connects to its bus and opens a session with its Secret Service. GLib
// waits for the bus's greeting without heed of a cancellable, so the probe runs on a thread of its own
// that the caller waits for a bounded time; a probe that answers late ends by itself and is ignored.
struct Sonda {
  std::mutex m;
  std::condition_variable cv;
  bool hecha = false;
  bool servicio = false;
  std::string nota;
  GCancellable* cancelable = g_cancellable_new();
  ~Sonda() { g_object_unref(cancelable); }
};

void Sondea(std::shared_ptr<Sonda> sonda) {
  GError* error = nullptr;
  bool servicio = false;
  std::string nota;
  GDBusConnection* conexion = g_bus_get_sync(G_BUS_TYPE_SESSION, sonda->cancelable, &error);
  if (conexion == nullptr) {
    nota = "the session bus does not answer (" + Error_De(error, false) + ")";
  } else {
    // GLib's shared session connection ends the process when the bus goes away; the navigator must
    // outlive its desktop's bus. The connection is kept for the process, as libsecret keeps its service.
    g_dbus_connection_set_exit_on_close(conexion, FALSE);
    SecretService* s = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, sonda->cancelable, &error);
    if (s == nullptr) {
      nota = "no Secret Service answered (" + Error_De(error, false) + ")";
    } else {
      // libsecret keeps the service it opened for the later calls.
      g_object_unref(s);
      servicio = true;
    }
  }
  std::lock_guard<std::mutex> l(sonda->m);
  sonda->hecha = true;
  sonda->servicio = servicio;
  sonda->nota = nota;
  sonda->cv.notify_all();
}

struct Eleccion {
  bool decidida = false;
  CredentialStoreKind tipo = CredentialStoreKind::kFile;
  std::string nota;
};

Eleccion g_eleccion;

// Decides the store once (under g_credenciales).
Eleccion const& Elige() {
  if (g_eleccion.decidida) return g_eleccion;
  g_eleccion.decidida = true;
  std::string const al_fichero = ": passwords are kept in the user's credential file";
  char const* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || bus[0] == 0) {
    g_eleccion.nota = "no session bus" + al_fichero;
    return g_eleccion;
  }
  auto sonda = std::make_shared<Sonda>();
  std::thread(Sondea, sonda).detach();
  std::unique_lock<std::mutex> l(sonda->m);
  if (!sonda->cv.wait_for(l, kPlazoSonda, [&] { return sonda->hecha; })) {
    g_cancellable_cancel(sonda->cancelable);
    g_eleccion.nota = "the session bus does not answer in time" + al_fichero;
    return g_eleccion;
  }
  if (!sonda->servicio) {
    g_eleccion.nota = sonda->nota + al_fichero;
    return g_eleccion;
  }
  g_eleccion.tipo = CredentialStoreKind::kSecretService;
  return g_eleccion;
}

}  // namespace

std::string CredentialFile() { return RegistryFolder() + "/credentials"; }

CredentialStoreKind CredentialStoreInUse(std::string& nota) {
  std::lock_guard<std::mutex> lock(g_credenciales);
  Eleccion const& e = Elige();
  nota = e.nota;
  return e.tipo;
}

bool LoadCredential(std::string const& nombre, std::string& valor, bool& existe, std::string& motivo) {
  std::lock_guard<std::mutex> lock(g_credenciales);
  existe = false;
  valor.clear();
  if (Elige().tipo == CredentialStoreKind::kSecretService) return Servicio_Lee(nombre, valor, existe, motivo);
  return Fichero_Lee(nombre, valor, existe, motivo);
}

bool StoreCredential(std::string const& nombre, std::string const& valor, std::string& motivo) {
  std::lock_guard<std::mutex> lock(g_credenciales);
  if (Elige().tipo == CredentialStoreKind::kSecretService) return Servicio_Guarda(nombre, valor, motivo);
  return Fichero_Guarda(nombre, valor, motivo);
}

}  // namespace plat
