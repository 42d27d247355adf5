/*
 * Turns a manoeuvre code into the path of its icon and into the sound files that speak it, by
 * searching two constant tables. Roundabout codes bypass the tables: Salida turns them into an
 * exit number that is appended to a base word. The list builders append without clearing, so a
 * caller can chain manoeuvres and distances in one list, in speaking order. The state read from
 * outside is the program folder and the global configuration, which gives the icon folder and the
 * night vision setting.
 */
#include "engine/navigation/manoeuvre_tables.h"

#include <cmath>

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"

namespace {

// nombre points to a string literal, so a row owns nothing and the tables can be constexpr.
struct Fila {
  int32_t codigo;
  char const* nombre;
};

// Codes 505-512 and 551-558 are read from their ranges, not from these rows.
constexpr Fila kIconos[] = {
    {100, "strait"},
    {200, "right_light"},
    {201, "right"},
    {202, "right_strong"},
    {203, "right_lane"},
    {301, "left_light"},
    {302, "left"},
    {303, "left_strong"},
    {304, "left_lane"},
    {401, "start"},
    {402, "end"},
    {559, "DNP_R"},
    {560, "DNP_D"},
    {561, "DNP_I"},
    {562, "DNP_U"},
    {700, "enter_hw_right"},
    {701, "right_hw_exit"},
    {702, "left_hw_exit"},
    {704, "follow_hw_right"},
    {705, "follow_hw_left"},
    {801, "now_onroad"},
    {802, "now_offroad"},
    {1000, "continue_derecha"},
    {1001, "continue_izquierda"},
    {1100, "permanezca_carril_izquierdo"},
    {1101, "permanezca_carril_derecho"},
    {1200, "tome_primera_derecha"},
    {1201, "tome_segunda_derecha"},
    {1202, "tome_tercera_derecha"},
    {1303, "tome_primera_izquierda"},
    {1304, "tome_segunda_izquierda"},
    {1305, "tome_tercera_izquierda"},
    {1400, "tome_salida_izquierda"},
    {1401, "tome_salida_derecha"},
    {1500, "tome_coja_ferry"},
    {1700, "waypoint_default"},
    {2001, "Roundpoint2_L"},
};

// The two tables don't cover the same codes: 401 has an icon but no word, 600 a word but no icon.
// Codes may share a word, as 201 and 202 do.
constexpr Fila kPalabras[] = {
    {100, "Straight"},  {200, "BearRight"},   {201, "TurnRight"},  {202, "TurnRight"},  {203, "LnRight"},
    {301, "BearLeft"},  {302, "TurnLeft"},    {303, "TurnLeft"},   {304, "LnLeft"},     {402, "Arrive"},
    {600, "then"},      {700, "MwEnter"},     {701, "MwExitRight"}, {702, "MwExitLeft"}, {704, "BearRight"},
    {705, "BearLeft"},  {801, "Onroad"},      {802, "Offroad"},    {1700, "arrivalwpt"},
};

constexpr int32_t kPrimeraRotonda = 505, kUltimaRotonda = 512;
constexpr int32_t kPrimeraRotondaL = 551, kUltimaRotondaL = 558;

// The exit number 1-8 of a roundabout code, 0 for any other code.
int32_t Salida(int32_t codigo) {
  // Both ranges count from 1: 507 gives 507 - 505 + 1 = 3, and 553 gives 553 - 551 + 1 = 3.
  if (codigo >= kPrimeraRotonda && codigo <= kUltimaRotonda) return codigo - kPrimeraRotonda + 1;
  if (codigo >= kPrimeraRotondaL && codigo <= kUltimaRotondaL) return codigo - kPrimeraRotondaL + 1;
  return 0;
}

// The first matching row wins; nullptr tells the caller that the code has no row.
char const* Busca(Fila const* filas, int n, int32_t codigo) {
  for (int i = 0; i < n; ++i) {
    if (filas[i].codigo == codigo) return filas[i].nombre;
  }
  return nullptr;
}

void Anyade(Vector<DString>& lista, char const* palabra) {
  DString fichero;
  Word_File(palabra, fichero);
  lista.Add(&fichero);
}

bool Noche() {
  TConfig& config = TConfig::Global();
  // The lock covers just the reading of the flag and is let go on return, before the caller builds
  // a path.
  TCriticalSectionLock lock(config.Seccion_Lecturas(), true);
  return static_cast<int>(config.Vision_Nocturna) != 0;
}

}  // namespace

bool Icon_For_Manoeuvre(int32_t codigo, DString& nombre) { return Icon_For_Manoeuvre(codigo, nombre, Noche()); }

bool Icon_For_Manoeuvre(int32_t codigo, DString& nombre, bool noche) {
  // 504 has no row and lies just below the roundabout ranges, so the lookups below would answer
  // false for it.
  if (codigo == kCodigoRepiteSimbolo) return !nombre.IsEmpty();
  DString icono;
  if (int32_t const salida = Salida(codigo); salida > 0) {
    icono = "Roundpoint";
    icono << static_cast<int>(salida);
    // One comparison is enough because Salida has already ruled out codes outside both ranges: 507
    // gives "Roundpoint3", 553 "Roundpoint3_L".
    if (codigo >= kPrimeraRotondaL) icono += "_L";
  } else if (char const* n = Busca(kIconos, static_cast<int>(std::size(kIconos)), codigo)) {
    icono = n;
  } else {
    return false;
  }
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(TConfig::Global().Icons_Folder().c_str(), noche ? "navigation_night.zip" : "navigation.zip");
  // The archive's path becomes the folder of the icon. It is passed as a copy because the call
  // writes to ruta itself.
  ruta.Set_Path_y_Fitx(DString(ruta).c_str(), icono.c_str());
  nombre = ruta.c_str();
  return true;
}

void Word_File(char const* palabra, DString& nombre) {
  DString relativo("symbols\\sounds\\current\\");
  relativo += palabra;
  relativo += ".";
  relativo += "wav";
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), relativo.c_str());
  nombre = ruta.c_str();
}

bool Word_For_Manoeuvre(int32_t codigo, DString& nombre) {
  DString palabra;
  // The direction of the ring is not spoken: 507 and 553 both give "Roundpoint3". Manoeuvre_Words
  // handles roundabouts itself and doesn't reach this branch.
  if (int32_t const salida = Salida(codigo); salida > 0) {
    palabra = "Roundpoint";
    palabra << static_cast<int>(salida);
  } else if (char const* p = Busca(kPalabras, static_cast<int>(std::size(kPalabras)), codigo)) {
    palabra = p;
  } else {
    return false;
  }
  Word_File(palabra.c_str(), nombre);
  return true;
}

bool Is_Roundabout_Code(int32_t codigo) { return Salida(codigo) > 0; }

bool Manoeuvre_Words(int32_t codigo, Vector<DString>& lista) {
  if (int32_t const salida = Salida(codigo); salida > 0) {
    Anyade(lista, "RbCross");
    DString salida_n("RbExit");
    salida_n << static_cast<int>(salida);
    Anyade(lista, salida_n.c_str());
    return true;
  }
  DString fichero;
  if (!Word_For_Manoeuvre(codigo, fichero)) return false;
  lista.Add(&fichero);
  return true;
}

void Distance_Words(double metros, Vector<DString>& lista) {
  Anyade(lista, "after");
  // No distance (negative or not a number) is spoken as the shortest.
  if (!(metros >= 0.0)) metros = 0.0;
  // 250 m gives trunc(251 / 100) = 2, spoken as "200" and "Meters".
  if (metros < 1000.0) {
    // Hundreds, with the distance's last metre counted, so 99 m is spoken as 100 m. Divided rather
    // than multiplied by 0.01, so whole hundreds are never truncated to the hundred below.
    double const centenas = std::trunc((metros + 1.0) / 100.0);
    if (centenas < 1.0) {
      // Below 99 m there are two words: 65 m is spoken as "50" and 66 m as "80".
      Anyade(lista, metros > 65.0 ? "80" : "50");
    } else {
      DString palabra;
      // Capped at eight hundred: 950 m gives 9 hundreds and is still spoken as "800".
      palabra << static_cast<int>(centenas > 8.0 ? 8.0 : centenas);
      palabra += "00";
      Anyade(lista, palabra.c_str());
    }
    Anyade(lista, "Meters");
  } else if (metros <= 1500.0) {
    // The kilometre words carry their own unit, so "Meters" is not added.
    Anyade(lista, "1Km");
  } else {
    Anyade(lista, "3Km");
  }
}
