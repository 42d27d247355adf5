/*
 * Holds the engine's settings in one TConfig object: a single key list expands both into a
 * constant catalogue and into the constructor that ties each setting to the ini file or the
 * registry store. Create_Global makes the object without reading it, and the first Global call
 * runs Init before handing it out. Folder settings written as "." are resolved on demand,
 * passwords go through the credential store, and port entries live in their own locked table.
 * Communication code takes an immutable snapshot that Refresh_Link_Settings publishes, while
 * Bind_Settings hands other modules pointers to the settings they use.
 */
#include "engine/facade/config.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

#include "engine/base/fitx_utils.h"
#include "engine/base/registra.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/unidades.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campos.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/memory_limit.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/flash_card.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/elevation/relieve_ajustes.h"
#include "engine/maps/mapa_ajustes.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/malla_celda.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/pintor_3d_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "platform/credential_store.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"

namespace {

// Starts at 0, so the first number handed out is 1 and the counter equals the last number given.
std::atomic<int32_t> contador_logs{0};

constexpr int32_t kMaxPuntosPorPaquete = 70;
constexpr int32_t kMaxKbyteReconexion = 1000;

// The status boxes of the moving map per profile: four off-road slots, then four on-road ones.
#define QUORV_STATUS_OFF                                                                       \
  "{R137}_0:41,301,21,86;{H166}_1:86,19,340,341,346,306,65,124;{H220}_2:300,301,307,22,47,317,311;" \
  "{H221}_3:59,41,373,337,338"
#define QUORV_STATUS_ON "{R137}_0:303,301,21,86;{H166}_1:86,346,340,341,303,301,305,306;{E316}_4:19,41,47,66"
// Adjacent literals join at compile time into one text of eight parts with seven "|" between them.
// A part's position is its profile slot, so parts must not be reordered or dropped; "{" groups
// inside a part are separated by ";".
char const* const kCamposStatusDefecto = QUORV_STATUS_OFF "|" QUORV_STATUS_OFF "|" QUORV_STATUS_OFF "|" QUORV_STATUS_OFF
    "|" QUORV_STATUS_ON "|" QUORV_STATUS_ON "|" QUORV_STATUS_ON "|" QUORV_STATUS_ON;
#undef QUORV_STATUS_OFF
#undef QUORV_STATUS_ON

// Declared without a body on purpose of the table below: a setting type in the key list that has
// no specialisation stops the build instead of getting a wrong kind.
template <class T>
constexpr TConfigClave::Tipo Tipo_De();
template <>
constexpr TConfigClave::Tipo Tipo_De<TintConfig>() { return TConfigClave::kEntero; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TboolConfig>() { return TConfigClave::kBooleano; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TstringConfig>() { return TConfigClave::kTexto; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TfloatConfig>() { return TConfigClave::kReal; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TcolorConfig>() { return TConfigClave::kColor; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TFontConfig>() { return TConfigClave::kFuente; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TTempsConfig>() { return TConfigClave::kFecha; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TDifTempsConfig>() { return TConfigClave::kIntervalo; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TintConfigRtng>() { return TConfigClave::kPerfilEntero; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TfloatConfigRtng>() { return TConfigClave::kPerfilReal; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TstringConfigRtng>() { return TConfigClave::kPerfilTexto; }
// The paired text and the secret below give the same kind as a plain text, so the kind alone does
// not tell these three apart.
template <>
constexpr TConfigClave::Tipo Tipo_De<TstringConfigPar>() { return TConfigClave::kTexto; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TSecretConfig>() { return TConfigClave::kTexto; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TConfigFolderList>() { return TConfigClave::kListaCarpetas; }
template <>
constexpr TConfigClave::Tipo Tipo_De<TVecStringConfig>() { return TConfigClave::kListaTextos; }

// Each macro turns one line of the key list into a row, in list order. Only rows without a member
// carry a default text here; rows with a member have null, because their default goes to the
// member in the constructor. The list has to undefine the macros itself, since the constructor
// defines them again with other bodies and includes it a second time.
constexpr TConfigClave kClaves[] = {
#define QUORV_CLAVE(Tipo, miembro, guardado, seccion, clave, clase, ...) \
  {seccion, clave, Tipo_De<Tipo>(), guardado, TConfigClave::clase, false, nullptr},
#define QUORV_CLAVE_REGISTRO(Tipo, miembro, seccion, clave, clase, ...) \
  {seccion, clave, Tipo_De<Tipo>(), true, TConfigClave::clase, false, nullptr},
#define QUORV_PERFIL(Tipo, miembro, seccion, clave, clase, defecto, por_modo) \
  {seccion, clave, Tipo_De<Tipo>(), true, TConfigClave::clase, false, nullptr},
#define QUORV_SELECTOR(miembro, seccion, clave, clase, defecto) \
  {seccion, clave, TConfigClave::kSelectorPerfil, true, TConfigClave::clase, false, nullptr},
#define QUORV_RECIENTES(miembro, seccion, clave, clase) \
  {seccion, clave, TConfigClave::kListaRecientes, true, TConfigClave::clase, false, nullptr},
#define QUORV_TEXTO(seccion, clave, tipo, clase, defecto) \
  {seccion, clave, TConfigClave::tipo, true, TConfigClave::clase, true, defecto},
#define QUORV_SIN_MIEMBRO(seccion, clave, tipo, clase, defecto) \
  {seccion, clave, TConfigClave::tipo, false, TConfigClave::clase, false, defecto},
#include "engine/facade/config_claves.def"
};

}  // namespace

int32_t Engine_Log_Counter() { return contador_logs.load(); }

// fetch_add answers the value before the addition, hence the + 1. The step is atomic, so two
// threads asking together get different numbers.
int32_t Next_Engine_Log_Number() { return contador_logs.fetch_add(1) + 1; }

// With `forma_guardada` the caller gets the whole setting as text, which may be a list or an
// unresolved "."; without it, one folder that can be used to build file names.
DString TConfig::Get_Data_Folder(bool forma_guardada) {
  if (forma_guardada) return DString(Data.c_str());
  DString carpeta = Data.Folder(0);
  if (carpeta.strlen() > 0) return carpeta;
  // The callers name files in the folder they get: the program folder, where the default data lies,
  // stands in for an empty list.
  return TStringNomFitx::Ret_Path_Exe();
}

// Unlike the data folder, an empty first entry gives an empty text and not the program folder, so
// callers must be ready for it.
DString TConfig::Get_Maps_Folder(bool forma_guardada) {
  if (forma_guardada) return DString(Maps2.c_str());
  if (Maps2.First_Empty()) return DString();
  return Maps2.Folder(0);
}

// The list is emptied first, so splitting again after a change replaces the earlier words instead
// of adding to them.
void TVecStringConfig::Split_Value() {
  Textos.Clear(true);
  DString const texto(c_str());
  texto.Separa_En_Palabras(",", Textos, -1, false);
}

namespace {

// Opened files that are not worth offering again: pictures, archives, program and support files.
constexpr char const* kExtensionesNoRecientes[] = {
    "ICO", "JPG", "BMP", "PNG", "XML", "MDB",  "GZ",  "ZIP", "FBK", "OLC", "TXT", "CSV", "DWG",      "DTM", "HTML",
    "HTM", "3di", "3ds", "EXE", "AVI", "RAS", "RS", "WAV", "TAB", "MIF", "QKEY", "POL", "DBF", "hipcolrs", "qlay"};
constexpr char const* kExtensionesMapa[] = {"MAP", "IMP", "MPV", "MPR"};

bool Igual_Sin_Caso(char const* a, char const* b) { return strcasecmp(a, b) == 0; }

// The extension after the last dot of the name's last component; empty without one.
DString Extension(char const* nombre) {
  char const* punto = std::strrchr(nombre, '.');
  char const* barra = std::strrchr(nombre, '\\');
  // A dot before the last separator belongs to a folder: in "\maps.old\route" the dot comes first,
  // so the answer is empty. A name ending in a dot gives an empty extension as well.
  if (punto == nullptr || (barra != nullptr && punto < barra)) return DString();
  return DString(punto + 1);
}

// The folder a setting names, ending with one separator, or empty for an unresolved or empty one.
DString Carpeta_Con_Separador(char const* carpeta) {
  // A leading "." marks a setting that Resolve_Folder has not handled yet. Leaving here on empty
  // text also keeps the index of the last character below from becoming -1.
  if (carpeta == nullptr || carpeta[0] == 0 || carpeta[0] == '.') return DString();
  DString c(carpeta);
  if (c[c.strlen() - 1] != '\\') c += "\\";
  return c;
}

}  // namespace

void TstringConfigPar::Avisa_Pareja() {
  // The other reads the stored text again at its next use.
  if (pareja_ != nullptr) pareja_->leido = false;
}

TstringConfigPar& TstringConfigPar::operator=(char const* texto) {
  TstringConfig::operator=(texto);
  Avisa_Pareja();
  return *this;
}

// Without `guarda` the store keeps its old text, so there is nothing new for the other setting to
// read and it is left alone.
void TstringConfigPar::SetValorStr(char const* texto, bool guarda) {
  TstringConfig::SetValorStr(texto, guarda);
  if (guarda) Avisa_Pareja();
}

// When not registered, the store pointer stays null, and that null is what later keeps both
// reading and writing away from the credential store and the ini file. The value is the default
// until the first read.
TSecretConfig::TSecretConfig(bool registra, char const* s, char const* k, TConfiguracion* almacen, char const* defecto)
    : seccion(s), clave(k), almacen_(registra ? almacen : nullptr), defecto_(defecto), valor_(defecto) {}

// Section "Com" and key "Clave" give "QuorvGPS/Com/Clave". The name is the only link to a stored
// secret, so renaming a section or key makes the earlier value unreachable.
DString TSecretConfig::Nombre() const {
  DString nombre("QuorvGPS/");
  nombre << seccion << "/" << clave;
  return nombre;
}

namespace {

// Once per run, why the passwords are not in the session's Secret Service.
void Registra_Almacen_Secretos() {
  static std::once_flag una_vez;
  // The flag is used up by the first secret read, whether or not there was a note to log.
  std::call_once(una_vez, [] {
    std::string nota;
    if (plat::CredentialStoreInUse(nota) == plat::CredentialStoreKind::kFile && !nota.empty()) {
      RegistraComun(nota.c_str(), true);
    }
  });
}

}  // namespace

// Reads once, at first use, in this order: credential store, then the ini file's text, then the
// default already in `valor_`.
void TSecretConfig::Lee() {
  if (leido_) return;
  // Set before the work, so a store that fails is asked and logged once, not at each use of the
  // setting.
  leido_ = true;
  if (almacen_ == nullptr) return;
  Registra_Almacen_Secretos();
  std::string valor, motivo;
  bool existe = false;
  if (!plat::LoadCredential(Nombre().c_str(), valor, existe, motivo)) {
    // A failed read gives an empty value and not the default, and the ini text is not tried. The
    // log line holds the key and the reason, never the value.
    valor_ = "";
    DString linea(clave);
    linea << ": " << motivo.c_str();
    RegistraComun(linea.c_str(), true);
    return;
  }
  // An existing credential wins even when it is empty; otherwise a cleared password would come
  // back from the ini file or the default.
  if (existe) {
    valor_ = valor.c_str();
    return;
  }
  DString claro;
  if (almacen_->GetPrivateProfileString2(claro, seccion, clave)) valor_ = claro;
}

char const* TSecretConfig::c_str() {
  Lee();
  return valor_.c_str();
}

TSecretConfig& TSecretConfig::operator=(char const* texto) {
  if (texto == nullptr) texto = "";
  // The stored value has to be known before the comparison. Without this read, a text equal to the
  // default would look unchanged although the store holds another one.
  Lee();
  if (valor_ == texto) return *this;
  // Changed in memory before the store is tried, so the new value serves this run even if storing
  // fails.
  valor_ = texto;
  if (almacen_ == nullptr) return *this;
  std::string motivo;
  if (!plat::StoreCredential(Nombre().c_str(), texto, motivo)) {
    DString linea(clave);
    linea << ": " << motivo.c_str() << "; the new value is kept for this run only";
    RegistraComun(linea.c_str(), true);
    return *this;
  }
  // The ini copy is blanked only after the credential store has taken the value, so a failed store
  // does not destroy the last saved copy. An absent or already empty key is not written.
  DString claro;
  if (almacen_->GetPrivateProfileString2(claro, seccion, clave) && !claro.IsEmpty()) {
    almacen_->WritePrivateProfileString2(seccion, clave, "");
  }
  return *this;
}

// The configuration is kept besides the base's own use of it, because adding a file also reads
// Temporal and may change Last_Track and Last_Maps.
TConfigRecentFiles::TConfigRecentFiles(bool registra, char const* clave, TConfig* config)
    : TConfigRecent(registra, clave, config), config_(config) {}

// Filters the name before it reaches the recent list: empty names, names without an extension, the
// extensions listed above and files in the temporary folder are dropped. "\trips\day.trk" passes,
// enters the list and becomes Last_Track too; "\trips\day.png" changes nothing.
void TConfigRecentFiles::Add_File(char const* nombre) {
  if (nombre == nullptr || nombre[0] == 0) return;
  DString const extension = Extension(nombre);
  if (extension.IsEmpty()) return;
  for (char const* e : kExtensionesNoRecientes) {
    if (Igual_Sin_Caso(extension.c_str(), e)) return;
  }
  // File names match without case on this system, so the temporary folder does too.
  DString const temporal = Carpeta_Con_Separador(config_->Temporal.c_str());
  // The separator at the end of `temporal` makes this a match of whole folder names: "\temp\"
  // matches "\temp\a.trk" but not "\temporary\a.trk". With Temporal empty or unresolved, nothing
  // is held back.
  if (!temporal.IsEmpty() && strncasecmp(nombre, temporal.c_str(), static_cast<size_t>(temporal.strlen())) == 0) return;
  Nuevo_Archivo(nombre);
  if (Igual_Sin_Caso(extension.c_str(), "TRK")) config_->Last_Track = nombre;
  for (char const* e : kExtensionesMapa) {
    if (Igual_Sin_Caso(extension.c_str(), e)) config_->Last_Maps = nombre;
  }
}

// Touches only a setting that begins with "."; a folder already chosen is kept unchecked. Mode 0
// builds the path from the program folder, 3 from the application-data folder, 2 gives no
// candidate, and another mode takes `defecto` as it stands. With "symbols" and mode 0 the result
// is "symbols\" under the program folder.
void TConfig::Resolve_Folder(TstringConfig& carpeta, char const* defecto, int32_t modo) {
  if (carpeta.c_str()[0] != '.') return;
  DString candidato;
  if (modo == 0 || modo == 3) {
    TStringNomFitx raiz;
    raiz.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), defecto);
    if (modo == 3) {
      // Into the application-data folder when one is set; otherwise the program folder stands.
      raiz = defecto;
      raiz.Set_Path_AppData();
    }
    candidato = raiz.c_str();
    candidato += "\\";
  } else if (modo != 2) {
    candidato = defecto;
  }
  // Reached with mode 2 or an empty default. The setting then holds an empty text, which no longer
  // begins with ".", so later calls leave it empty.
  if (candidato.IsEmpty()) {
    carpeta = "";
    return;
  }
  TStringNomFitx nombre(candidato.c_str());
  // The folder is created only when it is not there yet. If that fails too, the setting becomes
  // empty, and a new attempt needs it set back to "." first, as Setup_Folders does for Temporal.
  bool const hay = nombre.Verifica_Existencia_Carpeta(false) || TFitxUtils::Create_Folder(nombre, false);
  carpeta = hay ? candidato.c_str() : "";
}

DString TConfig::Icons_Folder() {
  // Resolving tests the setting and then rewrites it, so two threads must not do it together. The
  // returned copy is also made while the lock is held.
  TCriticalSectionLock lock(&seccion_lecturas_, true);
  Resolve_Folder(IconosBalizas_Tot_2, "symbols", 0);
  return DString(IconosBalizas_Tot_2.c_str());
}

// The base is built before any member, so `this` can serve as the store for the settings. Members
// are built in the order the class declares them, whatever the order here. Keys without a member
// expand to nothing, and the first link snapshot is made here so that Link_Settings has one to
// give before any refresh.
TConfig::TConfig()
    : TConfiguracion("gps.ini", kModoIni),
      Registro("", kModoRegistro),
#define QUORV_CLAVE(Tipo, miembro, guardado, seccion, clave, clase, ...) \
  miembro(guardado, seccion, clave, this, __VA_ARGS__),
#define QUORV_CLAVE_REGISTRO(Tipo, miembro, seccion, clave, clase, ...) \
  miembro(true, seccion, clave, &Registro, __VA_ARGS__),
#define QUORV_PERFIL(Tipo, miembro, seccion, clave, clase, defecto, por_modo) \
  miembro(true, seccion, clave, this, defecto, Vehicle_Type, OffRoadOnRoadMode, UseProfiles, por_modo),
#define QUORV_SELECTOR(miembro, seccion, clave, clase, defecto) \
  miembro(true, seccion, clave, this, defecto, OffRoadOnRoadMode, UseProfiles),
#define QUORV_RECIENTES(miembro, seccion, clave, clase) miembro(true, clave, this),
#define QUORV_TEXTO(seccion, clave, tipo, clase, defecto)
#define QUORV_SIN_MIEMBRO(seccion, clave, tipo, clase, defecto)
#include "engine/facade/config_claves.def"
      Puertos(this),
      link_settings_(std::make_shared<TConfigComm const>()) {
  // Linked in both directions: a saved change to either one makes the other read the store again.
  TrackList_Land.Pareja(&TrackList_Land_2);
  TrackList_Land_2.Pareja(&TrackList_Land);
  // These hold at every start, whatever the file says.
  Defaults_Applied = false;
  Pintar_en_BitmapBase = true;
  GPRS_Sending_Enabled = false;
  Datum = 0;
}

TConfig::~TConfig() = default;

// Compares section and key with case and answers the first matching row, or null when there is
// none. The row belongs to the constant table, so callers may keep the pointer and must not free
// it.
TConfigClave const* TConfig::Find_Key(char const* seccion, char const* clave) {
  if (seccion == nullptr || clave == nullptr) return nullptr;
  for (TConfigClave const& c : kClaves) {
    if (std::strcmp(c.seccion, seccion) == 0 && std::strcmp(c.clave, clave) == 0) return &c;
  }
  return nullptr;
}

int32_t TConfig::Num_Keys() { return static_cast<int32_t>(sizeof(kClaves) / sizeof(kClaves[0])); }

// The index is not checked: it must lie from 0 to Num_Keys() - 1.
TConfigClave const& TConfig::Key(int32_t i) { return kClaves[i]; }

// Copies the settings the link needs into a plain structure and publishes it as a whole. A setting
// changed afterwards does not reach the holders of a snapshot until this runs again and they fetch
// a new one.
void TConfig::Refresh_Link_Settings() {
  TConfigComm v;
  v.Comm_Timeout_Chars2 = Comm_Timeout_Chars2;
  v.Comm_NNEA_Timeout = Comm_NNEA_Timeout;
  v.Comm_Register_All = Comm_Register_All;
  v.Comm_Timeout_Garmin = Comm_Timeout_Garmin;
  v.Comm_Fast_Garmin = Comm_Fast_Garmin;
  DString detectado;
  // Read directly from the store; when the key is absent, the field keeps the initial value of
  // TConfigComm.
  if (GetPrivateProfileString2(detectado, "Com", "Last_Autodetect_Protocol")) {
    v.Last_Autodetect_Protocol = CDString(detectado.c_str()).atoi();
  }
  v.Comanda_NMEA_MovingMap = Comanda_NMEA_MovingMap.c_str();
  v.Num_Mensajes_NMEA_Error = Num_Mensajes_NMEA_Error;
  v.Use_Checksum_NMEA = Use_Checksum_NMEA;
  v.Voice_Message_GPS_Connect = Voice_Message_GPS_Connect;
  v.UseStaticNavigation_p = UseStaticNavigation_p;
  v.Volumen_Mute = Volumen_Mute;
  v.Num_Idioma = num_idioma;
  // The sender's limits: a packet holds at most 70 records, and a larger value is stored back.
  if (GPRS_Sending_PointsPerPacket > kMaxPuntosPorPaquete) GPRS_Sending_PointsPerPacket = kMaxPuntosPorPaquete;
  // Both limits are applied to the settings before they are copied, so the snapshot and the
  // settings agree: 2500 becomes 1000 in both.
  if (GPRS_Kbyte_reconnect > kMaxKbyteReconexion) GPRS_Kbyte_reconnect = kMaxKbyteReconexion;
  v.GPRS_User_Name = GPRS_User_Name.c_str();
  v.GPRS_Sending_Timing = GPRS_Sending_Timing;
  v.GPRS_Sending_PointsPerPacket = GPRS_Sending_PointsPerPacket;
  v.GPRS_Kbyte_reconnect = GPRS_Kbyte_reconnect;
  v.GPRS_Envia_por_web = GPRS_Envia_por_web;
  v.GPRS_Server_Host = GPRS_Server_Host.c_str();
  v.GPRS_Import_Host = GPRS_Import_Host.c_str();
  v.GPRS_Broadcast_Login = GPRS_Broadcast_Login.c_str();
  v.Server_Name_Tracking = Server_Name_Tracking;
  v.Server_Name_Packets = Server_Name_Packets;
  Set_Link_Settings(v);
}

void TConfig::Set_Link_Settings(TConfigComm const& valores) {
  // The copy is allocated before the lock is taken. After the swap `nuevo` holds the previous
  // snapshot, and as the lock was declared later it is released first, so the old one is let go
  // outside it.
  std::shared_ptr<TConfigComm const> nuevo = std::make_shared<TConfigComm const>(valores);
  TCriticalSectionLock lock(&seccion_enlace_, true);
  link_settings_.swap(nuevo);
}

std::shared_ptr<TConfigComm const> TConfig::Link_Settings() const {
  TCriticalSectionLock lock(&seccion_enlace_, true);
  // The caller shares ownership: its snapshot stays valid and unchanged after a later swap, so one
  // fetch gives a consistent set of values.
  return link_settings_;
}

// ---- GPS port entries ----

namespace {

// "total_puertos" when the store has none.
constexpr int32_t kTotalPuertosDefecto = 1;
// Words of a stored entry: the least that is read, then with the protocol name and flag, then with
// the auxiliary speed.
constexpr int32_t kPalabrasMinimas = 8;
constexpr int32_t kPalabrasConNombre = 10;
constexpr int32_t kPalabrasConAuxiliar = 11;

// Entry 0 is stored under "config0", entry 1 under "config1".
DString Clave_Config(int32_t n) {
  DString clave("config");
  clave << static_cast<int>(n);
  return clave;
}

}  // namespace

// Reads the comma-separated form that Texto writes; word 0 is not looked at. With fewer than eight
// words it answers false before any field changes. "1,3,2,4800,0,0,0,0.5" has exactly eight and
// gives Port_Id 3, Protocol_Index 2, Speed 4800 and Altitude_Offset 0.5; the name, the geoid flag
// and the auxiliary speed keep their values.
bool TConfigPuerto::Lee(char const* texto) {
  Vector<DString> palabras(12, 4);
  CDString(texto).Separa_En_Palabras(",", palabras, -1, true, -1);
  int32_t n = palabras.Count();
  if (n < kPalabrasMinimas) return false;
  auto palabra = [&](int32_t i) -> CDString { return palabras.Exists(i) ? CDString(palabras[i].c_str()) : CDString(); };
  Port_Id = palabra(1).atoi();
  Protocol_Index = palabra(2).atoi();
  Speed = palabra(3).atoi();
  Aux_In_Port = palabra(4).atoi();
  Out_Port = palabra(5).atoi();
  Datum = palabra(6).atoi();
  Altitude_Offset = palabra(7).atof(false);
  // An offset beyond the doubles would carry infinities into every received altitude.
  if (!std::isfinite(Altitude_Offset)) Altitude_Offset = 0.0;
  // Name and flag are read together or not at all: an entry of nine words is treated like one of
  // eight.
  if (n >= kPalabrasConNombre) {
    Protocol_Name = palabra(8).c_str();
    Geoid_Correction = palabra(9).atoi() != 0;
    // An empty name identifies nothing: the stored index is then the protocol, and is kept.
    if (!Protocol_Name.IsEmpty()) Protocol_Index = 0;
  }
  if (n >= kPalabrasConAuxiliar) Aux_In_Speed = palabra(10).atoi();
  return true;
}

// Writes all eleven words in the positions Lee expects, so the two must change together. The
// offset keeps six decimals: 0.1234567 is stored as 0.123457. Last_Detected_Port is not part of
// the text.
void TConfigPuerto::Texto(DString& texto) const {
  texto.Dsprintf("1,%d,%d,%d,%d,%d,%d,%f,%s,%d,%d", static_cast<int>(Port_Id), static_cast<int>(Protocol_Index),
                 static_cast<int>(Speed), static_cast<int>(Aux_In_Port), static_cast<int>(Out_Port),
                 static_cast<int>(Datum), Altitude_Offset, Protocol_Name.c_str(), Geoid_Correction ? 1 : 0,
                 static_cast<int>(Aux_In_Speed));
}

// The store is borrowed and must outlive this object; only the entries are owned and deleted.
TConfigPuertos::TConfigPuertos(TConfiguracion* almacen) : almacen_(almacen) {}

TConfigPuertos::~TConfigPuertos() {
  for (TConfigPuerto*& e : entradas_) {
    delete e;
    e = nullptr;
  }
}

// Replaces what is in memory, so changes not saved before are dropped. With a total of 3 and no
// "config1", slots 0 and 2 are filled and slot 1 stays null.
void TConfigPuertos::Load() {
  TCriticalSectionLock lock(&seccion_, true);
  for (TConfigPuerto*& e : entradas_) {
    delete e;
    e = nullptr;
  }
  DString texto;
  total_ = kTotalPuertosDefecto;
  if (almacen_->GetPrivateProfileString2(texto, "Com", "total_puertos")) total_ = CDString(texto.c_str()).atoi();
  // The total comes from a file and bounds the loops over `entradas_`, so it is brought into 0 to
  // kMaxPuertos before use: -2 becomes 0 here and 1 at the end.
  if (total_ > kMaxPuertos) total_ = kMaxPuertos;
  if (total_ < 0) total_ = 0;
  for (int32_t n = 0; n < total_; ++n) {
    DString config;
    if (!almacen_->GetPrivateProfileString2(config, "Com", Clave_Config(n).c_str())) continue;
    auto* e = new TConfigPuerto;
    if (!e->Lee(config.c_str())) {
      delete e;
      continue;
    }
    // The detected port is not stored, so after loading it starts as the configured one.
    e->Last_Detected_Port = e->Port_Id;
    entradas_[n] = e;
  }
  // After loading there is at least one port, with an entry in slot 0, even when its stored text
  // is missing or too short.
  if (entradas_[0] == nullptr) entradas_[0] = new TConfigPuerto;
  if (total_ < 1) total_ = 1;
  cargado_ = true;
}

// Called with `seccion_` already held, and Load takes it again, which relies on the section
// letting the owning thread enter more than once.
void TConfigPuertos::Carga_Si_Falta() {
  if (!cargado_) Load();
}

// Answers a copy, so changes count only after Set_Port. Asking for an unused slot creates it and
// raises the total: Get_Port(4) with a total of 1 makes it 5 and leaves slots 1 to 3 as they were.
// An index outside the table gives a fresh entry and creates nothing.
TConfigPuerto TConfigPuertos::Get_Port(int32_t i) {
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  if (i < 0 || i >= kMaxPuertos) return TConfigPuerto();
  if (entradas_[i] == nullptr) {
    entradas_[i] = new TConfigPuerto;
    entradas_[i]->Last_Detected_Port = entradas_[i]->Port_Id;
  }
  if (total_ <= i) total_ = i + 1;
  return *entradas_[i];
}

// The way to ask about a slot without creating it, which Get_Port would do.
bool TConfigPuertos::Exists(int32_t i) {
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  return i >= 0 && i < kMaxPuertos && entradas_[i] != nullptr;
}

// Changes memory only; the store follows at the next Save or Set_Last_Detected_Port. An index
// outside the table is ignored.
void TConfigPuertos::Set_Port(int32_t i, TConfigPuerto const& entrada) {
  if (i < 0 || i >= kMaxPuertos) return;
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  if (entradas_[i] == nullptr) entradas_[i] = new TConfigPuerto;
  *entradas_[i] = entrada;
  if (total_ <= i) total_ = i + 1;
}

void TConfigPuertos::Set_Last_Detected_Port(int32_t i, int32_t port_id) {
  if (i < 0 || i >= kMaxPuertos) return;
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  if (entradas_[i] == nullptr) entradas_[i] = new TConfigPuerto;
  entradas_[i]->Last_Detected_Port = port_id;
  if (total_ <= i) total_ = i + 1;
  // The variant for a held lock is used here. It writes the whole table, so earlier Set_Port
  // changes are saved as well.
  Save_Bloqueado();
}

void TConfigPuertos::Save() {
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  Save_Bloqueado();
}

// The caller holds the lock and has loaded the table. An empty slot below the total is written as
// an empty text, which overwrites any older entry under that key and loads as an empty slot again.
void TConfigPuertos::Save_Bloqueado() {
  DString total;
  total << static_cast<int>(total_);
  almacen_->WritePrivateProfileString2("Com", "total_puertos", total.c_str());
  for (int32_t n = 0; n < total_; ++n) {
    DString texto;
    if (entradas_[n] != nullptr) entradas_[n]->Texto(texto);
    almacen_->WritePrivateProfileString2("Com", Clave_Config(n).c_str(), texto.c_str());
  }
}

namespace {

// Never destroyed: settings read by threads still running while the program ends stay valid.
std::atomic<TConfig*> g_config_hecho{nullptr};
// Tells an object that was merely made from one whose Init has finished.
std::atomic<bool> g_config_leido{false};

TConfig* Config_Hecho() {
  // The language runs this initialiser once and makes other threads wait for it, so there is one
  // object. Its address is published at once, so Made can answer it while Init is still running.
  static TConfig* config = [] {
    auto* c = new TConfig();
    g_config_hecho.store(c);
    return c;
  }();
  return config;
}

}  // namespace

void TConfig::Create_Global() { Config_Hecho(); }

// The exchange makes Made answer null and turns a second call into a delete of null. The static
// pointers behind Create_Global and Global are not reset, so neither may be used after this.
void TConfig::Release_Global() { delete g_config_hecho.exchange(nullptr); }

TConfig* TConfig::Made() { return g_config_hecho.load(); }

bool TConfig::Global_Read() { return g_config_leido.load(); }

// The first caller pays for the reading and others wait for it. Code that runs within Init must
// not call this, as it would enter the same initialiser again; Made already gives the object at
// that point.
TConfig& TConfig::Global() {
  static TConfig* config = [] {
    TConfig* c = Config_Hecho();
    c->Init();
    g_config_leido.store(true);
    return c;
  }();
  return *config;
}

// ---- Folder set-up, reset, bindings ----

namespace {

// Parts joined with exactly one separator, whether or not the base ends with one.
DString Une(DString base, char const* resto) {
  while (base.strlen() > 0 && base[base.strlen() - 1] == '\\') base.Elimina_Ultimo();
  // The base has lost all its trailing separators by now, so "\App\\" and "symbols\3D" give
  // "\App\symbols\3D"; a `resto` that brings its own separator gets no second one.
  DString r(base);
  if (resto[0] != '\\') r += "\\";
  r += resto;
  return r;
}

// A storage card must not be listed again under another spelling of an entry that names it.
bool Contiene(Vector<DString>& lista, DString const& carpeta) {
  for (int32_t i = 0; i < lista.Count(); ++i) {
    // An entry that contains the folder's text counts as naming it, so "\Card\Maps" in the list
    // keeps "\Card" from being added.
    if (lista.Exists(i) && lista[i].strstr(carpeta.c_str()) >= 0) return true;
  }
  return false;
}

}  // namespace

// Fills in only what is missing among the map, data and temporary folders, so it can run at each
// start and after a reset without replacing a usable choice.
void TConfig::Setup_Folders() {
  DString const programa = TStringNomFitx::Ret_Path_Exe();
  Icons_Folder();
  Maps2.Resplit();
  if (Maps2.Folders.Count() == 0) {
    Maps2.Folders.Insert(new DString(Une(programa, "TarvikData\\Maps")));
    TFlashCardFindData tarjeta;
    if (void* busqueda = PocketSH_FindFirstFlashCard(tarjeta)) {
      do {
        // In a do-while, `continue` goes to the condition, so the next card is still fetched and
        // the search goes on.
        if (tarjeta.cFileName == "iPAQ File Store") continue;
        DString carpeta("\\");
        carpeta += tarjeta.cFileName;
        if (!Contiene(Maps2.Folders, carpeta)) Maps2.Folders.Insert(new DString(carpeta));
      } while (PocketSH_FindNextFlashCard(busqueda, tarjeta));
      // Only a search that was opened is closed, which is why this sits inside the test of the
      // handle.
      PocketSH_FindCloseFlashCard(busqueda);
    }
    Maps2.Save();
  }
  Data.Resplit();
  DString const primero = Data.Folder(0);
  if (primero.IsEmpty() || primero == ".") Data = Une(programa, "TarvikData\\Data\\").c_str();
  Resolve_Folder(Temporal, "temp", 3);
  if (!DString(Temporal.c_str()).IsEmpty()) {
    TStringNomFitx nombre(Temporal.c_str());
    // A folder set earlier can be gone by now. Resolve_Folder ignores a setting without a leading
    // ".", so it is put back to "." to have the default found or created.
    if (!nombre.Verifica_Existencia_Carpeta(false)) {
      Temporal = ".";
      Resolve_Folder(Temporal, "temp", 3);
    }
  }
  // These two follow the program folder on every call, whatever they held before.
  Play_Icons_Folder = Une(programa, "symbols\\IconsPlay");
  Folder_3D = Une(programa, "symbols\\3D");
}

// Returns the settings to their defaults except the user's folders and the window mode. These are
// copied out first because SetByDefault overwrites them, and Setup_Folders comes last because it
// works on the restored values.
void TConfig::Reset_To_Defaults() {
  DString const mapas(Maps2.c_str());
  DString const datos(Data.c_str());
  DString const pois(POIs.c_str());
  DString const radares(SpeedCams.c_str());
  DString const temporal(Temporal.c_str());
  int32_t const ventana = WindowsMaximizeMode;
  SetByDefault();
  Maps2 = mapas.c_str();
  Data = datos.c_str();
  POIs = pois.c_str();
  SpeedCams = radares.c_str();
  Temporal = temporal.c_str();
  WindowsMaximizeMode = ventana;
  Setup_Folders();
}

// With true, the modules get pointers to this object's own settings; with false, the same calls
// pass null in every place. The pointers are good only while this object lives, so a setting added
// to a group belongs in this one list to be covered both ways.
void TConfig::Bind_Settings(bool vincula) {
  // Null takes the pointer type of the setting passed, so one helper serves settings of every
  // type.
  auto p = [vincula](auto& ajuste) { return vincula ? &ajuste : nullptr; };
  // Elements.
  Bind_Proximity_Settings(p(DefaultRADAR_radius), p(SaveNearWaypoints));
  Bind_Waypoint_File_Settings(p(Default_Wpt_Name), p(Simple_File_Mode));
  TAjustesCampos campos;
  campos.fields_list_basic = p(Fields_List_Basic);
  campos.fields_list_adv = p(Fields_List_Adv);
  campos.dist_to_next_poi_types = p(DistToNext_Poi_Types);
  campos.off_road_on_road_mode = p(OffRoadOnRoadMode);
  Bind_Campos_Settings(&campos);
  TMemoryLimit::Bind_Setting(p(Maximum_MegaRAM_for_Maps));
  Bind_Avisos_Setting(p(Avanzar_Avisos_Maniobras));
  TAjustesBalizas balizas;
  balizas.simbolo = p(Simbolo);
  balizas.texto_transp = p(Texto_Transp);
  balizas.color_fondo = p(Color_Fondo);
  balizas.color = p(Balizas_Color);
  balizas.presentation_mode = p(PresentationMode);
  balizas.text_pos = p(TextPos);
  balizas.multiples_waypoint_files = p(Multiples_WaypointFiles);
  balizas.radio_default_ruta = p(Radio_Default_Balizas_Ruta);
  Bind_Balizas_Settings(&balizas);
  TAjustesDocumento documento;
  // The same setting goes to the waypoints above and to the document, so both follow one value.
  documento.multiples_waypoint_files = p(Multiples_WaypointFiles);
  documento.velocidad = p(Velocidad);
  documento.espesor_m_track_movingmap = p(Espesor_m_Track_MovingMap);
  documento.espesor_track_movingmap = p(Espesor__Track_Movingmap);
  documento.centrar_tracks = p(Centrar_Tracks);
  documento.centrar_waypoints = p(Centrar_Waypoints);
  documento.centrar_mapas = p(Centrar_Mapas);
  documento.centrar_relieves = p(Centrar_Relieves);
  documento.show_radar_alert = p(ShowRADAR_alert);
  documento.play_radar_alert = p(PlayRADAR_alert);
  documento.pintar_recuadros_mapas = p(Pintar_RecuadrosMapas);
  documento.dir_mapas_marcos = p(Dir_Mapas_Marcos);
  Bind_Document_Settings(&documento);
  Bind_Waypoint_Drawing_Settings(p(Balizas_Fuente), p(Draw_Circle), p(Circle_Color), p(Circle_Thinkness));
  TCacheBMP::Bind_Setting(p(IconosBalizas_Combo_2));
  TCacheBMP::Bind_Icon_Settings(p(dir_icons_movingmap_3), p(CouseTrackIcons_3));
  // Coordinates, base.
  TAjustesCoordenadas coordenadas;
  coordenadas.datum = p(Datum);
  coordenadas.datum_display = p(DatumDisplay);
  coordenadas.sistema = p(Sistema);
  coordenadas.default_utm_zone = p(Default_UTM_Zone);
  coordenadas.modo_grados_min_seg = p(Modo_Grados_Min_Seg);
  coordenadas.precision_display = p(Precision_Display);
  coordenadas.sistema_guardar = p(Sistema_Guardar);
  Bind_Coord_Settings(&coordenadas);
  Bind_Time_Zone_Settings(p(TimeZoneID), p(TimeZoneAutoSummer));
  Bind_Idioma_Settings(p(num_idioma), p(ActivatedLanguages));
  TAjustesUnidades unidades;
  unidades.distancia = p(Unidad_Distancia);
  unidades.alturas = p(Unidad_Alturas);
  unidades.velocidad = p(Unidad_Velocidad);
  unidades.vario = p(Unidad_Vario);
  unidades.temperatura = p(Unidad_Temperatura);
  unidades.aceleracion = p(Unidad_Aceleracion);
  unidades.anillo = p(Unidad_Anillo);
  unidades.escala_mapa = p(Unidad_Escala_Mapa);
  unidades.area = p(Unidad_Area);
  unidades.energia = p(Unidad_Energia);
  unidades.resolucion_pant_mmPIX = p(Resolucion_Pant_mmPIX);
  Bind_Units_Settings(&unidades);
  // Tracks and routes.
  TAjustesTracks tracks;
  tracks.masa_objeto = p(Masa_Objeto);
  tracks.defecto_nombre_despegue = p(Defecto_Nombre_Despegue);
  tracks.defecto_nombre_piloto = p(Defecto_Nombre_Piloto);
  tracks.defecto_glider_type = p(Defecto_Glider_Type);
  tracks.default_glider_id = p(Default_glider_id);
  tracks.default_competition_class = p(Default_competition_class);
  tracks.default_competition_id = p(Default_competition_id);
  tracks.default_naming_track = p(Default_Naming_Track);
  tracks.default_track_format = p(DefaultTrackFormat);
  tracks.default_igc_name = p(Default_IGC_Name);
  // Shared with the waypoint files bound at the top.
  tracks.simple_file_mode = p(Simple_File_Mode);
  tracks.stopped_points_speed = p(Stopped_Points_Speed);
  tracks.minumum_altitude_acumulation = p(Minumum_Altitude_Acumulation);
  tracks.slope_distance_to_use = p(Slope_Distance_To_Use);
  tracks.colorear = p(Colorear);
  Bind_Track_Settings(&tracks);
  Bind_IGC_Settings(p(IGC_Signature_Salt));
  TAjustesPintaTrack pinta;
  pinta.modo_pintar_track_moving_map = p(Modo_Pintar_Track_MovingMap);
  pinta.tiempo_cola_track_movingmap = p(Tiempo_Cola_Track_Movingmap);
  pinta.animacion_retardada = p(Animacion_Retardada);
  // The document received this same thickness setting, so a change reaches both.
  pinta.espesor_m_track_movingmap = p(Espesor_m_Track_MovingMap);
  pinta.modo_pintar_puntos_track = p(Modo_Pintar_Puntos_Track);
  pinta.ignore_error_points2 = p(Ignore_Error_Points2);
  pinta.draw_track_arrows = p(DrawTrackArrows);
  Bind_Track_Paint_Settings(&pinta);
  TAjustesRutas rutas;
  rutas.color_rutas = p(Color_Rutas);
  rutas.draw_on_road_arrows = p(DrawOnRoadRouteArrows);
  rutas.simbolo_wp_ruta = p(Simbolo_WP_Ruta);
  Bind_Route_Settings(&rutas);
  Bind_Line_Search_Settings(p(MaximumAdvanceDistanceToChangeWPT2), p(Algoritmo_Rutas));
  // Vehicle_Type is also what the constructor hands to the per-profile settings, so routes and
  // profiles follow the same vehicle.
  TAjustesPerfilRuta::Bind(p(Params_Shortest_Route), p(Algorithm_Shortest_Route), p(Vehicle_Type));
  TRoutingEngine::Bind_Road_Following_Setting(p(OnRoadVirtualRouteDist));
  // Maps and drawing.
  TCachedViewerSettings visor;
  visor.use_cache_webmaps = p(use_cache_webmaps);
  visor.multi_resolution_levels = p(MultiResolution3DLevels);
  visor.multi_resolution_prop = p(MultiResolution3DProp);
  visor.max_tiles_3d = p(MaxTilesDrawing3D);
  Bind_Cached_Viewer_Settings(visor);
  Bind_Raster_Quality_Setting(p(RasterQuality3D));
  // Bound apart from Maximum_MegaRAM_for_Maps, which went to TMemoryLimit: the two amounts are
  // separate settings.
  Bind_Cell_Cache_Setting(p(Maximum_MegaRAM_Cache_Maps_v25));
  Bind_Mesh_Settings(p(RenderMode_3D), p(Shading), p(Surface_3D_Color));
  Bind_Map_Drawing_Settings(p(Pintar_Grid_Todo__DEM), p(Color_Marco_Mapas));
  Bind_Relief_Settings(p(Pintar_mapas_halftone));
  Bind_3D_Paint_Settings(p(Buildings_Usar_Suelo_para_Techo), p(DrawBuildingTexture), p(RasterizationMode));
  Bind_Vector_Paint_Settings(p(DrawStreetArrows), p(DrawStreetNames), p(ShowPOIs_on_Map), p(MaxBuildingFacesToDraw));
  Bind_IDCcoord_Settings(p(Wpt_Icon_Scale), p(Z_Proportion), p(Fov_Perspective_Angle));
  Bind_IDC_QuorvGPS_Settings(p(Use_3D_Fog), p(Preferred_3Dmode), p(Time_To_Recenter), p(Smooth_Camera_Pannings),
                             p(Max_Zoom_Out), p(Max_Zoom_In));
}
