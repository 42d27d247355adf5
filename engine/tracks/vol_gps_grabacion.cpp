// Recording a track into its file while it grows: points are appended to the file, and the track in
// memory keeps a thinned copy of what the file already holds. The file is the record, so nothing the
// track drops from memory is ever lost.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/base/var_config.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/tracks/point_reducer.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"

namespace {

std::atomic<int32_t> g_fallo_escritura{0};

// The next write of an append; false when a test asked it to fail.
bool Escritura_Permitida() {
  int32_t n = g_fallo_escritura.load();
  while (n > 0) {
    if (g_fallo_escritura.compare_exchange_weak(n, n - 1)) return n != 1;
  }
  return true;
}

// Writes the bytes at the end of the file; on any failure the file is cut back to its old length.
bool Append_Bytes(TStringNomFitx const& nombre, std::string const& bytes, DString& error) {
  int const fd = plat::OpenFd(nombre.Nombre_Sistema().c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) {
    error = "Cannot open the track file to append: ";
    error += nombre.c_str();
    return false;
  }
  struct stat st {};
  off_t const antes = fstat(fd, &st) == 0 ? st.st_size : -1;
  bool ok = antes >= 0;
  size_t hecho = 0;
  // Written in pieces so that a failure part-way is seen (and undone) like a full one.
  constexpr size_t kTrozo = 4096;
  while (ok && hecho < bytes.size()) {
    if (!Escritura_Permitida()) {
      ok = false;
      errno = EIO;
      break;
    }
    size_t const n = std::min(kTrozo, bytes.size() - hecho);
    ssize_t const w = ::write(fd, bytes.data() + hecho, n);
    if (w <= 0) {
      ok = false;
      break;
    }
    hecho += static_cast<size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (!ok) {
    error = "Error appending to the track file: ";
    error += nombre.c_str();
    error += " (";
    error += std::strerror(errno != 0 ? errno : EIO);
    error += ")";
    if (antes >= 0 && ::ftruncate(fd, antes) != 0) error += " and it could not be cut back";
  }
  ::close(fd);
  return ok;
}

}  // namespace

void TVolGPS::Fail_Append_Write_For_Tests(int32_t n) { g_fallo_escritura.store(n < 0 ? 0 : n); }

bool TVolGPS::Can_Append_To_File() { return !(nom.es_extension("IGC") || nom.es_extension("IGZ")); }

int32_t TVolGPS::Append_Limited(TPuntVol const& punto, int32_t limite) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  int32_t const indice = Add_Copy(punto, -1, true);
  if (limite < 3 || !Can_Append_To_File()) return indice;
  int32_t const total = puntos.Count();
  int32_t const escritos = std::min(puntos_en_fichero, total);
  if (total <= limite || escritos < 3) return indice;
  // Only the written part thins: the points still to be written keep their places.
  int32_t const objetivo = std::max<int32_t>(3, limite - (total - escritos));
  if (objetivo >= escritos) return indice;
  TVolGPS copia(nullptr);
  for (int32_t i = 0; i < escritos; ++i) copia.puntos.New_Item() = puntos[i];
  TReduceSource fuente(&copia);
  TPointReducer reductor(fuente);
  if (!reductor.Reduce(objetivo) && copia.puntos.Count() >= escritos) return indice;
  int32_t const quedan = copia.puntos.Count();
  // The written points are replaced by their thinned copy; the rest follows unchanged.
  VectorQ<TPuntVol> nuevos;
  for (int32_t i = 0; i < quedan; ++i) nuevos.New_Item() = copia.puntos[i];
  for (int32_t i = escritos; i < total; ++i) nuevos.New_Item() = puntos[i];
  puntos.Swap(nuevos);
  puntos_en_fichero = quedan;
  recalcular = true;
  return puntos.Count() - 1;
}

bool TVolGPS::GravateAppendReduciendo(TStringNomFitx const& nombre, int32_t conservar, DString& error,
                                      bool hasta_el_ultimo) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (!nombre.IsEmpty() && !(nom == nombre)) {
    nom = nombre;
    fichero_grabacion = false;
    puntos_en_fichero = 0;
  }
  int32_t const total = puntos.Count();
  int32_t const hasta = hasta_el_ultimo ? total : std::max(0, total - 1);
  if (!Can_Append_To_File()) {
    // A flight log is signed as a whole: it is written whole and keeps every point.
    if (!GravateI(error, nullptr)) return false;
    fichero_grabacion = true;
    puntos_en_fichero = total;
    return true;
  }
  if (!fichero_grabacion) {
    TVolGPS copia(nullptr);
    copia.Copy_From(*this, 0, hasta - 1);
    if (hasta == 0) copia.puntos.Clear(true);
    copia.nom = nom;
    if (!copia.Guarda_TRK(error, nullptr)) return false;
    nom = copia.nom;
    sistema_fichero = static_cast<int>(*Coord_Settings().sistema_guardar);
    fichero_grabacion = true;
    puntos_en_fichero = hasta;
  } else if (puntos_en_fichero < hasta) {
    std::string bytes;
    DString linea;
    for (int32_t i = puntos_en_fichero; i < hasta; ++i) {
      if (!puntos.Exists(i)) continue;
      linea.Empty();
      puntos[i].Guarda_TRK(linea, sistema_fichero);
      bytes.append(linea.c_str(), static_cast<size_t>(linea.strlen()));
      bytes += "\r\n";
    }
    if (!Append_Bytes(nom, bytes, error)) return false;
    puntos_en_fichero = hasta;
  }
  if (puntos_en_fichero >= total) {
    TeGuarde();
  } else {
    TeModifique();
  }
  // Thinning what the file holds down to the number kept in memory.
  if (conservar >= 3 && total > conservar) {
    TPuntVol ultimo = puntos[total - 1];
    puntos.Remove_At(total - 1, true, true);
    bool const modificado = Modificado();
    Append_Limited(ultimo, conservar);
    if (!modificado) TeGuarde();
  }
  return true;
}
