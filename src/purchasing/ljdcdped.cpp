/*
 * Builds the purchase order's datasets and opens them with their parameters bound. criaConsultas
 * creates the queries, then their update objects, then hooks the events. The opening methods call
 * db() first, which finds the shared connection if the constructor could not, and as a rule go
 * through reabre. Detalhe has two modes: one item per statement, or many items read by
 * LeDetalhesItens, tracked in detalhesLidos_ and dropped by EsqueceDetalhesItens.
 */
#include "purchasing/ljdcdped.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "purchasing/ljdcdped_sql.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace sql = pedcompra_sql;

namespace {

void aplicaSql(TLOJARAUpdateSQL *u, const sql::Atualizacao &a)
{
    u->SetModifySQL(a.modifica);
    u->SetInsertSQL(a.insere);
    u->SetDeleteSQL(a.apaga);
}

// Blank text counts as empty, but a numeric zero does not: it reads as "0", so a discount of 0
// passes the check in BeforePost.
bool vazio(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

} // namespace

// ---------------------------------------------------------------- periods

PeriodosVendas PeriodosVendas::DoMes(const QDateTime &dataServidor)
{
    // Each pass steps back from the month of the pass before, so the arrays run from newest to
    // oldest. A server date in March gives February at index 0 and September of the year before at
    // index 5.
    PeriodosVendas p;
    QDateTime mes = dataServidor;
    for (int k = 0; k < 6; ++k) {
        mes = MesAnterior(mes);
        p.inicio[k] = PrimeiroDiaMes(mes);
        p.fim[k] = UltimoDiaMes(mes);
    }
    return p;
}

// ---------------------------------------------------------------- module

TdmPedCompra *dmPedCompra = nullptr;

TdmPedCompra::TdmPedCompra(QObject *parent) : QObject(parent)
{
    // Find may leave db_ null when the shared database is not there yet; the queries are then
    // created without a connection and db() attaches it at first use.
    db_ = Connection::Find(kSharedDatabaseName);
    criaConsultas();
}

TdmPedCompra::TdmPedCompra(Connection &connection, QObject *parent) : QObject(parent), db_(&connection)
{
    criaConsultas();
}

TdmPedCompra::~TdmPedCompra()
{
    // the datasets let go of their update objects before either is destroyed
    for (Query *q : consultas())
        q->SetUpdateObject(nullptr);
    if (dmPedCompra == this)
        dmPedCompra = nullptr;
}

// Resolves the connection once. Queries made while db_ was null have to be given it too, which is
// why the opening methods call this even though they ignore the result.
Connection &TdmPedCompra::db()
{
    if (!db_) {
        db_ = &SharedDatabase();
        for (Query *q : consultas())
            q->SetConnection(db_);
    }
    return *db_;
}

Connection &TdmPedCompra::Conexao() { return db(); }

// The destructor and db() both walk this list. A query left out of it would stay without a
// connection when the module is created early, and would keep its update object during
// destruction.
QList<Query *> TdmPedCompra::consultas() const
{
    return {Pedido,     Item,  Condicoes, qr_DescPed, quDescon, qrDin_DescXGrade, TT_PXF,   Fornecedor,
            qrEnd,      qr_TabPre, DDOP,  Detalhe,    Simulado, qrDFRE,           qrFRP,    qrDin_ProdXFor,
            qrDin_ExecIPIICM, qr_UsoGeral};
}

// The queries come first, since atualizacao needs its Query and ligaEventos hooks into several of
// them. All are children of the module, so Qt frees them with it.
void TdmPedCompra::criaConsultas()
{
    setObjectName(u"dmPedCompra"_s);
    if (!dmPedCompra)
        dmPedCompra = this;
    auto consulta = [this](const QString &nome, const QString &texto) {
        auto *q = new Query(db_, this);
        q->setObjectName(nome);
        if (!texto.isEmpty())
            q->SQL().SetText(texto);
        return q;
    };
    // Pairs a query with the statements that write its rows. Cached updates hold edits in memory
    // until they are applied, so posting a row does not yet reach the database.
    auto atualizacao = [this](const QString &nome, const sql::Atualizacao &a, Query *q) {
        auto *u = new TLOJARAUpdateSQL(this);
        u->setObjectName(nome);
        u->DatabaseName = kSharedDatabaseName;
        aplicaSql(u, a);
        q->SetCachedUpdates(true);
        q->SetUpdateObject(u);
        return u;
    };
    Pedido = consulta(u"Pedido"_s, sql::Pedido);
    Item = consulta(u"Item"_s, sql::Item);
    Condicoes = consulta(u"Condicoes"_s, sql::Condicoes);
    qr_DescPed = consulta(u"qr_DescPed"_s, sql::DescPed);
    quDescon = consulta(u"quDescon"_s, sql::Descon);
    qrDin_DescXGrade = consulta(u"qrDin_DescXGrade"_s, sql::DescXGrade);
    TT_PXF = consulta(u"TT_PXF"_s, sql::ModeloPxF);
    Fornecedor = consulta(u"Fornecedor"_s, sql::Fornecedor);
    qrEnd = consulta(u"qrEnd"_s, sql::Enderecos);
    qr_TabPre = consulta(u"qr_TabPre"_s, sql::TabelasPreco);
    DDOP = consulta(u"DDOP"_s, sql::TiposDocumento);
    Detalhe = consulta(u"Detalhe"_s, sql::Detalhe);
    Simulado = consulta(u"Simulado"_s, sql::Simulado);
    qrDFRE = consulta(u"qrDFRE"_s, sql::PoliticaFrete);
    qrFRP = consulta(u"qrFRP"_s, sql::FaixasFrete);
    qrDin_ProdXFor = consulta(u"qrDin_ProdXFor"_s, QString());
    qrDin_ExecIPIICM = consulta(u"qrDin_ExecIPIICM"_s, QString());
    qr_UsoGeral = consulta(u"qr_UsoGeral"_s, QString());

    updPed = atualizacao(u"updPed"_s, sql::Pedido_upd, Pedido);
    UpdateItem = atualizacao(u"UpdateItem"_s, sql::Item_upd, Item);
    UpdateCond = atualizacao(u"UpdateCond"_s, sql::Condicoes_upd, Condicoes);
    up_DescPed = atualizacao(u"up_DescPed"_s, sql::DescPed_upd, qr_DescPed);
    UpdateDescon = atualizacao(u"UpdateDescon"_s, sql::Descon_upd, quDescon);
    updDescxGrade = atualizacao(u"updDescxGrade"_s, sql::DescXGrade_upd, qrDin_DescXGrade);
    UPDPXF = atualizacao(u"UPDPXF"_s, sql::PxF_upd, TT_PXF);

    ligaEventos();
}

void TdmPedCompra::ligaEventos()
{
    // The ICMS and IPI typed last: a change of either in the current item is remembered.
    auto lembra = [this] {
        vistos_.linha = Item->Active() ? Item->RecNo() : -1;
        vistos_.icms = Item->Active() ? Item->FieldByName(u"ICMITE"_s).Value() : QVariant();
        vistos_.ipi = Item->Active() ? Item->FieldByName(u"IPIITE"_s).Value() : QVariant();
    };
    // The snapshot is renewed when the row or its edit state changes, so that moving to an item
    // with other percentages is not mistaken for typing.
    Item->AfterOpen = [lembra](Query &) { lembra(); };
    Item->AfterScroll = [lembra](Query &) { lembra(); };
    Item->AfterCancel = [lembra](Query &) { lembra(); };
    Item->AfterEdit = [lembra](Query &) { lembra(); };
    // The signal does not name the field, so both values are compared with the snapshot. If ICMITE
    // goes from 12 to 18 while IPIITE stays at 5, UltimoICMS becomes 18 and UltimoIPI is
    // untouched.
    connect(Item, &Query::recordChanged, this, [this] {
        if (!Item->Editing())
            return;
        const QVariant icms = Item->FieldByName(u"ICMITE"_s).Value();
        const QVariant ipi = Item->FieldByName(u"IPIITE"_s).Value();
        if (icms != vistos_.icms) {
            UltimoICMS = icms.toDouble();
            vistos_.icms = icms;
        }
        if (ipi != vistos_.ipi) {
            UltimoIPI = ipi.toDouble();
            vistos_.ipi = ipi;
        }
    });
    // A new item starts with the percentages typed last.
    Item->OnNewRecord = [this](Query &q) {
        vistos_.icms = QVariant();
        vistos_.ipi = QVariant();
        // The std::function is tested first because calling it unset would throw. With it unset,
        // or with ICMS compulsory, the field gets no default; a remembered 0 is not written
        // either.
        if (IcmsObrigatorio && !IcmsObrigatorio() && UltimoICMS != 0)
            q.FieldByName(u"ICMITE"_s).SetValueOverReadOnly(UltimoICMS);
        if (UltimoIPI != 0)
            q.FieldByName(u"IPIITE"_s).SetValueOverReadOnly(UltimoIPI);
    };

    // An item discount needs its value and its kind; it belongs to the current item.
    quDescon->BeforePost = [this](Query &q) {
        QString mensagem;
        if (vazio(q.FieldByName(u"DESCON"_s).Value()))
            mensagem += u"Informe o desconto!\r"_s;
        if (vazio(q.FieldByName(u"TIPDES"_s).Value()))
            mensagem += u"Informe o tipo de desconto!\r"_s;
        if (!mensagem.isEmpty()) {
            ExibeMensagem(mensagem, u"Erro"_s, 0);
            throw EAbort();
        }
        if (Item->Active() && !Item->IsEmpty()) {
            q.FieldByName(u"CODFIL"_s).SetValue(Item->FieldByName(u"CODFIL"_s).Value());
            q.FieldByName(u"SEQIPE"_s).SetValue(Item->FieldByName(u"SEQUEN"_s).Value());
        }
    };

    // An order discount belongs to the order (a new one too, still being inserted); no second
    // empty line.
    qr_DescPed->OnNewRecord = [this](Query &q) {
        if (!Pedido->Active() || (Pedido->IsEmpty() && !Pedido->Editing()))
            return;
        q.FieldByName(u"CODFIL"_s).SetValue(Pedido->FieldByName(u"CODFIL"_s).Value());
        q.FieldByName(u"NUMPED"_s).SetValue(Pedido->FieldByName(u"NUMPED"_s).Value());
    };
    // Only the current line is looked at, and both fields must be blank to refuse the insert; a
    // line with a value but no kind does not stop it.
    qr_DescPed->BeforeInsert = [](Query &q) {
        if (q.RecordCount() >= 1 && vazio(q.FieldByName(u"DESCON"_s).Value())
            && vazio(q.FieldByName(u"TIPDES"_s).Value()))
            throw EAbort();
    };
}

// The order number is a text key, so the padding has to match the stored form: "123" is bound as
// five blanks followed by 123.
QString TdmPedCompra::NumeroPedido(const QString &numero) { return PreencheEsquerda(numero, u' ', 8); }

namespace {
void reabre(Query *q, const std::function<void(Query &)> &parametros)
{
    q->Close();
    parametros(*q);
    q->Open();
}
} // namespace

void TdmPedCompra::AbrePedido(const QString &codfil, const QString &numped)
{
    db();
    reabre(Pedido, [&](Query &q) {
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"NUMPED"_s).SetAsString(NumeroPedido(numped));
    });
}

void TdmPedCompra::AbreItens(const ParametrosItens &p)
{
    db();
    reabre(Item, [&](Query &q) {
        q.ParamByName(u"CODFIL"_s).SetAsString(p.codfil);
        q.ParamByName(u"NUMPED"_s).SetAsString(NumeroPedido(p.numped));
        q.ParamByName(u"FILPRE"_s).SetAsString(p.filpre);
        q.ParamByName(u"CODPRE"_s).SetAsInteger(p.codpre);
        q.ParamByName(u"FILFOR"_s).SetAsString(p.filfor);
        q.ParamByName(u"CODFOR"_s).SetAsString(p.codfor);
        q.ParamByName(u"FILIAL"_s).SetAsString(p.filial);
        q.ParamByName(u"BUSCA"_s).SetAsString(p.busca ? u"T"_s : u"F"_s);
        // Parameter names count from 1 and the arrays from 0: k = 0, the newest month, fills
        // DT1INI and DT1FIM, and k = 5 fills DT6INI and DT6FIM.
        for (int k = 0; k < 6; ++k) {
            q.ParamByName(u"DT%1INI"_s.arg(k + 1)).SetAsDateTime(p.periodos.inicio[k]);
            q.ParamByName(u"DT%1FIM"_s.arg(k + 1)).SetAsDateTime(p.periodos.fim[k]);
        }
    });
}

void TdmPedCompra::AbreCondicoes(const QString &codfil, const QString &numped)
{
    db();
    reabre(Condicoes, [&](Query &q) {
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"NUMPED"_s).SetAsString(NumeroPedido(numped));
    });
}

void TdmPedCompra::AbreDescontosPedido(const QString &codfil, const QString &numped)
{
    db();
    reabre(qr_DescPed, [&](Query &q) {
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"NUMPED"_s).SetAsString(NumeroPedido(numped));
    });
}

void TdmPedCompra::AbreDescontosItens(const QString &codfil, const QString &numped)
{
    db();
    reabre(quDescon, [&](Query &q) {
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"NUMPED"_s).SetAsString(NumeroPedido(numped));
    });
}

void TdmPedCompra::AbreFornecedor(const QString &filfor, const QString &codfor)
{
    db();
    reabre(Fornecedor, [&](Query &q) {
        q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
        q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    });
}

void TdmPedCompra::AbreEnderecos(const QString &filcli, const QString &codcli)
{
    db();
    reabre(qrEnd, [&](Query &q) {
        q.ParamByName(u"FILCLI"_s).SetAsString(filcli);
        q.ParamByName(u"CODCLI"_s).SetAsString(codcli);
    });
}

void TdmPedCompra::AbreTabelasPreco()
{
    db();
    reabre(qr_TabPre, [](Query &) {});
}

void TdmPedCompra::AbreTiposDocumento()
{
    db();
    reabre(DDOP, [](Query &) {});
}

namespace {

// The parameters of Detalhe but the grade item's key.
void parametrosDetalhe(Query &q, const ParametrosDetalhe &p)
{
    q.ParamByName(u"CODFIL"_s).SetAsString(p.codfil);
    q.ParamByName(u"TIPPED"_s).SetAsString(p.tipped);
    q.ParamByName(u"FILIAL_PED"_s).SetAsString(p.filialPedido);
    q.ParamByName(u"FILFOR"_s).SetAsString(p.filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(p.codfor);
    q.ParamByName(u"FILPRE"_s).SetAsString(p.filpre);
    q.ParamByName(u"CODPRE"_s).SetAsInteger(p.codpre);
    for (int k = 0; k < 6; ++k) {
        q.ParamByName(u"DATINI%1"_s.arg(k + 1)).SetAsDateTime(p.periodos.inicio[k]);
        q.ParamByName(u"DATFIM%1"_s.arg(k + 1)).SetAsDateTime(p.periodos.fim[k]);
    }
    // the turnover runs over the six months together
    q.ParamByName(u"DATINI"_s).SetAsDateTime(p.periodos.inicio[5]);
    // The arrays run backwards in time, so the span starts at index 5 and ends at index 0; for a
    // server date in March that is September to the end of February.
    q.ParamByName(u"DATFIM"_s).SetAsDateTime(p.periodos.fim[0]);
}

// Packs the keys into one compact JSON array, one object per grade item, so a list of any length
// travels as a single text parameter. LeDetalhesItens binds the same text to both its statements.
QString textoChaves(const QList<TdmPedCompra::ChaveGrade> &chaves)
{
    QJsonArray linhas;
    for (const TdmPedCompra::ChaveGrade &c : chaves)
        linhas << QJsonObject{{u"filmat"_s, c.filmat}, {u"codmat"_s, c.codmat}, {u"codcor"_s, c.codcor},
                              {u"codtam"_s, c.codtam}};
    return QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact));
}

} // namespace

// Builds the text that keys are compared by. CODMAT is padded to 5 so that short and stored forms
// meet: "01", "12", 3 and 4 give "01|   12|3|4". FILMAT is used as it comes.
QString TdmPedCompra::chaveLida(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    return filmat + u'|' + PreencheEsquerda(codmat, u' ', 5) + u'|' + QString::number(codcor) + u'|'
           + QString::number(codtam);
}

// Resolves the references in one statement. Blank ones are dropped, and if none remain no query
// runs. A reference the query does not return is absent from the result, so callers must check for
// it.
QHash<QString, TdmPedCompra::ChaveGrade> TdmPedCompra::ChavesGrade(const QStringList &referencias)
{
    QJsonArray textos;
    for (const QString &r : referencias)
        if (!r.trimmed().isEmpty())
            textos << r.trimmed();
    QHash<QString, ChaveGrade> chaves;
    if (textos.isEmpty())
        return chaves;
    Query q(&db());
    q.SQL().SetText(sql::ChavesGrade);
    q.ParamByName(u"REFERENCIAS"_s).SetAsString(QString::fromUtf8(QJsonDocument(textos).toJson(QJsonDocument::Compact)));
    q.Open();
    for (; !q.Eof(); q.Next())
        chaves.insert(q.FieldByName(u"REFERENCIA"_s).AsString(),
                      {q.FieldByName(u"FILMAT"_s).AsString(), q.FieldByName(u"CODMAT"_s).AsString(),
                       q.FieldByName(u"CODCOR"_s).AsInteger(), q.FieldByName(u"CODTAM"_s).AsInteger()});
    return chaves;
}

// Switches Detalhe to many items. An earlier batch is dropped first, so an empty input just ends
// that mode. The item key inside comuns is not used; the keys come from porReferencia.
void TdmPedCompra::LeDetalhesItens(const QHash<QString, ChaveGrade> &porReferencia, const ParametrosDetalhe &comuns,
                                   const QString &codfil, int codmul)
{
    EsqueceDetalhesItens();
    if (porReferencia.isEmpty())
        return;
    const QList<ChaveGrade> chaves = porReferencia.values();
    const QString texto = textoChaves(chaves);
    db();
    Detalhe->Close();
    Detalhe->SQL().SetText(sql::DetalheItens);
    parametrosDetalhe(*Detalhe, comuns);
    Detalhe->ParamByName(u"CHAVES"_s).SetAsString(texto);
    Detalhe->Open();
    detalhesLidos_.lidos = true;
    detalhesLidos_.referencias = porReferencia;
    // These are the keys asked for, not the rows found, which is why AbreDetalheItem still has to
    // locate the row. Two references to the same grade item make one entry.
    for (const ChaveGrade &c : chaves)
        detalhesLidos_.chaves.insert(chaveLida(c.filmat, c.codmat, c.codcor, c.codtam));
    Query q(&db());
    q.SQL().SetText(sql::NaoCompraveis);
    q.ParamByName(u"CHAVES"_s).SetAsString(texto);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"CODMUL"_s).SetAsInteger(codmul);
    q.Open();
    for (; !q.Eof(); q.Next())
        detalhesLidos_.naoCompraveis.insert(chaveLida(q.FieldByName(u"FILMAT"_s).AsString(),
                                                       q.FieldByName(u"CODMAT"_s).AsString(),
                                                       q.FieldByName(u"CODCOR"_s).AsInteger(),
                                                       q.FieldByName(u"CODTAM"_s).AsInteger()));
    // Stored only after the loop, so that the branch and sub-stock are not recorded beside a
    // half-read set.
    detalhesLidos_.codfil = codfil;
    detalhesLidos_.codmul = codmul;
}

// Answers only while a batch is held. The reference must match the hash key exactly, blanks
// included, and chave is left untouched when the result is false.
bool TdmPedCompra::ChaveLida(const QString &referencia, ChaveGrade &chave) const
{
    if (!detalhesLidos_.lidos || !detalhesLidos_.referencias.contains(referencia))
        return false;
    chave = detalhesLidos_.referencias.value(referencia);
    return true;
}

// Does nothing when no batch is held, so a detail opened for one item stays open. Otherwise the
// single-item text returns, with the key parameters that AbreDetalheItem binds.
void TdmPedCompra::EsqueceDetalhesItens()
{
    if (!detalhesLidos_.lidos)
        return;
    detalhesLidos_ = {};
    Detalhe->Close();
    Detalhe->SQL().SetText(sql::Detalhe);
}

void TdmPedCompra::AbreDetalheItem(const ParametrosDetalhe &p)
{
    db();
    // among the items read at once (their other parameters are the same)
    if (detalhesLidos_.lidos) {
        // On a hit no statement runs: Detalhe keeps the batch's rows and only its cursor moves. On
        // a miss the whole batch is forgotten: with 20 items read, asking for a 21st means those
        // 20 are read singly afterwards, until a new batch.
        if (detalhesLidos_.chaves.contains(chaveLida(p.filmat, p.codmat, p.codcor, p.codtam))
            && Detalhe->Locate(u"FILMAT;CODMAT;CODCOR;CODTAM"_s, {p.filmat, p.codmat, p.codcor, p.codtam}))
            return;
        // another item, or one the view does not hold: read alone, as ever
        EsqueceDetalhesItens();
    }
    reabre(Detalhe, [&](Query &q) {
        q.ParamByName(u"FILMAT"_s).SetAsString(p.filmat);
        q.ParamByName(u"CODMAT"_s).SetAsString(p.codmat);
        q.ParamByName(u"CODCOR"_s).SetAsInteger(p.codcor);
        q.ParamByName(u"CODTAM"_s).SetAsInteger(p.codtam);
        parametrosDetalhe(q, p);
    });
}

void TdmPedCompra::AbreSimulado(const QString &filmat, const QString &codmat, int codcor, int codtam,
                                const QString &filfor, const QString &codfor, const QString &filcmp,
                                const QString &ufOrigem)
{
    db();
    reabre(Simulado, [&](Query &q) {
        q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
        q.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
        q.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
        q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
        q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
        q.ParamByName(u"FILCMP"_s).SetAsString(filcmp);
        q.ParamByName(u"UF_ORI"_s).SetAsString(ufOrigem);
    });
}

void TdmPedCompra::AbrePoliticaFrete(int codtab)
{
    db();
    reabre(qrDFRE, [&](Query &q) { q.ParamByName(u"CODTAB"_s).SetAsInteger(codtab); });
}

// Does not depend on qrDFRE being open: region, policy code and weight all come from the caller.
void TdmPedCompra::AbreFaixasFrete(int regiao, int codfre, double peso)
{
    db();
    reabre(qrFRP, [&](Query &q) {
        q.ParamByName(u"REGIAO"_s).SetAsInteger(regiao);
        q.ParamByName(u"CODFRE"_s).SetAsInteger(codfre);
        q.ParamByName(u"PESO"_s).SetAsFloat(peso);
    });
}

// The save appends rows to these two. Both were given cached updates in criaConsultas, so what is
// appended waits in memory until it is applied.
void TdmPedCompra::AbreModelosGravacao()
{
    db();
    reabre(qrDin_DescXGrade, [](Query &) {});
    reabre(TT_PXF, [](Query &) {});
}
