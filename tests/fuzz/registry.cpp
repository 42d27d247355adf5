// The registry's text store on any bytes: a key and value the text names, read before and after
// another key is written, must read the same; the value written reads back.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Stores the input as the local-machine registry file, takes a snapshot of one value, writes a
// text under another key and takes the snapshot again. Consulta opens the key afresh for each
// snapshot and Valor holds what it found; a missing value is a valid result as long as both
// snapshots agree.
struct Valor {
  bool ok = false;
  uint32_t tipo = 0;
  std::vector<uint8_t> datos;
  bool operator!=(Valor const& otro) const { return ok != otro.ok || tipo != otro.tipo || datos != otro.datos; }
};

Valor Consulta(std::string const& clave, std::string const& nombre) {
  Valor v;
  plat::RegistryKey k;
  if (k.Open(plat::RegistryRoot::kLocalMachine, clave.c_str(), false)) {
    v.ok = k.QueryValue(nombre.c_str(), &v.tipo, &v.datos);
    std::string texto;
    // The result is dropped on purpose of comparison: the call only runs the text conversion on
    // the same stored value.
    k.QueryText(nombre.c_str(), &texto);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string ruta = plat::RegistryFile(plat::RegistryRoot::kLocalMachine);
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole path.
  std::string nombre_fichero = ruta.substr(ruta.rfind('/') + 1);
  quorv_fuzz::Escribe(nombre_fichero.c_str(), datos, n);

  // The first key the text names and the first value name after it.
  std::string texto(reinterpret_cast<char const*>(datos), n);
  size_t abre = texto.find('[');
  size_t cierra = abre == std::string::npos ? abre : texto.find(']', abre);
  // For "[A]" followed by a line "b=1", the key is "A", the newline is at 3 and the equals sign at
  // 5, so the name is one character, "b".
  std::string clave = cierra == std::string::npos ? "SOFTWARE\\QuorvGPS\\General" : texto.substr(abre + 1, cierra - abre - 1);
  size_t linea = cierra == std::string::npos ? 0 : texto.find('\n', cierra);
  std::string nombre;
  if (linea != std::string::npos) {
    size_t igual = texto.find('=', linea);
    if (igual != std::string::npos) nombre = texto.substr(linea + 1, igual - linea - 1);
  }
  // The queries take C strings, which would end at the zero byte and ask for a different name.
  if (clave.find('\0') != std::string::npos || nombre.find('\0') != std::string::npos) return 0;

  Valor antes = Consulta(clave, nombre);
  plat::RegistryKey k;
  if (!k.Open(plat::RegistryRoot::kLocalMachine, "SOFTWARE\\Fuzz", true)) return 0;
  if (!k.SetText("Escrito", "valor \xC3\xA9")) return 0;
  std::string leido;
  plat::RegistryKey otra;
  if (!otra.Open(plat::RegistryRoot::kLocalMachine, "SOFTWARE\\Fuzz", false) || !otra.QueryText("Escrito", &leido) ||
      leido != "valor \xC3\xA9") {
    std::fprintf(stderr, "registry: the text written reads back as \"%s\"\n", leido.c_str());
    std::abort();
  }
  if (Consulta(clave, nombre) != antes) {
    std::fprintf(stderr, "registry: [%s] %s reads otherwise after the store was rewritten\n", clave.c_str(), nombre.c_str());
    std::abort();
  }
  return 0;
}
