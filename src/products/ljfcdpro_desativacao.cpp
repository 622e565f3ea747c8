// The product screen's deactivation: the reason menu of the deactivation button, deactivating
// and reactivating the product, switching single grade items on and off and hiding the inactive
// ones. Every write goes to the cached rows of dmProduto; the product save stores them.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_encomendas.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "foundation/ljufnger_formularios.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kFiltroAtivos = u" GRAATI <> 'F'"_s;

// The grade tab's lists of the current item that take no edit while it is inactive (the price
// list has a rule of its own).
const char *const kListasDoItem[] = {"gdestoque", "gdRefVenda", "gdKit", "gdDescon", "gdSimilares"};

// Runs escreve on every grade row, hidden ones included, with the grid's display held; the
// grade ends on its first row.
void ParaCadaItem(Query &g, const std::function<void(Query &)> &escreve)
{
    if (!g.Active())
        return;
    if (g.Editing())
        g.Post();
    g.DisableControls();
    const bool filtrada = g.Filtered();
    const auto fim = qScopeGuard([&g, filtrada] {
        if (g.Editing())
            g.Post();
        g.SetFiltered(filtrada);
        g.First();
        g.EnableControls();
    });
    g.SetFiltered(false);
    for (g.First(); !g.Eof(); g.Next()) {
        g.Edit();
        escreve(g);
        g.Post();
    }
}

void Escreve(Query &g, const char *campo, const QString &valor)
{
    g.FieldByName(QString::fromLatin1(campo)).SetValueOverReadOnly(valor);
}

} // namespace

void TfrmProduto::ligaDesativacao()
{
    // the lists of the current item follow its active flag as the grade's cursor moves
    connect(dm_->Grade, &Query::scrolled, this, [this] {
        if (!dm_->Grade->ControlsDisabled())
            travaListasItemInativo();
    });
    // their cells grey while the item is inactive, and a read-only column of the stock list always
    // (the nutrition list's own rule greys its reference and an inactive item's cells)
    const auto somenteLeitura = [](const GridCellInfo &c) {
        Field *f = c.grid->DataSet() ? c.grid->DataSet()->FindField(c.fieldName) : nullptr;
        return f && f->ReadOnly();
    };
    if (auto *grade = findChild<DBGrid *>(u"gdestoque"_s))
        grade->SetOnCellColor([this, somenteLeitura](const GridCellInfo &c, GridCellColors &cores) {
            if (somenteLeitura(c) || itemAtualInativo())
                cores.background = CorDesabilitado();
        });
    if (auto *grade = findChild<DBGrid *>(u"gdRefVenda"_s))
        grade->SetOnCellColor([this](const GridCellInfo &, GridCellColors &cores) {
            if (itemAtualInativo())
                cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        });

    // a click runs its handler, a failure shown through the program's error handler
    const auto AoClicar = [](QAbstractButton *botao, QObject *contexto, const std::function<void()> &acao) {
        connect(botao, &QAbstractButton::clicked, contexto, [acao] {
            try {
                acao();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
    };
    AoClicar(ui->btDesativa, this, [this] { btDesativaClick(); });
    // the item switch and the hide button at the end of the grade's tool bar
    auto *barra = findChild<QToolBar *>(u"tbgrade"_s);
    barra->addSeparator();
    const auto botao = [barra](const char *nome, const QString &dica) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    QToolButton *cancela = botao("tb_CancelaItemGrade", u"Ativa/Desativa item de grade"_s);
    cancela->setIcon(QIcon(SharedImages::Picture(9, 16)));
    AoClicar(cancela, this, [this] { tb_CancelaItemGradeClick(); });
    QToolButton *ocultar = botao("bt_ocultar", u"Ocultar Itens Inativos"_s);
    ocultar->setIcon(QIcon(SharedImages::Picture(25, 16)));
    AoClicar(ocultar, this, [this] { bt_ocultarClick(); });
}

bool TfrmProduto::itemAtualInativo() const
{
    const Query &g = *dm_->Grade;
    return g.Active() && !g.IsEmpty() && g.FieldByName(u"GRAATI"_s).AsString() == u"F"_s;
}

void TfrmProduto::travaListasItemInativo()
{
    const bool inativo = itemAtualInativo();
    for (const char *nome : kListasDoItem)
        if (auto *grade = findChild<DBGrid *>(QString::fromLatin1(nome))) {
            if (grade->ReadOnly() != inativo)
                grade->SetReadOnly(inativo);
            grade->viewport()->update();
        }
    if (auto *grade = findChild<DBGrid *>(u"gd_Nut"_s))
        grade->viewport()->update();
}

void TfrmProduto::MontaMenuDesativacao()
{
    pm_Desativa->clear();
    Query &motivos = *dm_->Desativa;
    motivos.Close();
    motivos.Open();
    const auto fecha = qScopeGuard([&motivos] { motivos.Close(); });
    for (motivos.First(); !motivos.Eof(); motivos.Next()) {
        const int codigo = motivos.FieldByName(u"CODTAB"_s).AsInteger();
        QAction *item = pm_Desativa->addAction(motivos.FieldByName(u"DESINA"_s).AsString());
        item->setObjectName(u"mnDesativa"_s + QString::number(codigo));
        item->setData(codigo);
        connect(item, &QAction::triggered, this, [this, codigo] {
            try {
                AtivaDesativaProduto(codigo);
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
    }
}

QString TfrmProduto::DescricaoInativacao(const QVariant &codina)
{
    if (codina.isNull())
        return {};
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT DESINA FROM TD_INA WHERE CODTAB = :CODTAB"_s);
    q.ParamByName(u"CODTAB"_s).SetAsInteger(codina.toInt());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

void TfrmProduto::btDesativaClick()
{
    if (ui->btDesativa->text() == u"D&esativa"_s) {
        // the items turn inactive only when a reason is chosen from the menu
        pm_Desativa->popup(QCursor::pos());
        return;
    }
    AtivaDesativaProduto(0);
    ParaCadaItem(*dm_->Grade, [](Query &g) { Escreve(g, "GRAATI", u"T"_s); });
    gdGradeRowChanged();
    travaListasItemInativo();
}

void TfrmProduto::AtivaDesativaProduto(int codina)
{
    Query &p = *dm_->Produto;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"CODINA"_s).SetValueOverReadOnly(codina);
    AtualizaSIGNAT(false, p.FieldByName(u"SIGNAT"_s));
    if (p.FieldByName(u"SIGNAT"_s).AsInteger() < 0) {
        ParaCadaItem(*dm_->Grade, [](Query &g) {
            Escreve(g, "GRAATI", u"F"_s);
            Escreve(g, "COPIAR", u"F"_s);
        });
        gdGradeRowChanged();
        travaListasItemInativo();
    }
    MostraSituacao();
}

void TfrmProduto::tb_CancelaItemGradeClick()
{
    Query &g = *dm_->Grade;
    if (!g.Active() || g.IsEmpty())
        return;
    if (dm_->Produto->Active() && dm_->Produto->FieldByName(u"SIGNAT"_s).AsInteger() < 0) {
        ExibeMensagem(u"O produto está desativado. Ative o produto antes de ativar ou desativar seus itens de grade."_s,
                      u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (g.Editing())
        g.Post();
    const bool desativa = g.FieldByName(u"GRAATI"_s).AsString() == u"T"_s;
    if (desativa) {
        // another active item must remain; hidden items are all inactive
        const int atual = g.RecNo();
        int ativos = 0;
        g.DisableControls();
        for (g.First(); !g.Eof(); g.Next())
            if (g.FieldByName(u"GRAATI"_s).AsString() == u"T"_s)
                ++ativos;
        g.SetRecNo(atual);
        g.EnableControls();
        if (ativos < 2) {
            ExibeMensagem(u"Não é possível desativar todos os itens de grade, para isso desative o produto."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
            return;
        }
    }
    g.Edit();
    Escreve(g, "GRAATI", desativa ? u"F"_s : u"T"_s);
    if (desativa)
        Escreve(g, "COPIAR", u"F"_s);
    g.Post();
    gdGradeRowChanged();
    travaListasItemInativo();
}

void TfrmProduto::bt_ocultarClick()
{
    DefineOcultarGrade(!OcultarGrade());
    OcultaItensInativos();
}

bool TfrmProduto::gradeVazia()
{
    Query &g = *dm_->Grade;
    if (!g.Active() || !g.IsEmpty())
        return false;
    if (!g.Filtered())
        return true;
    // items all hidden by the inactive filter are no empty grade
    g.DisableControls();
    const auto fim = qScopeGuard([&g] {
        g.SetFiltered(true);
        g.EnableControls();
    });
    g.SetFiltered(false);
    return g.IsEmpty();
}

void TfrmProduto::OcultaItensInativos()
{
    Query &g = *dm_->Grade;
    const bool ocultar = OcultarGrade();
    if (g.Active() && g.Editing())
        g.Post();
    g.SetFilter(kFiltroAtivos);
    g.SetFiltered(ocultar);
    if (auto *b = findChild<QToolButton *>(u"bt_ocultar"_s)) {
        b->setIcon(QIcon(SharedImages::Picture(ocultar ? 24 : 25, 16)));
        b->setToolTip(ocultar ? u"Exibir Itens Inativos"_s : u"Ocultar Itens Inativos"_s);
    }
}
