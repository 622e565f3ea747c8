/*
 * Builds and binds the search for sale-note items that can be marked for assembly orders.
 * MontaPesquisa starts from a copy of the base statement, adds one condition per filter that is on
 * while collecting its values, ends with the chosen order, and only then assigns the text and
 * binds the values. It leaves qrDinVendas closed for the caller to open, whereas LeCliente opens
 * its query itself. The remaining queries hold fixed lists for the filters.
 */
#include "shipping/ljdlcven.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

TdmAchaVen *dmAchaVen = nullptr;

namespace {

// One row per sale-note item. The note's invoiced sale (v_o) and the DAV item of the item are
// each taken once, the assembly orders and the manifest lines are tested for existence, so a
// note on several manifests or an item with several orders is still listed once.
const QStringList &TextoPesquisa()
{
    // ITE_VO is the lowest item number of the V_O sale that agrees on FILMAT, CODMAT, CODCOR,
    // CODTAM and CODMUL. When no V_O sale exists, the COALESCE calls fall back to the note's own
    // key, so a sale that carries its own TT_IOR item still finds its setting. LIMIT 1 in both
    // lateral joins keeps the row count at one per item. The text ends inside WHERE, ready for
    // lines that begin with AND.
    static const QStringList texto = {
        u"SELECT CASE WHEN EXISTS (SELECT 1 FROM TT_MON MON WHERE MON.FILIVE = INT.CODFIL"_s,
        u"                          AND MON.SEQIVE = INT.SEQUEN AND MON.ITEIVE = INT.NUMITE)"_s,
        u"            THEN 'T' ELSE 'F' END AS USADO,"_s,
        u"       CAST('T' AS VARCHAR(1)) AS MARCADO,"_s,
        u"       COALESCE(IOR.MONTAR, PRO.MONTAR) AS MONTAR,"_s,
        u"       INT.CODSER, INT.NUMECF, INT.NUMNOT, INT.DOCUME, INT.VLRLIQ, INT.DATHOR, INT.OBSERV AS OBSVEN,"_s,
        u"       INT.CODFIL, INT.SEQUEN, INT.NUMITE, INT.QTDMOV, INT.VLRMOV, INT.NUMEXT,"_s,
        u"       DEND.DESEND, ENDE.ENDERE, ENDE.COMPLE, ENDE.CODDDD, ENDE.NUMFON, ENDE.NUMFAX, ENDE.LOCTRA,"_s,
        u"       ENDE.CODCEP || ENDE.CODLOG AS CEP, ENDE.CONTAT, ENDE.NUMERO, ENDE.BAIRRO, ENDE.NOMCID,"_s,
        u"       ENDE.SIGEST, ENDE.DDDFAX,"_s,
        u"       CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CLI.ULTNOM, CLI.NUMDOC, CLI.INSEST, CLI.OBSERV AS OBSCLI,"_s,
        u"       CLI.CONJUG, REG.REGIAO,"_s,
        u"       IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.NOMPRO,"_s,
        u"       IPR.ITEDIV, IPR.ITESUB, IPR.REFPRO, IPR.MEDUNI"_s,
        u"  FROM (SELECT IVE.*, VEN.FLGEST, VEN.NUMNOT, VEN.NUMECF, VEN.FILENT, VEN.ENDENT, VEN.FILCLI,"_s,
        u"               VEN.CODCLI, VEN.OBSERV, VEN.DATHOR, VEN.VLRLIQ, VEN.DOCUME, VEN.CODSER, VEN.CODNAT,"_s,
        u"               V_O.CODFIL AS FIL_VO, V_O.SEQUEN AS SEQ_VO,"_s,
        u"               (SELECT MIN(IVO.NUMITE) FROM TT_IVE IVO"_s,
        u"                 WHERE IVO.CODFIL = V_O.CODFIL AND IVO.SEQUEN = V_O.SEQUEN"_s,
        u"                   AND IVO.FILMAT = IVE.FILMAT AND IVO.CODMAT = IVE.CODMAT"_s,
        u"                   AND IVO.CODCOR = IVE.CODCOR AND IVO.CODTAM = IVE.CODTAM"_s,
        u"                   AND IVO.CODMUL = IVE.CODMUL) AS ITE_VO"_s,
        u"          FROM TV_VEN VEN"_s,
        u"               INNER JOIN TT_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"_s,
        u"               LEFT JOIN LATERAL (SELECT V.CODFIL, V.SEQUEN FROM TT_VEN V"_s,
        u"                                   WHERE V.CODFIL = VEN.CODFIL AND V.SEQFAT = VEN.SEQUEN"_s,
        u"                                   ORDER BY V.SEQUEN LIMIT 1) V_O ON TRUE) INT"_s,
        u"       LEFT JOIN LATERAL (SELECT IOR.MONTAR FROM TT_IOR IOR"_s,
        u"                           WHERE IOR.FILIVE = COALESCE(INT.FIL_VO, INT.CODFIL)"_s,
        u"                             AND IOR.SEQIVE = COALESCE(INT.SEQ_VO, INT.SEQUEN)"_s,
        u"                             AND IOR.NUMIVE = COALESCE(INT.ITE_VO, INT.NUMITE)"_s,
        u"                           ORDER BY IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE LIMIT 1) IOR ON TRUE"_s,
        u"       INNER JOIN TT_PRO PRO ON PRO.FILMAT = INT.FILMAT AND PRO.CODMAT = INT.CODMAT"_s,
        u"       INNER JOIN TT_CLI CLI ON CLI.FILCLI = INT.FILCLI AND CLI.CODCLI = INT.CODCLI"_s,
        u"       INNER JOIN TV_IPR IPR ON IPR.FILMAT = INT.FILMAT AND IPR.CODMAT = INT.CODMAT"_s,
        u"                            AND IPR.CODCOR = INT.CODCOR AND IPR.CODTAM = INT.CODTAM"_s,
        u"       LEFT OUTER JOIN TT_END ENDE ON ENDE.FILCLI = INT.FILCLI AND ENDE.CODCLI = INT.CODCLI"_s,
        u"                                  AND ENDE.CODFIL = INT.FILENT AND ENDE.NUMEND = INT.ENDENT"_s,
        u"       LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s,
        u"       LEFT OUTER JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND"_s,
        u" WHERE INT.FLGEST <> 'C'"_s,
    };
    return texto;
}

// Any value without a case, kVendasRegiaoFilialDocumento included, takes the default order.
QString Ordem(int ordem)
{
    switch (ordem) {
    case kVendasRegiaoCliente: return u"ORDER BY REG.REGIAO, CLI.NOMCLI, CLI.ULTNOM"_s;
    case kVendasCliente: return u"ORDER BY CLI.NOMCLI, CLI.ULTNOM"_s;
    // TRUNC drops the time, so sales of the same day are sorted by branch and document rather than
    // by the minute they were made.
    case kVendasDataFilialDocumento: return u"ORDER BY TRUNC(INT.DATHOR), INT.CODFIL, INT.DOCUME"_s;
    default: return u"ORDER BY REG.REGIAO, INT.CODFIL, INT.DOCUME"_s;
    }
}

}  // namespace

TdmAchaVen::TdmAchaVen(QObject *parent) : TdmAchaVen(SharedDatabase(), parent) {}

TdmAchaVen::TdmAchaVen(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaVen"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    qrDinVendas = cria(u"qrDinVendas"_s);
    // With cached updates a changed MARCADO stays in memory, and this query is given no update
    // object that could write it.
    qrDinVendas->SetCachedUpdates(true);
    qrDinVendas->AddCalculatedField(u"TXTOBSCLI"_s, FieldType::String);
    qrDinVendas->AddCalculatedField(u"TXTOBSVEN"_s, FieldType::String);
    // Both calculated fields get the same fixed label whether or not the note has text; the real
    // texts are in OBSCLI and OBSVEN. The handler uses only the query it is handed.
    qrDinVendas->OnCalcFields = [](Query &q) {
        q.FieldByName(u"TXTOBSCLI"_s).SetAsString(u"(Observação)"_s);
        q.FieldByName(u"TXTOBSVEN"_s).SetAsString(u"(Observação)"_s);
    };
    qrCliente = cria(u"qrCliente"_s);
    qrCliente->SQL().Assign({u"SELECT NOMCLI, ULTNOM FROM TT_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s});
    qrRegiao = cria(u"qrRegiao"_s);
    qrRegiao->SQL().Assign({u"SELECT CODTAB, REGIAO FROM TD_REG WHERE REGATI = 'T' ORDER BY REGIAO"_s});
    qrMon = cria(u"qrMon"_s);
    qrMon->SQL().Assign({u"SELECT CODTAB, DESMON FROM TD_MON ORDER BY DESMON"_s});
    qrSerie = cria(u"qrSerie"_s);
    qrSerie->SQL().Assign({u"SELECT CODSER FROM TD_SER ORDER BY CODSER"_s});
    qrNatureza = cria(u"qrNatureza"_s);
    qrNatureza->SQL().Assign({u"SELECT CODTAB, NATURE FROM TD_NAT ORDER BY NATURE"_s});
    dmAchaVen = this;
}

TdmAchaVen::~TdmAchaVen()
{
    // Another instance created later keeps its place as the global one.
    if (dmAchaVen == this)
        dmAchaVen = nullptr;
}

// May be called again for each search, since it starts from the base text every time and no
// condition of the previous search survives.
void TdmAchaVen::MontaPesquisa(const FiltrosVendas &f)
{
    qrDinVendas->Close();
    QStringList texto = TextoPesquisa();
    QList<QPair<QString, QVariant>> parametros;
    // Adds a condition and its value together, so neither can be forgotten. The values wait in the
    // list because parameters are looked up by name in the finished statement.
    const auto condicao = [&](const QString &linha, const QString &nome, const QVariant &valor) {
        texto << linha;
        parametros.append({nome, valor});
    };
    // Text made only of spaces counts as a filter that is off.
    const auto preenchido = [](const QString &t) { return !t.trimmed().isEmpty(); };

    // A customer is identified by both columns, so one alone does not filter.
    if (preenchido(f.filcli) && preenchido(f.codcli)) {
        condicao(u"   AND INT.FILCLI = :FILCLI"_s, u"FILCLI"_s, f.filcli);
        condicao(u"   AND INT.CODCLI = :CODCLI"_s, u"CODCLI"_s, f.codcli);
    }
    if (preenchido(f.codfil))
        condicao(u"   AND INT.CODFIL = :CODFIL"_s, u"CODFIL"_s, f.codfil);
    // These arrive as finished SQL conditions without parameters and are joined to the text as
    // they are, so each must be complete and refer to INT.
    for (const QString &c : f.condicoesPeriodo)
        texto << u"   AND "_s + c;
    // Surrounding spaces are dropped before the conversion, so " 12 " gives 12. Text that is not a
    // number gives 0 and searches for code 0.
    if (preenchido(f.regiao))
        condicao(u"   AND ENDE.REGIAO = CAST(:REGIAO AS INTEGER)"_s, u"REGIAO"_s, f.regiao.trimmed().toInt());
    // The comparison is made on text, which agrees with numeric order only while both limits have
    // the same number of digits. An item without a delivery address has a null code here and drops
    // out.
    if (preenchido(f.cepInicial) && preenchido(f.cepFinal)) {
        texto << u"   AND ENDE.CODCEP || ENDE.CODLOG BETWEEN :CEPINI AND :CEPFIM"_s;
        parametros.append({u"CEPINI"_s, f.cepInicial});
        parametros.append({u"CEPFIM"_s, f.cepFinal});
    }
    if (f.porDocumento) {
        // These three are bound even when blank, so the caller sets porDocumento only once it has
        // them all.
        condicao(u"   AND INT.CODSER = :CODSER"_s, u"CODSER"_s, f.codser);
        condicao(u"   AND INT.NUMNOT = :NUMNOT"_s, u"NUMNOT"_s, f.numnot);
        condicao(u"   AND INT.NUMECF = :NUMECF"_s, u"NUMECF"_s, f.numecf);
    }
    // The same test as the USADO column, negated, so the items listed all show USADO 'F'.
    if (f.primeiraMontagem)
        texto << u"   AND NOT EXISTS (SELECT 1 FROM TT_MON MON WHERE MON.FILIVE = INT.CODFIL"
                 u" AND MON.SEQIVE = INT.SEQUEN AND MON.ITEIVE = INT.NUMITE)"_s;
    // One manifest line of the sale with ENTREG 'E' is enough; the test is on the whole note, not
    // on the single item.
    if (f.entregues)
        texto << u"   AND EXISTS (SELECT 1 FROM TT_IRO IRO WHERE IRO.FILVEN = INT.CODFIL"
                 u" AND IRO.SEQVEN = INT.SEQUEN AND IRO.ENTREG = 'E')"_s;
    // An item without a setting (neither the DAV item's nor the product's) counts as one to
    // assemble.
    if (f.tipoMontagem == u"TI"_s)
        texto << u"   AND COALESCE(IOR.MONTAR, PRO.MONTAR, ' ') <> 'F'"_s;
    else if (preenchido(f.tipoMontagem))
        condicao(u"   AND COALESCE(IOR.MONTAR, PRO.MONTAR) = :MONTAR"_s, u"MONTAR"_s, f.tipoMontagem);
    if (preenchido(f.padrao))
        condicao(u"   AND PRO.CODMON = CAST(:CODMON AS INTEGER)"_s, u"CODMON"_s, f.padrao.trimmed().toInt());
    // The parameter is called SERIE because the document filter may already have put CODSER in the
    // same statement with another value.
    if (preenchido(f.serie))
        condicao(u"   AND INT.CODSER = :SERIE"_s, u"SERIE"_s, f.serie);
    if (preenchido(f.codnat))
        condicao(u"   AND INT.CODNAT = CAST(:CODNAT AS INTEGER)"_s, u"CODNAT"_s, f.codnat.trimmed().toInt());
    // Must come after the last condition, as SQL accepts no AND after ORDER BY.
    texto << Ordem(f.ordem);

    qrDinVendas->SQL().Assign(texto);
    for (const auto &[nome, valor] : parametros)
        qrDinVendas->ParamByName(nome).SetValue(valor);
}

// The query is closed first so that opening it reads the new customer rather than keeping the
// previous row. It stays open for the caller to read the names.
void TdmAchaVen::LeCliente(const QString &filcli, const QString &codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(u"FILCLI"_s).SetAsString(filcli);
    qrCliente->ParamByName(u"CODCLI"_s).SetAsString(codcli);
    qrCliente->Open();
}
