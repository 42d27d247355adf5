// The point-of-interest collection's loaders, painting and browsing: personal point-of-interest
// folders and the speed-camera folder, each kept as waypoint files bound to the layers of a layer set.

#include "engine/facade/vec_balizas.h"

#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/callback_message_box.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/balizas_pois.h"
#include "engine/graphics/idc_coord.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/geo_code.h"
#include "platform/file_system.h"

namespace {

constexpr char const* kCarpetaPOIsPrograma = "TarvikData\\POI";
constexpr char const* kCarpetaRadaresPrograma = "TarvikData\\Radars";
constexpr char const* kFicheroCapasPersonales = "PersonalPOIs.qlayb";
constexpr char const* kFicheroCapasRadares = "Radars.qlayb";
constexpr char const* kAvisoSonoroDefecto = "a red_alert.wav,0";
constexpr char const* kAvisoImagenDefecto = "a radar3.png,1,2";

// The mode in which the drawing context paints through the 3D driver: the layers are not drawn there.
constexpr int kModoSinCapas = 2;

// Trailing separators are stripped before one is added, so "C:\POI" and "C:\POI\" both give
// "C:\POI\x.bmp". Names built here are compared with those of held files by Find_By_Name, which
// makes a stable spelling matter.
DString Une(DString const& carpeta, char const* nombre) {
  DString r(carpeta);
  while (r.strlen() > 0 && r[r.strlen() - 1] == '\\') r.Elimina_Ultimo();
  r += "\\";
  r += nombre;
  return r;
}

bool Existe_Carpeta(DString const& carpeta) {
  return !carpeta.IsEmpty() && plat::FolderExists(TStringNomFitx(carpeta).Nombre_Sistema().c_str());
}

bool Existe_Fichero(DString const& nombre) {
  return plat::FileExists(TStringNomFitx(nombre).Nombre_Sistema().c_str());
}

// The folder given, else the one beside the program; empty when neither exists.
DString Carpeta_O_Programa(DString const& dada, char const* del_programa) {
  // Stripping stops at one character, so a lone "\" is kept instead of becoming the empty string,
  // which Existe_Carpeta would refuse.
  DString carpeta(dada);
  while (carpeta.strlen() > 1 && carpeta[carpeta.strlen() - 1] == '\\') carpeta.Elimina_Ultimo();
  if (Existe_Carpeta(carpeta)) return carpeta;
  carpeta = Une(TStringNomFitx::Ret_Path_Exe(), del_programa);
  return Existe_Carpeta(carpeta) ? carpeta : DString();
}

std::vector<plat::DirEntry> Entradas(DString const& carpeta) {
  std::vector<plat::DirEntry> entradas;
  plat::ListFolder(TStringNomFitx(carpeta).Nombre_Sistema().c_str(), "*.*", &entradas);
  return entradas;
}

// The entry's name in the engine's code page, joined to its folder.
DString Nombre_Entrada(DString const& carpeta, plat::DirEntry const& e) {
  TStringNomFitx nombre;
  nombre.Set_Nombre_Sistema(e.name.c_str());
  return Une(carpeta, nombre.c_str());
}

// Does nothing without options or without a monitor, so the loaders can report progress while
// passing their possibly null options straight through.
void Muestra(TOpcionesCapasPOI const* opciones, char const* texto) {
  if (opciones != nullptr && opciones->monitor != nullptr) opciones->monitor->Set_Texto_Proceso(texto);
}

// The layer of that name directly in the set (names compared without case), made visible and opaque
// when missing. Layers elsewhere in the tree may carry the same name: a folder's layers are its own.
TCapaPolilineas& Capa_En(TCapasPolilineas& capas, char const* nombre) {
  // The first match wins. Because case is ignored, files "Cafes" and "cafes" of one folder end up
  // sharing a layer.
  for (int32_t i = capas.capas.Base(); i < capas.capas.Base() + capas.capas.Count(); ++i) {
    if (capas.capas.Exists(i) && strcasecmp(capas.capas[i].nom.c_str(), nombre) == 0) return capas.capas[i];
  }
  // This path changes the set, so callers hold the write lock when they ask for a layer, even if
  // they expect it to exist.
  auto* c = new TCapaPolilineas(&capas, 0);
  c->id = TCapasPolilineas::Next_Free_Id(&capas);
  c->nom = nombre;
  c->flags |= TElementoGPS::kFlagVisible;
  c->estilo_dia.alfa = 255;
  capas.capas.Insert(c);
  return *c;
}

// The lists passed here are built as non-owning ones: dropping an entry leaves the layer alive in
// its set, where the caller goes on using it.
void Quita_De(VectorP<TCapaPolilineas>& lista, TCapaPolilineas const* capa) {
  int32_t const i = lista.Find(capa);
  if (i >= 0) lista.Delete_At(i);
}

// Reads a waypoint file of the folder into a new element of the collection; null when it cannot be
// read or holds no waypoint.
TBalizasPOIs* Lee_Fichero(TVecBalizasPOIs& pois, DString const& nombre, bool radar, TOpcionesCapasPOI const* opciones) {
  // The new element has the collection as parent but is not among its children yet. The caller
  // must insert it; until then no lock is needed, which lets the slow read run without holding up
  // painting.
  auto* f = new TBalizasPOIs(&pois);
  f->radar = radar ? 1 : 0;
  DString error;
  TMonitorProc* monitor = opciones != nullptr ? opciones->monitor : nullptr;
  // The error text is dropped here. Callers see a null and move on to the next file.
  if (!Load_Element_File(*f, TStringNomFitx(nombre), error, 0, false, nullptr, monitor) || f->Numero() == 0) {
    delete f;
    return nullptr;
  }
  return f;
}

// The waypoints are in latitude order and have not moved: the mark that the change cleared stands.
void Marca_Cambiado(TBalizasPOIs& f) {
  bool const en_orden = f.orden_latitud;
  f.TeModifique();
  f.orden_latitud = en_orden;
}

TCapasPolilineasMain* Crea_Set(TVecBalizasPOIs& pois, DString const& carpeta, char const* fichero) {
  auto* set = new TCapasPolilineasMain(&pois);
  // The full path is kept in nom, which is also where Guarda_Set writes the set after the loading.
  set->nom = Une(carpeta, fichero);
  if (Existe_Fichero(set->nom)) {
    DString error;
    // A set that cannot be read starts empty and is written anew after the scan.
    if (!set->Lee(TStringNomFitx(set->nom), error, nullptr)) set->Vacia();
  }
  return set;
}

void Guarda_Set(TCapasPolilineasMain& set) {
  DString error;
  set.GravateComo(TStringNomFitx(set.nom), error);
}

// The companions of a camera file: its icon, its sound and its pictures.
struct Companeros {
  // The symbol's name without extension; empty when the folder has no picture for the camera file.
  DString icono;
  // These two flags tell the loader which default attachments it still has to add.
  bool sonido = false;
  bool imagen_3 = false;
};

bool Es_Ext(char const* ext, char const* a, char const* b, char const* c = nullptr) {
  return strcasecmp(ext, a) == 0 || strcasecmp(ext, b) == 0 || (c != nullptr && strcasecmp(ext, c) == 0);
}

// Matches the folder's entries against three base names in one pass. For base "X50", "X50.wav"
// attaches "a X50.wav,0", "X503.png" attaches "a X503.png,1,2" and "X505.png" attaches "a
// X505.png,1,8". The camera file's own entry matches the base but has neither kind of extension,
// so it adds nothing.
Companeros Busca_Companeros(TBalizasPOIs& f, DString const& base, std::vector<plat::DirEntry> const& entradas) {
  Companeros c;
  DString const base_3 = base + "3";
  DString const base_5 = base + "5";
  for (plat::DirEntry const& e : entradas) {
    if (e.info.is_dir) continue;
    TStringNomFitx nombre;
    nombre.Set_Nombre_Sistema(e.name.c_str());
    DString const sin_ext = nombre.nom_fitx_sinext();
    char const* ext = nombre.extension();
    // strcasecmp cannot take a null, so a name without extension is compared as an empty one.
    if (ext == nullptr) ext = "";
    DString linea;
    if (sin_ext.Strcmpi(base.c_str()) == 0) {
      if (Es_Ext(ext, "bmp", "png")) {
        c.icono = sin_ext;
      } else if (Es_Ext(ext, "wav", "ogg", "mp3")) {
        linea << "a " << nombre.c_str() << ",0";
        c.sonido = true;
      }
    } else if (sin_ext.Strcmpi(base_3.c_str()) == 0 && Es_Ext(ext, "bmp", "png")) {
      // Both the plain picture and the "3" picture set the icon; when a folder has the two, the
      // one listed later stays.
      c.icono = sin_ext;
      linea << "a " << nombre.c_str() << ",1,2";
      c.imagen_3 = true;
    } else if (sin_ext.Strcmpi(base_5.c_str()) == 0 && Es_Ext(ext, "bmp", "png")) {
      linea << "a " << nombre.c_str() << ",1,8";
    }
    if (!linea.IsEmpty()) {
      // The container is created on the first attachment, so a file without companions reaches the
      // loader with whatever container it had.
      if (f.contenedor == nullptr) f.contenedor = new TContenedor(&f);
      f.contenedor->Read_Attachment_Line(linea);
    }
  }
  return c;
}

// The last of the speed limits 30 ... 130 that the base name holds.
DString Icono_De_Numeros(DString const& base) {
  DString icono;
  // Going upwards lets a longer number replace the shorter one inside it: "Cam130" matches 30
  // first and then 130, so the result is "130". A name with none of these numbers gives an empty
  // string.
  for (int v = 30; v <= 130; v += 10) {
    DString n;
    n << v;
    if (strstr(base.c_str(), n.c_str()) != nullptr) icono = n;
  }
  return icono;
}

int Compara_Distancia(TGeoCode const* a, TGeoCode const* b, void* /*contexto*/) {
  return a->distancia < b->distancia ? -1 : a->distancia > b->distancia ? 1 : 0;
}

}  // namespace

// ---- Loading ----

void TVecBalizasPOIs::Load_Layers(TOpcionesCapasPOI const* opciones) {
  // Both loaders insert into the same child list. The cameras come second, and those with a
  // category position are placed among the personal files already there.
  Load_Personal_POIs(opciones);
  Load_Speed_Cameras(opciones);
}

void TVecBalizasPOIs::Load_Personal_POIs(TOpcionesCapasPOI const* opciones) {
  Muestra(opciones, "");
  DString const carpeta = Carpeta_O_Programa(opciones != nullptr ? opciones->carpeta_pois : DString(),
                                             kCarpetaPOIsPrograma);
  if (carpeta.IsEmpty()) return;
  // The set is made on the first load and kept for later ones, together with the path it is saved
  // to. It is built and read before the write lock is taken, so the lock covers just the
  // publishing of the pointer.
  if (capas_personales == nullptr) {
    TCapasPolilineasMain* set = Crea_Set(*this, carpeta, kFicheroCapasPersonales);
    TThreadBlockElem bloqueo(this, BlockElem_Escritura);
    capas_personales = set;
  }
  // The scan takes its own locks in short stretches, so none is held here when it starts.
  Scan_POI_Folder(carpeta.c_str(), *capas_personales, opciones);
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  Guarda_Set(*capas_personales);
}

void TVecBalizasPOIs::Scan_POI_Folder(char const* carpeta, TCapasPolilineas& capas, TOpcionesCapasPOI const* opciones) {
  // Escanea cuts relative names by the root's length. With two trailing separators the root would
  // be longer than the prefix that Une builds, and the cut would eat the first letter of each
  // folder name.
  DString raiz(carpeta);
  while (raiz.strlen() > 1 && raiz[raiz.strlen() - 1] == '\\') raiz.Elimina_Ultimo();
  Escanea(raiz, raiz, capas, opciones, 0);
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  // Tells Paint_Layers to reload the icons of the personal set at its next pass, since the scan
  // may have added layers.
  personales_cambiadas = 1;
}

// Brings one level of layers into line with one folder, by elimination. The layers without
// sublayers start as candidates for removal, and each file or folder found takes its layer off
// that list; what is left at the end has nothing behind it. Folder layers met on the way are
// judged separately, by whether their sublayers came out empty.
void TVecBalizasPOIs::Escanea(DString const& raiz, DString const& carpeta, TCapasPolilineas& capas,
                              TOpcionesCapasPOI const* opciones, int profundidad) {
  VectorP<TCapaPolilineas> candidatas(0, 10, false);
  VectorP<TCapaPolilineas> de_carpeta(0, 10, false);
  {
    // The lock ends with this block, before the folder is listed and files are read.
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    for (int32_t i = capas.capas.Base(); i < capas.capas.Base() + capas.capas.Count(); ++i) {
      if (capas.capas.Exists(i) && capas.capas[i].subcapas == nullptr) candidatas.Insert(&capas.capas[i]);
    }
  }
  for (plat::DirEntry const& e : Entradas(carpeta)) {
    DString const nombre = Nombre_Entrada(carpeta, e);
    TStringNomFitx const fitx(nombre);
    if (!e.info.is_dir) {
      DString const base = fitx.nom_fitx_sinext();
      int32_t const ya = Find_By_Name(nombre.c_str());
      if (ya >= 0) {
        // Held from an earlier pass: not read again, and its layer stays.
        TThreadBlockElem bloqueo(this, BlockElem_Lectura);
        if (TBalizasPOIs* f = POI_File(ya)) Quita_De(candidatas, f->capa);
        continue;
      }
      Muestra(opciones, fitx.nom_fitx_ext());
      // There is no filter by extension: pictures and the layer set file are offered to the reader
      // too, and drop out when it returns null.
      TBalizasPOIs* f = Lee_Fichero(*this, nombre, false, opciones);
      // The layer of a file that gives no waypoints stays a candidate, so one remembered from a
      // saved set is removed at the end of this level.
      if (f == nullptr) continue;
      f->Sort_Waypoints(&TBalizasBase::Compare_Latitude, nullptr);
      f->aspecto_defecto = 1;
      TStringNomFitx bmp(nombre);
      bmp.Cambia_Ext("bmp");
      // A picture with the file's own name becomes the symbol of its waypoints: "Cafes.bmp" beside
      // "Cafes.csv" gives them the symbol "Cafes". The old bitmap pointer and the not-found mark
      // belong to the former symbol, so both are reset with it.
      if (Existe_Fichero(bmp)) {
        DString const simbolo = bmp.nom_fitx_sinext();
        for (int32_t i = 0; i < f->Numero(); ++i) {
          if (!f->Existe(i)) continue;
          TBaliza& b = f->Waypoint(i);
          b.simbolo = simbolo;
          b.bitmap_simbolo = nullptr;
          b.pantalla &= ~TBaliza::kSimboloNoEncontrado;
        }
      }
      Marca_Cambiado(*f);
      for (int32_t i = 0; i < f->Numero(); ++i) {
        // Just the missing limits are filled in; a positive scale that came with the waypoint is
        // kept, unlike in the camera loader.
        if (f->Existe(i) && f->Waypoint(i).escala_minima.Get() <= 0.0) f->Waypoint(i).escala_minima.Set(kEscalaVisibilidad);
      }
      // Insertion and binding happen under one write lock. Painting takes a file without layer as
      // visible at any scale, so it must not see the file between the two steps.
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      Insert_Child(f, -1);
      TCapaPolilineas& capa = Capa_En(capas, base.c_str());
      Quita_De(candidatas, &capa);
      f->capa = &capa;
      continue;
    }
    // Hidden folders are skipped; a link to a folder is not followed, so that a link to a parent
    // cannot make the scan endless.
    if (e.name.empty() || e.name[0] == '.' || e.info.is_link) continue;
    // Bounds the recursion; folders below the limit get no layer. Items stops its count at the
    // same constant.
    if (profundidad >= TCapasPolilineas::kMaxProfundidad) continue;
    // Layers are named by their path from the root, also when nested: under root "C:\POI", the
    // folder "C:\POI\Food\Bars" is the layer "Food\Bars" inside the layer "Food".
    DString relativo(nombre.c_str() + raiz.strlen());
    while (relativo.strlen() > 0 && relativo[0] == '\\') relativo = DString(relativo.c_str() + 1);
    TCapasPolilineas* sub = nullptr;
    {
      // The lock is released before the recursive call below, which takes locks of its own and
      // reads files.
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      TCapaPolilineas& capa = Capa_En(capas, relativo.c_str());
      Quita_De(candidatas, &capa);
      // Two entries can resolve to one layer, as names are compared without case. Listing it twice
      // would make the final sweep remove the same layer again.
      if (de_carpeta.Find(&capa) < 0) de_carpeta.Insert(&capa);
      // The folder's icon lies inside it and bears its name: "Food\Food.bmp" for the folder
      // "Food".
      TStringNomFitx icono;
      icono.Set_Path_y_Fitx(nombre.c_str(), fitx.nom_fitx_ext());
      icono.Cambia_Ext("bmp");
      if (Existe_Fichero(icono)) {
        capa.fichero_icono = icono.nom_fitx_ext();
        capa.Load_Icon(nombre.c_str());
      }
      // Sublayers are created before it is known whether the folder holds anything; the final
      // sweep drops the layer if they stay empty.
      if (capa.subcapas == nullptr) capa.subcapas = new TCapasPolilineas(&capa, 0);
      sub = capa.subcapas;
    }
    Escanea(raiz, nombre, *sub, opciones, profundidad + 1);
  }
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  auto quita = [&](TCapaPolilineas* capa) {
    // Files must let go of the layer first. Removing it before would leave their capa pointing at
    // a layer that is gone, and painting reads that pointer.
    Suelta_Capa(*capa);
    capas.capas.Remove_Item(capa);
  };
  for (int32_t i = 0; i < candidatas.Count(); ++i) {
    if (candidatas.Exists(i)) quita(&candidatas[i]);
  }
  // The recursion has already cleaned the deeper levels, so emptiness moves upwards: a folder that
  // holds nothing but empty folders loses its layer too.
  for (int32_t i = 0; i < de_carpeta.Count(); ++i) {
    if (!de_carpeta.Exists(i)) continue;
    TCapaPolilineas& capa = de_carpeta[i];
    if (capa.subcapas == nullptr || capa.subcapas->capas.Count() == 0) quita(&capa);
  }
}

// Climbs from each file's layer through its parents, because a layer goes away with its sublayers:
// a file bound two levels below must be released as well. Such files stay in the collection
// without a layer.
void TVecBalizasPOIs::Suelta_Capa(TCapaPolilineas const& capa) {
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TBalizasPOIs* f = POI_File(i);
    if (f == nullptr || f->capa == nullptr) continue;
    for (TCapaPolilineas const* c = f->capa; c != nullptr; c = c->Parent_Layer()) {
      if (c == &capa) {
        f->capa = nullptr;
        break;
      }
    }
  }
}

// Looks for a tag from the second character on, with case, and takes the first table row that
// matches. "1EC50" gives "{G241}" and position 2, while "EC50" has its tag at the very start,
// matches no row and gets a layer named "EC50" with position -1, which means append.
void TVecBalizasPOIs::Speed_Camera_Category(char const* base, DString& capa, int32_t& posicion) {
  struct Categoria {
    char const* etiqueta;
    char const* capa;
    int32_t posicion;
  };
  static constexpr Categoria kCategorias[] = {
      {"EC", "{G241}", 2}, {"LZC", "{G240}", 1}, {"CC", "{G239}", 3},
      {"FC", "{G238}", 0}, {"BP", "{G243}", 5}, {"BT", "{G244}", 4},
  };
  for (Categoria const& c : kCategorias) {
    // The test for an empty name must come first, since base + 1 would point past its terminator.
    if (base[0] != 0 && strstr(base + 1, c.etiqueta) != nullptr) {
      capa = c.capa;
      posicion = c.posicion;
      return;
    }
  }
  capa = base;
  posicion = -1;
}

void TVecBalizasPOIs::Load_Speed_Cameras(TOpcionesCapasPOI const* opciones) {
  DString const carpeta = Carpeta_O_Programa(opciones != nullptr ? opciones->carpeta_radares : DString(),
                                             kCarpetaRadaresPrograma);
  if (carpeta.IsEmpty()) return;
  if (capas_radares == nullptr) {
    TCapasPolilineasMain* set = Crea_Set(*this, carpeta, kFicheroCapasRadares);
    TThreadBlockElem bloqueo(this, BlockElem_Escritura);
    capas_radares = set;
  }
  // The listing is taken once and kept, because the companions of each camera file are searched in
  // the same entries.
  std::vector<plat::DirEntry> const entradas = Entradas(carpeta);
  for (plat::DirEntry const& e : entradas) {
    if (e.info.is_dir) continue;
    DString const nombre = Nombre_Entrada(carpeta, e);
    if (Find_By_Name(nombre.c_str()) >= 0) continue;
    TStringNomFitx const fitx(nombre);
    Muestra(opciones, fitx.nom_fitx_ext());
    TBalizasPOIs* f = Lee_Fichero(*this, nombre, true, opciones);
    if (f == nullptr) continue;
    f->Sort_Waypoints(&TBalizasBase::Compare_Latitude, nullptr);
    f->Compact();
    DString const base = fitx.nom_fitx_sinext();
    Companeros const c = Busca_Companeros(*f, base, entradas);
    // A picture found beside the file is preferred to a speed read from its name.
    DString icono = c.icono.IsEmpty() ? Icono_De_Numeros(base) : c.icono;
    f->nombre_icono = icono;
    f->icono = icono.IsEmpty() ? nullptr : TCacheBMP::Global().Find_Symbol(TStringNomFitx(Une(carpeta, icono.c_str())));
    // Names and descriptions are dropped when the count exceeds the limit; a file exactly at the
    // limit keeps them.
    bool const sin_textos = f->Numero() > kMaxRadaresConNombre;
    for (int32_t i = 0; i < f->Numero(); ++i) {
      if (!f->Existe(i)) continue;
      TBaliza& b = f->Waypoint(i);
      // Radii below 1, zero included, are all brought to the single value -1.
      if (b.radio.Get() < 1.0) b.radio.Set(-1.0f);
      b.escala_minima.Set(kEscalaVisibilidad);
      b.pantalla &= ~(TBaliza::kVerNombre | TBaliza::kAlarma);
      b.simbolo = "";
      b.bitmap_simbolo = nullptr;
      // The limit is held in tens: a value of 9 looks for the symbol "90" in the camera folder.
      // With 0, or when that symbol is not found, the waypoint takes the icon of its file.
      uint32_t const limite = b.Velocidad();
      if (limite > 0) {
        DString n;
        n << static_cast<int>(limite * 10);
        b.bitmap_simbolo = TCacheBMP::Global().Find_Symbol(TStringNomFitx(Une(carpeta, n.c_str())));
      }
      if (b.bitmap_simbolo == nullptr) b.bitmap_simbolo = f->icono;
      if (sin_textos) {
        b.nom = "";
        b.descripcion = "";
      }
    }
    // Defaults fill in just what the folder did not provide. The container may already exist,
    // holding the companions found above, and is then added to.
    if (!c.sonido || !c.imagen_3) {
      if (f->contenedor == nullptr) f->contenedor = new TContenedor(f);
      if (!c.sonido) f->contenedor->Read_Attachment_Line(DString(kAvisoSonoroDefecto));
      if (!c.imagen_3) f->contenedor->Read_Attachment_Line(DString(kAvisoImagenDefecto));
    }
    Marca_Cambiado(*f);
    DString nombre_capa;
    int32_t posicion = -1;
    Speed_Camera_Category(base.c_str(), nombre_capa, posicion);
    TThreadBlockElem bloqueo(this, BlockElem_Escritura);
    // A position past the end appends: the list keeps no empty slots that lookups would trip on.
    if (posicion > hijos.Count()) posicion = -1;
    // Positions count from the start of the whole child list, personal files included: position 2
    // with five children inserts before the third.
    Insert_Child(f, posicion < 0 ? -1 : hijos.Base() + posicion);
    TCapaPolilineas& capa = Capa_En(*capas_radares, nombre_capa.c_str());
    f->capa = &capa;
    if (f->icono != nullptr) {
      capa.estilo_dia.icono = f->icono;
      capa.estilo_noche.icono = f->icono;
    }
  }
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  Guarda_Set(*capas_radares);
}

// ---- Painting and browsing ----

void TVecBalizasPOIs::Paint_Layers(IDCcoord& dc) {
  if (dc.mode == kModoSinCapas) return;
  bool const radares = ajustes_documento::ShowRADAR_alert();
  float const escala = dc.UnitsPerPixel();
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TBalizasPOIs* f = POI_File(i);
    if (f == nullptr) continue;
    // A file without a layer has no scale limit and is painted whenever its kind is allowed.
    if (f->capa != nullptr && !f->capa->Visible_At_Scale(escala, 0)) continue;
    if (f->radar != 0 && !radares) continue;
    f->Paint_Waypoints(dc, false, nullptr, nullptr);
    // A file without an icon borrows that of its first waypoint and hands it to its layer for day
    // and night. If the load yields nothing, the next painting tries again.
    if (f->icono == nullptr && f->Numero() > 0 && f->Existe(0)) {
      TBaliza& primera = f->Waypoint(0);
      primera.Load_Icon();
      f->icono = primera.bitmap_simbolo;
      f->nombre_icono = primera.simbolo;
      if (f->capa != nullptr && f->icono != nullptr) {
        f->capa->estilo_dia.icono = f->icono;
        f->capa->estilo_noche.icono = f->icono;
      }
    }
  }
  if (personales_cambiadas != 0 && capas_personales != nullptr) {
    capas_personales->Reload_Icons();
    personales_cambiadas = 0;
  }
}

// The child list may hold other kinds of element, which come out as null like an empty slot;
// callers have to test the result.
TBalizasPOIs* TVecBalizasPOIs::POI_File(int32_t indice) {
  if (!hijos.Exists(indice)) return nullptr;
  return dynamic_cast<TBalizasPOIs*>(&hijos[indice]);
}

// Adds the layer's own count, its file's waypoints and its sublayers, recursively: own count 0, a
// file of 12 and sublayers of 3 and 0 give 15. It takes no lock itself; Browse_Layers calls it
// under the read lock.
int64_t TVecBalizasPOIs::Items(TCapaPolilineas const& capa, int profundidad) {
  int64_t n = capa.cuenta_items;
  if (TBalizasPOIs* f = File_Of_Layer(&capa)) n += f->Numero();
  if (capa.subcapas != nullptr && profundidad < TCapasPolilineas::kMaxProfundidad) {
    TCapasPolilineas const& sub = *capa.subcapas;
    for (int32_t i = sub.capas.Base(); i < sub.capas.Base() + sub.capas.Count(); ++i) {
      if (sub.capas.Exists(i)) n += Items(sub.capas[i], profundidad + 1);
    }
  }
  return n;
}

// Returns the first file bound to the layer, in child order.
TBalizasPOIs* TVecBalizasPOIs::File_Of_Layer(TCapaPolilineas const* capa) {
  if (capa == nullptr) return nullptr;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TBalizasPOIs* f = POI_File(i);
    if (f != nullptr && f->capa == capa) return f;
  }
  return nullptr;
}

void TVecBalizasPOIs::Browse_Layers(TPuntoCoord const& posicion, int32_t id_capa, VectorP<TElementoGPS>& capas,
                                    VectorP<TGeoCode>& pois) {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  if (capas_personales == nullptr) return;
  // Id 0 stands for the top of the tree: it lists the root layers and no points. The list receives
  // pointers to the set's own layers, not copies.
  if (id_capa == 0) {
    for (int32_t i = capas_personales->capas.Base();
         i < capas_personales->capas.Base() + capas_personales->capas.Count(); ++i) {
      if (capas_personales->capas.Exists(i)) capas.Insert(&capas_personales->capas[i]);
    }
    return;
  }
  TCapaPolilineas* capa = capas_personales->Find_Layer_By_Id(id_capa);
  if (capa == nullptr) return;
  // Empty sublayers are hidden when something under the layer has items. If the whole branch is
  // empty they are shown, so that browsing does not end in a blank list.
  bool const con_items = Items(*capa, 0) > 0;
  if (capa->subcapas != nullptr) {
    TCapasPolilineas& sub = *capa->subcapas;
    for (int32_t i = sub.capas.Base(); i < sub.capas.Base() + sub.capas.Count(); ++i) {
      if (!sub.capas.Exists(i)) continue;
      TCapaPolilineas& s = sub.capas[i];
      if (con_items && Items(s, 0) == 0) continue;
      capas.Insert(&s);
    }
  }
  if (TBalizasPOIs* fichero = File_Of_Layer(capa)) Nearest_POIs(*fichero, posicion, pois);
}

// Makes a result for each waypoint of the file, sorts by distance and cuts the tail, so the
// nearest kMaxCercanos remain. The list is not emptied first: entries already in it are sorted and
// cut along with the new ones.
void TVecBalizasPOIs::Nearest_POIs(TBalizasPOIs& fichero, TPuntoCoord const& posicion, VectorP<TGeoCode>& resultado) {
  for (int32_t i = 0; i < fichero.Numero(); ++i) {
    if (!fichero.Existe(i)) continue;
    TBaliza& b = fichero.Waypoint(i);
    auto* g = new TGeoCode();
    g->posicion = b.posicion;
    g->distancia = b.posicion.Distance(posicion, 3);
    g->nombre = b.nom;
    g->nombre_capa = fichero.capa != nullptr ? fichero.capa->nom : DString();
    if (b.bitmap_simbolo == nullptr) b.Load_Icon();
    g->Set_Simbolo(b.bitmap_simbolo);
    // The result points to the waypoint inside the file, so this link holds just as long as the
    // file keeps that waypoint.
    g->elemento_enlazado = &b;
    resultado.Insert(g);
  }
  if (resultado.Count() > 1) resultado.QuickSort(0, resultado.Count() - 1, &Compara_Distancia, nullptr);
  while (resultado.Count() > kMaxCercanos) resultado.Delete_At(resultado.Base() + resultado.Count() - 1);
}
