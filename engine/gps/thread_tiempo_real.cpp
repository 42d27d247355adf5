/*
 * Reads positions from one GPS port entry on a worker thread and hands them to the store and the
 * window. Run_Body connects, then alternates Read_Positions, which retries until an answer arrives
 * or the reader must give up, with Process_Positions, which delivers the batch. The first element
 * of each batch becomes Fix, and the step from the old Fix to the new one decides messages and
 * sounds. The owner steers the thread through the stop word in Progress and the Wake event, and
 * learns of its end from Finished.
 */
#include "engine/gps/thread_tiempo_real.h"

#include <cmath>

#include "engine/base/error_texto.h"
#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/rscombase.h"
#include "platform/message_beep.h"
#include "platform/tick_count.h"

namespace {

std::atomic<TThreadTiempoReal::TEsperaLector> g_espera{nullptr};
std::atomic<uint64_t> g_ultima_generacion{0};

// The connection's operation code: wait for the receiver's data.
constexpr int32_t kOperacionConexion = 14;
// Failures tolerated when the protocol names no limit, and for protocols without serial port.
constexpr int32_t kLimiteFallos = 20;
constexpr int32_t kLimiteFallosRed = 200;
// Status messages for fixes without position: one per this many seconds of receiver time.
constexpr double kIntervaloSinPosicion = 1.5;

void Log(char const* texto) { RegistraComun(texto, true); }

}  // namespace

// fetch_add returns the value before the addition, so the first reader gets generation 1 and 0
// stays free for records that name no reader.
TThreadTiempoReal::TThreadTiempoReal(int32_t entry_index, TControlFlota* store)
    : TThreadZKV("TThreadTiempoReal"), Generation(g_ultima_generacion.fetch_add(1) + 1), Entry_Index(entry_index),
      Store(store) {}

TThreadTiempoReal::~TThreadTiempoReal() { Stop(); }

void TThreadTiempoReal::Set_Wait_For_Tests(TEsperaLector wait) { g_espera.store(wait); }

// All flags are set before the thread exists, because it may run and even finish before Start
// returns. When creation fails, arrancado_ and Finished are put back so that a later Stop returns
// at once instead of waiting for a thread that never ran.
bool TThreadTiempoReal::Start(TEventoGPS* target) {
  Log("Orden MovingMap thread Inicia");
  Progress.stop.store(0);
  Finished.store(false);
  Target = target;
  Wake.Set();
  arrancado_.store(true);
  if (!TThreadZKV::Start()) {
    arrancado_.store(false);
    Finished.store(true);
    return false;
  }
  return true;
}

void TThreadTiempoReal::Stop() {
  // A reader never started has no thread to wait for.
  if (!arrancado_.load() || Finished.load()) return;
  Log("Orden MovingMap thread Parate");
  uint32_t const inicio = plat::TickCount();
  bool avisado = false;
  // The stop word and the event are raised again every 100 ms, so a wait entered after the first
  // signal is woken too. The loop has no time limit: after 5 seconds it logs once and goes on
  // waiting.
  while (!Finished.load()) {
    Progress.stop.store(1);
    Wake.Set();
    plat::SleepMs(100);
    if (!avisado && plat::TickCount() - inicio > 5000) {
      Log("MovingMap thread: still waiting for the reader to end");
      avisado = true;
    }
  }
}

void TThreadTiempoReal::Request_Stop() {
  Progress.stop.store(1);
  Wake.Set();
}

void TThreadTiempoReal::Post_Error(char const* text) {
  Log(text);
  if (Target == nullptr || Stop_Requested()) return;
  auto* registro = new TErrorTiempoReal();
  registro->Entry_Index = Entry_Index;
  registro->Kind = 1;
  registro->Message = text;
  registro->Reader_Generation = Generation;
  Target->Post(kMensajeTiempoReal, kTiempoRealError, reinterpret_cast<LPARAM>(registro));
}

bool TThreadTiempoReal::Static_Navigation_Enabled() {
  return TConfig::Global().Link_Settings()->UseStaticNavigation_p != 0;
}

// The message carries no data, so one that is still waiting serves for later changes as well.
void TThreadTiempoReal::Post_Datos() {
  if (Target != nullptr) Target->Post_Once(kMensajeTiempoReal, kTiempoRealDatos, 0);
}

void TThreadTiempoReal::Espera(uint32_t ms) {
  TEsperaLector espera = g_espera.load();
  if (espera != nullptr) {
    espera(*this, ms);
    return;
  }
  // Stop signals Wake, so a stopped reader does not sit out the wait.
  if (!Stop_Requested()) Wake.Wait(ms);
}

// A fix with a name stays silent, whatever the profile says. The kinds follow from the callers: 1
// position gained, 2 receiver answering, 3 receiver silent, 4 position lost.
void TThreadTiempoReal::Sonido(int32_t kind) {
  if (Fix.Name.strlen() > 0) return;
  if (!TConfig::Global().Link_Settings()->Voice_Message_GPS_Connect) return;
  TThreadPitidos::Global().Play_GPS_Status_Sound(kind);
}

// Run_Body also calls this from its catch blocks, where an escaping exception would skip the
// setting of Finished that Stop waits for.
void TThreadTiempoReal::Cierra_Puerto() {
  try {
    Port.Close();
  } catch (...) {
  }
}

int TThreadTiempoReal::Run() {
  Run_Body();
  // The last touch of the object: the owner may delete it as soon as it sees the flag.
  Finished.store(true);
  return 0;
}

void TThreadTiempoReal::Run_Body() {
  // The priority is a hint Linux grants only with privilege, so the reader keeps the creator's.
  Log("MovingMap thread starts");
  try {
    Protocol = Protocol_List().Get_For_Port_Config(Entry_Index);
    if (Protocol == nullptr) TErrorPr::Throw_New(false, "No GPS protocol", "");
    TListaDatosGPS batch;
    TDatosGPSActual& primero = batch[0];
    // Status 2 is published before the connection starts, so the store already shows this reader
    // while the port is being opened.
    primero.Status = 2;
    primero.Source_Name = Protocol->Short_Name;
    Fix = primero;
    if (Store != nullptr) Store->Set_GPS_Fix(Fix);
    Post_Datos();

    DString device_name;
    int32_t product_code = 0;
    DString textos[3];
    DString* punteros[3] = {&textos[0], &textos[1], &textos[2]};
    TErrorPr error;
    // The port may write the status straight into Fix only while connecting; the pointer is
    // withdrawn as soon as the call returns.
    Port.Status_Target = &Fix.Status;
    bool const conectado = Connect_GPS_Protocol(Protocol_List(), Target, device_name, &Progress.stop, product_code,
                                                kOperacionConexion, Entry_Index, Port, true, punteros, error);
    Port.Status_Target = nullptr;
    if (!conectado) {
      Post_Error(error.Message.c_str());
      Cierra_Puerto();
      return;
    }
    Protocol->Get_Source_Name(primero.Source_Name);
    primero.Speed = -1.0f;
    primero.Course = -1.0f;
    primero.Heading = -1.0f;
    Log("Thread Connected");
    while (!Stop_Requested()) {
      batch.Keep_First();
      Activity.store(2);
      bool const bien = Read_Positions(batch);
      Activity.store(0);
      // A failed reading ends like every other ending: the port must not stay held for nobody.
      if (!bien) break;
      Process_Positions(batch);
    }
    Log("Fin bucle ppal MovingMap thread");
    try {
      // Disconnect takes the same lock as each question to the protocol. Its exceptions are
      // swallowed so that the port is still closed afterwards.
      TCriticalSectionLock lock(&Protocol->Seccion, true);
      Protocol->Disconnect(Port);
    } catch (...) {
    }
    Cierra_Puerto();
    Log("EndThread3");
  } catch (TErrorPr const& e) {
    Post_Error(e.Message.c_str());
    if (Protocol != nullptr) {
      try {
        TCriticalSectionLock lock(&Protocol->Seccion, true);
        Protocol->Disconnect(Port);
      } catch (...) {
      }
    }
    Cierra_Puerto();
  } catch (...) {
    Post_Error("Undefined error 2 in TThreadTiempoReal::Run");
    Cierra_Puerto();
  }
}

// The old status is saved before Fix is overwritten. A second failure in a row finds 0 there, so
// the sound is asked for once per silence.
void TThreadTiempoReal::Entrega_Fallo(TListaDatosGPS& batch) {
  int32_t const antes = Fix.Status;
  batch[0].Status = 0;
  Fix = batch[0];
  if (Store != nullptr) Store->Set_GPS_Fix(Fix);
  // After a good reading the status is 1; the first failure after one is the receiver going silent.
  if (antes == 1) Sonido(3);
}

// A negative limit from the protocol becomes 20. With a limit of 3, the third failure in a row
// posts the last error and ends the reader; a success returns at once, so the count starts afresh
// with the next call.
bool TThreadTiempoReal::Read_Positions(TListaDatosGPS& batch) {
  Last_Error = "";
  int32_t limite = Protocol->Get_Max_Read_Failures();
  if (limite < 0) limite = kLimiteFallos;
  int32_t fallos = 0;
  DString ultimo;
  // The step number ends up in the text of the catch-all error: tr=5 places the exception in the
  // protocol's question or its lock.
  int32_t paso = 4;
  while (true) {
    try {
      paso = 4;
      Attempt_Time.Set_Ahora();
      paso = 5;
      TErrorPr error;
      bool bien;
      {
        // The lock covers the question alone and is released before the failure handling, so the
        // waits between tries do not hold it.
        TCriticalSectionLock lock(&Protocol->Seccion, true);
        bien = Protocol->Pregunta_Datos_Actual(batch, Port, &Progress, 0, error, 0);
      }
      paso = 6;
      if (bien) {
        batch[0].Status = 1;
        return true;
      }
      paso = 7;
      ultimo = error.Message;
      Last_Error = error.Message;
      paso = 8;
      Entrega_Fallo(batch);
      paso = 9;
      // When a stop was requested, a final error falls through to the stop test below and ends the
      // reader without a post.
      if (!error.Retryable && !Stop_Requested()) {
        Post_Error(ultimo.c_str());
        return false;
      }
      paso = 10;
      // The count does not yet include this failure, so the first two pass without a message. The
      // beep sounds from the third to the twentieth and then ceases, though the tries may go on to
      // 200.
      if (fallos >= 2) {
        Post_Datos();
        if (fallos < kLimiteFallos) plat::MessageBeep(plat::kBeepSimple);
      }
      paso = 11;
      if (!Protocol->Uses_Serial_Port()) {
        limite = kLimiteFallosRed;
        Espera(2000);
      }
    } catch (TErrorPr const& e) {
      ultimo = e.Message;
      Entrega_Fallo(batch);
      if (!e.Retryable && !Stop_Requested()) {
        Post_Error(ultimo.c_str());
        return false;
      }
      if (fallos >= 2) {
        Post_Datos();
        plat::MessageBeep(plat::kBeepSimple);
      }
      if (!Protocol->Uses_Serial_Port()) {
        limite = kLimiteFallosRed;
        Espera(1000);
      }
    } catch (TXErrorRScom const& e) {
      DString texto;
      e.Get_Text(texto);
      Post_Error(texto.c_str());
      return false;
    } catch (...) {
      DString texto;
      texto.Dsprintf("Undefined error 1 in TThreadTiempoReal::Run tr=%d", paso);
      Post_Error(texto.c_str());
      return false;
    }
    ++fallos;
    if (Stop_Requested()) return false;
    if (fallos >= limite) {
      Post_Error(ultimo.c_str());
      return false;
    }
  }
}

void TThreadTiempoReal::Process_Positions(TListaDatosGPS& batch) {
  Activity.store(1);
  Progress.total.store(batch.Count());
  bool cambiado = false;
  for (int32_t i = 0; i < batch.Count(); ++i) {
    if (!batch[i].Position_Valid) continue;
    if (Store != nullptr && Store->New_Fix(Entry_Index, batch[i])) cambiado = true;
    if (Stop_Requested()) {
      Activity.store(0);
      return;
    }
  }
  int32_t const s0 = Fix.Status;
  bool const p0 = Fix.Position_Valid;
  Activity.store(0);
  Fix = batch[0];
  if (Store != nullptr) Store->Set_GPS_Fix(Fix);
  int32_t const s1 = Fix.Status;
  bool const p1 = Fix.Position_Valid;
  // Without a position the loop's result is replaced by a time test. If the last message was at
  // second 10.0, a fix at 11.0 posts nothing and one at 11.6 does; the absolute value lets a clock
  // that jumps back post too.
  if (!p1) cambiado = std::fabs(static_cast<double>(Fix.Time - Last_Post_Time)) > kIntervaloSinPosicion;
  if (cambiado || s1 != 1) {
    Post_Datos();
    Last_Post_Time = Fix.Time;
  }
  // The first match wins: a receiver that comes back with a position already valid gives sound 2
  // and not also 1.
  if (s0 != 1 && s1 == 1) Sonido(2);
  else if (!p0 && p1) Sonido(1);
  else if (s0 == 1 && s1 != 1) Sonido(3);
  else if (p0 && !p1) Sonido(4);
}
