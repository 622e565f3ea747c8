-- The state texts of the delivery items (IVO/FLGEST), of the loads and manifests (ROM/FLGEST)
-- and the delivery periods of the DAV items (IOR/PERENT): the screens show these states
-- through their domain lists.
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'IVO', 'FLGEST', c, d
  FROM (VALUES (913001, 'A', 'Aberto'), (913002, 'P', 'Separado'), (913003, 'E', 'Entregue'),
               (913004, 'F', 'Em Falta'), (913005, 'C', 'Cancelado'), (913006, 'D', 'Devolver'),
               (913007, 'N', 'Não Separar'), (913008, 'O', 'Encomendado')) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom WHERE codarq = 'IVO' AND nomcpo = 'FLGEST' AND codchr = v.c);

INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'ROM', 'FLGEST', c, d
  FROM (VALUES (913011, 'A', 'Aberto'), (913012, 'F', 'Fechado'), (913013, 'E', 'Entregue'),
               (913014, 'C', 'Cancelado')) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom WHERE codarq = 'ROM' AND nomcpo = 'FLGEST' AND codchr = v.c);

INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'IOR', 'PERENT', c, d
  FROM (VALUES (913021, 'M', 'MANHÃ'), (913022, 'T', 'TARDE'), (913023, 'N', 'NOITE')) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom WHERE codarq = 'IOR' AND nomcpo = 'PERENT' AND codchr = v.c);
