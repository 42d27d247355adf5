/*
 * Shows and edits one position as latitude and longitude or as projected coordinates, together
 * with its datum and altitude, through a single shared page. Configura loads the coordinate
 * settings, picks the projection and then the datum, and Refresca copies the owner's point into
 * trabajo_ in the display datum. Projected fields are read through Proyecta, which fills
 * proyectado_ from trabajo_. Edited angles go back through Guarda_Trabajo and edited projected
 * values through Devuelve_Proyectado; both write the owner's point and mark the owner modified.
 * Get_Shared has to supply a point first, since a page without one refuses changes.
 */
#include "engine/facade/coords_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/campos.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/coord_texto.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"

namespace {

// Lines of the language section "DivizADI".
constexpr int kLineaPosicion = 21;
constexpr int kLineaNorte = 130;
constexpr int kLineaSur = 131;
constexpr int kLineaGrado = 97;

// Raw angle words per degree (2^31 / 360).
constexpr double kUnidadesPorGrado = 5965232.355555556;
// A field value's unit that is already metres.
constexpr int32_t kUnidadMetros = 10;
// The degree formats the page offers.
constexpr int kFormatosOfrecidos = 3;

// Returns the pointer by reference so that Get_Shared can fill it and Delete_Shared can clear it;
// it is null until the page is first asked for.
TCoordsManager*& Instancia() {
  static TCoordsManager* pagina = nullptr;
  return pagina;
}

// Code 3 is named here although the page's list stops at 2, so a stored setting of 3 still shows a
// text. An unknown code gives an empty one.
DString Texto_Formato(int formato) {
  DString const& grado = TIdiomaDefGPS::Texto('E', kLineaGrado);
  DString texto;
  switch (formato) {
    case 0:
      texto = "dd.dddddd";
      break;
    case 1:
      texto = "dd";
      texto += grado;
      texto += " mm.mmm'";
      break;
    case 2:
      texto = "dd";
      texto += grado;
      texto += " mm'ss.s";
      break;
    case 3:
      texto = "gr, France Decimal Degrees";
      break;
    default:
      break;
  }
  return texto;
}

DString Texto_Hemisferio(bool norte) {
  DString texto(norte ? "N (" : "S (");
  texto += TIdiomaDefGPS::Texto('E', norte ? kLineaNorte : kLineaSur);
  texto += ")";
  return texto;
}

}  // namespace

TCoordsManager::TCoordsManager() : TElementoGPS(TipoObj_CoordsManager, nullptr) {}

// The owner is replaced even when Configura finds the same point and returns early; in that case
// the new editable and con_altitud values are not taken over.
TCoordsManager& TCoordsManager::Get_Shared(TPuntoCoord* punto, TElementoGPS* propietario, bool editable,
                                           bool con_altitud) {
  TCoordsManager*& pagina = Instancia();
  if (pagina == nullptr) pagina = new TCoordsManager;
  pagina->Configura(punto, editable, con_altitud);
  pagina->padre = propietario;
  return *pagina;
}

void TCoordsManager::Delete_Shared() {
  delete Instancia();
  Instancia() = nullptr;
}

// Only the current owner can detach the page, so an element that lost it to another owner leaves
// the new one's point alone. With editado_ null, later edits are refused.
void TCoordsManager::Olvida(TElementoGPS const* propietario) {
  TCoordsManager* pagina = Instancia();
  if (pagina == nullptr || propietario == nullptr || pagina->padre != propietario) return;
  pagina->padre = nullptr;
  pagina->editado_ = nullptr;
}

void TCoordsManager::Configura(TPuntoCoord* punto, bool editable, bool con_altitud) {
  // Asking again for the same point keeps the system, datum, degree format and half-typed texts
  // the user has chosen; only the coordinates are read anew.
  if (punto != nullptr && punto == editado_) {
    Refresca();
    return;
  }
  editado_ = punto;
  editable_ = editable;
  con_altitud_ = con_altitud;
  TAjustesCoordenadas const& ajustes = Coord_Settings();
  sistema_ = static_cast<int>(*ajustes.sistema);
  datum_defecto_ = static_cast<int>(*ajustes.datum_display);
  datum_ = datum_defecto_;
  formato_ = static_cast<int>(*ajustes.modo_grados_min_seg);
  nom = TIdiomaDefGPS::Texto('E', kLineaPosicion);
  texto_x_ = "";
  texto_y_ = "";
  // The order matters: the projection is made from sistema_, and Elige_Datum then asks that
  // projection for its preferred datum before converting the point.
  Prepara_Proyeccion();
  Elige_Datum();
}

void TCoordsManager::Prepara_Proyeccion() {
  // A system no projection has any longer (a removed projection file) shows latitude and longitude.
  if (!proyeccion_.Create(sistema_)) {
    sistema_ = kSistemaGeografico;
    proyeccion_.Create(kSistemaGeografico);
  }
  // A set point decides its own zone. An unset one falls back on the last zone text, of which only
  // the leading number is used, so "31T" selects 31.
  if (editado_ != nullptr && editado_->Rellenado()) {
    proyeccion_.Set_Zone_From_Coord(*editado_);
  } else if (!zona_texto_.IsEmpty()) {
    proyeccion_.Set_Zone(static_cast<uint16_t>(zona_texto_.atoi()));
  }
}

void TCoordsManager::Elige_Datum() {
  TProyeccionVirtual const* impl = proyeccion_.Implementation();
  // A negative datum_preferido means the projection has no preference. With a default of 3, a
  // projection preferring 7 shows 7, and a later one answering -1 goes back to 3, because
  // datum_defecto_ is not touched here.
  datum_ = impl != nullptr && impl->datum_preferido >= 0 ? impl->datum_preferido : datum_defecto_;
  Refresca();
}

// Rebuilds trabajo_ from the owner's point, where datum -1 stands for the current one. An unset
// point is copied without conversion, and no point at all leaves a fresh, empty trabajo_.
void TCoordsManager::Refresca() {
  if (editado_ == nullptr) {
    trabajo_ = TPuntoCoord();
    return;
  }
  trabajo_ = *editado_;
  if (trabajo_.Rellenado()) trabajo_.Change_Datum(-1, datum_);
}

// Recomputes the projected values from trabajo_. While the point is unset it returns before
// touching proyectado_, zona_texto_ or norte_, which lets values typed one at a time survive
// between calls.
void TCoordsManager::Proyecta() {
  proyectado_valido_ = trabajo_.Rellenado();
  if (!proyectado_valido_) return;
  // The projection takes points of the current datum and gives coordinates in the datum asked for.
  TPuntoCoord actual = trabajo_;
  actual.Change_Datum(datum_, -1);
  proyectado_valido_ = proyeccion_.Coord_To_Zone_Point(actual, proyectado_, datum_);
  if (proyectado_valido_) {
    zona_texto_ = proyectado_.zona;
    norte_ = proyectado_.norte;
  }
}

// Works on a copy, so trabajo_ stays in the display datum and the next edit can start from it
// directly.
void TCoordsManager::Guarda_Trabajo() {
  if (editado_ == nullptr) return;
  TPuntoCoord p = trabajo_;
  if (p.Rellenado()) p.Change_Datum(datum_, -1);
  *editado_ = p;
  if (padre != nullptr) padre->TeModifique();
}

// Callers run Proyecta first and then replace the one value being edited, since x and y are taken
// from proyectado_ as they stand. If the inverse fails, the owner's point keeps its old value.
bool TCoordsManager::Devuelve_Proyectado() {
  if (editado_ == nullptr) return false;
  proyectado_.zona = zona_texto_;
  proyectado_.norte = norte_;
  TPuntoCoord p;
  if (!proyeccion_.Zone_Point_To_Coord(proyectado_, p, datum_) || !p.Rellenado()) return false;
  // p starts as a new point, so without this copy an edit of x, y or zone would lose the owner's
  // altitude.
  p.altitud = editado_->altitud;
  *editado_ = p;
  Refresca();
  if (padre != nullptr) padre->TeModifique();
  return true;
}

bool TCoordsManager::Con_Zonas() const {
  TProyeccionVirtual* impl = proyeccion_.Implementation();
  return impl != nullptr && impl->Has_Zone_Text();
}

bool TCoordsManager::Con_Hemisferios() const {
  TProyeccionVirtual* impl = proyeccion_.Implementation();
  return impl != nullptr && impl->Has_Zones();
}

// There is a parent to go to only while an owner is attached.
bool TCoordsManager::PropsGotoParentOk() { return padre != nullptr; }

// The fields follow the chosen system: angles and their format for the geographic one, x and y
// otherwise. Zone and hemisphere depend on what the projection supports, so the set has to be
// asked for again after a system change.
void TCoordsManager::Obten_Campos_Props(TCampos& campos) {
  campos.Anyade(kSistema);
  campos.Anyade(kDatum);
  if (sistema_ == kSistemaGeografico) {
    campos.Anyade(kLatitud);
    campos.Anyade(kLongitud);
    campos.Anyade(kFormatoGrados);
  } else {
    campos.Anyade(kX);
    campos.Anyade(kY);
  }
  if (Con_Zonas()) campos.Anyade(kZona);
  if (Con_Hemisferios()) campos.Anyade(kHemisferio);
  if (con_altitud_) campos.Anyade(kAltitud);
}

bool TCoordsManager::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                              bool con_unidad) {
  switch (campo) {
    case kX:
    case kY: {
      Proyecta();
      // With no point to project, the typed texts are echoed, so a first coordinate stays visible
      // while the second is still missing.
      if (!proyectado_valido_) {
        valor.SetString((campo == kX ? texto_x_ : texto_y_).c_str());
        return true;
      }
      double const v = campo == kX ? proyectado_.x : proyectado_.y;
      char texto[48];
      // Rounds down to whole units, with 0.01 added so that a value just below a whole number does
      // not lose a unit: 431999.995 shows 432000, while 431999.98 shows 431999. The number in
      // valor keeps its fraction.
      std::snprintf(texto, sizeof texto, "%.0f", std::floor(v + 0.01));
      valor.SetDouble(v);
      valor.texto = texto;
      return true;
    }
    case kSistema: {
      valor.SetDouble(sistema_);
      TProyeccionVirtual* impl = proyeccion_.Implementation();
      valor.texto = impl != nullptr ? impl->Display_Name() : DString();
      return true;
    }
    case kDatum: {
      valor.SetDouble(datum_);
      Datums_Engine().Datum_Name(valor.texto, datum_);
      return true;
    }
    case kZona:
      Proyecta();
      valor.SetString(proyectado_valido_ ? zona_texto_.c_str() : "");
      return true;
    case kHemisferio:
      Proyecta();
      valor.SetDouble(norte_ ? 1 : 0);
      valor.texto = Texto_Hemisferio(norte_);
      return true;
    case kLatitud:
    case kLongitud: {
      TPuntoGrados g;
      if (trabajo_.Rellenado()) trabajo_.Get_Position(g.lon, g.lat);
      valor.SetDouble(campo == kLatitud ? g.lat : g.lon);
      valor.texto = "";
      // An unset point gives an empty text instead of angles that would look like a real position.
      if (trabajo_.Rellenado()) {
        if (campo == kLatitud) {
          g.Latitude_Text(valor.texto, formato_);
        } else {
          g.Longitude_Text(valor.texto, formato_);
        }
      }
      return true;
    }
    case kAltitud:
      if (editado_ == nullptr) return false;
      valor.SetDouble(editado_->altitud);
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    case kFormatoGrados:
      valor.SetDouble(formato_);
      valor.texto = Texto_Formato(formato_);
      return true;
    default:
      return false;
  }
}

bool TCoordsManager::Campo_Global_Editable(TEnumCampo /*campo*/) const { return editable_; }

bool TCoordsManager::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  // The test stands before the switch, so a read-only page also refuses changes of system, datum
  // and degree format.
  if (!editable_ || editado_ == nullptr) {
    error = "The position cannot be changed";
    return false;
  }
  switch (campo) {
    case kX:
    case kY:
      if (!std::isfinite(valor.numero)) return false;
      // Brings both coordinates up to date so that only the typed one differs. With x 430000 and y
      // 4580000, typing 431000 for x sends 431000, 4580000 to the inverse.
      Proyecta();
      (campo == kX ? texto_x_ : texto_y_) = valor.texto;
      if (campo == kX) {
        proyectado_.x = valor.numero;
      } else {
        proyectado_.y = valor.numero;
      }
      // Until both are typed for an unset point, the typed texts stand in for the coordinates.
      if (!proyectado_valido_ && (texto_x_.IsEmpty() || texto_y_.IsEmpty())) return true;
      // On an unset point the first typed coordinate waits in proyectado_, which Proyecta leaves
      // alone; typing the second finds both texts filled and reaches this call.
      return Devuelve_Proyectado();
    case kSistema:
      sistema_ = valor.AsInteger();
      Prepara_Proyeccion();
      Elige_Datum();
      return true;
    case kDatum: {
      int32_t const d = valor.AsInteger();
      if (d < 0 || d >= Datums_Engine().Count()) {
        error = "Unknown datum";
        return false;
      }
      // Becoming the default as well, the datum survives a change of system on this page. It is
      // not written to the settings, so setting up another point loads the stored datum again.
      datum_defecto_ = d;
      datum_ = d;
      Refresca();
      return true;
    }
    case kZona: {
      // Has to run before the typed zone is stored, because for a set point it overwrites
      // zona_texto_ with the zone computed from that point.
      Proyecta();
      zona_texto_ = valor.texto;
      // The result is kept for the end because the projection moves to the typed zone even when
      // the conversion fails.
      bool const ok = Devuelve_Proyectado();
      // The shown coordinates follow into the typed zone: its number in the low byte, its band
      // ("T" unless typed) in the high one.
      TPuntoUTM utm;
      utm.banda = 'T';
      utm.Set_Zone(zona_texto_.c_str());
      // Zone 31 with band 'T' gives 0x1F in the low byte and 0x54 in the high one, 0x541F
      // together. The casts through uint8_t stop a sign bit from spilling into the other byte.
      proyeccion_.Set_Zone(static_cast<uint16_t>(static_cast<uint8_t>(utm.zona) |
                                                 (static_cast<uint16_t>(static_cast<uint8_t>(utm.banda)) << 8)));
      return ok;
    }
    case kHemisferio:
      Proyecta();
      norte_ = valor.AsInteger() != 0;
      // A closing letter is replaced, not added to: "31N" changed to south becomes "31S". The
      // length test avoids indexing before the start of an empty text.
      if (zona_texto_.strlen() > 0 && zona_texto_[zona_texto_.strlen() - 1] > '9') {
        zona_texto_ = zona_texto_.SubString(0, zona_texto_.strlen() - 1);
      }
      zona_texto_ += norte_ ? 'N' : 'S';
      return Devuelve_Proyectado();
    case kLatitud:
    case kLongitud: {
      // An empty text counts as no change and leaves the point as it was.
      if (valor.texto.IsEmpty()) return true;
      bool const quiere_latitud = campo == kLatitud;
      bool es_latitud = quiere_latitud;
      double grados = 0;
      DString e;
      if (!Parse_Angle_Text(valor.texto.c_str(), es_latitud, grados, e)) {
        // A signed number without hemisphere letter is also an angle of the field's axis.
        if (!Parse_Signed_Value(valor.texto.c_str(), grados)) {
          error = e;
          return false;
        }
        // The failed parse may have altered es_latitud, so the field's own axis is restored before
        // the check below.
        es_latitud = quiere_latitud;
      }
      double const limite = quiere_latitud ? 90.0 : 180.0;
      // Refuses an angle that the parser assigned to the other axis. The comparison is negated so
      // that a NaN, which fails any ordering, is refused too.
      if (es_latitud != quiere_latitud || !(std::fabs(grados) <= limite)) {
        error = "Error in Coordinates";
        return false;
      }
      // Starts an unset point from 0, 0, so that the axis not yet typed has a defined value.
      if (!trabajo_.Rellenado()) trabajo_.Set_Raw(0, 0);
      // The fraction is cut off: 41.5 degrees gives 247557142. The largest accepted angle, 180
      // degrees, is about 2^30 and fits the 32-bit word.
      int32_t const palabra = static_cast<int32_t>(grados * kUnidadesPorGrado);
      if (quiere_latitud) {
        trabajo_.lat = palabra;
      } else {
        trabajo_.lon = palabra;
      }
      Guarda_Trabajo();
      return true;
    }
    case kAltitud: {
      // In the user's altitude unit unless the value says metres, as the waypoint's own altitude field.
      double const metros =
          valor.unidad == kUnidadMetros ? valor.numero : Unidades_Engine().Convierte_a_Metrico(valor.numero, 2);
      if (!std::isfinite(metros)) return false;
      trabajo_.altitud = static_cast<float>(metros);
      // Both copies take the altitude, because Guarda_Trabajo later writes back the whole of
      // trabajo_ and would otherwise restore the old one. Writing it directly also spares the
      // coordinates a datum conversion.
      editado_->altitud = trabajo_.altitud;
      if (padre != nullptr) padre->TeModifique();
      return true;
    }
    case kFormatoGrados:
      // Unlike the system and datum, the degree format is also stored in the settings, so it holds
      // for points opened later.
      formato_ = valor.AsInteger();
      *Coord_Settings().modo_grados_min_seg = formato_;
      return true;
    default:
      return false;
  }
}

bool TCoordsManager::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  switch (campo) {
    case kSistema: {
      TListaProyecciones& proyecciones = Proyecciones_Engine();
      for (int i = 0; i < proyecciones.Count(); ++i) {
        if (!proyecciones.Is_Predefined_At(i)) continue;
        // The value carried is the projection's id, not its position in the list, because
        // Modifica_Campo_Global2 takes it as sistema_.
        lista.Insert(new TValCampo(proyecciones.Id_At(i), proyecciones.Display_Name(i).c_str(), nullptr));
      }
      return true;
    }
    case kDatum: {
      struct Entrada {
        int indice;
        DString nombre;
      };
      std::vector<Entrada> datums;
      for (int i = 0; i < Datums_Engine().Count(); ++i) {
        Entrada e{i, DString()};
        Datums_Engine().Datum_Name(e.nombre, i);
        datums.push_back(e);
      }
      // Sorting changes only the display order; each entry keeps its engine index, which is what
      // the datum edit expects. Names equal but for case stay in index order.
      std::stable_sort(datums.begin(), datums.end(),
                       [](Entrada const& a, Entrada const& b) { return a.nombre.Strcmpi(b.nombre.c_str()) < 0; });
      for (Entrada const& e : datums) lista.Insert(new TValCampo(e.indice, e.nombre.c_str(), nullptr));
      return true;
    }
    case kHemisferio:
      lista.Insert(new TValCampo(1, Texto_Hemisferio(true).c_str(), nullptr));
      lista.Insert(new TValCampo(0, Texto_Hemisferio(false).c_str(), nullptr));
      return true;
    case kFormatoGrados:
      for (int f = 0; f < kFormatosOfrecidos; ++f) lista.Insert(new TValCampo(f, Texto_Formato(f).c_str(), nullptr));
      return true;
    default:
      return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
  }
}

// Has to name the same fields as the cases of Get_Lista_Campo; a field missing here would have a
// list that is not announced.
bool TCoordsManager::Hay_Lista_Campo(TEnumCampo campo) {
  return campo == kSistema || campo == kDatum || campo == kHemisferio || campo == kFormatoGrados;
}
