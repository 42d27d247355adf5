/*
 * Builds lists of files over temp folders and checks the tree of nodes they hold: what is listed,
 * how names are grouped by date, when the folders are read again and how the visible box opens and
 * closes a file through the document. A list is made for a document and a kind of element, then
 * Set_Up gives it its folder. The scan runs when the children are first asked for, or at once
 * through Rellena. The clock and the configured data folders are shared by the whole process, so
 * the fixture replaces or saves them before a test and puts them back after it.
 */
#include "engine/facade/manager_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/vec_balizas.h"
#include "engine/facade/vector_comandas.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;

// A global, because the clock is installed as a plain function that takes no argument. Tests move
// time on by adding seconds here.
double g_reloj = 0.0;
double Reloj_Prueba() { return g_reloj; }

// The default content is enough for .trk and .wpt files, which are listed by their extension. Only
// the .gpx files below need real content.
void Escribe(std::string const& ruta, std::string const& texto = "x") {
  std::ofstream f(ruta, std::ios::binary);
  f << texto;
}

// The document of the lists: it opens a file that exists as a plain element and closes it again.
class Documento : public TElementoGPS {
 public:
  Documento() : TElementoGPS(TipoObj_Generico, nullptr) {}
  TElementoGPS* LoadElement(TStringNomFitx& nombre) override {
    ++cargas;
    // A missing file gives null and leaves nothing in the list of open elements, which is how a
    // failed opening is played out below.
    if (!nombre.Verifica_Existencia_Archivo()) return nullptr;
    auto* e = new TElementoGPS(TipoObj_Track, this);
    e->nom = nombre;
    abiertos.Insert(e);
    return e;
  }
  bool DeleteElement(TElementoGPS* hijo, int32_t /*modo*/) override {
    // Counted before the removal, so a call for an element that is not open shows up as well.
    ++cierres;
    return abiertos.Remove_Item(hijo);
  }
  TElementoGPS* Busca_Elemento_GPS_nom(TStringNomFitx& nombre) override {
    for (int32_t i = abiertos.Base(); i < abiertos.Base() + abiertos.Count(); ++i) {
      // Names are matched without regard to case, and positions that hold no element are skipped.
      if (abiertos.Exists(i) && abiertos[i].nom.Strcmpi(nombre.c_str()) == 0) return &abiertos[i];
    }
    return nullptr;
  }
  // Built with true, unlike the lists below that only borrow their elements: what goes in here was
  // made with new and has no other holder.
  VectorP<TElementoGPS> abiertos{4, 4, true};
  int cargas = 0;
  int cierres = 0;
};

class ManagerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reloj = 1718452800.0;  // 2024-06-15 12:00:00 UTC
    Set_Reloj(Reloj_Prueba);
    // Kept as a copy because a test overwrites the setting, and TearDown writes it back from here.
    datos_ = TConfig::Global().Data.c_str();
  }
  void TearDown() override {
    Set_Reloj(nullptr);
    TConfig::Global().Data = datos_.c_str();
  }

  // The tree below a node as "label(child,child)", children in list order.
  static std::string Arbol(TManagerFiles const& nodo) {
    std::string s;
    for (int32_t i = nodo.hijos.Base(); i < nodo.hijos.Base() + nodo.hijos.Count(); ++i) {
      if (!nodo.hijos.Exists(i)) continue;
      TManagerFiles const& h = nodo.hijos[i];
      if (!s.empty()) s += ",";
      s += h.nombre_mostrado.c_str();
      // Only date groups are opened. A subfolder shows as its bare label, so looking at the tree
      // does not depend on its having been scanned.
      if (h.tipo_nodo == TManagerFiles::kNodoGrupoFecha) s += "(" + Arbol(h) + ")";
    }
    return s;
  }
  static std::vector<std::string> Listados(TManagerFiles& nodo) {
    VectorP<TElementoGPS> lista(10, 10, false);
    // This request makes the list scan if it has to, so the helper can be called straight after
    // Set_Up. The result is sorted to keep the comparison free of the order of the scan.
    nodo.ObtenHijos(lista);
    std::vector<std::string> v;
    for (int32_t i = lista.Base(); i < lista.Base() + lista.Count(); ++i) {
      v.push_back(static_cast<TManagerFiles&>(lista[i]).nombre_mostrado.c_str());
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  // Looks at the direct children only and gives null when no label matches. It does not scan, so
  // the list must have been filled before.
  static TManagerFiles* Hijo(TManagerFiles& nodo, char const* nombre) {
    for (int32_t i = nodo.hijos.Base(); i < nodo.hijos.Base() + nodo.hijos.Count(); ++i) {
      if (nodo.hijos.Exists(i) && nodo.hijos[i].nombre_mostrado == nombre) return &nodo.hijos[i];
    }
    return nullptr;
  }

  Documento documento;
  DString datos_;
};

TEST_F(ManagerFiles, ManyFilesAreGroupedByTheDatesTheirNamesBeginWith) {
  struct Caso {
    char const* nombre;
    std::vector<std::string> ficheros;
    std::string arbol;
  };
  std::vector<std::string> mayo;
  // Days are padded to two digits, 01 to 12, so that each of these names begins with a full date.
  for (int d = 1; d <= 12; ++d) mayo.push_back("2009-05-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ".trk");
  std::vector<std::string> muchos = mayo;
  for (char const* f : {"2009-05-7.trk", "2009-06-01 hike.trk", "2010-01-01.trk", "1850-01-01.trk", "notes.trk", "ab.trk"}) {
    muchos.push_back(f);
  }
  std::string dias;
  // Each day of May becomes a group of its own: "2009-05-01.trk" adds
  // "2009-05-01(2009-05-01.trk),".
  for (std::string const& f : mayo) dias += "2009-05-" + f.substr(8, 2) + "(" + f + "),";
  Caso const casos[] = {
      // Above 10 files: years first; a year of 11 or more by month, a month of 11 or more by day; a name
      // whose day is no number, a year outside 1900 to 2100 and names shorter than a date stay apart.
      {"grouped", muchos,
       "2009(2009-05(" + dias + "2009-05-7.trk),2009-06(2009-06-01 hike.trk)),2010(2010-01-01.trk),1850-01-01.trk,"
       "ab.trk,notes.trk"},
      // Ten files are listed as they are.
      {"ten", std::vector<std::string>(mayo.begin(), mayo.begin() + 10), ""},
  };
  for (Caso const& c : casos) {
    std::string const dir = quorv_test::NewTempSubdir(c.nombre);
    for (std::string const& f : c.ficheros) Escribe(dir + "/" + f);
    TManagerFilesMain lista(&documento, TipoObj_Track);
    lista.Set_Up(Nombre(dir).c_str(), "Recorded", TipoObj_Track, true);
    // Scanned explicitly, because Arbol and the loops below read the children directly and would
    // find none yet.
    lista.Rellena();
    // An empty tree text marks the row that must not be grouped: its ten children are all plain
    // file nodes.
    if (c.arbol.empty()) {
      EXPECT_EQ(lista.hijos.Count(), 10) << c.nombre;
      for (int32_t i = 0; i < lista.hijos.Count(); ++i) {
        EXPECT_EQ(lista.hijos[i].tipo_nodo, TManagerFiles::kNodoFichero) << c.nombre;
      }
    } else {
      EXPECT_EQ(Arbol(lista), c.arbol) << c.nombre;
    }
  }
}

TEST_F(ManagerFiles, AFolderListsTheFilesOfItsKindAndItsSubfolders) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  std::string const dir = quorv_test::NewTempSubdir("kinds");
  Escribe(dir + "/p.csv", "lat,lon,name\n41.5,2.1,Alpha\n41.6,2.2,Beta\n");
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i unicsv -f '" + dir + "/p.csv' -o gpx -F '" + dir + "/w.gpx'"), 0);
  // The filter turns the waypoints into a track and deletes them, so t.gpx holds a track only and
  // w.gpx waypoints only. The two files share an extension and must be told apart by content.
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i unicsv -f '" + dir + "/p.csv' -x transform,trk=wpt,del -o gpx -F '" +
                                   dir + "/t.gpx'"),
            0);
  std::filesystem::remove(dir + "/p.csv");
  Escribe(dir + "/x.trk");
  Escribe(dir + "/y.wpt");
  // Has the extension of a track but begins with a dot, so it must not appear in the track list.
  Escribe(dir + "/.hidden.trk");
  Escribe(dir + "/readme.txt");
  Escribe(dir + "/broken.gpx", "<gpx><wpt lat=");
  std::filesystem::create_directory(dir + "/sub");
  Escribe(dir + "/sub/inner.trk");

  // Subfolders are listed for each kind, even when nothing in them fits: the route list finds no
  // file of its own and still shows "sub".
  struct Caso {
    int32_t tipo;
    std::vector<std::string> listados;
  };
  // The damaged GPX holds the text of a waypoint and the probe lists it with the waypoint files.
  Caso const casos[] = {
      {TipoObj_Track, {"sub", "t.gpx", "x.trk"}},
      {TipoObj_Balizas, {"broken.gpx", "sub", "w.gpx", "y.wpt"}},
      {TipoObj_Ruta, {"sub"}},
  };
  for (Caso const& c : casos) {
    TManagerFilesMain lista(&documento, c.tipo);
    lista.Set_Up(Nombre(dir).c_str(), "", c.tipo, true);
    EXPECT_EQ(lista.TieneHijos(), 1) << c.tipo;
    EXPECT_EQ(Listados(lista), c.listados) << c.tipo;
    TManagerFiles* sub = Hijo(lista, "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->tipo_nodo, TManagerFiles::kNodoCarpeta);
    // Not scanned yet, the folder says it has children; scanned, it counts them.
    EXPECT_EQ(sub->TieneHijos(), 1);
    std::vector<std::string> dentro = Listados(*sub);
    // The only file inside is a track, so once scanned the folder keeps its children in the track
    // list and turns out empty in the others.
    EXPECT_EQ(sub->TieneHijos(), c.tipo == TipoObj_Track ? 1 : 0);
    if (c.tipo == TipoObj_Track) {
      EXPECT_EQ(dentro, std::vector<std::string>{"inner.trk"});
      // The search goes below the first level: this node is a child of the subfolder, not of the
      // list itself.
      EXPECT_TRUE(lista.Busca_Elemento_GPS(sub->hijos[0]));
    }
    int32_t icono = -1;
    TStringNomFitx fitx;
    sub->GetIcon(icono, fitx);
    EXPECT_EQ(icono, 9);
    for (int32_t i = 0; i < lista.hijos.Count(); ++i) {
      if (lista.hijos[i].tipo_nodo != TManagerFiles::kNodoFichero) continue;
      lista.hijos[i].GetIcon(icono, fitx);
      EXPECT_EQ(icono, c.tipo == TipoObj_Track ? 3 : c.tipo == TipoObj_Balizas ? 4 : 5) << c.tipo;
    }
  }
  TManagerFilesMain otra(&documento, TipoObj_Track);
  // Made for another list and never inserted in this one, so the search must not find it.
  TManagerFiles ajeno(nullptr, &otra, TManagerFiles::kNodoFichero);
  TManagerFilesMain lista(&documento, TipoObj_Track);
  lista.Set_Up(Nombre(dir).c_str(), "", TipoObj_Track, true);
  EXPECT_FALSE(lista.Busca_Elemento_GPS(ajeno));
}

TEST_F(ManagerFiles, TheRootScansTheDataFoldersAndAgainOnlyAfterTwentySeconds) {
  std::string const a = quorv_test::NewTempSubdir("data_a");
  std::string const b = quorv_test::NewTempSubdir("data_b");
  Escribe(a + "/one.trk");
  Escribe(b + "/two.trk");
  // Several data folders are written in one text, separated by semicolons. A list set up with a
  // null folder takes its folders from here and merges their files.
  TConfig::Global().Data = (std::string(Nombre(a).c_str()) + ";" + Nombre(b).c_str()).c_str();
  TManagerFilesMain lista(&documento, TipoObj_Track);
  lista.Set_Up(nullptr, "Recorded", TipoObj_Track, true);
  EXPECT_EQ(Listados(lista), (std::vector<std::string>{"one.trk", "two.trk"}));
  Escribe(b + "/three.trk");
  // Exactly 20 seconds still count as fresh, so three.trk is not seen yet. The further second
  // passes the limit and brings the new scan.
  g_reloj += 20.0;
  EXPECT_EQ(Listados(lista), (std::vector<std::string>{"one.trk", "two.trk"}));
  g_reloj += 1.0;
  EXPECT_EQ(Listados(lista), (std::vector<std::string>{"one.trk", "three.trk", "two.trk"}));
  // A folder that cannot be read gives an empty node.
  TConfig::Global().Data = Nombre(a + "/missing").c_str();
  // Drops the last scan at once. Without it the old names would still be given, as the clock has
  // not moved since they were read.
  lista.Rescan();
  EXPECT_TRUE(Listados(lista).empty());
}

TEST_F(ManagerFiles, TheVisibleBoxOpensAndClosesTheFileAndHideLoadedLeavesItOut) {
  std::string const dir = quorv_test::NewTempSubdir("visible");
  for (char const* f : {"a.trk", "b.trk", "c.trk"}) Escribe(dir + "/" + f);
  TStringNomFitx a = Nombre(dir + "/a.trk");
  // Opened before the lists exist, so that they meet a file the document already holds.
  ASSERT_NE(documento.LoadElement(a), nullptr);

  TManagerFilesMain oculta(&documento, TipoObj_Track);
  oculta.Set_Up(Nombre(dir).c_str(), "", TipoObj_Track, true);
  EXPECT_EQ(Listados(oculta), (std::vector<std::string>{"b.trk", "c.trk"}));
  // An element already in the list (the collection's own) is not listed twice.
  TElementoGPS propio(TipoObj_Track, nullptr);
  // Matched by file name, since this element is no node of the list. The output keeps it and gains
  // only c.trk, which makes two.
  propio.nom = Nombre(dir + "/b.trk");
  VectorP<TElementoGPS> salida(4, 4, false);
  salida.Insert(&propio);
  oculta.ObtenHijos(salida);
  EXPECT_EQ(salida.Count(), 2);

  TManagerFilesMain lista(&documento, TipoObj_Track);
  lista.Set_Up(Nombre(dir).c_str(), "", TipoObj_Track, false);
  EXPECT_EQ(Listados(lista), (std::vector<std::string>{"a.trk", "b.trk", "c.trk"}));
  // The scan links a node to the element already open under its name, so the box can act on it
  // without loading it again.
  EXPECT_EQ(Hijo(lista, "a.trk")->elemento_cargado, documento.Busca_Elemento_GPS_nom(a));
  EXPECT_FALSE(lista.Visible_Modificable());
  TManagerFiles& b = *Hijo(lista, "b.trk");
  ASSERT_TRUE(b.Visible_Modificable());
  b.Modifica_Visible(true);
  ASSERT_NE(b.elemento_cargado, nullptr);
  // a.trk was open already and ticking the box adds b.trk. Clearing the box closes only b.trk and
  // brings the count back to one.
  EXPECT_EQ(documento.abiertos.Count(), 2);
  EXPECT_NE(b.flags & TElementoGPS::kFlagVisible, 0u);
  b.Modifica_Visible(false);
  EXPECT_EQ(b.elemento_cargado, nullptr);
  EXPECT_EQ(documento.abiertos.Count(), 1);
  EXPECT_EQ(b.flags & TElementoGPS::kFlagVisible, 0u);

  // The document closed the file meanwhile: the box forgets it without closing anything.
  TManagerFiles& an = *Hijo(lista, "a.trk");
  ASSERT_TRUE(documento.DeleteElement(an.elemento_cargado, 0));
  // Taken after the direct close, so a difference later could only come from the box.
  int const cierres = documento.cierres;
  an.Modifica_Visible(false);
  EXPECT_EQ(an.elemento_cargado, nullptr);
  EXPECT_EQ(documento.cierres, cierres);

  // A file gone since the scan fails to open, and the list is read again at its next request.
  std::filesystem::remove(dir + "/c.trk");
  Hijo(lista, "c.trk")->Modifica_Visible(true);
  EXPECT_EQ(documento.abiertos.Count(), 0);
  // The failed opening marks the list as not scanned. The next request therefore reads the folder
  // again although the 20 seconds have not passed.
  EXPECT_EQ(lista.explorado, 0);
  EXPECT_EQ(Listados(lista), (std::vector<std::string>{"a.trk", "b.trk"}));
}

TEST_F(ManagerFiles, EachListBuildsTheMenuOfItsNodes) {
  struct Caso {
    int32_t tipo;
    int32_t comanda;
  };
  for (Caso const& c : {Caso{TipoObj_Balizas, 413}, Caso{TipoObj_Ruta, 803}}) {
    TVecBalizas balizas(&documento, "Waypoints");
    TVecRutas rutas(&documento);
    TManagerFilesMain& lista = c.tipo == TipoObj_Balizas ? balizas.Manager() : rutas.Manager();
    // The list makes the node with its owner and kind already set, as checked below, but does not
    // take it in. Inserting it is left to the caller.
    TManagerFiles* nodo = lista.New_Child(TManagerFiles::kNodoFichero);
    lista.hijos.Insert(nodo);
    TVectorComandas menu;
    EXPECT_TRUE(nodo->SetMenuPopup(menu, 0, 0));
    // Busca gives a position, and 0 is a valid one; a negative answer means that the command is
    // not in the menu.
    EXPECT_GE(menu.Busca(c.comanda), 0) << c.tipo;
    EXPECT_EQ(nodo->dueno, &lista);
    EXPECT_EQ(nodo->tipo_elemento, c.tipo);
  }
}

}  // namespace
