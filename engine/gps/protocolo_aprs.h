#pragma once

// Position reports of amateur-radio stations, read from a terminal node controller that prints every
// received APRS packet as a text line ("SOURCE>DEST,PATH:information"). A real-time source only.

#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/facade/config.h"
#include "engine/gps/protocolo_terminal.h"

class TDatosGPSActual;

class QUORV_API TProtocolo_APRS : public TProtocolo_Terminal {
 public:
  TProtocolo_APRS();

  // Character time-out 300 ms, DTR and RTS raised; nothing is read.
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  // True, nothing sent.
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  // Lines into the last fix of the list until one carries a position. A silent TNC is no error: the
  // reading goes on in rounds of 8 empty reads until the monitor's stop ("Comunicaciones" 8). Only a
  // broken "$" sentence ends it with its error. The fourth text keeps the last line longer than 6
  // characters, the fifth the last such line without a position.
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;

  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  void Turn_Off_Device(TPuertoCom& port) override;

  void Get_NMEA_Flags(bool& flag1, bool& flag2) override;
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Has_Real_Time() override;
  bool Can_Read_Time() override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Capability_45() override;
  // Bytes of packet text the reader may hold.
  int32_t Get_Buffer_Limit();

  // One packet line into the fix: true when it carried a position, which then sets `Name` (the source
  // callsign), `Time` (now), `Position`, `Position_Valid`, `Sentence` (the line) and `Text_18` (the
  // symbol code and the comment). Malformed packets give false and leave the fix and the error alone;
  // only a "$" packet whose sentence is broken fills the error.
  static bool Parse_APRS_Packet(char const* line, TDatosGPSActual& fix, TConfigPuerto const& entry,
                                TErrorPr& error);
  // The uncompressed position of `text`, which starts one character before the latitude: degrees in
  // `lat` and `lon` (south and west negative). False for a short text, a character outside the
  // layout, latitudes above 90, longitudes above 180 and minutes of 60 or more.
  static bool Decode_APRS_Position(char const* text, double& lat, double& lon);
  // The Mic-E position: the latitude and its flags from the destination address, the longitude from
  // the information field (which starts with its data type).
  static bool Decode_MicE(char const* info, char const* destination, double& lat, double& lon);
  // A compressed position whose symbol-table character is `text[0]`, four base-91 latitude and four
  // base-91 longitude characters after it. With `strict` the table character must be one of APRS's.
  static bool Decode_APRS_Compressed(char const* text, bool strict, double& lat, double& lon);
};
