// The ".qlay" text and the set and layer records of ".qlayb" files.
#include <cmath>

#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/layers/lector_capas.h"

namespace {

// The fewest bytes a layer record takes (id, two colours, visible flag and maximum scale).
constexpr int64_t kMinBytesCapa = 21;

// Always false, so that a reader can set the message and fail in one return.
bool Corrupto(DString& error) {
  error = TCapasPolilineas::kErrorCorrupto;
  return false;
}

// Undoes the division by 255 made on writing. Rounding matters: 128 is saved as about 0.50196, and
// if that times 255 came out just under 128, a plain cast would give 127. NaN gives -1, and larger
// values are limited before the cast.
int16_t Alfa_De_Opacidad(double v) {
  double const a = std::round(255.0 * v);
  if (!(a == a)) return -1;
  if (a > 32767.0) return 32767;
  if (a < -32768.0) return -32768;
  return static_cast<int16_t>(a);
}

// Skips the rest of a "<Layers>" section: its lines up to the matching "</Layers>".
void Salta_Seccion(TFicheroZKV& f) {
  DString linea;
  // Starts at 1 for the section whose opening line was already read. An inner "<Layers>" raises it
  // to 2, so the inner closing line does not end the skip.
  int abiertas = 1;
  while (abiertas > 0) {
    f.get_linea(linea);
    // Tested before Trim, because an empty result stands for the end of the file, while a line of
    // spaces is just skipped.
    if (linea.IsEmpty()) return;
    linea.Trim();
    if (linea == "<Layers>") ++abiertas;
    if (linea == "</Layers>") --abiertas;
  }
}

}  // namespace

// ---- ".qlay" ----

void TCapasPolilineas::Read_Style_Section(TFicheroZKV& f, TSeleccionIdiomaCapas& seleccion) {
  DString linea;
  for (;;) {
    f.get_linea(linea);
    if (linea.IsEmpty()) return;
    linea.Trim();
    if (linea == "</Style>") return;
    DString clave;
    DString valor;
    if (!linea.Separa_Por_Asignacion(clave, valor)) continue;
    clave.Trim();
    valor.Trim();
    if (clave == "PoiImages") {
      // A folder that is already set, by the caller or by an earlier line, wins over this one.
      if (carpeta_iconos.IsEmpty()) carpeta_iconos = valor;
    } else if (clave == "Languages") {
      // Changes the selection shared by the whole read, so it affects the names of layers read
      // after this line, in nested sets too.
      Select_Layer_Language(seleccion, valor.c_str());
    }
  }
}

bool TCapasPolilineas::Read_Text(TFicheroZKV& f, char const* carpeta, TSeleccionIdiomaCapas& seleccion,
                                 int profundidad) {
  Vacia();
  if (carpeta != nullptr && carpeta[0] != 0) carpeta_iconos = carpeta;
  // The last layer added; a "<Layers>" section that follows becomes its sub-set.
  TCapaPolilineas* ultima = nullptr;
  DString linea;
  for (;;) {
    f.get_linea(linea);
    if (linea.IsEmpty()) break;
    linea.Trim();
    if (linea == "</Layers>") break;
    if (linea == "<Style>") {
      Read_Style_Section(f, seleccion);
    } else if (linea == "<Layers>") {
      if (ultima == nullptr) continue;
      if (profundidad + 1 > kMaxProfundidad) {
        // The section is read past as a whole; otherwise its closing line would be taken for the
        // end of this set.
        Salta_Seccion(f);
        continue;
      }
      // A second section after the same layer replaces the first.
      delete ultima->subcapas;
      ultima->subcapas = new TCapasPolilineas(ultima, 0);
      ultima->subcapas->Read_Text(f, carpeta_iconos.c_str(), seleccion, profundidad + 1);
    } else if (linea[0] == 'L') {
      DString clave;
      DString valor;
      if (!linea.Separa_Por_Asignacion(clave, valor)) continue;
      auto* c = new TCapaPolilineas(this, 0);
      // Only the value after the assignment is parsed. An accepted layer belongs to capas; a
      // refused one is still owned here and is deleted.
      if (c->Parse_Text_Line(valor, carpeta_iconos.c_str(), seleccion)) {
        capas.Insert(c);
        ultima = c;
      } else {
        delete c;
      }
    }
  }
  return true;
}

// ---- ".qlayb" records ----

bool TCapaPolilineas::Write_Binary(TFicheroZKV& f, int32_t v) const {
  // The record has no field tags, so the order, types and version tests must mirror Read_Binary
  // exactly. These five fields are in every version and take 4 + 4 + 4 + 1 + 8 = 21 bytes, the
  // figure in kMinBytesCapa.
  f << static_cast<int>(id) << static_cast<int>(estilo_dia.color_pluma) << static_cast<int>(estilo_dia.color_brocha)
    << ((flags & kFlagVisible) != 0) << static_cast<double>(escala_maxima);
  // nombre_fuente is the name as read, before a language was chosen from it; writing it back keeps
  // what nom has lost.
  if (v >= 2) f << (nombre_fuente.IsEmpty() ? nom.c_str() : nombre_fuente.c_str());
  if (v >= 3) f << estilo_dia.alfa * (1.0 / 255.0);
  if (v >= 4) f << static_cast<char>(estilo_dia.estilo_brocha);
  if (v >= 5) {
    // The byte holds -128 to 127: a wider pen is kept as wide as it can be.
    int32_t const ancho = estilo_dia.ancho_pluma < -128 ? -128 : (estilo_dia.ancho_pluma > 127 ? 127 : estilo_dia.ancho_pluma);
    f << static_cast<char>(ancho) << static_cast<double>(estilo_dia.ancho);
  }
  if (v >= 6) f << static_cast<unsigned short>(estilo_dia.estilo_linea);
  if (v >= 7) f << static_cast<double>(escala_minima) << fichero_icono.c_str();
  if (v >= 8) f << static_cast<char>(clase_ruta);
  if (v >= 9) f << valor_float;
  // Version 10 adds nothing to a layer: its field, the selected id, closes the set record.
  if (v >= 11) f << static_cast<int>(tipo_global);
  if (v >= 12) {
    // The byte 1 is followed by a complete set record with its own version and count.
    f << static_cast<unsigned char>(subcapas != nullptr ? 1 : 0);
    if (subcapas != nullptr && !subcapas->Write_Binary(f, v)) return false;
  }
  if (v >= 13) f << static_cast<char>(valor_dibujo);
  if (v >= 14) f << static_cast<unsigned char>(subcapas_visibles);
  // The low byte holds the fill flags the painters read.
  if (v >= 15) f << static_cast<char>(opciones_relleno & 0xFF);
  if (v >= 17) f << static_cast<int>(cuenta_items);
  if (v >= 18) {
    // Of the night style only these two colours are saved; the reader takes the rest from the day
    // style.
    f << segundo_valor_float << static_cast<int>(estilo_noche.color_pluma)
      << static_cast<int>(estilo_noche.color_brocha);
  }
  return true;
}

bool TCapaPolilineas::Read_Binary(TFicheroZKV& f, int32_t v, DString& error, char const* carpeta,
                                  TSeleccionIdiomaCapas const& seleccion, int profundidad) {
  TLectorCapas r(f);
  id = r.I32();
  estilo_dia.color_pluma = r.U32();
  estilo_dia.color_brocha = r.U32();
  if (r.U8() != 0) {
    flags |= kFlagVisible;
  } else {
    flags &= ~kFlagVisible;
  }
  escala_maxima = static_cast<float>(r.F64());
  if (v >= 2) {
    DString nombre = r.Str();
    // Kept before the next call, which changes nombre in place to suit the chosen language.
    nombre_fuente = nombre;
    Layer_Name_For_Language(seleccion, nombre);
    nom = nombre;
  }
  if (v >= 3) estilo_dia.alfa = Alfa_De_Opacidad(r.F64());
  if (v >= 4) estilo_dia.estilo_brocha = r.I8();
  if (v >= 5) {
    estilo_dia.ancho_pluma = r.I8();
    estilo_dia.ancho = static_cast<float>(r.F64());
  }
  if (v >= 6) estilo_dia.estilo_linea = static_cast<int16_t>(r.U16());
  if (v >= 7) {
    escala_minima = static_cast<float>(r.F64());
    fichero_icono = r.Str();
  }
  if (v >= 8) clase_ruta = r.I8();
  if (v >= 9) valor_float = r.F32();
  if (v >= 11) tipo_global = r.I32();
  // Checked here so that a record cut short neither loads an icon nor starts a sub-set.
  if (r.Fallo()) return Corrupto(error);
  if (v >= 7) Load_Icon(carpeta);
  if (v >= 12 && r.U8() == 1) {
    delete subcapas;
    subcapas = new TCapasPolilineas(this, 0);
    // The nested set reads from the same f, so r goes on after the whole sub-set record. On
    // failure the error text is already set.
    if (!subcapas->Read_Binary(f, error, carpeta, seleccion, profundidad + 1)) return false;
  }
  if (v >= 13) valor_dibujo = r.I8();
  if (v >= 14) subcapas_visibles = r.U8() != 0 ? 1 : 0;
  // The byte is signed, so 200 comes back as -56, but its low eight bits, the ones Write_Binary
  // saves, are still 200.
  if (v >= 15) opciones_relleno = r.I8();
  if (v >= 17) cuenta_items = r.I32();
  // Must come after the day fields and before the night colours, which override two of the copied
  // values. Files before version 18 get a night style equal to the day one.
  estilo_noche = estilo_dia;
  if (v >= 18) {
    segundo_valor_float = r.F32();
    estilo_noche.color_pluma = r.U32();
    estilo_noche.color_brocha = r.U32();
  }
  Update_Scale_Limits();
  if (r.Fallo()) return Corrupto(error);
  return true;
}

bool TCapasPolilineas::Write_Binary(TFicheroZKV& f, int32_t v) const {
  // Counts only filled slots, because the reader expects exactly as many layer records as this
  // number says.
  int32_t n = 0;
  for (int32_t i = 0; i < capas.Count(); ++i) n += capas.Exists(i) ? 1 : 0;
  f << static_cast<int>(v) << static_cast<int>(n);
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (capas.Exists(i) && !capas[i].Write_Binary(f, v)) return false;
  }
  // Looks at this set's own layers only, as each nested set writes its own selection; -1 stands
  // for none.
  if (v >= 10) f << static_cast<int>(Selected_Layer_Id(false, false));
  return true;
}

bool TCapasPolilineas::Read_Binary(TFicheroZKV& f, DString& error, char const* carpeta,
                                   TSeleccionIdiomaCapas const& seleccion, int profundidad) {
  if (carpeta != nullptr && carpeta[0] != 0) carpeta_iconos = carpeta;
  // Limits the recursion before anything is read: the outermost set is depth 0, depth 16 is still
  // accepted and 17 is refused.
  if (profundidad > kMaxProfundidad) return Corrupto(error);
  TLectorCapas r(f);
  int32_t const v = r.I32();
  if (r.Fallo() || v < 1) return Corrupto(error);
  if (v > TCapasPolilineasMain::kVersion) {
    // Added to the text already in error, unlike Corrupto, which replaces it.
    error += TIdiomaDefGPS::Texto('E', 49);
    return false;
  }
  int32_t const n = r.I32();
  // Refusals above this point leave the old layers in place; a later failure leaves the set empty
  // or holding only the layers read so far.
  Vacia();
  // Refuses a count the rest of the file cannot hold before allocating for it: 1000 layers need at
  // least 21000 bytes. The product is 64-bit, so it cannot overflow.
  if (r.Fallo() || n < 0 || n > kMaxCapas || n * kMinBytesCapa > r.Resto()) return Corrupto(error);
  for (int i = 0; i < n; ++i) {
    auto* c = new TCapaPolilineas(this, 0);
    if (!c->Read_Binary(f, v, error, carpeta_iconos.c_str(), seleccion, profundidad)) {
      // The layer is not in capas yet, so nobody else would free it.
      delete c;
      return false;
    }
    capas.Insert(c);
  }
  if (v >= 10) {
    int32_t const elegida = r.I32();
    if (r.Fallo()) return Corrupto(error);
    // -1 says that none is selected, even where a layer has that id.
    if (elegida != -1) {
      // The search covers nested sets as well, and selecting clears the marks they set while being
      // read and makes the layer visible even if it was saved hidden. An id that is not found
      // leaves the selection as it is.
      if (TCapaPolilineas* c = Find_Layer_By_Id(elegida)) Select_Layer(c);
    }
  }
  return true;
}
