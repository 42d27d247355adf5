#include "engine/elements/cache_bmp.h"

#include "engine/base/iterador_fitx.h"
#include "engine/base/var_config.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/ajuste_vinculado.h"

namespace {

TAjusteVinculado<TstringConfig>& Ajuste_Conjunto() {
  static TAjusteVinculado<TstringConfig> a(true, "Directorios", "IconosBalizas_Combo_2", nullptr, "default.zip");
  return a;
}

TStringNomFitx Carpeta_Simbolos() {
  TStringNomFitx carpeta;
  carpeta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
  return carpeta;
}

DString Mayusculas(char const* texto) {
  DString t(texto);
  t.A_Mayusculas(false);
  return t;
}

}  // namespace

void TCacheBMP::Bind_Setting(TstringConfig* conjunto_preferido) { Ajuste_Conjunto().Vincula(conjunto_preferido); }

TCacheBMP& TCacheBMP::Global() {
  static TCacheBMP cache;
  return cache;
}

DString TCacheBMP::Error() const {
  TCriticalSectionLock lock(&seccion_, true);
  return error_;
}

TDibIGyMask* TCacheBMP::Busca(TStringNomFitx const& clave) {
  for (int32_t i = 0; i < bitmaps_.Count(); ++i) {
    if (bitmaps_.Exists(i) && bitmaps_[i].clave == clave) return &bitmaps_[i].bitmap;
  }
  return nullptr;
}

TDibIGyMask* TCacheBMP::Carga(TStringNomFitx const& nombre) {
  TStringNomFitx clave(nombre);
  clave.Elimina_Ultima_Extension();
  if (TDibIGyMask* b = Busca(clave)) return b;
  auto* entrada = new TElemDibCache;
  error_ = "";
  if (!entrada->bitmap.Lee(nombre.c_str(), error_)) {
    delete entrada;
    return nullptr;
  }
  entrada->clave = clave;
  entrada->nombre_base = nombre.nom_fitx_sinext();
  bitmaps_.Insert(entrada);
  return &entrada->bitmap;
}

TDibIGyMask* TCacheBMP::Load_DIB_File(TStringNomFitx const& nombre, bool solo_cache) {
  TCriticalSectionLock lock(&seccion_, true);
  TStringNomFitx clave(nombre);
  clave.Elimina_Ultima_Extension();
  if (TDibIGyMask* b = Busca(clave)) return b;
  if (solo_cache) return nullptr;
  if (CDString(nombre.extension()).is_null()) {
    for (char const* ext : {"png", "bmp"}) {
      TStringNomFitx con_ext(nombre);
      con_ext += ".";
      con_ext += ext;
      if (TDibIGyMask* b = Carga(con_ext)) return b;
    }
    return nullptr;
  }
  return Carga(nombre);
}

TStringNomFitx TCacheBMP::Symbol_Set_Path(char const* conjunto) const {
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), conjunto);
  ruta.Cambia_Ext("zip");
  return ruta;
}

TDibIGyMask* TCacheBMP::Load_Symbol_File(char const* conjunto, char const* nombre) {
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), conjunto);
  ruta.Set_Path_y_Fitx(DString(ruta).c_str(), nombre);
  return Load_DIB_File(ruta, false);
}

void TCacheBMP::Olvida_Indice() {
  TCriticalSectionLock lock(&seccion_, true);
  indice_.Clear(true);
  indice_hecho_ = false;
}

void TCacheBMP::Build_Symbol_Index() {
  TCriticalSectionLock lock(&seccion_, true);
  indice_.Clear(true);
  TStringNomFitx patron;
  patron.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), "*.*");
  TIteradorFitx it(patron);
  while (it.Siguiente()) {
    if (it.es_carpeta || !it.actual.es_extension("zip")) continue;
    TStringNomFitx gemelo(it.actual);
    gemelo.Cambia_Ext("qbmp");
    if (gemelo.Verifica_Existencia_Archivo_1()) continue;
    Vector<DString> miembros(0, 50);
    Zip_List_Files(it.actual, miembros);
    DString const conjunto = Mayusculas(it.actual.nom_fitx_ext());
    for (int32_t i = 0; i < miembros.Count(); ++i) {
      if (!miembros.Exists(i)) continue;
      auto* entrada = new TIndexBMP;
      entrada->nombre = Mayusculas(TStringNomFitx(miembros[i]).nom_fitx_sinext().c_str());
      entrada->conjunto = conjunto;
      indice_.Insert(entrada);
    }
  }
  indice_hecho_ = true;
}

TDibIGyMask* TCacheBMP::Find_Symbol(TStringNomFitx const& nombre) {
  if (nombre.Path_Absoluto()) {
    if (TDibIGyMask* b = Load_DIB_File(nombre, false)) return b;
  }
  bool hecho = false;
  {
    TCriticalSectionLock lock(&seccion_, true);
    hecho = indice_hecho_;
  }
  if (!hecho) Build_Symbol_Index();
  DString const buscado = Mayusculas(nombre.nom_fitx_sinext().c_str());
  DString const preferido = Mayusculas(Symbol_Set_Path(Ajuste_Conjunto().Texto().c_str()).nom_fitx_ext());
  DString conjunto;
  {
    TCriticalSectionLock lock(&seccion_, true);
    for (int32_t pasada = 0; pasada < 2 && conjunto.IsEmpty(); ++pasada) {
      for (int32_t i = 0; i < indice_.Count(); ++i) {
        if (!indice_.Exists(i) || indice_[i].nombre != buscado) continue;
        if (pasada == 0 && indice_[i].conjunto != preferido) continue;
        conjunto = indice_[i].conjunto;
        break;
      }
    }
  }
  if (conjunto.IsEmpty()) return nullptr;
  return Load_Symbol_File(conjunto.c_str(), nombre.nom_fitx_sinext().c_str());
}
