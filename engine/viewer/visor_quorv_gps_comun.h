#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/viewer/alt_server.h"

class IDC_QuorvGPS;
class TCjtoCharts;
class TDatos_QuorvGPS;
class TElementoGPS;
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

  // The drawing context is not owned.
  explicit TVisor_QuorvGPS_Comun(IDC_QuorvGPS* idc) : dc(idc) {}
  TVisor_QuorvGPS_Comun(TVisor_QuorvGPS_Comun const&) = delete;
  TVisor_QuorvGPS_Comun& operator=(TVisor_QuorvGPS_Comun const&) = delete;
  ~TVisor_QuorvGPS_Comun() override = default;

  // The command executor (slot 11): runs a command of the catalogue with the element it refers to
  // (may be null), the parameter text of its menu item or key (may be null) and the milliseconds since
  // the previous repetition (0 for a single press). True when the id is known here; false lets the
  // caller try its own handling. No command is common to every build yet.
  virtual bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) {
    (void)id;
    (void)elemento;
    (void)parametro;
    (void)milisegundos;
    return false;
  }

  // ---- Altitude service: no elevation model ----
  bool Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const& modelo, int32_t ancho, int32_t alto, int32_t nivel,
                            uint32_t& refresco, float& sombreado) override;
  bool Has_Elevation() override { return false; }
  bool Fill_Terrain_Block(int32_t n, uint8_t const* puntos, int16_t* alturas, TMatriz4 const& transformacion,
                          uint32_t& reintento) override;
  int32_t Get_Altitude(TPuntoCoord const& punto, int32_t& altitud) override;
  bool Get_Altitude_At_Pixel(vector3D* puntos, int32_t n) override;
  bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) override;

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

  IDC_QuorvGPS* dc;
  // The document shown (not owned); null until it is bound.
  TDatos_QuorvGPS* datos = nullptr;
  // The document's map set, which routes are calculated and detailed on (not owned; null: none).
  TCjtoCharts* cjto_charts = nullptr;

  TCallbackFileOpen callback_file_open = nullptr;
  void* callback_file_open_user = nullptr;
  TCallbackInputText callback_input_text = nullptr;
  void* callback_input_text_user = nullptr;
  TCallbackVoid callback_quit = nullptr;
  void* callback_quit_user = nullptr;
  TCallbackClosePage callback_close_page = nullptr;
  void* callback_close_page_user = nullptr;
  TCallbackVoid callback_skin_changed = nullptr;
  void* callback_skin_changed_user = nullptr;
  TCallbackVoid callback_language_changed = nullptr;
  void* callback_language_changed_user = nullptr;
};
