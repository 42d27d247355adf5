/*
 * Talks to MLR receivers in two ways: as NMEA text at 4800 baud and as binary packets at 19200 or
 * 38400. TProtocoloMLR builds on TProtocolo_MLR_Nmea: it replaces the track and waypoint downloads
 * with binary ones, reads routes from the sentences, and keeps the text uploads, reading waypoints
 * back to check them. A binary transfer resets the link, writes its command, changes the port
 * speed, then lets one TPaqueteMLR find the start packet and read data until the end packet.
 * Read_Binary serves bytes held in the port's Pending buffer first, so that buffer is emptied when
 * the stream changes speed or form.
 */
#include "engine/gps/protocolo_mlr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/dialogo_comm.h"
#include "engine/gps/nmea_propietarias.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "platform/tick_count.h"

namespace {

constexpr int32_t kVelocidadMLR = 4800;
constexpr int32_t kLecturasVacias = 8;
// Sets the progress range of the binary track download. It is no limit: a longer track is still
// read to its end packet.
constexpr int32_t kPuntosEsperados = 8000;
// Lines that are not PMLR after which Identify changes its status text, and (keep-trying clear)
// gives up: an NMEA receiver would otherwise hold the detection on MLR for ever.
constexpr int32_t kMaxLineasAjenas = 20;
// Waypoint sentences with a name not starting "TR" that the text track download passes over before
// its track starts; the eleventh throws.
constexpr int32_t kFallosTR = 10;
// Metres between an uploaded waypoint and the copy read back, above which the upload counts as
// failed.
constexpr double kToleranciaSubida = 10.0;
// Seconds from 1970 to the receivers' epoch, 1980-01-06 00:00:00 UTC.
constexpr double kEpocaMLR = 315964800.0;
// Degrees per unit of a signed 32-bit angle, where 2^31 units are 180 degrees: 0x40000000 gives
// 90, 0xC0000000 gives -90.
constexpr double kUnidadGrado = 180.0 / 2147483648.0;
constexpr int32_t kDatumWGS84 = 0;
char const kTextoVolLibre[] = "MLR  SP24XC 2.70  VL1  21/01/02   VOL LIBRE";

// Taken from the steady clock, so a change of the system time neither stretches nor cuts a
// timeout.
int64_t Ahora_Ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

DString Texto_M(int n) { return TIdiomaDefGPS::Texto('M', n); }

[[noreturn]] void Lanza_Cancelado(bool reintentable = false) {
  TErrorPr::Throw_New(reintentable, Texto_M(8).c_str(), "");
}

void Comprueba_Cancel(TCancelFlag cancel, bool reintentable = false) {
  if (Cancel_Set(cancel)) Lanza_Cancelado(reintentable);
}

void Rango(TEventoGPS* post, int32_t n) {
  if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(n), 0);
}
void Paso(TEventoGPS* post, LPARAM posicion, WPARAM valor = 2) {
  if (post != nullptr) post->Post(kMensajePasoProgreso, valor, posicion);
}
void Publica(TEventoGPS* post, DString const& texto) {
  if (post != nullptr) post->Post(kMensajeTextoEstado, reinterpret_cast<WPARAM>(Status_Text(texto.c_str())), 0);
}

void Escribe(TPuertoCom& port, char const* texto) { port.Write(texto, -1, true); }

void Escribe(TPuertoCom& port, TNmeaSentence const& s) {
  DString salida;
  s.Compose(salida);
  port.Write(salida.c_str(), salida.strlen(), true);
}

// The bytes as hexadecimal pairs, for error details.
DString Hex(uint8_t const* b, int32_t n) {
  DString r;
  // Two digits, a space and the terminator fill the four characters exactly. The last space is
  // trimmed at the end, so 8B 01 gives "8B 01".
  char par[4];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(par, sizeof par, "%02X ", b[i]);
    r += par;
  }
  r.Trim();
  return r;
}

// Marked retryable, since a packet damaged or cut short on the line may arrive whole at the next
// attempt.
[[noreturn]] void Falla_Paquete(char const* mensaje, DString const& detalle) {
  TErrorPr::Throw_New(true, mensaje, detalle.c_str());
}

// Most significant byte first. The casts come before the shifts because a byte of 0x80 or more
// shifted by 24 as a plain int would run into the sign bit.
uint32_t Be32(uint8_t const* b) {
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

// 24 bits in 0.1 m, negative when bit 19 is set (the bits above it are then ones).
double Altitud_MLR(uint8_t const* b) {
  // FF FF 9C has bit 19 set and extends to -100, so -10.0 m; 00 27 10 is 10000, so 1000.0 m.
  int32_t v = (static_cast<int32_t>(b[0]) << 16) | (b[1] << 8) | b[2];
  if ((v & 0x80000) != 0) v |= ~0xFFFFF;
  else v &= 0xFFFFF;
  return v / 10.0;
}

// Latitude comes first, then longitude, four bytes each. On false, p is left untouched, so callers
// can drop the record without undoing anything. A signed 32-bit angle spans -180 to just under
// 180, so in practice it is the latitude that can fall out of range.
bool Posicion_MLR(uint8_t const* b, TPuntoCoord& p) {
  double lat = static_cast<int32_t>(Be32(b)) * kUnidadGrado;
  double lon = static_cast<int32_t>(Be32(b + 4)) * kUnidadGrado;
  if (!(lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0)) return false;
  TPuntoCoord nuevo = p;
  nuevo.Set_Position(TPuntoGrados(lon, lat));
  nuevo.Change_Datum(kDatumWGS84, -1);
  p = nuevo;
  return true;
}

// Numero counts slots and Existe tells which are filled, so the number of real waypoints has to be
// counted this way.
int32_t Cuenta(TBalizasBase const& lista) {
  int32_t n = 0;
  for (int32_t i = 0; i < lista.Numero(); ++i) n += lista.Existe(i) ? 1 : 0;
  return n;
}

// The index of the waypoint named so (without regard to case), or -1.
int32_t Busca_Nombre(TBalizasBase const& lista, char const* nombre) {
  for (int32_t i = 0; i < lista.Numero(); ++i) {
    if (lista.Existe(i) && strcasecmp(lista.Waypoint(i).nom.c_str(), nombre) == 0) return i;
  }
  return -1;
}

// Throws instead of returning null, so callers use the pointer without a check. The error is not
// retryable: another attempt would meet the same list.
TVolGPS* Primer_Track(TListaVolGPS& tracks) {
  for (int32_t t = 0; t < tracks.Count(); ++t) {
    if (tracks.Exists(t)) return &tracks[t];
  }
  TErrorPr::Throw_New(false, "MLR: no track to receive the points", "");
}

}  // namespace

// ---- commands ----

void Append_Sum_Checksum(DString& command) {
  // A plain sum of the characters, '$' and commas included, not the XOR that NMEA uses. It is cut
  // to 16 bits, so it prints as exactly four digits. The unsigned cast keeps characters above 127
  // from being subtracted.
  uint32_t suma = 0;
  for (char const* p = command.c_str(); *p != '\0'; ++p) suma += static_cast<unsigned char>(*p);
  char cs[16];
  std::snprintf(cs, sizeof cs, "%04X\r\n", suma & 0xFFFFu);
  command += cs;
}

// For track 2 the text "$PMLR,58,03,2," sums to 785, which is 0x0311, so the command is
// "$PMLR,58,03,2,0311" and a line end. The last comma is part of the sum and must be there before
// the checksum is added.
DString Track_Choice_Command(int32_t track) {
  DString c;
  c.Dsprintf("$PMLR,58,03,%d,", track);
  Append_Sum_Checksum(c);
  return c;
}

// ---- records ----

bool Decode_Track_Record(TDatoMLR const& record, TPuntVol& point) {
  // The size check covers the fixed offsets read below: seconds at 2, latitude at 6, longitude at
  // 10, altitude at 14 to 16, and flags with satellites at 17. Nothing is written to the point
  // until the position has been accepted, so a false return leaves it as it was.
  if (record.Bytes.size() < static_cast<size_t>(TDatoMLR::kBytesTrack)) return false;
  auto const* b = reinterpret_cast<uint8_t const*>(record.Bytes.data());
  TPuntoCoord p = point.posicion;
  if (!Posicion_MLR(b + 6, p)) return false;
  p.altitud = static_cast<float>(Altitud_MLR(b + 14));
  point.posicion = p;
  // The count is unsigned seconds added to a double, so it cannot overflow. A raw 86400 gives
  // 316051200, one day after the epoch; no leap seconds are applied here.
  point.tiempo = kEpocaMLR + Be32(b + 2);
  // Byte 17 holds two values. A low half of zero sets kUnido and any other clears it; the high
  // half is the satellite count, 0 to 15. So 0x70 sets kUnido with 7 satellites, and 0x71 clears
  // it with the same 7.
  if ((b[17] & 0x0F) != 0) point.flags = static_cast<uint8_t>(point.flags & ~TPuntVol::kUnido);
  else point.flags = static_cast<uint8_t>(point.flags | TPuntVol::kUnido);
  point.satelites = static_cast<int8_t>(b[17] >> 4);
  return true;
}

bool Decode_Waypoint_Record(TDatoMLR const& record, TBaliza& waypoint) {
  // Offsets here differ from a track record: the name is in bytes 0 to 5, the position at 10 and
  // the altitude at 18 to 20.
  if (record.Bytes.size() < static_cast<size_t>(TDatoMLR::kBytesWaypoint)) return false;
  auto const* b = reinterpret_cast<uint8_t const*>(record.Bytes.data());
  TPuntoCoord p = waypoint.posicion;
  if (!Posicion_MLR(b + 10, p)) return false;
  p.altitud = static_cast<float>(Altitud_MLR(b + 18));
  char nombre[7];
  for (int i = 0; i < 6; ++i) {
    char c = static_cast<char>(b[i]);
    // Filler bytes become spaces so that Trim can remove them at the ends; a zero left in place
    // would end the string early. 'B', '1', 0x19, 0x19, 0, 0 gives "B1".
    nombre[i] = (c == 0x19 || c == '\0') ? ' ' : c;
  }
  nombre[6] = '\0';
  DString n(nombre);
  n.Trim();
  waypoint.nom = n.c_str();
  waypoint.posicion = p;
  return true;
}

// ---- packets ----

int32_t Read_Binary(TPuertoCom& port, uint8_t* out, int32_t n, int32_t timeout_ms) {
  // Returns the bytes obtained, which may be fewer than n after a timeout, so a caller that needs
  // them all must compare the count.
  int32_t leidos = 0;
  // Pending_Length gives the amount, not the string length, because binary data may contain zeros.
  // It is held between zero and the buffer's own size less one.
  int32_t const pendientes = std::min<int32_t>(std::max<int32_t>(port.Pending_Length, 0),
                                               std::max(port.Pending.clentot() - 1, 0));
  if (pendientes > 0) {
    int32_t const k = std::min(pendientes, n);
    std::memcpy(out, port.Pending.c_str(), static_cast<size_t>(k));
    // The rest goes through a separate string because it is written back to the front of the
    // buffer it came from. With 10 bytes pending and 6 asked for, 6 are delivered and 4 remain,
    // with Pending_Length 4.
    std::string resto(port.Pending.c_str() + k, static_cast<size_t>(pendientes - k));
    char* p = port.Pending.pchar(static_cast<int>(resto.size() + 1));
    std::memcpy(p, resto.data(), resto.size());
    p[resto.size()] = '\0';
    port.Pending_Length = static_cast<int32_t>(resto.size());
    leidos = k;
  }
  // The virtual port has nothing beyond its pending bytes, so a short count is returned at once
  // instead of waiting out the timeout.
  if (port.Port_Id == kPuertoVirtual && leidos < n) return leidos;
  // One deadline covers the whole request. Each read gets just the time left, so bytes trickling
  // in cannot extend the wait. A read that brings nothing ends it early.
  int64_t const fin = Ahora_Ms() + timeout_ms;
  while (leidos < n) {
    int64_t const queda = fin - Ahora_Ms();
    if (queda <= 0) break;
    DString texto;
    int32_t const k = port.Read(static_cast<int32_t>(queda), texto, n - leidos, true);
    if (k <= 0) break;
    std::memcpy(out + leidos, texto.c_str(), static_cast<size_t>(std::min(k, n - leidos)));
    leidos += std::min(k, n - leidos);
  }
  return leidos;
}

void TPaqueteMLR::Read_Packet(TPuertoCom& port, TCancelFlag cancel, bool tolerant) {
  // The six header bytes are the mark 0x8B, the number, the kind, the sub-kind and two that tell
  // the packet type. They stay in cabecera_ because Check_Packet_Word compares the last two and
  // puts all six in its error.
  uint8_t* h = cabecera_;
  for (;;) {
    Comprueba_Cancel(cancel);
    int32_t const n = Read_Binary(port, h, 6, kTimeout);
    if (n == 6 && h[0] != 0x8B) {
      if (!tolerant) Falla_Paquete("Error MLR-1", Hex(h, 6));
      // Finds the mark inside the six bytes and moves it to the front. For xx xx 8B 01 54 01, p is
      // 2: two more bytes are read, four move down and the new two complete the header. With no
      // mark in the block, p reaches 6 and the next six bytes are read.
      int32_t p = 1;
      while (p < 6 && h[p] != 0x8B) ++p;
      if (p < 6) {
        uint8_t mas[6];
        if (Read_Binary(port, mas, p, kTimeout) < p) Falla_Paquete("Error MLR-2", Hex(h, 6));
        std::memmove(h, h + p, static_cast<size_t>(6 - p));
        std::memcpy(h + 6 - p, mas, static_cast<size_t>(p));
      }
    }
    // n is still 6 after a realignment, so the shifted header is judged in this same pass.
    if (n == 6 && h[0] == 0x8B && (h[2] == 'T' || h[2] == 'W' || h[2] == 'R')) break;
    if (port.Port_Id == kPuertoVirtual && n < 6 && port.Pending_Length <= 0) {
      // Nothing more can come from memory: the reader would wait for ever.
      Falla_Paquete("Error MLR-10", Hex(h, std::max(n, 0)));
    }
  }
  Comprueba_Cancel(cancel);
  Number = h[1];
  Kind = static_cast<char>(h[2]);
  Sub_Kind = h[3];
  if (Sub_Kind != 1 && Sub_Kind != 2) Falla_Paquete("Error MLR-4", Hex(h, 6));
  // The last two header bytes tell the packets apart: "DE" begins DEBUT, 'F' begins FIN, and a
  // zero followed by a count announces records. An 'R' packet is accepted only as a start or an
  // end.
  if (h[4] == 'D' && h[5] == 'E') {
    Check_Packet_Word(port, "DEBUT");
    State = kInicio;
  } else if (h[4] == 'F') {
    Check_Packet_Word(port, "FIN");
    State = kFin;
  } else if (Kind == 'T' || Kind == 'W') {
    if (h[4] != 0) Falla_Paquete("Error MLR-5", Hex(h, 6));
    int32_t const n = h[5];
    int32_t const tam = Kind == 'T' ? TDatoMLR::kBytesTrack : TDatoMLR::kBytesWaypoint;
    // The count is one byte, so a packet has at most 255 records. Four bytes follow them and are
    // read along, though no record is made from them; left in the stream, they would be taken for
    // the next header.
    int32_t const total = n * tam + 4;
    std::string datos(static_cast<size_t>(total), '\0');
    auto* d = reinterpret_cast<uint8_t*>(&datos[0]);
    int32_t const leidos = Read_Binary(port, d, total, kTimeout);
    // Records are made only from bytes that arrived.
    if (leidos < total) Falla_Paquete("Error MLR-10", Hex(h, 6) + " " + Hex(d, std::max(leidos, 0)));
    // Replaced only once the whole packet has arrived. Start and end packets leave the earlier
    // records in place, so callers must look at State before using Records.
    Records.Clear(true);
    for (int32_t i = 0; i < n; ++i) Records.Insert(new TDatoMLR(d + i * tam, tam), -1);
    State = kDatos;
  } else {
    Falla_Paquete("Error MLR-5", Hex(h, 6));
  }
}

void TPaqueteMLR::Check_Packet_Word(TPuertoCom& port, char const* word) {
  uint8_t const* h = cabecera_;
  DString recibidos = Hex(h, 6);
  DString const mensaje = Texto_M(1);
  // Captures recibidos by reference, so the bytes appended further down also show in the later
  // errors.
  auto falla = [&](char const* codigo) { TErrorPr::Throw_New(true, mensaje.c_str(), codigo, recibidos.c_str()); };
  if (h[4] == 0 || h[5] == 0) falla("error MLR-6");
  // The caller has already matched the first letter, so the check begins at the second.
  if (static_cast<char>(h[5]) != word[1]) falla("error MLR-7");
  // Two letters came with the header; 3 remain for DEBUT and 1 for FIN. The 8-byte buffer limits
  // word to ten letters.
  int32_t const resto = static_cast<int32_t>(std::strlen(word)) - 2;
  uint8_t b[8] = {};
  int32_t const n = Read_Binary(port, b, resto, kTimeout);
  recibidos += " ";
  recibidos += Hex(b, std::max(n, 0));
  if (n < resto) falla("error MLR-8");
  if (std::memcmp(b, word + 2, static_cast<size_t>(resto)) != 0) falla("error MLR-9");
}

void TPaqueteMLR::Wait_For_Start(TPuertoCom& port, char kind, TCancelFlag cancel) {
  // Only the first read may search for the mark, since the stream can begin in mid-packet or with
  // noise after the speed change. From then on packets must follow one another exactly.
  bool primero = true;
  do {
    Read_Packet(port, cancel, primero);
    primero = false;
  } while (!(State == kInicio && Kind == kind) && !Cancel_Set(cancel));
  // A cancel also ends the loop, and here it becomes a throw. On a normal return State is
  // therefore kInicio and Kind is the one asked for.
  Comprueba_Cancel(cancel);
  // The start packet carries further bytes after its word, 12 for 'R' and 4 otherwise. They are
  // dropped here so the next Read_Packet begins on a header.
  uint8_t b[12];
  Read_Binary(port, b, kind == 'R' ? 12 : 4, kTimeout);
}

DString TPaqueteMLR::Describe_Packet() const {
  DString r;
  // Kind is zero until a packet has been read; printed as it is, it would end the text there, so a
  // space takes its place.
  r.Dsprintf("npaq=%d TX=%c tipoMsg=%d numdatos=%d", Number, Kind != 0 ? Kind : ' ', State, Records.Count());
  return r;
}

// ---- the NMEA mode ----

namespace {

// One line, parsed; read and parse failures are thrown (a cancel during a silence shows as the cancel).
void Lee_Sentencia(TProtocolo_Terminal& proto, TPuertoCom& port, TNmeaSentence& s, DString& linea,
                   TCancelFlag cancel, bool cancel_reintentable = false) {
  TErrorPr error;
  int32_t indice = -1;
  if (!proto.Read_Line_Logged(port, linea, indice, error, true, kLecturasVacias, 0, false)) {
    Comprueba_Cancel(cancel, cancel_reintentable);
    throw error;
  }
  linea.Saca_Returns_AntesDespues();
  if (!s.Parse(linea.c_str(), error)) throw error;
}

bool Es_WPL(TNmeaSentence const& s) { return s.Type == "WPL"; }

}  // namespace

TProtocolo_MLR_Nmea::TProtocolo_MLR_Nmea() {
  Name = "MLR nmea mode";
  Short_Name = "MLR";
}

void TProtocolo_MLR_Nmea::Reset_Link(TPuertoCom& port) {
  // The virtual port has no device and no transmit queue: nothing to wait for.
  bool const espera = port.Port_Id != kPuertoVirtual;
  // The speed goes back to 4800 before the reset command is written, because the command has to
  // leave at that speed. If the port is already there, it is not reopened and the 100 ms wait is
  // saved.
  if (espera && port.Baud_Rate != kVelocidadMLR) {
    port.Change_Baud_Rate(kVelocidadMLR, false);
    port.Escape_Function(5);
    plat::SleepMs(100);
  }
  port.Write(kComandoResetMLR, -1, false);
  // The purge would drop the command from the transmit queue: it must have left first.
  if (espera) plat::SleepMs(150);
  port.Purge(false);
  // Bytes left from a binary transfer would otherwise be handed to the next reader as the start of
  // its data.
  port.Pending.Empty();
  port.Pending_Length = 0;
}

// Returns the milliseconds the change took, which the downloads show in their status and error
// texts. A port that refuses the speed throws, since packets could not be read at the old one; at
// 4800 the port is left as it is.
int32_t TProtocolo_MLR_Nmea::Switch_Link_Speed(TPuertoCom& port, int32_t speed) {
  int64_t const inicio = Ahora_Ms();
  if (speed != kVelocidadMLR) {
    if (!port.Change_Baud_Rate(speed, false)) {
      TErrorPr::Throw_New(true, Texto_M(1).c_str(), "MLR: the port does not reopen at the transfer speed");
    }
    port.Escape_Function(5);
  }
  port.Purge(false);
  port.Pending.Empty();
  port.Pending_Length = 0;
  return static_cast<int32_t>(Ahora_Ms() - inicio);
}

bool TProtocolo_MLR_Nmea::Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t&,
                                   TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t,
                                   TErrorPr& error) {
  port.Escape_Function(5);
  Reset_Link(port);
  port.Write(kComandoIdentificaMLR, -1, true);
  // Without keep-trying a single empty read ends the attempt, so a detection that tries several
  // protocols is not held up by a silent port.
  int32_t const vacias = keep_trying ? kLecturasVacias : 1;
  int32_t ajenas = 0;
  auto cancelado = [&]() {
    Reset_Link(port);
    error = TErrorPr(false, Texto_M(8).c_str(), "");
    return false;
  };
  for (;;) {
    if (Cancel_Set(cancel)) return cancelado();
    DString linea;
    int32_t indice = -1;
    if (!Read_Line_Logged(port, linea, indice, error, true, vacias, 0, false)) {
      // A cancel during the silence is reported as the cancel, replacing the read error.
      if (Cancel_Set(cancel)) return cancelado();
      return false;
    }
    linea.Saca_Returns_AntesDespues();
    TNmeaSentence s;
    if (!s.Parse(linea.c_str(), error)) {
      if (Cancel_Set(cancel)) return cancelado();
      return false;
    }
    if (s.First_Word != "PMLR") {
      ++ajenas;
      if (!keep_trying && ajenas > kMaxLineasAjenas) {
        error = TErrorPr(true, Texto_M(17).c_str(), linea.c_str());
        return false;
      }
      // The first 20 foreign lines show text 4 and later ones text 17. Later ones are reached only
      // with keep-trying, as the check above returns on the 21st otherwise.
      Publica(post, Texto_M(ajenas <= kMaxLineasAjenas ? 4 : 17));
      continue;
    }
    int32_t const campos = s.Field_Count() - 1;
    if (s.Field(1) != "IDGPS") {
      error = TErrorPr(true, "Error MLR-16", linea.c_str());
      return false;
    }
    if (campos < 4) {
      DString m;
      m.Dsprintf("Error MLR-18 > %d", campos);
      error = TErrorPr(true, m.c_str(), linea.c_str());
      return false;
    }
    DString nombre(s.Field(3));
    // The name is field 3, with fields 6 and 7 added after a space when the sentence is long
    // enough: at 7 field 6 joins, at 8 field 7 too.
    if (campos >= 7) {
      nombre += " ";
      nombre += s.Field(6).c_str();
    }
    if (campos >= 8) {
      nombre += " ";
      nombre += s.Field(7).c_str();
    }
    device_name = nombre;
    if (texts != nullptr) {
      if (texts[0] != nullptr) *texts[0] = campos >= 5 ? DString(s.Field(5).c_str()) : DString();
      if (texts[1] != nullptr) {
        DString tercero = campos >= 4 ? DString(s.Field(4).c_str()) : DString();
        // A text that starts with byte 0xFF counts as empty. The cast is needed because plain char
        // may be signed and would then never equal 0xFF.
        if (static_cast<unsigned char>(tercero.c_str()[0]) == 0xFF) tercero.Empty();
        *texts[1] = tercero;
      }
    }
    Reset_Link(port);
    return true;
  }
}

void TProtocolo_MLR_Nmea::Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port,
                                          TCancelFlag cancel, bool, TTracksDisp const*) {
  Reset_Link(port);
  TVolGPS* track = Primer_Track(tracks);
  {
    // The write lock covers just the clearing; it must not be held while the loop below waits on
    // the port.
    TThreadBlockElem bloqueo(track, BlockElem_Escritura);
    track->puntos.Clear(true);
  }
  Rango(post, 1000);
  Publica(post, DString("Waiting for paquete TR0000"));
  int32_t fallos = 0;
  bool empezado = false;
  for (;;) {
    Comprueba_Cancel(cancel, true);
    TNmeaSentence s;
    DString linea;
    Lee_Sentencia(*this, port, s, linea, cancel, true);
    if (!Es_WPL(s)) continue;
    std::unique_ptr<TPuntVol> punto(new (std::nothrow) TPuntVol());
    Verifica_Ptr(punto.get(), sizeof(TPuntVol), 1);
    DString nombre(s.Field(5).c_str());
    nombre.Trim();
    if (!empezado) {
      if (strncmp(nombre.c_str(), "TR", 2) != 0) {
        if (++fallos > kFallosTR) TErrorPr::Throw_New(true, "No TR points received.", linea.c_str());
        continue;
      }
      // The receiver may be part way through its list when reading starts. Other TR points are
      // passed over, without counting as failures, until TR0000 comes round.
      if (strncmp(nombre.c_str(), "TR0000", 6) != 0) continue;
      empezado = true;
    }
    int32_t const numero = Read_WPWPL(s, *punto);
    TThreadBlockElem bloqueo(track, BlockElem_Escritura);
    int32_t const n = track->Num_Points();
    // The receiver repeats its list, so number 0 after at least one point means the track is
    // complete: 0, 1, 2, 0 gives three points.
    if (numero == 0 && n > 0) return;
    // Each number must equal the points stored so far. A lost or repeated sentence therefore stops
    // the download instead of leaving a gap in the track.
    if (numero != n) TErrorPr::Throw_New(true, "Error en el número de punto del track", linea.c_str());
    track->Add_Point(punto.release(), -1, true);
    Paso(post, n + 1);
  }
}

void TProtocolo_MLR_Nmea::Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                             TCancelFlag cancel) {
  waypoints.Vacia();
  Rango(post, 1000);
  for (;;) {
    Comprueba_Cancel(cancel);
    TNmeaSentence s;
    DString linea;
    Lee_Sentencia(*this, port, s, linea, cancel);
    if (!Es_WPL(s)) continue;
    std::unique_ptr<TBaliza> baliza(new (std::nothrow) TBaliza(nullptr));
    Verifica_Ptr(baliza.get(), sizeof(TBaliza), 1);
    Read_MLR_WPL(s, *baliza);
    // The list has no end mark that is looked for here; the first name already stored, ignoring
    // case, shows it has begun again.
    if (Busca_Nombre(waypoints, baliza->nom.c_str()) >= 0) return;
    // The list owns the waypoint only if it took it. On a refusal the unique_ptr still holds it
    // and frees it.
    if (waypoints.Insert_Waypoint(baliza.get(), -1, true) >= 0) baliza.release();
    Paso(post, Cuenta(waypoints));
  }
}

void TProtocolo_MLR_Nmea::Send_MLR_Waypoint(TPuertoCom& port, TBaliza const& waypoint) {
  TNmeaSentence s;
  Write_MLR_WPL(s, waypoint);
  Escribe(port, s);
  // No answer is read after a waypoint, so this pause is what spaces the sentences out for the
  // receiver.
  Upload_Sleep(500);
}

void TProtocolo_MLR_Nmea::Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                           TCancelFlag cancel) {
  Rango(post, Cuenta(waypoints));
  for (int32_t i = 0; i < waypoints.Numero(); ++i) {
    if (!waypoints.Existe(i)) continue;
    Send_MLR_Waypoint(port, waypoints.Waypoint(i));
    Paso(post, i);
    Comprueba_Cancel(cancel);
  }
}

void TProtocolo_MLR_Nmea::Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port,
                                        TCancelFlag cancel) {
  int32_t const n = route.Numero();
  // Five waypoints per route message, rounded up: 10 slots need 2 messages, 11 need 3 and an empty
  // route none.
  int32_t const m = n > 0 ? (n - 1) / 5 + 1 : 0;
  Rango(post, n + m);
  // Runs on through both loops, so progress does not jump back when the route messages follow the
  // waypoints. The waypoints go first, before the messages that refer to them.
  int32_t paso = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!route.Existe(i)) continue;
    Send_MLR_Waypoint(port, route.Waypoint(i));
    Paso(post, paso++);
    Comprueba_Cancel(cancel);
  }
  for (int32_t k = 0; k < m; ++k) {
    TNmeaSentence s;
    Write_MLR_GPRTE(s, m, k, 1, route);
    Escribe(port, s);
    Paso(post, paso++);
    Upload_Sleep(500);
    Comprueba_Cancel(cancel);
  }
}

// Does nothing, in keeping with Can_Download_Routes returning false; TProtocoloMLR overrides both.
void TProtocolo_MLR_Nmea::Download_Routes(TEventoGPS*, VectorP<TBalizasBase>&, TPuertoCom&, TCancelFlag) {}
void TProtocolo_MLR_Nmea::Turn_Off_Device(TPuertoCom&) {}
void TProtocolo_MLR_Nmea::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
int32_t TProtocolo_MLR_Nmea::Forced_Baud_Rate(TPuertoCom&, int32_t) { return kVelocidadMLR; }
// False although Identify is implemented above: TProtocoloMLR reuses that code and answers true.
bool TProtocolo_MLR_Nmea::Can_Identify() { return false; }
bool TProtocolo_MLR_Nmea::Can_Download_Waypoints() { return true; }
bool TProtocolo_MLR_Nmea::Can_Download_Routes() { return false; }
void TProtocolo_MLR_Nmea::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign({kVelocidadMLR});
  default_speed = kVelocidadMLR;
}
bool TProtocolo_MLR_Nmea::Get_Operation_Instructions(int32_t operation, DString& text) {
  text = Texto_M(operation == 3 || operation == 16 ? 44 : operation == 7 ? 36 : 47);
  return true;
}
// Operations 3 and 16 carry a warning, the same text as their instructions. For others text is
// left untouched, so callers must check the result.
bool TProtocolo_MLR_Nmea::Get_Operation_Warning(int32_t operation, DString& text) {
  if (operation != 3 && operation != 16) return false;
  text = Texto_M(44);
  return true;
}
int32_t TProtocolo_MLR_Nmea::Expected_Track_Points() { return kPuntosEsperados; }

// ---- the binary transfers ----

TProtocoloMLR::TProtocoloMLR() {
  Name = "MLR";
  Short_Name = "MLR";
}

// A speed the binary mode does not use becomes 38400, so a configured 9600 gives 38400. The
// downloads take both the command and the port speed from this result, which keeps the two ends
// equal.
int32_t TProtocoloMLR::Adjust_Baud_Rate(int32_t speed) { return speed == 19200 || speed == 38400 ? speed : 38400; }
bool TProtocoloMLR::Capability_57() { return false; }

bool TProtocoloMLR::Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                             TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                             TErrorPr& error) {
  bool ok = TProtocolo_MLR_Nmea::Identify(post, device_name, port, product_code, cancel, keep_trying, texts,
                                          operation, error);
  if (ok) {
    // Can_Download_Waypoints reads Device_Text under the same lock. It is stored only on success,
    // so a failed attempt keeps the last known name.
    TCriticalSectionLock l(&Seccion_Textos, true);
    Device_Text = device_name;
  }
  return ok;
}

void TProtocoloMLR::Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                                    bool, TTracksDisp const* chosen) {
  TVolGPS* track = Primer_Track(tracks);
  TPaqueteMLR paquete;
  try {
    Reset_Link(port);
    Upload_Sleep(200);
    Rango(post, Expected_Track_Points());
    // With no choice, or an Id below 1, no selection command is sent.
    if (chosen != nullptr && chosen->Id >= 1) {
      DString c = Track_Choice_Command(chosen->Id);
      Escribe(port, c.c_str());
      plat::SleepMs(200);
    }
    int32_t const velocidad = Adjust_Baud_Rate(port.Configured_Baud);
    // The command must go out before the port changes speed, because the receiver still listens at
    // 4800. The pause after it lets the text leave the port first.
    Escribe(port, velocidad == 19200 ? kComandoTrack19200 : kComandoTrack38400);
    plat::SleepMs(100);
    port.Pending.Empty();
    port.Pending_Length = 0;
    int32_t const ms = Switch_Link_Speed(port, velocidad);
    DString estado;
    estado.Dsprintf("%s (trk) %d", Texto_M(41).c_str(), ms);
    Publica(post, estado);
    paquete.Wait_For_Start(port, 'T', cancel);
    if (paquete.State != TPaqueteMLR::kInicio || paquete.Kind != 'T') {
      DString m;
      m.Dsprintf("Error MLR-11 %d", ms);
      TErrorPr::Throw_New(true, m.c_str(), paquete.Describe_Packet().c_str());
    }
    int32_t puntos = 0;
    for (;;) {
      paquete.Read_Packet(port, cancel, false);
      if (paquete.State == TPaqueteMLR::kFin) break;
      if (paquete.State != TPaqueteMLR::kDatos || paquete.Kind != 'T') {
        TErrorPr::Throw_New(true, "Error MLR-12", paquete.Describe_Packet().c_str());
      }
      for (int32_t i = 0; i < paquete.Records.Count(); ++i) {
        std::unique_ptr<TPuntVol> punto(new (std::nothrow) TPuntVol());
        Verifica_Ptr(punto.get(), sizeof(TPuntVol), 1);
        // A record that is too short or has an impossible latitude is passed over without being
        // counted; the transfer goes on.
        if (!Decode_Track_Record(paquete.Records[i], *punto)) continue;
        track->Append_Point_Projected(punto.release(), false);
        if (++puntos % 20 == 0) Paso(post, puntos, 3);
      }
    }
    if (puntos == 0) RegistraComun("Reading Track from MLR with 0 points", true);
    // Applies only when the device text matches in full, and after the last point is in, so that
    // the whole track shifts together and Recalculate sees the final times.
    if (track->dispositivo == kTextoVolLibre) track->Shift_Times_13s();
    Reset_Link(port);
    paquete.Records.Clear(true);
    track->Recalculate(true);
  } catch (...) {
    // The link is reset on failure and cancel as well as on success, so the next operation finds
    // the port at 4800 with nothing pending. The original error is then passed on unchanged.
    Reset_Link(port);
    throw;
  }
}

void TProtocoloMLR::Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                       TCancelFlag cancel) {
  TPaqueteMLR paquete;
  try {
    Reset_Link(port);
    Rango(post, 10);
    int32_t const velocidad = Adjust_Baud_Rate(port.Configured_Baud);
    Escribe(port, velocidad == 19200 ? kComandoWaypoints19200 : kComandoWaypoints38400);
    plat::SleepMs(100);
    port.Pending.Empty();
    port.Pending_Length = 0;
    // Started before the speed change, so the "Init ok" figure includes both the change and the
    // wait for the start packet, while ms is the change alone.
    int64_t const inicio = Ahora_Ms();
    int32_t const ms = Switch_Link_Speed(port, velocidad);
    DString estado;
    estado.Dsprintf("%s (wpt) %d", Texto_M(41).c_str(), ms);
    Publica(post, estado);
    paquete.Wait_For_Start(port, 'W', cancel);
    int32_t const espera = static_cast<int32_t>(Ahora_Ms() - inicio);
    if (paquete.State != TPaqueteMLR::kInicio || paquete.Kind != 'W') {
      DString m;
      m.Dsprintf("Error MLR-14 %d", ms);
      TErrorPr::Throw_New(true, m.c_str(), paquete.Describe_Packet().c_str());
    }
    DString init;
    init.Dsprintf("Init ok...%d", espera);
    Publica(post, init);
    int32_t n = 0;
    for (;;) {
      paquete.Read_Packet(port, cancel, false);
      if (paquete.State == TPaqueteMLR::kFin) break;
      if (paquete.State != TPaqueteMLR::kDatos || paquete.Kind != 'W') {
        TErrorPr::Throw_New(true, "Error MLR-15", paquete.Describe_Packet().c_str());
      }
      for (int32_t i = 0; i < paquete.Records.Count(); ++i) {
        std::unique_ptr<TBaliza> baliza(new (std::nothrow) TBaliza(nullptr));
        Verifica_Ptr(baliza.get(), sizeof(TBaliza), 1);
        if (!Decode_Waypoint_Record(paquete.Records[i], *baliza)) continue;
        if (waypoints.Insert_Waypoint(baliza.get(), -1, true) >= 0) baliza.release();
        Paso(post, ++n);
      }
    }
    Reset_Link(port);
  } catch (...) {
    Reset_Link(port);
    throw;
  }
}

void TProtocoloMLR::Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                                    TCancelFlag cancel) {
  // Kept only for this call: route messages name their waypoints, and Read_MLR_GPRTE looks them up
  // here. They must therefore arrive before the routes that use them.
  TBalizas recibidas(nullptr, TBalizas::kSinNombreDefecto);
  Rango(post, 1000);
  if (post != nullptr) post->Post(kMensajeAceptado2, 0, 0);
  TBalizasBase* ultima = nullptr;
  try {
    for (;;) {
      Comprueba_Cancel(cancel);
      TNmeaSentence s;
      DString linea;
      Lee_Sentencia(*this, port, s, linea, cancel);
      if (Es_WPL(s)) {
        std::unique_ptr<TBaliza> baliza(new (std::nothrow) TBaliza(nullptr));
        Verifica_Ptr(baliza.get(), sizeof(TBaliza), 1);
        Read_MLR_WPL(s, *baliza);
        // Names starting with "TR" are track points, which means the receiver is sending the wrong
        // list, so the user is told which mode to select.
        if (strncmp(baliza->nom.c_str(), "TR", 2) == 0) {
          TErrorPr::Throw_New(true, "Data not received. Put GPS in mode modo 'WPT+RUTAS'", linea.c_str());
        }
        // A waypoint name seen before means the receiver has started over, so the routes between
        // have been read.
        if (Busca_Nombre(recibidas, baliza->nom.c_str()) >= 0) break;
        if (recibidas.Insert_Waypoint(baliza.get(), -1, true) >= 0) baliza.release();
        Paso(post, Cuenta(recibidas));
      } else if (s.Type == "RTE") {
        std::unique_ptr<TRuta> ruta(new (std::nothrow) TRuta(nullptr));
        Verifica_Ptr(ruta.get(), sizeof(TRuta), 1);
        int32_t mensajes = 0, numero = 0;
        Read_MLR_GPRTE(s, recibidas, *ruta, mensajes, numero);
        // A route with no waypoints is dropped before it can become the one that later messages
        // continue.
        if (Cuenta(*ruta) == 0) continue;
        if (numero == 1 || ultima == nullptr) {
          // A continuation without its first message still makes a route: its waypoints are kept.
          ultima = ruta.get();
          routes.Insert(ruta.release(), -1);
        } else {
          // Copies are needed because ruta is freed at the end of this pass. ultima stays usable
          // since routes owns the route it points to.
          ultima->Append_Copies(*ruta);
        }
      }
    }
  } catch (...) {
    Reset_Link(port);
    throw;
  }
  Reset_Link(port);
}

void TProtocoloMLR::Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) {
  TProtocolo_MLR_Nmea::Upload_Waypoints(post, waypoints, port, cancel);
  // The text upload gets no confirmation, so the waypoints are read back with a binary download
  // and compared.
  Check_Uploaded_Waypoints(post, waypoints, port, cancel);
}

void TProtocoloMLR::Check_Uploaded_Waypoints(TEventoGPS* post, TBalizas const& uploaded, TPuertoCom& port,
                                             TCancelFlag cancel) {
  TBalizas guardadas(nullptr, TBalizas::kSinNombreDefecto);
  Download_Waypoints(post, guardadas, port, cancel);
  for (int32_t i = 0; i < uploaded.Numero(); ++i) {
    if (!uploaded.Existe(i)) continue;
    TBaliza const& b = uploaded.Waypoint(i);
    int32_t const k = Busca_Nombre(guardadas, b.nom.c_str());
    if (k < 0) {
      DString m;
      m.Dsprintf(TIdiomaDefGPS::Formato('M', 43, "s", "Waypoint %s was not stored by the GPS"), b.nom.c_str());
      TErrorPr::Throw_New(false, m.c_str(), "");
    }
    // Only a distance above the limit fails: exactly 10 m passes. The message rounds to whole
    // metres, so 10.4 m is refused and shown as 10m.
    double const d = guardadas.Waypoint(k).posicion.Distance(b.posicion, 1);
    if (d > kToleranciaSubida) {
      DString m = Texto_M(33);
      DString cola;
      cola.Dsprintf("\r\n(%s:err=%.0fm)", b.nom.c_str(), d);
      m += cola.c_str();
      TErrorPr::Throw_New(false, m.c_str(), "");
    }
  }
}

void TProtocoloMLR::Turn_Off_Device(TPuertoCom&) { Not_Supported(); }
bool TProtocoloMLR::Can_Identify() { return true; }
bool TProtocoloMLR::Can_Download_Waypoints() {
  TCriticalSectionLock l(&Seccion_Textos, true);
  // Before an identification the device is unknown and the download is allowed; afterwards the
  // stored name must contain SP24XC.
  return Device_Text.IsEmpty() || strstr(Device_Text.c_str(), "SP24XC") != nullptr;
}
bool TProtocoloMLR::Can_Download_Routes() { return true; }
// These are the speeds of the binary packets, the same two that Adjust_Baud_Rate accepts. Commands
// and sentences still travel at 4800.
void TProtocoloMLR::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign({19200, 38400});
  default_speed = 38400;
}
