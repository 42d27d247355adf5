#include "engine/gps/protocolo_magellan.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <new>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/nmea_propietarias.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr int32_t kReadTimeoutMagellan = 500;
// Empty port reads after which a transfer's read gives up with the silence error.
constexpr int32_t kLecturasVacias = 8;
// Identify's reads: patient while keep-trying, brief otherwise.
constexpr int32_t kLecturasVaciasIdentify = 8;
constexpr int32_t kLecturasVaciasIdentifyBreve = 2;
constexpr int32_t kLineasIdentify = 8;

constexpr uint32_t kPausaStop = 100;
constexpr uint32_t kPausaHandon = 200;
constexpr uint32_t kPausaReintento = 200;
constexpr uint32_t kPausaWaypoint = 500;
constexpr uint32_t kPausaRuta = 500;
constexpr uint32_t kPausaPuntoTrack = 100;

// Unexpected lines each download tolerates; one more fails it.
constexpr int32_t kMaxOtrasWaypoints = 18;
constexpr int32_t kMaxOtrasRutas = 8;
constexpr int32_t kMaxOtrasTracks = 20;
// Seconds between track points past which a new segment starts.
constexpr double kHuecoSegmento = 600.0;

constexpr int32_t kSpeeds[] = {1200, 4800, 9600, 19200, 57600, 115200};
constexpr int32_t kDefaultSpeed = 4800;

char const kTextoSinVersion[] = "Magellan: no PMGNVER answer to VERSION";

[[noreturn]] void Lanza_Cancelado() { TErrorPr::Throw_New(true, TIdiomaDefGPS::Texto('M', 8).c_str(), ""); }

void Comprueba_Cancel(TCancelFlag cancel) {
  if (Cancel_Set(cancel)) Lanza_Cancelado();
}

void Escribe(TPuertoCom& port, TNmeaSentence const& s) {
  DString salida;
  s.Compose(salida);
  port.Write(salida.c_str(), salida.strlen(), true);
}

// A sentence composed with the Magellan talker in its first field.
void Prepara(TNmeaSentence& s, char const* palabra) {
  s.Make_Sentence("");
  s.Out_Fields[0] = palabra;
}

bool Es(TNmeaSentence const& s, char const* palabra) { return s.First_Word == palabra; }

// Fields after the sentence word.
int32_t Campos(TNmeaSentence const& s) { return s.Field_Count() - 1; }

bool Es_Comando(TNmeaSentence const& s, char const* palabra) {
  return Es(s, "PMGNCMD") && Campos(s) >= 1 && s.Field(1) == palabra;
}

// A data sentence the download may take: its word, enough fields and a checksum that holds. A
// damaged line taken unchecked would be stored as data.
bool Es_Dato(TNmeaSentence const& s, char const* palabra) {
  return Es(s, palabra) && Campos(s) >= 3 && s.Checksum_Ok;
}

void Paso(TEventoGPS* post, LPARAM posicion) {
  if (post != nullptr) post->Post(kMensajePasoProgreso, 2, posicion);
}

// Counts one unexpected line of a download: posted as the status text, and past the limit the
// download fails with the line as detail.
void Linea_Inesperada(TEventoGPS* post, DString const& linea, int32_t& otras, int32_t limite, char const* texto) {
  if (post != nullptr) post->Post(kMensajeTextoEstado, reinterpret_cast<WPARAM>(Status_Text(linea.c_str())), 0);
  if (++otras > limite) TErrorPr::Throw_New(true, texto, linea.c_str());
}

int32_t Cuenta_Waypoints(TBalizasBase const& lista) {
  int32_t n = 0;
  for (int32_t i = 0; i < lista.Numero(); ++i) n += lista.Existe(i) ? 1 : 0;
  return n;
}

}  // namespace

TProtocoloMagellan::TProtocoloMagellan() : TProtocolo_Terminal("Magellan", '$', kReadTimeoutMagellan, "MAG") {}

void TProtocoloMagellan::Send_Command(TPuertoCom& port, char const* word) {
  TNmeaSentence s;
  Prepara(s, "PMGNCMD");
  s.Add_Field(word);
  Escribe(port, s);
}

void TProtocoloMagellan::Send_Command(TPuertoCom& port, char const* word, char const* argument) {
  TNmeaSentence s;
  Prepara(s, "PMGNCMD");
  s.Add_Field(word);
  s.Add_Field(argument);
  Escribe(port, s);
}

void TProtocoloMagellan::Send_Checksum_Ack(TPuertoCom& port, char const* checksum) {
  TNmeaSentence s;
  Prepara(s, "PMGNCSM");
  s.Add_Field(checksum);
  Escribe(port, s);
}

void TProtocoloMagellan::Send_Waypoint_Sentence(TPuertoCom& port, TBaliza const& waypoint) {
  TNmeaSentence s;
  Write_PMGNWPL(s, waypoint);
  Escribe(port, s);
  Upload_Sleep(kPausaWaypoint);
}

void TProtocoloMagellan::Lee_Sentencia(TPuertoCom& port, TNmeaSentence& s, DString& linea, TCancelFlag cancel) {
  TErrorPr error;
  int32_t indice = -1;
  if (!Read_Line(port, linea, indice, error, true, kLecturasVacias, 0)) {
    // A user who gave up while the receiver was silent sees the cancel, not the silence.
    Comprueba_Cancel(cancel);
    throw error;
  }
  linea.Saca_Returns_AntesDespues();
  if (!s.Parse(linea.c_str(), error)) throw error;
}

bool TProtocoloMagellan::ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                                  int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                                  TErrorPr& error) {
  for (DString& t : Magellan_Texts) t.Empty();
  if (port.Entry_Port_Id == kPuertoUSB || port.Port_Id == kPuertoUSB) {
    error = TErrorPr(false, kTextoUSB, "");
    return false;
  }
  bool ok =
      TProtocolo::ConectaP(post, port, device_name, cancel, product_code, operation, texts, keep_trying, error);
  port.Escape_Function(5);
  return ok;
}

bool TProtocoloMagellan::Identify(TEventoGPS*, DString& device_name, TPuertoCom& port, int32_t&, TCancelFlag cancel,
                                  bool keep_trying, DString*[3], int32_t, TErrorPr& error) {
  int32_t const vacias = keep_trying ? kLecturasVaciasIdentify : kLecturasVaciasIdentifyBreve;
  do {
    Send_Command(port, "STOP");
    Upload_Sleep(kPausaStop);
    Send_Command(port, "HANDON");
    Upload_Sleep(kPausaHandon);
    Send_Command(port, "VERSION");
    for (int32_t i = 0; i < kLineasIdentify && !Cancel_Set(cancel); ++i) {
      DString linea;
      int32_t indice = -1;
      if (!Read_Line(port, linea, indice, error, true, vacias, 0)) return false;
      linea.Saca_Returns_AntesDespues();
      if (linea.IsEmpty()) continue;
      TNmeaSentence s;
      if (!s.Parse(linea.c_str(), error)) return false;
      if (Es(s, "PMGNVER") && Campos(s) >= 3) {
        DString nombre(s.Field(2));
        nombre += " ";
        nombre += s.Field(3).c_str();
        device_name = nombre;
        Send_Checksum_Ack(port, s.Checksum_Text.c_str());
        RegistraComun((DString("Magellan: ") + device_name).c_str(), true);
        return true;
      }
    }
    Upload_Sleep(kPausaReintento);
  } while (keep_trying && !Cancel_Set(cancel));
  if (Cancel_Set(cancel)) {
    if (!device_name.IsEmpty()) return true;
    error = TErrorPr(true, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
    return false;
  }
  error = TErrorPr(true, kTextoSinVersion, "");
  return false;
}

void TProtocoloMagellan::Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                            TCancelFlag cancel) {
  if (post != nullptr) post->Post(kMensajeRangoProgreso, 100, 0);
  Send_Command(port, "WAYPOINT");
  // The last unexpected line is this download's own, the detail of its failure.
  int32_t otras = 0;
  for (;;) {
    Comprueba_Cancel(cancel);
    TNmeaSentence s;
    DString linea;
    Lee_Sentencia(port, s, linea, cancel);
    if (Es_Dato(s, "PMGNWPL")) {
      std::unique_ptr<TBaliza> baliza(new (std::nothrow) TBaliza(nullptr));
      Verifica_Ptr(baliza.get(), sizeof(TBaliza), 1);
      Read_PMGNWPL(s, *baliza);
      if (waypoints.Insert_Waypoint(baliza.get(), -1, true) >= 0) baliza.release();
      Send_Checksum_Ack(port, s.Checksum_Text.c_str());
      Paso(post, -1);
    } else if (Es_Comando(s, "UNABLE")) {
      TErrorPr::Throw_New(true, "PMGNCMD,UNABLE", linea.c_str());
    } else if (Es_Comando(s, "END")) {
      Send_Checksum_Ack(port, s.Checksum_Text.c_str());
      return;
    } else {
      Linea_Inesperada(post, linea, otras, kMaxOtrasWaypoints,
                       "Error reading waypoints, there are no messages of type PMGNWPL");
    }
  }
}

void TProtocoloMagellan::Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                                         TCancelFlag cancel) {
  TBalizas recibidas(nullptr, TBalizas::kSinNombreDefecto);
  Download_Waypoints(post, recibidas, port, cancel);
  Send_Command(port, "ROUTE");
  int32_t otras = 0;
  TBalizasBase* ultima = nullptr;
  for (;;) {
    Comprueba_Cancel(cancel);
    TNmeaSentence s;
    DString linea;
    Lee_Sentencia(port, s, linea, cancel);
    if (Es_Dato(s, "PMGNRTE")) {
      std::unique_ptr<TRuta> ruta(new (std::nothrow) TRuta(nullptr));
      Verifica_Ptr(ruta.get(), sizeof(TRuta), 1);
      int32_t mensajes = 0, numero = 0;
      Read_PMGNRTE(s, recibidas, *ruta, false, mensajes, numero);
      if (numero == 1 || ultima == nullptr) {
        // A continuation without its first message still starts a route: its waypoints are not lost.
        ultima = ruta.get();
        routes.Insert(ruta.release(), -1);
      } else {
        ultima->Append_Copies(*ruta);
      }
      Send_Checksum_Ack(port, s.Checksum_Text.c_str());
      Paso(post, -1);
    } else if (Es_Comando(s, "END")) {
      return;
    } else {
      Linea_Inesperada(post, linea, otras, kMaxOtrasRutas, "Error reading tracks, no PMGNRTE are arriving");
    }
  }
}

void TProtocoloMagellan::Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port,
                                         TCancelFlag cancel, bool, TTracksDisp const*) {
  TVolGPS* track = nullptr;
  for (int32_t t = 0; t < tracks.Count() && track == nullptr; ++t) {
    if (tracks.Exists(t)) track = &tracks[t];
  }
  if (track == nullptr) TErrorPr::Throw_New(false, "Magellan: no track to receive the points", "");
  {
    TThreadBlockElem bloqueo(track, BlockElem_Escritura);
    track->puntos.Clear(true);
  }
  if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(-1), 0);
  Send_Command(port, "HANDOFF");
  Send_Command(port, "TRACK", "2");
  int32_t otras = 0;
  for (;;) {
    Comprueba_Cancel(cancel);
    TNmeaSentence s;
    DString linea;
    Lee_Sentencia(port, s, linea, cancel);
    if (Es_Dato(s, "PMGNTRK")) {
      std::unique_ptr<TPuntVol> punto(new (std::nothrow) TPuntVol());
      Verifica_Ptr(punto.get(), sizeof(TPuntVol), 1);
      Read_PMGNTRK(s, *punto);
      int32_t n = 0;
      {
        // Under the protocol's lock (the caller's) the element lock comes next and nothing else.
        TThreadBlockElem bloqueo(track, BlockElem_Escritura);
        n = track->Num_Points();
        if (n > 0) {
          TPuntVol* anterior = track->Point(n - 1);
          if (anterior != nullptr && std::fabs(punto->tiempo - anterior->tiempo) > kHuecoSegmento) {
            punto->flags = static_cast<uint8_t>(punto->flags & ~TPuntVol::kUnido);
          }
        }
        track->Add_Point(punto.release(), -1, true);
        ++n;
      }
      Paso(post, n);
      otras = 0;
    } else if (Es_Comando(s, "END")) {
      return;
    } else {
      Linea_Inesperada(post, linea, otras, kMaxOtrasTracks, "Error reading tracks, there are no PMGNTRK messages");
    }
  }
}

void TProtocoloMagellan::Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                          TCancelFlag cancel) {
  if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(Cuenta_Waypoints(waypoints)), 0);
  for (int32_t i = 0; i < waypoints.Numero(); ++i) {
    if (!waypoints.Existe(i)) continue;
    Send_Waypoint_Sentence(port, waypoints.Waypoint(i));
    Paso(post, i);
    Comprueba_Cancel(cancel);
  }
}

void TProtocoloMagellan::Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) {
  if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(Cuenta_Waypoints(route)), 0);
  for (int32_t i = 0; i < route.Numero(); ++i) {
    if (!route.Existe(i)) continue;
    Send_Waypoint_Sentence(port, route.Waypoint(i));
    Paso(post, i);
    Comprueba_Cancel(cancel);
  }
  TNmeaSentence s;
  Write_PMGNRTE(s, 1, 1, 1, route.nom.c_str(), route, 0, route.Numero() - 1);
  Escribe(port, s);
  Upload_Sleep(kPausaRuta);
}

void TProtocoloMagellan::Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) {
  for (int32_t t = 0; t < tracks.Count(); ++t) {
    if (!tracks.Exists(t)) continue;
    TVolGPS& track = tracks[t];
    int32_t n = track.Num_Points();
    if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      TPuntVol* punto = track.Point(i);
      if (punto == nullptr) continue;
      TNmeaSentence s;
      Write_PMGNTRK(s, *punto);
      Escribe(port, s);
      Upload_Sleep(kPausaPuntoTrack);
      Paso(post, i);
      Comprueba_Cancel(cancel);
    }
  }
}

void TProtocoloMagellan::Delete_Tracks(TPuertoCom& port) { Send_Command(port, "DELETE", "TRACK"); }
void TProtocoloMagellan::Delete_Waypoints(TPuertoCom& port) { Send_Command(port, "DELETE", "WAYPOINT"); }
void TProtocoloMagellan::Delete_Routes(TPuertoCom& port) { Send_Command(port, "DELETE", "ROUTE"); }

bool TProtocoloMagellan::Can_Identify() { return true; }
bool TProtocoloMagellan::Has_Real_Time() { return true; }
bool TProtocoloMagellan::Can_Download_Tracks() { return true; }
bool TProtocoloMagellan::Can_Upload_Tracks() { return true; }
bool TProtocoloMagellan::Can_Upload_Waypoints() { return true; }
bool TProtocoloMagellan::Can_Download_Waypoints() { return true; }
bool TProtocoloMagellan::Can_Delete_Tracks() { return true; }
bool TProtocoloMagellan::Can_Delete_Waypoints() { return true; }
bool TProtocoloMagellan::Can_Delete_Routes() { return true; }
bool TProtocoloMagellan::Can_Upload_Routes() { return true; }
bool TProtocoloMagellan::Can_Download_Routes() { return true; }
int32_t TProtocoloMagellan::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
void TProtocoloMagellan::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign(std::begin(kSpeeds), std::end(kSpeeds));
  default_speed = kDefaultSpeed;
}
bool TProtocoloMagellan::Capability_45() { return true; }
