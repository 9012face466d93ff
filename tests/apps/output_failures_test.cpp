// Output that fails, through the built programs on their samples without a
// terminal: a failed report keeps the previous good text and PDF file byte
// for byte and leaves no other file; every device failure is told with the
// file or port it concerns, its cause and the module "Devices"; a device a
// procedure leaves open is finished; a damaged header image and a missing
// viewer program are named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

struct Sample {
  const char* title;
  const char* exe;
  const char* setup;     // the procedure that adds the sample's records
  const char* file;      // the data file the report runs over
  const char* tmpl;      // the sample's template over it
  const char* bad_field; // a body line whose field does not exist
};

const Sample kSamples[] = {
    {"Pelmora", PELMORA_EXE, "cuentas.prx", "cuentas", "SALDOS.PDC", "NOEXISTE{8}"},
    {"Truvesca", TRUVESCA_EXE, "albaranes.prx", "clientes", "CLIENTES.PDC", "NOEXISTE{clientes}"},
};

class OutputFailuresTest : public TempFolderTest, public ::testing::WithParamInterface<Sample> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    work_ = CopySample(GetParam().title, dir_);
    apps_ = work_.parent_path() / "apps";
  }
  // Writes a procedure (lines joined with CR LF) into the sample's apps folder.
  void Proc(const std::string& name, const std::string& body) const {
    std::ofstream(apps_ / name, std::ios::binary) << body;
  }
  // Runs one command; the program's exit code, standard error in *err.
  int Run(const std::string& command, std::string* err = nullptr, const std::string& env = "") const {
    int code = -1;
    std::string out = Shell("cd '" + work_.string() + "' && " + env + " '" + GetParam().exe + "' \"/RUN:'" +
                                command + "'\" </dev/null 2>&1",
                            &code);
    if (err) *err = out;
    return code;
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(work_)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path work_, apps_;
};

TEST_P(OutputFailuresTest, AFailedReportKeepsThePreviousFilesByteForByte) {
  const Sample& s = GetParam();
  ASSERT_EQ(Run(std::string("PrcExec ") + s.setup), 0);
  const std::string open = std::string("FILESEL('") + s.file + "')\r\n";
  Proc("good.prx", open + "REPORT 'good.txt," + s.tmpl + "'\r\nREPORT 'good.pdf," + s.tmpl + "'\r\n");
  std::string err;
  ASSERT_EQ(Run("PrcExec good.prx", &err), 0) << err;
  const std::string good_txt = ReadFile(work_ / "good.txt"), good_pdf = ReadFile(work_ / "good.pdf");
  ASSERT_FALSE(good_txt.empty());
  ASSERT_EQ(good_pdf.rfind("%PDF", 0), 0u);
  const std::set<std::string> files = Files();

  std::ofstream(apps_ / "INC.PDC", std::ios::binary) << "01001Cabecera\r\n     :INCLUDE 'falta.pdc'\r\n";
  std::ofstream(apps_ / "FLD.PDC", std::ios::binary)
      << "01001Cabecera\r\n03001\\\\\\\\\\\\\\\\|##,###.##\x19," << s.bad_field << "\r\n";
  std::ofstream(apps_ / "SYN.PDC", std::ios::binary) << "01001Total|###\x17,1+*\r\n";
  struct Case {
    const char* tmpl;
    int status;
    std::string told;  // in the message
  };
  const Case cases[] = {
      {"NOPE.PDC", 164, "Error Fichero no encontrado(Devices): NOPE.PDC"},
      {"INC.PDC", 164, "Error Fichero no encontrado(Devices): falta.pdc: el fichero incluido no existe"},
      {"FLD.PDC", 147,
       "no tiene el campo 'NOEXISTE'\n  FLD.PDC, l\xC3\xADnea 2: no se puede evaluar " + std::string(s.bad_field)},
      {"SYN.PDC", 147, "Error SINTAXERROR(ExpExec): SYN.PDC, l\xC3\xADnea 1: no se puede evaluar 1+*"},
  };
  for (const Case& c : cases) {
    for (const char* out : {"good.txt", "good.pdf"}) {
      Proc("bad.prx", open + "REPORT '" + out + "," + c.tmpl + "'\r\n");
      EXPECT_EQ(Run("PrcExec bad.prx", &err), c.status) << c.tmpl << " " << out << "\n" << err;
      EXPECT_NE(err.find(c.told), std::string::npos) << c.tmpl << " " << out << "\n" << err;
      EXPECT_EQ(ReadFile(work_ / "good.txt"), good_txt) << c.tmpl << " " << out;
      EXPECT_EQ(ReadFile(work_ / "good.pdf"), good_pdf) << c.tmpl << " " << out;
      EXPECT_EQ(Files(), files) << c.tmpl << " " << out << ": no partial or temporary file is left";
    }
  }
}

TEST_P(OutputFailuresTest, DeviceFailuresAreToldWithTheirCause) {
  struct Case {
    const char* what;
    std::string procedure;
    int status;
    const char* told;
  };
  const Case cases[] = {
      {"a PDF in a folder that does not exist", "DEVICE '/nonexistent/dir/x.pdf'\r\nDPRINT 'x'\r\nENDDEVICE\r\n", 131,
       "Error Fichero I/O(Devices): /nonexistent/dir/x.pdf: la carpeta no existe"},
      {"a report into a folder that does not exist", "REPORT '/nonexistent/dir/x.txt,NOPE.PDC'\r\n", 131,
       "Error Fichero I/O(Devices): /nonexistent/dir/x.txt: la carpeta no existe"},
      {"a port that does not exist", "DEVICE 'LPT1'\r\nDPRINT 'x'\r\nENDDEVICE\r\n", 171,
       "Error DEVICETIMEOUT(Devices): LPT1 (/dev/lp0): el puerto no existe"},
      {"a serial port that does not take its settings", "DEVICE 'COM1:9600,8,X,1'\r\n", 171,
       "Error DEVICETIMEOUT(Devices): COM1:9600,8,X,1: los par"},
      {"a serial port that does not exist", "DEVICE 'COM9:9600,8,N,1'\r\n", 171,
       "Error DEVICETIMEOUT(Devices): COM9: (/dev/ttyS8): el puerto no existe"},
      {"ENDDEVICE with no device open", "ENDDEVICE\r\n", 168,
       "(Devices): no hay ning\xC3\xBAn dispositivo abierto (DEVICE)"},
  };
  if (fs::exists("/dev/lp0")) GTEST_SKIP() << "this machine has a parallel port";
  for (const Case& c : cases) {
    if (c.procedure.find("COM9") != std::string::npos && fs::exists("/dev/ttyS8")) continue;  // a real port
    Proc("dev.prx", c.procedure);
    std::string err;
    EXPECT_EQ(Run("PrcExec dev.prx", &err), c.status) << c.what << "\n" << err;
    EXPECT_NE(err.find(c.told), std::string::npos) << c.what << "\n" << err;
    EXPECT_EQ(err.find("Indefinido"), std::string::npos) << c.what << "\n" << err;
  }
}

TEST_P(OutputFailuresTest, ADamagedHeaderImageIsNamedAndTheProgramGoesOn) {
  // The sample's header image cut in half: the PDF device says which image
  // is damaged, writes no file, and the program ends with the status.
  const std::string png = ReadFile(apps_ / "pdf_header.png");
  ASSERT_GT(png.size(), 100u);
  std::ofstream(apps_ / "pdf_header.png", std::ios::binary) << png.substr(0, png.size() / 2);
  Proc("png.prx", "DEVICE 'x.pdf'\r\nDPRINT 'x'\r\nENDDEVICE\r\n");
  std::string err;
  EXPECT_EQ(Run("PrcExec png.prx", &err), 172) << err;
  EXPECT_NE(err.find("(Devices): "), std::string::npos) << err;
  EXPECT_NE(err.find("pdf_header.png: la imagen no es un PNG v\xC3\xA1lido ("), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(work_ / "x.pdf"));
}

TEST_P(OutputFailuresTest, AWriteThatFailsIsToldAndKeepsThePreviousFile) {
  // Writes that fail half-way (a full disk, a file size limit): the cause and
  // the file are told, the procedure stops with the status, and the
  // previous file of that name stays as it was, with nothing left beside it.
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "Linea " + std::to_string(i) + " de un fichero largo de entrada\r\n";
  std::ofstream(work_ / "entrada.txt", std::ios::binary) << lines;
  std::ofstream(work_ / "big.txt", std::ios::binary) << "el fichero bueno\r\n";
  Proc("dev.prx", "DEVICE 'big.txt'\r\nN=0\r\nDO_WHILE N<400\r\nDPRINT 'Linea de un fichero largo de salida'+FN$CHRS(13)+FN$CHRS(10)\r\n"
                  "N=N+1\r\nLOOP\r\nENDDEVICE\r\n");
  Proc("rep.prx", "REPORT 'big.txt,<entrada.txt'\r\n");
  Proc("nada.prx", "X=1\r\n");
  ASSERT_EQ(Run("PrcExec nada.prx"), 0);  // the files of a run that writes nothing
  const std::set<std::string> files = Files();
  // The limit is set by the shell that starts the program, with the signal
  // of a file grown past it ignored, so that the write fails instead.
  const std::string limited = "trap '' XFSZ; ulimit -f 4;";
  const std::string too_big = "Error Disco (I/O)(Devices): big.txt: el fichero ha llegado al tama\xC3\xB1o m\xC3\xA1ximo permitido";
  for (const char* proc : {"dev.prx", "rep.prx"}) {
    std::string err;
    EXPECT_EQ(Run(std::string("PrcExec ") + proc, &err, limited), 130) << proc << "\n" << err;
    EXPECT_NE(err.find(too_big), std::string::npos) << proc << "\n" << err;
    EXPECT_EQ(err.find("Indefinido"), std::string::npos) << proc << "\n" << err;
    EXPECT_EQ(ReadFile(work_ / "big.txt"), "el fichero bueno\r\n") << proc;
    EXPECT_EQ(Files(), files) << proc << ": no partial or temporary file is left";
  }
  if (fs::is_character_file("/dev/full")) {
    Proc("full.prx", "DEVICE '/dev/full'\r\nDPRINT 'x'\r\nENDDEVICE\r\n");
    std::string err;
    EXPECT_EQ(Run("PrcExec full.prx", &err), 130) << err;
    EXPECT_NE(err.find("(Devices): /dev/full: no queda espacio en el disco"), std::string::npos) << err;
  }
}

TEST_P(OutputFailuresTest, DevicesLeftOpenAreFinishedWhenTheProcedureEnds) {
  // No ENDDEVICE, and a procedure that stops on an error: both files are
  // complete afterwards, the PDF as the text file.
  Proc("open.prx", "DEVICE 'abierto.pdf'\r\nDPRINT 'Linea uno'+FN$CHRS(13)+FN$CHRS(10)\r\n"
                   "DEVICE 'abierto.txt'\r\nDPRINT 'texto'\r\n");
  std::string err;
  ASSERT_EQ(Run("PrcExec open.prx", &err), 0) << err;
  EXPECT_EQ(ReadFile(work_ / "abierto.txt"), "texto");
  EXPECT_NE(Shell("pdftotext '" + (work_ / "abierto.pdf").string() + "' -").find("Linea uno"), std::string::npos);
  Proc("stop.prx", "DEVICE 'parado.pdf'\r\nDPRINT 'antes'+FN$CHRS(13)+FN$CHRS(10)\r\nX=1+\r\n");
  EXPECT_EQ(Run("PrcExec stop.prx", &err), 147) << err;
  EXPECT_NE(Shell("pdftotext '" + (work_ / "parado.pdf").string() + "' -").find("antes"), std::string::npos);
  // ENDDEVICE of a PDF that cannot be saved (its folder went) says so.
  fs::create_directory(work_ / "sub");
  Proc("gone.prx", "DEVICE 'sub/x.pdf'\r\nDPRINT 'x'\r\nSYSTEM 'rm -rf sub'\r\nENDDEVICE\r\n");
  EXPECT_EQ(Run("PrcExec gone.prx", &err), 131) << err;
  EXPECT_NE(err.find("Error Fichero I/O(Devices): "), std::string::npos) << err;
  EXPECT_NE(err.find("sub/x.pdf: la carpeta no existe"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(work_ / "sub"));
}

TEST_P(OutputFailuresTest, AMissingViewerProgramIsNamed) {
  // PATH without xdg-open or any other viewer: the PDF is written, where it
  // went and what would open it are told, and the run went well. A text
  // file, with nobody to read the engine's viewer, is told the same way.
  const std::string env = "env PATH=/nonexistent";
  Proc("vw.prx", "DEVICE 'ver.pdf /VW:S'\r\nDPRINT 'x'\r\nENDDEVICE\r\nDEVICE 'ver.txt /VW:S'\r\nDPRINT 'y'\r\nENDDEVICE\r\n");
  std::string err;
  EXPECT_EQ(Run("PrcExec vw.prx", &err, env), 0) << err;
  const std::string work = fs::canonical(work_).string();
  EXPECT_NE(err.find(": Fichero grabado: " + work + "/ver.pdf (no hay ning\xC3\xBAn programa para abrir ficheros PDF: "
                     "instale un visor de PDF o xdg-utils)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(": Fichero grabado: " + work + "/ver.txt (no hay ning\xC3\xBAn programa para abrir ficheros de "
                     "texto: instale un editor de textos o xdg-utils)"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("CHILDEXECERROR"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(work_ / "ver.pdf"));
  EXPECT_EQ(ReadFile(work_ / "ver.txt"), "y");
  // SYSTEM with a viewer: told at once, 167 in _STAT, and the procedure goes on.
  Proc("sys.prx", "SYSTEM 1,'ver.txt'\r\nIF _STAT==167\r\nDEVICE 'siguio.txt'\r\nDPRINT 'si'\r\nENDDEVICE\r\nENDIF\r\n");
  EXPECT_EQ(Run("PrcExec sys.prx", &err, env), 0) << err;
  EXPECT_NE(err.find("no hay ning\xC3\xBAn programa para abrir ficheros de texto: instale un editor de textos o "
                     "xdg-utils: ver.txt"),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadFile(work_ / "siguio.txt"), "si");
}

INSTANTIATE_TEST_SUITE_P(Programs, OutputFailuresTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& i) { return std::string(i.param.title); });

}  // namespace
}  // namespace eng::test
