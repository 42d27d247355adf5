#pragma once

#include <cstdint>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"

// Walks the entries of a folder that match a wildcard pattern ("folder\*.*", "folder\*.qmap"), one
// entry per `Siguiente`. Patterns ignore case and "*.*" also matches names without a dot; "." and ".."
// are never entries; hidden entries (dot-files here) are passed over unless asked for. A Linux name
// holding '\' cannot be one of the system's names and is left out, with a line in the common log.
// The folder is read when the walk starts, so entries made or removed during a walk do not disturb it.
class QUORV_API TIteradorFitx {
 public:
  explicit TIteradorFitx(TStringNomFitx const& patron);
  // A copy takes the current entry, its date, flags, size, pattern and find record, not the running
  // search: its next `Siguiente` starts a new walk.
  TIteradorFitx(TIteradorFitx const& otro);
  TIteradorFitx& operator=(TIteradorFitx const& otro);
  ~TIteradorFitx();

  // The next matching entry; false at the end, after which the next call starts the walk again.
  bool Siguiente();

  TStringNomFitx actual;  // the pattern's folder, a '\' and the entry's name
  TTemps fecha;           // last write (UTC), filled only with con_fechas
  bool es_carpeta = false;
  int32_t tamanyo = 0;    // the low 32 bits of the size; 0 for a folder
  bool con_fechas = false;
  bool con_ocultos = false;
  TStringNomFitx patron;

  // What the system told of the current entry.
  struct TRegistroBusqueda {
    DString nombre;  // bare name in the platform's form (UTF-8)
    bool carpeta = false;
    bool oculto = false;
    uint64_t tamanyo = 0;
    int64_t mtime_sec = 0;
    int32_t mtime_nsec = 0;
  };
  TRegistroBusqueda registro;

 private:
  struct Busqueda;
  // Null while no search is running.
  Busqueda* busqueda_ = nullptr;

  bool Siguiente2();
  void Rellena_Fitx_Actual();
  void Cierra_Busqueda();
  void Quita_Nombres_Sin_Forma(std::string const& carpeta);
};
