#pragma once

// Automatic detection of the receiver's protocol: a short list of protocols tried one after the other
// on the opened port; the one that identifies the device answers the port's later calls.

#include <atomic>

#include "engine/base/vectores.h"
#include "engine/gps/protocolo.h"

class QUORV_API TProtocoloGlobal : public TProtocolo {
 public:
  // The real-time list of port 0.
  TProtocoloGlobal();
  ~TProtocoloGlobal() override;

  // Operation 14 (real-time positions): NMEA, SiRF, and Garmin on port 0 only; any other operation:
  // Garmin, MLR, Magellan.
  void Build_Candidates(int32_t operation, int32_t port_id);
  // The candidate the port's index selects, or null.
  TProtocolo* Current(TPuertoCom const& port);

  // Tries the candidates, each once per turn (the first tried twice), until one names the device; keeps
  // cycling while keep-trying is set, else gives up at the wrap with the last candidate's error.
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  void Disconnect(TPuertoCom& port) override;
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;
  void Operation_11() override;
  void Turn_Off_Device(TPuertoCom& port) override;
  void Operation_13(int32_t parameter, TPuertoCom& port) override;
  void Delete_Tracks(TPuertoCom& port) override;
  void Delete_Waypoints(TPuertoCom& port) override;
  void Delete_Routes(TPuertoCom& port) override;
  void Send_Waypoint(TPuertoCom& port, TBaliza const& waypoint) override;
  // Always NMEA, whatever was detected.
  bool Envia_Punto(TPuertoCom& port, TDatosGPSActual const& fix, int32_t flags) override;
  void Get_Track_List(TEventoGPS* post, TVectorTracksDisp& list) override;
  void Get_NMEA_Flags(bool& flag1, bool& flag2) override;
  void Operation_21(TPuertoCom& port, int32_t parameter, TEventoGPS* post, TCancelFlag cancel) override;
  void Operation_22(TPuertoCom& port, int32_t parameter, TEventoGPS* post, TCancelFlag cancel) override;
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
  bool Needs_Fix_Test() override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Capability_45() override;
  bool Get_Operation_Instructions(int32_t operation, DString& text) override;
  bool Get_Operation_Warning(int32_t operation, DString& text) override;
  void Get_Name(DString& text) override;
  void Get_Short_Name(DString& text) override;
  bool Admits_USB() override;
  void Get_Source_Name(DString& text) override;
  bool Route_Upload_Flag() override;
  int32_t Get_Max_Read_Failures() override;
  bool Capability_54() override;

  // The stored index of the last detection ("Last_Autodetect_Protocol").
  static int32_t Stored_Index();
  static void Store_Index(int32_t index);
  // The status text of one attempt: text 12 with the candidate's name, after "COM" and the port's
  // number when not keeping on at one port.
  static DString Texto_Estado(char const* name, bool keep_trying, int32_t port_id);

  VectorP<TProtocolo> Candidates;
  // The short name of the protocol found last; "Auto" until then.
  DString Detected_Name;

 private:
  // The current candidate of the port; a call with none throws (retryable).
  TProtocolo& Actual(TPuertoCom const& port);
  // The candidate found last, for the calls that are not given a port; null when none.
  TProtocolo* Detectado();

  std::atomic<int32_t> detectado_{-1};
};
