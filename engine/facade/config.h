#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/configuracion.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/base/vectores.h"
#include "engine/facade/config_folder_list.h"
#include "engine/facade/config_rtng.h"

// One GPS port entry of the settings (section "Com", text "config" and its number).
//
// Stored text: "1," then the port id, the protocol index, the speed, the auxiliary input port id, the
// forwarding output port id, the datum number, the altitude offset (with decimals), the protocol name,
// the geoid flag (0 or 1) and the auxiliary input speed, separated by commas. Reading needs 8 words and
// takes words 1 to 7 (word 0 is not interpreted); with 10 words also the name and the flag, and, when
// the name is not empty, the protocol index becomes 0 (the name identifies the protocol; an empty name
// leaves the stored index to do so); with 11 the auxiliary speed. Numbers are read as the C
// conversions read them (0 for a word that is not a number); empty words count, so an empty protocol
// name keeps the flag in its place.
struct QUORV_API TConfigPuerto {
  // The port id (platform ids: 0 and above "COM" id + 1, -101 automatic detection, -102 USB ...).
  int32_t Port_Id = 0;
  // Index in the protocol list, used when the name is empty.
  int32_t Protocol_Index = 0;
  // Not stored: the port where automatic detection last found the receiver; the port id on loading.
  int32_t Last_Detected_Port = 0;
  // -1: the protocol's default speed.
  int32_t Speed = -1;
  // -2: none.
  int32_t Aux_In_Port = -2;
  int32_t Out_Port = -2;
  // Datum number of the received positions.
  int32_t Datum = 0;
  // Metres added to received altitudes.
  double Altitude_Offset = 0.0;
  DString Protocol_Name{"NMEA"};
  bool Geoid_Correction = true;
  // -1: the main speed.
  int32_t Aux_In_Speed = -1;

  // False, and the entry untouched, for a text of fewer than 8 words.
  bool Lee(char const* texto);
  void Texto(DString& texto) const;
};

// The GPS port entries: at most kMaxPuertos, by index, with holes where a stored entry could not be
// read. "total_puertos" and the "config" texts are the list's own and go through the store's text
// calls, never through typed settings, so the list may be read and saved on any thread. The entries
// are kept under the list's own lock; an entry is handed out as a copy. No protocol is called while
// that lock is held.
class QUORV_API TConfigPuertos {
 public:
  static constexpr int32_t kMaxPuertos = 4;

  explicit TConfigPuertos(TConfiguracion* almacen);
  ~TConfigPuertos();
  TConfigPuertos(TConfigPuertos const&) = delete;
  TConfigPuertos& operator=(TConfigPuertos const&) = delete;

  // Reads the list again from the store: "total_puertos" (a larger count is read as kMaxPuertos), then
  // "config" n for every n below it; an unreadable text drops its entry, and a list without entry 0
  // gets a default one. Each entry's last detected port becomes its port id. The list loads itself on
  // first use.
  void Load();
  // Entry i, created with the defaults when missing; an index outside the list gives the defaults
  // without creating anything.
  TConfigPuerto Get_Port(int32_t i);
  bool Exists(int32_t i);
  // Replaces entry i (outside the list: nothing); the caller saves.
  void Set_Port(int32_t i, TConfigPuerto const& entrada);
  // The write-back of an automatic detection: entry i's last detected port, then the whole list
  // saved, both under the lock.
  void Set_Last_Detected_Port(int32_t i, int32_t port_id);
  // "total_puertos" (the loaded count, at most kMaxPuertos, or one past the last entry made since),
  // then "config" n for every n below it (a missing entry as an empty text).
  void Save();

 private:
  void Carga_Si_Falta();
  void Save_Bloqueado();

  TConfiguracion* almacen_;
  TCriticalSection seccion_;
  bool cargado_ = false;
  // The count stored back: the stored one (at most kMaxPuertos, at least 1) or one past the last
  // entry made since.
  int32_t total_ = 1;
  TConfigPuerto* entradas_[kMaxPuertos] = {};
};

// The settings that the GPS link reads on its worker threads (reader, transfers). Typed settings belong
// to the UI thread, so the link never reads them: the UI thread builds this record from TConfig's
// members and publishes it as one immutable copy (TConfig::Refresh_Link_Settings), refreshed by whoever
// starts a reader or a transfer, and the workers take that copy (TConfig::Link_Settings).
struct QUORV_API TConfigComm {
  // [Com]
  // The read interval of the GPS ports, ms.
  int32_t Comm_Timeout_Chars2 = 100;
  // How long an NMEA line is waited for, ms.
  int32_t Comm_NNEA_Timeout = 2000;
  bool Comm_Register_All = false;
  int32_t Comm_Timeout_Garmin = 500;
  bool Comm_Fast_Garmin = true;
  int32_t Last_Autodetect_Protocol = 0;
  // [TiempoReal]
  // The sentence ("GGA" or "RMC") that gives positions; empty both.
  DString Comanda_NMEA_MovingMap;
  int32_t Num_Mensajes_NMEA_Error = 50;
  bool Use_Checksum_NMEA = true;
  bool Voice_Message_GPS_Connect = true;
  // The value of the per-profile "UseStaticNavigation_p" for the current profile; not 0: static
  // navigation.
  int32_t UseStaticNavigation_p = -1;
  // [Vistas]
  bool Volumen_Mute = false;
  // [General] "num_idioma": the configured language, which names the spoken sound files.
  int32_t Num_Idioma = -1;
  // [GPRS] live tracking.
  DString GPRS_User_Name;
  int32_t GPRS_Sending_Timing = 30;
  // Already clamped to 70 and 1000 (and stored back) when the record is built.
  int32_t GPRS_Sending_PointsPerPacket = 4;
  int32_t GPRS_Kbyte_reconnect = 500;
  int32_t GPRS_Envia_por_web = 0;
  DString GPRS_Server_Host;
  DString GPRS_Broadcast_Login{"BROADCAST"};
  // TConfig's two server-name texts: the live-tracking protocols' host, the sender's packet host; each
  // may carry ":port".
  DString Server_Name_Tracking;
  DString Server_Name_Packets;
  // The host of the sender's text frames.
  DString GPRS_Import_Host;
};
// The engine's log counter: 0 when the engine starts, one more for every new recorded log.
QUORV_API int32_t Engine_Log_Counter();
// Raises the counter and answers its new value.
QUORV_API int32_t Next_Engine_Log_Number();

// One row of the key table: a value the engine keeps, its type, whether it is stored, and the kind of
// thing it names (the program interface refuses writes by kind).
struct QUORV_API TConfigClave {
  enum Tipo : int32_t {
    kEntero,
    kBooleano,
    kTexto,
    kReal,
    kColor,
    kFuente,
    kFecha,
    kIntervalo,
    kPerfilEntero,
    kPerfilReal,
    kPerfilTexto,
    kSelectorPerfil,
    kListaRecientes,
    kListaCarpetas,
    kListaTextos,
  };
  enum Clase : int32_t {
    kPlano,
    // A file's name, a folder's, a library's or program's.
    kFichero,
    kCarpeta,
    kBiblioteca,
    // A command text the engine sends or runs.
    kCodigo,
    // A server's name or a URL.
    kServidor,
    kSecreto,
  };

  char const* seccion;
  char const* clave;
  Tipo tipo;
  bool guardado;
  Clase clase;
  // No typed member: a worker writes the key, so it goes through the text calls.
  bool por_texto;
  // The stored default of a row without a typed member.
  char const* defecto;
};

// A text setting whose comma-separated value is also held split, without empty words and without a
// count limit, in `Textos`.
class QUORV_API TVecStringConfig : public TstringConfig {
 public:
  TVecStringConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                   char const* defecto)
      : TstringConfig(registra, seccion, clave, almacen, defecto) {}

  void Split_Value();

  Vector<DString> Textos{5, 4};
};

// A secret text ("GPRS_User_Password", "Password_Private_Channel"): kept in the user's credential
// store, never in the settings file. A value that an older settings file holds in the clear is read
// until the next change, which moves it to the store and blanks it in the file. When the store cannot
// be trusted or reached the value reads empty, the common log says why, and nothing is written in the
// clear. The store is outside the settings file, so a reset to defaults leaves it alone.
class QUORV_API TSecretConfig {
 public:
  TSecretConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, char const* defecto);
  TSecretConfig(TSecretConfig const&) = delete;
  TSecretConfig& operator=(TSecretConfig const&) = delete;

  char const* c_str();
  operator char const*() { return c_str(); }
  TSecretConfig& operator=(char const* texto);

  char const* seccion;
  char const* clave;

 private:
  void Lee();
  DString Nombre() const;

  TConfiguracion* almacen_;
  char const* defecto_;
  DString valor_;
  bool leido_ = false;
};

// One of two text settings declared with the same section and key ("TrackList_Land"): both read and
// write the one stored value, and a change through either drops the other's cached text, so the two
// never disagree within a run.
class QUORV_API TstringConfigPar : public TstringConfig {
 public:
  using TstringConfig::TstringConfig;

  void Pareja(TstringConfigPar* otra) { pareja_ = otra; }
  TstringConfigPar& operator=(char const* texto);
  void SetValorStr(char const* texto, bool guarda) override;

 private:
  void Avisa_Pareja();
  TstringConfigPar* pareja_ = nullptr;
};

class TConfig;

// The recent files ("Recent" in section "Files").
class QUORV_API TConfigRecentFiles : public TConfigRecent {
 public:
  TConfigRecentFiles(bool registra, char const* clave, TConfig* config);

  // Puts an opened file at the front, except a name without extension, an excluded kind (pictures,
  // archives, program and support files, compared without regard to case) or a file inside the
  // "Temporal" folder; a track also becomes "Last_Track" and a map "Last_Maps".
  void Add_File(char const* nombre);

 private:
  TConfig* config_;
};

// The engine's settings object over "gps.ini" (INI mode): each value is a typed setting bound to its
// section and key with its default, read on first use and written back when it changes. The members
// are the key table (config_claves.def), in its order.
//
// Settings are the UI thread's. A worker that needs some (the raster loaders filtering elevation
// tiles) copies them under `Seccion_Lecturas`, which code that changes those settings holds as well.
// Workers that write a value use the text calls (`GetPrivateProfileString2`,
// `WritePrivateProfileString2`) for the keys the table marks so.
class QUORV_API TConfig : public TConfiguracion {
 public:
  TConfig();
  ~TConfig() override;

  // The registry store, the first member: "Path_EXE" lives there.
  TConfiguracion Registro;

#define QUORV_CLAVE(Tipo, miembro, guardado, seccion, clave, clase, ...) Tipo miembro;
#define QUORV_CLAVE_REGISTRO(Tipo, miembro, seccion, clave, clase, ...) Tipo miembro;
#define QUORV_PERFIL(Tipo, miembro, seccion, clave, clase, defecto, por_modo) Tipo miembro;
#define QUORV_SELECTOR(miembro, seccion, clave, clase, defecto) TintConfigRtngMode miembro;
#define QUORV_RECIENTES(miembro, seccion, clave, clase) TConfigRecentFiles miembro;
#define QUORV_TEXTO(seccion, clave, tipo, clase, defecto)
#define QUORV_SIN_MIEMBRO(seccion, clave, tipo, clase, defecto)
#include "engine/facade/config_claves.def"

  // The GPS port entries ("total_puertos" and the "config" texts of section "Com").
  TConfigPuertos Puertos;

  // Not stored: the two server names (the live-tracking protocols', the sender's packets'), empty until
  // start-up fills them. UI thread; the link reads its record's copies.
  DString Server_Name_Tracking;
  DString Server_Name_Packets;
  // Not stored ("GPRS_Sending_Enabled"): live tracking is on. The sender's failure clears it from its
  // own thread, so it is a flag rather than a typed setting.
  std::atomic<bool> GPRS_Sending_Enabled{false};

  // Not stored: received NMEA data is written to the log while it is on. A command toggles it at any
  // time and the link's workers read it without a lock.
  std::atomic<bool> Log_NMEA{false};

  // Not stored: the code page of the engine's texts (UTF-8).
  int32_t Code_Page = 65001;
  // Not stored: the play-icons folder and the 3D folder, set by the folder set-up.
  DString Play_Icons_Folder;
  DString Folder_3D;
  // Not stored: the once-per-process defaults of start-up have been applied.
  bool Defaults_Applied = false;

  // The key table's row of a section and key (the first of two with the same key), or null.
  static TConfigClave const* Find_Key(char const* seccion, char const* clave);
  static int32_t Num_Keys();
  static TConfigClave const& Key(int32_t i);

  // With `forma_guardada` the whole "Data" text; otherwise its first folder, else the program folder
  // (where the default data is laid).
  DString Get_Data_Folder(bool forma_guardada = false);
  // With `forma_guardada` the whole "Maps2" text; otherwise its first folder, empty when the list or
  // its first name is empty.
  DString Get_Maps_Folder(bool forma_guardada = false);
  // The folder set-up of start-up: the map folders (the program's "TarvikData\Maps" and the storage
  // cards) and the data folder when empty, the icons folder, and "Temporal" resolved and made.
  void Setup_Folders();
  // Every stored setting back to its default and the file reloaded, keeping the folder lists, "POIs",
  // "SpeedCams", "Temporal" and "WindowsMaximizeMode"; then the folders are set up again.
  void Reset_To_Defaults();
  // Binds the subsystems' settings seams to these members; with `vincula` false gives them back their
  // own unbound settings.
  void Bind_Settings(bool vincula = true);
  // A folder setting whose text begins with "." becomes, by mode, the program folder (0) or the
  // application-data folder (3) joined with `defecto` and "\", empty (2), or `defecto` itself (other
  // modes); the folder is made when missing, and the setting is empty when it cannot be. Any other
  // text is left alone.
  static void Resolve_Folder(TstringConfig& carpeta, char const* defecto, int32_t modo);
  // "IconosBalizas_Tot_2", resolved on first use with "symbols" in the program folder.
  DString Icons_Folder();

  TCriticalSection* Seccion_Lecturas() { return &seccion_lecturas_; }

  // The link's settings record built from the typed members above and published (UI thread).
  void Refresh_Link_Settings();
  // Publishes a record as it is given (tests, and callers that change values for the link).
  void Set_Link_Settings(TConfigComm const& valores);
  // The record last published; the defaults before the first refresh. Any thread.
  std::shared_ptr<TConfigComm const> Link_Settings() const;

  // The one settings object of the process, made when the library loads and its file read on first
  // use.
  static TConfig& Global();
  // Makes the object without reading its file (the library's load); a later call changes nothing.
  static void Create_Global();
  // Frees it without writing (the library's unload: the facade's destructor has flushed).
  static void Release_Global();
  // The object as the load made it, read or not; null before the load made it.
  static TConfig* Made();
  // Whether Global has read the file.
  static bool Global_Read();

 private:
  TCriticalSection seccion_lecturas_;
  // A leaf lock held only to copy the pointer (the library's atomic shared pointer hides its
  // synchronisation from ThreadSanitizer).
  mutable TCriticalSection seccion_enlace_;
  std::shared_ptr<TConfigComm const> link_settings_;
};
