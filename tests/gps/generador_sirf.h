#pragma once

// SiRF binary packets for the tests: the navigation message (2) and the tracker message (4), framed
// with their start, length, checksum and end, and framing faults on demand.

#include <cstdint>
#include <string>
#include <vector>

namespace quorv_test {

inline void Pon16(std::string& s, uint32_t v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}
inline void Pon32(std::string& s, uint32_t v) {
  Pon16(s, v >> 16);
  Pon16(s, v & 0xFFFF);
}

inline uint32_t Suma_Sirf(std::string const& payload) {
  uint32_t suma = 0;
  for (char c : payload) suma += static_cast<uint8_t>(c);
  return suma & 0x7FFF;
}

struct FalloSirf {
  bool checksum = false;  // the checksum one off
  bool fin = false;       // B0 B4 as the end
};

inline std::string Paquete_Sirf(std::string const& payload, FalloSirf fallo = {}) {
  std::string p("\xA0\xA2", 2);
  Pon16(p, static_cast<uint32_t>(payload.size()));
  p += payload;
  Pon16(p, (Suma_Sirf(payload) + (fallo.checksum ? 1 : 0)) & 0x7FFF);
  p += fallo.fin ? std::string("\xB0\xB4", 2) : std::string("\xB0\xB3", 2);
  return p;
}

// Message 2: earth-centred metres, the mode byte, HDOP (times 5), the week (10 bits or whole) and the
// time of week in hundredths of a second. 41 bytes.
inline std::string Mensaje_Sirf_2(int32_t x, int32_t y, int32_t z, uint8_t modo, uint8_t hdop, uint16_t semana,
                                  uint32_t tow_centesimas) {
  std::string p(1, '\x02');
  Pon32(p, static_cast<uint32_t>(x));
  Pon32(p, static_cast<uint32_t>(y));
  Pon32(p, static_cast<uint32_t>(z));
  for (int i = 0; i < 3; ++i) Pon16(p, 0);  // velocities
  p += static_cast<char>(modo);
  p += static_cast<char>(hdop);
  p += '\0';  // mode 2
  Pon16(p, semana);
  Pon32(p, tow_centesimas);
  p += '\x08';  // satellites used
  for (int i = 1; i <= 12; ++i) p += static_cast<char>(i);
  return p;
}

struct CanalSirf {
  uint8_t id, azimut, elevacion;  // azimuth in 1.5 degrees, elevation in 0.5 degrees
  uint16_t estado;
};

// Message 4: week, time of week, the channel count and 12 blocks of 15 bytes. 188 bytes.
inline std::string Mensaje_Sirf_4(uint16_t semana, uint32_t tow, uint8_t canales, std::vector<CanalSirf> const& c) {
  std::string p(1, '\x04');
  Pon16(p, semana);
  Pon32(p, tow);
  p += static_cast<char>(canales);
  for (std::size_t i = 0; i < 12; ++i) {
    CanalSirf k = i < c.size() ? c[i] : CanalSirf{0, 0, 0, 0};
    p += static_cast<char>(k.id);
    p += static_cast<char>(k.azimut);
    p += static_cast<char>(k.elevacion);
    Pon16(p, k.estado);
    p += std::string(10, '\x28');  // C/N0 of the ten measurements
  }
  return p;
}

}  // namespace quorv_test
