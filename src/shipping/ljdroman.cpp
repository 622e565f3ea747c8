#include "shipping/ljdroman.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "shell/ljfprinc_sessao.h"

using namespace Qt::StringLiterals;

TdmRomaneio *dmRomaneio = nullptr;

namespace {

// The statement of the lines without its order.
const QStringList &TextoItens()
{
    static const QStringList texto = {
        u"SELECT IRO.*, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.DOCUME, VEN.DATHOR, VEN.VLRLIQ,"_s,
        u"       CLI.NOMCLI, CLI.ULTNOM, ENDE.ENDERE, ENDE.NUMERO, ENDE.BAIRRO, ENDE.NOMCID,"_s,
        u"       ENDE.SIGEST, ENDE.CODCEP, REG.REGIAO"_s,
        u"  FROM TT_IRO IRO"_s,
        u"       INNER JOIN TV_VEN VEN ON VEN.CODFIL = IRO.FILVEN AND VEN.SEQUEN = IRO.SEQVEN"_s,
        u"       LEFT OUTER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s,
        u"       LEFT OUTER JOIN TT_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI"_s,
        u"                                  AND ENDE.NUMEND = 1"_s,
        u"       LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s,
        u" WHERE IRO.CODFIL = :CODFIL"_s,
        u"   AND IRO.SEQUEN = :SEQUEN"_s,
    };
    return texto;
}

void AbrePorChave(Query *q, const QString &campo1, const QString &valor1, const QString &campo2,
                  const QString &valor2)
{
    q->Close();
    q->ParamByName(campo1).SetAsString(valor1);
    q->ParamByName(campo2).SetAsString(valor2);
    q->Open();
}

const QString kNomes = u"SELECT CLI.NOMCLI, CLI.ULTNOM, CLI.NOMTRA, REL.TIPPAR"_s;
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
    upRomaneio->SetInsertSQL({
        u"INSERT INTO TT_ROM (CODFIL, SEQUEN, FILMOT, CODMOT, TIPMOT, FILTRA, CODTRA, TIPTRA, VLRFRE, PLACAS,"_s,
        u"                    OBSERV, FILUSU, CODUSU, DATOPE, ATU_EM)"_s,
        u"VALUES (:CODFIL, :SEQUEN, :FILMOT, :CODMOT, :TIPMOT, :FILTRA, :CODTRA, :TIPTRA, :VLRFRE, :PLACAS,"_s,
        u"        :OBSERV, :FILUSU, :CODUSU, :DATOPE, :ATU_EM)"_s,
    });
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
    MontaItens(-1);
    upItem = new TLOJARAUpdateSQL(this);
    upItem->setObjectName(u"upItem"_s);
    upItem->SetInsertSQL({
        u"INSERT INTO TT_IRO (CODFIL, SEQUEN, FILVEN, SEQVEN, SEQCAN, FLGEST, ENTREG, DATENT, OBSERV, FILCLI,"_s,
        u"                    CODCLI, FILUSU, CODUSU, FILALT, CODALT, DATOPE, ATU_EM)"_s,
        u"VALUES (:CODFIL, :SEQUEN, :FILVEN, :SEQVEN, :SEQCAN, :FLGEST, :ENTREG, :DATENT, :OBSERV, :FILCLI,"_s,
        u"        :CODCLI, :FILUSU, :CODUSU, :FILALT, :CODALT, :DATOPE, :ATU_EM)"_s,
    });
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
    qrTransporte = cria(u"qrTransporte"_s);
    qrTransporte->SQL().Assign({u"SELECT CLI.NOMCLI, CLI.ULTNOM, REL.TIPPAR"_s, kNomesDe, kNomesOnde});
    qrUsuario = cria(u"qrUsuario"_s);
    qrUsuario->SQL().Assign({u"SELECT APEUSU FROM TT_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"_s});
    dmRomaneio = this;
}

TdmRomaneio::~TdmRomaneio()
{
    if (dmRomaneio == this)
        dmRomaneio = nullptr;
}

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

void TdmRomaneio::MontaItens(int ordem)
{
    qrItem->Close();
    QStringList texto = TextoItens();
    texto << OrdenacaoItens(ordem);
    qrItem->SQL().Assign(texto);
}

void TdmRomaneio::AbreRomaneio(const QString &codfil, const QString &sequen)
{
    AbrePorChave(qrRomaneio, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
}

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

void TdmRomaneio::FechaTudo()
{
    for (Query *q : {qrRomaneio, qrItem, qrMotorista, qrTransporte, qrUsuario})
        q->Close();
}

QString TdmRomaneio::ProximoNumero()
{
    Query &q = UsoGeral();
    q.Close();
    q.SQL().SetText(SQLProximoValorSequencia(u"SQROM"_s));
    q.Open();
    const QString valor = q.FieldByName(u"SEQUEN"_s).AsString();
    q.Close();
    return PreencheEsquerda(valor, u' ', 10);
}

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

QString TdmRomaneio::RomaneioDaVenda(const QString &filven, const QString &seqven, const QString &codfil,
                                     const QString &sequen) const
{
    Query q(&connection_);
    q.SQL().Assign({
        u"SELECT CODFIL, SEQUEN FROM TT_IRO"_s,
        u" WHERE FILVEN = :FILVEN"_s,
        u"   AND SEQVEN = :SEQVEN"_s,
        u"   AND FLGEST <> 'C'"_s,
        u"   AND (CODFIL <> :CODFIL OR SEQUEN <> :SEQUEN)"_s,
        u" ORDER BY CODFIL, SEQUEN"_s,
    });
    q.ParamByName(u"FILVEN"_s).SetAsString(filven);
    q.ParamByName(u"SEQVEN"_s).SetAsString(seqven);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    q.Open();
    if (q.IsEmpty())
        return QString();
    return q.FieldByName(u"CODFIL"_s).AsString().trimmed() + u'/' + q.FieldByName(u"SEQUEN"_s).AsString().trimmed();
}
