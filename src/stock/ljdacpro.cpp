/*
 * Builds the database side of creating a stock inventory: it looks up names for the filters, turns
 * a selection into SQL and writes the inventory header with its items. GeraInventario is the main
 * path. For an audit it first has SorteiaItensAuditoria draw a random sample, then inside one
 * transaction it takes a number, inserts the header, fills TT_IIN with the statement from SqlItens
 * and checks for conflicting open inventories. Only a run with items and no conflict is committed.
 * The dynamic queries are shared between methods, so each method closes them and sets its own SQL
 * text before binding parameters.
 */
#include "stock/ljdacpro.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "stock/ljdinvab.h"
#include "stock/ljdinven.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

TdmAcaoProd *dmAcaoProd = nullptr;

namespace {

// Zero counts as filled: a value of 0 reads as "0", so it still produces a filter. Invalid, null
// and blank values do not.
bool vazio(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

// The items: every grade item with a balance row of the branch that passes the conditions,
// its balance rows summed, numbered in key order.
const QString kSqlItens = uR"(INSERT INTO TT_IIN (NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDEST, RESERV, CODFIL, SEQUEN)
SELECT ROW_NUMBER() OVER (ORDER BY X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM), X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM,
       X.QTDEST, X.RESERV, CAST(:CODFIL AS BPCHAR), CAST(:SEQUEN AS BPCHAR)
  FROM (SELECT SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM, SUM(SLE.QTDEST) AS QTDEST,
               SUM(COALESCE(SLE.RESERV, 0)) AS RESERV
          FROM TT_SAL SLE
         INNER JOIN TT_PRO PRO ON PRO.FILMAT = SLE.FILMAT AND PRO.CODMAT = SLE.CODMAT
         INNER JOIN TT_SUB SUB ON SUB.CODITE = SLE.CODTAM
         INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
         INNER JOIN TT_GRA GRA ON GRA.FILMAT = SLE.FILMAT AND GRA.CODMAT = SLE.CODMAT
                              AND GRA.CODCOR = SLE.CODCOR AND GRA.CODTAM = SLE.CODTAM%1
         WHERE SLE.CODFIL = CAST(:CODFIL AS BPCHAR)
           AND COALESCE(DSUB.CODSAL, SLE.CODTAM) = SLE.CODTAM%2
         GROUP BY SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM) X
 ORDER BY X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM)"_s;

// The alias goes in for both %1 marks with a single arg call. EXISTS is used instead of a join so
// that a product with several matching supplier rows does not have its balances summed more than
// once.
const QString kSqlFornecedor =
    u"EXISTS (SELECT 1 FROM TT_PXF PXF WHERE PXF.FILMAT = %1.FILMAT AND PXF.CODMAT = %1.CODMAT"
    " AND PXF.FILFOR = CAST(:FILFOR AS BPCHAR) AND PXF.CODFOR = CAST(:CODFOR AS BPCHAR))"_s;

// The filters of a selection without audit, on the columns of the alias given (TT_SAL with
// TT_PRO as PRO, or TV_SLE, which carries the product's columns).
QString filtrosGrupo(const SelecaoInventario &s, const QString &sal, const QString &pro, bool ativoGrade)
{
    // A single product replaces the brand, department, class and supplier filters, while the
    // active-only filter below still applies to it. Just the SQL text is built here;
    // ligaParametros binds the values under the same parameter names, so the conditions in both
    // must stay in step.
    QString w;
    if (s.ProdutoUnico()) {
        w += u"\n   AND %1.FILMAT = CAST(:FILMAT AS BPCHAR) AND %1.CODMAT = CAST(:CODMAT AS BPCHAR)"_s.arg(sal);
    } else {
        if (!s.filmar.trimmed().isEmpty() && !s.codmar.trimmed().isEmpty())
            w += u"\n   AND %1.FILMAR = CAST(:FILMAR AS BPCHAR) AND %1.CODMAR = CAST(:CODMAR AS BPCHAR)"_s.arg(pro);
        if (!vazio(s.depart))
            w += u"\n   AND %1.DEPART = CAST(:DEPART AS INTEGER)"_s.arg(pro);
        // The first arg fills the alias and the second fills both %2 marks. With alias PRO and i =
        // 0 this gives "PRO.CLASS1 = CAST(:CLASS1 AS INTEGER)".
        for (int i = 0; i < 4; ++i)
            if (!vazio(s.classe[i]))
                w += u"\n   AND %1.CLASS%2 = CAST(:CLASS%2 AS INTEGER)"_s.arg(pro).arg(i + 1);
    }
    if (s.somenteAtivos) {
        // The alias GRA exists in the item statement but not in the audit draw over TV_SLE, so the
        // draw passes false here to keep its SQL valid.
        if (ativoGrade)
            w += u"\n   AND GRA.GRAATI = 'T'"_s;
        w += u"\n   AND %1.SIGNAT >= 0"_s.arg(pro);
    }
    if (!s.ProdutoUnico() && !s.filfor.trimmed().isEmpty() && !s.codfor.trimmed().isEmpty())
        w += u"\n   AND "_s + kSqlFornecedor.arg(sal);
    return w;
}

void ligaParametros(Query &q, const SelecaoInventario &s)
{
    // The statement's text varies with the selection, so a parameter left out of it is skipped.
    // The SQL text must therefore be set before this function is called.
    const auto liga = [&q](const QString &nome, const QVariant &v) {
        if (q.FindParam(nome))
            q.ParamByName(nome).SetValue(v);
    };
    liga(u"FILMAT"_s, s.filmat);
    liga(u"CODMAT"_s, s.codmat);
    liga(u"FILMAR"_s, s.filmar);
    liga(u"CODMAR"_s, s.codmar);
    liga(u"DEPART"_s, s.depart);
    for (int i = 0; i < 4; ++i)
        liga(u"CLASS%1"_s.arg(i + 1), s.classe[i]);
    liga(u"FILFOR"_s, s.filfor);
    liga(u"CODFOR"_s, s.codfor);
    // the brand texts are values: a quote or a "%" typed stays a character of the text
    liga(u"MARINI"_s, QString(s.marcaInicia + u"%"_s));
    liga(u"MARCON"_s, QString(u"%"_s + s.marcaContem + u"%"_s));
    if (!vazio(s.codmul))
        liga(u"CODMUL"_s, s.codmul.toInt());
}

} // namespace

TdmAcaoProd::TdmAcaoProd(QObject *owner, Connection *db) : QObject(owner), db_(db ? db : &SharedDatabase())
{
    setObjectName(u"dmAcaoProd"_s);
    const auto cria = [this](Query *&q, const char *nome) {
        q = new Query(db_, this);
        q->setObjectName(QString::fromLatin1(nome));
    };
    cria(CFG, "CFG");
    CFG->SQL().SetText(u"SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM TT_CFG"_s);
    cria(qr_MultEst, "qr_MultEst");
    qr_MultEst->SQL().SetText(u"SELECT CODTAB, DESMUL FROM TD_MUL WHERE MULATI = 'T' ORDER BY DESMUL"_s);
    cria(Marca, "Marca");
    Marca->SQL().SetText(
        u"SELECT NOMCLI FROM TV_MAR WHERE FILCLI = CAST(:FILCLI AS BPCHAR) AND CODCLI = CAST(:CODCLI AS BPCHAR)"_s);
    cria(Fornecedor, "Fornecedor");
    Fornecedor->SQL().SetText(
        u"SELECT NOMCLI FROM TV_FOR WHERE FILCLI = CAST(:FILCLI AS BPCHAR) AND CODCLI = CAST(:CODCLI AS BPCHAR)"_s);
    cria(qrDin_Produto, "qrDin_Produto");
    cria(qrDin_UsoGeral, "qrDin_UsoGeral");
    // qrConflitos is a query belonging to this second module, and GeraInventario gets back to the
    // module through the query's parent. Changing that parent would break the cast there.
    auto *conflitos = new TdmInventarioAberto(this, db_);
    qrConflitos = conflitos->qrInventario;
    // The first instance takes the global pointer and later ones leave it alone. The destructor
    // clears it only if it still points to the instance being destroyed.
    if (!dmAcaoProd)
        dmAcaoProd = this;
}

TdmAcaoProd::~TdmAcaoProd()
{
    if (dmAcaoProd == this)
        dmAcaoProd = nullptr;
}

void TdmAcaoProd::PreparaFiltros()
{
    CFG->Close();
    CFG->Open();
    qr_MultEst->Close();
    qr_MultEst->Open();
}

namespace {
// Works with any query that has the parameters FILCLI and CODCLI, which is why NomeProduto uses
// those names for a product key. Gives an empty string when no row matches.
QString nome(Query &q, const QString &fil, const QString &cod, const QString &campo)
{
    q.Close();
    q.ParamByName(u"FILCLI"_s).SetAsString(fil);
    q.ParamByName(u"CODCLI"_s).SetAsString(cod);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(campo).AsString();
}
} // namespace

QString TdmAcaoProd::NomeProdutor(const QString &filcli, const QString &codcli)
{
    return nome(*Marca, filcli, codcli, u"NOMCLI"_s);
}

QString TdmAcaoProd::NomeFornecedor(const QString &filcli, const QString &codcli)
{
    return nome(*Fornecedor, filcli, codcli, u"NOMCLI"_s);
}

QString TdmAcaoProd::NomeProduto(const QString &filmat, const QString &codmat)
{
    Query &q = *qrDin_Produto;
    q.Close();
    q.SQL().SetText(
        u"SELECT DESMAT FROM TT_PRO WHERE FILMAT = CAST(:FILCLI AS BPCHAR) AND CODMAT = CAST(:CODCLI AS BPCHAR)"_s);
    return nome(q, filmat, codmat, u"DESMAT"_s);
}

QList<qint64> TdmAcaoProd::SorteiaItensAuditoria(const SelecaoInventario &s, const QString &codfil)
{
    Query &q = *qrDin_UsoGeral;
    q.Close();
    QString sql = u"SELECT DISTINCT SLE.SEQUEN FROM TV_SLE SLE WHERE SLE.CODFIL = CAST(:CODFIL AS BPCHAR)"_s;
    if (!s.todosSubEstoques && !vazio(s.codmul))
        sql += u"\n   AND SLE.CODMUL = CAST(:CODMUL AS INTEGER)"_s;
    sql += filtrosGrupo(s, u"SLE"_s, u"SLE"_s, false);
    // The fixed order makes the draw repeatable: with the same candidates and the same Semente,
    // the shuffle starts from the same list.
    sql += u"\n ORDER BY SLE.SEQUEN"_s;
    q.SQL().SetText(sql);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    ligaParametros(q, s);
    q.Open();
    QList<qint64> candidatos;
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull())
            candidatos << q.Fields(0).Value().toLongLong();
    q.Close();
    // A limit of zero or less means every candidate. With 3 candidates and a limit of 5, all 3 are
    // returned without a shuffle.
    const int quantidade = s.limite > 0 ? s.limite : int(candidatos.size());
    if (quantidade >= candidatos.size())
        return candidatos;
    // drawn without replacement: a shuffle, then the first ones
    std::mt19937 gerador(Semente ? *Semente : quint32(QDateTime::currentMSecsSinceEpoch()));
    std::shuffle(candidatos.begin(), candidatos.end(), gerador);
    candidatos.resize(quantidade);
    std::sort(candidatos.begin(), candidatos.end());
    return candidatos;
}

QString TdmAcaoProd::SqlItens(const SelecaoInventario &s, bool comAmostra)
{
    const bool marca = !s.marcaInicia.isEmpty() || !s.marcaContem.isEmpty();
    QString juncao;
    // Joined just when a brand text is given, because the inner join would otherwise drop products
    // that have no matching TT_MAR row.
    if (marca)
        juncao = u"\n         INNER JOIN TT_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR"
                 " AND MAR.ITEMAR = PRO.ITEMAR"_s;
    QString w;
    if (!vazio(s.codmul))
        w += u"\n   AND SLE.CODMUL = CAST(:CODMUL AS INTEGER)"_s;
    if (!s.marcaInicia.isEmpty())
        w += u"\n   AND MAR.DESMAR LIKE CAST(:MARINI AS TEXT)"_s;
    if (!s.marcaContem.isEmpty())
        w += u"\n   AND MAR.DESMAR LIKE CAST(:MARCON AS TEXT)"_s;
    w += u"\n   AND COALESCE(PRO.NUMITE, 0) = 0"_s;
    // The group filters are not repeated for a sample, since the draw has already applied them.
    // The conditions added above hold in both cases.
    if (comAmostra) {
        if (s.todosSubEstoques)
            // the sampled grade items, each with every balance row of the branch
            w += u"\n   AND (SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM) IN (SELECT A.FILMAT, A.CODMAT, A.CODCOR,"
                 " A.CODTAM FROM TT_SAL A WHERE A.SEQUEN = ANY (CAST(:AMOSTRA AS BIGINT[])))"_s;
        else
            w += u"\n   AND SLE.SEQUEN = ANY (CAST(:AMOSTRA AS BIGINT[]))"_s;
    } else {
        w += filtrosGrupo(s, u"SLE"_s, u"PRO"_s, true);
    }
    QString sql = kSqlItens.arg(juncao, w);
    // The clause follows the ORDER BY, so the rows are limited in the same key order that numbers
    // them in NUMITE.
    if (s.limite > 0)
        sql += ClausulaLimiteLinhas(s.limite, 'P');
    return sql;
}

TdmAcaoProd::Resultado TdmAcaoProd::GeraInventario(const SelecaoInventario &s, const QString &codfil,
                                                   const QString &filusu, const QString &codusu, QString &sequen)
{
    // Stays empty on every result but Gerado, so the caller cannot pick up a number that was
    // rolled back.
    sequen.clear();
    qrConflitos->Close();
    QList<qint64> amostra;
    if (s.auditoria) {
        amostra = SorteiaItensAuditoria(s, codfil);
        if (amostra.isEmpty())
            return Resultado::Erro;
    }
    UnitOfWork unidade(*db_);
    Query &q = *qrDin_Produto;
    // generations of one branch one after the other, so each sees the other's items when it
    // checks the open inventories
    q.Close();
    // The lock is held until the transaction ends, so it has to be taken before the header is
    // inserted and the conflicts are read. Branches whose texts hash alike merely wait for each
    // other.
    q.SQL().SetText(u"SELECT PG_ADVISORY_XACT_LOCK(HASHTEXT('TT_INV ' || CAST(:CODFIL AS TEXT)))"_s);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.Open();
    q.Close();
    q.SQL().SetText(SQLProximoValorSequencia(u"SqInv"_s));
    q.Open();
    // Pads with spaces on the left to ten characters: 123 becomes seven spaces and "123". The
    // header, the items and the conflict check must all use this padded form.
    const QString numero = q.Fields(0).AsString().trimmed().rightJustified(10, u' ');
    q.Close();

    q.SQL().SetText(u"INSERT INTO TT_INV (CODFIL, SEQUEN, TITINV, FILCRI, CODCRI, FLGEST, CODMUL) VALUES"
                    " (CAST(:CODFIL AS TEXT), CAST(:SEQUEN AS TEXT), CAST(:TITINV AS TEXT), CAST(:FILCRI AS TEXT),"
                    " CAST(:CODCRI AS TEXT), 'A', CAST(:CODMUL AS INTEGER))"_s);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(numero);
    q.ParamByName(u"TITINV"_s).SetAsString(s.titulo);
    for (const auto &[nome, valor] : {std::pair{u"FILCRI"_s, filusu}, std::pair{u"CODCRI"_s, codusu}}) {
        if (valor.isEmpty())
            q.ParamByName(nome).Clear();
        else
            q.ParamByName(nome).SetAsString(valor);
    }
    if (vazio(s.codmul))
        q.ParamByName(u"CODMUL"_s).Clear();
    else
        q.ParamByName(u"CODMUL"_s).SetAsInteger(s.codmul.toInt());
    q.ExecSQL();

    q.SQL().SetText(SqlItens(s, s.auditoria));
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(numero);
    ligaParametros(q, s);
    if (s.auditoria) {
        QStringList v;
        for (qint64 n : amostra)
            v << QString::number(n);
        // Builds an array literal such as {4,9,15}. The parameter exists only in the audit form of
        // the statement, and the sample cannot be empty at this point.
        q.ParamByName(u"AMOSTRA"_s).SetAsString(u"{"_s + v.join(u',') + u"}"_s);
    }
    q.ExecSQL();
    const int itens = q.RowsAffected();

    // the open-inventory check, read inside the unit; the list is shown after the rollback
    QString condicao = u"IIN.CODFIL= "_s + QuotedStr(codfil) + u" and IIN.SEQUEN="_s + QuotedStr(numero);
    // an open inventory of every sub-stock (no CODMUL) holds the items of each of them
    if (!vazio(s.codmul))
        condicao += u" AND (aINV.CODMUL="_s + QuotedStr(QString::number(s.codmul.toInt())) + u" OR aINV.CODMUL IS NULL)"_s;
    auto *conflitos = qobject_cast<TdmInventarioAberto *>(qrConflitos->parent());
    conflitos->AbreConflitos(condicao, codfil);
    // The query is left open for the caller to show the conflicts, and the next GeraInventario
    // closes it. This test comes before the empty one, so a conflict takes precedence.
    if (!qrConflitos->IsEmpty())
        return Resultado::Conflito;   // the unit rolls back
    if (itens <= 0)
        return Resultado::Vazio;
    unidade.Commit();
    // Set after the commit, so a commit that throws leaves the caller without a number.
    sequen = numero;
    return Resultado::Gerado;
}
