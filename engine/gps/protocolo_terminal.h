#pragma once

// The line-based serial protocols: the Terminal base and the NMEA family on it.

#include <cstdint>

#include "engine/gps/nmea.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/rscombase.h"

class QUORV_API TProtocolo_Terminal : public TProtocolo {
 public:
  // A start character of 0 means sentences have none.
  TProtocolo_Terminal(char const* name, char start_char, int32_t read_timeout, char const* short_name);

  // Waits for the receiver's first bytes (300 ms reads, DTR raised) while keep-trying is on; the
  // send-only operations 1, 3, 6 and 15 answer at once. A silent port clears the status word and
  // posts 5202 (wParam 4) on the fourth to sixth silent reads. Bytes before the start character are
  // dropped; 100 or more without it leave the not-NMEA text in the error and the bytes pending, for the
  // first reading to report. Without keep-trying, bytes that came are identified (Identify) so that
  // the device has a name.
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  // One real-time reading: sentences into the first fix until one completes it. An auxiliary input
  // port adds up to 100 of its waiting lines to the same fix; a forwarding port gets every main line.
  // "Num_Mensajes_NMEA_Error" sentences without a position end the reading (retryable).
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;

  // The sentence decoder's gates and memory. One object serves every connection of its protocol, so
  // readers of several ports that share it share this state too (they take turns under Seccion).
  TEstadoNmea Estado;

  // The real-time loop's sentence reader: the index of the sentence's LF in the port's pending
  // bytes (which keep what follows it), or -1. A sentence runs from the last "$" before an LF to that
  // LF, both included. Waiting, it reads until "Comm_NNEA_Timeout" passes without a sentence (bytes
  // that come while fewer than 100 are pending start the wait again) and fills the error: the
  // not-NMEA text (not retryable) past 100 bytes without a sentence, else the retryable silence text,
  // or an empty retryable one on the virtual port. Without waiting it makes one pass of 1 ms and
  // leaves the error alone. `read_time` is the milliseconds spent reading, plus 10000 for every extra
  // device read within one port read.
  // The general line reader: pending bytes first; without a Terminator in them, reads of at most
  // `largest` bytes (1000 when not positive) within Read_Timeout, a read of 1 to 99 bytes followed at
  // once by one more, empty reads repeated up to `empty_limit` times. After a last empty read with
  // `report`: text 1 with " Se han dejado de recibir paquetes" (retryable), false. A text without the
  // Terminator ends at its last byte, taken as the terminator. `index` is the terminator's index in
  // the text read (-1 for an empty one); the bytes after it stay pending.
  bool Read_Line(TPuertoCom& port, DString& line, int32_t& index, TErrorPr& error, bool report,
                 int32_t empty_limit, int32_t largest);

  // Read_Line; a line without "$" is read once more with `second_try`; with "Comm_Register_All" on,
  // the line goes to the common log.
  bool Read_Line_Logged(TPuertoCom& port, DString& line, int32_t& index, TErrorPr& error, bool report,
                        int32_t empty_limit, int32_t largest, bool second_try);

  int32_t Read_NMEA_Line(TRscombase& port, DString& sentence, bool wait, int32_t& read_time, TErrorPr& error);

  char Terminator = '\n';
  // Milliseconds of each port read of a line.
  int32_t Read_Timeout;
  char Start_Char;
  int32_t Lines_Read = 0;
  int32_t Lines_Terminated = 0;
};

class QUORV_API TProtocoloNMEA : public TProtocolo_Terminal {
 public:
  TProtocoloNMEA();

  // Keep-trying (a fixed port) names "NMEA" without a probe; otherwise a GGA, RMC, GGAM or GSV
  // sentence detects NMEA and the fifth sentence of another type fails.
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  // One WPL per waypoint, 500 ms apart, with progress 5687 and 5688; a cancel throws text 8.
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  // One GGA per track point, 2000 ms apart (the device paces itself on it); a cancel throws text 8,
  // also during a pause.
  void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  // A GGAM for a named fix, else a GGA.
  bool Envia_Punto(TPuertoCom& port, TDatosGPSActual const& fix, int32_t flags) override;
  bool Has_Real_Time() override;
  bool Can_Upload_Waypoints() override;
  int32_t Get_Max_Read_Failures() override;

  // "GGA" or "GGAM", written with errors thrown.
  void Send_GGA(TPuertoCom& port, char const* type, TDatosGPSActual const& fix);
  // One WPL written with errors thrown, then the 500 ms pause.
  void Send_WPL(TPuertoCom& port, TBaliza const& waypoint);

  void Get_NMEA_Flags(bool& flag1, bool& flag2) override;
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Capability_45() override;
};

// Tests only: the pause of the uploads (null: the platform's sleep).
QUORV_API void Set_Upload_Sleep_For_Tests(void (*sleep_ms)(uint32_t ms));
// The pauses of the line protocols' transfers, through that hook.
QUORV_API void Upload_Sleep(uint32_t ms);

class QUORV_API TProtocolo_MLR_Nmea : public TProtocoloNMEA {
 public:
  TProtocolo_MLR_Nmea();

  // "$PMLR,26" identification at 4800, with Reset_Link before and after.
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  // The receiver repeats its track as WPL sentences named "TR" and the point number.
  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  // The receiver repeats its list: the download ends at the first name that comes again.
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  // The waypoints, then (n - 1) / 5 + 1 RTE sentences of five names each.
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  void Turn_Off_Device(TPuertoCom& port) override;
  void Get_NMEA_Flags(bool& flag1, bool& flag2) override;
  // The MLR receivers talk at 4800 whatever the entry says.
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Can_Identify() override;
  bool Can_Download_Waypoints() override;
  bool Can_Download_Routes() override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Get_Operation_Instructions(int32_t operation, DString& text) override;
  bool Get_Operation_Warning(int32_t operation, DString& text) override;
  // The track points a download expects, for its progress range.
  int32_t Expected_Track_Points();

  // Back to the normal state at 4800.
  void Reset_Link(TPuertoCom& port);
  // To the transfer speed; the milliseconds it took.
  int32_t Switch_Link_Speed(TPuertoCom& port, int32_t speed);
  // One WPL (talker "GP") and the 500 ms pause.
  void Send_MLR_Waypoint(TPuertoCom& port, TBaliza const& waypoint);
};

class QUORV_API TProtocolo_Kenwood_Nmea : public TProtocoloNMEA {
 public:
  TProtocolo_Kenwood_Nmea();

  void Get_NMEA_Flags(bool& flag1, bool& flag2) override;
  // The radio's WPL sentences are other stations, not waypoints to load.
  bool Can_Upload_Waypoints() override;
};
