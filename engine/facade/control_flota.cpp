#include "engine/facade/control_flota.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/unidades.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/rscombase.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"

namespace {

// A reader sets the flag under the mobile's lock as its fix comes in.
bool Activo(TDatosMovilMovingMap& m) {
  TThreadBlockElem bloqueo(&m, BlockElem_Lectura);
  return m.Is_Active();
}

}  // namespace

TControlFlota::TControlFlota(TElementoGPS* padre, TDatos_QuorvGPS* documento_)
    : TElementoGPS(TipoObj_ControlFlota, padre),
      documento(documento_),
      moviles(0, 4, true),
      inicio_cronometro_(plat::TickCount()) {}

TControlFlota::~TControlFlota() { Stop_Source(-1); }

void TControlFlota::Set_GPS_Fix(TDatosGPSActual const& fix) {
  TCriticalSectionLock lock(&seccion_fix_, true);
  fleet_fix_ = fix;
}

bool TControlFlota::Fix_Valid(TDatosGPSActual const& fix) {
  return fix.Position_Valid && fix.Status != 0 && fix.Time.year >= 2008;
}

bool TControlFlota::New_Fix(int32_t source_id, TDatosGPSActual const& fix) {
  TTempsUTC ahora;
  ahora.Set_Ahora();
  {
    TCriticalSectionLock lock(&seccion_fix_, true);
    last_data_time_ = ahora;
  }
  if (!Fix_Valid(fix) || source_id != 0 || !fix.Text_18.IsEmpty()) return false;
  TDatosMovilMovingMap* movil = Own_Mobile();
  if (movil == nullptr) return false;
  return movil->Anyade(false, fix);
}

TDatosMovilMovingMap* TControlFlota::Own_Mobile() {
  for (int32_t i = 0; i < moviles.Count(); ++i) {
    if (!moviles.Exists(i)) continue;
    TDatosMovilMovingMap& m = moviles[i];
    if (m.id_fuente == 0 && m.nombre.IsEmpty()) return &m;
  }
  return nullptr;
}

bool TControlFlota::Parse_Last_Position(char const* texto, TPuntoCoord& punto) {
  if (texto == nullptr || *texto == '\0') return false;
  // The file form begins with its zone text ("A" for degrees); the plain form with a number.
  unsigned char const primero = static_cast<unsigned char>(*texto);
  if ((primero >= 'A' && primero <= 'Z') || (primero >= 'a' && primero <= 'z')) {
    TPuntoCoord p;
    if (!p.String_a_Coord(texto, ",", TPuntoCoordE::kTipoGeografico) || !p.Is_Plausible()) return false;
    punto = p;
    return true;
  }
  // The plain form: longitude, latitude and perhaps the altitude, in degrees and metres.
  Vector<DString> palabras(4, 4);
  CDString(texto).Separa_En_Palabras(",", palabras, -1, true, -1);
  if (palabras.Count() < 2) return false;
  double const lon = CDString(palabras[0].c_str()).atof(false);
  double const lat = CDString(palabras[1].c_str()).atof(false);
  double const alt = palabras.Count() >= 3 ? CDString(palabras[2].c_str()).atof(false) : 0.0;
  if (!std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(alt) || std::fabs(alt) > 1e6) return false;
  TPuntoCoord q;
  q.Set_Grados(TPuntoGrados(lon, lat, static_cast<float>(alt)));
  if (!q.Is_Plausible()) return false;
  punto = q;
  return true;
}

TDatosMovilMovingMap* TControlFlota::Ensure_Own_Mobile() {
  if (moviles.Count() > 0) return Own_Mobile();
  auto* movil = new TDatosMovilMovingMap(this, documento);
  movil->id_fuente = 0;
  DString texto;
  TPuntoCoord p;
  if (TConfig::Global().GetPrivateProfileString2(texto, "TiempoReal", "LastGPSPosition") &&
      Parse_Last_Position(texto.c_str(), p)) {
    TThreadBlockElem bloqueo(movil->historia.get(), BlockElem_Escritura);
    TPuntVol& ultimo = movil->historia->puntos[movil->historia->puntos.Count() - 1];
    ultimo.posicion = p;
    ultimo.tiempo = Reloj_UTC_Ahora();
  }
  moviles.Insert(movil, 0);
  if (actual_ == nullptr) actual_ = movil;
  return movil;
}

TDatosGPSActual TControlFlota::Get_GPS_Fix() {
  TCriticalSectionLock lock(&seccion_fix_, true);
  return fleet_fix_;
}

TTempsUTC TControlFlota::Last_Data_Time() {
  TCriticalSectionLock lock(&seccion_fix_, true);
  return last_data_time_;
}

void TControlFlota::Start_Reader(int32_t kind, TEventoGPS* target) {
  TConfig::Global().Refresh_Link_Settings();
  TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  Ensure_Own_Mobile();
  Event_Target = target;
  Last_Started_Kind = kind;
  Stop_Source(kind);
  int32_t const s = Slot(kind);
  readers_[s] = new TThreadTiempoReal(kind, this);
  readers_[s]->Start(target);
}

void TControlFlota::Stop_Source(int32_t kind) {
  {
    TCriticalSectionLock lock(&seccion_fix_, true);
    fleet_fix_.Status = 0;
  }
  for (int32_t s = 0; s < kReaders; ++s) {
    if (kind >= 0 && s != Slot(kind)) continue;
    TThreadTiempoReal* lector = readers_[s];
    if (lector == nullptr) continue;
    lector->Stop();
    readers_[s] = nullptr;
    delete lector;
  }
  // A reading that ended while the reader was waited for may have handed a fix since.
  TCriticalSectionLock lock(&seccion_fix_, true);
  fleet_fix_.Status = 0;
}

bool TControlFlota::Has_Source(int32_t kind) {
  if (kind < 0) return Is_Active();
  if (kind > 2) return false;
  return readers_[kind] != nullptr;
}

bool TControlFlota::Is_Active() {
  for (TThreadTiempoReal* lector : readers_) {
    if (lector != nullptr) return true;
  }
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (moviles.Exists(i) && Activo(moviles[i])) return true;
  }
  return false;
}

void TControlFlota::Stop_Mobiles(int32_t kind, bool parar_flota) {
  Stop_Source(kind);
  for (int32_t i = moviles.Base() + moviles.Count() - 1; i >= moviles.Base(); --i) {
    if (moviles.Exists(i) && (kind < 0 || moviles[i].id_fuente == kind)) moviles[i].Deactivate(parar_flota);
  }
  Last_Started_Kind = -1;
  Select_First_Active();
  // No reader of the kind is left after Stop_Source, so a replay ends with it.
  fuente_replay = -1;
}

void TControlFlota::Start_Source(int32_t kind, TEventoGPS* target) {
  if (kind >= 0) Start_Reader(kind, target);
  actual_ = nullptr;
}

bool TControlFlota::Is_Active_Without_Selection() {
  if (fuente_replay >= 0) return false;
  if (TConfig::Global().Puertos.Get_Port(0).Port_Id == kPuertoVirtual) return false;
  return Is_Active();
}

bool TControlFlota::Is_Active_With_Selection() { return fuente_replay >= 0 && Is_Active(); }

bool TControlFlota::Any_Active_With_Data() {
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (!moviles.Exists(i)) continue;
    TThreadBlockElem bloqueo(&moviles[i], BlockElem_Lectura);
    if (moviles[i].Is_Active() && moviles[i].tiene_datos) return true;
  }
  return false;
}

bool TControlFlota::Get_Static_Navigation() {
  return readers_[0] != nullptr && readers_[0]->Static_Navigation_Enabled();
}

bool TControlFlota::Record_Track_Setting() { return TDatosMovilMovingMap::Settings()->GravarTrack_MovingMap; }

TDatosMovilMovingMap* TControlFlota::First_Mobile() {
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (moviles.Exists(i)) return &moviles[i];
  }
  return nullptr;
}

void TControlFlota::Select_First_Active() {
  actual_ = nullptr;
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (moviles.Exists(i) && Activo(moviles[i])) {
      actual_ = &moviles[i];
      return;
    }
  }
}

void TControlFlota::Reset_Stopwatch() { inicio_cronometro_ = plat::TickCount(); }

int32_t TControlFlota::Fleet_Status() {
  if (fuente_replay >= 0) return 6;
  if (!Is_Active()) return 0;
  // The readers hand every fix they keep to the fleet fix under its lock; their own record is theirs.
  TDatosGPSActual const fix = Get_GPS_Fix();
  if (fix.Status == 0) return 3;
  if (fix.Status == 2) return 2;
  return fix.Position_Valid ? 5 : 4;
}

void TControlFlota::Fleet_Text_Command(char const* comando, DString& respuesta) {
  std::string const texto = comando != nullptr ? comando : "";
  size_t const coma = texto.find(',');
  std::string const cabeza = texto.substr(0, coma);
  std::string const resto = coma == std::string::npos ? std::string() : texto.substr(coma + 1);
  if (cabeza == "2") {
    respuesta = "";
    respuesta.strcatnum(moviles.Count());
    return;
  }
  if (cabeza == "3") {
    // A missing, unreadable or out-of-range index names no mobile (never mobile 0).
    char* fin = nullptr;
    long const indice = std::strtol(resto.c_str(), &fin, 10);
    bool const legible = !resto.empty() && fin != nullptr && *fin == '\0';
    int32_t const i = legible && indice >= 0 && indice < INT32_MAX ? static_cast<int32_t>(indice) + moviles.Base() : -1;
    if (i < moviles.Base() || i >= moviles.Base() + moviles.Count() || !moviles.Exists(i)) {
      respuesta += "Error:No existe el movil";
      return;
    }
    TDatosMovilMovingMap& m = moviles[i];
    TPuntoCoord p;
    m.Current_Position(p, 3, true, false);
    TPuntoGrados g(0.0, 0.0);
    p.Get_Grados(g);
    char numeros[96];
    std::snprintf(numeros, sizeof numeros, "%.8f,%.8f,%.1f,", g.lon, g.lat, static_cast<double>(g.altitud));
    respuesta += numeros;
    respuesta += m.nombre.c_str();
    respuesta += ",";
    respuesta += m.nombre2.c_str();
    return;
  }
  if (cabeza == "8") {
    respuesta.strcatnum(Fleet_Status());
    return;
  }
  respuesta += "Error: command unknown:";
  respuesta += texto.c_str();
}

namespace {

// Hours, minutes and seconds of a span, two digits each (hours grow past 99 as they must).
void Texto_Duracion(double segundos, DString& texto) {
  long long const s = segundos > 0.0 ? static_cast<long long>(segundos) : 0;
  char t[48];
  std::snprintf(t, sizeof t, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
  texto = t;
}

}  // namespace

bool TControlFlota::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                             bool con_unidad) {
  DString t;
  switch (campo) {
    case 601: {
      TTempsUTC const ultimo = Last_Data_Time();
      if (ultimo.Is_Null()) {
        t = "--:--:--";
      } else {
        TTempsUTC ahora;
        ahora.Set_Ahora();
        Texto_Duracion((ahora - ultimo).segundos, t);
      }
      valor.SetString(t.c_str());
      return true;
    }
    case 86:
    case 349:
    case 366: {
      TTemps local;
      local.Set_Ahora();
      if (local.year < 2009) {
        valor.SetString(campo == 86 ? "--:--" : campo == 349 ? "---- -- --" : "--:-- ---- -- --");
        return true;
      }
      if (campo == 349) {
        local.Date_ISO(t);
      } else {
        local.Time_Text(t, true, true, campo == 366, false);
      }
      valor.SetString(t.c_str());
      return true;
    }
    case 602: {
      TDatosMovilMovingMap* m = Get_Current_Mobile();
      valor.SetString(m != nullptr ? m->nombre.c_str() : "");
      return true;
    }
    case 49: {
      TDatosGPSActual const fix = Get_GPS_Fix();
      t = fix.Text_18.c_str();
      t += fix.Text_20.c_str();
      valor.SetString(t.c_str());
      return true;
    }
    case 90: {
      TDatosGPSActual const fix = Get_GPS_Fix();
      valor.SetInteger(fix.Status == 0 ? 0 : fix.Satellites);
      return true;
    }
    case 330:
      valor.SetInteger(Fleet_Status());
      return true;
    case 346:
      Texto_Duracion(plat::TickElapsed(inicio_cronometro_, plat::TickCount()) / 1000.0, t);
      valor.SetString(t.c_str());
      return true;
    default:
      break;
  }
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  if (m == nullptr || !m->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad)) return false;
  Check_Alarm(campo, valor, en_unidad_usuario, false);
  return true;
}

TThreadTiempoReal* TControlFlota::Reader(int32_t kind) { return kind >= 0 ? readers_[Slot(kind)] : nullptr; }

TDatosMovilMovingMap* TControlFlota::Get_Current_Mobile() {
  if (moviles.Count() == 0) {
    actual_ = nullptr;
    return nullptr;
  }
  if (moviles.Count() == 1 && moviles.Exists(moviles.Base())) actual_ = &moviles[moviles.Base()];
  if (actual_ == nullptr) {
    double const ahora = Reloj_UTC_Ahora();
    double menor = 0.0;
    for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
      if (!moviles.Exists(i)) continue;
      TDatosMovilMovingMap& m = moviles[i];
      double t = 0.0;
      {
        TThreadBlockElem bloqueo(m.historia.get(), BlockElem_Lectura);
        if (m.historia->puntos.Count() > 0) t = m.historia->puntos[m.historia->puntos.Count() - 1].tiempo;
      }
      if (t < 1.0 || t > ahora) continue;
      if (actual_ == nullptr || ahora - t < menor) {
        actual_ = &m;
        menor = ahora - t;
      }
    }
  }
  if (actual_ != nullptr && documento != nullptr) {
    // A reader may be appending to the track: the mobile's lock, as Forget_Element takes it, for
    // writing only when the track must go.
    bool suelto = false;
    {
      TThreadBlockElem bloqueo(actual_, BlockElem_Lectura);
      suelto = actual_->track != nullptr && documento->Find_Track(actual_->track) == nullptr;
    }
    if (suelto) {
      TThreadBlockElem bloqueo(actual_, BlockElem_Escritura);
      if (actual_->track != nullptr && documento->Find_Track(actual_->track) == nullptr) actual_->track = nullptr;
    }
  }
  return actual_;
}

int32_t TControlFlota::Get_Current_Mobile_Index() {
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  return m != nullptr ? moviles.Find(m) : -1;
}

void TControlFlota::Select_Mobile(TDatosMovilMovingMap* movil) {
  if (movil != nullptr && moviles.Find(movil) >= 0) actual_ = movil;
}

void TControlFlota::Reset_Selection() {
  fuente_replay = -1;
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (!moviles.Exists(i) || moviles[i].tipo_fuente != 3) continue;
    TThreadBlockElem bloqueo(&moviles[i], BlockElem_Escritura);
    moviles[i].activo = false;
  }
  Select_First_Active();
}

TDatosMovilMovingMap* TControlFlota::Movil_Posiciones() {
  if (actual_ == nullptr) Select_First_Active();
  if (actual_ == nullptr) actual_ = First_Mobile();
  return actual_;
}

void TControlFlota::Get_Current_Position(TPuntoCoord& punto) {
  TDatosMovilMovingMap* m = Movil_Posiciones();
  if (m == nullptr) {
    punto = TPuntoCoord();
  } else {
    m->Current_Position(punto, 3, true, false);
  }
}

void TControlFlota::Get_Destination_Position(TPuntoCoord& punto) {
  TDatosMovilMovingMap* m = Movil_Posiciones();
  if (m == nullptr) {
    punto = TPuntoCoord();
  } else {
    m->Destination_Position(punto);
  }
}

void TControlFlota::Get_Current_Fix_Position(TPuntoCoord& punto) {
  TDatosMovilMovingMap* m = Movil_Posiciones();
  if (m == nullptr) {
    punto = TPuntoCoord();
  } else {
    m->Average_Position(punto);
  }
}

int32_t TControlFlota::Find_Mobile_By_Track(TVolGPS const* track) {
  if (track == nullptr) return -1;
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (!moviles.Exists(i)) continue;
    TThreadBlockElem bloqueo(&moviles[i], BlockElem_Lectura);
    if (moviles[i].track == track) return i;
  }
  return -1;
}

TDatosMovilMovingMap* TControlFlota::Anyade_Movil(TDatosMovilMovingMap* movil) {
  if (movil == nullptr) return nullptr;
  moviles.Insert(movil);
  if (actual_ == nullptr) actual_ = movil;
  return movil;
}

void TControlFlota::Elimina_Movil(TDatosMovilMovingMap* movil) {
  if (movil == actual_) actual_ = nullptr;
  moviles.Remove_Item(movil);
}

void TControlFlota::Set_Current_Mobile(TDatosMovilMovingMap* movil) {
  actual_ = movil != nullptr && moviles.Find(movil) >= 0 ? movil : nullptr;
}

void TControlFlota::Forget_Element(TElementoGPS const* elemento) {
  if (elemento == nullptr) return;
  // Whether the element is, or holds, the waypoint: a target inside a deleted file goes with it.
  auto tiene = [elemento](TBaliza const* b) {
    return b != nullptr && (static_cast<TElementoGPS const*>(b) == elemento || elemento->Busca_Elemento_GPS(*b));
  };
  for (int32_t i = moviles.Base() + moviles.Count() - 1; i >= moviles.Base(); --i) {
    if (!moviles.Exists(i)) continue;
    TDatosMovilMovingMap& m = moviles[i];
    bool reproduce = false;
    {
      TThreadBlockElem bloqueo(&m, BlockElem_Escritura);
      if (tiene(m.objetivo) || tiene(m.objetivo_fijado)) m.Reset_Navigation();
      if (static_cast<TElementoGPS const*>(m.ruta) == elemento ||
          static_cast<TElementoGPS const*>(m.ruta_multiple) == elemento) {
        m.ruta_multiple = nullptr;
        m.Reset_Navigation();
      }
      if (tiene(m.seguidor)) m.seguidor = nullptr;
      if (static_cast<TElementoGPS const*>(m.track) == elemento) m.track = nullptr;
      reproduce = m.Get_Played_Track() == elemento;
    }
    // A replay of the element has nothing left to show.
    if (reproduce) Elimina_Movil(&m);
  }
}

void TControlFlota::Vacia() {
  int32_t const conservar = static_cast<int32_t>(TConfig::Global().ViewTrackRecordingPoints) + 4;
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (!moviles.Exists(i)) continue;
    TVolGPS* track = nullptr;
    {
      TThreadBlockElem bloqueo(&moviles[i], BlockElem_Lectura);
      track = moviles[i].track;
    }
    if (track == nullptr) continue;
    TThreadBlockElem bloqueo(track, BlockElem_Escritura);
    try {
      DString error;
      if (!track->GravateAppendReduciendo(track->nom, conservar, error)) {
        DString texto("----> TControlFlota::Vacia track_recording->Gravate ");
        texto += error;
        RegistraComun(texto.c_str(), true);
      }
    } catch (...) {
      DString texto("Catch... TControlFlota::Vacia, track_recording->Gravate ");
      texto += track->nom.c_str();
      RegistraComun(texto.c_str(), true);
    }
  }
  actual_ = nullptr;
  moviles.Clear(true);
  Ensure_Own_Mobile();
}

void TControlFlota::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (moviles.Exists(i)) hijos.Insert(&moviles[i]);
  }
}

bool TControlFlota::Incre_Extremos(TRectCoord& rect) {
  bool alguno = false;
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (moviles.Exists(i) && moviles[i].Incre_Extremos(rect)) alguno = true;
  }
  // Only around the mobiles: the document's pass asks the fleet last and keeps its own margin for a
  // rectangle of other elements.
  if (alguno && rect.Is_Small()) rect.Inflate(500.0f);
  return true;
}

void TControlFlota::Close(bool parar_flota) {
  for (int32_t i = moviles.Base(); i < moviles.Base() + moviles.Count(); ++i) {
    if (moviles.Exists(i)) moviles[i].Deactivate(parar_flota);
  }
  Stop_Source(-1);
  actual_ = nullptr;
  moviles.Clear(true);
}

TElementoGPS* TControlFlota::ObtenHijoSelect() { return Get_Current_Mobile(); }

TDibIGyMask* TControlFlota::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = 7;
  fitx_icono = "";
  return nullptr;
}

bool TControlFlota::Get_Trip_Counter(int32_t i, float& valor, bool& cuenta_atras) {
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  return m != nullptr && m->Get_Trip_Counter(i, valor, cuenta_atras);
}

bool TControlFlota::Set_Current_Mobile_Field(int32_t i, float valor) {
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  if (m == nullptr) return false;
  float actual = 0.0f;
  bool cuenta_atras = false;
  if (!m->Get_Trip_Counter(i, actual, cuenta_atras)) return false;
  return m->Set_Trip_Counter(i, valor, cuenta_atras);
}

void TControlFlota::Reset_Trip(int32_t i) {
  if (TDatosMovilMovingMap* m = Get_Current_Mobile()) m->Reset_Trip_Counter(i);
}

void TControlFlota::Reset_Max_Field_71() {
  if (TDatosMovilMovingMap* m = Get_Current_Mobile()) {
    TThreadBlockElem bloqueo(m, BlockElem_Escritura);
    m->altitud_maxima = 0.0f;
  }
}

void TControlFlota::Reset_Max_Field_72() {
  if (TDatosMovilMovingMap* m = Get_Current_Mobile()) {
    TThreadBlockElem bloqueo(m, BlockElem_Escritura);
    m->velocidad_maxima = 0.0f;
  }
}

// ---- History, favourites and itinerary ----

namespace {

TStringNomFitx Fichero_Lista(char const* nombre) {
  TStringNomFitx f(nombre);
  f.Set_Path_AppData();
  return f;
}

std::unique_ptr<TListaGeoCodes> Carga_Lista(char const* nombre) {
  auto lista = std::make_unique<TListaGeoCodes>();
  TStringNomFitx const f = Fichero_Lista(nombre);
  lista->nom = f;
  if (plat::FileExists(f.c_str())) {
    DString error;
    // The reader logs why a file does not read; the list stays empty then.
    if (!lista->Lee(f, error, nullptr)) lista->geocodes.Clear(true);
  }
  return lista;
}

bool Guarda_Lista(TListaGeoCodes& lista, char const* nombre, DString& error) {
  if (lista.GravateComo(Fichero_Lista(nombre), error, nullptr, "")) return true;
  DString texto("TControlFlota: the list ");
  texto += nombre;
  texto += " was not saved: ";
  texto += error;
  RegistraComun(texto.c_str(), true);
  return false;
}

}  // namespace

TListaGeoCodes* TControlFlota::GetListaBalizasHistorics() {
  if (!historia_) historia_ = Carga_Lista(kFicheroHistoria);
  return historia_.get();
}

void TControlFlota::Add_To_History(TGeoCode const& geocode) {
  TListaGeoCodes& h = *GetListaBalizasHistorics();
  int32_t cerca = -1;
  for (int32_t i = h.geocodes.Base(); i < h.geocodes.Base() + h.geocodes.Count(); ++i) {
    if (!h.geocodes.Exists(i)) continue;
    // On the great circle: needs no projection, and is exact enough at 50 m.
    double const d = h.geocodes[i].posicion.Distance(geocode.posicion, 1);
    if (d >= 0.0 && d < kRadioHistoria) cerca = i;
  }
  if (cerca >= 0) {
    TGeoCode* entrada = &h.geocodes[cerca];
    h.geocodes.Remove_At(cerca - h.geocodes.Base());
    entrada->posicion = geocode.posicion;
    entrada->Merge_From(geocode);
    h.geocodes.Insert(entrada, h.geocodes.Base());
  } else {
    h.geocodes.Insert(new TGeoCode(geocode), h.geocodes.Base());
    while (h.geocodes.Count() > kMaxHistoria) h.geocodes.Delete_At(h.geocodes.Base() + h.geocodes.Count() - 1);
  }
  DString error;
  Guarda_Lista(h, kFicheroHistoria, error);
}

TGeoCode* TControlFlota::Peek_Last_Historic() {
  TListaGeoCodes& h = *GetListaBalizasHistorics();
  int32_t const i = h.geocodes.Base();
  return h.geocodes.Count() > 0 && h.geocodes.Exists(i) ? &h.geocodes[i] : nullptr;
}

TBaliza* TControlFlota::Get_Last_Historic() {
  TGeoCode* g = Peek_Last_Historic();
  if (g == nullptr) return nullptr;
  DString texto;
  g->A_StrCurt(texto);
  ultima_historia_.nom = texto.c_str();
  ultima_historia_.posicion = g->posicion;
  return &ultima_historia_;
}

TListaGeoCodes* TControlFlota::GetMyDestinations(int32_t kind) {
  if (kind == 1) {
    GetListaBalizasHistorics();
    if (!itinerario_) itinerario_ = Carga_Lista(kFicheroItinerario);
    return itinerario_.get();
  }
  if (!favoritos_) {
    favoritos_ = Carga_Lista(kFicheroFavoritos);
    favoritos_->SortBy(0);
  }
  return favoritos_.get();
}

bool TControlFlota::SaveMyDestinations(int32_t kind, DString& error) {
  // Each kind saves its own list: an edited itinerary is kept as well.
  if (kind == 1) return itinerario_ && Guarda_Lista(*itinerario_, kFicheroItinerario, error);
  return favoritos_ && Guarda_Lista(*favoritos_, kFicheroFavoritos, error);
}

TGeoCode* TControlFlota::GetHomeGeocode() { return GetMyDestinations(0)->GetHome(); }

void TControlFlota::Set_Home(TGeoCode const& geocode) {
  auto* casa = new TGeoCode(geocode);
  GetMyDestinations(0)->Anyade_Home(*casa);
}

// ---- Field alarms ----

namespace {

constexpr char kSeccionAlarmas[] = "Alarms";

TConfiguracion& Almacen_Alarmas(TConfiguracion* almacen) { return almacen != nullptr ? *almacen : TConfig::Global(); }

}  // namespace

void TControlFlota::Load_Alarms(TConfiguracion* almacen) {
  alarmas_cargadas = true;
  alarmas.Clear(true);
  DString lista;
  Almacen_Alarmas(almacen).GetPrivateProfileString2(lista, "TiempoReal", "Activated_Alarms");
  std::string const texto = lista.c_str();
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t const coma = texto.find(',', inicio);
    std::string const palabra = texto.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio);
    char* fin = nullptr;
    long const campo = std::strtol(palabra.c_str(), &fin, 10);
    // A word that is no field number names no alarm.
    if (!palabra.empty() && fin != nullptr && *fin == 0 && campo > 0 && campo < INT32_MAX) {
      auto* a = new TAlarmaCampo(kSeccionAlarmas);
      a->Load(static_cast<TEnumCampo>(campo), almacen);
      alarmas.Insert(a);
    }
    if (coma == std::string::npos) break;
    inicio = coma + 1;
  }
}

TAlarmaCampo* TControlFlota::Find_Alarm(TEnumCampo campo) {
  if (!alarmas_cargadas) Load_Alarms();
  for (int32_t i = alarmas.Base(); i < alarmas.Base() + alarmas.Count(); ++i) {
    if (alarmas.Exists(i) && alarmas[i].campo == campo) return &alarmas[i];
  }
  return nullptr;
}

TAlarmaCampo* TControlFlota::Get_Alarm(TEnumCampo campo) {
  if (TAlarmaCampo* a = Find_Alarm(campo)) return a;
  auto* a = new TAlarmaCampo(kSeccionAlarmas);
  a->campo = campo;
  alarmas.Insert(a);
  return a;
}

void TControlFlota::Save_Alarms(TConfiguracion* almacen) {
  for (int32_t i = alarmas.Base() + alarmas.Count() - 1; i >= alarmas.Base(); --i) {
    if (!alarmas.Exists(i)) continue;
    alarmas[i].Save(almacen);
    if (!alarmas[i].superior_activo && !alarmas[i].inferior_activo) alarmas.Delete_At(i);
  }
  std::string lista;
  for (int32_t i = alarmas.Base(); i < alarmas.Base() + alarmas.Count(); ++i) {
    if (alarmas.Exists(i)) lista += std::to_string(alarmas[i].campo) + ",";
  }
  Almacen_Alarmas(almacen).WritePrivateProfileString2("TiempoReal", "Activated_Alarms", lista.c_str());
}

bool TControlFlota::Check_Alarm(TEnumCampo campo, TValCampo& valor, bool metrico, bool suena) {
  TAlarmaCampo* a = Find_Alarm(campo);
  if (a == nullptr) return false;
  double const v =
      metrico ? valor.AsDouble() : Unidades_Engine().Convierte_a_Metrico(valor.AsDouble(), ::Magnitud_Campo(campo));
  if (!a->Fires(v)) return false;
  valor.flag = 1;
  if (suena && a->sonido_activo && !a->sonido.IsEmpty()) {
    TThreadPitidos::Global().Play_Wav(a->sonido.c_str(), false, kWavAlarma);
  }
  return true;
}

void TControlFlota::Comprobar_Alarmas() {
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  if (m == nullptr) return;
  if (!alarmas_cargadas) Load_Alarms();
  for (int32_t i = alarmas.Base(); i < alarmas.Base() + alarmas.Count(); ++i) {
    if (!alarmas.Exists(i)) continue;
    TValCampo valor;
    if (m->Retorna_Val_Campo_Global(alarmas[i].campo, valor, true, true)) {
      Check_Alarm(alarmas[i].campo, valor, true, true);
    }
  }
}
