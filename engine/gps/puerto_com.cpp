/*
 * Opens and closes a device's main serial port together with its two optional side ports. Open
 * connects the main port first, then the auxiliary input, then the forwarding output; if the
 * auxiliary input fails, the main port is closed again. Close ends the plug-in session before it
 * shuts the ports, and Change_Baud_Rate reopens the main device alone, using the port id that Open
 * stored.
 */
#include "engine/gps/puerto_com.h"

#include "engine/gps/error_pr.h"
#include "platform/tick_count.h"

namespace {

// Receivers that come back at 4800 bits per second need the line quiet for a while after the close.
constexpr uint32_t kPausa4800 = 300;

char const kErrorAuxiliar[] = "Error opening auxiliar IN COM port";

}  // namespace

TPuertoCom::TPuertoCom() = default;

TPuertoCom::~TPuertoCom() { Close(); }

void TPuertoCom::Libera_Laterales() {
  delete Aux_In;
  Aux_In = nullptr;
  delete Out;
  Out = nullptr;
}

bool TPuertoCom::Open(int32_t speed, int32_t port_id, int32_t configured_speed, TConfigPuerto const& entry) {
  // Stored before the USB return, because Change_Baud_Rate looks at it to tell USB from a serial
  // port.
  Entry_Port_Id = port_id;
  if (port_id == kPuertoUSB) return true;
  Configured_Baud = configured_speed;
  if (Is_Open()) return true;
  try {
    In_Queue = kColaDefecto;
    bool conectado = Connect(port_id, speed, false);
    Set_Char_Timeout(TConfig::Global().Link_Settings()->Comm_Timeout_Chars2);
    if (!conectado) return false;
    Entry = entry;
    Libera_Laterales();
    if (entry.Aux_In_Port >= 0) {
      Aux_In = new TRscombase;
      // An auxiliary speed of 0 or less means the main port's speed; the forwarding port has no
      // speed of its own.
      int32_t velocidad = entry.Aux_In_Speed >= 1 ? entry.Aux_In_Speed : speed;
      if (!Aux_In->Connect(entry.Aux_In_Port, velocidad, false)) {
        Libera_Laterales();
        TRscombase::Close();
        TErrorPr::Throw_New(true, kErrorAuxiliar, "");
      }
    }
    if (entry.Out_Port >= 0) {
      Out = new TRscombase;
      if (!Out->Connect(entry.Out_Port, speed, false)) {
        delete Out;
        Out = nullptr;
      }
    }
    return true;
  } catch (TXErrorRScom const& e) {
    Libera_Laterales();
    TRscombase::Close();
    DString texto;
    e.Get_Text(texto);
    TErrorPr::Throw_New(true, texto.c_str(), "");
  }
}

void TPuertoCom::End_Plugin_Session() {
  if (Plugin_Connection == nullptr) return;
  if (Plugin_Session_End != nullptr) {
    Plugin_Session_End(*this);
  }
  Plugin_Connection = nullptr;
  Plugin_Session_End = nullptr;
}

void TPuertoCom::Close() {
  // The plug-in may still talk to the device while it closes its session.
  End_Plugin_Session();
  TRscombase::Close();
  Libera_Laterales();
}

bool TPuertoCom::Change_Baud_Rate(int32_t speed, bool lanza) {
  if (Entry_Port_Id == kPuertoUSB) return true;
  Purge(lanza);
  // Closes the handle instead of calling Close, which would also end the plug-in session and
  // delete the side ports.
  Handle.Close();
  if (speed == 4800) plat::SleepMs(kPausa4800);
  if (!TRscombase::Open(Entry_Port_Id, false)) return false;
  Setup_Buffers();
  if (!Set_Baud_Rate(speed)) {
    if (lanza) Check_Result(false, "SetCommState");
    TRscombase::Close();
    return false;
  }
  Setup_Timeouts(lanza);
  return true;
}
