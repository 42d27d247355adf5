/*
 * Keeps an ordered set of map layers and finds, adds, selects, copies and measures them. A layer
 * may own a further set, and most searches and bulk changes go through one recursive walk,
 * Recorre, which stops as soon as its callback answers false. The selection is a mark on each
 * layer, not a pointer in the set, so selecting one means visiting all of them. New ids are chosen
 * against the outermost set, which keeps them unique across nested sets. Slots of the table can be
 * empty, hence the Exists tests before a layer is touched.
 */
#include "engine/maps/layers/capas_polilineas.h"

#include <cmath>

#include "engine/base/idioma_def_gps.h"

// The second argument is not used; the member flag keeps its default of 0.
TCapasPolilineas::TCapasPolilineas(TElementoGPS* padre, int) : TElementoGPS(TipoObj_Capas, padre) {}

TCapasPolilineas::~TCapasPolilineas() = default;

namespace {

// Calls f on every layer at every depth, depth first, until it answers false.
template <class F>
bool Recorre(TCapasPolilineas const& set, F&& f) {
  for (int32_t i = 0; i < set.capas.Count(); ++i) {
    if (!set.capas.Exists(i)) continue;
    // The cast lets const methods share this walk; their callbacks must only read the layer.
    TCapaPolilineas& c = const_cast<TCapaPolilineas&>(set.capas[i]);
    if (!f(c)) return false;
    // A false from any depth is passed up through every level, so the whole walk ends. An empty
    // set answers true.
    if (c.subcapas != nullptr && !Recorre(*c.subcapas, f)) return false;
  }
  return true;
}

}  // namespace

TCapaPolilineas* TCapasPolilineas::Find_Layer_By_Id(int32_t id) {
  TCapaPolilineas* hallada = nullptr;
  Recorre(*this, [&](TCapaPolilineas& c) {
    if (c.id != id) return true;
    hallada = &c;
    return false;
  });
  return hallada;
}

// Compares with the stored nom, not with the translated name that Nom__Elemento gives.
int32_t TCapasPolilineas::Find_Layer_Id_By_Name(char const* nombre, int32_t defecto) {
  int32_t id = defecto;
  Recorre(*this, [&](TCapaPolilineas& c) {
    if (c.nom != nombre) return true;
    id = c.id;
    return false;
  });
  return id;
}

int32_t TCapasPolilineas::Add_Layer(char const* nombre, bool visible, float escala_maxima, uint32_t const* color_pluma,
                                    uint32_t const* color_brocha, float alfa, int32_t id_capa) {
  int32_t const existente = Find_Layer_Id_By_Name(nombre, 0);
  // A layer found by name is left as it is: the visibility, scale, colours and alpha passed in are
  // ignored.
  if (existente != 0) return existente;
  auto* c = new TCapaPolilineas(this, 0);
  // An id of 0 or more is taken unchecked, so the caller must pass one that is not in use.
  c->id = id_capa < 0 ? Next_Free_Id(this) : id_capa;
  c->nom = nombre;
  if (color_pluma != nullptr) c->estilo_dia.color_pluma = *color_pluma;
  if (color_brocha != nullptr) c->estilo_dia.color_brocha = *color_brocha;
  c->escala_maxima = escala_maxima;
  if (visible) {
    c->flags |= kFlagVisible;
  } else {
    c->flags &= ~kFlagVisible;
  }
  double const a = 255.0 * alfa;
  // Limits the value before the cast, which is undefined outside the 16-bit range; NaN fails both
  // comparisons and becomes 0. Decimals are cut off: 0.5 gives 127.5 and is stored as 127.
  c->estilo_dia.alfa = static_cast<int16_t>(a > 32767.0 ? 32767 : (a < -32768.0 ? -32768 : (a == a ? a : 0)));
  capas.Insert(c);
  return c->id;
}

int32_t TCapasPolilineas::Next_Free_Id(TElementoGPS* elemento) {
  TElementoGPS* arriba = TCapaPolilineas::Top_Layer_Set(elemento);
  if (arriba == nullptr || arriba->Tipo_Obj() != TipoObj_Capas) return 1;
  auto* set = static_cast<TCapasPolilineas*>(arriba);
  // With ids 1, 2 and 4 in use the answer is 3. Each try walks the whole tree, and the upper bound
  // keeps the counter from overflowing.
  int32_t id = 1;
  while (id < 2147483647 && set->Find_Layer_By_Id(id) != nullptr) ++id;
  return id;
}

void TCapasPolilineas::Select_Layer(TCapaPolilineas const* capa) {
  Recorre(*this, [&](TCapaPolilineas& c) {
    // Null matches no layer, so it clears the selection at every depth.
    c.seleccionada = &c == capa ? 1 : 0;
    return true;
  });
  if (capa != nullptr) const_cast<TCapaPolilineas*>(capa)->flags |= kFlagVisible;
}

int32_t TCapasPolilineas::Selected_Layer_Id(bool primera_si_ninguna, bool recursivo) const {
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (!capas.Exists(i)) continue;
    TCapaPolilineas const& c = capas[i];
    if (c.seleccionada != 0) return c.id;
    if (recursivo && c.subcapas != nullptr) {
      // Passes false so that a sub-set without a selection answers -1 instead of its first layer's
      // id, and the search goes on.
      int32_t const sub = c.subcapas->Selected_Layer_Id(false, true);
      if (sub > 0) return sub;
    }
  }
  // -1 means nothing is selected; 0 means the first layer was wanted but the set has none.
  if (!primera_si_ninguna) return -1;
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (capas.Exists(i)) return capas[i].id;
  }
  return 0;
}

void TCapasPolilineas::Switch_All_On() {
  Recorre(*this, [](TCapaPolilineas& c) {
    c.encendida = 1;
    return true;
  });
}

bool TCapasPolilineas::All_Ids_In_Range(int32_t minimo, int32_t maximo) const {
  return Recorre(*this, [&](TCapaPolilineas& c) { return c.id >= minimo && c.id <= maximo; });
}

float TCapasPolilineas::Max_Scale() const {
  // The starting value is also the answer for an empty set or one whose limits are all 0, so those
  // cases give 1e-7.
  float m = 1e-7f;
  bool const entera = Recorre(*this, [&](TCapaPolilineas& c) {
    // One negative limit ends the walk and makes the result -1: 5 and 20 give 20, but 5, -1 and 20
    // give -1.
    if (c.escala_maxima < 0) return false;
    if (c.escala_maxima > m) m = c.escala_maxima;
    return true;
  });
  return entera ? m : -1.0f;
}

// Does not use Recorre because each nested set loads from its own carpeta_iconos.
void TCapasPolilineas::Reload_Icons() {
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (!capas.Exists(i)) continue;
    capas[i].Load_Icon(carpeta_iconos.c_str());
    if (capas[i].subcapas != nullptr) capas[i].subcapas->Reload_Icons();
  }
}

void TCapasPolilineas::Collect_Layers(VectorP<TCapaPolilineas>& destino, bool solo_pois) {
  if (solo_pois) {
    for (int32_t i = 0; i < capas.Count(); ++i) {
      if (capas.Exists(i) && capas[i].nom == "POIs") {
        destino.Insert(&capas[i]);
        return;
      }
    }
    return;
  }
  Recorre(*this, [&](TCapaPolilineas& c) {
    auto const* set = static_cast<TCapasPolilineas const*>(c.GetPadre());
    if (set == nullptr || set->Tipo_Obj() != TipoObj_Capas) return true;
    // A layer's parent is its set, and that set's parent is the layer owning it, so the name
    // tested is two steps up. An outermost set without a parent adds none of its own layers.
    TElementoGPS const* duenyo = set->GetPadre();
    if (duenyo != nullptr && duenyo->nom == "POIs" && set->nom != "POI no seleccionable") destino.Insert(&c);
    return true;
  });
}

void TCapasPolilineas::Copy_From(TCapasPolilineas const& otra) {
  // Vacia would otherwise destroy the layers about to be copied.
  if (&otra == this) return;
  Vacia();
  for (int32_t i = 0; i < otra.capas.Count(); ++i) {
    if (!otra.capas.Exists(i)) continue;
    auto* c = new TCapaPolilineas(this, 0);
    c->Copy_From(otra.capas[i]);
    capas.Insert(c);
  }
}

int32_t TCapasPolilineas::Memory_Size() const {
  int64_t n = static_cast<int64_t>(sizeof(*this)) + carpeta_iconos.memsize() +
              static_cast<int64_t>(capas.Capacity()) * static_cast<int64_t>(sizeof(void*));
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (capas.Exists(i)) n += static_cast<int64_t>(sizeof(TCapaPolilineas)) + capas[i].Memory_Size();
  }
  // The sum is kept in 64 bits and capped here, so a huge set reports the largest int32_t instead
  // of a negative size.
  return n > 2147483647 ? 2147483647 : static_cast<int32_t>(n);
}

void TCapasPolilineas::Nom__Elemento(DString& nombre) { nombre = TIdiomaDefGPS::Texto('K', 157); }

// Removes from the end, so no remaining entry has to move. The table owns its layers, so pointers
// obtained earlier from Find_Layer_By_Id are invalid afterwards.
void TCapasPolilineas::Vacia() {
  while (capas.Count() > 0) capas.Delete_At(capas.Count() - 1);
}

void TCapasPolilineas::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (capas.Exists(i)) hijos.Insert(&capas[i]);
  }
}

int32_t TCapasPolilineas::TieneHijos() const { return capas.Count(); }

bool TCapasPolilineas::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  // The callback stops the walk at the element, compared by address, so an interrupted walk means
  // it was found.
  return !Recorre(*this, [&](TCapaPolilineas& c) { return &c != &elemento; });
}
