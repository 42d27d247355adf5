/*
 * Turns the text lines a terminal node controller prints into position fixes.
 * Pregunta_Datos_Actual reads lines from the port and hands each long enough one to
 * Parse_APRS_Packet, which splits it into source, route and information and picks a decoder by the
 * first information character. The decoders write their outputs only once every check has passed,
 * and the parser works on a copy of the fix, so a refused line changes nothing. An empty error
 * beside a false result means "no position here, read on", while a filled one ends the reading.
 * Transfers of tracks, waypoints and routes end in Not_Supported.
 */
#include "engine/gps/protocolo_aprs.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/nmea.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/puerto_com.h"

namespace {

constexpr int32_t kReadTimeoutAprs = 500;
constexpr int32_t kCharTimeoutAprs = 300;
// Empty port reads that make one round of a silent TNC.
constexpr int32_t kLecturasVacias = 8;
// Lines this short are no packet (a prompt, an echo).
constexpr std::size_t kLineaMinima = 6;
constexpr int32_t kBufferLimit = 32000;

constexpr int32_t kSpeeds[] = {1200, 2400, 4800, 9600};
constexpr int32_t kDefaultSpeed = 4800;

// The text indexes of the fourth and fifth texts.
constexpr int32_t kTextoUltimaLinea = 1;
constexpr int32_t kTextoSinPosicion = 2;

// Positions this close to (0, 0) on both axes are no fix.
constexpr double kCasiCeroPosicion = 0.0001;
// Also serves as the mark by which Parse_APRS_Packet picks its comparison (<= instead of <), so it
// must stay different from kCasiCeroPosicion.
constexpr double kCasiCeroMicE = 0.000001;

// The compressed format's scales: 380926 latitude units and 190463 longitude units per degree.
constexpr double kEscalaLatitud = 380926.0;
constexpr double kEscalaLongitud = 190463.0;

// The length of the uncompressed position from the character before it to its last hemisphere.
constexpr std::size_t kLargoPosicion = 19;
// The symbol code's offset from the text handed to the position decoders.
constexpr std::size_t kSimboloPosicion = 19;
constexpr std::size_t kSimboloMicE = 7;
// One table character and eight base-91 characters come before the symbol code, hence index 9.
constexpr std::size_t kSimboloComprimido = 9;
constexpr std::size_t kLargoComprimido = 13;
// The "@" and "/" time stamp: 7 characters after the data type.
constexpr std::size_t kInicioConHora = 7;
// An object: the data type, a 9-character name, the live or killed flag, the 7-character time stamp.
constexpr std::size_t kBanderaObjeto = 10;
// Index 17 is the last character of the time stamp, because Decode_APRS_Position wants the
// character before the latitude, which itself starts at 18.
constexpr std::size_t kInicioObjeto = 17;
constexpr std::size_t kLargoMinimoObjeto = 19;
// The "}" layout: 14 characters with the brace last.
constexpr std::size_t kLlaveComprimido = 13;

// Stops at the first character that is no digit, the terminating zero included, so it does not run
// past the end of a short text.
bool Digitos(char const* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

// Does no checking of its own: Digitos must have accepted the same characters first.
int Numero(char const* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// "mm.mm": two digits, ".", then digits.
bool Minutos(char const* p, double& m) {
  if (!Digitos(p, 2) || p[2] != '.' || !Digitos(p + 3, 2)) return false;
  // m is written before the range check, so a false result may still have changed it; the callers
  // pass locals. "30.50" gives 30.5, and "60.00" is refused.
  m = Numero(p, 2) + Numero(p + 3, 2) / 100.0;
  return m < 60.0;
}

// A base-91 number of four characters, each within 33 to 123.
bool Base91(char const* p, double& v) {
  v = 0.0;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 33 || c > 123) return false;
    // Horner's scheme with "!" as digit 0 and "{" as digit 90: the digits 0, 0, 1, 2 give 1 * 91 +
    // 2 = 93, and four "{" give the maximum, 68574960. v is partly built when a later character is
    // refused.
    v = v * 91.0 + (c - 33);
  }
  return true;
}

// Symbol tables of the compressed form: primary, alternate, overlay letters and the overlay digits
// that the compressed form writes as "a" to "j".
bool Tabla_Comprimida(char c) {
  return c == '/' || c == '\\' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'j');
}

// A Mic-E destination character's digit.
int Digito_MicE(char c) {
  // "3", "D" and "S" all read as 3. A character outside the three ranges counts as 0 and is not
  // reported, so the caller cannot tell it from a real zero.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'J') return c - 'A';
  if (c >= 'P' && c <= 'Y') return c - 'P';
  return 0;
}

// The same destination character carries a digit and a flag: "S" is 3 with the flag raised, "3" is
// 3 with it clear.
bool Bandera_MicE(char c) { return c >= 'P' && c <= 'Z'; }

// An index at or past the end, npos included, gives an empty text, so a packet without a comment
// needs no special case.
DString Desde(std::string const& s, std::size_t i) { return DString(i < s.size() ? s.c_str() + i : ""); }

}  // namespace

TProtocolo_APRS::TProtocolo_APRS() : TProtocolo_Terminal("APRS", '\0', kReadTimeoutAprs, nullptr) {}

// Succeeds without hearing from the device and leaves the name, product code and error as they
// came, so true does not mean that a TNC answers.
bool TProtocolo_APRS::ConectaP(TEventoGPS*, TPuertoCom& port, DString&, TCancelFlag, int32_t&, int32_t, DString*[3],
                               bool, TErrorPr&) {
  port.Set_Char_Timeout(kCharTimeoutAprs);
  port.Setup_Timeouts(false);
  port.Escape_Function(5);
  port.Escape_Function(3);
  return true;
}

bool TProtocolo_APRS::Identify(TEventoGPS*, DString&, TPuertoCom&, int32_t&, TCancelFlag, bool, DString*[3], int32_t,
                               TErrorPr&) {
  return true;
}

bool TProtocolo_APRS::Decode_APRS_Position(char const* text, double& lat, double& lon) {
  // This length check covers every fixed index used below, the last being 18.
  if (text == nullptr || std::strlen(text) < kLargoPosicion) return false;
  double mlat = 0.0, mlon = 0.0;
  if (!Digitos(text + 1, 2) || !Minutos(text + 3, mlat)) return false;
  char ns = text[8];
  if (ns != 'N' && ns != 'n' && ns != 'S' && ns != 's') return false;
  if (text[9] != '/' && text[9] != '\\') return false;
  if (!Digitos(text + 10, 3) || !Minutos(text + 13, mlon)) return false;
  char ew = text[18];
  if (ew != 'E' && ew != 'e' && ew != 'W' && ew != 'w') return false;
  // "!4130.00N/00215.00E" gives 41 + 30 / 60 = 41.5 and 2 + 15 / 60 = 2.25. The limits are tested
  // on the unsigned values, before the hemisphere sets the sign.
  double la = Numero(text + 1, 2) + mlat / 60.0;
  double lo = Numero(text + 10, 3) + mlon / 60.0;
  if (la > 90.0 || lo > 180.0) return false;
  lat = (ns == 'S' || ns == 's') ? -la : la;
  lon = (ew == 'W' || ew == 'w') ? -lo : lo;
  return true;
}

bool TProtocolo_APRS::Decode_MicE(char const* info, char const* destination, double& lat, double& lon) {
  if (info == nullptr || destination == nullptr) return false;
  // Only the part before a comma counts as the address, and only its first six characters are
  // used, so a suffix after them does no harm.
  std::size_t largo_destino = std::strcspn(destination, ",");
  if (largo_destino < 6 || std::strlen(info) < 4) return false;
  int d[6];
  for (int i = 0; i < 6; ++i) d[i] = Digito_MicE(destination[i]);
  int grados = d[0] * 10 + d[1];
  int minutos = d[2] * 10 + d[3];
  int centesimas = d[4] * 10 + d[5];
  if (minutos >= 60) return false;
  // The six digits are degrees, minutes and hundredths of a minute, and a hundredth of a minute is
  // 1/6000 degree. "T1SP00" gives the digits 4 1 3 0 0 0, so 41 + 30 / 60 = 41.5, north because of
  // the "P".
  double la = grados + minutos / 60.0 + centesimas / 6000.0;
  if (la > 90.0) return false;
  bool norte = Bandera_MicE(destination[3]);
  bool desplazada = Bandera_MicE(destination[4]);
  bool oeste = Bandera_MicE(destination[5]);
  int g = static_cast<unsigned char>(info[1]) - 28;
  if (desplazada) g += 100;
  // With the offset raised, two bands fold back to the degrees they stand for. The byte "l" (108)
  // gives 80, then 180, then 100 degrees; the byte "x" (120) gives 92, then 192, then 2 degrees.
  if (g >= 180 && g <= 189) {
    g -= 80;
  } else if (g >= 190 && g <= 199) {
    g -= 190;
  }
  int m = static_cast<unsigned char>(info[2]) - 28;
  // Minutes have two spellings: the bytes "&" (38) and "b" (98) both mean 10.
  if (m >= 60) m -= 60;
  int h = static_cast<unsigned char>(info[3]) - 28;
  // Bytes below 28 come out negative and are refused here, before they can shift the longitude.
  if (g < 0 || m < 0 || m >= 60 || h < 0 || h > 99) return false;
  double lo = g + m / 60.0 + h / 6000.0;
  if (lo > 180.0) return false;
  lat = norte ? la : -la;
  lon = oeste ? -lo : lo;
  return true;
}

bool TProtocolo_APRS::Decode_APRS_Compressed(char const* text, bool strict, double& lat, double& lon) {
  if (text == nullptr || std::strlen(text) < 9) return false;
  // Without strict the table character is not looked at, and the two base-91 numbers alone decide.
  if (strict && !Tabla_Comprimida(text[0])) return false;
  double y = 0.0, x = 0.0;
  if (!Base91(text + 1, y) || !Base91(text + 5, x)) return false;
  double la = 90.0 - y / kEscalaLatitud;
  double lo = x / kEscalaLongitud - 180.0;
  // Base-91 numbers reach a little beyond the globe: "{{{{" gives a latitude of about -90.02 and
  // is refused, while "!!!!" gives exactly 90.
  if (std::fabs(la) > 90.0 || std::fabs(lo) > 180.0) return false;
  lat = la;
  lon = lo;
  return true;
}

bool TProtocolo_APRS::Parse_APRS_Packet(char const* line, TDatosGPSActual& fix, TConfigPuerto const& entry,
                                        TErrorPr& error) {
  DString recortada(line != nullptr ? line : "");
  recortada.Saca_Returns_AntesDespues();
  std::string linea(recortada.c_str());
  // The colon is searched only after the first ">", and only the first one splits, so the
  // information field may itself contain colons.
  std::size_t mayor = linea.find('>');
  if (mayor == std::string::npos) return false;
  std::size_t dos_puntos = linea.find(':', mayor + 1);
  if (dos_puntos == std::string::npos) return false;
  std::string origen = linea.substr(0, mayor);
  std::string ruta = linea.substr(mayor + 1, dos_puntos - mayor - 1);
  std::string info = linea.substr(dos_puntos + 1);
  if (info.empty()) return false;

  double lat = 0.0, lon = 0.0;
  bool decodificada = false;
  // Where the symbol code and the comment begin in the information field; npos for none.
  std::size_t simbolo = std::string::npos;
  double casi_cero = kCasiCeroPosicion;
  // The uncompressed form has a digit where the compressed one has its symbol table.
  auto posicion_en = [&](std::size_t antes) {
    if (antes + 1 < info.size() && info[antes + 1] >= '0' && info[antes + 1] <= '9') {
      decodificada = Decode_APRS_Position(info.c_str() + antes, lat, lon);
      // Set whether or not the decoding worked; it is used only after the decodificada check
      // below. In "!4130.00N/00215.00E-Hi" index 19 is the "-", the symbol code.
      simbolo = antes + kSimboloPosicion;
    } else if (antes + 1 + kLargoComprimido <= info.size()) {
      decodificada = Decode_APRS_Compressed(info.c_str() + antes + 1, true, lat, lon);
      simbolo = antes + 1 + kSimboloComprimido;
    }
  };

  // Starting from a copy keeps the fields that a packet does not set, and lets every early return
  // leave the caller's fix untouched.
  TDatosGPSActual nuevo = fix;
  switch (info[0]) {
    case '!':
    case '=':
      posicion_en(0);
      break;
    case '@':
    case '/':
      posicion_en(kInicioConHora);
      break;
    case ';':
      // Both flag values are accepted, and only the uncompressed position is tried. The object's
      // own name is not used: the fix is named after the sending station.
      if (info.size() > kLargoMinimoObjeto && (info[kBanderaObjeto] == '*' || info[kBanderaObjeto] == '_')) {
        decodificada = Decode_APRS_Position(info.c_str() + kInicioObjeto, lat, lon);
        simbolo = kInicioObjeto + kSimboloPosicion;
      }
      break;
    case '$': {
      TNmeaSentence s;
      if (!s.Parse(info.c_str(), error)) return false;
      std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
      nuevo.Name.Empty();
      // This branch returns by itself, so position and validity are what the sentence decoder
      // left; the datum change and the near-zero test below do not apply to it.
      if (!Decode_Fix_Sentence(s, nuevo, entry, "", *ajustes)) return false;
      nuevo.Name = origen.c_str();
      nuevo.Time.Set_Ahora();
      nuevo.Sentence = linea.c_str();
      // The copy may still hold the symbol and comment of an earlier packet.
      nuevo.Text_18.Empty();
      fix = nuevo;
      return true;
    }
    case '`':
    case '\'': {
      // The latitude travels in the destination address, so the route is cut at its first comma;
      // without a comma the whole route is the address.
      std::string destino = ruta.substr(0, ruta.find(','));
      decodificada = Decode_MicE(info.c_str(), destino.c_str(), lat, lon);
      simbolo = kSimboloMicE;
      casi_cero = kCasiCeroMicE;
      break;
    }
    default:
      if (info.size() > kLlaveComprimido && info[kLlaveComprimido] == '}') {
        decodificada = Decode_APRS_Compressed(info.c_str(), false, lat, lon);
        simbolo = kSimboloComprimido;
      }
      break;
  }
  if (!decodificada) return false;

  TPuntoCoord p = nuevo.Position;
  // TPuntoGrados takes the longitude first, the reverse of the decoders' order.
  p.Set_Position(TPuntoGrados(lon, lat));
  if (entry.Datum != -1) p.Change_Datum(entry.Datum, -1);
  nuevo.Position = p;
  // Both axes must be near zero to make the position invalid: latitude 0 with longitude 2.25 stays
  // valid. An invalid position still counts as a decoded packet, so callers must look at
  // Position_Valid.
  nuevo.Position_Valid = casi_cero == kCasiCeroMicE
                             ? !(std::fabs(lat) <= casi_cero && std::fabs(lon) <= casi_cero)
                             : !(std::fabs(lat) < casi_cero && std::fabs(lon) < casi_cero);
  nuevo.Name = origen.c_str();
  // The time of reception; a time stamp inside the packet is skipped, not read.
  nuevo.Time.Set_Ahora();
  nuevo.Sentence = linea.c_str();
  nuevo.Text_18 = Desde(info, simbolo);
  fix = nuevo;
  return true;
}

bool TProtocolo_APRS::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t,
                                            TErrorPr& error, int32_t) {
  if (fixes.Count() == 0) fixes.Add_New();
  // The reference stays good through the loop because nothing below adds to the list.
  TDatosGPSActual& fix = fixes[fixes.Count() - 1];
  fix.Source_Name = Short_Name;
  for (;;) {
    DString linea;
    int32_t indice = -1;
    if (!Read_Line(port, linea, indice, error, false, kLecturasVacias, 0)) return false;
    if (linea.strlen() > static_cast<int>(kLineaMinima)) {
      Set_Further_Text(kTextoUltimaLinea, linea.c_str());
      // A fresh error for each line separates "no position" (message empty, keep reading) from a
      // broken sentence (message set, give up).
      TErrorPr local;
      if (Parse_APRS_Packet(linea.c_str(), fix, port.Entry, local)) return true;
      if (!local.Message.IsEmpty()) {
        error = local;
        return false;
      }
      Set_Further_Text(kTextoSinPosicion, linea.c_str());
    }
    // Reached after a short line or one without a position; a line that decodes returns before the
    // stop is looked at.
    if (progress != nullptr && progress->HayStop()) {
      error = TErrorPr(true, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
      return false;
    }
  }
}

void TProtocolo_APRS::Download_Tracks(TEventoGPS*, TListaVolGPS&, TPuertoCom&, TCancelFlag, bool,
                                      TTracksDisp const*) {
  Not_Supported();
}
void TProtocolo_APRS::Upload_Waypoints(TEventoGPS*, TBalizas&, TPuertoCom&, TCancelFlag) { Not_Supported(); }
void TProtocolo_APRS::Download_Waypoints(TEventoGPS*, TBalizas&, TPuertoCom&, TCancelFlag) { Not_Supported(); }
void TProtocolo_APRS::Upload_Routes(TEventoGPS*, TBalizasBase&, TPuertoCom&, TCancelFlag) { Not_Supported(); }
void TProtocolo_APRS::Download_Routes(TEventoGPS*, VectorP<TBalizasBase>&, TPuertoCom&, TCancelFlag) {
  Not_Supported();
}
void TProtocolo_APRS::Turn_Off_Device(TPuertoCom&) { Not_Supported(); }

void TProtocolo_APRS::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
int32_t TProtocolo_APRS::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_APRS::Has_Real_Time() { return true; }
bool TProtocolo_APRS::Can_Read_Time() { return false; }
void TProtocolo_APRS::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  // Replaces whatever the caller's list held, and leaves the text alone.
  speeds.assign(std::begin(kSpeeds), std::end(kSpeeds));
  default_speed = kDefaultSpeed;
}
bool TProtocolo_APRS::Capability_45() { return true; }
int32_t TProtocolo_APRS::Get_Buffer_Limit() { return kBufferLimit; }
