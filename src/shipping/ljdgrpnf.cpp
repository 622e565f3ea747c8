/*
 * Runs the NF group dialog's queries: it composes the search for sale notes from the filters
 * switched on and looks up a region's code and a customer's name. The constructor creates the
 * queries as children of the object, so Qt frees them with it, and gives each a fixed statement.
 * MontaPesquisa then rewrites the notes' statement and binds its values but leaves it closed, so
 * the caller opens qr_DinGrupo afterwards. CodigoRegiao turns the typed region into the code that
 * MontaPesquisa expects in the filters.
 */
#include "shipping/ljdgrpnf.h"

#include "foundation/ljufnger_codigos.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

TdmGrupoNf *dmGrupoNf = nullptr;

namespace {

// Built once and shared, so callers add to a copy. The text ends inside its WHERE clause, which
// lets MontaPesquisa append lines that begin with AND.
const QStringList &TextoNotas()
{
    // One row per sale: the customer, the address, the region and the nature are each one
    // row at most. The consumer partner is left out also when none is configured.
    static const QStringList texto = {
        u"SELECT CAST('F' AS VARCHAR(1)) AS MARCADO, VEN.CODFIL, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.VLRLIQ,"_s,
        u"       CLI.NOMCLI, ENDE.CODCEP, ENDE.CODLOG, REG.REGIAO, VEN.SEQUEN, NAT.NATURE, CLI.FILCLI,"_s,
        u"       CLI.CODCLI, CLI.ULTNOM, ENDE.ENDERE, ENDE.NUMERO, ENDE.BAIRRO, ENDE.NOMCID, ENDE.SIGEST,"_s,
        u"       VEN.DATHOR"_s,
        u"  FROM TT_VEN VEN"_s,
        u"       INNER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s,
        u"       LEFT OUTER JOIN TT_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI"_s,
        u"                                  AND ENDE.CODFIL = VEN.FILENT AND ENDE.NUMEND = VEN.ENDENT"_s,
        u"       LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s,
        u"       LEFT OUTER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT"_s,
        u" WHERE NOT EXISTS (SELECT 1 FROM TT_CFG CFG"_s,
        u"                    WHERE CFG.VC_FILCLI = VEN.FILCLI AND CFG.VC_CODCLI = VEN.CODCLI)"_s,
    };
    return texto;
}

}  // namespace

TdmGrupoNf::TdmGrupoNf(QObject *parent) : TdmGrupoNf(SharedDatabase(), parent) {}

TdmGrupoNf::TdmGrupoNf(Connection &connection, QObject *parent) : QObject(parent), connection_(connection)
{
    setObjectName(u"dmGrupoNf"_s);
    auto cria = [&](const QString &nome, const QStringList &texto) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        q->SQL().Assign(texto);
        return q;
    };
    qr_DinGrupo = cria(u"qr_DinGrupo"_s, TextoNotas());
    qr_DinGrupo->SetCachedUpdates(true);
    qrRegiao = cria(u"qrRegiao"_s, {u"SELECT REGIAO FROM TD_REG WHERE REGATI = 'T' ORDER BY REGIAO"_s});
    qrSerie = cria(u"qrSerie"_s, {u"SELECT CODSER FROM TD_SER ORDER BY CODSER"_s});
    qrNatureza = cria(u"qrNatureza"_s, {u"SELECT CODTAB, NATURE FROM TD_NAT ORDER BY NATURE"_s});
    qrCliente = cria(u"qrCliente"_s,
                     {u"SELECT NOMCLI, ULTNOM FROM TT_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s});
    // The newest instance becomes the global one.
    dmGrupoNf = this;
}

TdmGrupoNf::~TdmGrupoNf()
{
    // Cleared only while it still points here, so destroying an older instance leaves a newer one
    // reachable.
    if (dmGrupoNf == this)
        dmGrupoNf = nullptr;
}

void TdmGrupoNf::MontaPesquisa(const FiltrosGrupoNf &f)
{
    Query *q = qr_DinGrupo;
    q->Close();
    QStringList texto = TextoNotas();
    if (!f.filial.isEmpty())
        texto << u"   AND VEN.CODFIL = :CODFIL"_s;
    // The region and address come from outer joins, so a condition on them also drops the sales
    // that have no such row.
    if (f.regiao)
        texto << u"   AND REG.CODTAB = :CODREG"_s;
    if (!f.filcli.isEmpty() && !f.codcli.isEmpty())
        texto << u"   AND CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"_s;
    if (!f.serie.isEmpty())
        texto << u"   AND VEN.CODSER = :CODSER"_s;
    // Only manifest lines with FLGEST 'N' hold a note back; a sale whose lines all have another
    // state is still listed.
    if (f.semRomaneio)
        texto << u"   AND NOT EXISTS (SELECT 1 FROM TT_IRO IRO"_s
              << u"                    WHERE IRO.FILVEN = VEN.CODFIL AND IRO.SEQVEN = VEN.SEQUEN AND IRO.FLGEST = 'N')"_s;
    if (f.inicio.isValid() && f.fim.isValid())
        texto << u"   AND "_s + FiltroPeriodo(u"VEN.DATHOR"_s, f.inicio, f.fim);
    // The two columns are joined and compared as text, so '01000' with '999' falls between
    // '01000000' and '01999999'.
    if (!f.cepInicial.isEmpty())
        texto << u"   AND COALESCE(ENDE.CODCEP, '') || COALESCE(ENDE.CODLOG, '') BETWEEN :CEPINI AND :CEPFIM"_s;
    if (f.natureza)
        texto << u"   AND VEN.CODNAT = :CODNAT"_s;
    q->SQL().Assign(texto);

    // A filter that is off leaves its parameter out of the statement, so a name that is not found
    // is skipped.
    const auto poe = [q](const QString &nome, const QVariant &valor) {
        if (Param *p = q->FindParam(nome))
            p->SetValue(valor);
    };
    poe(u"CODFIL"_s, f.filial);
    // With the region filter on but no code found, a null integer is bound. Equality with null is
    // not true in SQL, so no note is listed, rather than the notes of every region.
    poe(u"CODREG"_s, f.codigoRegiao ? QVariant(*f.codigoRegiao) : QVariant(QMetaType(QMetaType::Int)));
    poe(u"FILCLI"_s, f.filcli);
    poe(u"CODCLI"_s, f.codcli);
    poe(u"CODSER"_s, f.serie);
    poe(u"CEPINI"_s, f.cepInicial);
    poe(u"CEPFIM"_s, f.cepFinal);
    // Tested first because an empty optional must not be dereferenced.
    if (f.natureza)
        poe(u"CODNAT"_s, *f.natureza);
}

// LIKE lets wildcards in the text match several regions; the first by name wins. The query is
// local, so the open list in qrRegiao is not disturbed.
std::optional<int> TdmGrupoNf::CodigoRegiao(const QString &texto) const
{
    Query q(&connection_);
    q.SQL().Add(u"SELECT CODTAB FROM TD_REG WHERE REGIAO LIKE :REGIAO ORDER BY REGIAO"_s);
    q.ParamByName(u"REGIAO"_s).SetAsString(texto);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return q.Fields(0).AsInteger();
}

QString TdmGrupoNf::NomeCliente(const QString &filcli, const QString &codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(u"FILCLI"_s).SetAsString(filcli);
    qrCliente->ParamByName(u"CODCLI"_s).SetAsString(codcli);
    qrCliente->Open();
    if (qrCliente->IsEmpty())
        return QString();
    const QString nome = qrCliente->FieldByName(u"NOMCLI"_s).AsString().trimmed() + u' '
                         + qrCliente->FieldByName(u"ULTNOM"_s).AsString().trimmed();
    // The outer trim removes the joining space when one part is empty: "ANA" with no ULTNOM gives
    // "ANA", not "ANA ".
    return nome.trimmed();
}
