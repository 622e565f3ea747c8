/*
 * Holds the data of the manifest screen: the header and its lines, edited in memory and written
 * through update objects, plus the lookups and the printout. The constructor gives every query a
 * statement; the Monta methods replace the one of the lines or the printout with another order and
 * leave it closed, so the matching Abre method must follow. The Abre methods close, bind a key and
 * open. Before a save, ConfereOutrasEstacoes compares edited rows with the database and locks
 * them, so check and write belong in one transaction.
 */
#include "shipping/ljdroman.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <cmath>
#include "shell/ljfprinc_sessao.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

TdmRomaneio *dmRomaneio = nullptr;

namespace {

// The statement of the lines without its order.
const QStringList &TextoItens()
{
    // The inner join means that a line whose sale is not in TV_VEN is not listed. IRO.* brings the
    // line's key and all the columns upItem writes; the columns of the other tables are for
    // display and appear in none of its statements.
    static const QStringList texto = {
        u"SELECT IRO.*, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.DOCUME, VEN.DATHOR, VEN.VLRLIQ,"_s,
        u"       CLI.NOMCLI, CLI.ULTNOM, ENDE.ENDERE, ENDE.NUMERO, ENDE.BAIRRO, ENDE.NOMCID,"_s,
        u"       ENDE.SIGEST, ENDE.CODCEP, REG.REGIAO"_s,
        u"  FROM TT_IRO IRO"_s,
        u"       INNER JOIN TV_VEN VEN ON VEN.CODFIL = IRO.FILVEN AND VEN.SEQUEN = IRO.SEQVEN"_s,
        u"       LEFT OUTER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s,
        // address 1 of the customer's own branch: a customer may have an address 1 in each branch
        u"       LEFT OUTER JOIN TT_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI"_s,
        u"                                  AND ENDE.CODFIL = VEN.FILCLI AND ENDE.NUMEND = 1"_s,
        u"       LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s,
        u" WHERE IRO.CODFIL = :CODFIL"_s,
        u"   AND IRO.SEQUEN = :SEQUEN"_s,
    };
    return texto;
}

// A statement and its order, the query closed.
void MontaComOrdem(Query *q, QStringList texto, const QString &ordem)
{
    q->Close();
    // The text was taken by value, so the order goes into a copy and the shared static list stays
    // without one. The order has to be the last line.
    texto << ordem;
    q->SQL().Assign(texto);
}

// Both field names must be parameters of the statement already assigned. Closing first makes the
// open run again with the new key; on an open query the rows of the previous key would remain.
void AbrePorChave(Query *q, const QString &campo1, const QString &valor1, const QString &campo2,
                  const QString &valor2)
{
    q->Close();
    q->ParamByName(campo1).SetAsString(valor1);
    q->ParamByName(campo2).SetAsString(valor2);
    q->Open();
}

// The printout without its order: the sales of the manifest's active lines with their counted
// items (kit components left out) and the quantity returned of those items, then what the sheet
// shows of the sale, its line, its delivery address, its customer and the region. A sale is
// kept while part of its quantity is still to be delivered: the returned quantities are
// negative, so the sum of both is what travels.
const QStringList &TextoRelatorio()
{
    // Returns are summed per item before the join. Joined one by one, an item of 5 with two
    // returns of -1 would appear twice and count as 10; summed first, it gives 5 and -2, and 3 are
    // still to travel. With returns of -5 the sum is 0 and the sale is dropped. A sale without
    // returns has a null sum, which COALESCE turns into 0. The outer select gives every column a
    // single name under rel for the order to use.
    static const QStringList texto = {
        u"select rel.* from ("_s,
        u"select ven.codfil, ven.sequen, ven.codser, ven.numecf, ven.numnot, ven.docume, ven.vlrliq, ven.dathor,"_s,
        u"       ven.observ, iro.flgest, iro.observ as obsrom, iro.filven, iro.seqven, iro.codfil as filiro,"_s,
        u"       iro.sequen as seqiro, ende.endere, ende.comple, ende.codcep, ende.codddd, ende.numfon, ende.numfax,"_s,
        u"       ende.loctra, ende.codlog, ende.contat, ende.numero, ende.bairro, ende.nomcid, ende.sigest,"_s,
        u"       ende.dddfax, cli.nomcli, cli.ultnom, cli.numdoc, cli.insest, cli.observ as obscli, cli.conjug,"_s,
        u"       reg.regiao, ite.qtdmov, ite.vlrmov, ite.numext, ite.sitkit, ite.qtddev"_s,
        u"  from (select ive.codfil, ive.sequen, sum(ive.qtdmov) as qtdmov, sum(ive.vlrmov) as vlrmov,"_s,
        u"               min(ive.numext) as numext, min(ive.sitkit) as sitkit, sum(dev.qtddev) as qtddev"_s,
        u"          from tt_ive ive"_s,
        u"               inner join tt_iro iro on ive.codfil = iro.filven and ive.sequen = iro.seqven"_s,
        u"               left outer join (select codfil, numori, iteori, sum(qtdmov) as qtddev from tt_ive"_s,
        u"                                 where qtdmov < 0 and sitmov = 'N'"_s,
        u"                                 group by codfil, numori, iteori) dev"_s,
        u"                 on dev.codfil = ive.codfil and dev.numori = ive.sequen and dev.iteori = ive.numite"_s,
        u"         where iro.codfil = :codfil and iro.sequen = :sequen and iro.flgest <> 'C'"_s,
        u"           and coalesce(ive.sitkit, '0') <> '3'"_s,
        u"         group by ive.codfil, ive.sequen) ite"_s,
        u"       inner join tt_iro iro on iro.filven = ite.codfil and iro.seqven = ite.sequen"_s,
        u"                            and iro.codfil = :codfil and iro.sequen = :sequen and iro.flgest <> 'C'"_s,
        u"       inner join tv_ven ven on ven.codfil = ite.codfil and ven.sequen = ite.sequen"_s,
        u"       left outer join tt_end ende on ende.filcli = ven.filcli and ende.codcli = ven.codcli"_s,
        u"                                  and ende.codfil = ven.filent and ende.numend = ven.endent"_s,
        u"       left outer join tt_cli cli on cli.filcli = ven.filcli and cli.codcli = ven.codcli"_s,
        u"       left outer join td_reg reg on reg.codtab = ende.regiao"_s,
        u" where coalesce(ite.qtdmov, 0) + coalesce(ite.qtddev, 0) > 0"_s,
        u") rel"_s,
    };
    return texto;
}

const QString kNomes = u"SELECT CLI.NOMCLI, CLI.ULTNOM, CLI.NOMTRA, REL.TIPPAR"_s;
// The inner join returns one row per matching TT_REL row, so a partner with several TIPPAR values
// comes back several times, and one without a row there is not found at all.
const QString kNomesDe = u"  FROM TT_CLI CLI INNER JOIN TT_REL REL ON CLI.CODCLI = REL.CODPAR"_s;
const QString kNomesOnde = u" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"_s;

}  // namespace

TdmRomaneio::TdmRomaneio(QObject *parent) : TdmRomaneio(SharedDatabase(), parent) {}

TdmRomaneio::TdmRomaneio(Connection &connection, QObject *parent) : QObject(parent), connection_(connection)
{
    setObjectName(u"dmRomaneio"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };

    qrRomaneio = cria(u"qrRomaneio"_s);
    qrRomaneio->SetCachedUpdates(true);
    // NOVO reads as 'F' for every stored header. DATFEC is the latest log time of a status change
    // to F, or the header's own DATOPE when the log has none. It is found by the wording of the
    // log message, so that wording and these two patterns must change together.
    qrRomaneio->SQL().Assign({
        u"SELECT ROM.*, CAST('F' AS VARCHAR(1)) AS NOVO,"_s,
        u"       COALESCE((SELECT MAX(LOG.DATOPE) FROM TL_ROM LOG"_s,
        u"                  WHERE LOG.FILROM = ROM.CODFIL AND LOG.SEQROM = ROM.SEQUEN"_s,
        u"                    AND (UPPER(LOG.MSGLOG) LIKE '%STATUS: DE A PARA F%'"_s,
        u"                      OR UPPER(LOG.MSGLOG) LIKE '%STATUS: DE E PARA F%')), ROM.DATOPE) AS DATFEC"_s,
        u"  FROM TT_ROM ROM"_s,
        u" WHERE ROM.CODFIL = :CODFIL"_s,
        u"   AND ROM.SEQUEN = :SEQUEN"_s,
    });
    upRomaneio = new TLOJARAUpdateSQL(this);
    upRomaneio->setObjectName(u"upRomaneio"_s);
    // FLGEST is left out, so a new header gets it from the database and not from the dataset; the
    // update below does write it. NOVO and DATFEC are in none of the three statements because
    // TT_ROM does not store them.
    upRomaneio->SetInsertSQL({
        u"INSERT INTO TT_ROM (CODFIL, SEQUEN, FILMOT, CODMOT, TIPMOT, FILTRA, CODTRA, TIPTRA, VLRFRE, PLACAS,"_s,
        u"                    OBSERV, FILUSU, CODUSU, DATOPE, ATU_EM)"_s,
        u"VALUES (:CODFIL, :SEQUEN, :FILMOT, :CODMOT, :TIPMOT, :FILTRA, :CODTRA, :TIPTRA, :VLRFRE, :PLACAS,"_s,
        u"        :OBSERV, :FILUSU, :CODUSU, :DATOPE, :ATU_EM)"_s,
    });
    // The row is found by the OLD_ values, the key as it was read, so the update still hits the
    // right row if the key itself was edited.
    upRomaneio->SetModifySQL({
        u"UPDATE TT_ROM SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, FILMOT = :FILMOT, CODMOT = :CODMOT,"_s,
        u"       TIPMOT = :TIPMOT, FILTRA = :FILTRA, CODTRA = :CODTRA, TIPTRA = :TIPTRA, VLRFRE = :VLRFRE,"_s,
        u"       PLACAS = :PLACAS, OBSERV = :OBSERV, FILUSU = :FILUSU, CODUSU = :CODUSU, DATOPE = :DATOPE,"_s,
        u"       ATU_EM = :ATU_EM, FLGEST = :FLGEST"_s,
        u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s,
    });
    upRomaneio->SetDeleteSQL({u"DELETE FROM TT_ROM WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s});
    qrRomaneio->SetUpdateObject(upRomaneio);

    qrItem = cria(u"qrItem"_s);
    qrItem->SetCachedUpdates(true);
    // No order has the number -1, so the lines get the default order by key. This gives qrItem its
    // statement before anything opens it.
    MontaItens(-1);
    upItem = new TLOJARAUpdateSQL(this);
    upItem->setObjectName(u"upItem"_s);
    // Unlike the header, a new line carries its own FLGEST, so the caller has to fill it.
    upItem->SetInsertSQL({
        u"INSERT INTO TT_IRO (CODFIL, SEQUEN, FILVEN, SEQVEN, SEQCAN, FLGEST, ENTREG, DATENT, OBSERV, FILCLI,"_s,
        u"                    CODCLI, FILUSU, CODUSU, FILALT, CODALT, DATOPE, ATU_EM)"_s,
        u"VALUES (:CODFIL, :SEQUEN, :FILVEN, :SEQVEN, :SEQCAN, :FLGEST, :ENTREG, :DATENT, :OBSERV, :FILCLI,"_s,
        u"        :CODCLI, :FILUSU, :CODUSU, :FILALT, :CODALT, :DATOPE, :ATU_EM)"_s,
    });
    // Five columns identify a line. SEQCAN is part of the key, so the same sale can be on a
    // manifest more than once, and leaving it out of the WHERE clause would update all those lines
    // together.
    upItem->SetModifySQL({
        u"UPDATE TT_IRO SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, FILVEN = :FILVEN, SEQVEN = :SEQVEN,"_s,
        u"       SEQCAN = :SEQCAN, FLGEST = :FLGEST, ENTREG = :ENTREG, DATENT = :DATENT, OBSERV = :OBSERV,"_s,
        u"       FILCLI = :FILCLI, CODCLI = :CODCLI, FILUSU = :FILUSU, CODUSU = :CODUSU, FILALT = :FILALT,"_s,
        u"       CODALT = :CODALT, DATOPE = :DATOPE, ATU_EM = :ATU_EM"_s,
        u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND FILVEN = :OLD_FILVEN"_s,
        u"   AND SEQVEN = :OLD_SEQVEN AND SEQCAN = :OLD_SEQCAN"_s,
    });
    upItem->SetDeleteSQL({
        u"DELETE FROM TT_IRO"_s,
        u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND FILVEN = :OLD_FILVEN"_s,
        u"   AND SEQVEN = :OLD_SEQVEN AND SEQCAN = :OLD_SEQCAN"_s,
    });
    qrItem->SetUpdateObject(upItem);

    qrMotorista = cria(u"qrMotorista"_s);
    qrMotorista->SQL().Assign({kNomes, kNomesDe, kNomesOnde});
    // A query of its own, so the driver's and the carrier's names can be open together. It reads
    // no NOMTRA.
    qrTransporte = cria(u"qrTransporte"_s);
    qrTransporte->SQL().Assign({u"SELECT CLI.NOMCLI, CLI.ULTNOM, REL.TIPPAR"_s, kNomesDe, kNomesOnde});
    qrUsuario = cria(u"qrUsuario"_s);
    qrUsuario->SQL().Assign({u"SELECT APEUSU FROM TT_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"_s});

    // Finds a sale by branch, series, ECF and note number. The CODFIL and SEQUEN it returns are
    // the key that AbreBuscaRomaneio and AbreBuscaVenda take.
    qrVenda = cria(u"qrVenda"_s);
    qrVenda->SQL().Assign({
        u"SELECT SEQUEN, CODFIL, CODSER, NUMECF, NUMNOT FROM TT_VEN"_s,
        u" WHERE CODFIL = :FILVEN AND CODSER = :CODSER AND NUMECF = :NUMECF AND NUMNOT = :NUMNOT"_s,
    });
    // Lists the manifests that hold a sale with lines of any state; FLGEST is returned so that the
    // caller can tell them apart. RomaneioDaVenda, by contrast, ignores the lines marked 'C'.
    qrBuscaRomaneio = cria(u"qrBuscaRomaneio"_s);
    qrBuscaRomaneio->SQL().Assign({
        u"SELECT CODFIL, SEQUEN, FLGEST FROM TT_IRO"_s,
        u" WHERE FILVEN = :FILVEN AND SEQVEN = :SEQVEN"_s,
        u" ORDER BY CODFIL, SEQUEN"_s,
    });
    // The address here is the one the sale is delivered to (FILENT, ENDENT), while the statement
    // of the lines takes address 1 of the customer's own branch.
    qrBuscaVenda = cria(u"qrBuscaVenda"_s);
    qrBuscaVenda->SQL().Assign({
        u"SELECT VEN.FILCLI, VEN.CODCLI, CLI.NOMCLI, CLI.ULTNOM, ENDE.ENDERE, ENDE.NUMERO, ENDE.BAIRRO,"_s,
        u"       ENDE.NOMCID, ENDE.SIGEST, ENDE.CODCEP, REG.REGIAO, VEN.DATHOR, VEN.VLRLIQ, VEN.CODSER,"_s,
        u"       VEN.NUMECF, VEN.NUMNOT, VEN.DOCUME"_s,
        u"  FROM TV_VEN VEN"_s,
        u"       LEFT OUTER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s,
        u"       LEFT OUTER JOIN TT_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI"_s,
        u"                                  AND ENDE.CODFIL = VEN.FILENT AND ENDE.NUMEND = VEN.ENDENT"_s,
        u"       LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s,
        u" WHERE VEN.CODFIL = :FILVEN AND VEN.SEQUEN = :SEQVEN"_s,
    });
    // The newest entry comes first, and the message is cut to 255 characters. The outer join keeps
    // entries whose user is no longer in TT_USU.
    qrLog = cria(u"qrLog"_s);
    qrLog->SQL().Assign({
        u"SELECT LOG.DATOPE, SUBSTR(LOG.MSGLOG, 1, 255) AS MSGLOG, USU.APEUSU, LOG.FILVEN, LOG.SEQVEN, LOG.SEQCAN"_s,
        u"  FROM TL_IRO LOG"_s,
        u"       LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU"_s,
        u" WHERE LOG.CODFIL = :CODFIL AND LOG.SEQUEN = :SEQUEN"_s,
        u" ORDER BY LOG.DATOPE DESC"_s,
    });
    qrRelatorio = cria(u"qrRelatorio"_s);
    // Assigned here in the default order, so AbreRelatorio works even if no order was chosen.
    MontaRelatorio(-1);
    dmRomaneio = this;
}

TdmRomaneio::~TdmRomaneio()
{
    // The pointer is left as it is when another instance has replaced this one.
    if (dmRomaneio == this)
        dmRomaneio = nullptr;
}

// The texts use the aliases of TextoItens, so renaming one there breaks the order here. A number
// without a case, such as the constructor's -1, gets the order by key.
QString TdmRomaneio::OrdenacaoItens(int ordem)
{
    switch (ordem) {
    case kOrdemRegiaoFilialDocumento: return u" ORDER BY REG.REGIAO, VEN.CODFIL, VEN.DOCUME"_s;
    case kOrdemRegiaoCliente: return u" ORDER BY REG.REGIAO, CLI.NOMCLI"_s;
    case kOrdemCliente: return u" ORDER BY CLI.NOMCLI"_s;
    case kOrdemDataFilialDocumento: return u" ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.DOCUME"_s;
    default: return u" ORDER BY IRO.CODFIL, IRO.SEQUEN"_s;
    }
}

// Closes qrItem as a side effect. To show the lines in another order, call this and then AbreItens
// with the manifest's key.
void TdmRomaneio::MontaItens(int ordem)
{
    MontaComOrdem(qrItem, TextoItens(), OrdenacaoItens(ordem));
}

// Opens with no row when the manifest does not exist, so the caller has to test for that.
void TdmRomaneio::AbreRomaneio(const QString &codfil, const QString &sequen)
{
    AbrePorChave(qrRomaneio, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
}

// Reads the lines in the order last given to MontaItens.
void TdmRomaneio::AbreItens(const QString &codfil, const QString &sequen)
{
    AbrePorChave(qrItem, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
}

void TdmRomaneio::AbreMotorista(const QString &filcli, const QString &codcli)
{
    AbrePorChave(qrMotorista, u"FILCLI"_s, filcli, u"CODCLI"_s, codcli);
}

void TdmRomaneio::AbreTransporte(const QString &filcli, const QString &codcli)
{
    AbrePorChave(qrTransporte, u"FILCLI"_s, filcli, u"CODCLI"_s, codcli);
}

void TdmRomaneio::AbreUsuario(const QString &filusu, const QString &codusu)
{
    AbrePorChave(qrUsuario, u"FILUSU"_s, filusu, u"CODUSU"_s, codusu);
}

// This search needs four values, one more pair than AbrePorChave binds, so it repeats the same
// steps: close, bind, open.
void TdmRomaneio::AbreVenda(const QString &filven, const QString &codser, const QString &numecf,
                            const QString &numnot)
{
    qrVenda->Close();
    qrVenda->ParamByName(u"FILVEN"_s).SetAsString(filven);
    qrVenda->ParamByName(u"CODSER"_s).SetAsString(codser);
    qrVenda->ParamByName(u"NUMECF"_s).SetAsString(numecf);
    qrVenda->ParamByName(u"NUMNOT"_s).SetAsString(numnot);
    qrVenda->Open();
}

// seqven is the sale's SEQUEN, not its note number; AbreVenda finds one from the other.
void TdmRomaneio::AbreBuscaRomaneio(const QString &filven, const QString &seqven)
{
    AbrePorChave(qrBuscaRomaneio, u"FILVEN"_s, filven, u"SEQVEN"_s, seqven);
}

void TdmRomaneio::AbreBuscaVenda(const QString &filven, const QString &seqven)
{
    AbrePorChave(qrBuscaVenda, u"FILVEN"_s, filven, u"SEQVEN"_s, seqven);
}

void TdmRomaneio::AbreLog(const QString &codfil, const QString &sequen)
{
    AbrePorChave(qrLog, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
}

// The counterpart of OrdenacaoItens with the same order numbers, but written against the columns
// of rel, the outer select of the printout. A new order must be added to both for the sheet to
// follow the screen.
QString TdmRomaneio::OrdenacaoRelatorio(int ordem)
{
    switch (ordem) {
    case kOrdemRegiaoFilialDocumento: return u" order by rel.regiao, rel.codfil, rel.docume"_s;
    case kOrdemRegiaoCliente: return u" order by rel.regiao, rel.nomcli"_s;
    case kOrdemCliente: return u" order by rel.nomcli"_s;
    case kOrdemDataFilialDocumento: return u" order by rel.dathor, rel.codfil, rel.docume"_s;
    default: return u" order by rel.codfil, rel.sequen"_s;
    }
}

// Leaves the printout closed; AbreRelatorio then binds the manifest and runs it.
void TdmRomaneio::MontaRelatorio(int ordem)
{
    MontaComOrdem(qrRelatorio, TextoRelatorio(), OrdenacaoRelatorio(ordem));
}

// The statement uses :codfil and :sequen twice, once to choose the sales and once to join their
// lines. Setting each name once serves both places, so the two always refer to the same manifest.
void TdmRomaneio::AbreRelatorio(const QString &codfil, const QString &sequen)
{
    AbrePorChave(qrRelatorio, u"codfil"_s, codfil, u"sequen"_s, sequen);
}

// The list names all the queries created in the constructor; a query added there has to be added
// here too. The queries local to the checks close by themselves when they go out of scope.
void TdmRomaneio::FechaTudo()
{
    for (Query *q : {qrRomaneio, qrItem, qrMotorista, qrTransporte, qrUsuario, qrVenda, qrBuscaRomaneio, qrBuscaVenda,
                     qrLog, qrRelatorio})
        q->Close();
}

// Asks the database for the next value of the sequence SQROM, so each call takes a new number,
// whether or not a manifest is then saved with it.
QString TdmRomaneio::ProximoNumero()
{
    // This query is shared and not owned by this object, so its text and result are replaced here.
    // The value is copied out before it is closed again.
    Query &q = UsoGeral();
    q.Close();
    q.SQL().SetText(SQLProximoValorSequencia(u"SQROM"_s));
    q.Open();
    const QString valor = q.FieldByName(u"SEQUEN"_s).AsString();
    q.Close();
    // The number is handled as text of width 10, filled with spaces on the left: "123" becomes
    // seven spaces and "123". Equal widths make text order agree with numeric order, which matters
    // wherever SEQUEN is sorted as text.
    return PreencheEsquerda(valor, u' ', 10);
}

// True when the plate is registered to that carrier. CODCLI is trimmed on both sides, so "   123"
// and "123" match, while the plate and the branch are compared as they are passed.
bool TdmRomaneio::VeiculoDaTransportadora(const QString &placa, const QString &filtra, const QString &codtra) const
{
    Query q(&connection_);
    q.SQL().Assign({
        u"SELECT PLACAS FROM TT_VEI"_s,
        u" WHERE PLACAS = :PLACAS"_s,
        u"   AND FILCLI = :FILCLI"_s,
        u"   AND TRIM(CODCLI) = TRIM(CAST(:CODCLI AS VARCHAR(6)))"_s,
    });
    q.ParamByName(u"PLACAS"_s).SetAsString(placa);
    q.ParamByName(u"FILCLI"_s).SetAsString(filtra);
    q.ParamByName(u"CODCLI"_s).SetAsString(codtra);
    q.Open();
    return !q.IsEmpty();
}

namespace {

// Opens a statement on the lines of a sale (:FILVEN, :SEQVEN) and a manifest (:CODFIL, :SEQUEN).
void AbreLinhasDaVenda(Query &q, const QString &filven, const QString &seqven, const QString &codfil,
                       const QString &sequen)
{
    // The arguments are all strings, so a swapped pair would compile without complaint: the sale
    // comes first here, then the manifest. The statement must already be assigned and contain all
    // four names.
    q.ParamByName(u"FILVEN"_s).SetAsString(filven);
    q.ParamByName(u"SEQVEN"_s).SetAsString(seqven);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    q.Open();
}

}  // namespace

// Tells which other manifest already holds the sale, as "01/123", or an empty text when there is
// none. If several do, the first by branch and number is given.
QString TdmRomaneio::RomaneioDaVenda(const QString &filven, const QString &seqven, const QString &codfil,
                                     const QString &sequen) const
{
    Query q(&connection_);
    // Lines marked 'C' do not hold a sale. The OR leaves out only the given manifest: for 01/5 the
    // manifest 02/5 still counts, since only the branch and number together identify one. An AND
    // between the two tests would miss it.
    q.SQL().Assign({
        u"SELECT CODFIL, SEQUEN FROM TT_IRO"_s,
        u" WHERE FILVEN = :FILVEN"_s,
        u"   AND SEQVEN = :SEQVEN"_s,
        u"   AND FLGEST <> 'C'"_s,
        u"   AND (CODFIL <> :CODFIL OR SEQUEN <> :SEQUEN)"_s,
        u" ORDER BY CODFIL, SEQUEN"_s,
    });
    AbreLinhasDaVenda(q, filven, seqven, codfil, sequen);
    if (q.IsEmpty())
        return QString();
    return q.FieldByName(u"CODFIL"_s).AsString().trimmed() + u'/' + q.FieldByName(u"SEQUEN"_s).AsString().trimmed();
}

// Looks at the stored lines of this one manifest in any state, 'C' included, and not at lines that
// are still only in the dataset.
bool TdmRomaneio::VendaGuardadaNoRomaneio(const QString &codfil, const QString &sequen, const QString &filven,
                                          const QString &seqven) const
{
    Query q(&connection_);
    q.SQL().Assign({
        u"SELECT COUNT(*) AS N FROM TT_IRO"_s,
        u" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND FILVEN = :FILVEN AND SEQVEN = :SEQVEN"_s,
    });
    // The helper takes the sale before the manifest, the reverse of this method's own arguments.
    // COUNT always returns one row, so no test for an empty result is needed.
    AbreLinhasDaVenda(q, filven, seqven, codfil, sequen);
    return q.FieldByName(u"N"_s).AsInteger() > 0;
}

namespace {

// One stored value and the one read: both empty, or equal (numbers to the cent).
bool MesmoValor(const QVariant &banco, const QVariant &lido, bool numero)
{
    const bool vazioBanco = !banco.isValid() || banco.isNull();
    const bool vazioLido = !lido.isValid() || lido.isNull();
    // One side empty and the other not is a difference, so a null freight against 0 counts as
    // changed.
    if (vazioBanco || vazioLido)
        return vazioBanco && vazioLido;
    // Half a cent of tolerance absorbs rounding in the conversion to double: 10.00 and 10.004 are
    // the same, 10.00 and 10.01 are not.
    if (numero)
        return std::abs(banco.toDouble() - lido.toDouble()) < 0.005;
    // One side being a date and time is enough to compare both as moments, so a different text
    // form of the same time is no difference.
    if (banco.metaType().id() == QMetaType::QDateTime || lido.metaType().id() == QMetaType::QDateTime)
        return banco.toDateTime() == lido.toDateTime();
    return banco.toString() == lido.toString();
}

// The row of the statement, locked, against the values of the dataset's current row as read.
bool MesmaLinha(Query &banco, const Query &lida, const QStringList &colunas, const QStringList &numeros = {})
{
    // No row means that it was deleted or its key was changed since it was read, which is a
    // conflict as well.
    if (banco.IsEmpty())
        return false;
    // OldValue is the value as first read. The current value holds the user's own edit, and
    // comparing that would report each edit as somebody else's change.
    for (const QString &c : colunas)
        if (!MesmoValor(banco.FieldByName(c).Value(), lida.FieldByName(c).OldValue(), numeros.contains(c)))
            return false;
    return true;
}

}  // namespace

// Returns the first conflict found: linha is the number of the line in qrItem, or cabecalho is
// true for the header. FOR UPDATE keeps each row it reads locked until the transaction ends, so
// another station cannot change it between this check and the save.
TdmRomaneio::Conflito TdmRomaneio::ConfereOutrasEstacoes()
{
    Conflito conflito;
    // the lines first: a line changed elsewhere is named
    Query *itens = qrItem;
    // A dataset that is not open has no edits to check.
    if (itens->Active()) {
        Query q(&connection_);
        q.SQL().Assign({
            u"SELECT FLGEST, ENTREG, DATENT, OBSERV, FILCLI, CODCLI, FILALT, CODALT, ATU_EM FROM TT_IRO"_s,
            u" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND FILVEN = :FILVEN AND SEQVEN = :SEQVEN"_s,
            u"   AND SEQCAN = :SEQCAN FOR UPDATE"_s,
        });
        // The loop moves the cursor of the user's own dataset, so the position is kept to be
        // restored.
        const int atual = itens->RecNo();
        for (itens->First(); !itens->Eof() && !conflito.Existe(); itens->Next()) {
            // Only edited lines are compared. A new line has no stored row to compare with, and an
            // unchanged one will not be written.
            if (itens->RowUpdateStatus() != UpdateStatus::Modified)
                continue;
            q.Close();
            // The key as read, like the OLD_ parameters of upItem, so the row checked is the row
            // the update will write.
            for (const char *c : {"CODFIL", "SEQUEN", "FILVEN", "SEQVEN", "SEQCAN"})
                q.ParamByName(QLatin1String(c)).SetAsString(itens->FieldByName(QLatin1String(c)).OldValue().toString());
            q.Open();
            // the database stamps a line at every write: its time tells a change of any column
            if (!MesmaLinha(q, *itens,
                            {u"FLGEST"_s, u"ENTREG"_s, u"DATENT"_s, u"OBSERV"_s, u"FILCLI"_s, u"CODCLI"_s, u"FILALT"_s,
                             u"CODALT"_s, u"ATU_EM"_s}))
                conflito.linha = itens->RecNo();
        }
        if (atual > 0)
            itens->SetRecNo(conflito.linha > 0 ? conflito.linha : atual);
        // A conflict in a line ends the check, so the header is then neither compared nor locked.
        if (conflito.Existe())
            return conflito;
    }

    // the header's columns the user edits (its time of change follows every save of a line)
    Query *cab = qrRomaneio;
    // A new or untouched header is skipped, as only an edited one could overwrite another
    // station's change.
    if (cab->Active() && !cab->IsEmpty() && cab->RowUpdateStatus() == UpdateStatus::Modified) {
        Query q(&connection_);
        q.SQL().Assign({
            u"SELECT FLGEST, FILMOT, CODMOT, FILTRA, CODTRA, PLACAS, VLRFRE, OBSERV FROM TT_ROM"_s,
            u" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN FOR UPDATE"_s,
        });
        q.ParamByName(u"CODFIL"_s).SetAsString(cab->FieldByName(u"CODFIL"_s).OldValue().toString());
        q.ParamByName(u"SEQUEN"_s).SetAsString(cab->FieldByName(u"SEQUEN"_s).OldValue().toString());
        q.Open();
        // A header deleted elsewhere gives no row and is reported as a conflict too. VLRFRE is
        // compared as a number, because its text may differ for the same amount.
        conflito.cabecalho = !MesmaLinha(q, *cab,
                                         {u"FLGEST"_s, u"FILMOT"_s, u"CODMOT"_s, u"FILTRA"_s, u"CODTRA"_s, u"PLACAS"_s,
                                          u"VLRFRE"_s, u"OBSERV"_s},
                                         {u"VLRFRE"_s});
    }
    return conflito;
}
