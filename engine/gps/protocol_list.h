#pragma once

// The engine's one list of protocols: one object of every protocol, made once at start-up and shared
// by every connection until the engine ends.

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gps/protocolo.h"

class QUORV_API TProtocolList {
 public:
  // Empty; Fill makes the protocols.
  TProtocolList();
  TProtocolList(TProtocolList const&) = delete;
  TProtocolList& operator=(TProtocolList const&) = delete;

  // A list that holds protocols already is left alone. The list index of a protocol is what port
  // entries store as their protocol index, so this order is part of the settings.
  void Fill();
  // One external protocol per GPS protocol the plug-in manager lists ("shown name|protocol name").
  void Add_Plugin_Protocols();
  // Appends a protocol the list then owns.
  void Add(TProtocolo* protocol) { protocols_.Insert(protocol); }
  // Index of the first protocol of that name, ignoring case; -1 when none.
  int32_t Find_By_Name(char const* name) const;
  // The protocol of the settings' port entry: by its name, or by its stored index when the name is
  // empty; index 0 without an entry. An index that names no protocol gives the first one; null for
  // an empty list.
  TProtocolo* Get_For_Port_Config(int32_t entry_index);
  TProtocolo* Get_Default_Protocol();

  int32_t Count() const { return protocols_.Count(); }
  TProtocolo& operator[](int32_t i) { return protocols_[i]; }

  // Both point into the list; null until Fill.
  TProtocolo* Live_Tracking = nullptr;
  TProtocolo* Broadcast = nullptr;

 private:
  VectorP<TProtocolo> protocols_;
};

// The engine's list, empty until the facade fills it on the UI thread before any worker starts.
QUORV_API TProtocolList& Protocol_List();
// Frees it (the library's unload).
QUORV_API void Release_Protocol_List();
