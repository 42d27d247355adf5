#include "engine/base/registra.h"

#include <cstdio>
#include <cstring>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"
#include "platform/tick_count.h"

namespace {

// Installed at start-up before the workers exist, but read from any thread afterwards and withdrawn by
// a destroyed log, so it is atomic rather than a bare pointer.
std::atomic<TRegistra*> g_comun{nullptr};

// An existing file for reading and writing; a new, empty one (with the UTF-8 mark when the process
// code page is UTF-8). Both text openings.
constexpr int kModoExistente = FZKV_UPDATE | FZKV_TEXT | FZKV_READ;
constexpr int kModoNuevo = FZKV_UPDATE | FZKV_TEXT | FZKV_WRITE;

// Numbered stand-ins of a file that cannot be opened: name-01 ... name-99.
constexpr int kMaxNumerados = 99;

// The text is Windows-1252, as the rest of the engine's own texts: the apostrophe is the acute accent
// 0xB4.
char const kErrorRotacion[] = "Can\xB4t open file REGISTRA to write";
char const kSeparadorApertura[] = "\r\n*****";

// The local date and time of the engine's time zone, as "2024-03-05 14:07:09".
void Fecha_Hora_Local(DString& texto) {
  TTempsUTC utc;
  utc.Set_Ahora();
  DString fecha;
  TTempsLocal(utc).Date_Time_ISO(fecha);
  texto += fecha;
}

// `nombre` with "-NN" after its name and before its extension, in the same folder.
TStringNomFitx Nombre_Numerado(TStringNomFitx const& nombre, int k) {
  char sufijo[8];
  std::snprintf(sufijo, sizeof(sufijo), "-%02d", k);
  DString fitx = nombre.nom_fitx_sinext();
  fitx += sufijo;
  CDString ext(nombre.extension());
  if (!ext.is_null()) {
    fitx += '.';
    fitx += ext.c_str();
  }
  TStringNomFitx numerado(nombre);
  numerado.Set_nom_fitx_ext(fitx.c_str());
  return numerado;
}

}  // namespace

TRegistra::TRegistra(char const* nombre, bool sin_banners, bool mantener_path, bool sin_rotacion,
                     bool cerrar_cada_linea)
    : habilitado_(false),
      nombres_listos_(false),
      tick_inicio_(0),
      nombre_(nombre),
      seccion_(new TCriticalSection),
      sin_banners_(sin_banners),
      mantener_path_(mantener_path),
      rotar_(!sin_rotacion),
      cerrar_cada_linea_(cerrar_cada_linea) {
  TRegistra* vacio = nullptr;
  g_comun.compare_exchange_strong(vacio, this);
}

TRegistra::~TRegistra() {
  TRegistra* yo = this;
  g_comun.compare_exchange_strong(yo, nullptr);
  try {
    if (fichero_.Abierto() && !sin_banners_) Write("fin\r\n", true);
  } catch (TErrorTexto const&) {
    // A rotation that failed on the end marker has nobody left to tell.
  }
  {
    TCriticalSectionLock lock(seccion_, true);
    fichero_.Cierra();
  }
  delete seccion_;
}

bool TRegistra::Coloca_Nombre() {
  if (mantener_path_ && !nombre_.IsEmpty()) return true;
  return nombre_.Set_Path_AppData();
}

void TRegistra::Start() {
  TCriticalSectionLock lock(seccion_, true);
  Start_Bloqueado();
}

void TRegistra::Start_Bloqueado() {
  Coloca_Nombre();
  habilitado_.store(true);
  nombres_listos_ = false;
  tick_inicio_ = plat::TickCount();
  if (sin_banners_) return;
  DString banner;
  banner.rellena('*', 64);
  banner += "\r\n";
  Fecha_Hora_Local(banner);
  banner += " Start\r\n";
  Write(banner.c_str(), false);
}

bool TRegistra::Abre_Numerado() {
  int k = 1;
  for (; k <= kMaxNumerados; ++k) {
    if (!Nombre_Numerado(nombre_, k).Verifica_Existencia_Archivo()) break;
  }
  if (k > kMaxNumerados) k = kMaxNumerados;
  if (k > 1 && fichero_.Abre(Nombre_Numerado(nombre_, k - 1), kModoExistente)) return true;
  return fichero_.Abre(Nombre_Numerado(nombre_, k), kModoNuevo);
}

bool TRegistra::Abre_Fichero() {
  if (!fichero_.Abre(nombre_, kModoExistente) && !fichero_.Abre(nombre_, kModoNuevo)) {
    if (!cerrar_cada_linea_ || !Abre_Numerado()) return false;
  }
  fichero_.SetSeparadorToken(0);
  // Lines go after what the file held, never over it (its byte-order mark included).
  fichero_.Posicionate64(fichero_.FileSize64());
  if (!sin_banners_) fichero_.GuardaBytes(kSeparadorApertura, static_cast<int>(std::strlen(kSeparadorApertura)));
  return true;
}

void TRegistra::Rota() {
  TFitxUtils::Delete_File(nombre_old_);
  // A log that cannot be moved aside keeps growing rather than being emptied: its lines are kept
  // until a later line manages the move.
  if (!TFitxUtils::Move_File(nombre_, nombre_old_)) return;
  TFicheroZKV nuevo;
  if (!nuevo.Abre(nombre_, kModoNuevo)) Lanza_Error_Texto(kErrorRotacion);
  nuevo.GuardaBytes(" ", 1);
  nuevo.Cierra();
}

void TRegistra::Write(char const* texto, bool con_hora) {
  TCriticalSectionLock lock(seccion_, true);
  if (!habilitado_.load()) Start_Bloqueado();

  if (!nombres_listos_) {
    if (!Coloca_Nombre()) return;
    nombre_old_ = nombre_;
    nombre_old_.Cambia_Ext("OLD");
    nombres_listos_ = true;
  }

  CDString t(texto);
  bool con_salto = std::strchr(t.c_str(), '\n') != nullptr;
  if (!fichero_.Abierto() && !Abre_Fichero()) return;

  DString linea("\r\n");
  if (con_hora) {
    Fecha_Hora_Local(linea);
    linea += "  ";
  }
  linea += t.c_str();
  fichero_.GuardaBytes(linea.c_str(), linea.strlen());
  fichero_.Flush();
  int64_t tam = fichero_.PosActual64();

  bool rotacion = rotar_ && tam > kTamRotacion;
  if (con_salto || cerrar_cada_linea_ || rotacion) fichero_.Cierra();
  if (rotacion) Rota();
}

TRegistra* TRegistra::Comun() { return g_comun.load(); }

void TRegistra::Set_Comun(TRegistra* registro) { g_comun.store(registro); }

void RegistraComun(char const* texto, bool con_hora) {
  TRegistra* comun = g_comun.load();
  if (comun != nullptr) comun->Write(texto, con_hora);
}
