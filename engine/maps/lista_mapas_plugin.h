#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "plugins/quorv_plugin.h"

class TDibIG;
class TMonitorProc;
class TPlugInRasterOptions;
class TPuntoCoord;
class TVecDatosSubtipo;

// One file type a plug-in declares.
struct QUORV_API TTipotFitxPlugIn {
  // The declared code modulo 1000.
  int32_t tipo = 0;
  // Shown in file dialogs; one beginning with "$" keeps the type out of the dialog lists.
  DString descripcion;
  // Without dot, compared without regard to case; a GPS protocol's identifier for kind 10.
  DString extension;
  // The declared code's thousands digit was exactly 1.
  uint8_t flag = 0;
};

// One loaded format plug-in library: what it declares and the entry points it exports.
class QUORV_API TFormatMapaPlugIn : public TElementoGPS {
 public:
  // The entry points, null where the library does not export the name.
  struct Entradas {
    QuorvPlugIn_Version_t Version = nullptr;
    QuorvPlugIn_VersionStr_t VersionStr = nullptr;
    QuorvPlugIn_VersionPriv_t VersionPriv = nullptr;
    QuorvPlugIn_SetTempFolder_t SetTempFolder = nullptr;
    QuorvPlugIn_Init_t Init = nullptr;
    QuorvPlugIn_Close_t Close = nullptr;
    QuorvPlugIn_GetTipoArchivos_t GetTipoArchivos = nullptr;
    QuorvPlugIn_Abre_Raster_t Abre_Raster = nullptr;
    QuorvPlugIn_Abre_Zona_t Abre_Zona = nullptr;
    QuorvPlugIn_Cierra_Raster_t Cierra_Raster = nullptr;
    QuorvPlugIn_GetLocalizacion_t GetLocalizacion = nullptr;
    void* GetCoordsLocalizacion = nullptr;
    QuorvPlugIn_Lee_Calibracion_t Lee_Calibracion = nullptr;
    void* Lee_DEM = nullptr;
    void* Read_Track = nullptr;
    void* Read_Track2 = nullptr;
    QuorvPlugIn_Read_Wpts_t Read_Wpts = nullptr;
    QuorvPlugIn_Read_Data_t Read_Wpts2 = nullptr;
    QuorvPlugIn_Read_Data_t Read_Data = nullptr;
    void* Vector_Map[9] = {};
    void* Download_Map = nullptr;
    void* Save_Raster[3] = {};
    void* GetJoystickState = nullptr;
    QuorvPlugIn_GPS_GetProtocolData_t GPS_GetProtocolData = nullptr;
    QuorvPlugIn_GPS_Open_t GPS_Open = nullptr;
    QuorvPlugIn_GPS_Close_t GPS_Close = nullptr;
    QuorvPlugIn_GPS_GetVersion_t GPS_GetVersion = nullptr;
    QuorvPlugIn_GPS_GetTrackList_t GPS_GetTrackList = nullptr;
    QuorvPlugIn_GPS_Download_Data_t GPS_Download_Data = nullptr;
    QuorvPlugIn_GPS_Save_Data_Open_t GPS_Save_Data_Open = nullptr;
    QuorvPlugIn_GPS_Save_Data_NewPoint_t GPS_Save_Data_NewPoint = nullptr;
    QuorvPlugIn_GPS_Save_Data_Close_t GPS_Save_Data_Close = nullptr;
    QuorvPlugIn_GPS_Delete_Data_t GPS_Delete_Data = nullptr;
    QuorvPlugIn_GPS_GetRealTimeData_t GPS_GetRealTimeData = nullptr;
    void* Set_CallbackMainQuorv = nullptr;
  };

  TFormatMapaPlugIn();
  // Unloads the library and removes its temporary folder when empty.
  ~TFormatMapaPlugIn() override;

  // Loads and binds the library; false with the reason in `error`. The library stays loaded after a
  // refusal: deleting the record unloads it.
  bool Load(char const* path, DString& error);
  // Calls QuorvPlugIn_Close and frees the library; a second call does nothing.
  void Unload();

  // Parses a declaration text into the type lists.
  void Declara_Tipos(char const* declaracion);

  bool Declares_Calibration_Type(TStringNomFitx const& fitx) const { return Declara(calibracion, fitx); }
  // With `flag`, only when the first entry with the extension carries the flag.
  bool Declares_Raster_Type(TStringNomFitx const& fitx, bool flag) const;
  bool Declares_Relief_Type(TStringNomFitx const& fitx) const { return Declara(relieve, fitx); }
  bool Declares_Elevation_Type(TStringNomFitx const& fitx) const { return Declara(elevacion, fitx); }
  bool Declares_Track_Type(TStringNomFitx const& fitx) const { return Declara(tracks, fitx); }
  bool Declares_Waypoint_Type(TStringNomFitx const& fitx) const { return Declara(balizas, fitx); }
  bool Declares_Vector_Map_Type(TStringNomFitx const& fitx) const { return Declara(vectoriales, fitx); }
  bool Declares_Map_File_Type(TStringNomFitx const& fitx) const { return Declara(mapas, fitx); }
  // Appends "description|identifier" of every GPS protocol.
  void List_GPS_Protocols(Vector<DString>& lista) const;
  // The list of a kind; null for a kind that is not declared.
  Vector<TTipotFitxPlugIn>* Lista_Tipo(int32_t tipo);

  // GPS wrappers: 0 without calling anything when the entry is not bound (with "<entry> not present"
  // in the error), or when it throws ("Exception in " and the entry's name in the error).
  int32_t GPS_GetProtocolData(char const* protocolo, TPlugInGPSCapabilities* capacidades);
  int32_t GPS_Open(char const* protocolo, TPlugInGPSConnection* conexion, DString& error);
  void GPS_Close(TPlugInGPSConnection* conexion);
  int32_t GPS_GetVersion(TPlugInGPSConnection* conexion, DString& version, DString& error);
  int32_t GPS_GetTrackList(TPlugInGPSConnection* conexion, TPlugInGPSTransfer* transferencia, TMonitorProc* monitor,
                           DString& error);
  int32_t GPS_Download_Data(TPlugInGPSConnection* conexion, int32_t item, TPlugInGPSTransfer* transferencia,
                            TMonitorProc* monitor, DString& error);
  int32_t GPS_Save_Data_Open(TPlugInGPSConnection* conexion, char const* nombre, TPlugInGPSTransfer* transferencia,
                             DString& error);
  int32_t GPS_Save_Data_NewPoint(TPlugInGPSConnection* conexion, TPlugInGPSTransfer* transferencia,
                                 TPlugInGPSTrackPoint const* punto, TPlugInWaypoint const* baliza, DString& error);
  int32_t GPS_Save_Data_Close(TPlugInGPSConnection* conexion, TPlugInGPSTransfer* transferencia);
  int32_t GPS_Delete_Data(TPlugInGPSConnection* conexion, int32_t item, TPlugInGPSTransfer* transferencia,
                          DString& error);
  int32_t GPS_GetRealTimeData(TPlugInGPSConnection* conexion, DString& datos, int32_t a3, DString& error);

  // Name and extension of the library, without folder.
  DString nom_libreria;
  // Kinds 2, 1, 3, 12, 6, 11, 8, 9 and 10.
  Vector<TTipotFitxPlugIn> calibracion{5, 5};
  Vector<TTipotFitxPlugIn> raster{5, 5};
  Vector<TTipotFitxPlugIn> relieve{5, 5};
  Vector<TTipotFitxPlugIn> elevacion{5, 5};
  Vector<TTipotFitxPlugIn> vectoriales{5, 5};
  Vector<TTipotFitxPlugIn> mapas{5, 5};
  Vector<TTipotFitxPlugIn> tracks{5, 5};
  Vector<TTipotFitxPlugIn> balizas{5, 5};
  Vector<TTipotFitxPlugIn> gps{5, 5};
  void* libreria = nullptr;
  DString version;
  int32_t version_priv = 0;
  int32_t valor_init = 0;
  Entradas entradas;
  // The library's private temporary folder (internal name); empty when none was made. Answer files
  // are read, moved and deleted only inside it.
  TStringNomFitx carpeta_temporal;
  // The real path (system form) of a file inside the temporary folder, or empty: for one that must
  // exist, the file itself; else its folder, which must exist, and a plain last name.
  DString Dentro_De_Temporal(char const* path, bool existente) const;
  // Set when the plug-in asked to be taken out of service: lookups pass it over and its handles
  // answer false, while the library stays loaded until the list unloads every plug-in.
  bool fuera_de_servicio = false;

 private:
  static bool Declara(Vector<TTipotFitxPlugIn> const& lista, TStringNomFitx const& fitx);
  void Crea_Carpeta_Temporal();
};

// The process-wide list of format plug-ins. It is built at engine start and emptied at close; between
// the two it does not change (a plug-in taken out of service keeps its place), so lookups from loader
// threads need no lock.
class QUORV_API TListaMapasPlugIn : public TElementoGPS {
 public:
  using TFuncionHost = int32_t (*)(void* contexto, int32_t a, int32_t b);
  // Where the first folder of the map-folder list comes from; without a source it is empty.
  using TLeeCarpetaMapas = DString (*)();

  TListaMapasPlugIn();
  ~TListaMapasPlugIn() override;

  static TListaMapasPlugIn& Global();
  static void Set_Lee_Carpeta_Mapas(TLeeCarpetaMapas funcion);

  // Reset, then the program folder's plug-ins; load errors are appended to `error`.
  void Load_All(DString& error);
  // Empties the list, unloading every library.
  void Reset();
  // "QuorvPlugIn_*.so" in the program folder.
  int32_t Scan_Exe_Folder(DString& error, TMonitorProc* estado = nullptr);
  // Loads every matching library not loaded yet, in name order; the number of matching files.
  int32_t Scan_Folder(TStringNomFitx const& patron, DString& error, TMonitorProc* estado = nullptr);
  // The new plug-in's index, or -1 with the reason in `error`.
  int32_t Load_PlugIn(TStringNomFitx const& path, DString& error);
  int32_t Find_By_File_Name(char const* nom_fitx) const;
  void Unload_All();

  // The first plug-in in list order that declares the name's extension under a kind; -1 when none.
  int32_t Find_Calibration_Type(TStringNomFitx const& fitx) const;
  int32_t Find_Raster_Type(TStringNomFitx const& fitx, bool flag = false) const;
  int32_t Find_Relief_Type(TStringNomFitx const& fitx) const;
  int32_t Find_Elevation_Type(TStringNomFitx const& fitx) const;
  int32_t Find_Track_Type(TStringNomFitx const& fitx) const;
  int32_t Find_Waypoint_Type(TStringNomFitx const& fitx) const;
  int32_t Find_Vector_Map_Type(TStringNomFitx const& fitx) const;
  int32_t Find_Map_File_Type(TStringNomFitx const& fitx) const;
  // The lookup of a kind by its number (1, 2, 3, 6, 8, 9, 11 or 12); -1 for any other.
  int32_t Find_Tipo(int32_t tipo, TStringNomFitx const& fitx) const;
  bool Tiene_Tipo(int32_t tipo, TStringNomFitx const& fitx) const { return Find_Tipo(tipo, fitx) >= 0; }

  bool Can_Read_Calibration(TStringNomFitx const& fitx) const { return Find_Calibration_Type(fitx) >= 0; }
  bool Can_Read_Relief(TStringNomFitx const& fitx) const { return Find_Relief_Type(fitx) >= 0; }
  bool Can_Read_Elevation(TStringNomFitx const& fitx) const { return Find_Elevation_Type(fitx) >= 0; }
  bool Can_Read_Track(TStringNomFitx const& fitx) const { return Find_Track_Type(fitx) >= 0; }
  bool Can_Read_Waypoints(TStringNomFitx const& fitx) const { return Find_Waypoint_Type(fitx) >= 0; }
  bool Can_Read_Vector_Map(TStringNomFitx const& fitx) const { return Find_Vector_Map_Type(fitx) >= 0; }
  bool Can_Read_Map_File(TStringNomFitx const& fitx) const { return Find_Map_File_Type(fitx) >= 0; }
  // A raster type, else an elevation type.
  bool Can_Read_Image(TStringNomFitx const& fitx, bool flag = false) const;
  bool Has_PNG_Reader() const;

  void List_GPS_Protocols(Vector<DString>& lista) const;
  TFormatMapaPlugIn* Find_GPS_Protocol(char const* identificador) const;

  // The dialog lists: each accepted type appends its filter to `filtro` and a subtype with the value
  // 20000 to `lista`.
  void Add_Raster_File_Types(TVecDatosSubtipo& lista, DString& filtro, bool restringido) const;
  void Add_Map_File_Types(TVecDatosSubtipo& lista, DString& filtro) const;
  void Add_Track_File_Types(TVecDatosSubtipo& lista, DString& filtro, bool restringido) const;
  void Add_Waypoint_File_Types(TVecDatosSubtipo& lista, DString& filtro, bool restringido) const;

  // ---- Calls ----

  bool Open_Raster(char const* nom_fitx, TPlugInRasterHandle* handle, TPlugInRasterOptions& opciones,
                   DString& error, intptr_t valor_usuario);
  // The zone (left, top, right, bottom; right and bottom excluded) sampled to *ancho x *alto into
  // `destino`. With an answer file and `nom_cache`, the file moves to the cache name with its own
  // extension and `movido` tells whether it did.
  bool Read_Zone(TPlugInRasterHandle* handle, int32_t izquierda, int32_t arriba, int32_t derecha, int32_t abajo,
                 int32_t* ancho, int32_t* alto, TDibIG& destino, TMonitorProc* monitor, DString& error,
                 double& resolucion, char const* nom_cache, bool& movido);
  void Close_Raster(TPlugInRasterHandle* handle);
  bool Get_Location_Text(TPlugInRasterHandle* handle, TPuntoCoord const& posicion, DString& texto);
  bool Read_Calibration(char const* nom_fitx, DString& calibracion, DString& error);
  bool Read_Waypoints(char const* nom_fitx, DString& texto, DString& error, TPlugInWaypointReception* recepcion);

  // Zone reads that failed since the process started.
  static int32_t Fallos_Zona();

  // What the raster handle's host callback forwards to; nothing sets it, so that callback answers 0.
  TFuncionHost funcion_host = nullptr;
  // In loading order; an index identifies a plug-in in every lookup and raster handle.
  VectorP<TFormatMapaPlugIn> plugins{10, 10, true};

 private:
  // The plug-in at the index, when it is in service.
  TFormatMapaPlugIn* En_Servicio(int32_t indice) const;
  void Add_Tipos(Vector<TTipotFitxPlugIn> const& tipos, int32_t modo, bool restringido, char const* carpeta,
                 TVecDatosSubtipo& lista, DString& filtro) const;
};
