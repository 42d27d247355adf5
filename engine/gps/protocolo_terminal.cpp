#include "engine/gps/protocolo_terminal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/gps/puerto_com.h"
#include "platform/tick_count.h"

namespace {

// Milliseconds of each line read of the NMEA family, Magellan and APRS.
constexpr int32_t kReadTimeoutLineas = 500;

constexpr int32_t kNmeaSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};
// NMEA 0183's own speed.
constexpr int32_t kNmeaDefaultSpeed = 4800;

// Bytes of one port read of the sentence reader, and the pending bytes past which a stream without a
// sentence is taken for another protocol.
constexpr int32_t kLecturaNmea = 1000;
constexpr std::size_t kMaxSinNmea = 100;
// Each extra device read within one port read weighs this much in the read-time statistic.
constexpr int32_t kPesoLecturaExtra = 10000;

char const kTextoNoNmea[] = "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.";
char const kTextoSinNmea[] = " Error receiving NMEA, no message received! ";

std::string Pendientes(TRscombase const& port) {
  // The pending bytes may hold a 0 byte: the length is what tells.
  int32_t n = port.Pending.IsEmpty() ? 0 : port.Pending_Length;
  return std::string(port.Pending.c_str(), static_cast<std::size_t>(std::max<int32_t>(n, 0)));
}

void Pon_Bytes(DString& texto, char const* bytes, std::size_t n) {
  char* p = texto.pchar(static_cast<int>(n + 1));
  std::memcpy(p, bytes, n);
  p[n] = '\0';
}

void Pon_Pendientes(TRscombase& port, std::string const& bytes) {
  Pon_Bytes(port.Pending, bytes.data(), bytes.size());
  port.Pending_Length = static_cast<int32_t>(bytes.size());
}

// The start and the LF of the first complete sentence, or false.
bool Busca_Sentencia(std::string const& bytes, std::size_t& inicio, std::size_t& lf) {
  std::size_t desde = 0;
  for (;;) {
    lf = bytes.find('\n', desde);
    if (lf == std::string::npos) return false;
    std::size_t dolar = bytes.rfind('$', lf);
    if (dolar != std::string::npos && dolar >= desde) {
      inicio = dolar;
      return true;
    }
    desde = lf + 1;
  }
}

}  // namespace

int32_t TProtocolo_Terminal::Read_NMEA_Line(TPuertoCom& port, DString& sentence, bool wait, int32_t& read_time,
                                            TErrorPr& error) {
  std::string bytes = Pendientes(port);
  std::size_t inicio = 0, lf = 0;
  bool hallada = Busca_Sentencia(bytes, inicio, lf);
  read_time = 0;
  int32_t esperado = 0;
  int32_t const limite = TConfig::Global().Link_Settings()->Comm_NNEA_Timeout;
  int32_t const timeout = wait ? 100 : 1;
  while (!hallada && (esperado < limite || !wait)) {
    DString leido;
    uint32_t t0 = plat::TickCount();
    int32_t n = port.Read(timeout, leido, kLecturaNmea, false);
    int32_t transcurrido = static_cast<int32_t>(plat::TickElapsed(t0, plat::TickCount()));
    read_time += transcurrido + std::max<int32_t>(port.Read_Calls - 1, 0) * kPesoLecturaExtra;
    esperado += std::max(timeout, transcurrido);
    if (n > 0) {
      if (wait && bytes.size() < kMaxSinNmea) esperado = 0;
      bytes.append(leido.c_str(), static_cast<std::size_t>(n));
      hallada = Busca_Sentencia(bytes, inicio, lf);
    }
    if (!wait) break;
  }
  if (hallada) {
    Pon_Bytes(sentence, bytes.data() + inicio, lf - inicio + 1);
    Pon_Pendientes(port, bytes.substr(lf + 1));
    return static_cast<int32_t>(lf);
  }
  Pon_Pendientes(port, bytes);
  if (!wait) return -1;
  if (bytes.size() > kMaxSinNmea) {
    RegistraComun((std::string(kTextoNoNmea) + bytes + "@").c_str(), true);
    error = TErrorPr(false, kTextoNoNmea, bytes.c_str());
  } else if (port.Port_Id == kPuertoVirtual) {
    error = TErrorPr(true, "", "");
  } else {
    RegistraComun(kTextoSinNmea, true);
    error = TErrorPr(true, kTextoSinNmea, "");
  }
  return -1;
}

TProtocolo_Terminal::TProtocolo_Terminal(char const* name, char start_char, int32_t read_timeout,
                                         char const* short_name)
    : TProtocolo(name, short_name), Read_Timeout(read_timeout), Start_Char(start_char) {}

TProtocoloNMEA::TProtocoloNMEA() : TProtocolo_Terminal("NMEA", '$', kReadTimeoutLineas, "NMEA") {}

void TProtocoloNMEA::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = true;
}
int32_t TProtocoloNMEA::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
void TProtocoloNMEA::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign(std::begin(kNmeaSpeeds), std::end(kNmeaSpeeds));
  default_speed = kNmeaDefaultSpeed;
}
bool TProtocoloNMEA::Capability_45() { return false; }

TProtocolo_MLR_Nmea::TProtocolo_MLR_Nmea() {
  Name = "MLR nmea mode";
  Short_Name = "MLR";
}
void TProtocolo_MLR_Nmea::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
int32_t TProtocolo_MLR_Nmea::Forced_Baud_Rate(TPuertoCom&, int32_t) { return 4800; }

TProtocolo_Kenwood_Nmea::TProtocolo_Kenwood_Nmea() {
  Name = "Kenwood nmea";
  Estado.Accept_WPL = true;
}
void TProtocolo_Kenwood_Nmea::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}

TProtocoloMagellan::TProtocoloMagellan() : TProtocolo_Terminal("Magellan", '$', kReadTimeoutLineas, "MAG") {}
int32_t TProtocoloMagellan::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocoloMagellan::Capability_45() { return false; }

TProtocolo_APRS::TProtocolo_APRS() : TProtocolo_Terminal("APRS", '\0', kReadTimeoutLineas, nullptr) {}
void TProtocolo_APRS::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
int32_t TProtocolo_APRS::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_APRS::Capability_45() { return false; }

bool TProtocolo_Terminal::Read_Line(TPuertoCom& port, DString& line, int32_t& index, TErrorPr& error, bool report,
                                    int32_t empty_limit, int32_t largest) {
  std::string texto = Pendientes(port);
  if (texto.find(Terminator) == std::string::npos) {
    int32_t const maximo = largest > 0 ? largest : kLecturaNmea;
    int32_t vacias = 0;
    int32_t n = 0;
    DString leido;
    for (;;) {
      n = port.Read(Read_Timeout, leido, maximo, true);
      if (n > 0) break;
      if (++vacias >= std::max<int32_t>(empty_limit, 1)) break;
    }
    if (n <= 0 && report) {
      error = TErrorPr(true, TIdiomaDefGPS::Texto('M', 1), " Se han dejado de recibir paquetes");
      return false;
    }
    if (n > 0) {
      texto.append(leido.c_str(), static_cast<std::size_t>(n));
      // A short read is usually the first part of a line still arriving.
      if (n < 100) {
        int32_t m = port.Read(Read_Timeout, leido, maximo, true);
        if (m > 0) texto.append(leido.c_str(), static_cast<std::size_t>(m));
      }
    }
    ++Lines_Read;
  }
  std::size_t fin = texto.find(Terminator);
  if (fin != std::string::npos) {
    ++Lines_Terminated;
  } else if (texto.empty()) {
    line.Empty();
    index = -1;
    Pon_Pendientes(port, texto);
    return true;
  } else {
    fin = texto.size() - 1;
  }
  Pon_Bytes(line, texto.data(), fin);
  index = static_cast<int32_t>(fin);
  Pon_Pendientes(port, texto.substr(fin + 1));
  return true;
}
