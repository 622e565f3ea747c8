/*
 * Gathers what the product history shows about one item: prices, purchases, competitors' prices,
 * change logs, balances, average cost and charts. AbreProduto finds the item by reference, Item
 * turns the open row into the key, and the other methods take that key and reopen their own query.
 * Fixed statements are created with their text and only receive parameters, while the balance,
 * average cost and chart queries get a new text each time. Conexao runs before a query is opened,
 * because the object may be older than the shared database. RecalculaCustoMedio is the one method
 * that runs a calculation under a transaction of its own.
 */
#include "stock/ljdhispro.h"

#include "foundation/ljufnger_customedio.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_saldos.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TDmhispro *Dmhispro = nullptr;

namespace {

// Producer and brand are outer joins: a product lacking either is still found, with PRODUTOR or
// MARCA null.
const QString kProduto = uR"(SELECT IPR.*, FAB.ULTNOM AS PRODUTOR, MAR.DESMAR AS MARCA
  FROM TV_IPR IPR
  LEFT JOIN TT_CLI FAB ON FAB.FILCLI = IPR.FILMAR AND FAB.CODCLI = IPR.CODMAR
  LEFT JOIN TT_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR AND MAR.ITEMAR = IPR.ITEMAR
 WHERE IPR.REFPRO = :REFPRO)"_s;

// TABATV is 'D' for a negative SIGNAT and 'A' otherwise, a null included. As it leads the ORDER
// BY, the 'A' tables are listed before the 'D' ones, each group by name.
const QString kVenda = uR"(SELECT TPR.DESPRE AS TABELA, PRE.PRECOV AS PRECO, MOE.DESMOE AS MOEDA,
       CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS TABATV
  FROM TT_PRE PRE
 INNER JOIN TT_TPR TPR ON PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE
  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = PRE.CODMOE
 WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM
 ORDER BY TABATV, DESPRE)"_s;

// Purchases (the purchase's header gives the supplier and the note's purpose) and sale
// documents of nature type 'I'. A zero quantity gives an empty value, not an error.
const QString kCompras = uR"(SELECT TAB.* FROM (
SELECT ICO.COM_DATOPE AS DATA, ICO.QTDMOV AS QTDE, ICO.VLRMOV / NULLIF(ICO.QTDMOV, 0) AS VALOR,
       ROUND(ICO.VLR_CM / NULLIF(COALESCE(ICO.QTD_CM, 1), 0), 4) AS VLRUNI_CM,
       ROUND(ICO.VLRCMG / NULLIF(COALESCE(ICO.QTD_CM, 1), 0), 4) AS VLRUNI_CMG,
       ICO.CUSREP AS CUSTO, ICO.FREFIS, ICO.CUSFRE
  FROM TT_ICO ICO
 INNER JOIN TT_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
 WHERE ICO.SITMOV = 'N'
   AND ICO.FILMAT = :FILMAT AND ICO.CODMAT = :CODMAT AND ICO.CODCOR = :CODCOR AND ICO.CODTAM = :CODTAM
   AND ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM
   AND COM.CODFOR <> '     0'
   AND COALESCE(COM.FINNFE, '0') <> '2'
UNION ALL
SELECT IVE.VEN_DATHOR AS DATA, ABS(IVE.QTDMOV) AS QTDE, ABS(IVE.VLRMOV) / NULLIF(ABS(IVE.QTDMOV), 0) AS VALOR,
       ROUND(IVE.VLR_CM / NULLIF(COALESCE(IVE.QTD_CM, 1), 0), 4) AS VLRUNI_CM,
       ROUND(IVE.VLRCMG / NULLIF(COALESCE(IVE.QTD_CM, 1), 0), 4) AS VLRUNI_CMG,
       IVE.CUSREP_FREFIS AS CUSTO, 0 AS FREFIS, 0 AS CUSFRE
  FROM TT_IVE IVE
 INNER JOIN TV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 INNER JOIN TD_NAT DNAT ON DNAT.CODTAB = VEN.CODNAT
 WHERE IVE.SITMOV = 'N'
   AND IVE.FILMAT = :FILMAT AND IVE.CODMAT = :CODMAT AND IVE.CODCOR = :CODCOR AND IVE.CODTAM = :CODTAM
   AND IVE.VEN_DATHOR BETWEEN :DATINI AND :DATFIM
   AND VEN.CODCLI <> '     0'
   AND DNAT.TIPNAT = 'I'
) TAB ORDER BY TAB.DATA DESC)"_s;

// nvlz makes a zero price null, so the percentage is empty instead of a division by zero.
const QString kConcor = uR"(SELECT DCNC.NOMCNC AS NOME, TPR.DESPRE AS TABELA,
       CNC.PREATU AS PRECOATUAL, CNC.DATATU AS DATAATUAL,
       CNC.PREANT AS PRECOANTERIOR, CNC.DATANT AS DATAANTERIOR,
       (nvlz(CNC.PREATU, null) * 100 / nvlz(CNC.PREANT, null)) - 100 AS DIFCOLETA,
       (nvlz(PRE.PRECOV, null) * 100 / nvlz(CNC.PREATU, null)) - 100 AS DIFNOSSOS
  FROM TD_CNC DCNC
 INNER JOIN TT_CNC CNC ON DCNC.CODTAB = CNC.CODCNC
 INNER JOIN TT_PRE PRE ON CNC.CODFIL = PRE.FILPRE AND CNC.SEQUEN = PRE.SEQUEN
 INNER JOIN TT_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE
 WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM
 ORDER BY DCNC.NOMCNC, TPR.DESPRE)"_s;

// The join to TT_USU is an inner one, so a log row whose user no longer has a record is not
// listed.
const QString kTLPre = uR"(SELECT USU.APEUSU, TL.DATOPE, TL.MSGLOG
  FROM TT_PRE PRE
 INNER JOIN TL_PRE TL ON TL.FILPRE = PRE.FILPRE AND TL.SEQPRE = PRE.SEQUEN
 INNER JOIN TT_USU USU ON USU.FILUSU = TL.FILUSU AND USU.CODUSU = TL.CODUSU
 WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM
   AND TL.DATOPE BETWEEN :DATINI AND :DATFIM
 ORDER BY TL.DATOPE DESC)"_s;

// The station's details after the text when the row has an access row; every piece is
// COALESCEd, so a missing detail never blanks the whole text.
QString sufixoAcesso()
{
    // %1 stands for the alias of the log table, filled in by each half of the union below. A null
    // CODUID means the outer join found no access row, and then the message is left without a
    // suffix. In SQL, joining text to a null gives null, which is why the pieces are wrapped one
    // by one.
    return uR"(COALESCE(%1.MSGLOG, '') || CASE WHEN IDL.CODUID IS NULL THEN '' ELSE
       ' [Usuarios SO: ' || COALESCE(IDL.USEROS, '') || '] [Estação: ' || COALESCE(IDL.NOMMAQ, '')
       || '] [Versão da Base de Dados: ' || COALESCE(CAST(IDL.VERBAS AS VARCHAR(20)), '')
       || '] [Versão do Sistema: ' || COALESCE(IDL.VERSIS, '') || '] [Módulo: ' || COALESCE(IDL.NOMSIS, '') || ']'
       END AS MSGLOG)"_s;
}

// The first half reads the log of the exact colour and size, the second the log of the product as
// a whole, so a product change appears in the history of each of its grades. The G and P prefixes
// keep the two sets of keys apart, while INIDAT and FIMDAT serve both halves. UNION without ALL
// also merges rows equal in user, time and text.
const QString kTLProTLGra =
    u"SELECT USU.APEUSU, GRA.DATOPE, "_s + sufixoAcesso().arg(u"GRA"_s) + uR"(
  FROM TL_GRA GRA
 INNER JOIN TT_USU USU ON USU.FILUSU = GRA.FILUSU AND USU.CODUSU = GRA.CODUSU
  LEFT JOIN TT_UID IDL ON IDL.CODUID = GRA.CODUID
 WHERE GRA.FILMAT = :GFILMAT AND GRA.CODMAT = :GCODMAT AND GRA.CODCOR = :GCODCOR AND GRA.CODTAM = :GCODTAM
   AND GRA.DATOPE BETWEEN :INIDAT AND :FIMDAT
UNION
SELECT USU.APEUSU, PRO.DATOPE, )"_s + sufixoAcesso().arg(u"PRO"_s) + uR"(
  FROM TL_PRO PRO
 INNER JOIN TT_USU USU ON USU.FILUSU = PRO.FILUSU AND USU.CODUSU = PRO.CODUSU
  LEFT JOIN TT_UID IDL ON IDL.CODUID = PRO.CODUID
 WHERE PRO.FILMAT = :PFILMAT AND PRO.CODMAT = :PCODMAT
   AND PRO.DATOPE BETWEEN :INIDAT AND :FIMDAT
 ORDER BY DATOPE)"_s;

// Both sides are trimmed, so padding doesn't matter; the cast gives the parameter a definite text
// type for TRIM.
const QString kKit = uR"(SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_GRA GRA
 INNER JOIN TT_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT
                      AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM
 WHERE TRIM(GRA.REFPRO) = TRIM(CAST(:REFPRO AS VARCHAR)))"_s;

// The format must agree with the 'DD/MM/YYYY' mask given to TO_DATE in ComporGrafico: 5 March 2024
// becomes 05/03/2024.
QString curtaData(const QDate &d) { return d.toString(u"dd/MM/yyyy"_s); }

// The prefix goes before each name, so "G" binds GFILMAT, GCODMAT, GCODCOR and GCODTAM. The
// statement must have all four parameters.
void parametrosItem(Query *q, const ItemHistorico &item, const QString &prefixo = QString())
{
    q->ParamByName(prefixo + u"FILMAT"_s).SetAsString(item.filmat);
    q->ParamByName(prefixo + u"CODMAT"_s).SetAsString(item.codmat);
    q->ParamByName(prefixo + u"CODCOR"_s).SetAsInteger(item.codcor);
    q->ParamByName(prefixo + u"CODTAM"_s).SetAsInteger(item.codtam);
}

// Reopens a page's query on the item, within the period when one is given.
void reabreDoItem(Query *q, const ItemHistorico &item, const QDate *inicio = nullptr, const QDateTime &fim = {})
{
    q->Close();
    parametrosItem(q, item);
    // A null inicio means that the statement has no period, as with Venda and Concor, and fim is
    // then ignored. Otherwise the period runs from midnight of the first day up to the exact time
    // in fim, so the caller decides how much of the last day is included.
    if (inicio) {
        q->ParamByName(u"DATINI"_s).SetAsDateTime(inicio->startOfDay());
        q->ParamByName(u"DATFIM"_s).SetAsDateTime(fim);
    }
    q->Open();
}

} // namespace

// The month number picks the name from the array, which PostgreSQL counts from 1: a date in March
// 2024 takes element 3 and gives 'MAR/2024'. The names are written out so that they don't depend
// on the server's language. Both %1 marks receive the same column expression.
QString SQLTituloMensal(const QString &coluna)
{
    return u"(ARRAY['JAN','FEV','MAR','ABR','MAI','JUN','JUL','AGO','SET','OUT','NOV','DEZ'])"
           "[CAST(TO_CHAR(%1,'MM') AS INTEGER)] || TO_CHAR(%1,'/YYYY')"_s.arg(coluna);
}

TDmhispro::TDmhispro(QObject *parent) : QObject(parent) { Cria(nullptr); }

TDmhispro::TDmhispro(Connection &connection, QObject *parent) : QObject(parent) { Cria(&connection); }

void TDmhispro::Cria(Connection *connection)
{
    setObjectName(u"Dmhispro"_s);
    // made at start-up: the shared database may come later, and is taken at first use
    connection_ = connection ? connection : Connection::Find(kSharedDatabaseName);
    auto cria = [this](const QString &nome, const QString &sql) {
        // Parenting to this object matters beyond ownership: Conexao looks for its direct children
        // when it hands out the shared database. connection_ may still be null at this point.
        auto *q = new Query(connection_, this);
        q->setObjectName(nome);
        q->SQL().SetText(sql);
        return q;
    };
    Produto = cria(u"Produto"_s, kProduto);
    Venda = cria(u"Venda"_s, kVenda);
    Compras = cria(u"Compras"_s, kCompras);
    Concor = cria(u"Concor"_s, kConcor);
    TLPre = cria(u"TLPre"_s, kTLPre);
    TLProTLGra = cria(u"TLProTLGra"_s, kTLProTLGra);
    Filiais = cria(u"Filiais"_s, u"SELECT * FROM TD_FIL"_s);
    qr_Estoques = cria(u"qr_Estoques"_s, u"SELECT CODTAB, DESMUL FROM TD_MUL"_s);
    // The queries created with an empty text receive it just before use, from AbreSaldo,
    // AbreCustoMedio and ComporGrafico.
    qrDin_Saldo = cria(u"qrDin_Saldo"_s, QString());
    qrDin_CusMed = cria(u"qrDin_CusMed"_s, QString());
    qrDin_Grafico = cria(u"qrDin_Grafico"_s, QString());
    qrDin_Giro = cria(u"qrDin_Giro"_s, QString());
    qrKit = cria(u"qrKit"_s, kKit);
}

// The work is done once: after the first call connection_ is set and is simply returned. A query
// that is not a direct child of this object isn't reached and needs its connection given to it, as
// RecalculaCustoMedio does.
Connection &TDmhispro::Conexao()
{
    if (!connection_) {
        connection_ = &SharedDatabase();
        for (Query *q : findChildren<Query *>(Qt::FindDirectChildrenOnly))
            q->SetConnection(connection_);
    }
    return *connection_;
}

bool TDmhispro::AbreProduto(const QString &refpro)
{
    Conexao();
    Produto->Close();
    Produto->ParamByName(u"REFPRO"_s).SetAsString(refpro);
    Produto->Open();
    return !Produto->IsEmpty();
}

// With Produto closed or without a row, the result is a default ItemHistorico, so callers need
// AbreProduto to have returned true before using the key.
ItemHistorico TDmhispro::Item() const
{
    ItemHistorico item;
    if (!Produto->Active() || Produto->IsEmpty())
        return item;
    item.filmat = Produto->FieldByName(u"FILMAT"_s).AsString();
    item.codmat = Produto->FieldByName(u"CODMAT"_s).AsString();
    item.codcor = Produto->FieldByName(u"CODCOR"_s).AsInteger();
    item.codtam = Produto->FieldByName(u"CODTAM"_s).AsInteger();
    item.refpro = Produto->FieldByName(u"REFPRO"_s).AsString();
    return item;
}

void TDmhispro::AbreVenda(const ItemHistorico &item)
{
    Conexao();
    reabreDoItem(Venda, item);
}

void TDmhispro::AbreCompras(const ItemHistorico &item, const QDate &inicio, const QDateTime &fim)
{
    Conexao();
    reabreDoItem(Compras, item, &inicio, fim);
}

void TDmhispro::AbreConcor(const ItemHistorico &item)
{
    Conexao();
    reabreDoItem(Concor, item);
}

void TDmhispro::AbreTLPre(const ItemHistorico &item, const QDate &inicio, const QDateTime &fim)
{
    Conexao();
    reabreDoItem(TLPre, item, &inicio, fim);
}

// The generic reopening doesn't fit here, because the parameters are prefixed and the dates have
// other names.
void TDmhispro::AbreTLProTLGra(const ItemHistorico &item, const QDate &inicio, const QDateTime &fim)
{
    Conexao();
    TLProTLGra->Close();
    parametrosItem(TLProTLGra, item, u"G"_s);
    TLProTLGra->ParamByName(u"INIDAT"_s).SetAsDateTime(inicio.startOfDay());
    TLProTLGra->ParamByName(u"FIMDAT"_s).SetAsDateTime(fim);
    // Set one by one because the product half has no colour or size: parametrosItem with "P" would
    // ask for PCODCOR and PCODTAM, which the statement lacks.
    TLProTLGra->ParamByName(u"PFILMAT"_s).SetAsString(item.filmat);
    TLProTLGra->ParamByName(u"PCODMAT"_s).SetAsString(item.codmat);
    TLProTLGra->Open();
}

// Writes the texts of qrDin_Grafico and qrDin_Giro without opening them. The criteria go in as
// literals, not parameters, so the codes pass through QuotedStr. Period expressions and conditions
// are built once and shared, which keeps the two charts on the same movements and the same
// periods.
void TDmhispro::ComporGrafico(const ItemHistorico &item, const CriteriosGrafico &c)
{
    Conexao();
    // 2. the branches: the chosen one, else every branch of TD_FIL
    QString filiais;
    if (c.filial.isEmpty()) {
        Filiais->Close();
        Filiais->Open();
        QStringList codigos;
        // Branches 01 and 02 become '01','02', ready for the IN list.
        for (Filiais->First(); !Filiais->Eof(); Filiais->Next())
            codigos << QuotedStr(Filiais->FieldByName(u"CODFIL"_s).AsString());
        Filiais->Close();
        filiais = codigos.join(u',');
    } else {
        filiais = QuotedStr(c.filial);
    }
    const bool s = c.porEstoque;
    const bool semanal = c.apresentacao == 1;
    // 4. the period's label and key
    QString titulo, grupo;
    // 0 groups by month; other values take the daily expressions. For 1, the weekly presentation,
    // these are set but not used, as the two helpers below choose the weekly ones.
    if (c.apresentacao == 0) {
        titulo = SQLTituloMensal(u"MOV.DATMOV"_s);
        grupo = u"TO_CHAR( MOV.DATMOV, 'YYYYMM')"_s;
    } else {
        titulo = u"TO_CHAR( MOV.DATMOV, 'DD/MM/YYYY' )"_s;
        grupo = u"TO_CHAR( MOV.DATMOV, 'YYYYMMDD')"_s;
    }
    // 'D' numbers the days from Sunday as 1, so the shifts reach the Sunday and the Saturday of
    // the movement's week. Wednesday 6 March 2024 has 4: -4+1 goes back three days and -4+7 goes
    // forward three, giving "03/03 à 09/03/2024". min() makes the title an aggregate, so it can
    // stay out of the GROUP BY.
    const QString tituloSemanal =
        u"min(TO_CHAR(ADD_DAY(MOV.DATMOV,-TO_NUMBER(TO_CHAR(MOV.DATMOV,'D'))+1),'DD/MM')||' à '||"
        "TO_CHAR(ADD_DAY(MOV.DATMOV,-TO_NUMBER(TO_CHAR(MOV.DATMOV,'D'))+7),'DD/MM/YYYY')) AS TITULO,"_s;
    const QString grupoSemanal = u"TO_CHAR( ADD_DAY(MOV.DATMOV,PrimeiroDiaAno(MOV.DATMOV)), 'YYYYWW')"_s;
    const QString condicoes =
        u"WHERE MOV.CODFIL IN ( "_s + filiais + u" ) AND MOV.FILMAT = "_s + QuotedStr(item.filmat)
        + u" AND MOV.CODMAT = "_s + QuotedStr(item.codmat) + u" AND MOV.CODCOR = "_s
        + QuotedStr(QString::number(item.codcor)) + u" AND MOV.CODTAM = "_s + QuotedStr(QString::number(item.codtam));
    // Only the date part of fim enters the text; its time is dropped.
    const QString periodo = u"AND MOV.DATMOV BETWEEN TO_DATE('"_s + curtaData(c.inicio)
                            + u"','DD/MM/YYYY') AND TO_DATE('"_s + curtaData(c.fim.date()) + u"','DD/MM/YYYY')"_s;
    // Each text ends with a comma, so more columns must follow the call in the SELECT.
    auto chavesPeriodo = [&](TSqlAdd &sql) {
        if (semanal) {
            sql.Add(tituloSemanal);
            sql.Add(grupoSemanal + u" AS GRUPO,"_s);
        } else {
            sql.Add(titulo + u" AS TITULO,"_s);
            sql.Add(grupo + u" AS GRUPO,"_s);
        }
    };
    // Has to repeat the expressions selected by chavesPeriodo, since the server refuses a plain
    // column that is not grouped. Month and day therefore group by title and key, the week by its
    // key alone. porFilial is used by the stock turn, which also selects CODFIL.
    auto agrupamento = [&](TSqlAdd &sql, bool porFilial) {
        if (semanal)
            sql.Add(u"GROUP BY "_s + grupoSemanal + u","_s);
        else
            sql.Add(u"GROUP BY "_s + titulo + u", "_s + grupo + u","_s);
        sql.Add(u"MOV.FILMAT,MOV.CODMAT,MOV.CODCOR,MOV.CODTAM"_s);
        sql.AddIf(u",MOV.CODFIL"_s, porFilial);
        sql.AddIf(u",MOV.CODMUL"_s, s);
    };

    // 5. the movement chart
    {
        TSqlAdd sql(*qrDin_Grafico);
        // The balance is asked at MAXDAT, the date of the last movement in the period, once for
        // each row of TD_FIL, and added up. Counting by sub-stock passes CODMUL as one more
        // argument, so the inner SELECT and the grouping must carry that column too.
        sql.Add(u"SELECT (SELECT SUM( SaldoDaFilial(INT.MAXDAT,INT.FILMAT,INT.CODMAT, "_s);
        sql.AddIf(u"INT.CODCOR,INT.CODTAM,FIL.CODFIL,INT.CODMUL))"_s, s);
        sql.AddIf(u"INT.CODCOR,INT.CODTAM,FIL.CODFIL))"_s, !s);
        sql.Add(u"FROM TD_FIL FIL"_s);
        sql.Add(u")  AS SALDO,"_s);
        sql.Add(u"TITULO,GRUPO,"_s);
        sql.Add(u"VLRVEN ,VLRCOM,QTDVEN,QTDCOM,DESMUL,"_s);
        // The other movements have a sign, and the chart needs two series without one. A VLROUT of
        // -120 gives 0 in VLROUT_POS and 120 in VLROUT_NEG.
        sql.Add(u"CASE WHEN VLROUT>0 THEN VLROUT ELSE 0 END AS VLROUT_POS,"_s);
        sql.Add(u"CASE WHEN VLROUT<0 THEN ABS(VLROUT) ELSE 0 END AS VLROUT_NEG,"_s);
        sql.Add(u"CASE WHEN QTDOUT>0 THEN QTDOUT ELSE 0 END AS QTDOUT_POS,"_s);
        sql.Add(u"CASE WHEN QTDOUT<0 THEN ABS(QTDOUT) ELSE 0 END AS QTDOUT_NEG"_s);
        sql.Add(u"FROM("_s);
        sql.Add(u"SELECT"_s);
        chavesPeriodo(sql);
        sql.Add(u"SUM(COALESCE(MOV.QTDVEN,0)) AS QTDVEN,"_s);
        sql.Add(u"SUM(COALESCE(MOV.VLRVEN,0)) AS VLRVEN,"_s);
        sql.Add(u"SUM(COALESCE(MOV.QTDCOM,0)) AS QTDCOM,"_s);
        sql.Add(u"SUM(COALESCE(MOV.VLRCOM,0)) AS VLRCOM,"_s);
        sql.Add(u"SUM(COALESCE(MOV.QTDOUT,0)+COALESCE(MOV.VENFIS,0)) AS QTDOUT,"_s);
        sql.Add(u"SUM(COALESCE(MOV.VLROUT,0)+COALESCE(MOV.VENFIN,0)) AS VLROUT,"_s);
        // DESMUL isn't grouped, so it needs an aggregate. With one sub-stock chosen, MIN returns
        // its name; otherwise it returns the first in text order among those that moved in the
        // period.
        sql.Add(u"MIN(MUL.DESMUL) AS DESMUL,"_s);
        sql.Add(u"max(MOV.DATMOV) AS MAXDAT,"_s);
        sql.Add(u"MOV.FILMAT, MOV.CODMAT, MOV.CODCOR, MOV.CODTAM"_s);
        sql.AddIf(u", MOV.CODMUL"_s, s);
        sql.Add(u"FROM TR_MOV MOV INNER JOIN TD_MUL MUL ON MOV.CODMUL = MUL.CODTAB"_s);
        sql.Add(condicoes);
        sql.AddIf(u"AND MOV.CODMUL = "_s + QuotedStr(QString::number(c.estoque)), s);
        sql.Add(periodo);
        agrupamento(sql, false);
        sql.Add(u") INT"_s);
        // The key sorts as text in date order, 202402 before 202403, which the titles wouldn't do:
        // 'ABR' comes before 'JAN'.
        sql.Add(u" ORDER BY GRUPO"_s);
    }
    // 7. the stock turn: one inner row per branch and period
    {
        TSqlAdd sql(*qrDin_Giro);
        sql.Add(u"SELECT GiroEstoque(INT.MINDAT,INT.MAXDAT,INT.FILMAT,INT.CODMAT,INT.CODCOR,INT.CODTAM,NULL) AS VLRGIR,"_s);
        sql.Add(u"TITULO,GRUPO,DESMUL"_s);
        sql.Add(u"FROM("_s);
        sql.Add(u"SELECT"_s);
        chavesPeriodo(sql);
        sql.Add(u"MIN(MUL.DESMUL) AS DESMUL,"_s);
        sql.Add(u"max(MOV.DATMOV) AS MAXDAT,"_s);
        sql.Add(u"min(MOV.DATMOV) AS MINDAT,"_s);
        sql.Add(u"MOV.FILMAT, MOV.CODMAT, MOV.CODCOR, MOV.CODTAM, MOV.CODFIL"_s);
        sql.AddIf(u", MOV.CODMUL"_s, s);
        sql.Add(u"FROM TR_MOV MOV INNER JOIN TD_MUL MUL ON MOV.CODMUL = MUL.CODTAB"_s);
        sql.Add(condicoes);
        sql.AddIf(u"AND MOV.CODMUL = "_s + QuotedStr(QString::number(c.estoque)), s);
        sql.Add(periodo);
        agrupamento(sql, true);
        // Pairing with TD_FIL repeats each inner row once per branch, and the GROUP BY below folds
        // the copies together. Branches with the same first and last dates in a period also fold
        // into one row, while those with different dates stay apart, so a period may have several
        // rows.
        sql.Add(u") INT , TD_FIL FIL"_s);
        sql.Add(u" GROUP BY TITULO,GRUPO,DESMUL,MAXDAT,MINDAT,FILMAT,CODMAT,CODCOR,CODTAM"_s);
        sql.Add(u" ORDER BY GRUPO"_s);
    }
}

void TDmhispro::MontaGrafico(const ItemHistorico &item, const CriteriosGrafico &c)
{
    // Both results are closed before their texts are replaced, and opened only once both texts are
    // ready.
    qrDin_Grafico->Close();
    qrDin_Giro->Close();
    ComporGrafico(item, c);
    qrDin_Grafico->Open();
    qrDin_Giro->Open();
}

// The cost function is run for each branch of TD_FIL inside one unit of work. Commit comes after
// the last branch, so an error on the way leaves the loop before anything is confirmed here.
void TDmhispro::RecalculaCustoMedio(const ItemHistorico &item)
{
    Connection &db = Conexao();
    UnitOfWork trabalho(db, UnitOfWork::WhenOpen::TakeOver);
    Filiais->Close();
    Filiais->Open();
    Query calcula(&db);
    for (Filiais->First(); !Filiais->Eof(); Filiais->Next()) {
        const QString expressao = u"CALCULACUSTOMEDIO("_s + QuotedStr(Filiais->FieldByName(u"CODFIL"_s).AsString())
                                  + u","_s + QuotedStr(item.filmat) + u","_s + QuotedStr(item.codmat) + u","_s
                                  + QuotedStr(QString::number(item.codcor)) + u","_s
                                  + QuotedStr(QString::number(item.codtam)) + u")"_s;
        calcula.Close();
        // The function is called through a SELECT, so opening the query is what runs it; the value
        // returned is not read.
        calcula.SQL().SetText(SQLAvaliaExpressao(expressao));
        calcula.Open();
    }
    calcula.Close();
    Filiais->Close();
    trabalho.Commit();
}

bool TDmhispro::EhKit(const QString &refpro)
{
    Conexao();
    qrKit->Close();
    qrKit->ParamByName(u"REFPRO"_s).SetAsString(refpro);
    qrKit->Open();
    const bool kit = !qrKit->IsEmpty();
    qrKit->Close();
    return kit;
}

QList<QPair<int, QString>> TDmhispro::Estoques()
{
    Conexao();
    qr_Estoques->Close();
    qr_Estoques->Open();
    QList<QPair<int, QString>> lista;
    // The statement has no ORDER BY, so the list follows whatever order the database returns.
    for (qr_Estoques->First(); !qr_Estoques->Eof(); qr_Estoques->Next())
        lista.append({qr_Estoques->FieldByName(u"CODTAB"_s).AsInteger(),
                      qr_Estoques->FieldByName(u"DESMUL"_s).AsString()});
    return lista;
}

void TDmhispro::AbreSaldo(const QString &refpro, const QList<int> &codigos, bool kit, const QDate &dataCorte,
                          const QDate &dataSaldo)
{
    Conexao();
    qrDin_Saldo->Close();
    // The whole selection is inside the text, so a change of sub-stocks or dates needs a new
    // statement, not just new parameters.
    qrDin_Saldo->SQL().SetText(MontaSQLSaldoMultiplo(refpro, codigos, kit, dataCorte, dataSaldo));
    qrDin_Saldo->Open();
}

void TDmhispro::AbreCustoMedio(const QString &codfil, const ItemHistorico &item, const QDate &inicio,
                               const QDate &fim, bool consolidado)
{
    Conexao();
    qrDin_CusMed->Close();
    qrDin_CusMed->SQL().SetText(
        SQLMovimentoCustoMedio(codfil, item.filmat, item.codmat, item.codcor, item.codtam, inicio, fim, consolidado, true));
    qrDin_CusMed->Open();
}

// Closing Produto also makes Item return an empty key until AbreProduto runs again. Filiais and
// qrKit are not in the list because the methods that open them close them before returning.
void TDmhispro::FechaConsultas()
{
    for (Query *q : {Produto, Venda, qrDin_Saldo, Compras, Concor, qrDin_Grafico, qrDin_Giro, TLPre, TLProTLGra,
                     qrDin_CusMed})
        q->Close();
}
