01 00101<1>Saldos entre dos cuentas
01 00302Desde la cuenta
01 10320000108A
01 00402Hasta la cuenta
01 10420000208A
