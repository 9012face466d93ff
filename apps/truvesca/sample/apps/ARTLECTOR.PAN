01 00101<1>Artículos con lector
01 00202Código
01 10214030110A
01 00302Descripción
01 10314030240A
01 00502Precio
01 105140303122
01 00602IVA
01 10614030402N
01 00802Lea el código con el lector, o tecléelo y Tab
