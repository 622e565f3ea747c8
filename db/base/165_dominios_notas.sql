-- The texts of the coded columns the sale documents, their items, the DAV items, the cheques,
-- the current-account postings and the import declarations show through their domain lists.
-- A code already present is left as it is. The list of the IPI tax situations reads codstr,
-- the others codchr; the texts stay short enough for the lists that show code and text in 30
-- characters.

INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, a, c, v, d
  FROM (VALUES
    -- the sale's state at the tax authority
    (916501, 'VEN', 'FLGNFE', '0', 'Não enviada'), (916502, 'VEN', 'FLGNFE', '1', 'Autorizada'),
    (916503, 'VEN', 'FLGNFE', '2', 'Cancelada'), (916504, 'VEN', 'FLGNFE', '3', 'Denegada'),
    (916505, 'VEN', 'FLGNFE', '4', 'Rejeitada'), (916506, 'VEN', 'FLGNFE', '5', 'Inutilizada'),
    -- how the ICMS applies to a sale item
    (916511, 'IVE', 'ICMTIP', '0', 'Tributado'), (916512, 'IVE', 'ICMTIP', '1', 'Não Tributado'),
    (916513, 'IVE', 'ICMTIP', '2', 'Isento'), (916514, 'IVE', 'ICMTIP', '3', 'Substituído'),
    (916515, 'IVE', 'ICMTIP', '4', 'Isento no Estado'),
    -- whether a sale item is linked
    (916521, 'IVE', 'VINCUL', 'T', 'Vinculado'), (916522, 'IVE', 'VINCUL', 'F', 'Não vinculado'),
    -- kits
    (916531, 'IVE', 'SITKIT', '1', 'Kit'), (916532, 'IVE', 'SITKIT', '2', 'Normal'),
    (916533, 'IVE', 'SITKIT', '3', 'Componente de kit'),
    -- the item's state
    (916541, 'IVE', 'SITMOV', 'N', 'Normal'), (916542, 'IVE', 'SITMOV', 'C', 'Cancelado'),
    -- how the item moves stock
    (916551, 'IVE', 'LANEST', 'S', 'Lançado'), (916552, 'IVE', 'LANEST', 'R', 'Reservado'),
    (916553, 'IVE', 'LANEST', 'T', 'Em trânsito'), (916554, 'IVE', 'LANEST', 'N', 'Não lançado'),
    -- the kind of product
    (916561, 'IVE', 'TIPPRO', '0', 'Material'), (916562, 'IVE', 'TIPPRO', '1', 'Serviço'),
    (916563, 'IVE', 'TIPPRO', '2', 'Terceirizado'),
    -- which tax the item bears
    (916571, 'IVE', 'TIP001', 'M', 'Mercadoria (ICMS)'), (916572, 'IVE', 'TIP001', 'S', 'Serviço (ISS)'),
    -- the international transport of imported goods
    (916581, 'IVE', 'TRAIMP', '1', 'Marítima'), (916582, 'IVE', 'TRAIMP', '2', 'Fluvial'),
    (916583, 'IVE', 'TRAIMP', '3', 'Lacustre'), (916584, 'IVE', 'TRAIMP', '4', 'Aérea'),
    (916585, 'IVE', 'TRAIMP', '5', 'Postal'), (916586, 'IVE', 'TRAIMP', '6', 'Ferroviária'),
    (916587, 'IVE', 'TRAIMP', '7', 'Rodoviária'), (916588, 'IVE', 'TRAIMP', '8', 'Conduto/Rede'),
    (916589, 'IVE', 'TRAIMP', '9', 'Meios Próprios'), (916590, 'IVE', 'TRAIMP', '10', 'Entrada/Saída Ficta'),
    (916591, 'IVE', 'TRAIMP', '11', 'Courier'), (916592, 'IVE', 'TRAIMP', '12', 'Em Mãos'),
    (916593, 'IVE', 'TRAIMP', '13', 'Por Reboque'),
    -- delivery types of a DAV item
    (916601, 'IOR', 'TIPENT', '0', 'Cliente Leva'), (916602, 'IOR', 'TIPENT', '1', 'Entrega Direta'),
    (916603, 'IOR', 'TIPENT', '2', 'Loja Entrega'), (916604, 'IOR', 'TIPENT', '3', 'Retira no Depósito'),
    (916605, 'IOR', 'TIPENT', '4', 'Em Outra Loja'), (916606, 'IOR', 'TIPENT', '5', 'Entrega Futura'),
    (916607, 'IOR', 'TIPENT', '6', 'Apenas Orçamento'), (916608, 'IOR', 'TIPENT', '7', 'Venda sob Encomenda'),
    -- kinds of import declaration
    (916611, 'OIP', 'TIPDOC', '0', 'Declaração de Importação'),
    (916612, 'OIP', 'TIPDOC', '1', 'Declaração Simplificada'),
    -- cheques: 'B' and 'C' are paid
    (916621, 'CHR', 'FLGEST', 'A', 'Em aberto'), (916622, 'CHR', 'FLGEST', 'B', 'Baixado'),
    (916623, 'CHR', 'FLGEST', 'C', 'Compensado'), (916624, 'CHR', 'FLGEST', 'D', 'Devolvido'),
    -- current-account postings: 'P' closed
    (916631, 'CCC', 'STATUS', 'A', 'Aberto'), (916632, 'CCC', 'STATUS', 'P', 'Processado'),
    (916633, 'CCC', 'STATUS', 'C', 'Cancelado')
  ) AS v(n, a, c, v, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom dom WHERE dom.codarq = v.a AND dom.nomcpo = v.c AND dom.codchr = v.v)
   AND NOT EXISTS (SELECT 1 FROM tt_dom dom WHERE dom.codtab = v.n);

-- IPI tax situations of a sale item, by codstr.
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, codstr, desdom)
SELECT n, 'IVE', 'SITIPI', c, c, d
  FROM (VALUES
    (916641, '00', 'Entrada com crédito'), (916642, '01', 'Entrada alíquota zero'),
    (916643, '02', 'Entrada isenta'), (916644, '03', 'Entrada não tributada'),
    (916645, '04', 'Entrada imune'), (916646, '05', 'Entrada com suspensão'),
    (916647, '49', 'Outras entradas'), (916648, '50', 'Saída tributada'),
    (916649, '51', 'Saída alíquota zero'), (916650, '52', 'Saída isenta'),
    (916651, '53', 'Saída não tributada'), (916652, '54', 'Saída imune'),
    (916653, '55', 'Saída com suspensão'), (916654, '99', 'Outras saídas')
  ) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom dom WHERE dom.codarq = 'IVE' AND dom.nomcpo = 'SITIPI' AND dom.codstr = v.c)
   AND NOT EXISTS (SELECT 1 FROM tt_dom dom WHERE dom.codtab = v.n);
