#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_virtual.h"
#include "engine/geo/punto_coord.h"

// The property page of one position: the position in a coordinate system and datum of the user's
// choice (latitude and longitude in a degree format, or the projected x, y, zone and hemisphere), and
// its altitude. One instance serves the whole engine, made on first use and retargeted by every
// `Get_Shared`; the point it edits is the owner's own, written back on every change.
class QUORV_API TCoordsManager : public TElementoGPS {
 public:
  // Fields of the page.
  static constexpr TEnumCampo kX = 2502;
  static constexpr TEnumCampo kY = 2503;
  static constexpr TEnumCampo kSistema = 2504;
  static constexpr TEnumCampo kDatum = 2505;
  static constexpr TEnumCampo kZona = 2506;
  static constexpr TEnumCampo kHemisferio = 2507;
  static constexpr TEnumCampo kLatitud = 2508;
  static constexpr TEnumCampo kLongitud = 2509;
  static constexpr TEnumCampo kAltitud = 2514;
  static constexpr TEnumCampo kFormatoGrados = 2515;
  // The system of latitude and longitude.
  static constexpr int32_t kSistemaGeografico = 1;

  TCoordsManager();
  TCoordsManager(TCoordsManager const&) = delete;
  TCoordsManager& operator=(TCoordsManager const&) = delete;

  // The shared page set up for the owner's point; a point already on the page is only refreshed.
  static TCoordsManager& Get_Shared(TPuntoCoord* punto, TElementoGPS* propietario, bool editable, bool con_altitud);
  // Ends the shared page (engine close); the next `Get_Shared` makes a new one.
  static void Delete_Shared();
  // An owner that goes away lets go of the page, so the page never writes into a deleted point.
  static void Olvida(TElementoGPS const* propietario);

  bool PropsGotoParentOk() override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  // A change reaches the owner's point at once and marks the owner modified.
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  bool Hay_Lista_Campo(TEnumCampo campo) override;

 private:
  void Configura(TPuntoCoord* punto, bool editable, bool con_altitud);
  void Prepara_Proyeccion();
  void Elige_Datum();
  void Refresca();
  void Proyecta();
  // The working point, in the display datum, into the owner's point in the current datum.
  void Guarda_Trabajo();
  // The projected point through the projection's inverse into the owner's point.
  bool Devuelve_Proyectado();
  bool Con_Zonas() const;
  bool Con_Hemisferios() const;

  TPuntoCoord* editado_ = nullptr;
  bool editable_ = false;
  // The edited point in the display datum.
  TPuntoCoord trabajo_;
  TPuntoProyZona proyectado_;
  DString zona_texto_;
  bool norte_ = true;
  int32_t sistema_ = kSistemaGeografico;
  int32_t datum_defecto_ = 0;
  int32_t datum_ = 0;
  int32_t formato_ = 1;
  TProyeccion proyeccion_;
  bool proyectado_valido_ = false;
  bool con_altitud_ = false;
  DString texto_x_;
  DString texto_y_;
};
