#pragma once

// The SiRF binary receivers: packets framed by A0 A2 and B0 B3, positions from the navigation message
// (2) and the satellites view from the tracker message (4).

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/gps/protocolo.h"

class TRscombase;

// One packet as read: the payload's length and the payload, whose first byte is the message id.
// The payload holds 0 bytes: copies go by Length, never by the text's end.
struct QUORV_API TPaqueteSirf {
  TPaqueteSirf() = default;
  TPaqueteSirf(TPaqueteSirf const& otro) { *this = otro; }
  TPaqueteSirf& operator=(TPaqueteSirf const& otro);
  // The payload from n bytes.
  void Set(char const* bytes, int32_t n);

  uint16_t Length = 0;
  DString Payload;

  uint8_t Byte(int32_t i) const { return static_cast<uint8_t>(Payload.c_str()[i]); }
};

// Payload bytes of the two messages read here: message 4 is 8 bytes and 12 channel blocks of 15.
constexpr int32_t kLongitudSirfNavegacion = 41;
constexpr int32_t kLongitudSirfTracker = 8 + 12 * 15;

// The era of 10-bit weeks: a week below 1024 counts from this week (7 April 2019, the last rollover);
// it moves to 3072 at the next rollover, in 2038.
constexpr int32_t kSemanaEraGps = 2048;

// UTC seconds since 1970 of a GPS week and time of week (seconds), the week placed in the current era
// when it has 10 bits, and the GPS-UTC leap seconds of the time taken away.
QUORV_API double Sirf_Utc_Seconds(int32_t week, double time_of_week);

class QUORV_API TProtocolo_Sirf : public TProtocolo {
 public:
  TProtocolo_Sirf();

  // Reads packets until one arrives; a retryable failure clears the status word and posts 5202
  // (wParam 4), and the wait goes on while keep-trying is on.
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  // Keep-trying names "Sirf" at once; otherwise one packet in four reads, or a beep and false.
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  // Up to 50 packets, each with three tries, until a navigation message gives the position; tracker
  // messages on the way fill the satellites text.
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Has_Real_Time() override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Capability_45() override;

  // One packet, each read bounded by 2000 ms (port failures thrown). The texts of the framing faults;
  // "Error, received data is not SIRF protocol!" (500 bytes without A0) is not retryable. A packet
  // whose 15-bit checksum is wrong fails with the retryable "Error in SiRF checksum".
  static bool Read_SiRF_Packet(TRscombase& port, TPaqueteSirf& packet, TErrorPr& error);
  // Message 2 into the first fix: position from the earth-centred metres, mode, HDOP as received
  // (times 5) and UTC time. False for a payload shorter than the message.
  static bool Decode_SiRF_Navigation(TPaqueteSirf const& packet, TListaDatosGPS& fixes);
  // Message 4 into the first fix's satellites text. False for a payload shorter than the message.
  static bool Decode_SiRF_Tracker(TPaqueteSirf const& packet, TListaDatosGPS& fixes);
};
