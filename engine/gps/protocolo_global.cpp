#include "engine/gps/protocolo_global.h"

#include <cstring>
#include <exception>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/protocolo_magellan.h"
#include "engine/gps/protocolo_mlr.h"
#include "engine/gps/protocolo_sirf.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/puerto_com.h"

namespace {

constexpr int32_t kOperacionTiempoReal = 14;
constexpr int32_t kVelocidadDefecto = 4800;
char const kSeccionCom[] = "Com";
char const kClaveUltimo[] = "Last_Autodetect_Protocol";
char const kTextoSinCandidato[] = "Auto-Detect: no protocol has been detected on this port";

}  // namespace

DString TProtocoloGlobal::Texto_Estado(char const* name, bool keep_trying, int32_t port_id) {
  // The line is the port search's ("COM" and the number); while keeping on at one port the name
  // stands where the port would.
  char const* formato = TIdiomaDefGPS::Formato('M', 12, "sd", "Searching GPS in %s%d");
  DString estado;
  if (!keep_trying) {
    estado.Dsprintf(formato, "COM", port_id + 1);
    estado += " ";
  } else {
    char const* p = std::strstr(formato, "%s");
    if (p != nullptr) estado = std::string(formato, static_cast<size_t>(p - formato)).c_str();
  }
  estado += name;
  return estado;
}

TProtocoloGlobal::TProtocoloGlobal() : TProtocolo("Auto-Detect", "Auto"), Candidates(3, 3, true) {
  Detected_Name = "Auto";
  Build_Candidates(kOperacionTiempoReal, 0);
}

TProtocoloGlobal::~TProtocoloGlobal() = default;

void TProtocoloGlobal::Build_Candidates(int32_t operation, int32_t port_id) {
  TCriticalSectionLock l(&Seccion, true);
  Candidates.Clear(true);
  detectado_.store(-1);
  if (operation == kOperacionTiempoReal) {
    Candidates.Insert(new TProtocoloNMEA(), -1);
    Candidates.Insert(new TProtocolo_Sirf(), -1);
    if (port_id == 0) Candidates.Insert(new TProtocoloGarmin(), -1);
  } else {
    Candidates.Insert(new TProtocoloGarmin(), -1);
    Candidates.Insert(new TProtocoloMLR(), -1);
    Candidates.Insert(new TProtocoloMagellan(), -1);
  }
}

int32_t TProtocoloGlobal::Stored_Index() {
  DString texto;
  if (!TConfig::Global().GetPrivateProfileString2(texto, kSeccionCom, kClaveUltimo)) return 0;
  return CDString(texto.c_str()).atoi();
}

void TProtocoloGlobal::Store_Index(int32_t index) {
  DString texto;
  texto.Dsprintf("%d", index);
  TConfig::Global().WritePrivateProfileString2(kSeccionCom, kClaveUltimo, texto.c_str());
}

TProtocolo* TProtocoloGlobal::Current(TPuertoCom const& port) {
  TCriticalSectionLock l(&Seccion, true);
  int32_t const i = port.Candidate_Index;
  if (i < 0 || i >= Candidates.Count() || !Candidates.Exists(i)) return nullptr;
  return &Candidates[i];
}

TProtocolo& TProtocoloGlobal::Actual(TPuertoCom const& port) {
  TProtocolo* p = Current(port);
  if (p == nullptr) TErrorPr::Throw_New(true, kTextoSinCandidato, "");
  return *p;
}

TProtocolo* TProtocoloGlobal::Detectado() {
  int32_t const i = detectado_.load();
  if (i < 0 || i >= Candidates.Count() || !Candidates.Exists(i)) return nullptr;
  return &Candidates[i];
}

bool TProtocoloGlobal::ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                                TErrorPr& error) {
  TCriticalSectionLock l(&Seccion, true);
  Build_Candidates(operation, port.Port_Id);
  int32_t indice = Stored_Index();
  // One stored index serves lists of two and three candidates: one outside this list starts at the first.
  if (indice < 0 || indice >= Candidates.Count()) indice = 0;
  port.Candidate_Index = indice;
  TErrorPr ultimo;
  bool hay_error = false;
  int32_t fallos = 0;
  for (;;) {
    TProtocolo& candidato = Candidates[indice];
    int32_t velocidad = candidato.Forced_Baud_Rate(port, operation);
    if (velocidad == -1) velocidad = kVelocidadDefecto;
    if (velocidad != port.Baud_Rate) port.Change_Baud_Rate(velocidad, false);

    DString estado = Texto_Estado(candidato.Name.c_str(), keep_trying, port.Port_Id);
    if (post != nullptr) post->Post(kMensajeTextoEstado, reinterpret_cast<WPARAM>(Status_Text(estado.c_str())), 0);

    device_name.Empty();
    try {
      // One attempt per candidate: the keeping on is this loop's.
      TCriticalSectionLock lc(&candidato.Seccion, true);
      TErrorPr e;
      bool ok = candidato.ConectaP(post, port, device_name, cancel, product_code, operation, texts, false, e);
      if (device_name.IsEmpty()) {
        e = TErrorPr();
        ok = candidato.Identify(post, device_name, port, product_code, cancel, false, texts, operation, e);
      }
      if (!ok && !e.Message.IsEmpty()) {
        ultimo = e;
        hay_error = true;
      }
    } catch (TErrorPr const& e) {
      ultimo = e;
      hay_error = true;
    } catch (std::exception const& e) {
      ultimo = TErrorPr(true, e.what(), "");
      hay_error = true;
    }
    if (!device_name.IsEmpty() || Cancel_Set(cancel)) break;
    if (++fallos >= 2) {
      ++indice;
      if (indice >= Candidates.Count()) {
        indice = 0;
        fallos = 0;
        if (port.Status_Target != nullptr) *port.Status_Target = 0;
        if (post != nullptr) post->Post(kMensajeEstadoLectura, 4, 0);
        port.Candidate_Index = indice;
        if (!keep_trying) {
          error = hay_error ? ultimo : TErrorPr(true, TIdiomaDefGPS::Texto('M', 63).c_str(), "");
          return false;
        }
      }
      port.Candidate_Index = indice;
    }
  }
  if (Cancel_Set(cancel)) {
    error = TErrorPr(false, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
    return false;
  }
  port.Candidate_Index = indice;
  detectado_.store(indice);
  Detected_Name = Candidates[indice].Short_Name;
  Store_Index(indice);
  return true;
}

#define QUORV_FORWARD(call)            \
  TCriticalSectionLock l(&Seccion, true); \
  TProtocolo& p = Actual(port);        \
  TCriticalSectionLock lc(&p.Seccion, true); \
  return p.call

void TProtocoloGlobal::Disconnect(TPuertoCom&) {}
bool TProtocoloGlobal::Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                                TErrorPr& error) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Current(port);
  if (p == nullptr) {
    error = TErrorPr(true, kTextoSinCandidato, "");
    return false;
  }
  TCriticalSectionLock lc(&p->Seccion, true);
  return p->Identify(post, device_name, port, product_code, cancel, keep_trying, texts, operation, error);
}
void TProtocoloGlobal::Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port,
                                       TCancelFlag cancel, bool request_flag, TTracksDisp const* chosen) {
  QUORV_FORWARD(Download_Tracks(post, tracks, port, cancel, request_flag, chosen));
}
void TProtocoloGlobal::Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                        TCancelFlag cancel) {
  QUORV_FORWARD(Upload_Waypoints(post, waypoints, port, cancel));
}
void TProtocoloGlobal::Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) {
  QUORV_FORWARD(Upload_Tracks(post, tracks, port, cancel));
}
void TProtocoloGlobal::Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                          TCancelFlag cancel) {
  QUORV_FORWARD(Download_Waypoints(post, waypoints, port, cancel));
}
void TProtocoloGlobal::Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) {
  QUORV_FORWARD(Upload_Routes(post, route, port, cancel));
}
void TProtocoloGlobal::Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                                       TCancelFlag cancel) {
  QUORV_FORWARD(Download_Routes(post, routes, port, cancel));
}
bool TProtocoloGlobal::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress,
                                             int32_t word, TErrorPr& error, int32_t word2) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Current(port);
  if (p == nullptr) {
    error = TErrorPr(true, kTextoSinCandidato, "");
    return false;
  }
  TCriticalSectionLock lc(&p->Seccion, true);
  return p->Pregunta_Datos_Actual(fixes, port, progress, word, error, word2);
}
void TProtocoloGlobal::Operation_11() {}
void TProtocoloGlobal::Turn_Off_Device(TPuertoCom& port) { QUORV_FORWARD(Turn_Off_Device(port)); }
void TProtocoloGlobal::Operation_13(int32_t parameter, TPuertoCom& port) {
  QUORV_FORWARD(Operation_13(parameter, port));
}
void TProtocoloGlobal::Delete_Tracks(TPuertoCom& port) { QUORV_FORWARD(Delete_Tracks(port)); }
void TProtocoloGlobal::Delete_Waypoints(TPuertoCom&) {}
void TProtocoloGlobal::Delete_Routes(TPuertoCom&) {}
void TProtocoloGlobal::Send_Waypoint(TPuertoCom& port, TBaliza const& waypoint) {
  QUORV_FORWARD(Send_Waypoint(port, waypoint));
}
bool TProtocoloGlobal::Envia_Punto(TPuertoCom& port, TDatosGPSActual const& fix, int32_t flags) {
  TProtocoloNMEA nmea;
  return nmea.Envia_Punto(port, fix, flags);
}
void TProtocoloGlobal::Get_Track_List(TEventoGPS* post, TVectorTracksDisp& list) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Detectado();
  if (p == nullptr) return;
  TCriticalSectionLock lc(&p->Seccion, true);
  p->Get_Track_List(post, list);
}
void TProtocoloGlobal::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = false;
  flag2 = true;
}
void TProtocoloGlobal::Operation_21(TPuertoCom&, int32_t, TEventoGPS*, TCancelFlag) {}
void TProtocoloGlobal::Operation_22(TPuertoCom&, int32_t, TEventoGPS*, TCancelFlag) {}
bool TProtocoloGlobal::Capability_23() { return false; }
int32_t TProtocoloGlobal::Forced_Baud_Rate(TPuertoCom& port, int32_t operation) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Current(port);
  return p == nullptr ? -1 : p->Forced_Baud_Rate(port, operation);
}
bool TProtocoloGlobal::Uses_Serial_Port() { return true; }
bool TProtocoloGlobal::Capability_26() { return true; }
bool TProtocoloGlobal::Can_Identify() { return true; }
bool TProtocoloGlobal::Has_Real_Time() { return true; }
bool TProtocoloGlobal::Can_Download_Tracks() { return true; }
bool TProtocoloGlobal::Can_Upload_Tracks() { return true; }
bool TProtocoloGlobal::Can_Upload_Waypoints() { return true; }
bool TProtocoloGlobal::Can_Download_Waypoints() {
  TProtocolo* p = Detectado();
  return p == nullptr || p->Can_Download_Waypoints();
}
bool TProtocoloGlobal::Can_Delete_Tracks() { return false; }
bool TProtocoloGlobal::Can_Delete_Waypoints() { return false; }
bool TProtocoloGlobal::Can_Delete_Routes() { return false; }
bool TProtocoloGlobal::Capability_36() { return false; }
bool TProtocoloGlobal::Can_Turn_Off() {
  TProtocolo* p = Detectado();
  return p == nullptr || p->Can_Turn_Off();
}
bool TProtocoloGlobal::Can_Upload_Routes() { return true; }
bool TProtocoloGlobal::Can_Download_Routes() { return true; }
bool TProtocoloGlobal::Can_Send_Waypoint() { return false; }
bool TProtocoloGlobal::Capability_41() { return false; }
bool TProtocoloGlobal::Needs_Fix_Test() { return true; }
void TProtocoloGlobal::Get_Baud_Rates(std::vector<int32_t>&, int32_t& default_speed, DString& text) {
  default_speed = 0;
  text = TIdiomaDefGPS::Texto('M', 13);
}
bool TProtocoloGlobal::Capability_45() { return true; }
bool TProtocoloGlobal::Get_Operation_Instructions(int32_t operation, DString& text) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Detectado();
  if (p == nullptr) return false;
  return p->Get_Operation_Instructions(operation, text);
}
bool TProtocoloGlobal::Get_Operation_Warning(int32_t, DString&) { return false; }
void TProtocoloGlobal::Get_Name(DString& text) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Detectado();
  if (p != nullptr) p->Get_Name(text);
  else TProtocolo::Get_Name(text);
}
void TProtocoloGlobal::Get_Short_Name(DString& text) {
  TCriticalSectionLock l(&Seccion, true);
  TProtocolo* p = Detectado();
  if (p != nullptr) p->Get_Short_Name(text);
  else TProtocolo::Get_Short_Name(text);
}
bool TProtocoloGlobal::Admits_USB() { return false; }
void TProtocoloGlobal::Get_Source_Name(DString& text) {
  TCriticalSectionLock l(&Seccion, true);
  text = Detected_Name;
}
bool TProtocoloGlobal::Route_Upload_Flag() { return true; }
int32_t TProtocoloGlobal::Get_Max_Read_Failures() { return -1; }
bool TProtocoloGlobal::Capability_54() { return false; }
