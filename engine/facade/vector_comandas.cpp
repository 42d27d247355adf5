#include "engine/facade/vector_comandas.h"

TItemComanda::TItemComanda(TItemComanda const& otro) { *this = otro; }

TItemComanda& TItemComanda::operator=(TItemComanda const& otro) {
  if (this == &otro) return *this;
  comanda = otro.comanda;
  tecla = otro.tecla;
  nombre = otro.nombre;
  param = otro.param;
  defecto = otro.defecto;
  valor_extra = otro.valor_extra;
  icono = otro.icono;
  vista = otro.vista;
  inverso = otro.inverso;
  TVectorComandas* copia = nullptr;
  if (otro.submenu != nullptr) {
    copia = new TVectorComandas;
    for (int32_t i = otro.submenu->Base(); i < otro.submenu->Base() + otro.submenu->Count(); ++i) {
      if (otro.submenu->Exists(i)) copia->Insert(new TItemComanda((*otro.submenu)[i]));
    }
  }
  delete submenu;
  submenu = copia;
  return *this;
}

TItemComanda::~TItemComanda() { delete submenu; }

void TVectorComandas::Anyade_Popup(char const* nombre, TVectorComandas* lista, TComandasQuorvGPS comanda) {
  auto* item = new TItemComanda(comanda);
  item->nombre = nombre;
  item->submenu = lista;
  Insert(item);
}

void TVectorComandas::Anyade_Comanda(TComandasQuorvGPS comanda, bool defecto, char const* nombre,
                                     char const* param, char const* icono, int32_t posicion) {
  if (defecto) {
    for (int32_t i = Base(); i < Base() + Count(); ++i) {
      if (Exists(i)) (*this)[i].defecto = false;
    }
  }
  auto* item = new TItemComanda(comanda);
  item->defecto = defecto;
  if (nombre != nullptr) item->nombre = nombre;
  if (param != nullptr) item->param = param;
  if (icono != nullptr) item->icono = icono;
  // A position past the end appends, so the list never holds empty slots.
  Insert(item, posicion >= Base() + Count() ? -1 : posicion);
}

void TVectorComandas::Anyade_Vector_Copia(TVectorComandas const& otra) {
  if (&otra == this) {
    TVectorComandas copia;
    copia.Anyade_Vector_Copia(otra);
    Anyade_Vector_Copia(copia);
    return;
  }
  for (int32_t i = otra.Base(); i < otra.Base() + otra.Count(); ++i) {
    if (otra.Exists(i)) Insert(new TItemComanda(otra[i]));
  }
}
