01 00101<1>Cierre del ejercicio
01 00202Inicio del ejercicio
01 10230000108D
01 00302Fecha de cierre
01 10330000208D
01 00402Apertura del siguiente
01 10430000308D
01 00602Amortizaciones (1/0)
01 10630000401N
01 00702Existencias (1/0)
01 10730000501N
01 00802Impuestos (1/0)
01 10830000601N
01 00902Regularización (1/0)
01 10930000701N
01 01002Asiento de cierre (1/0)
01 11030000801N
01 01102Asiento de apertura (1/0)
01 11130000901N
02 00101<1>Deshacer el cierre
02 00202Fecha del cierre
02 10230000108D
03 00101<1>Regenerar saldos
03 00202Desde la fecha
03 10230000108D
03 00302Hasta la fecha
03 10330000208D
04 00101<1>Renumerar asientos
04 00202Desde la fecha
04 10230000108D
04 00302Hasta la fecha
04 10330000208D
04 00402Primer asiento
04 10430000306N
