/*
 * Turns status and module numbers into names and builds the error text a user sees. Status and
 * module names are items of two comma lists. ErrName chooses by code range between catalog
 * messages, the incident text, an application hook and the status list. ErrText wraps that name
 * with message 0009, the recorded module's name and the incident text into one scratch entry.
 */
#include "core/messages/err_names.h"

#include <string>

#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/start/hooks.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"

namespace eng {

namespace {

// Statuses 122-185 in order; 182 and 184 have no name.
inline constexpr auto kCodeNames = Cp1252(
    "Cancelado por el usuario,Expresion Nula,Aviso Indefinido,Tipo Atipico,Datos incorrectos,"
    "No hay datos,Tipos Incompatibles,Fallo de loop,Disco (I/O),Fichero I/O,"
    "Ejecución de Procedimiento,PRCSTCKERROR,TRANSUPERROR,VARHANDLERROR,de Lectura,"
    "de Escritura,de Apertura,de Red,BADEXPRESION,Interno,FARHEAPINIERR,de Entorno de Pantalla,"
    "INDEXCMDERROR,OUTOFMEMORY,STRINGTOOLONG,SINTAXERROR,FEATUREREMOVED,DIMSTRUCERROR,"
    "BADSTRINGTYPE,BADFILENUMBER,FORMATFAILURE,STRCONCATERR,MEMORYALLOCERR,EXPCALCERROR,"
    "LOADSTRERROR,VARNAMEERROR,BADCOMMANDLINE,STROUTBOUND,MEMTESTERROR,FILEOUTBOUND,SQLERROR,"
    "de Datos,Fichero no encontrado,Fichero Existente,Apertura de Ficheros,CHILDEXECERROR,"
    "DATAOUTBOUND,FILENOTINIT,COMMONCTLERROR,DEVICETIMEOUT,DEVICEIOERROR,SYSTEMCMDERROR,"
    "Chequeo de usuario,Permiso denegado,StructMemError,ScreenStructErr,Memory Leaks,"
    "Windows Control Error,Memory Overflow,Variable ScreenField,,Datos Existentes,,"
    "Soporte Grafico Insuficiente");

// Module number m is item m of this list, counted from 1. For example module 17 gives "Streams".
inline constexpr const char kModuleNames[] =
    "STRINGINIT,STRINGASSIGN,STRCONCAT,VARNMASSIGN,SQLCONNECT,SQLEXEC,EXEC_COMPILER,"
    "Malloc-MemAcums,ExecRunTime,VarStruct,ExpExec,Sort,BufferFld,DynStrings,StructFuncs,"
    "FormatStrings,Streams,DataFile,LocalLists,Screens,Devices,HtmlScan";

}  // namespace

const char* const kErrCodeNames = kCodeNames.bytes;
const char* const kErrModuleNames = kModuleNames;

StrPair ErrCodeName(Status code) {
  if (code > kStDetailText) {
    // Subtracting 121 makes status 122 item 1, so status 150 reads item 29. The empty items for
    // 182 and 184, and any status past the list, fall through to "Indefinido".
    StrPair name = StrItem(kCodeNames.pair(), ',', static_cast<uint16_t>(code - 121));
    if (name.ok() && !name.empty()) return name;
  }
  return StrFromC(kErrUndefined);
}

StrPair ErrModuleName(uint16_t module) {
  // Module 0 means no module is recorded. ErrText leaves out the parentheses when it gets this
  // empty text.
  if (module == 0) return StrPair{};
  return StrItem(StrFromC(kModuleNames), ',', module);
}

StrPair ErrName(int code) {
  // -1 asks for the code held in the error register. Nothing recorded there reads as "Indefinido".
  if (code == -1) {
    Status recorded = ErrLastCode();
    if (recorded == 0) return ScratchText(kErrUndefined);
    code = recorded;
  }
  if (code < 0 || code > 0xFFFF) return ScratchText(kErrUndefined);
  if (code == 0) return ScratchPair(MsgText("0005"));
  if (code <= 120) return ScratchPair(MsgText("0008"));
  // The incident text is checked before the application hook. So for 121 and 126 the hook is asked
  // only when no incident text is set.
  if (code == kStDetailText || code == kStBadData) {
    StrPair incident = ErrIncidentText();
    if (incident.ok() && !incident.empty()) return ScratchPair(incident);
  }
  // The application module may name the statuses itself.
  if (code >= kStDetailText && AppFunctionsGet().error_name)
    return ScratchPair(AppCallErrorName(static_cast<Status>(code)));
  return ScratchPair(ErrCodeName(static_cast<Status>(code)));
}

StrPair ErrText(Status code) {
  ScratchScope scope;
  StrPair name = ErrName(code);
  // A failure of ErrName is passed on as a failure pair with the same status, and the scratch
  // scope gives up its entries.
  if (!name.ok()) return StrFail(scope.Release(StrError(name)));
  // Below kStFirstError the text is the name alone, with no prefix, module or incident.
  if (code < kStFirstError) return scope.Keep(name);
  std::string text(MsgText("0009").view());
  text.append(name.view());
  StrPair module = ErrModuleName(ErrLastModule());
  if (module.ok() && !module.empty()) {
    text += '(';
    text.append(module.view());
    text += ')';
  }
  StrPair incident = ErrIncidentText();
  if (incident.ok() && !incident.empty()) {
    text += ": ";
    text.append(incident.view());
  }
  // The joined text is cut to kMaxText bytes, which can drop the end of the incident text.
  if (text.size() > kMaxText) text.resize(kMaxText);
  return scope.Keep(StrOf(text));
}

}  // namespace eng
