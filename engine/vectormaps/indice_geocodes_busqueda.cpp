// The address search of the index: cities and districts, the streets of a city, house numbers on a
// street and the streets that cross it.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/bm_string.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/alternativas_ruta.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// The cross-street cache starts with room for 50 candidates and grows by 50.
constexpr int32_t kCandidatosCruce = 50;
// The street search never keeps more than this many times the limit of exact and end matches.
constexpr int32_t kVecesLimite = 2;

// Selection sort by a length, shortest first; the first of equal lengths stays first.
template <class F>
void Ordena_Por_Longitud(VectorP<TGeoCode>& v, int32_t desde, F longitud) {
  int32_t const n = v.Count();
  for (int32_t i = desde; i + 1 < n; ++i) {
    int32_t menor = i;
    for (int32_t j = i + 1; j < n; ++j)
      if (longitud(v[j]) < longitud(v[menor])) menor = j;
    if (menor == i) continue;
    // Moved as pointers: the list owns them and keeps owning them.
    TGeoCode* elegido = &v[menor];
    v.Remove_At(menor);
    // Inserting shifts the entries in between by one instead of swapping two, so entries of equal
    // length keep their order: lengths 5, 5, 3 become 3, 5, 5 with both fives as they were.
    v.Insert(elegido, i);
  }
}

// Removes the entries from `desde` on (deleting them: the list owns them).
void Recorta(VectorP<TGeoCode>& v, int32_t desde) {
  while (v.Count() > desde) v.Delete_At(v.Count() - 1);
}

// An empty prefix has length 0 and so matches any text.
bool Empieza_Por(char const* texto, char const* prefijo) {
  return std::strncmp(texto, prefijo, std::strlen(prefijo)) == 0;
}

}  // namespace

// Brings a text to the form in which names are compared: upper case with accents simplified; null
// counts as empty. The second upper-case pass makes the result upper case whatever the
// simplification puts in. Both sides of a comparison have to pass through the same folding.
DString TIndiceGeoCodesMPVF::Fold(char const* texto) const {
  DString d(texto != nullptr ? texto : "");
  d.SetCodepage(codepage);
  d.A_Mayusculas(true);
  d.SimplificaAcentosEnyesEtc();
  d.A_Mayusculas(true);
  d.SetCodepage(codepage);
  return d;
}

// Turns a table indexed by character code into the text of letters that may follow, in code order.
// Code 0 is left out because it would end the string. `pliega` is for tables filled from names
// read directly; the tree search passes false.
void TIndiceGeoCodesMPVF::Letters_Text(int const tabla[256], bool pliega, DString& texto) const {
  std::string s;
  for (int c = 1; c < 256; ++c)
    if (tabla[c] != 0) s += static_cast<char>(c);
  texto = DString(s.c_str());
  texto.SetCodepage(codepage);
  if (pliega) {
    texto.A_Mayusculas(true);
    texto.SimplificaAcentosEnyesEtc();
  }
  texto.ExpandeEnyesStrassenEtc();
  texto.SetCodepage(codepage);
}

DString TIndiceGeoCodesMPVF::Complete_Street(TCalleIndice const& c) {
  DString p = Prefix_Text(c.prefijo);
  DString s = Suffix_Text(c.sufijo);
  DString r;
  if (!p.IsEmpty()) {
    r = p;
    // A prefix that ends in an apostrophe joins the name directly: "CARRER DE L'" and "AIGUA" give
    // "CARRER DE L'AIGUA", while "CARRER DE" gets a blank after it.
    if (p.Ultimo_Caracter() != '\'') r += " ";
  }
  r += c.nombre;
  if (!s.IsEmpty()) {
    r += " ";
    r += s;
  }
  r.SetCodepage(codepage);
  return r;
}

// ---- Dispatcher ----

int32_t TIndiceGeoCodesMPVF::Search(TGeoCode& q, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                                    DString& siguientes, TPuntoCoord const& referencia) {
  // The lock is held for the whole search, including the loading of tables that the searches below
  // then read. A return of -1 means that the search could not be made; 0 means that nothing
  // matched.
  TCriticalSectionLock bloqueo(&seccion, true);
  siguientes.Empty();
  if (!Load_Areas()) return -1;
  if (limite < 0) limite = 0;
  // Places and categories (the layer id) are points of interest; their search lists records of its
  // own, handed over to the caller's list as they come.
  if (!q.nombre_lugar.IsEmpty() || q.id_capa >= 0) {
    // Created with false as its last argument because the records go on to the caller's list,
    // which must be the one that deletes them.
    VectorP<TElementoGPS> lugares(10, 10, false);
    int32_t const total = Search_POI(q, lugares, flags, limite, siguientes, referencia);
    for (int32_t i = 0; i < lugares.Count(); ++i) {
      if (lugares.Exists(i)) resultados.Insert(static_cast<TGeoCode*>(&lugares[i]));
    }
    return total;
  }
  // Without a street the question is about a city or district. The name tree is used from version
  // 5 on; older indexes are read area by area.
  if (q.calle.IsEmpty() && q.calle_corta.IsEmpty()) {
    return version < 5 ? Search_Cities_Linear(q, resultados, flags, limite, siguientes)
                       : Search_Cities_Tree(q, resultados, flags, limite, siguientes);
  }
  // The area found is written back into the query, so the caller sees which city was used. An
  // index below 1 counts as not given.
  if (q.indice_area < 1) {
    q.indice_area = Find_City(q);
    if (q.indice_area < 0) return -1;
  }
  if (q.indice_area >= n_areas) return -1;
  // Streets are filed under the city, so a district (level above 8) is replaced by its parent
  // before the search.
  if (Level_Of(q.indice_area) > 8) {
    int32_t padre = areas_[static_cast<size_t>(q.indice_area)].padre;
    if (padre < 0) return -1;
    q.indice_area = padre;
  }
  // Must come before the street search, which looks up the typed prefix and suffix and builds
  // complete street names from these dictionaries.
  Load_Dictionaries();
  return Search_Streets(q, resultados, flags, limite, siguientes, q.indice_area);
}

// ---- Cities ----

int32_t TIndiceGeoCodesMPVF::Search_Cities_Linear(TGeoCode& q, VectorP<TGeoCode>& resultados, int32_t flags,
                                                  int32_t limite, DString& siguientes) {
  // A district takes precedence over the city when both are given.
  DString const tecleado = Fold(q.barrio.IsEmpty() ? q.ciudad.c_str() : q.barrio.c_str());
  int32_t const largo = tecleado.strlen();
  DString pais = q.pais;
  pais.A_Mayusculas(true);
  BMString patron(tecleado.c_str());
  int tabla[256] = {0};
  int32_t const base = resultados.Count();
  int32_t exactos = 0, total = 0;
  bool const con_posicion = (flags & 3) != 0;
  // With flag 1 the area already in the query is where the scan starts, so a known city is met
  // first.
  int32_t desde = q.indice_area > 0 && (flags & 1) ? q.indice_area : 0;
  for (int32_t a = desde; a < n_areas; ++a) {
    if (areas_[static_cast<size_t>(a)].nivel < 8) continue;
    DString nombre = Text(Name_Ptr(a));
    int32_t const n = nombre.strlen();
    if (n == 0) continue;
    // An empty text is found at the start of every name.
    int32_t k = largo == 0 ? 0 : nombre.search(patron);
    if (k < 0) continue;
    if (!pais.IsEmpty()) {
      DString suyo = Country_Of(a);
      suyo.A_Mayusculas(true);
      if (suyo != pais) continue;
    }
    // The typed text has been found inside the name, so equal lengths mean equal texts. Empty
    // names were skipped above, so an empty text is never exact.
    bool const exacto = n == largo;
    if (exacto) ++exactos;
    int32_t const propios = resultados.Count() - base;
    // Exact names are taken even past the limit, the others while there is room. With flag 1
    // nothing but an exact name is accepted, and the first one ends the search.
    if ((!(flags & 1) || exacto) && (propios < limite || exacto)) {
      auto guarda = std::make_unique<TGeoCode>(q);
      Fill_From_Area(*guarda, a, con_posicion);
      TGeoCode* r = guarda.release();
      if (con_posicion) {
        resultados.Insert(r, base);
        if (flags & 1) {
          Letters_Text(tabla, true, siguientes);
          return resultados.Count() - base;
        }
      } else {
        resultados.Insert(r, exacto ? base : -1);
      }
    }
    ++total;
    // The letter after the match is offered as a next key: "SAN" found at 0 in "SANTA" gives index
    // 3, the "T". This is also done for names past the limit, so the letters cover all matches.
    if (k + largo < n) tabla[static_cast<unsigned char>(nombre[k + largo])] = 1;
  }
  Letters_Text(tabla, true, siguientes);
  // Too many matches: the caller gets the full count and the next letters, and the list is cut to
  // the number of exact names. With 25 matches, 2 of them exact, and a limit of 10, two entries
  // stay and 25 is returned.
  if (total > limite) {
    Recorta(resultados, base + exactos);
  } else {
    Ordena_Por_Longitud(resultados, base, [](TGeoCode& g) { return g.ciudad.strlen(); });
  }
  return total;
}

int32_t TIndiceGeoCodesMPVF::Search_Cities_Tree(TGeoCode& q, VectorP<TGeoCode>& resultados, int32_t flags,
                                                int32_t limite, DString& siguientes) {
  DString const tecleado = Fold(q.barrio.IsEmpty() ? q.ciudad.c_str() : q.barrio.c_str());
  DString const pais = Fold(q.pais.c_str());
  // The tree is asked for country, "#", text and "*" for any ending: "AND" and "esc" give
  // "AND#ESC*".
  DString patron = pais;
  patron += "#";
  patron += tecleado;
  patron += "*";
  TContextoBusqueda<AreaIdx> ctx(limite);
  if (!Search_Areas(patron.c_str(), ctx)) return -1;
  Letters_Text(ctx.siguientes, false, siguientes);

  // Begins-with, second word and elsewhere, for cities then for districts.
  std::vector<TGeoCode*> listas[6];
  // Only the word after the first blank counts as the second word: "VELLA" in "ANDORRA LA VELLA"
  // is compared with "LA VELLA" and falls in class 2. Districts get the same classes plus 3, so
  // they come after all cities.
  auto clase = [&](TGeoCode const& r) {
    bool const barrio = !r.barrio.IsEmpty();
    DString nombre = Fold(barrio ? r.barrio.c_str() : r.ciudad.c_str());
    int c = 2;
    if (Empieza_Por(nombre.c_str(), tecleado.c_str())) {
      c = 0;
    } else if (char const* blanco = std::strchr(nombre.c_str(), ' ');
               blanco != nullptr && Empieza_Por(blanco + 1, tecleado.c_str())) {
      c = 1;
    }
    return c + (barrio ? 3 : 0);
  };
  auto mismo_pais = [&](TGeoCode const& r) { return Fold(r.pais.c_str()) == pais; };
  int32_t encontrados = 0;
  bool truncada = false;
  // Until they reach the caller's list, the results are bare pointers held by `listas`; the
  // handler deletes them if anything in the collection throws.
  try {
    for (int32_t w = 0; w < ctx.exactos.Count(); ++w) {
      Vector<AreaIdx> const& items = ctx.exactos[w].items;
      for (int32_t i = 0; i < items.Count(); ++i) {
        int32_t a = items[i].valor;
        if (a < 0 || a >= n_areas || Level_Of(a) < 8) continue;
        auto guarda = std::make_unique<TGeoCode>(q);
        // The position is filled in just for the area the query names, and then only if flag 1 or
        // 2 asks for it.
        Fill_From_Area(*guarda, a, (flags & 3) != 0 && a == q.indice_area);
        if (!mismo_pais(*guarda) || (q.indice_area >= 0 && a != q.indice_area)) continue;
        auto& lista = listas[clase(*guarda)];
        lista.insert(lista.begin(), guarda.release());
        ++encontrados;
      }
    }
    int32_t const prefijos = ctx.prefijos.Count();
    // Longer names are added while both they and the exact ones stay under the limit. When the
    // limit is reached they are still added if a blank is the only possible next letter, since the
    // letters would then hardly narrow the choice.
    if ((encontrados < limite && prefijos < limite) || (prefijos >= limite && siguientes == " ")) {
      for (int32_t w = 0; w < prefijos; ++w) {
        Vector<AreaIdx> const& items = ctx.prefijos[w].items;
        for (int32_t i = 0; i < items.Count(); ++i) {
          if (encontrados >= limite) {
            truncada = true;
            continue;
          }
          int32_t a = items[i].valor;
          if (a < 0 || a >= n_areas || Level_Of(a) < 8) continue;
          auto guarda = std::make_unique<TGeoCode>(q);
          Fill_From_Area(*guarda, a, (flags & 3) != 0);
          if (!mismo_pais(*guarda)) continue;
          int c = clase(*guarda);
          auto& lista = listas[c];
          // Second-word matches go in at the front of their list, so the last found comes first;
          // the other classes keep the order in which the tree gave them.
          lista.insert(c % 3 == 1 ? lista.begin() : lista.end(), guarda.release());
          ++encontrados;
        }
      }
    }
  } catch (...) {
    for (auto& l : listas)
      for (TGeoCode* g : l) delete g;
    throw;
  }
  int32_t const base = resultados.Count();
  for (auto& l : listas)
    for (TGeoCode* g : l) resultados.Insert(g, -1);
  int32_t const propios = resultados.Count() - base;
  // An entry named "..." closes a list that may be incomplete. It is a copy of the query and not a
  // place, and it is not part of the returned count.
  if (propios > 0 && (truncada || propios >= limite || ctx.prefijos.Count() >= limite)) {
    auto* marca = new TGeoCode(q);
    marca->ciudad = Text("...");
    resultados.Insert(marca, -1);
  }
  // Nothing typed: only the first letters are the answer.
  if (tecleado.IsEmpty()) Recorta(resultados, base);
  // With an area given the count is of the entries collected, otherwise it is the tree's own
  // total. Neither depends on the list having been emptied for an empty text.
  return q.indice_area >= 0 ? encontrados : ctx.total;
}

// Finds the area for a query in three steps, from the most to the least specific: postcode, exact
// name in the tree, then a pass over all areas. Returns -1 if none of them gives one. Search calls
// it with the same lock already held.
int32_t TIndiceGeoCodesMPVF::Find_City(TGeoCode const& q) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Load_Areas()) return -1;
  auto ciudad_de = [&](int32_t a) {
    return Level_Of(a) > 8 ? areas_[static_cast<size_t>(a)].padre : a;
  };
  if (!q.codigo_postal.IsEmpty() && Load_Postcodes()) {
    for (int32_t i = 0; i < n_postales_; ++i) {
      // Postcodes lie end to end in records of equal width; the 64-bit product keeps the offset
      // from overflowing.
      char const* t = postales_.data() + static_cast<int64_t>(i) * ancho_postal_;
      std::string s(t, static_cast<size_t>(ancho_postal_));
      // Cuts the record at its first zero byte. With a width of 8, "AD500" followed by three zeros
      // would otherwise be a string of length 8 and never equal the typed five characters.
      s.resize(std::strlen(s.c_str()));
      int32_t a = areas_postales_[static_cast<size_t>(i)];
      // The area is returned as listed, even if it is a district; Search then moves up to its
      // city.
      if (s == q.codigo_postal.c_str() && a >= 0 && a < n_areas) return a;
    }
  }
  DString const tecleado = Fold(q.ciudad.c_str());
  if (version >= 5) {
    DString patron = Fold(q.pais.c_str());
    patron += "#";
    patron += tecleado;
    patron += "*";
    TContextoBusqueda<AreaIdx> ctx(10);
    if (Search_Areas(patron.c_str(), ctx)) {
      // Only complete names are accepted here. A name that merely begins with the text would pick
      // a city the user did not name.
      for (int32_t w = 0; w < ctx.exactos.Count(); ++w) {
        Vector<AreaIdx> const& items = ctx.exactos[w].items;
        for (int32_t i = 0; i < items.Count(); ++i) {
          int32_t a = items[i].valor;
          if (a >= 0 && a < n_areas && Level_Of(a) >= 8) return ciudad_de(a);
        }
      }
    }
  }
  int32_t elegida = -1;
  // Reached in versions before 5, and later ones when the tree has no exact match. The pass does
  // not stop at a hit, so the last area with the name is the one returned.
  for (int32_t a = 0; a < n_areas; ++a) {
    if (Level_Of(a) < 8) continue;
    if (Fold(Name_Ptr(a)) == tecleado) elegida = Level_Of(a) != 8 ? areas_[static_cast<size_t>(a)].padre : a;
  }
  return elegida;
}

// ---- Streets ----

bool TIndiceGeoCodesMPVF::House_Number_Segment(TCalleIndice const& c, int32_t n, int32_t& segmento, bool& lado_b,
                                               double& fraccion) const {
  // The outputs are set first, because a match on side A or a fallback leaves `lado_b` false, and
  // the fallback also leaves the fraction at 0.
  segmento = -1;
  lado_b = false;
  fraccion = 0.0;
  if (c.n_segmentos < 1) return false;
  // A missing number is treated as number 1, so a street can be placed without one.
  if (n < 1) n = 1;
  // Tests one side: the number must have the parity of the side's first number and lie within the
  // range, which may run downwards. For 15 on a side from 21 to 11 the fraction is (15 - 21) / (11
  // - 21) = 0.6. A range of a single number gives 0, which avoids dividing by zero.
  auto en = [n](int32_t primero, int32_t ultimo, double& f) {
    if (primero < 1 || (primero & 1) != (n & 1)) return false;
    if (n < std::min(primero, ultimo) || n > std::max(primero, ultimo)) return false;
    f = primero == ultimo ? 0.0 : static_cast<double>(n - primero) / (ultimo - primero);
    return true;
  };
  if (version >= 4) {
    for (int32_t k = 0; k < c.n_segmentos; ++k) {
      TSegmentoCalle s = c.Segmento(k);
      if (en(s.a_primero, s.a_ultimo, fraccion)) {
        segmento = k;
        return true;
      }
      if (en(s.b_primero, s.b_ultimo, fraccion)) {
        segmento = k;
        lado_b = true;
        return true;
      }
    }
  }
  // No range holds the number: the nearest side A that carries numbers at all, so that a number is
  // never placed on a side that has none.
  int32_t mejor = -1, distancia = 0;
  for (int32_t k = 0; k < c.n_segmentos; ++k) {
    TSegmentoCalle s = c.Segmento(k);
    if (s.a_primero < 1) continue;
    // Parity no longer matters here: an even number with no side of its own is placed at the start
    // of the segment whose side A range spans it.
    if (s.a_primero <= n && n < s.a_ultimo) {
      segmento = k;
      return true;
    }
    // The distance is measured to the farther end of the range. For number 25, the range 11-19
    // gives 14 and 31-35 gives 10, so the second wins; on a tie the earlier segment stays.
    int32_t d = std::max(std::abs(n - s.a_primero), std::abs(n - s.a_ultimo));
    if (mejor < 0 || d < distancia) mejor = k, distancia = d;
  }
  // If no side A carries numbers, the first segment stands for the street. The method therefore
  // fails only for a street without segments.
  segmento = mejor >= 0 ? mejor : 0;
  return true;
}

// Turns a segment and a fraction into a coordinate on the road. The position is cleared first, so
// it stays empty when there is no network, no rectangle for the city or no road geometry.
bool TIndiceGeoCodesMPVF::Number_Position(TSegmentoCalle const& s, int32_t ciudad, double fraccion,
                                          TPuntoCoord& posicion) {
  posicion = TPuntoCoord();
  if (red == nullptr) return false;
  TRectGrados r;
  if (!Area_Rect(ciudad, r)) return false;
  TPuntoCoord desde, hasta;
  // The two corners are the north-west and the south-east of the city's rectangle.
  desde.Set_Grados(TPuntoGrados(r.lon_min, r.lat_max));
  hasta.Set_Grados(TPuntoGrados(r.lon_max, r.lat_min));
  TPolilineaCoords via;
  // A network without links finds the road in the cells of the city's rectangle.
  int32_t const modo = red->Is_Loaded() ? 1 : 2;
  if (!red->Get_Link_Geometry(static_cast<int32_t>(s.ref_red), desde, hasta, via, modo)) return false;
  return via.Point_At_Fraction(fraccion, false, posicion);
}

int32_t TIndiceGeoCodesMPVF::Search_Streets(TGeoCode& q, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                                            DString& siguientes, int32_t ciudad) {
  DString const tecleado = Fold(q.calle_corta.IsEmpty() ? q.calle.c_str() : q.calle_corta.c_str());
  int32_t const largo = tecleado.strlen();
  // A prefix or suffix the dictionary lacks is carried by no street.
  int32_t const prefijo = q.prefijo.IsEmpty() ? -1 : Lookup(prefijos_, q.prefijo.c_str());
  int32_t const sufijo = q.sufijo.IsEmpty() ? -1 : Lookup(sufijos_, q.sufijo.c_str());
  // An unknown prefix or suffix sets the number of blocks to 0 below, so the scan is skipped and
  // the result is empty.
  bool const ninguna = (!q.prefijo.IsEmpty() && prefijo < 0) || (!q.sufijo.IsEmpty() && sufijo < 0);
  BMString patron(tecleado.c_str());
  int tabla[256] = {0};
  int32_t const base = resultados.Count();
  int32_t exactos = 0, finales = 0, total = 0;
  bool const con_numero = (flags & 1) != 0;
  bool const con_cruce = !q.calle_cruce.IsEmpty();
  TCalleRecordada recordada;
  bool hay_recordada = false;
  int32_t const bloques = ninguna ? 0 : Block_Count();
  for (int32_t b = 0; b < bloques; ++b) {
    // Relies on keys that rise. A city can start inside a block with a lower key and run on over
    // several: with keys 5, 9, 9, 14 and city 9 the first three blocks are read, because the first
    // may end with streets of 9. For city 7 only the first is read.
    if (Block_Key(b) > ciudad || (b + 1 < bloques && Block_Key(b + 1) < ciudad)) continue;
    int32_t tam = 0;
    uint8_t const* datos = Read_Block(b, ciudad, &tam);
    if (datos == nullptr) continue;
    TRecorrido recorrido(*this, datos, tam, Block_Records(b));
    for (TCalleIndice c; recorrido.Next(c);) {
      // A block can also hold streets of neighbouring areas.
      if (c.area != ciudad) continue;
      DString nombre(c.nombre);
      nombre.SetCodepage(codepage);
      // Users type a street as they read it, type word first ("Carrer de Meritxell"): a text the name
      // does not hold is looked for in the complete street, which then stands for the name in the
      // counts, the order and the next letters.
      DString const* texto = &nombre;
      DString completa;
      int32_t k = largo == 0 ? 0 : nombre.search(patron);
      if (k < 0 && c.prefijo != 0) {
        completa = Fold(Complete_Street(c).c_str());
        k = completa.search(patron);
        texto = &completa;
      }
      if (k < 0) continue;
      // Length, match position and next letter must all refer to the same text. "CARRER DE MER" is
      // found at 0 in "CARRER DE MERITXELL", so the next letter is at index 13, the "I"; in the
      // bare name that index would be past the end.
      int32_t const n = texto->strlen();
      if (prefijo >= 0 && c.prefijo != prefijo) continue;
      if (sufijo >= 0 && c.sufijo != sufijo) continue;
      int32_t segmento = -1;
      bool lado_b = false;
      double fraccion = 0.0;
      // With flag 1 a street without segments is dropped before it is counted, since no number can
      // be placed on it.
      if (con_numero && !House_Number_Segment(c, q.numero_portal, segmento, lado_b, fraccion)) continue;
      if (con_cruce) {
        // Copied because `c` is refilled by the next record and the crossings are looked up after
        // the loop. Each match replaces the one before, so the last matching street is the one
        // whose crossings are sought.
        recordada.calle = Complete_Street(c);
        recordada.segmentos.clear();
        for (int32_t s = 0; s < c.n_segmentos; ++s) recordada.segmentos.push_back(c.Segmento(s));
        hay_recordada = true;
      }
      bool const exacto = n == largo;
      // The match reaches the end of the name: "TXELL" in "MERITXELL" starts at 4, and 9 - 4
      // equals its length of 5. Such streets are kept past the limit, like exact ones.
      bool const final = !exacto && n - k == largo;
      if (exacto) ++exactos;
      if (final) ++finales;
      if (resultados.Count() - base < limite || exacto || final) {
        auto r = std::make_unique<TGeoCode>(q);
        r->calle = Complete_Street(c);
        r->calle_corta = nombre;
        r->prefijo = Prefix_Text(c.prefijo);
        r->sufijo = Suffix_Text(c.sufijo);
        r->ciudad.SetCodepage(codepage);
        r->indice_area = ciudad;
        if (con_numero) {
          TSegmentoCalle s = c.Segmento(segmento);
          r->id_enlace = s.id_enlace;
          // The result is not checked: a street that cannot be placed is still listed, with an
          // empty position.
          Number_Position(s, ciudad, fraccion, r->posicion);
        }
        if (version >= 4) {
          // Lowest and highest number over both sides of all segments; values below 1 mean no
          // number and are skipped. Sides 11-19 and 24-2 give 2 and 24, and a street without
          // numbers gives 0 and 0.
          int32_t menor = 0, mayor = 0;
          for (int32_t s = 0; s < c.n_segmentos; ++s) {
            TSegmentoCalle g = c.Segmento(s);
            for (int32_t v : {g.a_primero, g.a_ultimo, g.b_primero, g.b_ultimo}) {
              if (v < 1) continue;
              if (menor == 0 || v < menor) menor = v;
              if (v > mayor) mayor = v;
            }
          }
          r->rango_primero = menor;
          r->rango_ultimo = mayor;
        }
        // Keeps the list in three groups: exact, end matches, the rest. `exactos` is already
        // raised for this street, so base + exactos is the first place after the exact ones. The
        // cut below depends on this order.
        resultados.Insert(r.release(), exacto ? base : final ? base + exactos : -1);
      }
      ++total;
      if (k + largo < n) tabla[static_cast<unsigned char>((*texto)[k + largo])] = 1;
    }
  }
  // The streets listed so far served only to pick the one to be crossed, so they are removed and
  // the crossings take their place.
  if (con_cruce && hay_recordada && version >= 4) {
    Recorta(resultados, base);
    return Search_Cross_Streets(q, resultados, limite, siguientes, recordada);
  }
  Letters_Text(tabla, true, siguientes);
  if (total > limite) {
    // With a limit of 10, 3 exact and 25 end matches, min(28, 20) keeps 20 entries. For no letter
    // or a single one nothing is kept, and the next letters are the answer.
    int32_t guardar = largo <= 1 ? 0 : std::min(exactos + finales, kVecesLimite * limite);
    Recorta(resultados, base + guardar);
  } else {
    Ordena_Por_Longitud(resultados, base, [](TGeoCode& g) { return g.calle.strlen(); });
  }
  int32_t const propios = resultados.Count() - base;
  // The "..." entry shows that more streets matched than are listed. An emptied list gets none,
  // and the returned total does not include it.
  if (propios > 0 && propios < total) {
    auto* marca = new TGeoCode(q);
    marca->calle = Text("...");
    resultados.Insert(marca, -1);
  }
  return total;
}

// ---- Cross streets ----

bool TIndiceGeoCodesMPVF::Rebuild_Cross_Candidates(TGeoCode const& q, TCalleRecordada const& calle) {
  if (!candidatos_cruce_) candidatos_cruce_ = std::make_unique<VectorP<TGeoCode>>(kCandidatosCruce, kCandidatosCruce, true);
  VectorP<TGeoCode>& cache = *candidatos_cruce_;
  // Emptied before the checks that can fail, so a failed rebuild cannot leave the crossings of an
  // earlier street behind.
  cache.Clear(true);
  TRoutingEngine* motor = Routing_Engine_Of(static_cast<TElementoGPS*>(mapa));
  if (motor == nullptr || red == nullptr) return false;
  // The engine's networks are set below and then used for every node, so its lock is held to the
  // end of the method.
  TCriticalSectionLock bloqueo(motor->Lock(), true);
  motor->Collect_Networks();
  motor->Start_Network = motor->End_Network = red;
  motor->Current_Network_Id = red->id_red;
  // Every node of each segment's road, in the street's order. A segment here is a whole road of the
  // network, not one link, so its start and the last one's end alone would leave out every crossing
  // inside a road, and a road's start is whichever end the network names first.
  std::vector<int32_t> nodos;
  std::set<int32_t> vistos;
  for (size_t s = 0; s < calle.segmentos.size(); ++s) {
    std::vector<int32_t> de_carretera;
    if (!red->Road_Nodes(calle.segmentos[s].ref_red, de_carretera)) continue;
    for (int32_t n : de_carretera) {
      // The set drops nodes shared by adjoining roads, while the vector keeps them in street
      // order, which becomes the order of the candidates.
      if (vistos.insert(n).second) nodos.push_back(n);
    }
  }
  DString const propia = Fold(calle.calle.c_str());
  for (int32_t nodo : nodos) {
    if (nodo < 0) continue;
    TAlternativasRuta alternativas;
    motor->Node_Continuations(red, nodo, alternativas.alternativas, true);
    TPuntoCoord posicion;
    red->Node_Coordinate(nodo, posicion);
    for (int32_t i = 0; i < alternativas.alternativas.Count(); ++i) {
      DString nombre = alternativas.alternativas[i].etiqueta;
      nombre.SetCodepage(codepage);
      // The street itself also continues at its own nodes; folding both names keeps it out despite
      // differences in case or accents.
      if (nombre.IsEmpty() || nombre == "_!!!" || Fold(nombre.c_str()) == propia) continue;
      bool visto = false;
      // A street that meets this one at several nodes is listed once, with the position of the
      // first.
      for (int32_t k = 0; k < cache.Count() && !visto; ++k) visto = cache[k].calle == nombre;
      if (visto) continue;
      auto* g = new TGeoCode();
      g->pais = q.pais;
      g->ciudad = q.ciudad;
      g->calle = nombre;
      // The roles are swapped in a candidate: `calle` is the crossing street and `calle_cruce` the
      // street that was searched.
      g->calle_cruce = q.calle.IsEmpty() ? q.calle_corta : q.calle;
      g->posicion = posicion;
      g->indice_area = q.indice_area;
      cache.Insert(g, -1);
    }
  }
  return true;
}

// "*" rebuilds the candidates and lists them all, a single blank lists the stored ones again, and
// other text filters them. A "*" search must therefore come first for a street; the later ones
// work on what it stored.
int32_t TIndiceGeoCodesMPVF::Search_Cross_Streets(TGeoCode& q, VectorP<TGeoCode>& resultados, int32_t limite,
                                                  DString& siguientes, TCalleRecordada const& calle) {
  int tabla[256] = {0};
  DString const cruce = q.calle_cruce;
  bool const todos = cruce == "*" || cruce == " ";
  if (todos)
    for (int c = 1; c < 256; ++c) tabla[c] = 1;
  // A failed rebuild is reported as no crossings, not as -1.
  if (cruce == "*" && !Rebuild_Cross_Candidates(q, calle)) {
    Letters_Text(tabla, true, siguientes);
    return 0;
  }
  int32_t const base = resultados.Count();
  int32_t cuenta = 0;
  DString const buscado = Fold(cruce.c_str());
  int32_t const largo = buscado.strlen();
  int32_t const candidatos = candidatos_cruce_ ? candidatos_cruce_->Count() : 0;
  for (int32_t i = 0; i < candidatos; ++i) {
    TGeoCode const& g = (*candidatos_cruce_)[i];
    if (!todos) {
      DString nombre = Fold(g.calle.c_str());
      char const* texto = nombre.c_str();
      int32_t const n = nombre.strlen();
      bool hallado = false;
      // Every occurrence offers its next letter; the candidate is listed and counted once.
      for (char const* p = largo > 0 ? std::strstr(texto, buscado.c_str()) : texto; p != nullptr;
           p = std::strstr(p + 1, buscado.c_str())) {
        hallado = true;
        int32_t k = static_cast<int32_t>(p - texto);
        // Typed "A" in "CANAL" is found at 1 and 3 and offers both "N" and "L".
        if (k + largo < n) tabla[static_cast<unsigned char>(texto[k + largo])] = 1;
        if (largo == 0 || k + 1 >= n) break;
      }
      if (!hallado) continue;
    }
    // A copy is handed out because the stored candidate is needed for the next letter typed. The
    // count goes on past the limit.
    if (resultados.Count() - base < limite) resultados.Insert(new TGeoCode(g), -1);
    ++cuenta;
  }
  Letters_Text(tabla, true, siguientes);
  return cuenta;
}
