#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

// The fresh temporary folder a benchmark makes its sample data in, removed with the object.
class CarpetaBench {
 public:
  CarpetaBench() {
    char plantilla[] = "/tmp/quorv-bench-XXXXXX";
    char* dir = mkdtemp(plantilla);
    if (dir == nullptr) std::abort();
    ruta_ = dir;
  }
  ~CarpetaBench() { std::filesystem::remove_all(ruta_); }
  CarpetaBench(CarpetaBench const&) = delete;
  CarpetaBench& operator=(CarpetaBench const&) = delete;

  std::string const& Ruta() const { return ruta_; }

 private:
  std::string ruta_;
};
