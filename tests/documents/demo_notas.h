// The demo files the sale-document tests stand on: the store, its users and partners, the
// earlier sale documents, the maintenance's own documents, and the demo's documents mended.
#pragma once
#include "support/arquivos.h"
#include "support/testdb.h"
#include <QString>

inline void CarregaDemoNotas(DatabaseSuite &suite)
{
    for (const char *demo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/120_parceiros.sql",
                             "db/demo/140_davs_notas_lotes.sql", "db/demo/190_manutencao_notas.sql",
                             "db/demo/191_manutencao_notas_abas.sql",
                             "db/demo/196_documentos_valores_nomes.sql"})
        suite.Exec(LeArquivoProjeto(QString::fromLatin1(demo)));
}
