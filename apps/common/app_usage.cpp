/*
 * Produces the usage text that the entry sequence prints for the help option, and on standard
 * error after an unknown option. AppUsageText copies a fixed Spanish text character by character
 * and replaces each placeholder as it goes. The program name fills '@', and the file prefix fills
 * '##'. The entry sequence takes that prefix from the first two characters of the identity, so
 * with prefix PD the text ##FSTAT.DAT becomes PDFSTAT.DAT.
 */
#include "apps/common/app_usage.h"

namespace eng::apphead {

namespace {

// "@" stands for the program's name, "##" for its file prefix.
constexpr std::string_view kUsage =
    "Uso: @ [opciones]\n"
    "\n"
    "Ejecuta la aplicación en la carpeta actual, su carpeta de trabajo: allí se\n"
    "guardan los ficheros de datos, el fichero de estado de la sesión ##FSTAT.DAT\n"
    "y los ficheros que escriben los procedimientos. Los ficheros de definición\n"
    "(diccionario ##DICC.DAT, configuración, procedimientos) se buscan en la\n"
    "carpeta del programa, después en la carpeta DPATH y si no en ../APPS, junto\n"
    "a la carpeta de trabajo. Los ficheros de definición y de procedimientos son\n"
    "textos en la página de códigos 1252.\n"
    "\n"
    "Las opciones se escriben /NOMBRE:valor (o -NOMBRE:valor, --NOMBRE:valor). Un\n"
    "valor sin comillas pasa a mayúsculas y acaba en un blanco, \"/\", \":\" o \"&\";\n"
    "entre comillas queda como se escribe: \"/RUN:'PrcExec demo.prx'\",\n"
    "\"/DPATH:'/srv/apps'\".\n"
    "  /RUN:orden      ejecuta la orden en lugar del menú y termina; por ejemplo\n"
    "                  'PrcExec demo.prx' ejecuta un fichero de procedimientos\n"
    "  /INPUT:fichero  ejecuta antes las órdenes del fichero, cada una seguida de\n"
    "                  las líneas que responden a sus ventanas (los valores de un\n"
    "                  formulario, una elección, un dispositivo, una ruta); la\n"
    "                  primera orden que falla termina la ejecución, y un fichero\n"
    "                  que no se puede abrir la termina antes de ninguna orden\n"
    "  /OUTPUT:fichero el diario de la sesión: cada orden ejecutada y las\n"
    "                  respuestas que recibieron sus ventanas, un fichero INPUT\n"
    "                  que la repite\n"
    "  /DPATH:carpeta  la carpeta de los ficheros de definición, cuando no están en\n"
    "                  la carpeta del programa\n"
    "  /APNAME:código  otra identidad de aplicación; sus dos primeras letras son el\n"
    "                  prefijo de los ficheros de la aplicación\n"
    "  /TRACE:n        bits de traza: 8 escribe cada sentencia ejecutada en\n"
    "                  PrcLog.txt, en la carpeta de trabajo; 256 muestra la\n"
    "                  ventana Acerca de al empezar\n"
    "  /?, /HELP, -?, --help\n"
    "                  este texto\n"
    "  --version       el nombre, el título y la versión del programa\n"
    "Las demás opciones /NOMBRE:valor las leen los procedimientos y los ficheros de\n"
    "configuración como %NOMBRE%.\n"
    "\n"
    "Sin terminal las ventanas funcionan como en uno y toman sus respuestas del\n"
    "fichero INPUT; una ventana a la que ninguna línea responde termina la\n"
    "ejecución con 122 y una línea que la nombra, y la ejecución termina tras el\n"
    "fichero INPUT en lugar de mostrar el menú. Cada cuadro de mensaje se escribe\n"
    "en la salida de errores y toma su respuesta segura (Cancelar, si no No, si\n"
    "no Aceptar); a la pregunta de si recuperar una sesión interrumpida se\n"
    "responde que sí, lo que rehace los índices de cada fichero de datos a partir\n"
    "de sus registros. En una carpeta de trabajo solo hay una sesión a la vez: se\n"
    "rechaza un segundo programa que se inicie allí. Una ejecución sin terminal,\n"
    "sin /RUN y sin /INPUT no tiene nada que hacer y lo dice.\n"
    "\n"
    "Códigos de salida:\n"
    "  0        la ejecución terminó con normalidad\n"
    "  1-127    la ejecución se detuvo con este estado: un procedimiento se\n"
    "           detuvo en una sentencia que lo devolvió (por ejemplo 6, se añadió\n"
    "           un registro junto a otro con la misma clave), o 122, cancelada;\n"
    "           2, una opción escrita sin valor que el programa no conoce\n"
    "           (--frobnicate), rechazada con este texto antes de empezar nada\n"
    "  128-254  un error con este estado (por ejemplo 139, otra sesión está\n"
    "           abierta en esta carpeta u otro programa escribió su fichero de\n"
    "           estado de la sesión; 164, un fichero no encontrado)\n"
    "  255      un fallo de las capas más bajas (un fichero que no se abre)\n"
    "El mensaje en la salida de errores nombra el estado y la sentencia.\n";

}  // namespace

std::string AppUsageText(std::string_view program, std::string_view prefix) {
  std::string out;
  // kUsage holds one '@' and two '##', so the result grows by the name's length minus 1 plus twice
  // the prefix's length minus 2; the 64 spare bytes cover that for short names and prefixes, and a
  // longer result only reallocates.
  out.reserve(kUsage.size() + 64);
  for (size_t i = 0; i < kUsage.size(); ++i) {
    // There is no escape for '@', so the text cannot show a literal '@'; every one is replaced.
    if (kUsage[i] == '@') {
      // An empty program name, which ProgramName gives for a missing argv[0], leaves "Uso:
      // [opciones]".
      out.append(program);
    } else if (kUsage.compare(i, 2, "##") == 0) {
      out.append(prefix);
      // Skips the second '#', which the loop's own increment would otherwise reach and copy as a
      // literal character.
      ++i;
    } else {
      // Every other byte is copied unchanged, newlines included.
      out += kUsage[i];
    }
  }
  return out;
}

}  // namespace eng::apphead
