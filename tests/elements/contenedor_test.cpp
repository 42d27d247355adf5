/*
 * Checks the list of files attached to an element: how lines, streams and fields are read into it,
 * how it is written back, and how files are found, classified and copied. Attached files carry a
 * path, a kind, a role and a description, and the list also holds proximity warnings that are used
 * up as the distance shrinks. Relative paths are resolved through the owning element's parent, so
 * some tests build that chain first. The image tests need gdal_create and real files in a
 * temporary folder, because the kind of a bitmap is read from its header.
 */
#include "engine/elements/contenedor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/var_config.h"
#include "engine/facade/vector_comandas.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

TEST(FitxCont, KindsByExtension) {
  struct Caso {
    char const* nombre;
    int32_t tipo;
  };
  TContenedor c(nullptr);
  // Extensions match in either case. An unknown or missing one gives 6, and so does ".bmp", whose
  // finer kinds come from reading the image.
  for (Caso caso : {Caso{"alarm.qwav", 1}, Caso{"s.MP3", 1}, Caso{"photo.JPG", 2}, Caso{"p.gif", 2},
                    Caso{"m.3ds", 5}, Caso{"v.Mpeg", 7}, Caso{"readme.txt", 6}, Caso{"noext", 6}, Caso{"i.bmp", 6}}) {
    TFitxCont f(&c, nullptr);
    f.nom = caso.nombre;
    EXPECT_EQ(f.Kind_By_Extension(), caso.tipo) << caso.nombre;
  }
}

// Bitmaps written by GDAL, the peer, and by hand where GDAL writes no such header.
class Imagenes : public ::testing::Test {
 protected:
  std::string Bmp(int ancho, int alto) {
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value;
    // the path is returned even after a failure.
    EXPECT_TRUE(quorv_test::HaveProgram("gdal_create")) << "gdal_create (gdal-bin) is needed";
    std::string ruta = quorv_test::TempDir() + "/img" + std::to_string(ancho) + "x" + std::to_string(alto) + ".bmp";
    // An old file of the same size would hide a failed run of the program, so it is removed first.
    std::remove(ruta.c_str());
    std::string orden = "gdal_create -q -of BMP -outsize " + std::to_string(ancho) + " " + std::to_string(alto) +
                        " -bands 3 -ot Byte '" + ruta + "'";
    EXPECT_EQ(quorv_test::RunCommand(orden), 0) << orden;
    return ruta;
  }
  int32_t Clase(std::string const& ruta) {
    TContenedor c(nullptr);
    TFitxCont f(&c, nullptr);
    f.nom = quorv_test::Nombre(ruta);
    f.Classify_Image();
    return f.tipo;
  }
};

TEST_F(Imagenes, ClassifiedBySizeFromTheHeader) {
  // The kind follows the size: 32 by 16 is an icon, 320 by 240 a photo and 640 by 480 an image.
  EXPECT_EQ(Clase(Bmp(32, 16)), TFitxCont::kIcono);
  EXPECT_EQ(Clase(Bmp(320, 240)), TFitxCont::kFoto);
  EXPECT_EQ(Clase(Bmp(640, 480)), TFitxCont::kImagen);
  EXPECT_EQ(Clase(quorv_test::TempDir() + "/missing.bmp"), TFitxCont::kImagenIlegible);
  std::string roto = quorv_test::TempDir() + "/broken.bmp";
  // The first two bytes are those of a bitmap, but the text after them makes no usable header.
  ASSERT_TRUE(quorv_test::WriteFileBytes(roto, "BM this is no bitmap at all, but long enough to read"));
  EXPECT_EQ(Clase(roto), TFitxCont::kImagenIlegible);
  std::string corto = quorv_test::TempDir() + "/short.bmp";
  ASSERT_TRUE(quorv_test::WriteFileBytes(corto, "BM"));
  EXPECT_EQ(Clase(corto), TFitxCont::kImagenIlegible);
  // A bitmap with the old 12-byte header, whose sizes are unsigned 16-bit: width 30, height 20, 8 bits.
  std::string core("BM\0\0\0\0\0\0\0\0\0\0\0\0\x0c\0\0\0\x1e\0\x14\0\x01\0\x08\0", 26);
  std::string ruta = quorv_test::TempDir() + "/core.bmp";
  // The 26 bytes are the 14-byte file header and the 12-byte one, with no pixels behind them, so
  // the kind can come from the header alone.
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, core));
  EXPECT_EQ(Clase(ruta), TFitxCont::kIcono);

  // Only images are classified when the large image is looked for.
  TContenedor c(nullptr);
  c.Add_File(quorv_test::Nombre(Bmp(640, 480)).c_str(), 0, "");
  c.Add_File("song.wav", 0, "");
  c.Add_File("shot.jpg", 0, "");
  // The files were added with kind 0, so the bitmap has to be classified during the search before
  // it can be returned.
  TFitxCont* grande = c.Large_Image();
  ASSERT_NE(grande, nullptr);
  EXPECT_EQ(grande, &c.ficheros[0]);
  EXPECT_EQ(c.ficheros[1].tipo, 0);
}

TEST(Contenedor, LineWithoutDetailsReadsAndWritesBackTheSame) {
  TContenedor c(nullptr);
  // The leading "a" marks an attachment line, and the line end does not become part of the kind.
  // With no details beyond name and kind the short form is written back.
  ASSERT_TRUE(c.Read_Line(DString("a x.wav,0\r\n")));
  ASSERT_EQ(c.ficheros.Count(), 1);
  EXPECT_EQ(c.ficheros[0].nom, "x.wav");
  EXPECT_EQ(c.ficheros[0].tipo, 0);
  EXPECT_TRUE(c.ficheros[0].descripcion.IsEmpty());
  EXPECT_EQ(c.ficheros[0].Text_Form(), "x.wav,0");
  EXPECT_FALSE(c.Read_Line(DString("W x.wav,0")));
}

TEST(Contenedor, DescriptionsKeepCommasLineBreaksAndPercentThroughEveryForm) {
  TContenedor c(nullptr);
  ASSERT_EQ(c.Add_File("pic.jpg", 1, "a,b"), 0);
  ASSERT_EQ(c.Add_File("note.txt", 6, "50%\r\nnext"), 1);
  c.ficheros[1].rol = 3;
  // A bare comma would start a new part, so it is written as %2C.
  EXPECT_EQ(c.ficheros[0].Text_Form(), "pic.jpg,1,1,0,a%2Cb");

  DString lineas;
  c.Append_Lines(lineas, true);
  DString igc;
  c.Append_IGC_Lines(igc, false);
  EXPECT_EQ(std::string(igc.c_str()).substr(0, 12), "LXQV     TRA");

  // Both forms go back through the same reader. Splitting at line ends works because the break
  // inside the second description is escaped on writing; otherwise its line would be cut in two.
  for (DString const* texto : {&lineas, &igc}) {
    TContenedor leido(nullptr);
    Vector<DString> partes(0, 4);
    texto->Separa_En_Palabras("\n", partes, -1, false);
    for (int32_t i = 0; i < partes.Count(); ++i) EXPECT_TRUE(leido.Read_Line(partes[i])) << partes[i].c_str();
    ASSERT_EQ(leido.ficheros.Count(), 2);
    EXPECT_EQ(leido.ficheros[0].descripcion, "a,b");
    EXPECT_EQ(leido.ficheros[0].tipo, 1);
    EXPECT_EQ(leido.ficheros[1].descripcion, "50%\r\nnext");
    EXPECT_EQ(leido.ficheros[1].rol, 3);
    EXPECT_EQ(leido.ficheros[1].tipo, 6);
  }
}

TEST(Contenedor, BadPathsAndBlankLinesAddNothing) {
  TContenedor c(nullptr);
  DString error;
  // A comma or a line break in a path would break the line it is written to, so both are refused
  // with -1, as is an empty path.
  EXPECT_EQ(c.Add_File("a,b.wav", 1, "", error), -1);
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(c.Add_File("a\nb.wav", 1, ""), -1);
  EXPECT_EQ(c.Add_File("", 1, ""), -1);
  // True means that the line was recognised as an attachment, not that a file was added: here the
  // path is blank and the list stays empty.
  EXPECT_TRUE(c.Read_Line(DString("a ")));
  EXPECT_TRUE(c.Read_Line(DString("A   ,1,2")));
  EXPECT_TRUE(c.Read_Attachment_Line(DString("a")));
  EXPECT_FALSE(c.Read_Attachment_Line(DString("b x.wav")));
  EXPECT_EQ(c.ficheros.Count(), 0);
  EXPECT_TRUE(c.Read_Attachment_Line(DString("a  y.ogg ,0")));
  ASSERT_EQ(c.ficheros.Count(), 1);
  // Blanks around the path are trimmed.
  EXPECT_EQ(c.ficheros[0].nom, "y.ogg");
}

TEST(Contenedor, FindersFollowTheirOrders) {
  TContenedor c(nullptr);
  c.Add_File("b.ogg", 0, "");
  c.Add_File("a.wav", 0, "");
  c.Add_File("i.bmp", 3, "Icon");
  c.Add_File("p.bmp", 0, "");
  c.Add_File("c:\\garmintrack\\17.bmp", 3, "Course");
  // The order of the extensions wins over the order of the files: "wav" is tried first, so a.wav
  // is found although b.ogg comes before it.
  EXPECT_EQ(c.Find_By_Extensions("wav;ogg;qwav"), &c.ficheros[1]);
  EXPECT_EQ(c.Find_File(1), &c.ficheros[1]);
  // Two files have kind 3, and the first one is returned.
  EXPECT_EQ(c.Find_File(3), &c.ficheros[2]);
  EXPECT_EQ(c.Find_File(8), &c.ficheros[3]);
  EXPECT_EQ(c.Find_File(9), nullptr);
  EXPECT_EQ(c.Find_By_Path(TStringNomFitx("A.WAV")), &c.ficheros[1]);
  // These numbers are not the ones Find_File takes: 3 gives the sound b.ogg here, while
  // Find_File(3) gave the icon.
  EXPECT_EQ(c.File_Path_Of_Kind(3), "b.ogg");
  EXPECT_EQ(c.File_Path_Of_Kind(10), "i.bmp");
  EXPECT_EQ(c.Kind_File_Path(1), "a.wav");
  EXPECT_TRUE(c.Kind_File_Path(4).IsEmpty());
  // A description takes precedence over file names. The second list has none, so its names are
  // joined with commas and without their folders.
  EXPECT_EQ(c.Get_Text(), "Icon");
  int32_t numero = 0;
  DString descripcion;
  ASSERT_TRUE(c.Garmin_Track_Reference(numero, descripcion));
  // The number is taken from the file name "17.bmp" in the garmintrack folder, and the text from
  // the file's description.
  EXPECT_EQ(numero, 17);
  EXPECT_EQ(descripcion, "Course");

  TContenedor sin(nullptr);
  sin.Add_File("x\\one.wav", 0, "");
  sin.Add_File("two.jpg", 0, "");
  EXPECT_EQ(sin.Get_Text(), "one.wav, two.jpg");
  EXPECT_FALSE(sin.Garmin_Track_Reference(numero, descripcion));
}

TEST(Contenedor, ProximityWarningsFireInOrderAndPassedOnesAreDropped) {
  TfloatConfig avance(4.0f);
  Bind_Avisos_Setting(&avance);
  TContenedor c(nullptr);
  TAvisoProximidad a;
  a.distancia = 800;
  a.tipo = 1;
  c.avisos.Add(&a);
  // The list took a copy, so the same variable can be filled again for the second warning.
  a.distancia = 300;
  a.tipo = 2;
  c.avisos.Add(&a);

  double d = 900;
  uint8_t tipo = 0;
  EXPECT_FALSE(c.Next_Proximity_Warning(d, tipo, 10));
  EXPECT_EQ(c.avisos.Count(), 2);
  // 835 lies within 800 + 4 * 10 = 840, the warning distance plus the setting times the speed,
  // while 900 did not. The distance comes back as the warning's own 800, and the warning leaves
  // the list.
  d = 835;
  EXPECT_TRUE(c.Next_Proximity_Warning(d, tipo, 10));
  EXPECT_EQ(d, 800);
  EXPECT_EQ(tipo, 1);
  ASSERT_EQ(c.avisos.Count(), 1);
  // 300 has been passed by too much, so the warning is dropped without firing. The kind is still
  // set to 2, so a caller has to go by the result and not by the kind.
  d = 200;
  EXPECT_FALSE(c.Next_Proximity_Warning(d, tipo, 10));
  EXPECT_EQ(c.avisos.Count(), 0);
  EXPECT_EQ(tipo, 2);

  c.avisos.Add(&a);  // 300 m again, at an unknown speed
  d = 250;
  EXPECT_TRUE(c.Next_Proximity_Warning(d, tipo, -1));
  // The distance is lowered to that of the warning but not raised, so 250 stays and does not
  // become 300.
  EXPECT_EQ(d, 250);
  EXPECT_FALSE(c.Next_Proximity_Warning(d, tipo, -1));
  // The bound setting is a local variable, so it is unbound before the test ends.
  Bind_Avisos_Setting(nullptr);
}

TEST(Contenedor, CopiesBelongToTheNewList) {
  TElementoGPS origen(TipoObj_Baliza, nullptr);
  TElementoGPS destino(TipoObj_Baliza, nullptr);
  TContenedor a(&origen);
  a.Add_File("x.wav", 1, "sound");
  TAvisoProximidad aviso;
  aviso.distancia = 50;
  a.avisos.Add(&aviso);
  TContenedor b(&destino);
  b.Add_File("old.jpg", 2, "");
  // The old content is replaced, and the copied files get the parent and the owner of the new
  // list. With the old ones they would still refer to the source, which may go away first.
  b = a;
  ASSERT_EQ(b.ficheros.Count(), 1);
  EXPECT_EQ(b.ficheros[0].nom, "x.wav");
  EXPECT_EQ(b.ficheros[0].descripcion, "sound");
  EXPECT_EQ(b.ficheros[0].GetPadre(), &destino);
  EXPECT_EQ(b.ficheros[0].propietario, &b);
  EXPECT_EQ(b.avisos.Count(), 1);
  EXPECT_GT(b.Memory_Size(), a.ficheros[0].Memory_Size());
}

TEST(Contenedor, RelativePathsAreFoundBesideTheWaypointFile) {
  std::string carpeta = quorv_test::NewTempSubdir("adjuntos");
  // Four bytes will do, since the file only has to exist; points.wpt itself is not created,
  // because only its folder matters.
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/beep.wav", "RIFF"));
  TElementoGPS fichero(TipoObj_Balizas, nullptr);
  fichero.nom = quorv_test::Nombre(carpeta + "/points.wpt");
  TElementoGPS baliza(TipoObj_Baliza, &fichero);
  TContenedor c(&baliza);
  ASSERT_TRUE(c.Read_Line(DString("a beep.wav,0")));
  ASSERT_TRUE(c.Read_Line(DString("a c:\\elsewhere\\beep.wav,0")));
  ASSERT_TRUE(c.Read_Line(DString("a nothere.wav,0")));
  EXPECT_EQ(c.ficheros[0].nom, quorv_test::Nombre(carpeta + "/beep.wav"));
  // The folder in the line is not used here: a file of the same name beside the waypoint file is
  // taken. When there is none, as in the third line, the path stays as written.
  EXPECT_EQ(c.ficheros[1].nom, quorv_test::Nombre(carpeta + "/beep.wav"));
  EXPECT_EQ(c.ficheros[2].nom, "nothere.wav");
  EXPECT_EQ(c.ficheros[0].GetPadre(), &baliza);
}

TEST(Contenedor, OziFieldsAndFileLines) {
  Vector<DString> palabras(0, 30);
  // Places 21 and 23 of the 24 hold the picture and the sound. The sound is added first, so the
  // files come out in the opposite order.
  for (int i = 0; i < 24; ++i) {
    DString p;
    if (i == 21) p = "pic.jpg";
    if (i == 23) p = "snd.wav";
    palabras.Add(&p);
  }
  TContenedor c(nullptr);
  ASSERT_TRUE(c.From_Ozi_Fields(palabras));
  ASSERT_EQ(c.ficheros.Count(), 2);
  EXPECT_EQ(c.ficheros[0].nom, "snd.wav");
  EXPECT_EQ(c.ficheros[1].nom, "pic.jpg");
  EXPECT_EQ(c.ficheros[1].rol, TFitxCont::kRolOzi);
  Vector<DString> pocas(0, 4);
  TContenedor vacio(nullptr);
  EXPECT_FALSE(vacio.From_Ozi_Fields(pocas));

  std::string ruta = quorv_test::TempDir() + "/lines.txt";
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_BINARY));
    // These lines carry path and kind alone, so the description must not turn up in the file, nor
    // the picture's role.
    c.ficheros[0].descripcion = "not written";
    c.Write_File_Lines(f);
    f.Cierra();
  }
  EXPECT_EQ(quorv_test::ReadFileBytes(ruta), "a snd.wav,0\r\na pic.jpg,0\r\n");
}

TEST(Contenedor, FileFieldsMenuAndIcons) {
  TElementoGPS solo_lectura(TipoObj_Balizas, nullptr);
  TContenedor c(&solo_lectura);
  c.Add_File("song.ogg", 0, "");
  TFitxCont& f = c.ficheros[0];
  TValCampo v;
  ASSERT_TRUE(f.Retorna_Val_Campo_Global(2701, v, false, false));
  EXPECT_EQ(v.texto, "song.ogg");
  EXPECT_TRUE(f.Campo_Global_Editable(2702));
  EXPECT_FALSE(f.Campo_Global_Editable(2701));
  v.texto = "Theme";
  DString error;
  // Field 2702 is the description, which also serves as the file's name for display once it is
  // set. The change marks the parent element as modified.
  ASSERT_TRUE(f.Modifica_Campo_Global2(2702, v, error));
  DString nombre;
  f.Nom__Elemento(nombre);
  EXPECT_EQ(nombre, "Theme");
  EXPECT_TRUE(solo_lectura.Modificado());

  TVectorComandas menu;
  ASSERT_TRUE(f.SetMenuPopup(menu, 0, -1));
  ASSERT_EQ(menu.Count(), 3);
  EXPECT_EQ(menu[0].comanda, 151);
  EXPECT_EQ(menu[2].comanda, 2001);
  // The element becomes read-only only here; the menu of three commands built before is now
  // refused and left empty.
  solo_lectura.flags |= TElementoGPS::kFlagSoloLectura;
  TVectorComandas otro;
  EXPECT_FALSE(f.SetMenuPopup(otro, 0, -1));
  EXPECT_EQ(otro.Count(), 0);

  int32_t indice = -1;
  TStringNomFitx icono;
  // A file reports its icon by index, 22 for this sound, and returns null. The list gives the path
  // of its icon file once mark.bmp, of kind 3, has been added.
  EXPECT_EQ(f.GetIcon(indice, icono), nullptr);
  EXPECT_EQ(indice, 22);
  c.Add_File("mark.bmp", 3, "");
  indice = -1;
  c.GetIcon(indice, icono);
  EXPECT_EQ(icono, "mark.bmp");
}

class Flujo : public ::testing::Test {
 protected:
  // Writes the count n and then the records as description, path, kind byte and role byte. The
  // count is independent of what follows: one record, or two when completo is true, so a test can
  // make them disagree.
  std::string Escribe(int32_t n, bool completo) {
    std::string ruta = quorv_test::TempDir() + "/record.bin";
    TFicheroZKV f;
    EXPECT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_BINARY));
    f << n;
    f << DString("Caf\xc3\xa9") << DString("dir\\beep.wav") << static_cast<unsigned char>(1)
      << static_cast<unsigned char>(2);
    if (completo) {
      f << DString("") << DString("pic.jpg") << static_cast<unsigned char>(8) << static_cast<unsigned char>(0);
    }
    f.Cierra();
    return ruta;
  }
  bool Lee(std::string const& ruta, TContenedor& c, int32_t version) {
    TFicheroZKV f;
    EXPECT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_READ | FZKV_BINARY));
    TFicheroStreamElementoGPS stream(&f);
    stream.tipo = TFicheroStreamElementoGPS::kBinario;
    stream.version = version;
    stream.carpeta = "c:\\cont";
    return c.LeeStream(stream);
  }
};

TEST_F(Flujo, BinaryRecordsTakeTheContainersFolder) {
  TContenedor c(nullptr);
  ASSERT_TRUE(Lee(Escribe(2, true), c, 5));
  ASSERT_EQ(c.ficheros.Count(), 2);
  // The record's own folder "dir" is replaced by the one set in the stream.
  EXPECT_EQ(c.ficheros[0].nom, "c:\\cont\\beep.wav");
  EXPECT_EQ(c.ficheros[0].descripcion, "Caf\xc3\xa9");
  EXPECT_EQ(c.ficheros[0].tipo, 1);
  EXPECT_EQ(c.ficheros[0].rol, 2);
  EXPECT_EQ(c.ficheros[1].tipo, 8);
}

TEST_F(Flujo, CountsBeyondTheDataAndCutRecordsAreErrors) {
  TContenedor mucho(nullptr);
  // The count promises a million records where two follow, so it cannot be believed without
  // checking it against the data. A count of 2 with one record and a count of -1 fail as well.
  EXPECT_FALSE(Lee(Escribe(1000000, true), mucho, 5));
  TContenedor corto(nullptr);
  EXPECT_FALSE(Lee(Escribe(2, false), corto, 5));
  TContenedor negativo(nullptr);
  EXPECT_FALSE(Lee(Escribe(-1, true), negativo, 5));
}

TEST_F(Flujo, TextStreamReadsAttachmentLines) {
  std::string ruta = quorv_test::TempDir() + "/lines.txt";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, "a one.wav,0\r\n\r\na two.jpg,1,2,0,Two%2C too\r\n"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_READ | FZKV_TEXT));
  TFicheroStreamElementoGPS stream(&f);
  TContenedor c(nullptr);
  // The stream keeps the kind it was constructed with, which is read as text lines. The blank line
  // between the two attachments is skipped, and %2C comes back as a comma.
  ASSERT_TRUE(c.LeeStream(stream));
  ASSERT_EQ(c.ficheros.Count(), 2);
  EXPECT_EQ(c.ficheros[1].descripcion, "Two, too");
}

}  // namespace
