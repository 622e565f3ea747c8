/*
 * Finds loads by the filters the user ticked, lets some be marked, and reads the report rows of
 * the marked ones. The filters go through Validacao first; Pesquisa then builds the statement in
 * qr_carga and opens it, and the marks live in that result's VIRTUAL column. AbreRelatorio turns
 * the marked keys into a list, puts it into one of two report statements and opens qr_con with a
 * fixed set of columns. The search must therefore stay open, with its marks, until the report is
 * opened. The SQL pieces shared by the two reports come from the helpers at the top.
 */
#include "logistics/ljdimpcar.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "foundation/ljuupsql.h"
#include "logistics/ljdfilog.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "shell/ljfprinc_sessao.h"

#include <QDate>
#include <QObject>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TdmIMPCAR *dmIMPCAR = nullptr;

namespace {

// The two values of the VIRTUAL column. The search selects 'F' for its rows, so a new result
// starts with nothing marked.
const QString kMarcado = u"T"_s;
const QString kDesmarcado = u"F"_s;
const QString kErroVincula = u"Erro ao executar função VINCULA_ROMANEIO!"_s;

// Text made of spaces alone counts as not filled in.
bool Vazio(const QString &texto) { return texto.trimmed().isEmpty(); }

// A day of a period; one not chosen (the creation dates are not checked) is the blank day of
// a date picker, which no row holds.
QDate Dia(const QDate &dia) { return dia.isValid() ? dia : DiaEmBranco(); }

// The load label of a row of ROM: its plate, "-" and its short code; null without a plate.
const QString kCargas =
    u"CASE WHEN ROM.PLACAS IS NULL THEN NULL ELSE ROM.PLACAS||'-'||ROM.CODFIL||'/'||TRIM(ROM.SEQUEN) END AS CARGAS"_s;
// The label of a sale note: series, ECF and number, then the counter in brackets when above 0.
const QString kDocumentoNota =
    u"'NF '||COALESCE(VEN.CODSER,'') ||'/'|| lTrim(COALESCE(VEN.NUMECF,''))||'-'||lTrim(COALESCE(VEN.NUMNOT,''))"
    "||CASE WHEN VEN.CNT_RO > 0 THEN '['||VEN.CNT_RO||']' ELSE '' END AS DOCUME"_s;

// The gross freight of a DAV item (X the item's alias): the freight before its discount SUBFRE
// when the item has a freight and no gross freight of its own, else its gross freight; a
// discount of 100 % gives 0 in place of a division by zero.
QString FreteBrutoItem(const QString &vlrfre, const QString &vlrfreori, const QString &subfre)
{
    // With a freight of 90, a discount of 10 and no gross freight, the result is 90 * 100 / 90 =
    // 100; with a gross freight of 95 it is 95. A null freight fails the first test and falls to
    // the ELSE, which gives the gross freight or 0. With a discount of 100 the NULLIF makes the
    // divisor null and the COALESCE turns the null quotient into 0.
    return u"CASE WHEN %1 > 0 AND COALESCE(%2, 0) = 0"
           " THEN COALESCE(ROUND((%1 * 100) / NULLIF(100 - COALESCE(%3, 0), 0),2), 0)"
           " ELSE ROUND(COALESCE(%2, 0),2) END"_s.arg(vlrfre, vlrfreori, subfre);
}

// The columns every branch of the report data takes from the DAV (null without one).
const QString kColunasOrcamento =
    u"       ORC.OBSORC, ORC.NUMPED AS ORCNUMPED, ORC.CODSER AS SERIEORC, ORC.DATAPR, LOT.NUMLOT,"_s;

// The note-item columns of both kinds, from the item's grade key to the load's plate.
QStringList ColunasItemNota()
{
    // The enclosing statement must define the aliases IVE, VEN, IOR, ROM and MOT. SQLConferencia
    // joins these columns to its DAV branch by UNION ALL, which pairs columns by position, so a
    // change of order or number here needs the same change there. The unit value is null, not an
    // error, when QTDMOV is 0, and the delivery address of the DAV item goes before the one of the
    // note.
    return {
        u"       IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM, IVE.QTDMOV AS QTDITE,"_s,
        u"       IVE.VLRMOV/NULLIF(IVE.QTDMOV, 0) AS VLRITE,"_s,
        u"       "_s + kDocumentoNota + u","_s,
        u"       IVE.NUMITE AS DOCITE, VEN.FILCLI, VEN.CODCLI,"_s,
        u"       COALESCE(IOR.FILEND,VEN.FILENT) AS FILENT, COALESCE(IOR.NUMEND,VEN.ENDENT) AS NUMENT,"_s,
        u"       VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.CODNAT AS NATURE, VEN.FILVEN, VEN.CODVEN, VEN.DATHOR AS DATDOC,"_s,
        u"       ROM.FLGEST AS FLGROM, MOT.NOMCLI AS MOTORA, ROM.PLACAS,"_s,
    };
}

// The outer select of both kinds over the derived table IVO; END is the delivery address's
// alias (TEND or EDE).
QStringList SelecaoExterna(const QString &end, const QString &situacaoContada)
{
    // Opens the CASE that the weight, volume and value columns below complete with their ELSE 0. A
    // delivery item in another state still gives a row, but adds nothing to these three figures.
    const QString conta = u"CASE WHEN IVO.FLGEST = '%1' THEN "_s.arg(situacaoContada);
    // SAL is the one table summed, so a column added here without a SUM must also enter
    // AgrupamentoOrdem. A CODSER of two blanks is what the DAV branch of SQLConferencia supplies,
    // and the series of the DAV then takes its place. TRUNC cuts and does not round: a VLRITE of
    // 3.3333 with a CONTEM of 3 gives 9.9999 and so a VLRNOT of 9.99.
    return {
        u"SELECT IVO.FLGEST, IVO.FLGEST AS OLD_FLGEST, IVO.CARGAS, IVO.DOCUME, PRO.REFBAS, GRA.REFPRO, PRO.DESMAT,"_s,
        u"       PRO.ESPMAT, DIV.NOMITE AS NOMDIV, SUB.NOMITE AS NOMSUB, MED.UNIMED, IVO.QTDITE,"_s,
        u"       SUM(SAL.QTDEST) AS QTDEST, SUM(SAL.RESERV) AS RESERV, IVO.FILROM, IVO.SEQROM, IVO.VLRITE,"_s,
        u"       IVO.FILVOL, IVO.SEQUEN, IVO.CONTEM, IVO.SIGNAT, IVO.FILCLI, IVO.CODCLI, IVO.FILENT, IVO.NUMENT,"_s,
        u"       CLI.NOMCLI, DREG.REGIAO, PRO.DECIMA, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE, IVO.FILIVE,"_s,
        u"       IVO.SEQIVE, IVO.NUMIVE,"_s,
        u"       CASE WHEN IVO.CODSER = '  ' THEN IVO.SERIEORC ELSE IVO.CODSER END AS CODSER,"_s,
        u"       IVO.NUMECF, IVO.NUMNOT, IVO.NATURE, IVO.FILVEN, IVO.CODVEN, IVO.DATDOC,"_s,
        u"       %1.REGIAO AS CODREG, %1.NOMCID, %1.BAIRRO, IVO.DOCITE, IVO.FLGROM, IVO.MOTORA, IVO.PLACAS,"_s.arg(end),
        u"       IVO.OBSORC, IVO.SERIEORC, IVO.DATAPR, IVO.ORCNUMPED, MAR.DESMAR,"_s,
        conta + u"TRUNC(GRA.PESBRU*IVO.CONTEM,4) ELSE 0 END AS PESBRU,"_s,
        conta + u"TRUNC(GRA.VOLUME*IVO.CONTEM,2) ELSE 0 END AS VOLUME,"_s,
        conta + u"TRUNC(IVO.VLRITE*IVO.CONTEM,2) ELSE 0 END AS VLRNOT,"_s,
        u"       CAST(EnderecoCompleto(IVO.FILCLI,IVO.CODCLI,IVO.FILENT,IVO.NUMENT) AS VARCHAR(255)) AS CHVEND,"_s,
        u"       CAST(COALESCE(PRO.DESMAT, ' ') || ' ' || COALESCE(PRO.ESPMAT, ' ') AS VARCHAR(255)) AS NOMPRO,"_s,
        u"       CLI.OBSOUT, IVO.VLRFRE, IVO.VLRFREORI, IVO.NUMLOT, IVO.ENTREG, IVO.PERENT"_s,
    };
}

// Every column of the outer select that is not a sum; the loads sorted by their label, then by
// their key, so two loads without a plate (label null) never mix their rows.
QStringList AgrupamentoOrdem(const QString &end)
{
    // The alias must be the one given to SelecaoExterna, or the grouped address columns would not
    // be the selected ones. CODSER and SERIEORC are both grouped because the selected CODSER is a
    // CASE over the two, and PESBRU and VOLUME are grouped as they stand in GRA, before they are
    // multiplied.
    return {
        u" GROUP BY IVO.FLGEST, IVO.CARGAS, IVO.DOCUME, PRO.REFBAS, GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, DIV.NOMITE,"_s,
        u"          SUB.NOMITE, MED.UNIMED, IVO.QTDITE, IVO.FILROM, IVO.SEQROM, IVO.VLRITE, IVO.FILVOL, IVO.SEQUEN,"_s,
        u"          IVO.CONTEM, IVO.SIGNAT, IVO.FILCLI, IVO.CODCLI, IVO.FILENT, IVO.NUMENT, CLI.NOMCLI, DREG.REGIAO,"_s,
        u"          PRO.DECIMA, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE, IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE,"_s,
        u"          IVO.CODSER, IVO.SERIEORC, IVO.NUMECF, IVO.NUMNOT, IVO.NATURE, IVO.FILVEN, IVO.CODVEN, IVO.DATDOC,"_s,
        u"          %1.REGIAO, %1.NOMCID, %1.BAIRRO, IVO.DOCITE, IVO.FLGROM, IVO.MOTORA, IVO.PLACAS, IVO.OBSORC,"_s.arg(end),
        u"          IVO.DATAPR, IVO.ORCNUMPED, MAR.DESMAR, GRA.PESBRU, GRA.VOLUME, CLI.OBSOUT, IVO.VLRFRE,"_s,
        u"          IVO.VLRFREORI, IVO.NUMLOT, IVO.ENTREG, IVO.PERENT"_s,
        u" ORDER BY IVO.CARGAS, IVO.FILROM, IVO.SEQROM, IVO.FILCLI, IVO.CODCLI, IVO.FILENT, IVO.NUMENT, IVO.DOCUME,"_s,
        u"          IVO.DOCITE, PRO.REFBAS"_s,
    };
}

} // namespace

// ---------------------------------------------------------------- filters

bool FiltrosCarga::AlgumMarcado() const
{
    // The list is written by hand, so a new filter counts only once it is added here. The report
    // kind tipoRelatorio is not in it: choosing a kind alone is not a filter.
    for (bool marcado : {orcamento.marcado, nota.marcado, natureza.marcado, cliente.marcado, vendedor.marcado,
                         valorDocumento.marcado, periodo.marcado, carga.marcado, situacao.marcado,
                         valorCarga.marcado, pesoCarga.marcado, volumeCarga.marcado, cidadeInicio.marcado,
                         cidadeContem.marcado, bairroInicio.marcado, bairroContem.marcado, regiao.marcado,
                         criacao.marcado, placa.marcado, motorista.marcado})
        if (marcado)
            return true;
    return false;
}

QString TdmIMPCAR::NumeroSQL(const QString &texto)
{
    // The groups are the sign, the whole part and the decimals; spaces around the number are
    // allowed and dropped.
    static const QRegularExpression numero(u"^\\s*([+-]?)(\\d*)(?:,(\\d*))?\\s*$"_s);
    const QRegularExpressionMatch m = numero.match(texto);
    // Both digit groups may be empty in the pattern, so a blank text, a lone sign or a lone comma
    // would match; at least one digit is required here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return QString();
    const QString inteiro = m.captured(2).isEmpty() ? u"0"_s : m.captured(2);
    const QString decimais = m.captured(3);
    return m.captured(1) + inteiro + (decimais.isEmpty() ? QString() : u'.' + decimais);
}

// Checks the ticked filters only and gathers all their messages, so the user sees every mistake at
// once; an empty result means the filters can be searched. MontaPesquisa relies on it, because it
// writes the range limits into the statement without checking them again. The creation dates have
// no check here, and Dia covers the ones left blank.
QString TdmIMPCAR::Validacao(const FiltrosCarga &f)
{
    QString erros;
    // Each message ends with its own line break, so the text can be shown as it is returned.
    auto erro = [&](bool falhou, const QString &texto) {
        if (falhou)
            erros += texto + u"\n\r"_s;
    };
    // Branch and code are tested apart, so a key with both blank yields two messages.
    auto chave = [&](const FiltrosCarga::Chave &c, const QString &filial, const QString &codigo) {
        if (!c.marcado)
            return;
        erro(Vazio(c.filial), filial);
        erro(Vazio(c.codigo), codigo);
    };
    auto texto = [&](const FiltrosCarga::Texto &t, const QString &mensagem) {
        if (t.marcado)
            erro(Vazio(t.valor), mensagem);
    };
    // both ends typed, then either the order or the numbers
    auto faixa = [&](const FiltrosCarga::Faixa &r, const QString &de, const QString &oQue) {
        if (!r.marcado)
            return;
        erro(Vazio(r.inicio), u"Informe o valor inicial "_s + de + u"!"_s);
        erro(Vazio(r.fim), u"Informe o valor final "_s + de + u"!"_s);
        // The limits are compared as converted numbers and not as text, in which "9" would come
        // after "10".
        const QString a = NumeroSQL(r.inicio), b = NumeroSQL(r.fim);
        // With an end blank its own message is enough, so these tests wait until both are typed.
        // "1.000" to "2.000" gives the message about numbers, "10" to "9,5" the one about order,
        // and equal ends pass.
        if (!Vazio(r.inicio) && !Vazio(r.fim)) {
            if (a.isEmpty() || b.isEmpty())
                erro(true, u"Informe valores numéricos para "_s + oQue + u" (não utilize pontos)!"_s);
            else
                erro(b.toDouble() < a.toDouble(), u"O valor inicial "_s + de + u" deve ser menor ou igual ao final!"_s);
        }
    };

    chave(f.orcamento, u"Informe a filial do orçamento!"_s, u"Informe o código do orçamento!"_s);
    if (f.nota.marcado) {
        erro(Vazio(f.nota.filial), u"Informe a filial do documento!"_s);
        erro(Vazio(f.nota.serie), u"Informe a série do documento!"_s);
        erro(Vazio(f.nota.ecf), u"Informe o ECF do documento!"_s);
        erro(Vazio(f.nota.numero), u"Informe o número do documento!"_s);
    }
    texto(f.natureza, u"Informe a natureza!"_s);
    chave(f.cliente, u"Informe a filial do parceiro!"_s, u"Informe o código do parceiro!"_s);
    chave(f.vendedor, u"Informe a filial do vendedor!"_s, u"Informe o código do vendedor!"_s);
    faixa(f.valorDocumento, u"da nota"_s, u"a nota"_s);
    if (f.periodo.marcado) {
        erro(!f.periodo.inicio.isValid(), u"Informe o período inicial!"_s);
        erro(!f.periodo.fim.isValid(), u"Informe o período final!"_s);
        // The order is tested only between two valid dates, so a missing date gives its own
        // message and not this one as well. A period of a single day passes.
        erro(f.periodo.inicio.isValid() && f.periodo.fim.isValid() && f.periodo.inicio > f.periodo.fim,
             u"A data inicial do período deve ser menor ou igual que a final!"_s);
    }
    texto(f.situacao, u"Informe a situação da separação!"_s);
    faixa(f.valorCarga, u"da carga"_s, u"a carga"_s);
    faixa(f.pesoCarga, u"do peso"_s, u"o peso"_s);
    faixa(f.volumeCarga, u"do volume"_s, u"o volume"_s);
    texto(f.cidadeInicio, u"Informe a cidade!"_s);
    texto(f.cidadeContem, u"Informe a cidade!"_s);
    texto(f.bairroInicio, u"Informe o bairro!"_s);
    texto(f.bairroContem, u"Informe o bairro!"_s);
    texto(f.regiao, u"Informe a região!"_s);
    texto(f.placa, u"Informe a placa!"_s);
    chave(f.motorista, u"Informe a filial do motorista!"_s, u"Informe o código do motorista!"_s);
    return erros;
}

// ---------------------------------------------------------------- data module

TdmIMPCAR::TdmIMPCAR(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmIMPCAR"_s);
    auto consulta = [this](const QString &nome) {
        // The queries are created without a connection; each one in use gets the shared database
        // just before it is opened. They are children of this module and go with it.
        auto *q = new Query(nullptr, this);
        q->setObjectName(nome);
        return q;
    };
    qr_carga = consulta(u"qr_carga"_s);
    // A mark is an edit of VIRTUAL, a constant of the select that no table stores. The query
    // therefore works with cached updates and an update object, and Marca can edit and post its
    // rows.
    qr_carga->SetCachedUpdates(true);
    up_carga = new TLOJARAUpdateSQL(this);
    up_carga->setObjectName(u"up_carga"_s);
    qr_carga->SetUpdateObject(up_carga);
    qr_fil = consulta(u"qr_fil"_s);
    qr_fil->SQL().Assign({u"SELECT RAZSOC FROM TD_FIL"_s, u" WHERE CODFIL = :CODFIL"_s});
    qr_Par = consulta(u"qr_Par"_s);
    // The same statement as in the filter module, so the parameters FILCLI and CODCLI and the
    // field NOMCLI have the same names in both.
    qr_Par->SQL().Assign(TdmFiltroLogistica::SQLNome());
    qr_Mot = consulta(u"qr_Mot"_s);
    qr_Mot->SQL().Assign(TdmFiltroLogistica::SQLNome());
    // Left without a statement, because AbreRelatorio writes a new one at each opening.
    qr_con = consulta(u"qr_con"_s);
    // Only the first instance is published; the destructor clears the pointer only if it still
    // refers to the instance being destroyed.
    if (!dmIMPCAR)
        dmIMPCAR = this;
}

TdmIMPCAR::~TdmIMPCAR()
{
    if (dmIMPCAR == this)
        dmIMPCAR = nullptr;
}

bool TdmIMPCAR::VinculaRomaneio()
{
    // The connection is taken inside the try, so a failure to obtain it is reported like a failure
    // of the procedure itself. The caller gets false after the message has been shown, and no
    // std::exception leaves this method.
    try {
        Connection &banco = SharedDatabase();
        // Opened before the call so that the procedure's work belongs to it. An exception on the
        // way skips Commit, which is reached only after the query has been opened and closed.
        UnitOfWork unidade(banco);
        Query q(&banco);
        q.SQL().Add(SQLChamaProcedure(u"VINCULA_ROMANEIO"_s, QString()));
        q.Open();
        q.Close();
        unidade.Commit();
        return true;
    } catch (const std::exception &e) {
        ExibeMensagem(kErroVincula, u"Erro"_s, TipoMensagem::Erro, QString::fromUtf8(e.what()));
        return false;
    }
}

// ---------------------------------------------------------------- search

void TdmIMPCAR::MontaPesquisa(const FiltrosCarga &f)
{
    // Builds the text first and binds afterwards, as a parameter must be in the statement before
    // it gets a value. The innermost select gives a row per delivery item, the next one sums them
    // by load, and the outer one filters on the sums, which do not exist before the grouping. The
    // tests that add a condition and those that bind its values must stay in step: a parameter
    // left in the text without a value, or a value without its parameter, would break the search.
    qr_carga->Close();
    qr_carga->SetConnection(&SharedDatabase());
    TSqlAdd sql(*qr_carga);
    // the conditions of the ticked filters, in one order, for the note branch or the DAV branch
    auto condicoes = [&](bool nota) {
        // Partner, seller, value and period exist in both kinds of document, so only the alias or
        // the column changes between the branches.
        const QString doc = nota ? u"VEN"_s : u"ORC"_s;
        if (f.carga.marcado) {
            sql.Add(u"   AND ROM.CODFIL = :FILCAR"_s);
            sql.Add(u"   AND ROM.SEQUEN = :SEQCAR"_s);
        }
        // the state of the delivery items, as the caption and its list say
        sql.AddIf(u"   AND IVO.FLGEST = :FLGIVO"_s, f.situacao.marcado);
        if (f.motorista.marcado) {
            sql.Add(u"   AND MOT.FILCLI = :FILMOT"_s);
            sql.Add(u"   AND MOT.CODCLI = :CODMOT"_s);
        }
        sql.AddIf(u"   AND ROM.PLACAS = :PLACAS"_s, f.placa.marcado);
        if (f.cliente.marcado) {
            sql.Add(u"   AND %1.FILCLI = :FILPAR"_s.arg(doc));
            sql.Add(u"   AND %1.CODCLI = :CODPAR"_s.arg(doc));
        }
        if (f.vendedor.marcado) {
            sql.Add(u"   AND %1.FILVEN = :FILVEN"_s.arg(doc));
            // The code typed for the seller is the APEUSU of a user, while the documents hold
            // CODUSU; the subselect converts one into the other.
            sql.Add(u"   AND %1.CODVEN = (SELECT CODUSU"_s.arg(doc));
            sql.Add(u"                      FROM TT_USU"_s);
            sql.Add(u"                     WHERE APEUSU = :APEVEN)"_s);
        }
        // VEN is joined only in the note branch, so its conditions must stay out of the DAV
        // branch, where the alias is unknown. The same holds for ORC the other way round.
        if (nota && f.nota.marcado) {
            sql.Add(u"   AND VEN.CODFIL = :FILDOC"_s);
            sql.Add(u"   AND VEN.CODSER = :SERDOC"_s);
            sql.Add(u"   AND VEN.NUMECF = :ECFDOC"_s);
            sql.Add(u"   AND VEN.NUMNOT = :NUMDOC"_s);
        }
        sql.AddIf(u"   AND VEN.CODNAT = :CODNAT"_s, nota && f.natureza.marcado);
        if (!nota && f.orcamento.marcado) {
            sql.Add(u"   AND ORC.CODFIL = :FILORC"_s);
            sql.Add(u"   AND ORC.TIPPED = 'O'"_s);
            sql.Add(u"   AND ORC.NUMPED = :NUMORC"_s);
        }
        // In the note branch EDE comes from a left join. A ticked region, city or district
        // therefore also drops the notes that have no address row, as a null never meets the
        // condition.
        sql.AddIf(u"   AND EDE.REGIAO = :REGIAO"_s, f.regiao.marcado);
        sql.AddIf(u"   AND EDE.NOMCID LIKE :CIDINI"_s, f.cidadeInicio.marcado);
        sql.AddIf(u"   AND EDE.NOMCID LIKE :CIDCON"_s, f.cidadeContem.marcado);
        sql.AddIf(u"   AND EDE.BAIRRO LIKE :BAIINI"_s, f.bairroInicio.marcado);
        sql.AddIf(u"   AND EDE.BAIRRO LIKE :BAICON"_s, f.bairroContem.marcado);
        if (f.valorDocumento.marcado) {
            // The limits go into the text as numbers: "100" and "250,5" become BETWEEN 100 AND
            // 250.5, spread over two lines of SQL. An unchecked text would leave a limit empty and
            // the statement malformed. The value compared is the total of the document, not that
            // of the item in the load.
            sql.Add(u"   AND %1 BETWEEN %2"_s.arg(nota ? u"VEN.VLRNOT"_s : u"ORC.VLRTOT"_s,
                                                   NumeroSQL(f.valorDocumento.inicio)));
            sql.Add(u"   AND %1"_s.arg(NumeroSQL(f.valorDocumento.fim)));
        }
        if (f.periodo.marcado)
            sql.Add(u"   AND "_s + FiltroPeriodo(nota ? u"VEN.DATHOR"_s : u"ORC.PED_EM"_s, Dia(f.periodo.inicio),
                                                  Dia(f.periodo.fim)));
        // The kind of report decides which loads can be found: those in state 'E' for kind 'F',
        // those in 'A' or 'F' for the others. SQLConferencia repeats the second test,
        // SQLFechamentoCarga has none on the state of the load.
        sql.Add(f.tipoRelatorio == u"F"_s ? u"   AND ROM.FLGEST = 'E'"_s : u"   AND ROM.FLGEST IN ('A','F')"_s);
        // The creation period looks at the load's own DATOPE, so it is the same condition in both
        // branches.
        if (f.criacao.marcado)
            sql.Add(u"   AND "_s + FiltroPeriodo(u"ROM.DATOPE"_s, Dia(f.criacao.inicio), Dia(f.criacao.fim)));
    };
    // one branch: a row per delivery item of a load, with its value and the joins of its kind
    auto ramo = [&](bool nota, const QString &valor, const QStringList &juncoes) {
        // Both branches take their select list from here, so the UNION ALL finds the same columns
        // in the same order; only the value expression differs.
        sql.Add(u"       SELECT CAST(ROM.CODFIL||'/'||TRIM(ROM.SEQUEN) AS CHAR(14)) AS NUMCAR, ROM.CODFIL, ROM.SEQUEN,"_s);
        sql.Add(u"              ROM.PLACAS, MOT.NOMCLI AS MOTORA, "_s + valor + u" AS VLRMOV,"_s);
        // Volume and weight are rounded for each item before they are summed, so a load's total is
        // the sum of the rounded figures, not a rounding of the exact sum.
        sql.Add(u"              ROUND(GRA.VOLUME * IVO.CONTEM,2) AS VOLUME, ROUND(GRA.PESBRU * IVO.CONTEM,4) AS PESBRU"_s);
        sql.Add(u"         FROM TT_ROM ROM"_s);
        sql.Add(u"        INNER JOIN TT_CLI MOT ON MOT.FILCLI = ROM.FILMOT AND MOT.CODCLI = ROM.CODMOT"_s);
        sql.Add(u"        INNER JOIN TT_IVO IVO ON IVO.FILROM = ROM.CODFIL AND IVO.SEQROM = ROM.SEQUEN"_s);
        for (const QString &l : juncoes)
            sql.Add(l);
        // A condition that is always true lets each filter start with AND, whichever of them comes
        // first, and keeps the text valid with none.
        sql.Add(u"        WHERE 1=1"_s);
        condicoes(nota);
    };

    // VIRTUAL is added in the outermost select, after the grouping, so there is one mark per load.
    sql.Add(u"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, TAB.NUMCAR, TAB.PLACAS, TAB.MOTORA, TAB.PESCAR, TAB.VOLCAR,"_s);
    sql.Add(u"       TAB.VLRCAR, TAB.CODFIL, TAB.SEQUEN"_s);
    sql.Add(u"  FROM (SELECT SUB.NUMCAR, SUB.CODFIL, SUB.SEQUEN, SUB.PLACAS, SUB.MOTORA,"_s);
    sql.Add(u"               SUM(VLRMOV) AS VLRCAR, SUM(VOLUME) AS VOLCAR, SUM(PESBRU) AS PESCAR"_s);
    sql.Add(u"          FROM ("_s);
    // The value of a note item is its unit value times IVO.CONTEM: a VLRMOV of 100 over a QTDMOV
    // of 3, with a CONTEM of 2, gives 66.67. With a QTDMOV of 0 it is null, which SUM passes over.
    ramo(true, u"ROUND(IVE.VLRMOV/NULLIF(IVE.QTDMOV, 0) * IVO.CONTEM,2)"_s,
         {
             u"        INNER JOIN TT_IVE IVE ON IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE AND IVE.NUMITE = IVO.NUMIVE"_s,
             u"        INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"_s,
             u"        INNER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s,
             u"        INNER JOIN TT_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT"_s,
             u"                             AND GRA.CODCOR = IVE.CODCOR AND GRA.CODTAM = IVE.CODTAM"_s,
             u"         LEFT JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"_s,
             u"         LEFT JOIN TT_END EDE ON EDE.FILCLI = VEN.FILCLI AND EDE.CODCLI = VEN.CODCLI"_s,
             u"                             AND EDE.CODFIL = COALESCE(IOR.FILEND,VEN.FILENT)"_s,
             u"                             AND EDE.NUMEND = COALESCE(IOR.NUMEND,VEN.ENDENT)"_s,
         });
    // ALL is needed because two items of a load may agree in value, volume and weight; a plain
    // UNION would merge them and the totals would fall short.
    sql.Add(u"        UNION ALL"_s);
    // The DAV item already holds its unit value in VLRITE, so no division is needed here. Its
    // address is an inner join, so an item whose DAV has no matching address row is left out.
    ramo(false, u"ROUND(IOR.VLRITE * IVO.CONTEM,2)"_s,
         {
             u"        INNER JOIN TT_IOR IOR ON IOR.CODFIL = IVO.FILPED AND IOR.TIPPED = IVO.TIPPED"_s,
             u"                             AND IOR.NUMPED = IVO.NUMPED AND IOR.NUMITE = IVO.NUMITE"_s,
             u"        INNER JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED"_s,
             u"        INNER JOIN TT_END EDE ON EDE.FILCLI = ORC.FILCLI AND EDE.CODCLI = ORC.CODCLI"_s,
             u"                             AND EDE.CODFIL = ORC.FILENT AND EDE.NUMEND = ORC.NUMENT"_s,
             u"        INNER JOIN TT_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT"_s,
             u"                             AND GRA.CODCOR = IOR.CODCOR AND GRA.CODTAM = IOR.CODTAM"_s,
         });
    sql.Add(u"               ) SUB"_s);
    sql.Add(u"         GROUP BY SUB.NUMCAR, SUB.CODFIL, SUB.SEQUEN, SUB.PLACAS, SUB.MOTORA) TAB"_s);
    sql.Add(u" WHERE 1=1"_s);
    // Filters on a load's totals, which can be named only out here. The limits are written into
    // the text, under the same rule as the document value.
    auto total = [&](const FiltrosCarga::Faixa &r, const QString &coluna) {
        if (!r.marcado)
            return;
        sql.Add(u"   AND TAB.%1 BETWEEN %2 "_s.arg(coluna, NumeroSQL(r.inicio)));
        sql.Add(u"   AND %1 "_s.arg(NumeroSQL(r.fim)));
    };
    total(f.valorCarga, u"VLRCAR"_s);
    total(f.pesoCarga, u"PESCAR"_s);
    total(f.volumeCarga, u"VOLCAR"_s);

    // the typed values, bound
    auto liga = [&](const QString &nome, const QString &valor) { qr_carga->ParamByName(nome).SetAsString(valor); };
    if (f.carga.marcado) {
        liga(u"FILCAR"_s, f.carga.filial);
        liga(u"SEQCAR"_s, f.carga.codigo);
    }
    if (f.situacao.marcado)
        liga(u"FLGIVO"_s, f.situacao.valor);
    if (f.motorista.marcado) {
        liga(u"FILMOT"_s, f.motorista.filial);
        liga(u"CODMOT"_s, f.motorista.codigo);
    }
    if (f.placa.marcado)
        liga(u"PLACAS"_s, f.placa.valor);
    if (f.cliente.marcado) {
        liga(u"FILPAR"_s, f.cliente.filial);
        liga(u"CODPAR"_s, f.cliente.codigo);
    }
    if (f.vendedor.marcado) {
        liga(u"FILVEN"_s, f.vendedor.filial);
        liga(u"APEVEN"_s, f.vendedor.codigo);
    }
    // The ticks alone decide here, with no regard to the branch: both branches are always built,
    // so a parameter used in only one of them is still in the statement. One used in both has the
    // same name and is bound once.
    if (f.nota.marcado) {
        liga(u"FILDOC"_s, f.nota.filial);
        liga(u"SERDOC"_s, f.nota.serie);
        liga(u"ECFDOC"_s, f.nota.ecf);
        liga(u"NUMDOC"_s, f.nota.numero);
    }
    if (f.natureza.marcado)
        liga(u"CODNAT"_s, f.natureza.valor);
    if (f.orcamento.marcado) {
        liga(u"FILORC"_s, f.orcamento.filial);
        liga(u"NUMORC"_s, f.orcamento.codigo);
    }
    if (f.regiao.marcado)
        liga(u"REGIAO"_s, f.regiao.valor);
    // The wildcard is part of the bound value and not of the statement. For "Campo" the first
    // filter binds "Campo%", names that begin so, and the second "%Campo%", names with it
    // anywhere.
    if (f.cidadeInicio.marcado)
        liga(u"CIDINI"_s, f.cidadeInicio.valor + u'%');
    if (f.cidadeContem.marcado)
        liga(u"CIDCON"_s, u'%' + f.cidadeContem.valor + u'%');
    if (f.bairroInicio.marcado)
        liga(u"BAIINI"_s, f.bairroInicio.valor + u'%');
    if (f.bairroContem.marcado)
        liga(u"BAICON"_s, u'%' + f.bairroContem.valor + u'%');
}

bool TdmIMPCAR::Pesquisa(const FiltrosCarga &filtros)
{
    // The filters must have passed Validacao, which is not called here. A database error is not
    // caught and reaches the caller.
    MontaPesquisa(filtros);
    qr_carga->Open();
    const QString marca = AjustaNomeBanco(u"VIRTUAL"_s);
    // The fields can be reached once the query is open, so this is repeated after each search.
    // VIRTUAL alone stays editable, which keeps the mark the one thing that can change in a row.
    // Both names go through AjustaNomeBanco so that they are compared in the same form.
    for (int i = 0; i < qr_carga->FieldCount(); ++i) {
        Field &campo = qr_carga->Fields(i);
        campo.SetReadOnly(AjustaNomeBanco(campo.FieldName()) != marca);
    }
    // The RAZSOC of the working branch is read again with each search, as FilialTrabalho may have
    // changed since the last one.
    qr_fil->Close();
    qr_fil->SetConnection(&SharedDatabase());
    qr_fil->ParamByName(u"CODFIL"_s).SetAsString(FilialTrabalho);
    qr_fil->Open();
    // False means that no load met the filters; the queries stay open all the same.
    return !qr_carga->IsEmpty();
}

void TdmIMPCAR::FechaPesquisa()
{
    // The marks are lost with the result: until the next search QuantidadeMarcadas gives 0 and
    // ListaCargasMarcadas an empty list. The branch query qr_fil is not closed here.
    qr_carga->Close();
    qr_con->Close();
}

// ---------------------------------------------------------------- marks

void TdmIMPCAR::Marca(Marcacao marcacao)
{
    // On a closed or empty result there is nothing to edit, and the current position could not be
    // saved and restored.
    if (!qr_carga->Active() || qr_carga->IsEmpty())
        return;
    // The loop moves the query's own cursor, so the row the user was on is kept here and set again
    // at the end.
    const int atual = qr_carga->RecNo();
    for (qr_carga->First(); !qr_carga->Eof(); qr_carga->Next()) {
        Field &f = qr_carga->FieldByName(u"VIRTUAL"_s);
        // The inversion tests for 'T' only: a marked row becomes 'F' and a row with any other
        // content becomes 'T'.
        const QString novo = marcacao == Marcacao::Todos    ? kMarcado
                             : marcacao == Marcacao::Nenhum ? kDesmarcado
                             : f.AsString() == kMarcado     ? kDesmarcado
                                                            : kMarcado;
        // Each row is edited and posted before Next, so no change is pending when the cursor
        // moves.
        qr_carga->Edit();
        f.SetAsString(novo);
        qr_carga->Post();
    }
    qr_carga->SetRecNo(atual);
}

void TdmIMPCAR::MarcaTodos() { Marca(Marcacao::Todos); }
void TdmIMPCAR::DesmarcaTodos() { Marca(Marcacao::Nenhum); }
void TdmIMPCAR::InverteSelecao() { Marca(Marcacao::Inverte); }

// Although const, it walks the cursor of qr_carga through the rows and then puts it back.
int TdmIMPCAR::QuantidadeMarcadas() const
{
    if (!qr_carga->Active())
        return 0;
    const int atual = qr_carga->RecNo();
    int n = 0;
    for (qr_carga->First(); !qr_carga->Eof(); qr_carga->Next())
        n += qr_carga->FieldByName(u"VIRTUAL"_s).AsString() == kMarcado ? 1 : 0;
    qr_carga->SetRecNo(atual);
    return n;
}

// Gives the keys of the marked loads as a list of pairs for an IN, such as
// (('01','000012'),('01','000015')). With nothing marked the result is "()", which IN does not
// accept, so a report needs at least one mark.
QString TdmIMPCAR::ListaCargasMarcadas() const
{
    QString lista = u"("_s;
    if (qr_carga->Active()) {
        const int atual = qr_carga->RecNo();
        // The pair comes from CODFIL and SEQUEN and not from the label NUMCAR, which joins the two
        // and trims the second. QuotedStr puts each part in quotes as an SQL text.
        for (qr_carga->First(); !qr_carga->Eof(); qr_carga->Next())
            if (qr_carga->FieldByName(u"VIRTUAL"_s).AsString() == kMarcado)
                lista += u"("_s + QuotedStr(qr_carga->FieldByName(u"CODFIL"_s).AsString()) + u","_s
                         + QuotedStr(qr_carga->FieldByName(u"SEQUEN"_s).AsString()) + u"),"_s;
        qr_carga->SetRecNo(atual);
    }
    // Each pair adds a comma after itself, so the last one is removed before the outer bracket
    // closes.
    if (lista.endsWith(u','))
        lista.chop(1);
    return lista + u")"_s;
}

// ---------------------------------------------------------------- report data

const QStringList &TdmIMPCAR::CamposRelatorio()
{
    // The names are the column aliases of SelecaoExterna, in the same order.
    // PadronizaCamposRelatorio selects them from either statement, so a name here that is missing
    // there makes the report fail to open, and a column added only there never reaches qr_con.
    static const QStringList campos = {
        u"FLGEST"_s, u"OLD_FLGEST"_s, u"CARGAS"_s, u"DOCUME"_s, u"REFBAS"_s, u"REFPRO"_s, u"DESMAT"_s,
        u"ESPMAT"_s, u"NOMDIV"_s, u"NOMSUB"_s, u"UNIMED"_s, u"QTDITE"_s, u"QTDEST"_s, u"RESERV"_s,
        u"FILROM"_s, u"SEQROM"_s, u"VLRITE"_s, u"FILVOL"_s, u"SEQUEN"_s, u"CONTEM"_s, u"SIGNAT"_s,
        u"FILCLI"_s, u"CODCLI"_s, u"FILENT"_s, u"NUMENT"_s, u"NOMCLI"_s, u"REGIAO"_s, u"DECIMA"_s,
        u"FILPED"_s, u"TIPPED"_s, u"NUMPED"_s, u"NUMITE"_s, u"FILIVE"_s, u"SEQIVE"_s, u"NUMIVE"_s,
        u"CODSER"_s, u"NUMECF"_s, u"NUMNOT"_s, u"NATURE"_s, u"FILVEN"_s, u"CODVEN"_s, u"DATDOC"_s,
        u"CODREG"_s, u"NOMCID"_s, u"BAIRRO"_s, u"DOCITE"_s, u"FLGROM"_s, u"MOTORA"_s, u"PLACAS"_s,
        u"OBSORC"_s, u"SERIEORC"_s, u"DATAPR"_s, u"ORCNUMPED"_s, u"DESMAR"_s, u"PESBRU"_s, u"VOLUME"_s,
        u"VLRNOT"_s, u"CHVEND"_s, u"NOMPRO"_s, u"OBSOUT"_s, u"VLRFRE"_s, u"VLRFREORI"_s, u"NUMLOT"_s,
        u"ENTREG"_s, u"PERENT"_s,
    };
    return campos;
}

QStringList TdmIMPCAR::SQLConferencia(const QString &lista)
{
    const QString freteBruto = FreteBrutoItem(u"IOR.VLRFRE"_s, u"IOR.VLRFREORI"_s, u"IOR.SUBFRE"_s);
    // Only delivery items in state 'P' count towards weight, volume and value here.
    QStringList s = SelecaoExterna(u"TEND"_s, u"P"_s);
    // The DAV branch has no note, so it fills the note columns with blanks of fixed width and a
    // null NATURE to match the other branch of the UNION ALL. The two blanks of CODSER are what
    // SelecaoExterna tests for to show the series of the DAV. FILMAT, QTDITE and the rest must
    // keep the order of ColunasItemNota.
    s << u"  FROM ("_s
      // the DAV items
      << u"SELECT IVO.*, "_s + kCargas + u","_s
      << u"       IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IOR.QTDITE, IOR.VLRITE,"_s
      << u"       'Ped - '||IOR.CODFIL||'/'||TO_NUMBER(IOR.NUMPED) AS DOCUME, IOR.NUMITE AS DOCITE,"_s
      << u"       ORC.FILCLI, ORC.CODCLI, COALESCE(IOR.FILEND,ORC.FILENT) AS FILENT,"_s
      << u"       COALESCE(IOR.NUMEND,ORC.NUMENT) AS NUMENT, CAST('  ' AS CHAR(2)) AS CODSER,"_s
      << u"       CAST('   ' AS CHAR(3)) AS NUMECF, CAST('      ' AS CHAR(6)) AS NUMNOT,"_s
      << u"       CAST(NULL AS INTEGER) AS NATURE, ORC.FILVEN, ORC.CODVEN, ORC.PED_EM AS DATDOC,"_s
      << u"       ROM.FLGEST AS FLGROM, MOT.NOMCLI AS MOTORA, ROM.PLACAS,"_s
      << kColunasOrcamento
      << u"       COALESCE(IOR.VLRFRE, 0) AS VLRFRE, "_s + freteBruto + u" AS VLRFREORI,"_s
      << u"       IOR.SUBFRE, IOR.ENTREG, IOR.PERENT"_s
      << u"  FROM TT_IVO IVO"_s
      << u" INNER JOIN TT_IOR IOR ON IOR.CODFIL = IVO.FILPED AND IOR.TIPPED = IVO.TIPPED"_s
      << u"                      AND IOR.NUMPED = IVO.NUMPED AND IOR.NUMITE = IVO.NUMITE"_s
      << u" INNER JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED"_s
      << u" INNER JOIN TT_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM"_s
      << u" INNER JOIN TT_CLI MOT ON MOT.FILCLI = ROM.FILMOT AND MOT.CODCLI = ROM.CODMOT"_s
      << u"  LEFT JOIN TT_LOT LOT ON LOT.CODFIL = IOR.FILLOT AND LOT.SEQUEN = IOR.SEQLOT"_s
      << u" WHERE ROM.FLGEST IN ('A','F')"_s
      << u"   AND IOR.TIPENT IN ('1','2','7')"_s
      << u"   AND IOR.FLGIVO = 'P'"_s
      << u"   AND IOR.FLGEST <> 'C'"_s
      << u" UNION ALL"_s
      // the note items
      << u"SELECT IVO.*, "_s + kCargas + u","_s;
    s << ColunasItemNota();
    // Without a DAV, the gross freight is worked out from the note item: a freight of 45 with a
    // discount of 10 gives 50. With one, the gross freight of the DAV item is shared by quantity:
    // 100 for a QTDITE of 4, with 2 on the note, gives 50. A note item that has no DAV item is
    // kept by the IS NULL test in the WHERE. After the union, most joins are inner, so an item
    // without a stock, customer or address row drops out; region and MAR may be missing.
    s << kColunasOrcamento
      << u"       COALESCE(IVE.VLRFRE, 0) AS VLRFRE,"_s
      << u"       CASE WHEN ORC.NUMPED IS NULL"_s
      << u"            THEN COALESCE(ROUND((COALESCE(IVE.VLRFRE, 0) * 100) / NULLIF(100 - COALESCE(IVE.SUBFRE, 0), 0),2), 0)"_s
      << u"            ELSE COALESCE(ROUND(("_s + freteBruto + u")"_s
      << u"                 / NULLIF(IOR.QTDITE, 0) * COALESCE(IVE.EMBQTD,IVE.QTDMOV),2), 0) END AS VLRFREORI,"_s
      << u"       IVE.SUBFRE, IOR.ENTREG, IOR.PERENT"_s
      << u"  FROM TT_IVO IVO"_s
      << u" INNER JOIN TT_IVE IVE ON IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE AND IVE.NUMITE = IVO.NUMIVE"_s
      << u" INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"_s
      << u"  LEFT JOIN TT_LOT LOT ON LOT.CODFIL = IVE.FILLOT AND LOT.SEQUEN = IVE.SEQLOT"_s
      << u" INNER JOIN TT_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM"_s
      << u" INNER JOIN TT_CLI MOT ON MOT.FILCLI = ROM.FILMOT AND MOT.CODCLI = ROM.CODMOT"_s
      << u"  LEFT JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"_s
      << u"  LEFT JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED"_s
      << u" WHERE ROM.FLGEST IN ('A','F')"_s
      << u"   AND IVE.SITMOV <> 'C'"_s
      << u"   AND (IOR.CODFIL IS NULL OR IOR.TIPENT IN ('0','1','2','4','5','6','7'))"_s
      << u"       ) IVO"_s
      << u" INNER JOIN TT_PRO PRO ON PRO.FILMAT = IVO.FILMAT AND PRO.CODMAT = IVO.CODMAT"_s
      << u" INNER JOIN TT_GRA GRA ON GRA.FILMAT = IVO.FILMAT AND GRA.CODMAT = IVO.CODMAT"_s
      << u"                      AND GRA.CODCOR = IVO.CODCOR AND GRA.CODTAM = IVO.CODTAM"_s
      << u" INNER JOIN TD_MED MED ON MED.CODTAB = GRA.UNIDAD"_s
      << u" INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR"_s
      << u" INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM"_s
      << u" INNER JOIN TT_SAL SAL ON SAL.CODFIL = IVO.FILVOL AND SAL.FILMAT = GRA.FILMAT AND SAL.CODMAT = GRA.CODMAT"_s
      << u"                      AND SAL.CODCOR = GRA.CODCOR AND SAL.CODTAM = GRA.CODTAM"_s
      << u" INNER JOIN TT_CLI CLI ON CLI.FILCLI = IVO.FILCLI AND CLI.CODCLI = IVO.CODCLI"_s
      << u" INNER JOIN TT_END TEND ON TEND.FILCLI = IVO.FILCLI AND TEND.CODCLI = IVO.CODCLI"_s
      << u"                       AND TEND.CODFIL = IVO.FILENT AND TEND.NUMEND = IVO.NUMENT"_s
      << u"  LEFT JOIN TD_REG DREG ON DREG.CODTAB = TEND.REGIAO"_s
      << u"  LEFT JOIN TT_MAR MAR ON MAR.ITEMAR = PRO.ITEMAR AND MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR"_s
      << u" WHERE (IVO.FILROM,IVO.SEQROM) IN "_s + lista;
    // The alias matches the TEND given to SelecaoExterna above.
    s << AgrupamentoOrdem(u"TEND"_s);
    return s;
}

QStringList TdmIMPCAR::SQLFechamentoCarga(const QString &lista)
{
    // the freight of the note item's DAV item, or of the DAV item of the delivery item's own
    // note item when the first has none
    auto de = [](const QString &coluna) { return u"COALESCE(IOR.%1, IORFAT.%1)"_s.arg(coluna); };
    // The fallback works column by column: de of VLRFRE gives COALESCE(IOR.VLRFRE, IORFAT.VLRFRE).
    // The quantity that divides this freight further down goes through de as well.
    const QString freteBruto = FreteBrutoItem(de(u"VLRFRE"_s), de(u"VLRFREORI"_s), de(u"SUBFRE"_s));
    // Here the items in state 'E' are the ones that count, and the address alias is EDE.
    QStringList s = SelecaoExterna(u"EDE"_s, u"E"_s);
    s << u"  FROM ("_s
      << u"SELECT IVO.*, "_s + kCargas + u","_s;
    s << ColunasItemNota();
    // The notes are reached through the load's IRO rows in state 'N', not through the note key of
    // the delivery item. A note item belongs to a delivery item when its origin fields name that
    // item's note item, or when both come from the same DAV item; without either match the row is
    // dropped. The marked loads are selected inside the derived table. Stock, customer and address
    // are left joins, so a missing one leaves nulls and keeps the row, but MED, DIV and SUB still
    // require the GRA row.
    s << kColunasOrcamento
      << u"       IVE.VLRFRE AS VLRFRE,"_s
      << u"       COALESCE(ROUND(("_s + freteBruto + u")"_s
      << u"                / NULLIF("_s + de(u"QTDITE"_s) + u", 0) * COALESCE(IVE.EMBQTD,IVE.QTDMOV),2), 0) AS VLRFREORI,"_s
      << u"       IVE.SUBFRE, IOR.ENTREG, IOR.PERENT"_s
      << u"  FROM TT_ROM ROM"_s
      << u" INNER JOIN TT_CLI MOT ON MOT.FILCLI = ROM.FILMOT AND MOT.CODCLI = ROM.CODMOT"_s
      << u" INNER JOIN TT_IVO IVO ON IVO.FILROM = ROM.CODFIL AND IVO.SEQROM = ROM.SEQUEN"_s
      << u" INNER JOIN TT_IRO IRO ON IRO.CODFIL = ROM.CODFIL AND IRO.SEQUEN = ROM.SEQUEN AND IRO.FLGEST = 'N'"_s
      << u"  LEFT JOIN TT_IVE IVE ON IVE.CODFIL = IRO.FILVEN AND IVE.SEQUEN = IRO.SEQVEN"_s
      << u"  LEFT JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"_s
      << u"  LEFT JOIN TT_LOT LOT ON LOT.CODFIL = IVE.FILLOT AND LOT.SEQUEN = IVE.SEQLOT"_s
      << u"  LEFT JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"_s
      << u"  LEFT JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED"_s
      << u"  LEFT JOIN TT_IOR IORFAT ON IORFAT.FILIVE = IVO.FILIVE AND IORFAT.SEQIVE = IVO.SEQIVE"_s
      << u"                         AND IORFAT.NUMIVE = IVO.NUMIVE"_s
      << u" WHERE (ROM.CODFIL,ROM.SEQUEN) IN "_s + lista
      << u"   AND ((IVE.FILORI = IVO.FILIVE AND IVE.NUMORI = IVO.SEQIVE AND IVE.ITEORI = IVO.NUMIVE)"_s
      << u"     OR (IOR.CODFIL = IVO.FILPED AND IOR.NUMPED = IVO.NUMPED AND IOR.NUMITE = IVO.NUMITE))"_s
      << u"       ) IVO"_s
      << u"  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = IVO.FILVOL AND SAL.FILMAT = IVO.FILMAT AND SAL.CODMAT = IVO.CODMAT"_s
      << u"                      AND SAL.CODCOR = IVO.CODCOR AND SAL.CODTAM = IVO.CODTAM"_s
      << u"  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = IVO.FILCLI AND CLI.CODCLI = IVO.CODCLI"_s
      << u"  LEFT JOIN TT_GRA GRA ON GRA.FILMAT = IVO.FILMAT AND GRA.CODMAT = IVO.CODMAT"_s
      << u"                      AND GRA.CODCOR = IVO.CODCOR AND GRA.CODTAM = IVO.CODTAM"_s
      << u"  LEFT JOIN TT_PRO PRO ON PRO.FILMAT = IVO.FILMAT AND PRO.CODMAT = IVO.CODMAT"_s
      << u"  LEFT JOIN TT_END EDE ON EDE.FILCLI = IVO.FILCLI AND EDE.CODCLI = IVO.CODCLI"_s
      << u"                      AND EDE.CODFIL = IVO.FILENT AND EDE.NUMEND = IVO.NUMENT"_s
      << u"  LEFT JOIN TT_MAR MAR ON MAR.ITEMAR = PRO.ITEMAR AND MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR"_s
      << u" INNER JOIN TD_MED MED ON MED.CODTAB = GRA.UNIDAD"_s
      << u" INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR"_s
      << u" INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM"_s
      << u"  LEFT JOIN TD_REG DREG ON DREG.CODTAB = EDE.REGIAO"_s;
    s << AgrupamentoOrdem(u"EDE"_s);
    return s;
}

void TdmIMPCAR::PadronizaCamposRelatorio()
{
    // The text is copied out first because Assign replaces it. The finished statement becomes a
    // derived table, so both kinds of report hand over the same fields in the same order. It must
    // run after the statement is assigned and before the query opens.
    const QString texto = qr_con->SQL().Text();
    qr_con->SQL().Assign({u"SELECT "_s + CamposRelatorio().join(u", "_s), u" FROM ("_s, texto, u" ) TAB"_s});
}

void TdmIMPCAR::AbreRelatorio(const QString &tipo)
{
    // Any kind other than 'F' gives the conference data. The kind should be the one used in the
    // search: SQLConferencia accepts only loads in 'A' or 'F', so marks made on loads in 'E' would
    // give it no rows.
    qr_con->Close();
    qr_con->SetConnection(&SharedDatabase());
    // Reads the marks from qr_carga, which must still be open. Later changes to the marks do not
    // affect a report already opened.
    const QString lista = ListaCargasMarcadas();
    qr_con->SQL().Assign(tipo == u"F"_s ? SQLFechamentoCarga(lista) : SQLConferencia(lista));
    PadronizaCamposRelatorio();
    qr_con->Open();
}
