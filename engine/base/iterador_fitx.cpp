#include "engine/base/iterador_fitx.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/fitx_utils.h"
#include "engine/base/registra.h"
#include "platform/file_system.h"

// The listing of the folder taken when the walk starts and the position in it.
struct TIteradorFitx::Busqueda {
  std::vector<plat::DirEntry> entradas;
  size_t siguiente = 0;
};

TIteradorFitx::TIteradorFitx(TStringNomFitx const& p) : patron(p) {}

TIteradorFitx::TIteradorFitx(TIteradorFitx const& otro)
    : actual(otro.actual),
      fecha(otro.fecha),
      es_carpeta(otro.es_carpeta),
      tamanyo(otro.tamanyo),
      con_fechas(otro.con_fechas),
      con_ocultos(otro.con_ocultos),
      patron(otro.patron),
      registro(otro.registro) {}

TIteradorFitx& TIteradorFitx::operator=(TIteradorFitx const& otro) {
  if (this == &otro) return *this;
  Cierra_Busqueda();
  actual = otro.actual;
  fecha = otro.fecha;
  es_carpeta = otro.es_carpeta;
  tamanyo = otro.tamanyo;
  con_fechas = otro.con_fechas;
  con_ocultos = otro.con_ocultos;
  patron = otro.patron;
  registro = otro.registro;
  return *this;
}

TIteradorFitx::~TIteradorFitx() { Cierra_Busqueda(); }

void TIteradorFitx::Cierra_Busqueda() {
  delete busqueda_;
  busqueda_ = nullptr;
}

bool TIteradorFitx::Siguiente() {
  for (;;) {
    if (!Siguiente2()) return false;
    Rellena_Fitx_Actual();
    if (con_ocultos || !TFitxUtils::Is_Hidden(actual)) return true;
  }
}

bool TIteradorFitx::Siguiente2() {
  if (busqueda_ == nullptr) {
    busqueda_ = new Busqueda();
    TStringNomFitx carpeta = patron.npath();
    TStringNomFitx mascara(patron.nom_fitx_ext());
    // A pattern without folder lists the current folder.
    std::string carpeta_sistema = carpeta.IsEmpty() ? plat::CurrentFolder() : carpeta.Nombre_Sistema().c_str();
    if (!plat::ListFolder(carpeta_sistema.c_str(), mascara.Nombre_Sistema().c_str(), &busqueda_->entradas)) {
      busqueda_->entradas.clear();
    }
    Quita_Nombres_Sin_Forma(carpeta_sistema);
  }
  if (busqueda_->siguiente >= busqueda_->entradas.size()) {
    Cierra_Busqueda();
    return false;
  }
  plat::DirEntry const& e = busqueda_->entradas[busqueda_->siguiente++];
  registro.nombre = e.name.c_str();
  registro.carpeta = e.info.is_dir;
  registro.oculto = e.info.hidden;
  registro.tamanyo = e.info.size;
  registro.mtime_sec = e.info.mtime_sec;
  registro.mtime_nsec = e.info.mtime_nsec;
  return true;
}

// A Linux name holding '\' has no form among the system's names, where that is the separator: kept,
// it would read as a file of a sub-folder. Such entries leave the walk with one log line per folder.
void TIteradorFitx::Quita_Nombres_Sin_Forma(std::string const& carpeta) {
  std::vector<plat::DirEntry>& entradas = busqueda_->entradas;
  std::string quitados;
  size_t n = 0;
  for (plat::DirEntry& e : entradas) {
    if (e.name.find('\\') != std::string::npos) {
      if (!quitados.empty()) quitados += "\", \"";
      quitados += e.name;
      continue;
    }
    if (&entradas[n] != &e) entradas[n] = std::move(e);
    ++n;
  }
  if (n == entradas.size()) return;
  entradas.resize(n);
  std::string linea = "Names holding '\\' left out of the listing of \"" + carpeta + "\": \"" + quitados + "\"";
  RegistraComun(linea.c_str(), true);
}

void TIteradorFitx::Rellena_Fitx_Actual() {
  TStringNomFitx nombre;
  nombre.Set_Nombre_Sistema(registro.nombre.c_str());
  // The entry is placed in the pattern's folder as it stands: a listed name is always a bare name,
  // whatever colons it holds.
  actual.Set_Path_y_Fitx(patron.npath().c_str(), nombre.c_str());
  if (con_fechas) actual.Obten_Fecha(fecha);
  es_carpeta = registro.carpeta;
  tamanyo = es_carpeta ? 0 : static_cast<int32_t>(static_cast<uint32_t>(registro.tamanyo & 0xFFFFFFFFu));
}
