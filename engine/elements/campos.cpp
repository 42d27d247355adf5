#include "engine/elements/campos.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/elemento_gps.h"

char const* const kFieldsListBasicDefecto =
    "19,21,22,41,47,46,59,64,65,72,83,85,86,124,300,301,302,303,304,305,306,307,311,313,317,337,338,344,346,373";
char const* const kFieldsListAdvDefecto =
    "17,25,39,57,62,66,71,74,79,80,89,90,91,92,99,133,152,186,308,314,318,319,334,335,339,340,341,342,350,351,352,"
    "366,372";

namespace {

constexpr int32_t kMaxTiposPoi = 5;

// The settings this file reads, made at first use.
struct AjustesCampos {
  TAjusteVinculado<TstringConfig> basic{true, "Campos", "Fields_List_Basic", nullptr, kFieldsListBasicDefecto};
  TAjusteVinculado<TstringConfig> adv{true, "Campos", "Fields_List_Adv", nullptr, kFieldsListAdvDefecto};
  TAjusteVinculado<TstringConfig> poi{true, "TiempoReal", "DistToNext_Poi_Types", nullptr, ""};
  TAjusteVinculado<TintConfig> off_road{true, "TiempoReal", "OffRoadOnRoadMode", nullptr, 0};
};

AjustesCampos& Ajustes() {
  static AjustesCampos ajustes;
  return ajustes;
}

void Anyade_Lista(TCampos& campos, int32_t const* lista, int32_t n) {
  for (int32_t i = 0; i < n; ++i) campos.Anyade(lista[i]);
}

int Compara_Por_Nombre(TDatosCampo const* a, TDatosCampo const* b, void* /*contexto*/) {
  DString na;
  DString nb;
  Nombre_Campo(a->campo, na, 0);
  Nombre_Campo(b->campo, nb, 0);
  return na.Strcmp(nb.c_str());
}

// A name inside the text form may not hold its separators.
DString Sin_Separadores(char const* texto) {
  DString limpio(texto);
  limpio.Sustituye(',', ' ');
  limpio.Sustituye(':', ' ');
  return limpio;
}

}  // namespace

void Bind_Campos_Settings(TAjustesCampos const* ajustes) {
  Ajustes().basic.Vincula(ajustes != nullptr ? ajustes->fields_list_basic : nullptr);
  Ajustes().adv.Vincula(ajustes != nullptr ? ajustes->fields_list_adv : nullptr);
  Ajustes().poi.Vincula(ajustes != nullptr ? ajustes->dist_to_next_poi_types : nullptr);
  Ajustes().off_road.Vincula(ajustes != nullptr ? ajustes->off_road_on_road_mode : nullptr);
}

void Dist_To_Next_Poi_Types(Vector<DString>& tipos) {
  tipos.Clear(true);
  DString const texto = Ajustes().poi.Texto();
  Vector<DString> palabras(0, 5);
  texto.Separa_En_Palabras(",", palabras, -1, false);
  for (int32_t i = 0; i < palabras.Count() && tipos.Count() < kMaxTiposPoi; ++i) {
    if (palabras.Exists(i) && !palabras[i].IsEmpty()) tipos.Add(&palabras[i]);
  }
}

int32_t Off_Road_On_Road_Mode() { return Ajustes().off_road.Valor<int>(); }

// ---- TValCampo ----

TValCampo::TValCampo(double numero, char const* texto, TDibIGyMask* icono)
    : icono(icono), numero(numero), texto(texto) {}

void TValCampo::SetInteger(int32_t valor) {
  SetDouble(valor);
  texto = "";
  texto.strcatnum(valor);
}

int32_t TValCampo::AsInteger() const {
  if (std::isnan(numero)) return 0;
  if (numero >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (numero <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(numero);
}

void TValCampo::OrdenaValCampo(VectorP<TValCampo>& valores) {
  int32_t const base = valores.Base();
  int32_t const n = valores.Count();
  for (int32_t i = 0; i < n; ++i) {
    if (!valores.Exists(base + i)) continue;
    int32_t menor = i;
    for (int32_t j = i + 1; j < n; ++j) {
      if (valores.Exists(base + j) && valores[base + j].texto < valores[base + menor].texto) menor = j;
    }
    if (menor == i) continue;
    // The smallest moves to the front of the rest and the others move up by one, so that equal texts
    // keep their order (a swap would not).
    TValCampo* elegido = &valores[base + menor];
    valores.Remove_At(menor);
    valores.Insert(elegido, base + i);
  }
}

// ---- TDatosCampo ----

TDatosCampo::TDatosCampo(TDatosCampo const& otro)
    : campo(otro.campo), spare1(otro.spare1), spare2(otro.spare2), opcion(otro.opcion), texto(otro.texto) {
  if (otro.sub_campos != nullptr) {
    sub_campos = new TCampos;
    for (int32_t i = 0; i < otro.sub_campos->Count(); ++i) {
      if (otro.sub_campos->Exists(i)) sub_campos->Insert(new TDatosCampo((*otro.sub_campos)[i]));
    }
  }
}

TDatosCampo& TDatosCampo::operator=(TDatosCampo const& otro) {
  if (this == &otro) return *this;
  TDatosCampo copia(otro);
  campo = copia.campo;
  spare1 = copia.spare1;
  spare2 = copia.spare2;
  opcion = copia.opcion;
  texto = copia.texto;
  delete sub_campos;
  sub_campos = copia.sub_campos;
  copia.sub_campos = nullptr;
  return *this;
}

TDatosCampo::~TDatosCampo() { delete sub_campos; }

TCampos& TDatosCampo::GetCampos() {
  if (sub_campos == nullptr) sub_campos = new TCampos;
  return *sub_campos;
}

void TDatosCampo::Anyade(TEnumCampo sub) { GetCampos().Anyade(sub); }

// ---- TCampos ----

void TCampos::Refresh_Names() { Retranslate_Registered_Fields(); }

TCampos& TCampos::operator=(TCampos const& otro) {
  if (this == &otro) return *this;
  Vacia();
  for (int32_t i = 0; i < otro.Count(); ++i) {
    if (otro.Exists(i)) Anyade(otro[i].campo);
  }
  return *this;
}

TDatosCampo& TCampos::Anyade(TEnumCampo campo) {
  auto* nuevo = new TDatosCampo(campo);
  Insert(nuevo);
  return *nuevo;
}

int32_t TCampos::Busca(TEnumCampo campo) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Exists(i) && (*this)[i].campo == campo) return i;
  }
  return -1;
}

void TCampos::Elimina(TEnumCampo campo) {
  int32_t i = Busca(campo);
  if (i >= 0) Delete_At(i);
}

void TCampos::Swap(int32_t a, int32_t b) {
  if (a == b) return;
  // Both positions are checked before anything moves.
  TDatosCampo* pa = &(*this)[a];
  TDatosCampo* pb = &(*this)[b];
  tabla_[Slot(a)] = pb;
  tabla_[Slot(b)] = pa;
}

void TCampos::ReordenaAlpha(int32_t primero, int32_t ultimo) {
  QuickSort(static_cast<int32_t>(Slot(primero)), static_cast<int32_t>(Slot(ultimo)), Compara_Por_Nombre, nullptr);
}

void TCampos::Cancela_Forma_Arbol() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (!Exists(i)) continue;
    TCampos* subs = (*this)[i].sub_campos;
    if (subs == nullptr) continue;
    int32_t destino = i + 1;
    while (subs->Count() > 0) {
      TDatosCampo* sub = subs->tabla_[0];
      subs->Remove_At(0);
      if (sub == nullptr) continue;
      // An insertion at an index past the end would leave empty slots; the end is an append.
      if (destino >= Count()) {
        Insert(sub);
      } else {
        Insert(sub, destino);
      }
      ++destino;
    }
  }
}

TCampos& TCampos::operator<<(char const* texto) {
  Vector<DString> entradas(0, 20);
  CDString(texto).Separa_En_Palabras(",", entradas, -1, false, -1);
  for (int32_t e = 0; e < entradas.Count(); ++e) {
    if (!entradas.Exists(e)) continue;
    DString const& entrada = entradas[e];
    Vector<DString> partes(0, 8);
    entrada.Separa_En_Palabras(":", partes, -1, true);
    int32_t const n = partes.Count();
    TEnumCampo campo = entrada.atoi();
    int32_t opcion = -1;
    if (n >= 2) {
      campo = partes[0].atoi();
      opcion = partes[1].atoi();
    }
    if (n >= 6 && campo >= 0) {
      // Name, display name, magnitude, owner; a name that holds ":" spans the middle parts.
      DString nombre(partes[2]);
      for (int32_t p = 3; p < n - 3; ++p) {
        nombre += ":";
        nombre += partes[p];
      }
      TEnumTipoMagnitudes magnitud = Magnitud_Conocida(partes[n - 2].atoi());
      auto propietario = static_cast<TTipoObjetoGPS>(partes[n - 1].atoi());
      campo = Register_Named_Field(nombre.c_str(), partes[n - 3].c_str(), magnitud, propietario);
    }
    if (campo < 0) continue;
    Anyade(campo).opcion = opcion;
  }
  return *this;
}

void TCampos::operator>>(DString& texto) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (!Exists(i)) continue;
    TDatosCampo const& d = (*this)[i];
    texto.strcatnum(d.campo);
    bool const de_registro = d.campo >= TCampoRegistrado::kPrimerCampo;
    if (d.opcion > 0 || de_registro) {
      texto += ":";
      texto.strcatnum(d.opcion);
    }
    TCampoRegistrado registro;
    if (de_registro && Registered_Field(d.campo, registro)) {
      texto += ":";
      texto += registro.nombre;
      texto += ":";
      texto += Sin_Separadores(registro.nombre_display.c_str());
      texto += ":";
      texto.strcatnum(registro.magnitud);
      texto += ":";
      texto.strcatnum(registro.propietario);
    }
    texto += ",";
  }
}

void TCampos::Set_Campos_Disponibles_Colorv() {
  static constexpr int32_t kColorv[] = {6, 3, 10, 11, 60, 35, 2, 13, 43, 44, 56, 94};
  Anyade_Lista(*this, kColorv, static_cast<int32_t>(sizeof(kColorv) / sizeof(kColorv[0])));
  Anyade_Campos_Registrados(*this, TipoObj_PuntoTrack);
}

void TCampos::Set_Campos_Disponibles_MovingMap(int32_t grupos) {
  static constexpr int32_t kBasicos[] = {21,  41, 337, 338, 47,  300, 301, 304, 305,
                                         64,  65, 59,  86,  366, 313, 66,  339, 373};
  static constexpr int32_t kAvanzados[] = {302, 303, 307, 306, 22,  152, 350, 72,  80,  19,  62,  74,  308, 317,
                                           334, 89,  90,  363, 91,  92,  17,  39,  25,  46,  311, 314, 372, 318,
                                           319, 601, 607, 608, 609, 602, 605, 606, 57,  335, 79,  71,  346, 124,
                                           186, 83,  85,  99,  98,  340, 341, 342, 344, 133, 352, 351};
  Vacia();
  if ((grupos & 1) != 0) {
    DString const texto = Ajustes().basic.Texto();
    if (!texto.IsEmpty()) {
      *this << texto.c_str();
    } else {
      Anyade_Lista(*this, kBasicos, static_cast<int32_t>(sizeof(kBasicos) / sizeof(kBasicos[0])));
    }
  }
  if ((grupos & 2) != 0) {
    DString const texto = Ajustes().adv.Texto();
    if (!texto.IsEmpty()) {
      *this << texto.c_str();
    } else {
      Anyade_Lista(*this, kAvanzados, static_cast<int32_t>(sizeof(kAvanzados) / sizeof(kAvanzados[0])));
      Vector<DString> tipos(0, 5);
      Dist_To_Next_Poi_Types(tipos);
      for (int32_t k = 0; k < tipos.Count(); ++k) Anyade(367 + k);
    }
  }
  Anyade_Campos_Registrados(*this, TipoObj_Movil);
  if (Count() > 1) ReordenaAlpha(0, Count() - 1);
}

// ---- The formatter ----

namespace {

bool Es_Tipo_Distancia(TEnumCampo campo) {
  return campo == 300 || campo == 301 || campo == 351 || campo == 1301 || (campo >= 367 && campo <= 371);
}

// Numbers beyond the 32-bit range are shown at its ends, as the integer conversions need.
double Acota_Entero(double v) {
  if (v > static_cast<double>(INT32_MAX)) return static_cast<double>(INT32_MAX);
  if (v < static_cast<double>(INT32_MIN)) return static_cast<double>(INT32_MIN);
  return v;
}

}  // namespace

void TElementoGPS::Prepara_String_Campo_S(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                          bool con_unidad, TEnumTipoMagnitudes magnitud) {
  if (magnitud == 10 || magnitud == 18 || magnitud == 26 || magnitud == 41) return;
  if (TUnidades::IsMagnitudeString(magnitud)) return;
  if (std::isnan(valor.numero)) {
    valor.texto = "";
    return;
  }
  if (magnitud == 14) {
    auto const c = static_cast<uint32_t>(static_cast<int64_t>(Acota_Entero(valor.numero)));
    valor.texto = "rgb=";
    valor.texto.strcatnum(static_cast<int32_t>(c & 255));
    valor.texto += ",";
    valor.texto.strcatnum(static_cast<int32_t>((c >> 8) & 255));
    valor.texto += ",";
    valor.texto.strcatnum(static_cast<int32_t>((c >> 16) & 255));
    return;
  }
  if (magnitud == 22) {
    // The captions "Yes" and "No" of section "Windows".
    valor.texto = valor.numero > 0.5 ? TIdiomaDefGPS::Texto('B', 7) : TIdiomaDefGPS::Texto('B', 8);
    valor.texto.Elimina_Caracter_Todos('&');
    return;
  }

  TUnidades const& unidades = Unidades_Engine();
  bool const tipo_distancia = Es_Tipo_Distancia(campo);
  DString nombre_unidad(unidades.Nombre_Unidad_Mag(magnitud));
  double numero = valor.numero;
  if (!en_unidad_usuario) {
    if (tipo_distancia && valor.unidad == 10 && numero > 500) numero += 49;
    TEnumUnidades destino = unidades.Unidad_Por_Defecto(magnitud);
    if (tipo_distancia && destino == 10 && numero > 1000) destino = 11;
    if (destino == 102) {
      if (numero < 120) {
        destino = 100;
      } else if (numero < 4000) {
        destino = 101;
      }
    }
    numero = unidades.Convierte(numero, magnitud, TUnidades::Unidad_Internacional(magnitud), destino);
    valor.unidad = destino;
    nombre_unidad = unidades.Nombre_Unidad(destino, false);
  }
  numero = Acota_Entero(numero);

  valor.texto = "";
  if (magnitud == 13 && unidades.Unidad_Por_Defecto(13) == 81) valor.texto = "1:";
  int decimales = unidades.Decimales_Display(magnitud);
  int const cifras = unidades.Cifras_Display(magnitud);
  if (magnitud == 3 && numero > 10.0) decimales = 0;
  if ((magnitud == 1 || magnitud == 8) && numero > 1.0) {
    double const n = std::trunc(numero);
    int k = 1;
    if (n > 0.01) k = static_cast<int>(std::log10(n)) + 1;
    decimales = 4 - k;
    if (decimales < 0) decimales = 0;
    if (decimales > 3) decimales = 3;
    if (valor.unidad == 10 && decimales > 1) decimales = 1;
  }
  if (tipo_distancia) {
    decimales = 0;
    double const umbral = Off_Road_On_Road_Mode() != 0 ? 5 : 1000;
    if (numero < umbral && valor.unidad != 10) decimales = 1;
    if (valor.unidad == 10) {
      if (numero > 500) {
        numero = std::floor(numero / 100) * 100;
      } else if (numero > 99) {
        numero = std::floor(numero / 10) * 10;
      }
    }
  }
  if (campo == 152) decimales = 0;

  if (cifras < 1) {
    if (magnitud == 13) {
      if (numero < 1.0) {
        decimales = 2;
      } else if (numero < 10.0) {
        decimales = 1;
      }
    }
    if (decimales == 0) {
      if (numero > 0) {
        numero += 0.1;
      } else if (numero <= -1.0) {
        numero -= 0.1;
      } else {
        numero = 0;
      }
    }
    DString cifra;
    cifra.SetPrecision_Floats(decimales);
    cifra << numero;
    int const largo = cifra.strlen();
    if (decimales == 1 && largo > 2 && cifra[largo - 2] == '.' && cifra[largo - 1] == '0') {
      cifra = cifra.SubString(0, largo - 2);
    }
    valor.texto += cifra;
  } else {
    char formato[16];
    std::snprintf(formato, sizeof(formato), "%%0%dd", cifras);
    DString cifra;
    cifra.Dsprintf(formato, static_cast<int>(numero));
    valor.texto += cifra;
  }
  if (con_unidad) {
    valor.texto += " ";
    valor.texto += nombre_unidad;
  }
}
