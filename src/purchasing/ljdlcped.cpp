/*
 * Writes the text of an order search from a set of filters and keeps two fixed lookups, a
 * supplier's names and a grade item, ready on the same connection. MontaPesquisa only fills
 * qrDin_Pedido with text and values, so its caller opens it afterwards. The two lookups get their
 * text once, in the constructor, and their open methods close, bind and reopen them. ExistePedido
 * works on a query of its own and leaves the other three as they were.
 */
#include "purchasing/ljdlcped.h"

#include "lookups/ljflocalizador.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

using namespace Qt::StringLiterals;

TdmAchaPed *dmAchaPed = nullptr;

namespace {

// The states a search may ask for, in the order they are written.
const QStringList kEstados = {u"E"_s, u"A"_s, u"C"_s, u"2"_s, u"0"_s};

// The supplier code of the company's own branches.
const QString kFornecedorFilial = u"     0"_s;

} // namespace

TdmAchaPed::TdmAchaPed(QObject *parent) : TdmAchaPed(SharedDatabase(), parent) {}

TdmAchaPed::TdmAchaPed(Connection &connection, QObject *parent) : QObject(parent), db_(&connection)
{
    setObjectName(u"dmAchaPed"_s);
    auto cria = [this](const QString &nome) {
        auto *q = new Query(db_, this);
        q->setObjectName(nome);
        return q;
    };
    qrDin_Pedido = cria(u"qrDin_Pedido"_s);
    Fornecedor = cria(u"Fornecedor"_s);
    Fornecedor->SQL().Assign({
        u"SELECT NOMCLI,ULTNOM"_s,
        u"  FROM TV_FOR"_s,
        u" WHERE FILCLI = :FILFOR"_s,
        u"   AND CODCLI = :CODFOR"_s,
    });
    // The stock is summed in a subselect, so the grade item stays one row however many TT_SAL rows
    // it has; with none, QTDEST is null.
    LocalizaGrade = cria(u"LocalizaGrade"_s);
    LocalizaGrade->SQL().Assign({
        u"SELECT IPR.REFPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT,"_s,
        u"       IPR.NOMDIV, IPR.NOMSUB, IPR.ITEDIV, IPR.ITESUB, IPR.CUSREP,"_s,
        u"       (SELECT SUM(SAL.QTDEST) FROM TT_SAL SAL"_s,
        u"         WHERE SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT"_s,
        u"           AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM) AS QTDEST,"_s,
        u"       MED.UNIMED"_s,
        u"  FROM TV_IPR IPR"_s,
        u"  LEFT OUTER JOIN TD_MED MED ON MED.CODTAB = IPR.UNIDAD"_s,
        u" WHERE IPR.REFPRO = :REFERENCIA"_s,
    });
    // The first module built takes the global pointer and later ones leave it alone; the
    // destructor clears it only for the module it points to.
    if (!dmAchaPed)
        dmAchaPed = this;
}

TdmAchaPed::~TdmAchaPed()
{
    if (dmAchaPed == this)
        dmAchaPed = nullptr;
}

void TdmAchaPed::MontaPesquisa(const FiltrosPedido &f)
{
    TextoComValores sql;
    sql.Add(u"SELECT DISTINCT(PED.NUMPED) AS NUMPED, TO_CHAR('F') AS VIRTUAL, USU2.APEUSU AS SOLICITANTE,PED.FLGEST,PED.CODFIL,PED.DATPED, "_s);
    sql.Add(u"       PED.DATENT,FORN.NOMCLI,FORN.ULTNOM,USU.APEUSU,PED.PEDFOR "_s);
    sql.Add(u"  FROM TT_PED PED"_s);
    // Both users are outer joined, so an order without an approver still appears; the supplier
    // below is an inner join, so an order without one does not.
    sql.Add(u"  LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = PED.FILAPR AND USU.CODUSU = PED.CODAPR"_s);
    sql.Add(u"  LEFT OUTER JOIN TT_USU USU2 ON USU2.FILUSU = PED.FILUSU AND USU2.CODUSU = PED.CODUSU"_s);
    sql.Add(u" INNER JOIN TV_FOR FORN ON FORN.FILPAR = PED.FILFOR AND FORN.CODPAR = PED.CODFOR"_s);
    // These joins give one row per matching item. DISTINCT applies to the whole select list, not
    // just NUMPED, and folds them back into one row per order.
    if (f.porReferencia) {
        sql.Add(u" INNER JOIN TT_IPE IPE ON IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED"_s);
        sql.Add(u" INNER JOIN TT_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT"_s);
        sql.Add(u"                      AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM"_s);
    }
    sql.Add(u" WHERE 1 = 1"_s);
    const bool filial = f.porFornecedor && !f.filfor.trimmed().isEmpty();
    // A supplier code counts only together with its branch; a code typed without a branch is
    // ignored.
    const bool codigo = filial && !f.codfor.trimmed().isEmpty();
    // The text is built before AddIf tests its condition, so Valor runs for an unused filter too.
    sql.AddIf(u"   AND PED.FILFOR = "_s + sql.Valor(u"FILFOR"_s, f.filfor), filial);
    sql.AddIf(u"   AND PED.PEDFOR = "_s + sql.Valor(u"PEDFOR"_s, f.pedfor.trimmed()), !f.pedfor.trimmed().isEmpty());
    // With branch 01 and a blank code, the search takes every supplier of 01 except the branches'
    // own code; that code is found only when asked for.
    if (codigo)
        sql.Add(u"   AND PED.CODFOR = "_s + sql.Valor(u"CODFOR"_s, f.codfor));
    else
        sql.Add(u"   AND PED.CODFOR <> "_s + sql.Valor(u"CODFOR"_s, kFornecedorFilial));
    sql.AddIf(u"   AND GRA.REFPRO = "_s + sql.Valor(u"REFPRO"_s, f.refpro), f.porReferencia);
    QStringList estados;
    // The loop runs over the fixed list, so only these literals reach the text: C, X, E gives
    // 'E','C'.
    for (const QString &e : kEstados)
        if (f.estados.contains(e))
            estados << u"'"_s + e + u"'"_s;
    sql.AddIf(u"   AND PED.FLGEST IN ("_s + estados.join(u',') + u")"_s, !estados.isEmpty());
    // One valid date alone sets no period. BETWEEN includes both ends, so the same day twice
    // covers that day.
    if (f.inicio.isValid() && f.fim.isValid()) {
        const QString formato = u"yyyy-MM-dd HH:mm:ss"_s;
        const QString de = sql.Valor(u"INICIO"_s, QDateTime(f.inicio, QTime(0, 0, 0)).toString(formato));
        const QString ate = sql.Valor(u"FIM"_s, QDateTime(f.fim, QTime(23, 59, 59)).toString(formato));
        sql.Add(u"   AND PED.DATPED BETWEEN CAST("_s + de + u" AS TIMESTAMP) AND CAST("_s + ate + u" AS TIMESTAMP)"_s);
    }
    // With DISTINCT, the database accepts only selected columns here; keep these three in the
    // select list.
    sql.Add(u" ORDER BY PED.DATPED,PED.CODFIL,PED.NUMPED"_s);
    sql.Aplica(*qrDin_Pedido);
}

bool TdmAchaPed::ExistePedido(const QString &codfil, const QString &numped)
{
    Query q(db_);
    q.SQL().Assign({u"SELECT CODFIL,NUMPED"_s, u"FROM TT_PED"_s, u"WHERE CODFIL = :CODFIL"_s, u"  AND NUMPED = :NUMPED"_s});
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"NUMPED"_s).SetAsString(numped);
    q.Open();
    return !q.IsEmpty();
}

void TdmAchaPed::AbreFornecedor(const QString &filfor, const QString &codfor)
{
    Query &q = *Fornecedor;
    q.Close();
    q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    q.Open();
}

bool TdmAchaPed::AbreGrade(const QString &refpro)
{
    Query &q = *LocalizaGrade;
    q.Close();
    q.ParamByName(u"REFERENCIA"_s).SetAsString(refpro);
    q.Open();
    return !q.IsEmpty();
}
