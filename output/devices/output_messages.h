// The output layer's own texts (code page 1252): the causes given with
// device, printer, report and viewer failures, after the file, port or
// printer they concern ("LPT1 (/dev/lp0): el puerto no existe").
#pragma once

#include <string>
#include <string_view>

#include "core/text/cp1252.h"
#include "core/text/status.h"

namespace eng {

inline constexpr auto kMsgPortMissing = Cp1252("el puerto no existe");
inline constexpr auto kMsgPortBusy = Cp1252("el puerto no se puede abrir");
inline constexpr auto kMsgNotSerial = Cp1252("no es un puerto serie");
inline constexpr auto kMsgPortSettings = Cp1252("los parámetros del puerto no son válidos");
inline constexpr auto kMsgNoPrinter = Cp1252("no hay ninguna impresora disponible");
inline constexpr auto kMsgNoDefaultPrinter = Cp1252("no hay impresora predeterminada");
inline constexpr auto kMsgNoSpooler = Cp1252("el servicio de impresión (CUPS) no responde");
inline constexpr auto kMsgUnknownPrinter = Cp1252("la impresora no existe");
inline constexpr auto kMsgJobRefused = Cp1252("la impresora no ha aceptado el trabajo");
inline constexpr auto kMsgJobOpen = Cp1252("ya hay un trabajo abierto en esa impresora");
inline constexpr auto kMsgNoHeaderImage = Cp1252("no está en la carpeta de la aplicación");
inline constexpr auto kMsgBadPng = Cp1252("la imagen no es un PNG válido");
inline constexpr auto kMsgPngCut = Cp1252("el fichero termina dentro de la imagen");
inline constexpr auto kMsgNotWritten = Cp1252("no se ha podido escribir el fichero");
inline constexpr auto kMsgPdfLibrary = Cp1252("error de la biblioteca PDF");
inline constexpr auto kMsgNoCodesFile = Cp1252("no está en la carpeta de la aplicación: sin él no hay códigos que editar");
inline constexpr auto kMsgNotAByte = Cp1252("un código es un número de 0 a 255: ");
inline constexpr auto kMsgNoEntry = Cp1252("el fichero es más corto que la entrada del puerto");
inline constexpr auto kMsgTemplateLine = Cp1252("línea");
inline constexpr auto kMsgNotEvaluated = Cp1252("no se puede evaluar");
inline constexpr auto kMsgMissingInclude = Cp1252("el fichero incluido no existe o está vacío");

inline constexpr auto kMsgNoViewer = Cp1252("no hay ningún programa para abrir ");
inline constexpr auto kMsgNoViewerNumber = Cp1252("no hay ningún visor con el número");
inline constexpr auto kMsgViewerNoStart = Cp1252("no se ha podido iniciar");

// "<what>: <cause>" in the incident text (appended); returns the status.
Status OutFail(Status status, std::string_view what, std::string_view cause);
// Records a failure of 128 or above under the module "Devices" (unless an
// error is recorded already); returns the status.
Status OutRecord(Status status);

}  // namespace eng
