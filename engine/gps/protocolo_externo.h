#pragma once

// What the external plug-in protocol hands the engine: waypoint records of a plug-in turned into
// waypoints of a list, for device downloads and for waypoint files that a format plug-in reads.

#include "engine/base/export.h"
#include "plugins/quorv_plugin.h"

class TBalizasBase;

// A new waypoint filled from the record (position from WGS 84 to the current datum) appended to the
// list, which is marked modified; a record that does not convert, or a list that refuses edits, drops
// it (false).
QUORV_API bool Plugin_Waypoint_Callback(TPlugInWaypoint const& registro, TBalizasBase& lista);
// After the last record: the list's own change work (its extent, its name), once for the whole batch
// rather than once per waypoint.
QUORV_API void Finish_Plugin_Waypoints(TBalizasBase& lista);

// The reception record a plug-in fills the list through: its `add` answers Plugin_Waypoint_Callback.
QUORV_API TPlugInWaypointReception Plugin_Waypoint_Reception(TBalizasBase& lista);

// ---- The protocol a GPS plug-in offers ----

#include "engine/gps/protocolo.h"

class TFormatMapaPlugIn;

class QUORV_API TProtocolo_Externo : public TProtocolo {
 public:
  // From the plug-in manager's entry "shown name|protocol name": the shown name becomes Name, the
  // second word Protocol_Name, and Plugin the plug-in that lists that protocol. A text of fewer words
  // keeps the base name and no plug-in.
  explicit TProtocolo_Externo(char const* entry);

  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Capability_45() override;

  // The name under which the plug-in knows the protocol.
  DString Protocol_Name;
  // The plug-in manager's record; not owned, null when no plug-in lists the protocol.
  TFormatMapaPlugIn* Plugin = nullptr;
};
