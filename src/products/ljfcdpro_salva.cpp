// The product save: the checks, then the price completion and every cache of dmProduto in one
// unit of work on the shared database, in a fixed order, each list writing only the kinds of
// change its step names; then the steps after the commit (the e-commerce text, the
// characterization, the NCM model, the supplier taxes, the reload). A refused or failed save
// writes nothing and leaves every edit in the caches, so it can be repeated as it stands.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljuclass.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_encomendas.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/waitcursor.h"
#include "products/ljdcdpro.h"
#include "foundation/ljuescritaconjunto.h"
#include "pricing/ljfatuifc.h"
#include "products/ljfcrtcad.h"
#include "shell/ljfprinc_sessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QScopeGuard>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <utility>
#include <functional>

using namespace Qt::StringLiterals;

std::function<void(QWidget *)> TfrmProduto::AtualizacaoImpostosFornecedor = ExecutaAtualizacaoImpostosFornecedor;

namespace {

const QString kSeparador = u"\n\r"_s;
const QString kFalhaTransacao = u"Não foi possível completar a Transação. Erro: "_s;
const QString kProdutoAlterado = u"O produto foi alterado ou excluído em outra estação depois de ser carregado nesta "
                                 u"tela. Nada foi gravado e as alterações continuam na tela."_s;
const QString kFalhaAtualizaMov = u"Erro ao executar a função AtualizaMov."_s;
const QString kFalhaPosGravacao = u"O produto foi gravado, mas houve um erro ao concluir a gravação: "_s;
const QString kAviso = u"Aviso"_s;
const QString kErro = u"Erro"_s;

// A row the save changes or removes was changed or removed by another station since the load.
class EProdutoAlterado : public Exception {
public:
    EProdutoAlterado() : Exception(kProdutoAlterado) {}
    QString ClassName() const override { return u"EProdutoAlterado"_s; }
};

Field &F(Query *q, const char *campo) { return q->FieldByName(QString::fromLatin1(campo)); }

bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// The field's value differs from the one read (a row never read differs when it is set).
bool Mudou(const Field &f)
{
    const QVariant antes = f.OldValue(), agora = f.Value();
    const bool nuloAntes = !antes.isValid() || antes.isNull(), nuloAgora = !agora.isValid() || agora.isNull();
    if (nuloAntes || nuloAgora)
        return nuloAntes != nuloAgora;
    return antes.toString() != agora.toString();
}

void Posta(Query *q)
{
    if (q->Active() && q->Editing())
        q->Post();
}

// A walk over the cached rows of some kinds of a dataset, its display filter off and its
// controls disabled; the dataset's settings come back when the walk ends, on every path.
class Caminhada {
public:
    enum Filtro { Religa, MantemDesligado, NaoToca };
    Caminhada(Query *q, bool inalterados, bool alterados, bool inseridos, bool apagados, Filtro filtro = Religa)
        : q_(q), filtro_(filtro), filtrado_(q->Filtered())
    {
        Posta(q_);
        q_->DisableControls();
        if (filtro_ != NaoToca)
            q_->SetFiltered(false);
        q_->SetUpdateRecordTypes(inalterados, alterados, inseridos, apagados);
        q_->First();
    }
    ~Caminhada()
    {
        try {
            if (q_->Editing())
                q_->Cancel();
            q_->SetUpdateRecordTypes(true, true, true, false);
            if (filtro_ == Religa)
                q_->SetFiltered(filtrado_);
        } catch (const std::exception &) {
            // the settings stay as the walk left them; nothing else may escape a destructor
        }
        q_->EnableControls();
    }

private:
    Q_DISABLE_COPY_MOVE(Caminhada)
    Query *q_;
    Filtro filtro_;
    bool filtrado_;
};

// Writes through the dataset's update object the current row of the kind given; a change or
// removal that touches no row means another station changed or removed it since the load.
void Escreve(Query *q, UpdateKind tipo)
{
    try {
        q->GetUpdateObject()->Apply(tipo);
    } catch (const EDatabaseError &e) {
        if (tipo != UpdateKind::Insert && e.SqlState().isEmpty() && e.Message() == u"Falha na atualização"_s)
            throw EProdutoAlterado();
        throw;
    }
}

// Writes the rows of the kinds asked; `aceita` may refuse a row. A list whose writes are known
// writes its removals, its changes and its new rows, each kind in one statement, in that
// order; the custom lists write row by row through their update objects, in the cache's order.
struct Tipos {
    bool insere = false, altera = false, apaga = false;
};
void EscreveLinhas(Query *q, Tipos tipos, Caminhada::Filtro filtro = Caminhada::Religa,
                   const std::function<bool(Query *, UpdateKind)> &aceita = {})
{
    if (!q->Active())
        return;
    const TdmProduto::Escrita *escrita = TdmProduto::EscritaDe(q->GetUpdateObject());
    std::optional<EscritaEmConjunto> apagadas, alteradas, novas;
    if (escrita) {
        apagadas.emplace(q, *escrita, EscritaEmConjunto::Apaga);
        alteradas.emplace(q, *escrita, EscritaEmConjunto::Altera);
        novas.emplace(q, *escrita, EscritaEmConjunto::Insere);
    }
    {
        Caminhada c(q, false, tipos.altera, tipos.insere, tipos.apaga, filtro);
        for (; !q->Eof(); q->Next()) {
            UpdateKind tipo;
            switch (q->RowUpdateStatus()) {
            case UpdateStatus::Inserted: tipo = UpdateKind::Insert; break;
            case UpdateStatus::Modified: tipo = UpdateKind::Modify; break;
            case UpdateStatus::Deleted: tipo = UpdateKind::Delete; break;
            default: continue;
            }
            if (aceita && !aceita(q, tipo))
                continue;
            if (!escrita)
                Escreve(q, tipo);
            else
                (tipo == UpdateKind::Insert ? *novas : tipo == UpdateKind::Modify ? *alteradas : *apagadas).Acrescenta();
        }
    }
    if (escrita)
        for (EscritaEmConjunto *e : {&*apagadas, &*alteradas, &*novas})
            if (!e->Grava())
                throw EProdutoAlterado();
}

// The grade items' changes, then the new items. The server holds a grade reference once in the
// store and checks each row as it writes it, so no item is written holding a code another item
// still holds: the items whose code another takes are written first, a set of them per
// statement. Where codes go round (two items swapping theirs, three rotating), one item of the
// round first gives its code up (found holding the code it was read with) and is written with
// the last set, found by every other column as read. Without codes moved, one statement.
void EscreveItensGrade(Query *g, const QVariant &filmat, const QVariant &codmat)
{
    if (!g->Active())
        return;
    const TdmProduto::Escrita &escrita = *TdmProduto::EscritaDe(g->GetUpdateObject());
    TdmProduto::Escrita semReferencia = escrita;
    semReferencia.compara.removeAll(u"REFPRO"_s);
    const auto codigo = [](const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); };
    struct Item {
        int registro;
        QString antes, depois;
        bool cedeu = false;
    };
    QList<Item> itens;
    QList<int> novos;
    std::optional<EscritaEmConjunto> inseridos;
    {
        Caminhada c(g, false, true, true, false, Caminhada::MantemDesligado);
        for (; !g->Eof(); g->Next()) {
            if (g->RowUpdateStatus() == UpdateStatus::Inserted)
                novos << g->RecNo();
            else if (g->RowUpdateStatus() == UpdateStatus::Modified)
                itens.append({g->RecNo(), codigo(F(g, "REFPRO").OldValue()), codigo(F(g, "REFPRO").Value())});
        }
        // the codes the items still to write hold in the table, each with how many hold it
        QHash<QString, int> guardados;
        QList<int> faltam;
        for (int i = 0; i < itens.size(); ++i)
            if (itens.at(i).antes != itens.at(i).depois) {
                faltam << i;
                if (!itens.at(i).antes.isEmpty())
                    ++guardados[itens.at(i).antes];
            }
        const auto grava = [&](const QList<int> &conjunto) {
            EscritaEmConjunto comum(g, escrita, EscritaEmConjunto::Altera),
                cedidos(g, semReferencia, EscritaEmConjunto::Altera);
            for (const int i : conjunto) {
                g->SetRecNo(itens.at(i).registro);
                (itens.at(i).cedeu ? cedidos : comum).Acrescenta();
            }
            if (!comum.Grava() || !cedidos.Grava())
                throw EProdutoAlterado();
        };
        QList<int> conjunto;
        for (int i = 0; i < itens.size(); ++i)
            if (itens.at(i).antes == itens.at(i).depois)
                conjunto << i;
        bool travados = false;
        while (!faltam.isEmpty()) {
            QList<int> prontos;
            for (const int i : std::as_const(faltam))
                if (itens.at(i).depois.isEmpty() || !guardados.contains(itens.at(i).depois))
                    prontos << i;
            if (!travados && prontos.size() < faltam.size()) {
                // more than one statement: the product's items locked first, in key order
                Query trava(g->GetConnection());
                trava.SQL().SetText(u"SELECT 1 FROM TT_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                                    u" ORDER BY FILMAT, CODMAT, CODCOR, CODTAM FOR UPDATE"_s);
                trava.ParamByName(u"FILMAT"_s).SetValue(filmat);
                trava.ParamByName(u"CODMAT"_s).SetValue(codmat);
                trava.Open();
                travados = true;
            }
            if (prontos.isEmpty()) {
                // a round: its first item gives its code up
                Item &cede = itens[faltam.first()];
                g->SetRecNo(cede.registro);
                Query limpa(g->GetConnection());
                limpa.SQL().SetText(u"UPDATE TT_GRA SET REFPRO = NULL"
                                    u" WHERE FILMAT = :FILMAT AND SEQUEN = :SEQUEN AND REFPRO = :REFPRO RETURNING SEQUEN"_s);
                limpa.ParamByName(u"FILMAT"_s).SetValue(F(g, "FILMAT").OldValue());
                limpa.ParamByName(u"SEQUEN"_s).SetValue(F(g, "SEQUEN").OldValue());
                limpa.ParamByName(u"REFPRO"_s).SetAsString(cede.antes);
                limpa.Open();
                if (limpa.RecordCount() != 1)
                    throw EProdutoAlterado();
                if (--guardados[cede.antes] == 0)
                    guardados.remove(cede.antes);
                cede.cedeu = true;
                continue;
            }
            conjunto += prontos;
            grava(conjunto);
            conjunto.clear();
            for (const int i : std::as_const(prontos)) {
                faltam.removeOne(i);
                const QString &antes = itens.at(i).antes;
                if (!antes.isEmpty() && !itens.at(i).cedeu && --guardados[antes] == 0)
                    guardados.remove(antes);
            }
        }
        if (!conjunto.isEmpty())
            grava(conjunto);
        if (!novos.isEmpty()) {
            inseridos.emplace(g, escrita, EscritaEmConjunto::Insere);
            for (const int r : std::as_const(novos)) {
                g->SetRecNo(r);
                inseridos->Acrescenta();
            }
        }
    }
    if (inseridos && !inseridos->Grava())
        throw EProdutoAlterado();
}

// Removes from the cache every row (of any kind still visible) the condition names.
void ApagaDoCache(Query *q, const std::function<bool(Query *)> &condicao, Caminhada::Filtro filtro = Caminhada::Religa)
{
    if (!q->Active())
        return;
    Caminhada c(q, true, true, true, false, filtro);
    while (!q->Eof()) {
        if (condicao(q))
            q->Delete();
        else
            q->Next();
    }
}

// Applies the dataset's whole cache in the open transaction (settled when it ends). The save
// tells a row changed elsewhere itself: during the apply the dataset's own error handler (the
// database-error form's, which would show "Falha na atualização" and abort) gives way to the
// save's handler for this apply, if any.
using ErroAplicacao = std::function<void(Query &, const EDatabaseError &, UpdateKind, UpdateAction &)>;
void AplicaCache(Query *q, ErroAplicacao daGravacao = {})
{
    if (!q->Active())
        return;
    Posta(q);
    auto erro = std::exchange(q->OnUpdateError, std::move(daGravacao));
    const auto religa = qScopeGuard([q, &erro] { q->OnUpdateError = std::move(erro); });
    try {
        q->GetConnection()->ApplyUpdates({q});
    } catch (const EDatabaseError &e) {
        if (e.SqlState().isEmpty() && e.Message() == u"Falha na atualização"_s)
            throw EProdutoAlterado();
        throw;
    }
}

bool PrecoVazio(Query *q) { return Vazio(F(q, "PRECOV")) && Vazio(F(q, "CODMOE")); }

// A field's number (a text field's text read as a typed number is read; empty or invalid: 0),
// written with the shortest representation and a decimal point.
QString NumeroSQL(const Field &f)
{
    bool ok = false;
    const double v = f.IsNumeric() ? f.AsFloat() : Field::ReadNumber(f.AsString(), &ok).toDouble();
    return QString::number(f.IsNumeric() || ok ? v : 0.0, 'g', 15);
}

// The grade item a row of the product's lists belongs to.
QString ItemDaLinha(Query *q)
{
    return F(q, "FILMAT").AsString() + u'|' + F(q, "CODMAT").AsString() + u'|' +
           QString::number(F(q, "CODCOR").AsInteger()) + u'|' + QString::number(F(q, "CODTAM").AsInteger());
}

// The grade items the save removes. The deletions of their lists' rows are written before the
// item's own row, which takes the rest of them with it; after it no row of theirs is written
// again, nor a change to one (unless a new item of the same key took the removed one's place).
struct ItensRemovidos {
    QSet<QString> apagados;   // the removed grade rows' items
    QSet<QString> semItem;    // of those, the items no remaining grade row has

    explicit ItensRemovidos(Query *grade)
    {
        if (!grade->Active())
            return;
        {
            Caminhada c(grade, false, false, false, true, Caminhada::MantemDesligado);
            for (; !grade->Eof(); grade->Next())
                apagados.insert(ItemDaLinha(grade));
        }
        if (apagados.isEmpty())
            return;
        semItem = apagados;
        Caminhada c(grade, true, true, true, false, Caminhada::MantemDesligado);
        for (; !grade->Eof(); grade->Next())
            semItem.remove(ItemDaLinha(grade));
    }
    bool Algum() const { return !apagados.isEmpty(); }
    // A deletion of a removed item's row (written with the item).
    bool DoItem(Query *q, UpdateKind tipo) const
    {
        return tipo == UpdateKind::Delete && apagados.contains(ItemDaLinha(q));
    }
    // A row written by the steps after the grade deletions.
    bool Escreve(Query *q, UpdateKind tipo) const
    {
        if (apagados.isEmpty())
            return true;
        const QString item = ItemDaLinha(q);
        return tipo == UpdateKind::Delete ? !apagados.contains(item) : !semItem.contains(item);
    }
};

} // namespace

// ---------------------------------------------------------------- characterization pages

void TfrmProduto::criaCaracterizacao()
{
    frmCaraterizacaoCadastro1 = new TfrmCaraterizacaoCadastro(ui->tsCaracterizacaoProduto);
    frmCaraterizacaoCadastro1->setObjectName(u"frmCaraterizacaoCadastro1"_s);
    ui->vlCaracterizacaoProduto->addWidget(frmCaraterizacaoCadastro1);
    frmCaraterizacaoCadastro2 = new TfrmCaraterizacaoCadastro(ui->tsCaracterizacaoGrade);
    frmCaraterizacaoCadastro2->setObjectName(u"frmCaraterizacaoCadastro2"_s);
    ui->vlCaracterizacaoGrade->addWidget(frmCaraterizacaoCadastro2);
    DefineCaracterizacao(false, false);
}

void TfrmProduto::DefineCaracterizacao(bool produto, bool grade)
{
    caracterizacaoProduto_ = produto;
    caracterizacaoGrade_ = grade;
    ui->pcPersonalizado->setTabVisible(ui->pcPersonalizado->indexOf(ui->tsCaracterizacaoProduto), produto);
    ui->pcGradeTP->setTabVisible(ui->pcGradeTP->indexOf(ui->tsCaracterizacaoGrade), grade);
}

void TfrmProduto::AtualizaImpostosFornecedor()
{
    if (AtualizacaoImpostosFornecedor)
        AtualizacaoImpostosFornecedor(this);
}

void TfrmProduto::mostraAbas(const QStringList &abas)
{
    const auto limpa = [](QString t) { return t.remove(u'&'); };
    for (const QString &aba : abas)
        for (QTabWidget *tw : findChildren<QTabWidget *>())
            for (int i = 0; i < tw->count(); ++i)
                if (limpa(tw->tabText(i)) == limpa(aba))
                    mostraPagina(tw, tw->widget(i));
}

// ---------------------------------------------------------------- the sales-unit combo

void TfrmProduto::ligaMudancaUnidade(bool liga)
{
    if (mudancaUnidade_)
        disconnect(mudancaUnidade_);
    mudancaUnidade_ = {};
    if (liga)
        mudancaUnidade_ = connect(ui->cb_Unidad, &QComboBox::currentIndexChanged, this, [this] { cb_UnidadChange(); });
}

// ---------------------------------------------------------------- discounts

void TfrmProduto::Inicializa()
{
    Query *d = dm_->Descontos;
    Field &numdes = F(d, "NUMDES");
    const bool soLeitura = numdes.ReadOnly();
    numdes.SetReadOnly(false);
    const auto volta = qScopeGuard([&] { numdes.SetReadOnly(soLeitura); });
    if (!d->Editing())
        d->Edit();
    numdes.SetAsInteger(contadorDescontos_->Next());
    d->Post();
}

void TfrmProduto::Renumera()
{
    Query *d = dm_->Descontos;
    Query *ref = dm_->RefCompra;
    if (!d->Active() || !ref->Active())
        return;
    Posta(d);
    const int posicao = d->RecNo();
    const QString filtro = d->Filter();
    const bool filtrado = d->Filtered();
    auto antesDePostar = d->BeforePost;
    d->BeforePost = nullptr;
    d->DisableControls();
    const int posicaoRef = ref->RecNo();
    const auto volta = qScopeGuard([&] {
        if (d->Editing())
            d->Cancel();
        d->SetFiltered(false);
        d->SetFilter(filtro);
        d->SetFiltered(filtrado);
        if (posicao > 0)
            d->SetRecNo(qMin(posicao, d->RecordCount()));
        d->BeforePost = antesDePostar;
        d->EnableControls();
        if (posicaoRef > 0)
            ref->SetRecNo(qMin(posicaoRef, ref->RecordCount()));
    });
    contadorDescontos_->SetValue(0);
    for (ref->First(); !ref->Eof(); ref->Next()) {
        QStringList partes;
        for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"})
            partes << QString::fromLatin1(c) + u" = "_s + QuotedStr(F(ref, c).AsString());
        d->SetFiltered(false);
        d->SetFilter(partes.join(u" AND "_s));
        d->SetFiltered(true);
        for (d->First(); !d->Eof(); d->Next())
            Inicializa();
    }
}

// ---------------------------------------------------------------- supplier taxes of a reference

void TfrmProduto::SalvaIPIICM()
{
    Query *ref = dm_->RefCompra;
    Query *q = dm_->qrDin_ExecIPIICM;
    static const QStringList chave{u"FILFOR"_s, u"CODFOR"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s};
    const QString condicao = u" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND FILMAT = :FILMAT"
                             u"   AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"_s;
    const auto liga = [&] {
        for (const QString &c : chave)
            if (Param *p = q->FindParam(c))
                p->SetValue(ref->FieldByName(c).Value());
    };
    q->Close();
    q->SQL().SetText(u"SELECT COUNT(*) AS QTD FROM TT_PXF"_s + condicao);
    liga();
    q->Open();
    const bool existe = q->Fields(0).AsInteger() > 0;
    q->Close();
    const QString peripi = NumeroSQL(F(ref, "PERIPI")), pericm = NumeroSQL(F(ref, "PERICM"));
    if (existe)
        q->SQL().SetText(u" UPDATE TT_PXF SET PERIPI = CAST(:PERIPI AS NUMERIC), PERICM = CAST(:PERICM AS NUMERIC)"_s +
                         condicao);
    else
        q->SQL().SetText(u" INSERT INTO TT_PXF (FILFOR, CODFOR, TIPFOR, FILMAT, CODMAT, CODCOR, CODTAM, PERIPI, PERICM)"
                         u" VALUES (:FILFOR, :CODFOR, 'F', :FILMAT, :CODMAT, :CODCOR, :CODTAM,"
                         u" CAST(:PERIPI AS NUMERIC), CAST(:PERICM AS NUMERIC))"_s);
    liga();
    q->ParamByName(u"PERIPI"_s).SetAsString(peripi);
    q->ParamByName(u"PERICM"_s).SetAsString(pericm);
    q->ExecSQL();
}

// ---------------------------------------------------------------- the save

void TfrmProduto::completaPrecos()
{
    CriaPrecosFaltantes();
    Query *g = dm_->Grade;
    if (!g->Active())
        return;
    g->DisableControls();
    const auto volta = qScopeGuard([g] {
        g->First();
        g->EnableControls();
    });
    for (g->First(); !g->Eof(); g->Next())
        CompletaPrecosItemGrade();
}

void TfrmProduto::gravaNaTransacao()
{
    TdmProduto &d = *dm_;
    Connection &db = SharedDatabase();

    // The product's row is locked first: a second station saving the same product waits here
    // (for the connection's lock time at most) and then finds the row changed.
    {
        Query trava(&db);
        trava.SQL().SetText(u"SELECT 1 FROM TT_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT FOR UPDATE"_s);
        trava.ParamByName(u"FILMAT"_s).SetValue(F(d.Produto, "FILMAT").Value());
        trava.ParamByName(u"CODMAT"_s).SetValue(F(d.Produto, "CODMAT").Value());
        trava.Open();
        const bool gravado = !trava.IsEmpty();
        const bool novo = d.Produto->RowUpdateStatus() == UpdateStatus::Inserted || d.Produto->State() == DataSetState::Insert;
        if (!gravado && !novo)
            throw EProdutoAlterado();
    }
    // the codes this save brings, and its rows that must be one per pair, checked again against
    // what other stations saved meanwhile
    VerificaReferenciasNaGravacao();
    VerificaUnicosNaGravacao();

    // price completion (inside the unit: a failed save leaves none of its rows)
    completaPrecos();

    const auto precos = [this, &d](const std::function<void()> &passo) {
        Bloqueia(false, 4);
        std::exception_ptr falha;
        {
            const auto trava = Limpeza(falha, [this] { Bloqueia(true, 4); });
            Posta(d.Preco);
            passo();
        }
        if (falha)
            std::rethrow_exception(falha);
    };
    // 6.1 prices: empty rows leave the cache, changed ones get their moment, deletions written
    precos([&] {
        ApagaDoCache(d.Preco, PrecoVazio);
        if (d.Preco->Active()) {
            Caminhada c(d.Preco, false, true, true, false);
            QDateTime agora;
            for (; !d.Preco->Eof(); d.Preco->Next()) {
                if (!Mudou(F(d.Preco, "PRECOV")) && !Mudou(F(d.Preco, "CODMOE")) && !Mudou(F(d.Preco, "FLGEST")))
                    continue;
                if (!agora.isValid())
                    agora = DataHoraServidor();
                d.Preco->Edit();
                F(d.Preco, "ULTREA").SetValueOverReadOnly(agora);
                d.Preco->Post();
            }
        }
        EscreveLinhas(d.Preco, {.apaga = true});
    });
    // 6.2 to 6.5
    const auto semEAN = [](Query *q) { return Vazio(F(q, "CODEAN")); };
    ApagaDoCache(d.RefVenda, semEAN);
    EscreveLinhas(d.RefVenda, {.apaga = true});
    EscreveLinhas(d.Kit, {.apaga = true});
    EscreveLinhas(d.qr_Nut, {.apaga = true});
    EscreveLinhas(d.qr_Itp, {.apaga = true});
    // 6.6 removed grade items: first the deletions of their rows in the lists written after this
    // step (a cleared purchase reference of theirs is one), then their prices, then their own row
    const ItensRemovidos removidos(d.Grade);
    const auto escreve = [&removidos](Query *q, UpdateKind tipo) { return removidos.Escreve(q, tipo); };
    QSet<QString> similaresApagados;
    if (removidos.Algum()) {
        const auto doItem = [&removidos](Query *q, UpdateKind tipo) { return removidos.DoItem(q, tipo); };
        if (d.RefCompra->Active())
            ApagaDoCache(d.RefCompra, [&removidos](Query *q) {
                return Vazio(F(q, "REFFOR")) && removidos.DoItem(q, UpdateKind::Delete);
            });
        for (Query *q : {d.qrDin_SugVen, d.RefCompra, d.Descontos, d.PxF})
            EscreveLinhas(q, {.apaga = true}, Caminhada::Religa, doItem);
        // the similar items are applied whole at the end, which passes over these
        EscreveLinhas(d.Similares, {.apaga = true}, Caminhada::Religa, [&](Query *q, UpdateKind tipo) {
            if (!removidos.DoItem(q, tipo))
                return false;
            similaresApagados.insert(F(q, "CODFIL").AsString() + u'|' + F(q, "SEQUEN").AsString());
            return true;
        });
    }
    EscreveLinhas(d.Grade, {.apaga = true}, Caminhada::MantemDesligado, [this](Query *g, UpdateKind) {
        ApagaPrecosItemGrade(F(g, "FILMAT").AsString(), F(g, "SEQUEN").AsString());
        return true;
    });
    // 6.7 the product row
    {
        Query *p = d.Produto;
        const bool editando = p->Editing();
        if (!editando)
            p->Edit();
        if (editando) {
            int itens = 0;
            if (d.Kit->Active()) {
                Caminhada c(d.Kit, true, true, true, false);
                itens = d.Kit->RecordCount();
            }
            F(p, "NUMITE").SetValueOverReadOnly(itens);
            // a retry after a failure advances it from the same value again
            signatAntes_ = F(p, "SIGNAT").Value();
            AtualizaSIGNAT(true, F(p, "SIGNAT"));
        }
        F(p, "ATU_EM").SetValueOverReadOnly(DataHoraServidor());
        for (const char *c : {"DESMAT", "ESPMAT", "DESECF"}) {
            Field &f = F(p, c);
            if (f.AsString().contains(u'\''))
                f.SetValueOverReadOnly(f.AsString().replace(u'\'', u' '));
        }
        p->Post();
        AplicaCache(p);
    }
    // 6.8 product custom fields
    const auto personalizados = [this, &d](Query *tp, TLOJARAUpdateSQL *upd, const QString &tabela) {
        // the shown rows may be another item's (none): the cached changes of every item count
        if (!tp->Active() || !(tp->UpdatesPending() || tp->Editing()))
            return false;
        Posta(tp);
        for (const char *c : {"FILMAT", "CODMAT"})
            if (Param *prm = tp->FindParam(QString::fromLatin1(c)))
                prm->SetValue(F(d.Grade, c).Value());
        PreencheUpdate(*upd, *tp, tabela);
        return true;
    };
    if (personalizados(d.ProdutoTP, d.UpdateProdutoTP, u"tp_pro"_s))
        AplicaCache(d.ProdutoTP);
    // 6.9 to 6.11
    EscreveItensGrade(d.Grade, F(d.Produto, "FILMAT").Value(), F(d.Produto, "CODMAT").Value());
    EscreveLinhas(d.qrDin_SugVen, {.insere = true, .altera = true, .apaga = true}, Caminhada::Religa, escreve);
    EscreveLinhas(d.PxF, {.insere = true, .altera = true}, Caminhada::Religa, escreve);
    // 6.12 purchase references: changed taxes into TT_PXF, cleared references removed
    if (d.RefCompra->Active()) {
        {
            Caminhada c(d.RefCompra, true, true, true, false);
            for (; !d.RefCompra->Eof(); d.RefCompra->Next())
                if ((F(d.RefCompra, "PERIPI").AsString() != F(d.RefCompra, "ORGIPI").AsString()
                     || F(d.RefCompra, "PERICM").AsString() != F(d.RefCompra, "ORGICM").AsString())
                    && removidos.Escreve(d.RefCompra, UpdateKind::Modify))
                    SalvaIPIICM();
        }
        ApagaDoCache(d.RefCompra, [](Query *q) { return Vazio(F(q, "REFFOR")); });
        EscreveLinhas(d.RefCompra, {.insere = true, .altera = true, .apaga = true}, Caminhada::Religa, escreve);
    }
    // 6.13, 6.14
    ApagaDoCache(d.RefVenda, semEAN);
    EscreveLinhas(d.RefVenda, {.insere = true, .altera = true}, Caminhada::Religa, escreve);
    EscreveLinhas(d.Kit, {.insere = true, .altera = true}, Caminhada::Religa, escreve);
    // 6.15 nutrition: a new row only with its item and some value
    EscreveLinhas(d.qr_Nut, {.insere = true, .altera = true}, Caminhada::Religa, [&](Query *q, UpdateKind tipo) {
        if (!removidos.Escreve(q, tipo))
            return false;
        if (tipo != UpdateKind::Insert)
            return true;
        if (Vazio(F(q, "CODCOR")) || Vazio(F(q, "CODTAM")))
            return false;
        for (const char *c : {"RECEIT", "PORCAO", "VALCAL", "PERCAL", "VALCAR", "PERCAR", "VALPRO", "PERPRO",
                              "VALGOR", "PERGOR", "VALSAT", "PERSAT", "VALCOL", "PERCOL", "VALFIB", "PERFIB",
                              "VALCIO", "PERCIO", "VALFER", "PERFER", "VALSOD", "PERSOD", "FIGURA"})
            if (!Vazio(F(q, c)))
                return true;
        return false;
    });
    // 6.16 production indexes: a new row only complete
    EscreveLinhas(d.qr_Itp, {.insere = true, .altera = true}, Caminhada::Religa, [&](Query *q, UpdateKind tipo) {
        if (!removidos.Escreve(q, tipo))
            return false;
        if (tipo != UpdateKind::Insert)
            return true;
        for (const char *c : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILINS", "CODINS", "CORINS",
                              "TAMINS", "QTDINS"})
            if (Vazio(F(q, c)))
                return false;
        return true;
    });
    // 6.17 prices
    precos([&] {
        ApagaDoCache(d.Preco, PrecoVazio);
        EscreveLinhas(d.Preco, {.insere = true, .altera = true}, Caminhada::Religa, escreve);
    });
    // 6.18 stock rows: only updated (a row the update misses is inserted; a row the stock tab
    // appended updates the row of its key when the database holds one by now, as a new item's
    // branches do), ATUALIZAMOV on a changed moves-stock flag, each call on a savepoint of its own
    std::exception_ptr falhaEstoque;
    if (d.qr_Estoque->Active()) {
        Bloqueia(false, 5);
        const auto trava = Limpeza(falhaEstoque, [this] { Bloqueia(true, 5); });
        Caminhada c(d.qr_Estoque, false, true, true, false);
        Query *s = d.qr_Estoque;
        // the product's stored stock rows, read once (the product row is locked by now)
        const auto chaveSaldo = [](const QVariant &fil, const QVariant &filmat, const QVariant &codmat,
                                   const QVariant &cor, const QVariant &tam, const QVariant &mul) -> QString {
            return fil.toString() + u'|' + filmat.toString() + u'|' + codmat.toString() + u'|' +
                   QString::number(cor.toLongLong()) + u'|' + QString::number(tam.toLongLong()) + u'|' +
                   QString::number(mul.toLongLong());
        };
        std::optional<QSet<QString>> guardados;
        const auto leGuardados = [&] {
            if (guardados)
                return;
            guardados.emplace();
            Query q(&db);
            q.SQL().SetText(u"SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL FROM TT_SAL"
                            u" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
            q.ParamByName(u"FILMAT"_s).SetValue(F(d.Produto, "FILMAT").Value());
            q.ParamByName(u"CODMAT"_s).SetValue(F(d.Produto, "CODMAT").Value());
            q.Open();
            for (; !q.Eof(); q.Next())
                guardados->insert(chaveSaldo(q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value(),
                                             q.Fields(3).Value(), q.Fields(4).Value(), q.Fields(5).Value()));
        };
        // the rows of each kind of write in one statement: those found as read, those written
        // anew, and those the stock tab appended over a row stored by now; then the routine for
        // each changed moves-stock flag, in the rows' order
        const TdmProduto::Escrita &escrita = *TdmProduto::EscritaDe(s->GetUpdateObject());
        EscritaEmConjunto alteradas(s, escrita, EscritaEmConjunto::Altera), novas(s, escrita, EscritaEmConjunto::Insere);
        static const QStringList parametros{u"QTDMIN"_s, u"PTOPED"_s, u"QTDREP"_s, u"LOCAL1"_s, u"LOCAL2"_s,
                                            u"LOCAL3"_s, u"MOVEST"_s, u"FAZCMP"_s, u"FLGATI"_s, u"QTDMAX"_s};
        static const QStringList chave{u"CODFIL"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"CODMUL"_s};
        EscritaEmConjunto acrescentadas(s, escrita, EscritaEmConjunto::AlteraPelaChave, parametros, chave);
        QStringList chamadas;
        for (; !s->Eof(); s->Next()) {
            if (!removidos.Escreve(s, UpdateKind::Modify))
                continue;
            if (s->RowUpdateStatus() == UpdateStatus::Inserted) {
                leGuardados();
                if (guardados->contains(chaveSaldo(F(s, "CODFIL").Value(), F(s, "FILMAT").Value(),
                                                   F(s, "CODMAT").Value(), F(s, "CODCOR").Value(),
                                                   F(s, "CODTAM").Value(), F(s, "CODMUL").Value())))
                    acrescentadas.Acrescenta();
                else
                    novas.Acrescenta();
            } else {
                // matched with its values as read: a row another station changed is refused,
                // a row no longer there is written anew
                leGuardados();
                const bool existe = guardados->contains(
                    chaveSaldo(F(s, "CODFIL").OldValue(), F(s, "FILMAT").OldValue(), F(s, "CODMAT").OldValue(),
                               F(s, "CODCOR").OldValue(), F(s, "CODTAM").OldValue(), F(s, "CODMUL").OldValue()));
                if (existe)
                    alteradas.Acrescenta();
                else
                    novas.Acrescenta();
            }
            if (F(s, "OLDMOVEST").AsString() != F(s, "MOVEST").AsString())
                chamadas << u"ATUALIZAMOV(%1,%2,%3,%4,%5,%6)"_s.arg(
                    QuotedStr(F(s, "CODFIL").AsString()), QuotedStr(F(s, "FILMAT").AsString()),
                    QuotedStr(F(s, "CODMAT").AsString()), QString::number(F(s, "CODCOR").AsInteger()),
                    QString::number(F(s, "CODTAM").AsInteger()), QString::number(F(s, "CODMUL").AsInteger()));
        }
        for (EscritaEmConjunto *e : {&alteradas, &acrescentadas, &novas})
            if (!e->Grava())
                throw EProdutoAlterado();
        for (const QString &chamada : chamadas) {
            try {
                UnitOfWork passo(db);
                Query q(&db);
                q.SQL().SetText(SQLAvaliaExpressao(chamada));
                q.Open();
                passo.Commit();
            } catch (const EProdutoAlterado &) {
                throw;
            } catch (const EDatabaseError &e) {
                if (e.SqlState().startsWith(u"08"_s))
                    throw;
                ExibeMensagem(kFalhaAtualizaMov + kSeparador + e.Message(), kErro, TipoMensagem::Erro);
            }
        }
    }
    if (falhaEstoque)
        std::rethrow_exception(falhaEstoque);
    // 6.19 grade custom fields (their deletions are not written)
    if (personalizados(d.GradeTP, d.UpdateGradeTP, u"tp_gra"_s))
        EscreveLinhas(d.GradeTP, {.insere = true, .altera = true}, Caminhada::Religa, escreve);
    // 6.20 discounts: deletions, then changes, then new rows
    EscreveLinhas(d.Descontos, {.apaga = true}, Caminhada::Religa, escreve);
    EscreveLinhas(d.Descontos, {.altera = true}, Caminhada::Religa, escreve);
    EscreveLinhas(d.Descontos, {.insere = true}, Caminhada::Religa, escreve);
    // 6.21 to 6.25
    EscreveLinhas(d.PxF, {.apaga = true}, Caminhada::Religa, escreve);
    EscreveLinhas(d.qrIUF, {.apaga = true}, Caminhada::NaoToca);
    EscreveLinhas(d.qrIUF, {.insere = true, .altera = true}, Caminhada::NaoToca);
    AplicaCache(d.qrIMU);
    EscreveLinhas(d.qrIFO, {.apaga = true}, Caminhada::NaoToca);
    EscreveLinhas(d.qrIFO, {.insere = true, .altera = true}, Caminhada::NaoToca);
    if (d.Similares->Active() && (d.Similares->UpdatesPending() || d.Similares->Editing())) {
        // the deletions written with their removed grade item touch no row now: passed over
        Query *sim = d.Similares;
        ErroAplicacao passa;
        if (!similaresApagados.isEmpty())
            passa = [&](Query &, const EDatabaseError &e, UpdateKind tipo, UpdateAction &acao) {
                Query &apaga = d.UpdateSimilares->QueryOf(UpdateKind::Delete);
                const QString linha = apaga.ParamByName(u"OLD_CODFIL"_s).AsString() + u'|' +
                                      apaga.ParamByName(u"OLD_SEQUEN"_s).AsString();
                if (tipo == UpdateKind::Delete && e.SqlState().isEmpty() && e.Message() == u"Falha na atualização"_s
                    && similaresApagados.contains(linha))
                    acao = UpdateAction::Skip;
            };
        AplicaCache(sim, std::move(passa));
    }
}

void TfrmProduto::restauraAposFalha()
{
    TdmProduto &d = *dm_;
    try {
        Bloqueia(true, 4);
    } catch (const std::exception &) {
    }
    Query *p = d.Produto;
    if (p->Active() && !p->IsEmpty()) {
        p->First();
        if (!p->Editing())
            p->Edit();
        if (signatAntes_) {
            F(p, "SIGNAT").SetValueOverReadOnly(*signatAntes_);
            signatAntes_.reset();
        }
    }
}

void TfrmProduto::posGravacao(const QString &filmat, const QString &codmat, const QString &codncm)
{
    TdmProduto &d = *dm_;
    // Each step on its own: its failure is told as such, the product stays saved.
    const auto passo = [this](const std::function<void()> &f) {
        try {
            f();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            ExibeMensagem(kFalhaPosGravacao + ExceptionText(e), kErro, TipoMensagem::Erro);
        }
    };
    // the e-commerce text only when the editor changed it since the load
    if (TipoBancoLogin == 1 && textoHTML_ != textoHTMLLido_)
        passo([&] {
            Query *q = d.qrUsoGeral;
            q->Close();
            q->SQL().SetText(u"UPDATE TT_PRO SET DESDET = :DESDET WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
            q->ParamByName(u"DESDET"_s).SetAsString(textoHTML_);
            q->ParamByName(u"FILMAT"_s).SetAsString(filmat);
            q->ParamByName(u"CODMAT"_s).SetAsString(codmat);
            q->ExecSQL();
            textoHTMLLido_ = textoHTML_;
        });
    if (caracterizacaoProduto_)
        passo([&] { frmCaraterizacaoCadastro1->Grava(); });
    if (caracterizacaoGrade_)
        passo([&] { frmCaraterizacaoCadastro2->Grava(); });
    if (ui->ck_ModeloParaNCM->isChecked()) {
        try {
            Connection &db = SharedDatabase();
            UnitOfWork unidade(db);
            Query q(&db);
            if (EhModeloNCM(filmat, codmat)) {
                q.SQL().SetText(u"UPDATE TT_NCM SET FILMAT = NULL, CODMAT = NULL WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
                q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
                q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
                q.ExecSQL();
            }
            q.SQL().SetText(u"UPDATE TT_NCM SET FILMAT = :FILMAT, CODMAT = :CODMAT WHERE CODNCM = :CODNCM"_s);
            q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
            q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
            q.ParamByName(u"CODNCM"_s).SetAsString(codncm);
            q.ExecSQL();
            unidade.Commit();
        } catch (const std::exception &e) {
            ExibeMensagem(kFalhaPosGravacao + ExceptionText(e), kErro, TipoMensagem::Erro);
        }
    }
    if (ui->ck_AplicarParaNCM->isChecked())
        passo([&] { AplicaModeloNCM(1, codncm); });
    // the copy to the NCM's other products is asked for one save: the next copies only when
    // ticked again, whatever this one's outcome
    ui->ck_AplicarParaNCM->setChecked(false);
    passo([&] { AtualizaImpostosFornecedor(); });
    ProdutoNovo = false;
    passo([&] {
        for (Query *q : {d.Produto, d.qr_CTA_VENEST})
            if (q->Active()) {
                q->Close();
                q->Open();
            }
    });
    DefineEdicao(false);
}

bool TfrmProduto::Salva()
{
    TdmProduto &d = *dm_;
    // The grade rows are walked by the checks, the price completion and the writes: the unit
    // combo's change handler stays detached until the save ends, whatever the outcome.
    const bool unidadeLigada = bool(mudancaUnidade_);
    ligaMudancaUnidade(false);
    const auto religa = qScopeGuard([this, unidadeLigada] { ligaMudancaUnidade(unidadeLigada); });
    // 1. preparation
    mostraAbas({u"&Produto"_s});
    retiraReferenciaVendaOferecida();
    for (Query *q : {d.Descontos, d.qrDin_SugVen, d.Similares, d.PxF, d.qr_Nut, d.qr_Itp})
        Posta(q);
    Renumera();

    // 2. checks
    Validacao v;
    if (!ValidaProduto(v))
        return false;

    // 3. characterization: its message, then a silent abort
    if (caracterizacaoProduto_) {
        const QString falta = frmCaraterizacaoCadastro1->ValidaObrigatorios();
        if (!falta.isEmpty()) {
            mostraAbas({u"&Produto"_s, u"Pe&rsonalizado"_s, u"&2 - Caracterização"_s});
            ExibeMensagem(falta, kAviso, TipoMensagem::Informacao);
            throw EAbort();
        }
    }
    if (caracterizacaoGrade_) {
        const QString falta = frmCaraterizacaoCadastro2->ValidaObrigatorios();
        if (!falta.isEmpty()) {
            mostraAbas({u"&Grade"_s, u"Perso&nalizado"_s, u"&2 - Caracterização"_s});
            ExibeMensagem(falta, kAviso, TipoMensagem::Informacao);
            throw EAbort();
        }
    }

    // 4. decision
    QString erros = v.Erros;
    if (erros.isEmpty() && !v.Avisos.isEmpty()) {
        const QString pergunta = u"Os seguintes campos, apesar de não obrigatórios, são importantes:"_s + kSeparador +
                                 v.Avisos + kSeparador + kSeparador + u"Confirma a gravação mesmo assim?"_s;
        if (ExibeMensagem(pergunta, kAviso, TipoMensagem::Pergunta) != mb::IDYES)
            erros = u"   Preencher campo desejável."_s;
    }
    if (!erros.isEmpty()) {
        ExibeMensagem(erros.startsWith(kSeparador) ? erros.mid(2) : erros, kAviso, TipoMensagem::Informacao);
        mostraRecusa({v.Aba, v.Campo, v.Linha});
        return false;
    }

    // 5. and 6. in one unit of work
    const QString filmat = F(d.Produto, "FILMAT").AsString(), codmat = F(d.Produto, "CODMAT").AsString(),
                  codncm = F(d.Produto, "CODNCM").AsString();
    signatAntes_.reset();
    try {
        WaitCursor espera;
        Connection &db = SharedDatabase();
        UnitOfWork unidade(db, UnitOfWork::WhenOpen::Savepoint);
        gravaNaTransacao();
        unidade.Commit();
    } catch (const EAbort &) {
        restauraAposFalha();
        throw;
    } catch (const EReferenciaRepetida &e) {
        restauraAposFalha();
        ExibeMensagem(e.Message(), kAviso, TipoMensagem::Aviso);
        mostraRecusa(e.Lugar);
        return false;
    } catch (const std::exception &e) {
        restauraAposFalha();
        const auto *bd = dynamic_cast<const EDatabaseError *>(&e);
        if (bd && !bd->SqlState().isEmpty() && !dynamic_cast<const ELockTimeout *>(bd)
            && TfrmMsgDBError::Instancia())
            TfrmMsgDBError::Instancia()->TrataExcecao(this, e, kFalhaTransacao);
        else
            ExibeMensagem(kFalhaTransacao + ExceptionText(e), kErro, TipoMensagem::Aviso);
        return false;
    }
    // The rows walked by the save are written: their caches are settled (the datasets applied
    // whole were settled by the commit).
    for (Query *q : {d.Preco, d.RefVenda, d.Kit, d.qr_Nut, d.qr_Itp, d.Grade, d.qrDin_SugVen, d.PxF, d.RefCompra,
                     d.qr_Estoque, d.GradeTP, d.Descontos, d.qrIUF, d.qrIFO})
        if (q->Active())
            q->CommitUpdates();

    // 7. after the commit
    posGravacao(filmat, codmat, codncm);
    return true;
}
