01 00101<1>Cierre del ejercicio
01 00202Inicio del ejercicio
01 00302Fecha de cierre
01 10330000108D
01 00402Apertura del siguiente
01 10430000208D
01 00602Regularización (1/0)
01 10630000301N
01 00702Asiento de cierre (1/0)
01 10730000401N
01 00802Asiento de apertura (1/0)
01 10830000501N
01 00902Amortizaciones (1/0)
01 10930000601N
01 01002Existencias (1/0)
01 11030000701N
01 01102Impuestos (1/0)
01 11130000801N
01 10230000908D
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
