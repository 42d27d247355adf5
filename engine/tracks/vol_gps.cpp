/*
 * Holds the behaviour of a recorded track: the naming of new logs and files, the signature state,
 * searches over its points, and the answers it gives as an element and as a line. Defaults come
 * from one shared settings object, which Bind_Track_Settings can tie to the host's variables. Log
 * names are built from Start_Time, so the first point must be in place before a log is named. Most
 * access to single points goes through Point, which answers null for a hole or an index out of
 * range. Changes pass through TeModifique, which asks for the derived values to be computed again.
 */
#include "engine/tracks/vol_gps.h"

#include <cstdio>
#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/manager_tramos.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

// Memory_Size base of a track: the stored record's size, fixed whatever this build's layout.
constexpr int32_t kTamTrack = 1096;
constexpr int32_t kIconoTrack = 3;
constexpr int32_t kIconoLogActivo = 25;
// The line of section "Vuelos" that names a new log: counter, time of day, date.
constexpr int kLineaNombreLog = 34;
// The conversions must stay in the order number, text, text, as Name_New_Log passes the counter,
// the time and the date.
constexpr char const* kNombreLogDefecto = "Log %d %s %s";
// "Default_Naming_Track": the flight-log names.
constexpr int32_t kNombreIgcCorto = 2;
constexpr int32_t kNombreIgcLargo = 3;
// "DefaultTrackFormat".
constexpr int32_t kFormatoTrk = 1;
constexpr int32_t kFormatoIgc = 2;
// A flight-log short name is eight characters, the last the flight number.
constexpr int kLargoIgcCorto = 8;
constexpr int kLargoNombreIgc = 4;
// Waypoint radii of 1 m or less are no radius.
constexpr double kRadioMinimo = 1.0;

// Each row carries its section, key and the default used when nothing else supplies a value. A new
// row also needs its line in Bind_Track_Settings, or the host cannot supply it.
struct AjustesTrack {
  TAjusteVinculado<TfloatConfig> masa{true, "_Default", "Masa_Objeto", nullptr, 80.0f};
  TAjusteVinculado<TstringConfig> despegue{true, "_Default", "Defecto_Nombre_Despegue", nullptr, ""};
  TAjusteVinculado<TstringConfig> piloto{true, "_Default", "Defecto_Nombre_Piloto", nullptr, ""};
  TAjusteVinculado<TstringConfig> tipo_planeador{true, "_Default", "Defecto_Glider_Type", nullptr, ""};
  TAjusteVinculado<TstringConfig> id_planeador{true, "_Default", "Default_glider_id", nullptr, ""};
  TAjusteVinculado<TstringConfig> clase{true, "_Default", "Default_competition_class", nullptr, ""};
  TAjusteVinculado<TstringConfig> competicion{true, "_Default", "Default_competition_id", nullptr, ""};
  TAjusteVinculado<TintConfig> nombres{true, "Tracks", "Default_Naming_Track", nullptr, 3};
  TAjusteVinculado<TintConfig> formato{true, "Tracks", "DefaultTrackFormat", nullptr, 1};
  TAjusteVinculado<TstringConfig> nombre_igc{true, "Tracks", "Default_IGC_Name", nullptr, "xYYY"};
  TAjusteVinculado<TboolConfig> simple{true, "AutoOpen", "Simple_File_Mode", nullptr, false};
};

// Built on the first call, so the settings exist even when another static object asks for them
// during start-up.
AjustesTrack& Ajustes() {
  static AjustesTrack ajustes;
  return ajustes;
}

// The list is written without dots and case does not matter: "plt" matches "PLT".
bool Extension_Es(TStringNomFitx const& nombre, std::initializer_list<char const*> extensiones) {
  DString const ext(nombre.extension());
  for (char const* e : extensiones) {
    if (ext.Strcmpi(e) == 0) return true;
  }
  return false;
}

// 0 to 9 as digits, then letters from "A" (to "Z").
char Caracter_Numero(int32_t n) {
  // Negative numbers count as 0 and those above 35 stay at "Z", so the result is one character
  // whatever comes in: 7 gives "7", 12 gives "C", 40 gives "Z".
  if (n < 0) n = 0;
  if (n < 10) return static_cast<char>('0' + n);
  n -= 10;
  return static_cast<char>('A' + (n < 26 ? n : 25));
}

}  // namespace

// Tries the day's numbers from 01 upwards and stops at the first name no file has. The file is not
// created here, so a second call before it is written gives the same name. On false, nombre is
// left holding the last name tried, which is taken.
bool Auto_Track_File_Name(TStringNomFitx& nombre, TStringNomFitx const& carpeta, TTemps const& fecha) {
  // Two digits of the day's number; 99 and above would not sort after the others.
  constexpr int kUltimoDelDia = 98;
  // Any format other than TRK counts as IGC here, whereas Name_New_Log leaves the extension off
  // for a format it does not know.
  char const* const ext = Ajustes().formato.Valor<int>() == kFormatoTrk ? ".TRK" : ".IGC";
  for (int n = 1; n <= kUltimoDelDia; ++n) {
    char base[64];
    // The zero padding makes names sort by date and then by number: the second track of 7 May 2024
    // is 2024-05-07-02.TRK.
    std::snprintf(base, sizeof base, "%04d-%02d-%02d-%02d%s", static_cast<int>(fecha.year), static_cast<int>(fecha.month),
                  static_cast<int>(fecha.day), n, ext);
    nombre.Set_Path_y_Fitx(carpeta.c_str(), base);
    if (!nombre.Verifica_Existencia_Archivo_1()) return true;
  }
  return false;
}

// A null struct unbinds every setting at once, since each binding is then handed null. A struct
// with some null members unbinds just those.
void Bind_Track_Settings(TAjustesTracks const* a) {
  AjustesTrack& s = Ajustes();
  s.masa.Vincula(a != nullptr ? a->masa_objeto : nullptr);
  s.despegue.Vincula(a != nullptr ? a->defecto_nombre_despegue : nullptr);
  s.piloto.Vincula(a != nullptr ? a->defecto_nombre_piloto : nullptr);
  s.tipo_planeador.Vincula(a != nullptr ? a->defecto_glider_type : nullptr);
  s.id_planeador.Vincula(a != nullptr ? a->default_glider_id : nullptr);
  s.clase.Vincula(a != nullptr ? a->default_competition_class : nullptr);
  s.competicion.Vincula(a != nullptr ? a->default_competition_id : nullptr);
  s.nombres.Vincula(a != nullptr ? a->default_naming_track : nullptr);
  s.formato.Vincula(a != nullptr ? a->default_track_format : nullptr);
  s.nombre_igc.Vincula(a != nullptr ? a->default_igc_name : nullptr);
  s.simple.Vincula(a != nullptr ? a->simple_file_mode : nullptr);
  Bind_Track_Statistics_Settings(a);
}

// Makes one file name component out of free text, one byte out for each byte in: "a/b:c" becomes
// "a_b_c". Null and empty text both give an empty result, so callers that need a name must check
// for it.
DString Safe_Name_Component(char const* texto) {
  DString seguro;
  if (texto == nullptr) return seguro;
  // Starts false for empty text, which therefore stays empty instead of turning into "_".
  bool solo_puntos = *texto != '\0';
  for (char const* c = texto; *c != '\0'; ++c) {
    // Taken as unsigned so that bytes from 128 up, as in accented letters, are kept. As a signed
    // char they would be negative and fall under the test for control characters.
    auto const u = static_cast<unsigned char>(*c);
    bool const malo = u < 32 || u == 127 || std::strchr("\\/:*?\"<>|", *c) != nullptr;
    char const ch[2] = {malo ? '_' : *c, '\0'};
    seguro += ch;
    if (*c != '.') solo_puntos = false;
  }
  // "." and ".." name folders, not files, so text made of dots alone is replaced as a whole.
  if (solo_puntos) seguro = "_";
  return seguro;
}

// ---- Construction ----

TVolGPS::TVolGPS(TElementoGPS* padre, bool reproduce)
    : TTrackRutaBase(TipoObj_Track, padre),
      color(TColoresIG::Siguiente_Color_Predeterminado_NoW()),
      masa(Ajustes().masa.Valor<float>()),
      reproduccion(reproduce) {
  // The bit starts clear and is set once New_Editing_Name or Name_New_Log has given the track a
  // generated name.
  flags &= ~kFlagVacio;
  if (Ajustes().simple.Valor<bool>()) flags |= kFlagGuardarSinPreguntar;
}

// The segment manager is told first, while the track is still whole, so that it does not go on
// referring to an object being torn down.
TVolGPS::~TVolGPS() {
  TManagerTramos::Olvida(this);
  delete tarea;
  puntos.Clear(true);
}

// ---- Header and names ----

void TVolGPS::Apply_Default_Header() {
  AjustesTrack& s = Ajustes();
  despegue = s.despegue.Texto();
  piloto = s.piloto.Texto();
  tipo_planeador = s.tipo_planeador.Texto();
  id_planeador = s.id_planeador.Texto();
  clase_competicion = s.clase.Texto();
  id_competicion = s.competicion.Texto();
}

// Null texts count as empty. Device and version are joined by two spaces, which stay even when
// both are missing. The pilot is replaced only by a non-empty name, so a default set by
// Apply_Default_Header survives a device that reports none.
void TVolGPS::Set_Device_Info(char const* disp, char const* version, char const* extra, char const* pil,
                              char const* codigo) {
  dispositivo = disp != nullptr ? disp : "";
  dispositivo += "  ";
  dispositivo += version != nullptr ? version : "";
  codigo_dispositivo = codigo != nullptr ? codigo : "";
  dispositivo_extra = extra != nullptr ? extra : "";
  if (pil != nullptr && *pil != '\0') piloto = pil;
}

// The flag matters as much as the value: without it Time_Zone ignores zona_horaria and answers
// with the system's zone.
void TVolGPS::Set_Time_Zone(TDifTemps zona) {
  zona_horaria = zona;
  zona_propia = true;
  TeModifique();
}

void TVolGPS::Take_Next_Default_Colour() { color = TColoresIG::Siguiente_Color_Predeterminado_NoW(); }

// Answers whether the key was recognised, not whether it changed anything. Nested keys are
// refused, so a "name" belonging to an inner element cannot rename the track.
bool TVolGPS::Set_Meta_From_Key(TItemXML const& item, bool anidado) {
  if (anidado) return false;
  if (item == "name") {
    // A name the track already has wins over the one in the data. The text comes from outside, so
    // it is reduced to a single path component before it becomes a file name.
    if (nom.IsEmpty()) nom = Safe_Name_Component(item.valor.c_str()).c_str();
    return true;
  }
  if (item == "desc") {
    comentarios = item.valor;
    return true;
  }
  return false;
}

bool TVolGPS::New_Editing_Name() {
  // The folder's own "%" must not read as a conversion of the numbering pattern.
  DString patron = TConfig::Global().Get_Data_Folder();
  patron.Sustituye("%", "%%");
  // Adds the separator only when it is missing. An empty folder gets none, as a lone backslash
  // would point at the root of the drive.
  if (patron.strlen() > 0 && patron[patron.strlen() - 1] != '\\') patron += "\\";
  patron += "NewTrackEditing%d.trk";
  bool const ok = SetNewNameAutoNumeric(patron.c_str());
  flags |= kFlagVacio;
  return ok;
}

// Joins a date code of three characters, the configured name and the flight number. For flight 3
// of 17 May 2024 with "xYYY", the date gives "45H" (year 4, month 5, day 17 as H), and the result
// is "45HxYYY3".
DString TVolGPS::IGC_Short_Name(int32_t vuelo) {
  TTempsUTC const inicio = Start_Time();
  DString texto;
  // Adding 10 before the second remainder keeps the year digit between 0 and 9 even for a negative
  // year.
  char fecha[4] = {static_cast<char>('0' + (inicio.year % 10 + 10) % 10), Caracter_Numero(inicio.month),
                   Caracter_Numero(inicio.day), '\0'};
  texto = fecha;
  DString nombre = Ajustes().nombre_igc.Texto();
  // A three-character name gets an "x" in front to fill the four places after the date: "ABC"
  // gives "45HxABC" before the flight number.
  if (nombre.strlen() < kLargoNombreIgc) texto += "x";
  texto += nombre.c_str();
  while (texto.strlen() < kLargoIgcCorto) texto += "_";
  DString corto;
  // Copies seven characters whatever the length, so a long configured name is cut and the eighth
  // place stays free for the flight number. The padding before it guarantees that seven are there
  // to read.
  for (int i = 0; i < kLargoIgcCorto - 1; ++i) {
    char const c[2] = {texto[i], '\0'};
    corto += c;
  }
  char const numero[2] = {Caracter_Numero(vuelo), '\0'};
  corto += numero;
  return corto;
}

// Flight 3 of 17 May 2024 with "xYYY" gives "2024-05-17-QGP-xYYY-03". The configured name is
// appended outside the fixed buffer, so its length cannot cut the text short.
DString TVolGPS::IGC_Long_Name(int32_t vuelo) {
  TTempsUTC const inicio = Start_Time();
  DString nombre = Ajustes().nombre_igc.Texto();
  char texto[64];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02d-QGP-", inicio.year, inicio.month, inicio.day);
  DString largo(texto);
  largo += nombre.c_str();
  std::snprintf(texto, sizeof texto, "-%02d", vuelo);
  largo += texto;
  return largo;
}

// Builds the name in steps: the scheme's text, then the log's own name if it has one, then the
// suffix, then the extension. What nom holds on entry becomes the prefix, so calling this twice
// without resetting nom would stack one name on the other.
void TVolGPS::Name_New_Log(int32_t vuelo, char const* sufijo) {
  // Asked for under every naming scheme, although only the default one prints it.
  int32_t const contador = Next_Engine_Log_Number();
  int32_t const esquema = Ajustes().nombres.Valor<int>();
  DString texto;
  if (esquema == kNombreIgcCorto) {
    texto = IGC_Short_Name(vuelo);
  } else if (esquema == kNombreIgcLargo) {
    texto = IGC_Long_Name(vuelo);
  } else {
    TTempsUTC const inicio = Start_Time();
    TTempsLocal const local(inicio);
    DString hora, fecha;
    local.Time_Text(hora, true, true, true, false);
    inicio.Date_Text(fecha);
    // The "dss" argument describes the conversions wanted, an integer and two strings. It must
    // change together with the arguments of the snprintf call below.
    char const* formato = TIdiomaDefGPS::Formato('I', kLineaNombreLog, "dss", kNombreLogDefecto);
    char linea[512];
    std::snprintf(linea, sizeof linea, formato, contador, hora.c_str(), fecha.c_str());
    texto = linea;
    if (!nombre_log.IsEmpty() && nombre_log.Strcmp(kActiveLog) != 0) {
      texto += " ";
      texto += nombre_log.c_str();
    }
  }
  // Only the generated part is cleaned. The prefix from nom is taken as it stands, so a folder in
  // it keeps its separators.
  DString nombre(nom.c_str());
  nombre += Safe_Name_Component(texto.c_str()).c_str();
  if (!nombre_log.IsEmpty() && nombre_log.Strcmp(kActiveLog) != 0) nombre = Safe_Name_Component(nombre_log.c_str());
  if (sufijo != nullptr && *sufijo != '\0') {
    nombre += "-";
    nombre += Safe_Name_Component(sufijo).c_str();
  }
  int32_t const formato = Ajustes().formato.Valor<int>();
  // A signature line forces .IGC whatever the configured format. Without one the setting decides,
  // and a value that is neither TRK nor IGC leaves the name without an extension.
  if (linea_firma.IsEmpty() && formato == kFormatoTrk) {
    nombre += ".TRK";
  } else if (!linea_firma.IsEmpty() || formato == kFormatoIgc) {
    nombre += ".IGC";
  }
  nom = nombre.c_str();
  flags |= kFlagVacio;
}

// ---- Signature state ----

bool TVolGPS::Has_Signature() const {
  // The tag is enough by itself, but a signature line counts only together with firmado.
  return !etiqueta_firma.IsEmpty() || (!linea_firma.IsEmpty() && firmado);
}

// Clears every trace of a signature, own or foreign, without looking at firma_protegida. Callers
// that must respect the protection have to test it first.
void TVolGPS::Drop_Signature() {
  linea_firma = "";
  // The foreign file goes with its signature: written back, it would replace every later change.
  texto_fichero_ajeno.clear();
  etiqueta_firma = "";
  for (DString& l : cabecera_igc) l = "";
  firmado = false;
  firma_propia = false;
}

// An own signature is held as a tag with both flags set and no signature line, so calling this
// again on such a track changes nothing. A protected signature, or a line that came from
// elsewhere, is left untouched.
void TVolGPS::Mark_Own_Signature() {
  bool const ajena = !linea_firma.IsEmpty() && !firma_propia;
  if (firma_protegida || ajena) return;
  linea_firma = "";
  for (DString& l : cabecera_igc) l = "";
  firmado = true;
  firma_propia = true;
  etiqueta_firma = kEtiquetaPropia;
}

// Sets the tag but neither flag. On a track whose firma_propia is clear, Has_Signature then
// answers true while Tipo_Firma still answers 0.
void TVolGPS::Set_Placeholder_Signature() {
  if (firmado) return;
  linea_firma = "";
  // A kept foreign file would be written back in place of the track, placeholder and all.
  texto_fichero_ajeno.clear();
  etiqueta_firma = kEtiquetaPropia;
}

// A foreign signature vouches for the data as it was received, so an edit removes it. An own one
// is simply marked again.
void TVolGPS::Signature_After_Edit() {
  if (firma_propia) {
    Mark_Own_Signature();
  } else {
    Drop_Signature();
  }
}

// The own signature is tested first, so it wins if a signature line is present too. The answers
// are 1 for own, 2 for a signature line and 0 for neither.
int32_t TVolGPS::Tipo_Firma() const {
  if (firma_propia && !etiqueta_firma.IsEmpty()) return 1;
  if (!linea_firma.IsEmpty()) return 2;
  return 0;
}

// True means the type was known, not that a signature was there. Type 1 follows the rule for
// edits, type 2 clears everything.
bool TVolGPS::Cancela_Firma(int32_t tipo) {
  if (tipo == 1) {
    Signature_After_Edit();
    return true;
  }
  if (tipo == 2) {
    Drop_Signature();
    return true;
  }
  return false;
}

// ---- Points and segments ----

TPuntVol* TVolGPS::Point(int32_t i) {
  if (i < 0 || i >= puntos.Count() || !puntos.Exists(i)) return nullptr;
  return &puntos[i];
}

// Walks back from i to the nearest point that carries a tramo. Index 0 is the answer when none is
// found, whether or not it has one, so callers must still test that point. An i past the end
// starts at the last point; an empty track or a negative i gives -1.
int32_t TVolGPS::Last_Point_With_Extras(int32_t i) {
  int32_t const n = puntos.Count();
  if (n == 0 || i < 0) return -1;
  if (i > n - 1) i = n - 1;
  while (i >= 1) {
    TPuntVol const* p = Point(i);
    if (p != nullptr && p->tramo != nullptr) break;
    --i;
  }
  return i;
}

// Finds the last point of the segment that holds i, looking only at the points after it. If point
// 3 is not joined to its predecessor, the segment from 0 ends at 2. If it is joined but carries a
// tramo, the end is 3 itself.
int32_t TVolGPS::Segment_End(int32_t i) {
  int32_t const ultimo = puntos.Count() - 1;
  if (i < 0 || i > ultimo) return -1;
  if (i == ultimo) return ultimo;
  for (int32_t j = i + 1; j <= ultimo; ++j) {
    TPuntVol const* p = Point(j);
    // A hole breaks the segment just as an unjoined point does.
    if (p == nullptr || !p->Joined()) return j - 1;
    if (p->tramo != nullptr) return j;
  }
  return ultimo;
}

void TVolGPS::Drop_Attachments_If_Many() {
  int32_t const n = puntos.Count();
  int32_t con = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (puntos.Exists(i) && puntos[i].adjuntos != nullptr) ++con;
  }
  // Attachments stay only while they are few and some entry lacks one. A track of one point with
  // an attachment loses it, because con and n are then both 1.
  if (con == 0 || (con <= kMaxPuntosConAdjuntos && con < n)) return;
  for (int32_t i = 0; i < n; ++i) {
    if (!puntos.Exists(i)) continue;
    delete puntos[i].adjuntos;
    // Cleared at once, since the point lives on and its pointer would otherwise lead to freed
    // memory.
    puntos[i].adjuntos = nullptr;
  }
}

// True when every existing waypoint has some track point within its reach. The order of passing is
// not considered, and an empty list gives true.
bool TVolGPS::Waypoints_Near_Track(TBalizasBase const& lista) {
  for (int32_t k = 0; k < lista.Numero(); ++k) {
    if (!lista.Existe(k)) continue;
    TBaliza const& b = lista.Waypoint(k);
    double const r = b.radio.Get();
    double const alcance = r > kRadioMinimo ? r : kRadioSinRadio;
    // Any point in reach answers the question, so the search is told to stop at the first hit.
    if (Index_Of_Nearest_Within(0, b.posicion, alcance, true) < 0) return false;
  }
  return true;
}

// Serves two searches: the first point nearer than the limit, or the nearest of all. The limit is
// exclusive, so a point exactly at it does not count, and -1 means none was found.
int32_t TVolGPS::Index_Of_Nearest_Within(int32_t primero, TPuntoCoord const& posicion, double limite,
                                         bool primero_que_toque) {
  int32_t mejor = -1;
  double d_mejor = limite;
  for (int32_t i = primero < 0 ? 0 : primero; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    double const d = puntos[i].posicion.Distance(posicion, 1);
    // A negative distance is no measurement and must be skipped, or it would beat every real one.
    // With equal distances the earlier point stays.
    if (d < 0.0 || d >= d_mejor) continue;
    if (primero_que_toque) return i;
    mejor = i;
    d_mejor = d;
  }
  return mejor;
}

// Uses the same reach rule as Waypoints_Near_Track, and the two should change together: a radius
// of 1.5 m is used as it is, while 1.0 m falls back to kRadioSinRadio.
int32_t TVolGPS::Nearest_For_Waypoint(TBaliza const& baliza) {
  double const r = baliza.radio.Get();
  return Index_Of_Nearest_Within(0, baliza.posicion, r > kRadioMinimo ? r : kRadioSinRadio, false);
}

// ---- Element slots ----

void TVolGPS::Nom__Elemento(DString& nombre) {
  nombre = nom.nom_fitx_ext();
  if (es_log_activo) nombre += " *";
}

// Points, short name, comments and waypoints go. Pilot, device, colour and signature fields are
// not touched here, so a track reused for other data needs them set anew.
void TVolGPS::Vacia() {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  puntos.Clear(true);
  nombre_corto = "";
  comentarios = "";
  TTrackRutaBase::Vacia();
}

bool TVolGPS::LeeStream(TFicheroStreamElementoGPS& stream) {
  if (stream.fichero == nullptr || stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  TFicheroZKV& f = *stream.fichero;
  int32_t c = 0;
  int8_t w = 0;
  // Both values are read into locals first, so a record that ends early leaves the track's colour
  // and width as they were.
  if (!f.LeeTokenBin(&c, 4, nullptr, 0) || !f.LeeTokenBin(&w, 1, nullptr, 0)) return false;
  color = TColorIG(c);
  ancho = w;
  return true;
}

bool TVolGPS::GravaStream(TFicheroStreamElementoGPS& stream) {
  if (stream.fichero == nullptr || stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  TFicheroZKV& f = *stream.fichero;
  // The width is stored in one byte that LeeStream reads as signed, hence the limits: 200 is saved
  // as 127, and 0 as 1.
  int32_t const ancho_guardado = ancho < 1 ? 1 : (ancho > 127 ? 127 : ancho);
  f << static_cast<int>(color.color) << static_cast<char>(ancho_guardado);
  return !f.eof();
}

// A track read from PLT or CMP is offered for saving as TRK: "lake.plt" becomes "lake.TRK". Other
// names come back unchanged, and nom itself is not altered.
TStringNomFitx TVolGPS::Get_Nom_Guardar_Como() {
  TStringNomFitx nombre(nom);
  if (!Extension_Es(nombre, {"PLT", "CMP"})) return nombre;
  DString base = nombre.nom_fitx_sinext();
  base += ".TRK";
  nombre.Set_nom_fitx_ext(base.c_str());
  return nombre;
}

void TVolGPS::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) puntos[i].Change_Datum(datum_desde, datum_hacia);
  }
  // The base converts the waypoints. The statistics come last because they must be worked out from
  // the converted positions.
  TTrackRutaBase::Cambia_Datums_Todo(datum_desde, datum_hacia);
  Recalculate_Stats();
}

bool TVolGPS::Clonate(TTipoObjetoGPS tipo, void* destino) const {
  // The plain copy is asked with the track's own type; any other, the deep variant among them, is not
  // made.
  if (tipo != TipoObj_Track || destino == nullptr || destino == this) return false;
  // The destination arrives untyped, so the caller must really pass a track.
  auto* otro = static_cast<TVolGPS*>(destino);
  TThreadBlockElem escritura(otro, BlockElem_Escritura);
  otro->puntos.Clear(true);
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    // Holes are left out, so indices can shift: with a hole at 1, point 2 of the source becomes
    // point 1 of the copy.
    if (puntos.Exists(i)) otro->puntos.New_Item() = puntos[i];
  }
  otro->nom = nom;
  otro->nombre_corto = nombre_corto;
  otro->piloto = piloto;
  otro->nombre_icono = nombre_icono;
  otro->icono_3d = icono_3d;
  otro->color = color;
  otro->zona_horaria = zona_horaria;
  otro->zona_propia = zona_propia;
  otro->despegue = despegue;
  otro->aterrizaje = aterrizaje;
  otro->copiloto = copiloto;
  otro->comentarios = comentarios;
  otro->dispositivo = dispositivo;
  otro->codigo_dispositivo = codigo_dispositivo;
  otro->dispositivo_extra = dispositivo_extra;
  otro->tipo_planeador = tipo_planeador;
  otro->id_planeador = id_planeador;
  otro->id_competicion = id_competicion;
  otro->clase_competicion = clase_competicion;
  otro->masa = masa;
  otro->fecha_log = fecha_log;
  otro->ancho = ancho;
  otro->ancho_metros = ancho_metros;
  otro->tipo_linea = tipo_linea;
  // Derived values are not copied; these two flags have them worked out again from the copied
  // points.
  otro->recalcular = true;
  otro->segunda_pasada = true;
  // Only the modified bit is carried over. The other bits, like the signature fields and the
  // waypoints, stay as the destination had them.
  otro->flags = (otro->flags & ~kFlagModificado) | (flags & kFlagModificado);
  return true;
}

// The qualified name keeps the call from being dispatched back here: lista_puntos is the track
// itself by default, and a virtual call would then never end.
void TVolGPS::ObtenHijos(VectorP<TElementoGPS>& hijos) { lista_puntos->TBalizasBase::ObtenHijos(hijos); }

TDibIGyMask* TVolGPS::GetIcon(int32_t& indice_icono, TStringNomFitx& /*fitx_icono*/) {
  indice_icono = es_log_activo ? kIconoLogActivo : kIconoTrack;
  return nullptr;
}

// False for formats that hold drawings or map data, and for files that an installed map plug-in
// can read as tracks.
bool TVolGPS::NombreElemNatural() const {
  if (Extension_Es(nom, {"DGN", "DXF", "SHP"})) return false;
  return !TListaMapasPlugIn::Global().Can_Read_Track(nom);
}

bool TVolGPS::RequierePreguntarProy(TStringNomFitx const& nombre) const {
  return Extension_Es(nombre, {"DGN", "DXF", "SHP", "DWG", "CSV"});
}

// Sets the bit without going through TeModifique, so showing a track neither marks it as modified
// nor triggers a recalculation. A parent can refuse.
void TVolGPS::Visible_Modificado() {
  if ((flags & kFlagVisible) != 0) return;
  if (padre != nullptr && !padre->Visible_Modificable()) return;
  flags |= kFlagVisible;
}

bool TVolGPS::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  // The lock needs a non-const element although the search changes nothing, hence the cast. The
  // comparison with the track itself needs no lock and comes first.
  TThreadBlockElem lectura(const_cast<TVolGPS*>(this), BlockElem_Lectura);
  return TBalizasBase::Busca_Elemento_GPS(elemento);
}

void TVolGPS::TeModifique() {
  TTrackRutaBase::TeModifique();
  recalcular = true;
}

TPuntoCoord* TVolGPS::CoordPtr(int32_t punto) {
  TPuntVol* p = Point(punto);
  return p != nullptr ? &p->posicion : nullptr;
}

// ---- Line slots ----

int32_t TVolGPS::Num_Points() { return puntos.Count(); }
bool TVolGPS::Point_Exists(int32_t indice) { return Point(indice) != nullptr; }
bool TVolGPS::Has_No_Times() { return sin_tiempos; }

TTempsUTC TVolGPS::Start_Time() {
  TPuntVol const* p = Point(0);
  return p != nullptr ? TTempsUTC(TTemps64_UTC(p->tiempo)) : TTempsUTC();
}

TTempsUTC TVolGPS::End_Time() {
  // An empty track asks for index -1, which Point answers with null, so the result is a default
  // time, as in Start_Time.
  TPuntVol const* p = Point(puntos.Count() - 1);
  return p != nullptr ? TTempsUTC(TTemps64_UTC(p->tiempo)) : TTempsUTC();
}

bool TVolGPS::Has_Named_Segments() { return tramos_con_nombre; }
char const* TVolGPS::Icon_Name() { return nombre_icono.c_str(); }
void TVolGPS::Get_3D_Icon(TStringNomFitx& fichero) { fichero = icono_3d; }
bool TVolGPS::Is_Route() { return reproduccion; }

bool TVolGPS::Get_Description(DString& texto) {
  // Written even when the answer is false, so the caller's text is then emptied.
  texto = piloto;
  return !piloto.IsEmpty();
}

int32_t TVolGPS::Memory_Size() {
  int64_t tam = kTamTrack;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) tam += puntos[i].Memory_Size();
  }
  // The sum is kept in 64 bits and capped, so a huge track reports the largest int32_t instead of
  // wrapping to a negative size.
  return tam > INT32_MAX ? INT32_MAX : static_cast<int32_t>(tam);
}

// The system's offset is counted with the opposite sign to zona_horaria, hence the negation. It is
// read on each call, so a track without a zone of its own follows changes to it.
TDifTemps TVolGPS::Time_Zone() { return zona_propia ? zona_horaria : TDifTemps(-Time_Zone_Offset()); }

DString TVolGPS::Description() { return piloto; }
