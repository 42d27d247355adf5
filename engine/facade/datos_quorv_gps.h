#pragma once

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/control_flota.h"

class TRuta;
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

  // Owned, in load order; the first of each is what the profile graph shows without a moving object.
  VectorP<TVolGPS> tracks;
  VectorP<TRuta> rutas;
  TControlFlota flota;
};
