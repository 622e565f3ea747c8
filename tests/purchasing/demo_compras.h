// The demo store's files the purchasing screens' tests load, in the order the installer runs
// them.
#pragma once

inline const char *const kDemoCompras[] = {
    "070_loja_demo.sql", "071_compra_sem_entrada.sql", "105_etiquetas.sql", "120_parceiros.sql",
    "120_usuarios_filiais.sql", "121_compras.sql", "122_classificacoes_similares_lotes.sql",
    "135_referencias_grade.sql", "140_davs_notas_lotes.sql", "150_entregas_cadastros.sql",
    "151_entregas_usuarios.sql", "152_entregas_documentos.sql", "153_entregas_montador.sql",
    "190_manutencao_notas.sql", "191_manutencao_notas_abas.sql", "196_documentos_valores_nomes.sql",
    "200_senhas_demo.sql", "201_montagem_demo.sql", "210_entrega_futura.sql", "211_estoque_inventarios.sql",
    "212_precos_produtos.sql", "300_compras_pedidos.sql", "321_moeda_dos_pedidos.sql",
};
