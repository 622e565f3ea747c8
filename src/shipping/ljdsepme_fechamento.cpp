// The data of closing a picking: a DAV item or a restock-order item split in two when part of it
// stays to pick later or is missing (a DAV's sales, balance rows and batches locked first), and
// the DAV's order export file.
#include "shipping/ljdsepme.h"

#include "platform/exception.h"
#include "shipping/ljdsepme_interno.h"

#include <algorithm>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

const QString kSqlProximoItemOrcamento = uR"(SELECT COALESCE(MAX(NUMITE), 0) + 1 AS NUMITE, COALESCE(MAX(ORDITE), 0) + 1 AS ORDITE
  FROM TT_IOR
 WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED)"_s;

// The new DAV item: every column listed, the changed ones computed from the split item; its
// cost and payment are its share rounded to the cents the columns keep.
const QString kSqlDuplicaItemOrcamento = uR"(INSERT INTO TT_IOR
  (NUMITE, ORDITE, ENTREG, QTDITE, QTDENT, ATU_EM, QTDPRE, FLGEST, VLRCUS, VLRPGT,
   FILORI, TIPORI, NUMORI, ITEORI, FLGIVO,
   CODFIL, TIPPED, NUMPED, FILIVE, SEQIVE, NUMIVE, TIPENT, FILEND, NUMEND, FILRES, FILMAT, CODMAT, CODCOR, CODTAM,
   PERIPI, VLRITE, FILFOR, CODFOR, PREUNI, RESULT, VLRENT, NUMFOR, MONTAR, PHOMAR, PHOTIP, PHOISO, PHOOUT, PROMOC,
   FILPAR, CODPAR, TIPPAR, FILUSU, CODUSU, APLICA, REPETE, PERIOD, DIADUR, CODMUL, CODAMB, FILDOU, SEQDOU, FILEQP,
   SEQEQP, TIPPGT, FILRCT, SEQRCT)
SELECT CAST(:NOVO AS INTEGER), CAST(:ORDITE AS INTEGER), AGORA(), CAST(:QTD AS NUMERIC), 0, AGORA(), NULL, 'A',
       ROUND((VLRCUS / QTDITE) * CAST(:QTD AS NUMERIC), 2), ROUND((VLRPGT / QTDITE) * CAST(:QTD AS NUMERIC), 2),
       CODFIL, TIPPED, NUMPED, NUMITE, 'A',
       CODFIL, TIPPED, NUMPED, FILIVE, SEQIVE, NUMIVE, TIPENT, FILEND, NUMEND, FILRES, FILMAT, CODMAT, CODCOR, CODTAM,
       PERIPI, VLRITE, FILFOR, CODFOR, PREUNI, RESULT, VLRENT, NUMFOR, MONTAR, PHOMAR, PHOTIP, PHOISO, PHOOUT, PROMOC,
       FILPAR, CODPAR, TIPPAR, FILUSU, CODUSU, APLICA, REPETE, PERIOD, DIADUR, CODMUL, CODAMB, FILDOU, SEQDOU, FILEQP,
       SEQEQP, TIPPGT, FILRCT, SEQRCT
  FROM TT_IOR
 WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :NUMITE)"_s;

// The split item keeps the rest of each amount: the whole less exactly what the new item took.
const QString kSqlReduzItemOrcamento = uR"(UPDATE TT_IOR
   SET VLRCUS = VLRCUS - ROUND((VLRCUS / QTDITE) * CAST(:QTD AS NUMERIC), 2),
       VLRPGT = VLRPGT - ROUND((VLRPGT / QTDITE) * CAST(:QTD AS NUMERIC), 2),
       QTDITE = QTDITE - CAST(:QTD AS NUMERIC)
 WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :NUMITE)"_s;

// The reserving items of a DAV: their splits move their reservations.
const QString kItensReservados = uR"(SELECT IOR.* FROM TT_IOR IOR
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.FLGEST = 'R')"_s;

// What the splits of a DAV's items lock before the first, in the stock triggers' order: the sales
// its reserving items were invoiced into, their balance rows (missing ones created), their batches.
const QString kSqlTravaVendasDivisoes = uR"(SELECT 1 FROM TT_VEN VEN
 WHERE (VEN.CODFIL, VEN.SEQUEN) IN (SELECT I.FILIVE, I.SEQIVE FROM (%1) I)
 ORDER BY VEN.CODFIL, VEN.SEQUEN
   FOR NO KEY UPDATE OF VEN)"_s.arg(kItensReservados);
const QString kSqlTravaSaldosDivisoes = uR"(SELECT trava_saldos(COALESCE((SELECT jsonb_agg(K)
  FROM (SELECT DISTINCT filial_estoque(I.FILRES, I.CODFIL) AS CODFIL, I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM,
               COALESCE(I.CODMUL, 0) AS CODMUL
          FROM (%1) I WHERE I.FILMAT IS NOT NULL) K), CAST('[]' AS JSONB))))"_s.arg(kItensReservados);
const QString kSqlTravaLotesDivisoes = uR"(SELECT 1 FROM TT_LOT LOT
 WHERE (LOT.CODFIL, LOT.SEQUEN) IN (SELECT I.FILLOT, I.SEQLOT FROM (%1) I)
 ORDER BY LOT.CODFIL, LOT.SEQUEN
   FOR NO KEY UPDATE OF LOT)"_s.arg(kItensReservados);

const QString kSqlProximoItemReposicao = uR"(SELECT COALESCE(MAX(NUMITE), 0) + 1 AS NUMITE
  FROM TT_IPE
 WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED)"_s;

// The shares of a restock item that quantity q takes, each rounded to the cents its column
// keeps: value, ICMS base, other and exempt ICMS, ordered quantity, and the ICMS of the share's base.
const QString kSqlPartesReposicao = uR"(SELECT CODFIL, NUMPED, NUMITE,
       ROUND((VLRITE / QTDITE) * CAST(:QTD AS NUMERIC), 2) AS VLRITE,
       ROUND((BASICM / QTDITE) * CAST(:QTD AS NUMERIC), 2) AS BASICM,
       ROUND((OUTICM / QTDITE) * CAST(:QTD AS NUMERIC), 2) AS OUTICM,
       ROUND((ISEICM / QTDITE) * CAST(:QTD AS NUMERIC), 2) AS ISEICM,
       ROUND((QTDPED * CAST(:QTD AS NUMERIC)) / QTDITE, 2) AS QTDPED,
       ROUND(ROUND((BASICM / QTDITE) * CAST(:QTD AS NUMERIC), 2) * (ICMITE / 100), 2) AS VLRICM
  FROM TT_IPE
 WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND NUMITE = :NUMITE)"_s;

// The new restock item takes the shares, its unit value from its value and ordered quantity.
const QString kSqlDuplicaItemReposicao = uR"(INSERT INTO TT_IPE
  (NUMITE, VLRITE, QTDITE, FILORI, PEDORI, ITEORI, QTDCAN, QTDENT, BASICM, VLRICM, OUTICM, ISEICM, ATU_EM, QTDPED,
   VLRUNI,
   CODFIL, NUMPED, FLGEST, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, CODMOE, UNICOM, UNIVEN, IPIITE, VLRVEN, FILICO,
   SEQICO, ICMITE, VLRDES, CODBUS, CODMUL, VALCON, DATREB, FILIVE, SEQIVE, NUMIVE)
SELECT CAST(:NOVO AS INTEGER), P.VLRITE, CAST(:QTD AS NUMERIC), I.CODFIL, I.NUMPED, I.NUMITE, 0, 0, P.BASICM,
       P.VLRICM, P.OUTICM, P.ISEICM, AGORA(), P.QTDPED,
       P.VLRITE / NULLIF(P.QTDPED, 0),
       I.CODFIL, I.NUMPED, I.FLGEST, I.FILENT, I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM, I.CODMOE, I.UNICOM, I.UNIVEN,
       I.IPIITE, I.VLRVEN, I.FILICO, I.SEQICO, I.ICMITE, I.VLRDES, I.CODBUS, I.CODMUL, I.VALCON, I.DATREB, I.FILIVE,
       I.SEQIVE, I.NUMIVE
  FROM TT_IPE I
 INNER JOIN (%1) P ON P.CODFIL = I.CODFIL AND P.NUMPED = I.NUMPED AND P.NUMITE = I.NUMITE)"_s.arg(kSqlPartesReposicao);

// The split item keeps the rest of each amount: the whole less exactly the new item's share
// (its ICMS too; an ICMS not stored counts as that of its base).
const QString kSqlReduzItemReposicao = uR"(UPDATE TT_IPE I
   SET VLRITE = I.VLRITE - P.VLRITE,
       BASICM = I.BASICM - P.BASICM,
       OUTICM = I.OUTICM - P.OUTICM,
       ISEICM = I.ISEICM - P.ISEICM,
       QTDPED = I.QTDPED - P.QTDPED,
       VLRICM = COALESCE(I.VLRICM, ROUND(I.BASICM * (I.ICMITE / 100), 2)) - P.VLRICM,
       QTDITE = I.QTDITE - CAST(:QTD AS NUMERIC)
  FROM (%1) P
 WHERE P.CODFIL = I.CODFIL AND P.NUMPED = I.NUMPED AND P.NUMITE = I.NUMITE)"_s.arg(kSqlPartesReposicao);

const QString kSqlArquivoPedido = uR"(SELECT FIL.PATPED, TPR.CODCTR
  FROM TT_ORC ORC
 INNER JOIN TD_FIL FIL ON FIL.CODFIL = ORC.CODFIL
  LEFT OUTER JOIN TT_TPR TPR ON TPR.CODFIL = ORC.FILPRE AND TPR.CODPRE = ORC.CODPRE
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED)"_s;

// q with 4 decimals and "." as the decimal separator.
QString Quantidade(double q) { return QString::number(q, 'f', 4); }

// Runs the statement that copies the item and the one that reduces it; the copy must be one row.
void Divide(Connection &c, const QString &duplica, const QString &reduz, const separacao_interno::ValoresChave &valores)
{
    // the two statements take one list of values, each the ones it names
    if (separacao_interno::Executa(c, duplica, valores, true) != 1)
        throw EDatabaseError(u"O item a dividir não foi encontrado."_s);
    separacao_interno::Executa(c, reduz, valores, true);
}

}  // namespace

void TdmSeparacaoMer::TravaEstoqueDivisoes(const ChavePedido &pedido)
{
    Connection &c = Conexao();
    for (const QString &sql : {kSqlTravaVendasDivisoes, kSqlTravaSaldosDivisoes, kSqlTravaLotesDivisoes}) {
        Query q(&c);
        q.SQL().SetText(sql);
        separacao_interno::Reabre(&q, separacao_interno::Valores(pedido));
        q.Close();
    }
}

int TdmSeparacaoMer::DuplicaItemOrcamento(const ChavePedido &pedido, int numite, double quantidade)
{
    Connection &c = Conexao();
    Query proximo(&c);
    proximo.SQL().SetText(kSqlProximoItemOrcamento);
    separacao_interno::Reabre(&proximo, separacao_interno::Valores(pedido));
    const int novo = proximo.FieldByName(u"NUMITE"_s).AsInteger();
    const int ordem = proximo.FieldByName(u"ORDITE"_s).AsInteger();
    const separacao_interno::ValoresChave valores = separacao_interno::Valores(pedido)
                                 + separacao_interno::ValoresChave{{u"NUMITE"_s, QString::number(numite)},
                                                {u"NOVO"_s, QString::number(novo)},
                                                {u"ORDITE"_s, QString::number(ordem)},
                                                {u"QTD"_s, Quantidade(quantidade)}};
    Divide(c, kSqlDuplicaItemOrcamento, kSqlReduzItemOrcamento, valores);
    return novo;
}

int TdmSeparacaoMer::DuplicaItemReposicao(const ChaveReposicao &reposicao, int numite, double quantidade)
{
    Connection &c = Conexao();
    const separacao_interno::ValoresChave chave = {{u"CODFIL"_s, reposicao.codfil}, {u"NUMPED"_s, reposicao.numped}};
    const int novo = separacao_interno::Conta(c, kSqlProximoItemReposicao, chave);
    Divide(c, kSqlDuplicaItemReposicao, kSqlReduzItemReposicao,
           chave + separacao_interno::ValoresChave{{u"NUMITE"_s, QString::number(numite)},
                                {u"NOVO"_s, QString::number(novo)},
                                {u"QTD"_s, Quantidade(quantidade)}});
    return novo;
}

QString TdmSeparacaoMer::ArquivoPedido(const ChavePedido &chave)
{
    Connection &c = Conexao();
    Query q(&c);
    q.SQL().SetText(kSqlArquivoPedido);
    separacao_interno::Reabre(&q, separacao_interno::Valores(chave));
    if (q.IsEmpty())
        return QString();
    const QString caminho = q.FieldByName(u"PATPED"_s).AsString().trimmed();
    const qsizetype barra = std::max(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
    if (barra < 0)
        return QString();
    QString arquivo = caminho.left(barra + 1);   // the folder part
    const Field &contrato = q.FieldByName(u"CODCTR"_s);
    if (!contrato.IsNull())
        arquivo += u"UNIDAD"_s + contrato.AsString().trimmed() + u'\\';
    return arquivo + chave.numped + u".txt"_s;
}
