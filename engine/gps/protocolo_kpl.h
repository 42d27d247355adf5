#pragma once

// The live-tracking services: positions shared with friends, and broadcast. Neither talks to a device:
// each polls the service over HTTP with a session from a login, and the real-time reader runs it as
// its position source.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/temps.h"
#include "engine/gps/protocolo.h"

class THttpClient;
class TMonitorProc;

// A query value for the service: "&", "#", "%", "+", blanks, control bytes and bytes of 0x80 and above
// become "%XX", so that a value can neither add keys nor split the request; "=" stays, so a channel
// still reads "X611=abc".
QUORV_API DString KPL_Encode_Value(char const* value);
// The text with the value of every "sid=" and "SESSION_ID=" (up to "&", a blank, CR, LF or the end)
// replaced by "***": what the logs may hold.
QUORV_API DString KPL_Mask_Session(char const* text);
// The bytes as upper-case hexadecimal, two digits a byte.
QUORV_API DString KPL_Hex(char const* text);

class QUORV_API TProtocolo_KPL : public TProtocolo {
 public:
  TProtocolo_KPL();
  ~TProtocolo_KPL() override;

  // Logs in at most once a minute; the device name becomes "QuorvGPS KPL".
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  // One poll: waits for the polling interval, asks for the state every tenth poll and for the
  // positions since the from-time, until an answer brings records.
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;
  bool Envia_Punto(TPuertoCom& port, TDatosGPSActual const& fix, int32_t flags) override;
  void Get_Track_List(TEventoGPS* post, TVectorTracksDisp& list) override;
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Uses_Serial_Port() override;
  bool Capability_26() override;
  bool Has_Real_Time() override;
  bool Needs_Fix_Test() override;
  bool Capability_45() override;
  // Slot 55: the login's query, "?login=" and the account (encoded).
  virtual DString Get_Login_Params();

  // The channel parameter: "X611=" and the name, or empty for an empty name. UI thread, between polls.
  void Set_Channel(char const* name);
  DString Channel();

  // An item "X" code "=" value (prefixed: behind "PRQTP:"); false when it has no code or no "=".
  static bool Parse_Param_Item(char const* item, int32_t& code, DString& value, bool prefixed);

  // The steps of a poll. Each failure leaves its text in `error`.
  bool Login(TMonitorProc* monitor, DString& error);
  bool Send_Request(char const* url, DString& answer, std::vector<DString>& items, TMonitorProc* monitor,
                    DString& error);
  bool Parse_Answer(std::vector<DString> const& items, TListaDatosGPS& fixes, DString& error);
  // A "B" item into the record; false when it does not parse.
  bool Parse_Position(char const* item, TDatosGPSActual& fix, DString const& user);
  // A "D" item onto the record; false when it does not parse.
  static bool Parse_Event(char const* item, TDatosGPSActual& fix);
  bool Query_State(TListaDatosGPS& fixes, TMonitorProc* monitor, DString& error);
  // `from` -1: the server time.
  bool Query_Positions(TListaDatosGPS& fixes, TMonitorProc* monitor, DString& error, int32_t from, int32_t to,
                       char const* id, bool fgps);
  void Report_Error(char const* failed_url, char const* error, int32_t rx_length);
  static void Log_Interaction(char const* label, char const* tx, char const* rx);
  static void Log_Error_Code(int32_t code, char const* tx, char const* rx, char const* description);
  static DString Error_Code_Text(char const* value);

  // The state the poll keeps, for the reader's thread and tests.
  DString Session() const { return session_; }
  int32_t Server_Time() const { return server_time_; }
  int32_t Polling_Interval() const { return interval_; }
  int32_t U_Value() const { return u_value_; }
  // The service's host: the record's protocol server name.
  static DString Host();

  // The poll counter of the process (one live-tracking protocol runs at a time).
  static std::atomic<int32_t>& Poll_Counter();
  // The wait of the poll, a sleep of that many milliseconds; tests put a fake clock's in.
  using TEspera = void (*)(uint32_t ms);
  static void Set_Espera(TEspera espera);

  // Records older than this (seconds) leave a broadcast list.
  static constexpr int32_t kEdadMaxima = 3600;
  // The server may not ask for a longer polling interval (seconds).
  static constexpr int32_t kIntervaloMaximo = 3600;

 protected:
  TProtocolo_KPL(char const* name, char const* short_name);
  virtual char const* Exception_Text() const;
  bool Poll(TListaDatosGPS& fixes, TMonitorProc* progress, int32_t word, TErrorPr& error);

 private:
  THttpClient& Http();
  DString Positions_Url(int32_t from, int32_t to, char const* id, bool fgps);

  DString channel_;
  TCriticalSection seccion_canal_;
  DString session_;
  THttpClient* http_ = nullptr;
  int32_t server_time_ = 0;
  // Unix seconds; 0 never.
  double last_query_ = 0;
  int32_t interval_ = 30;
  int32_t configured_interval_ = 30;
  int32_t u_value_ = 0;
  double last_login_ = 0;
};

class QUORV_API TProtocolo_KPL_Broadcast : public TProtocolo_KPL {
 public:
  TProtocolo_KPL_Broadcast();

  // The poll, then records older than an hour leave the list: the last one always stays, and one with
  // a message stays when its user has a newer record.
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;
  DString Get_Login_Params() override;

 protected:
  char const* Exception_Text() const override;
};
