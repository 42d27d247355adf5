#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/alt_server.h"
#include "engine/viewer/map_cursor.h"
#include "engine/viewer/transicionador_3d.h"
#include "platform/wintypes.h"

class IDC_QuorvGPS;
class TBaliza;
class TCjtoCharts;
class TContenedor;
class TDatosMovilMovingMap;
class TDatos_QuorvGPS;
class TElementoGPS;
class TSkyPainter;
struct TRouteRequest;

// The part of the map viewer shared by every build: the drawing context it paints through and the
// application callbacks that any build's pages use. Each callback is a function with the user pointer
// as its first argument; an absent one (null) is never called. The viewer is also the altitude service
// of the elements it shows; without an elevation model it knows no ground.
class QUORV_API TVisor_QuorvGPS_Comun : public TAltServer {
 public:
  using TCallbackInputText = int32_t (*)(void* usuario, char const* titulo, char const* texto,
                                         char const* defecto, int32_t flags);
  using TCallbackVoid = void (*)(void* usuario);
  using TCallbackClosePage = void (*)(void* usuario, int32_t pagina);

  // An entry of the stack of prompts and statistics dialogs still to show (last in, first out).
  struct TElemPilaDlgStats {
    int32_t tipo = 0;
    // Not owned; may be null.
    TElementoGPS* elemento = nullptr;
    DString texto;
  };

  // The interaction state of the map window (0: none).
  static constexpr int32_t kEstadoNinguno = 0;
  // A selected element is being edited.
  static constexpr int32_t kEstadoEditando = 23;
  static constexpr int32_t kPosicionMovilSinFijar = -1000;

  // The drawing context is not owned. Reads the field colouring's field now.
  explicit TVisor_QuorvGPS_Comun(IDC_QuorvGPS* idc);
  TVisor_QuorvGPS_Comun(TVisor_QuorvGPS_Comun const&) = delete;
  TVisor_QuorvGPS_Comun& operator=(TVisor_QuorvGPS_Comun const&) = delete;
  ~TVisor_QuorvGPS_Comun() override;

  // ---- Altitude service: the first elevation model of the document (visor_terreno.cpp) ----
  bool Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const& modelo, int32_t ancho, int32_t alto, int32_t nivel,
                            uint32_t& refresco, float& sombreado) override;
  bool Has_Elevation() override;
  bool Fill_Terrain_Block(int32_t n, uint8_t const* puntos, int16_t* alturas, TMatriz4 const& transformacion,
                          uint32_t& reintento) override;
  int32_t Get_Altitude(TPuntoCoord const& punto, int32_t& altitud) override;
  bool Get_Altitude_At_Pixel(vector3D* puntos, int32_t n) override;
  bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) override;

  // ---- The viewer's operations, in slot order ----
  virtual void Reserved_7() {}
  // The command executor: runs a command of the catalogue with the element it refers to (may be
  // null), the parameter text of its menu item or key (may be null) and the milliseconds since the
  // previous repetition (0 for a single press). True when the id is known here; false lets the caller
  // try its own handling. No command is common to every build yet.
  virtual bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) {
    (void)id;
    (void)elemento;
    (void)parametro;
    (void)milisegundos;
    return false;
  }
  virtual bool Reserved_13() { return false; }
  // Removes the element from the loaded data; true when it was removed. The common deletion comes
  // with the closing of loaded data; until then nothing is removed here.
  virtual bool Delete_Element(TElementoGPS* elemento);
  // Whether the element belongs to the viewer or to its document.
  virtual bool Owns_Element(TElementoGPS const* elemento) = 0;
  virtual void On_GPS_Error(char const* texto) { (void)texto; }
  virtual void On_GPS_Disconnected() {}
  // Shows a photo; false with the reason in `error`.
  virtual bool Show_Photo(TStringNomFitx const& fichero, DString& error) {
    (void)fichero;
    (void)error;
    return false;
  }
  virtual void Close_Photo() {}
  // Pushes a save prompt for every modified element of the document and runs the first; answers 0.
  virtual int32_t Save_Modified_Elements();
  // The element's properties page; true when the application showed it.
  virtual bool Show_Properties(TElementoGPS* elemento, int32_t pagina) {
    (void)elemento;
    (void)pagina;
    return false;
  }
  virtual bool Query_22(bool& salida) {
    salida = false;
    return false;
  }
  virtual void Reserved_23() {}
  virtual bool Reserved_24() { return false; }
  virtual void Set_MovingMap(int32_t modo) { (void)modo; }
  virtual bool Reserved_27() { return false; }
  // A click on a data field of the panels; true when the viewer handled it.
  virtual bool On_Field_Click(TEnumCampo campo) {
    (void)campo;
    return false;
  }
  virtual bool Query_30() { return false; }
  // Asked by the moving-map code before it adds a position.
  virtual bool Reserved_32() { return true; }
  virtual void Show_Waypoint_List() {}
  virtual void Show_Route_List() {}
  virtual void Show_Track_List() {}
  virtual bool Query_37() { return false; }
  virtual void Restart_MovingMap() {}
  // Called when the viewer switches its view projection.
  virtual void Reserved_40() {}
  // Continuous redraw (CPU 100 mode) is on.
  virtual bool Is_CPU100_Mode() = 0;
  // The parent window of the viewer's dialogs.
  virtual HWND Get_Parent_Window() = 0;
  virtual void Reserved_44() {}
  // Called before some element commands.
  virtual void Reserved_45() {}
  virtual void Reserved_46() {}
  // Stops the viewer's route workers.
  virtual void Stop_Threads() {}
  virtual void Reserved_48() {}
  virtual void Reserved_49() {}
  // The data of the element (null: of the document) changed.
  virtual void Notify_Data_Modified(TElementoGPS* elemento) { (void)elemento; }
  // The application brings its menu ticks up to date.
  virtual void Update_Checks() = 0;
  // Whether the program's window is in front.
  virtual bool Is_Active_Window() { return true; }
  // Called with two arguments when the view projection is switched.
  virtual void Reserved_54(int32_t a, int32_t b) {
    (void)a;
    (void)b;
  }
  virtual void Reserved_55() {}
  virtual bool Has_State() { return false; }
  virtual bool Slot_57() { return false; }
  virtual bool Reserved_58() { return true; }

  // ---- Files ----
  // Opens a file by name with the open options (null: none); the element read, null when none.
  // The opening core is not part of this build yet: nothing opens, and a test viewer replaces it.
  virtual TElementoGPS* Abre_Archivo(char const* nombre, char const* opciones);
  // The save prompts for the elements, one after the other; the list does not own them.
  virtual void Push_Save_Prompts(VectorP<TElementoGPS>& elementos);

  // ---- Questions to the application ----
  // Asks for a text with the input-text callback: the pending request (kind, and kind's texts) is
  // set before the callback runs, so that an answer given at once finds it. Without the callback
  // false, and the pending request stays as it was.
  bool Ask_Input_Text(char const* pregunta, char const* titulo, DString const& defecto, int32_t tipo_pendiente,
                      int32_t modo);

  // ---- The view ----
  // Nothing to show: the view has no projection, or no map is loaded while the fleet is not live.
  bool Is_View_Empty();
  // The view's scale over the primary map's own (1.0: the map at its own scale); 0 while the view has
  // nothing to show.
  double Get_View_Scale();

  // ---- Route recalculation ----
  // Told by the recalculation thread when a recalculation failed: logs "Error Routing: " and the
  // request's error text. Any thread.
  virtual void Log_Recalculation_Failure(TRouteRequest const& peticion);

  // ---- Attachments (visor_abrir.cpp) ----
  // Indexes of Open_Attachment that select every attachment, with and without the sound.
  static constexpr int32_t kAdjuntosTodos = -1;
  static constexpr int32_t kAdjuntosSinSonido = -2;
  // Shows, plays or opens the attachments of an element's container (selection 6: no photo); true
  // when something was shown or played. This build opens none yet.
  virtual bool Open_Attachment(TContenedor* contenedor, int32_t seleccion, int32_t indice);

  // ---- Fast animation (visor_pintado.cpp) ----
  // Switches the continuous redraw on; true when it runs. The common viewer has none.
  virtual bool Start_CPU100_Mode() { return false; }

  // ---- Camera following (visor_camara.cpp) ----
  // Makes the element drive the camera: at once without animation (or when the last paint took
  // 500 ms or more), else through a flight of the transitioner (duration -1: by the distance).
  void Set_View_Driver(TElementoGPS* elemento, bool animar, int32_t duracion);
  // The scale the automatic zoom wants at the speed (metres per second), -1.0 when it does not apply.
  virtual float Auto_Zoom_Factor(float velocidad);

  // ---- Camera animation, flights and the road ahead (visor_animacion.cpp, visor_terreno.cpp) ----
  // Tilt limits of the tilt animation (radians from straight down).
  static constexpr float kTiltLimite = 0.95f;
  static constexpr float kTiltLimiteReducido = 0.87f;
  // A paint this slow (ms) takes the driving element at once, without a flight.
  static constexpr uint32_t kPintadoLentoMs = 500;
  // One step of every running camera animation over `ms` milliseconds; `repintar_ya` is set when the
  // view must be painted now. Answers whether anything still moves.
  bool Animation_Step(uint32_t ms, bool& repintar_ya);
  // Prepares the transitioner for a flight to the element (its position, rotation and scale, or the
  // automatic zoom of its speed) and starts it; false when no flight is needed or possible.
  bool Start_Transition(TTransicionador3D& transicion, IDC_QuorvGPS& contexto, TElementoGPS* elemento,
                        int32_t duracion);
  // The grid of a 3D block in the projection of relief `relieve`: `salida` maps a node (column, row)
  // of the 16 x 16 grid onto the relief's projected coordinates, `paso` is the grid's step there.
  // False without a relief with a grid, or when a corner cannot be moved between the projections.
  bool Terrain_Block_Transform(TMatriz4 const& bloque, TMatriz4& salida, int32_t ancho, int32_t alto, int32_t nivel,
                               int32_t& columnas, int32_t& filas, float& paso, int32_t relieve);
  // The proximity alarm for the moving object at the display position, once per new fix.
  void Check_Near_Alarm(TPuntoCoord const& posicion, TDatosMovilMovingMap* movil);
  // The name of the file that holds the current alarm waypoint.
  static TStringNomFitx Current_Alarm_File();

  // ---- Fields, in order ----
  int32_t estado = kEstadoNinguno;
  IDC_QuorvGPS* dc;
  // The document shown (not owned); null until it is bound.
  TDatos_QuorvGPS* datos = nullptr;
  // The document's map set, which routes are calculated and detailed on (not owned; null: none).
  TCjtoCharts* cjto_charts = nullptr;
  // Tracks begun by the viewer's new-track command; owned.
  VectorP<TVolGPS> tracks_creados{0, 10, true};
  // The default job file, in which the loaded files are remembered.
  TStringNomFitx fichero_trabajo;
  uint32_t fin_ultimo_pintado = 0;
  uint32_t duracion_ultimo_pintado = 0;
  uint32_t ultimo_repintado_celda = 0;
  bool pintado = false;
  TTransicionador3D transicionador;
  // Not owned: the object under focus, the element that positions the view and the element that
  // answers the info fields.
  TElementoGPS* seleccionado = nullptr;
  TElementoGPS* conductor_vista = nullptr;
  TElementoGPS* elemento_info = nullptr;
  // Owned; made by the constructor.
  TMapCursor* cursor_mapa = nullptr;
  // The field of the colouring by field ("Campos" "Colorear", -1 none).
  int32_t campo_colorear = -1;
  TColorVariableParams parametros_color;
  // The engine has done its start-up work. Written by the start thread, read by the user interface.
  std::atomic<bool> listo{true};
  bool error_gps_mostrado = false;

  TCallbackFileOpen callback_file_open = nullptr;
  void* callback_file_open_user = nullptr;
  TCallbackInputText callback_input_text = nullptr;
  void* callback_input_text_user = nullptr;
  TCallbackVoid callback_quit = nullptr;
  void* callback_quit_user = nullptr;
  TCallbackClosePage callback_close_page = nullptr;
  void* callback_close_page_user = nullptr;

  // The answer of the application the viewer waits for (0 none), what it concerns and its texts.
  int32_t tipo_pendiente = 0;
  void* sujeto_pendiente = nullptr;
  DString texto_pendiente1;
  DString texto_pendiente2;
  int32_t movil_pixel_x = kPosicionMovilSinFijar;
  int32_t movil_pixel_y = kPosicionMovilSinFijar;
  int32_t movil_pixel_x2 = kPosicionMovilSinFijar;
  int32_t movil_pixel_y2 = kPosicionMovilSinFijar;

  TCallbackVoid callback_skin_changed = nullptr;
  void* callback_skin_changed_user = nullptr;
  TCallbackVoid callback_language_changed = nullptr;
  void* callback_language_changed_user = nullptr;

  bool centrado_pausado = false;
  std::unique_ptr<TSkyPainter> pintor_cielo;
  bool abriendo_archivos = false;
  bool test_pintado = false;
  TPuntoCoord coordenada_elegida;
  TGeoCode posicion_seleccionada;
  // Automatic route recalculation is allowed.
  bool recalculo_ruta = true;
  // Owns its entries.
  VectorP<TElemPilaDlgStats> pila_dialogos{10, 10, true};

  // ---- Camera animation, flights and the road ahead (visor_animacion.cpp, visor_terreno.cpp) ----
  // Radians per 100 ms of animation.
  float velocidad_tilt = 0.0f;
  float velocidad_rotacion = 0.0f;
  float rotacion_objetivo = 0.0f;
  // Not owned: takes the camera when the running flight ends.
  TElementoGPS* elemento_a_seguir = nullptr;
  // In the view with heights, the tick until which the view keeps being repainted (0 none).
  uint32_t fin_redibujo_continuo = 0;
  bool seguir_animando = false;
  bool tilt_reducido = false;
  // Not owned: the alarm waypoint last answered (null none).
  TBaliza* ultima_alarma = nullptr;
  // The text of the last alarm shown: the speed limit and the name.
  DString texto_alarma;
};
