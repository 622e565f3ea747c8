// TfrmProduto: the sales-suggestion rules of the product and of each grade item (qrDin_SugVen,
// TT_CXG), shown as a scrolling list of rule panels (paSugVen) that each edit their own rule,
// and "&Sugere", which rebuilds the summary the points of sale read (TR_CXG) from the rules.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpro.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/widgets/waitcursor.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kPermissao = u"Usuário sem permissão \"288 - Acesso a sugerir ao vender\""_s;
const QString kPergunta = u"Confirma gerar tabela de produtos a serem sugeridos na venda?"_s;
const QString kConcluido = u"Concluído. Sugestões Geradas."_s;
const QString kFalhaTransacao = u"Não foi possível completar a Transação. Erro: "_s;
// The height one panel is designed for; paSugVenResize divides by it to decide how many fit.
constexpr int kAlturaPainel = 417;

// The rules of the product: the suggested item's reference and names, the brand's names, the
// suggested product's description and the rule's kind (0 rules, 1 one product, 2 one item).
const QStringList kTextoRegras{
    u"SELECT CXG.*, GRA.REFPRO, DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB,"_s,
    u"       CLI.NOMCLI, CLI.ULTNOM, PRO.DESMAT, PRO.ESPMAT,"_s,
    u"       CASE WHEN CXG.FILCXG IS NULL THEN '0' WHEN CXG.CORCXG IS NULL THEN '1' ELSE '2' END AS HABILITA"_s,
    u"  FROM TT_CXG CXG"_s,
    u"       LEFT JOIN TT_GRA GRA ON GRA.FILMAT = CXG.FILCXG AND GRA.CODMAT = CXG.CODCXG"_s,
    u"                           AND GRA.CODCOR = CXG.CORCXG AND GRA.CODTAM = CXG.TAMCXG"_s,
    u"       LEFT JOIN TT_DIV DIV ON DIV.CODITE = CXG.CORCXG"_s,
    u"       LEFT JOIN TT_SUB SUB ON SUB.CODITE = CXG.TAMCXG"_s,
    u"       LEFT JOIN TT_CLI CLI ON CLI.FILCLI = CXG.FILMAR AND CLI.CODCLI = CXG.CODMAR"_s,
    u"       LEFT JOIN TT_PRO PRO ON PRO.FILMAT = CXG.FILCXG AND PRO.CODMAT = CXG.CODCXG"_s,
    u" WHERE CXG.FILMAT = :FILMAT"_s,
    u"   AND CXG.CODMAT = :CODMAT"_s,
    u" ORDER BY CXG.CODFIL, CXG.SEQUEN"_s,
};

// The panel's fields: component name and the rule's column shown (empty: none).
struct Campo {
    const char *nome;
    const char *coluna;
};
// The hidden model panel and each rule panel use these same names, and items are copied by
// matching them. montaPaineisSugestao uses the combos it finds without a null test, so a name
// added here needs its combo created there.
const Campo kCombos[] = {{"cbFilialProduto", "FILCXG"}, {"cbFilialMarca", "FILMAR"}, {"cbClass1", "CLASS1"},
                         {"cbClass2", "CLASS2"},         {"cbClass3", "CLASS3"},      {"cbClass4", "CLASS4"},
                         {"cbDepartamento", "DEPART"}};
const Campo kEdicoes[] = {{"cdCodigoProduto", "CODCXG"}, {"cdRefPro", "REFPRO"},   {"cdCodigoMarca", "CODMAR"},
                          {"dbDESMAT", "DESMAT"},        {"dbESPMAT", "ESPMAT"},   {"dbITEDIV", "ITEDIV"},
                          {"dbITESUB", "ITESUB"},        {"dbNOMCLI", "NOMCLI"}};
// The fields each mode opens.
const QStringList kRegra{u"cbClass1"_s, u"cbClass2"_s, u"cbClass3"_s, u"cbClass4"_s, u"cbDepartamento"_s,
                         u"cbFilialMarca"_s, u"cdCodigoMarca"_s, u"btCodigoMarca"_s};
const QStringList kProduto{u"cbFilialProduto"_s, u"cdCodigoProduto"_s, u"btCodigoProduto"_s};
const QStringList kItemGrade{u"cdRefPro"_s, u"btRefPro"_s};

Field &F(Query &q, const QString &campo) { return q.FieldByName(campo); }

// With no item selected the data is invalid and the text is used, which is how a branch typed by
// hand is read.
QString ValorCombo(const QComboBox *c)
{
    return c->currentData().isValid() ? c->currentData().toString() : c->currentText();
}

// The product's rules as the panels show them.
Query &Regras() { return *dmProduto->qrDin_SugVen; }

// The panel of the current rule: a rule being added has the panel after the stored ones.
int LinhaAtual()
{
    Query &q = Regras();
    if (!q.Active())
        return -1;
    // Panels count from 0 and RecNo from 1, so record 3 is panel 2. With 4 stored rules, one being
    // added is panel 4, right after panels 0 to 3.
    return q.State() == DataSetState::Insert ? q.RecordCount() : q.RecNo() - 1;
}

// The panels a list of rules needs: one more while a rule is being added.
int LinhasComNova()
{
    Query &q = Regras();
    if (!q.Active())
        return 0;
    // The row being inserted is not yet in RecordCount: 4 stored rules and a new one need 5
    // panels.
    return q.RecordCount() + (q.State() == DataSetState::Insert ? 1 : 0);
}

// Runs the action for the events of one type of the widgets it watches.
class Observador : public QObject {
public:
    // The object only reacts on widgets where the caller installs it as event filter. Being a
    // child of dono, it goes away together with it.
    Observador(QObject *dono, QEvent::Type tipo, std::function<void(QObject *)> acao)
        : QObject(dono), tipo_(tipo), acao_(std::move(acao))
    {
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == tipo_)
            acao_(objeto);
        // False lets the event go on to the widget, so watching focus or size does not take either
        // away from it.
        return false;
    }

private:
    QEvent::Type tipo_;
    std::function<void(QObject *)> acao_;
};

} // namespace

// ---------------------------------------------------------------- the panels

void TfrmProduto::criaSugestoes()
{
    // One widget holds the navigator and the panels for both scopes. FiltraSugestoesVenda moves it
    // between the product's tab and the grade tab, so there is a single set of panels over a
    // single query.
    paSugVen = new QWidget(this);
    paSugVen->setObjectName(u"paSugVen"_s);
    auto *layout = new QVBoxLayout(paSugVen);
    layout->setContentsMargins(0, 0, 0, 0);
    // the navigator
    auto *nv = new QWidget(paSugVen);
    nv->setObjectName(u"nvSug"_s);
    auto *nvLayout = new QHBoxLayout(nv);
    nvLayout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *nome, *texto, *dica;
    } botoes[] = {{"nvSugFirst", "|<", "Primeira regra"}, {"nvSugPrior", "<", "Regra anterior"},
                  {"nvSugNext", ">", "Próxima regra"},    {"nvSugLast", ">|", "Última regra"},
                  {"nvSugInsert", "+", "Inclui regra"},   {"nvSugDelete", "-", "Exclui regra"},
                  {"nvSugPost", "✓", "Grava regra"},      {"nvSugCancel", "x", "Cancela alteração"}};
    for (const auto &b : botoes) {
        auto *bt = new QToolButton(nv);
        bt->setObjectName(QString::fromLatin1(b.nome));
        bt->setText(QString::fromUtf8(b.texto));
        bt->setToolTip(QString::fromUtf8(b.dica));
        nvLayout->addWidget(bt);
        const QString nome = bt->objectName();
        connect(bt, &QAbstractButton::clicked, this, [this, nome] {
            try {
                Query &q = Regras();
                if (nome == u"nvSugPost"_s) {
                    // Leaving the field may already have posted the rule through its exit action,
                    // so nvSugPostClick puts it back in edit before the post that follows.
                    nvSugPostClick();
                    q.Post();
                    return;
                }
                // Cancel is handled before nvSugestaoClick on purpose: dropping the focus would
                // run the field's exit action, which can look up and post the very text the user
                // wants to discard.
                if (nome == u"nvSugCancel"_s) {
                    if (q.Editing())
                        q.Cancel();
                    return;
                }
                // The typed text must reach its own rule before the record moves; otherwise the
                // exit action would run with another rule as the current one.
                nvSugestaoClick();
                if (nome == u"nvSugFirst"_s)
                    q.First();
                else if (nome == u"nvSugPrior"_s)
                    q.Prior();
                else if (nome == u"nvSugNext"_s)
                    q.Next();
                else if (nome == u"nvSugLast"_s)
                    q.Last();
                else if (nome == u"nvSugInsert"_s)
                    q.Append();
                else if (nome == u"nvSugDelete"_s && !q.IsEmpty())
                    q.Delete();
            } catch (...) {
                // Moving, adding or deleting can post a pending rule and fail. The failure is
                // shown here because an exception must not pass out of a Qt slot.
                MostraFalha(std::current_exception());
            }
        });
    }
    nvLayout->addStretch();
    layout->addWidget(nv);
    auto *rolagem = new QScrollArea(paSugVen);
    rolagem->setObjectName(u"cgSugVen"_s);
    rolagem->setWidgetResizable(true);
    auto *lista = new QWidget(rolagem);
    lista->setObjectName(u"cgSugVenLista"_s);
    auto *listaLayout = new QVBoxLayout(lista);
    // The stretch stays last and pushes the panels to the top; montaPaineisSugestao inserts each
    // new panel just before it.
    listaLayout->addStretch();
    rolagem->setWidget(lista);
    layout->addWidget(rolagem, 1);
    cgSugVen = rolagem;
    // the combos the screen's showing fills, whose items every rule panel copies
    auto *modelo = new QWidget(paSugVen);
    // It must stay a direct child of paSugVen with this name, since montaPaineisSugestao searches
    // for it only at that level.
    modelo->setObjectName(u"paRegraModelo"_s);
    for (const Campo &c : kCombos)
        (new QComboBox(modelo))->setObjectName(QString::fromLatin1(c.nome));
    modelo->hide();
    ui->vlSugestao->addWidget(paSugVen);
    // The number and height of the visible panels depend on the height of this widget, so both are
    // worked out again at each resize.
    paSugVen->installEventFilter(new Observador(paSugVen, QEvent::Resize, [this](QObject *) { paSugVenResize(); }));
    connect(ui->sbGerarSug, &QAbstractButton::clicked, this, [this] { sbGerarSugClick(); });

    Query &q = *dm_->qrDin_SugVen;
    // The three signals that can change the number of rules rebuild the list, while recordChanged
    // repaints one panel. A rebuild creates or removes only the difference, so several signals in
    // a row do no harm.
    connect(&q, &Query::opened, this, [this] { montaPaineisSugestao(); });
    connect(&q, &Query::closed, this, [this] { montaPaineisSugestao(); });
    connect(&q, &Query::rowsChanged, this, [this] { montaPaineisSugestao(); });
    connect(&q, &Query::recordChanged, this, [this](int linha) { mostraRegraSugestao(linha); });
    // a rule added gets its panel at once; a rule posted gets it kept by the rows' change that
    // follows, and one cancelled loses it once the cancel is over
    connect(&q, &Query::stateChanged, this, [this] {
        // Starting an insert adds no stored row, so the panel for it has to be requested here. On
        // the way out the zero timer waits for the query to finish its own change of state.
        if (Regras().State() == DataSetState::Insert)
            montaPaineisSugestao();
        else
            QTimer::singleShot(0, this, [this] { montaPaineisSugestao(); });
    });
    // the product tab of the rules shown by the user: its permission and filter
    connect(ui->pcProduto, &QTabWidget::currentChanged, this, [this] {
        if (mudandoPagina_ == 0 && ui->pcProduto->currentWidget() == ui->tsSugVen)
            pcGradeChange(ui->pcProduto);
    });
    connect(&q, &Query::scrolled, this, [this] {
        const QList<QWidget *> paineis = PaineisSugestao();
        // The mark is set on all panels first and the border follows it. The style names the
        // panel's own object, so the labels inside, which are QFrames too, do not get a border.
        for (int i = 0; i < paineis.size(); ++i)
            paineis.at(i)->setProperty("atual", i == LinhaAtual());
        for (QWidget *p : paineis)
            p->setStyleSheet(p->property("atual").toBool() ? u"QFrame#%1 { border: 2px solid palette(highlight); }"_s.arg(p->objectName())
                                                           : QString());
    });
}

// The position in this list is the rule's visible row. That holds because panels are added and
// removed only at the end, and findChildren returns them in the order they were created.
QList<QWidget *> TfrmProduto::PaineisSugestao() const
{
    QList<QWidget *> paineis;
    if (!cgSugVen)
        return paineis;
    QWidget *lista = static_cast<QScrollArea *>(cgSugVen)->widget();
    // A removed panel lives on until the event loop deletes it; the removido mark keeps it from
    // being counted as a rule meanwhile.
    for (QWidget *w : lista->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->property("painelRegra").toBool() && !w->property("removido").toBool())
            paineis << w;
    return paineis;
}

// One panel per visible rule, each showing its rule; panels beyond the rules go.
void TfrmProduto::montaPaineisSugestao()
{
    if (!cgSugVen)
        return;
    // Hiding or filling panels can move the focus, and the focus and exit handlers do nothing
    // while this is above zero. It is a counter because a rebuild may start inside another one.
    ++montandoPaineis_;
    const auto fim = qScopeGuard([this] { --montandoPaineis_; });
    Query &q = Regras();
    const int linhas = LinhasComNova();
    QWidget *lista = static_cast<QScrollArea *>(cgSugVen)->widget();
    auto *listaLayout = static_cast<QVBoxLayout *>(lista->layout());
    QList<QWidget *> paineis = PaineisSugestao();
    // With 5 panels and 3 rules the last two go, whichever rules were deleted, because the
    // remaining ones are filled again below. The deletion is deferred since the call may come from
    // a signal of a widget inside the panel.
    while (paineis.size() > linhas) {
        QWidget *p = paineis.takeLast();
        p->setProperty("removido", true);
        p->hide();
        p->deleteLater();
    }
    // the combos a new panel offers: those the screen's showing filled on the first panel made
    QWidget *modelo = paSugVen->findChild<QWidget *>(u"paRegraModelo"_s, Qt::FindDirectChildrenOnly);
    while (paineis.size() < linhas) {
        auto *painel = new QFrame(lista);
        // Names run from 1 by position, so the panel of row 0 is paRegra1. The current rule's
        // border is selected by this name.
        painel->setObjectName(u"paRegra%1"_s.arg(paineis.size() + 1));
        painel->setProperty("painelRegra", true);
        painel->setFrameShape(QFrame::StyledPanel);
        auto *grade = new QGridLayout(painel);
        auto *sugestao = new QGroupBox(u"Sugestão"_s, painel);
        auto *ls = new QHBoxLayout(sugestao);
        ls->addWidget(new QLabel(u"Tipo"_s, sugestao));
        auto *tipo = new QComboBox(sugestao);
        tipo->setObjectName(u"cbHabilita"_s);
        // The positions 0, 1 and 2 must equal the values of HABILITA: the handler below stores the
        // index chosen, and mostraRegraSugestao turns the stored value back into an index.
        tipo->addItem(u"Regras"_s, u"0"_s);
        tipo->addItem(u"Unico Produto"_s, u"1"_s);
        tipo->addItem(u"Unico Item de Grade"_s, u"2"_s);
        ls->addWidget(tipo, 1);
        grade->addWidget(sugestao, 0, 0, 1, 2);

        auto *geral = new QGroupBox(u"Geral"_s, painel);
        auto *lg = new QGridLayout(geral);
        const auto edicao = [geral](const char *nome, bool somenteLeitura) {
            auto *e = new QLineEdit(geral);
            e->setObjectName(QString::fromLatin1(nome));
            e->setReadOnly(somenteLeitura);
            return e;
        };
        const auto botao = [geral](const char *nome) {
            auto *b = new QToolButton(geral);
            b->setObjectName(QString::fromLatin1(nome));
            b->setText(u"..."_s);
            return b;
        };
        const auto combo = [](QWidget *dono, const char *nome) {
            auto *c = new QComboBox(dono);
            c->setObjectName(QString::fromLatin1(nome));
            return c;
        };
        lg->addWidget(new QLabel(u"Código do Produto"_s, geral), 0, 0);
        // the branches are offered and may be typed
        lg->addWidget(combo(geral, "cbFilialProduto"), 0, 1);
        // An editable combo carries its own line edit, which the loop over the panel's children
        // below also watches for focus.
        painel->findChild<QComboBox *>(u"cbFilialProduto"_s)->setEditable(true);
        lg->addWidget(edicao("cdCodigoProduto", false), 0, 2);
        lg->addWidget(botao("btCodigoProduto"), 0, 3);
        lg->addWidget(new QLabel(u"Ref. Item Grade"_s, geral), 1, 0);
        lg->addWidget(edicao("cdRefPro", false), 1, 1, 1, 2);
        lg->addWidget(botao("btRefPro"), 1, 3);
        lg->addWidget(edicao("dbDESMAT", true), 2, 0, 1, 4);
        lg->addWidget(edicao("dbESPMAT", true), 3, 0, 1, 4);
        lg->addWidget(edicao("dbITEDIV", true), 4, 0, 1, 2);
        lg->addWidget(edicao("dbITESUB", true), 4, 2, 1, 2);
        lg->addWidget(new QLabel(u"Código do Produtor"_s, geral), 5, 0);
        lg->addWidget(combo(geral, "cbFilialMarca"), 5, 1);
        painel->findChild<QComboBox *>(u"cbFilialMarca"_s)->setEditable(true);
        lg->addWidget(edicao("cdCodigoMarca", false), 5, 2);
        lg->addWidget(botao("btCodigoMarca"), 5, 3);
        lg->addWidget(edicao("dbNOMCLI", true), 6, 0, 1, 4);
        grade->addWidget(geral, 1, 0);

        auto *classes = new QGroupBox(u"Classes"_s, painel);
        auto *lc = new QGridLayout(classes);
        for (int i = 1; i <= 4; ++i)
            lc->addWidget(combo(classes, QStringLiteral("cbClass%1").arg(i).toLatin1().constData()), i - 1, 0, 1, 2);
        lc->addWidget(new QLabel(u"Departamento:"_s, classes), 4, 0);
        lc->addWidget(combo(classes, "cbDepartamento"), 4, 1);
        grade->addWidget(classes, 1, 1);

        // the combos' items as the screen's showing filled them on the model panel
        if (modelo)
            for (const Campo &c : kCombos) {
                // The items are copied once, when the panel is made. Filling the model again later
                // does not change panels that already exist.
                auto *de = modelo->findChild<QComboBox *>(QString::fromLatin1(c.nome));
                auto *para = painel->findChild<QComboBox *>(QString::fromLatin1(c.nome));
                if (!de || !para)
                    continue;
                for (int i = 0; i < de->count(); ++i)
                    para->addItem(de->itemText(i), de->itemData(i));
            }
        // Qt selects the first item added to an empty combo, so the selection is cleared;
        // otherwise a rule without a value would seem to have one.
        for (const Campo &c : kCombos)
            painel->findChild<QComboBox *>(QString::fromLatin1(c.nome))->setCurrentIndex(-1);

        // the panel's own rule becomes the current one before any of its fields acts; the
        // form's keys work in its fields
        QPointer<QFrame> p(painel);
        // The panel is held by QPointer because the handlers can still be called around its
        // removal, and they give up when it is null.
        auto *foco = new Observador(painel, QEvent::FocusIn, [this, p](QObject *) {
            if (!p || montandoPaineis_)
                return;
            try {
                tornaAtualSugestao(p);
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
        // Only the children that exist at this point are watched. A field created after this loop
        // would neither make its rule current nor receive the form's keys.
        for (QWidget *w : painel->findChildren<QWidget *>()) {
            w->installEventFilter(this);
            w->installEventFilter(foco);
        }
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // filling a panel does not write back to the rule.
        connect(tipo, &QComboBox::activated, this, [this, p] {
            if (!p)
                return;
            try {
                tornaAtualSugestao(p);
                Query &q = Regras();
                if (!q.Editing())
                    q.Edit();
                // The kind is written before cbHabilitaChange runs, so the row and the fields
                // opened on the panel agree.
                F(q, u"HABILITA"_s).SetValue(QString::number(p->findChild<QComboBox *>(u"cbHabilita"_s)->currentIndex()));
                cbHabilitaChange();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
        for (const Campo &c : kCombos) {
            // These two branches are not written on their own. They are read together with the
            // code beside them, in cdCodigoProdutoExit and cdCodigoMarcaExit, since a branch
            // without its code names nothing.
            if (QString::fromLatin1(c.nome) == u"cbFilialProduto"_s || QString::fromLatin1(c.nome) == u"cbFilialMarca"_s)
                continue;
            auto *cb = painel->findChild<QComboBox *>(QString::fromLatin1(c.nome));
            const QString coluna = QString::fromLatin1(c.coluna);
            connect(cb, &QComboBox::activated, this, [this, p, cb, coluna] {
                if (!p)
                    return;
                try {
                    tornaAtualSugestao(p);
                    Query &q = Regras();
                    if (!q.Editing())
                        q.Edit();
                    // The item's data is preferred and keeps its type; the text serves for items
                    // that were added without data.
                    F(q, coluna).SetValue(cb->currentData().isValid() ? cb->currentData() : QVariant(cb->currentText()));
                } catch (...) {
                    MostraFalha(std::current_exception());
                }
            });
        }
        const auto saida = [this, p](const char *nome, void (TfrmProduto::*acao)()) {
            auto *e = p->findChild<QLineEdit *>(QString::fromLatin1(nome));
            connect(e, &QLineEdit::editingFinished, this, [this, p, e, acao] {
                // Passing through a field without typing does nothing. The flag matters because
                // editingFinished also fires when the user only leaves the field.
                if (!p || !e->isModified() || montandoPaineis_)
                    return;
                // Cleared before the action, because the action may open a search window, and the
                // loss of focus would fire editingFinished again and repeat the lookup.
                e->setModified(false);
                try {
                    tornaAtualSugestao(p);
                    (this->*acao)();
                } catch (...) {
                    MostraFalha(std::current_exception());
                }
            });
        };
        saida("cdCodigoProduto", &TfrmProduto::cdCodigoProdutoExit);
        saida("cdRefPro", &TfrmProduto::cdRefProExit);
        saida("cdCodigoMarca", &TfrmProduto::cdCodigoMarcaExit);
        // The buttons need no test of modified text: a click is always a request to search,
        // whatever the field holds.
        const auto dialogo = [this, p](const char *nome, void (TfrmProduto::*acao)()) {
            connect(p->findChild<QToolButton *>(QString::fromLatin1(nome)), &QAbstractButton::clicked, this,
                    [this, p, acao] {
                        if (!p)
                            return;
                        try {
                            tornaAtualSugestao(p);
                            (this->*acao)();
                        } catch (...) {
                            MostraFalha(std::current_exception());
                        }
                    });
        };
        dialogo("btCodigoProduto", &TfrmProduto::cdCodigoProdutoCustomDlg);
        dialogo("btRefPro", &TfrmProduto::cdRefProCustomDlg);
        dialogo("btCodigoMarca", &TfrmProduto::cdCodigoMarcaCustomDlg);

        // The last place in the layout belongs to the stretch, so count() - 1 puts the panel after
        // the others and before it.
        listaLayout->insertWidget(listaLayout->count() - 1, painel);
        paineis << painel;
    }
    // All panels are filled again, not only the new ones, since after a delete or a new filter
    // each position may stand for a different rule.
    for (int i = 0; i < linhas; ++i)
        mostraRegraSugestao(i);
    paSugVenResize();
}

// The values of the rule in that visible row on its panel, and the fields its kind opens.
void TfrmProduto::mostraRegraSugestao(int linha)
{
    const QList<QWidget *> paineis = PaineisSugestao();
    Query &q = Regras();
    // recordChanged can name a row whose panel has not been built yet; it is ignored here and
    // filled by the rebuild.
    if (linha < 0 || linha >= paineis.size() || !q.Active() || linha >= LinhasComNova())
        return;
    QWidget *painel = paineis.at(linha);
    // the rule being edited or added shows its values as typed
    const bool atual = q.Editing() && linha == LinhaAtual();
    const auto valor = [&q, linha, atual](const char *coluna) {
        const Field *f = q.FindField(QString::fromLatin1(coluna));
        if (!f)
            return QVariant();
        // For the other rules ValueAt reads by row and leaves the current record where it is, so
        // painting the list does not scroll the query.
        return atual ? f->Value() : q.ValueAt(linha, f->Index());
    };
    for (const Campo &c : kEdicoes) {
        auto *e = painel->findChild<QLineEdit *>(QString::fromLatin1(c.nome));
        // The field with the focus is left alone, so that a repaint does not wipe out what is
        // being typed.
        if (e && !e->hasFocus()) {
            e->setText(valor(c.coluna).toString().trimmed());
            e->setModified(false);
        }
    }
    for (const Campo &c : kCombos) {
        auto *cb = painel->findChild<QComboBox *>(QString::fromLatin1(c.nome));
        const QVariant v = valor(c.coluna);
        // Three attempts, in order: the data as stored, the data without outer spaces, and the
        // visible text. A stored "3 " finds the item whose data is "3" on the second one. Null
        // goes straight to no selection.
        int i = v.isNull() ? -1 : cb->findData(v.toString());
        if (i < 0 && !v.isNull())
            i = cb->findData(v.toString().trimmed());
        if (i < 0 && !v.isNull())
            i = cb->findText(v.toString().trimmed());
        cb->setCurrentIndex(i);
    }
    auto *tipo = painel->findChild<QComboBox *>(u"cbHabilita"_s);
    const QString habilita = valor("HABILITA").toString();
    // A value of 2 selects the third entry, while a rule without a kind shows none.
    tipo->setCurrentIndex(habilita.isEmpty() ? -1 : habilita.toInt());
    // the panel's fields by its own rule's kind (the current rule's by ConfiguraSugestao)
    QString modo;
    // The mode stays empty when the product can be neither changed nor added, and an empty mode
    // closes the three lists below.
    if (!habilita.isEmpty() && (podeAlterar_ || ProdutoNovo))
        modo = habilita == u"0"_s ? u"REGRA"_s : habilita == u"1"_s ? u"PRODUTO"_s : u"ITEMGRADE"_s;
    const auto habilitaLista = [painel](const QStringList &nomes, bool on) {
        for (const QString &n : nomes)
            if (auto *w = painel->findChild<QWidget *>(n))
                HabilitaCampo(w, on);
    };
    // Each list is switched on or off every time, so going from kind 0 to kind 1 opens the
    // product's fields and also closes the brand and class ones.
    habilitaLista(kRegra, modo == u"REGRA"_s);
    habilitaLista(kProduto, modo == u"PRODUTO"_s);
    habilitaLista(kItemGrade, modo == u"ITEMGRADE"_s);
    // The kind does not depend on the mode; if it did, a rule without a kind could not be given
    // one.
    HabilitaCampo(tipo, podeAlterar_ || ProdutoNovo);
}

// Called before each action of a panel, since those actions write to the current rule and not to a
// panel of their own. If posting the previous rule throws, the caller shows the message and the
// record does not move.
void TfrmProduto::tornaAtualSugestao(QWidget *painel)
{
    const int linha = PaineisSugestao().indexOf(painel);
    Query &q = Regras();
    if (linha < 0 || !q.Active() || linha == LinhaAtual())
        return;
    // The pending rule is posted before moving. With 4 stored rules and a new one in edit, a click
    // on panel 1 first stores the new rule and then goes to record 2.
    if (q.Editing())
        q.Post();
    // The panel may be the one of a rule being added, or the post may have changed the number of
    // rows; past the stored rules there is no record to go to.
    if (linha >= q.RecordCount())
        return;
    q.SetRecNo(linha + 1);
    ConfiguraSugestao(q.IsEmpty() ? QString() : F(q, u"HABILITA"_s).AsString());
}

void TfrmProduto::paSugVenResize()
{
    if (!paSugVen || !cgSugVen)
        return;
    const int altura = paSugVen->height();
    // Rounded to the nearest and never below 1: a height of 1000 gives 1000 / 417 = 2.4, so 2
    // panels, and a height of 100 would give 0 and becomes 1.
    paineisVisiveis_ = qMax(1, int(std::lround(double(altura) / kAlturaPainel)));
    // the panels share the visible height
    const int porPainel = static_cast<QScrollArea *>(cgSugVen)->viewport()->height() / paineisVisiveis_;
    // A viewport of 980 shared by 2 panels gives 490 each. The floor is 208, half of 417 in whole
    // numbers, and below it the list scrolls instead of squeezing the fields.
    for (QWidget *p : PaineisSugestao())
        p->setMinimumHeight(qMax(kAlturaPainel / 2, porPainel));
}

// ---------------------------------------------------------------- loading and filtering

void TfrmProduto::CarregaSugestoesVenda()
{
    Query &q = *dm_->qrDin_SugVen;
    // Closed before the text changes; closing and opening both signal a rebuild, so the panels of
    // the previous product go and the new ones come without a call from here.
    q.Close();
    {
        TSqlAdd sql(q);
        for (const QString &linha : kTextoRegras)
            sql.Add(linha);
    }
    // The key comes from the current record of Produto, so that record must already be the product
    // wanted. The parameters are set after the text because the text declares them.
    q.ParamByName(u"FILMAT"_s).SetAsString(F(*dm_->Produto, u"FILMAT"_s).AsString());
    q.ParamByName(u"CODMAT"_s).SetAsString(F(*dm_->Produto, u"CODMAT"_s).AsString());
    q.Open();
    ConfiguraSugestao(q.IsEmpty() ? QString() : F(q, u"HABILITA"_s).AsString());
}

// Chooses which rules are listed and where the list is shown. Rules with neither colour nor size
// belong to the product as a whole; those with both belong to one grade item.
void TfrmProduto::FiltraSugestoesVenda()
{
    Query &q = *dm_->qrDin_SugVen;
    // The filter is off while its text changes and is applied once at the end.
    q.SetFiltered(false);
    QLayout *destino = ui->vlSugestao;
    if (ui->pcGeral->currentWidget() == ui->tsgrade) {
        Query &g = *dm_->Grade;
        const QString cor = g.Active() && !g.IsEmpty() ? F(g, u"CODCOR"_s).AsString().trimmed() : QString();
        const QString tam = g.Active() && !g.IsEmpty() ? F(g, u"CODTAM"_s).AsString().trimmed() : QString();
        // Colour 3 and size 12 give CODCOR = '3' AND CODTAM = '12'. Without a current grade item
        // the filter is the same one used outside the grade tab.
        if (!cor.isEmpty() && !tam.isEmpty())
            q.SetFilter(u"CODCOR = '"_s + cor + u"'"_s + u" AND CODTAM = "_s + u"'"_s + tam + u"'"_s
                        + u" AND CODCOR IS NOT NULL AND CODTAM IS NOT NULL"_s);
        else
            q.SetFilter(u"CODCOR IS NULL AND CODTAM IS NULL"_s);
        destino = ui->laSugVen;
    } else {
        q.SetFilter(u"CODCOR IS NULL AND CODTAM IS NULL"_s);
    }
    // The list is moved only when it is on the other page; adding it to the new layout also
    // changes its parent. Both layouts must be box layouts for this cast.
    if (paSugVen && paSugVen->parentWidget() != destino->parentWidget())
        static_cast<QBoxLayout *>(destino)->addWidget(paSugVen);
    q.SetFiltered(true);
    // The filter may have put another rule in the current position, so the fields are opened again
    // by that rule's kind.
    ConfiguraSugestao(!q.Active() || q.IsEmpty() ? QString() : F(q, u"HABILITA"_s).AsString());
}

// ---------------------------------------------------------------- the rule's kind

void TfrmProduto::ConfiguraSugestao(const QString &tipo)
{
    Query &q = *dm_->qrDin_SugVen;
    // An empty query is still worth configuring while its first rule is being added, as that rule
    // already has a panel.
    if (!q.Active() || (q.IsEmpty() && q.State() != DataSetState::Insert)) {
        HabilitaCamposSugestao(QString());
        return;
    }
    if (!tipo.isEmpty() && (podeAlterar_ || ProdutoNovo)) {
        // Kind 0 opens the brand and class fields, 1 the product code and 2 the grade reference.
        // Another value closes them all.
        if (tipo == u"0"_s)
            HabilitaCamposSugestao(u"REGRA"_s);
        else if (tipo == u"1"_s)
            HabilitaCamposSugestao(u"PRODUTO"_s);
        else if (tipo == u"2"_s)
            HabilitaCamposSugestao(u"ITEMGRADE"_s);
        else
            HabilitaCamposSugestao(QString());
        return;
    }
    HabilitaCamposSugestao(QString());
}

// Only the current rule's panel is touched, so its record must be the current one before the call.
// An empty mode closes the three lists and leaves the kind combo as it is.
void TfrmProduto::HabilitaCamposSugestao(const QString &modo)
{
    const QList<QWidget *> paineis = PaineisSugestao();
    const int linha = LinhaAtual();
    if (linha < 0 || linha >= paineis.size())
        return;
    QWidget *painel = paineis.at(linha);
    const auto habilita = [painel](const QStringList &nomes, bool on) {
        for (const QString &n : nomes)
            if (auto *w = painel->findChild<QWidget *>(n))
                HabilitaCampo(w, on);
    };
    habilita(kRegra, modo == u"REGRA"_s);
    habilita(kProduto, modo == u"PRODUTO"_s);
    habilita(kItemGrade, modo == u"ITEMGRADE"_s);
}

void TfrmProduto::cbHabilitaChange()
{
    Query &q = *dm_->qrDin_SugVen;
    // During an edit the choice on the panel rules, and its index is the kind itself. Outside one,
    // the value stored in the row is used.
    if (q.Editing()) {
        const QList<QWidget *> paineis = PaineisSugestao();
        const int linha = LinhaAtual();
        auto *tipo = linha >= 0 && linha < paineis.size() ? paineis.at(linha)->findChild<QComboBox *>(u"cbHabilita"_s)
                                                          : nullptr;
        ConfiguraSugestao(tipo && tipo->currentIndex() >= 0 ? QString::number(tipo->currentIndex()) : QString());
    } else {
        ConfiguraSugestao(q.IsEmpty() ? QString() : F(q, u"HABILITA"_s).AsString());
    }
}

// ---------------------------------------------------------------- what a rule suggests

namespace {
// Null when there is no current rule or its panel has not been built, so callers test it before
// reading fields.
QWidget *PainelAtual(const QList<QWidget *> &paineis)
{
    const int linha = LinhaAtual();
    return linha >= 0 && linha < paineis.size() ? paineis.at(linha) : nullptr;
}
} // namespace

void TfrmProduto::cdRefProExit()
{
    QWidget *painel = PainelAtual(PaineisSugestao());
    const QString texto = painel ? painel->findChild<QLineEdit *>(u"cdRefPro"_s)->text() : QString();
    // Leaving the reference blank neither starts a search nor opens the rule for edit.
    if (texto.trimmed().isEmpty())
        return;
    Query &q = Regras();
    if (!q.Editing())
        q.Edit();
    F(q, u"REFPRO"_s).SetValue(texto);
    LocalizaItemSugestao(F(q, u"REFPRO"_s).AsString());
}

void TfrmProduto::cdRefProCustomDlg()
{
    Query &q = Regras();
    if (!q.Editing())
        q.Edit();
    // An empty reference tells the search that nothing was typed, so the item has to be chosen
    // there.
    LocalizaItemSugestao(QString());
}

// Points the current rule to one grade item by filling its four key columns. With CORCXG filled,
// the query in kTextoRegras reads the rule back as kind 2. It answers false before changing the
// key when the search or the key lookup fails.
bool TfrmProduto::LocalizaItemSugestao(const QString &referencia)
{
    // 1. and 2.
    QString refpro = referencia.trimmed();
    // The search receives the typed reference and leaves in the same variable the one chosen,
    // which the key lookup then uses.
    if (!LocalizaGrade(refpro, false))
        return false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    // The search form may not exist, so it is tested before being asked for the key of the
    // reference.
    if (!frmAchaGra || !frmAchaGra->ObtemChaveGrade(refpro, filmat, codmat, codcor, codtam))
        return false;
    // 3.
    Query &q = Regras();
    {
        q.DisableControls();
        // Created right after the controls are turned off, so they come back even if a write or
        // the post throws.
        const auto volta = qScopeGuard([&q] { q.EnableControls(); });
        if (!q.Editing())
            q.Edit();
        F(q, u"FILCXG"_s).SetValue(filmat);
        F(q, u"CODCXG"_s).SetValue(codmat);
        F(q, u"CORCXG"_s).SetValue(codcor);
        F(q, u"TAMCXG"_s).SetValue(codtam);
        q.Post();
    }
    // 4. the item's names
    Query &busca = *dm_->BuscaRef;
    busca.Close();
    busca.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    busca.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    busca.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    busca.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    busca.Open();
    // The post of the key ended the edit; the names go in a second one, after BuscaRef has been
    // opened with that key.
    q.Edit();
    // A column the query lacks, or an empty result, writes null, so names of the former item do
    // not stay beside the new key.
    const auto copia = [&](const char *de, const char *para) {
        const Field *f = busca.FindField(QString::fromLatin1(de));
        F(q, QString::fromLatin1(para)).SetValue(f && !busca.IsEmpty() ? f->Value() : QVariant());
    };
    copia("ESPMAT", "ESPMAT");
    copia("DESMAT", "DESMAT");
    // The division and subdivision have other names in BuscaRef than in the rule, so they cannot
    // be copied by a single name.
    copia("NOMITDIV", "ITEDIV");
    copia("NOMITSUB", "ITESUB");
    copia("REFPRO", "REFPRO");
    q.Post();
    busca.Close();
    return true;
}

void TfrmProduto::cdCodigoProdutoExit()
{
    QWidget *painel = PainelAtual(PaineisSugestao());
    if (!painel)
        return;
    const QString texto = painel->findChild<QLineEdit *>(u"cdCodigoProduto"_s)->text().trimmed();
    if (texto.isEmpty())
        return;
    // The code is filled with spaces on the left up to 5 characters, so "42" becomes "   42"; a
    // longer text goes unchanged.
    LocalizaProdutoSugestao(ValorCombo(painel->findChild<QComboBox *>(u"cbFilialProduto"_s)),
                            texto.rightJustified(5, u' '));
}

// With branch and code empty the direct check is skipped and the user goes straight to the search.
void TfrmProduto::cdCodigoProdutoCustomDlg() { LocalizaProdutoSugestao(QString(), QString()); }

// Points the current rule to a whole product. The rule is posted in every outcome, also when the
// search is given up, in which case its product columns remain cleared.
void TfrmProduto::LocalizaProdutoSugestao(const QString &filial, const QString &codigo)
{
    Query &q = Regras();
    // 1.
    if (!q.Editing())
        q.Edit();
    // Colour and size go as well: a CORCXG left from an earlier item would make the next load read
    // the rule as kind 2 and not as 1.
    for (const char *c : {"FILCXG", "CODCXG", "CORCXG", "TAMCXG", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "REFPRO"})
        F(q, QString::fromLatin1(c)).Clear();
    // 2.
    QString filmat = filial, codmat = codigo;
    // A complete key is checked first, so a valid code typed by hand opens no search. The search
    // comes only when the check fails or part of the key is blank.
    const bool confirmado = frmAchaPro && !filmat.trimmed().isEmpty() && !codmat.trimmed().isEmpty()
                            && frmAchaPro->ConfirmaProduto(filmat, codmat);
    if (!confirmado && !LocalizaProduto(filmat, codmat)) {
        // Both are emptied so that a code typed but not accepted is not written; the test below
        // then skips the writes.
        filmat.clear();
        codmat.clear();
    }
    // 3.
    if (!filmat.trimmed().isEmpty() && !codmat.trimmed().isEmpty()) {
        F(q, u"FILCXG"_s).SetValue(filmat);
        F(q, u"CODCXG"_s).SetValue(codmat);
        Query &busca = *dm_->BuscaPro;
        busca.Close();
        busca.ParamByName(u"FILMAT"_s).SetAsString(filmat);
        busca.ParamByName(u"CODMAT"_s).SetAsString(codmat);
        busca.Open();
        // If the product has no row here, its two names keep the null they got from the clearing
        // above.
        if (!busca.IsEmpty()) {
            F(q, u"DESMAT"_s).SetValue(F(busca, u"DESMAT"_s).Value());
            F(q, u"ESPMAT"_s).SetValue(F(busca, u"ESPMAT"_s).Value());
        }
        busca.Close();
    }
    // 4.
    q.Post();
}

void TfrmProduto::cdCodigoMarcaExit()
{
    QWidget *painel = PainelAtual(PaineisSugestao());
    if (!painel)
        return;
    const QString texto = painel->findChild<QLineEdit *>(u"cdCodigoMarca"_s)->text().trimmed();
    if (texto.isEmpty())
        return;
    // The brand's code is padded to 6 characters, one more than the product's, so "42" gets four
    // spaces in front.
    EscolheMarca(ValorCombo(painel->findChild<QComboBox *>(u"cbFilialMarca"_s)), texto.rightJustified(6, u' '),
                 u"SUGESTAO"_s);
}

void TfrmProduto::cdCodigoMarcaCustomDlg() { EscolheMarca(QString(), QString(), u"SUGESTAO"_s); }

// ---------------------------------------------------------------- navigator

void TfrmProduto::nvSugestaoClick()
{
    // A tool button does not take the focus when clicked, so the field being typed in would keep
    // its text. Clearing the focus fires editingFinished, which runs the field's exit action at
    // once.
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

// Prepares the current rule for the navigator's post and does not post it itself.
void TfrmProduto::nvSugPostClick()
{
    nvSugestaoClick();
    Query &q = Regras();
    // The exit action fired above may have posted the rule already, hence the return to edit. An
    // empty list has nothing to put in edit.
    if (q.Active() && !q.IsEmpty() && !q.Editing())
        q.Edit();
}

// ---------------------------------------------------------------- "&Sugere"

void TfrmProduto::sbGerarSugClick()
{
    // Text still in a field is passed to its rule first, so the rebuild does not start with a
    // lookup pending.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    if (!TemPermissao(288)) {
        ExibeMensagem(kPermissao, u"Aviso Permissão"_s, TipoMensagem::Aviso);
        return;
    }
    ProdutoNovo = false;
    if (ExibeMensagem(kPergunta, u"Confirmação"_s, TipoMensagem::Pergunta) != mb::IDYES)
        return;
    try {
        // It lives inside the try block, so the wait cursor is gone before a message from the
        // catch appears.
        WaitCursor espera;
        GeraSugestoesVenda(SharedDatabase());
    } catch (const std::exception &e) {
        const auto *bd = dynamic_cast<const EDatabaseError *>(&e);
        // The database error window takes only errors that carry an SQL state and are not a lock
        // timeout, and only if it exists. A timeout, which the table lock can cause when another
        // rebuild is running, gets the plain message.
        if (bd && !bd->SqlState().isEmpty() && !dynamic_cast<const ELockTimeout *>(bd) && TfrmMsgDBError::Instancia())
            TfrmMsgDBError::Instancia()->TrataExcecao(this, e, kFalhaTransacao);
        else
            ExibeMensagem(kFalhaTransacao + ExceptionText(e), u"Erro"_s, TipoMensagem::Aviso);
        return;
    }
    // Reached only after the commit, since the catch returns.
    ShowMessageBox(kConcluido, QString(), mb::OK);
}

// The three statements depend on their order: the lock keeps a second rebuild out, the delete
// empties the summary and the insert fills it again from TV_CXG.
void TfrmProduto::GeraSugestoesVenda(Connection &conexao)
{
    // a transaction already open on the connection keeps its own end: this work takes a savepoint
    UnitOfWork trabalho(conexao);
    // It uses the same connection as the unit of work, so its statements belong to that
    // transaction or savepoint.
    Query q(&conexao);
    // the selling programs go on reading the summary; a second rebuild waits here for the first
    // to end, then rebuilds from what that one left
    for (const QString &comando :
         {u"LOCK TABLE TR_CXG IN EXCLUSIVE MODE"_s, u"DELETE FROM TR_CXG"_s,
          u" INSERT INTO TR_CXG (FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG)"
          u" (SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG FROM TV_CXG)"_s}) {
        q.SQL().SetText(comando);
        q.ExecSQL();
    }
    // An exception in any of the statements leaves before this point, so an emptied summary is not
    // committed without its new rows.
    trabalho.Commit();
}
