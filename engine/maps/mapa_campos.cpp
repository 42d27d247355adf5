// What a map shows about itself in property pages, lists and context menus, and what the loaded-map
// set and the catalogue ask of it to sort and budget maps.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/campos.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/manager_tile_list.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/datum.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// Read on demand, never held whole.
char const* const kFormatosABajoDemanda[] = {"ECW", "SID", "JP2", "RMAP", "RTMAP", "TIF", nullptr};

constexpr int32_t kComandaSeparador = 10;

DString Texto_Entero(int64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
  return DString(b);
}

DString Texto_Doble(char const* formato, double v) {
  DString t;
  t.Dsprintf(formato, v);
  return t;
}

}  // namespace

bool TMapa::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  try {
    // The caller's value is reset first, so nothing from an earlier field remains in it. A case
    // that ends in break goes on to the common formatting with units at the bottom; a case that
    // returns true has already given its final form and skips it.
    valor = TValCampo();
    switch (campo) {
      case 801:
        valor.SetString(nom.c_str());
        break;
      case 802: {
        DString nombre = Display_Name;
        // Without a display name the file name stands in, less its extension.
        if (nombre.IsEmpty()) nombre = nom.nom_fitx_sinext();
        valor.SetString(nombre.c_str());
        break;
      }
      case 805:
        valor.SetDouble(Metres_Per_Pixel());
        break;
      case 806:
        valor.SetDouble(Field_806);
        break;
      case 807:
        // Counts only what is held now, while field 2706 also takes in an estimate for an image
        // that is not loaded. 5242880 bytes read as 5.0 Mb.
        valor.SetString(Texto_Doble("%.1f Mb", static_cast<double>(Memory_Used(false)) / 1048576.0).c_str());
        break;
      case 808:
        valor.SetDouble(std::nan(""));
        break;
      case 809:
        // A marker text, not a scale: the scale formatting would turn it into a number.
        valor.SetString("!!!");
        return true;
      case 810:
        valor.SetString(Image_File.c_str());
        break;
      case 811: {
        if (Es_Vacio()) {
          valor.SetString(TIdiomaDefGPS::Texto('K', 143).c_str());
          break;
        }
        DString t = Vector_Map != nullptr ? "Vector Map" : "Raster Map";
        t += ' ';
        t += Texto_Entero(Kind);
        valor.SetString(t.c_str());
        break;
      }
      case 812: {
        DString t;
        Projection.Full_Name(t);
        valor.SetString(t.c_str());
        // The value carries a pointer to the map's own projection, not a copy, so it must not be
        // used after the map is gone. Field 843 does the same with the viewing projection.
        valor.objeto = &Projection;
        return true;
      }
      case 813: {
        DString t = Texto_Entero(Bitmap_Width);
        t += " x ";
        t += Texto_Entero(Bitmap_Height);
        valor.SetString(t.c_str());
        break;
      }
      case 814:
        if (Image != nullptr) {
          valor.SetInteger(Image->Bits_Per_Pixel());
          return true;
        }
        valor.SetString("");
        break;
      case 815: {
        float const p = Get_Detail_Level(nullptr);
        // The size on the ground is pixels divided by pixels per metre: 1000 pixels at 0.5 give
        // 2000 m. A resolution close to zero leaves the text empty, as the division would give a
        // meaningless size.
        if (p > 1e-5f) {
          DString t = Texto_Doble("%.0f", Bitmap_Width / p);
          t += "m x ";
          t += Texto_Doble("%.0f", Bitmap_Height / p);
          t += "m";
          valor.SetString(t.c_str());
        } else {
          valor.SetString("");
        }
        break;
      }
      case 816: {
        DString t;
        Datums_Engine().Datum_Name(t, Vector_Map != nullptr ? Vector_Map->datum : Datum);
        valor.SetString(t.c_str());
        break;
      }
      case 817: {
        int32_t n = 0;
        // Empty slots in the list are not counted, so the number can be lower than
        // Calibration.Count().
        for (int32_t i = 0; i < Calibration.Count(); ++i) n += Calibration.Exists(i) ? 1 : 0;
        valor.SetDouble(n);
        break;
      }
      case 825:
        valor.SetString(Image == nullptr ? "--" : (Image->Height() < 0 ? "Y down" : "Y up"));
        break;
      case 826:
        valor.SetString(nom.npath().c_str());
        break;
      case 827:
        // -1 stands for no transparent colour and is shown as a text that must not pass through
        // the numeric formatting.
        if (Transparent_Colour == -1) {
          valor.SetString(TIdiomaDefGPS::Texto('E', 163).c_str());
          return true;
        }
        valor.SetDouble(Transparent_Colour);
        break;
      case 828:
        valor.SetDouble(Reload_Time);
        break;
      case 830:
        valor.SetDouble(Transparent_Tolerance);
        break;
      case 833:
      case 834: {
        float const z = campo == 833 ? Min_Zoom : Max_Zoom;
        // A zoom below 0.0001 counts as not set and is shown as a fixed text instead of a number.
        if (z < 0.0001f) {
          valor.texto = TIdiomaDefGPS::Texto('E', 143);
          return true;
        }
        valor.SetDouble(z);
        break;
      }
      case 842:
        // The only field refused because of the kind of map: without vector data there is no icon
        // path to give.
        if (Vector_Map == nullptr) return false;
        valor.SetString(Vector_Map->GetPathIcons());
        return true;
      case 843:
        if (Projection_To_View == nullptr) {
          valor.SetString("..");
          return true;
        }
        {
          DString t;
          Projection_To_View->Full_Name(t);
          valor.SetString(t.c_str());
          valor.objeto = Projection_To_View;
        }
        return true;
      case 845: {
        // Kept in radians, shown in degrees.
        DString t = Texto_Doble("%g", Orientation * 180.0 / M_PI);
        t += TIdiomaDefGPS::Texto('E', 97);
        t += ' ';
        t += Texto_Doble("%g", Orientation_Half_Range * 180.0 / M_PI);
        valor.SetString(t.c_str());
        return true;
      }
      case 848: {
        // Starting from zero makes a missing image, a missing viewer and an empty size all end in
        // the same empty text.
        TSizeIG s(0, 0);
        if (Image != nullptr && Image->visor != nullptr) s = Image->visor->Get_Size();
        if (s.cx >= 1) {
          DString t = Texto_Entero(s.cx);
          t += " x ";
          t += Texto_Entero(s.cy);
          valor.SetString(t.c_str());
        } else {
          valor.SetString("");
        }
        return true;
      }
      case 849:
        valor.SetString(Description.c_str());
        break;
      case 852: {
        TRectCoord r;
        TPuntoGrados a, b;
        DString t;
        // The order of the tests matters: the corners can be read only after the extent has been
        // filled. The text lists west, south, east, north in degrees, and stays empty if any step
        // fails.
        if (Incre_Extremos(r) && r.Corner_SW().Get_Grados(a, 0) && r.Corner_NE().Get_Grados(b, 0)) {
          char linea[160];
          std::snprintf(linea, sizeof linea, "%.6f, %.6f, %.6f, %.6f", a.lon, a.lat, b.lon, b.lat);
          t = linea;
        }
        valor.SetString(t.c_str());
        break;
      }
      case 2706: {
        int64_t const bytes = Memory_Used(true);
        valor.SetDouble(static_cast<double>(bytes));
        // The number and its text are both set, so lists can sort by the exact bytes while showing
        // megabytes.
        valor.texto = Texto_Doble("%.1f Mb", static_cast<double>(bytes) / 1048576.0);
        return true;
      }
      case 2708:
        valor.SetInteger((flags & kFlagVisible) != 0 ? 1 : 0);
        return true;
      default:
        valor.texto = "Internal Error";
        return false;
    }
    Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  } catch (...) {
    valor.texto = "Undef. error in TMapa::Retorna_Val_Campo_Global";
    return false;
  }
}

void TMapa::Obten_Campos_Props(TCampos& campos) {
  bool const blanco = Blank != 0;
  // The order of the calls is the order of the fields. A blank map offers neither name nor
  // description here, and further down it stops before the fields about memory, image and zoom.
  if (!blanco) {
    campos.Anyade(802);
    campos.Anyade(849);
  }
  for (TEnumCampo c : {811, 805, 806, 812}) campos.Anyade(c);
  if (Vector_Map != nullptr) campos.Anyade(843);
  for (TEnumCampo c : {815, 852, 816}) campos.Anyade(c);
  if (blanco) return;
  campos.Anyade(807);
  if (Vector_Map == nullptr) {
    for (TEnumCampo c : {810, 813, 814, 817}) campos.Anyade(c);
    if (Get_Online_Kind() == 3) campos.Anyade(828);
  }
  for (TEnumCampo c : {833, 834, 2708, 848}) campos.Anyade(c);
}

TDibIGyMask* TMapa::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  // The icon is normally given by its index, with nullptr returned. The tests run from the most
  // specific to the most general, so an elevation file keeps index 1 even if the map also has
  // vector data.
  fitx_icono.Empty();
  if (nom.es_extension("qdem") || nom.es_extension("hdr")) {
    indice_icono = 1;
  } else if (padre != nullptr && padre->Tipo_Obj() == TipoObj_Dem) {
    TDibIGyMask* const icono = padre->GetIcon(indice_icono, fitx_icono);
    // The parent may have filled in an icon file of its own; it is cleared so that only the index
    // and the returned icon are passed on.
    fitx_icono.Empty();
    return icono;
  } else if (Vector_Map != nullptr || !Vector_File.IsEmpty()) {
    indice_icono = 24;
  } else if (Get_Online_Kind() != 0) {
    indice_icono = 13;
  } else {
    indice_icono = 2;
  }
  return nullptr;
}

bool TMapa::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t) {
  DString nombre;
  Nom__Elemento(nombre);
  // A map that sits inside another map counts as unnamed, even when it has a name, so the commands
  // that depend on a name are not offered for it.
  bool const sin_nombre = nombre.IsEmpty() || nombre == Untitled_Map_Name() ||
                          (padre != nullptr && padre->Tipo_Obj() == TipoObj_Mapa);
  // With flag 2 an unnamed map adds nothing, and false tells the caller that the menu was left as
  // it was.
  if (sin_nombre && (flags_menu & 2) != 0) return false;
  // Flag 64 asks for a short menu: it returns here, before the separators, the submenu and the
  // extra commands.
  if ((flags_menu & 64) != 0) {
    for (int32_t c : {343, 354, 157}) menu.Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1);
    if (!sin_nombre) menu.Anyade_Comanda(353, false, nullptr, nullptr, nullptr, -1);
    return true;
  }
  menu.Anyade_Comanda(354, false, nullptr, nullptr, nullptr, -1);
  if (Has_Tile_Sources() != 0) menu.Anyade_Comanda(390, false, nullptr, nullptr, nullptr, -1);
  if (!sin_nombre) {
    DString titulo = TIdiomaDefGPS::Texto('H', 52);
    // The name is added to the title only without flag 2. Either way command 353 appears just for
    // maps that have a name.
    if ((flags_menu & 2) == 0) {
      titulo += "  (";
      titulo += nombre;
      titulo += ")";
    }
    menu.Anyade_Comanda(353, false, titulo.c_str(), nullptr, nullptr, -1);
    if (Get_Online_Kind() == 3) menu.Anyade_Comanda(368, false, nullptr, nullptr, nullptr, -1);
  }
  menu.Anyade_Comanda(kComandaSeparador, false, nullptr, nullptr, nullptr, -1);
  if ((flags_menu & 2) != 0) menu.Anyade_Comanda(157, false, nullptr, nullptr, nullptr, -1);
  menu.Anyade_Comanda(kComandaSeparador, false, nullptr, nullptr, nullptr, -1);
  if ((flags_menu & 4) == 0) {
    auto* sub = new TVectorComandas;
    for (int32_t c : {358, 357, kComandaSeparador}) sub->Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1);
    menu.Anyade_Popup(TIdiomaDefGPS::Texto('K', 91).c_str(), sub, -1);
  }
  if (Extra_Commands != nullptr) menu.Anyade_Vector_Copia(*Extra_Commands);
  return true;
}

int32_t TMapa::Get_Online_Kind() {
  // A viewer's own answer comes first, and its 0 becomes 2 when Remote is set. Without a viewer
  // the image and its file name are looked at, then Remote. Kind 3 is what makes field 828 and
  // command 368 appear.
  if (Image != nullptr && Image->visor != nullptr) {
    int32_t const tipo = Image->visor->Get_Online_Kind();
    return tipo == 0 && Remote != 0 ? 2 : tipo;
  }
  if (Image != nullptr && DString(Image_File).strstr("http://") == 0) return 3;
  return Remote != 0 ? 2 : 0;
}

int32_t TMapa::Has_Tile_Sources() {
  if (Image == nullptr || Image->visor == nullptr) return 0;
  int32_t const fuentes = Image->visor->Get_Tile_Sources();
  // The list is created the first time sources are found and then reused, so it keeps the
  // resolution the map had at that moment.
  if (fuentes != 0 && Tile_Source_List == nullptr) Tile_Source_List = new TManagerTileList(this, fuentes, Metres_Per_Pixel());
  return fuentes;
}

TManagerTileList* TMapa::Get_Tile_List() {
  // This call is needed for more than its answer: it creates the list that the next line returns.
  if (Has_Tile_Sources() == 0) return nullptr;
  return static_cast<TManagerTileList*>(Tile_Source_List);
}

int64_t TMapa::Get_Memory_Estimate() {
  if (Es_Vacio()) return 0;
  // A stored figure of zero or more is taken as it is; a negative one means unknown, and the size
  // is then worked out from the dimensions.
  if (Memory_Use >= 0) return Memory_Use;
  int64_t const d = Bits_Per_Pixel != 0 ? Bits_Per_Pixel : 24;
  TStringNomFitx const fitx(Image_File.IsEmpty() ? DString(nom) : Image_File);
  for (char const* const* e = kFormatosABajoDemanda; *e != nullptr; ++e) {
    if (fitx.es_extension(*e)) return 0;
  }
  // Width is widened to 64 bits before multiplying, since 50000 by 50000 already exceeds a 32-bit
  // integer. A map of 4000 by 3000 pixels at 24 bits comes to 36000000 bytes.
  int64_t const bytes = static_cast<int64_t>(Bitmap_Width) * Bitmap_Height * d / 8;
  return bytes < 0 ? 0 : bytes;
}

int64_t TMapa::Memory_Used(bool con_estimacion) {
  int64_t total = static_cast<int64_t>(sizeof(TMapa)) + Main_Polygon.Memory_Size();
  // Both lists hold pointers, so the pointer table is counted by capacity and the objects behind
  // it by count.
  total += static_cast<int64_t>(Main_Polygon_Bitmap.Capacity()) * static_cast<int64_t>(sizeof(void*)) +
           static_cast<int64_t>(Main_Polygon_Bitmap.Count()) * static_cast<int64_t>(2 * sizeof(double));
  total += static_cast<int64_t>(Calibration.Capacity()) * static_cast<int64_t>(sizeof(void*)) +
           static_cast<int64_t>(Calibration.Count()) * static_cast<int64_t>(sizeof(TPuntoUnion));
  if (Image != nullptr) {
    total += Image->MemoriaUsada();
    // The drawn image can be the very same object as the loaded one; comparing the pointers keeps
    // it from being counted twice.
    if (Drawn_Image != nullptr && Drawn_Image != static_cast<TDibIG*>(Image)) total += Drawn_Image->MemoriaUsada();
  } else if (con_estimacion) {
    // A vector map is counted once: it is all a map without image holds.
    if (Vector_Map != nullptr) return total + Vector_Map->Memory_Size(false);
    total += Get_Memory_Estimate();
  }
  if (Vector_Map != nullptr) total += Vector_Map->Memory_Size(false);
  return total;
}

bool TMapa::Update_Bits_Per_Pixel() {
  if (Image != nullptr) {
    Bits_Per_Pixel = Image->Bits_Per_Pixel();
    return true;
  }
  TStringNomFitx const fitx(Image_File);
  // These two formats get a fixed depth from the extension alone, without looking for the file.
  // For other formats an existing file leaves the depth as it was, and a missing one sets 0, which
  // Get_Memory_Estimate treats as 24.
  if (fitx.es_extension("JPG")) {
    Bits_Per_Pixel = 24;
    return true;
  }
  if (fitx.es_extension("GIF")) {
    Bits_Per_Pixel = 8;
    return true;
  }
  if (Resolve_File(Image_File).Verifica_Existencia_Archivo()) return true;
  Bits_Per_Pixel = 0;
  return false;
}

bool TMapa::Compare_By_File_Name(TMapa const& a, TMapa const& b) {
  // File names come first, so maps from different folders are listed together by name; the full
  // path breaks ties. Identical maps give false both ways, as sorting requires of its comparison.
  int const c = std::strcmp(a.nom.nom_fitx_ext(), b.nom.nom_fitx_ext());
  if (c != 0) return c < 0;
  return std::strcmp(a.nom.c_str(), b.nom.c_str()) < 0;
}

void TMapa::Get_Transparency(uint8_t& no_opaco, uint8_t& vectorial, uint8_t& reservado, int32_t& alpha) const {
  // Vector data makes a map not opaque even without the semi-transparent flag, and the second
  // output marks exactly that case. If the flag is set, only the first output is 1.
  no_opaco = Semi_Transparent != 0 || Vector_Map != nullptr ? 1 : 0;
  vectorial = Vector_Map != nullptr && Semi_Transparent == 0 ? 1 : 0;
  reservado = 0;
  alpha = Alpha;
}

bool TMapa::Reverse_Geocode(TPuntoCoord const& posicion, DString& texto) {
  // Only vector data can name a place; for a raster map the answer is false and the text is not
  // touched.
  return Vector_Map != nullptr && Vector_Map->Reverse_Geocode(posicion, texto);
}

bool TMapa::Reverse_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geo, int32_t flags, float escala,
                            float rumbo) {
  return Vector_Map != nullptr && Vector_Map->Reverse_Geocode(posicion, radio, geo, flags, escala, rumbo);
}

int32_t TMapa::Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                              DString& siguientes, TPuntoCoord const& referencia) {
  // -1 says that the map has no vector data to search, and the result list and the continuation
  // text are then left as they were.
  if (Vector_Map == nullptr) return -1;
  return Vector_Map->Search_Address(consulta, resultados, flags, limite, siguientes, referencia);
}
