#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TProyeccion;
class TPuntoCoord;
class TRectCoord;
class TRelieve;
class vector3D;

// The data root's reliefs ("Relleus"): the own reliefs (owned, finest grid first), the reliefs of the
// loaded maps (not owned; the loaded-map set fills them) and the combined list of both. The queries
// work on the list in use: the combined one while "Dems_as_Maps" is on, else the own one. The set
// answers the system's altitude queries with the relief that covers the point.
//
// UI thread and the 3D height-field builder; the queries take no lock of their own. The settings are
// the UI thread's (the thread that made the set): a query on another thread uses the list choice that
// thread read last.
class QUORV_API TRelieves : public TElementoGPS {
 public:
  explicit TRelieves(TElementoGPS* padre);
  ~TRelieves() override;
  TRelieves(TRelieves const&) = delete;
  TRelieves& operator=(TRelieves const&) = delete;

  // ---- The lists ----
  // Takes the relief into the own list (position -1 appends); false, and the relief still the
  // caller's, when the insertion fails.
  bool Add(TRelieve* relieve, int32_t posicion = -1);
  void Delete_At(int32_t i);
  void Vacia() override;
  // The combined list again: the own reliefs, then the map reliefs.
  void Rebuild_All();
  // Rising cell size; a relief without a grid counts as 0 and equal ones keep their order.
  void Sort_By_Cell_Size();
  int32_t Count() const;
  bool Is_Valid_Index(int32_t i) const;
  TRelieve* Get(int32_t i) const;
  bool Has_Reliefs() const { return Count() >= 1; }
  TRelieve* Find_By_File(TStringNomFitx const& nombre) const;

  // ---- Queries ----
  // The first relief in use that covers the point, exactly or within one cell; with several reliefs a
  // no-data cell does not cover. Hidden reliefs count only when asked. -1 when none covers.
  int32_t Find_Relief_At(TPuntoCoord const& punto, bool incluye_ocultos) const;
  // The ground altitude in metres under the point, or the default.
  float Get_Altitude(TPuntoCoord const& punto, float defecto) const;
  // The altitude range over the rectangle joined over the reliefs in use; the caller's values stand
  // when none reports one.
  bool Min_Max(TRectCoord const& rect, float& minimo, float& maximo) const;
  // The smallest cell size in metres of the reliefs in use with a grid; -1.0 without one.
  double Finest_Resolution() const;
  // The first ground point along the ray from the eye through the target (projected units and metres
  // of the projection). A march of steps of a cell size (100 m where no relief is) from the eye, or
  // from 9500 m for an eye above that looking down; the ground is reached within 5 m. False for a
  // zero-length direction, above 9500 m, after 100 km, or at a position the projection cannot take.
  bool Ray_Ground_Intersection(vector3D const& ojo, vector3D const& objetivo, TProyeccion const& proyeccion,
                               TPuntoCoord& suelo) const;
  // The own reliefs' images made again (their filters follow the settings).
  void Reset_Filters();
  // The coloured image data of every relief in use (the maps' reliefs included) is let go, so that
  // the next paint colours them again with the relief settings as they are now.
  void Release_Images();

  // ---- Element operations ----
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  int32_t PuedeCopiarCortarPegarBorrar() override { return 4; }
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  int32_t TieneHijos() const override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;

  // Field of the number of own reliefs.
  static constexpr TEnumCampo kCampoNumero = 2001;

  // Owned; kept finest grid first.
  VectorP<TRelieve> Own_Reliefs;
  // Not owned: they belong to the loaded maps, and leave this list before their maps are deleted.
  VectorP<TRelieve> Map_Reliefs;
  // Not owned.
  VectorP<TRelieve> All_Reliefs;

 private:
  VectorP<TRelieve> const& En_Uso() const;

  std::thread::id const hilo_ui_;
  mutable std::atomic<bool> usa_todos_;
};
