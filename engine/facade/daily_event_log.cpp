/*
 * Writes journey events and positions as one-line text records to a file per day in the "log"
 * folder. The event methods format a body and hand it to Write_Record, which adds identifier, date
 * and time, changes file with the day and spaces out positions. Installed hooks take the place of
 * the position, journey end and recalculation records. The writer, its date and the last position
 * time are shared under seccion_, while the enabled flag, the hooks and the text reference are
 * atomic. Message logs the reference last given to Remember_Text_Reference, so that call has to
 * come first.
 */
#include "engine/facade/daily_event_log.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "engine/base/fitx_utils.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"

namespace {

// A null hook leaves the built-in record in use. Being atomic, the hooks can be exchanged while
// other threads are logging.
std::atomic<TFuncPosicionDiario> g_posicion_hook{nullptr};
std::atomic<void (*)(int32_t)> g_fin_viaje_hook{nullptr};
std::atomic<TFuncRecalculoDiario> g_recalculo_hook{nullptr};

// The record's fields in its order: longitude, latitude, satellites, speed, speed limit, heading.
constexpr TEnumCampo kLongitud = 198;
constexpr TEnumCampo kLatitud = 199;
constexpr TEnumCampo kSatelites = 90;
constexpr TEnumCampo kVelocidad = 21;
constexpr TEnumCampo kVelocidadMaxima = 99;
constexpr TEnumCampo kRumbo = 22;
constexpr double kRadianesPorGrado = 3.14159265358979323846 / 180.0;
constexpr TEnumCampo kEnlaceCarretera = 218;
// Position records closer together than this are not written.
constexpr double kIntervaloPosicion = 10.0;
// m/s to km/h.
constexpr double kKmh = 3.6;

// A field that is not answered, or answers NaN or infinity, reads as 0.0, so the record's columns
// hold a number in each case.
double Valor_Campo(TElementoGPS* elemento, TEnumCampo campo) {
  TValCampo valor;
  if (!elemento->Retorna_Val_Campo_Global(campo, valor, false, false)) return 0.0;
  double const v = valor.AsDouble();
  return std::isfinite(v) ? v : 0.0;
}

double No_Negativo(double v) { return v < 0.0 ? 0.0 : v; }

}  // namespace

TDailyEventLog::TDailyEventLog() : identificador_("0001") {}

TDailyEventLog::~TDailyEventLog() = default;

void TDailyEventLog::Enable(bool habilitar) {
  // Holding the lock while switching off lets a record in progress finish before its writer is
  // destroyed.
  TCriticalSectionLock bloqueo(&seccion_, true);
  habilitado_.store(habilitar);
  if (!habilitar) {
    escritor_.reset();
    fecha_fichero_ = TTempsLocal();
    // With the last time cleared, the first position after enabling again is written without
    // waiting for the interval.
    ultima_posicion_ = TTempsLocal();
  }
}

// Sectors are 45 degrees wide and centred on their direction, so the limits fall at 22.5, 67.5,
// 112.5 and so on: 100 degrees passes the first two and gives "E  ". North appears twice because
// it spans zero, and 350 degrees reaches the last entry. Above a full turn the answer is three
// blanks, which keeps the column width.
char const* TDailyEventLog::Compass_Sector(double rumbo) {
  constexpr double kPi = 3.14159265358979323846;
  static char const* const kSectores[] = {"N  ", "NE ", "E  ", "SE ", "S  ", "SW ", "W  ", "NW ", "N  "};
  for (int i = 0; i < 8; ++i) {
    if (rumbo < (2 * i + 1) * kPi / 8) return kSectores[i];
  }
  if (rumbo <= 2 * kPi) return kSectores[8];
  return "   ";
}

void TDailyEventLog::Write_Record(char const* cuerpo, bool posicion) {
  if (!habilitado_.load()) return;
  // The zone is read before the log's lock: its own lock is not one to take under this leaf.
  TTempsUTC utc;
  utc.Set_Ahora();
  TTempsLocal const local(utc);
  TCriticalSectionLock bloqueo(&seccion_, true);
  // Tested again under the lock, since Enable may have switched the log off after the first test.
  if (!habilitado_.load()) return;
  if (posicion) {
    // A position 9.5 seconds after the last written one is dropped, and one at 10 seconds is kept.
    // Other records are not held back.
    if (!ultima_posicion_.Is_Null() && (local - ultima_posicion_).segundos < kIntervaloPosicion) return;
  }
  if (escritor_ == nullptr || !local.Same_Date(fecha_fichero_)) {
    // The old writer goes first, so a folder failure below leaves escritor_ null and the next
    // record comes through here again.
    escritor_.reset();
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "data%4d%02d%02d.txt", static_cast<int>(local.year),
                  static_cast<int>(local.month), static_cast<int>(local.day));
    TStringNomFitx carpeta("log");
    carpeta.Set_Path_Exe_o_AppData();
    TStringNomFitx fichero;
    fichero.Set_Path_y_Fitx(carpeta.c_str(), nombre);
    if (!TFitxUtils::Create_Folder(fichero, true)) {
      // The record is dropped; the next one tries again.
      DString aviso("Daily event log: cannot create the folder of ");
      aviso += fichero.c_str();
      RegistraComun(aviso.c_str(), true);
      return;
    }
    escritor_ = std::make_unique<TRegistra>(fichero.c_str(), true, true, true, true);
    escritor_->Start();
    fecha_fichero_ = local;
  }
  char prefijo[64];
  std::snprintf(prefijo, sizeof prefijo, "BND%s %02d%02d%04d ", identificador_.c_str(), static_cast<int>(local.day),
                static_cast<int>(local.month), static_cast<int>(local.year));
  DString linea(prefijo);
  DString hora;
  local.Time_Text(hora, true, true, true, false);
  linea += hora;
  linea += ' ';
  linea += cuerpo;
  escritor_->Write(linea.c_str(), false);
  // Set only after the write, so a position that was dropped does not start a new interval.
  if (posicion) ultima_posicion_ = local;
}

void TDailyEventLog::Mode(bool modo_3d) { Write_Record(modo_3d ? "M 3" : "M 2", false); }

// Journey 7 with destino_lugar true and ruta_corta false gives "J JOU0007 Y S ", with its closing
// blank.
void TDailyEventLog::Journey_Start(bool destino_lugar, bool ruta_corta, int journey) {
  char cuerpo[48];
  std::snprintf(cuerpo, sizeof cuerpo, "J JOU%04d %s%s", journey, destino_lugar ? "Y " : "N ", ruta_corta ? "F " : "S ");
  Write_Record(cuerpo, false);
}

void TDailyEventLog::Journey_End(int32_t viaje) {
  // Read once into a local, so that clearing the hook from another thread cannot make it null
  // between the test and the call. The hook is called even while the log is disabled, because that
  // test lies in Write_Record.
  void (*const hook)(int32_t) = g_fin_viaje_hook.load();
  if (hook != nullptr) {
    hook(viaje);
    return;
  }
  char cuerpo[48];
  std::snprintf(cuerpo, sizeof cuerpo, "J JOU%04d E ", static_cast<int>(viaje));
  Write_Record(cuerpo, false);
}

void TDailyEventLog::Command(int flag, int command) {
  char cuerpo[48];
  // The command comes before the flag, the reverse of the parameters: flag 1 and command 12 give
  // "F 0012v1".
  std::snprintf(cuerpo, sizeof cuerpo, "F %04dv%01d", command, flag);
  Write_Record(cuerpo, false);
}

void TDailyEventLog::Recalculation(int32_t cuenta) {
  TFuncRecalculoDiario const hook = g_recalculo_hook.load();
  if (hook != nullptr) {
    hook(cuenta);
    return;
  }
  char cuerpo[32];
  std::snprintf(cuerpo, sizeof cuerpo, "R %02d", static_cast<int>(cuenta));
  Write_Record(cuerpo, false);
}

void TDailyEventLog::Position(TElementoGPS* elemento) {
  TFuncPosicionDiario const hook = g_posicion_hook.load();
  if (hook != nullptr) {
    hook(elemento);
    return;
  }
  // Tested here as well as in Write_Record, so a disabled log does not query the element's fields.
  if (elemento == nullptr || !habilitado_.load()) return;
  Write_Position(elemento);
}

void TDailyEventLog::Write_Position(TElementoGPS* elemento) {
  // The values are read before the log's lock: the answers may take the element's and the maps' locks.
  double enlace = -1.0;
  auto* movil = dynamic_cast<TDatosMovilMovingMap*>(elemento);
  if (movil != nullptr && movil->documento != nullptr) {
    TValCampo valor;
    if (movil->documento->Retorna_Val_Campo_Global(kEnlaceCarretera, valor)) enlace = valor.AsDouble();
  }
  char cuerpo[160];
  // Zero-padded widths keep the columns aligned: a longitude of 2.1734 prints as "+002.17340", and
  // 25 m/s becomes 90 km/h, printed as "090.00".
  std::snprintf(cuerpo, sizeof cuerpo, "T %+010.5f %+010.5f %02.0f %06.2f %03.0f %02.0f %s ",
                Valor_Campo(elemento, kLongitud), Valor_Campo(elemento, kLatitud),
                No_Negativo(Valor_Campo(elemento, kSatelites)), No_Negativo(Valor_Campo(elemento, kVelocidad)) * kKmh,
                No_Negativo(Valor_Campo(elemento, kVelocidadMaxima)) * kKmh, enlace,
                // The heading field answers degrees; the sectors are in radians.
                Compass_Sector(Valor_Campo(elemento, kRumbo) * kRadianesPorGrado));
  Write_Record(cuerpo, true);
}

void TDailyEventLog::Set_Position_Hook(TFuncPosicionDiario funcion) { g_posicion_hook.store(funcion); }

void TDailyEventLog::Set_Journey_End_Hook(void (*funcion)(int32_t viaje)) { g_fin_viaje_hook.store(funcion); }
void TDailyEventLog::Set_Recalculation_Hook(TFuncRecalculoDiario funcion) { g_recalculo_hook.store(funcion); }

void TDailyEventLog::Remember_Text_Reference(char seccion, int linea) {
  if (seccion == 'E' && linea == 1) return;
  // Refusing section 0 keeps the packed value from ever being 0, which Last_Text_Reference reads
  // as no reference.
  if (seccion == 0 || linea < 0) return;
  uint32_t valor = (static_cast<uint32_t>(static_cast<unsigned char>(seccion)) << 24) |
                   (static_cast<uint32_t>(linea) & 0xFFFFFFu);
  referencia_.store(valor, std::memory_order_relaxed);
}

DString TDailyEventLog::Last_Text_Reference() const {
  uint32_t valor = referencia_.load(std::memory_order_relaxed);
  DString texto;
  if (valor == 0) return texto;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%03d", static_cast<char>(valor >> 24), static_cast<int>(valor & 0xFFFFFFu));
  texto = buffer;
  return texto;
}

// The text itself is not logged, only the remembered reference, as in "W E097"; without one the
// body is just "W ".
void TDailyEventLog::Message(char const* /*texto*/) {
  DString cuerpo("W ");
  cuerpo += Last_Text_Reference();
  Write_Record(cuerpo.c_str(), false);
}

TDailyEventLog* TDailyEventLog::Global() {
  // Built on the first call and kept until the program ends, so callers must not delete the
  // returned pointer.
  static TDailyEventLog registro;
  return &registro;
}
