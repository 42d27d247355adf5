#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/elements/callback_message_box.h"
#include "engine/facade/control_flota.h"
#include "platform/wintypes.h"

class TEventoGPShWin;
class TGeoCode;
class TPuntoCoord;
class TRuta;
class TVisor_QuorvGPSPocket;
class TVolGPS;

// The document: it owns the loaded tracks and routes and the fleet of moving objects. Those that keep
// a plain pointer to one of its elements ask `Is_Loaded` before using it.
class QUORV_API TDatos_QuorvGPS : public TElementoGPS {
 public:
  TDatos_QuorvGPS();
  TDatos_QuorvGPS(TDatos_QuorvGPS const&) = delete;
  TDatos_QuorvGPS& operator=(TDatos_QuorvGPS const&) = delete;
  ~TDatos_QuorvGPS() override;

  // Whether the document still holds the element among its tracks, routes or moving objects. The
  // pointer is compared only, never read, so it may name an element already deleted.
  virtual bool Is_Loaded(TElementoGPS const* elemento);

  // Reverse geocoding: the street nearest to the position within the search distance (metres), with
  // the heading as a hint (radians, -1 none), into the geocode. False when no street was found (always,
  // until the document's map services answer). Any thread.
  virtual bool Coords_a_Geocode(TPuntoCoord const& posicion, float distancia, TGeoCode& geocode, float rumbo);
  // The terrain altitude at the position from the loaded elevation models, or the default. Any thread.
  virtual float Get_Altitude(TPuntoCoord const& posicion, float defecto);

  // Stores the application window and makes the event target on it (the previous one is deleted).
  void Set_Window(HWND ventana);
  // Gives the collections their display names from the language tables (after they are loaded).
  void Set_Collection_Names();
  // The application's message box: kept here and handed to the element layer, so that element
  // operations ask through the same function.
  void Set_MessageBox_Callback(TFuncMessageBox funcion, void* usuario);

  HWND hWnd = nullptr;
  // Owned; null until Set_Window.
  TEventoGPShWin* evento = nullptr;
  TFuncMessageBox funcion_message_box = nullptr;
  void* usuario_message_box = nullptr;
  // The fleet control's display name.
  DString nombre_flota;

  // Owned, in load order; the first of each is what the profile graph shows without a moving object.
  VectorP<TVolGPS> tracks;
  VectorP<TRuta> rutas;
  TControlFlota flota;
};

// The document of the device build: it knows the viewer that shows it.
class QUORV_API TDatos_QuorvGPS_Pocket : public TDatos_QuorvGPS {
 public:
  TDatos_QuorvGPS_Pocket() = default;
  // Stops every position source first, so that no reader posts to a target being deleted.
  ~TDatos_QuorvGPS_Pocket() override;

  // Not owned; set by the facade once the viewer has bound the document.
  TVisor_QuorvGPSPocket* visor = nullptr;
};
