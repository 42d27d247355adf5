// The moving object's recorded track and trip counters.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/base/color_ig.h"
#include "engine/base/registra.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"

namespace {

// Graba_Track saves again once more than this has passed since the last attempt.
constexpr double kSegundosGuardado = 60.0;
constexpr double kGrados = 3.14159265358979323846 / 180.0;
// The recorded track keeps this many points in memory beyond the time mode's.
constexpr int32_t kLimiteDistancia = 120;

// Shared by all counters of the process, so one reset of type 5 uses it up for every object.
std::atomic<bool> g_viaje_reseteado{false};

void Registra(DString const& texto) { RegistraComun(texto.c_str(), true); }

// The index of the point of that time, -1 none.
int32_t Indice_Por_Tiempo(TVolGPS& t, double tiempo) {
  // Half a millisecond of tolerance, so times need not be equal to the last bit; the first match
  // wins.
  for (int32_t i = 0; i < t.puntos.Count(); ++i) {
    if (t.puntos.Exists(i) && std::fabs(t.puntos[i].tiempo - tiempo) < 0.0005) return i;
  }
  return -1;
}

// Under the object's and its recording track's write locks, `cambia` is given the point that starts
// the track's last segment, its segment data made when it had none, and the point's index; nothing is
// done without a track or a segment.
template <typename F>
void Cambia_Ultimo_Tramo(TDatosMovilMovingMap& m, F&& cambia) {
  // The object is locked before its track, the same order as in the other methods here that take
  // both; reversing it in one place could make two threads wait for each other.
  TThreadBlockElem bloqueo(&m, BlockElem_Escritura);
  if (m.track == nullptr) return;
  TThreadBlockElem bloqueo_track(m.track, BlockElem_Escritura);
  int32_t const n = m.track->puntos.Count();
  if (n == 0) return;
  int32_t const inicio = m.track->Last_Point_With_Extras(n - 1);
  if (inicio < 0) return;
  TPuntVol& p = m.track->puntos[inicio];
  if (p.tramo == nullptr) p.tramo = new TDatosTramoTrack;
  cambia(p, inicio);
}

}  // namespace

// ---- Trip counters ----

char const* TTripCounter::Setting_Key(int32_t t) {
  // Types without a key live in memory alone: Init starts them at 0 and Save writes nothing for
  // them.
  switch (t) {
    case 1:
      return "Total_Odometer";
    case 2:
      return "Total_Odometro_B";
    case 6:
      return "Counter_CO2";
    default:
      return nullptr;
  }
}

void TTripCounter::Forget_Journey_Reset_For_Tests() { g_viaje_reseteado.store(false); }

void TTripCounter::Init(int32_t t) {
  tipo = t;
  valor = 0.0f;
  char const* clave = Setting_Key(t);
  if (clave != nullptr) {
    DString texto;
    if (TConfig::Global().GetPrivateProfileString2(texto, "TiempoReal", clave)) {
      // Text that gives an infinity or NaN is ignored and the counter starts at 0, as such a value
      // would spoil every later sum.
      double const v = texto.atof(false);
      if (std::isfinite(v)) valor = static_cast<float>(v);
    }
  }
  ultimo_guardado = valor;
}

void TTripCounter::Reset() {
  if (tipo == 5) {
    // exchange returns the former value, so the first reset of a type 5 counter goes through and
    // later ones return with the counter untouched.
    if (g_viaje_reseteado.exchange(true)) return;
    reset_en_ejecucion = true;
  }
  valor = 0.0f;
  acumulado = 0.0f;
  subida_pendiente = 0.0f;
  bajada_pendiente = 0.0f;
  tiempo_reset = TTempsUTC();
  cuenta_atras = false;
  Save();
}

// Types 3 and 4 count climb or descent through a threshold so that small altitude noise is not
// summed, 6 and 7 count CO2, and the others count distance. The increment feeds both the running
// total and the value shown.
void TTripCounter::Add(float distancia, float subida) {
  std::shared_ptr<TAjustesMovil const> const ajustes = TDatosMovilMovingMap::Settings();
  float incremento = 0.0f;
  switch (tipo) {
    case 3:
    case 4: {
      // For type 4 the sign is turned, so a descent is handled as a climb from here on.
      float const c = tipo == 4 ? -subida : subida;
      float const umbral = ajustes->Minumum_Altitude_Acumulation;
      if (c > -umbral) subida_pendiente += c;
      if (c < 0.0f) {
        // Sums the movement against the counted direction; a single step that is level or in the
        // counted direction clears it.
        bajada_pendiente += -c;
      } else {
        bajada_pendiente = 0.0f;
      }
      // With a threshold of 10, climbs of 4, 4 and 4 leave 4 and 8 pending, and the third brings
      // 12, which is credited whole.
      if (subida_pendiente > umbral) {
        incremento = subida_pendiente;
        subida_pendiente = 0.0f;
      }
      // A clear movement the other way drops the pending amount. With a threshold of 10, steps of
      // +6, -4, -4, -4 bring the opposite sum to 12, and the pending -6 goes back to 0, so the
      // next climb is measured from the new low.
      if (c < -umbral || bajada_pendiente > umbral || subida_pendiente < -umbral) subida_pendiente = 0.0f;
      incremento = std::max(incremento, 0.0f);
      break;
    }
    case 6:
    case 7:
      // Walking and cycling burn no fuel.
      if (ajustes->Vehicle_Type != 0 && ajustes->Vehicle_Type != 1) {
        // With distancia in metres, the factor turns grams per km into kilograms: 150 over 2000 m
        // gives 0.3.
        incremento = static_cast<float>(ajustes->Comsumo_CO2_g_per_km * static_cast<double>(distancia) * 1e-6);
      }
      break;
    default:
      // The length along the slope: 40 across and 30 up count as 50.
      incremento = std::sqrt(distancia * distancia + subida * subida);
      break;
  }
  // Grows even while the value counts down, so Average_Speed works in both directions.
  acumulado += incremento;
  // A counter that was never reset starts its clock at its first addition.
  if (tiempo_reset.Is_Null()) tiempo_reset.Set_Ahora();
  valor += cuenta_atras ? -incremento : incremento;
  // Saving waits until the value has moved this far from the last saved one, so the settings are
  // not written at every fix.
  float const margen = tipo == 6 || tipo == 7 ? 1.0f : 5000.0f;
  if (std::fabs(valor - ultimo_guardado) > margen) Save();
}

float TTripCounter::Value() const {
  float v = valor;
  if (tipo == 3 || tipo == 4) {
    // The pending part is shown before it is credited. It can be negative after a small movement
    // back, hence the floor at 0 when counting up.
    v += subida_pendiente;
    if (!cuenta_atras) v = std::max(v, 0.0f);
  }
  return v;
}

void TTripCounter::Save() {
  // Updated even for types without a key, so that their margin test also starts again from here.
  ultimo_guardado = valor;
  char const* clave = Setting_Key(tipo);
  if (clave == nullptr) return;
  char texto[48];
  std::snprintf(texto, sizeof texto, "%.3f", static_cast<double>(valor));
  TConfig::Global().WritePrivateProfileString2("TiempoReal", clave, texto);
}

float TTripCounter::Average_Speed() const {
  if (acumulado < 10.0f || tiempo_reset.Is_Null()) return 0.0f;
  double const segundos = Reloj_UTC_Ahora() - tiempo_reset.Unix_Seconds();
  // Also covers a clock set back since the reset, which would give a negative time.
  if (segundos < 1.0) return 0.0f;
  return static_cast<float>(acumulado / segundos);
}

// ---- Recording ----

int32_t TDatosMovilMovingMap::Limite_Grabacion(TAjustesMovil const& a) const {
  // An interval of 5 allows 150 points, and one of 0 or less counts as 1 and allows 30.
  return a.Modo_Intervalo_Grabacion == 0 ? std::max(1, a.Intervalo_Grabacion) * 30 : kLimiteDistancia;
}

// The track's newest point is provisional: a new fix replaces it until the gap from the point
// before it is large enough, and then it stays and the fix is added. With a 10 s interval and
// fixes at 0, 4, 8, 12, 16 and 20, the 8 replaces the 4, the 12 is added, the 16 replaces the 12
// and the 20 is added, leaving 0, 8, 16, 20.
void TDatosMovilMovingMap::Graba_Track(TPuntVol const& p, TAjustesMovil const& a) {
  bool const permitido = a.Modo_Intervalo_Grabacion != 3 && a.GravarTrack_MovingMap && track != nullptr;
  if (!permitido) {
    // The first point after a pause in recording must not be joined to the last one before it.
    nuevo_tramo = true;
    return;
  }
  TPuntVol q = p;
  if (nuevo_tramo) {
    q.flags = static_cast<uint8_t>(q.flags & ~TPuntVol::kUnido);
  } else {
    q.flags = static_cast<uint8_t>(q.flags | TPuntVol::kUnido);
  }
  nuevo_tramo = false;
  int32_t const limite = Limite_Grabacion(a);
  // Saving is decided under the lock but done after it is released, since Guarda_Grabacion takes
  // the track's lock itself.
  bool guardar = false;
  {
    TThreadBlockElem bloqueo(track, BlockElem_Escritura);
    int32_t const n = track->puntos.Count();
    if (n == 0) {
      track->Add_Copy(q, -1, true);
      return;
    }
    TPuntVol const& ultimo = track->puntos[n - 1];
    TPuntVol const* segundo = n >= 2 ? &track->puntos[n - 2] : nullptr;
    bool queda = segundo == nullptr;
    if (segundo != nullptr) {
      switch (a.Modo_Intervalo_Grabacion) {
        case 0:
          queda = q.tiempo - segundo->tiempo > static_cast<double>(a.Intervalo_Grabacion);
          break;
        case 1:
          queda = segundo->posicion.Distance(q.posicion, 3) > a.Intervalo_Grabacion_Dist;
          break;
        default: {
          // The course from the last kept point to the provisional one is compared with the
          // present heading; a turn of more than 7.5 degrees, or a negative bearing, keeps the
          // provisional point as a corner.
          float const b = segundo->posicion.Bearing_To(ultimo.posicion, 0);
          // The folded difference: 355 and 5 degrees are 10 degrees apart.
          queda = b < 0.0f || std::fabs(Angle_Difference(b, rumbo)) > static_cast<float>(7.5 * kGrados);
          break;
        }
      }
    }
    // A segment start is never replaced, nor a point the file already holds.
    if (!ultimo.Joined() || n - 1 < track->puntos_en_fichero) queda = true;
    if (queda) {
      track->Append_Limited(q, limite);
      track->TeModifique();
      TTempsUTC ahora;
      ahora.Set_Ahora();
      guardar = tiempo_guardado.Is_Null() || static_cast<double>(ahora - tiempo_guardado) > kSegundosGuardado;
    } else if (q.tiempo > ultimo.tiempo) {
      // Reached just for a later time: a repeated or older fix that is not to be added leaves the
      // track unchanged.
      track->puntos.Remove_At(n - 1, true, true);
      track->Add_Copy(q, -1, true);
    }
  }
  if (guardar) Guarda_Grabacion(false);
}

// Writes the track's new points to its file and logs the point count and the time taken. The name
// is chosen at the first save and kept afterwards, so later saves go on in the same file even when
// the day changes.
void TDatosMovilMovingMap::Guarda_Grabacion(bool hasta_el_ultimo) {
  auto const ajustes = Settings();
  TThreadBlockElem bloqueo(track, BlockElem_Escritura);
  if (track->nom.IsEmpty()) {
    TStringNomFitx nombre_track;
    Track_File_Name(nombre_track);
    track->nom = nombre_track;
  }
  DString texto("Starts recording MovingMap track");
  texto += " n=";
  texto << static_cast<int>(track->puntos.Count());
  texto += " ";
  texto += track->nom.c_str();
  Registra(texto);
  auto const inicio = std::chrono::steady_clock::now();
  DString error;
  bool ok = false;
  try {
    ok = track->GravateAppendReduciendo(track->nom, Limite_Grabacion(*ajustes), error, hasta_el_ultimo);
  } catch (...) {
    DString c("Catch... track_recording->Gravate ");
    c += track->nom.c_str();
    Registra(c);
  }
  // Set after a failure too, so a failing file is tried again after the usual wait and not at
  // every fix.
  tiempo_guardado.Set_Ahora();
  auto const ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  texto = "Ends recording MovingMap track t=";
  texto << static_cast<int>(ms);
  texto += "ms,";
  texto += "n=";
  texto << static_cast<int>(track->puntos.Count());
  if (!ok) {
    texto += "error= ";
    texto += error;
  }
  texto += "\r\n";
  Registra(texto);
}

void TDatosMovilMovingMap::Start_Track_Segment() {
  auto const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (track == nullptr) return;
  TPuntVol p = Last_Fix_Point();
  // Without a timed fix there is no point to start from.
  if (p.tiempo < 1.0) return;
  TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
  if (ajustes->GravarTrack_MovingMap) {
    p.flags = static_cast<uint8_t>(p.flags & ~TPuntVol::kUnido);
    p.tramo = new TDatosTramoTrack;
    p.tramo->color = static_cast<int32_t>(TColoresIG::Siguiente_Color_Predeterminado_NoW().color);
  }
  // A point of this time already in the track is the segment's start, so no time is recorded twice.
  int32_t const n = track->puntos.Count();
  if (n > 0 && track->puntos[n - 1].tiempo == p.tiempo && n - 1 >= track->puntos_en_fichero) {
    // A point already counted as written stays, as removing it here would put that count out of
    // step with the file.
    track->puntos.Remove_At(n - 1, true, true);
  }
  track->Add_Copy(p, -1, true);
  // The segment data made above belongs to this method and is freed once the track has its copy;
  // the pointer is cleared so that p does not keep a freed address.
  delete p.tramo;
  p.tramo = nullptr;
}

// Changes one segment in the file by reading the whole track, editing it and writing it back. True
// also means there was nothing to edit, for instance when no point has that time; false means that
// reading or writing failed, which is logged.
bool TDatosMovilMovingMap::Edita_Fichero(double inicio, double /*fin*/, int32_t color, bool borra) {
  if (track == nullptr || !track->fichero_grabacion || !track->Can_Append_To_File()) return true;
  TVolGPS copia(nullptr);
  DString error;
  if (!copia.Lee_TRK(track->nom, error, nullptr, false)) {
    DString texto("Recording track edit: ");
    texto += error;
    Registra(texto);
    return false;
  }
  // Found by time because a point's index in memory need not be its index in the file.
  int32_t const k = Indice_Por_Tiempo(copia, inicio);
  if (k < 0) return true;
  if (borra) {
    copia.Delete_Segment(k);
  } else {
    TPuntVol& p = copia.puntos[k];
    if (p.tramo == nullptr) p.tramo = new TDatosTramoTrack;
    p.tramo->color = color;
    // The first segment's colour is also the colour of the track as a whole.
    if (k == 0 || copia.Last_Point_With_Extras(k) == 0) copia.color = TColorIG(color);
  }
  copia.nom = track->nom;
  if (!copia.Guarda_TRK(error, nullptr)) {
    DString texto("Recording track edit: ");
    texto += error;
    Registra(texto);
    return false;
  }
  return true;
}

void TDatosMovilMovingMap::Set_Segment_Colour(uint32_t color) {
  Cambia_Ultimo_Tramo(*this, [&](TPuntVol& p, int32_t inicio) {
    p.tramo->color = static_cast<int32_t>(color);
    bool const primero = track->Last_Point_With_Extras(0) == inicio || inicio == 0;
    if (primero) track->color = TColorIG(static_cast<int>(color));
    track->TeModifique();
    // A segment whose start is not yet in the file needs no edit there. Both write locks are still
    // held during the rewrite.
    if (inicio < track->puntos_en_fichero) Edita_Fichero(p.tiempo, 0.0, static_cast<int32_t>(color), false);
  });
}

void TDatosMovilMovingMap::Set_Segment_Data(float valor) {
  Cambia_Ultimo_Tramo(*this, [&](TPuntVol& p, int32_t) {
    p.tramo->ancho_metros = valor;
    track->TeModifique();
  });
}

void TDatosMovilMovingMap::Track_File_Name(TStringNomFitx& nombre_fichero) {
  auto const ajustes = Settings();
  // The name follows the last fix's local time, and the present time when there is no fix yet.
  TTempsLocal const local(ultimo_fix.Time.Is_Null() ? TTempsUTC() : ultimo_fix.Time);
  TTemps fecha = local;
  if (fecha.Is_Null()) fecha.Set_Ahora();
  TStringNomFitx carpeta(ajustes->Data_Folder.c_str());
  if (!nombre.IsEmpty()) {
    // The vehicle's name comes from the network: one safe component, never another folder.
    char fecha_texto[32];
    std::snprintf(fecha_texto, sizeof fecha_texto, "%04d-%02d-%02d", static_cast<int>(fecha.year),
                  static_cast<int>(fecha.month), static_cast<int>(fecha.day));
    DString base("TrackMovingMap-");
    base += " ";
    base += Safe_Name_Component(nombre.c_str());
    base += "-";
    base += fecha_texto;
    base += ".trk";
    nombre_fichero.Set_Path_y_Fitx(carpeta.c_str(), base.c_str());
    return;
  }
  Auto_Track_File_Name(nombre_fichero, carpeta, fecha);
}

void TDatosMovilMovingMap::Split_Recording_Track() {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (track == nullptr) return;
  TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
  track->New_Segment_At(track->puntos.Count() - 1);
}

// Any point of the segment will do as the index, because the search goes back to the segment's
// start.
bool TDatosMovilMovingMap::Delete_Track_Segment(int32_t indice) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (track == nullptr) return false;
  TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
  int32_t n = track->puntos.Count();
  if (indice < 0 || indice >= n) return false;
  int32_t const desde = track->Last_Point_With_Extras(indice);
  if (desde < 0) return false;
  // The segment being recorded: a fresh one starts at the newest point first.
  if (track->Last_Point_With_Extras(n - 1) == desde) {
    track->New_Segment_At(n - 1);
    // Read again, since starting the new segment may have changed the number of points.
    n = track->puntos.Count();
  }
  // Time and file state are taken before the deletion, after which this index no longer means the
  // same point.
  double const inicio = track->puntos[desde].tiempo;
  bool const en_fichero = desde < track->puntos_en_fichero;
  int32_t const antes = n;
  int32_t const escritos = track->puntos_en_fichero;
  if (!track->Delete_Segment(desde)) return false;
  int32_t const borrados = antes - track->puntos.Count();
  // The deleted points were a run from `desde`: those among the written ones leave that count too.
  int32_t const escritos_borrados = std::max(0, std::min(escritos, desde + borrados) - desde);
  // With 100 points written and a segment of 90 to 119 deleted, 10 of them were in the file's
  // share and the count becomes 90.
  track->puntos_en_fichero = std::max(0, escritos - escritos_borrados);
  if (en_fichero) Edita_Fichero(inicio, 0.0, 0, true);
  return true;
}

bool TDatosMovilMovingMap::Delete_Last_Segment() {
  int32_t n = 0;
  {
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    if (track == nullptr) return false;
    TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
    // The read locks end with this block, before Delete_Track_Segment takes the write locks and
    // checks the index again; an empty track passes -1, which is refused there.
    n = track->puntos.Count();
  }
  return Delete_Track_Segment(n - 1);
}
