/*
 * Builds, sends and reads the DLE-framed packets of the Garmin serial link, keeping nothing
 * between calls. Outgoing packets go through Envia, which has Frame lay out the bytes and writes
 * them in one piece. Incoming ones are collected by Recibe_Lanza, which first hunts for a frame
 * start, or by RecibeTrans, which demands it at the first byte; both hand the held bytes to
 * Completa_Y_Decodifica to read the rest, unstuff and check. Failures travel as thrown TErrorPr,
 * and Recibe alone turns them into a false result, which Envia_Con_ACK needs in order to try
 * again.
 */
#include "engine/gps/protocolo_garmin.h"

#include <chrono>
#include <thread>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "engine/gps/puerto_com.h"

namespace {

// Reads of 8 bytes without a DLE tolerated before the line is taken for another protocol's.
constexpr int32_t kMaxLecturasSinDLE = 20;
constexpr int32_t kBloqueLectura = 8;
// RecibeTrans reads one byte less: its frames are at least 8 bytes and the line is already moving.
constexpr int32_t kBloqueLecturaTrans = 7;
constexpr int32_t kPausaAntesTrans = 5;

void Pausa(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Looked up on every call, so a changed setting takes effect at the next receive.
int32_t Timeout_Defecto() { return TConfig::Global().Link_Settings()->Comm_Timeout_Garmin; }

// Up to `maximo` bytes appended to `bytes`; the count read.
int32_t Lee(TPuertoCom& port, int32_t timeout, int32_t maximo, std::vector<uint8_t>& bytes) {
  DString texto;
  // A negative count is treated like silence, so callers test for 0 alone. The bytes are copied by
  // count because a packet may contain zeros, which would end a C string early.
  int32_t n = port.Read(timeout, texto, maximo, true);
  if (n <= 0) return 0;
  auto const* p = reinterpret_cast<uint8_t const*>(texto.c_str());
  bytes.insert(bytes.end(), p, p + n);
  return n;
}

[[noreturn]] void Falla(char const* mensaje, std::vector<uint8_t> const& bytes) {
  TErrorPr::Throw_New(true, mensaje, TProtocoloGarmin::Bytes_Texto(bytes).c_str());
}

}  // namespace

TProtocoloGarmin::TProtocoloGarmin() : TProtocolo("Garmin", "GAR") {}

int32_t TProtocoloGarmin::Forced_Baud_Rate(TPuertoCom&, int32_t) { return 9600; }
bool TProtocoloGarmin::Capability_45() { return true; }

void TProtocoloGarmin::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign(1, 9600);
  default_speed = 9600;
}

// The size byte counts the data before stuffing, so the receiver must unstuff to find the end. A
// packet with id 254 and no data has sum 254 and checksum 2, giving 10 FE 00 02 10 03 in
// hexadecimal.
std::vector<uint8_t> TProtocoloGarmin::Frame(TPaqueteRx const& paquete) {
  uint8_t const id = static_cast<uint8_t>(paquete.Id & 0xFF);
  uint8_t const n = static_cast<uint8_t>(paquete.Data.size());
  std::vector<uint8_t> cuerpo;
  cuerpo.reserve(paquete.Data.size() + 3);
  cuerpo.push_back(id);
  cuerpo.push_back(n);
  cuerpo.insert(cuerpo.end(), paquete.Data.begin(), paquete.Data.end());
  uint32_t suma = 0;
  for (uint8_t b : cuerpo) suma += b;
  // Two's complement of the sum, so that id, size, data and checksum add up to 0 modulo 256, which
  // is what the receiving side tests.
  cuerpo.push_back(static_cast<uint8_t>(-suma & 0xFF));
  std::vector<uint8_t> trama;
  trama.reserve(2 * cuerpo.size() + 3);
  trama.push_back(kDLE);
  for (uint8_t b : cuerpo) {
    trama.push_back(b);
    if (b == kDLE) trama.push_back(kDLE);
  }
  trama.push_back(kDLE);
  trama.push_back(kETX);
  return trama;
}

void TProtocoloGarmin::Envia(TPuertoCom& port, TPaqueteRx const& paquete, bool purge) {
  // Must come before Frame, which keeps only the low 8 bits of the length: 256 data bytes would be
  // announced as 0.
  if (paquete.Length() > TPaqueteRx::kMaxDatos) {
    DString detalle = Pid_Texto(paquete);
    TErrorPr::Throw_New(true, "Garmin packet too long", detalle.c_str());
  }
  std::vector<uint8_t> trama = Frame(paquete);
  if (purge) port.Purge(true);
  port.Write(reinterpret_cast<char const*>(trama.data()), static_cast<int32_t>(trama.size()), true);
}

void TProtocoloGarmin::Completa_Y_Decodifica(TPuertoCom& port, std::vector<uint8_t>& b, int32_t timeout,
                                             TPaqueteRx& paquete) {
  // Completion: count the stuffed bytes of what is held and read exactly what the frame still lacks.
  for (;;) {
    int32_t const h = static_cast<int32_t>(b.size());
    // The size byte follows the id, which is itself stuffed when it is 0x10.
    int32_t const pos_size = h > 2 && b[1] == kDLE && b[2] == kDLE ? 3 : 2;
    // Until the size byte has arrived n counts as 0, which makes the first estimate too low but
    // never too high; the next round corrects it.
    int32_t const n = pos_size < h ? b[static_cast<size_t>(pos_size)] : 0;
    int32_t stuffed = 0;
    bool cerrado = false;
    // Starts after the leading DLE, which has no partner. The scan restarts from there after each
    // read, because a DLE that was the last byte held can be judged only once its successor is in.
    for (int32_t i = 1; i + 1 < h; ++i) {
      if (b[static_cast<size_t>(i)] != kDLE) continue;
      uint8_t const sig = b[static_cast<size_t>(i + 1)];
      if (sig == kETX) {
        if (i + 1 != h - 1) Falla("Error: Mensaje continua tras 0x10 0x03", b);
        cerrado = true;
        break;
      }
      if (sig != kDLE) Falla("Error: Caracter no correcto tras 0x10", b);
      ++stuffed;
      // Skips the partner, so that in 10 10 10 03 the first two bytes are one data byte and the
      // last two the end of the frame.
      ++i;
    }
    if (cerrado) break;
    // The 6 are DLE, id, size, checksum, DLE and ETX. With 8 bytes held, size 10 and one stuffed
    // pair seen, 1 + 10 + 6 - 8 = 9 are still to come. Pairs among those raise the count in the
    // next round, so the read never runs past a well-formed frame into the following one.
    int32_t const faltan = stuffed + n + 6 - h;
    if (faltan == 0) break;
    if (faltan < 0) {
      DString mensaje("No Calculo bien los faltan ");
      mensaje << faltan << "," << (n + 6) << "," << stuffed << "," << h;
      TErrorPr::Throw_New(true, mensaje.c_str(), Bytes_Texto(b).c_str());
    }
    if (Lee(port, timeout, faltan, b) == 0) Falla("Mensaje RX corto, en bucle Transrec", b);
  }

  // Unstuffing: the leading DLE and the closing ETX are never doubled.
  std::vector<uint8_t> f;
  f.reserve(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    f.push_back(b[i]);
    if (i >= 1 && i + 2 < b.size() && b[i] == kDLE && b[i + 1] == kDLE) ++i;
  }

  if (f.size() < 6) Falla("Paquete erroneo, demasiado corto", f);
  if (f[0] != kDLE) Falla("Paquete no empieza por DLE", f);
  size_t const n = f[2];
  // Together with the minimum of 6 above, this keeps the indexes up to 5 + n below inside the
  // vector.
  if (f.size() != n + 6) {
    DString mensaje("Paquete de longitud discordante ");
    mensaje << static_cast<int32_t>(f.size()) << " " << static_cast<int32_t>(n + 6);
    Falla(mensaje.c_str(), f);
  }
  if (f[4 + n] != kDLE) Falla("Paquete no acaba por DLE", f);
  if (f[5 + n] != kETX) Falla("Paquete no acaba por EOF", f);
  uint32_t suma = 0;
  for (size_t i = 1; i <= 3 + n; ++i) suma += f[i];
  if ((suma & 0xFF) != 0) Falla("Error de Checksum", f);

  // Filled before the NAK test, so after a NAK the caller of Recibe gets false but still finds the
  // packet, and Envia_Con_ACK can name its id in the error detail.
  paquete = TPaqueteRx(f[1], f.data() + 3, static_cast<int32_t>(n));
  if (paquete.Id == garmin_pid::Nak_Byte) {
    TErrorPr::Throw_New(true, TIdiomaDefGPS::Texto('M', 67).c_str(), Pid_Texto(paquete).c_str());
  }
}

void TProtocoloGarmin::Recibe_Lanza(TPuertoCom& port, TPaqueteRx& paquete, int32_t timeout) {
  if (timeout < 1) timeout = Timeout_Defecto();
  int32_t lecturas_descartadas = 0;
  int32_t bytes_descartados = 0;
  std::vector<uint8_t> b;
  for (;;) {
    b.clear();
    int32_t const n = Lee(port, timeout, kBloqueLectura, b);
    if (n == 0) {
      DString detalle("No response TProtocoloGarmin::Recibe 1 ");
      detalle << lecturas_descartadas << " " << bytes_descartados << " " << timeout;
      No_Responde_Error(detalle.c_str()).Throw();
    }
    if (n <= 2) Falla("Mensaje RX corto", b);
    // Position in the block where the frame is taken to start; -1 means no DLE was found. It can
    // equal n, when DLE ETX are the last two bytes and the next frame has not begun.
    int32_t inicio = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (b[static_cast<size_t>(i)] != kDLE) continue;
      // DLE ETX closes an earlier frame: the next one starts after it.
      inicio = i + 1 < n && b[static_cast<size_t>(i + 1)] == kETX ? i + 2 : i;
      break;
    }
    if (inicio < 0) {
      ++lecturas_descartadas;
      bytes_descartados += n;
      if (lecturas_descartadas > kMaxLecturasSinDLE) Falla("Wrong data received from the GPS", b);
      continue;
    }
    // Reads as many bytes as will be dropped from the front, so the block keeps its length. With 8
    // bytes and the DLE at index 5, 5 more are read and the first 5 erased, leaving 8 that begin
    // with the DLE.
    if (inicio > 0) {
      int32_t recibidos = 0;
      while (recibidos < inicio) {
        int32_t const k = Lee(port, timeout, inicio - recibidos, b);
        if (k == 0) break;
        recibidos += k;
      }
      if (recibidos < inicio) No_Responde_Error("No response TProtocoloGarmin::Recibe 2").Throw();
      b.erase(b.begin(), b.begin() + inicio);
    }
    break;
  }
  Completa_Y_Decodifica(port, b, timeout, paquete);
}

bool TProtocoloGarmin::Recibe(TPuertoCom& port, TPaqueteRx& paquete, TErrorPr& error, int32_t timeout) {
  try {
    Recibe_Lanza(port, paquete, timeout);
    return true;
  } catch (TErrorPr const& e) {
    error = e;
    return false;
  }
}

void TProtocoloGarmin::Recibe_Paquete(TPuertoCom& port, TPaqueteRx& paquete, int32_t timeout) {
  Recibe_Lanza(port, paquete, timeout);
}

void TProtocoloGarmin::RecibeTrans(TPuertoCom& port, TPaqueteRx& paquete, TPaqueteRx const& envio) {
  Pausa(kPausaAntesTrans);
  // Not purged, because a purge could discard bytes of the device's answer that are already
  // waiting.
  Envia(port, envio, false);
  int32_t const timeout = Timeout_Defecto();
  std::vector<uint8_t> b;
  int32_t const n = Lee(port, timeout, kBloqueLecturaTrans, b);
  if (n == 0) No_Responde_Error("No response TProtocoloGarmin::RecibeTrans").Throw();
  if (n <= 2) Falla("Mensaje RX corto", b);
  if (b[0] != kDLE) Falla("Comunication error: A Garmin serial packet does not starts with DLE", b);
  Completa_Y_Decodifica(port, b, timeout, paquete);
}

void TProtocoloGarmin::Envia_Con_ACK(TPuertoCom& port, TPaqueteRx const& paquete, bool read_twice,
                                     int32_t tries) {
  // The ACK carries the id of the packet it confirms, and the comparisons below cover it: an ACK
  // for another packet does not count as success.
  TPaqueteRx const ack(garmin_pid::Ack_Byte, static_cast<uint16_t>(paquete.Id));
  DString detalle("No hay respuesta ACK al enviar Orden");
  for (int32_t intento = 0; intento < tries; ++intento) {
    if (intento > 0) Pausa(kPausaReintentoACK);
    // The purge clears leftovers of the previous try, so a late answer is not mistaken for the
    // reply to this one.
    Envia(port, paquete, true);
    TPaqueteRx recibido;
    TErrorPr error;
    bool ok = Recibe(port, recibido, error, 0);
    // The second read happens only after a valid packet that is not the ACK; a time-out or a
    // damaged frame goes straight to the next try.
    if (ok && read_twice && recibido != ack) ok = Recibe(port, recibido, error, 0);
    if (ok && recibido == ack) return;
    detalle = "No hay respuesta ACK al enviar Orden ";
    detalle += Pid_Texto(recibido);
  }
  TErrorPr::Throw_New(true, TIdiomaDefGPS::Texto('M', 1).c_str(), detalle.c_str());
}

void TProtocoloGarmin::Envia_Y_Recibe(TPuertoCom& port, TPaqueteRx const& paquete, TPaqueteRx& respuesta) {
  Envia(port, paquete, true);
  Recibe_Paquete(port, respuesta, 0);
}

// Returned rather than thrown, so the caller decides when to throw; the flag marks silence on the
// line as opposed to a damaged frame.
TErrorPr TProtocoloGarmin::No_Responde_Error(char const* detail) {
  TErrorPr e(true, TIdiomaDefGPS::Texto('M', 1).c_str(), detail);
  e.No_Response = true;
  return e;
}

DString TProtocoloGarmin::Pid_Texto(TPaqueteRx const& paquete) {
  DString t("Pid=");
  t << static_cast<int32_t>(paquete.Id) << " datos.len=" << paquete.Length();
  return t;
}

DString TProtocoloGarmin::Bytes_Texto(uint8_t const* bytes, int32_t n) {
  DString t("L=");
  t << n << " ";
  for (int32_t i = 0; i < n; ++i) t << static_cast<int32_t>(bytes[i]) << ",";
  return t;
}
