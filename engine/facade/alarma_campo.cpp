/*
 * Keeps each field alarm as one line of comma-separated words, tests values against its
 * thresholds, and shows one alarm as a page of numbered fields. `Load` and `Save` depend on the
 * same word order and must change together. The page holds no values of its own: reads and edits
 * go straight to the alarm it points to, and nothing here calls `Save` after an edit.
 */
#include "engine/facade/alarma_campo.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/configuracion.h"
#include "engine/base/unidades.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"

namespace {

// In the one byte that holds an element's type this is the generic code, so `Tipo_Obj` gives -1
// for the page.
constexpr int32_t kTipoAlarmsManager = 255;

TConfiguracion& Almacen(TConfiguracion* almacen) { return almacen != nullptr ? *almacen : TConfig::Global(); }

std::string Clave(TEnumCampo campo) { return std::to_string(campo); }

// With 8 decimals, however long the whole part (a threshold typed as 1e300 must not be cut short).
std::string Decimal(double valor) {
  // The first call only measures. 1e300 needs 301 digits, the point and 8 decimals, 310 characters
  // in all; the second call also writes the closing zero, hence the size plus 1.
  int const n = std::snprintf(nullptr, 0, "%.8f", valor);
  std::string texto(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) std::snprintf(texto.data(), texto.size() + 1, "%.8f", valor);
  return texto;
}

// The words at ","; the seventh word keeps the rest of the text, so that a sound file whose name holds
// a comma is read back whole.
std::vector<std::string> Palabras(std::string const& texto) {
  std::vector<std::string> palabras;
  size_t inicio = 0;
  while (true) {
    // After six words no comma is looked for: "1,1,120.0,0,0.0,1,a,b.wav" ends with the word
    // "a,b.wav". An empty text gives one empty word.
    size_t const coma = palabras.size() < 6 ? texto.find(',', inicio) : std::string::npos;
    palabras.push_back(texto.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio));
    if (coma == std::string::npos) return palabras;
    inicio = coma + 1;
  }
}

}  // namespace

TAlarmaCampo::TAlarmaCampo(char const* seccion_alarma) : seccion(seccion_alarma != nullptr ? seccion_alarma : "") {}

void TAlarmaCampo::Load(TEnumCampo campo_vigilado, TConfiguracion* almacen) {
  // Set first because it is the key to read by; it stays set even when nothing is stored.
  campo = campo_vigilado;
  DString texto;
  Almacen(almacen).GetPrivateProfileString2(texto, seccion.c_str(), Clave(campo).c_str());
  if (texto.IsEmpty()) return;
  std::vector<std::string> const p = Palabras(texto.c_str());
  // The first word is not looked at; the next four are the two switches with their thresholds. A
  // shorter text changes none of them.
  if (p.size() < 5) return;
  superior_activo = std::atoi(p[1].c_str()) != 0;
  superior = std::strtod(p[2].c_str(), nullptr);
  inferior_activo = std::atoi(p[3].c_str()) != 0;
  inferior = std::strtod(p[4].c_str(), nullptr);
  // With five or six words the sound is switched off, but a file name already in the record stays.
  if (p.size() >= 7) {
    sonido_activo = std::atoi(p[5].c_str()) != 0;
    sonido = p[6].c_str();
  } else {
    sonido_activo = false;
  }
}

void TAlarmaCampo::Save(TConfiguracion* almacen) const {
  // All seven words are written even without a sound file; the line then ends in a comma, which
  // `Load` reads as an empty seventh word.
  std::string const texto = std::string("1,") + (superior_activo ? "1," : "0,") + Decimal(superior) + "," +
                            (inferior_activo ? "1," : "0,") + Decimal(inferior) + "," + (sonido_activo ? "1," : "0,") +
                            sonido.c_str();
  Almacen(almacen).WritePrivateProfileString2(seccion.c_str(), Clave(campo).c_str(), texto.c_str());
}

bool TAlarmaCampo::Fires(double valor) const {
  return (superior_activo && valor > superior) || (inferior_activo && valor < inferior);
}

// Never widens the range: with thresholds 20 and 120, a scale of 0 to 200 becomes 20 to 120, while
// 30 to 100 stays.
void TAlarmaCampo::Clamp(double& bajo, double& alto) const {
  if (superior_activo && alto > superior) alto = superior;
  if (inferior_activo && bajo < inferior) bajo = inferior;
}

// ---- The options page ----

TAlarmsManager::TAlarmsManager() : TElementoGPS(static_cast<TTipoObjetoGPS>(kTipoAlarmsManager), nullptr) {
  nom = "Alarms";
}

// The list depends on the switches, so it has to be asked for again after one changes. With only
// the upper threshold on and no sound it is 3101, 3102, 3103, 3104, 3106.
void TAlarmsManager::Obten_Campos_Props(TCampos& campos) {
  if (alarma_ == nullptr) return;
  campos.Anyade(kCampoVigilado);
  campos.Anyade(kSuperiorActivo);
  if (alarma_->superior_activo) campos.Anyade(kSuperior);
  campos.Anyade(kInferiorActivo);
  if (alarma_->inferior_activo) campos.Anyade(kInferior);
  if (alarma_->superior_activo || alarma_->inferior_activo) {
    campos.Anyade(kSonidoActivo);
    if (alarma_->sonido_activo) campos.Anyade(kSonido);
  }
}

bool TAlarmsManager::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                              bool con_unidad) {
  if (alarma_ == nullptr) return false;
  switch (campo) {
    case kCampoVigilado: {
      DString nombre;
      Nombre_Campo(alarma_->campo, nombre);
      valor.SetString(nombre.c_str());
      return true;
    }
    case kSuperiorActivo:
      valor.SetInteger(alarma_->superior_activo ? 1 : 0);
      break;
    case kSuperior:
      valor.SetDouble(alarma_->superior);
      break;
    case kInferiorActivo:
      valor.SetInteger(alarma_->inferior_activo ? 1 : 0);
      break;
    case kInferior:
      valor.SetDouble(alarma_->inferior);
      break;
    case kSonidoActivo:
      valor.SetInteger(alarma_->sonido_activo ? 1 : 0);
      break;
    case kSonido:
      valor.SetString(alarma_->sonido.nom_fitx_ext());
      return true;
    default:
      return false;
  }
  // Only the numeric fields get here; the two text fields have returned above, having no unit to
  // apply.
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

// Relies on the field numbers being consecutive; the watched field, 3101, lies just below the
// range and is read-only.
bool TAlarmsManager::Campo_Global_Editable(TEnumCampo campo) const {
  return campo >= kSuperiorActivo && campo <= kSonido;
}

bool TAlarmsManager::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  if (alarma_ == nullptr) return true;
  // Without the `::` the member of the same name would be found instead of the global function.
  TEnumTipoMagnitudes const magnitud = ::Magnitud_Campo(alarma_->campo);
  switch (campo) {
    case kSuperiorActivo:
      alarma_->superior_activo = valor.AsDouble() != 0;
      break;
    case kSuperior:
      // Typed in the user's unit but stored in the international one: an altitude entered as 1000
      // feet is kept as 304.8 metres.
      alarma_->superior = Unidades_Engine().Convierte_a_Metrico(valor.AsDouble(), magnitud);
      break;
    case kInferiorActivo:
      alarma_->inferior_activo = valor.AsDouble() != 0;
      break;
    case kInferior:
      alarma_->inferior = Unidades_Engine().Convierte_a_Metrico(valor.AsDouble(), magnitud);
      break;
    case kSonidoActivo:
      alarma_->sonido_activo = valor.AsDouble() != 0;
      break;
    case kSonido:
      alarma_->sonido = valor.texto.c_str();
      break;
    default:
      break;
  }
  // True even for an unknown field, so the result does not tell whether anything changed.
  return true;
}

TEnumTipoMagnitudes TAlarmsManager::Magnitud_Campo(TEnumCampo campo) {
  if ((campo == kSuperior || campo == kInferior) && alarma_ != nullptr) return ::Magnitud_Campo(alarma_->campo);
  return ::Magnitud_Campo(campo);
}
