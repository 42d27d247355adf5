#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"

class TPuntVol;
class TVolGPS;

// The property page of the extra data of one track point: in section mode the segment record the
// point opens (colour, width, name), in point mode the point's icon, its text, its position and its
// attached files. One instance serves the whole engine and is retargeted by every `Get_Shared`.
//
// A recorded track appends points and its point storage moves, so the page keeps the track and the
// point index only and looks the point up again, under the track's element lock, on every read and
// write. The page runs on the UI thread and takes no lock but the track's.
class QUORV_API TManagerTramos : public TElementoGPS {
 public:
  // Section mode.
  static constexpr TEnumCampo kCampoColor = 169;
  static constexpr TEnumCampo kCampoAncho = 160;
  static constexpr TEnumCampo kCampoNombre = 113;
  // Point mode.
  static constexpr TEnumCampo kCampoIcono = 331;
  static constexpr TEnumCampo kCampoTexto = 97;
  static constexpr TEnumCampo kCampoPosicion = 24;
  static constexpr TEnumCampo kCampoSoloLectura1 = 34;
  static constexpr TEnumCampo kCampoSoloLectura2 = 35;
  static constexpr TEnumCampo kCampoAdjuntos = 717;
  static constexpr TEnumCampo kCampoVacio = 332;

  TManagerTramos();
  TManagerTramos(TManagerTramos const&) = delete;
  TManagerTramos& operator=(TManagerTramos const&) = delete;

  // Retargets the page at point `punto` of the track. In section mode the index moves back to the
  // last point at or before it that opens a segment record.
  static TManagerTramos& Get_Shared(TVolGPS* track, int32_t punto, bool tramo);
  // A track that goes away lets go of the page (and of the coordinate and attachment pages the page
  // opened on its point), so no page writes into a freed track.
  static void Olvida(TElementoGPS const* track);

  TVolGPS* Track() const { return track_; }
  int32_t Punto() const { return punto_; }
  bool Modo_Tramo() const { return tramo_; }

  bool PropsGotoParentOk() override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  bool Hay_Lista_Campo(TEnumCampo campo) override;

 private:
  // The point of the stored index, null past the points; the caller holds the track's lock.
  TPuntVol* Punto_Actual() const;
  bool Lee_Tramo(TEnumCampo campo, TValCampo& valor);
  bool Escribe_Tramo(TEnumCampo campo, TValCampo const& valor);

  TVolGPS* track_ = nullptr;
  int32_t punto_ = -1;
  bool tramo_ = false;
  DString icono_;
  DString texto_;
};
