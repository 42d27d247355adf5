#include "platform/credential_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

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

}  // namespace

std::string CredentialFile() { return RegistryFolder() + "/credentials"; }

bool LoadCredential(std::string const& nombre, std::string& valor, bool& existe, std::string& motivo) {
  std::lock_guard<std::mutex> lock(g_credenciales);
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

bool StoreCredential(std::string const& nombre, std::string const& valor, std::string& motivo) {
  std::lock_guard<std::mutex> lock(g_credenciales);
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

}  // namespace plat
