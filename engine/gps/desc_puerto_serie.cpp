/*
 * Builds the list of candidate serial ports with their names and descriptions, and gives the
 * search its starting port and the one that follows. The list is filled from a fixed seed of ids,
 * and lookups go by port id, skipping empty slots.
 */
#include "engine/gps/desc_puerto_serie.h"

#include <string>

#include "platform/serial_port.h"

namespace {

// An id is one less than its COM number, so 8 is COM9 and -1 becomes COM0; id 2 is not in the
// seed.
constexpr int32_t kSemilla[] = {-1, 0, 1, 3, 4, 5, 6, 7, 8};

constexpr int32_t kSlotsLista = 256;

DString Nombre_Com(int32_t port_id) {
  DString nombre("COM");
  // Widened before adding 1, so the largest int32_t does not overflow.
  nombre << static_cast<long long>(port_id) + 1;
  return nombre;
}

// Returns a position in the list, not a port id; -1 here means not found, while -1 is also a valid
// Port_Id.
int32_t Busca(VectorP<TDescPuertoSerie> const& lista, int32_t port_id) {
  for (int32_t i = 0; i < lista.Count(); ++i) {
    if (lista.Exists(i) && lista[i].Port_Id == port_id) return i;
  }
  return -1;
}

int32_t Id_Primero(VectorP<TDescPuertoSerie> const& lista) {
  for (int32_t i = 0; i < lista.Count(); ++i) {
    if (lista.Exists(i)) return lista[i].Port_Id;
  }
  return 0;
}

}  // namespace

TDescPuertoSerie::TDescPuertoSerie(int32_t port_id) : Port_Id(port_id), Name(Nombre_Com(port_id)) {
  std::string descripcion = plat::SerialDeviceDescription(Name.c_str());
  if (!descripcion.empty()) Description = descripcion.c_str();
}

void TDescPuertoSerie::Get_Display_Name(DString& texto) const {
  texto = Name;
  texto += ": ";
  texto += Description;
}

// Each seed id is inserted even when the system has no description for it; the result counts only
// the described ones.
int32_t Fill_Serial_Port_List(VectorP<TDescPuertoSerie>& lista) {
  lista.Clear(lista.Owns());
  int32_t descritos = 0;
  for (int32_t id : kSemilla) {
    auto* d = new TDescPuertoSerie(id);
    if (!d->Description.IsEmpty()) ++descritos;
    lista.Insert(d);
  }
  return descritos;
}

void Port_Display_Name(VectorP<TDescPuertoSerie> const& lista, int32_t port_id, DString& texto) {
  int32_t i = Busca(lista, port_id);
  if (i >= 0) {
    lista[i].Get_Display_Name(texto);
  } else {
    texto = Nombre_Com(port_id);
  }
}

int32_t Find_Start_Port(VectorP<TDescPuertoSerie> const& lista, int32_t port_id) {
  if (port_id >= 0 && Busca(lista, port_id) >= 0) return port_id;
  return Id_Primero(lista);
}

// After 1 comes 3, and after the last entry the first one again. An id not in the list also leads
// to the first, so a caller that loops needs its own stop.
int32_t Next_Port(VectorP<TDescPuertoSerie> const& lista, int32_t port_id) {
  int32_t i = Busca(lista, port_id);
  if (i < 0) return Id_Primero(lista);
  for (int32_t j = i + 1; j < lista.Count(); ++j) {
    if (lista.Exists(j)) return lista[j].Port_Id;
  }
  return Id_Primero(lista);
}

VectorP<TDescPuertoSerie>& Serial_Port_List() {
  // Never destroyed, as the engine's other globals that an options page may still show at the end.
  static auto* lista = new VectorP<TDescPuertoSerie>(kSlotsLista, kSlotsLista, true);
  return *lista;
}
