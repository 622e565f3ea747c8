/*
 * Loads a goods receipt by its invoice key, keeps the edits to its header and items in cached
 * updates, and stores them with the items' new references in one unit of work. A save first
 * compares the database with the values as read, then writes the references, the header and the
 * items, in that order, since the items need the number the header gets. The old values held by
 * qrDin_Recepcao and Item are the base of that comparison, so both must be open and must not be
 * reloaded between editing and saving. ContadorItens carries the last item number given. The
 * remaining queries are lookups for the supplier, the product details, the report, the order
 * import and references in use.
 */
#include "purchasing/ljdrecpro.h"

#include "foundation/ljuescritaconjunto.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

TdmRecProduto *dmRecProduto = nullptr;

namespace {

// The receipt by its natural key; a receipt without a subseries has SUBSER null.
const QString kSqlRecepcao = uR"(SELECT RCP.CODFIL, RCP.SEQUEN, RCP.FILFOR, RCP.CODFOR, RCP.TIPFOR, RCP.CODSER,
       RCP.SUBSER, RCP.NUMNOT, RCP.DATRCP, RCP.ATU_EM, RCP.FLGEST, RCP.FILUSU, RCP.CODUSU,
       RCP.FILSUP, RCP.CODSUP, RCP.OBSERV, RCP.NUMVOL
  FROM TT_RCP RCP
 WHERE RCP.FILFOR = :FILFOR AND RCP.CODFOR = :CODFOR AND RCP.CODSER = :CODSER
   AND RCP.SUBSER IS NOT DISTINCT FROM CAST(:SUBSER AS CHAR(3)) AND RCP.NUMNOT = :NUMNOT)"_s;

// The header's columns as the update object writes and the save compares them.
const QStringList kColunasRecepcao = {u"FILFOR"_s, u"CODFOR"_s, u"TIPFOR"_s, u"CODSER"_s, u"SUBSER"_s,
                                      u"NUMNOT"_s, u"DATRCP"_s, u"ATU_EM"_s, u"FLGEST"_s, u"FILUSU"_s,
                                      u"CODUSU"_s, u"FILSUP"_s, u"CODSUP"_s, u"OBSERV"_s, u"NUMVOL"_s};

// FLGEST is missing here but present in the update below, so a state set on a new receipt does not
// reach the table through this statement; GravaRecepcao writes it separately.
const QStringList kInsereRecepcao = {
    u"INSERT INTO TT_RCP (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATRCP, ATU_EM, FILUSU, CODUSU,"_s,
    u"                    FILSUP, CODSUP, TIPFOR, OBSERV, NUMVOL)"_s,
    u"VALUES (:CODFIL, :SEQUEN, :FILFOR, :CODFOR, :CODSER, :SUBSER, :NUMNOT, :DATRCP, :ATU_EM, :FILUSU, :CODUSU,"_s,
    u"        :FILSUP, :CODSUP, :TIPFOR, :OBSERV, :NUMVOL)"_s};
// The row is found by the OLD_ values, the key as read, so the statement still finds it when the
// key columns themselves were edited.
const QStringList kModificaRecepcao = {
    u"UPDATE TT_RCP SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, FILFOR = :FILFOR, CODFOR = :CODFOR, CODSER = :CODSER,"_s,
    u"       SUBSER = :SUBSER, NUMNOT = :NUMNOT, DATRCP = :DATRCP, ATU_EM = :ATU_EM, FILUSU = :FILUSU,"_s,
    u"       CODUSU = :CODUSU, FILSUP = :FILSUP, CODSUP = :CODSUP, TIPFOR = :TIPFOR, OBSERV = :OBSERV,"_s,
    u"       NUMVOL = :NUMVOL, FLGEST = :FLGEST"_s,
    u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s};
const QStringList kApagaRecepcao = {u"DELETE FROM TT_RCP WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s};

// Left joins keep an item whose product no longer exists; its DESMAT is then null, which
// ValidaItens reports. NOVAREF is not a stored column: it starts as 20 blanks, gives the user a
// field to type a new reference in, and counts as empty once trimmed.
const QString kSqlItens = uR"(SELECT IRC.CODFIL, IRC.SEQUEN, IRC.NUMITE, IRC.FILMAT, IRC.CODMAT, IRC.CODCOR, IRC.CODTAM,
       IRC.QTDITE, IRC.CODBUS, IPR.DESMAT, IPR.ESPMAT, COALESCE(MED.UNIMED, IPR.MEDUNI) AS UNIMED, PRO.DECIMA,
       IPR.NOMDIV, IPR.ITEDIV AS NOMITDIV, IPR.NOMSUB, IPR.ITESUB AS NOMITSUB, IPR.REFPRO,
       CAST(RPAD(' ', 20) AS VARCHAR(20)) AS NOVAREF, CAST('T' AS VARCHAR(1)) AS INSERE_REFERENCIA
  FROM TT_IRC IRC
  LEFT JOIN TV_IPR IPR ON IPR.FILMAT = IRC.FILMAT AND IPR.CODMAT = IRC.CODMAT
                      AND IPR.CODCOR = IRC.CODCOR AND IPR.CODTAM = IRC.CODTAM
  LEFT JOIN TT_PRO PRO ON PRO.FILMAT = IRC.FILMAT AND PRO.CODMAT = IRC.CODMAT
  LEFT JOIN TD_MED MED ON MED.CODTAB = IPR.MEDUNI
 WHERE IRC.CODFIL = :CODFIL AND IRC.SEQUEN = :SEQUEN
 ORDER BY IRC.NUMITE)"_s;

// A stored item found by its key as read.
const QStringList kInsereItem = {
    u"INSERT INTO TT_IRC (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, CODBUS)"_s,
    u"VALUES (:CODFIL, :SEQUEN, :NUMITE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :QTDITE, :CODBUS)"_s};
// NUMITE appears both as a new value and, through OLD_NUMITE, in the search for the row, because
// renumbering changes it.
const QStringList kModificaItem = {
    u"UPDATE TT_IRC SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, NUMITE = :NUMITE, FILMAT = :FILMAT, CODMAT = :CODMAT,"_s,
    u"       CODCOR = :CODCOR, CODTAM = :CODTAM, QTDITE = :QTDITE, CODBUS = :CODBUS"_s,
    u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE"_s};
const QStringList kApagaItem = {
    u"DELETE FROM TT_IRC WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE"_s};

// The items as the save writes them, each kind of change in one statement: a stored item found
// by its key as read.
const QStringList kColunasItemConjunto = {u"CODFIL"_s, u"SEQUEN"_s, u"NUMITE"_s, u"FILMAT"_s, u"CODMAT"_s,
                                          u"CODCOR"_s, u"CODTAM"_s, u"QTDITE"_s, u"CODBUS"_s};
// A change in one of these three columns makes the save write the item as a removal and an insert
// instead of an update.
const QStringList kChaveItemConjunto = {u"CODFIL"_s, u"SEQUEN"_s, u"NUMITE"_s};
const EscritaEmConjunto::Tabela kItemConjunto = {u"TT_IRC"_s,         kColunasItemConjunto, kColunasItemConjunto,
                                                 kChaveItemConjunto, kChaveItemConjunto,   {}};

// The new references of the receipt, one row per grade item, taken as one JSON array; the grade
// items locked in the order of their key before any is written.
const QString kSqlGravaReferencias = uR"(UPDATE TT_GRA G
   SET REFPRO = X.NOVA
  FROM (SELECT X.NOVA, G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM
          FROM TT_GRA G,
               JSON_TO_RECORDSET(CAST(:LINHAS AS JSON))
                 AS X(NOVA VARCHAR, FILMAT BPCHAR, CODMAT BPCHAR, CODCOR INTEGER, CODTAM INTEGER)
         WHERE G.FILMAT = X.FILMAT AND G.CODMAT = X.CODMAT AND G.CODCOR = X.CODCOR AND G.CODTAM = X.CODTAM
         ORDER BY G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM
           FOR UPDATE OF G) X
 WHERE G.FILMAT = X.FILMAT AND G.CODMAT = X.CODMAT AND G.CODCOR = X.CODCOR AND G.CODTAM = X.CODTAM)"_s;

// The label flag of the products of the new references, once each, locked in key order.
const QString kSqlEtiquetaReferencias = uR"(UPDATE TT_PRO P
   SET ETIQUE = 0
  FROM (SELECT P.FILMAT, P.CODMAT
          FROM TT_PRO P, JSON_TO_RECORDSET(CAST(:LINHAS AS JSON)) AS X(FILMAT BPCHAR, CODMAT BPCHAR)
         WHERE P.FILMAT = X.FILMAT AND P.CODMAT = X.CODMAT
         ORDER BY P.FILMAT, P.CODMAT
           FOR UPDATE OF P) X
 WHERE P.FILMAT = X.FILMAT AND P.CODMAT = X.CODMAT)"_s;

// The old references kept as barcodes of their grade items, in the lines' order, once per pair.
const QString kSqlBarrasReferencias = uR"(INSERT INTO TT_EAN (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM, USOEAN)
SELECT X.CODEAN, X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM, 0
  FROM JSON_TO_RECORDSET(CAST(:LINHAS AS JSON))
         AS X(L INTEGER, CODEAN VARCHAR, FILMAT BPCHAR, CODMAT BPCHAR, CODCOR INTEGER, CODTAM INTEGER)
 ORDER BY X.L
    ON CONFLICT (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM) DO NOTHING)"_s;

const QString kSqlFornecedor =
    u"SELECT NOMCLI, ULTNOM, TIPPAR FROM TV_FOR WHERE FILPAR = :FILFOR AND CODPAR = :CODFOR"_s;

// Unlike the item query, this one starts from the product, so an unknown grade item gives no row
// instead of a row of nulls.
const QString kSqlDetalhe = uR"(SELECT IPR.DESMAT, IPR.ESPMAT, COALESCE(MED.UNIMED, IPR.MEDUNI) AS UNIMED, PRO.DECIMA,
       IPR.NOMDIV, IPR.ITEDIV AS NOMITDIV, IPR.NOMSUB, IPR.ITESUB AS NOMITSUB, IPR.REFPRO
  FROM TV_IPR IPR
  JOIN TT_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT
  LEFT JOIN TD_MED MED ON MED.CODTAB = IPR.MEDUNI
 WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM)"_s;

// Sorted by location first, so the printed list follows the storage places and not the item
// numbers. The inner joins leave out an item whose grade item or product is missing.
const QString kSqlItensRelat = uR"(SELECT IRC.NUMITE, IRC.CODBUS, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV AS NOMITDIV,
       IPR.ITESUB AS NOMITSUB, IRC.QTDITE, COALESCE(MED.UNIMED, IPR.MEDUNI) AS UNIMED, GRA.LOCALI
  FROM TT_IRC IRC
  JOIN TT_GRA GRA ON GRA.FILMAT = IRC.FILMAT AND GRA.CODMAT = IRC.CODMAT
                 AND GRA.CODCOR = IRC.CODCOR AND GRA.CODTAM = IRC.CODTAM
  JOIN TV_IPR IPR ON IPR.FILMAT = IRC.FILMAT AND IPR.CODMAT = IRC.CODMAT
                 AND IPR.CODCOR = IRC.CODCOR AND IPR.CODTAM = IRC.CODTAM
  LEFT JOIN TD_MED MED ON MED.CODTAB = IPR.MEDUNI
 WHERE IRC.CODFIL = :CODFIL AND IRC.SEQUEN = :SEQUEN
 ORDER BY GRA.LOCALI, IRC.NUMITE)"_s;

// Gives the two columns and no row. criaConsultas turns on cached updates for this query but sets
// no update object on it.
const QString kSqlBuscaVazia = uR"(SELECT CODFIL, NUMPED FROM TT_PED WHERE 1 = 0)"_s;

// Order keys travel as one text, separated by the unit separator (character 31), so the
// statement is the same whatever the number of orders typed. The grade item's view is read per
// order item (a fenced lateral subquery, by its key): joined as a whole, its many relations
// were planned apart from the orders' and the whole view was built for each order item.
const QString kSqlBuscaPedidos = uR"(SELECT IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.QTDENT, IPE.NUMITE, IPE.CODBUS,
       IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.ITEDIV, IPR.NOMSUB, IPR.ITESUB, IPR.REFPRO, PRO.DECIMA, IPR.MEDUNI
  FROM TT_PED PED
  JOIN TT_IPE IPE ON IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED
  JOIN LATERAL (SELECT IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.ITEDIV, IPR.NOMSUB, IPR.ITESUB, IPR.REFPRO, IPR.MEDUNI
                  FROM TV_IPR IPR
                 WHERE IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT
                   AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM
                OFFSET 0) IPR ON TRUE
  JOIN TT_PRO PRO ON PRO.FILMAT = IPE.FILMAT AND PRO.CODMAT = IPE.CODMAT
 WHERE PED.FILFOR = :FILFOR AND PED.CODFOR = :CODFOR
   AND IPE.FLGEST = ANY (string_to_array(CAST(:ESTITE AS TEXT), ','))
   AND PED.FLGEST = ANY (string_to_array(CAST(:ESTPED AS TEXT), ','))
   AND (CAST(:TODOS AS TEXT) = 'T'
        OR COALESCE(PED.CODFIL, '') || COALESCE(PED.NUMPED, '') = ANY (string_to_array(CAST(:CHAVES AS TEXT), chr(31))))
 ORDER BY PED.CODFIL, PED.NUMPED, IPE.NUMITE)"_s;

// A grade reference or an extra barcode whose trimmed text is the new reference. The grade
// items' keys are found first through the trimmed texts' indexes, in a level of their own the
// planner neither flattens nor reorders, then the view is read by each key: planned as one, the
// view's products were hashed whole whenever the statistics put the trimmed text's selectivity
// at its default.
const QString kSqlReferencia = uR"(SELECT IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.CODCOR, IPR.CODTAM,
       IPR.FILMAT, IPR.CODMAT
  FROM (SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, 1 AS ORIGEM
          FROM TT_GRA GRA
         WHERE TRIM(GRA.REFPRO) = CAST(:REFPRO AS VARCHAR)
        UNION ALL
        SELECT EAN.FILMAT, EAN.CODMAT, EAN.CODCOR, EAN.CODTAM, 2 AS ORIGEM
          FROM TT_EAN EAN
         WHERE TRIM(EAN.CODEAN) = CAST(:REFPRO AS VARCHAR)
        OFFSET 0) CHAVE
  JOIN LATERAL (SELECT IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.CODCOR, IPR.CODTAM, IPR.FILMAT, IPR.CODMAT
                  FROM TV_IPR IPR
                 WHERE IPR.FILMAT = CHAVE.FILMAT AND IPR.CODMAT = CHAVE.CODMAT
                   AND IPR.CODCOR = CHAVE.CODCOR AND IPR.CODTAM = CHAVE.CODTAM
                OFFSET 0) IPR ON TRUE
 ORDER BY CHAVE.ORIGEM)"_s;

// Null-safe equality of a stored value and the value read (dates to the second, numbers as
// numbers, texts as stored).
bool Igual(const QVariant &a, const QVariant &b)
{
    // A null equals only another null, so a column cleared elsewhere counts as a change, even
    // against an empty text or a zero.
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb;
    // One date is enough to compare both as dates; the other side may arrive as text and is
    // converted first.
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    // Going through text makes the types irrelevant: a decimal 10.50 and a double 10.5 both become
    // 10.5 and are equal. Both sides must convert, otherwise they are compared as texts below,
    // blanks included.
    bool oka = false, okb = false;
    const double da = a.toString().toDouble(&oka), db = b.toString().toDouble(&okb);
    if (oka && okb)
        return da == db;
    return a.toString() == b.toString();
}

QString TextoItem(const QVariant &numite, const QVariant &filmat, const QVariant &codmat, const QVariant &codcor,
                  const QVariant &codtam, const QVariant &qtdite, const QVariant &codbus)
{
    // One item becomes one line of text, such as 2|01|123|0|0|2.5|789, so whole items can be
    // sorted and compared as strings. The quantity passes through a double, so 2.500 and 2.5 give
    // the same text, and a null colour or size gives 0.
    return QStringList{QString::number(numite.toInt()), filmat.toString(), codmat.toString(),
                       QString::number(codcor.toInt()), QString::number(codtam.toInt()),
                       QString::number(qtdite.toString().toDouble()), codbus.toString()}
        .join(u'|');
}

void Executa(Connection &c, const QString &sql, const QVariantList &valores, const QStringList &nomes)
{
    Query q(&c);
    q.SQL().SetText(sql);
    // Names and values are paired by position and the names set the count, so valores must hold at
    // least as many entries, in the same order.
    for (int i = 0; i < nomes.size(); ++i)
        q.ParamByName(nomes.at(i)).SetValue(valores.at(i));
    q.ExecSQL();
}

bool Vazio(const QString &s) { return s.trimmed().isEmpty(); }

QString TextoJsonRecepcao(const QJsonArray &linhas)
{
    // The whole array travels as one parameter, so the statement's text is the same for one line
    // or for hundreds.
    return QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact));
}

// A reference the database refused as another grade item's.
bool ReferenciaRecusada(const EDatabaseError &e)
{
    // The constraint's name is searched in both texts of the error, whatever its case. Callers
    // rethrow an error without it, so other failures are not mistaken for a reference in use.
    return QString(e.Message() + e.FullText()).contains(u"AK_GRA_REFPRO"_s, Qt::CaseInsensitive);
}

// Writes the items' cached changes, each kind in one statement: the removed ones and those
// whose number changed leave as read, then the changed ones are written, then the new ones and
// the renumbered ones come back, so that no item meets a number another still holds (the items
// have no trigger: a renumbered item written as a removal and an insert leaves the same rows).
// false when a change or removal did not find its item as read.
bool GravaItensRecepcaoEmConjunto(Query &q)
{
    EscritaEmConjunto apagados(&q, kItemConjunto, EscritaEmConjunto::Apaga);
    EscritaEmConjunto alterados(&q, kItemConjunto, EscritaEmConjunto::Altera);
    EscritaEmConjunto novos(&q, kItemConjunto, EscritaEmConjunto::Insere);
    // Compares the current key with the key as read, column by column, in the text form the set
    // writes use.
    const auto chaveMudou = [&q] {
        for (const QString &c : kChaveItemConjunto) {
            const Field &f = q.FieldByName(c);
            if (EscritaEmConjunto::Texto(f.Value()) != EscritaEmConjunto::Texto(f.OldValue()))
                return true;
        }
        return false;
    };
    {
        const int atual = q.RecNo();
        q.DisableControls();
        // Lets the loop reach the removed rows, which the usual setting, put back by the guard
        // below, hides. Without them the deletions would not be written.
        q.SetUpdateRecordTypes(false, true, true, true);
        // Runs on an exception too. The record types go back before the position, since the record
        // number was taken under the usual setting, and the range test covers a number that no
        // longer exists there.
        const auto volta = qScopeGuard([&q, atual] {
            q.SetUpdateRecordTypes(true, true, true, false);
            if (atual > 0 && atual <= q.RecordCount())
                q.SetRecNo(atual);
            q.EnableControls();
        });
        for (q.First(); !q.Eof(); q.Next()) {
            switch (q.RowUpdateStatus()) {
            case UpdateStatus::Deleted:
                apagados.Acrescenta();
                break;
            case UpdateStatus::Inserted:
                novos.Acrescenta();
                break;
            case UpdateStatus::Modified:
                // Example: item 2 was removed and item 3 became 2. Old 2 and old 3 go to the
                // removals and new 2 to the inserts, so number 2 is free when it is written. An
                // update in place could meet the old row 2.
                if (chaveMudou()) {
                    apagados.Acrescenta();
                    novos.Acrescenta();
                } else {
                    alterados.Acrescenta();
                }
                break;
            case UpdateStatus::Unmodified:
                break;
            }
        }
    }
    // The order is the rule that keeps numbers from colliding. The first group that fails stops
    // the later ones, and the caller then throws before its unit of work commits.
    return apagados.Grava() && alterados.Grava() && novos.Grava();
}

} // namespace

// ---------------------------------------------------------------- key

ChaveRecepcao ChaveRecepcao::Normalizada() const
{
    ChaveRecepcao k;
    k.filfor = filfor.trimmed();
    // Codes are right-aligned with blanks because leading blanks count in the comparison: supplier
    // 12 becomes four blanks and 12, and invoice 4567 becomes five blanks and 4567. A text already
    // longer than the width is not cut.
    k.codfor = codfor.trimmed().rightJustified(6, u' ');
    k.codser = codser.trimmed().toUpper();
    // A blank subseries becomes an empty text, which AbreRecepcao turns into a null parameter;
    // three blanks would not match a stored null.
    k.subser = Vazio(subser) ? QString() : subser.trimmed().rightJustified(3, u' ');
    k.numnot = numnot.trimmed().rightJustified(9, u' ');
    return k;
}

bool ChaveRecepcao::Completa() const
{
    // The subseries is left out of the test because an invoice may have none.
    return !Vazio(filfor) && !Vazio(codfor) && !Vazio(codser) && !Vazio(numnot);
}

// ---------------------------------------------------------------- module

TdmRecProduto::TdmRecProduto(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmRecProduto"_s);
    // The connection may not be there yet. The queries are then created without one, and Conexao
    // supplies it on first use.
    db_ = Connection::Find(kSharedDatabaseName);
    criaConsultas();
}

TdmRecProduto::TdmRecProduto(Connection &connection, QObject *parent) : QObject(parent), db_(&connection)
{
    setObjectName(u"dmRecProduto"_s);
    criaConsultas();
}

TdmRecProduto::~TdmRecProduto()
{
    // The queries and the update objects are all children of this module and are deleted after
    // this body. Cutting the link first makes their order of deletion irrelevant.
    for (Query *q : consultas())
        q->SetUpdateObject(nullptr);
    if (dmRecProduto == this)
        dmRecProduto = nullptr;
}

Connection &TdmRecProduto::Conexao()
{
    // Falls back to the shared database when the constructor found no connection, then hands it to
    // the queries still without one. The methods that open a query call this first for that
    // reason.
    if (!db_)
        db_ = &SharedDatabase();
    for (Query *q : consultas())
        if (!q->GetConnection())
            q->SetConnection(db_);
    return *db_;
}

QList<Query *> TdmRecProduto::consultas() const
{
    // Conexao and the destructor both walk this list, so a query created in criaConsultas has to
    // be added here as well, or it may stay without a connection.
    return {qrDin_Recepcao, Item, Fornecedor, Detalhe, ItensRelat, qrDin_BuscaVazia, qrDin_BuscaPedidos, qrDin_REF};
}

void TdmRecProduto::criaConsultas()
{
    const auto cria = [this](const char *nome, const QString &sql) {
        auto *q = new Query(db_, this);
        q->setObjectName(QString::fromLatin1(nome));
        q->SQL().SetText(sql);
        return q;
    };
    qrDin_Recepcao = cria("qrDin_Recepcao", kSqlRecepcao);
    Item = cria("Item", kSqlItens);
    Fornecedor = cria("Fornecedor", kSqlFornecedor);
    Detalhe = cria("Detalhe", kSqlDetalhe);
    ItensRelat = cria("ItensRelat", kSqlItensRelat);
    qrDin_BuscaVazia = cria("qrDin_BuscaVazia", kSqlBuscaVazia);
    qrDin_BuscaPedidos = cria("qrDin_BuscaPedidos", kSqlBuscaPedidos);
    qrDin_REF = cria("qrDin_REF", kSqlReferencia);

    UpdateRecepcao = new TLOJARAUpdateSQL(this);
    UpdateRecepcao->setObjectName(u"UpdateRecepcao"_s);
    UpdateRecepcao->SetInsertSQL(kInsereRecepcao);
    UpdateRecepcao->SetModifySQL(kModificaRecepcao);
    UpdateRecepcao->SetDeleteSQL(kApagaRecepcao);
    UpdateItem = new TLOJARAUpdateSQL(this);
    UpdateItem->setObjectName(u"UpdateItem"_s);
    UpdateItem->SetInsertSQL(kInsereItem);
    UpdateItem->SetModifySQL(kModificaItem);
    UpdateItem->SetDeleteSQL(kApagaItem);
    // Edits to these three stay in memory after Post. For the header and the items, GravaRecepcao
    // decides when they reach the database.
    for (Query *q : {qrDin_Recepcao, Item, qrDin_BuscaVazia})
        q->SetCachedUpdates(true);
    qrDin_Recepcao->SetUpdateObject(UpdateRecepcao);
    // GravaRecepcao passes only the header to ApplyUpdates; the items' changes go through
    // GravaItensRecepcaoEmConjunto, which uses kItemConjunto and not these statements.
    Item->SetUpdateObject(UpdateItem);
}

void TdmRecProduto::AbreRecepcao(const ChaveRecepcao &chave)
{
    Conexao();
    Query &q = *qrDin_Recepcao;
    q.Close();
    q.ParamByName(u"FILFOR"_s).SetAsString(chave.filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(chave.codfor);
    q.ParamByName(u"CODSER"_s).SetAsString(chave.codser);
    // A null is bound for a missing subseries; the query's IS NOT DISTINCT FROM then matches
    // receipts whose SUBSER is null, which a plain equals sign would not.
    if (chave.subser.isEmpty())
        q.ParamByName(u"SUBSER"_s).Clear();
    else
        q.ParamByName(u"SUBSER"_s).SetAsString(chave.subser);
    q.ParamByName(u"NUMNOT"_s).SetAsString(chave.numnot);
    q.Open();
}

void TdmRecProduto::AbreRecepcaoVazia()
{
    // Opens the dataset without asking for a particular receipt. NovaRecepcao appends to it and
    // does not open it itself.
    AbreRecepcao(ChaveRecepcao{QString(), QString(), QString(), QString(), QString()});
}

void TdmRecProduto::NovaRecepcao(const ChaveRecepcao &chave, const QString &tipfor, const QString &codfil,
                                 const QString &filusu, const QString &codusu, const QDateTime &agora)
{
    Query &q = *qrDin_Recepcao;
    // SEQUEN is not filled in, because the database gives the number. Its absence is also what
    // makes Armazenada report the receipt as new.
    q.Append();
    const auto poe = [&q](const char *campo, const QVariant &v) { q.FieldByName(QString::fromLatin1(campo)).SetValue(v); };
    poe("CODFIL", codfil);
    poe("FILFOR", chave.filfor);
    poe("CODFOR", chave.codfor);
    poe("TIPFOR", tipfor.isEmpty() ? QVariant() : QVariant(tipfor));
    poe("CODSER", chave.codser);
    poe("SUBSER", chave.subser.isEmpty() ? QVariant() : QVariant(chave.subser));
    poe("NUMNOT", chave.numnot);
    // Drops the milliseconds, so 14:05:09.734 is kept as 14:05:09.000, and gives both date columns
    // the same instant.
    const QDateTime segundo = agora.addMSecs(-agora.time().msec());
    poe("DATRCP", segundo);
    poe("ATU_EM", segundo);
    poe("CODUSU", codusu);
    poe("FILUSU", filusu);
    // The row goes only into the cache; nothing is in the table until GravaRecepcao applies it.
    q.Post();
}

void TdmRecProduto::AbreItens(const QString &codfil, const QString &sequen)
{
    Conexao();
    Item->Close();
    Item->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    // A receipt without a number binds a null, and SEQUEN = NULL is true for no row, so Item opens
    // empty and ready for new items.
    if (sequen.isEmpty())
        Item->ParamByName(u"SEQUEN"_s).Clear();
    else
        Item->ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    Item->Open();
    // Numbering goes on from here: with three stored items, the next CompletaItem gives number 4.
    ContadorItens = Item->RecordCount();
}

void TdmRecProduto::AbreFornecedor(const QString &filfor, const QString &codfor)
{
    Conexao();
    Fornecedor->Close();
    Fornecedor->ParamByName(u"FILFOR"_s).SetAsString(filfor);
    Fornecedor->ParamByName(u"CODFOR"_s).SetAsString(codfor);
    Fornecedor->Open();
}

void TdmRecProduto::AbreDetalhe(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    Conexao();
    Detalhe->Close();
    Detalhe->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    Detalhe->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    Detalhe->ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    Detalhe->ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    Detalhe->Open();
}

void TdmRecProduto::AbreItensRelat(const QString &codfil, const QString &sequen)
{
    Conexao();
    ItensRelat->Close();
    ItensRelat->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    ItensRelat->ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    ItensRelat->Open();
}

bool TdmRecProduto::Armazenada() const
{
    const Query &q = *qrDin_Recepcao;
    // Looks at SEQUEN as read, not at its current value, so filling the field in memory does not
    // turn a new receipt into a stored one. A closed or empty dataset counts as not stored.
    return q.Active() && !q.IsEmpty() && !q.FieldByName(u"SEQUEN"_s).OldValue().toString().trimmed().isEmpty();
}

QString TdmRecProduto::Estado() const
{
    const Query &q = *qrDin_Recepcao;
    return q.Active() && !q.IsEmpty() ? q.FieldByName(u"FLGEST"_s).AsString().trimmed() : QString();
}

// ---------------------------------------------------------------- items

void TdmRecProduto::CompletaItem(const QString &codfil, const QString &sequen)
{
    Query &q = *Item;
    // A row being inserted or edited is left in that state; otherwise it is put in edit. Posting
    // is left to the caller, as RenumeraItens does.
    if (!q.Editing())
        q.Edit();
    // Writes past the read-only mark, since ProtegeCamposItem may have locked NUMITE against the
    // user.
    q.FieldByName(u"CODFIL"_s).SetValueOverReadOnly(codfil);
    q.FieldByName(u"SEQUEN"_s).SetValueOverReadOnly(sequen.isEmpty() ? QVariant() : QVariant(sequen));
    // The counter is raised before it is used, so it holds the last number given.
    q.FieldByName(u"NUMITE"_s).SetValueOverReadOnly(++ContadorItens);
}

void TdmRecProduto::RenumeraItens(const QString &codfil, const QString &sequen)
{
    Query &q = *Item;
    if (q.Editing())
        q.Post();
    const int atual = q.RecNo();
    // Starts from zero so that gaps close: items 1, 2 and 4 become 1, 2 and 3. The last one now
    // differs from its key as read, which makes the save remove and reinsert it.
    ContadorItens = 0;
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        CompletaItem(codfil, sequen);
        q.Post();
    }
    if (atual > 0)
        q.SetRecNo(atual);
    q.EnableControls();
}

void TdmRecProduto::ProtegeCamposItem(bool proteger)
{
    static const QStringList informativos = {u"NUMITE"_s, u"DESMAT"_s, u"ESPMAT"_s, u"UNIMED"_s, u"NOMDIV"_s,
                                            u"NOMITDIV"_s, u"NOMSUB"_s, u"NOMITSUB"_s, u"REFPRO"_s};
    if (!Item->Active())
        return;
    // Every field is set, not just the listed ones: turning protection on also makes the others
    // writable, and turning it off frees all of them.
    for (const QString &campo : Item->FieldNames())
        Item->FieldByName(campo).SetReadOnly(proteger && informativos.contains(campo, Qt::CaseInsensitive));
}

QStringList TdmRecProduto::ValidaItens()
{
    Query &q = *Item;
    // Posts the row being edited first, so the checks see what the user has just typed.
    if (q.Editing())
        q.Post();
    QStringList linhas;
    // An empty receipt gets one message and no further checks. An empty list returned at the end
    // means that nothing was found wrong.
    if (q.IsEmpty()) {
        linhas << u"Inclua no mínimo um item!"_s;
        return linhas;
    }
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString n = q.FieldByName(u"NUMITE"_s).AsString();
        if (Vazio(q.FieldByName(u"CODBUS"_s).AsString()))
            linhas << u"Não foi informado o código de busca para o item nº "_s + n + u"!"_s;
        const double qtd = q.FieldByName(u"QTDITE"_s).AsFloat();
        // A product not marked T must have a whole quantity: 2.5 differs from its floor 2 and is
        // reported, 2.0 passes. An item without a product has no DECIMA and is held to the same
        // rule.
        if (q.FieldByName(u"DECIMA"_s).AsString() != u"T"_s && qtd != std::floor(qtd))
            linhas << u"Quantidade não pode ter decimais no item nº "_s + n + u"!"_s;
        // The description comes from the product's view, so an empty one tells that the join found
        // no product.
        if (Vazio(q.FieldByName(u"DESMAT"_s).AsString()))
            linhas << u"Produto não foi encontrado no item nº"_s + n + u"!"_s;
    }
    q.SetRecNo(atual);
    return linhas;
}

QList<int> TdmRecProduto::ItensSemQuantidade()
{
    Query &q = *Item;
    QList<int> itens;
    if (!q.Active())
        return itens;
    if (q.Editing())
        q.Post();
    const int atual = q.RecNo();
    // Gives item numbers, not record positions. ValidaItens lets a zero quantity pass, so a caller
    // that cares about it has to ask here.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(u"QTDITE"_s).AsFloat() == 0)
            itens << q.FieldByName(u"NUMITE"_s).AsInteger();
    if (atual > 0)
        q.SetRecNo(atual);
    return itens;
}

QString TdmRecProduto::ReferenciaEmUso(const QString &referencia)
{
    Conexao();
    Query &q = *qrDin_REF;
    q.Close();
    // Trimmed because the query compares trimmed columns with this value; outer blanks would keep
    // it from matching.
    q.ParamByName(u"REFPRO"_s).SetAsString(referencia.trimmed());
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return QString();
    }
    // Only the first row is described. The query puts grade references ahead of barcodes, so the
    // product that has the text as its reference is the one named.
    q.First();
    QString t = u"\""_s + q.FieldByName(u"DESMAT"_s).AsString().trimmed();
    if (!Vazio(q.FieldByName(u"ESPMAT"_s).AsString()))
        t += u" - "_s + q.FieldByName(u"ESPMAT"_s).AsString().trimmed();
    // Colour and size are named only when their codes are not 0. A product Tinta, Fosca, with
    // colour 3 called Azul and size 0, gives "Tinta - Fosca - Azul" followed by its code.
    if (q.FieldByName(u"CODCOR"_s).AsInteger() != 0)
        t += u" - "_s + q.FieldByName(u"ITEDIV"_s).AsString().trimmed();
    if (q.FieldByName(u"CODTAM"_s).AsInteger() != 0)
        t += u" - "_s + q.FieldByName(u"ITESUB"_s).AsString().trimmed();
    t += u"\", Código: "_s + q.FieldByName(u"FILMAT"_s).AsString() + u"-"_s +
         q.FieldByName(u"CODMAT"_s).AsString().trimmed();
    q.Close();
    return t;
}

int TdmRecProduto::TamanhoReferencia()
{
    // A negative value means the length was not asked for yet. The catalogue is read once per
    // module and the answer kept, even when it is 0.
    if (tamanhoReferencia_ < 0) {
        Query q(&Conexao());
        // PostgreSQL stores a character column's declared length plus 4 in ATTTYPMOD, so a length
        // of 20 is stored as 24. A column without a length has -1, which gives -5 and is raised to
        // 0.
        q.SQL().SetText(u"SELECT A.ATTTYPMOD - 4 AS TAMANHO FROM PG_ATTRIBUTE A"
                        " WHERE A.ATTRELID = CAST('tt_gra' AS REGCLASS) AND A.ATTNAME = 'refpro'"_s);
        q.Open();
        tamanhoReferencia_ = q.IsEmpty() ? 0 : std::max(0, q.FieldByName(u"TAMANHO"_s).AsInteger());
    }
    return tamanhoReferencia_;
}

// ---------------------------------------------------------------- save

void TdmRecProduto::confereRecepcao(Connection &c)
{
    Query &r = *qrDin_Recepcao;
    const auto velho = [&r](const QString &campo) { return r.FieldByName(campo).OldValue(); };
    // A new receipt has no values as read to compare with, so only its invoice key is looked up
    // and the method ends there.
    if (!Armazenada()) {
        // a new receipt: the invoice must not have been registered meanwhile
        Query existe(&c);
        existe.SQL().SetText(u"SELECT 1 FROM TT_RCP WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND CODSER = :CODSER"
                             " AND SUBSER IS NOT DISTINCT FROM CAST(:SUBSER AS CHAR(3)) AND NUMNOT = :NUMNOT"_s);
        for (const QString &campo : {u"FILFOR"_s, u"CODFOR"_s, u"CODSER"_s, u"SUBSER"_s, u"NUMNOT"_s})
            existe.ParamByName(campo).SetValue(r.FieldByName(campo).Value());
        existe.Open();
        if (!existe.IsEmpty())
            throw ERecepcaoAlterada(kNotaJaRegistrada);
        return;
    }
    Query lida(&c);
    // FOR UPDATE holds the receipt's row until the transaction ends, so a second station saving
    // the same receipt waits here and then compares with what the first one stored. The method
    // therefore has to run inside the caller's unit of work.
    lida.SQL().SetText(u"SELECT "_s + kColunasRecepcao.join(u", "_s) +
                       u" FROM TT_RCP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN FOR UPDATE"_s);
    // The key as read is used, so the right row is found whatever the fields hold now.
    lida.ParamByName(u"CODFIL"_s).SetValue(velho(u"CODFIL"_s));
    lida.ParamByName(u"SEQUEN"_s).SetValue(velho(u"SEQUEN"_s));
    lida.Open();
    // The receipt was deleted by someone else since it was read.
    if (lida.IsEmpty())
        throw ERecepcaoAlterada(kRecepcaoAlterada);
    // The stored columns are compared with the values as read, not with the edited ones, so the
    // user's own changes do not raise the error.
    for (const QString &campo : kColunasRecepcao)
        if (!Igual(lida.FieldByName(campo).Value(), velho(campo)))
            throw ERecepcaoAlterada(kRecepcaoAlterada);

    // the items stored now against those read (deleted ones included)
    Query itens(&c);
    // No order is asked for, because both lists are sorted as texts before they are compared.
    itens.SQL().SetText(u"SELECT NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, CODBUS FROM TT_IRC"
                        " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
    itens.ParamByName(u"CODFIL"_s).SetValue(velho(u"CODFIL"_s));
    itens.ParamByName(u"SEQUEN"_s).SetValue(velho(u"SEQUEN"_s));
    itens.Open();
    QStringList armazenados, lidos;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const auto v = [&itens](const char *col) { return itens.FieldByName(QString::fromLatin1(col)).Value(); };
        armazenados << TextoItem(v("NUMITE"), v("FILMAT"), v("CODMAT"), v("CODCOR"), v("CODTAM"), v("QTDITE"),
                                 v("CODBUS"));
    }
    Query &q = *Item;
    const int atual = q.RecNo();
    q.SetUpdateRecordTypes(true, true, true, true);
    for (q.First(); !q.Eof(); q.Next()) {
        // An item added in memory has no stored counterpart yet, so counting it would make the
        // lists differ.
        if (q.RowUpdateStatus() == UpdateStatus::Inserted)
            continue;
        // Uses the old values: a quantity changed from 2 to 5 by this user is still compared as 2.
        const auto v = [&q](const char *col) { return q.FieldByName(QString::fromLatin1(col)).OldValue(); };
        lidos << TextoItem(v("NUMITE"), v("FILMAT"), v("CODMAT"), v("CODCOR"), v("CODTAM"), v("QTDITE"), v("CODBUS"));
    }
    // Hides the removed rows again before the position is restored, as the record number was taken
    // without them.
    q.SetUpdateRecordTypes(true, true, true, false);
    if (atual > 0 && atual <= q.RecordCount())
        q.SetRecNo(atual);
    // Text order puts 10 before 2, which does no harm as both lists follow the same order. An item
    // added, removed or changed elsewhere then leaves the lists unequal.
    std::sort(armazenados.begin(), armazenados.end());
    std::sort(lidos.begin(), lidos.end());
    if (armazenados != lidos)
        throw ERecepcaoAlterada(kRecepcaoAlterada);
}

// Collects the new references in one pass over the items, then tries to write them in one
// statement. It hands over to gravaReferenciasPorLinha when one grade item gets two references or
// when the database refuses one. It runs inside the unit of work of GravaRecepcao, so a later
// failure leaves these writes uncommitted too.
void TdmRecProduto::gravaReferencias(Connection &c)
{
    // the lines' new references, once per pair of new and old reference
    QJsonArray grade, produtos, barras;
    QHash<QString, QString> daGrade;   // grade item -> its new reference
    QSet<QString> feitos, produtosFeitos;
    bool duasNaGrade = false;
    {
        Query &q = *Item;
        const int atual = q.RecNo();
        // The guard sits in a block of its own, so the position is back before the line-by-line
        // method starts its own pass.
        const auto volta = qScopeGuard([&q, atual] {
            if (atual > 0)
                q.SetRecNo(atual);
        });
        for (q.First(); !q.Eof(); q.Next()) {
            const QString nova = q.FieldByName(u"NOVAREF"_s).AsString().trimmed();
            if (nova.isEmpty())
                continue;
            const QString antiga = q.FieldByName(u"REFPRO"_s).AsString().trimmed();
            if (feitos.contains(nova + u';' + antiga))
                continue;
            feitos.insert(nova + u';' + antiga);
            const QString filmat = q.FieldByName(u"FILMAT"_s).AsString();
            const QString codmat = q.FieldByName(u"CODMAT"_s).AsString();
            const int codcor = q.FieldByName(u"CODCOR"_s).AsInteger();
            const int codtam = q.FieldByName(u"CODTAM"_s).AsInteger();
            const QString item = QStringList{filmat, codmat, QString::number(codcor), QString::number(codtam)}.join(u'|');
            // A grade item met again with the same new reference adds nothing. If the first line
            // gave it A1 and this one gives B2, the flag is set and the single statement is not
            // used.
            if (const auto it = daGrade.constFind(item); it != daGrade.cend()) {
                duasNaGrade = duasNaGrade || *it != nova;
            } else {
                daGrade.insert(item, nova);
                // The keys are in lower case because PostgreSQL folds the unquoted column names of
                // the statement to lower case and matches JSON keys exactly; a key NOVA would
                // arrive as null.
                grade.append(QJsonObject{{u"nova"_s, nova}, {u"filmat"_s, filmat}, {u"codmat"_s, codmat},
                                         {u"codcor"_s, codcor}, {u"codtam"_s, codtam}});
            }
            // Several colours or sizes of one product need its label flag cleared only once.
            if (!produtosFeitos.contains(filmat + u'|' + codmat)) {
                produtosFeitos.insert(filmat + u'|' + codmat);
                produtos.append(QJsonObject{{u"filmat"_s, filmat}, {u"codmat"_s, codmat}});
            }
            // Only a reference that is really replaced is kept as a barcode: not an empty one, nor
            // one typed again unchanged. The number l starts at 1 and carries the lines' order
            // into the insert.
            if (nova != antiga && !antiga.isEmpty())
                barras.append(QJsonObject{{u"l"_s, int(barras.size()) + 1}, {u"codean"_s, antiga}, {u"filmat"_s, filmat},
                                          {u"codmat"_s, codmat}, {u"codcor"_s, codcor}, {u"codtam"_s, codtam}});
        }
    }
    if (grade.isEmpty())
        return;
    // A grade item given two new references takes them one after the other, each checked, as
    // the lines give them (one statement would write only one of them).
    if (duasNaGrade) {
        gravaReferenciasPorLinha(c);
        return;
    }
    bool emUso = false;
    try {
        // a savepoint, so that the lines can name the item whose reference is taken
        UnitOfWork ponto(c);
        Executa(c, kSqlGravaReferencias, {TextoJsonRecepcao(grade)}, {u"LINHAS"_s});
        ponto.Commit();
    } catch (const EDatabaseError &e) {
        // Errors of another kind go up to the caller. For a reference in use only a flag is set,
        // so the retry starts after the savepoint's block has ended.
        if (!ReferenciaRecusada(e))
            throw;
        emUso = true;
    }
    if (emUso) {
        // written again line by line, the first line whose reference is taken named
        gravaReferenciasPorLinha(c);
        return;
    }
    // Reached only when the single statement stored the references; the line-by-line method clears
    // the flags and adds the barcodes itself.
    Executa(c, kSqlEtiquetaReferencias, {TextoJsonRecepcao(produtos)}, {u"LINHAS"_s});
    if (!barras.isEmpty())
        Executa(c, kSqlBarrasReferencias, {TextoJsonRecepcao(barras)}, {u"LINHAS"_s});
}

// The new references line by line: each grade item's new reference in a savepoint of its own,
// its product's label flag, its old reference as a barcode; the first reference taken names its
// line's item and the product holding it.
void TdmRecProduto::gravaReferenciasPorLinha(Connection &c)
{
    Query &q = *Item;
    QSet<QString> feitos;
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString nova = q.FieldByName(u"NOVAREF"_s).AsString().trimmed();
        if (nova.isEmpty())
            continue;
        const QString antiga = q.FieldByName(u"REFPRO"_s).AsString().trimmed();
        if (feitos.contains(nova + u';' + antiga))
            continue;
        feitos.insert(nova + u';' + antiga);
        // These four values and the names below correspond by position; a further parameter is put
        // at the front of both lists to keep the pairs right.
        const QVariantList chave = {q.FieldByName(u"FILMAT"_s).Value(), q.FieldByName(u"CODMAT"_s).Value(),
                                    q.FieldByName(u"CODCOR"_s).Value(), q.FieldByName(u"CODTAM"_s).Value()};
        const QStringList nomes = {u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s};
        bool emUso = false;
        try {
            // a savepoint, so the product's name can still be read after the refusal
            UnitOfWork ponto(c);
            Executa(c,
                    u"UPDATE TT_GRA SET REFPRO = :REFPRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                    " AND CODCOR = :CODCOR AND CODTAM = :CODTAM"_s,
                    QVariantList{nova} + chave, QStringList{u"REFPRO"_s} + nomes);
            ponto.Commit();
        } catch (const EDatabaseError &e) {
            if (!ReferenciaRecusada(e))
                throw;
            emUso = true;
        }
        if (emUso) {
            Query nome(&c);
            // Looks for the product that holds the reference now. If none is found, the message
            // ends after the line break, without a name.
            nome.SQL().SetText(u"SELECT NOMPRO FROM TV_IPR WHERE REFPRO = :REFPRO"_s);
            nome.ParamByName(u"REFPRO"_s).SetAsString(nova);
            nome.Open();
            // Leaves the save altogether, so references already written for earlier lines stay
            // uncommitted with the rest of the unit of work.
            throw EReferenciaEmUso(u"No item nº"_s + q.FieldByName(u"NUMITE"_s).AsString() + u" a referência "_s +
                                   q.FieldByName(u"NOVAREF"_s).AsString() + u" já é utilizada pelo produto: "_s +
                                   u"\r\n"_s + (nome.IsEmpty() ? QString() : nome.FieldByName(u"NOMPRO"_s).AsString()));
        }
        // Clearing the flag again for another line of the same product changes nothing, so
        // products are not tracked here.
        Executa(c, u"UPDATE TT_PRO SET ETIQUE = 0 WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s,
                {chave.at(0), chave.at(1)}, {u"FILMAT"_s, u"CODMAT"_s});
        if (nova != antiga && !antiga.isEmpty())
            Executa(c,
                    u"INSERT INTO TT_EAN (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM, USOEAN)"
                    " VALUES (:CODEAN, :FILMAT, :CODMAT, :CODCOR, :CODTAM, 0)"
                    " ON CONFLICT (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM) DO NOTHING"_s,
                    QVariantList{antiga} + chave, QStringList{u"CODEAN"_s} + nomes);
    }
    if (atual > 0)
        q.SetRecNo(atual);
}

void TdmRecProduto::GravaRecepcao(const QDateTime &agora)
{
    Connection &c = Conexao();
    Query &r = *qrDin_Recepcao;
    // Pending edits are posted first, so that the header and the items in the cache are what the
    // user sees on screen.
    if (r.Editing())
        r.Post();
    if (Item->Editing())
        Item->Post();
    // Taken before anything is applied, because the steps after ApplyUpdates still need to know
    // whether the receipt was new when the save began.
    const bool armazenada = Armazenada();
    UnitOfWork unidade(c);
    // Comes before every write: it takes the lock and compares the tables with the values as read,
    // which this save's own changes would disturb.
    confereRecepcao(c);
    gravaReferencias(c);

    // A new receipt already got its time in NovaRecepcao. The change is made after the comparison
    // and goes out with the header's update just below.
    if (armazenada) {
        r.Edit();
        r.FieldByName(u"ATU_EM"_s).SetValue(agora.addMSecs(-agora.time().msec()));
        r.Post();
    }
    try {
        // Only the header is applied here, since the items still lack the receipt's number.
        c.ApplyUpdates({qrDin_Recepcao});
    } catch (const EDatabaseError &e) {
        // another station stored the same invoice after the check above (this insert waited
        // for it on the invoice's unique key)
        if (!armazenada && e.SqlState() == u"23505"_s
            && QString(e.Message() + e.FullText()).contains(u"ak_rcp_nota"_s, Qt::CaseInsensitive))
            throw ERecepcaoAlterada(kNotaJaRegistrada);
        throw;
    }
    // the number the database gave, read back by the natural key
    Query chave(&c);
    // The natural key is the one thing known of a row just inserted. A stored receipt takes the
    // same path, so both get codfil and sequen from the table.
    chave.SQL().SetText(u"SELECT CODFIL, SEQUEN FROM TT_RCP WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR"
                        " AND CODSER = :CODSER AND SUBSER IS NOT DISTINCT FROM CAST(:SUBSER AS CHAR(3))"
                        " AND NUMNOT = :NUMNOT"_s);
    for (const QString &campo : {u"FILFOR"_s, u"CODFOR"_s, u"CODSER"_s, u"SUBSER"_s, u"NUMNOT"_s})
        chave.ParamByName(campo).SetValue(r.FieldByName(campo).Value());
    chave.Open();
    if (chave.IsEmpty())
        throw ERecepcaoAlterada(kRecepcaoAlterada);
    const QString codfil = chave.FieldByName(u"CODFIL"_s).AsString();
    const QString sequen = chave.FieldByName(u"SEQUEN"_s).AsString();
    // a receipt closed before its first save is stored closed (the insert leaves the state to
    // the database's default)
    if (!armazenada && Estado() == u"E"_s)
        Executa(c, u"UPDATE TT_RCP SET FLGEST = 'E' WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s, {codfil, sequen},
                {u"CODFIL"_s, u"SEQUEN"_s});

    ProtegeCamposItem(false);
    // Has to follow the read-back, because each item takes the receipt's branch and number here,
    // and has to come before the items are written, because renumbering decides which go out as
    // updates and which as a removal and an insert.
    RenumeraItens(codfil, sequen);
    ProtegeCamposItem(true);
    // the stored items were compared with those read under the receipt's lock: one not found
    // here was changed since all the same
    if (!GravaItensRecepcaoEmConjunto(*Item))
        throw ERecepcaoAlterada(kRecepcaoAlterada);
    // Up to this line an exception leaves the unit uncommitted: references, header and items are
    // stored together or not at all.
    unidade.Commit();
    // the items written are the cache's rows from now on (a failure above left every change
    // in the cache, for a later save to write once)
    Item->CommitUpdates();
}

void TdmRecProduto::ExcluiRecepcao()
{
    Connection &c = Conexao();
    Query &r = *qrDin_Recepcao;
    // A receipt that was not stored has nothing to delete, and the method returns without an
    // error.
    if (!Armazenada())
        return;
    // The key as read, so that edits still in the cache cannot point the deletion at another
    // receipt.
    const QVariantList chave = {r.FieldByName(u"CODFIL"_s).OldValue(), r.FieldByName(u"SEQUEN"_s).OldValue()};
    const QStringList nomes = {u"CODFIL"_s, u"SEQUEN"_s};
    UnitOfWork unidade(c);
    // The same check as in a save: a receipt changed elsewhere since it was read is not deleted
    // but reported, and the row stays locked until the commit.
    confereRecepcao(c);
    // The items go first, so that none is left without its receipt. The datasets in memory are not
    // touched and still show the deleted rows until they are opened again.
    Executa(c, u"DELETE FROM TT_IRC WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s, chave, nomes);
    Executa(c, u"DELETE FROM TT_RCP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s, chave, nomes);
    unidade.Commit();
}

// ---------------------------------------------------------------- order import

QString TdmRecProduto::TextoBuscaPedidos() { return kSqlBuscaPedidos; }

void TdmRecProduto::BuscaPedidos(const QString &filfor, const QString &codfor, const QStringList &chaves, bool todos,
                                 bool autorizados)
{
    Conexao();
    Query &q = *qrDin_BuscaPedidos;
    q.Close();
    q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    // The states travel as one text that the query splits at the commas, so A,E accepts an item in
    // either state. The item's state and the order's state are separate conditions, and both must
    // hold.
    q.ParamByName(u"ESTITE"_s).SetAsString(autorizados ? u"A"_s : u"A,E"_s);
    q.ParamByName(u"ESTPED"_s).SetAsString(autorizados ? u"2"_s : u"2,E"_s);
    // With T the keys below have no effect and all the supplier's orders in the accepted states
    // are read. With F and no keys, no order is found.
    q.ParamByName(u"TODOS"_s).SetAsString(todos ? u"T"_s : u"F"_s);
    // Each key is the order's branch followed directly by its number, as the query joins them:
    // branch 01 and order 000123 travel as 01000123. Both parts must be spelled as stored, because
    // the comparison is exact.
    q.ParamByName(u"CHAVES"_s).SetAsString(chaves.join(QChar(31)));
    q.Open();
}
