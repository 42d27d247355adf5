#include "engine/facade/control_flota.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/code_pages.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/unidades.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/gps/rscombase.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/info_box.h"
#include "engine/graphics/rect_ig.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/datos_movil_play_track.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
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
      hilo_ui_(std::this_thread::get_id()),
      inicio_cronometro_(plat::TickCount()) {
  Ensure_Own_Mobile();
}

TControlFlota::~TControlFlota() { Stop_Source(-1); }

// ---- The list ----

std::vector<TMovilCompartido> TControlFlota::Mobiles() const {
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  return moviles_;
}

int32_t TControlFlota::Mobile_Count() const {
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  return static_cast<int32_t>(moviles_.size());
}

TDatosMovilMovingMap* TControlFlota::Mobile(int32_t indice) const {
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  if (indice < 0 || indice >= static_cast<int32_t>(moviles_.size())) return nullptr;
  return moviles_[static_cast<size_t>(indice)].get();
}

int32_t TControlFlota::Mobile_Index(TDatosMovilMovingMap const* movil) const {
  if (movil == nullptr) return -1;
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  for (size_t i = 0; i < moviles_.size(); ++i) {
    if (moviles_[i].get() == movil) return static_cast<int32_t>(i);
  }
  return -1;
}

bool TControlFlota::Retira(TDatosMovilMovingMap const* movil) {
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  for (auto it = moviles_.begin(); it != moviles_.end(); ++it) {
    if (it->get() != movil) continue;
    retirados_.push_back(std::move(*it));
    moviles_.erase(it);
    return true;
  }
  return false;
}

void TControlFlota::Retira_Todos() {
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  for (TMovilCompartido& m : moviles_) retirados_.push_back(std::move(m));
  moviles_.clear();
}

int32_t TControlFlota::Release_Retired() {
  std::vector<TMovilCompartido> borrar;
  int32_t quedan = 0;
  {
    std::lock_guard<std::mutex> lock(seccion_moviles_);
    // A reader may still be handing a fix to any mobile it took, retired or not.
    if (en_uso_ == 0) borrar.swap(retirados_);
    quedan = static_cast<int32_t>(retirados_.size());
  }
  for (TMovilCompartido const& m : borrar) {
    if (actual_.load() == m.get()) actual_.store(nullptr);
    // No mobile left may head for the place the deleted one owned.
    if (m->objetivo_propio != nullptr) Forget_Element(m->objetivo_propio);
  }
  // Deleted here, outside the lock: a mobile's destructor takes its own locks.
  borrar.clear();
  return quedan;
}

void TControlFlota::Suelta_Movil(TMovilCompartido& movil) {
  movil.reset();
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  --en_uso_;
}

void TControlFlota::Set_GPS_Fix(TDatosGPSActual const& fix) {
  {
    TCriticalSectionLock lock(&seccion_fix_, true);
    fleet_fix_ = fix;
  }
  // The only mobile shows the fix as it comes, taken or not.
  TMovilCompartido solo;
  {
    std::lock_guard<std::mutex> lock(seccion_moviles_);
    if (moviles_.size() != 1) return;
    solo = moviles_[0];
    ++en_uso_;
  }
  {
    TThreadBlockElem bloqueo(solo.get(), BlockElem_Escritura);
    solo->ultimo_fix = fix;
  }
  Suelta_Movil(solo);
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
  bool creado = false;
  TMovilCompartido movil = Busca_O_Anyade(source_id, fix.Text_18.c_str(), creado, Fix_Valid(fix), fix.Time);
  if (!movil) return false;
  bool const tomado = movil->Anyade(false, fix);
  Suelta_Movil(movil);
  return tomado;
}

namespace {

// What the UI thread needs to activate a mobile a reader found.
struct TActivacion {
  TControlFlota* flota;
  TMovilCompartido movil;
  int32_t fuente;
  TTempsUTC tiempo;
  bool con_track;
  bool con_estado;
};

void Activa(TControlFlota& flota, TActivacion const& a) {
  if (a.con_estado) a.movil->Load_State();
  if (a.con_track) {
    flota.Activate_Mobile(a.fuente, a.movil.get(), a.tiempo);
  } else {
    a.movil->Activate(a.fuente, nullptr);
  }
}

void Activa_Pedida(void* argumento) {
  auto* a = static_cast<TActivacion*>(argumento);
  Activa(*a->flota, *a);
}

// The name the mobile was made with: set before it is shared, never changed after.
bool Sin_Nombre(TDatosMovilMovingMap const& m) { return m.nombre.IsEmpty(); }

int32_t Fuente(TDatosMovilMovingMap& m) {
  TThreadBlockElem bloqueo(&m, BlockElem_Lectura);
  return m.id_fuente;
}

bool Tiene_Track(TDatosMovilMovingMap& m) {
  TThreadBlockElem bloqueo(&m, BlockElem_Lectura);
  return m.track != nullptr;
}

}  // namespace

void TControlFlota::Activa_En_UI(TMovilCompartido const& movil, int32_t source_id, TTempsUTC const& tiempo,
                                 bool con_track, bool con_estado) {
  TActivacion a{this, movil, source_id, tiempo, con_track, con_estado};
  if (std::this_thread::get_id() == hilo_ui_) {
    Activa(*this, a);
    return;
  }
  // Unanswered (no UI loop, or Stop_Source running): the mobile waits for the next valid fix.
  Call_On_UI_Thread(Event_Target.load(), Activa_Pedida, &a, &parando_);
}

TMovilCompartido TControlFlota::Nuevo_Movil(int32_t source_id, char const* nombre, bool con_track,
                                            TTempsUTC const& tiempo) {
  auto movil = std::make_shared<TDatosMovilMovingMap>(this, documento);
  movil->nombre = nombre != nullptr ? nombre : "";
  // Until the activation says so on the UI thread, the mobile is known by its source.
  movil->id_fuente = source_id;
  bool tope = false;
  {
    std::lock_guard<std::mutex> lock(seccion_moviles_);
    if (!movil->nombre.IsEmpty()) {
      int32_t vehiculos = 0;
      for (TMovilCompartido const& m : moviles_) {
        if (!Sin_Nombre(*m)) ++vehiculos;
      }
      if (vehiculos >= kMaxVehiculos) {
        tope = !tope_avisado_;
        tope_avisado_ = true;
        movil.reset();
      }
    }
    if (movil) {
      moviles_.push_back(movil);
      ++en_uso_;
      if (moviles_.size() == 1) actual_.store(movil.get());
    }
  }
  if (tope) {
    DString texto("TControlFlota: more than 256 vehicles; no mobile for ");
    texto += nombre;
    RegistraComun(texto.c_str(), true);
  }
  if (movil) Activa_En_UI(movil, source_id, tiempo, con_track, true);
  return movil;
}

TMovilCompartido TControlFlota::Busca_O_Anyade(int32_t source_id, char const* nombre, bool& creado, bool fix_valido,
                                               TTempsUTC const& tiempo_fix) {
  bool const sin_nombre = nombre == nullptr || *nombre == '\0';
  TMovilCompartido movil;
  {
    std::vector<TMovilCompartido> lista;
    {
      std::lock_guard<std::mutex> lock(seccion_moviles_);
      lista = moviles_;
      ++en_uso_;
    }
    // The source is the activation's to change, under the mobile's lock.
    for (TMovilCompartido const& m : lista) {
      if (sin_nombre ? Sin_Nombre(*m) && Fuente(*m) == source_id : m->nombre == nombre) {
        movil = m;
        break;
      }
    }
  }
  if (!movil) {
    TMovilCompartido nada;
    Suelta_Movil(nada);
  }
  if (sin_nombre) {
    creado = true;
    if (!movil) return Nuevo_Movil(source_id, "", fix_valido && Record_Track_Setting(), tiempo_fix);
    if (fix_valido && Record_Track_Setting() && !Tiene_Track(*movil)) {
      Activa_En_UI(movil, source_id, tiempo_fix, true, false);
    }
    return movil;
  }
  creado = false;
  if (movil) {
    if (Tiene_Track(*movil)) return movil;
    // A vehicle without its recording track starts again under its name.
    Retira(movil.get());
    Suelta_Movil(movil);
  } else {
    creado = true;
  }
  TTempsUTC ahora;
  ahora.Set_Ahora();
  return Nuevo_Movil(source_id, nombre, true, ahora);
}

int32_t TControlFlota::Find_Or_Add_Mobile(int32_t source_id, char const* nombre, bool& creado, bool fix_valido,
                                          TTempsUTC const& tiempo_fix) {
  TMovilCompartido movil = Busca_O_Anyade(source_id, nombre, creado, fix_valido, tiempo_fix);
  if (!movil) return -1;
  int32_t const i = Mobile_Index(movil.get());
  Suelta_Movil(movil);
  return i;
}

int32_t TControlFlota::Add_Mobile(int32_t source_id, char const* nombre) {
  TTempsUTC ahora;
  ahora.Set_Ahora();
  TMovilCompartido movil = Nuevo_Movil(source_id, nombre, true, ahora);
  if (!movil) return -1;
  int32_t const i = Mobile_Index(movil.get());
  Suelta_Movil(movil);
  return i;
}

void TControlFlota::Activate_Mobile(int32_t source_id, TDatosMovilMovingMap* movil, TTempsUTC const& tiempo) {
  if (movil == nullptr) return;
  // The recording track is named in the data folder of the settings as they are now, the ones the
  // activation itself takes.
  TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  {
    TThreadBlockElem bloqueo(movil, BlockElem_Escritura);
    movil->inicio_grabacion = tiempo;
  }
  TVolGPS* track = nullptr;
  if (!TConfig::Global().AskMovingMapTrackName && documento != nullptr) {
    TStringNomFitx nombre;
    {
      TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
      movil->Track_File_Name(nombre);
    }
    track = documento->Get_Recording_Track(nombre.c_str());
  }
  movil->Activate(source_id, track);
}

TDatosMovilMovingMap* TControlFlota::Own_Mobile() {
  for (TMovilCompartido const& m : Mobiles()) {
    if (Sin_Nombre(*m) && Fuente(*m) == 0) return m.get();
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
  if (Mobile_Count() > 0) return Own_Mobile();
  auto movil = std::make_shared<TDatosMovilMovingMap>(this, documento);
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
  {
    std::lock_guard<std::mutex> lock(seccion_moviles_);
    moviles_.insert(moviles_.begin(), movil);
  }
  if (actual_.load() == nullptr) actual_.store(movil.get());
  return movil.get();
}

TDatosGPSActual TControlFlota::Get_GPS_Fix() {
  TCriticalSectionLock lock(&seccion_fix_, true);
  return fleet_fix_;
}

TTempsUTC TControlFlota::Last_Data_Time() {
  TCriticalSectionLock lock(&seccion_fix_, true);
  return last_data_time_;
}

void TControlFlota::Stamp_Data_Time() {
  TTempsUTC ahora;
  ahora.Set_Ahora();
  TCriticalSectionLock lock(&seccion_fix_, true);
  last_data_time_ = ahora;
}

void TControlFlota::Start_Reader(int32_t kind, TEventoGPS* target) {
  TConfig::Global().Refresh_Link_Settings();
  TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  Ensure_Own_Mobile();
  Event_Target.store(target);
  Last_Started_Kind = kind;
  Stop_Source(kind);
  int32_t const s = Slot(kind);
  readers_[s] = new TThreadTiempoReal(kind, this);
  readers_[s]->Start(target);
}

void TControlFlota::Stop_Source(int32_t kind) {
  // A reader waiting for the UI thread (this one) to activate a mobile gives up at once.
  parando_.fetch_add(1);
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
  {
    TCriticalSectionLock lock(&seccion_fix_, true);
    fleet_fix_.Status = 0;
  }
  parando_.fetch_sub(1);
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
  for (TMovilCompartido const& m : Mobiles()) {
    if (Activo(*m)) return true;
  }
  return false;
}

void TControlFlota::Stop_Mobiles(int32_t kind, bool parar_flota) {
  Stop_Source(kind);
  std::vector<TMovilCompartido> const lista = Mobiles();
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
    if (kind < 0 || Fuente(**it) == kind) (*it)->Deactivate(parar_flota);
  }
  Last_Started_Kind = -1;
  Select_First_Active();
  // No reader of the kind is left after Stop_Source, so a replay ends with it.
  fuente_replay = -1;
}

void TControlFlota::Start_Source(int32_t kind, TEventoGPS* target) {
  if (kind >= 0) Start_Reader(kind, target);
  actual_.store(nullptr);
}

bool TControlFlota::Is_Active_Without_Selection() {
  if (fuente_replay >= 0) return false;
  if (TConfig::Global().Puertos.Get_Port(0).Port_Id == kPuertoVirtual) return false;
  return Is_Active();
}

bool TControlFlota::Is_Active_With_Selection() { return fuente_replay >= 0 && Is_Active(); }

bool TControlFlota::Any_Active_With_Data() {
  for (TMovilCompartido const& m : Mobiles()) {
    TThreadBlockElem bloqueo(m.get(), BlockElem_Lectura);
    if (m->Is_Active() && m->tiene_datos) return true;
  }
  return false;
}

bool TControlFlota::Get_Static_Navigation() {
  return readers_[0] != nullptr && readers_[0]->Static_Navigation_Enabled();
}

bool TControlFlota::Record_Track_Setting() { return TDatosMovilMovingMap::Settings()->GravarTrack_MovingMap; }

TDatosMovilMovingMap* TControlFlota::First_Mobile() { return Mobile(0); }

void TControlFlota::Select_First_Active() {
  actual_.store(nullptr);
  for (TMovilCompartido const& m : Mobiles()) {
    if (Activo(*m)) {
      actual_.store(m.get());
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
    respuesta.strcatnum(Mobile_Count());
    return;
  }
  if (cabeza == "3") {
    // A missing, unreadable or out-of-range index names no mobile (never mobile 0).
    char* fin = nullptr;
    long const indice = std::strtol(resto.c_str(), &fin, 10);
    bool const legible = !resto.empty() && fin != nullptr && *fin == '\0';
    TDatosMovilMovingMap* movil = legible && indice >= 0 && indice < INT32_MAX ? Mobile(static_cast<int32_t>(indice)) : nullptr;
    if (movil == nullptr) {
      respuesta += "Error:No existe el movil";
      return;
    }
    TDatosMovilMovingMap& m = *movil;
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
  std::vector<TMovilCompartido> const lista = Mobiles();
  if (lista.empty()) {
    actual_.store(nullptr);
    return nullptr;
  }
  if (lista.size() == 1) actual_.store(lista[0].get());
  TDatosMovilMovingMap* actual = actual_.load();
  // A current mobile that left the list is none.
  if (actual != nullptr && Mobile_Index(actual) < 0) actual = nullptr;
  if (actual == nullptr) {
    double const ahora = Reloj_UTC_Ahora();
    double menor = 0.0;
    for (TMovilCompartido const& m : lista) {
      double t = 0.0;
      {
        TThreadBlockElem bloqueo(m->historia.get(), BlockElem_Lectura);
        if (m->historia->puntos.Count() > 0) t = m->historia->puntos[m->historia->puntos.Count() - 1].tiempo;
      }
      if (t < 1.0 || t > ahora) continue;
      if (actual == nullptr || ahora - t < menor) {
        actual = m.get();
        menor = ahora - t;
      }
    }
    actual_.store(actual);
  }
  if (actual != nullptr && documento != nullptr) {
    // A reader may be appending to the track: the mobile's lock, as Forget_Element takes it, for
    // writing only when the track must go.
    bool suelto = false;
    {
      TThreadBlockElem bloqueo(actual, BlockElem_Lectura);
      suelto = actual->track != nullptr && documento->Find_Track(actual->track) == nullptr;
    }
    if (suelto) {
      TThreadBlockElem bloqueo(actual, BlockElem_Escritura);
      if (actual->track != nullptr && documento->Find_Track(actual->track) == nullptr) actual->track = nullptr;
    }
  }
  return actual;
}

int32_t TControlFlota::Get_Current_Mobile_Index() { return Mobile_Index(Get_Current_Mobile()); }

void TControlFlota::Select_Mobile(TDatosMovilMovingMap* movil) {
  if (Mobile_Index(movil) >= 0) actual_.store(movil);
}

void TControlFlota::Reset_Selection() {
  fuente_replay = -1;
  for (TMovilCompartido const& m : Mobiles()) {
    if (m->tipo_fuente != 3) continue;
    TThreadBlockElem bloqueo(m.get(), BlockElem_Escritura);
    m->activo = false;
  }
  Select_First_Active();
}

TDatosMovilMovingMap* TControlFlota::Movil_Posiciones() {
  if (Mobile_Index(actual_.load()) < 0) Select_First_Active();
  if (actual_.load() == nullptr) actual_.store(First_Mobile());
  return actual_.load();
}

TDatosMovilMovingMap* TControlFlota::Movil_Ordenes() {
  TDatosMovilMovingMap* m = actual_.load();
  return Mobile_Index(m) >= 0 ? m : First_Mobile();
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
  std::vector<TMovilCompartido> const lista = Mobiles();
  for (size_t i = 0; i < lista.size(); ++i) {
    TThreadBlockElem bloqueo(lista[i].get(), BlockElem_Lectura);
    if (lista[i]->track == track) return static_cast<int32_t>(i);
  }
  return -1;
}

TDatosMovilMovingMap* TControlFlota::Anyade_Movil(TDatosMovilMovingMap* movil) {
  if (movil == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> lock(seccion_moviles_);
    moviles_.emplace_back(movil);
  }
  if (actual_.load() == nullptr) actual_.store(movil);
  return movil;
}

void TControlFlota::Elimina_Movil(TDatosMovilMovingMap* movil) {
  if (movil == actual_.load()) actual_.store(nullptr);
  Retira(movil);
  Release_Retired();
}

void TControlFlota::Set_Current_Mobile(TDatosMovilMovingMap* movil) {
  actual_.store(Mobile_Index(movil) >= 0 ? movil : nullptr);
}

void TControlFlota::Forget_Element(TElementoGPS const* elemento) {
  if (elemento == nullptr) return;
  // Whether the element is, or holds, the waypoint: a target inside a deleted file goes with it.
  auto tiene = [elemento](TBaliza const* b) {
    return b != nullptr && (static_cast<TElementoGPS const*>(b) == elemento || elemento->Busca_Elemento_GPS(*b));
  };
  std::vector<TMovilCompartido> const lista = Mobiles();
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
    TDatosMovilMovingMap& m = **it;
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
  for (TMovilCompartido const& m : Mobiles()) {
    TVolGPS* track = nullptr;
    {
      TThreadBlockElem bloqueo(m.get(), BlockElem_Lectura);
      track = m->track;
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
  actual_.store(nullptr);
  // A reader handing a fix keeps its mobile until it lets go; the list is new at once.
  Retira_Todos();
  Release_Retired();
  Ensure_Own_Mobile();
}

void TControlFlota::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (TMovilCompartido const& m : Mobiles()) hijos.Insert(m.get());
}

bool TControlFlota::Incre_Extremos(TRectCoord& rect) {
  bool alguno = false;
  for (TMovilCompartido const& m : Mobiles()) {
    if (m->Incre_Extremos(rect)) alguno = true;
  }
  // Only around the mobiles: the document's pass asks the fleet last and keeps its own margin for a
  // rectangle of other elements.
  if (alguno && rect.Is_Small()) rect.Inflate(500.0f);
  return true;
}

void TControlFlota::Close(bool parar_flota) {
  for (TMovilCompartido const& m : Mobiles()) m->Deactivate(parar_flota);
  Stop_Source(-1);
  actual_.store(nullptr);
  Retira_Todos();
  Release_Retired();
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

void TControlFlota::Split_Track() {
  if (TDatosMovilMovingMap* m = Get_Current_Mobile()) m->Split_Recording_Track();
}

bool TControlFlota::Delete_Last_Segment() {
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  return m != nullptr && m->Delete_Last_Segment();
}

void TControlFlota::Set_Segment_Colour(uint32_t color) {
  if (TDatosMovilMovingMap* m = Get_Current_Mobile()) m->Set_Segment_Colour(color);
}

void TControlFlota::Set_Segment_Data(float valor) {
  if (TDatosMovilMovingMap* m = Get_Current_Mobile()) m->Set_Segment_Data(valor);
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

// ---- Navigation orders ----

void TControlFlota::Go_To_Waypoint(TBaliza* baliza) {
  TDatosMovilMovingMap* m = Movil_Ordenes();
  if (m == nullptr) return;
  m->Set_Target(baliza);
  if (baliza == nullptr) return;
  TGeoCode geocode;
  geocode.nombre = baliza->nom.c_str();
  geocode.posicion = baliza->posicion;
  Add_To_History(geocode);
}

void TControlFlota::Follow_Route(TTrackRutaBase* linea, bool desde_inicio, int32_t inicio) {
  TDatosMovilMovingMap* m = Movil_Ordenes();
  if (m == nullptr) return;
  {
    TThreadBlockElem bloqueo(m, BlockElem_Escritura);
    m->seguir_desde_inicio = desde_inicio;
    m->ruta_por_carretera = desde_inicio;
  }
  m->Set_Route(linea, inicio);
  if (TConfig::Global().AskReRoutingAtStart) TConfig::Global().IsRoutingNow = linea != nullptr;
}

void TControlFlota::Set_Goto_Target(TElementoGPS* elemento, int32_t indice) {
  TDatosMovilMovingMap* m = Movil_Ordenes();
  if (m == nullptr) return;
  auto* ruta = dynamic_cast<TRuta*>(elemento);
  m->Set_Multi_Route(ruta, indice);
}

void TControlFlota::Stop_Navigation_All() {
  TConfig::Global().IsRoutingNow = false;
  for (TMovilCompartido const& m : Mobiles()) m->Reset_Navigation();
}

bool TControlFlota::Get_Destination_Geocode(TGeoCode& geocode) {
  TDatosMovilMovingMap* m = Get_Current_Mobile();
  if (m == nullptr) return false;
  TThreadBlockElem bloqueo(m, BlockElem_Lectura);
  TBaliza const* destino = nullptr;
  if (m->ruta != nullptr) {
    TThreadBlockElem bloqueo_ruta(m->ruta, BlockElem_Lectura);
    int32_t const ultimo = m->ruta->Numero() - 1;
    if (ultimo >= 0 && m->ruta->Existe(ultimo)) destino = &m->ruta->Waypoint(ultimo);
  }
  if (destino == nullptr) destino = m->objetivo;
  if (destino == nullptr) return false;
  geocode.nombre = destino->nom.c_str();
  geocode.posicion = destino->posicion;
  return true;
}

// ---- Painting ----

namespace {

bool Visible(TDatosMovilMovingMap& m) {
  TThreadBlockElem bloqueo(&m, BlockElem_Lectura);
  return (m.flags & TElementoGPS::kFlagVisible) != 0;
}

}  // namespace

void TControlFlota::Paint_Mobiles(IDCcoord& dc) {
  Release_Retired();
  std::vector<TMovilCompartido> const lista = Mobiles();
  bool const varios = lista.size() > 1 && !(lista.size() == 2 && lista[1]->tipo_fuente == 3);
  TDatosMovilMovingMap const* actual = actual_.load();
  for (TMovilCompartido const& m : lista) m->Pinta(dc, m.get() == actual, varios);
}

int32_t TControlFlota::Pick_Mobile_At(TPointIG const& pixel, IDCcoord& dc, int32_t radio) {
  std::vector<TMovilCompartido> const lista = Mobiles();
  int32_t vivos = 0;
  for (TMovilCompartido const& m : lista) {
    if (m->tipo_fuente != 3 && Visible(*m)) ++vivos;
  }
  if (vivos <= 1) return -1;
  int32_t elegido = -1;
  for (size_t i = 0; i < lista.size(); ++i) {
    TDatosMovilMovingMap& m = *lista[i];
    if (!Visible(m)) continue;
    TPuntoCoord p;
    m.Current_Position(p, 3, true, false);
    TPointIG q;
    if (!p.Rellenado() || !dc.CoordToPixel(p, q)) continue;
    if (std::abs(q.x - pixel.x) + std::abs(q.y - pixel.y) <= radio) elegido = static_cast<int32_t>(i);
  }
  return elegido;
}

// ---- Coordinate texts ----

void TControlFlota::GetStringCoords(DString& sistema, DString& etiqueta_1, DString& etiqueta_2, DString& valor_1,
                                    DString& valor_2) {
  int const id = *Coord_Settings().sistema;
  TProyeccionVirtual* proyeccion = Proyecciones_Engine().Find_By_Id(id);
  sistema = proyeccion != nullptr ? proyeccion->Display_Name() : DString();
  bool const geografico = id == TPuntoCoordE::kTipoGeografico;
  etiqueta_1 = geografico ? "LAT" : "X";
  etiqueta_2 = geografico ? "LON" : "Y";
  // The shown position of the mobile the map follows; the first one when none is current.
  TDatosMovilMovingMap* m = Mobile_Index(actual_.load()) >= 0 ? actual_.load() : First_Mobile();
  TPuntoCoord p;
  if (m != nullptr) m->Current_Position(p, 3, true, false);
  DString texto;
  p.Coord_a_String(texto, true, *Coord_Settings().datum_display);
  std::string t = texto.c_str();
  // UTM: the zone and the easting make the first value.
  if (id == TPuntoCoordE::kTipoUTM) {
    size_t const k = t.find('\t', 1);
    if (k != std::string::npos) t[k] = ' ';
  }
  size_t const k = t.find('\t', 1);
  if (k != std::string::npos) {
    valor_1 = t.substr(0, k).c_str();
    valor_2 = t.substr(k + 1).c_str();
  } else {
    valor_1 = t.c_str();
    valor_2 = "";
  }
}

void TControlFlota::Paint_Sender_Status(IDCcoord& dc) {
  if (!Is_Active()) return;
  DString texto;
  {
    // The sender is deleted under this lock: it stays while its text is read.
    TCriticalSectionLock lock(&TThreadEnvioPuntosQTP::Instance_Section(), true);
    TThreadEnvioPuntosQTP* emisor = TThreadEnvioPuntosQTP::Instance();
    if (emisor == nullptr) return;
    emisor->Get_Status_Text(texto);
  }
  if (!TConfig::Global().GPRS_Sending_Enabled.load() && texto.IsEmpty()) return;
  int const bytes = static_cast<int>(texto.strlen());
  std::vector<char16_t> ancho(static_cast<size_t>(bytes) + 1, u'\0');
  TCodePages::Global().To_Wide(65001, texto.c_str(), bytes, ancho.data(), bytes + 1);
  DrawInfoBox(dc, TRectIG(0, 0, static_cast<int32_t>(dc.view_width), static_cast<int32_t>(dc.view_height)),
              ancho.data(), nullptr);
}

// ---- Replay mobiles ----

namespace {

void Marca_Activo(TDatosMovilMovingMap& m) {
  TThreadBlockElem bloqueo(&m, BlockElem_Escritura);
  m.activo = true;
}

}  // namespace

TDatosMovilMovingMap* TControlFlota::Inserta_Replay(TTrackRutaBase* track, int32_t indice) {
  auto movil = std::make_shared<TDatosMovilMovingMapPlayTrack>(documento, track, 1.0f, this);
  movil->id_fuente = fuente_replay;
  std::lock_guard<std::mutex> lock(seccion_moviles_);
  size_t const en = indice >= 0 && static_cast<size_t>(indice) < moviles_.size() ? static_cast<size_t>(indice)
                                                                                  : moviles_.size();
  moviles_.insert(moviles_.begin() + static_cast<std::ptrdiff_t>(en), movil);
  return movil.get();
}

TDatosMovilMovingMap* TControlFlota::Replay_Track(TTrackRutaBase* track) {
  fuente_replay = TConfig::Global().Puertos.Get_Port(0).Port_Id == kPuertoVirtual ? 0 : 1;
  // Only a replay mobile at the replay's place takes the track; any other mobile there keeps its own
  // and the replay mobile goes in before it.
  auto* replay = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(Mobile(fuente_replay));
  TDatosMovilMovingMap* movil = replay;
  if (replay != nullptr) {
    TThreadBlockElem bloqueo(replay, BlockElem_Escritura);
    replay->track_reproducido = track;
  } else {
    movil = Inserta_Replay(track, fuente_replay);
  }
  Marca_Activo(*movil);
  actual_.store(movil);
  return movil;
}

TDatosMovilMovingMap* TControlFlota::Add_Replay_Mobile(TTrackRutaBase* track, bool seleccionar) {
  TDatosMovilMovingMap* movil = nullptr;
  for (TMovilCompartido const& m : Mobiles()) {
    if (m->tipo_fuente == TDatosMovilMovingMapPlayTrack::kTipoReplay && track != nullptr &&
        m->Get_Played_Track() == static_cast<TElementoGPS*>(track)) {
      movil = m.get();
      break;
    }
  }
  if (movil == nullptr) movil = Inserta_Replay(track, fuente_replay);
  Marca_Activo(*movil);
  if (seleccionar) {
    actual_.store(movil);
    fuente_replay = Mobile_Index(movil);
  }
  return movil;
}
