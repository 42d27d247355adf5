#include "engine/facade/flash_card.h"

#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

struct Fuentes {
  std::string mountinfo = "/proc/self/mountinfo";
  std::string sysfs = "/sys";
};

std::mutex& Seccion() {
  static std::mutex m;
  return m;
}

Fuentes& Actuales() {
  static Fuentes f;
  return f;
}

// The cards found when the scan started, and the next one to hand out.
struct TBusqueda {
  std::vector<std::string> nombres;
  size_t siguiente = 0;
};

// mountinfo writes blanks, tabs, newlines and backslashes of a path as three octal digits.
std::string Sin_Escapes(std::string const& texto) {
  std::string r;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\\' && i + 3 < texto.size()) {
      char const* p = texto.c_str() + i + 1;
      if (p[0] >= '0' && p[0] <= '3' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7') {
        r += static_cast<char>((p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0'));
        i += 3;
        continue;
      }
    }
    r += texto[i];
  }
  return r;
}

bool Es_Uno(std::string const& fichero) {
  std::ifstream f(fichero);
  int v = 0;
  return (f >> v) && v == 1;
}

bool Existe(std::string const& fichero) {
  struct stat st {};
  return stat(fichero.c_str(), &st) == 0;
}

bool Removible(std::string const& sysfs, std::string const& dispositivo) {
  std::string carpeta = sysfs + "/dev/block/" + dispositivo;
  if (Existe(carpeta + "/removable")) return Es_Uno(carpeta + "/removable");
  // A partition: the flag is its disk's, the folder above it.
  if (Existe(carpeta + "/partition")) return Es_Uno(carpeta + "/../removable");
  return false;
}

std::vector<std::string> Tarjetas() {
  Fuentes fuentes;
  {
    std::lock_guard<std::mutex> lock(Seccion());
    fuentes = Actuales();
  }
  std::vector<std::string> nombres;
  std::ifstream f(fuentes.mountinfo);
  std::string linea;
  while (std::getline(f, linea)) {
    std::istringstream campos(linea);
    std::string id, padre, dispositivo, raiz, punto;
    if (!(campos >> id >> padre >> dispositivo >> raiz >> punto)) continue;
    if (!Removible(fuentes.sysfs, dispositivo)) continue;
    std::string interno = plat::InternalName(Sin_Escapes(punto).c_str());
    while (!interno.empty() && interno[0] == plat::kDirSep) interno.erase(0, 1);
    // The root itself is no card folder.
    if (interno.empty()) continue;
    nombres.push_back(interno);
  }
  return nombres;
}

}  // namespace

void* PocketSH_FindFirstFlashCard(TFlashCardFindData& datos) {
  auto* busqueda = new TBusqueda{Tarjetas(), 0};
  if (!PocketSH_FindNextFlashCard(busqueda, datos)) {
    delete busqueda;
    return nullptr;
  }
  return busqueda;
}

bool PocketSH_FindNextFlashCard(void* busqueda, TFlashCardFindData& datos) {
  auto* b = static_cast<TBusqueda*>(busqueda);
  if (b == nullptr || b->siguiente >= b->nombres.size()) return false;
  datos.cFileName = b->nombres[b->siguiente++].c_str();
  return true;
}

void PocketSH_FindCloseFlashCard(void* busqueda) { delete static_cast<TBusqueda*>(busqueda); }

DString Sysfs_Root() {
  std::lock_guard<std::mutex> lock(Seccion());
  return DString(Actuales().sysfs.c_str());
}

void Set_Flash_Card_Sources_For_Testing(char const* mountinfo, char const* sysfs_root) {
  std::lock_guard<std::mutex> lock(Seccion());
  Actuales().mountinfo = mountinfo != nullptr ? mountinfo : "/proc/self/mountinfo";
  Actuales().sysfs = sysfs_root != nullptr ? sysfs_root : "/sys";
}
