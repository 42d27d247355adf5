#pragma once

// The list of the device's serial ports, for the automatic detection's search and for the port choice
// of the options pages.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

// One serial port: its id, "COM" and id + 1, and the description of the device that COM name opens
// (the platform's: the device path with its USB product or driver), empty when it has none.
class QUORV_API TDescPuertoSerie {
 public:
  explicit TDescPuertoSerie(int32_t port_id);

  // Name, ": ", Description.
  void Get_Display_Name(DString& texto) const;

  int32_t Port_Id;
  DString Name;
  DString Description;
};

// Empties the list and lists the port ids -1, 0, 1, 3, 4, 5, 6, 7, 8 in this order (id 2, COM3, is
// not listed), each with the description of its device when it has one. The count of described ports.
QUORV_API int32_t Fill_Serial_Port_List(VectorP<TDescPuertoSerie>& lista);
// The display name of the entry with that id, else "COM" and id + 1.
QUORV_API void Port_Display_Name(VectorP<TDescPuertoSerie> const& lista, int32_t port_id, DString& texto);
// The id when it is not negative and listed; otherwise the first entry's (0 for an empty list).
QUORV_API int32_t Find_Start_Port(VectorP<TDescPuertoSerie> const& lista, int32_t port_id);
// The id after the one given, the first after the last, the first when the id is not listed, 0 for
// an empty list. The filled list begins with -1, so a walk with Next_Port ends on a negative id after
// one pass.
QUORV_API int32_t Next_Port(VectorP<TDescPuertoSerie> const& lista, int32_t port_id);

// The engine's port list (owning, 256 slots, growth 256). It is the UI thread's (options pages); a
// worker that searches the ports fills a list of its own.
QUORV_API VectorP<TDescPuertoSerie>& Serial_Port_List();
