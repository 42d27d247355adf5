#pragma once

// Recording doubles of the facade's owners: a device viewer and a device document whose overridable
// operations write one line per call (the operation and the arguments it received) and answer as the
// test says, and the fixture that puts them under a started engine's facade in place of its own. The
// fleet control is the document's own, laid out by the test with mobiles at known positions.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"

namespace quorv_test {

// The calls the doubles saw, one line each, in order.
class Grabacion {
 public:
  void Anota(std::string linea) { lineas_.push_back(std::move(linea)); }
  std::vector<std::string> const& Lineas() const { return lineas_; }
  // The lines and nothing more; the next call starts afresh.
  std::vector<std::string> Toma() {
    std::vector<std::string> l;
    l.swap(lineas_);
    return l;
  }

  static std::string Texto(char const* t) { return t == nullptr ? std::string("null") : std::string("\"") + t + "\""; }
  static std::string Numero(double v) {
    DString d;
    d.strcatnum(v);
    return d.c_str();
  }

 private:
  std::vector<std::string> lineas_;
};

// A device viewer whose commands, routing-map loads, openings, moving map, refreshes, properties,
// screen-to-ground conversions and address searches are recorded instead of run.
class VisorGrabador : public TVisor_QuorvGPSPocket {
 public:
  explicit VisorGrabador(Grabacion& g) : g_(g) {}
  using TVisor_QuorvGPSPocket::Carga_Mapa_Vectorial_Routing;

  bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) override {
    g_.Anota(std::string("Execute_Command ") + std::to_string(id) + " " + (elemento == nullptr ? "null" : "element") + " " +
             Grabacion::Texto(parametro) + " " + std::to_string(milisegundos));
    if (lanza_comando) throw std::runtime_error("command failed");
    return respuesta_comando;
  }
  bool Carga_Mapa_Vectorial_Routing(bool informar, bool tipo, TMonitorProc* monitor, char const* nombre) override {
    g_.Anota(std::string("Carga_Mapa_Vectorial_Routing ") + (informar ? "1" : "0") + " " + (tipo ? "1" : "0") + " " +
             (monitor == nullptr ? "null" : "monitor") + " " + Grabacion::Texto(nombre));
    return respuesta_routing;
  }
  TElementoGPS* Abre_Archivo(DString const& nombre, bool interactivo, TMonitorProc* /*monitor*/,
                             char const* /*opciones*/) override {
    g_.Anota(std::string("Abre_Archivo ") + Grabacion::Texto(nombre.c_str()) + (interactivo ? " 1" : " 0"));
    return nullptr;
  }
  void Set_MovingMap(int32_t modo) override { g_.Anota(std::string("Set_MovingMap ") + std::to_string(modo)); }
  void Notify_Data_Modified(TElementoGPS* elemento) override {
    g_.Anota(std::string("Notify_Data_Modified ") + (elemento == nullptr ? "null" : "element"));
  }
  void Refresh_View(bool ajustar, TElementoGPS* elemento) override {
    g_.Anota(std::string("Refresh_View ") + (ajustar ? "1" : "0") + (elemento == nullptr ? " null" : " element"));
  }
  bool Show_Properties(TElementoGPS* elemento, int32_t pagina) override {
    g_.Anota(std::string("Show_Properties ") + (elemento == nullptr ? "null" : "element") + " " +
             std::to_string(pagina));
    return true;
  }
  bool Delete_Element(TElementoGPS* elemento) override {
    g_.Anota(std::string("Delete_Element ") + (elemento == nullptr ? "null" : "element"));
    return true;
  }
  bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) override {
    g_.Anota(std::string("Screen_To_Ground ") + std::to_string(pixel.x) + " " + std::to_string(pixel.y));
    if (!respuesta_suelo.Rellenado()) return false;
    posicion = respuesta_suelo;
    return true;
  }
  int32_t Busca_Direccion(TGeoCode& consulta, VectorP<TGeoCode>& /*resultados*/) override {
    g_.Anota(std::string("Busca_Direccion ") + Grabacion::Texto(consulta.calle.c_str()));
    return 0;
  }
  void Load_Map_Index(TMonitorProc* monitor, bool forzar) override {
    g_.Anota(std::string("Load_Map_Index ") + (monitor == nullptr ? "null" : "monitor") + (forzar ? " 1" : " 0"));
  }

  bool respuesta_comando = true;
  // The command handler lets an exception pass, as a failing handler of the executor does.
  bool lanza_comando = false;
  bool respuesta_routing = true;
  // Unset: the conversion fails.
  TPuntoCoord respuesta_suelo;

 private:
  Grabacion& g_;
};

// A device document whose message boxes, view refreshes and metres per pixel are recorded.
class DatosGrabador : public TDatos_QuorvGPS_Pocket {
 public:
  DatosGrabador(TElementoGPS* padre, Grabacion& g) : TDatos_QuorvGPS_Pocket(padre), g_(g) {}

  int32_t MessageBox(char const* texto, char const* titulo, uint32_t flags, int32_t /*extra*/) override {
    g_.Anota(std::string("MessageBox ") + Grabacion::Texto(texto) + " " + Grabacion::Texto(titulo) + " " + std::to_string(flags));
    return respuesta_caja;
  }
  void Update_View(int32_t a, int32_t b) override {
    g_.Anota(std::string("Update_View ") + std::to_string(a) + " " + std::to_string(b));
  }
  double GetEscalaMPix() override {
    g_.Anota("GetEscalaMPix");
    return respuesta_escala;
  }

  int32_t respuesta_caja = 1;
  double respuesta_escala = 0.0;

 private:
  Grabacion& g_;
};

// A mobile of the fleet whose shown position is the given one (the newest point of its own track).
inline TDatosMovilMovingMap* Movil_En(TControlFlota& flota, TPuntoCoord const& posicion, char const* nombre = "m") {
  auto* m = new TDatosMovilMovingMap(&flota, nullptr);
  m->nombre = nombre;
  m->historia->puntos[m->historia->puntos.Count() - 1].posicion = posicion;
  return flota.Anyade_Movil(m);
}

// A started engine whose facade forwards to the recording viewer and document; the engine's own
// come back before it ends. The fleet starts without mobiles.
class FachadaConDobles : public MotorConVentana {
 protected:
  void SetUp() override {
    MotorConVentana::SetUp();
    motor_ = std::make_unique<TQuorvGPSEngineInterface>();
    DString error;
    ASSERT_TRUE(Start_Engine(*motor_, ventana_, error)) << error.c_str();
    visor_ = new VisorGrabador(grabacion_);
    datos_ = new DatosGrabador(&visor_->elemento, grabacion_);
    visor_->Bind_Document(datos_);
    datos_->visor = visor_;
    visor_->Set_Window(ventana_);
    datos_->flota.Close(false);
    propio_visor_ = motor_->visor;
    propios_datos_ = motor_->datos;
    motor_->visor = visor_;
    motor_->datos = datos_;
    grabacion_.Toma();
  }
  void TearDown() override {
    if (motor_ != nullptr && propio_visor_ != nullptr) {
      motor_->visor = propio_visor_;
      motor_->datos = propios_datos_;
      visor_->Shutdown();
      delete datos_;
      delete visor_;
      motor_->Close(true);
      motor_.reset();
    }
    MotorConVentana::TearDown();
  }

  Grabacion grabacion_;
  std::unique_ptr<TQuorvGPSEngineInterface> motor_;
  VisorGrabador* visor_ = nullptr;
  DatosGrabador* datos_ = nullptr;

 private:
  TVisor_QuorvGPSPocket* propio_visor_ = nullptr;
  TDatos_QuorvGPS_Pocket* propios_datos_ = nullptr;
};

}  // namespace quorv_test
