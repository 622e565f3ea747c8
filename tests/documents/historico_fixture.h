// The DAVs the history tests trace, on top of the demo store (all of client 950, Helena Moura,
// unless said otherwise; seller VENDEDOR unless said otherwise):
//   001-O/950  open, 10/03/2024 10:00, to her home (CENTRO):
//              item 1, 2 shirts, invoiced into note 9501, whose delivery item (picked and
//              delivered) waits for VINCULA_ROMANEIO to reach manifest 9501 (delivered), where
//              the note has its line; the note went on as remittance 9502, returned by 9503,
//              sent again by 9504 (a fourth level, never listed);
//              item 2, jeans, picked onto load 9502 (open) through the DAV item;
//              item 3, 4 caps: one missing, the rest to pick
//   001-O/951  sold, 20/03/2024 16:30, seller CAMPINAS; two equal items of one cap each, to her
//              office (ZONA SUL)
//   001-S/952  open, 05/04/2024, a service order of jeans with a delivery item of its own
//   001-P/953  pre-sale, 15/03/2024
//   001-O/954  cancelled, 01/02/2024
//   001-O/955  of client "  9'50" (Joana D'Arc), 12/03/2024
//   001-O/952  of client 209, with a delivery item to pick (the type the separations page reads)
// Unit weight and volume: shirt 0,25 / 0,002; jeans 0,8 / 0,005; cap 0,15 / 0,001.
#pragma once
#include "dav_fixture.h"
#include <QString>

// Each sale item names the one it came from in filori, numori and iteori, so 9504 leads back
// through 9503 and 9502 to 9501, and the return 9503 carries -2 pieces. The number 00000952 occurs
// with type S for client 950 and type O for client 209, so a DAV is found only by branch, type and
// number together. For DAV 950 the weights give 2 x 0.25 + 0.8 + 4 x 0.15 = 1.9 and the volumes
// 0.004 + 0.005 + 0.004 = 0.013. The code '  9''50' is stored with one apostrophe, in six
// characters.
inline const QString kHistoricoFixture = uR"SQL(
UPDATE tt_gra SET pesbru = 0.25, volume = 0.002 WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 12;
UPDATE tt_gra SET pesbru = 0.8, volume = 0.005 WHERE filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = 12;
UPDATE tt_gra SET pesbru = 0.15, volume = 0.001 WHERE filmat = '001' AND codmat = '    3' AND codcor = 100 AND codtam = 100;
UPDATE td_nat SET natden = '5102', natfor = '6102' WHERE codtab = 5102;
INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES
  (5949, 'REMESSA DE MERCADORIA', '5949', '6949'), (1949, 'RETORNO DE REMESSA', '1949', '2949')
ON CONFLICT DO NOTHING;

INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, flgtip, signat) VALUES
  ('001', '   950', 'HELENA', 'MOURA', 0, 2),
  ('001', '  9''50', 'JOANA', 'D''ARC', 0, 2);
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, bairro, nomcid, sigest, regiao) VALUES
  ('001', '   950', '001', 1, 'RUA AUGUSTA', '10', 'CONSOLAÇÃO', 'SÃO PAULO', 'SP', 1),
  ('001', '   950', '001', 2, 'AVENIDA IBIRAPUERA', '2000', 'MOEMA', 'SÃO PAULO', 'SP', 3),
  ('001', '  9''50', '001', 1, 'RUA DAS FLORES', '5', 'CENTRO', 'SÃO PAULO', 'SP', 1);

INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument, filfat, numfat,
                    filcob, numcob, filven, codven, filapr, codapr, filpgt, codpgt, ped_em, datent, vlrtot,
                    vlrdes, sinal, qtdpar, vlrpar, filadi, seqadi, vlradi, predav)
VALUES
  ('001', 'O', '00000950', 'A', '001', 1, '001', '   950', '001', 1, '001', 1, '001', 1, '001', '     3',
   '001', '     2', '001', '  1', TIMESTAMP '2024-03-10 10:00:00', TIMESTAMP '2024-03-15 00:00:00', 700.00,
   10.00, 100.00, 3, 200.00, '001', '        77', 50.00, 'D'),
  ('001', 'O', '00000951', 'E', '001', 1, '001', '   950', '001', 1, '001', 1, '001', 1, '001', '     4',
   NULL, NULL, '001', '  1', TIMESTAMP '2024-03-20 16:30:00', NULL, 300.00, 0, 0, 1, 300.00, NULL, NULL, NULL, 'D'),
  ('001', 'S', '00000952', 'A', '001', 1, '001', '   950', '001', 1, '001', 1, '001', 1, '001', '     3',
   NULL, NULL, '001', '  1', TIMESTAMP '2024-04-05 09:00:00', NULL, 120.00, 0, 0, 1, 120.00, NULL, NULL, NULL, 'D'),
  ('001', 'P', '00000953', 'A', '001', 1, '001', '   950', '001', 1, '001', 1, '001', 1, '001', '     3',
   NULL, NULL, '001', '  1', TIMESTAMP '2024-03-15 11:00:00', NULL, 80.00, 0, 0, 1, 80.00, NULL, NULL, NULL, 'P'),
  ('001', 'O', '00000954', 'C', '001', 1, '001', '   950', '001', 1, '001', 1, '001', 1, '001', '     3',
   NULL, NULL, '001', '  1', TIMESTAMP '2024-02-01 08:00:00', NULL, 60.00, 0, 0, 1, 60.00, NULL, NULL, NULL, 'D'),
  ('001', 'O', '00000955', 'A', '001', 1, '001', '  9''50', '001', 1, '001', 1, '001', 1, '001', '     3',
   NULL, NULL, '001', '  1', TIMESTAMP '2024-03-12 12:00:00', NULL, 45.00, 0, 0, 1, 45.00, NULL, NULL, NULL, 'D'),
  ('001', 'O', '00000952', 'A', '001', 1, '001', '   209', '001', 1, '001', 1, '001', 1, '001', '     3',
   NULL, NULL, '001', '  1', TIMESTAMP '2024-04-05 09:30:00', NULL, 99.00, 0, 0, 1, 99.00, NULL, NULL, NULL, 'D');

INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, codmul, tipent, qtdite,
                    qtdent, vlrite, vlrent, vlrcus, vlrpgt, flgest, filive, seqive, numive, filend, numend, numfor)
VALUES
  ('001', 'O', '00000950', 1, 1, '001', '    1', 1, 12, 0, '1', 2, 0, 45.00, 49.90, 90.00, 99.80, 'E',
   '001', '      9501', 1, NULL, NULL, 'EXT-1'),
  ('001', 'O', '00000950', 2, 2, '001', '    2', 3, 12, 0, '1', 1, 0, 159.90, 159.90, 159.90, 159.90, 'A',
   NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000950', 3, 3, '001', '    3', 100, 100, 0, '1', 4, 0, 39.90, 39.90, 159.60, 159.60, 'A',
   NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000951', 1, 1, '001', '    3', 100, 100, 0, '1', 1, 0, 39.90, 39.90, 39.90, 39.90, 'E',
   NULL, NULL, NULL, '001', 2, NULL),
  ('001', 'O', '00000951', 2, 2, '001', '    3', 100, 100, 0, '1', 1, 0, 39.90, 39.90, 39.90, 39.90, 'E',
   NULL, NULL, NULL, '001', 2, NULL),
  ('001', 'S', '00000952', 1, 1, '001', '    2', 3, 12, 0, '1', 1, 0, 120.00, 120.00, 120.00, 120.00, 'A',
   NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'P', '00000953', 1, 1, '001', '    1', 1, 12, 0, '0', 1, 0, 80.00, 80.00, 80.00, 80.00, 'A',
   NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000954', 1, 1, '001', '    1', 1, 12, 0, '0', 1, 0, 60.00, 60.00, 60.00, 60.00, 'C',
   NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000955', 1, 1, '001', '    3', 100, 100, 0, '0', 1, 0, 45.00, 45.00, 45.00, 45.00, 'A',
   NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000952', 1, 1, '001', '    1', 1, 12, 0, '1', 3, 0, 33.00, 33.00, 99.00, 99.00, 'A',
   NULL, NULL, NULL, NULL, NULL, NULL);

-- Note 9501 and the documents that went on from it, a level each.
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu,
                    filven, codven, filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt,
                    codnat, ufloja, codctr, vlrnot, descon, vlrliq, modnot)
VALUES
  ('001', '      9501', '001', '1 ', '  9501', 0, TIMESTAMP '2024-03-10 11:00:00', 'Q', 'T', '001', '     2',
   '001', '     3', '001', '   950', '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'T', '1', 99.80, 9.80, 90.00, '55'),
  ('001', '      9502', '001', '1 ', '  9502', 2, TIMESTAMP '2024-03-11 09:00:00', 'A', 'T', '001', '     2',
   '001', '     3', '001', '   950', '001', 1, '001', 1, '001', 1, '001', '  1', 5949, 'F', '1', 90.00, 0, 90.00, '55'),
  ('001', '      9503', '001', '1 ', '  9503', 0, TIMESTAMP '2024-03-12 09:00:00', 'C', 'T', '001', '     2',
   '001', '     3', '001', '   950', '001', 1, '001', 1, '001', 1, '001', '  1', 1949, 'T', '1', 90.00, 0, 90.00, '55'),
  ('001', '      9504', '001', '1 ', '  9504', 0, TIMESTAMP '2024-03-13 09:00:00', 'A', 'T', '001', '     2',
   '001', '     3', '001', '   950', '001', 1, '001', 1, '001', 1, '001', '  1', 5949, 'T', '1', 90.00, 0, 90.00, '55');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filori, numori, iteori, sitkit,
                    sitmov, lanest, tippro, tip001, qtdmov, vlrmov, filvdd, codvdd)
VALUES
  ('001', '      9501', 1, '001', '    1', 1, 12, 0, NULL, NULL, NULL, '2', 'N', 'S', '0', 'M', 2, 99.80, '001', '     3'),
  ('001', '      9502', 1, '001', '    1', 1, 12, 0, '001', '      9501', 1, '2', 'N', 'S', '0', 'M', 2, 90.00, '001', '     3'),
  ('001', '      9503', 1, '001', '    1', 1, 12, 0, '001', '      9502', 1, '2', 'N', 'S', '0', 'M', -2, -90.00, '001', '     3'),
  ('001', '      9504', 1, '001', '    1', 1, 12, 0, '001', '      9503', 1, '2', 'N', 'S', '0', 'M', 2, 90.00, '001', '     3');

-- Manifest 9501 (delivered) holds note 9501 through its line; load 9502 (open) of Paulo carries
-- the jeans of DAV 950 as the distribution set it.
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filtra, codtra, tiptra, vlrfre, placas, observ, filusu,
                    codusu, datope, flgest, signat)
VALUES
  ('001', '      9501', '001', '   211', 'O', '001', '   212', 'T', 35.00, 'HIS9501', 'PORTARIA LATERAL', '001',
   '     2', TIMESTAMP '2024-03-11 07:00:00', 'E', 0),
  ('001', '      9502', '001', '   211', 'O', NULL, NULL, NULL, NULL, 'HIS9502', NULL, '001', '     2',
   TIMESTAMP '2024-03-12 07:00:00', 'A', 0);
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, filcli, codcli, filusu, codusu, datope)
VALUES ('001', '      9501', '001', '      9501', '', 'N', 'E', '001', '   950', '001', '     2',
        TIMESTAMP '2024-03-11 07:00:00');

INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, filive, seqive, numive, contem, qtdfal, flgest, filrom,
                    seqrom, filusu, codusu, signat, datsep)
VALUES
  ('001', NULL, NULL, NULL, NULL, '001', '      9501', 1, 2, NULL, 'E', NULL, NULL, '001', '     2', 0,
   TIMESTAMP '2024-03-10 15:00:00'),
  ('001', '001', 'O', '00000950', 2, NULL, NULL, NULL, 1, NULL, 'P', '001', '      9502', '001', '     2', 0,
   TIMESTAMP '2024-03-12 06:00:00'),
  ('001', '001', 'O', '00000950', 3, NULL, NULL, NULL, NULL, 1, 'F', NULL, NULL, '001', '     2', 0, NULL),
  ('001', '001', 'O', '00000950', 3, NULL, NULL, NULL, NULL, NULL, 'A', NULL, NULL, '001', '     2', 0, NULL),
  ('001', '001', 'S', '00000952', 1, NULL, NULL, NULL, NULL, NULL, 'A', NULL, NULL, '001', '     2', 0, NULL),
  ('001', '001', 'O', '00000952', 1, NULL, NULL, NULL, NULL, NULL, 'A', NULL, NULL, '001', '     2', 0, NULL);
)SQL"_s;

// A suite's database with the demo store, the print tests' DAVs and the history's.
inline DatabaseSuite *AbreBancoHistorico(const QString &hint)
{
    // The print DAVs stay in the same database, so a listing without a client filter can show
    // O/900 and S/901 as well; they belong to partners 901 and 201 and don't appear for client
    // 950. Their order dates move with the clock, while the ones added here are fixed between
    // February and April 2024, so a period within those months leaves them out. A change to the
    // print fixture also changes what the history tests start from.
    DatabaseSuite *suite = AbreBancoDav(hint);
    // This runs after the demo store because it begins by setting weight, volume and the codes of
    // operation 5102 on rows that must already exist; without them the UPDATEs would pass in
    // silence and the totals would come out wrong. Inside the script, partners precede their
    // addresses and DAVs, and sales precede their items. Item 1 of DAV 950 is the exception: it
    // names item 1 of sale 9501 before that sale is inserted further down, so the link can't be
    // one the server checks at once.
    suite->Exec(kHistoricoFixture);
    // Ownership passes on to the caller along with the pointer from AbreBancoDav.
    // TelaHistoricoTest opens one such database for its whole suite, so what one test writes is
    // still there for the next, and a test that alters these rows has to put them back or the
    // later ones trace other data.
    return suite;
}
