-- The demo's documents as they print: a DAV item's VLRCUS is its value (quantity times the
-- unit price, what the DAV's print shows as the item's total and sums), and a person's NOMCLI
-- holds the given names while ULTNOM holds the surname (the prints write both). Earlier demo
-- files stored the items' cost there, or nothing, and repeated the surname in the name; each
-- row is mended only while it still holds what those files wrote.

UPDATE tt_ior
   SET vlrcus = round(qtdite * vlrite, 2)
 WHERE codfil = '001'
   AND (tipped, numped) IN (('O', '00000101'), ('S', '00000201'), ('P', '00000301'), ('O', '00000123'),
                            ('O', '00000124'), ('O', '00000125'), ('O', '00000126'), ('O', '00000127'))
   AND vlrcus IS DISTINCT FROM round(qtdite * vlrite, 2)
   AND qtdite IS NOT NULL
   AND vlrite IS NOT NULL;

UPDATE tt_cli AS cli
   SET nomcli = v.nome, ultnom = v.sobrenome
  FROM (VALUES
    ('001', '   201', 'JOSE DA SILVA', 'SILVA', 'JOSE', 'DA SILVA'),
    ('001', '   202', 'JOANA D''AVILA', 'D''AVILA', 'JOANA', 'D''AVILA'),
    ('001', '   203', 'JOSE DAMASCENO', 'DAMASCENO', 'JOSE', 'DAMASCENO'),
    ('001', '   208', 'FERNANDA LIMA', 'LIMA', 'FERNANDA', 'LIMA'),
    ('001', '   209', 'RICARDO ALVES', 'ALVES', 'RICARDO', 'ALVES'),
    ('001', '   210', 'LUCIANA PEREIRA', 'PEREIRA', 'LUCIANA', 'PEREIRA'),
    ('001', '   301', 'ANA PAULA FERREIRA', 'FERREIRA', 'ANA PAULA', 'FERREIRA'),
    ('001', '   302', 'ROBERTO CARLOS MENDES', 'MENDES', 'ROBERTO CARLOS', 'MENDES'),
    ('001', '   784', 'MARCOS DE OLIVEIRA', 'OLIVEIRA', 'MARCOS', 'DE OLIVEIRA')
  ) AS v(filcli, codcli, nome_antigo, sobrenome_antigo, nome, sobrenome)
 WHERE cli.filcli = v.filcli
   AND cli.codcli = v.codcli
   AND cli.nomcli = v.nome_antigo
   AND cli.ultnom = v.sobrenome_antigo;
