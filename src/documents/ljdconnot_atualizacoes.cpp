/*
 * Builds the update objects that write the cached rows of a sale document to the database, and
 * holds the statement that reopens its commissions. Each factory hands its SQL to Cria, which
 * wraps it in an AtualizacaoConferida; an operation that is not allowed gets an empty statement
 * instead. Change and removal statements end with the text from Conferencia, so a row that no
 * longer holds the values read is not matched. Apply turns that miss into ENotaAlterada and lets
 * other database errors through.
 */
#include "documents/ljdconnot_atualizacoes.h"
#include "foundation/ljuupsql.h"
#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// An empty statement: applying it touches no row, so the apply fails.
const QStringList kSemInstrucao{u"--"_s};

// An update object whose change and removal statements also compare the row with the values
// read: when such a statement finds no row, the row changed or went at another station.
class AtualizacaoConferida : public TLOJARAUpdateSQL {
public:
    using TLOJARAUpdateSQL::TLOJARAUpdateSQL;
    void Apply(UpdateKind kind) override
    {
        try {
            TLOJARAUpdateSQL::Apply(kind);
        } catch (const EDatabaseError &e) {
            // An error with an SQLSTATE came from the database, for example a violated constraint,
            // and is passed on. Empty statements are excluded because they never match a row, so
            // their failure says nothing about another station.
            if (kind != UpdateKind::Insert && e.SqlState().isEmpty() && GetSQL(kind) != kSemInstrucao
                && QueryOf(kind).RowsAffected() == 0)
                throw ENotaAlterada();
            throw;
        }
    }
};

// "AND <column> IS NOT DISTINCT FROM :OLD_<column>" for each column: the row still holds what
// was read.
QString Conferencia(const QStringList &colunas)
{
    // Each piece starts with a line break and AND, so the result can be joined straight to a WHERE
    // clause. IS NOT DISTINCT FROM treats two NULLs as equal; with a plain '=' a row holding NULL
    // in any checked column could never be saved.
    QString texto;
    for (const QString &c : colunas)
        texto += u"\n   AND "_s + c + u" IS NOT DISTINCT FROM :OLD_"_s + c;
    return texto;
}

// This list must match the SET clause of kSqlAtualizaVenda, or a change made elsewhere to an
// unlisted column would be overwritten unnoticed. It also has to stay above that constant, which
// is initialised from it.
const QStringList kColunasVenda{
    u"FILCLI"_s, u"CODCLI"_s, u"IMPRIM"_s, u"FILENT"_s, u"ENDENT"_s, u"FILCOB"_s, u"ENDCOB"_s, u"FILFAT"_s,
    u"ENDFAT"_s, u"FILVEN"_s, u"CODVEN"_s, u"DOCNFP"_s, u"OBSERV"_s, u"OBSFIS"_s, u"FILVDP"_s, u"CODVDP"_s,
    u"FILGUI"_s, u"CODGUI"_s, u"CMSIND"_s, u"CHAVEA"_s, u"CODCTR"_s, u"SIGNAT"_s, u"PROAUT"_s, u"DATAUT"_s,
    u"PROCAN"_s, u"DATCAN"_s, u"NUMNFS"_s, u"CHVCAN"_s, u"SATCAN"_s};

TLOJARAUpdateSQL *Cria(QObject *dono, const QString &nome, const QString &modifica, const QStringList &inclui,
                       const QStringList &exclui)
{
    auto *atualizacao = new AtualizacaoConferida(dono);
    atualizacao->setObjectName(nome);
    // The text is split into lines, so a lone "--" becomes a list equal to kSemInstrucao and Apply
    // recognises it.
    atualizacao->SetModifySQL(modifica.split(u'\n'));
    atualizacao->SetInsertSQL(inclui);
    atualizacao->SetDeleteSQL(exclui);
    return atualizacao;
}

const QString kSqlAtualizaVenda = uR"(UPDATE TT_VEN
   SET FILCLI = :FILCLI, CODCLI = :CODCLI, IMPRIM = :IMPRIM,
       FILENT = :FILENT, ENDENT = :ENDENT, FILCOB = :FILCOB, ENDCOB = :ENDCOB,
       FILFAT = :FILFAT, ENDFAT = :ENDFAT, FILVEN = :FILVEN, CODVEN = :CODVEN,
       DOCNFP = :DOCNFP, OBSERV = :OBSERV, OBSFIS = :OBSFIS, FILVDP = :FILVDP, CODVDP = :CODVDP,
       FILGUI = :FILGUI, CODGUI = :CODGUI, CMSIND = :CMSIND, CHAVEA = :CHAVEA, CODCTR = :CODCTR,
       SIGNAT = :SIGNAT, PROAUT = :PROAUT, DATAUT = :DATAUT, PROCAN = :PROCAN, DATCAN = :DATCAN,
       NUMNFS = :NUMNFS, CHVCAN = :CHVCAN, SATCAN = :SATCAN
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s + Conferencia(kColunasVenda);

const QString kSqlAtualizaLancamento = uR"(UPDATE TT_CCC
   SET NUMDOC = :NUMDOC, VLRLAN = :VLRLAN, TIPCCC = :TIPCCC, COMPLE = :COMPLE, PLACAS = :PLACAS
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s + Conferencia({u"NUMDOC"_s, u"VLRLAN"_s, u"TIPCCC"_s, u"COMPLE"_s, u"PLACAS"_s});

const QString kSqlIncluiVendedor = uR"(INSERT INTO TT_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVEN, SEQVEN, DATINC, FILVDD, CODVDD)
VALUES (:CODFIL, :FILPED, :TIPPED, :NUMPED, :FILVEN, :SEQVEN, :DATINC, :FILVDD, :CODVDD))"_s;

const QString kSqlAtualizaVendedor = uR"(UPDATE TT_VDD
   SET FILPED = :FILPED, TIPPED = :TIPPED, NUMPED = :NUMPED, FILVEN = :FILVEN, SEQVEN = :SEQVEN,
       DATINC = :DATINC, FILVDD = :FILVDD, CODVDD = :CODVDD
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s + Conferencia({u"FILVDD"_s, u"CODVDD"_s});

const QString kSqlExcluiVendedor = uR"(DELETE FROM TT_VDD
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s + Conferencia({u"FILVDD"_s, u"CODVDD"_s});

// The key is matched by its current values, not the OLD_ ones; MontaItens keeps these three
// columns read-only, so both are the same.
const QString kSqlAtualizaItem = uR"(UPDATE TT_IVE
   SET FILVDD = :FILVDD, CODVDD = :CODVDD, CODENQ = :CODENQ, CODCES = :CODCES
 WHERE CODFIL = :CODFIL
   AND SEQUEN = :SEQUEN
   AND NUMITE = :NUMITE)"_s + Conferencia({u"FILVDD"_s, u"CODVDD"_s, u"CODENQ"_s, u"CODCES"_s});

const QString kSqlIncluiCarta = uR"(INSERT INTO TT_CEE (CODFIL, SEQUEN, DATINC, INDEMI, TEXTOC,
DATREG, PROTOC,  FILVEN, SEQVEN)
VALUES (:CODFIL, :SEQUEN, :DATINC, :INDEMI, :TEXTOC, :DATREG, :PROTOC, :FILVEN, :SEQVEN))"_s;

} // namespace

const QString kSqlReabreComissoes = uR"(UPDATE TT_CMS
   SET FLGEST = 'C'
 WHERE FILREC = :FILREC
   AND SEQREC = :SEQREC
   AND FLGEST <> 'C')"_s;

TLOJARAUpdateSQL *CriaAtualizacaoVenda(QObject *dono)
{
    return Cria(dono, u"upVenda"_s, kSqlAtualizaVenda, kSemInstrucao, kSemInstrucao);
}

TLOJARAUpdateSQL *CriaAtualizacaoLancamento(QObject *dono)
{
    return Cria(dono, u"upLanca"_s, kSqlAtualizaLancamento, kSemInstrucao, kSemInstrucao);
}

TLOJARAUpdateSQL *CriaAtualizacaoVendedores(QObject *dono)
{
    return Cria(dono, u"upVendedores"_s, kSqlAtualizaVendedor, kSqlIncluiVendedor.split(u'\n'),
                kSqlExcluiVendedor.split(u'\n'));
}

TLOJARAUpdateSQL *CriaAtualizacaoItens(QObject *dono)
{
    return Cria(dono, u"upItens"_s, kSqlAtualizaItem, kSemInstrucao, kSemInstrucao);
}

TLOJARAUpdateSQL *CriaAtualizacaoCartas(QObject *dono)
{
    return Cria(dono, u"upCarta"_s, u"--"_s, kSqlIncluiCarta.split(u'\n'), kSemInstrucao);
}
