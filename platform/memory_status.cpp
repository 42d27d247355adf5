/*
 * Estimates the memory the process may still take from /proc, its cgroup and its address-space
 * limit. GlobalMemoryStatus first looks for a fixed answer set by a test, then reads the system
 * afresh at each call. Only a missing MemAvailable makes it fail; the other sources fall back to
 * zero or are skipped.
 */
#include "platform/memory_status.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

namespace plat {
namespace {

std::mutex& Seccion() {
  static std::mutex m;
  return m;
}

std::optional<MemoryStatus>& Fijo() {
  static std::optional<MemoryStatus> fijo;
  return fijo;
}

// The value of a "Name:   123 kB" line, in bytes.
bool Campo_kB(std::string const& fichero, char const* nombre, uint64_t& bytes) {
  std::ifstream f(fichero);
  std::string linea;
  size_t n = std::strlen(nombre);
  while (std::getline(f, linea)) {
    // The colon must follow the name directly, so a longer field with the same beginning does not
    // match. "MemAvailable:   2048 kB" gives 2097152 bytes.
    if (linea.compare(0, n, nombre) == 0 && linea.size() > n && linea[n] == ':') {
      unsigned long long kb = 0;
      if (std::sscanf(linea.c_str() + n + 1, "%llu", &kb) != 1) return false;
      bytes = kb * 1024ull;
      return true;
    }
  }
  return false;
}

bool Lee_Numero(std::string const& fichero, uint64_t& valor) {
  std::ifstream f(fichero);
  std::string texto;
  // The word "max" stands for no limit, so it is answered like an unreadable file and the caller
  // applies none.
  if (!(f >> texto) || texto == "max") return false;
  unsigned long long v = 0;
  if (std::sscanf(texto.c_str(), "%llu", &v) != 1) return false;
  valor = v;
  return true;
}

// What the process's cgroup (v2) still allows, when it sets a limit.
bool Resto_Cgroup(uint64_t& resto) {
  std::ifstream f("/proc/self/cgroup");
  std::string linea;
  while (std::getline(f, linea)) {
    if (linea.compare(0, 3, "0::") != 0) continue;
    // The cgroup v2 line is "0::" and a path: "0::/a/b" leads to /sys/fs/cgroup/a/b.
    std::string carpeta = "/sys/fs/cgroup" + linea.substr(3);
    uint64_t maximo = 0, actual = 0;
    if (!Lee_Numero(carpeta + "/memory.max", maximo)) return false;
    if (!Lee_Numero(carpeta + "/memory.current", actual)) actual = 0;
    // Usage may exceed the limit; the unsigned subtraction would then wrap to a huge number.
    resto = maximo > actual ? maximo - actual : 0;
    return true;
  }
  return false;
}

}  // namespace

bool GlobalMemoryStatus(MemoryStatus& status) {
  {
    // The mutex guards the fixed answer alone and is released before the files are read.
    std::lock_guard<std::mutex> lock(Seccion());
    if (Fijo()) {
      status = *Fijo();
      return true;
    }
  }
  status = MemoryStatus{};
  uint64_t disponible = 0;
  if (!Campo_kB("/proc/meminfo", "MemAvailable", disponible)) return false;
  uint64_t resto = 0;
  if (Resto_Cgroup(resto) && resto < disponible) disponible = resto;
  status.avail_phys = disponible;
  uint64_t tam = 0;
  Campo_kB("/proc/self/status", "VmSize", tam);
  Campo_kB("/proc/self/status", "VmRSS", status.process_used);
  rlimit limite{};
  if (getrlimit(RLIMIT_AS, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) {
    status.avail_virtual = limite.rlim_cur > tam ? limite.rlim_cur - tam : 0;
  } else {
    uint64_t swap = 0;
    Campo_kB("/proc/meminfo", "SwapFree", swap);
    status.avail_virtual = disponible + swap;
  }
  return true;
}

void Set_Memory_Status_For_Testing(MemoryStatus const* fixed) {
  std::lock_guard<std::mutex> lock(Seccion());
  if (fixed != nullptr) {
    Fijo() = *fixed;
  } else {
    Fijo().reset();
  }
}

}  // namespace plat
