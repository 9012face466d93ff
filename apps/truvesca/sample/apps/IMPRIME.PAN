01 00101<1>Clientes entre dos códigos
01 00302Desde el cliente
01 10320000105N
01 00402Hasta el cliente
01 10420000205N
