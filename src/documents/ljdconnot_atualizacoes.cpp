#include "documents/ljdconnot_atualizacoes.h"
#include "foundation/ljuupsql.h"

using namespace Qt::StringLiterals;

namespace {

// An empty statement: applying it touches no row, so the apply fails.
const QStringList kSemInstrucao{u"--"_s};

TLOJARAUpdateSQL *Cria(QObject *dono, const QString &nome, const QString &modifica, const QStringList &inclui,
                       const QStringList &exclui)
{
    auto *atualizacao = new TLOJARAUpdateSQL(dono);
    atualizacao->setObjectName(nome);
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
   AND SEQUEN = :OLD_SEQUEN)"_s;

const QString kSqlAtualizaLancamento = uR"(UPDATE TT_CCC
   SET NUMDOC = :NUMDOC, VLRLAN = :VLRLAN, TIPCCC = :TIPCCC, COMPLE = :COMPLE, PLACAS = :PLACAS
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s;

const QString kSqlIncluiVendedor = uR"(INSERT INTO TT_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVEN, SEQVEN, DATINC, FILVDD, CODVDD)
VALUES (:CODFIL, :FILPED, :TIPPED, :NUMPED, :FILVEN, :SEQVEN, :DATINC, :FILVDD, :CODVDD))"_s;

const QString kSqlAtualizaVendedor = uR"(UPDATE TT_VDD
   SET FILPED = :FILPED, TIPPED = :TIPPED, NUMPED = :NUMPED, FILVEN = :FILVEN, SEQVEN = :SEQVEN,
       DATINC = :DATINC, FILVDD = :FILVDD, CODVDD = :CODVDD
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s;

const QString kSqlExcluiVendedor = uR"(DELETE FROM TT_VDD
 WHERE CODFIL = :OLD_CODFIL
   AND SEQUEN = :OLD_SEQUEN)"_s;

const QString kSqlAtualizaItem = uR"(UPDATE TT_IVE
   SET FILVDD = :FILVDD, CODVDD = :CODVDD, CODENQ = :CODENQ, CODCES = :CODCES
 WHERE CODFIL = :CODFIL
   AND SEQUEN = :SEQUEN
   AND NUMITE = :NUMITE)"_s;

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
