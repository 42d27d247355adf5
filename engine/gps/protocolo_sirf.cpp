/*
 * Turns the byte stream of a SiRF binary receiver into fixes. Connecting, identifying and polling
 * share one packet reader, which hunts for the start bytes, checks length, tail and checksum, and
 * hands over a packet only when they all agree. Polling then goes by the first payload byte: a
 * complete message 2 gives time and position and ends the poll, while message 4 fills the
 * satellites text and the poll goes on. The reader keeps no state between calls, so after a fault
 * the next call hunts from the bytes that follow. The error's retryable flag decides whether a
 * caller tries again.
 */
#include "engine/gps/protocolo_sirf.h"

#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/proyeccion_albers.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/puerto_com.h"
#include "platform/message_beep.h"

namespace {

constexpr int32_t kTimeoutSirf = 2000;
constexpr int32_t kMaxSinInicio = 500;
// After this many skipped bytes an A0 alone is taken as the start of a packet.
constexpr int32_t kSaltosInicioSolo = 50;
// The length field has 16 bits, so a false start can announce up to 65535 bytes; this bound
// refuses it before a read waits for them. At 4800 baud and ten bits a byte, 500 bytes take about
// 1.04 s, within the time of one read.
constexpr int32_t kMaxPayload = 500;
constexpr int32_t kLecturasIdentify = 4;
constexpr int32_t kPaquetesLectura = 50;
constexpr int32_t kIntentosPaquete = 3;

constexpr uint8_t kInicio1 = 0xA0;
constexpr uint8_t kInicio2 = 0xA2;
constexpr uint8_t kFin1 = 0xB0;
constexpr uint8_t kFin2 = 0xB3;

constexpr double kSegundosSemana = 604800.0;
// 6 January 1980, the start of GPS time, in seconds since 1970.
constexpr double kOrigenGps = 315964800.0;

// The UTC instants (seconds since 1970) from which GPS time is one more second ahead.
constexpr double kSaltos[] = {
    362793600,  // 1981-07-01
    394329600,  // 1982-07-01
    425865600,  // 1983-07-01
    489024000,  // 1985-07-01
    567993600,  // 1988-01-01
    631152000,  // 1990-01-01
    662688000,  // 1991-01-01
    709948800,  // 1992-07-01
    741484800,  // 1993-07-01
    773020800,  // 1994-07-01
    820454400,  // 1996-01-01
    867715200,  // 1997-07-01
    915148800,  // 1999-01-01
    1136073600,  // 2006-01-01
    1230768000,  // 2009-01-01
    1341100800,  // 2012-07-01
    1435708800,  // 2015-07-01
    1483228800,  // 2017-01-01
};

// Reads up to n bytes: one read and, when it came short, one more for the rest. The bytes read.
int32_t Lee(TRscombase& port, std::string& destino, int32_t n) {
  destino.clear();
  DString leido;
  int32_t k = port.Read(kTimeoutSirf, leido, n, true);
  if (k > 0) destino.assign(leido.c_str(), static_cast<std::size_t>(k));
  // Counts decide here, not a closing 0, because payloads hold 0 bytes. Only one further read is
  // made, so a caller that gets fewer than n bytes has to give the packet up.
  if (static_cast<int32_t>(destino.size()) < n) {
    k = port.Read(kTimeoutSirf, leido, n - static_cast<int32_t>(destino.size()), true);
    if (k > 0) destino.append(leido.c_str(), static_cast<std::size_t>(k));
  }
  return static_cast<int32_t>(destino.size());
}

bool Lee_Byte(TRscombase& port, uint8_t& b) {
  DString leido;
  if (port.Read(kTimeoutSirf, leido, 1, true) < 1) return false;
  b = static_cast<uint8_t>(leido.c_str()[0]);
  return true;
}

int32_t Be32(TPaqueteSirf const& p, int32_t i) {
  // The bytes are joined as unsigned so that a first byte of 0x80 or more is not shifted into a
  // sign bit; the cast then gives the signed value, and FF FF FF FE reads as -2.
  uint32_t v = (static_cast<uint32_t>(p.Byte(i)) << 24) | (static_cast<uint32_t>(p.Byte(i + 1)) << 16) |
               (static_cast<uint32_t>(p.Byte(i + 2)) << 8) | p.Byte(i + 3);
  return static_cast<int32_t>(v);
}
uint32_t Be32u(TPaqueteSirf const& p, int32_t i) { return static_cast<uint32_t>(Be32(p, i)); }
int32_t Be16(TPaqueteSirf const& p, int32_t i) {
  // The 16-bit cast carries the sign: FF FF becomes -1, where Be16u gives 65535.
  return static_cast<int16_t>(static_cast<uint16_t>((p.Byte(i) << 8) | p.Byte(i + 1)));
}
uint16_t Be16u(TPaqueteSirf const& p, int32_t i) { return static_cast<uint16_t>((p.Byte(i) << 8) | p.Byte(i + 1)); }

bool Fallo(TErrorPr& error, bool retryable, char const* texto) {
  error = TErrorPr(retryable, texto, "");
  return false;
}

}  // namespace

TPaqueteSirf& TPaqueteSirf::operator=(TPaqueteSirf const& otro) {
  // Copying onto itself would give memcpy one buffer as both source and target, which it does not
  // allow.
  if (this != &otro) Set(otro.Payload.c_str(), otro.Length);
  return *this;
}

void TPaqueteSirf::Set(char const* bytes, int32_t n) {
  // One byte beyond the payload holds the closing 0. Length has 16 bits, so n must lie between 0
  // and 65535; the packet reader passes at most 500.
  char* p = Payload.pchar(n + 1);
  if (n > 0) std::memcpy(p, bytes, static_cast<std::size_t>(n));
  p[n] = '\0';
  Length = static_cast<uint16_t>(n);
}

double Sirf_Utc_Seconds(int32_t week, double time_of_week) {
  // Week 100 becomes 2148; at time of week 0 that is 1615075200 before leap seconds, and 18 of
  // them leave 1615075182. Weeks from 1024 up are taken as full numbers.
  if (week >= 0 && week < 1024) week += kSemanaEraGps;
  double gps = week * kSegundosSemana + time_of_week + kOrigenGps;
  int32_t saltos = 0;
  for (double desde : kSaltos) {
    // The table is in UTC while gps runs ahead, so each entry is compared with the time less the
    // seconds found so far and less the one under test. At gps 1483228818 the last entry is met
    // with 17 found: 1483228800 just reaches it, and 18 are taken away. Each step builds on the
    // earlier ones, so the table must stay in ascending order.
    if (gps - saltos - 1 >= desde) ++saltos;
  }
  return gps - saltos;
}

TProtocolo_Sirf::TProtocolo_Sirf() : TProtocolo("Sirf", "Sirf") {}

int32_t TProtocolo_Sirf::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_Sirf::Has_Real_Time() { return true; }
void TProtocolo_Sirf::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds = {4800, 9600, 19200, 38400, 57600, 115200};
  default_speed = 4800;
}
bool TProtocolo_Sirf::Capability_45() { return true; }

bool TProtocolo_Sirf::Read_SiRF_Packet(TRscombase& port, TPaqueteSirf& packet, TErrorPr& error) {
  int32_t otros = 0;
  uint8_t b = 0;
  bool inicio = false;
  while (!inicio) {
    if (!Lee_Byte(port, b)) return Fallo(error, true, "Timeout error in start byte");
    if (b != kInicio1) {
      // The count covers the whole hunt, failed A0 pairs included. This error is not retryable, so
      // callers stop at once.
      if (++otros >= kMaxSinInicio) return Fallo(error, false, "Error, received data is not SIRF protocol!");
      continue;
    }
    // An A0 that a second A0 follows may itself be a start: look at the next byte again.
    for (;;) {
      if (!Lee_Byte(port, b)) return Fallo(error, true, "Timeout error in start byte 2");
      // In A0 A0 A2 the second A0 counts as skipped and the loop reads again, so A2 still
      // completes the pair. Another byte sends the hunt back to the outer loop.
      if (b == kInicio2 || otros >= kSaltosInicioSolo) {
        inicio = true;
        break;
      }
      ++otros;
      if (b != kInicio1) break;
    }
  }
  std::string bytes;
  if (Lee(port, bytes, 2) < 2) return Fallo(error, true, "Error tout in 2 len bytes");
  int32_t longitud = (static_cast<uint8_t>(bytes[0]) << 8) | static_cast<uint8_t>(bytes[1]);
  if (longitud > kMaxPayload) return Fallo(error, true, "Error in packet size.");
  std::string carga;
  if (longitud > 0 && Lee(port, carga, longitud) < longitud) return Fallo(error, true, "Error in lendata.");
  if (Lee(port, bytes, 4) < 4) return Fallo(error, true, "Error last bytes 1");
  // The last four bytes are the checksum, high byte first, then B0 B3. A tail out of place means
  // that the start or the length was false.
  if (static_cast<uint8_t>(bytes[2]) != kFin1 || static_cast<uint8_t>(bytes[3]) != kFin2) {
    return Fallo(error, true, "Error last bytes 2");
  }
  uint32_t suma = 0;
  for (char c : carga) suma += static_cast<uint8_t>(c);
  uint32_t recibida = (static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 8) | static_cast<uint8_t>(bytes[1]);
  // Only the low 15 bits of the sum count: 500 bytes of 255 add up to 127500, which is compared as
  // 29196.
  if ((suma & 0x7FFF) != recibida) return Fallo(error, true, "Error in SiRF checksum");
  // The packet is written only here, so after a failure it keeps what it held before.
  packet.Set(carga.data(), longitud);
  return true;
}

bool TProtocolo_Sirf::Decode_SiRF_Navigation(TPaqueteSirf const& packet, TListaDatosGPS& fixes) {
  if (packet.Length < kLongitudSirfNavegacion) return false;
  TDatosGPSActual& fix = fixes[0];
  vector3D xyz;
  xyz.x = Be32(packet, 1);
  xyz.y = Be32(packet, 5);
  xyz.z = Be32(packet, 9);
  TProyeccionECEF geocentrica(false);
  TPuntoGrados g;
  bool convertido = geocentrica.Inverse(xyz, g, -1);
  // When the conversion fails, the position keeps its earlier value and Position_Valid is false;
  // HDOP and time are still taken from this message.
  if (convertido) fix.Position.Set_Grados(g);
  fix.Position_Valid = convertido && static_cast<int8_t>(packet.Byte(19)) > 0;
  fix.HDOP = static_cast<int8_t>(packet.Byte(20));
  // The time keeps whole milliseconds, cut: half a millisecond more keeps hundredths such as .99,
  // which a double holds a little short, from becoming .989.
  fix.Time.Set_Unix_Seconds(Sirf_Utc_Seconds(Be16(packet, 22), Be32u(packet, 24) * 0.01) + 0.0005);
  return true;
}

bool TProtocolo_Sirf::Decode_SiRF_Tracker(TPaqueteSirf const& packet, TListaDatosGPS& fixes) {
  if (packet.Length < kLongitudSirfTracker) return false;
  TDatosGPSActual& fix = fixes[0];
  fix.GSA_Text.Empty();
  fix.GSV_Text = "$ZKVSIRFGSV,";
  fix.GSV_Text << static_cast<int32_t>(packet.Byte(7)) << ",12,";
  for (int32_t c = 0; c < 12; ++c) {
    // Channel 0 begins at byte 8 and channel 11 at 173, ending at 187, the last of the 188 bytes
    // demanded above. All twelve blocks are added, whatever their state word holds.
    int32_t b = 8 + c * 15;
    float calidad = Be16u(packet, b + 3) == 0x00BF ? 0.8f : 0.2f;
    TDatosGPSActual::Add_Satellite(fix, packet.Byte(b), packet.Byte(b + 2) * 0.5f, packet.Byte(b + 1) * 1.5f,
                                   calidad, true);
  }
  return true;
}

bool TProtocolo_Sirf::ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                               int32_t&, int32_t, DString*[3], bool keep_trying, TErrorPr& error) {
  port.Pending.Empty();
  port.Pending_Length = 0;
  do {
    TPaqueteSirf paquete;
    if (Read_SiRF_Packet(port, paquete, error)) {
      device_name = "Sirf";
      return true;
    }
    if (!error.Retryable) return false;
    if (port.Status_Target != nullptr) *port.Status_Target = 0;
    // Without keep-trying the body runs just once. The cancel flag is looked at only between
    // packets, so a cancel waits for the current read to end.
    if (post != nullptr) post->Post(kMensajeEstadoLectura, 4, 0);
  } while (!Cancel_Set(cancel) && keep_trying);
  // A cancel replaces the error of the last read, so the caller sees text 8 and not a timeout.
  if (Cancel_Set(cancel)) error = TErrorPr(false, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
  return false;
}

bool TProtocolo_Sirf::Identify(TEventoGPS*, DString& device_name, TPuertoCom& port, int32_t&, TCancelFlag,
                               bool keep_trying, DString*[3], int32_t, TErrorPr& error) {
  if (keep_trying) {
    device_name = "Sirf";
    return true;
  }
  for (int32_t i = 0; i < kLecturasIdentify; ++i) {
    TPaqueteSirf paquete;
    if (Read_SiRF_Packet(port, paquete, error)) {
      device_name = "Sirf";
      return true;
    }
    if (!error.Retryable) break;
  }
  plat::MessageBeep(plat::kBeepSimple);
  return false;
}

bool TProtocolo_Sirf::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc*, int32_t,
                                            TErrorPr& error, int32_t) {
  for (int32_t k = 0; k < kPaquetesLectura; ++k) {
    TPaqueteSirf paquete;
    bool leido = false;
    // The three tries belong to one packet, and the next packet gets three again. Three retryable
    // faults in a row end the poll with the error of the last.
    for (int32_t intento = 0; intento < kIntentosPaquete && !leido; ++intento) {
      leido = Read_SiRF_Packet(port, paquete, error);
      if (!leido && !error.Retryable) return false;
    }
    if (!leido) return false;
    // An empty payload can pass the checksum with a sum of 0, but it has no id byte to look at.
    if (paquete.Length < 1) continue;
    uint8_t id = paquete.Byte(0);
    // A message 2 that is too short does not end the poll. A complete one does, even without a
    // valid position, so the caller must look at Position_Valid.
    if (id == 2 && Decode_SiRF_Navigation(paquete, fixes)) return true;
    if (id == 4) Decode_SiRF_Tracker(paquete, fixes);
  }
  error = TErrorPr(true, "Sirf error: No position messages received!", "");
  return false;
}
