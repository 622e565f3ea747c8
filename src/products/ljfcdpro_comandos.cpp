// TfrmProduto: the commands that hand the open product to work outside the screen, each after
// saving it (duplication, copying marked grade items to other products, the save menu), and
// the free texts and pictures: the observation windows, the e-commerce HTML, the product photo
// and the picture of the product's image group.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/storedpicture.h"
#include "products/ljdcdpro.h"
#include "products/ljfdupro.h"
#include "products/ljfedihtml.h"
#include "products/ljfrepgra.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kPerguntaDuplicar = u"Para duplicar o produto é necessário salvá-lo. Deseja salvar?"_s;
const QString kPerguntaReplicar = u"Para replicar a grade é necessário salvar o produto. Deseja salvar?"_s;
const QString kSemGrade = u"Nenhuma grade foi selecionada!"_s;
const QString kReplicadas = u"Grade(s) replicada(s) com sucesso!"_s;

QString Codigo5(const QString &codigo) { return codigo.trimmed().rightJustified(5, u' '); }

// A text window of 561 x 396 over a long text column; true when the user confirmed, with the
// text in `texto`.
bool JanelaTexto(QWidget *dono, const QString &nome, const QString &titulo, QString &texto, bool somenteLeitura)
{
    QDialog janela(dono);
    janela.setObjectName(nome);
    janela.setWindowTitle(titulo);
    janela.resize(561, 396);
    auto *layout = new QVBoxLayout(&janela);
    auto *editor = new QPlainTextEdit(&janela);
    editor->setObjectName(u"mmTexto"_s);
    editor->setPlainText(texto);
    editor->setReadOnly(somenteLeitura);
    layout->addWidget(editor);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &janela);
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &janela, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    if (ExecModal(janela) != QDialog::Accepted || somenteLeitura)
        return false;
    texto = editor->toPlainText();
    return true;
}

// Runs the action on the control's events; true from it swallows the event.
class EventosDoTexto : public QObject {
public:
    EventosDoTexto(QObject *dono, std::function<bool(QEvent *)> acao) : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        return acao_(evento) || QObject::eventFilter(objeto, evento);
    }

private:
    std::function<bool(QEvent *)> acao_;
};

} // namespace

void TfrmProduto::ligaComandos()
{
    const auto comando = [this](QAbstractButton *b, const std::function<void()> &acao) {
        connect(b, &QAbstractButton::clicked, this, [acao] {
            try {
                acao();
            } catch (const EAbort &) {
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
    };
    comando(ui->bt_Duplicar, [this] { bt_DuplicarClick(); });
    // the grade items' copy button, beside the items' navigation
    auto *copiar = new QToolButton(ui->tsItens);
    copiar->setObjectName(u"bt_CopiarGrade"_s);
    copiar->setText(u"Copiar"_s);
    copiar->setToolTip(u"Copia as grades selecionadas"_s);
    ui->hlGrade->insertWidget(ui->hlGrade->count() - 1, copiar);
    comando(copiar, [this] { bt_CopiarGradeClick(); });
    // the save button's menu
    auto *menu = findChild<QMenu *>(u"pm_Salvar"_s);
    if (!menu) {
        menu = new QMenu(ui->btOk);
        menu->setObjectName(u"pm_Salvar"_s);
        ui->btOk->setMenu(menu);
        ui->btOk->setPopupMode(QToolButton::MenuButtonPopup);
    }
    QAction *salvar = menu->addAction(u"Salvar"_s);
    salvar->setObjectName(u"Salvar1"_s);
    connect(salvar, &QAction::triggered, this, [this] { Salvar1Click(); });
    // the e-commerce text's editor and the photo's delete button
    auto *editar = new QToolButton(ui->tsDescricaoWeb);
    editar->setObjectName(u"bt_Editar"_s);
    editar->setText(u"Editar"_s);
    ui->vlDescricaoWeb->insertWidget(0, editar);
    comando(editar, [this] { bt_EditarClick(); });
    auto *apagar = new QToolButton(ui->tsFoto1);
    apagar->setObjectName(u"sb_apagar"_s);
    apagar->setText(u"Apagar"_s);
    apagar->setToolTip(u"Apaga a imagem do produto"_s);
    ui->vlFoto1->addWidget(apagar);
    comando(apagar, [this] { sb_apagarClick(); });
    // the product observation's window on a double click; the group picture on entering its code
    ui->reOBSERVPRO->viewport()->installEventFilter(new EventosDoTexto(ui->reOBSERVPRO, [this](QEvent *e) {
        if (e->type() != QEvent::MouseButtonDblClick)
            return false;
        try {
            reOBSERVPRODblClick();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
        return true;
    }));
    // the product observation's box: the text the row holds (a rich text as its plain text),
    // shown at every load, move and undo; what the user types is written into the row as typed
    Query *produto = dm_->Produto;
    QPlainTextEdit *observacao = ui->reOBSERVPRO;
    const auto mostraObservacao = [this, produto, observacao] {
        if (escrevendoObservacao_)
            return;
        const bool linha = produto->Active() && (produto->Editing() || !produto->IsEmpty());
        const QString texto = linha ? RTFParaTextoEdicao(produto->FieldByName(u"OBSERV"_s).AsString()) : QString();
        if (observacao->toPlainText() == texto)
            return;
        const QSignalBlocker bloqueio(observacao);
        observacao->setPlainText(texto);
    };
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled, &Query::rowsChanged, &Query::stateChanged})
        connect(produto, sinal, observacao, mostraObservacao);
    connect(produto, &Query::recordChanged, observacao, [mostraObservacao](int) { mostraObservacao(); });
    connect(observacao, &QPlainTextEdit::textChanged, this, [this, produto, observacao] {
        if (observacao->isReadOnly() || !produto->Active() || (!produto->Editing() && produto->IsEmpty()))
            return;
        try {
            Field &observ = produto->FieldByName(u"OBSERV"_s);
            const QString texto = observacao->toPlainText();
            // a text as it was shown stays stored as it was (a rich text keeps its form)
            if (texto == RTFParaTextoEdicao(observ.AsString()))
                return;
            escrevendoObservacao_ = true;
            const auto fim = qScopeGuard([this] { escrevendoObservacao_ = false; });
            if (!produto->Editing())
                produto->Edit();
            observ.SetValue(texto.isEmpty() ? QVariant() : QVariant(texto));
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
    // the grade item's observation: its own tab, the text shown as the current item holds it (a
    // rich text as its plain text), edited in its window on a double click
    auto *aba = new QWidget(ui->pcGrade);
    aba->setObjectName(u"tsObsGrade"_s);
    auto *layout = new QVBoxLayout(aba);
    auto *observ = new QPlainTextEdit(aba);
    observ->setObjectName(u"dbObserv"_s);
    observ->setReadOnly(true);
    observ->setToolTip(u"Duplo clique para editar a observação do item"_s);
    layout->addWidget(observ);
    ui->pcGrade->addTab(aba, u"&Obs. do Item de Grade"_s);
    Query *grade = dm_->Grade;
    const auto mostra = [grade, observ] {
        const QString texto = grade->Active() && !grade->IsEmpty()
                                  ? RTFParaTextoEdicao(grade->FieldByName(u"OBSERV"_s).AsString())
                                  : QString();
        if (observ->toPlainText() != texto)
            observ->setPlainText(texto);
    };
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled, &Query::rowsChanged, &Query::stateChanged})
        connect(grade, sinal, observ, mostra);
    connect(grade, &Query::recordChanged, observ, [mostra](int) { mostra(); });
    observ->viewport()->installEventFilter(new EventosDoTexto(observ, [this](QEvent *e) {
        if (e->type() != QEvent::MouseButtonDblClick)
            return false;
        try {
            dbObservDblClick();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
        return true;
    }));
    ui->DBCODIMG->installEventFilter(new EventosDoTexto(ui->DBCODIMG, [this](QEvent *e) {
        if (e->type() == QEvent::FocusIn)
            DBCODIMGEnter();
        return false;
    }));
}

// ---------------------------------------------------------------- commands

bool TfrmProduto::SalvaAntesDoComando()
{
    tiraFoco();
    bool gravou = false;
    salvando_ = true;
    {
        const auto baixa = qScopeGuard([this] { salvando_ = false; });
        try {
            gravou = Salva();
        } catch (const EAbort &) {
            gravou = false;
        }
    }
    if (gravou)
        TravaCabecalho(true);
    return gravou;
}

void TfrmProduto::bt_DuplicarClick()
{
    if (ExibeMensagem(kPerguntaDuplicar, u"Duplicação de Produto"_s, TipoMensagem::Pergunta) != mb::IDYES)
        return;
    if (!SalvaAntesDoComando())
        return;
    const QString filmat = ui->EditFilial->currentText().trimmed();
    const QString codmat = Codigo5(ui->EditCodigo->text());
    int novo = 0;
    {
        TfrmDuplicaProduto dialogo(this);
        novo = dialogo.Duplica(filmat, codmat);
    }
    if (novo > 0) {
        ui->EditFilial->setCurrentText(FilialTrabalho);
        ui->EditCodigo->setText(Codigo5(QString::number(novo)));
    } else {
        ui->EditCodigo->setText(codmat);
    }
    EditCodigoExit();
}

QStringList TfrmProduto::GradesMarcadas()
{
    QStringList linhas;
    Query &g = *dm_->Grade;
    if (!g.Active())
        return linhas;
    const int linha = g.RecNo();
    g.DisableControls();
    const auto volta = qScopeGuard([&] {
        if (linha > 0)
            g.SetRecNo(qMin(linha, g.RecordCount()));
        g.EnableControls();
    });
    for (g.First(); !g.Eof(); g.Next()) {
        if (g.FieldByName(u"COPIAR"_s).AsString() != u"T"_s)
            continue;
        QString texto;
        for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            texto += g.FieldByName(QString::fromLatin1(c)).AsString() + u';';
        linhas << texto;
    }
    return linhas;
}

void TfrmProduto::bt_CopiarGradeClick()
{
    tiraFoco();
    if (dm_->Grade->Active() && dm_->Grade->Editing())
        dm_->Grade->Post();
    const QStringList itens = GradesMarcadas();
    if (itens.isEmpty()) {
        ExibeMensagem(kSemGrade, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (ExibeMensagem(kPerguntaReplicar, u"Replicação de Grade"_s, TipoMensagem::Pergunta) != mb::IDYES)
        return;
    if (!SalvaAntesDoComando())
        return;
    const QString codgra = ui->cbGrade->currentData().isValid() ? ui->cbGrade->currentData().toString()
                                                                : dm_->Produto->FieldByName(u"CODGRA"_s).AsString();
    bool replicou = false;
    {
        TfrmReplicaGrade dialogo(this);
        replicou = dialogo.Replica(codgra, itens);
    }
    if (replicou)
        ExibeMensagem(kReplicadas, u"Aviso"_s, TipoMensagem::Informacao);
    else
        EditCodigoExit();
}

void TfrmProduto::Salvar1Click() { btOkClick(); }

// ---------------------------------------------------------------- texts and pictures

void TfrmProduto::reOBSERVPRODblClick()
{
    Query &p = *dm_->Produto;
    if (!p.Active())
        return;
    if (p.Editing() && p.Modified())
        p.Post();
    Field &observ = p.FieldByName(u"OBSERV"_s);
    // the text as the box shows it; an unchanged text stays stored as it was
    const QString antes = RTFParaTextoEdicao(observ.AsString());
    QString texto = antes;
    if (!JanelaTexto(this, u"MemoDialog_OBSERV"_s, u"Observação do Produto"_s, texto, observ.ReadOnly() || !edicao_)
        || texto == antes)
        return;
    if (!p.Editing())
        p.Edit();
    observ.SetValue(texto.isEmpty() ? QVariant() : QVariant(texto));
}

void TfrmProduto::dbObservDblClick()
{
    Query &g = *dm_->Grade;
    if (!g.Active() || g.IsEmpty())
        return;
    if (g.Editing())
        g.Post();
    Field &observ = g.FieldByName(u"OBSERV"_s);
    // the text as the tab shows it; an unchanged text stays stored as it was
    const QString antes = RTFParaTextoEdicao(observ.AsString());
    QString texto = antes;
    if (!JanelaTexto(this, u"MemoDialog_OBSERV_GRA"_s, u"Obs. do Item de Grade"_s, texto, observ.ReadOnly() || !edicao_)
        || texto == antes)
        return;
    g.Edit();
    observ.SetValue(texto.isEmpty() ? QVariant() : QVariant(texto));
    g.Post();
}

void TfrmProduto::bt_EditarClick()
{
    const bool oracle = TipoBanco() != 1;
    Query &p = *dm_->Produto;
    const QString atual = oracle ? (p.Active() ? p.FieldByName(u"DESDET"_s).AsString() : QString()) : textoHTML_;
    QString resultado;
    {
        TfrmEditorHTML editor(this);
        // a text the screen lays out when it loads the product again
        if (!editor.Edita(atual, oracle ? 4000 : TfrmEditorHTML::kMaximoTextoGuardado, u"Observações do E-Commerce"_s,
                          resultado))
            return;
    }
    if (resultado.isEmpty())
        return;
    // kept as the editor returned it: the browser shows it, it is never read back from there
    TfrmEditorHTML::MostraHTML(ui->wb_Browser, resultado);
    if (oracle) {
        if (!p.Editing())
            p.Edit();
        p.FieldByName(u"DESDET"_s).SetAsString(resultado);
    } else {
        DefineTextoHTML(resultado);
    }
}

void TfrmProduto::sb_apagarClick()
{
    // a stored file name whose picture cannot be read here is deleted as well
    Query &p = *dm_->Produto;
    const bool nome = p.Active() && (p.Editing() || !p.IsEmpty()) && !p.FieldByName(u"NOMIMG"_s).AsString().trimmed().isEmpty();
    if (ui->imIMGPRO->pixmap().isNull() && !nome)
        return;
    if (ExibeMensagem(u"Deseja apagar a imagem do produto?"_s, u"Alteração da Imagem"_s, TipoMensagem::Pergunta)
        != mb::IDYES)
        return;
    ui->imIMGPRO->clear();
    ui->imIMGPRO->repaint();
    if (!p.Active())
        return;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"NOMIMG"_s).Clear();
}

void TfrmProduto::DBCODIMGEnter()
{
    ui->imCODIMG->clear();
    const auto pinta = qScopeGuard([this] { ui->imCODIMG->repaint(); });
    try {
        const QString grupo = dm_->Produto->Active() ? dm_->Produto->FieldByName(u"CODIMG"_s).AsString() : QString();
        const QString arquivo = NomeImagemGrupo(grupo).trimmed();
        if (arquivo.isEmpty())
            return;
        const QString local = MapStoredPath(arquivo);
        const QPixmap figura = QPixmap::fromImage(storedpicture::ReadFile(local));
        if (!figura.isNull())
            ui->imCODIMG->setPixmap(figura.scaled(ui->imCODIMG->size(), Qt::KeepAspectRatio));
    } catch (const std::exception &) {
        // a picture that cannot be read leaves the place empty
    }
}
