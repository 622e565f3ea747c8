// Opens and closes the private connections of TFabricaConexaoUni, with the Portuguese messages.
#pragma once

class Connection;

class THelperConexaoUni {
public:
    // Connects; a failure raises TLojaraException with "Não foi possível conectar-se ao
    // servidor!", "Base de dados <nome> não existe!" or "Erro de conexão com o banco de dados!"
    // followed by the driver's message; the driver error's class and message follow on lines
    // of their own.
    static void AbreConexao(Connection *&conexao);
    // Disconnects when the connection exists and is connected.
    static void FechaConexao(Connection *conexao);
};
