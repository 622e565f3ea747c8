/*
 * Holds the data side of the assembly-order screen: it composes the order search, keeps edited
 * rows in memory and hands them over for saving. The screen's filters pass through MontaPesquisa,
 * which sets only the statement and its parameters on the grid query; the caller opens it. Posting
 * a row runs SincronizaLinha, which aligns the texts and the assembler key with what was entered,
 * and the change waits in the cache until GravaMontagens. ConfereAlteracoes belongs before that
 * call, as the save itself checks no required values. Search and empty grid share one select, so
 * both offer the same fields.
 */
#include "shipping/ljdctmon.h"

#include "foundation/ljufnger_texto.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

// Points to the module constructed last, whose destructor resets it; null before the first module
// exists.
TdmCTMontagem *dmCTMontagem = nullptr;

namespace {

const QStringList &TextoSelecao()
{
    // Built at the first call and shared afterwards; callers copy the list before appending their
    // WHERE lines. The inner joins to TT_CLI and TV_IPR drop an order whose customer or product
    // row is missing, while the outer joins keep orders without a sale item, address or region.
    static const QStringList texto = {
        u" SELECT 'T' AS INCLUSO, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.DOCUME, VEN.VLRLIQ, VEN.DATHOR,"_s,
        u"        MON.CODFIL, MON.SEQUEN, MON.LOCALI, MON.TIPMON, MON.FILUSU, MON.CODUSU, MON.FILRES, MON.CODRES,"_s,
        u"        MON.FLGEST, MON.DATHOR, MON.FILIVE, MON.SEQIVE, MON.ITEIVE, MON.FILCLI, MON.CODCLI, MON.ATU_EM,"_s,
        u"        MON.OBSERV, MON.FILMAT, MON.CODMAT, MON.CODCOR, MON.CODTAM,"_s,
        u"        CASE MON.LOCALI WHEN 'I' THEN 'Interurbana' WHEN 'U' THEN 'Urbana'"_s,
        u"                        WHEN 'E' THEN 'Dentro da Empresa' ELSE ' ' END AS LOCAL,"_s,
        u"        CASE MON.TIPMON WHEN '1' THEN 'Inicial' WHEN 'C' THEN 'Corretiva' ELSE ' ' END AS TIPO,"_s,
        u"        CASE MON.FLGEST WHEN 'A' THEN 'Aberta' WHEN 'E' THEN 'Executada'"_s,
        u"                        WHEN 'C' THEN 'Cancelada' ELSE ' ' END AS SITUACAO,"_s,
        u"        RES.APEUSU AS NOMRES, USU.APEUSU AS NOMUSU, VEN.OBSERV AS OBSVEN,"_s,
        u"        IVE.QTDMOV, IVE.VLRMOV, IVE.NUMEXT, DEND.DESEND, ENDE.ENDERE, ENDE.COMPLE, ENDE.CODCEP,"_s,
        u"        ENDE.CODDDD, ENDE.NUMFON, ENDE.NUMFAX, ENDE.LOCTRA, ENDE.CODLOG, ENDE.CONTAT, ENDE.NUMERO,"_s,
        u"        ENDE.BAIRRO, ENDE.NOMCID, ENDE.SIGEST, ENDE.DDDFAX,"_s,
        u"        CLI.NOMCLI, CLI.ULTNOM, CLI.NUMDOC, CLI.INSEST, CLI.OBSERV AS OBSCLI, CLI.CONJUG, REG.REGIAO,"_s,
        u"        IPR.DESMAT, IPR.ESPMAT, IPR.NOMPRO, IPR.ITEDIV, IPR.ITESUB, IPR.REFPRO, IPR.MEDUNI,"_s,
        u"        DSER.DESSER, DNAT.NATURE"_s,
        u"   FROM TT_MON MON"_s,
        u"        INNER JOIN TT_CLI CLI ON CLI.FILCLI = MON.FILCLI AND CLI.CODCLI = MON.CODCLI"_s,
        u"        LEFT OUTER JOIN TT_IVE IVE ON IVE.CODFIL = MON.FILIVE AND IVE.SEQUEN = MON.SEQIVE"_s,
        u"                                  AND IVE.NUMITE = MON.ITEIVE"_s,
        u"        LEFT OUTER JOIN TV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"_s,
        u"        INNER JOIN TV_IPR IPR ON IPR.FILMAT = MON.FILMAT AND IPR.CODMAT = MON.CODMAT"_s,
        u"                             AND IPR.CODCOR = MON.CODCOR AND IPR.CODTAM = MON.CODTAM"_s,
        u"        LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = MON.FILUSU AND USU.CODUSU = MON.CODUSU"_s,
        u"        LEFT OUTER JOIN TT_USU RES ON RES.FILUSU = MON.FILRES AND RES.CODUSU = MON.CODRES"_s,
        u"        LEFT OUTER JOIN TT_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI"_s,
        u"                                   AND ENDE.CODFIL = VEN.FILENT AND ENDE.NUMEND = VEN.ENDENT"_s,
        u"        LEFT OUTER JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND"_s,
        u"        LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s,
        u"        LEFT OUTER JOIN TD_NAT DNAT ON DNAT.CODTAB = VEN.CODNAT"_s,
        u"        LEFT OUTER JOIN TD_SER DSER ON DSER.CODSER = VEN.CODSER"_s,
    };
    return texto;
}

QString Ordem(int ordenacao)
{
    // kMontagemRegiaoCliente has no case of its own: it and any unknown number take the default
    // order. TRUNC removes the time of day, so sales of 09:00 and 15:00 on one date sort together
    // by branch and document instead of by hour.
    switch (ordenacao) {
    case kMontagemRegiaoFilialDocumento: return u" ORDER BY REG.REGIAO, VEN.CODFIL, VEN.DOCUME"_s;
    case kMontagemCliente: return u" ORDER BY CLI.NOMCLI, CLI.ULTNOM"_s;
    case kMontagemDataFilialDocumento: return u" ORDER BY TRUNC(VEN.DATHOR), VEN.CODFIL, VEN.DOCUME"_s;
    default: return u" ORDER BY REG.REGIAO, CLI.NOMCLI, CLI.ULTNOM"_s;
    }
}

// Blanks alone count as empty, but a zero does not, since its text is "0".
bool Vazio(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The checks of a row before a save: column and message, in order.
struct Exigencia {
    const char *campo;
    const char *mensagem;
};
// The order here is the order in which the user reads the messages. FaltasLinha looks each column
// up by name, so an entry needs a column that the select of TextoSelecao returns.
const Exigencia kExigencias[] = {
    {"LOCALI", "Informe a Localização"},
    {"TIPMON", "Informe o Tipo"},
    {"FILRES", "Informe o Montador"},
    {"FLGEST", "Informe a Situação"},
    {"CODCLI", "Informe o Cliente"},
    {"FILMAT", "Informe Filial do Produto"},
    {"CODMAT", "Informe Código do Produto"},
    {"CODFIL", "Informe Filial da Montagem"},
};

const QString kFimMensagem = u"\n\r"_s;

}  // namespace

TdmCTMontagem::TdmCTMontagem(QObject *parent) : TdmCTMontagem(SharedDatabase(), parent) {}

TdmCTMontagem::TdmCTMontagem(Connection &connection, QObject *parent) : QObject(parent), connection_(connection)
{
    setObjectName(u"dmCTMontagem"_s);
    // Each query gets this module as parent, so Qt destroys them with it. The connection is only
    // referenced and has to outlive the module.
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };

    qrDin_Montagem = cria(u"qrDin_Montagem"_s);
    // From here on posts stay in memory; they reach TT_MON through UpdMontagem when GravaMontagens
    // runs.
    qrDin_Montagem->SetCachedUpdates(true);
    qrDin_Montagem->AddCalculatedField(u"TXTOBS"_s, FieldType::String);
    qrDin_Montagem->AddCalculatedField(u"TXTOBSCLI"_s, FieldType::String);
    // The pair "\r\n" is replaced before the single '\n'; the other way round each pair would
    // leave its '\r' in the text. "a\r\nb" and "a\nb" both end as "a b", which keeps an
    // observation on one line.
    qrDin_Montagem->OnCalcFields = [](Query &q) {
        const auto texto = [&q](const char *campo) {
            QString t = ConverteRTFTexto(q.FieldByName(QString::fromLatin1(campo)).AsString());
            return t.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').trimmed();
        };
        q.FieldByName(u"TXTOBS"_s).SetAsString(texto("OBSERV"));
        q.FieldByName(u"TXTOBSCLI"_s).SetAsString(texto("OBSCLI"));
    };
    // Hooked to the post rather than to single edits, so that changes typed by the user and
    // changes written by the program pass the same synchronisation.
    qrDin_Montagem->BeforePost = [this](Query &q) { SincronizaLinha(q); };
    MontaGradeVazia();

    UpdMontagem = new TLOJARAUpdateSQL(this);
    UpdMontagem->setObjectName(u"UpdMontagem"_s);
    UpdMontagem->SetInsertSQL({
        u"INSERT INTO TT_MON (CODFIL, SEQUEN, LOCALI, TIPMON, FILUSU, CODUSU, FILRES, CODRES, FLGEST, DATHOR,"_s,
        u"                    FILIVE, SEQIVE, ITEIVE, FILCLI, CODCLI, ATU_EM, OBSERV, FILMAT, CODMAT, CODCOR, CODTAM)"_s,
        u"VALUES (:CODFIL, :SEQUEN, :LOCALI, :TIPMON, :FILUSU, :CODUSU, :FILRES, :CODRES, :FLGEST, :DATHOR_1,"_s,
        u"        :FILIVE, :SEQIVE, :ITEIVE, :FILCLI, :CODCLI, :ATU_EM, :OBSERV, :FILMAT, :CODMAT, :CODCOR, :CODTAM)"_s,
    });
    // Creator, creation time and sale item are absent from the SET list, so changing them in the
    // grid of a stored order is not written. The OLD_ parameters find the row by the key it was
    // read with.
    UpdMontagem->SetModifySQL({
        u"UPDATE TT_MON SET LOCALI = :LOCALI, TIPMON = :TIPMON, FILRES = :FILRES, CODRES = :CODRES,"_s,
        u"       FLGEST = :FLGEST, FILCLI = :FILCLI, CODCLI = :CODCLI, ATU_EM = :ATU_EM, OBSERV = :OBSERV,"_s,
        u"       FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM"_s,
        u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s,
    });
    UpdMontagem->SetDeleteSQL({u"DELETE FROM TT_MON WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s});
    qrDin_Montagem->SetUpdateObject(UpdMontagem);

    qrLog = cria(u"qrLog"_s);
    // Sorting by DATOPE after the order's key leaves the entries in time order once FiltraLog has
    // narrowed them to one order. The outer join to TT_USU keeps entries whose user is not found.
    qrLog->SQL().Assign({
        u"SELECT LOG.CODFIL, LOG.SEQUEN, LOG.DATOPE, RTF2TXT(LOG.MSGLOG) AS MSGLOG, USU.APEUSU"_s,
        u"  FROM TL_MON LOG"_s,
        u"       INNER JOIN TT_MON MON ON MON.CODFIL = LOG.CODFIL AND MON.SEQUEN = LOG.SEQUEN"_s,
        u"       LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU"_s,
        u" ORDER BY LOG.CODFIL, LOG.SEQUEN, LOG.DATOPE"_s,
    });
    qrUsuarios = cria(u"qrUsuarios"_s);
    qrUsuarios->SQL().Assign({u"SELECT FILUSU, CODUSU, APEUSU FROM TT_USU WHERE FAZMON = 'T' ORDER BY APEUSU"_s});
    qrRegiao = cria(u"qrRegiao"_s);
    qrRegiao->SQL().Assign({u"SELECT CODTAB, REGIAO FROM TD_REG WHERE REGATI = 'T' ORDER BY REGIAO"_s});
    qrProduto = cria(u"qrProduto"_s);
    qrProduto->SQL().Assign({u"SELECT DESMAT FROM TT_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s});
    qrConfiguracao = cria(u"qrConfiguracao"_s);
    qrConfiguracao->SQL().Assign({u"SELECT RBPATH FROM TT_CFG"_s});
    dmCTMontagem = this;
}

TdmCTMontagem::~TdmCTMontagem()
{
    // A module created later may have taken over the pointer; it is then left alone, so that
    // destroying the older module does not disconnect the newer one.
    if (dmCTMontagem == this)
        dmCTMontagem = nullptr;
}

const TdmCTMontagem::Codigos &TdmCTMontagem::Localizacoes()
{
    // Codes and texts repeat the CASE of LOCALI in TextoSelecao, as the next two lists do for
    // TIPMON and FLGEST. A new code has to go into both places, otherwise a row just read and the
    // same row once posted would show different texts.
    static const Codigos codigos{{u"Interurbana"_s, u"I"_s}, {u"Urbana"_s, u"U"_s}, {u"Dentro da Empresa"_s, u"E"_s}};
    return codigos;
}

const TdmCTMontagem::Codigos &TdmCTMontagem::Tipos()
{
    static const Codigos codigos{{u"Inicial"_s, u"1"_s}, {u"Corretiva"_s, u"C"_s}};
    return codigos;
}

const TdmCTMontagem::Codigos &TdmCTMontagem::Situacoes()
{
    static const Codigos codigos{{u"Aberta"_s, u"A"_s}, {u"Executada"_s, u"E"_s}, {u"Cancelada"_s, u"C"_s}};
    return codigos;
}

const TdmCTMontagem::Codigos &TdmCTMontagem::Execucoes()
{
    static const Codigos codigos{
        {u"Sem Montagem"_s, u"F"_s}, {u"Montagem na Entrega"_s, u"T"_s}, {u"Montagem Interna "_s, u"I"_s}};
    return codigos;
}

QString TdmCTMontagem::Texto(const Codigos &lista, const QString &codigo)
{
    // Compares exactly, case included. The single blank for an unknown code equals the ELSE ' ' of
    // the select, so posting such a row does not alter its text column.
    for (const auto &[texto, valor] : lista)
        if (valor == codigo)
            return texto;
    return u" "_s;
}

void TdmCTMontagem::GravaCampo(Query &q, const QString &campo, const QVariant &valor)
{
    q.FieldByName(campo).SetValueOverReadOnly(valor);
}

// Before every post of a grid row: the texts follow the codes, and a nickname chosen in the
// assembler cell brings that assembler's key.
void TdmCTMontagem::SincronizaLinha(Query &q)
{
    // Codes are read without surrounding blanks. define writes a column only when its content
    // differs: LOCALI 'U' asks for "Urbana", and LOCAL is touched only if it held something else.
    const auto codigo = [&q](const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); };
    const auto define = [&q](const char *campo, const QString &valor) {
        const QString nome = QString::fromLatin1(campo);
        if (q.FieldByName(nome).AsString() != valor)
            GravaCampo(q, nome, valor);
    };
    define("LOCAL", Texto(Localizacoes(), codigo("LOCALI")));
    define("TIPO", Texto(Tipos(), codigo("TIPMON")));
    define("SITUACAO", Texto(Situacoes(), codigo("FLGEST")));

    // A blank nickname, or one the assembler list does not hold, leaves FILRES and CODRES as they
    // are. On a match both are set together, since the pair identifies the assembler.
    const QString apelido = codigo("NOMRES");
    if (apelido.isEmpty())
        return;
    QString codres;
    const QString filres = assemblerKey(apelido, &codres);
    if (filres.isEmpty())
        return;
    define("FILRES", filres);
    define("CODRES", codres);
}

QString TdmCTMontagem::assemblerKey(const QString &apelido, QString *codusu) const
{
    // Opens the list on first use, so a post works even before AbreListas has run. Trimmed
    // nicknames are compared with their case, and the first match in the list's order gives the
    // key. codusu is written only on a match; the caller takes an empty result as none found.
    if (!qrUsuarios->Active())
        qrUsuarios->Open();
    for (int i = 0; i < qrUsuarios->RecordCount(); ++i) {
        if (qrUsuarios->ValueAt(i, qrUsuarios->FieldByName(u"APEUSU"_s).Index()).toString().trimmed() != apelido)
            continue;
        *codusu = qrUsuarios->ValueAt(i, qrUsuarios->FieldByName(u"CODUSU"_s).Index()).toString();
        return qrUsuarios->ValueAt(i, qrUsuarios->FieldByName(u"FILUSU"_s).Index()).toString();
    }
    return QString();
}

void TdmCTMontagem::MontaGradeVazia()
{
    // The text is exchanged while the query is closed, and it stays closed: the caller opens it to
    // get the empty grid.
    qrDin_Montagem->Close();
    QStringList texto = TextoSelecao();
    texto << u" WHERE MON.CODFIL IS NULL"_s;
    qrDin_Montagem->SQL().Assign(texto);
}

void TdmCTMontagem::MontaPesquisa(const FiltrosMontagem &f)
{
    qrDin_Montagem->Close();
    QStringList texto = TextoSelecao();
    // Values are collected while the text grows and bound after Assign, because the query has
    // these parameters only once it holds the finished statement. condicao adds a line together
    // with its value, so the two stay in step.
    QList<QPair<QString, QVariant>> parametros;
    const auto condicao = [&](const QString &linha, const QString &nome, const QVariant &valor) {
        texto << linha;
        parametros.append({nome, valor});
    };
    const auto preenchido = [](const QString &t) { return !t.trimmed().isEmpty(); };

    // True for each row, so that the optional conditions can all begin with AND and the statement
    // stays valid when no filter is set.
    texto << u" WHERE 1 = 1"_s;
    if (preenchido(f.locali))
        condicao(u"   AND MON.LOCALI = :LOCALI"_s, u"LOCALI"_s, f.locali);
    if (preenchido(f.tipmon))
        condicao(u"   AND MON.TIPMON = :TIPMON"_s, u"TIPMON"_s, f.tipmon);
    // Either half filled brings in the comparison of both columns, as for the assembler below; the
    // customer instead needs both halves before it counts.
    if (preenchido(f.filusu) || preenchido(f.codusu)) {
        condicao(u"   AND MON.FILUSU = :FILUSU"_s, u"FILUSU"_s, f.filusu);
        condicao(u"   AND MON.CODUSU = :CODUSU"_s, u"CODUSU"_s, f.codusu);
    }
    if (preenchido(f.filres) || preenchido(f.codres)) {
        condicao(u"   AND MON.FILRES = :FILRES"_s, u"FILRES"_s, f.filres);
        condicao(u"   AND MON.CODRES = :CODRES"_s, u"CODRES"_s, f.codres);
    }
    if (preenchido(f.flgest))
        condicao(u"   AND MON.FLGEST = :FLGEST"_s, u"FLGEST"_s, f.flgest);
    // Not tested for blanks: once the product filter is on, all four key columns are compared,
    // even with an empty key. The casts give the colour and size parameters an integer type.
    if (f.porProduto) {
        condicao(u"   AND MON.FILMAT = :FILMAT"_s, u"FILMAT"_s, f.filmat);
        condicao(u"   AND MON.CODMAT = :CODMAT"_s, u"CODMAT"_s, f.codmat);
        condicao(u"   AND MON.CODCOR = CAST(:CODCOR AS INTEGER)"_s, u"CODCOR"_s, f.codcor);
        condicao(u"   AND MON.CODTAM = CAST(:CODTAM AS INTEGER)"_s, u"CODTAM"_s, f.codtam);
    }
    if (preenchido(f.filcli) && preenchido(f.codcli)) {
        condicao(u"   AND MON.FILCLI = :FILCLI"_s, u"FILCLI"_s, f.filcli);
        condicao(u"   AND MON.CODCLI = :CODCLI"_s, u"CODCLI"_s, f.codcli);
    }
    // The DAV item's setting of the sale item, tested for existence so that an item reached
    // from several DAV items still gives its order once.
    if (preenchido(f.montar))
        condicao(u"   AND EXISTS (SELECT 1 FROM TT_IOR IOR WHERE IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN"
                 u" AND IOR.NUMIVE = IVE.NUMITE AND IOR.MONTAR = :MONTAR)"_s,
                 u"MONTAR"_s, f.montar);
    // The || binds tighter than BETWEEN, so the two columns are joined first and compared as text:
    // CODCEP 01310 with CODLOG 100 compares as 01310100. One line carries two parameters, hence no
    // condicao here.
    if (preenchido(f.cepInicial) && preenchido(f.cepFinal)) {
        texto << u"   AND ENDE.CODCEP || ENDE.CODLOG BETWEEN :CEPINI AND :CEPFIM"_s;
        parametros.append({u"CEPINI"_s, f.cepInicial});
        parametros.append({u"CEPFIM"_s, f.cepFinal});
    }
    if (f.porDocumento) {
        if (preenchido(f.numecf))
            condicao(u"   AND VEN.NUMECF = :NUMECF"_s, u"NUMECF"_s, f.numecf);
        if (preenchido(f.codser))
            condicao(u"   AND VEN.CODSER = :CODSER"_s, u"CODSER"_s, f.codser);
        if (preenchido(f.numnot))
            condicao(u"   AND VEN.NUMNOT = :NUMNOT"_s, u"NUMNOT"_s, f.numnot);
    }
    if (preenchido(f.filive))
        condicao(u"   AND MON.FILIVE = :FILIVE"_s, u"FILIVE"_s, f.filive);
    // The filter holds text while the column is compared as a number; a text that is no number
    // would be bound as 0. The same goes for the nature below.
    if (preenchido(f.regiao))
        condicao(u"   AND ENDE.REGIAO = CAST(:REGIAO AS INTEGER)"_s, u"REGIAO"_s, f.regiao.trimmed().toInt());
    if (preenchido(f.codnat))
        condicao(u"   AND VEN.CODNAT = CAST(:CODNAT AS INTEGER)"_s, u"CODNAT"_s, f.codnat.trimmed().toInt());
    // A second filter on VEN.CODSER under its own parameter name, so that it can stand beside the
    // document's :CODSER; with both set, both have to match.
    if (preenchido(f.serie))
        condicao(u"   AND VEN.CODSER = :SERIE"_s, u"SERIE"_s, f.serie);
    // These conditions arrive as finished SQL without a leading AND, and nothing is bound for them
    // here.
    for (const QString &c : f.condicoesMontagem)
        texto << u" AND "_s + c;
    for (const QString &c : f.condicoesVenda)
        texto << u" AND "_s + c;
    texto << Ordem(f.ordenacao);

    qrDin_Montagem->SQL().Assign(texto);
    for (const auto &[nome, valor] : parametros)
        qrDin_Montagem->ParamByName(nome).SetValue(valor);
}

void TdmCTMontagem::AbreLog()
{
    if (!qrLog->Active())
        qrLog->Open();
}

void TdmCTMontagem::FiltraLog(const QString &codfil, const QString &sequen)
{
    // Does nothing while the log is closed, so AbreLog has to come first. The new filter replaces
    // that of the order shown before.
    if (!qrLog->Active())
        return;
    qrLog->SetFilter(u"CODFIL = "_s + QuotedStr(codfil) + u" AND SEQUEN = "_s + QuotedStr(sequen));
    qrLog->SetFiltered(true);
}

QString TdmCTMontagem::DescricaoProduto(const QString &filmat, const QString &codmat)
{
    // The query is shared by all calls: it is closed before new values are bound and again after
    // reading, so no product stays open in between.
    qrProduto->Close();
    qrProduto->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    qrProduto->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    qrProduto->Open();
    const QString desmat = qrProduto->IsEmpty() ? QString() : qrProduto->FieldByName(u"DESMAT"_s).AsString();
    qrProduto->Close();
    return desmat;
}

QString TdmCTMontagem::NomeCliente(const QString &filcli, const QString &codcli) const
{
    // A query local to the call, so looking up a name disturbs none of the module's datasets.
    Query q(&connection_);
    q.SQL().Assign({u"SELECT NOMCLI FROM TT_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s});
    q.ParamByName(u"FILCLI"_s).SetAsString(filcli);
    q.ParamByName(u"CODCLI"_s).SetAsString(codcli);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"NOMCLI"_s).AsString().trimmed();
}

void TdmCTMontagem::AbreListas()
{
    // Closed and reopened at each call, so users or regions changed since the last call are read
    // again.
    for (Query *q : {qrUsuarios, qrRegiao}) {
        q->Close();
        q->Open();
    }
}

QStringList TdmCTMontagem::FaltasLinha(const Query &q)
{
    QStringList faltas;
    // Looks only at the query's current record; the caller positions it. The messages carry
    // accents and are therefore decoded as UTF-8.
    for (const Exigencia &e : kExigencias)
        if (Vazio(q.FieldByName(QString::fromLatin1(e.campo)).Value()))
            faltas << QString::fromUtf8(e.mensagem);
    return faltas;
}

QString TdmCTMontagem::ConfereAlteracoes(int *linha)
{
    Query *q = qrDin_Montagem;
    if (linha)
        *linha = 0;
    if (!q->Active() || q->IsEmpty())
        return QString();
    // A row still being edited is posted first. That runs SincronizaLinha, so the checks below see
    // the assembler key that belongs to the nickname just chosen.
    if (q->Editing())
        q->Post();
    QString mensagem;
    // The loop moves the grid's own cursor; this number brings the user back to the same row
    // afterwards.
    const int atual = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        // Rows merely read from the database are skipped, so a stored order with gaps does not
        // block the save of other rows.
        const UpdateStatus status = q->RowUpdateStatus();
        if (status != UpdateStatus::Inserted && status != UpdateStatus::Modified)
            continue;
        const QStringList faltas = FaltasLinha(*q);
        if (faltas.isEmpty())
            continue;
        // Only the first failing row is returned, while the message goes on collecting later ones.
        // The 0 set at the start therefore remains when no row fails.
        if (linha && *linha == 0)
            *linha = q->RecNo();
        const QString referencia = q->FieldByName(u"REFPRO"_s).AsString().trimmed();
        mensagem += referencia.isEmpty() ? u"Linha %1:"_s.arg(q->RecNo())
                                         : u"Linha %1 (%2):"_s.arg(q->RecNo()).arg(referencia);
        mensagem += kFimMensagem;
        for (const QString &f : faltas)
            mensagem += f + kFimMensagem;
    }
    q->SetRecNo(atual);
    return mensagem;
}

bool TdmCTMontagem::TemAlteracoes() const
{
    const Query *q = qrDin_Montagem;
    if (!q->Active())
        return false;
    // A row in edit counts even before its post, while its change is not yet in the cache.
    const bool editando = q->Editing();
    return q->UpdatesPending() || editando;
}

void TdmCTMontagem::GravaMontagens() { connection_.ApplyUpdates({qrDin_Montagem}); }
