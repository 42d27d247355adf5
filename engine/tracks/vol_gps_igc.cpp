// IGC flight logs: the records this system writes, the reader of any recorder's files, and the
// signature line by which the program knows the files it wrote itself and that nobody changed since.
//
// The signature line is a mark against accidents and casual edits, not proof of authorship: every
// installation shares the default key, so whoever has it can make a valid line.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/digest.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/version_programa.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/tracks/firma_igc.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr char const* kFormatoDesconocidoLectura = "Unknown file format opening track: ";
constexpr char const* kSinFecha = "Record HFDTE is necesary in the file to select a date";
constexpr char const* kErrorPuntos = "Error reading IGC points";
constexpr char const* kErrorRenombrar = "Error renaming the tmp file to igc";
constexpr char const* kModificado = "Detected modified QuorvGPS IGC file ";
constexpr int kLineaCancelado = 81;
constexpr char const* kEtiqueta = "GAA23DE96";
constexpr char const* kEtiquetaAntigua = "GAA23DE95";
// Both labels have nine characters, so this one length serves to compare either and to skip to the
// digest behind it.
constexpr int kLargoEtiqueta = 9;
// One letter, 6 columns of time, 8 of latitude, 9 of longitude, 1 of validity and two altitudes of
// 5 make 35. Extension fields may begin at column 36.
constexpr int kLargoB = 35;
// One B record and its line end: what the rest of a file can hold bounds the store a count asks for.
constexpr int64_t kLargoMinimoB = kLargoB + 2;
constexpr int32_t kMagnitudVario = 4;
constexpr int32_t kMagnitudAngulo = 6;
constexpr double kFactorVario = 0.1;
constexpr TEnumCampo kCampoDistancia = 14;
constexpr TEnumCampo kCampoSatelites = 13;
constexpr double kDia = 86400.0;
constexpr double kMedioDia = 43200.0;
constexpr double kUnaHora = 3600.0;
// A time this much before the running date belongs to the next day.
constexpr double kVueltaDia = 82800.0;
// The key's default: chosen once for this system, the same in every installation.
constexpr char const* kSalDefecto = "Xq7!vR2m#Lp9$tW4zK";

// The object is built at the first call, so Bind_IGC_Settings and Sal reach the same setting
// whatever the start order of the program's static objects.
TAjusteVinculado<TstringConfig>& Ajuste_Sal() {
  static TAjusteVinculado<TstringConfig> ajuste(true, "Tracks", "IGC_Signature_Salt", nullptr, kSalDefecto);
  return ajuste;
}

// Signing and checking both take the key from here, so they agree on the fallback too. After a
// change of the setting, files signed with the earlier key no longer check.
DString Sal() {
  DString sal = Ajuste_Sal().Texto();
  if (sal.IsEmpty()) sal = kSalDefecto;
  return sal;
}

DString Texto_Cancelado() { return DString(TIdiomaDefGPS::Formato('E', kLineaCancelado, "", "Reading cancelled")); }

// A text of the track as one record: line ends become blanks.
DString Una_Linea(DString const& texto) {
  // A line end inside a value would start a new record: a pilot's name with a line beginning in G
  // would be read back as a signature. Each character is replaced by one blank, so CR LF leaves
  // two.
  std::string t(texto.c_str());
  for (char& ch : t) {
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  return DString(t.c_str());
}

// The record is written even when the text is empty; Registro_Si is the variant that leaves it
// out.
void Registro(DString& c, char const* clave, DString const& texto) {
  c += clave;
  c += Una_Linea(texto);
  c += "\r\n";
}

void Registro_Si(DString& c, char const* clave, DString const& texto) {
  if (!texto.IsEmpty()) Registro(c, clave, texto);
}

DString Formato(char const* formato, double valor) {
  char texto[64];
  std::snprintf(texto, sizeof texto, formato, valor);
  return DString(texto);
}

void Fecha_Registro(DString& c, double segundos) {
  TTemps t;
  t.Set_Unix_Seconds(segundos);
  char texto[32];
  // Adding 100 before the second remainder keeps the two digits from going negative: 2024 gives
  // 24, and a year of -1 gives 99 instead of "-1".
  std::snprintf(texto, sizeof texto, "HFDTE%02d%02d%02d\r\n", static_cast<int>(t.day), static_cast<int>(t.month),
                static_cast<int>(((t.year % 100) + 100) % 100));
  c += texto;
}

// Whole hours, else the hours with the fraction they have (at most two decimals).
DString Horas(double horas) {
  if (!std::isfinite(horas)) horas = 0.0;
  // The tolerance catches what dividing seconds by 3600 leaves, so a whole zone is written as "2"
  // and a half-hour one as "5.5", cut down from "5.50".
  if (std::fabs(horas - std::round(horas)) < 1e-9) return Formato("%.0f", std::round(horas));
  DString t = Formato("%.2f", horas);
  std::string c(t.c_str());
  while (!c.empty() && c.back() == '0') c.pop_back();
  return DString(c.c_str());
}

bool Dos_Digitos(char const* c, int& valor) {
  // The second character is looked at only when the first is a digit, so a text that ends early is
  // not read past its terminator.
  if (!std::isdigit(static_cast<unsigned char>(c[0])) || !std::isdigit(static_cast<unsigned char>(c[1]))) return false;
  valor = (c[0] - '0') * 10 + (c[1] - '0');
  return true;
}

// Stops at the first character that is no digit, the terminator included. On failure valor holds
// the digits taken so far, so callers must use it only after true.
bool Digitos(char const* c, int n, int& valor) {
  valor = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(c[i]))) return false;
    valor = valor * 10 + (c[i] - '0');
  }
  return true;
}

// A number of the columns: digits with a leading "-" allowed.
bool Numero_Con_Signo(char const* c, int n, int& valor) {
  // The sign uses up one of the n columns: "-0123" with n = 5 gives -123. A lone "-" is refused.
  bool negativo = c[0] == '-';
  if (negativo && n < 2) return false;
  if (!Digitos(c + (negativo ? 1 : 0), n - (negativo ? 1 : 0), valor)) return false;
  if (negativo) valor = -valor;
  return true;
}

// The date of a DTE record, in both forms ("HFDTEddmmyy" and "HFDTEDATE:ddmmyy,nn"): the UTC seconds
// of the day's start; false for anything but six digits of a real date.
bool Fecha_DTE(DString const& linea, double& segundos) {
  char const* l = linea.c_str();
  char const* dos_puntos = std::strchr(l, ':');
  // With a colon the date follows it; without one it starts at offset 5, behind "HFDTE", and the
  // line must have at least 11 characters to hold six digits there.
  char const* d = dos_puntos != nullptr ? dos_puntos + 1 : (linea.strlen() >= 11 ? l + 5 : nullptr);
  if (d == nullptr || std::strlen(d) < 6) return false;
  while (*d == ' ') ++d;
  int dia = 0, mes = 0, anyo = 0;
  if (!Dos_Digitos(d, dia) || !Dos_Digitos(d + 2, mes) || !Dos_Digitos(d + 4, anyo)) return false;
  // A seventh digit means the field is no ddmmyy date. In the long form the character here is the
  // comma before the flight number, or the end of the text.
  if (std::isdigit(static_cast<unsigned char>(d[6]))) return false;
  // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950. The month is then tested
  // before Days_In_Month is asked about it.
  anyo += anyo < 50 ? 2000 : 1900;
  if (mes < 1 || mes > 12 || dia < 1 || dia > Days_In_Month(mes, anyo)) return false;
  TTemps t(anyo, mes, dia, 0, 0, 0);
  segundos = t.Unix_Seconds();
  return true;
}

// hay tells a line without a colon from one with an empty value. The H records need the
// difference: an empty value replaces what the track holds, a missing colon leaves it alone.
DString Tras_Dos_Puntos(DString const& linea, bool& hay) {
  char const* c = std::strchr(linea.c_str(), ':');
  hay = c != nullptr;
  DString t(c != nullptr ? c + 1 : "");
  t.Elimina_Caracteres_Todos("\r\n");
  t.Saca_EspaciosTabs_AntesDespues();
  return t;
}

bool Empieza(DString const& linea, char const* clave) {
  return linea.strncmp(clave, static_cast<int>(std::strlen(clave))) == 0;
}

// The key of either form of the program's L records.
bool Clave(DString const& linea, char const* antigua, char const* nueva) {
  // A null key means that the record has no such form.
  return (antigua != nullptr && Empieza(linea, antigua)) || (nueva != nullptr && Empieza(linea, nueva));
}

DString Desde(DString const& linea, int desde) {
  // A start at or past the end gives an empty text, so callers may cut at a fixed offset without
  // testing the length.
  DString t(linea.strlen() > desde ? linea.c_str() + desde : "");
  t.Elimina_Caracteres_Todos("\r\n");
  return t;
}

// The file the IGC writer writes into: it feeds every block into the digest of a save that signs.
class TFicheroIGC : public TFicheroZKV {
 public:
  // The track is handed to the file as a bare pointer, so it must be detached with a null before
  // the digest it feeds goes away.
  void Firma(TVolGPS* track) {
    if (track == nullptr) {
      SetObservadorEscritura(nullptr, nullptr);
    } else {
      SetObservadorEscritura(&Observa, track);
    }
  }

 private:
  // Static because the observer is a plain function with a context pointer; the track comes back
  // through that pointer.
  static void Observa(void* contexto, void const* datos, int longitud) {
    static_cast<TVolGPS*>(contexto)->Sign_Update(static_cast<char const*>(datos), longitud);
  }
};

// An empty text counts as written, so callers can pass a block that may have turned out empty.
bool Guarda(TFicheroZKV& fichero, DString const& c) { return c.IsEmpty() || fichero.GuardaBytes(c.c_str(), c.strlen()); }

}  // namespace

// ---- Signature line ----

void Bind_IGC_Settings(TstringConfig* igc_signature_salt) { Ajuste_Sal().Vincula(igc_signature_salt); }

void IGC_Signature_Start(TMD5Context& contexto) { MD5_Init(&contexto); }

void IGC_Signature_Add(TMD5Context& contexto, void const* datos, int64_t longitud) {
  if (datos != nullptr && longitud > 0) MD5_Update(&contexto, datos, longitud);
}

// Adds the key behind the content already fed in and closes the digest, so the context is spent
// afterwards and needs IGC_Signature_Start before it is used again. The line is the nine-character
// label and two upper-case hex digits per byte, 32 for MD5, with no line end.
DString IGC_Signature_Line(TMD5Context& contexto) {
  DString const sal = Sal();
  MD5_Update(&contexto, sal.c_str(), sal.strlen());
  unsigned char digest[kMD5DigestBytes];
  MD5_Final(digest, &contexto);
  DString linea(kEtiqueta);
  for (unsigned char b : digest) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", b);
    linea += hex;
  }
  return linea;
}

// Accepts both labels, while IGC_Check_Signature takes just the current one. A file with the older
// label is therefore recognised as the program's own, and then loaded as unsigned with a message
// in the log.
bool IGC_Is_Signature_Line(char const* texto) {
  return texto != nullptr && (std::strncmp(texto, kEtiqueta, kLargoEtiqueta) == 0 ||
                              std::strncmp(texto, kEtiquetaAntigua, kLargoEtiqueta) == 0);
}

// Computes the line anew from the bytes and the present key and compares what follows the label.
// The bytes must be exactly those before the first G line.
bool IGC_Check_Signature(void const* bytes, int64_t longitud, char const* linea) {
  if (linea == nullptr || std::strncmp(linea, kEtiqueta, kLargoEtiqueta) != 0) return false;
  std::string resto;
  for (char const* c = linea + kLargoEtiqueta; *c != '\0'; ++c) {
    // G is no hex digit, so dropping it with the blanks and line ends joins the text of several G
    // lines without losing any of the digest.
    if (*c == 'G' || *c == '\r' || *c == '\n' || *c == '\t' || *c == ' ') continue;
    resto += *c;
  }
  if (resto.size() != 2 * static_cast<size_t>(kMD5DigestBytes)) return false;
  for (char c : resto) {
    // Lower-case digits are refused because the writer uses "%02X" and the comparison below is by
    // character.
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
  }
  TMD5Context contexto;
  IGC_Signature_Start(contexto);
  IGC_Signature_Add(contexto, bytes, longitud);
  DString const esperada = IGC_Signature_Line(contexto);
  return resto == esperada.c_str() + kLargoEtiqueta;
}

bool TVolGPS::Sign_Update(char const* texto, int32_t largo) {
  // Without a digest in progress the text is simply not counted, so a plain save can pass through
  // the same code.
  if (digest_firma != nullptr) IGC_Signature_Add(*digest_firma, texto, largo);
  return true;
}

// linea_firma holds the G lines one after another, so it is the first of them that decides.
bool TVolGPS::Has_Version_Prefix() const { return IGC_Is_Signature_Line(linea_firma.c_str()); }

// ---- Writing ----

bool TVolGPS::Guarda_IGC_Temporal(DString& error, bool firma, TMonitorProc* /*monitor*/) {
  DString base = nom.nom_fitx_sinext();
  base += ".IGC";
  // The track itself takes the .IGC name, and keeps it even when the save fails further on.
  nom.Set_nom_fitx_ext(base.c_str());
  TFicheroIGC fichero;
  // The new content goes to a ".$$$" beside the file, the old one is kept as ".BAK" and one rename puts
  // the new one in place, so a failure on the way never loses the flight.
  if (!fichero.Abre(nom, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE | FZKV_NO_BOM)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
    return false;
  }
  // A failed write goes to Abandona rather than Cierra, so that half a log is not put in place of
  // the old file. The general message is used only when the writer left none of its own.
  if (!Guarda_IGC(fichero, error, firma)) {
    fichero.Abandona();
    if (error.IsEmpty()) error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
    return false;
  }
  DString motivo;
  if (!fichero.Cierra(&motivo)) {
    fichero.Abandona();
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
    return false;
  }
  if (!fichero.Cierra(&motivo)) {
    fichero.Abandona();
    error = kErrorRenombrar;
    RegistraComun(kErrorRenombrar, true);
    return false;
  }
  TeGuarde();
  return true;
}

bool TVolGPS::Guarda_IGC(TFicheroZKV& fichero, DString& error, bool firma) {
  try {
    fichero.SetSeparadorToken('\0');
    // A flight log signed by another recorder stays valid only byte for byte; once its signature went
    // or the track changed, it is saved as this system's own file.
    bool const ajeno = !texto_fichero_ajeno.empty() && Tipo_Firma() == 2 && firmado && !firma_propia && !Modificado();
    // The kept bytes go out as they were read, with no new digest and no line of this system
    // added: one changed byte would spoil the other recorder's signature.
    if (firma && ajeno) {
      if (!fichero.GuardaBytes(texto_fichero_ajeno.data(), static_cast<int>(texto_fichero_ajeno.size()))) {
        error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
        return false;
      }
      TeGuarde();
      return true;
    }
    if (!firma) return Guarda_IGC_2(fichero, error);
    TMD5Context contexto;
    IGC_Signature_Start(contexto);
    // The context lives on this stack frame and the track only points at it. The pointer is
    // cleared on the normal way out and in the handler, so that a later Sign_Update does not write
    // into a dead frame.
    digest_firma = &contexto;
    if (auto* igc = dynamic_cast<TFicheroIGC*>(&fichero)) igc->Firma(this);
    bool const ok = Guarda_IGC_2(fichero, error);
    // The observer is taken off before the signature line is written, because that line must not
    // count in its own digest. The reader likewise stops its digest just before the first G.
    if (auto* igc = dynamic_cast<TFicheroIGC*>(&fichero)) igc->Firma(nullptr);
    digest_firma = nullptr;
    if (!ok) return false;
    DString const linea = IGC_Signature_Line(contexto);
    if (!fichero.GuardaBytes(linea.c_str(), linea.strlen())) {
      error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
      return false;
    }
    return true;
  } catch (...) {
    digest_firma = nullptr;
    error = "Undef error in TVolGPS::Guarda_IGC";
    return false;
  }
}

bool TVolGPS::Guarda_IGC_2(TFicheroZKV& fichero, DString& error) {
  int32_t paso = 1;
  try {
    DString c;
    paso = 2;
    // The A record read from a file is kept as it was. One made here is stored in the track as
    // well, so later saves repeat it even if the device fields have changed since.
    if (cabecera_igc[0].IsEmpty()) {
      DString a("AXQV");
      a += Una_Linea(codigo_dispositivo);
      a += Una_Linea(dispositivo);
      if (!dispositivo_extra.IsEmpty()) {
        // The bar separates the extra device text; the reader splits at the first one, so
        // "AXQVModel|Extra" comes back as "Model" and "Extra".
        a += "|";
        a += Una_Linea(dispositivo_extra);
      }
      a += "\r\n";
      cabecera_igc[0] = a;
    }
    paso = 3;
    c += cabecera_igc[0];
    paso = 4;
    paso = 41;
    TTempsUTC const inicio = Start_Time();
    // The date has to come before the points: the reader gives up at a B record when it has seen
    // no date.
    Fecha_Registro(c, inicio.Unix_Seconds());
    paso = 42;
    paso = 5;
    Registro(c, "HFPLTPilot:", piloto);
    c += "HFTZOTimezone:";
    // The track holds the zone with the opposite sign of the record: -7200 seconds is written as
    // "2", and the reader turns "2" back into -7200.
    c += Horas(-Time_Zone().segundos / 3600.0);
    c += "\r\n";
    Registro(c, "HFSITSite:", despegue);
    Registro(c, "HPGTYGliderType:", tipo_planeador);
    Registro(c, "HPGIDGliderID:", id_planeador);
    c += "HFDTM100DATUM:WGS-1984\r\n";
    paso = 6;
    Registro_Si(c, "HFCIDCOMPETITIONID:", id_competicion);
    Registro_Si(c, "HFCCLCOMPETITIONCLASS:", clase_competicion);
    Registro_Si(c, "HFSCMSecondCrewMember:", copiloto);
    Registro_Si(c, "HFPRSPRESSALTSENSOR:", sensor_presion);
    // cabecera_igc[1] holds the H records the reader had no field for, each with its line end, so
    // they return to the file unchanged.
    c += cabecera_igc[1];
    c += cabecera_igc[2];
    paso = 7;
    Registro_Si(c, "LXQV     ICON:", nombre_icono);
    Registro_Si(c, "LXQV     3DICON:", DString(icono_3d.c_str()));
    char texto[64];
    // Three digits for each part and no separators, because the reader cuts the value at fixed
    // places: 255, 128, 0 gives "255128000".
    std::snprintf(texto, sizeof texto, "LXQV     COLOR:%03d%03d%03d\r\n", color.Red(), color.Green(), color.Blue());
    c += texto;
    // A width of 2 is left out, and a reader that finds no WIDTH record leaves ancho as the track
    // had it.
    if (ancho != 2) {
      std::snprintf(texto, sizeof texto, "LXQV     WIDTH:%d\r\n", static_cast<int>(ancho));
      c += texto;
    }
    if (ancho_metros > 0.0f) {
      c += "LXQV     WIDT_M:";
      c += Formato("%.1f", ancho_metros);
      c += "\r\n";
    }
    if (tipo_linea > 0) {
      std::snprintf(texto, sizeof texto, "LXQV     LINETYPE:%d\r\n", static_cast<int>(tipo_linea));
      c += texto;
    }
    Registro_Si(c, "LXQV     EMAIL:", email);
    Registro_Si(c, "LXQV     USERID:", id_usuario);
    Registro_Si(c, "LXQV     POLAR:", polar);
    Registro_Si(c, "LXQV     LANDING:", aterrizaje);
    Registro_Si(c, "LXQV     SHORTNAME:", nombre_corto);
    if (!comentarios.IsEmpty()) {
      DString linea;
      // Runs one step past the end so that a last line without a line end is written too: "a", CR,
      // LF, "b" gives "La" and "Lb". The CR closes the line and the LF after it is dropped.
      for (int32_t i = 0; i <= comentarios.strlen(); ++i) {
        char const ch = i < comentarios.strlen() ? comentarios[i] : '\0';
        if (ch == '\r' || ch == '\0') {
          c += "L";
          c += linea;
          c += "\r\n";
          linea = "";
        } else if (ch != '\n') {
          linea += ch;
        }
      }
    }
    paso = 8;
    // The header must be in the file before the task, which writes straight to the file and not
    // into c.
    if (!Guarda(fichero, c)) return false;
    c = "";
    if (tarea != nullptr && tarea->Tipo_Obj() == TipoObj_Ruta) {
      static_cast<TRuta*>(tarea)->Write_IGC_Declaration(fichero, Local_Start_Time());
    }
    int32_t existentes = 0;
    // Counts the slots that hold a point, since the loop below skips the others; the reader sizes
    // its store by this number.
    for (int32_t i = 0; i < puntos.Count(); ++i) existentes += puntos.Exists(i) ? 1 : 0;
    std::snprintf(texto, sizeof texto, "LXQV POINTSCOUNT:%d\r\n", static_cast<int>(existentes));
    c += texto;
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    Extent_WGS84(*this, lon1, lat1, lon2, lat2);
    char caja[160];
    // A read of the header alone ends at this record, so whatever such a read should find has to
    // be written above it.
    std::snprintf(caja, sizeof caja, "LXQV COORDBOX:%.6f,%.6f,%.6f,%.6f\r\n", lon1, lat1, lon2, lat2);
    c += caja;
    // The named fields' declaration lines come first, so that a kept extension text still names them.
    DString const registro_i = Guarda_Registro_I(campos_extension);
    if (texto_extension.IsEmpty()) {
      if (!registro_i.IsEmpty()) {
        c += registro_i;
        c += "\r\n";
      }
    } else {
      char const* i_linea = std::strstr(registro_i.c_str(), "\r\nI");
      if (i_linea != nullptr) {
        c += DString(std::string(registro_i.c_str(), static_cast<size_t>(i_linea - registro_i.c_str()) + 2).c_str());
      }
      DString t(texto_extension);
      t.Elimina_Caracteres_Todos("\r\n");
      c += t;
      c += "\r\n";
    }
    if (!Guarda(fichero, c)) return false;
    // Zero means no point written yet, so the first point brings no date record of its own; the
    // header already gave the day.
    double fecha = 0.0;
    DString lineas;
    for (int32_t i = 0; i < puntos.Count(); ++i) {
      if (!puntos.Exists(i)) continue;
      // The two ranges show on which side an exception came: 1000 + i while the point was being
      // formatted or written, 100000 + i once it was in the file.
      paso = 1000 + i;
      lineas = "";
      if (!puntos[i].Guarda_IGC(*this, i, lineas, campos_extension, fecha, error)) {
        error += " >>np=";
        error << static_cast<int>(i);
        return false;
      }
      if (!Guarda(fichero, lineas)) return false;
      paso = 100000 + i;
    }
    paso = -10;
    // Comes after the last point, where the reader would take an unknown L record as the name of
    // that point's segment; it skips this key explicitly.
    c = "LXQV     VERSION:";
    c += Version_Text();
    c += "\r\n";
    return Guarda(fichero, c);
  } catch (...) {
    error = "Undef Error in TVolGPS::Guarda_IGC_2 tr=";
    error << static_cast<int>(paso);
    return false;
  }
}

// Builds the lines of one point: a date record if needed, the B record with its extension columns,
// then L records for the segment and the attachments. fecha carries the time of the previous point
// in and this one's out, so points must be written in track order with the same variable.
bool TPuntVol::Guarda_IGC(TVolGPS& track, int32_t indice, DString& linea, Vector<TCampoPuntVol> const& campos,
                          double& fecha, DString& error) const {
  int paso = 1;
  try {
    // A date record where readers could not tell the day themselves: 12 hours or more after the
    // previous point, or on a new day an hour or more after it. A crossing of midnight within the hour
    // needs none, and one would make some readers count the day twice.
    if (fecha > 0.0) {
      // The limits match the reader's kVueltaDia. From 23:50 to 00:10 are 1200 seconds, so no
      // record is written and the reader, seeing the clock fall by 85200 seconds, adds the day
      // itself. From 22:00 to 00:30 the clock falls by 77400, less than 82800, so the date must be
      // given.
      double const paso_t = tiempo - fecha;
      bool const otro_dia = std::floor(tiempo / kDia) != std::floor(fecha / kDia);
      if (paso_t >= kMedioDia || (otro_dia && paso_t >= kUnaHora)) Fecha_Registro(linea, tiempo);
    }
    fecha = tiempo;
    paso = 2;
    TTemps t;
    t.Set_Unix_Seconds(tiempo);
    char texto[64];
    // Seconds are cut, not rounded, so 59.7 stays 59 and can never become 60, which the reader
    // refuses.
    std::snprintf(texto, sizeof texto, "B%02d%02d%02d", static_cast<int>(t.hour), static_cast<int>(t.minute),
                  static_cast<int>(std::floor(t.seconds)));
    DString b(texto);
    paso = 3;
    TPuntoCoord c = posicion;
    // Works on a copy, so the point keeps its own datum. The reader makes the opposite change,
    // from 0 to -1.
    c.Change_Datum(-1, 0);
    double lon = 0, lat = 0;
    c.Get_Position(lon, lat);
    // The writer of the form cuts its last digit: half a thousandth of a minute more makes it the
    // nearest one, so that a position read from a file is written back as it was.
    constexpr double kMedioMilesimo = 0.5 / 60000.0;
    // copysign moves the value away from zero, so south and west are rounded like north and east.
    TPuntoGrados(lon + std::copysign(kMedioMilesimo, lon), lat + std::copysign(kMedioMilesimo, lat)).Format_IGC(b);
    paso = 4;
    b += Fix_Validity();
    // Zeros fill the five columns of the pressure altitude, so that the altitude after them lands
    // in columns 31 to 35.
    b += "00000";
    int altitud = 0;
    // An altitude of -999 or less, or one that is not finite, counts as unknown and is written as
    // 0. The limits keep the rest within five columns, where a minus sign takes one: "-9999" to
    // "99999".
    if (posicion.altitud > -999.0f && std::isfinite(posicion.altitud)) {
      altitud = static_cast<int>(std::clamp(std::lround(posicion.altitud), -9999L, 99999L));
    }
    std::snprintf(texto, sizeof texto, "%05d", altitud);
    b += texto;
    paso = 5;
    std::string registro(b.c_str());
    for (int32_t k = 0; k < campos.Count(); ++k) {
      if (!campos.Exists(k)) continue;
      TCampoPuntVol const& d = campos[k];
      // First and last column are counted from 1 and both belong to the field: 36 to 38 is three
      // wide.
      int32_t const ancho = d.ultima - d.primera + 1;
      // Columns inside the B record or too wide are no place for a value.
      if (d.primera <= kLargoB || ancho <= 0 || ancho >= TCampoPuntVol::kAnchoMaximo) continue;
      double v = 0.0;
      TValCampo valor;
      if (d.campo >= 0 && track.Retorna_Val_Campo_Punto(d.campo, indice, valor, false, false)) v = valor.AsDouble();
      if (!std::isfinite(v)) v = 0.0;
      TEnumTipoMagnitudes const magnitud = Magnitud_Campo(d.campo);
      if (d.campo != kCampoDistancia) {
        // Two decimals of thought are needed here: dividing by 0.1 turns -2.5 into -25, the count
        // of tenths that the columns hold.
        if (magnitud == kMagnitudVario) v /= kFactorVario;
        v = Unidades_Engine().Convierte(v, magnitud, TUnidades::Unidad_Internacional(magnitud),
                                        TUnidades::Unidad_Standard_IGC(magnitud));
      }
      // An unknown heading (a negative angle) or satellite count has no place in the columns.
      if (!std::isfinite(v) || ((magnitud == kMagnitudAngulo || d.campo == kCampoSatelites) && v < 0.0)) v = 0.0;
      char columnas[TCampoPuntVol::kAnchoMaximo + 8];
      if (magnitud == kMagnitudVario) {
        // The sign, then the magnitude of the value kept in its tenths.
        double const tope = std::pow(10.0, ancho - 1) - 1.0;
        // With four columns three are left for digits, so the limit is 999: -25 gives "-025" and
        // 1200 gives "+999". A larger number would otherwise spill into the next field.
        double const n = std::min(std::round(std::fabs(v)), tope);
        std::snprintf(columnas, sizeof columnas, "%c%0*.0f", v < 0.0 ? '-' : '+', ancho - 1, n);
      } else {
        double const tope = std::pow(10.0, ancho) - 1.0;
        // A minus sign takes a column here too, so the lower limit has one digit less: three
        // columns hold -99 to 999.
        double const n = std::clamp(std::round(v), -(std::pow(10.0, ancho - 1) - 1.0), tope);
        std::snprintf(columnas, sizeof columnas, "%0*.0f", ancho, n);
      }
      // Columns that no field has filled yet become zeros, and the record is then long enough for
      // the replacement below to stay inside it. Fields may therefore come in any order.
      if (static_cast<int32_t>(registro.size()) < d.ultima) registro.resize(static_cast<size_t>(d.ultima), '0');
      // The text replaces exactly as many characters as it has, at most the field's width, so the
      // columns behind it do not shift.
      registro.replace(static_cast<size_t>(d.primera - 1), static_cast<size_t>(ancho), columnas,
                       std::min<size_t>(std::strlen(columnas), static_cast<size_t>(ancho)));
    }
    linea += registro.c_str();
    linea += "\r\n";
    paso = 10;
    if (tramo != nullptr) {
      DString nombre_linea;
      DString const& n = tramo->nombre;
      for (int32_t i = 0; i < n.strlen(); ++i) {
        char const ch = n[i];
        bool const fin = ch == '\r' || ch == '\n';
        if (!fin) nombre_linea += ch;
        if (fin || i == n.strlen() - 1) {
          // The LF of a CR LF pair closes no line of its own: "A", CR, LF, "B" gives two TRC
          // records, not three.
          if (!(fin && ch == '\n' && i > 0 && n[i - 1] == '\r')) {
            linea += "LXQV     TRC";
            linea += nombre_linea;
            linea += "\r\n";
          }
          nombre_linea = "";
        }
      }
      paso = 11;
      // A segment start whose data is otherwise empty still says it starts a segment.
      if (tramo->color != -1 || tramo->ancho > 0 || tramo->ancho_metros > 0.0f || tramo->tipo_linea >= 0 || !Joined()) {
        // The order is joined, colour, width, line type, width in metres; Lee_TRX reads the words
        // by these positions.
        std::snprintf(texto, sizeof texto, "LXQV     TRX%d,%d,%d,%d,", Joined() ? 1 : 0, static_cast<int>(tramo->color),
                      static_cast<int>(tramo->ancho), static_cast<int>(tramo->tipo_linea));
        linea += texto;
        linea += Formato("%.1f", tramo->ancho_metros);
        linea += "\r\n";
      }
      paso = 12;
      if (tramo->adjuntos != nullptr && tramo->adjuntos->ficheros.Count() > 0) {
        DString lineas;
        tramo->adjuntos->Append_IGC_Lines(lineas, true);
        // A bare line end must not be written for an empty text, since the reader stops at two
        // blank lines in a row.
        if (!lineas.IsEmpty()) {
          linea += lineas;
          linea += "\r\n";
        }
      }
    } else if (!Joined()) {
      // The reader marks each B record as joined to the one before, so a segment start without
      // data of its own needs this record to clear the mark.
      linea += "LXQV     TRX0\r\n";
    }
    paso = 13;
    if (adjuntos != nullptr && adjuntos->ficheros.Count() > 0) {
      DString lineas;
      adjuntos->Append_IGC_Lines(lineas, false);
      if (!lineas.IsEmpty()) {
        linea += lineas;
        linea += "\r\n";
      }
    }
    return true;
  } catch (...) {
    error = "UndefError in TPuntVol::Guarda_IGC tr=";
    error << paso;
    return false;
  }
}

// ---- Reading ----

bool TVolGPS::Lee_IGC(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera) {
  // The name is taken before the file is opened, so the track bears it even when the read fails.
  nom = nombre;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
    return false;
  }
  unsigned char magia[2] = {0, 0};
  if (fichero.FileSize64() >= 2 && fichero.LeeBytesPos(0, magia, 2) && magia[0] == 0x1F && magia[1] == 0x8B) {
    // A compressed log is no text this reader could take: it would load as an empty track.
    fichero.Cierra();
    error = kFormatoDesconocidoLectura;
    error += nombre.c_str();
    return false;
  }
  fichero.Posicionate64(0);
  bool const ok = Lee_IGC_Fichero(fichero, error, monitor, solo_cabecera);
  // Closed only now because checking the signature reads the file a second time from its start.
  fichero.Cierra();
  return ok;
}

// Goes through the lines once, choosing by the first letter, and looks at the signature at the
// end. Points are added behind any the track already has. False comes from a B record before any
// date or from a cancelled read, and the track then keeps what was read so far.
bool TVolGPS::Lee_IGC_Fichero(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera) {
  recalcular = true;
  for (DString& l : cabecera_igc) l = "";
  texto_extension = "";
  texto_fichero_ajeno.clear();
  linea_firma = "";
  etiqueta_firma = "";
  firmado = false;
  firma_propia = false;
  zona_propia = false;
  comentarios = "";
  campos_extension.Clear(true);
  bool hay_comentario = false;
  double fecha = 0.0;
  bool fecha_conocida = false;
  TCampos nombrados;
  bool hay_firma = false;
  bool firma_primera_linea = false;
  bool algo_tras_firma = false;
  bool primera_linea = true;
  bool tarea_leida = false;
  int32_t vacias = 0;
  int64_t const tam = fichero.FileSize64();
  if (monitor != nullptr) {
    // The monitor counts in 32 bits, so the size and the position are both held at INT32_MAX.
    monitor->Start(static_cast<int32_t>(std::min<int64_t>(tam, INT32_MAX)));
    monitor->SetNpasos(0);
  }
  DString linea;
  while (fichero.get_linea_CR(linea)) {
    if (linea.strlen() == 0) {
      // A single blank line is passed over; two in a row end the reading, and what follows them is
      // not looked at.
      if (++vacias >= 2) break;
      continue;
    }
    vacias = 0;
    bool const era_primera = primera_linea;
    primera_linea = false;
    // Any other record behind the signature was not covered by it, so the file can no longer pass
    // as the program's own.
    if (hay_firma && linea[0] != 'G') algo_tras_firma = true;
    int32_t const n_puntos = puntos.Count();
    // Taken afresh for each line, as a B record adds a new last point. A null here is what sends
    // an L record to the track instead of to a point.
    TPuntVol* ultimo = n_puntos > 0 && puntos.Exists(n_puntos - 1) ? &puntos[n_puntos - 1] : nullptr;
    switch (linea[0]) {
      case 'A': {
        cabecera_igc[0] = linea;
        cabecera_igc[0] += "\r\n";
        bool const nuestro = Empieza(linea, "AXXX") || Empieza(linea, "AXQV");
        DString texto = Desde(linea, nuestro ? 4 : 1);
        texto.Saca_EspaciosTabs_AntesDespues();
        char const* barra = std::strchr(texto.c_str(), '|');
        if (barra != nullptr) {
          dispositivo = DString(std::string(texto.c_str(), static_cast<size_t>(barra - texto.c_str())).c_str());
          dispositivo_extra = DString(barra + 1);
        } else {
          dispositivo = texto;
          dispositivo_extra = "";
        }
        break;
      }
      case 'I': {
        texto_extension = linea;
        texto_extension += "\r\n";
        campos_extension.Clear(true);
        Lee_Registro_I(linea.c_str(), nombrados, campos_extension);
        break;
      }
      case 'B': {
        // Ends the whole read, even when only the header was asked for, because that test comes
        // after this one.
        if (!fecha_conocida) {
          error = kSinFecha;
          return false;
        }
        if (solo_cabecera) break;
        TPuntVol& p = puntos.New_Item();
        // A line that does not parse loses its point but not the rest of the file: reading goes on
        // and can return true with this message in error.
        if (!p.Lee_IGC(linea, fecha, campos_extension)) {
          puntos.Remove_At(puntos.Count() - 1, true, true);
          error = kErrorPuntos;
        }
        break;
      }
      case 'G':
        if (!hay_firma) {
          hay_firma = true;
          firma_primera_linea = era_primera;
          // Further G lines are joined to the first. One with text marks the file as changed for
          // the program's own signature, while a bare "G" is tolerated.
          firmado = true;
        } else if (linea.strlen() > 1) {
          algo_tras_firma = true;
        }
        linea_firma += linea;
        linea_firma += "\r\n";
        break;
      case 'C': {
        // The file's task replaces any the track held.
        bool const primera = !tarea_leida;
        if (primera) {
          delete tarea;
          tarea = new TRuta(this);
          tarea_leida = true;
        }
        // primera tells the task where its declaration begins; later C records continue the same
        // one.
        if (tarea->Tipo_Obj() == TipoObj_Ruta) static_cast<TRuta*>(tarea)->Read_IGC_Declaration(linea.c_str(), primera);
        break;
      }
      case 'H': {
        if (linea.strlen() < 5) break;
        // The three letters after the source letter name the record, so "HFPLT" and "HPPLT" fill
        // the same field.
        DString const codigo(std::string(linea.c_str() + 2, 3).c_str());
        if (codigo.Strcmp("DTE") == 0) {
          double dia = 0.0;
          // The running date goes back to the start of the given day, to which the next B record
          // adds its time. A date that is not valid leaves the running one as it was.
          if (Fecha_DTE(linea, dia)) {
            fecha = dia;
            fecha_conocida = true;
          }
          break;
        }
        // Not kept among the unknown headers, since the writer puts out a datum record of its own
        // and a saved file would otherwise hold two.
        if (codigo.Strcmp("DTM") == 0) break;
        bool hay = false;
        DString const valor = Tras_Dos_Puntos(linea, hay);
        DString* destino = nullptr;
        if (codigo.Strcmp("PLT") == 0) destino = &piloto;
        else if (codigo.Strcmp("SIT") == 0) destino = &despegue;
        else if (codigo.Strcmp("GTY") == 0) destino = &tipo_planeador;
        else if (codigo.Strcmp("GID") == 0) destino = &id_planeador;
        else if (codigo.Strcmp("CID") == 0) destino = &id_competicion;
        else if (codigo.Strcmp("CCL") == 0) destino = &clase_competicion;
        else if (codigo.Strcmp("SCM") == 0) destino = &copiloto;
        else if (codigo.Strcmp("PRS") == 0) destino = &sensor_presion;
        if (destino != nullptr) {
          if (hay) *destino = valor;
        } else if (codigo.Strcmp("TZO") == 0) {
          if (hay) {
            double const horas = valor.atof(false);
            // A zone of more than 24 hours either way is ignored, and the track does not count as
            // having a zone of its own.
            if (std::isfinite(horas) && std::fabs(horas) <= 24.0) {
              zona_propia = true;
              zona_horaria = TDifTemps(-horas * kUnaHora);
            }
          }
        } else {
          cabecera_igc[1] += linea;
          cabecera_igc[1] += "\r\n";
        }
        break;
      }
      case 'L': {
        if (ultimo == nullptr) {
          bool hay = false;
          if (Clave(linea, "LQUORVGPSVERSION", "LXQV     VERSION")) break;
          if (Clave(linea, "LQUORVGPS3DICON", "LXQV     3DICON")) {
            icono_3d = TStringNomFitx(Tras_Dos_Puntos(linea, hay));
          } else if (Clave(linea, "LQUORVGPSICON", "LXQV     ICON")) {
            nombre_icono = Tras_Dos_Puntos(linea, hay);
          } else if (Clave(linea, "LQUORVGPSEMAIL", "LXQV     EMAIL")) {
            email = Tras_Dos_Puntos(linea, hay);
          } else if (Clave(linea, nullptr, "LXQV     POLAR")) {
            polar = Tras_Dos_Puntos(linea, hay);
          } else if (Clave(linea, nullptr, "LXQV     LANDING:")) {
            aterrizaje = Tras_Dos_Puntos(linea, hay);
          } else if (Clave(linea, nullptr, "LXQV     SHORTNAME:")) {
            nombre_corto = Tras_Dos_Puntos(linea, hay);
          } else if (Clave(linea, "LQUORVGPSUSERID", "LXQV     USERID")) {
            id_usuario = Tras_Dos_Puntos(linea, hay);
          } else if (Clave(linea, "LQUORVGPSCOLOR", "LXQV     COLOR")) {
            DString const v = Tras_Dos_Puntos(linea, hay);
            int r = 0, g = 0, b = 0;
            if (v.strlen() >= 9 && Digitos(v.c_str(), 3, r) && Digitos(v.c_str() + 3, 3, g) && Digitos(v.c_str() + 6, 3, b)) {
              // Three digits can say up to 999, so each part is held at 255.
              color = TColorIG(std::min(r, 255), std::min(g, 255), std::min(b, 255));
            }
          } else if (Clave(linea, "LQUORVGPSWIDTH", "LXQV     WIDTH")) {
            ancho = std::clamp(Tras_Dos_Puntos(linea, hay).atoi(), -1, 32767);
          } else if (Clave(linea, nullptr, "LXQV     WIDT_M")) {
            double const m = Tras_Dos_Puntos(linea, hay).atof(false);
            // -1 stands for no width in metres; the writer puts out the record only above zero.
            ancho_metros = std::isfinite(m) && std::fabs(m) < 1e7 ? static_cast<float>(m) : -1.0f;
          } else if (Clave(linea, nullptr, "LXQV     LINETYPE")) {
            tipo_linea = std::clamp(Tras_Dos_Puntos(linea, hay).atoi(), -1, 32767);
          } else if (Clave(linea, nullptr, "LXQV FIELD")) {
            TCampoPuntVol::Add_To_Fields(Desde(linea, 0), nombrados);
          } else if (Clave(linea, nullptr, "LXQV POINTSCOUNT")) {
            // The offset is the length of "LXQV POINTSCOUNT:".
            int64_t const pedidos = std::atoll(Desde(linea, 17).c_str());
            // The store is sized only for the B records the rest of the file can hold.
            int64_t const quedan = std::max<int64_t>(0, tam - fichero.PosActual64());
            // A count of 10000 with 3700 bytes left gives 3700 / 37 + 1 = 101. The extra one
            // allows for a last record without its line end.
            int64_t const cuenta = std::min<int64_t>(pedidos, quedan / kLargoMinimoB + 1);
            if (cuenta > 0 && puntos.Count() == 0) puntos.SetSize(static_cast<int32_t>(cuenta), true);
          } else if (Clave(linea, nullptr, "LXQV COORDBOX")) {
            // The box matters only to a read of the header; a full read goes on to the points.
            if (!solo_cabecera) break;
            DString caja = Desde(linea, 14);
            caja.Saca_EspaciosTabs_AntesDespues();
            Vector<DString> v(0, 4);
            caja.Separa_En_Palabras(",", v, 20, true);
            if (v.Count() != 4) break;
            double x[4];
            bool bien = true;
            for (int32_t k = 0; k < 4; ++k) {
              x[k] = v.Exists(k) ? v[k].atof(false) : NAN;
              bien = bien && std::isfinite(x[k]);
            }
            // The finite test is needed beside the ranges, because a comparison with NaN is false
            // and would let it through.
            if (!bien || std::fabs(x[0]) > 180 || std::fabs(x[2]) > 180 || std::fabs(x[1]) > 90 || std::fabs(x[3]) > 90) break;
            extension_track.Set_From_WGS84(x[0], x[1], x[2], x[3]);
            // Leaves without reaching the signature, so a track read this way is never marked as
            // signed, whatever the file holds.
            return true;
          } else {
            // A flag and not a test for empty text, so that a blank first comment line is kept:
            // "L" and "LB" give a line end and "B".
            if (hay_comentario) comentarios += "\r\n";
            hay_comentario = true;
            comentarios += Desde(linea, 1);
          }
        } else {
          if (Clave(linea, "LQUORVGPSVERSION", "LXQV     VERSION")) break;
          if (Clave(linea, "LQUORVGPSTRX", "LXQV     TRX")) {
            // Both forms of the key are 12 characters long, so one offset fits them. The same
            // holds for the TRC records below.
            ultimo->Lee_TRX(Desde(linea, 12));
          } else if (Clave(linea, "LQUORVGPSTRC", "LXQV     TRC")) {
            if (ultimo->tramo == nullptr) ultimo->tramo = new TDatosTramoTrack();
            if (!ultimo->tramo->nombre.IsEmpty()) ultimo->tramo->nombre += "\r\n";
            ultimo->tramo->nombre += Desde(linea, 12);
          } else if (Clave(linea, "VOZUZEDODIZI", "LXQV     TRA")) {
            ultimo->Create_Attachments(this);
            ultimo->adjuntos->Read_Line(linea);
          } else if (Clave(linea, nullptr, "LXQV     TTA")) {
            if (ultimo->tramo == nullptr) ultimo->tramo = new TDatosTramoTrack();
            if (ultimo->tramo->adjuntos == nullptr) ultimo->tramo->adjuntos = new TContenedor(this);
            ultimo->tramo->adjuntos->Read_Line(linea);
          } else {
            // An L record with no known key after a point is taken as one more line of the
            // segment's name, so a new key written after points needs a branch above this one.
            if (ultimo->tramo == nullptr) ultimo->tramo = new TDatosTramoTrack();
            if (!ultimo->tramo->nombre.IsEmpty()) ultimo->tramo->nombre += "\r\n";
            ultimo->tramo->nombre += Desde(linea, 1);
          }
        }
        break;
      }
      default:
        // E, F, K and other records.
        break;
    }
    if (monitor != nullptr) {
      monitor->SetNpasos(static_cast<int32_t>(std::min<int64_t>(fichero.PosActual64(), INT32_MAX)));
      if (monitor->HayStop()) {
        error = Texto_Cancelado();
        return false;
      }
    }
  }
  if (firma_primera_linea) {
    // Nothing before the line to sign: no signature at all.
    firmado = false;
    linea_firma = "";
  }
  if (firmado && Has_Version_Prefix()) {
    firma_propia = true;
    etiqueta_firma = kEtiquetaPropia;
    // The digest covers the bytes before the first G line, read again from the file.
    bool const cabe = tam > 0 && tam <= INT32_MAX;
    std::string bytes(cabe ? static_cast<size_t>(tam) : 0u, '\0');
    bool const leido = cabe && fichero.LeeBytesPos(0, bytes.data(), static_cast<int>(tam));
    size_t inicio_g = std::string::npos;
    for (size_t k = 0; leido && k < bytes.size(); ++k) {
      // Only a G at the start of a line counts, so the letter inside a name or a comment does not
      // end the signed part.
      if (bytes[k] == 'G' && (k == 0 || bytes[k - 1] == '\n' || bytes[k - 1] == '\r')) {
        inicio_g = k;
        break;
      }
    }
    bool const valida = leido && inicio_g != std::string::npos && !algo_tras_firma &&
                        IGC_Check_Signature(bytes.data(), static_cast<int64_t>(inicio_g), linea_firma.c_str());
    // A failed check does not refuse the file: the track stays loaded, the log gets the line, and
    // the track goes on as an unsigned one.
    if (!valida) {
      DString aviso(kModificado);
      aviso += nom.c_str();
      aviso += " ";
      DString l(linea_firma);
      l.Elimina_Caracteres_Todos("\r\n");
      aviso += l;
      RegistraComun(aviso.c_str(), true);
      firmado = false;
      firma_propia = false;
      etiqueta_firma = "";
      linea_firma = "";
    }
  } else if (firmado) {
    // Another recorder's signature holds only for the file as it is: it is kept whole.
    bool const cabe = tam > 0 && tam <= INT32_MAX;
    texto_fichero_ajeno.assign(cabe ? static_cast<size_t>(tam) : 0u, '\0');
    // If the bytes cannot be had complete they are dropped, and Guarda_IGC then writes a file of
    // its own instead of part of the other recorder's.
    if (!cabe || !fichero.LeeBytesPos(0, texto_fichero_ajeno.data(), static_cast<int>(tam))) texto_fichero_ajeno.clear();
  }
  Recalculate(true);
  // A track just read counts as unmodified, which Guarda_IGC requires before it writes another
  // recorder's bytes back.
  TeGuarde();
  return true;
}

bool TPuntVol::Lee_IGC(DString const& linea, double& fecha, Vector<TCampoPuntVol> const& campos) {
  // The fixed offsets below go up to 34, so the length has to be tested before any of them is
  // used.
  if (linea.strlen() < kLargoB) return false;
  char const* l = linea.c_str();
  int hora = 0, minuto = 0, segundo = 0, lat_g = 0, lat_m = 0, lon_g = 0, lon_m = 0, presion = 0, alt = 0;
  if (!Digitos(l + 1, 2, hora) || !Digitos(l + 3, 2, minuto) || !Digitos(l + 5, 2, segundo)) return false;
  if (!Digitos(l + 7, 2, lat_g) || !Digitos(l + 9, 5, lat_m) || !Digitos(l + 15, 3, lon_g) || !Digitos(l + 18, 5, lon_m)) {
    return false;
  }
  if (!Numero_Con_Signo(l + 25, 5, presion) || !Numero_Con_Signo(l + 30, 5, alt)) return false;
  char const ns = l[14];
  char const ew = l[23];
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return false;
  if (hora > 23 || minuto > 59 || segundo > 59 || lat_g > 90 || lon_g > 180 || lat_m >= 60000 || lon_m >= 60000) return false;
  // The five digits are thousandths of a minute: 45 and 30500 give 45 + 30500 / 60000 = 45.50833
  // degrees.
  double lat = lat_g + lat_m / 60000.0;
  double lon = lon_g + lon_m / 60000.0;
  // The degree test above lets 90 and 180 pass with minutes behind them; this one refuses anything
  // beyond the pole or the date line.
  if (lat > 90.0 || lon > 180.0) return false;
  // The sign is set after degrees and minutes are added, so 45 degrees 30 minutes south is -45.5
  // and not -44.5.
  if (ns == 'S') lat = -lat;
  if (ew == 'W') lon = -lon;
  TPuntoCoord c;
  c.Set_Position(TPuntoGrados(lon, lat));
  c.Change_Datum(0, -1);
  c.altitud = TPuntoCoord::kSinAltitud;
  posicion = c;
  Set_Altitude(static_cast<float>(alt), static_cast<float>(presion));
  double t = std::floor(fecha / kDia) * kDia + hora * 3600.0 + minuto * 60.0 + segundo;
  // A small step back, such as 10:00:05 after 10:00:10, stays on the same day; after 23:50 a time
  // of 00:10 moves to the next.
  if (fecha > 0.0 && t < fecha - kVueltaDia) t += kDia;
  tiempo = t;
  fecha = t;
  if (l[24] == 'A') {
    flags = static_cast<uint8_t>(flags | 0x1F);
  } else {
    flags = static_cast<uint8_t>((flags & ~0x07) | 0x18);
  }
  // Joined until a TRX record says otherwise; that record follows its point, so Lee_TRX can still
  // clear the mark.
  flags = static_cast<uint8_t>(flags | kUnido);
  for (int32_t k = 0; k < campos.Count(); ++k) {
    if (!campos.Exists(k)) continue;
    double v = 0.0;
    if (!campos[k].Value_In_Line(l, v)) continue;
    // The point keeps its heading in degrees, as its setter takes it.
    TEnumTipoMagnitudes const magnitud = Magnitud_Campo(campos[k].campo);
    if (magnitud == kMagnitudAngulo) {
      v = Unidades_Engine().Convierte(v, magnitud, TUnidades::Unidad_Internacional(magnitud),
                                      TUnidades::Unidad_Standard_IGC(magnitud));
    }
    TValCampo valor;
    valor.SetDouble(v);
    Set_Field(campos[k].campo, valor);
  }
  return true;
}

bool TPuntVol::Lee_TRX(DString const& texto) {
  Vector<DString> v(0, 8);
  DString(texto).Separa_En_Palabras(",", v, 8, true);
  int32_t const n = v.Count();
  auto palabra = [&](int32_t i) { return i < n && v.Exists(i) ? v[i] : DString(); };
  bool const unido = palabra(0).atoi() != 0;
  flags = static_cast<uint8_t>(unido ? (flags | kUnido) : (flags & ~kUnido));
  // "TRX0" or "TRX1" alone changes just the joined mark and creates no segment data.
  if (n < 2) return true;
  if (tramo == nullptr) tramo = new TDatosTramoTrack();
  tramo->color = palabra(1).atoi();
  // The value is limited before the cast, since 40000 would not fit 16 bits. Words missing from a
  // shorter record leave their fields as they are.
  if (n > 2) tramo->ancho = static_cast<int16_t>(std::clamp(palabra(2).atoi(), -1, 32767));
  if (n > 3) tramo->tipo_linea = static_cast<int16_t>(std::clamp(palabra(3).atoi(), -1, 32767));
  if (n > 4) {
    double const m = palabra(4).atof(false);
    tramo->ancho_metros = std::isfinite(m) && std::fabs(m) < 1e7 ? static_cast<float>(m) : -1.0f;
  }
  return true;
}
