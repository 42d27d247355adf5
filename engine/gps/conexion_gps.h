#pragma once

// Connecting a configured GPS port entry through its protocol, the automatic search of the serial
// ports, and the synchronous call a protocol on a worker makes on the UI thread.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/facade/config.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo.h"
#include "platform/wintypes.h"

class TProtocolList;
class TPuertoCom;

// Messages the link posts to its target.
constexpr uint32_t kMensajeTextoEstado = 5697;
constexpr uint32_t kMensajeLlamadaUI = 5702;

// The refusal of a USB connection by a protocol that does not admit it.
inline constexpr char kTextoUSB[] = "This protocol does not admit USB connections. Try a serial COM port connection.";


// A text that may travel in a posted message: the receiver does not free it, so each distinct text
// is kept once for the life of the engine (they are few: ports, protocols, speeds).
QUORV_API char const* Status_Text(char const* text);

// Opens the port; when it does not open the error becomes communication text 5 with port id + 1,
// followed by " (", the open's detail and ")" when there is a detail. Retryable, so a search goes on.
QUORV_API bool Open_Port_For_Protocol(TProtocolList& list, int32_t speed, int32_t port_id, TPuertoCom& port,
                                      int32_t configured_speed, TErrorPr& error, TConfigPuerto const& entry);

// Connects entry `entry_index` with its protocol, under the protocol's lock (connections that share a
// protocol take turns). With `identify` (forced on for an automatic search) the protocol's ConectaP
// must also succeed. An automatic search walks the device's serial ports from the remembered one,
// posting one status text per port; the port that answers is remembered and the entries are saved.
QUORV_API bool Connect_GPS_Protocol(TProtocolList& list, TEventoGPS* post, DString& device_name,
                                    TCancelFlag cancel, int32_t& product_code, int32_t operation,
                                    int32_t entry_index, TPuertoCom& port, bool identify, DString* texts[3],
                                    TErrorPr& error);

// Has the UI thread run function(argument) and waits for it: false when nobody accepted the request
// within the bound (5000 ms); once accepted, it waits until the function has run. The request is
// shared by the caller and the posted message, so a receiver that comes after the caller gave up
// drops it without calling. A raised cancel flag gives up as the bound does (the request not yet
// accepted) and asks nothing when raised before.
using TFuncionUI = void (*)(void* argument);
QUORV_API bool Call_On_UI_Thread(TEventoGPS* post, TFuncionUI function, void* argument,
                                 TCancelFlag cancel = nullptr);
// The receiver's side of message 5702: runs the request unless it was abandoned, then lets go of the
// message's share. `run` false only lets go (a message that is never served).
QUORV_API void Serve_UI_Call(LPARAM l_param, bool run = true);
// For tests: the bound of Call_On_UI_Thread in milliseconds; 0 puts back 5000.
QUORV_API void Set_UI_Call_Bound_For_Tests(uint32_t ms);
