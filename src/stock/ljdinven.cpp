#include "stock/ljdinven.h"

#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "stock/ljdinvab.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

TdmInventario *dmInventario = nullptr;

const QStringList TdmInventario::kOrdens = {
    u"Nome"_s, u"Referência"_s, u"Localização"_s, u"Marca + Produto"_s, u"Dept.+ Produto"_s,
    u"Classe1 + Produto"_s, u"Classe2 + Produto"_s, u"Classe3 + Produto"_s, u"Classe4 + Produto"_s,
};

const QString TdmInventario::kOutraEstacao =
    u"Outra estação alterou ou excluiu os itens nº %1 deste inventário depois que foram carregados. "
    "Nada foi gravado: carregue o inventário novamente para ver as contagens gravadas."_s;
const QString TdmInventario::kNaoAberto =
    u"Este inventário não está mais aberto: outra estação o aplicou ou cancelou. Nada foi gravado."_s;
const QString TdmInventario::kItensEmOutroInventario =
    u"Os itens abaixo já estão em outro inventário em aberto desta filial. Nada foi gravado: exclua-os "
    "deste inventário e grave novamente.\n%1"_s;

namespace {

const QString kSqlCabecalho = uR"(SELECT INV.*, CRI.APEUSU AS CRIADOR, ENC.APEUSU AS ENCERRADOR, MUL.DESMUL
  FROM TT_INV INV
  LEFT JOIN TT_USU CRI ON CRI.FILUSU = INV.FILCRI AND CRI.CODUSU = INV.CODCRI
  LEFT JOIN TT_USU ENC ON ENC.FILUSU = INV.FILENC AND ENC.CODUSU = INV.CODENC
  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = INV.CODMUL
 WHERE INV.CODFIL = CAST(:CODFIL AS BPCHAR) AND INV.SEQUEN = CAST(:SEQUEN AS BPCHAR))"_s;

// The deciding count: the most recent one present.
const QString kContagem = u"COALESCE(IIN.CONULT, IIN.CONQUA, IIN.CONTER, IIN.CONSEG, IIN.CONPRI)"_s;

// The items with their names, location and the quantity in transit to the branch (the purchase
// items on their way, as SALDOEMTRANSITO sums them). The unit is the grade item's, else the
// product's, as the item views give it: a product registered on the product screen keeps its
// units on its grade items only. Two statements give the same rows: one finds each item's grade
// item, product, balance row and purchase items in transit by their keys, item after item (an
// inventory of a few items, or of items scattered over the store); the other reads those rows
// over the range of keys the inventory covers, in one pass each, and matches them to the items
// (an inventory of whole ranges of products: a department, a brand, a whole branch).
const QString kItensDoInventario =
    u"\n WHERE IIN.CODFIL = CAST(:CODFIL AS BPCHAR) AND IIN.SEQUEN = CAST(:SEQUEN AS BPCHAR)"_s;

// By key: the grade item, product, balance row and purchase items in transit of each item, each
// looked up by the item's whole key in its key index (a lookup of its own for each item, whatever
// the server supposes of the inventory's size).
const QString kSqlItensPorChave = uR"(SELECT IIN.*, GRA.REFPRO, GRA.CUSREP, PRO.DESMAT, PRO.ESPMAT, PRO.REFBAS,
       DIV.NOMEXT AS ITEDIV, SUB.NOMEXT AS ITESUB, DIV.NOMEXT AS NOMITDIV, SUB.NOMEXT AS NOMITSUB,
       DDIV.NOMDIV, DSUB.NOMSUB, MED.UNIMED,
       RPAD(COALESCE(FORMATALOCALIZACAO(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, GRA.LOCALI), ''), 40) AS LOCALI,
       COALESCE(IIN.CONULT, IIN.CONQUA, IIN.CONTER, IIN.CONSEG, IIN.CONPRI, 0) - COALESCE(IIN.QTDEST, 0) AS DIFERE,
       CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP, MAR.DESMAR,
       COALESCE(TRA.QTDMOV, 0) AS EM_TRANSITO
  FROM TT_IIN IIN
 INNER JOIN TT_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN
 CROSS JOIN LATERAL (SELECT G.* FROM TT_GRA G
                      WHERE G.FILMAT = IIN.FILMAT AND G.CODMAT = IIN.CODMAT
                        AND G.CODCOR = IIN.CODCOR AND G.CODTAM = IIN.CODTAM OFFSET 0) GRA
 CROSS JOIN LATERAL (SELECT P.* FROM TT_PRO P WHERE P.FILMAT = IIN.FILMAT AND P.CODMAT = IIN.CODMAT OFFSET 0) PRO
 INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
 INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV
 INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
 INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
 INNER JOIN TD_MED MED ON MED.CODTAB = COALESCE(GRA.UNIDAD, PRO.UNIDAD)
  LEFT JOIN TD_CL1 CL1 ON CL1.CODTAB = PRO.CLASS1
  LEFT JOIN TD_CL2 CL2 ON CL2.CODTAB = PRO.CLASS2
  LEFT JOIN TD_CL3 CL3 ON CL3.CODTAB = PRO.CLASS3
  LEFT JOIN TD_CL4 CL4 ON CL4.CODTAB = PRO.CLASS4
  LEFT JOIN TD_DEP DEP ON DEP.CODTAB = PRO.DEPART
  LEFT JOIN TT_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR
  LEFT JOIN LATERAL (SELECT S.* FROM TT_SAL S
                      WHERE S.CODFIL = IIN.CODFIL AND S.FILMAT = IIN.FILMAT AND S.CODMAT = IIN.CODMAT
                        AND S.CODCOR = IIN.CODCOR AND S.CODTAM = IIN.CODTAM
                        AND S.CODMUL = COALESCE(INV.CODMUL, 0) OFFSET 0) SAL ON TRUE
  LEFT JOIN LATERAL (SELECT SUM(ICO.QTDMOV) AS QTDMOV
                       FROM TT_ICO ICO
                      WHERE ICO.FILMAT = IIN.FILMAT AND ICO.CODMAT = IIN.CODMAT AND ICO.CODCOR = IIN.CODCOR
                        AND ICO.CODTAM = IIN.CODTAM AND ICO.SITMOV = 'T' AND ICO.CODFIL = IIN.CODFIL
                        AND (INV.CODMUL IS NULL OR ICO.CODMUL = INV.CODMUL)) TRA ON TRUE)"_s
    + kItensDoInventario;

// Over the range: FAIXA gives the products' FILMAT of the inventory's items, the lowest and the
// highest of their CODMAT, and the inventory's sub-stock; for an inventory of one FILMAT (the
// usual one) they are those of its first and last item by key, two probes of the items' key
// index, and only one of several FILMAT reads its items for them. Each of the grade items,
// products, balance rows of the branch (of the sub-stock; the main stock, 0, for an inventory of
// every sub-stock) and purchase items in transit to the branch (of the sub-stock, or of every
// one, summed by grade item) is read from the start of that range to its end in its key index,
// once, with the columns the list shows alone; the range holds rows no item asks for (codes
// between theirs), which the joins by key leave out. A product's names of classes, department
// and brand are joined once per product, the names of colours and sizes once per colour and
// size. Written in the order the server is to join them (AjustesDaCarga), each of those read
// over the range matched to the items by hashing it.
const QString kSqlItensPorFaixa = uR"(WITH FAIXA AS MATERIALIZED (
  SELECT CASE WHEN DE.FILMAT = ATE.FILMAT THEN ARRAY[DE.FILMAT]
              ELSE (SELECT ARRAY_AGG(DISTINCT I.FILMAT) FROM TT_IIN I
                     WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)) END AS FILMATS,
         CASE WHEN DE.FILMAT = ATE.FILMAT THEN DE.CODMAT
              ELSE (SELECT MIN(I.CODMAT) FROM TT_IIN I
                     WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)) END AS DE,
         CASE WHEN DE.FILMAT = ATE.FILMAT THEN ATE.CODMAT
              ELSE (SELECT MAX(I.CODMAT) FROM TT_IIN I
                     WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)) END AS ATE,
         (SELECT V.CODMUL FROM TT_INV V
           WHERE V.CODFIL = CAST(:CODFIL AS BPCHAR) AND V.SEQUEN = CAST(:SEQUEN AS BPCHAR)) AS CODMUL
    FROM (SELECT I.FILMAT, I.CODMAT FROM TT_IIN I
           WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)
           ORDER BY I.FILMAT, I.CODMAT LIMIT 1) DE
   CROSS JOIN (SELECT I.FILMAT, I.CODMAT FROM TT_IIN I
                WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)
                ORDER BY I.FILMAT DESC, I.CODMAT DESC LIMIT 1) ATE)
SELECT IIN.*, GRA.REFPRO, GRA.CUSREP, PRO.DESMAT, PRO.ESPMAT, PRO.REFBAS,
       COR.NOMEXT AS ITEDIV, TAM.NOMEXT AS ITESUB, COR.NOMEXT AS NOMITDIV, TAM.NOMEXT AS NOMITSUB,
       COR.NOMDIV, TAM.NOMSUB, MED.UNIMED,
       RPAD(COALESCE(FORMATALOCALIZACAO(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, GRA.LOCALI), ''), 40) AS LOCALI,
       COALESCE(IIN.CONULT, IIN.CONQUA, IIN.CONTER, IIN.CONSEG, IIN.CONPRI, 0) - COALESCE(IIN.QTDEST, 0) AS DIFERE,
       PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4, PRO.DESDEP, PRO.DESMAR,
       COALESCE(TRA.QTDMOV, 0) AS EM_TRANSITO
  FROM TT_IIN IIN
 INNER JOIN (SELECT G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM, G.REFPRO, G.CUSREP, G.LOCALI, G.UNIDAD
               FROM TT_GRA G
              WHERE G.FILMAT = ANY (CAST((SELECT F.FILMATS FROM FAIXA F) AS BPCHAR[]))
                AND G.CODMAT BETWEEN (SELECT F.DE FROM FAIXA F) AND (SELECT F.ATE FROM FAIXA F)) GRA
         ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM
 INNER JOIN (SELECT P.FILMAT, P.CODMAT, P.DESMAT, P.ESPMAT, P.REFBAS, P.UNIDAD, P.SIGNAT,
                    CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP, MAR.DESMAR
               FROM TT_PRO P
               LEFT JOIN TD_CL1 CL1 ON CL1.CODTAB = P.CLASS1
               LEFT JOIN TD_CL2 CL2 ON CL2.CODTAB = P.CLASS2
               LEFT JOIN TD_CL3 CL3 ON CL3.CODTAB = P.CLASS3
               LEFT JOIN TD_CL4 CL4 ON CL4.CODTAB = P.CLASS4
               LEFT JOIN TD_DEP DEP ON DEP.CODTAB = P.DEPART
               LEFT JOIN TT_MAR MAR ON MAR.FILMAR = P.FILMAR AND MAR.CODMAR = P.CODMAR AND MAR.ITEMAR = P.ITEMAR
              WHERE P.FILMAT = ANY (CAST((SELECT F.FILMATS FROM FAIXA F) AS BPCHAR[]))
                AND P.CODMAT BETWEEN (SELECT F.DE FROM FAIXA F) AND (SELECT F.ATE FROM FAIXA F) OFFSET 0) PRO
         ON PRO.FILMAT = IIN.FILMAT AND PRO.CODMAT = IIN.CODMAT
 INNER JOIN (SELECT DIV.CODITE, DIV.NOMEXT, DDIV.NOMDIV
               FROM TT_DIV DIV INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV OFFSET 0) COR
         ON COR.CODITE = GRA.CODCOR
 INNER JOIN (SELECT SUB.CODITE, SUB.NOMEXT, DSUB.NOMSUB
               FROM TT_SUB SUB INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB OFFSET 0) TAM
         ON TAM.CODITE = GRA.CODTAM
 INNER JOIN TD_MED MED ON MED.CODTAB = COALESCE(GRA.UNIDAD, PRO.UNIDAD)
  LEFT JOIN (SELECT S.FILMAT, S.CODMAT, S.CODCOR, S.CODTAM, S.LOCAL1, S.LOCAL2, S.LOCAL3
               FROM TT_SAL S
              WHERE S.CODFIL = CAST(:CODFIL AS BPCHAR) AND S.FILMAT = ANY (CAST((SELECT F.FILMATS FROM FAIXA F) AS BPCHAR[]))
                AND S.CODMAT BETWEEN (SELECT F.DE FROM FAIXA F) AND (SELECT F.ATE FROM FAIXA F)
                AND S.CODMUL = COALESCE((SELECT F.CODMUL FROM FAIXA F), 0)) SAL
         ON SAL.FILMAT = IIN.FILMAT AND SAL.CODMAT = IIN.CODMAT AND SAL.CODCOR = IIN.CODCOR AND SAL.CODTAM = IIN.CODTAM
  LEFT JOIN (SELECT ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, SUM(ICO.QTDMOV) AS QTDMOV
               FROM TT_ICO ICO
              WHERE ICO.SITMOV = 'T' AND ICO.CODFIL = CAST(:CODFIL AS BPCHAR)
                AND ICO.FILMAT = ANY (CAST((SELECT F.FILMATS FROM FAIXA F) AS BPCHAR[]))
                AND ICO.CODMAT BETWEEN (SELECT F.DE FROM FAIXA F) AND (SELECT F.ATE FROM FAIXA F)
                AND ((SELECT F.CODMUL FROM FAIXA F) IS NULL OR ICO.CODMUL = (SELECT F.CODMUL FROM FAIXA F))
              GROUP BY ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM) TRA
         ON TRA.FILMAT = IIN.FILMAT AND TRA.CODMAT = IIN.CODMAT AND TRA.CODCOR = IIN.CODCOR AND TRA.CODTAM = IIN.CODTAM)"_s
    + kItensDoInventario
    + u"\n   AND EXISTS (SELECT 1 FROM TT_INV INV"
      " WHERE INV.CODFIL = CAST(:CODFIL AS BPCHAR) AND INV.SEQUEN = CAST(:SEQUEN AS BPCHAR))"_s;

// What chooses between them: the inventory's highest item number (its items' count, give or take
// the numbers of removed ones) and how many products its range of keys holds, counted up to one
// more than that (the first and the last item by key give the range; across several FILMAT
// every product of those in between counts).
const QString kSqlTamanho = uR"(SELECT N.ITENS,
       CASE WHEN DE.FILMAT = ATE.FILMAT
            THEN (SELECT COUNT(*) FROM (SELECT 1 FROM TT_PRO P
                                         WHERE P.FILMAT = DE.FILMAT AND P.CODMAT BETWEEN DE.CODMAT AND ATE.CODMAT
                                         LIMIT N.ITENS + 1) X)
            ELSE (SELECT COUNT(*) FROM (SELECT 1 FROM TT_PRO P
                                         WHERE P.FILMAT BETWEEN DE.FILMAT AND ATE.FILMAT
                                         LIMIT N.ITENS + 1) X) END AS PRODUTOS
  FROM (SELECT MAX(I.NUMITE) AS ITENS FROM TT_IIN I
         WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)) N
 CROSS JOIN (SELECT I.FILMAT, I.CODMAT FROM TT_IIN I
              WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)
              ORDER BY I.FILMAT, I.CODMAT LIMIT 1) DE
 CROSS JOIN (SELECT I.FILMAT, I.CODMAT FROM TT_IIN I
              WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)
              ORDER BY I.FILMAT DESC, I.CODMAT DESC LIMIT 1) ATE)"_s;

// The reading over the range pays from an inventory of this many items whose range holds no more
// products than it has items (whole products, or most of each); below it, or over a range mostly
// of other products, each item is found by key.
constexpr int kItensPorFaixa = 100;

// The orders of the list, by the columns the statements give; equal keys by item number, so
// that both statements give the rows in one order.
const QStringList kOrdensSql = {
    u"DESMAT, ESPMAT, ITEDIV, ITESUB, NUMITE"_s,
    u"REFPRO, NUMITE"_s,
    u"LOCALI, NUMITE"_s,
    u"DESMAR, DESMAT, NUMITE"_s,
    u"DESDEP, DESMAT, NUMITE"_s,
    u"CLASS1, DESMAT, NUMITE"_s,
    u"CLASS2, DESMAT, NUMITE"_s,
    u"CLASS3, DESMAT, NUMITE"_s,
    u"CLASS4, DESMAT, NUMITE"_s,
};

// The header: only the changes of the columns the screen shows, on the row in the state read.
const QStringList kModificaCabecalho = {
    u"UPDATE TT_INV SET TITINV = :TITINV, FILCRI = :FILCRI, CODCRI = :CODCRI, DATCRI = :DATCRI,"_s,
    u"       FILENC = :FILENC, CODENC = :CODENC, DATENC = :DATENC, FLGEST = :FLGEST, CODMUL = :CODMUL"_s,
    u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND FLGEST = :OLD_FLGEST"_s,
};
// Items: a changed or removed row must still hold the last count read (nulls equal).
const QStringList kInsereItem = {
    u"INSERT INTO TT_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDEST, CONPRI, CONULT, RESERV)"_s,
    u"VALUES (:CODFIL, :SEQUEN, :NUMITE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :QTDEST, :CONPRI, :CONULT, :RESERV)"_s,
};
const QStringList kModificaItem = {
    u"UPDATE TT_IIN SET FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM,"_s,
    u"       QTDEST = :QTDEST, CONPRI = :CONPRI, CONULT = :CONULT, RESERV = :RESERV"_s,
    u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE"_s,
    u"   AND CONULT IS NOT DISTINCT FROM CAST(:OLD_CONULT AS NUMERIC)"_s,
};
const QStringList kExcluiItem = {
    u"DELETE FROM TT_IIN WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE"_s,
    u"   AND CONULT IS NOT DISTINCT FROM CAST(:OLD_CONULT AS NUMERIC)"_s,
};

const QString kSqlDadosItem = uR"(SELECT GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, GRA.CUSREP,
       DIV.NOMEXT AS ITEDIV, SUB.NOMEXT AS ITESUB, DDIV.NOMDIV, DSUB.NOMSUB,
       DIV.NOMEXT AS NOMITDIV, SUB.NOMEXT AS NOMITSUB, MED.UNIMED,
       CAST(:CODFIL AS BPCHAR) AS CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,
       COALESCE(SLE.QTDEST, 0) AS QTDEST, COALESCE(SLE.RESERV, 0) AS RESERV,
       COALESCE(SLE.EM_TRANSITO, 0) AS EM_TRANSITO,
       RPAD(COALESCE(FORMATALOCALIZACAO(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, GRA.LOCALI), ''), 40) AS LOCALI
  FROM TT_GRA GRA
 INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
 INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
 INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV
 INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
 INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
  LEFT JOIN TD_MED MED ON MED.CODTAB = COALESCE(GRA.UNIDAD, PRO.UNIDAD)
  LEFT JOIN (SELECT S.FILMAT, S.CODMAT, S.CODCOR, S.TAMORI, SUM(S.QTDEST) AS QTDEST, SUM(S.RESERV) AS RESERV,
                    SUM(SALDOEMTRANSITO(S.FILMAT, S.CODMAT, S.CODCOR, S.TAMORI, S.CODMUL, S.CODFIL)) AS EM_TRANSITO
               FROM TV_SLE S
              WHERE S.CODFIL = CAST(:CODFIL AS BPCHAR) AND S.FILMAT = CAST(:FILMAT AS BPCHAR)
                AND S.CODMAT = CAST(:CODMAT AS BPCHAR) AND S.CODCOR = CAST(:CODCOR AS INTEGER)
                AND S.TAMORI = CAST(:CODTAM AS INTEGER)
                AND (CAST(:CODMUL AS INTEGER) IS NULL OR S.CODMUL = CAST(:CODMUL AS INTEGER))
              GROUP BY S.FILMAT, S.CODMAT, S.CODCOR, S.TAMORI) SLE
         ON SLE.FILMAT = GRA.FILMAT AND SLE.CODMAT = GRA.CODMAT AND SLE.CODCOR = GRA.CODCOR AND SLE.TAMORI = GRA.CODTAM
  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = CAST(:CODFIL AS BPCHAR) AND SAL.FILMAT = GRA.FILMAT AND SAL.CODMAT = GRA.CODMAT
                      AND SAL.CODCOR = GRA.CODCOR AND SAL.CODTAM = GRA.CODTAM
                      AND SAL.CODMUL = COALESCE(CAST(:CODMUL AS INTEGER), 0)
 WHERE GRA.FILMAT = CAST(:FILMAT AS BPCHAR) AND GRA.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND GRA.CODCOR = CAST(:CODCOR AS INTEGER) AND GRA.CODTAM = CAST(:CODTAM AS INTEGER))"_s;

// The server's settings for a load of an inventory's items, while it lasts. Its plan joins
// sixteen tables: planned anew at every load (the server plans a statement with bound values for
// them at first) it costs more than a small inventory's rows; and it is priced above the
// server's threshold for compiling a statement, though it runs in a fraction of a second, so
// that compiling it would cost more than it saves. The session keeps one plan of each statement
// for any inventory and compiles none. A plan for any inventory cannot count its rows, so the
// join methods are the statement's own: by key, item after item (nested loops over the key
// indexes; supposing thousands of items for any inventory, the server would rather read whole
// tables); over the range, each table read once and matched by hashing, in the order written
// (joined item after item, a range would be read again for every item). The settings come back
// after (a failure of that leaves them as set here: nothing but speed changes).
class AjustesDaCarga {
public:
    AjustesDaCarga(Connection &db, bool porFaixa) : db_(db), ajustes_(TdmInventario::AjustesDoServidor(porFaixa))
    {
        QStringList lidos, novos;
        for (const auto &[nome, valor] : ajustes_) {
            lidos << u"current_setting('%1')"_s.arg(nome);
            novos << u"set_config('%1', '%2', false)"_s.arg(nome, valor);
        }
        Query q(&db_);
        q.SQL().SetText(u"SELECT "_s + lidos.join(u", "_s) + u", "_s + novos.join(u", "_s));
        q.Open();
        for (int i = 0; i < ajustes_.size(); ++i)
            ajustes_[i].second = q.Fields(i).AsString();
    }
    ~AjustesDaCarga()
    {
        try {
            QStringList volta;
            for (int i = 0; i < ajustes_.size(); ++i)
                volta << u"set_config('%1', :V%2, false)"_s.arg(ajustes_[i].first).arg(i);
            Query q(&db_);
            q.SQL().SetText(u"SELECT "_s + volta.join(u", "_s));
            for (int i = 0; i < ajustes_.size(); ++i)
                q.ParamByName(u"V%1"_s.arg(i)).SetAsString(ajustes_[i].second);
            q.Open();
        } catch (const std::exception &) {
        }
    }

private:
    Q_DISABLE_COPY_MOVE(AjustesDaCarga)
    Connection &db_;
    QList<std::pair<QString, QString>> ajustes_;   // name and value: to set, then the one found
};

bool vazio(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

bool mesmoNumero(const QVariant &a, const QVariant &b)
{
    if (vazio(a) || vazio(b))
        return vazio(a) && vazio(b);
    return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
}

// Every row of the query in turn, hidden ones (filter, removed rows when asked) included.
template <typename F>
void percorreTodas(Query &q, bool excluidas, F f)
{
    const bool filtrada = q.Filtered();
    if (q.Editing())
        q.Post();
    q.DisableControls();
    q.SetFiltered(false);
    q.SetUpdateRecordTypes(true, true, true, excluidas);
    for (q.First(); !q.Eof(); q.Next())
        f();
    q.SetUpdateRecordTypes(true, true, true, false);
    q.SetFiltered(filtrada);
    q.EnableControls();
}

} // namespace

TdmInventario::TdmInventario(QObject *owner, Connection *db)
    : QObject(owner), db_(db ? db : &SharedDatabase())
{
    setObjectName(u"dmInventario"_s);
    quInventario = new Query(db_, this);
    quInventario->setObjectName(u"quInventario"_s);
    quInventario->SQL().SetText(kSqlCabecalho);
    quInventario->SetCachedUpdates(true);
    UpdateInventario = new TLOJARAUpdateSQL(this);
    UpdateInventario->setObjectName(u"UpdateInventario"_s);
    UpdateInventario->SetModifySQL(kModificaCabecalho);
    quInventario->SetUpdateObject(UpdateInventario);

    quDin_ItensInventario = new Query(db_, this);
    quDin_ItensInventario->setObjectName(u"quDin_ItensInventario"_s);
    quDin_ItensInventario->SetCachedUpdates(true);
    UpdateItensInventario = new TLOJARAUpdateSQL(this);
    UpdateItensInventario->setObjectName(u"UpdateItensInventario"_s);
    UpdateItensInventario->SetInsertSQL(kInsereItem);
    UpdateItensInventario->SetModifySQL(kModificaItem);
    UpdateItensInventario->SetDeleteSQL(kExcluiItem);
    quDin_ItensInventario->SetUpdateObject(UpdateItensInventario);

    qr_AddItensInventario = new Query(db_, this);
    qr_AddItensInventario->setObjectName(u"qr_AddItensInventario"_s);
    qr_AddItensInventario->SQL().SetText(kSqlDadosItem);
    qrProdutoKIT = new Query(db_, this);
    qrProdutoKIT->setObjectName(u"qrProdutoKIT"_s);
    qrProdutoKIT->SQL().SetText(u"SELECT * FROM TT_KIT WHERE FILMAT = CAST(:FILMAT AS BPCHAR) AND CODMAT = CAST(:CODMAT AS BPCHAR)"_s);
    if (!dmInventario)
        dmInventario = this;
}

TdmInventario::~TdmInventario()
{
    if (dmInventario == this)
        dmInventario = nullptr;
}

QString TdmInventario::NumeroPreenchido(const QString &numero)
{
    const QString n = numero.trimmed();
    return n.isEmpty() ? QString() : n.rightJustified(10, u' ');
}

bool TdmInventario::AbreCabecalho(const QString &codfil, const QString &sequen)
{
    Query &q = *quInventario;
    q.Close();
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    q.Open();
    return !q.IsEmpty();
}

QList<std::pair<QString, QString>> TdmInventario::AjustesDoServidor(bool porFaixa)
{
    QList<std::pair<QString, QString>> ajustes = {{u"jit"_s, u"off"_s},
                                                  {u"plan_cache_mode"_s, u"force_generic_plan"_s}};
    if (porFaixa)
        ajustes += {{u"enable_nestloop"_s, u"off"_s}, {u"enable_mergejoin"_s, u"off"_s},
                    {u"join_collapse_limit"_s, u"1"_s}};
    else
        ajustes += {{u"enable_hashjoin"_s, u"off"_s}, {u"enable_mergejoin"_s, u"off"_s}};
    return ajustes;
}

QString TdmInventario::SqlItens(int ordem, bool somenteAtivos, bool porFaixa)
{
    QString sql = porFaixa ? kSqlItensPorFaixa : kSqlItensPorChave;
    if (somenteAtivos)
        sql += u"\n   AND PRO.SIGNAT >= 0"_s;
    sql += u"\n ORDER BY "_s + kOrdensSql.value(ordem, kOrdensSql.first());
    return sql;
}

bool TdmInventario::CargaPorFaixa(const QString &codfil, const QString &sequen)
{
    Query t(db_);
    t.SQL().SetText(kSqlTamanho);
    t.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    t.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    t.Open();
    if (t.IsEmpty())
        return false;
    const qint64 itens = t.FieldByName(u"ITENS"_s).AsLargeInt();
    return itens >= kItensPorFaixa && t.FieldByName(u"PRODUTOS"_s).AsLargeInt() <= itens;
}

void TdmInventario::AbreItens(const QString &codfil, const QString &sequen, int /*codmul*/, int ordem,
                              bool somenteAtivos)
{
    Query &q = *quDin_ItensInventario;
    q.Close();
    const bool porFaixa = CargaPorFaixa(codfil, sequen);
    q.SQL().SetText(SqlItens(ordem, somenteAtivos, porFaixa));
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    const AjustesDaCarga ajustes(*db_, porFaixa);
    q.Open();
    // only the last count and the reference are typed; DIFERE is written by the screen
    for (int i = 0; i < q.FieldCount(); ++i) {
        Field &f = q.Fields(i);
        const QString n = f.FieldName().toUpper();
        f.SetReadOnly(n != u"CONULT"_s && n != u"REFPRO"_s && n != u"DIFERE"_s);
    }
}

QVariant TdmInventario::ContagemDecisiva() const
{
    Query &q = *quDin_ItensInventario;
    for (const QString &c : {u"CONULT"_s, u"CONQUA"_s, u"CONTER"_s, u"CONSEG"_s, u"CONPRI"_s}) {
        const QVariant v = q.FieldByName(c).Value();
        if (!vazio(v))
            return v;
    }
    return {};
}

void TdmInventario::RecalculaDiferenca()
{
    Query &q = *quDin_ItensInventario;
    const QVariant contagem = ContagemDecisiva();
    const bool editando = q.Editing();
    if (!editando)
        q.Edit();
    if (vazio(contagem))
        q.FieldByName(u"DIFERE"_s).SetValue(0.0);
    else
        q.FieldByName(u"DIFERE"_s).SetValue(contagem.toDouble() - q.FieldByName(u"QTDEST"_s).AsFloat());
    if (!editando)
        q.Post();
}

QStringList TdmInventario::Valida() const
{
    QStringList erros;
    Query &h = *quInventario;
    if (h.Active() && !h.IsEmpty() && h.FieldByName(u"TITINV"_s).AsString().trimmed().isEmpty())
        erros << u"Título do Inventário deve ser informado!"_s;
    Query &q = *quDin_ItensInventario;
    if (!q.Active())
        return erros;
    percorreTodas(q, false, [&] {
        const QVariant numite = q.FieldByName(u"NUMITE"_s).Value();
        const QVariant conult = q.FieldByName(u"CONULT"_s).Value();
        if (!vazio(conult) && conult.toDouble() < 0)
            erros << u"Última contagem inválida no item nº %1!"_s.arg(numite.toString());
        if (q.FieldByName(u"REFPRO"_s).AsString().trimmed().isEmpty()) {
            if (!vazio(numite))
                erros << u"Informe a referência do produto no item nº %1!"_s.arg(numite.toString());
            else
                erros << u"Informe a referência para o último produto inserido!"_s;
        }
    });
    return erros;
}

int TdmInventario::ProximoNumeroItem()
{
    Query &q = *quDin_ItensInventario;
    int maior = 0;
    if (q.Active()) {
        const int rec = q.RecNo();
        percorreTodas(q, true, [&] { maior = std::max(maior, q.FieldByName(u"NUMITE"_s).AsInteger()); });
        if (rec > 0 && rec <= q.RecordCount())
            q.SetRecNo(rec);
    }
    Query s(db_);
    s.SQL().SetText(u"SELECT COALESCE(MAX(NUMITE), 0) FROM TT_IIN WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND SEQUEN = CAST(:SEQUEN AS BPCHAR)"_s);
    s.ParamByName(u"CODFIL"_s).SetAsString(quInventario->FieldByName(u"CODFIL"_s).AsString());
    s.ParamByName(u"SEQUEN"_s).SetAsString(quInventario->FieldByName(u"SEQUEN"_s).AsString());
    s.Open();
    return std::max(maior, s.Fields(0).AsInteger()) + 1;
}

bool TdmInventario::ObtemChaveGrade(const QString &refpro, QString &filmat, QString &codmat, int &codcor,
                                    int &codtam)
{
    Query q(db_);
    q.SQL().SetText(u"SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TT_GRA WHERE REFPRO = CAST(:REFPRO AS TEXT)"_s);
    q.ParamByName(u"REFPRO"_s).SetAsString(refpro);
    q.Open();
    if (q.IsEmpty())
        return false;
    filmat = q.Fields(0).AsString();
    codmat = q.Fields(1).AsString();
    codcor = q.Fields(2).AsInteger();
    codtam = q.Fields(3).AsInteger();
    return true;
}

bool TdmInventario::PossuiControleEmbalagem(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    Query q(db_);
    q.SQL().SetText(uR"(SELECT COUNT(*) AS NROEMB
  FROM TV_IPR_FAST GRA
 INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
 INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
 WHERE GRA.FILMAT = CAST(:FILMAT AS BPCHAR) AND GRA.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND GRA.CODCOR = CAST(:CODCOR AS INTEGER) AND GRA.CODTAM = CAST(:CODTAM AS INTEGER)
   AND COALESCE(DSUB.CODSAL, GRA.CODTAM) <> GRA.CODTAM)"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    q.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

QString TdmInventario::RecusaItem(const QString &filmat, const QString &codmat, int codcor, int codtam,
                                  const QString &refpro)
{
    Query &q = *quDin_ItensInventario;
    bool repetido = false;
    const int rec = q.RecNo();
    percorreTodas(q, false, [&] {
        if (q.RowUpdateStatus() == UpdateStatus::Inserted && vazio(q.FieldByName(u"FILMAT"_s).Value()))
            return;
        if (q.FieldByName(u"FILMAT"_s).AsString() == filmat && q.FieldByName(u"CODMAT"_s).AsString() == codmat
            && q.FieldByName(u"CODCOR"_s).AsInteger() == codcor && q.FieldByName(u"CODTAM"_s).AsInteger() == codtam
            && q.FieldByName(u"REFPRO"_s).AsString().trimmed() == refpro.trimmed())
            repetido = true;
    });
    if (rec > 0 && rec <= q.RecordCount())
        q.SetRecNo(rec);
    if (repetido)
        return u"Este produto já foi incluido neste inventário"_s;

    // an item of an open inventory of the work branch (this one too, once saved)
    TdmInventarioAberto abertos(nullptr, db_);
    abertos.AbreConflitos(u"SELECT "_s + QuotedStr(filmat) + u" AS FILMAT, "_s + QuotedStr(codmat) + u" AS CODMAT, "_s
                              + QString::number(codcor) + u" AS CODCOR, "_s + QString::number(codtam)
                              + u" AS CODTAM FROM DUAL"_s,
                          quInventario->FieldByName(u"CODFIL"_s).AsString());
    if (!abertos.qrInventario->IsEmpty())
        return u"Este produto está no inventário ["_s + abertos.qrInventario->FieldByName(u"INVENTARIO"_s).AsString()
               + u"] que esta em aberto!"_s;

    if (PossuiControleEmbalagem(filmat, codmat, codcor, codtam))
        return u"Este produto possui controle de embalagem"_s;

    qrProdutoKIT->Close();
    qrProdutoKIT->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    qrProdutoKIT->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    qrProdutoKIT->Open();
    if (!qrProdutoKIT->IsEmpty())
        return u"Este produto é um produto header de KIT e não pode ser inserido neste inventário!"_s;
    return {};
}

void TdmInventario::AbreDadosItem(const QString &codfil, int codmul, const QString &filmat, const QString &codmat,
                                  int codcor, int codtam)
{
    Query &q = *qr_AddItensInventario;
    q.Close();
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    if (codmul < 0)
        q.ParamByName(u"CODMUL"_s).Clear();
    else
        q.ParamByName(u"CODMUL"_s).SetAsInteger(codmul);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    q.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    q.Open();
}

QString TdmInventario::TravaCabecalho(const QString &codfil, const QString &sequen)
{
    Query t(db_);
    t.SQL().SetText(u"SELECT FLGEST FROM TT_INV WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND SEQUEN = CAST(:SEQUEN AS BPCHAR) FOR UPDATE"_s);
    t.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    t.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    t.Open();
    if (t.IsEmpty() || t.Fields(0).AsString() != quInventario->FieldByName(u"FLGEST"_s).OldValue().toString())
        throw EInventarioRecusado(kNaoAberto);
    return t.Fields(0).AsString();
}

QString TdmInventario::SqlItensPorNumero()
{
    return u"SELECT NUMITE, CONULT FROM TT_IIN WHERE CODFIL = CAST(:CODFIL AS BPCHAR)"
           " AND SEQUEN = CAST(:SEQUEN AS BPCHAR) AND NUMITE = ANY (CAST(:NUMITES AS INTEGER[]))"_s;
}

QStringList TdmInventario::itensAlterados(const QString &codfil, const QString &sequen)
{
    // the count each changed or removed item held when it was read, by number
    Query &q = *quDin_ItensInventario;
    QList<int> numeros;
    QHash<int, QVariant> lidos;
    percorreTodas(q, true, [&] {
        const UpdateStatus st = q.RowUpdateStatus();
        if (st != UpdateStatus::Modified && st != UpdateStatus::Deleted)
            return;
        const int numite = q.FieldByName(u"NUMITE"_s).OldValue().toInt();
        numeros << numite;
        lidos.insert(numite, q.FieldByName(u"CONULT"_s).OldValue());
    });
    if (numeros.isEmpty())
        return {};
    QStringList lista;
    for (int n : numeros)
        lista << QString::number(n);
    Query s(db_);
    s.SQL().SetText(SqlItensPorNumero());
    s.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    s.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    s.ParamByName(u"NUMITES"_s).SetAsString(u"{"_s + lista.join(u',') + u"}"_s);
    s.Open();
    QHash<int, QVariant> gravados;
    for (s.First(); !s.Eof(); s.Next())
        gravados.insert(s.Fields(0).AsInteger(), s.Fields(1).Value());
    QStringList alterados;
    for (int n : numeros) {
        const auto g = gravados.constFind(n);
        if (g == gravados.cend() || !mesmoNumero(*g, lidos.value(n)))
            alterados << QString::number(n);
    }
    return alterados;
}

QList<int> TdmInventario::numeraNovos(const QString &codfil, const QString &sequen)
{
    Query s(db_);
    s.SQL().SetText(u"SELECT COALESCE(MAX(NUMITE), 0) FROM TT_IIN WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND SEQUEN = CAST(:SEQUEN AS BPCHAR)"_s);
    s.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    s.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    s.Open();
    int proximo = s.Fields(0).AsInteger();
    Query &q = *quDin_ItensInventario;
    // above the stored ones and the rows loaded or already written, so a new number never meets
    // an old one; a row whose insert the open transaction already holds keeps its number
    percorreTodas(q, true, [&] {
        const QVariant lido = q.FieldByName(u"NUMITE"_s).OldValue();
        if (!vazio(lido))
            proximo = std::max(proximo, lido.toInt());
    });
    QList<int> novos;
    percorreTodas(q, false, [&] {
        if (q.RowUpdateStatus() != UpdateStatus::Inserted || !vazio(q.FieldByName(u"NUMITE"_s).OldValue()))
            return;
        q.Edit();
        q.FieldByName(u"NUMITE"_s).SetValueOverReadOnly(++proximo);
        q.Post();
        novos << proximo;
    });
    return novos;
}

void TdmInventario::gravaItens(const QString &codfil, const QString &sequen)
{
    Query &q = *quDin_ItensInventario;
    if (q.Editing())
        q.Post();
    const QList<int> novos = numeraNovos(codfil, sequen);
    if (!novos.isEmpty()) {
        // one after the other with the generations of the branch, so that each sees the other's
        // items: those inserted here are checked again once the lock is held
        Query trava(db_);
        trava.SQL().SetText(u"SELECT PG_ADVISORY_XACT_LOCK(HASHTEXT('TT_INV ' || CAST(:CODFIL AS TEXT)))"_s);
        trava.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        trava.Open();
    }
    const bool filtrada = q.Filtered();
    q.SetFiltered(false);
    const auto refiltra = qScopeGuard([&] { q.SetFiltered(filtrada); });
    db_->ApplyUpdates({&q});
    if (novos.isEmpty())
        return;
    QStringList numeros;
    for (int n : novos)
        numeros << QString::number(n);
    TdmInventarioAberto abertos(nullptr, db_);
    abertos.AbreConflitos(u"IIN.CODFIL = "_s + QuotedStr(codfil) + u" AND IIN.SEQUEN = "_s + QuotedStr(sequen)
                              + u" AND IIN.NUMITE IN ("_s + numeros.join(u", "_s) + u")"_s,
                          codfil);
    Query &c = *abertos.qrInventario;
    QMap<int, QStringList> porItem;
    for (c.First(); !c.Eof(); c.Next())
        porItem[c.FieldByName(u"NUMITE"_s).AsInteger()]
            << u"Item nº %1 (%2): inventário [%3]"_s.arg(c.FieldByName(u"NUMITE"_s).AsString(),
                                                       c.FieldByName(u"REFERENCIA"_s).AsString().trimmed(),
                                                       c.FieldByName(u"INVENTARIO"_s).AsString());
    QStringList linhas;
    for (const QStringList &l : porItem)
        linhas << l;
    if (!linhas.isEmpty())
        throw EInventarioRecusado(kItensEmOutroInventario.arg(linhas.join(u"\n"_s)));
}

void TdmInventario::Grava()
{
    Query &h = *quInventario;
    Query &q = *quDin_ItensInventario;
    if (h.Editing())
        h.Post();
    if (q.Active() && q.Editing())
        q.Post();
    const QString codfil = h.FieldByName(u"CODFIL"_s).AsString();
    const QString sequen = h.FieldByName(u"SEQUEN"_s).AsString();
    // Written through the connection: the caches settle when the outermost unit commits, and a
    // rollback up to then (this unit's, or that of a caller's unit this one is part of) leaves
    // every change to be written again.
    UnitOfWork unidade(*db_);
    const QString estado = TravaCabecalho(codfil, sequen);
    if (q.Active()) {
        const QStringList alterados = itensAlterados(codfil, sequen);
        if (!alterados.isEmpty())
            throw EInventarioRecusado(kOutraEstacao.arg(alterados.join(u", "_s)));
        // items are written only while the inventory is open in the database (or opened again
        // by this save)
        if (q.UpdatesPending() && estado != u"A"_s && h.FieldByName(u"FLGEST"_s).AsString() != u"A"_s)
            throw EInventarioRecusado(kNaoAberto);
    }
    db_->ApplyUpdates({&h});
    if (q.Active())
        gravaItens(codfil, sequen);
    unidade.Commit();
}

void TdmInventario::Aplica(bool dataInventario, bool todos, const QString &filusu, const QString &codusu)
{
    Query &h = *quInventario;
    Query &q = *quDin_ItensInventario;
    if (h.Editing())
        h.Post();
    if (q.Editing())
        q.Post();
    const QString codfil = h.FieldByName(u"CODFIL"_s).AsString();
    const QString sequen = h.FieldByName(u"SEQUEN"_s).AsString();
    const QStringList colunas = {u"FLGEST"_s, u"FILENC"_s, u"CODENC"_s, u"DATENC"_s};
    QVariantList antes;
    for (const QString &c : colunas)
        antes << h.FieldByName(c).Value();
    try {
        UnitOfWork unidade(*db_);
        // the header, locked, must still be open in the database
        if (TravaCabecalho(codfil, sequen) != u"A"_s)
            throw EInventarioRecusado(kNaoAberto);
        const QStringList alterados = itensAlterados(codfil, sequen);
        if (!alterados.isEmpty())
            throw EInventarioRecusado(kOutraEstacao.arg(alterados.join(u", "_s)));
        gravaItens(codfil, sequen);

        // one entry per item whose count differs, in one statement; the value at the grade
        // item's replacement cost, read by key for the rows written (every item names a grade
        // item), so the statement walks the inventory's items alone
        Query lan(db_);
        QString sql = uR"(INSERT INTO TT_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, ATU_EM, QTDMOV, VLRMOV,
                    FILUSU, CODUSU, TIPMOV, SITMOV, DOCUME, TIPLAN, CODMUL)
SELECT IIN.CODFIL, IIN.FILMAT, IIN.CODMAT, IIN.CODCOR, IIN.CODTAM, %1, AGORA(), D.DIFERE,
       ABS(D.DIFERE * COALESCE((SELECT GRA.CUSREP FROM TT_GRA GRA
                                 WHERE GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT
                                   AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM), 0)),
       CAST(:FILUSU AS TEXT), CAST(:CODUSU AS TEXT), 'A', 'N',
       TRIM(IIN.CODFIL) || '/' || TRIM(IIN.SEQUEN), CASE WHEN D.DIFERE > 0 THEN 1 ELSE 4 END,
       COALESCE(INV.CODMUL, 0)
  FROM TT_IIN IIN
 INNER JOIN TT_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN
 CROSS JOIN LATERAL (SELECT COALESCE(%2, 0) - COALESCE(IIN.QTDEST, 0) AS DIFERE) D
 WHERE IIN.CODFIL = CAST(:CODFIL AS BPCHAR) AND IIN.SEQUEN = CAST(:SEQUEN AS BPCHAR)
   AND D.DIFERE <> 0)"_s;
        const QString data = dataInventario
                                 ? u"CAST(TO_TIMESTAMP(CAST(:DATCRI AS TEXT), 'DD/MM/YYYY HH24:MI:SS') AS TIMESTAMP(0))"_s
                                 : u"AGORA()"_s;
        sql = sql.arg(data, kContagem);
        if (!todos)
            sql += u"\n   AND "_s + kContagem + u" IS NOT NULL"_s;
        lan.SQL().SetText(sql);
        lan.ParamByName(u"FILUSU"_s).SetAsString(filusu);
        lan.ParamByName(u"CODUSU"_s).SetAsString(codusu);
        lan.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        lan.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
        if (dataInventario)
            lan.ParamByName(u"DATCRI"_s).SetAsString(
                h.FieldByName(u"DATCRI"_s).AsDateTime().toString(u"dd/MM/yyyy HH:mm:ss"_s));
        lan.ExecSQL();

        h.Edit();
        h.FieldByName(u"FLGEST"_s).SetValue(u"E"_s);
        h.FieldByName(u"FILENC"_s).SetValue(filusu);
        h.FieldByName(u"CODENC"_s).SetValue(codusu);
        // the station's clock, as the closing moment
        h.FieldByName(u"DATENC"_s).SetValue(QDateTime::currentDateTime());
        h.Post();
        db_->ApplyUpdates({&h});
        unidade.Commit();
    } catch (...) {
        // the header back as it was before the application, every cached change kept
        h.Edit();
        for (int i = 0; i < colunas.size(); ++i)
            h.FieldByName(colunas[i]).SetValue(antes[i]);
        h.Post();
        throw;
    }
}
