/*
 * Connects a configured port entry through its GPS protocol, on one fixed port or by walking the
 * serial ports until a device answers, and lets a thread have a function run on the UI thread and
 * wait for it. The protocol stays locked from the speed query until the connection call returns.
 * Both parts post through a TEventoGPS: status texts as pointers that stay valid, and call
 * requests as a heap-held share. Serve_UI_Call has to receive each request, since it is what
 * releases that share.
 */
#include "engine/gps/conexion_gps.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/gps/desc_puerto_serie.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/puerto_com.h"
#include "platform/event.h"

namespace {

// NMEA 0183's speed, for an entry and a protocol that give none.
constexpr int32_t kVelocidadDefecto = 4800;
constexpr uint32_t kLimiteLlamadaUI = 5000;

std::atomic<uint32_t> limite_llamada_ui{kLimiteLlamadaUI};

// Allocated once and not freed, so a thread that asks for a status text during shutdown still
// finds a live mutex.
std::mutex& Seccion_Textos_Estado() {
  static std::mutex* m = new std::mutex;
  return *m;
}


// The request of one synchronous call: owned by the caller and by the posted message.
struct TPeticionUI {
  // Guards accepted and abandoned. Only one of the two becomes true, and the side that sets its
  // flag first decides whether the function runs.
  std::mutex seccion;
  bool accepted = false;
  bool abandoned = false;
  TFuncionUI function = nullptr;
  void* argument = nullptr;
  plat::Event hecho;
};

}  // namespace

// Set nodes do not move on insertion, so pointers handed out earlier stay valid while other texts
// are added. An equal text gets the same pointer, and null is kept as the empty string.
char const* Status_Text(char const* text) {
  // Never destroyed, so a text still waiting in a queue at the end stays readable.
  static std::set<std::string>* textos = new std::set<std::string>;
  std::lock_guard<std::mutex> lock(Seccion_Textos_Estado());
  return textos->insert(text != nullptr ? text : "").first->c_str();
}

// A failed open ends as false with one message, whether Open returns false or throws TErrorPr.
// With the default text, port id 3 and the detail "busy" give "Error opening serial port COM4
// (busy)".
bool Open_Port_For_Protocol(TProtocolList&, int32_t speed, int32_t port_id, TPuertoCom& port,
                            int32_t configured_speed, TErrorPr& error, TConfigPuerto const& entry) {
  DString detalle;
  try {
    if (port.Open(speed, port_id, configured_speed, entry)) return true;
    if (port.Last_Error() != 0) detalle = std::strerror(static_cast<int>(port.Last_Error()));
  } catch (TErrorPr const& e) {
    detalle = e.Message;
    if (!e.Detail.IsEmpty()) {
      detalle += " ";
      detalle += e.Detail;
    }
  }
  DString texto;
  texto.Dsprintf(TIdiomaDefGPS::Formato('M', 5, "d", "Error opening serial port COM%d"), port_id + 1);
  if (!detalle.IsEmpty()) {
    texto += " (";
    texto += detalle;
    texto += ")";
  }
  error = TErrorPr(true, texto.c_str(), "");
  return false;
}

bool Connect_GPS_Protocol(TProtocolList& list, TEventoGPS* post, DString& device_name, TCancelFlag cancel,
                          int32_t& product_code, int32_t operation, int32_t entry_index, TPuertoCom& port,
                          bool identify, DString* texts[3], TErrorPr& error) {
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto entrada = puertos.Get_Port(entry_index);
  int32_t const configurada = entrada.Speed;
  int32_t const puerto_entrada = entrada.Port_Id;
  TProtocolo* protocolo = list.Get_For_Port_Config(entry_index);
  if (protocolo == nullptr) {
    error = TErrorPr(false, "No GPS protocol", "");
    return false;
  }
  TCriticalSectionLock lock(&protocolo->Seccion, true);
  int32_t velocidad = protocolo->Forced_Baud_Rate(port, operation);

  bool const automatico = puerto_entrada == kPuertoAutodetect;
  VectorP<TDescPuertoSerie> lista_puertos(16, 16, true);
  int32_t q;
  bool seguir;
  if (automatico) {
    Fill_Serial_Port_List(lista_puertos);
    q = Find_Start_Port(lista_puertos, entrada.Last_Detected_Port);
    seguir = q < 0;
    identify = true;
  } else {
    q = puerto_entrada;
    seguir = true;
  }

  for (;;) {
    try {
      // Settled on the first pass and kept for later ports: a forced speed wins, then the entry's,
      // then 4800. With -1 forced and 9600 configured, the port opens at 9600.
      if (velocidad == -1) velocidad = configurada != -1 ? configurada : kVelocidadDefecto;
      if (q == kPuertoUSB && !protocolo->Admits_USB()) {
        error = TErrorPr(false, kTextoUSB, "");
        protocolo->Disconnect(port);
        return false;
      }
      bool ok;
      if (protocolo->Uses_Serial_Port()) {
        ok = Open_Port_For_Protocol(list, velocidad, q, port, configurada, error, entrada);
      } else {
        port.Entry_Port_Id = puerto_entrada;
        ok = true;
      }
      if (ok && !identify) return true;
      // Success without a device name counts only when seguir is set. A search that starts at
      // remembered port 4 has it false, so an unnamed answer moves on to the next port; a fixed
      // port, or a search starting at -1, accepts it.
      if (ok && protocolo->ConectaP(post, port, device_name, cancel, product_code, operation, texts, seguir,
                                    error) &&
          (!device_name.IsEmpty() || seguir)) {
        port.Device_Name = device_name;
        if (automatico) puertos.Set_Last_Detected_Port(entry_index, q);
        return true;
      }
      protocolo->Disconnect(port);
      if (!automatico) return false;
    } catch (TErrorPr const&) {
      // Only an automatic search that is not cancelled swallows the exception; otherwise it leaves
      // the function, so callers must handle TErrorPr as well as false.
      if (!automatico || Cancel_Set(cancel)) throw;
      protocolo->Disconnect(port);
    }
    q = Next_Port(lista_puertos, q);
    // Next_Port wraps round instead of reporting an end, so the negative id at the head of the
    // list is what stops the search.
    if (q < 0) break;
    port.Close();
    DString texto;
    texto.Dsprintf(TIdiomaDefGPS::Formato('M', 12, "sd", "Searching GPS in %s%d"), "COM", q + 1);
    if (post != nullptr) post->Post(kMensajeTextoEstado, reinterpret_cast<WPARAM>(Status_Text(texto.c_str())), 0);
    if (Cancel_Set(cancel)) {
      protocolo->Disconnect(port);
      error = TErrorPr(false, TIdiomaDefGPS::Texto('M', 8), "");
      return false;
    }
  }
  error = TErrorPr(false, TIdiomaDefGPS::Formato('M', 63, "", "GPS not found"), "");
  return false;
}

void Set_UI_Call_Bound_For_Tests(uint32_t ms) { limite_llamada_ui.store(ms != 0 ? ms : kLimiteLlamadaUI); }

bool Call_On_UI_Thread(TEventoGPS* post, TFuncionUI function, void* argument, TCancelFlag cancel) {
  if (post == nullptr || function == nullptr || Cancel_Set(cancel)) return false;
  auto peticion = std::make_shared<TPeticionUI>();
  peticion->function = function;
  peticion->argument = argument;
  // The message's share, released by whoever takes the message.
  auto* del_mensaje = new std::shared_ptr<TPeticionUI>(peticion);
  post->Post(kMensajeLlamadaUI, 0, reinterpret_cast<LPARAM>(del_mensaje));
  uint32_t const limite = limite_llamada_ui.load();
  uint32_t esperado = 0;
  // In slices while a cancel flag can cut the wait short: the UI thread that raises it may be the one
  // that would serve the request.
  uint32_t const tramo = cancel != nullptr ? 20u : limite;
  while (true) {
    // The last slice is cut to what is left: a bound of 50 with a cancel flag waits 20, 20 and 10.
    uint32_t const espera = limite - esperado < tramo ? limite - esperado : tramo;
    if (peticion->hecho.Wait(espera) == WAIT_OBJECT_0) return true;
    esperado += espera;
    if (esperado >= limite || Cancel_Set(cancel)) break;
  }
  {
    // The UI thread may take the request just as the bound runs out. Under the lock, either
    // abandoned is set first and the function never runs, or accepted is seen and the wait goes
    // on.
    std::lock_guard<std::mutex> lock(peticion->seccion);
    if (!peticion->accepted) {
      peticion->abandoned = true;
      return false;
    }
  }
  // The function may be using argument by now, so neither the bound nor the cancel flag ends this
  // wait.
  peticion->hecho.Wait(INFINITE);
  return true;
}

void Serve_UI_Call(LPARAM l_param, bool run) {
  // Takes ownership first, so every return releases the share. The same l_param must not be served
  // twice.
  std::unique_ptr<std::shared_ptr<TPeticionUI>> del_mensaje(reinterpret_cast<std::shared_ptr<TPeticionUI>*>(l_param));
  if (!del_mensaje || !*del_mensaje) return;
  TPeticionUI& peticion = **del_mensaje;
  if (!run) return;
  {
    std::lock_guard<std::mutex> lock(peticion.seccion);
    if (peticion.abandoned) return;
    peticion.accepted = true;
  }
  // Runs outside the lock, so a caller whose bound expires meanwhile can still see accepted.
  peticion.function(peticion.argument);
  // The caller may drop its share once this is set; the message's share keeps the event alive
  // until the return.
  peticion.hecho.Set();
}
