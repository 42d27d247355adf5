/*
 * Checks the settings object from its key table to the files it leaves on disk: defaults, stored
 * text forms, shared and per-profile values, passwords, and files it cannot read. Most tests write
 * "gps.ini" or start without one, build a settings object, call Init, change values and Flush,
 * then look at the file or at a second object. The first object is often closed in a block of its
 * own, so that the second has to take its values from disk. Stored text is largely judged by
 * Python's configparser, a reader that shares no code with the engine. One test uses the global
 * object instead, because the engine facade binds the subsystems to that one.
 */
#include "engine/facade/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/unidades.h"
#include "engine/facade/quorv_gps_engine_interface.h"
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
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/pintor_vect.h"
#include "platform/credential_store.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"
namespace {

// The program's keys by section, each with its value type, as the settings file documents them.
struct Seccion {
  char const* nombre;
  // One string of `"Key" type` items parted by commas. HoldsEveryKeyOnceWithItsTypeAndStoredFlag
  // splits it with a regular expression, so quotes, commas and type words have to keep this shape.
  char const* claves;
};
// Neighbouring raw strings join into one, so a piece that is followed by another must end in a
// comma. A dropped comma makes two items run together, the first of them no longer matches, and
// the total of 417 fails.
Seccion const kListaClaves[] = {
    {"General",
     R"("Path_EXE" text, "num_idioma" int, "ActivatedLanguages" text, "voice" int,)"
     R"( "idc__driver" int, "opengl_dll" text, "ExecCommand_at_Start" int, "Advanced_Level" int,)"
     R"( "UseProfiles" int, "Scan_Trks_Wpts_Rtes" bool, "Modo_Proto" int, "BatteryType" int,)"
     R"( "HardwareOSupdate" bool)"},
    {"Files",
     R"("Recent_Cities" recent list, "Recent" recent list, "Last_Track" text, "Last_Maps" text)"},
    {"Com",
     R"("Num_Puerto_Extra" int, "ConfigReadOnly" bool, "total_puertos" int,)"
     R"( "ActivateMovingMap_at_Start" bool, "Comm_Fast_Garmin" bool, "Comm_Timeout_Chars2" int,)"
     R"( "Comm_Timeout_Garmin" int, "Comm_NNEA_Timeout" int, "Fix_Darvelino_Bug_114" bool,)"
     R"( "Comm_GPS_time_difference" float, "Comm_TimeWait_Galileo" int, "Comm_Register_All" bool,)"
     R"( "Shutdown_GPS_at_end" bool, "Last_Autodetect_Protocol" int, "Id_bluetooth" text,)"
     R"( "Id_bluetooth_uuid" text, "Id_bluetooth_class" int, "Id_bluetooth_port" int)"},
    {"Balizas",
     R"("Fuente" font, "Color" colour, "Color_Fondo" colour, "Texto_Transp" bool, "Simbolo" text,)"
     R"( "TextPos" int, "PresentationMode" int, "Mode_Sending_Names" int,)"
     R"( "Multiples_WaypointFiles" bool, "Circle_Color" colour, "Circle_Thinkness" int,)"
     R"( "Draw_Circle" bool, "Default_Wpt_Name" text, "Wpt_Icon_Scale" float)"},
    {"Graficas",
     R"("Fuente" font, "Estilo" int, "Autosize" bool, "ParamX_Graficas" int, "Background" int,)"
     R"( "Background2" int, "IgnorarDia" int, "CamposExtra" bool, "Leyenda" bool, "Gradient" bool,)"
     R"( "ActivaBackImage" bool, "BackImage" text)"},
    {"Campos",
     R"("Colorear" int, "ModoAutomatico" int, "Fields_List_Basic" text, "Fields_List_Adv" text,)"
     R"( "Graficas" text, "Campos_Hint_Track" text, "Campos_Hint_Mapa_p" text,)"
     R"( "TrackList_Land" text, "TrackList_Land" text, "Campos_Lista_Tramos" text,)"
     R"( "Campos_Lista_Waypoints" text, "Fields_Wpts_Rute" text)"},
    {"Mapa",
     R"("Pintar_RecuadrosMapas" bool, "MapsMaxNumber" int, "Pintar_mapas_halftone" bool,)"
     R"( "DrawMapsShadingRelief" bool, "Dems_as_Maps" bool, "ShowPOIs_on_Map" bool,)"
     R"( "AntiAliasing" bool, "DefaultCountry" text, "PrimaryMapMode" int,)"
     R"( "PrimaryProjection" text, "DrawOnRoadRouteArrows" bool, "DrawStreetArrows" bool,)"
     R"( "DrawStreetNames" bool, "Pintar_en_BitmapBase" bool, "Index_Map" text,)"
     R"( "Maximum_MegaRAM_for_Maps" int, "Show_All_Maps" bool,)"
     R"( "Maximum_MegaRAM_Cache_Maps_v25" int, "Num_Map_Download" int,)"
     R"( "Resolucion_Pant_mmPIX" float, "Scan_forMaps_Interval" time span,)"
     R"( "LastTime_Scan_forMaps" date and time, "Scan_forMaps_NextTime" bool)"},
    {"Colores",
     R"("Rutas" colour, "Color_Marco_Mapas" colour, "Color_Fondo_Mapa_tn" colour,)"
     R"( "Color_Routing_tn" colour, "Color_Track_Suelo" colour, "Basic__Colors" text)"},
    {"Windows",
     R"("Ver_Hints_Mapa" bool, "Mostrar_Aviso_Comm" bool, "Mostrar_Aviso_Cerrar" bool,)"
     R"( "Show_Warning" bool, "Beep_on_Clicks" bool, "Preguntar_Idiomas_Inicio" bool,)"
     R"( "AutoRotate_Screen" bool, "Form_Font" font, "WindowsMaximizeMode" int,)"
     R"( "WindowsScale" float, "WindowsForcedWidth" int, "WindowsForcedHeight" int,)"
     R"( "WindowsForcedPosX" int, "WindowsForcedPosY" int, "WindowsForcedVirtualKeyboard" int,)"
     R"( "WindowsScreenRotation" profile int, "WindowsMenus" profile int,)"
     R"( "Cargar_Ultimos_Objetos" bool, "Cargar_Mapa_Unico" bool, "Last_Open_Format" int,)"
     R"( "Vision_Nocturna" int, "Vision_Nocturna__Auto" int, "Extra_Toolbar" bool,)"
     R"( "QuorvPocket_Page" int, "WinPolivalenteVisible" bool, "UISkin_Name" text,)"
     R"( "UIPageMainView" text, "UIPageMenuHideExitButton" bool, "UIBrightness" int,)"
     R"( "ScreenSaveBatsTimer" int, "LightOnIfPlugged" bool, "BacklightSaveBatsTimer" int,)"
     R"( "BatteryManagementON" bool, "BatteryMaxTemperature" int, "BatteryPackType" int)"},
    {"Play",
     R"("Velocidad" float, "Virtual_Partner_Mode" int, "AnimationTimerMilisegs" int,)"
     R"( "Modo_Animacion" int)"},
    {"Coordenadas",
     R"("Default_UTM_Zone" int, "Datum" int, "DatumDisplay" int, "Sistema" int,)"
     R"( "Sistema_Guardar" int, "Modo_Grados_Min_Seg" int, "Precision_Display" int,)"
     R"( "Default_Projection" text)"},
    {"TiempoReal",
     R"("TimeZoneID" int, "TimeZoneAutoSummer" bool, "AdjustClockWithGPS_p" bool,)"
     R"( "OnRoadMagnet" int, "OnRoadMagnet_RouteDist" int, "OnRoadMagnet_StreetDist" int,)"
     R"( "OnRoadMagnet_Bearing" int, "OnRoadVirtualRouteDist" int, "Intervalo_Grabacion" int,)"
     R"( "MapRotatingSpeed" float, "Pixels_Linea_Proa" int, "Radio_Anillo_Variable2" profile float,)"
     R"( "Radio_Anillo_Fijo2" profile float, "Nom_Track_MovingMap" text,)"
     R"( "Nom_Bitmap_MovingMap2" profile text, "Nom_Bitmap_MovingMapAnim" profile text,)"
     R"( "Nom_3DIcon_MovingMap" text, "Nom_3DIcon_MovingMap_Anim" text,)"
     R"( "GravarTrack_MovingMap" bool, "TrackUp_MovingMap" profile int,)"
     R"( "CambioMapa_MovingMap" profile int, "Usar_Anillo_Variable2" profile int,)"
     R"( "CenterMode_MovingMap" int, "Autozoom_MovingMap" profile int,)"
     R"( "Autozoom_Scale_0Kmh_2D" float, "Autozoom_Scale_100Kmh_2D" float,)"
     R"( "Autozoom_Scale_0Kmh_3D" float, "Autozoom_Scale_100Kmh_3D" float,)"
     R"( "AutoRotate_Acelerometro_p" bool, "Espesor_m_Track_MovingMap" float,)"
     R"( "Voice_Message_GPS_Connect" bool, "Time_To_Recenter" profile int,)"
     R"( "Dist_To_Recalc_OnRoad" int, "Time_To_Recalc_OnRoad" int, "Track_Reduction" int,)"
     R"( "Campos_Status_MovingMap_OnOffRoad5" profile text, "ViewTrackRecordingPoints" int,)"
     R"( "DistToNext_Poi_Types" text list, "Draw_Lane_Info" bool, "View_Wind_Arrow" bool,)"
     R"( "Modo_Intervalo_Grabacion" int, "Modo_Altura_Grabacion" int,)"
     R"( "Intervalo_Grabacion_Dist" float, "Avisar_Apend_Track" bool, "AskMovingMapTrackName" bool,)"
     R"( "Numero_Anillos_Variable2" profile int, "Mostrar_Radio_Giro2" profile int,)"
     R"( "Mostrar_Vectores_Vel_Accel" bool, "Usar_Anillo_Fijo2" profile int,)"
     R"( "Usar_Paralelas_Proa2" profile int, "Espesor__Track_Movingmap" int,)"
     R"( "ColorInicial__Movingmap" colour, "Prop_Desplazar_Movingmap" float,)"
     R"( "Tipo_Simulador_Movingmap" int, "Velocidad_Simulador" float, "Waypoint_Alarm" bool,)"
     R"( "Nombre_Fitx_Alarma" text, "SaveNearWaypoints" bool, "Comanda_NMEA_MovingMap" text,)"
     R"( "Sea_Level_Pressure_INV" float, "Prohibir_Hibernar" bool, "Num_Mensajes_NMEA_Error" int,)"
     R"( "Track_Default_Simulador" text, "Usar_Linea_Proa2" profile int,)"
     R"( "Usar_MultiColor_MovingMap" bool, "Elastic_Line" bool, "Always_Mobile_List" bool,)"
     R"( "Cursor_Size" float, "Mark_Home_WPT" bool, "Activated_Alarms" text,)"
     R"( "Animate_Extrapolating" bool, "Future_Extrapolating" int, "MinSpeed_Extrapolating" float,)"
     R"( "MinRefresh_Extrapolating" int, "Avanzar_DistNext_ANULADO_PASIEMPRE" float,)"
     R"( "Avanzar_Avisos_Maniobras" float, "MinSpeed_Moving" profile float, "LastGPSPosition" text,)"
     R"( "Use_GPS_bearing" bool, "ModeBearing" profile int, "AutModeBearingSpeed" int,)"
     R"( "UseStaticNavigation_p" profile int, "MinDistance_Moving_iPhone" float,)"
     R"( "DisconectGPSwhenStop" bool, "ShowRADAR_alert" bool, "PlayRADAR_alert" bool,)"
     R"( "DefaultRADAR_radius" float, "SpeedAlertRadar" float, "SpeedAlertType" int,)"
     R"( "UseSpeedGadget_p" bool, "BlockingSpeed_p" float, "VarioWindow_p" int,)"
     R"( "Counter_CO2" float, "Comsumo_CO2_g_per_km" int, "Comsumo_CO2_g_per_km_EssDies" int,)"
     R"( "OffRoadOnRoadMode" int, "Vehicle_Type" profile selector, "Outdoor_Routing" bool,)"
     R"( "Show_TMC_Events" bool, "AskReRoutingAtStart" bool, "IsRoutingNow" bool,)"
     R"( "Use_TMC_for_Routing" bool, "FM_TMC_Frequency" int, "AutoSearch_TMC" bool,)"
     R"( "Ignore_TMC_Events" int, "Ignore_Far_TMC_Events" int, "UserMaxSpeed" float,)"
     R"( "Color_Lineas_Aux_MovingMap" colour, "Color_Lineas_Aux_MovingMap_Invert" bool,)"
     R"( "Grosor_Lineas_Aux_MovingMap" int, "Total_Odometer" float, "Total_Odometro_B" float,)"
     R"( "Journey_Identifier" int, "Use_Checksum_NMEA" bool, "Modo_Pintar_Track_MovingMap" int,)"
     R"( "Tiempo_Cola_Track_Movingmap" float, "Select_Pintar_Track_MovingMap" int,)"
     R"( "Animacion_Retardada" time span, "Tout_Reabrir_Puerto" int)"},
    {"Directorios",
     R"("Data" folder list, "Temporal" text, "Fotos" text, "dir_icons_movingmap_3" text,)"
     R"( "IconosBalizas_Tot_2" text, "IconosBalizas_Combo_2" text, "CouseTrackIcons_3" text,)"
     R"( "num_temp" int, "HasToDownloadDemoData" bool, "never_show_other_folders" bool,)"
     R"( "Maps2" folder list, "POIs" text, "SpeedCams" text, "Dir_Mapas_Marcos" text,)"
     R"( "VersionUpdate" text, "CacheWebMaps" text, "MaxCacheWebMaps" int,)"
     R"( "use_cache_webmaps" bool)"},
    {"Tracks",
     R"("Stopped_Points_Speed" float, "DrawTrackArrows" bool, "Altitude_Mode_Baro_GPS_2" int,)"
     R"( "DefaultTrackFormat" int, "Default_Naming_Track" int, "Default_IGC_Name" text,)"
     R"( "Ignore_Error_Points2" bool, "Draw_LandAltitude_Graph" bool,)"
     R"( "Minimum_Altitude_Thermal" float, "Minumum_Altitude_Acumulation" float,)"
     R"( "Modo_Pintar_Puntos_Track" int, "MaximumAdvanceDistanceToChangeWPT2" int,)"
     R"( "Slope_Distance_To_Use" float, "Default_Polar" text)"},
    {"Fotos",
     R"("Pinta_thumbnail" bool, "Pinta_Nom_Fotos" bool, "Abre_Subdirectorios_Fotos" bool,)"
     R"( "Thumbnail" int, "Visualizar_Fotos_tiempo" bool, "Segundos_Visualizar_Foto" int,)"
     R"( "Pausar_Animacion_Fotos" bool)"},
    {"3D",
     R"("Z_Proportion" float, "3DRenderMode" int, "Shading" profile int,)"
     R"( "Fov_Perspective_Angle" profile float, "Default_3D_Angle" float, "Use_3D_Fog" profile int,)"
     R"( "Usar_Texturas_24" bool, "RasterizationMode" int, "DrawBuildingTexture" bool,)"
     R"( "MaxBuildingsToDraw" int, "MaxBuildingFacesToDraw" int, "MaxTilesDrawing3D" int,)"
     R"( "RasterQuality3D" float, "ForceDrawDEM_3D" int, "MultithreadTextureLoads" bool,)"
     R"( "MultiResolution3DLevels" int, "MultiResolution3DProp" int, "Mode3Dbutton" int,)"
     R"( "Dibujo_Fondo_3D" text, "Tipo_Fondo_3D" int, "Color_Degradado_Arriba4" colour,)"
     R"( "Color_Degradado_Abajo4" colour, "Surface_3D_Color" colour,)"
     R"( "Buildings_Usar_Suelo_para_Techo" bool)"},
    {"Units",
     R"("Unidad_Distancia" int, "Unidad_Anillo" int, "Unidad_Velocidad" int, "Unidad_Alturas" int,)"
     R"( "Unidad_Vario" int, "Unidad_Temperatura" int, "Unidad_Aceleracion" int,)"
     R"( "Unidad_Escala_Mapa" int, "Unidad_Area" int, "Unidad_Energia" int)"},
    {"_Default",
     R"("Defecto_Nombre_Despegue" text, "Defecto_Nombre_Piloto" text, "Defecto_Glider_Type" text,)"
     R"( "Masa_Objeto" float, "Default_glider_id" text, "Default_competition_id" text,)"
     R"( "Default_competition_class" text)"},
    {"Rutas",
     R"("Algoritmo_Rutas" int, "Radio_Default_Balizas_Ruta" float, "Simbolo_WP_Ruta" text,)"
     R"( "Algorithm_Shortest_Route" profile int, "Params_Shortest_Route" profile int,)"
     R"( "Simulator_Starts" text, "Simulator_Ends" text)"},
    {"Vistas",
     R"("Preferred_3Dmode" profile int, "Map_Scale_Roler" profile int, "Ver_Vista_Lupa" bool,)"
     R"( "View_Tree" bool, "Ver_Mapa_Miniatura" bool, "Pos_X_Mapa_Miniatura" int,)"
     R"( "Pos_Y_Mapa_Miniatura" int, "Dock_Miniature" bool, "Pos_Y_Lupa" int, "Pos_X_Lupa" int,)"
     R"( "View_Old_Buttons" bool, "Centrar_Mapas" bool, "Centrar_Relieves" bool,)"
     R"( "Centrar_Tracks" bool, "Centrar_Waypoints" bool, "View_Scrolls" bool,)"
     R"( "Use_Cursor_Arrows" bool, "Continuous_Zoom" bool, "Max_Zoom_Out" float,)"
     R"( "Max_Zoom_In" float, "Use_Inertial_Panning_p2" bool, "Friction_Inertial_Panning" int,)"
     R"( "Smooth_Camera_Pannings" bool, "Volumen" int, "Volumen_Voces" int, "Volumen_Alarmas" int,)"
     R"( "Volumen_Clicks" int, "Volumen_Mute" bool, "Volumen_Hardware" bool,)"
     R"( "BCHarvelon_Audio_Sleep" int, "Brightness" int)"},
    {"Bitmaps",
     R"("Max_ECW_Cache" int)"},
    {"DEM",
     R"("Pinter_Recuadros_DEM" bool, "Pintar_Grid_Todo__DEM" bool, "Salto_Color_Todo_DEM" float,)"
     R"( "Sombreado_Todo_DEM" bool, "DEM_Max_Size_Filtering" int, "Pintar_Curvas_Nivel_DEM" bool)"},
    {"Marcas",
     R"("Proporcion_Nivel_Zoom" float)"},
    {"Internet",
     R"("Local_Emulation" bool, "Connection" int, "Activate Broadcast" int)"},
    {"AutoOpen",
     R"("Tracks" text, "Marcas" text, "Mapas" text, "Simple_File_Mode" bool)"},
    {"Navigation",
     R"("Short_Distance_Algorithm" int)"},
    {"GPRS",
     R"("GPRS_Sending_Enabled" bool, "GPRS_Sending_Port" int, "GPRS_Sending_Timing" int,)"
     R"( "GPRS_Sending_Id" text, "GPRS_Sending_PointsPerPacket" int, "GPRS_User_Name" text,)"
     R"( "GPRS_User_Password" text, "GPRS_Last_Time" int, "GPRS_Sending_Nick" text,)"
     R"( "GPRS_Sending_Email" text, "GPRS_Sending_Config_Ok" bool, "GPRS_Kbyte_reconnect" int,)"
     R"( "GPRS_Envia_por_web" int, "Password_Private_Channel" text, "GPRS_parameter" int)"},
};

// Keys kept beside that list: the live-tracking hosts, the broadcast account, the IGC salt, the
// data server, the limits of the colouring by field and the second receiver's live mode.
struct Extra {
  // Unlike the list above, a row here also states the class, since for these keys the class
  // (server, secret or plain) matters as much as the type.
  char const* seccion;
  char const* clave;
  TConfigClave::Tipo tipo;
  TConfigClave::Clase clase;
};
Extra const kClavesExtra[] = {
    {"GPRS", "GPRS_Server_Host", TConfigClave::kTexto, TConfigClave::kServidor},
    {"GPRS", "GPRS_Import_Host", TConfigClave::kTexto, TConfigClave::kServidor},
    {"GPRS", "GPRS_Broadcast_Login", TConfigClave::kTexto, TConfigClave::kPlano},
    {"Tracks", "IGC_Signature_Salt", TConfigClave::kTexto, TConfigClave::kSecreto},
    {"General", "Data_Server", TConfigClave::kTexto, TConfigClave::kServidor},
    {"Colorv", "Parametros", TConfigClave::kTexto, TConfigClave::kPlano},
    {"TiempoReal", "LiveGPS_Mobile1", TConfigClave::kEntero, TConfigClave::kPlano},
};

// Turns a type word of the key list into the table's type. A word outside the map gives -1, so a
// misspelt type shows up as a mismatch when it is compared with the row.
TConfigClave::Tipo Tipo_De_Texto(std::string const& t) {
  static std::map<std::string, TConfigClave::Tipo> const tipos = {
      {"int", TConfigClave::kEntero},
      {"bool", TConfigClave::kBooleano},
      {"text", TConfigClave::kTexto},
      {"float", TConfigClave::kReal},
      {"colour", TConfigClave::kColor},
      {"font", TConfigClave::kFuente},
      {"date and time", TConfigClave::kFecha},
      {"time span", TConfigClave::kIntervalo},
      {"profile int", TConfigClave::kPerfilEntero},
      {"profile float", TConfigClave::kPerfilReal},
      {"profile text", TConfigClave::kPerfilTexto},
      {"profile selector", TConfigClave::kSelectorPerfil},
      {"recent list", TConfigClave::kListaRecientes},
      {"folder list", TConfigClave::kListaCarpetas},
      {"text list", TConfigClave::kListaTextos},
  };
  auto it = tipos.find(t);
  return it == tipos.end() ? static_cast<TConfigClave::Tipo>(-1) : it->second;
}

// "section/key" is also the form in which Leido_Por_Python returns its keys.
std::string Clave_De(char const* seccion, char const* clave) { return std::string(seccion) + "/" + clave; }

TEST(ConfigKeyTable, HoldsEveryKeyOnceWithItsTypeAndStoredFlag) {
  std::map<std::string, int> vistas;
  int esperadas = 0;
  // Group 1 is the text between the quotes, group 2 the type. The lazy match runs on over blanks
  // until a comma or the end of the string, so `"Recent" recent list,` gives "Recent" and "recent
  // list". A key may hold a blank itself, as "Activate Broadcast" does.
  std::regex const elemento("\"([^\"]+)\" ([a-z ]+?)(,|$)");
  for (Seccion const& s : kListaClaves) {
    std::string const claves = s.claves;
    for (std::sregex_iterator it(claves.begin(), claves.end(), elemento), fin; it != fin; ++it) {
      std::string const clave = (*it)[1];
      std::string const tipo = (*it)[2];
      SCOPED_TRACE(Clave_De(s.nombre, clave.c_str()));
      ++esperadas;
      // `esperadas` counts items and `vistas` counts per name, so a key listed twice by mistake is
      // seen below even when the total happens to fit.
      ++vistas[Clave_De(s.nombre, clave.c_str())];
      TConfigClave const* fila = TConfig::Find_Key(s.nombre, clave.c_str());
      // Stops here for an unknown key, because the next line reads through the pointer.
      ASSERT_NE(fila, nullptr);
      EXPECT_EQ(fila->tipo, Tipo_De_Texto(tipo)) << tipo;
    }
  }
  EXPECT_EQ(esperadas, 417);
  for (auto const& [clave, veces] : vistas) {
    // "Campos/TrackList_Land" is listed twice on purpose, since two settings share that stored
    // name. The 417 items therefore make 416 different names.
    EXPECT_EQ(veces, clave == "Campos/TrackList_Land" ? 2 : 1) << clave;
  }
  for (Extra const& e : kClavesExtra) {
    TConfigClave const* fila = TConfig::Find_Key(e.seccion, e.clave);
    ASSERT_NE(fila, nullptr) << e.clave;
    EXPECT_EQ(fila->tipo, e.tipo) << e.clave;
    EXPECT_EQ(fila->clase, e.clase) << e.clave;
  }
  // The table holds those keys and nothing else.
  ASSERT_EQ(TConfig::Num_Keys(), esperadas + static_cast<int>(std::size(kClavesExtra)));
  for (int32_t i = 0; i < TConfig::Num_Keys(); ++i) {
    TConfigClave const& fila = TConfig::Key(i);
    std::string const nombre = Clave_De(fila.seccion, fila.clave);
    bool extra = false;
    for (Extra const& e : kClavesExtra) extra = extra || Clave_De(e.seccion, e.clave) == nombre;
    // The reverse direction: a row of the table must be in one of the two lists, so a key added to
    // the table has to be added here too.
    EXPECT_TRUE(extra || vistas.count(nombre) == 1) << nombre;
  }

  // These five live in memory only: `guardado` must be false for them and true for all other rows.
  // ConstructionResetsThreeValuesAndNeverStoresTheFiveInMemoryOnly checks the effect on the file.
  std::set<std::string> const no_guardadas = {"Directorios/dir_icons_movingmap_3", "Directorios/IconosBalizas_Tot_2",
                                              "Directorios/IconosBalizas_Combo_2", "Directorios/CouseTrackIcons_3",
                                              "GPRS/GPRS_Sending_Enabled"};
  // `por_texto` must be true for exactly these rows. AnEmptyFileReadsTheDefaultsOfTheRoles reads
  // the same seven through the text call, because there they have no stored value until one is
  // written.
  std::set<std::string> const por_texto = {"TiempoReal/LastGPSPosition", "TiempoReal/Total_Odometer",
                                           "TiempoReal/Total_Odometro_B", "TiempoReal/Counter_CO2",
                                           "GPRS/GPRS_Last_Time",         "Com/total_puertos",
                                           "Com/Last_Autodetect_Protocol"};
  for (int32_t i = 0; i < TConfig::Num_Keys(); ++i) {
    TConfigClave const& fila = TConfig::Key(i);
    std::string const nombre = Clave_De(fila.seccion, fila.clave);
    EXPECT_EQ(fila.guardado, no_guardadas.count(nombre) == 0) << nombre;
    EXPECT_EQ(fila.por_texto, por_texto.count(nombre) == 1) << nombre;
    // Numbers, switches, colours, fonts and times can name no file, folder or secret, so their
    // class has to be plain. Texts, lists and profile kinds fall to the default branch, as their
    // class depends on the key.
    switch (fila.tipo) {
      case TConfigClave::kEntero:
      case TConfigClave::kBooleano:
      case TConfigClave::kReal:
      case TConfigClave::kColor:
      case TConfigClave::kFuente:
      case TConfigClave::kFecha:
      case TConfigClave::kIntervalo:
        EXPECT_EQ(fila.clase, TConfigClave::kPlano) << nombre;
        break;
      default:
        break;
    }
  }
}

// The class separates values that share a type: "Index_Map" and "Default_Projection" are both
// texts, but the first names a file and the second is plain.
TEST(ConfigKeyTable, KindsNameWhatAValueStandsFor) {
  struct Caso {
    char const* seccion;
    char const* clave;
    TConfigClave::Clase clase;
  } const casos[] = {
      {"General", "opengl_dll", TConfigClave::kBiblioteca},
      {"Directorios", "Data", TConfigClave::kCarpeta},
      {"Directorios", "Maps2", TConfigClave::kCarpeta},
      {"Directorios", "Temporal", TConfigClave::kCarpeta},
      {"Directorios", "POIs", TConfigClave::kCarpeta},
      {"Directorios", "SpeedCams", TConfigClave::kCarpeta},
      {"Directorios", "CacheWebMaps", TConfigClave::kCarpeta},
      {"Mapa", "Index_Map", TConfigClave::kFichero},
      {"TiempoReal", "Nombre_Fitx_Alarma", TConfigClave::kFichero},
      {"Tracks", "Default_Polar", TConfigClave::kFichero},
      {"Windows", "UISkin_Name", TConfigClave::kFichero},
      {"TiempoReal", "Nom_Track_MovingMap", TConfigClave::kFichero},
      {"TiempoReal", "Comanda_NMEA_MovingMap", TConfigClave::kCodigo},
      {"GPRS", "GPRS_User_Password", TConfigClave::kSecreto},
      {"GPRS", "Password_Private_Channel", TConfigClave::kSecreto},
      {"Campos", "Fields_List_Basic", TConfigClave::kPlano},
      {"Coordenadas", "Default_Projection", TConfigClave::kPlano},
      {"Colores", "Basic__Colors", TConfigClave::kPlano},
  };
  for (Caso const& c : casos) {
    TConfigClave const* fila = TConfig::Find_Key(c.seccion, c.clave);
    ASSERT_NE(fila, nullptr) << c.clave;
    EXPECT_EQ(fila->clase, c.clase) << c.clave;
  }
  // Lookups are exact, as the store's are.
  EXPECT_EQ(TConfig::Find_Key("Mapa", "No_Such_Key"), nullptr);
  EXPECT_EQ(TConfig::Find_Key("NoSection", "Datum"), nullptr);
  // "Coordenadas" does hold "Datum", so the null here comes from the lower-case first letter
  // alone.
  EXPECT_EQ(TConfig::Find_Key("coordenadas", "Datum"), nullptr);
  // A null section is answered with null and must not be read.
  EXPECT_EQ(TConfig::Find_Key(nullptr, "Datum"), nullptr);
}

}  // namespace

namespace {

// The settings object is given no path; this is the place in the test folder where it is expected
// to read and write.
std::string Fichero_Ini() { return quorv_test::TempDir() + "/gps.ini"; }

// Each test starts from the file it writes (or none), with a settings object of its own.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is ignored because the file is often not there. The ".bak" beside it goes too, so
    // nothing from an earlier test is left next to the new file.
    std::remove(Fichero_Ini().c_str());
    std::remove((Fichero_Ini() + ".bak").c_str());
  }
};

// True when the whole text is one number: "0.48" passes, while "19,Automatic,0" stops at the comma
// and does not.
bool Es_Numero(std::string const& t, double& v) {
  // strtod consumes nothing from an empty text and leaves `fin` on the terminator, which the check
  // below would take for a complete number 0.
  if (t.empty()) return false;
  char* fin = nullptr;
  v = std::strtod(t.c_str(), &fin);
  return fin != nullptr && *fin == 0;
}

struct Defecto {
  char const* seccion;
  char const* clave;
  char const* valor;
};

// Reads settings by section and key as text. Where both sides are numbers they are compared by
// value, so "0.48" and "0.4800000000" agree; otherwise the texts must be equal.
void Comprueba_Defectos(TConfig& config, std::vector<Defecto> const& filas) {
  for (Defecto const& d : filas) {
    DString texto;
    // In a helper this leaves the helper, not the calling test: the remaining rows are skipped,
    // but the caller's own checks still run.
    ASSERT_TRUE(config.GetValorStr(d.seccion, d.clave, texto)) << d.seccion << "/" << d.clave;
    double esperado = 0, leido = 0;
    if (Es_Numero(d.valor, esperado) && Es_Numero(texto.c_str(), leido)) {
      // The margin grows with the value, as a float setting cannot hold each decimal exactly: for
      // 7200 it is 0.000001 + 0.0072 = 0.007201.
      EXPECT_NEAR(leido, esperado, 1e-6 + std::abs(esperado) * 1e-6) << d.seccion << "/" << d.clave;
    } else {
      EXPECT_STREQ(texto.c_str(), d.valor) << d.seccion << "/" << d.clave;
    }
  }
}

TEST_F(ConfigFile, AnEmptyFileReadsTheDefaultsOfTheRoles) {
  // SetUp has removed the file, so what is read below comes from the rows of the key table.
  TConfig config;
  config.Init();
  Comprueba_Defectos(
      config,
      {
          {"General", "num_idioma", "-1"},
          {"General", "ActivatedLanguages", "1111101011101111"},
          {"General", "voice", "1"},
          {"General", "idc__driver", "2"},
          {"General", "opengl_dll", ""},
          {"General", "ExecCommand_at_Start", "-1"},
          {"General", "UseProfiles", "1"},
          {"General", "HardwareOSupdate", "0"},
          {"Com", "ActivateMovingMap_at_Start", "0"},
          {"Com", "Num_Puerto_Extra", "-1"},
          {"Com", "ConfigReadOnly", "0"},
          {"Com", "Comm_Timeout_Chars2", "100"},
          {"Com", "Comm_Timeout_Garmin", "500"},
          {"Com", "Comm_NNEA_Timeout", "2000"},
          {"Com", "Comm_TimeWait_Galileo", "800"},
          {"Com", "Comm_GPS_time_difference", "13"},
          {"Com", "Fix_Darvelino_Bug_114", "1"},
          {"Com", "Comm_Fast_Garmin", "1"},
          {"Com", "Shutdown_GPS_at_end", "0"},
          {"TiempoReal", "TimeZoneID", "39"},
          {"TiempoReal", "TimeZoneAutoSummer", "1"},
          {"TiempoReal", "AdjustClockWithGPS_p", "1"},
          {"TiempoReal", "OnRoadMagnet", "3"},
          {"TiempoReal", "OnRoadMagnet_RouteDist", "20"},
          {"TiempoReal", "OnRoadMagnet_StreetDist", "200"},
          {"TiempoReal", "OnRoadMagnet_Bearing", "1"},
          {"TiempoReal", "OnRoadVirtualRouteDist", "0"},
          {"TiempoReal", "Intervalo_Grabacion", "1"},
          {"TiempoReal", "Modo_Intervalo_Grabacion", "0"},
          {"TiempoReal", "Intervalo_Grabacion_Dist", "100"},
          {"TiempoReal", "Modo_Altura_Grabacion", "3"},
          {"TiempoReal", "GravarTrack_MovingMap", "1"},
          {"TiempoReal", "Nom_Track_MovingMap", "movingmap.trk"},
          {"TiempoReal", "Track_Reduction", "80"},
          {"TiempoReal", "ViewTrackRecordingPoints", "500"},
          {"TiempoReal", "CenterMode_MovingMap", "2"},
          {"TiempoReal", "Prop_Desplazar_Movingmap", "0.15"},
          {"TiempoReal", "Dist_To_Recalc_OnRoad", "50"},
          {"TiempoReal", "Time_To_Recalc_OnRoad", "4"},
          {"TiempoReal", "MapRotatingSpeed", "0.5"},
          {"TiempoReal", "Pixels_Linea_Proa", "2000"},
          {"TiempoReal", "Autozoom_Scale_0Kmh_2D", "1"},
          {"TiempoReal", "Autozoom_Scale_100Kmh_2D", "2.777777"},
          {"TiempoReal", "Autozoom_Scale_0Kmh_3D", "0.5"},
          {"TiempoReal", "Autozoom_Scale_100Kmh_3D", "1"},
          {"TiempoReal", "Animate_Extrapolating", "1"},
          {"TiempoReal", "Future_Extrapolating", "1000"},
          {"TiempoReal", "MinSpeed_Extrapolating", "2.7777779"},
          {"TiempoReal", "MinRefresh_Extrapolating", "0"},
          {"TiempoReal", "Avanzar_Avisos_Maniobras", "4"},
          {"TiempoReal", "Use_GPS_bearing", "1"},
          {"TiempoReal", "AutModeBearingSpeed", "1"},
          {"TiempoReal", "MinDistance_Moving_iPhone", "5"},
          {"TiempoReal", "Waypoint_Alarm", "0"},
          {"TiempoReal", "Nombre_Fitx_Alarma", ""},
          {"TiempoReal", "SaveNearWaypoints", "0"},
          {"TiempoReal", "Activated_Alarms", ""},
          {"TiempoReal", "ShowRADAR_alert", "1"},
          {"TiempoReal", "PlayRADAR_alert", "1"},
          {"TiempoReal", "DefaultRADAR_radius", "300"},
          {"TiempoReal", "SpeedAlertRadar", "-1"},
          {"TiempoReal", "SpeedAlertType", "2"},
          {"TiempoReal", "Num_Mensajes_NMEA_Error", "50"},
          {"TiempoReal", "Use_Checksum_NMEA", "1"},
          {"TiempoReal", "Tout_Reabrir_Puerto", "5000"},
          {"TiempoReal", "Comanda_NMEA_MovingMap", ""},
          {"TiempoReal", "Prohibir_Hibernar", "0"},
          {"TiempoReal", "DisconectGPSwhenStop", "0"},
          {"TiempoReal", "OffRoadOnRoadMode", "0"},
          {"TiempoReal", "IsRoutingNow", "0"},
          {"TiempoReal", "AskReRoutingAtStart", "0"},
          {"TiempoReal", "Outdoor_Routing", "0"},
          {"TiempoReal", "Use_TMC_for_Routing", "0"},
          {"TiempoReal", "Show_TMC_Events", "1"},
          {"TiempoReal", "AutoSearch_TMC", "1"},
          {"TiempoReal", "FM_TMC_Frequency", "8760"},
          {"TiempoReal", "Ignore_TMC_Events", "2"},
          {"TiempoReal", "Ignore_Far_TMC_Events", "200"},
          {"TiempoReal", "Journey_Identifier", "0"},
          {"TiempoReal", "Tiempo_Cola_Track_Movingmap", "7200"},
          {"Rutas", "Algoritmo_Rutas", "0"},
          {"Rutas", "Radio_Default_Balizas_Ruta", "50"},
          {"Navigation", "Short_Distance_Algorithm", "0"},
          {"Mapa", "MapsMaxNumber", "3"},
          {"Mapa", "Show_All_Maps", "1"},
          {"Mapa", "Index_Map", ""},
          {"Mapa", "Maximum_MegaRAM_Cache_Maps_v25", "6"},
          {"Mapa", "Maximum_MegaRAM_for_Maps", "0"},
          {"Mapa", "Scan_forMaps_NextTime", "0"},
          {"Mapa", "Pintar_en_BitmapBase", "1"},
          {"Mapa", "Resolucion_Pant_mmPIX", "0.48"},
          {"Vistas", "Volumen", "70"},
          {"Vistas", "Volumen_Voces", "100"},
          {"Vistas", "Volumen_Alarmas", "100"},
          {"Vistas", "Volumen_Clicks", "75"},
          {"Vistas", "Volumen_Mute", "0"},
          {"Vistas", "Volumen_Hardware", "0"},
          {"Vistas", "BCHarvelon_Audio_Sleep", "700"},
          {"Vistas", "Brightness", "100"},
          {"Vistas", "Max_Zoom_Out", "0.00002"},
          {"Vistas", "Max_Zoom_In", "50"},
          {"Vistas", "Continuous_Zoom", "1"},
          {"Vistas", "Use_Inertial_Panning_p2", "0"},
          {"Vistas", "Friction_Inertial_Panning", "12"},
          {"Vistas", "Smooth_Camera_Pannings", "1"},
          {"Windows", "Vision_Nocturna", "0"},
          {"Windows", "Vision_Nocturna__Auto", "3"},
          {"Windows", "UISkin_Name", "palvetro.qskin"},
          {"Windows", "ScreenSaveBatsTimer", "60"},
          {"Windows", "BacklightSaveBatsTimer", "60"},
          {"Windows", "LightOnIfPlugged", "1"},
          {"Windows", "BatteryManagementON", "0"},
          {"Windows", "BatteryMaxTemperature", "60"},
          {"Windows", "BatteryPackType", "2"},
          {"Windows", "Cargar_Ultimos_Objetos", "1"},
          {"Windows", "Cargar_Mapa_Unico", "0"},
          {"Windows", "Preguntar_Idiomas_Inicio", "1"},
          {"Windows", "WindowsMaximizeMode", "3"},
          {"AutoOpen", "Tracks", ""},
          {"AutoOpen", "Marcas", ""},
          {"AutoOpen", "Mapas", ""},
          {"AutoOpen", "Simple_File_Mode", "0"},
          {"Directorios", "Data", "."},
          {"Directorios", "Maps2", ""},
          {"Directorios", "Temporal", "."},
          {"Directorios", "POIs", ""},
          {"Directorios", "SpeedCams", ""},
          {"Directorios", "CacheWebMaps", "."},
          {"Directorios", "MaxCacheWebMaps", "100"},
          {"Directorios", "use_cache_webmaps", "0"},
          {"Coordenadas", "Datum", "0"},
          {"Coordenadas", "Default_UTM_Zone", "30"},
          {"Coordenadas", "Sistema", "1"},
          {"Coordenadas", "Sistema_Guardar", "1"},
          {"Coordenadas", "Modo_Grados_Min_Seg", "1"},
          {"Coordenadas", "Precision_Display", "0"},
          {"Coordenadas", "Default_Projection", "19,Automatic,0"},
          {"Tracks", "Stopped_Points_Speed", "0.2"},
          {"Tracks", "DefaultTrackFormat", "1"},
          {"Tracks", "Default_Naming_Track", "3"},
          {"Tracks", "Default_IGC_Name", "xYYY"},
          {"Tracks", "Default_Polar", "sport2_paraglider.POL"},
          {"GPRS", "GPRS_Sending_Port", "80"},
          {"GPRS", "GPRS_Sending_Timing", "30"},
          {"GPRS", "GPRS_Sending_Id", "0000"},
          {"GPRS", "GPRS_Sending_PointsPerPacket", "4"},
          {"GPRS", "GPRS_Kbyte_reconnect", "500"},
          {"Colores", "Basic__Colors",
           "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777"},
          {"Campos", "Fields_List_Basic",
           "19,21,22,41,47,46,59,64,65,72,83,85,86,124,300,301,302,303,304,305,306,307,311,313,317,337,338,344,346,"
           "373"},
          {"Campos", "Fields_List_Adv",
           "17,25,39,57,62,66,71,74,79,80,89,90,91,92,99,133,152,186,308,314,318,319,334,335,339,340,341,342,350,351,"
           "352,366,372"},
          {"Campos", "TrackList_Land", "149,133,108,109,110,116,126,153"},
      });
  // Colours are compared as packed values rather than as text, so this check does not depend on
  // how a colour is written to the file.
  EXPECT_EQ(TColorIG(config.Color_Fondo_Mapa_tn).color, TColorIG(204, 204, 153).color);
  // The interval converts to seconds: 86400 is one day.
  EXPECT_EQ(static_cast<double>(TDifTemps(config.Scan_forMaps_Interval)), 86400.0);
  EXPECT_EQ(static_cast<double>(TDifTemps(config.Animacion_Retardada)), 0.0);
  // The keys that workers write through the text calls: nothing stored yet, and the row's default.
  for (Defecto const& d : std::vector<Defecto>{{"TiempoReal", "LastGPSPosition", ""},
                                               {"TiempoReal", "Total_Odometer", "0"},
                                               {"TiempoReal", "Total_Odometro_B", "0"},
                                               {"TiempoReal", "Counter_CO2", "0"},
                                               {"GPRS", "GPRS_Last_Time", "0"},
                                               {"Com", "total_puertos", "1"},
                                               {"Com", "Last_Autodetect_Protocol", "0"}}) {
    DString texto;
    // False tells a caller that nothing is stored, which an empty text alone would not; the
    // default is then taken from the row.
    EXPECT_FALSE(config.GetPrivateProfileString2(texto, d.seccion, d.clave)) << d.clave;
    TConfigClave const* fila = TConfig::Find_Key(d.seccion, d.clave);
    ASSERT_NE(fila, nullptr) << d.clave;
    ASSERT_TRUE(fila->por_texto) << d.clave;
    double esperado = 0, leido = 0;
    if (Es_Numero(d.valor, esperado) && Es_Numero(fila->defecto, leido)) {
      // Both numbers come from strtod on short decimal texts and pass through no float, so they
      // must be exactly equal.
      EXPECT_EQ(leido, esperado) << d.clave;
    } else {
      EXPECT_STREQ(fila->defecto, d.valor) << d.clave;
    }
  }
  // The profile values through the current slot (travel mode 0, vehicle type 0); the store reaches
  // each by section and key as the text of all eight.
  EXPECT_EQ(config.Shading.GetValor(), 1);
  EXPECT_FLOAT_EQ(config.Fov_Perspective_Angle.GetValor(), 60.0f);
  EXPECT_FLOAT_EQ(config.Radio_Anillo_Variable2.GetValor(), 5000.0f);
  EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.c_str(), "A1_red_walk.png");
  EXPECT_STREQ(config.Nom_Bitmap_MovingMapAnim.c_str(), "A2_green.bmp");
  EXPECT_EQ(config.Numero_Anillos_Variable2.GetValor(), 1);
  EXPECT_FLOAT_EQ(config.MinSpeed_Moving.GetValor(), 0.2f);
  EXPECT_EQ(config.ModeBearing.GetValor(), 0);
  EXPECT_EQ(config.UseStaticNavigation_p.GetValor(), -1);
  EXPECT_EQ(config.WindowsScreenRotation.GetValor(), 0);
  EXPECT_EQ(config.WindowsMenus.GetValor(), 0);
  // The selector has a default of its own for each mode: 0 here, and 2 once the mode is 1, as the
  // last check of this test shows.
  EXPECT_EQ(config.Vehicle_Type.GetValor(), 0);
  EXPECT_EQ(config.Algorithm_Shortest_Route.GetValor(), 1);
  EXPECT_EQ(config.Params_Shortest_Route.GetValor(), 28);
  EXPECT_EQ(std::string(config.Campos_Status_MovingMap_OnOffRoad5.c_str()),
            "{R137}_0:41,301,21,86;{H166}_1:86,19,340,341,346,306,65,124;{H220}_2:300,301,307,22,47,317,311;"
            "{H221}_3:59,41,373,337,338");
  // Changing the mode moves to another slot without an assignment to the list itself, so the same
  // setting now answers with a different default.
  config.OffRoadOnRoadMode = 1;
  EXPECT_EQ(std::string(config.Campos_Status_MovingMap_OnOffRoad5.c_str()),
            "{R137}_0:303,301,21,86;{H166}_1:86,346,340,341,303,301,305,306;{E316}_4:19,41,47,66");
  EXPECT_EQ(config.Vehicle_Type.GetValor(), 2);
}

// The defaults that the subsystems reading a key rely on.
TEST_F(ConfigFile, AnEmptyFileReadsTheDefaultsTheReadersGive) {
  TConfig config;
  config.Init();
  // Compared with the same helper as above: a default such as "6," is a text because of its comma,
  // while "8000" is a number.
  Comprueba_Defectos(config, {
                                 {"Units", "Unidad_Distancia", "-1"},
                                 {"Units", "Unidad_Energia", "-1"},
                                 {"Mapa", "PrimaryMapMode", "1"},
                                 {"Mapa", "Dems_as_Maps", "1"},
                                 {"Mapa", "Pintar_mapas_halftone", "1"},
                                 {"Mapa", "AntiAliasing", "1"},
                                 {"Mapa", "DrawMapsShadingRelief", "0"},
                                 {"Mapa", "DrawOnRoadRouteArrows", "1"},
                                 {"3D", "RasterQuality3D", "-1"},
                                 {"3D", "MaxTilesDrawing3D", "-1"},
                                 {"3D", "MultiResolution3DLevels", "1"},
                                 {"3D", "MultiResolution3DProp", "3"},
                                 {"3D", "MaxBuildingFacesToDraw", "8000"},
                                 {"3D", "Buildings_Usar_Suelo_para_Techo", "1"},
                                 {"3D", "DrawBuildingTexture", "1"},
                                 {"3D", "Z_Proportion", "1"},
                                 {"Balizas", "Wpt_Icon_Scale", "1"},
                                 {"Balizas", "Default_Wpt_Name", "wpt"},
                                 {"Balizas", "Simbolo", "Waypoint"},
                                 {"Tracks", "Minumum_Altitude_Acumulation", "5"},
                                 {"Tracks", "Slope_Distance_To_Use", "100"},
                                 {"Tracks", "Ignore_Error_Points2", "1"},
                                 {"Tracks", "MaximumAdvanceDistanceToChangeWPT2", "50"},
                                 {"_Default", "Masa_Objeto", "80"},
                                 {"Campos", "Colorear", "-1"},
                                 {"Campos", "Graficas", "6,"},
                                 {"TiempoReal", "Espesor_m_Track_MovingMap", "2"},
                                 {"TiempoReal", "Draw_Lane_Info", "1"},
                                 {"TiempoReal", "Voice_Message_GPS_Connect", "1"},
                                 {"Windows", "Last_Open_Format", "2"},
                                 {"Windows", "Show_Warning", "1"},
                                 {"Windows", "UIBrightness", "1"},
                                 {"GPRS", "GPRS_Envia_por_web", "0"},
                                 {"GPRS", "GPRS_Broadcast_Login", "BROADCAST"},
                             });
  // As text the two colours would depend on the stored form; packed values do not.
  EXPECT_EQ(TColorIG(config.Surface_3D_Color).color, TColorIG(180, 180, 0).color);
  EXPECT_EQ(TColorIG(config.Color_Marco_Mapas).color, TColorIG(80, 80, 80).color);
  // One of the five settings that are not stored, so its default has to be set up in memory.
  EXPECT_STREQ(config.IconosBalizas_Combo_2.c_str(), "default.zip");
}

TEST_F(ConfigFile, ConstructionResetsThreeValuesAndNeverStoresTheFiveInMemoryOnly) {
  // The file holds a value other than the expected one for each setting checked after Init, so a
  // default that shows below cannot have come from the file.
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      Fichero_Ini(),
      "[Coordenadas]\r\nDatum=7\r\n[Mapa]\r\nPintar_en_BitmapBase=0\r\n[GPRS]\r\nGPRS_Sending_Enabled=1\r\n"
      "[Directorios]\r\nIconosBalizas_Combo_2=other.zip\r\nIconosBalizas_Tot_2=\\x\r\n"));
  {
    TConfig config;
    config.Init();
    // The file says 7 and the setting still reads 0: the datum is reset when the object starts.
    // Pintar_en_BitmapBase goes from 0 to true, and GPRS_Sending_Enabled from 1 to false.
    EXPECT_EQ(static_cast<int>(config.Datum), 0);
    EXPECT_TRUE(static_cast<bool>(config.Pintar_en_BitmapBase));
    EXPECT_FALSE(config.GPRS_Sending_Enabled.load());
    // "other.zip" in the file is not taken, as this key is not a stored one.
    EXPECT_STREQ(config.IconosBalizas_Combo_2.c_str(), "default.zip");
    // The unsaved settings are changed before the Flush, so a save that did not skip them would
    // put "mine.zip" into the file.
    config.IconosBalizas_Combo_2 = "mine.zip";
    config.dir_icons_movingmap_3 = "mine.zip";
    config.CouseTrackIcons_3 = "mine.zip";
    config.GPRS_Sending_Enabled = true;
    config.Datum = 3;
    ASSERT_TRUE(config.Flush());
  }
  std::string const texto = quorv_test::ReadFileBytes(Fichero_Ini());
  // The same text went into three settings, so one search covers them all.
  EXPECT_EQ(texto.find("mine.zip"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("dir_icons_movingmap_3"), std::string::npos);
  EXPECT_EQ(texto.find("CouseTrackIcons_3"), std::string::npos);
  // The datum is different from the five: it is written to the file, yet the next object starts at
  // 0 again.
  EXPECT_NE(texto.find("Datum=3"), std::string::npos) << texto;
  TConfig otra;
  otra.Init();
  EXPECT_EQ(static_cast<int>(otra.Datum), 0);
}

}  // namespace

namespace {

// Every section and key of an INI file as Python's own reader sees it (no interpolation, keys with
// their case), one "section/key=value" line each.
std::map<std::string, std::string> Leido_Por_Python(std::string const& fichero) {
  std::map<std::string, std::string> valores;
  EXPECT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  std::string const salida = quorv_test::TempDir() + "/configparser.txt";
  // strict=False accepts a key or section that occurs twice, where the last value wins. latin-1
  // maps every byte to a character, so no content can stop the reading or the writing. Setting
  // optionxform to str is needed because configparser otherwise turns keys into lower case.
  std::string const guion =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='latin-1')\n"
      "o=open(sys.argv[2],'w',encoding='latin-1')\n"
      "for s in c.sections():\n"
      "  for k,v in c.items(s):\n"
      "    o.write(s+'/'+k+'='+v+'\\n')\n";
  std::string const programa = quorv_test::TempDir() + "/leer_ini.py";
  EXPECT_TRUE(quorv_test::WriteFileBytes(programa, guion));
  EXPECT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + programa + " " + fichero + " " + salida), 0);
  std::string const texto = quorv_test::ReadFileBytes(salida);
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fin = texto.find('\n', inicio);
    // A last line without a line break still counts.
    if (fin == std::string::npos) fin = texto.size();
    std::string const linea = texto.substr(inicio, fin - inicio);
    size_t const igual = linea.find('=');
    // Split at the first "=", so a value may contain more of them: "a/b=c=d" gives the key "a/b"
    // and the value "c=d".
    if (igual != std::string::npos) valores[linea.substr(0, igual)] = linea.substr(igual + 1);
    inicio = fin + 1;
  }
  return valores;
}

TEST_F(ConfigFile, EveryTypeIsStoredInTheFormAnIniReaderReads) {
  {
    TConfig config;
    config.Init();
    config.MapsMaxNumber = 5;
    config.Show_All_Maps = false;
    config.DefaultCountry = "Andorra";
    config.Resolucion_Pant_mmPIX = 0.25f;
    config.Color_Rutas = TColorIG(1, 2, 3);
    // Starts from the font in use and changes the height alone, so the other fields stay valid.
    LOGFONTW fuente = config.Form_Font.f();
    fuente.lfHeight = 17;
    config.Form_Font = fuente;
    config.LastTime_Scan_forMaps = TTemps(2024, 3, 5, 14, 7, 9);
    config.Scan_forMaps_Interval = TDifTemps(5400.0);
    config.Data = "\\a;\\b";
    // Sets the slot in use, which is slot 0 here. The other seven keep 10, hence
    // "3,10,10,10,10,10,10,10," with a comma after the last.
    config.Time_To_Recenter = 3;
    // The comma is there on purpose: text lists are parted by "|", so it has to survive inside one
    // entry.
    config.Nom_Bitmap_MovingMap2 = "mine, with a comma.png";
    config.Recent.Add_File("\\data\\route.rte");
    // Done inside the block, so the file read below is the one that a finished object leaves
    // behind.
    ASSERT_TRUE(config.Flush());
  }
  std::map<std::string, std::string> const v = Leido_Por_Python(Fichero_Ini());
  // Some forms are worth knowing. The colour (1, 2, 3) is written as 0x00030201, with red in the
  // lowest byte. 5400 seconds is written as 01:30:00. A float has ten decimals, and a date has the
  // month as three capital letters.
  struct Caso {
    char const* clave;
    std::string valor;
  } const casos[] = {
      {"Mapa/MapsMaxNumber", "5"},
      {"Mapa/Show_All_Maps", "0"},
      {"Mapa/DefaultCountry", "Andorra"},
      {"Mapa/Resolucion_Pant_mmPIX", "0.2500000000"},
      {"Colores/Rutas", "0x00030201"},
      {"Mapa/LastTime_Scan_forMaps", "05-MAR-2024 14:07:09"},
      {"Mapa/Scan_forMaps_Interval", "01:30:00"},
      {"Directorios/Data", "\\a;\\b"},
      {"TiempoReal/Time_To_Recenter", "3,10,10,10,10,10,10,10,"},
      {"TiempoReal/Nom_Bitmap_MovingMap2",
       "mine, with a comma.png|A1_red_bike.png|A1_red.bmp|A1_red.bmp|A1_red_walk.png|A1_red_bike.png|A1_red.bmp|"
       "A1_red.bmp|"},
  };
  for (Caso const& c : casos) {
    auto it = v.find(c.clave);
    // Checked before use, because the value is read through the iterator.
    ASSERT_NE(it, v.end()) << c.clave;
    EXPECT_EQ(it->second, c.valor) << c.clave;
  }
  auto fuente = v.find("Windows/Form_Font");
  ASSERT_NE(fuente, v.end());
  // The layout of the font text is left open; the new height just has to appear in it.
  EXPECT_NE(fuente->second.find("17"), std::string::npos) << fuente->second;
  auto reciente = v.find("Files/Recent");
  ASSERT_NE(reciente, v.end());
  // rfind with position 0 asks for a match at the very start: the newest file comes first, and
  // what follows it is not checked.
  EXPECT_EQ(reciente->second.rfind("\\data\\route.rte", 0), 0u) << reciente->second;
}

TEST_F(ConfigFile, AHandEditedFileLoadsAndKeepsWhatItDoesNotKnow) {
  // Holds comments between keys and a section that the key table does not know. Such lines are
  // somebody's own and have to outlive a save.
  ASSERT_TRUE(quorv_test::WriteFileBytes(Fichero_Ini(),
                                         "; written by hand\r\n"
                                         "[Mapa]\r\n"
                                         "MapsMaxNumber=9\r\n"
                                         "; the one below too\r\n"
                                         "DefaultCountry=Spain\r\n"
                                         "[Someone_Elses]\r\n"
                                         "Their_Key=kept as it is\r\n"
                                         "[Coordenadas]\r\n"
                                         "Sistema=0\r\n"
                                         "Default_UTM_Zone=31\r\n"));
  {
    TConfig config;
    config.Init();
    EXPECT_EQ(static_cast<int>(config.MapsMaxNumber), 9);
    EXPECT_STREQ(config.DefaultCountry.c_str(), "Spain");
    EXPECT_EQ(static_cast<int>(config.Default_UTM_Zone), 31);
    // The file's 0 stands against a default of 1, which shows that the stored value wins.
    EXPECT_EQ(static_cast<int>(config.Sistema), 0);
    // One change makes the Flush rewrite the file; a save without changes would prove nothing
    // about the lines it has to keep.
    config.MapsMaxNumber = 4;
    ASSERT_TRUE(config.Flush());
  }
  std::map<std::string, std::string> const v = Leido_Por_Python(Fichero_Ini());
  // at() throws when the key is missing, so a lost key fails the test just as a wrong value does.
  EXPECT_EQ(v.at("Mapa/MapsMaxNumber"), "4");
  EXPECT_EQ(v.at("Someone_Elses/Their_Key"), "kept as it is");
  EXPECT_EQ(v.at("Coordenadas/Default_UTM_Zone"), "31");
}

// The two settings of "TrackList_Land" keep their own defaults until a value is stored, then both read
// it, whichever was changed and however.
TEST_F(ConfigFile, TheTwoTrackListSettingsShareTheirStoredValue) {
  // The defaults of the two differ, so it can be seen below when a setting leaves its default for
  // the shared stored text.
  TConfig config;
  config.Init();
  EXPECT_STREQ(config.TrackList_Land.c_str(), "149,133,108,109,110,116,126,153");
  EXPECT_STREQ(config.TrackList_Land_2.c_str(), "149,133,101,102,108,109,110,");
  // Assigned to one and read from the other: neither may go on using a text of its own once the
  // shared key has changed.
  config.TrackList_Land_2 = "1,2,";
  EXPECT_STREQ(config.TrackList_Land.c_str(), "1,2,");
  config.TrackList_Land = "3,";
  EXPECT_STREQ(config.TrackList_Land_2.c_str(), "3,");
  // The third way in, by section and key. Both settings must follow it as well.
  ASSERT_TRUE(config.SetValorStr("Campos", "TrackList_Land", "4,"));
  EXPECT_STREQ(config.TrackList_Land_2.c_str(), "4,");
  EXPECT_STREQ(config.TrackList_Land.c_str(), "4,");
}

TEST_F(ConfigFile, RecentFilesFollowTheirRules) {
  TConfig config;
  config.Init();
  // Files under this folder are not to be remembered. The case below writes it as
  // "\\TMP\\Quorv\\", so the comparison has to ignore case.
  config.Temporal = "\\tmp\\quorv\\";
  struct Caso {
    char const* nombre;
    bool entra;
    char const* ultimo_track;
    char const* ultimo_mapa;
  } const casos[] = {
      {"\\data\\a.RTE", true, "", ""},
      {"\\data\\picture.JPG", false, "", ""},
      {"\\data\\picture.jpg", false, "", ""},
      {"\\data\\archive.Zip", false, "", ""},
      {"\\TMP\\Quorv\\live.trk", false, "", ""},
      {"\\data\\walk.TRK", true, "\\data\\walk.TRK", ""},
      {"\\maps\\one.MAP", true, "\\data\\walk.TRK", "\\maps\\one.MAP"},
      {"\\maps\\two.imp", true, "\\data\\walk.TRK", "\\maps\\two.imp"},
      {"\\maps\\three.MPV", true, "\\data\\walk.TRK", "\\maps\\three.MPV"},
      {"\\maps\\four.MPR", true, "\\data\\walk.TRK", "\\maps\\four.MPR"},
      {"", false, "\\data\\walk.TRK", "\\maps\\four.MPR"},
      {"\\data\\no_extension", false, "\\data\\walk.TRK", "\\maps\\four.MPR"},
      {"\\data.d\\no_extension", false, "\\data\\walk.TRK", "\\maps\\four.MPR"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Kept because a refused file must leave the top of the list as it was, and the text there
    // depends on the rows before.
    DString const antes = config.Recent[0];
    config.Recent.Add_File(c.nombre);
    EXPECT_STREQ(config.Recent[0].c_str(), c.entra ? c.nombre : antes.c_str());
    EXPECT_STREQ(config.Last_Track.c_str(), c.ultimo_track);
    EXPECT_STREQ(config.Last_Maps.c_str(), c.ultimo_mapa);
  }
  // Ten entries: the eleventh file drops the oldest.
  for (int i = 0; i < 11; ++i) config.Recent.Add_File((std::string("\\data\\r") + std::to_string(i) + ".rte").c_str());
  EXPECT_STREQ(config.Recent[0].c_str(), "\\data\\r10.rte");
  EXPECT_STREQ(config.Recent[9].c_str(), "\\data\\r1.rte");
}

TEST_F(ConfigFile, FolderListsCompactAndAnswerTheirFirstFolder) {
  TConfig config;
  config.Init();
  // The empty entry between the two separators stays until Save, which closes the list up to
  // "\\a;\\b".
  config.Data = "\\a;;\\b";
  config.Data.Save();
  EXPECT_STREQ(config.Data.c_str(), "\\a;\\b");
  struct Caso {
    char const* mapas;
    char const* primero;
  } const casos[] = {
      {"\\m1;\\m2", "\\m1"},
      {"", ""},
      {";\\m2", ""},
  };
  for (Caso const& c : casos) {
    config.Maps2 = c.mapas;
    EXPECT_STREQ(config.Get_Maps_Folder().c_str(), c.primero) << c.mapas;
    // With true the whole list comes back just as it was assigned, empty entries included.
    EXPECT_STREQ(config.Get_Maps_Folder(true).c_str(), c.mapas);
  }
  config.Data = "\\d1;\\d2";
  EXPECT_STREQ(config.Get_Data_Folder().c_str(), "\\d1");
  EXPECT_STREQ(config.Get_Data_Folder(true).c_str(), "\\d1;\\d2");
  // The callers name files in what they get: an empty list gives the program folder.
  config.Data = "";
  EXPECT_STREQ(config.Get_Data_Folder().c_str(), TStringNomFitx::Ret_Path_Exe().c_str());
  EXPECT_STREQ(config.Get_Data_Folder(true).c_str(), "");
  // Here the empty first entry is passed over and "\\d2" is the answer, unlike the maps folder,
  // which gave "" for the same shape.
  config.Data = ";\\d2";
  EXPECT_STREQ(config.Get_Data_Folder().c_str(), "\\d2");
}

TEST_F(ConfigFile, ResetToDefaultsKeepsTheFoldersAndTheWindowMode) {
  TConfig config;
  config.Init();
  // Each value set here differs from its default, so a value that was kept can be told from one
  // that was reset.
  config.Maps2 = "\\maps";
  config.Data = "\\data\\";
  config.POIs = "\\pois";
  config.SpeedCams = "\\cams";
  config.Temporal = ".";
  config.WindowsMaximizeMode = 1;
  config.MapsMaxNumber = 8;
  config.UISkin_Name = "other.qskin";
  config.Time_To_Recenter = 4;
  // Puts the changed values into the file before the reset, which makes the check for the missing
  // MapsMaxNumber key below meaningful.
  ASSERT_TRUE(config.Flush());
  // Everything goes back to the defaults except the folders and the window mode: MapsMaxNumber
  // from 8 to 3, Time_To_Recenter from 4 to 10, while WindowsMaximizeMode stays at 1 although its
  // default is 3.
  config.Reset_To_Defaults();
  EXPECT_STREQ(config.Maps2.c_str(), "\\maps");
  EXPECT_STREQ(config.Data.c_str(), "\\data\\");
  EXPECT_STREQ(config.POIs.c_str(), "\\pois");
  EXPECT_STREQ(config.SpeedCams.c_str(), "\\cams");
  EXPECT_EQ(static_cast<int>(config.WindowsMaximizeMode), 1);
  EXPECT_EQ(static_cast<int>(config.MapsMaxNumber), 3);
  EXPECT_STREQ(config.UISkin_Name.c_str(), "palvetro.qskin");
  EXPECT_EQ(config.Time_To_Recenter.GetValor(), 10);
  // The folders were set up again: "Temporal" is a folder that exists.
  std::string const temporal = config.Temporal.c_str();
  ASSERT_FALSE(temporal.empty());
  // Temporal was "." before the reset, so a different first character shows that the folder set-up
  // has run again.
  EXPECT_NE(temporal[0], '.');
  EXPECT_FALSE(config.Play_Icons_Folder.IsEmpty());
  ASSERT_TRUE(config.Flush());
  std::map<std::string, std::string> const v = Leido_Por_Python(Fichero_Ini());
  // The key is taken out of the file and not written with its default, so a reset setting leaves
  // no line behind.
  EXPECT_EQ(v.count("Mapa/MapsMaxNumber"), 0u);
  EXPECT_EQ(v.at("Directorios/Maps2"), "\\maps");
}

}  // namespace

namespace {

TEST_F(ConfigFile, RoutingProfileValuesReadAndWriteTheirSlots) {
  // Three shapes of a stored profile list: a single word, more words than the eight slots, and
  // separators with no words at all.
  ASSERT_TRUE(quorv_test::WriteFileBytes(Fichero_Ini(),
                                         "[TiempoReal]\r\nTime_To_Recenter=5\r\n"
                                         "TrackUp_MovingMap=1,2,3,4,5,6,7,8,9,10\r\n"
                                         "Usar_Anillo_Variable2=,,,\r\n"));
  TConfig config;
  config.Init();
  // A row gives the two settings that choose the slot and what five profile settings must then
  // read. TrackUp_MovingMap holds 1 to 8 in its slots, so its value is the slot number plus one: 1
  // is slot 0, 5 is slot 4 and 7 is slot 6.
  struct Caso {
    int32_t usa_perfiles, modo;
    int32_t recentrar, track_up, bearing;
    float min_speed;
    char const* icono;
  } const casos[] = {
      // A stored list of one word fills every slot; words past the eighth are not read.
      {1, 0, 5, 1, 0, 0.2f, "A1_red_walk.png"},
      // On-road with the default selector: vehicle type 2, slot 6 for values kept per profile, slot 4
      // for values kept per mode.
      {1, 1, 5, 5, 1, 1.4f, "A1_red.bmp"},
      // Without profiles, slot 6 whatever the mode.
      {0, 0, 5, 7, 1, 1.4f, "A1_red.bmp"},
      {0, 1, 5, 7, 1, 1.4f, "A1_red.bmp"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(std::to_string(c.usa_perfiles) + " " + std::to_string(c.modo));
    // The two choosing settings change while the lists stay as they are; reading has to work out
    // the slot afresh each time.
    config.UseProfiles = c.usa_perfiles;
    config.OffRoadOnRoadMode = c.modo;
    EXPECT_EQ(config.Time_To_Recenter.GetValor(), c.recentrar);
    EXPECT_EQ(config.TrackUp_MovingMap.GetValor(), c.track_up);
    EXPECT_EQ(config.ModeBearing.GetValor(), c.bearing);
    EXPECT_FLOAT_EQ(config.MinSpeed_Moving.GetValor(), c.min_speed);
    // Tells slots 4 and 6 apart in the on-road case: slot 4 of the default icons is
    // "A1_red_walk.png" and slot 6 is "A1_red.bmp", as the list in
    // EveryTypeIsStoredInTheFormAnIniReaderReads shows.
    EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.c_str(), c.icono);
  }
  // A list without words reads 0, and again from the text once it changes.
  EXPECT_EQ(config.Usar_Anillo_Variable2.GetValor(), 0);
  // Writes the list text directly, past the assignment operator. The value read next must come
  // from the new text and not from the words split out of the old one.
  config.Usar_Anillo_Variable2.texto = "4";
  EXPECT_EQ(config.Usar_Anillo_Variable2.GetValor(), 4);

  // Profiles on and mode 1 select slot 4 for Time_To_Recenter, which is why the 3 assigned below
  // lands in the fifth place.
  config.UseProfiles = 1;
  config.OffRoadOnRoadMode = 1;
  // Set without a closing comma, while an assignment writes one. A list rewritten for an equal
  // value could therefore be seen in the bytes of the file.
  config.Time_To_Recenter.texto = "10,10,10,10,10,10,10,10";
  ASSERT_TRUE(config.Flush());
  std::string const antes = quorv_test::ReadFileBytes(Fichero_Ini());
  config.Time_To_Recenter = 10;
  ASSERT_TRUE(config.Flush());
  EXPECT_EQ(quorv_test::ReadFileBytes(Fichero_Ini()), antes) << "an equal value writes nothing";
  config.Time_To_Recenter = 3;
  ASSERT_TRUE(config.Flush());
  EXPECT_EQ(Leido_Por_Python(Fichero_Ini()).at("TiempoReal/Time_To_Recenter"), "10,10,10,10,3,10,10,10,");

  // Texts are split at "|" and keep their commas; an assignment rewrites the eight, each with its "|".
  config.Nom_Bitmap_MovingMap2.texto = "a,1|b,2|c,3|d,4|e,5|f,6|g,7|h,8|i,9";
  EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.c_str(), "g,7");
  config.OffRoadOnRoadMode = 0;
  EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.c_str(), "a,1");
  // Replaces slot 0 and writes eight entries, so the ninth part "i,9" is dropped and a "|" closes
  // the list.
  config.Nom_Bitmap_MovingMap2 = DString("z");
  EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.texto.c_str(), "z|b,2|c,3|d,4|e,5|f,6|g,7|h,8|");
  DString valor;
  // Gives the text of the slot in use, where `texto` above holds the whole list.
  config.Nom_Bitmap_MovingMap2.GetValorStr(valor);
  EXPECT_STREQ(valor.c_str(), "z");
  config.Nom_Bitmap_MovingMap2.SetValorStr("y", true);
  EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.c_str(), "y");
  // Returns the slot in use to its default, which for slot 0 is the walking icon.
  config.Nom_Bitmap_MovingMap2.ResetValor();
  EXPECT_STREQ(config.Nom_Bitmap_MovingMap2.c_str(), "A1_red_walk.png");
  config.MinSpeed_Moving = 2.5f;
  std::string const velocidades = config.MinSpeed_Moving.texto.c_str();
  // Compares the beginning alone: slot 0 comes first in the list, and the number of decimals after
  // "2.5" is left open.
  EXPECT_EQ(velocidades.rfind("2.5", 0), 0u) << velocidades;
}

}  // namespace

namespace {

// Each subsystem reads the engine's setting once phase 0 has bound it, and its own again once the
// facade is gone.
TEST(ConfigBindings, SubsystemsReadTheEnginesSettingsWhileTheFacadeLives) {
  // `lee` reads one setting through the function its subsystem uses and turns it into a double.
  // Lambdas without captures convert to a plain function pointer, so settings of different types
  // fit one table.
  struct Caso {
    char const* seccion;
    char const* clave;
    char const* texto;
    double valor;
    double (*lee)();
  } const casos[] = {
      {"Mapa", "Maximum_MegaRAM_Cache_Maps_v25", "11", 11, [] { return double(Cell_Cache_Megas()); }},
      {"Rutas", "Params_Shortest_Route", "5", 5, [] { return double(TRoutingParams::Profile_Mask()); }},
      {"3D", "Fov_Perspective_Angle", "45", 45, [] { return double(Fov_Perspective_Angle_Setting().GetValor()); }},
      // The stored index counts from the family's first unit (10 for distances).
      {"Units", "Unidad_Distancia", "2", 12, [] { return double(Unidades_Engine().Unidad_Por_Defecto(1)); }},
      {"General", "ActivatedLanguages", "101", 101,
       [] { return std::strtod(Activated_Languages_Setting().c_str(), nullptr); }},
      {"TiempoReal", "TimeZoneID", "12", 12, [] { return double(static_cast<int>(Time_Zone_ID_Setting())); }},
      {"3D", "3DRenderMode", "2", 2, [] { return double(Render_Mode_3D_Setting()); }},
      {"3D", "Shading", "0", 0, [] { return double(Shading_Setting()); }},
      {"Mapa", "DrawStreetArrows", "0", 0, [] { return double(static_cast<bool>(Draw_Street_Arrows_Setting())); }},
      {"Vistas", "Max_Zoom_In", "20", 20, [] { return double(static_cast<float>(Max_Zoom_In_Setting())); }},
      {"3D", "RasterQuality3D", "2", 2, [] { return double(static_cast<float>(Raster_Quality_3D_Setting())); }},
      {"DEM", "Pintar_Grid_Todo__DEM", "1", 1,
       [] { return double(static_cast<bool>(Pintar_Grid_Todo_DEM_Setting())); }},
      {"Mapa", "Pintar_mapas_halftone", "0", 0,
       [] { return double(static_cast<bool>(Pintar_Mapas_Halftone_Setting())); }},
      {"Tracks", "Stopped_Points_Speed", "1.5", 1.5, [] { return double(Track_Stopped_Speed()); }},
      {"Mapa", "DrawOnRoadRouteArrows", "0", 0, [] { return double(Draw_On_Road_Route_Arrows()); }},
      {"TiempoReal", "OnRoadVirtualRouteDist", "750", 750,
       [] { return double(TRoutingEngine::Road_Following_Length()); }},
      {"3D", "MaxTilesDrawing3D", "9", 9, [] { return double(Max_Tiles_Drawing_3D()); }},
      {"Coordenadas", "Default_UTM_Zone", "31", 31,
       [] { return double(static_cast<int>(*Coord_Settings().default_utm_zone)); }},
  };
  // The engine facade is given no settings object here, so the test has to work on the global one.
  TConfig& config = TConfig::Global();
  std::vector<double> propios;
  for (Caso const& c : casos) {
    // The subsystem's own value is read before the facade exists; it is what must come back in the
    // last loop.
    propios.push_back(c.lee());
    ASSERT_TRUE(config.SetValorStr(c.seccion, c.clave, c.texto)) << c.clave;
  }
  {
    TQuorvGPSEngineInterface motor;
    // All rows are stored before this call and read after it, so binding one subsystem cannot
    // disturb the result of another unnoticed.
    motor.Inicializa0();
    for (Caso const& c : casos) EXPECT_NEAR(c.lee(), c.valor, 1e-6) << c.clave;
  }
  // The block above has ended and the facade is gone, so the readers must answer from their own
  // settings again and no longer follow the global object.
  for (size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_NEAR(casos[i].lee(), propios[i], 1e-6) << casos[i].clave;
    // The global object outlives this test, so its keys go back to their defaults for the tests
    // that run after it.
    config.SetValorDefault(casos[i].seccion, casos[i].clave);
  }
}

}  // namespace

namespace {

// The passwords live in the user's credential file, never in "gps.ini".
TEST_F(ConfigFile, PasswordsAreKeptOutOfTheSettingsFile) {
  // The credential file is apart from "gps.ini" and the fixture does not remove it, so a password
  // from an earlier test could otherwise be read here.
  std::remove(plat::CredentialFile().c_str());
  ASSERT_TRUE(quorv_test::WriteFileBytes(Fichero_Ini(), "[GPRS]\r\nPassword_Private_Channel=old clear one\r\n"));
  {
    TConfig config;
    config.Init();
    // A value an older file holds in the clear is still read ...
    EXPECT_STREQ(config.Password_Private_Channel.c_str(), "old clear one");
    config.GPRS_User_Password = "s3cret-login";
    config.Password_Private_Channel = "channel-key";
    // The old clear password leaves the file with this save, once the new one has gone to the
    // credential file.
    ASSERT_TRUE(config.Flush());
  }
  // ... and gone from the file after the change; neither new text is there.
  std::string const fichero = quorv_test::ReadFileBytes(Fichero_Ini());
  for (char const* t : {"old clear one", "s3cret-login", "channel-key"}) {
    EXPECT_EQ(fichero.find(t), std::string::npos) << t;
  }
  std::string const credenciales = quorv_test::ReadFileBytes(plat::CredentialFile());
  // The encoding keeps the password from being read at a glance; access to the file is limited by
  // its mode, checked next.
  EXPECT_EQ(credenciales.find("s3cret-login"), std::string::npos) << "stored encoded, not as it is typed";
  struct stat st;
  ASSERT_EQ(stat(plat::CredentialFile().c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type: 0600 lets the owner read and write
  // and gives nobody else access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    TConfig config;
    config.Init();
    // The first object is gone, so these texts can no longer come from its members.
    EXPECT_STREQ(config.GPRS_User_Password.c_str(), "s3cret-login");
    EXPECT_STREQ(config.Password_Private_Channel.c_str(), "channel-key");
  }
  // A new process reads them back too.
  pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    TConfig config;
    config.Init();
    // _exit ends the child at once. A normal return would let it go on running the remaining tests
    // as a second copy of the program.
    _exit(std::strcmp(config.GPRS_User_Password.c_str(), "s3cret-login") == 0 ? 0 : 1);
  }
  int estado = 0;
  ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
  // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal is ruled out
  // first.
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

// Why the passwords are not in a Secret Service is logged once per run, so it is looked for in a run
// of its own (a test process has no session bus).
TEST(ConfigPasswordStoreDeathTest, TheLogSaysWhyTheCredentialFileIsUsed) {
  // The statement runs in a child process, and the pattern is matched against what that child
  // prints to its error stream. This is why the log is copied there. If the password were in the
  // log, a different sentence would be printed and the match would fail. The settings object is
  // closed before the log is detached and read.
  EXPECT_EXIT(
      {
        TRegistra registro("store_log.txt", true, false, true, true);
        TRegistra::Set_Comun(&registro);
        {
          TConfig config;
          config.Init();
          config.GPRS_User_Password = "s3cret-login";
        }
        TRegistra::Set_Comun(nullptr);
        std::string const log = quorv_test::ReadFileBytes(quorv_test::TempDir() + "/store_log.txt");
        std::fputs(log.find("s3cret") == std::string::npos ? log.c_str() : "the log holds the password", stderr);
        std::fflush(stderr);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "no session bus: passwords are kept in the user's credential file");
}

TEST_F(ConfigFile, ACredentialFileOthersCanReadIsRefused) {
  std::remove(plat::CredentialFile().c_str());
  {
    // Creates the credential file with a password in it, so the refusal below has something to
    // withhold.
    TConfig config;
    config.Init();
    config.GPRS_User_Password = "s3cret-login";
  }
  // 0644 adds read access for the group and for others, and that alone must be enough for the
  // store to refuse the file.
  ASSERT_EQ(chmod(plat::CredentialFile().c_str(), 0644), 0);
  // Declared outside the block so that it outlives the settings object, which may still log while
  // it closes.
  TRegistra registro("secrets_log.txt", true, false, true, true);
  TRegistra::Set_Comun(&registro);
  {
    TConfig config;
    config.Init();
    // The password is still in the file, but a refused store gives an empty text.
    EXPECT_STREQ(config.GPRS_User_Password.c_str(), "");
    // Nothing goes to the clear either when the store refuses.
    config.Password_Private_Channel = "channel-key";
    // The save as a whole succeeds although the password could not be kept: a refused store does
    // not stop the other settings from being written.
    ASSERT_TRUE(config.Flush());
  }
  // Detached before the log is read, and before `registro` goes out of scope and leaves the shared
  // pointer dangling.
  TRegistra::Set_Comun(nullptr);
  std::string const log = quorv_test::ReadFileBytes(quorv_test::TempDir() + "/secrets_log.txt");
  EXPECT_NE(log.find("credential store refused"), std::string::npos) << log;
  // The log may say that the store refused, but neither password may appear in it.
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_EQ(log.find("channel-key"), std::string::npos);
  EXPECT_EQ(quorv_test::ReadFileBytes(Fichero_Ini()).find("channel-key"), std::string::npos);
  // The refused file is left as it was: "channel-key" (hex-encoded) was not added to it.
  EXPECT_EQ(quorv_test::ReadFileBytes(plat::CredentialFile()).find("6357abb2837e56b675255d"), std::string::npos);
}

}  // namespace

namespace {

// A settings file that cannot be read is never replaced by the defaults: the user's settings are not
// lost.
TEST_F(ConfigFile, AnUnreadableFileIsLeftAlone) {
  // A folder in the file's place cannot be read as a file by any user. Taking away the read
  // permission would not stop a test that runs as root.
  std::filesystem::create_directory(Fichero_Ini());
  {
    TConfig config;
    config.Init();
    // The defaults serve in memory, so the program can still run without its file.
    EXPECT_EQ(static_cast<int>(config.MapsMaxNumber), 3);
    config.MapsMaxNumber = 7;
    // The result is not checked; what counts is that the folder is still there afterwards.
    config.Flush();
  }
  EXPECT_TRUE(std::filesystem::is_directory(Fichero_Ini()));
  std::filesystem::remove_all(Fichero_Ini());

  // The length is given because the bytes contain zeros: built from the literal alone, the string
  // would end after the first 8 bytes. The 21 are the 20 written here and the literal's own
  // terminator.
  std::string const binario("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 21);
  ASSERT_TRUE(quorv_test::WriteFileBytes(Fichero_Ini(), binario));
  {
    TConfig config;
    config.Init();
    // A changed value gives the Flush something to save, so unchanged bytes below mean that it
    // refused to write and not that it had nothing to do.
    config.MapsMaxNumber = 7;
    config.Flush();
  }
  EXPECT_EQ(quorv_test::ReadFileBytes(Fichero_Ini()), binario);
  std::remove(Fichero_Ini().c_str());
}

}  // namespace
