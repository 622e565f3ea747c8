/*
 * Runs the dialog that finds items of a supplier's purchase orders and turns them into lines of
 * the open receipt. PreparaPara comes first: it keeps the supplier and binds the left grid to the
 * typed orders and the right one to the result. btPesquisaClick fills that result and enables the
 * confirm button only when rows came back. btConfirmaClick then inserts a receipt line per row,
 * has ResolveItem fill it and ends with accept. Both accept and reject pass through done, which
 * stores the "authorised only" choice for the user.
 */
#include "purchasing/ljfbuscaped.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljdrecpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmBuscaPedidos *frmBuscaPedidos = nullptr;

namespace {
const QString kChaveAutorizados = u"Autorizados"_s;
}

TfrmBuscaPedidos::TfrmBuscaPedidos(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmBuscaPedidos"_s);
    setWindowTitle(u"Pesquisa de Pedidos"_s);
    auto *raiz = new QVBoxLayout(this);
    auto *opcoes = new QHBoxLayout;
    chkTodos = new QCheckBox(u"Todos os Pedidos"_s, this);
    chkTodos->setObjectName(u"chkTodos"_s);
    chkAutorizados = new QCheckBox(u"Somente Autorizados"_s, this);
    chkAutorizados->setObjectName(u"chkAutorizados"_s);
    opcoes->addWidget(chkTodos);
    opcoes->addWidget(chkAutorizados);
    raiz->addLayout(opcoes);
    auto *grades = new QHBoxLayout;
    gdPedidos = new DBGrid(this);
    gdPedidos->setObjectName(u"gdPedidos"_s);
    gdPedidos->SetSelected({GridColumn{u"CODFIL"_s, 6, u"Filial"_s, false, QString()}.ToText(),
                            GridColumn{u"NUMPED"_s, 10, u"Pedido"_s, false, QString()}.ToText()});
    gdItens = new DBGrid(this);
    gdItens->setObjectName(u"gdItens"_s);
    gdItens->SetReadOnly(true);
    gdItens->SetSelected({GridColumn{u"REFPRO"_s, 16, u"Referência"_s, false, QString()}.ToText(),
                          GridColumn{u"DESMAT"_s, 28, u"Descrição"_s, false, QString()}.ToText(),
                          GridColumn{u"ITEDIV"_s, 10, u"Divisão"_s, false, QString()}.ToText(),
                          GridColumn{u"ITESUB"_s, 10, u"Subdivisão"_s, false, QString()}.ToText(),
                          GridColumn{u"QTDENT"_s, 10, u"Quantidade"_s, false, QString()}.ToText()});
    grades->addWidget(gdPedidos, 1);
    grades->addWidget(gdItens, 3);
    raiz->addLayout(grades, 1);
    auto *botoes = new QHBoxLayout;
    btPesquisa = new QPushButton(u"&Pesquisa"_s, this);
    btPesquisa->setObjectName(u"btPesquisa"_s);
    btConfirma = new QPushButton(u"C&onfirma"_s, this);
    btConfirma->setObjectName(u"btConfirma"_s);
    btCancela = new QPushButton(u"&Cancela"_s, this);
    btCancela->setObjectName(u"btCancela"_s);
    btCancela->setToolTip(u"Cancela a seleção. Via teclado use ESC"_s);
    // QDialog buttons are auto-default, so Enter would press one of them; here Enter is left to
    // eventFilter, which moves the focus on.
    for (QPushButton *b : {btPesquisa, btConfirma, btCancela}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    pnMensagem = new QLabel(this);
    pnMensagem->setObjectName(u"pnMensagem"_s);
    raiz->addWidget(pnMensagem);

    // A missing key and an unreadable file both give "T". Only "F" unticks the box, and as toggled
    // is connected after setChecked, the text read is kept unchanged until the user clicks.
    try {
        autorizados_ = IniFile(ArquivoIni()).ReadString(Secao(), kChaveAutorizados, u"T"_s);
    } catch (const std::exception &) {
        autorizados_ = u"T"_s;
    }
    chkAutorizados->setChecked(autorizados_ != u"F"_s);
    connect(chkAutorizados, &QCheckBox::toggled, this, [this](bool on) { autorizados_ = on ? u"T"_s : u"F"_s; });
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool on) { gdPedidos->setEnabled(!on); });
    connect(btPesquisa, &QPushButton::clicked, this, [this] { btPesquisaClick(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { btConfirmaClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { reject(); });
    installEventFilter(this);
    // Key presses go to the focused child, so each child existing now needs the filter for F4,
    // F12, Esc and Enter to work everywhere.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(760, 420);
}

TfrmBuscaPedidos::~TfrmBuscaPedidos()
{
    // The grids let go of the queries held by Dados before they are destroyed themselves.
    gdPedidos->SetDataSet(nullptr);
    gdItens->SetDataSet(nullptr);
    if (frmBuscaPedidos == this)
        frmBuscaPedidos = nullptr;
}

QString TfrmBuscaPedidos::Secao() { return u"_frmBuscaPedidos"_s + UsuarioApelido; }

void TfrmBuscaPedidos::PreparaPara(const QString &codfor, const QString &filfor)
{
    codfor_ = codfor;
    filfor_ = filfor;
    pnMensagem->clear();
    if (Dados) {
        Dados->Conexao();
        Dados->qrDin_BuscaVazia->Close();
        Dados->qrDin_BuscaVazia->Open();
        // Closed so that items found for the previous supplier cannot be shown or confirmed for
        // this one.
        Dados->qrDin_BuscaPedidos->Close();
        gdPedidos->SetDataSet(Dados->qrDin_BuscaVazia);
        gdItens->SetDataSet(Dados->qrDin_BuscaPedidos);
    }
    btConfirma->setEnabled(false);
    btCancela->setEnabled(true);
}

int TfrmBuscaPedidos::AbreForm(const QString &codfor, const QString &filfor)
{
    PreparaPara(codfor, filfor);
    return ExecModal(*this);
}

void TfrmBuscaPedidos::btPesquisaClick()
{
    if (!Dados)
        return;
    btCancela->setEnabled(true);
    // Switched off before searching, so that a failed or empty search leaves nothing to confirm.
    btConfirma->setEnabled(false);
    QStringList chaves;
    Query &typed = *Dados->qrDin_BuscaVazia;
    // The row still being typed is posted first, so that the loop below also reads its order
    // number.
    if (typed.Editing())
        typed.Post();
    if (!chkTodos->isChecked()) {
        for (typed.First(); !typed.Eof(); typed.Next()) {
            const QString numero = typed.FieldByName(u"NUMPED"_s).AsString().trimmed();
            if (numero.isEmpty())
                continue;
            // The key is the branch followed by the number right-aligned in 8 places: branch "01"
            // and number "123" give "01     123". Rows without a number are skipped above, and a
            // longer number is not cut.
            chaves << typed.FieldByName(u"CODFIL"_s).AsString() + numero.rightJustified(8, u' ');
        }
    }
    try {
        const WaitCursor espera;
        Dados->BuscaPedidos(filfor_, codfor_, chaves, chkTodos->isChecked(), chkAutorizados->isChecked());
    } catch (const EDatabaseError &e) {
        // the search failed: said so, never "nothing found"
        Dados->qrDin_BuscaPedidos->Close();
        pnMensagem->clear();
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia())
            f->TrataExcecao(this, e);
        else
            ExibeMensagem(e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    const int n = Dados->qrDin_BuscaPedidos->RecordCount();
    if (n == 0) {
        pnMensagem->setStyleSheet(u"color: red"_s);
        pnMensagem->setText(u"Nenhum pedido foi encontrado."_s);
        return;
    }
    pnMensagem->setStyleSheet(u"color: blue"_s);
    pnMensagem->setText(u"Foram encontrados "_s + QString::number(n) + u" itens de pedidos."_s);
    btConfirma->setEnabled(true);
}

void TfrmBuscaPedidos::btConfirmaClick()
{
    // F12 calls this method directly, so the button's state has to be tested here as well.
    if (!Dados || !btConfirma->isEnabled())
        return;
    Query &itens = *Dados->Item;
    if (!itens.Active())
        itens.Open();
    Query &achados = *Dados->qrDin_BuscaPedidos;
    if (itens.Editing())
        itens.Post();
    // the lines go in at the current row, one after the other in the orders' item order
    int posicao = itens.IsEmpty() ? 1 : itens.RecNo();
    for (achados.First(); !achados.Eof(); achados.Next()) {
        if (itens.Editing())
            itens.Post();
        if (posicao > itens.RecordCount()) {
            itens.Append();
        } else {
            itens.SetRecNo(posicao);
            itens.Insert();
        }
        // ResolveItem receives only the codes, so the new line must exist and be current before
        // the call. When it refuses the product the line is deleted and posicao stays, which gives
        // the same place to the next item.
        itens.Post();
        if (ResolveItem && !ResolveItem(achados.FieldByName(u"REFPRO"_s).AsString(),
                                        achados.FieldByName(u"CODBUS"_s).AsString())) {
            itens.Delete();
            continue;
        }
        ++posicao;
    }
    if (AposConfirmar)
        AposConfirmar();
    accept();
}

void TfrmBuscaPedidos::done(int r)
{
    try {
        IniFile ini(ArquivoIni());
        // The whole section is erased first, so that it holds nothing but the key written next.
        ini.EraseSection(Secao());
        ini.WriteString(Secao(), kChaveAutorizados, autorizados_);
    } catch (const std::exception &) {
        // the choice is only a convenience
    }
    QDialog::done(r);
}

bool TfrmBuscaPedidos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        switch (tecla->key()) {
        case Qt::Key_F4:
            btPesquisaClick();
            return true;
        case Qt::Key_F12:
            btConfirmaClick();
            return true;
        case Qt::Key_Escape: {
            // Esc inside a cell editor is passed on, so that it ends the typing instead of closing
            // the dialog.
            QWidget *foco = QApplication::focusWidget();
            if (foco && gdPedidos->isAncestorOf(foco) && foco != gdPedidos)
                return false;   // the order grid's cell editor takes its own Esc
            reject();
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            QWidget *foco = QApplication::focusWidget();
            bool grade = false;
            // The focus may be on an editor inside a grid, so the parents are searched too; within
            // a grid Enter keeps its usual meaning.
            for (QWidget *w = foco; w && w != this; w = w->parentWidget())
                grade = grade || qobject_cast<QAbstractItemView *>(w);
            if (!grade) {
                focusNextChild();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
