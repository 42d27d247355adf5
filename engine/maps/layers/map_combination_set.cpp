/*
 * Hides layers that two maps drawn together would both show, following rules read from an XML
 * file. Apply_Rules loads the rules on first need, switches the layers of the drawn maps on again,
 * then looks for a visible map for both sides of each rule and hides the layers listed for them.
 * It changes the layer styles of the maps directly, and maps without a vector map are left alone.
 */
#include "engine/maps/layers/map_combination_set.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/base/item_xml.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/xml_document.h"
#include "engine/elements/elemento_gps.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// A value that is missing or does not parse as a 32-bit decimal reads as 0.
int32_t Entero(TItemXML const& item, char const* clave) {
  CDString const texto = item.Child_Value(clave);
  char const* s = texto.c_str();
  if (s == nullptr || *s == '\0') return 0;
  // strtoll sets errno on overflow but does not clear it, so an old error would spoil the test
  // below. The range test catches what fits 64 bits but not 32: "3000000000" gives 0.
  errno = 0;
  char* fin = nullptr;
  long long const v = std::strtoll(s, &fin, 10);
  if (errno != 0 || fin == s || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

TCapasPolilineas* Estilos(TMapa& mapa) {
  return mapa.Vector_Map != nullptr ? mapa.Vector_Map->Get_Layer_Styles(0) : nullptr;
}

void Oculta(TMapa& mapa, TMapCombinationSide const& lado) {
  TCapasPolilineas* estilos = Estilos(mapa);
  if (estilos == nullptr) return;
  for (int32_t i = 0; i < lado.Hidden_Layers.Count(); ++i) {
    if (TCapaPolilineas* capa = estilos->Find_Layer_By_Id(lado.Hidden_Layers[i])) capa->encendida = 0;
  }
}

}  // namespace

// The identifier a map carries is its vector map's network id: the one number a map file gives to tell
// it from other maps of the same ground.
bool TMapCombinationSide::Matches(TMapa const& mapa) const {
  int32_t const id_mapa = mapa.Vector_Map != nullptr ? mapa.Vector_Map->id_red : 0;
  // A different identifier does not rule the map out: a side with Id 7 and a Type still matches a
  // map with id_red 9 if the file extension fits.
  if (id_mapa >= 2 && id_mapa == Id) return true;
  return !Type.IsEmpty() && mapa.nom.es_extension(Type.c_str());
}

void TMapCombinationSet::Load_Rules() {
  TStringNomFitx nombre(kFichero);
  nombre.Set_Path_Exe();
  TItemXML raiz;
  DString error;
  TXMLDocument documento;
  if (!documento.Read_File(nombre, raiz, error)) return;
  if (raiz != "MapRules") return;
  Read_Rules(raiz);
  Loaded = 1;
}

void TMapCombinationSet::Read_Rules(TItemXML const& raiz) {
  Rules.Clear(true);
  for (int i = 0; i < raiz.Num_Children(); ++i) {
    TItemXML const& hijo = raiz.Child(i);
    if (hijo != "MapCombination") continue;
    auto regla = std::make_unique<TMapCombination>();
    for (int j = 0; j < hijo.Num_Children(); ++j) {
      TItemXML const& parte = hijo.Child(j);
      if (parte == "map1" || parte == "map2") {
        TMapCombinationSide& lado = regla->Side[parte == "map1" ? 0 : 1];
        lado.Id = Entero(parte, "id");
        lado.Type = parte.Child_Value("type").c_str();
      } else if (parte == "layer1" || parte == "layer2") {
        // A layer without "visible" is one to hide.
        if (Entero(parte, "visible") != 0) continue;
        int const id = Entero(parte, "id");
        regla->Side[parte == "layer1" ? 0 : 1].Hidden_Layers.Add(&id);
      }
    }
    // A rule with a side that names no map could not match, so it is freed with regla; a valid one
    // passes to Rules, which owns it.
    if (regla->Side[0].Valid() && regla->Side[1].Valid()) Rules.Insert(regla.release());
  }
}

void TMapCombinationSet::Apply_Rules(VectorP<TMapa>& dibujados, TMapa* /*mapa*/) {
  if (Loaded == 0) Load_Rules();
  // A map that a rule no longer pairs (its partner was closed) shows every layer again.
  for (int32_t i = 0; i < dibujados.Count(); ++i) {
    if (!dibujados.Exists(i)) continue;
    if (TCapasPolilineas* estilos = Estilos(dibujados[i])) estilos->Switch_All_On();
  }
  // Rules just switch layers off after the reset above, so the effects of several rules on one map
  // add up.
  for (int32_t r = 0; r < Rules.Count(); ++r) {
    TMapCombination const& regla = Rules[r];
    TMapa* m1 = nullptr;
    TMapa* m2 = nullptr;
    for (int32_t i = 0; i < dibujados.Count(); ++i) {
      if (!dibujados.Exists(i)) continue;
      TMapa& mapa = dibujados[i];
      if ((mapa.flags & TElementoGPS::kFlagVisible) == 0) continue;
      // A map that fits both sides counts for the first, and when several maps fit one side the
      // last in the list is taken.
      if (regla.Side[0].Matches(mapa)) {
        m1 = &mapa;
      } else if (regla.Side[1].Matches(mapa)) {
        m2 = &mapa;
      }
    }
    if (m1 == nullptr || m2 == nullptr) continue;
    Oculta(*m1, regla.Side[0]);
    Oculta(*m2, regla.Side[1]);
  }
}
