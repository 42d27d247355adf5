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

#include "engine/gps/nmea.h"
#include "engine/gps/protocolo.h"

#include <memory>
#include <mutex>
#include <string>

class TFormatMapaPlugIn;

// A device protocol that a GPS plug-in serves: every operation forwards to the plug-in, which talks to
// the device through the port functions of the connection record. The plug-in's texts are copied,
// each cut at QUORV_PLUGIN_GPS_TEXT_BOUND, and item records are read only as far as their size word
// covers; what does not convert is dropped and the transfer goes on.
class QUORV_API TProtocolo_Externo : public TProtocolo {
 public:
  // From the plug-in manager's entry "shown name|protocol name": the shown name becomes Name, the
  // second word Protocol_Name, and Plugin the plug-in that lists that protocol. A text of fewer words
  // keeps the base name and no plug-in, and such a protocol refuses to connect.
  explicit TProtocolo_Externo(char const* entry);
  ~TProtocolo_Externo() override;

  // Opens a session (closing one the port still holds); with the identify capability also
  // identifies. Without a plug-in, false with a text of its own.
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  // Closes the session with the plug-in and frees its record.
  void Disconnect(TPuertoCom& port) override;
  // The version text's lines "version", "SN" and "user": the device text, texts[0] and texts[1].
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  // The points go into the first track in the current datum; every track is recalculated.
  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  // The engine has no track record to send a plug-in, so this fails rather than report an upload
  // that sent nothing.
  void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  // The plug-in is asked; the route items it sends are not taken.
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  // One reading: the plug-in's sentences through the line protocols' decoder, until one completes
  // the last fix or "Num_Mensajes_NMEA_Error" sentences did not. While the plug-in has nothing yet it
  // is asked again every 100 ms, until the monitor's stop.
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;
  void Turn_Off_Device(TPuertoCom& port) override;
  // All tracks.
  void Delete_Tracks(TPuertoCom& port) override;
  void Send_Waypoint(TPuertoCom& port, TBaliza const& waypoint) override;
  // The tracks of the session's device (the port of the last successful ConectaP); a failure leaves
  // the list as it is.
  void Get_Track_List(TEventoGPS* post, TVectorTracksDisp& list) override;

  bool Capability_23() override;
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Uses_Serial_Port() override;
  bool Capability_26() override;
  bool Can_Identify() override;
  bool Has_Real_Time() override;
  bool Can_Download_Tracks() override;
  bool Can_Upload_Tracks() override;
  bool Can_Upload_Waypoints() override;
  bool Can_Download_Waypoints() override;
  bool Can_Delete_Tracks() override;
  bool Can_Delete_Waypoints() override;
  bool Can_Delete_Routes() override;
  bool Capability_36() override;
  bool Can_Turn_Off() override;
  bool Can_Upload_Routes() override;
  bool Can_Download_Routes() override;
  bool Can_Send_Waypoint() override;
  bool Capability_41() override;
  bool Can_Read_Time() override;
  bool Needs_Fix_Test() override;
  // The plug-in's speeds, default and text; nothing is set when it offers no speeds.
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Capability_45() override;
  bool Get_Operation_Instructions(int32_t operation, DString& text) override;
  bool Get_Operation_Warning(int32_t operation, DString& text) override;
  bool Admits_USB() override;
  bool Route_Upload_Flag() override;
  int32_t Get_Max_Read_Failures() override;
  bool Capability_54() override;
  // Slot 55: the largest block the plug-in protocols move at once.
  virtual int32_t Get_Buffer_Limit();

  // The capability record as read from the plug-in (once per object), its texts copied.
  struct TCapacidades {
    TPlugInGPSCapabilities registro{};
    std::string velocidades;
    std::string texto;
  };
  TCapacidades const& Capabilities();

  // The name under which the plug-in knows the protocol.
  DString Protocol_Name;
  // The plug-in manager's record; not owned, null when no plug-in lists the protocol.
  TFormatMapaPlugIn* Plugin = nullptr;
  // The decoder state of the real-time sentences, kept from one reading to the next.
  TEstadoNmea Estado;

 private:
  // The port's connection record, or a thrown error when the port holds no session of this plug-in.
  TPlugInGPSConnection* Conexion(TPuertoCom& port);
  static void Termina_Sesion(TPuertoCom& port);

  std::once_flag capacidades_leidas_;
  std::unique_ptr<TCapacidades> capacidades_;
  // The port of the current session, for the operations that are not handed one.
  std::mutex sesion_lock_;
  TPuertoCom* puerto_sesion_ = nullptr;
};
