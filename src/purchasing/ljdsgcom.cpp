/*
 * Supplies the purchase suggestion with its data: the constructor creates the queries, and the
 * methods open them on demand and hand back plain names, lists and flags. The settings and the
 * stock tables are opened once and reused until FechaTudo closes them, while supplier and producer
 * names are read again on each call. The classification, price table and kit lookups share
 * qrDim_Busca, each setting its own text and closing it before returning. The search result can be
 * edited in the cache, but its update object holds comments in place of statements.
 */
#include "purchasing/ljdsgcom.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_saldos.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TDmsugcom *Dmsugcom = nullptr;

namespace {

// The names fall back to a default, but the lengths measure the raw columns. With CLASS2 null the
// row gives '2ª Classe' and TAMCL2 = 0, so a defaulted name can still be told from a configured
// one.
const QString kSqlCfg = uR"(SELECT COALESCE(CLASS1,'1ª Classe') AS CLASS1,
       COALESCE(CLASS2,'2ª Classe') AS CLASS2,
       COALESCE(CLASS3,'3ª Classe') AS CLASS3,
       COALESCE(CLASS4,'4ª Classe') AS CLASS4,
       COALESCE(LENGTH(CLASS1),0) AS TAMCL1,
       COALESCE(LENGTH(CLASS2),0) AS TAMCL2,
       COALESCE(LENGTH(CLASS3),0) AS TAMCL3,
       COALESCE(LENGTH(CLASS4),0) AS TAMCL4,
       GIRO_ESTOQUE, TIPDIA_VDU_PP
  FROM TT_CFG)"_s;

const QString kSqlMarca = uR"(SELECT NOMCLI
  FROM TV_MAR
 WHERE FILCLI = :FILMAR
   AND CODCLI = :CODMAR)"_s;

const QString kSqlFornecedor = uR"(SELECT NOMCLI, FILPAR, CODPAR
  FROM TV_FOR
 WHERE FILPAR = :FILFOR
   AND CODPAR = :CODFOR)"_s;

const QString kSqlTPR = u"SELECT *\n  FROM TT_TPR\n ORDER BY DESPRE"_s;
const QString kSqlEstoques = u"SELECT CODTAB, DESMUL FROM TD_MUL"_s;

// The classification's keys are bound: the sequence is typed.
const QString kSqlClassificacao = uR"(SELECT CLA.DESCLA
  FROM TT_CLA CLA
 WHERE CLA.CODFIL = :CODFIL
   AND CLA.SEQUEN = :SEQUEN)"_s;

// TT_CFG.CODPRE is compared as trimmed text with the price table's code cast to text, so a padded
// ' 3' still matches code 3. The inner join gives no row when nothing matches.
const QString kSqlPrecoConfigurado = uR"(SELECT TPR.DESPRE
  FROM TT_TPR TPR
 INNER JOIN TT_CFG CFG ON CFG.FILPRE = TPR.CODFIL AND TRIM(CFG.CODPRE) = CAST(TPR.CODPRE AS VARCHAR))"_s;

// A grade item is identified by all four key columns, so the join needs each of them. Both sides
// of the reference are trimmed, which makes padding irrelevant.
const QString kSqlKit = uR"(SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_GRA GRA
 INNER JOIN TT_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT
                      AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM
 WHERE TRIM(GRA.REFPRO) = TRIM(CAST(:REFPRO AS VARCHAR)))"_s;

// The result is edited only to carry the buyer's quantities to the order: its statements are
// comments, so nothing reaches the database.
const QStringList kSqlNenhumaAtualizacao{u"-- Só ha updatesql para poder editar o cache para"_s,
                                         u"-- atualizar qtdades em pedido de compra"_s};

} // namespace

TDmsugcom::TDmsugcom(QObject *parent) : TDmsugcom(SharedDatabase(), parent) {}

TDmsugcom::TDmsugcom(Connection &connection, QObject *parent) : QObject(parent), db_(&connection)
{
    setObjectName(u"Dmsugcom"_s);
    // An empty text leaves the query without a statement; it has to receive one before it is
    // opened.
    auto cria = [this](const QString &nome, const QString &sql) {
        auto *q = new Query(db_, this);
        q->setObjectName(nome);
        if (!sql.isEmpty())
            q->SQL().SetText(sql);
        return q;
    };
    qrDim_Pesquisa = cria(u"qrDim_Pesquisa"_s, QString());
    CFG = cria(u"CFG"_s, kSqlCfg);
    Marca = cria(u"Marca"_s, kSqlMarca);
    Fornecedor = cria(u"Fornecedor"_s, kSqlFornecedor);
    qrTPR1 = cria(u"qrTPR1"_s, kSqlTPR);
    qrTPR2 = cria(u"qrTPR2"_s, kSqlTPR);
    qr_Estoques = cria(u"qr_Estoques"_s, kSqlEstoques);
    qrDin_saldo = cria(u"qrDin_saldo"_s, QString());
    qrDim_Busca = cria(u"qrDim_Busca"_s, QString());
    qrSugFilial = cria(u"qrSugFilial"_s, QString());

    UpdatePesquisa = new TLOJARAUpdateSQL(this);
    UpdatePesquisa->setObjectName(u"UpdatePesquisa"_s);
    UpdatePesquisa->SetModifySQL(kSqlNenhumaAtualizacao);
    UpdatePesquisa->SetInsertSQL(kSqlNenhumaAtualizacao);
    UpdatePesquisa->SetDeleteSQL(kSqlNenhumaAtualizacao);
    // With cached updates the edited quantities stay in the result's rows instead of being posted
    // to a table.
    qrDim_Pesquisa->SetCachedUpdates(true);
    qrDim_Pesquisa->SetUpdateObject(UpdatePesquisa);
    qrDim_Pesquisa->SetFilter(u"SUGCOM > 0"_s);
}

TDmsugcom::~TDmsugcom()
{
    // The global is cleared only when it points at this instance, so destroying a second module
    // leaves it intact.
    if (Dmsugcom == this)
        Dmsugcom = nullptr;
}

// An open CFG is not read again, so a change in TT_CFG shows only after the query has been closed,
// as FechaTudo does.
void TDmsugcom::AbreCFG()
{
    if (!CFG->Active())
        CFG->Open();
}

QStringList TDmsugcom::NomesClasses()
{
    AbreCFG();
    QStringList nomes;
    for (int n = 1; n <= 4; ++n)
        nomes << CFG->FieldByName(u"CLASS%1"_s.arg(n)).AsString();
    return nomes;
}

QList<bool> TDmsugcom::ClassesConfiguradas()
{
    AbreCFG();
    QList<bool> configuradas;
    // Entry 0 is level 1, the same positions as in NomesClasses, so the two lists can be read side
    // by side.
    for (int n = 1; n <= 4; ++n)
        configuradas << (CFG->FieldByName(u"TAMCL%1"_s.arg(n)).AsInteger() > 0);
    return configuradas;
}

QList<QPair<int, QString>> TDmsugcom::Estoques()
{
    if (!qr_Estoques->Active())
        qr_Estoques->Open();
    QList<QPair<int, QString>> lista;
    // The loop moves the cursor of a query that others may be positioned on, so the row is
    // remembered and restored; a record number of 0 or less is not restored.
    const int atual = qr_Estoques->RecNo();
    for (qr_Estoques->First(); !qr_Estoques->Eof(); qr_Estoques->Next())
        lista.append({qr_Estoques->FieldByName(u"CODTAB"_s).AsInteger(),
                      qr_Estoques->FieldByName(u"DESMUL"_s).AsString()});
    if (atual > 0)
        qr_Estoques->SetRecNo(atual);
    return lista;
}

// The keys are bound exactly as given, so the caller passes them in the stored form. The query
// stays open on the supplier found.
QString TDmsugcom::NomeFornecedor(const QString &filfor, const QString &codfor)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(u"FILFOR"_s).SetAsString(filfor);
    Fornecedor->ParamByName(u"CODFOR"_s).SetAsString(codfor);
    Fornecedor->Open();
    const QString nome = Fornecedor->IsEmpty() ? QString() : Fornecedor->FieldByName(u"NOMCLI"_s).AsString();
    return nome;
}

QString TDmsugcom::NomeProdutor(const QString &filmar, const QString &codmar)
{
    Marca->Close();
    Marca->ParamByName(u"FILMAR"_s).SetAsString(filmar);
    Marca->ParamByName(u"CODMAR"_s).SetAsString(codmar);
    Marca->Open();
    return Marca->IsEmpty() ? QString() : Marca->FieldByName(u"NOMCLI"_s).AsString();
}

QString TDmsugcom::DescricaoClassificacao(const QString &codfil, const QString &sequen)
{
    qrDim_Busca->Close();
    qrDim_Busca->SQL().SetText(kSqlClassificacao);
    qrDim_Busca->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    qrDim_Busca->ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    qrDim_Busca->Open();
    // The name is copied out before Close, because the next lookup replaces the text and rows of
    // this shared query.
    const QString descricao = qrDim_Busca->IsEmpty() ? QString() : qrDim_Busca->FieldByName(u"DESCLA"_s).AsString();
    qrDim_Busca->Close();
    return descricao;
}

QString TDmsugcom::TabelaPrecoConfigurada()
{
    qrDim_Busca->Close();
    qrDim_Busca->SQL().SetText(kSqlPrecoConfigurado);
    qrDim_Busca->Open();
    const QString nome = qrDim_Busca->IsEmpty() ? QString() : qrDim_Busca->FieldByName(u"DESPRE"_s).AsString();
    qrDim_Busca->Close();
    return nome;
}

bool TDmsugcom::ReferenciaEhKit(const QString &refpro)
{
    qrDim_Busca->Close();
    qrDim_Busca->SQL().SetText(kSqlKit);
    qrDim_Busca->ParamByName(u"REFPRO"_s).SetAsString(refpro);
    qrDim_Busca->Open();
    const bool kit = !qrDim_Busca->IsEmpty();
    qrDim_Busca->Close();
    return kit;
}

void TDmsugcom::AbreSaldo(const QString &refpro, const QList<int> &tabelas, bool kit)
{
    // The server's date serves as both ends of the period, so a wrong station clock does not shift
    // the position.
    const QDate hoje = DataHoraServidor().date();
    qrDin_saldo->Close();
    qrDin_saldo->SQL().SetText(MontaSQLSaldoMultiplo(refpro, tabelas, kit, hoje, hoje));
    qrDin_saldo->Open();
}

void TDmsugcom::FechaTudo()
{
    for (Query *q : {qrDim_Pesquisa, qrDin_saldo, CFG, qr_Estoques, qrTPR1, qrTPR2})
        q->Close();
}
