/*
 * Carries out one operation on a GPS receiver in a worker thread while the calling thread runs a
 * dialog. A TCommGPS method packs its arguments into a record and calls Run_Comm_Operation, which
 * starts the worker and handles its messages until the dialog has ended. The worker's Run
 * connects, dispatches on Code to the port entry's protocol and posts the outcome to Target. Text
 * and results travel as pointers inside messages, so their lifetime matters at each Post. One
 * process-wide flag, operacion_en_curso, keeps a second operation from starting meanwhile.
 */
#include "engine/gps/thread_comm.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_texto.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/temps.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/dialogo_comm.h"
#include "engine/gps/protocol_list.h"
#include "engine/tracks/vol_gps.h"
#include "platform/thread.h"
#include "platform/tick_count.h"

namespace {

// Choice holds this value while the track question is unanswered; kEleccionRehusada is the answer
// that declines it. Neither may be used as a track Id, nor may -1, which stands for no choice
// offered.
constexpr int32_t kEleccionPendiente = -33;
constexpr int32_t kEleccionRehusada = -2;
// Room of the receiver notice.
constexpr std::size_t kMaxAviso = 2010;

char const kNoTratado[] = "mensaje no tratado";
char const kLineaReloj[] = "The system clock is not set here. GPS time (UTC):";

// The user-visible texts, by section letter and number.
DString Texto(char letra, int numero) { return TIdiomaDefGPS::Texto(letra, numero); }

// Only one operation at a time: they share the port search and the transfer's process-wide state.
std::atomic<bool> operacion_en_curso{false};

std::atomic<TPreguntaNombreTrack> pregunta_nombre{&Pregunta_Nombre_Track_Host};

// The code of a container error ("VDGerr:<code>-..."), or -1 for another thrown text.
int32_t Codigo_Vectores(char const* texto) {
  // The prefix is 7 characters long and strtol stops at the first character that is no digit, so
  // "VDGerr:12-x" gives 12. Callers take a negative result as a sign to show the text itself.
  if (texto == nullptr || std::strncmp(texto, "VDGerr:", 7) != 0) return -1;
  return static_cast<int32_t>(std::strtol(texto + 7, nullptr, 10));
}

}  // namespace

// Tells what kind of data a port delivers from one block of bytes, without parsing a sentence or a
// packet. It only asks whether telling bytes occur anywhere in the block, so a block that starts
// in the middle of a message still counts.
char const* Classify_Search_Bytes(char const* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return nullptr;
  int32_t altos = 0;
  bool dolar = false, coma = false, fin_linea = false, a0 = false, a2 = false;
  for (int32_t i = 0; i < n; ++i) {
    // Through unsigned char, since with a signed char the bytes from 128 up would be negative and
    // match neither the count nor 0xA0 and 0xA2.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 128) ++altos;
    if (c == '$') dolar = true;
    if (c == ',') coma = true;
    if (c == '\r' || c == '\n') fin_linea = true;
    if (c == 0xA0) a0 = true;
    if (c == 0xA2) a2 = true;
  }
  // Up to 10 high bytes are tolerated as line noise. A block of 39 bytes is too short for this
  // test whatever it holds, and text read at the wrong speed usually lacks one of the three marks.
  if (n >= 40 && altos <= 10 && dolar && coma && fin_linea) return "NMEA";
  // The 0xA0 and the 0xA2 count as high bytes themselves, so a block with one of each needs two
  // more to reach 4.
  if (n >= 20 && altos >= 4 && a0 && a2) return "Sirf";
  return nullptr;
}

TThreadComm::TThreadComm(TEventoGPS* target, int32_t code, void* param, int32_t port_entry)
    : TThreadZKV("TThreadComm"), Code(code), Param(param), Port_Entry(port_entry), Target(target) {
  Monitor.stop.store(0);
}

TThreadComm::~TThreadComm() {
  // An exception leaving a destructor would end the process, so a failing close is dropped.
  try {
    Port.Close();
  } catch (...) {
  }
}

void TThreadComm::Post_Text(uint32_t message, char const* text) {
  // The target copies the text as it is posted, so the pointer has to hold only until Post
  // returns. That is why callers may pass the c_str() of a temporary.
  if (Target != nullptr) Target->Post(message, reinterpret_cast<WPARAM>(text), 0);
}

// Opens the port and identifies the device through Connect_GPS_Protocol, turning a false answer or
// an exception into one error message. Device_Text and Texts are left filled for Stamp and for the
// kIdentify operation.
bool TThreadComm::Connect() {
  // On the heap because on success the pointer goes out with the message and is not deleted here.
  // On failure it is still this method's own and is deleted below.
  DString* estado = new DString;
  TErrorPr error;
  DString* textos[3] = {&Texts[0], &Texts[1], &Texts[2]};
  int32_t producto = 0;
  DString fallo;
  try {
    if (Connect_GPS_Protocol(Protocol_List(), Target, *estado, Cancel_Flag(), producto, Code, Port_Entry, Port,
                             true, textos, error)) {
      Device_Text = *estado;
      Target->Post(kMensajeEstadoConexion, reinterpret_cast<WPARAM>(estado), 0);
      return true;
    }
    // The text is saved before the port is closed, and a close that throws is swallowed, so the
    // first cause is what gets reported.
    fallo = error.Message;
    try {
      Port.Close();
    } catch (...) {
    }
  } catch (TXErrorRScom const& e) {
    DString t;
    e.Get_Text(t);
    fallo = "Error TXErrorRScom 1 in TThreadComm::Run ()";
    fallo += t;
  } catch (TErrorPr const& e) {
    fallo = e.Message;
  } catch (TErrorTexto const& e) {
    int32_t codigo = Codigo_Vectores(e.Texto());
    if (codigo >= 0) {
      fallo.Dsprintf("Error vectores_dg 1, in TThreadComm::Run ()  id=%d", codigo);
    } else {
      fallo = "TThreadComm::Run () (1),=";
      fallo += e.Texto();
    }
  } catch (...) {
    fallo = "Undefined Error 1 (...) in TThreadComm::Run () ";
  }
  delete estado;
  // Takes the place of kMensajeFinOperacion: Run returns straight after a failed Connect and posts
  // nothing more. The DString is a new copy, as the local one dies with this call.
  Target->Post(kMensajeErrorConexion, reinterpret_cast<WPARAM>(new DString(fallo)), 0);
  return false;
}

// Writes the protocol's names and the texts found by Connect into a track, so it is of use only
// after Connect has succeeded.
void TThreadComm::Stamp(TVolGPS& track, DString const& name, DString const& short_name) {
  track.Set_Device_Info(name.c_str(), Device_Text.c_str(), Texts[0].c_str(), Texts[1].c_str(), short_name.c_str());
}

// Asks the device for its tracks and then the user for one of them. Returns the chosen Id, or -1
// when the device lists none; a refusal or a cancel is thrown, which ends the operation in Run's
// handlers.
int32_t TThreadComm::Get_Device_Track_List(TProtocolo& protocol, TVectorTracksDisp& list) {
  Post_Text(kMensajeTextoEstado, Texto('M', 68).c_str());
  protocol.Get_Track_List(Target, list);
  if (list.Count() == 0) return -1;
  // Reset before the question is posted; done afterwards, it could wipe out an answer that had
  // already come.
  Choice.store(kEleccionPendiente);
  // The message carries the addresses of Choice and of the caller's list, so both must outlive the
  // question. The worker stays in the loop below, looking every 100 ms, until there is an answer
  // or a cancel.
  Target->Post(kMensajeEligeTrack, reinterpret_cast<WPARAM>(&Choice), reinterpret_cast<LPARAM>(&list));
  while (Choice.load() == kEleccionPendiente && !Cancel_Set(Cancel_Flag())) plat::SleepMs(100);
  int32_t eleccion = Choice.load();
  // The cancel flag is tested again because the loop also ends on it, with Choice still pending;
  // that value must not be returned as an Id.
  if (Cancel_Set(Cancel_Flag()) || eleccion == kEleccionRehusada) {
    TErrorPr::Throw_New(false, Texto('M', 8).c_str(), "");
  }
  return eleccion;
}

// Reads positions until one is valid, the user cancels or the port is lost. A failed reading is
// not the end: its text becomes the progress message of the next pass.
bool TThreadComm::Wait_GPS_Fix(TProtocolo& protocol, TErrorPr& error) {
  DString mensaje = "GPS Error!";
  bool anterior_bien = true;
  bool valido = false;
  do {
    TListaDatosGPS fijos;
    // The text depends on the previous pass: the waiting text after a good reading, the device's
    // error after a failed one.
    Post_Text(kMensajeTextoProgreso, anterior_bien ? Texto('M', 50).c_str() : mensaje.c_str());
    TErrorPr e;
    try {
      anterior_bien = protocol.Pregunta_Datos_Actual(fijos, Port, &Monitor, 1, e, 0);
    } catch (TErrorPr const& lanzado) {
      // Some protocols throw a failed reading instead of answering false; one that can be tried again
      // is a failed reading like any other, and the wait goes on showing its text. One that cannot
      // (the port is gone) would fail every reading that follows: it ends the wait.
      if (!lanzado.Retryable && !Cancel_Set(Cancel_Flag())) {
        protocol.Disconnect(Port);
        error = lanzado;
        return false;
      }
      anterior_bien = false;
      e = lanzado;
    }
    if (!anterior_bien) {
      mensaje = e.Message;
    } else {
      TDatosGPSActual& f = fijos.Last();
      // Good communication does not mean a position. A reading can succeed with Position_Valid
      // false, and then the loop goes on.
      valido = f.Position_Valid;
      if (!valido && (!f.Text_18.IsEmpty() || !f.Text_20.IsEmpty())) {
        std::string aviso = std::string(f.Text_18.c_str()) + f.Text_20.c_str();
        if (aviso.size() > kMaxAviso) aviso.resize(kMaxAviso);
        // Kept in a member, so the text outlives this pass of the loop. The two parts are joined
        // first and the whole is then cut to kMaxAviso bytes.
        Notice_Text = aviso.c_str();
        Post_Text(kMensajeAvisoReceptor, Notice_Text.c_str());
      }
    }
  } while (!valido && !Cancel_Set(Cancel_Flag()));
  protocol.Disconnect(Port);
  // A valid position that arrives together with a cancel still counts as success.
  if (Cancel_Set(Cancel_Flag()) && !valido) {
    error = TErrorPr(false, Texto('M', 8).c_str(), "");
    return false;
  }
  return true;
}

// Tries port ids -1 to 9 at three speeds, and the whole range twice: first with the short wait,
// then with the long one, so a device that talks often is found before the slow sweep. That makes
// at most 11 x 3 x 2 = 66 reads. A cancel ends in the same result as finding nothing.
void TThreadComm::Search_GPS(TBusquedaGPS& record) {
  static int32_t const kVelocidades[] = {4800, 9600, 19200};
  static int32_t const kEsperas[] = {500, 4000};
  TProtocolList& lista = Protocol_List();
  // The status text lives here: the dialog copies a posted text when it is posted.
  DString estado;
  auto Publica = [&](int32_t id, int32_t velocidad) {
    // The number shown is one above the id. With the built-in text, id 2 at 9600 reads "Searching
    // GPS in COM3  9600".
    estado.Dsprintf(TIdiomaDefGPS::Formato('M', 12, "sd", "Searching GPS in %s%d"), "COM", id + 1);
    DString v;
    v.Dsprintf("  %d", velocidad);
    estado += v;
    Post_Text(kMensajeTextoEstado, estado.c_str());
  };
  for (int32_t espera : kEsperas) {
    for (int32_t id = -1; id <= 9 && !Cancel_Set(Cancel_Flag()); ++id) {
      Publica(id, kVelocidades[0]);
      TConfigPuerto entrada;
      entrada.Port_Id = id;
      entrada.Aux_In_Port = -2;
      entrada.Out_Port = -2;
      TErrorPr error;
      try {
        // A port id without a device does not open: the search goes on with the next one.
        if (!Open_Port_For_Protocol(lista, kVelocidades[0], id, Port, -1, error, entrada)) continue;
        // The port was opened at the first speed, so pass k reads at kVelocidades[k] and then
        // switches to the next one for pass k + 1. The last pass leaves before the switch, which
        // would run past the array.
        for (int32_t k = 0; k < 3; ++k) {
          DString leido;
          int32_t n = Port.Read(espera, leido, 1000, false);
          if (n > 0) {
            // The length goes along with the pointer because binary data may hold zero bytes.
            char const* tipo = Classify_Search_Bytes(leido.c_str(), n);
            if (tipo != nullptr) {
              record.Found = true;
              record.Port = id;
              record.Baud = kVelocidades[k];
              // Text stays unset on a hit; it is filled only when the search finds nothing.
              record.Protocol = tipo;
              Port.Close();
              return;
            }
          }
          if (k == 2 || Cancel_Set(Cancel_Flag())) break;
          Publica(id, kVelocidades[k + 1]);
          if (!Port.Change_Baud_Rate(kVelocidades[k + 1], false)) break;
        }
      } catch (...) {
      }
      // Done after every id that was tried, even when the read threw, so the next id starts with a
      // closed port.
      try {
        Port.Close();
      } catch (...) {
      }
    }
  }
  record.Text = Texto('M', 62);
  record.Found = false;
}

// Runs on the worker thread. Whatever happens after Connect is gathered into failed and result,
// and one closing message reports them. The search skips Connect because it has to find the port
// first.
int TThreadComm::Run() {
  // Priority level 1 has no counterpart here: the worker runs at the creator's priority.
  if (Code != comm_op::kSearchGPS && !Connect()) return 0;
  bool failed = false;
  DString result;
  TProtocolo* protocol = Protocol_List().Get_For_Port_Config(Port_Entry);
  TCancelFlag cancel = Cancel_Flag();
  // Used by the operations that need Param. Without it they end as a failure with the operation's
  // code in the text, and no null pointer is dereferenced.
  auto Sin_Parametro = [&]() {
    failed = true;
    result.Dsprintf("TThreadComm::Run (): operation %d without its parameter", Code);
  };
  try {
    if (protocol == nullptr && Code != comm_op::kSearchGPS) TErrorPr::Throw_New(false, "No GPS protocol", "");
    // Holds the protocol's own section for the whole operation. A search can run with no protocol
    // at all, and then nothing is locked.
    TCriticalSectionLock lock(protocol != nullptr ? &protocol->Seccion : nullptr, protocol != nullptr);
    switch (Code) {
      case comm_op::kUploadWaypoints:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Upload_Waypoints(Target, *static_cast<TBalizas*>(Param), Port, cancel);
        break;
      case comm_op::kDownloadTracks:
      case comm_op::kDownloadTracks2: {
        auto* registro = static_cast<TDescargaTracks*>(Param);
        if (registro == nullptr || registro->Tracks == nullptr) {
          Sin_Parametro();
          break;
        }
        TListaVolGPS& tracks = *registro->Tracks;
        TVectorTracksDisp disponibles;
        int32_t eleccion = Get_Device_Track_List(*protocol, disponibles);
        TTracksDisp const* elegido = nullptr;
        // An Id that matches no entry leaves elegido null, as does the -1 of an empty list; if Ids
        // repeat, the last match wins. The pointer aims into disponibles, which therefore must
        // live until the download is over.
        for (int32_t i = 0; eleccion != -1 && i < disponibles.Count(); ++i) {
          if (disponibles[i].Id == eleccion) elegido = &disponibles[i];
        }
        // There must be a first track to stamp before the download starts.
        if (tracks.Count() == 0) tracks.Insert(new TVolGPS());
        DString nombre, corto;
        protocol->Get_Name(nombre);
        protocol->Get_Short_Name(corto);
        Stamp(tracks[0], nombre, corto);
        protocol->Download_Tracks(Target, tracks, Port, cancel, registro->Flag, elegido);
        // Stamped again afterwards, so that tracks added by the download carry the device data
        // too.
        for (int32_t i = 0; i < tracks.Count(); ++i) Stamp(tracks[i], nombre, corto);
        break;
      }
      case comm_op::kUploadTracks:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Upload_Tracks(Target, *static_cast<TListaVolGPS*>(Param), Port, cancel);
        break;
      case comm_op::kIdentify: {
        auto* registro = static_cast<TIdentificacionGPS*>(Param);
        if (registro == nullptr || registro->Device_Text == nullptr || registro->Text2 == nullptr ||
            registro->Text3 == nullptr || registro->Text4 == nullptr) {
          Sin_Parametro();
          break;
        }
        // Connect has usually identified the device already, so its texts are handed over without
        // asking again. Texts[0] to Texts[2] go to Text2, Text3 and Text4 in that order.
        if (!Device_Text.IsEmpty()) {
          *registro->Device_Text = Device_Text;
          *registro->Text2 = Texts[0];
          *registro->Text3 = Texts[1];
          *registro->Text4 = Texts[2];
          break;
        }
        DString nombre, t2, t3, t4;
        DString* textos[3] = {&t2, &t3, &t4};
        int32_t numero = 0;
        TErrorPr error;
        // Identify writes to locals, and the caller's strings change only on success.
        if (!protocol->Identify(Target, nombre, Port, numero, cancel, false, textos, comm_op::kIdentify, error)) {
          failed = true;
          result = error.Message;
        } else {
          *registro->Device_Text = nombre;
          *registro->Text2 = t2;
          *registro->Text3 = t3;
          *registro->Text4 = t4;
        }
        break;
      }
      case comm_op::kDownloadWaypoints:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Download_Waypoints(Target, *static_cast<TBalizas*>(Param), Port, cancel);
        break;
      case comm_op::kUploadRoutes:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Upload_Routes(Target, *static_cast<TBalizasBase*>(Param), Port, cancel);
        break;
      case comm_op::kDownloadRoutes:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Download_Routes(Target, *static_cast<VectorP<TBalizasBase>*>(Param), Port, cancel);
        break;
      case comm_op::kSetClock: {
        TListaDatosGPS fijos;
        TErrorPr error;
        try {
          protocol->Pregunta_Datos_Actual(fijos, Port, &Monitor, 0, error, 0);
        } catch (...) {
          fijos.Last().Position_Valid = false;
        }
        // Counted as a failure even when the time was read, since no clock has been set. The text
        // then tells the user the GPS time, or that there was no valid position to take it from.
        failed = true;
        if (fijos.Last().Position_Valid) {
          // The system clock is never set from a device: say so, with the time the GPS gave.
          DString hora;
          fijos.Last().Time.Date_Time_Text(hora);
          result = TIdiomaDefGPS::Formato('M', 150, "", kLineaReloj);
          result += " ";
          result += hora;
        } else {
          result = Texto('M', 49);
        }
        break;
      }
      case comm_op::kOperation13:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Operation_13(*static_cast<int32_t*>(Param), Port);
        break;
      case comm_op::kDeleteTracks:
        protocol->Delete_Tracks(Port);
        break;
      case comm_op::kTurnOff:
        protocol->Turn_Off_Device(Port);
        break;
      case comm_op::kWaitFix: {
        TErrorPr error;
        // Throwing sends a lost port or a cancelled wait through the same handlers as any other
        // failed operation.
        if (!Wait_GPS_Fix(*protocol, error)) error.Throw();
        break;
      }
      case comm_op::kNothing:
        break;
      case comm_op::kSendWaypoint:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Send_Waypoint(Port, *static_cast<TBaliza const*>(Param));
        break;
      case comm_op::kDeleteWaypoints:
        protocol->Delete_Waypoints(Port);
        break;
      case comm_op::kDeleteRoutes:
        protocol->Delete_Routes(Port);
        break;
      case comm_op::kOperation21:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Operation_21(Port, *static_cast<int32_t*>(Param), Target, cancel);
        break;
      case comm_op::kOperation22:
        if (Param == nullptr) Sin_Parametro();
        else protocol->Operation_22(Port, *static_cast<int32_t*>(Param), Target, cancel);
        break;
      case comm_op::kSearchGPS:
        if (Param == nullptr) Sin_Parametro();
        else Search_GPS(*static_cast<TBusquedaGPS*>(Param));
        break;
      default:
        // Codes without an operation end as a failure, so no caller takes them for done.
        failed = true;
        result = kNoTratado;
        break;
    }
  } catch (TErrorPr const& e) {
    failed = true;
    result = e.Message;
  } catch (TXErrorRScom const& e) {
    DString t;
    e.Get_Text(t);
    failed = true;
    result = "TXErrorRScom error:";
    result += t;
  } catch (TErrorTexto const& e) {
    failed = true;
    int32_t codigo = Codigo_Vectores(e.Texto());
    if (codigo >= 0) {
      result.Dsprintf("Error vectores_dg, id=%d", codigo);
    } else {
      result = "TThreadComm::Run () (2),=";
      result += e.Texto();
    }
  } catch (...) {
    failed = true;
    result = "Error indeterminado 2 (...) ";
  }
  // Reached after success and failure alike, and an error here must not replace the result already
  // gathered. After kWaitFix it is the second Disconnect, as Wait_GPS_Fix makes its own, so a
  // protocol has to bear being disconnected twice.
  try {
    if (protocol != nullptr) protocol->Disconnect(Port);
  } catch (...) {
  }
  // The port has to be closed before the final message, because this object may no longer exist
  // after it.
  try {
    Port.Close();
  } catch (...) {
  }
  // The last act: the dialog may free this object once it has the message.
  Target->Post(kMensajeFinOperacion, failed ? 0 : 1, reinterpret_cast<LPARAM>(new DString(result)));
  return 0;
}

// Blocks the calling thread until the dialog has ended and the worker has finished, so callers can
// pass the address of a local as param. Returns true only for a dialog result of 1; a call made
// while another operation runs is logged and refused with false.
bool Run_Comm_Operation(TEventoGPS* owner_target, int32_t code, void* param, int32_t port_entry) {
  bool libre = false;
  if (!operacion_en_curso.compare_exchange_strong(libre, true)) {
    Registro_GPS().Comm_Error("Run_Comm_Operation: another transfer is running", "");
    return false;
  }
  bool bien;
  {
    // The inner block makes the dialog, and the worker it holds, go away before operacion_en_curso
    // is cleared; the next operation cannot overlap with their destruction.
    TDialogoComm dialogo(owner_target, code, param, port_entry);
    dialogo.Init_Dialog();
    TDialogoCommHost* host = Dialogo_Comm_Host();
    if (host != nullptr) host->Show(dialogo);
    // The host may have ended the dialog while showing it, and then no worker starts. If the start
    // itself fails, a failed end message is handed in directly, since no worker will post one and
    // the loop below would not finish.
    if (!dialogo.Ended() && !dialogo.Start_Worker()) dialogo.Handle(kMensajeFinOperacion, 0, 0);
    while (!dialogo.Ended()) {
      // The worker's messages are handled here, on the calling thread. The host gets a turn after
      // each step, and with no host the operation runs without any display.
      dialogo.Process_One(50);
      if (host != nullptr && !dialogo.Ended()) host->Pump();
    }
    if (host != nullptr) host->Hide(dialogo);
    // The dialog can end before the thread does. The wait keeps the worker from using param or the
    // dialog after they are gone.
    if (dialogo.Worker_Started()) dialogo.Worker().Handle().Wait(INFINITE);
    // Only after the wait, when the worker can no longer post, does emptying the queue catch every
    // leftover message.
    dialogo.Drop_Queue();
    bien = dialogo.Result() == 1;
  }
  operacion_en_curso.store(false);
  return bien;
}

void Set_Track_Name_Question(TPreguntaNombreTrack hook) {
  // A null hook puts the standard question back, so the stored pointer can be called without a
  // test.
  pregunta_nombre.store(hook != nullptr ? hook : &Pregunta_Nombre_Track_Host);
}

// Asks through the dialog host which name a track should get. Without a host, or when the user
// declines, it returns false and leaves active_log as it was.
bool Pregunta_Nombre_Track_Host(bool& active_log) {
  TDialogoCommHost* host = Dialogo_Comm_Host();
  if (host == nullptr) return false;
  DString caption = Texto('E', 1), label = Texto('I', 218), opcion1 = Texto('I', 219), opcion2 = Texto('I', 220);
  caption.Elimina_Caracter_Todos('&');
  label.Elimina_Caracter_Todos('&');
  opcion1.Elimina_Caracter_Todos('&');
  opcion2.Elimina_Caracter_Todos('&');
  // The second option is marked at the start. Only the first is read back, so marcada2 has no
  // effect on the answer.
  bool marcada1 = false, marcada2 = true;
  if (!host->Track_Name(caption.c_str(), label.c_str(), opcion1.c_str(), marcada1, opcion2.c_str(), marcada2)) {
    return false;
  }
  active_log = marcada1;
  return true;
}

// Gives the track either the fixed active-log name or one from its own file name. When the
// question is declined, name is not touched.
bool Pregunta_Nombre_Track(TVolGPS& track, DString& name) {
  bool active_log = false;
  if (!pregunta_nombre.load()(active_log)) return false;
  if (active_log) {
    name = TVolGPS::kActiveLog;
  } else {
    name = track.nom.nom_fitx_sinext();
  }
  return true;
}

// ---- TCommGPS ----

TCommGPS& TCommGPS::Global() {
  // Made on first use and not deleted, so it can still be used while other static objects are
  // being destroyed at exit.
  static TCommGPS* comm = new TCommGPS();
  return *comm;
}

void TCommGPS::Upload_Waypoints(TBalizas& list, int32_t entry) {
  Run_Comm_Operation(Window, comm_op::kUploadWaypoints, &list, entry);
}

bool TCommGPS::Download_Tracks(TListaVolGPS& list, bool flag) {
  // The record is a local, which holds because Run_Comm_Operation returns only when the worker is
  // done with it.
  TDescargaTracks registro;
  registro.Tracks = &list;
  registro.Flag = flag;
  if (list.Count() == 0) list.Insert(new TVolGPS());
  return Run_Comm_Operation(Window, comm_op::kDownloadTracks, &registro, 0);
}

bool TCommGPS::Upload_Tracks(TListaVolGPS& list) {
  return Run_Comm_Operation(Window, comm_op::kUploadTracks, &list, 0);
}

bool TCommGPS::Upload_Tracks(TVolGPS& track) {
  // Wraps the single track for the list version. The track belongs to the caller, so the list must
  // not delete it when it goes out of scope.
  TListaVolGPS uno(1, 1, false);
  uno.Insert(&track);
  return Upload_Tracks(uno);
}

// Mind the order of the parameters: text3 comes before text2. All are strings, so swapping two of
// them compiles and quietly exchanges the results.
bool TCommGPS::Identify(DString& name, DString& text3, DString& text2, DString& text4) {
  TIdentificacionGPS registro;
  registro.Device_Text = &name;
  registro.Text2 = &text2;
  registro.Text3 = &text3;
  registro.Text4 = &text4;
  return Run_Comm_Operation(Window, comm_op::kIdentify, &registro, 0);
}

TProtocolo* TCommGPS::Default_Protocol() { return Protocol_List().Get_Default_Protocol(); }

bool TCommGPS::Download_Waypoints(TBalizas& element) {
  return Run_Comm_Operation(Window, comm_op::kDownloadWaypoints, &element, 0);
}

bool TCommGPS::Upload_Routes(TBalizasBase& route) {
  return Run_Comm_Operation(Window, comm_op::kUploadRoutes, &route, 0);
}

bool TCommGPS::Download_Routes(VectorP<TBalizasBase>& list) {
  return Run_Comm_Operation(Window, comm_op::kDownloadRoutes, &list, 0);
}

bool TCommGPS::Set_Clock_From_GPS() { return Run_Comm_Operation(Window, comm_op::kSetClock, nullptr, 0); }

bool TCommGPS::Turn_Off_Device() { return Run_Comm_Operation(Window, comm_op::kTurnOff, nullptr, 0); }

bool TCommGPS::Wait_GPS_Fix(int32_t entry) {
  // The entry's own protocol decides: a source that needs no fix must not wait for one.
  TProtocolo* protocolo = Protocol_List().Get_For_Port_Config(entry);
  // True here means there is nothing to wait for, and the port is not even opened. With no
  // protocol the operation still runs, and reports the failure itself.
  if (protocolo != nullptr && !protocolo->Needs_Fix_Test()) return true;
  return Run_Comm_Operation(Window, comm_op::kWaitFix, nullptr, entry);
}

bool TCommGPS::Search_GPS(int32_t& port, DString& protocol, int32_t& baud, DString& text) {
  TBusquedaGPS registro;
  // The return value is not used, because a search that finds nothing still completes as an
  // operation. Found is what tells, and port, protocol and baud keep their old values without it.
  Run_Comm_Operation(Window, comm_op::kSearchGPS, &registro, 0);
  if (registro.Found) {
    port = registro.Port;
    protocol = registro.Protocol;
    baud = registro.Baud;
  }
  text = registro.Text;
  return registro.Found;
}

bool TCommGPS::Search_And_Store_GPS(int32_t entry, DString& text) {
  int32_t port = 0, baud = 0;
  DString protocol;
  if (!Search_GPS(port, protocol, baud, text)) return false;
  // Replaces the search text with the success text and the port number counted from 1, so id 2 is
  // shown as 3.
  text.Dsprintf("%s%d", TIdiomaDefGPS::Texto('M', 61).c_str(), port + 1);
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  // The entry is read, changed and written back whole, so its other settings survive. Save comes
  // after Set_Port, or the old entry would be the one stored.
  TConfigPuerto e = puertos.Get_Port(entry);
  e.Port_Id = port;
  e.Last_Detected_Port = port;
  e.Speed = baud;
  e.Protocol_Name = protocol;
  puertos.Set_Port(entry, e);
  puertos.Save();
  return true;
}

// With no default protocol the text is emptied, so a caller does not go on showing an earlier one.
// The three getters below do the same.
void TCommGPS::Get_Protocol_Text4(DString& text) {
  TProtocolo* p = Protocol_List().Get_Default_Protocol();
  text = p != nullptr ? p->Further_Text(1) : DString();
}

void TCommGPS::Get_Protocol_Text5(DString& text) {
  TProtocolo* p = Protocol_List().Get_Default_Protocol();
  text = p != nullptr ? p->Further_Text(2) : DString();
}

void TCommGPS::Get_Protocol_Name(DString& text) {
  TProtocolo* p = Protocol_List().Get_Default_Protocol();
  if (p != nullptr) p->Get_Name(text);
  else text = "";
}

void TCommGPS::Get_Protocol_Short_Name(DString& text) {
  TProtocolo* p = Protocol_List().Get_Default_Protocol();
  if (p != nullptr) p->Get_Short_Name(text);
  else text = "";
}
