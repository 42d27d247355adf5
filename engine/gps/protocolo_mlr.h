#pragma once

// The MLR receivers: "$PMLR" commands, their binary packets and records, and the protocol that adds
// the fast binary transfer of tracks and waypoints to the MLR NMEA mode.

#include <cstdint>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gps/protocolo_terminal.h"

class TPuntVol;
class TBaliza;

// Appends the four upper-case hexadecimal digits of the byte sum of the text (no modulo) and CR LF.
QUORV_API void Append_Sum_Checksum(DString& command);

// The fixed commands.
inline constexpr char kComandoResetMLR[] = "$PMLR,06,00,02A9\r\n";
inline constexpr char kComandoIdentificaMLR[] = "$PMLR,26,01,01,0339\r\n";
inline constexpr char kComandoTrack19200[] = "$PMLR,24,02,0100,0398\r\n";
inline constexpr char kComandoTrack38400[] = "$PMLR,24,02,0101,0399\r\n";
inline constexpr char kComandoWaypoints19200[] = "$PMLR,24,02,0300,039A\r\n";
inline constexpr char kComandoWaypoints38400[] = "$PMLR,24,02,0301,039B\r\n";

// "$PMLR,58,03," the track number, "," and the sum.
QUORV_API DString Track_Choice_Command(int32_t track);

// One binary record as received.
class QUORV_API TDatoMLR {
 public:
  static constexpr int32_t kBytesTrack = 18;
  static constexpr int32_t kBytesWaypoint = 22;
  TDatoMLR(uint8_t const* bytes, int32_t n) : Bytes(reinterpret_cast<char const*>(bytes), static_cast<size_t>(n)) {}
  std::string Bytes;
};

// A track record into a point: position from WGS 84 into the engine's datum, time, altitude, segment
// start and satellites. False (the point untouched) for a short record or a position off the globe.
QUORV_API bool Decode_Track_Record(TDatoMLR const& record, TPuntVol& point);
// A waypoint record into a waypoint: the name (0x19 is a blank, trimmed) and the position.
QUORV_API bool Decode_Waypoint_Record(TDatoMLR const& record, TBaliza& waypoint);

// Reads up to n bytes: the port's pending bytes first, then its reads within `timeout_ms` in all.
QUORV_API int32_t Read_Binary(TPuertoCom& port, uint8_t* out, int32_t n, int32_t timeout_ms);

// The packet being read.
class QUORV_API TPaqueteMLR {
 public:
  static constexpr int32_t kInicio = 1;
  static constexpr int32_t kDatos = 2;
  static constexpr int32_t kFin = 3;
  // Milliseconds of each binary read.
  static constexpr int32_t kTimeout = 3000;

  TPaqueteMLR() : Records(30, 30, true) {}

  // One packet into the fields; a tolerant read finds a start byte inside a misplaced header. Errors
  // are thrown as retryable TErrorPr; a cancel throws text 8, not retryable.
  void Read_Packet(TPuertoCom& port, TCancelFlag cancel, bool tolerant);
  // Packets until a start of the kind arrives (or a cancel, thrown), then its trailing bytes.
  void Wait_For_Start(TPuertoCom& port, char kind, TCancelFlag cancel);
  // The header's bytes 4 and 5 and what follows them must spell the word.
  void Check_Packet_Word(TPuertoCom& port, char const* word);
  DString Describe_Packet() const;

  uint8_t Number = 0;
  char Kind = 0;
  uint8_t Sub_Kind = 0;
  int32_t State = 0;
  VectorP<TDatoMLR> Records;

 private:
  uint8_t cabecera_[6] = {};
};

class QUORV_API TProtocoloMLR : public TProtocolo_MLR_Nmea {
 public:
  TProtocoloMLR();

  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  void Turn_Off_Device(TPuertoCom& port) override;
  bool Can_Identify() override;
  bool Can_Download_Waypoints() override;
  bool Can_Download_Routes() override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;

  // Any rate other than 19200 or 38400 becomes 38400.
  int32_t Adjust_Baud_Rate(int32_t speed);
  bool Capability_57();
  // Downloads the receiver's waypoints and checks each uploaded one is there, within 10 m.
  void Check_Uploaded_Waypoints(TEventoGPS* post, TBalizas const& uploaded, TPuertoCom& port, TCancelFlag cancel);

  // The device text Can_Download_Waypoints asks about; set by Identify.
  DString Device_Text;

  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
};
