// The fields a layer shows on its property page and how edits change it.
#include "engine/base/idioma_def_gps.h"
#include "engine/elements/cache_bmp.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"

namespace {

// The position of a name is the value kept in clase_ruta, and field 1114 both shows and recognises
// these texts, so moving an entry changes what stored layers mean: "Ferry" is class 4.
constexpr char const* kNombresRuta[TCapaPolilineas::kClasesRuta] = {
    "Not used in routing", "Road / Street", "Highways", "Roundabouts", "Ferry", "Walking", "Toll", "Backroad"};

// The property page's fields in their order; 1119 only with sub-layers.
constexpr TEnumCampo kCamposPagina[] = {1102, 1101, 1105, 1117, 1103, 1104, 1106, 1112, 1107, 1108, 1110,
                                        2319, 1115, 1118, 1125, 1119, 1120, 1121, 1122, 1123, 1124, 1128};

// The number an edit carries: what the editor typed when it gave text only.
double Numero(TValCampo const& v) { return v.tipo == TValCampo::kTexto ? v.texto.atof() : v.numero; }

// The index of a name in a style list, else the number the value carries.
int32_t Indice_Nombre(TValCampo const& v, Vector<DString> const& nombres) {
  // The first equal name wins. Text that equals no name is parsed as a number, so "3" gives index
  // 3 unless a style is itself called "3".
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    if (v.texto == nombres[i]) return i;
  }
  return v.tipo == TValCampo::kTexto ? v.texto.atoi() : v.AsInteger();
}

// The names of the brush styles (1110) or of the line styles (1111).
void Nombres_Estilo(TEnumCampo campo, Vector<DString>& nombres) {
  if (campo == 1110) {
    GetBrushStyleNames(nombres);
  } else {
    GetLineStyleNames(nombres);
  }
}

// Being listed here does not make a field editable: Campo_Global_Editable still takes out 1101,
// 1128 and 2706.
bool Campo_De_Capa(TEnumCampo campo) {
  switch (campo) {
    case 1101: case 1102: case 1103: case 1104: case 1105: case 1106: case 1107: case 1108: case 1109:
    case 1110: case 1111: case 1112: case 1114: case 1116: case 1117: case 1118: case 1119: case 1120:
    case 1121: case 1122: case 1123: case 1124: case 1125: case 1126: case 1128: case 2319: case 2706:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TCapaPolilineas::Nom__Elemento(DString& nombre) {
  nombre = nom;
  if (!nombre.IsEmpty()) {
    // The substitution works on the caller's copy, so nom keeps its language id and the name can
    // be resolved again later.
    TIdiomaDefGPS::Global().Sustituye_Id_Idioma(nombre);
    return;
  }
  // Only a layer without a name of its own gets here; its id then picks a default name, and an id
  // that has none gives an empty text.
  if (!Default_Layer_Name(id, nombre)) nombre = "";
}

// Fields leave by two ways: those that return at once have their final text or number, while those
// that break have set a bare number and still need formatting. An unknown field or an exception
// gives false, with a message in valor.texto.
bool TCapaPolilineas::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                               bool con_unidad) {
  try {
    // Modifica_Campo_Global2 writes through the same Current_Style() call, so colours, widths,
    // alpha, styles and icon are shown and edited in the style in use, not in both.
    TEstiloCapa const& e = Current_Style();
    switch (campo) {
      case 1101:
        valor.SetInteger(id);
        return true;
      case 1102: {
        DString n;
        Nom__Elemento(n);
        valor.SetString(n.c_str());
        return true;
      }
      case 1103:
        valor.SetDouble(e.color_pluma);
        break;
      case 1104:
        valor.SetDouble(e.color_brocha);
        break;
      case 1105:
        valor.SetInteger((flags & kFlagVisible) != 0 ? 1 : 0);
        return true;
      case 1106:
      case 1112: {
        float const s = campo == 1106 ? escala_maxima : escala_minima;
        // A limit of 0, or a negative one, is shown as a text instead of a number. The edit of
        // these fields turns NaN into 0, which therefore shows this text too.
        if (s < 0.0001f) {
          valor.SetString(TIdiomaDefGPS::Texto('E', 143).c_str());
          return true;
        }
        valor.SetDouble(s);
        break;
      }
      case 1107:
        valor.SetDouble(e.ancho_pluma);
        break;
      case 1108:
        valor.SetDouble(e.ancho);
        break;
      case 1109:
        valor.SetDouble(e.alfa);
        break;
      case 1110:
      case 1111: {
        Vector<DString> nombres(16, 8);
        int32_t const i = campo == 1110 ? e.estilo_brocha : e.estilo_linea;
        Nombres_Estilo(campo, nombres);
        valor.SetDouble(i);
        // An index outside the list of names still gives its number, with an empty text.
        valor.texto = i >= 0 && i < nombres.Count() ? nombres[i] : DString("");
        return true;
      }
      case 1114:
        valor.SetDouble(clase_ruta);
        // Read_Binary stores whatever signed byte the file holds, so the index is checked before
        // it reaches the table.
        valor.texto = clase_ruta >= 0 && clase_ruta < kClasesRuta ? kNombresRuta[clase_ruta] : "";
        return true;
      case 1116:
        valor.SetDouble(valor_float);
        break;
      case 1117:
        valor.SetInteger(tipo_global);
        return true;
      case 1118:
        valor.SetDouble(valor_dibujo);
        break;
      case 1119:
        valor.SetDouble(subcapas_visibles);
        break;
      case 1120:
        valor.SetDouble(opciones_relleno);
        break;
      case 1121:
        valor.SetDouble(valor_visual_1);
        break;
      case 1123:
        valor.SetDouble(valor_visual_3);
        break;
      case 1124:
        valor.SetDouble(valor_visual_2);
        break;
      case 1122:
        // The field holds no value: it reads as empty text, and an edit of it is accepted without
        // storing anything.
        valor.SetString("");
        return true;
      case 1125:
        valor.SetDouble(segundo_valor_float);
        break;
      case 1126:
        valor.SetString(nombre_fuente.c_str());
        return true;
      case 1128:
        valor.SetDouble(octavo_valor);
        break;
      case kCampoIcono:
        if (e.icono != nullptr) {
          valor.SetString(TStringNomFitx(e.icono->nombre).nom_fitx_sinext().c_str());
          valor.icono = e.icono;
        } else {
          // Modifica_Campo_Global2 compares an edit with this same text entry to clear the icon,
          // so both places must use the same one.
          valor.SetString(TIdiomaDefGPS::Texto('L', 26).c_str());
        }
        return true;
      case 2706:
        valor.SetInteger(Memory_Size());
        return true;
      default:
        valor.texto = "Internal Error";
        return false;
    }
    // The unit flags matter only for the cases that break to here; the ones that returned above
    // ignore them.
    Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  } catch (...) {
    valor.texto = "Undef. error in TCapaPolilineas::Retorna_Val_Campo_Global";
    return false;
  }
}

void TCapaPolilineas::Obten_Campos_Props(TCampos& campos) {
  for (TEnumCampo c : kCamposPagina) {
    if (c == 1119 && subcapas == nullptr) continue;
    campos.Anyade(c);
  }
}

bool TCapaPolilineas::Campo_Global_Editable(TEnumCampo campo) const {
  // A read-only layer refuses every field, before the field itself is looked at.
  if (EsSoloLectura()) return false;
  return Campo_De_Capa(campo) && campo != 1101 && campo != 1128 && campo != 2706;
}

// Checks the field, stores the value in the layer or its current style, then reports the change
// through TeModifique. The paths that answer false leave before anything is stored, so a refused
// edit neither alters the layer nor marks it modified.
bool TCapaPolilineas::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  if (!Campo_Global_Editable(campo)) {
    error = "Internal Error";
    return false;
  }
  TEstiloCapa& e = Current_Style();
  switch (campo) {
    case 1102:
      nom = valor.texto;
      // Write_Binary prefers nombre_fuente to nom, so a source name left here would be saved in
      // place of the new one.
      nombre_fuente = "";
      break;
    case 1103:
      // Going through a 64-bit integer keeps all 32 bits of the colour: both 4294967295 and -1
      // become 0xFFFFFFFF, while a negative double converted straight to unsigned is undefined.
      e.color_pluma = static_cast<uint32_t>(static_cast<int64_t>(Numero(valor)));
      break;
    case 1104:
      e.color_brocha = static_cast<uint32_t>(static_cast<int64_t>(Numero(valor)));
      Actualiza_Brocha();
      break;
    case 1105:
      // Only the lowest bit counts: 1 and 3 show the layer, 0 and 2 hide it.
      if ((static_cast<int64_t>(Numero(valor)) & 1) != 0) {
        flags |= kFlagVisible;
      } else {
        flags &= ~kFlagVisible;
      }
      break;
    case 1106:
    case 1112: {
      double const s = Numero(valor);
      // NaN is the one value not equal to itself; it is stored as 0, because a NaN limit would
      // fail every later comparison.
      float const f = s == s ? static_cast<float>(s) : 0.0f;
      (campo == 1106 ? escala_maxima : escala_minima) = f;
      Update_Scale_Limits();
      break;
    }
    case 1107:
      e.ancho_pluma = static_cast<int32_t>(Numero(valor));
      break;
    case 1108:
      e.ancho = static_cast<float>(Numero(valor));
      break;
    case 1109:
      // The number is already on the 0 to 255 scale, unlike the fraction Add_Layer takes, and its
      // decimals are cut off: 127.9 is stored as 127.
      e.alfa = static_cast<int16_t>(Numero(valor));
      break;
    case 1110:
    case 1111: {
      Vector<DString> nombres(16, 8);
      Nombres_Estilo(campo, nombres);
      int32_t const i = Indice_Nombre(valor, nombres);
      if (campo == 1110) {
        e.estilo_brocha = static_cast<int8_t>(i);
        Actualiza_Brocha();
      } else {
        e.estilo_linea = static_cast<int16_t>(i);
      }
      break;
    }
    case 1114: {
      // -1 means that no name matched, and the value is then read as a number: "Ferry" and "4"
      // both end as class 4.
      int32_t c = -1;
      for (int i = 0; i < kClasesRuta; ++i) {
        if (valor.texto == kNombresRuta[i]) c = i;
      }
      if (c < 0) c = static_cast<int32_t>(Numero(valor));
      // Checked before the cast to eight bits, which could otherwise wrap a large number into a
      // valid class.
      if (c < 0 || c >= kClasesRuta) {
        error = "Internal Error";
        return false;
      }
      clase_ruta = static_cast<int8_t>(c);
      break;
    }
    case 1116:
      valor_float = static_cast<float>(Numero(valor));
      break;
    case 1117:
      tipo_global = valor.tipo == TValCampo::kTexto ? valor.texto.atoi() : valor.AsInteger();
      break;
    case 1118:
      valor_dibujo = static_cast<int8_t>(Numero(valor));
      break;
    case 1119:
      // Turning this off keeps the sub-layers in memory; ObtenHijos and TieneHijos merely stop
      // reporting them.
      subcapas_visibles = Numero(valor) != 0 ? 1 : 0;
      break;
    case 1120:
      opciones_relleno = static_cast<int32_t>(Numero(valor));
      break;
    case 1121:
      valor_visual_1 = static_cast<int16_t>(Numero(valor));
      break;
    case 1123:
      valor_visual_3 = static_cast<int8_t>(Numero(valor));
      break;
    case 1124:
      valor_visual_2 = static_cast<int16_t>(Numero(valor));
      break;
    case 1122:
      // Returns past TeModifique, since nothing was stored.
      return true;
    case 1125:
      segundo_valor_float = static_cast<float>(Numero(valor));
      break;
    case 1126:
      // Changes the name Write_Binary saves, but not nom, the one shown.
      nombre_fuente = valor.texto;
      break;
    case kCampoIcono:
      if (valor.texto == TIdiomaDefGPS::Texto('L', 26)) {
        e.icono = nullptr;
        fichero_icono = "";
      } else {
        TStringNomFitx const fichero(valor.texto.c_str());
        e.icono = TCacheBMP::Global().Load_DIB_File(fichero, false);
        // e.icono is the loaded image and fichero_icono the name that Write_Binary saves. Both
        // change together, so that the layer shows the same icon once it is read back.
        fichero_icono = fichero.nom_fitx_sinext();
      }
      break;
    default:
      error = "Internal Error";
      return false;
  }
  TeModifique();
  return true;
}

// Each entry pairs an index with its name, so an editor may send back either and
// Modifica_Campo_Global2 reaches the same index.
bool TCapaPolilineas::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  if (campo == 1110 || campo == 1111) {
    Vector<DString> nombres(16, 8);
    Nombres_Estilo(campo, nombres);
    for (int32_t i = 0; i < nombres.Count(); ++i) lista.Insert(new TValCampo(i, nombres[i].c_str(), nullptr));
    return true;
  }
  if (campo == 1114) {
    for (int i = 0; i < kClasesRuta; ++i) lista.Insert(new TValCampo(i, kNombresRuta[i], nullptr));
    return true;
  }
  return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
}

void TCapaPolilineas::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  if (subcapas == nullptr || subcapas_visibles == 0) return;
  subcapas->ObtenHijos(hijos);
}

int32_t TCapaPolilineas::TieneHijos() const {
  // The same test as in ObtenHijos, so that the count and the list agree when sub-layers are
  // hidden.
  if (subcapas == nullptr || subcapas_visibles == 0) return 0;
  return subcapas->TieneHijos();
}

TDibIGyMask* TCapaPolilineas::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  TEstiloCapa const& e = Current_Style();
  if (e.icono != nullptr) {
    // -1 tells the caller to use the returned image. Without an icon the result is null and the
    // index chooses a stock one, 12 for a selected layer and 6 for another.
    indice_icono = -1;
    fitx_icono = e.icono->nombre;
    return e.icono;
  }
  indice_icono = seleccionada != 0 ? 12 : 6;
  fitx_icono = "";
  return nullptr;
}

void TCapaPolilineas::TeModifique() {
  // A layer kept by its owner (a point-of-interest list saves its set) is saved there at once.
  if (padre != nullptr && padre->SaveElement(this)) return;
  // Reached when there is no parent or its SaveElement answers false.
  TElementoGPS::TeModifique();
}

void TCapaPolilineas::Visible_Modificado() { TeModifique(); }

bool TCapaPolilineas::SetMenuPopup(TVectorComandas& /*menu*/, EFlagsContextMenuElemGPS /*flags*/,
                                   int32_t /*punto*/) {
  return true;
}
