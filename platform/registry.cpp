/*
 * Keeps registry keys and values in one text file per root and reads that file afresh for each
 * query or change. A query parses the file into an Almacen and copies the value out; a change
 * edits the Almacen and writes the whole of it back. An open RegistryKey holds a root and a
 * normalised path but no cached values, so it sees what other keys have written. Open, QueryValue
 * and SetValue take the one mutex, which is not recursive: the helpers that load and save expect
 * it held and must not lock it again.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file_system.h"
#include "platform/wintypes.h"

namespace plat {

namespace {

// The bytes are kept raw, in little-endian order for numbers and UTF-16 text; the form shown in
// the file is chosen only when the store is written.
struct Valor {
  std::string nombre;
  uint32_t tipo = REG_NONE;
  std::vector<uint8_t> datos;
};

struct Clave {
  std::string ruta;
  std::vector<Valor> valores;
};

struct Almacen {
  std::vector<Clave> claves;
};

// One lock for every store of the process: a change is a read, an edit and a rewrite of the file.
std::mutex& Cerrojo() {
  static std::mutex m;
  return m;
}

const char* Nombre_Raiz(RegistryRoot raiz) {
  return raiz == RegistryRoot::kCurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool Iguales(const std::string& a, const std::string& b) { return CompareNamesNoCase(a.c_str(), b.c_str()) == 0; }

// The parts of a path joined by single '\', without empty parts.
std::string Normaliza(const char* ruta) {
  std::string r;
  std::string parte;
  for (const char* p = ruta != nullptr ? ruta : "";; ++p) {
    if (*p == '\\' || *p == 0) {
      if (!parte.empty()) {
        if (!r.empty()) r += '\\';
        r += parte;
        parte.clear();
      }
      if (*p == 0) break;
    } else {
      parte += *p;
    }
  }
  return r;
}

// Whether `ruta` is `clave` or lies below it.
bool Dentro_De(const std::string& ruta, const std::string& clave) {
  if (ruta.size() < clave.size()) return false;
  // The byte after the prefix must be a separator: "A\B\C" lies below "A\B", but "A\BC" does not.
  if (ruta.size() > clave.size() && ruta[clave.size()] != '\\') return false;
  return Iguales(ruta.substr(0, clave.size()), clave);
}

// ---- Escapes ----

bool Escapa_Byte(unsigned char c, bool es_nombre) {
  // '%' must be escaped for Desescapa to tell it from an escape, and control bytes because a raw
  // line feed would split the line. Bytes from 0x80 up pass through, so UTF-8 stays readable.
  if (c < 0x20 || c == 0x7F || c == '%') return true;
  // In a name, a raw '=' would end it too early, and a leading '[' or ';' would make the line read
  // as a key or a remark.
  return es_nombre && (c == '=' || c == '[' || c == ']' || c == ';');
}

// Each escaped byte becomes '%' and two hex digits: '=' is 0x3D, so a name "a=b" is written
// "a%3Db".
std::string Escapa(const std::string& texto, bool es_nombre) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : texto) {
    if (Escapa_Byte(c, es_nombre)) {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

int Valor_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Desescapa(const std::string& texto, std::string* r) {
  r->clear();
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '%') {
      *r += texto[i];
      continue;
    }
    // Both digits must be there: "%41" gives 'A', while a text that ends in "%4" fails.
    if (i + 2 >= texto.size()) return false;
    int a = Valor_Hex(texto[i + 1]);
    int b = Valor_Hex(texto[i + 2]);
    if (a < 0 || b < 0) return false;
    *r += static_cast<char>(a * 16 + b);
    i += 2;
  }
  return true;
}

bool Lee_Hex(const std::string& texto, std::vector<uint8_t>* datos) {
  if (texto.size() % 2 != 0) return false;
  datos->clear();
  for (std::size_t i = 0; i < texto.size(); i += 2) {
    int a = Valor_Hex(texto[i]);
    int b = Valor_Hex(texto[i + 1]);
    if (a < 0 || b < 0) return false;
    datos->push_back(static_cast<uint8_t>(a * 16 + b));
  }
  return true;
}

// A REG_SZ value shown as text only when the text gives back the very same bytes.
bool Texto_Limpio(const Valor& v, std::string* utf8) {
  if (v.tipo != REG_SZ || v.datos.size() < 2 || v.datos.size() % 2 != 0) return false;
  std::u16string u;
  for (std::size_t i = 0; i + 1 < v.datos.size(); i += 2) {
    u += static_cast<char16_t>(v.datos[i] | (v.datos[i + 1] << 8));
  }
  // The size test above leaves at least one unit, so back() is valid. The text must end in a NUL
  // and hold no other, because the way back through Bytes_Texto stops at the first NUL and adds
  // exactly one.
  if (u.back() != 0) return false;
  u.pop_back();
  if (u.find(char16_t{0}) != std::u16string::npos) return false;
  *utf8 = Utf16ToUtf8(u.data(), u.size());
  // An unpaired surrogate turns into U+FFFD on the way out and so compares unequal; such a value
  // is written as hex and loses nothing.
  return Utf8ToUtf16(utf8->c_str()) == u;
}

// Low byte first, then two zero bytes as the terminator: "A" becomes 41 00 00 00.
std::vector<uint8_t> Bytes_Texto(const char* utf8) {
  std::u16string u = Utf8ToUtf16(utf8);
  std::vector<uint8_t> datos;
  datos.reserve(u.size() * 2 + 2);
  for (char16_t c : u) {
    datos.push_back(static_cast<uint8_t>(c & 0xFF));
    datos.push_back(static_cast<uint8_t>(c >> 8));
  }
  datos.push_back(0);
  datos.push_back(0);
  return datos;
}

// ---- The file ----

bool Analiza_Valor(const std::string& forma, Valor* v) {
  if (forma.compare(0, 3, "sz:") == 0) {
    std::string texto;
    if (!Desescapa(forma.substr(3), &texto)) return false;
    v->tipo = REG_SZ;
    v->datos = Bytes_Texto(texto.c_str());
    return true;
  }
  if (forma.compare(0, 6, "dword:") == 0) {
    std::vector<uint8_t> be;
    // Six characters of prefix and eight digits make 14.
    if (forma.size() != 14 || !Lee_Hex(forma.substr(6), &be)) return false;
    v->tipo = REG_DWORD;
    // The file shows the most significant byte first and the value holds it last, so the bytes are
    // reversed: "dword:0000000A" becomes 0A 00 00 00.
    v->datos.assign(be.rbegin(), be.rend());
    return true;
  }
  if (forma.compare(0, 4, "hex(") == 0) {
    std::size_t cierre = forma.find("):");
    if (cierre == std::string::npos || cierre == 4) return false;
    std::string numero = forma.substr(4, cierre - 4);
    // Ten digits are enough for the largest 32-bit type and too few to overflow strtoull; the
    // range test after it rejects what lies between.
    if (numero.size() > 10 || numero.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long long tipo = std::strtoull(numero.c_str(), nullptr, 10);
    if (tipo > UINT32_MAX) return false;
    v->tipo = static_cast<uint32_t>(tipo);
    return Lee_Hex(forma.substr(cierre + 2), &v->datos);
  }
  return false;
}

// One malformed line fails the whole store. The callers then stop before Guarda, so a file that
// was not understood is not replaced.
bool Analiza(const std::string& texto, Almacen* a) {
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fin = texto.find('\n', inicio);
    if (fin == std::string::npos) fin = texto.size();
    std::string linea = texto.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    // Remarks are not kept in the Almacen: a rewrite drops them and puts back only the fixed first
    // line.
    if (linea.empty() || linea[0] == ';') continue;
    if (linea[0] == '[') {
      // A line of just "[" fails here too, so the substr below always has two brackets to strip.
      if (linea.back() != ']') return false;
      std::string ruta;
      if (!Desescapa(linea.substr(1, linea.size() - 2), &ruta)) return false;
      ruta = Normaliza(ruta.c_str());
      if (ruta.empty()) return false;
      a->claves.push_back(Clave{ruta, {}});
      continue;
    }
    // The first '=' is the separator, since Escapa writes one inside a name as "%3D"; any later
    // one belongs to the value. A value line before the first key has no owner and is an error.
    std::size_t igual = linea.find('=');
    if (igual == std::string::npos || a->claves.empty()) return false;
    Valor v;
    if (!Desescapa(linea.substr(0, igual), &v.nombre)) return false;
    if (!Analiza_Valor(linea.substr(igual + 1), &v)) return false;
    a->claves.back().valores.push_back(std::move(v));
  }
  return true;
}

std::string Texto_Almacen(const Almacen& a) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r = "; Quorv registry store: one [key] line per key, then its values\n";
  for (const Clave& c : a.claves) {
    r += '[';
    r += Escapa(c.ruta, false);
    r += "]\n";
    for (const Valor& v : c.valores) {
      r += Escapa(v.nombre, true);
      r += '=';
      std::string utf8;
      // The order matters: readable text is tried first, then a four-byte number, and the hex form
      // takes the rest, including a REG_SZ that does not survive the round trip and a REG_DWORD of
      // another length.
      if (Texto_Limpio(v, &utf8)) {
        r += "sz:";
        r += Escapa(utf8, false);
      } else if (v.tipo == REG_DWORD && v.datos.size() == 4) {
        r += "dword:";
        for (int i = 3; i >= 0; --i) {
          r += kHex[v.datos[i] >> 4];
          r += kHex[v.datos[i] & 15];
        }
      } else {
        r += "hex(" + std::to_string(v.tipo) + "):";
        for (uint8_t b : v.datos) {
          r += kHex[b >> 4];
          r += kHex[b & 15];
        }
      }
      r += '\n';
    }
  }
  return r;
}

// A missing file is an empty store; a file that cannot be read or parsed is an error.
bool Carga(RegistryRoot raiz, Almacen* a) {
  a->claves.clear();
  std::string nombre = RegistryFile(raiz);
  int fd = ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC);
  // Only ENOENT counts as an empty store. Taking another failure, such as a denied permission, for
  // an empty one would let the next change overwrite the real content.
  if (fd < 0) return errno == ENOENT;
  struct stat st;
  // Opening a folder for reading succeeds, so the file type is checked as well.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string texto;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    texto.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Analiza(texto, a);
}

bool Crea_Carpetas(const std::string& carpeta) {
  std::string parcial;
  for (std::size_t i = 0; i <= carpeta.size(); ++i) {
    // Each prefix that ends before a '/' is made in turn, then the whole: "/a/b" makes "/a" and
    // "/a/b". The test on i skips the empty prefix before a leading '/'.
    if (i == carpeta.size() || (carpeta[i] == '/' && i > 0)) {
      parcial = carpeta.substr(0, i);
      if (::mkdir(parcial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST also comes back when a plain file has that name, so the result must prove to be a
  // folder.
  struct stat st;
  return ::stat(carpeta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Guarda(RegistryRoot raiz, const Almacen& a) {
  if (!Crea_Carpetas(RegistryFolder())) return false;
  std::string nombre = RegistryFile(raiz);
  // The temporary file sits in the same folder as the target, because a rename cannot cross file
  // systems; mkstemp fills in the X's in place.
  std::string temporal = nombre + ".XXXXXX";
  int fd = ::mkstemp(temporal.data());
  if (fd < 0) return false;
  FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    ::close(fd);
    ::unlink(temporal.c_str());
    return false;
  }
  std::string texto = Texto_Almacen(a);
  bool ok = WriteBytes(f, texto.data(), texto.size());
  // fflush must come before fsync, which covers only what has already reached the kernel. "ok"
  // stands on the right of each &&, so every step runs and the stream is closed even after a
  // failure.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = RenameFile(InternalName(temporal.c_str()).c_str(), InternalName(nombre.c_str()).c_str());
  // On failure only the temporary file goes; the old store is left as it was.
  if (!ok) ::unlink(temporal.c_str());
  return ok;
}

// The pointer leads into the vector, so adding a key to the store makes it invalid. Null when no
// key has that path.
Clave* Busca_Clave(Almacen& a, const std::string& ruta) {
  for (Clave& c : a.claves) {
    if (Iguales(c.ruta, ruta)) return &c;
  }
  return nullptr;
}

bool Existe_Clave(const Almacen& a, const std::string& ruta) {
  for (const Clave& c : a.claves) {
    // A key also exists when only something below it is listed: with "A\B\C" alone in the file,
    // "A\B" can be opened although it has no line of its own.
    if (Dentro_De(c.ruta, ruta)) return true;
  }
  return false;
}

Valor* Busca_Valor(Clave& c, const char* nombre) {
  // Null and empty both mean the unnamed value, whose line starts with '='.
  std::string n = nombre != nullptr ? nombre : "";
  for (Valor& v : c.valores) {
    if (Iguales(v.nombre, n)) return &v;
  }
  return nullptr;
}

// The store loaded into `a` and the value found in it; null when either fails.
Valor* Carga_Valor(RegistryRoot raiz, const std::string& ruta, const char* nombre, Almacen* a, Clave** clave) {
  if (!Carga(raiz, a)) return nullptr;
  *clave = Busca_Clave(*a, ruta);
  return *clave != nullptr ? Busca_Valor(**clave, nombre) : nullptr;
}

// The callers pass at most 0x10FFFF and no surrogates. U+20AC takes the three-byte branch and
// gives E2 82 AC.
void Anyade_Utf8(std::string& r, uint32_t cp) {
  if (cp < 0x80) {
    r += static_cast<char>(cp);
  } else if (cp < 0x800) {
    r += static_cast<char>(0xC0 | (cp >> 6));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    r += static_cast<char>(0xE0 | (cp >> 12));
    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (cp >> 18));
    r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// ---- Folders ----

std::string RegistryFolder() {
  const char* test = std::getenv("QUORV_CONFIG_DIR");
  // An empty variable counts as unset.
  if (test != nullptr && *test != 0) return test;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored.
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/quorv";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/quorv";
}

std::string RegistryFile(RegistryRoot root) { return RegistryFolder() + "/" + Nombre_Raiz(root) + ".reg"; }

// ---- Keys ----

bool RegistryKey::Open(RegistryRoot root, const char* path, bool create) {
  // Closing first means that a failed Open leaves the key closed, not on its previous path.
  Close();
  std::string ruta = Normaliza(path);
  if (ruta.empty()) return false;
  std::lock_guard<std::mutex> cierre(Cerrojo());
  Almacen a;
  if (!Carga(root, &a)) return false;
  if (!Existe_Clave(a, ruta)) {
    if (!create) return false;
    a.claves.push_back(Clave{ruta, {}});
    if (!Guarda(root, a)) return false;
  }
  // The members are set only once the key is known to exist or its creation has been saved.
  root_ = root;
  path_ = ruta;
  open_ = true;
  return true;
}

void RegistryKey::Close() {
  open_ = false;
  path_.clear();
}

bool RegistryKey::QueryValue(const char* name, uint32_t* type, std::vector<uint8_t>* data) const {
  if (!open_) return false;
  std::lock_guard<std::mutex> cierre(Cerrojo());
  Almacen a;
  Clave* c = nullptr;
  // The result points into the local store, so type and bytes are copied out before it goes out of
  // scope. Either output may be null.
  Valor* v = Carga_Valor(root_, path_, name, &a, &c);
  if (v == nullptr) return false;
  if (type != nullptr) *type = v->tipo;
  if (data != nullptr) *data = v->datos;
  return true;
}

bool RegistryKey::SetValue(const char* name, uint32_t type, const void* data, std::size_t n) {
  // Null data is accepted with a length of zero and stores an empty value.
  if (!open_ || (data == nullptr && n > 0)) return false;
  std::lock_guard<std::mutex> cierre(Cerrojo());
  Almacen a;
  if (!Carga(root_, &a)) return false;
  Clave* c = Busca_Clave(a, path_);
  // An open key may have no entry, either because it exists only as a parent of others or because
  // its line has gone from the file since.
  if (c == nullptr) {
    a.claves.push_back(Clave{path_, {}});
    c = &a.claves.back();
  }
  Valor* v = Busca_Valor(*c, name);
  // A value that is found keeps its stored name and case; only type and bytes are replaced.
  if (v == nullptr) {
    c->valores.push_back(Valor{name != nullptr ? name : "", REG_NONE, {}});
    v = &c->valores.back();
  }
  v->tipo = type;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  v->datos.assign(p, p + n);
  return Guarda(root_, a);
}

bool RegistryKey::QueryText(const char* name, std::string* utf8) const {
  std::vector<uint8_t> datos;
  if (!QueryValue(name, nullptr, &datos)) return false;
  std::u16string u;
  for (std::size_t i = 0; i + 1 < datos.size(); i += 2) {
    char16_t c = static_cast<char16_t>(datos[i] | (datos[i + 1] << 8));
    if (c == 0) break;
    u += c;
  }
  *utf8 = Utf16ToUtf8(u.data(), u.size());
  return true;
}

bool RegistryKey::SetText(const char* name, const char* utf8) {
  std::vector<uint8_t> datos = Bytes_Texto(utf8 != nullptr ? utf8 : "");
  return SetValue(name, REG_SZ, datos.data(), datos.size());
}

// ---- UTF-16 ----

std::u16string Utf8ToUtf16(const char* utf8) {
  std::u16string r;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
  while (*p != 0) {
    uint32_t c = *p;
    int siguen = 0;
    // The smallest code point that needs this many bytes. It rejects overlong forms: C0 80 decodes
    // to 0, which is below 0x80.
    uint32_t minimo = 0;
    if (c < 0x80) {
      siguen = 0;
    } else if ((c & 0xE0) == 0xC0) {
      siguen = 1;
      c &= 0x1F;
      minimo = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      siguen = 2;
      c &= 0x0F;
      minimo = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      siguen = 3;
      c &= 0x07;
      minimo = 0x10000;
    } else {
      r += u'\xFFFD';
      ++p;
      continue;
    }
    int i = 1;
    for (; i <= siguen; ++i) {
      // The closing NUL is not a continuation byte, so a sequence cut short stops here before
      // reading past the end.
      if ((p[i] & 0xC0) != 0x80) break;
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (i <= siguen || c < minimo || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      r += u'\xFFFD';
      // Skips the lead byte and the continuation bytes accepted so far, and the byte that broke
      // the sequence is read again as a new start: E2 82 41 gives U+FFFD and then 'A'.
      p += i;
      continue;
    }
    p += siguen + 1;
    if (c >= 0x10000) {
      // For U+1F600 the rest is 0xF600: its top ten bits give D83D and its low ten DE00.
      c -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (c >> 10));
      r += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      r += static_cast<char16_t>(c);
    }
  }
  return r;
}

std::string Utf16ToUtf8(const char16_t* texto, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) {
    uint32_t c = texto[i];
    // A high surrogate counts only with a low one right after it and inside n; the pair uses up
    // two units. Any other surrogate becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && texto[i + 1] >= 0xDC00 && texto[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (texto[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    Anyade_Utf8(r, c);
  }
  return r;
}

}  // namespace plat
