// GPX and KML written by other programs (gpsbabel, ogr2ogr) read into the trees they hold, and what
// the writer writes read by them. The trees of reference come from Python's minidom: values compared
// with their white space normalized and attributes by name, since minidom keeps neither as read.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "platform/file_system.h"
#include "tests/base/xml_test_arbol.h"
#include "tests/support/default_codepage.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::TempDir;
using quorv_test::WriteFileBytes;
using xml_test::Arbol;
using CodepageProceso = quorv_test::DefaultCodepage;

constexpr char kPython[] = "/usr/bin/python3";

// The tree of a file in the form of xml_test::Arbol with `normaliza`: the last text run of an element
// that is not white space alone (a CDATA section counts), the attributes sorted by name.
constexpr char kArbolPython[] = R"PY(import sys, xml.dom.minidom as md
def norm(s): return " ".join(s.split())
def dump(e, depth, out):
    ind = "  " * depth
    out.append(ind + e.tagName)
    for name in sorted(e.attributes.keys()):
        out.append(ind + " @" + name + "=" + norm(e.attributes[name].value))
    e.normalize()
    text = ""
    for c in e.childNodes:
        if c.nodeType == c.CDATA_SECTION_NODE or (c.nodeType == c.TEXT_NODE and c.data.strip()):
            text = c.data
    if norm(text):
        out.append(ind + " =" + norm(text))
    for c in e.childNodes:
        if c.nodeType == c.ELEMENT_NODE:
            dump(c, depth + 1, out)
out = []
dump(md.parse(sys.argv[1]).documentElement, 0, out)
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
)PY";

using quorv_test::Nombre;

std::string Nuestro(const std::string& ruta) {
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  if (!doc.Read_File(Nombre(ruta), raiz, error)) return std::string("ERROR: ") + error.c_str();
  return Arbol(raiz, true);
}

class XMLPeers : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("peers"); }
  std::string Ruta(const std::string& nombre) const { return dir_ + "/" + nombre; }

  // minidom's tree of the file, or empty (and the test failed) when Python is missing.
  std::string DePython(const std::string& ruta) {
    if (!quorv_test::HavePeer(kPython)) return std::string();
    std::string script = Ruta("arbol.py");
    if (ReadFileBytes(script).empty()) WriteFileBytes(script, kArbolPython);
    std::string salida = ruta + ".tree";
    EXPECT_EQ(RunCommand(std::string(kPython) + " '" + script + "' '" + ruta + "' > '" + salida + "'"), 0);
    return ReadFileBytes(salida);
  }

  void Compara(const std::string& ruta) {
    std::string referencia = DePython(ruta);
    if (referencia.empty()) return;
    EXPECT_EQ(Nuestro(ruta), referencia) << ruta;
  }

  CodepageProceso utf8_{65001};
  std::string dir_;
};

// Recorded files of both programs, with their trees made by minidom when they were recorded.
TEST_F(XMLPeers, RecordedFilesReadIntoTheirTrees) {
  for (const char* nombre : {"gpsbabel_track.gpx", "gpsbabel_waypoints.kml", "ogr_points.gpx", "ogr_track.gpx",
                             "ogr_points.kml"}) {
    std::string ruta = std::string(QUORV_FIXTURES_DIR) + "/xml/" + nombre;
    std::string esperado = ReadFileBytes(ruta + ".tree");
    ASSERT_FALSE(esperado.empty()) << nombre;
    EXPECT_EQ(Nuestro(ruta), esperado) << nombre;
  }
}

constexpr char kPuntos[] =
    "lat,lon,ele,name,desc\n"
    "42.5078,1.5211,1023,Andorra la Vella,\"Caf\xC3\xA9 & Bar <1>\"\n"
    "42.4637,1.4912,909,Sant Juli\xC3\xA0 de L\xC3\xB2ria,Where?\n"
    "42.5430,1.7330,2400,Pas de la Casa,\"Port d'Envalira \"\"alt\"\"\"\n";

TEST_F(XMLPeers, GpsbabelGpxAndKml) {
  if (!quorv_test::HavePeer("gpsbabel")) return;
  ASSERT_TRUE(WriteFileBytes(Ruta("puntos.csv"), kPuntos));
  // A long track, so that its segment holds far more points than a child list starts with.
  std::string largo = "lat,lon,ele,name\n";
  for (int i = 0; i < 3000; ++i) {
    largo += std::to_string(42.4 + i * 0.0001) + "," + std::to_string(1.4 + i * 0.0001) + "," +
             std::to_string(1000 + i) + ",P" + std::to_string(i) + "\n";
  }
  ASSERT_TRUE(WriteFileBytes(Ruta("largo.csv"), largo));
  std::string csv = "'" + Ruta("puntos.csv") + "'";
  ASSERT_EQ(RunCommand("gpsbabel -i unicsv -f " + csv + " -o gpx -F '" + Ruta("w.gpx") + "'"), 0);
  ASSERT_EQ(RunCommand("gpsbabel -i unicsv -f " + csv + " -x transform,trk=wpt -o gpx,gpxver=1.1 -F '" +
                       Ruta("t.gpx") + "'"),
            0);
  ASSERT_EQ(RunCommand("gpsbabel -i unicsv -f " + csv + " -o kml -F '" + Ruta("w.kml") + "'"), 0);
  ASSERT_EQ(RunCommand("gpsbabel -i unicsv -f '" + Ruta("largo.csv") + "' -x transform,trk=wpt,del -o kml,points=0 -F '" +
                       Ruta("largo.kml") + "'"),
            0);
  ASSERT_EQ(RunCommand("gpsbabel -i unicsv -f '" + Ruta("largo.csv") + "' -x transform,trk=wpt,del -o gpx -F '" +
                       Ruta("largo.gpx") + "'"),
            0);
  for (const char* f : {"w.gpx", "t.gpx", "w.kml", "largo.kml", "largo.gpx"}) Compara(Ruta(f));

  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  ASSERT_TRUE(doc.Read_File(Nombre(Ruta("largo.gpx")), raiz, error)) << error.c_str();
  TItemXML const* trkseg = raiz.Find("trkseg");
  ASSERT_NE(trkseg, nullptr);
  EXPECT_EQ(trkseg->Num_Children(), 3000);
  EXPECT_STREQ(trkseg->Child(2999).Child_Value("ele").c_str(), "3999.000");
}

TEST_F(XMLPeers, Ogr2ogrGpxAndKml) {
  if (!quorv_test::HavePeer("ogr2ogr")) return;
  ASSERT_TRUE(WriteFileBytes(Ruta("puntos.csv"), kPuntos));
  std::string csv = "'" + Ruta("puntos.csv") + "'";
  std::string abre = " -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat -a_srs EPSG:4326 ";
  ASSERT_EQ(RunCommand("ogr2ogr -f GPX '" + Ruta("o.gpx") + "' " + csv + abre + "-dsco GPX_USE_EXTENSIONS=YES"), 0);
  // KML says its encoding in lower case ("utf-8").
  ASSERT_EQ(RunCommand("ogr2ogr -f KML '" + Ruta("o.kml") + "' " + csv + abre), 0);
  ASSERT_NE(ReadFileBytes(Ruta("o.kml")).find("encoding=\"utf-8\""), std::string::npos);
  for (const char* f : {"o.gpx", "o.kml"}) Compara(Ruta(f));
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  ASSERT_TRUE(doc.Read_File(Nombre(Ruta("o.kml")), raiz, error)) << error.c_str();
  EXPECT_EQ(doc.codepage, 65001);
  ASSERT_NE(raiz.Find("Placemark"), nullptr);
  EXPECT_STREQ(raiz.Find("Placemark")->Child_Value("name").c_str(), "Andorra la Vella");
}

// A GPX we write is read by gpsbabel, which finds the same points, names and descriptions.
TEST_F(XMLPeers, GpsbabelReadsTheGpxWeWrite) {
  if (!quorv_test::HavePeer("gpsbabel")) return;
  TItemXML gpx("gpx");
  gpx.Add_Child("version", "1.1", true);
  gpx.Add_Child("creator", "Quorv", true);
  gpx.Add_Child("xmlns", "http://www.topografix.com/GPX/1/1", true);
  struct Punto {
    const char* lat;
    const char* lon;
    const char* nombre;
    const char* desc;
  } const puntos[] = {{"42.5078", "1.5211", "Andorra la Vella", "Caf\xC3\xA9 & Bar <1>"},
                      {"42.4637", "1.4912", "Sant Juli\xC3\xA0 de L\xC3\xB2ria", "Where? \"quoted\" 'single'"}};
  for (auto const& p : puntos) {
    TItemXML* wpt = gpx.New_Child("wpt");
    wpt->atributo = false;
    wpt->Add_Child("lat", p.lat, true);
    wpt->Add_Child("lon", p.lon, true);
    wpt->Add_Child("name", p.nombre, false);
    wpt->Add_Child("desc", p.desc, false);
  }
  TXMLDocument doc;
  DString error;
  ASSERT_TRUE(doc.Write_File(Nombre(Ruta("nuestro.gpx")), gpx, error)) << error.c_str();
  if (quorv_test::HavePeer("xmllint")) {
    EXPECT_EQ(RunCommand("xmllint --noout '" + Ruta("nuestro.gpx") + "'"), 0);
  }
  ASSERT_EQ(RunCommand("gpsbabel -i gpx -f '" + Ruta("nuestro.gpx") + "' -o unicsv,fields=lat+lon+name+desc -F '" +
                       Ruta("vuelta.csv") + "'"),
            0);
  std::string csv = ReadFileBytes(Ruta("vuelta.csv"));
  EXPECT_NE(csv.find("42.507800,1.521100,\"Andorra la Vella\",\"Caf\xC3\xA9 & Bar <1>\""), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"Sant Juli\xC3\xA0 de L\xC3\xB2ria\",\"Where? \"\"quoted\"\" 'single'\""), std::string::npos)
      << csv;
  Compara(Ruta("nuestro.gpx"));
}

}  // namespace
