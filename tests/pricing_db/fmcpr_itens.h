// The listed rows of the price formation for the programming and print tests: three grade items
// of two products, bought on one invoice, each with its retail price row (markup 10, profit 20),
// read through the real view as the screen lists them, with cached updates, so a test edits
// and marks them as the screen does.
#pragma once
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/testdb.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace fmcpr {

using namespace Qt::StringLiterals;

// Seeds a small store in SQL and gives tests a cached, editable listing of its three purchase
// rows, plus a one-value reader to check the database. The seed must run before AbreItens opens
// the listing; Edita then works on that query, while Valor opens its own. In the work rows, cost
// 100 plus profit 25 makes price 125, so profit is 20% of the price, and each sale charge follows
// it: 18% gives 22.5. NUMITE is numbered by CODMAT and CODTAM, the listing's own order within the
// single document, so listed row 2 is item 2, product 901 in size 912.
inline const QString kLoja = uR"(
INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regtri) VALUES ('001', 'LOJA PRECOS', 'T', 'SP', 'N')
ON CONFLICT (codfil) DO NOTHING;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', '   501', 'FORNECEDOR DE PRECOS LTDA', 'PRECOS');
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES ('001', 1, 'VAREJO', 'R', 1);
INSERT INTO td_div (codtab, nomdiv) VALUES (91, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) VALUES (91, 91, 'VERDE', 'VERDE', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (91, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES
  (911, 91, 'P', 'PEQUENO', 1, 1), (912, 91, 'M', 'MEDIO', 2, 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (91, 'COR E TAMANHO', 91, 91);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, codgra) VALUES
  ('001', '  901', 'CAMISA PRECO', 'MANGA CURTA', 91), ('001', '  902', 'BERMUDA PRECO', 'SARJA', 91);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES
  ('001', '  901', 91, 911, 'FPV901-P'), ('001', '  901', 91, 912, 'FPV901-M'), ('001', '  902', 91, 911, 'FPV902-P');
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, markup, perluc, atu_em)
SELECT '001', 1, filmat, codmat, codcor, codtam, 50, 'R', 10, 20, TIMESTAMP '2020-01-01 10:00:00' FROM tt_gra
 WHERE codmat IN ('  901', '  902');
INSERT INTO tw_fpv (codfil, sequen, codser, numnot, numite, docume, datope, datcmp, atu_em, observ,
                    filmat, codmat, codcor, codtam, filfor, codfor, qtdmov, vlrmov, vlruni, vlrfre, vlrseg,
                    ipicom, icmcom, vlrsub, vlrtot, descon, outtax, vlrliq, cusaqs, parvlr,
                    venpis, vencof, persoc, perive, percom, perope, vlr_venpis, vlr_vencof, vlrsoc, vlrive,
                    vlrcom, vlrope, vlrire, peropefix, vlropefix, vlrluc, cusfin, perluc, precal, edprecal,
                    difpre, lucatu, edperluc, markup, vlrmrk)
SELECT '001', '0000000077', '1 ', '      123', row_number() OVER (ORDER BY codmat, codtam), 'NF 1/123',
       TIMESTAMP '2026-11-02 00:00:00', TIMESTAMP '2026-11-01 00:00:00', TIMESTAMP '2026-11-03 00:00:00',
       'Entrega parcial',
       filmat, codmat, codcor, codtam, '001', '   501', 2, 200, 100, 7, 8, 9, 18, 11, 543.21, 12, 13, 498.76, 100, 80,
       1.65, 7.6, 2.88, 18, 3, 5, 2.06, 9.5, 3.6, 22.5, 3.75, 6.25, 1.5, 3, 3.75, 25, 125, 20, 125,
       125, 0, 0, 20, 5, 100
  FROM tt_gra WHERE codmat IN ('  901', '  902');
)"_s;

// The columns the screen lists, with its computed ones (a price by profit, times the
// multiplier; the stored markup read as 0 when missing; the sale taxes and expenses summed).
inline const QString kItens = uR"(
SELECT CAST(' ' AS CHAR(1)) AS ALTERADO, CAST('F' AS CHAR(1)) AS ACASUG,
       FPV.FILPRE, FPV.CODPRE, FPV.DESPRE, FPV.CODMOE, FPV.FILMAT, FPV.CODMAT, FPV.CODCOR, FPV.CODTAM,
       FPV.REFPRO, FPV.DESMAT, FPV.ESPMAT, FPV.ITEDIV, FPV.ITESUB, FPV.CODFIL, FPV.SEQUEN, FPV.NUMITE,
       FPV.DOCUME, FPV.FILFOR, FPV.CODFOR, FPV.NOMCLI, FPV.DATOPE, FPV.DATCMP, FPV.ATU_EM, FPV.OBSERV,
       FPV.QTDMOV, FPV.VLRMOV, FPV.VLRUNI, FPV.VLRFRE, FPV.VLRSEG, FPV.IPICOM, FPV.ICMCOM, FPV.VLRSUB,
       FPV.VLRTOT, FPV.DESCON, FPV.OUTTAX, FPV.VLRLIQ, FPV.PARVLR, ABS(FPV.DESITE) AS DESITE,
       ABS(FPV.PARDES) AS PARDES, FPV.VLRIPI, FPV.PARIPI, FPV.VLRICM, FPV.PARICM, FPV.SUBITE, FPV.PARSUB,
       FPV.FREITE, FPV.PARFRE, FPV.SEGITE, FPV.PARSEG, FPV.TAXITE, FPV.PARTAX,
       COALESCE(FPV.VLR_COMCOF,0) + COALESCE(FPV.VLR_COMPIS,0) AS VLR_PISCOF,
       COALESCE(FPV.PAR_COMPIS,0) + COALESCE(FPV.PAR_COMCOF,0) AS PAR_PISCOF,
       FPV.VENPIS, FPV.VLR_VENPIS, FPV.PAR_VENPIS, FPV.VENCOF, FPV.VLR_VENCOF, FPV.PAR_VENCOF,
       FPV.PERSOC, FPV.VLRSOC, FPV.PARCTS, FPV.PERIVE, FPV.VLRIVE, FPV.PARIVE, FPV.PERCOM, FPV.VLRCOM,
       FPV.PARCOM, FPV.PEROPE, FPV.VLROPE, FPV.PAROPE, FPV.PEROPEFIX, FPV.VLROPEFIX,
       COALESCE(FPV.VLR_VENPIS,0) + COALESCE(FPV.VLR_VENCOF,0) + COALESCE(FPV.VLRSOC,0) + COALESCE(FPV.VLRIVE,0)
         + COALESCE(FPV.VLRCOM,0) + COALESCE(FPV.VLROPE,0) + COALESCE(FPV.VLRIRE,0) AS TOTVEN,
       FPV.CUSAQS, FPV.CUSFIN, FPV.PERLUC, FPV.VLRLUC, FPV.PRECAL, FPV.PRECAL AS EDPRECAL, FPV.MULTIP,
       FPV.PRECAL * FPV.MULTIP AS EDPREMUL, FPV.DIFPRE, FPV.LUCATU, FPV.PERLUC AS EDPERLUC,
       COALESCE(FPV.MARKUP,0) AS MARKUP, COALESCE(FPV.MARKUP,0) AS MARKUPCAL, COALESCE(FPV.VLRMRK,0) AS VLRMRK
  FROM TV_FPV FPV
 ORDER BY FPV.DOCUME, FPV.CODMAT, FPV.CODTAM
)"_s;

// Returns the listing already open, and the caller owns it through the unique_ptr. It inserts
// nothing itself, so the rows of kLoja must already be in the database behind the connection.
inline std::unique_ptr<Query> AbreItens(Connection &cn)
{
    auto q = std::make_unique<Query>(&cn);
    q->SQL().SetText(kItens);
    // Set before Open, so the rows are under cached updates from the first edit: a Post then stays
    // in the query's memory instead of writing to the database.
    q->SetCachedUpdates(true);
    q->Open();
    return q;
}

// Sets a column of the listed row n (1-based) as the screen's editors do.
inline void Edita(Query &q, int linha, const char *campo, const QVariant &valor)
{
    // Moves the query's cursor and leaves it there, so after the call the edited row is the
    // current one. Edit acts on the current row, which is why the move comes first.
    q.SetRecNo(linha);
    q.Edit();
    q.FieldByName(QLatin1String(campo)).SetValue(valor);
    // Closes the edit of this one column, so every call is a complete edit and post. On a query
    // from AbreItens the new value is still only cached at this point.
    q.Post();
}

// Reads the database through a query of its own, so the cursor of a listing under test doesn't
// move and its edits still in cache don't show in the result. Only the first column of the first
// row is returned; further rows are ignored.
inline QString Valor(Connection &cn, const QString &sql)
{
    Query q(&cn);
    q.SQL().SetText(sql);
    q.Open();
    // The emptiness test runs first, so the field is not read when there is no row. No row and a
    // null value both give an empty QString, so a test that must tell them apart needs SQL that
    // does, such as a COUNT.
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

} // namespace fmcpr
