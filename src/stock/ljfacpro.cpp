/*
 * Runs the modal window that gathers a product selection and has the data module generate a stock
 * inventory from it. DefineAcao prepares the lists, restores the choices kept from the last use
 * and opens the window; OK or F12 checks the title and sub-stock, and GeraInventario passes the
 * Selecao() snapshot to dm_. The window stays open on failure, conflict or an empty selection, and
 * closes only after a number was produced or the user cancels. Either a single product or the
 * group filters are in use, and the check box signals wired in MontaTela keep the two apart. The
 * file-level escolhas outlives each window and carries some fields to the next.
 */
#include "stock/ljfacpro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljfinvab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// List numbers given to PreencheComboDominio. The four class combos use their own index, 0 to 3,
// as the list number, so these two must stay outside that range.
constexpr int ListaFiliais = 31;
constexpr int ListaDepartamentos = 4;
const QString kAviso = u"Aviso"_s;
const QString kProblema = u"Algum problema ocorreu. Tente novamente."_s;

// What the window keeps between uses within the session.
struct Escolhas {
    // False until GuardaEscolhas has run once. While it is false PreparaAcao leaves the fields as
    // MontaTela built them, so the other defaults here are not applied to the screen.
    bool guardadas = false;
    QString titulo, filmat, codmat, desmat;
    bool produto = false;
    int quantidade = 20;
    bool comQuantidade = false, auditoria = false;
};
Escolhas escolhas;

QComboBox *combo(QWidget *pai, const QString &nome)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}
QLineEdit *edit(QWidget *pai, const QString &nome, int maximo = 0)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}
QCheckBox *check(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    return c;
}
// Pads a typed code with blanks on the left to the given width: "123" with width 5 becomes "
// 123". A blank text gives an empty string rather than five blanks, which lets callers test
// isEmpty(). A longer text is not cut.
QString esquerda(const QString &codigo, int largura)
{
    const QString t = codigo.trimmed();
    return t.isEmpty() ? QString() : t.rightJustified(largura, u' ');
}
// Returns a null QVariant when the combo's value is blank, so "nothing chosen" stays distinct from
// the code 0. Otherwise the trimmed text is converted, " 3" giving 3.
QVariant valor(const QComboBox *c)
{
    const QString v = ValorComboDominio(c);
    return v.trimmed().isEmpty() ? QVariant() : QVariant(v.trimmed().toInt());
}

} // namespace

// Puts guardadas back to false too, so the next PreparaAcao restores nothing.
void TfrmAcaoPro::EsqueceEscolhas() { escolhas = Escolhas(); }

TfrmAcaoPro::TfrmAcaoPro(QWidget *parent, TdmAcaoProd *dados) : QDialog(parent)
{
    setObjectName(u"frmAcaoPro"_s);
    setWindowTitle(u"Processa produtos"_s);
    // The module passed in wins, then the application's dmAcaoProd. If both are null the window
    // creates its own with itself as parent, and Qt deletes it with the window.
    dm_ = dados ? dados : (dmAcaoProd ? dmAcaoProd : new TdmAcaoProd(this));
    MontaTela();
    // Must come after MontaTela: findChildren walks the whole tree but finds only widgets that
    // already exist. A field added later would miss the F12, Escape and Enter handling in
    // eventFilter.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TfrmAcaoPro::~TfrmAcaoPro() = default;

// Builds the widgets first and wires them last, because the connections and the liga helper need
// the pointers set. The object names matter too: PreparaAcao finds the inventory panel by its
// name.
void TfrmAcaoPro::MontaTela()
{
    auto *raiz = new QVBoxLayout(this);
    pgAcao = new QTabWidget(this);
    pgAcao->setObjectName(u"pgAcao"_s);
    raiz->addWidget(pgAcao);

    // the product and the group filters
    auto *selecao = new QWidget(pgAcao);
    selecao->setObjectName(u"tsUnicoProduto"_s);
    auto *g = new QGridLayout(selecao);
    ckProduto = check(selecao, u"ckProduto"_s, u"Produto"_s);
    cbFilialProduto = combo(selecao, u"cbFilialProduto"_s);
    edProduto = edit(selecao, u"edProduto"_s, 5);
    btProduto = new QPushButton(u"..."_s, selecao);
    btProduto->setObjectName(u"btProduto"_s);
    lbProduto = new QLabel(selecao);
    lbProduto->setObjectName(u"lbProduto"_s);
    g->addWidget(ckProduto, 0, 0);
    g->addWidget(cbFilialProduto, 0, 1);
    g->addWidget(edProduto, 0, 2);
    g->addWidget(btProduto, 0, 3);
    g->addWidget(lbProduto, 0, 4);
    ckDesativados = check(selecao, u"ckDesativados"_s, u"Considerar produtos desativados"_s);
    g->addWidget(ckDesativados, 1, 0, 1, 5);

    gbGrupo = new QGroupBox(u"Grupo de Produtos"_s, selecao);
    gbGrupo->setObjectName(u"gbGrupo"_s);
    auto *gg = new QGridLayout(gbGrupo);
    ckDepartamento = check(gbGrupo, u"ckDepartamento"_s, u"Departamento"_s);
    cbDepartamento = combo(gbGrupo, u"cbDepartamento"_s);
    gg->addWidget(ckDepartamento, 0, 0);
    gg->addWidget(cbDepartamento, 0, 1, 1, 3);
    // Index i runs from 0 to 3 while names and captions run from 1 to 4: i = 0 gives ckClasse1 on
    // grid row 1, below the department on row 0. Row 5 onward is taken by the filters that follow.
    for (int i = 0; i < 4; ++i) {
        ckClasse[i] = check(gbGrupo, u"ckClasse%1"_s.arg(i + 1), u"Classe %1"_s.arg(i + 1));
        cbClasse[i] = combo(gbGrupo, u"cbClasse%1"_s.arg(i + 1));
        gg->addWidget(ckClasse[i], 1 + i, 0);
        gg->addWidget(cbClasse[i], 1 + i, 1, 1, 3);
    }
    ckProdutor = check(gbGrupo, u"ckProdutor"_s, u"Produtor"_s);
    cbFilialProdutor = combo(gbGrupo, u"cbFilialProdutor"_s);
    edProdutor = edit(gbGrupo, u"edProdutor"_s, 6);
    btProdutor = new QPushButton(u"..."_s, gbGrupo);
    btProdutor->setObjectName(u"btProdutor"_s);
    lbProdutor = new QLabel(gbGrupo);
    lbProdutor->setObjectName(u"lbProdutor"_s);
    gg->addWidget(ckProdutor, 5, 0);
    gg->addWidget(cbFilialProdutor, 5, 1);
    gg->addWidget(edProdutor, 5, 2);
    gg->addWidget(btProdutor, 5, 3);
    gg->addWidget(lbProdutor, 5, 4);
    ckFornecedor = check(gbGrupo, u"ckFornecedor"_s, u"Fornecedor"_s);
    cbFilialFornecedor = combo(gbGrupo, u"cbFilialFornecedor"_s);
    edFornecedor = edit(gbGrupo, u"edFornecedor"_s, 6);
    btFornecedor = new QPushButton(u"..."_s, gbGrupo);
    btFornecedor->setObjectName(u"btFornecedor"_s);
    lbFornecedor = new QLabel(gbGrupo);
    lbFornecedor->setObjectName(u"lbFornecedor"_s);
    gg->addWidget(ckFornecedor, 6, 0);
    gg->addWidget(cbFilialFornecedor, 6, 1);
    gg->addWidget(edFornecedor, 6, 2);
    gg->addWidget(btFornecedor, 6, 3);
    gg->addWidget(lbFornecedor, 6, 4);
    ckMarca = check(gbGrupo, u"ckMarca"_s, u"Marca"_s);
    edMarcaInicia = edit(gbGrupo, u"edMarcaInicia"_s, 60);
    edMarcaContem = edit(gbGrupo, u"edMarcaContem"_s, 60);
    for (QLineEdit *e : {edMarcaInicia, edMarcaContem})
        e->setValidator(new UpperCaseValidator(e));
    gg->addWidget(ckMarca, 7, 0);
    gg->addWidget(new QLabel(u"Inicia com"_s, gbGrupo), 7, 1);
    gg->addWidget(edMarcaInicia, 7, 2, 1, 3);
    gg->addWidget(new QLabel(u"Contém"_s, gbGrupo), 8, 1);
    gg->addWidget(edMarcaContem, 8, 2, 1, 3);
    g->addWidget(gbGrupo, 2, 0, 1, 5);
    pgAcao->addTab(selecao, u"Único Produto"_s);

    // the generation's own choices
    auto *inventario = new QWidget(pgAcao);
    // This panel is not a tab despite having pgAcao as first parent: it goes into the main layout
    // below the tabs, stays hidden, and is shown by PreparaAcao for action 1.
    inventario->setObjectName(u"tsInventario"_s);
    auto *gi = new QGridLayout(inventario);
    gi->addWidget(new QLabel(u"Título Inventário"_s, inventario), 0, 0);
    edTitulo = edit(inventario, u"edTitulo"_s, 40);
    gi->addWidget(edTitulo, 0, 1, 1, 2);
    gi->addWidget(new QLabel(u"Sub-estoque"_s, inventario), 1, 0);
    cbSubEstoque = combo(inventario, u"cbSubEstoque"_s);
    gi->addWidget(cbSubEstoque, 1, 1, 1, 2);
    ckTodosSubEstoques = check(inventario, u"ckTodosSubEstoques"_s, u"Considera todos os sub-estoques"_s);
    gi->addWidget(ckTodosSubEstoques, 2, 1, 1, 2);
    ckQuantidade = check(inventario, u"ckQuantidade"_s, u"Quantidade"_s);
    edQuantidade = new QSpinBox(inventario);
    edQuantidade->setObjectName(u"edQuantidade"_s);
    // The minimum of 1 keeps a chosen quantity apart from the 0 that Selecao() sends when the
    // check box is off.
    edQuantidade->setRange(1, 999999);
    edQuantidade->setValue(20);
    gi->addWidget(ckQuantidade, 3, 0);
    gi->addWidget(edQuantidade, 3, 1);
    ckAuditoria = check(inventario, u"ckAuditoria"_s, u"Auditoria"_s);
    gi->addWidget(ckAuditoria, 4, 0);
    lbObs = new QLabel(u"Obs.: Produtos do tipo KIT e com controle de \nembalagem serão desconsiderados."_s, inventario);
    lbObs->setObjectName(u"lbObs"_s);
    gi->addWidget(lbObs, 5, 0, 1, 3);
    gi->setRowStretch(6, 1);
    raiz->addWidget(inventario);
    inventario->setVisible(false);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    btOK = new QPushButton(u"O&K"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btCancela = new QPushButton(u"&Cancela"_s, this);
    btCancela->setObjectName(u"btCancela"_s);
    botoes->addWidget(btOK);
    botoes->addWidget(btCancela);
    raiz->addLayout(botoes);

    // Connected before the liga call for the same box, so on ticking the group filters are cleared
    // first and the product fields are enabled afterwards.
    connect(ckProduto, &QCheckBox::toggled, this, [this] { ckProdutoClick(); });
    // Ties fields to a check box: they start disabled, follow its state, and the optional combo
    // loses its selection on unticking. Fields disabled here stay disabled when gbGrupo is enabled
    // again, since Qt remembers an explicit setEnabled(false) apart from the parent's state.
    const auto liga = [](QCheckBox *c, std::initializer_list<QWidget *> ws, QComboBox *limpa = nullptr) {
        for (QWidget *w : ws)
            w->setEnabled(false);
        // The widgets are copied into a QList because the array behind an initializer_list ends
        // with the call, while this lambda lives as long as the connection.
        QObject::connect(c, &QCheckBox::toggled, c, [ws = QList<QWidget *>(ws), limpa](bool on) {
            for (QWidget *w : ws)
                w->setEnabled(on);
            if (!on && limpa)
                limpa->setCurrentIndex(-1);
        });
    };
    liga(ckDepartamento, {cbDepartamento}, cbDepartamento);
    for (int i = 0; i < 4; ++i)
        liga(ckClasse[i], {cbClasse[i]}, cbClasse[i]);
    liga(ckProdutor, {cbFilialProdutor, edProdutor, btProdutor});
    liga(ckFornecedor, {cbFilialFornecedor, edFornecedor, btFornecedor});
    liga(ckMarca, {edMarcaInicia, edMarcaContem});
    liga(ckProduto, {cbFilialProduto, edProduto, btProduto});
    // Dropping the selection along with disabling the combo keeps one sub-stock and "all
    // sub-stocks" from being chosen together.
    connect(ckTodosSubEstoques, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cbSubEstoque->setCurrentIndex(-1);
        cbSubEstoque->setEnabled(!on);
    });
    // An audit needs a quantity, so unticking is undone while the audit box is on. The setChecked
    // call fires this handler again with on = true, which leaves the spin box enabled; the outer
    // call must then return, or it would disable it.
    connect(ckQuantidade, &QCheckBox::toggled, this, [this](bool on) {
        if (!on && ckAuditoria->isChecked()) {
            ckQuantidade->setChecked(true);
            return;
        }
        edQuantidade->setEnabled(on);
    });
    edQuantidade->setEnabled(false);
    connect(ckAuditoria, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ckQuantidade->setChecked(true);
    });
    // Leaving the field checks the typed code and searches only if it is not found, whereas the
    // button goes straight to the search. The partner fields follow the same pattern.
    connect(edProduto, &QLineEdit::editingFinished, this, [this] { SaiProduto(false); });
    connect(btProduto, &QPushButton::clicked, this, [this] { SaiProduto(true); });
    connect(edProdutor, &QLineEdit::editingFinished, this, [this] { SaiParceiro(true, false); });
    connect(btProdutor, &QPushButton::clicked, this, [this] { SaiParceiro(true, true); });
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { SaiParceiro(false, false); });
    connect(btFornecedor, &QPushButton::clicked, this, [this] { SaiParceiro(false, true); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 560);
}

// Fills the lists and restores kept choices before the window opens. Returns false, after a
// message, when the filters cannot be loaded, and the caller must then not show the window.
bool TfrmAcaoPro::PreparaAcao(int acao)
{
    acao_ = acao;
    numero_.clear();
    if (acao == 1) {
        setWindowTitle(u"Novo Inventário"_s);
        btOK->setText(u"O&K"_s);
        btOK->setToolTip(u"Insere novo inventário. Via teclado use F12."_s);
        // Looked up by the object name set in MontaTela and used without a null test, so both
        // places must change together.
        findChild<QWidget *>(u"tsInventario"_s)->setVisible(true);
    }
    try {
        dm_->PreparaFiltros();
        for (QComboBox *c : {cbFilialProduto, cbFilialProdutor, cbFilialFornecedor})
            PreencheComboDominio(c, ListaFiliais);
        PreencheComboDominio(cbDepartamento, ListaDepartamentos);
        for (int i = 0; i < 4; ++i) {
            PreencheComboDominio(cbClasse[i], i);
            // A missing configuration row or a blank class name leaves the default caption, for
            // example "Classe 2" for i = 1.
            const QString nome = dm_->CFG->IsEmpty() ? QString()
                                                     : dm_->CFG->FieldByName(u"CLASS%1"_s.arg(i + 1)).AsString();
            if (!nome.trimmed().isEmpty())
                ckClasse[i]->setText(nome.trimmed());
        }
    } catch (const std::exception &) {
        ExibeMensagem(u"Não foi possível preparar os filtros"_s, u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    cbSubEstoque->clear();
    Query &m = *dm_->qr_MultEst;
    for (m.First(); !m.Eof(); m.Next())
        cbSubEstoque->addItem(m.FieldByName(u"DESMUL"_s).AsString(), m.FieldByName(u"CODTAB"_s).AsString());
    // QComboBox selects the first item added to an empty list. Without this reset the first
    // sub-stock would be chosen silently and the check in btOKClick would not ask for one.
    cbSubEstoque->setCurrentIndex(-1);
    for (QComboBox *c : {cbDepartamento, cbClasse[0], cbClasse[1], cbClasse[2], cbClasse[3]})
        c->setCurrentIndex(-1);
    // The check box goes before the product fields because a change in it fires the handlers that
    // clear the group and enable those fields. setText does not emit editingFinished, so the
    // product name comes from the kept text without a lookup. Sub-stock and group filters are not
    // restored.
    if (escolhas.guardadas) {
        edTitulo->setText(escolhas.titulo);
        ckProduto->setChecked(escolhas.produto);
        DefineValorComboDominio(cbFilialProduto, escolhas.filmat);
        edProduto->setText(escolhas.codmat.trimmed());
        lbProduto->setText(escolhas.desmat);
        edQuantidade->setValue(escolhas.quantidade);
        ckQuantidade->setChecked(escolhas.comQuantidade);
        ckAuditoria->setChecked(escolhas.auditoria);
    }
    pgAcao->setCurrentIndex(0);
    return true;
}

// The result tells whether the window could be shown, not whether an inventory was generated:
// cancelling also returns true.
bool TfrmAcaoPro::DefineAcao(int acao)
{
    if (!PreparaAcao(acao))
        return false;
    ExecModal(*this);
    return true;
}

void TfrmAcaoPro::GuardaEscolhas()
{
    escolhas.guardadas = true;
    escolhas.titulo = edTitulo->text();
    escolhas.produto = ckProduto->isChecked();
    escolhas.filmat = ValorComboDominio(cbFilialProduto);
    escolhas.codmat = edProduto->text();
    escolhas.desmat = lbProduto->text();
    escolhas.quantidade = edQuantidade->value();
    escolhas.comQuantidade = ckQuantidade->isChecked();
    escolhas.auditoria = ckAuditoria->isChecked();
}

// accept() and reject() both end here, so the choices are kept after a cancel as well as after a
// successful generation.
void TfrmAcaoPro::done(int r)
{
    GuardaEscolhas();
    LimpaFiltros();
    QDialog::done(r);
}

// Unticking a box fires its liga handler and disables the fields, but the partner and brand fields
// are not emptied by that, hence the explicit clearing. The product, title and quantity are left
// alone.
void TfrmAcaoPro::LimpaFiltros()
{
    for (QCheckBox *c : {ckDepartamento, ckClasse[0], ckClasse[1], ckClasse[2], ckClasse[3], ckProdutor,
                         ckFornecedor, ckMarca})
        c->setChecked(false);
    for (QComboBox *c : {cbDepartamento, cbClasse[0], cbClasse[1], cbClasse[2], cbClasse[3], cbFilialProdutor,
                         cbFilialFornecedor})
        c->setCurrentIndex(-1);
    for (QLineEdit *e : {edProdutor, edFornecedor, edMarcaInicia, edMarcaContem})
        e->clear();
    lbProdutor->clear();
    lbFornecedor->clear();
}

// A single product excludes the group filters, so ticking it empties them as well as disabling the
// box. Unticking enables an empty group.
void TfrmAcaoPro::ckProdutoClick()
{
    if (ckProduto->isChecked())
        LimpaFiltros();
    gbGrupo->setEnabled(!ckProduto->isChecked());
}

// Resolves the product and shows its name. Without dialogo a blank code clears the name and a
// missing branch just ends the call; a complete code that yields no name opens the search. With
// dialogo the search opens at once, even with blank fields.
void TfrmAcaoPro::SaiProduto(bool dialogo)
{
    QString filmat = ValorComboDominio(cbFilialProduto);
    QString codmat = esquerda(edProduto->text(), 5);
    if (!dialogo && (codmat.isEmpty() || filmat.isEmpty())) {
        if (codmat.isEmpty())
            lbProduto->clear();
        return;
    }
    QString desmat;
    if (!dialogo)
        desmat = dm_->NomeProduto(filmat, codmat);
    if (desmat.isEmpty()) {
        if (!LocalizaProduto(filmat, codmat)) {
            lbProduto->clear();
            return;
        }
        // Read again because the first lookup was skipped or gave nothing; filmat and codmat are
        // used as they stand after the search, and then written back to the fields.
        desmat = dm_->NomeProduto(filmat, codmat);
    }
    DefineValorComboDominio(cbFilialProduto, filmat);
    edProduto->setText(codmat.trimmed());
    lbProduto->setText(desmat);
}

// The producer and supplier version of SaiProduto, with codes padded to 6 instead of 5: "42"
// becomes four blanks and "42". The flag picks the widgets, the name lookup and the search
// together.
void TfrmAcaoPro::SaiParceiro(bool produtor, bool dialogo)
{
    QComboBox *cb = produtor ? cbFilialProdutor : cbFilialFornecedor;
    QLineEdit *ed = produtor ? edProdutor : edFornecedor;
    QLabel *lb = produtor ? lbProdutor : lbFornecedor;
    QString fil = ValorComboDominio(cb);
    QString cod = esquerda(ed->text(), 6);
    if (!dialogo && (cod.isEmpty() || fil.isEmpty())) {
        if (cod.isEmpty())
            lb->clear();
        return;
    }
    // Captures fil and cod by reference, so the second call, after the search, uses their current
    // values and not those typed.
    const auto nome = [&] { return produtor ? dm_->NomeProdutor(fil, cod) : dm_->NomeFornecedor(fil, cod); };
    QString n = dialogo ? QString() : nome();
    if (n.isEmpty()) {
        if (!(produtor ? LocalizaProdutor(fil, cod) : LocalizaFornecedor(fil, cod))) {
            lb->clear();
            return;
        }
        n = nome();
    }
    DefineValorComboDominio(cb, fil);
    ed->setText(cod.trimmed());
    lb->setText(n);
}

// Takes a snapshot of the screen without changing it. Fields whose condition fails keep the
// defaults of SelecaoInventario.
SelecaoInventario TfrmAcaoPro::Selecao() const
{
    SelecaoInventario s;
    s.titulo = edTitulo->text();
    if (ckProduto->isChecked() && !ValorComboDominio(cbFilialProduto).trimmed().isEmpty()) {
        s.filmat = ValorComboDominio(cbFilialProduto);
        s.codmat = esquerda(edProduto->text(), 5);
    } else {
        if (ckProdutor->isChecked() && !ValorComboDominio(cbFilialProdutor).trimmed().isEmpty()
            && !edProdutor->text().trimmed().isEmpty()) {
            s.filmar = ValorComboDominio(cbFilialProdutor);
            s.codmar = esquerda(edProdutor->text(), 6);
        }
        // Department and classes are read without looking at their check boxes. This relies on
        // unticking, LimpaFiltros and PreparaAcao all setting the combos to -1; a new path that
        // fills them must keep that rule.
        s.depart = valor(cbDepartamento);
        for (int i = 0; i < 4; ++i)
            s.classe[i] = valor(cbClasse[i]);
        if (ckFornecedor->isChecked() && !ValorComboDominio(cbFilialFornecedor).trimmed().isEmpty()
            && !edFornecedor->text().trimmed().isEmpty()) {
            s.filfor = ValorComboDominio(cbFilialFornecedor);
            s.codfor = esquerda(edFornecedor->text(), 6);
        }
    }
    // Unticking the brand leaves its texts in the fields, so the check box decides whether they
    // count.
    if (ckMarca->isChecked()) {
        s.marcaInicia = edMarcaInicia->text().trimmed().toUpper();
        s.marcaContem = edMarcaContem->text().trimmed().toUpper();
    }
    s.somenteAtivos = !ckDesativados->isChecked();
    s.todosSubEstoques = ckTodosSubEstoques->isChecked();
    // The sub-stock code is the item's data, not its title. It stays at its default when all
    // sub-stocks are wanted or none is selected.
    if (!s.todosSubEstoques && cbSubEstoque->currentIndex() >= 0)
        s.codmul = cbSubEstoque->currentData().toString().trimmed().toInt();
    s.limite = ckQuantidade->isChecked() ? edQuantidade->value() : 0;
    s.auditoria = ckAuditoria->isChecked();
    return s;
}

// Uses the same Selecao() as the generation, so the draw follows whatever the screen holds at the
// moment of the call.
QList<qint64> TfrmAcaoPro::SorteiaItensAuditoria()
{
    return dm_->SorteiaItensAuditoria(Selecao(), FilialTrabalho);
}

// Returns true only when an inventory was generated, with its number left in numero_. Every other
// outcome has already been shown to the user when it returns false.
bool TfrmAcaoPro::GeraInventario()
{
    const SelecaoInventario s = Selecao();
    QString sequen;
    TdmAcaoProd::Resultado r;
    try {
        // Scoped to the try block, so it is destroyed before a handler opens a message.
        WaitCursor espera;
        r = dm_->GeraInventario(s, FilialTrabalho, UsuarioFilial, UsuarioCodigo, sequen);
    } catch (const std::exception &e) {
        // the unit was rolled back; the server's text reaches the user translated
        if (dynamic_cast<const EDatabaseError *>(&e))
            if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia()) {
                f->TrataExcecao(this, e, kProblema + u"\r\n"_s);
                return false;
            }
        // Reached for exceptions other than database errors, and for database errors when there is
        // no TfrmMsgDBError instance to show them.
        ExibeMensagem(kProblema, kAviso, TipoMensagem::Informacao);
        return false;
    }
    switch (r) {
    case TdmAcaoProd::Resultado::Gerado:
        numero_ = sequen;
        return true;
    // Shows the rows of qrConflitos in a modal list and returns false, so the selection stays on
    // screen and can be changed.
    case TdmAcaoProd::Resultado::Conflito: {
        TfrmInventarioAberto lista(dm_->qrConflitos, this);
        ExecModal(lista);
        return false;
    }
    case TdmAcaoProd::Resultado::Vazio:
        ExibeMensagem(u"Não existe(m) produto(s) para inventário nesta seleção!"_s, kAviso, TipoMensagem::Informacao);
        return false;
    // Leaves the switch to share the general message below.
    case TdmAcaoProd::Resultado::Erro:
        break;
    }
    ExibeMensagem(kProblema, kAviso, TipoMensagem::Informacao);
    return false;
}

// Shared by the button and F12. It closes the window only after a successful generation; otherwise
// the user can correct the fields and try again.
void TfrmAcaoPro::btOKClick()
{
    // F12 does not move the focus, so the field being edited has not emitted editingFinished yet.
    // Emitting it here runs the code lookup before the selection is read.
    if (QWidget *f = focusWidget())
        if (auto *e = qobject_cast<QLineEdit *>(f))
            Q_EMIT e->editingFinished();
    if (acao_ != 1)
        return;
    // Both checks run before anything is shown, so a missing title and a missing sub-stock appear
    // in one message.
    QStringList msgs;
    if (edTitulo->text().trimmed().isEmpty())
        msgs << u"Título do Inventário não informado!"_s;
    if (cbSubEstoque->currentIndex() < 0 && !ckTodosSubEstoques->isChecked())
        msgs << u"Você deve escolher um substoque para realizar o inventário!"_s;
    if (!msgs.isEmpty()) {
        ExibeMensagem(msgs.join(u"\n"_s), kAviso, TipoMensagem::Informacao);
        return;
    }
    if (GeraInventario()) {
        ExibeMensagem(u"Inventário gerado!\rNúmero do inventário: "_s + numero_.trimmed(), kAviso,
                      TipoMensagem::Informacao);
        accept();
    } else {
        // Keeps a number from being left behind by an attempt that generated nothing.
        numero_.clear();
    }
}

// Sees key presses before the focused widget does, and returning true stops them there. Other keys
// and events go on to QDialog.
bool TfrmAcaoPro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        switch (k->key()) {
        case Qt::Key_F12:
            btOKClick();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a button Enter keeps its normal effect of pressing it. Elsewhere it moves to the
            // next field, and consuming it keeps QDialog from triggering its default button while
            // the user is still filling in the form.
            if (qobject_cast<QPushButton *>(objeto))
                break;
            focusNextChild();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
