/*
 * Lets the user choose a product: a typed key that exists is taken at once, otherwise a dialog
 * builds one SELECT on TT_PRO from the filters of three tabs. LocalizaProduto drives the path:
 * ConfirmaProduto tests the key, AoMostrar refills the lists, ExecutaPesquisa checks the filters
 * and opens the result, TomaEscolha copies the current row's key, and done() refuses OK while that
 * key is blank. The key test, the search and the grid share the data module's qrDin_Produto, so a
 * new use closes the previous result. The stock balance panel follows the current row of that
 * query.
 */
#include "lookups/ljflcpro.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_saldos.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlcpro.h"
#include "lookups/ljflccla.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// Null until a dialog is constructed. The constructor points it at the new object and the
// destructor resets it, so callers have to test it before use.
TfrmAchaPro *frmAchaPro = nullptr;

namespace {

const QString kAviso = u"Aviso"_s;

QComboBox *Combo(const QString &nome, QWidget *pai)
{
    return Nomeado(new QComboBox(pai), nome);
}

QGroupBox *Grupo(const QString &nome, const QString &titulo, QWidget *pai)
{
    return Nomeado(new QGroupBox(titulo, pai), nome);
}

// Enabled fields take the hint colour, disabled ones the button face.
void Habilita(QWidget *w, bool on) { HabilitaCampo(w, on, CorObrigatorio()); }

// Text made of blanks alone counts as empty, so a filter holding just spaces adds no condition to
// the search.
bool Vazio(const QLineEdit *e) { return e->text().trimmed().isEmpty(); }

}  // namespace

TfrmAchaPro::TfrmAchaPro(QWidget *parent) : TfrmLocalizador(u"frmAchaPro"_s, u"Pesquisa produtos"_s, parent), dm_(dmAchaPro)
{
    // Without a shared data module the dialog makes its own, with itself as parent, so dm_ can be
    // used without a null test in the rest of the class.
    if (!dm_)
        dm_ = new TdmAchaPro(this);
    Grade()->setObjectName(u"GridProdutos"_s);
    btOK()->setText(u"   O&K"_s);
    btOK()->setToolTip(u"Escolhe o produto. Via teclado use F12"_s);
    btPesquisar()->setToolTip(u"Localiza produtos conforme os dados informados. Via teclado use F4."_s);

    // page "&Geral"
    pgGeral_ = new QWidget;
    pgGeral_->setObjectName(u"tsGeral"_s);
    auto *lg = new QVBoxLayout(pgGeral_);
    // Lays out a "starts with" and a "contains" field one above the other. The name, brand and
    // specification groups share this shape, and in the search both fields of a pair may be
    // filled, in which case both conditions apply.
    auto par = [](QGroupBox *g, QLineEdit *a, QLineEdit *b) {
        auto *l = new QGridLayout(g);
        l->addWidget(new QLabel(u"Inicia com"_s, g), 0, 0);
        l->addWidget(a, 0, 1);
        l->addWidget(new QLabel(u"Contém"_s, g), 1, 0);
        l->addWidget(b, 1, 1);
    };
    auto *gbNome = Grupo(u"gbNome"_s, u"&Nome do produto:"_s, pgGeral_);
    edProdutoInicia_ = CaixaTexto(u"edProdutoInicia"_s, 30, Maiusculas::AoDigitar, gbNome);
    edProdutoCom_ = CaixaTexto(u"edProdutoCom"_s, 30, Maiusculas::AoDigitar, gbNome);
    par(gbNome, edProdutoInicia_, edProdutoCom_);
    lg->addWidget(gbNome);
    auto *gbRefBas = Grupo(u"gbRefBas"_s, u"&Referência básica do produto:"_s, pgGeral_);
    auto *lr = new QHBoxLayout(gbRefBas);
    ckREFBAS_ = CaixaMarcacao(u"ckREFBAS"_s, u"Código"_s, gbRefBas);
    edREFBAS_ = CaixaTexto(u"edREFBAS"_s, 20, Maiusculas::Nao, gbRefBas);
    edREFBAS_->setToolTip(u"Utilize o sinal % para indicar referência parcial"_s);
    lr->addWidget(ckREFBAS_);
    lr->addWidget(edREFBAS_, 1);
    lg->addWidget(gbRefBas);
    auto *gbMarca = Grupo(u"gbMarca"_s, u"&Marca:"_s, pgGeral_);
    edMarIni_ = CaixaTexto(u"edMarIni"_s, 30, Maiusculas::AoDigitar, gbMarca);
    edMarCon_ = CaixaTexto(u"edMarCon"_s, 30, Maiusculas::AoDigitar, gbMarca);
    par(gbMarca, edMarIni_, edMarCon_);
    lg->addWidget(gbMarca);
    auto *rgAtivos = Grupo(u"rgAtivos"_s, u"&Situação"_s, pgGeral_);
    auto *la = new QHBoxLayout(rgAtivos);
    rbTodos_ = new QRadioButton(u"Todos"_s, rgAtivos);
    rbAtivos_ = new QRadioButton(u"Ativos "_s, rgAtivos);
    rbDesativados_ = new QRadioButton(u"Desativados"_s, rgAtivos);
    rbTodos_->setObjectName(u"rbTodos"_s);
    rbAtivos_->setObjectName(u"rbAtivos"_s);
    rbDesativados_->setObjectName(u"rbDesativados"_s);
    rbTodos_->setChecked(true);
    for (QRadioButton *r : {rbTodos_, rbAtivos_, rbDesativados_})
        la->addWidget(r);
    lg->addWidget(rgAtivos);
    auto *gbEsp = Grupo(u"gbEspecificacao"_s, u"&Especificação:"_s, pgGeral_);
    ed_EspIni_ = CaixaTexto(u"ed_EspIni"_s, 30, Maiusculas::AoDigitar, gbEsp);
    ed_EspCon_ = CaixaTexto(u"ed_EspCon"_s, 30, Maiusculas::AoDigitar, gbEsp);
    par(gbEsp, ed_EspIni_, ed_EspCon_);
    lg->addWidget(gbEsp);
    lg->addStretch();
    Paginas()->addTab(pgGeral_, u"&Geral"_s);

    // page "Outros &Filtros"
    pgOutros_ = new QWidget;
    pgOutros_->setObjectName(u"tsOutros"_s);
    auto *lo = new QVBoxLayout(pgOutros_);
    auto *gbOutros = Grupo(u"gbOutros"_s, u"&Outros filtros:"_s, pgOutros_);
    auto *lf = new QGridLayout(gbOutros);
    // Running row of the grid layout. It is increased with the last widget put in a row, so a new
    // filter must do the same or it will overlap the next one.
    int linha = 0;
    // The index runs from 0 while names and columns run from 1: n = 0 makes CheckBoxClasse1 and
    // ComboClasse1 and later filters on PRO.CLASS1. The labels stay blank here, because AoMostrar
    // fills them from the configuration row.
    for (int n = 0; n < 4; ++n) {
        CheckBoxClasse_[n] = CaixaMarcacao(u"CheckBoxClasse%1"_s.arg(n + 1), QString(), gbOutros);
        DBTextClass_[n] = new QLabel(gbOutros);
        DBTextClass_[n]->setObjectName(u"DBTextClass%1"_s.arg(n + 1));
        ComboClasse_[n] = Combo(u"ComboClasse%1"_s.arg(n + 1), gbOutros);
        auto *rot = new QHBoxLayout;
        rot->addWidget(CheckBoxClasse_[n]);
        rot->addWidget(DBTextClass_[n], 1);
        lf->addLayout(rot, linha, 0);
        lf->addWidget(ComboClasse_[n], linha++, 1, 1, 2);
    }
    CheckBoxDepto_ = CaixaMarcacao(u"CheckBoxDepto"_s, u"Departamento"_s, gbOutros);
    ComboDepto_ = Combo(u"ComboDepto"_s, gbOutros);
    lf->addWidget(CheckBoxDepto_, linha, 0);
    lf->addWidget(ComboDepto_, linha++, 1, 1, 2);
    CheckBoxMarca_ = CaixaMarcacao(u"CheckBoxMarca"_s, u"Produtor"_s, gbOutros);
    edMarcaFil_ = Combo(u"edMarcaFil"_s, gbOutros);
    ComboDlgMarca_ = CaixaTexto(u"ComboDlgMarca"_s, 6, Maiusculas::Nao, gbOutros);
    DBNOMMAR_ = new QLabel(gbOutros);
    DBNOMMAR_->setObjectName(u"DBNOMMAR"_s);
    lf->addWidget(CheckBoxMarca_, linha, 0);
    lf->addWidget(edMarcaFil_, linha, 1);
    lf->addWidget(ComboDlgMarca_, linha++, 2);
    lf->addWidget(DBNOMMAR_, linha++, 1, 1, 2);
    // This caption is a default. AoMostrar replaces it with the classification name found in
    // TT_CFG, when there is one.
    ck_cla_ = CaixaMarcacao(u"ck_cla"_s, u"Classificação"_s, gbOutros);
    cb_filcla_ = Combo(u"cb_filcla"_s, gbOutros);
    cb_seqcla_ = CaixaTexto(u"cb_seqcla"_s, 10, Maiusculas::Nao, gbOutros);
    ed_descla_ = CaixaTexto(u"ed_descla"_s, 0, Maiusculas::Nao, gbOutros);
    ed_descla_->setReadOnly(true);
    lf->addWidget(ck_cla_, linha, 0);
    lf->addWidget(cb_filcla_, linha, 1);
    lf->addWidget(cb_seqcla_, linha++, 2);
    lf->addWidget(ed_descla_, linha++, 1, 1, 2);
    ck_lpc_ = CaixaMarcacao(u"ck_lpc"_s, u"Prod. Controlado"_s, gbOutros);
    cb_lpc_ = Combo(u"cb_lpc"_s, gbOutros);
    lf->addWidget(ck_lpc_, linha, 0);
    lf->addWidget(cb_lpc_, linha++, 1, 1, 2);
    Ck_estPos_ = CaixaMarcacao(u"Ck_estPos"_s, u"Estoque Positivo"_s, gbOutros);
    lf->addWidget(Ck_estPos_, linha++, 0, 1, 3);
    lo->addWidget(gbOutros);
    lo->addStretch();
    Paginas()->addTab(pgOutros_, u"Outros &Filtros"_s);

    // page "&Contendo Grade Com"
    pgGrade_ = new QWidget;
    pgGrade_->setObjectName(u"tsGrade"_s);
    auto *lc = new QVBoxLayout(pgGrade_);
    auto *gbRef = Grupo(u"gbReferencias"_s, u"&Referências:"_s, pgGrade_);
    auto *lrf = new QGridLayout(gbRef);
    CheckBoxRef_ = CaixaMarcacao(u"CheckBoxRef"_s, u"de Grade"_s, gbRef);
    edReferencia_ = CaixaTexto(u"edReferencia"_s, 30, Maiusculas::AoDigitar, gbRef);
    ckREFEAN_ = CaixaMarcacao(u"ckREFEAN"_s, u"de Venda"_s, gbRef);
    edREFEAN_ = CaixaTexto(u"edREFEAN"_s, 20, Maiusculas::Nao, gbRef);
    lrf->addWidget(CheckBoxRef_, 0, 0);
    lrf->addWidget(edReferencia_, 0, 1);
    lrf->addWidget(ckREFEAN_, 1, 0);
    lrf->addWidget(edREFEAN_, 1, 1);
    lc->addWidget(gbRef);
    auto *gbPalavras = Grupo(u"gbPalavras"_s, u"Palavras &associadas ao produto:"_s, pgGrade_);
    auto *lp = new QHBoxLayout(gbPalavras);
    edFonetica_ = CaixaTexto(u"edFonetica"_s, 30, Maiusculas::AoDigitar, gbPalavras);
    edFonetica_->setPlaceholderText(u"Palavras"_s);
    ckGrafia_ = CaixaMarcacao(u"ckGrafia"_s, u"Ignora grafia"_s, gbPalavras);
    ckGrafia_->setChecked(true);
    lp->addWidget(edFonetica_, 1);
    lp->addWidget(ckGrafia_);
    lc->addWidget(gbPalavras);
    auto *gbGrade = Grupo(u"gbGrade"_s, u"Gra&de:"_s, pgGrade_);
    auto *lgd = new QGridLayout(gbGrade);
    edDivisao_ = CaixaTexto(u"edDivisao"_s, 10, Maiusculas::AoDigitar, gbGrade);
    edSubdivisao_ = CaixaTexto(u"edSubdivisao"_s, 10, Maiusculas::AoDigitar, gbGrade);
    lgd->addWidget(new QLabel(u"Divisão"_s, gbGrade), 0, 0);
    lgd->addWidget(edDivisao_, 0, 1);
    lgd->addWidget(new QLabel(u"Subdivisão"_s, gbGrade), 1, 0);
    lgd->addWidget(edSubdivisao_, 1, 1);
    lc->addWidget(gbGrade);
    auto *gbFornecedor = Grupo(u"gbFornecedor"_s, u"F&ornecedor:"_s, pgGrade_);
    auto *lfo = new QGridLayout(gbFornecedor);
    ckFornecedor_ = CaixaMarcacao(u"ckFornecedor"_s, u"Código"_s, gbFornecedor);
    edFilFor_ = Combo(u"edFilFor"_s, gbFornecedor);
    edCodFor_ = CaixaTexto(u"edCodFor"_s, 6, Maiusculas::Nao, gbFornecedor);
    DBNOMCLI_ = new QLabel(gbFornecedor);
    DBNOMCLI_->setObjectName(u"DBNOMCLI"_s);
    DBULTNOM_ = new QLabel(gbFornecedor);
    DBULTNOM_->setObjectName(u"DBULTNOM"_s);
    lfo->addWidget(ckFornecedor_, 0, 0);
    lfo->addWidget(edFilFor_, 0, 1);
    lfo->addWidget(edCodFor_, 0, 2);
    lfo->addWidget(DBNOMCLI_, 1, 1, 1, 2);
    lfo->addWidget(DBULTNOM_, 2, 1, 1, 2);
    lc->addWidget(gbFornecedor);
    lc->addStretch();
    Paginas()->addTab(pgGrade_, u"&Contendo Grade Com"_s);
    // Groups that disappear while a reference search is ticked. The "Referências" group is left
    // out on purpose of use: its two boxes must stay reachable, since unticking them is what
    // brings the other groups back.
    gruposOcultos_ = {rgAtivos, gbMarca, gbEsp, gbNome, gbRefBas, gbOutros, gbFornecedor, gbGrade, gbPalavras};

    // boxes enable their fields
    const std::pair<QCheckBox *, QList<QWidget *>> caixas[] = {
        {ckREFBAS_, {edREFBAS_}},
        {CheckBoxClasse_[0], {ComboClasse_[0]}},
        {CheckBoxClasse_[1], {ComboClasse_[1]}},
        {CheckBoxClasse_[2], {ComboClasse_[2]}},
        {CheckBoxClasse_[3], {ComboClasse_[3]}},
        {CheckBoxDepto_, {ComboDepto_}},
        {CheckBoxMarca_, {edMarcaFil_, ComboDlgMarca_}},
        {ck_cla_, {cb_filcla_, cb_seqcla_}},
        {ck_lpc_, {cb_lpc_}},
        {CheckBoxRef_, {edReferencia_}},
        {ckREFEAN_, {edREFEAN_}},
        {ckFornecedor_, {edFilFor_, edCodFor_}},
    };
    // Fields start disabled because their boxes start unticked. A box added to the table above
    // gets both the initial state and the toggling from this loop.
    for (const auto &[caixa, campos] : caixas) {
        for (QWidget *w : campos)
            Habilita(w, false);
        // Department and class combos lose their selection when their box is unticked, while the
        // other fields keep what was typed for the next tick. The class boxes are recognised by
        // object name, so renaming them would stop the clearing.
        const bool limpa = caixa == CheckBoxDepto_ || caixa->objectName().startsWith(u"CheckBoxClasse"_s);
        const QList<QWidget *> lista = campos;
        QCheckBox *c = caixa;
        connect(caixa, &QCheckBox::toggled, this, [this, c, lista, limpa](bool on) {
            for (QWidget *w : lista) {
                Habilita(w, on);
                if (!on && limpa)
                    if (auto *combo = qobject_cast<QComboBox *>(w))
                        combo->setCurrentIndex(-1);
            }
            // Runs after the loop has enabled the field, because Qt gives no focus to a disabled
            // widget.
            if (c == ckREFBAS_ && on)
                edREFBAS_->setFocus();
            if (c == CheckBoxRef_ || c == ckREFEAN_)
                ReferenciaClicada(c, on);
        });
    }
    connect(ComboDlgMarca_, &QLineEdit::editingFinished, this, [this] { SaiProdutor(); });
    connect(edCodFor_, &QLineEdit::editingFinished, this, [this] { SaiFornecedor(); });
    connect(cb_seqcla_, &QLineEdit::editingFinished, this, [this] { SaiClassificacao(); });

    // result side: the grid, the balance button and the hidden balance panel below it
    auto *externo = qobject_cast<QSplitter *>(Grade()->parentWidget());
    auto *direita = new QWidget;
    auto *ld = new QHBoxLayout(direita);
    ld->setContentsMargins(0, 0, 0, 0);
    auto *st_Saldo = new QSplitter(Qt::Vertical, direita);
    st_Saldo->setObjectName(u"st_Saldo"_s);
    if (externo)
        externo->replaceWidget(externo->indexOf(Grade()), direita);
    st_Saldo->addWidget(Grade());
    pn_Saldo_ = new QWidget(st_Saldo);
    pn_Saldo_->setObjectName(u"pn_Saldo"_s);
    auto *ls = new QVBoxLayout(pn_Saldo_);
    ls->setContentsMargins(0, 0, 0, 0);
    gd_Saldo_ = new DBGrid(pn_Saldo_);
    gd_Saldo_->setObjectName(u"gd_Saldo"_s);
    gd_Saldo_->SetReadOnly(true);
    ls->addWidget(gd_Saldo_);
    st_Saldo->addWidget(pn_Saldo_);
    pn_Saldo_->setVisible(false);
    ld->addWidget(st_Saldo, 1);
    auto *tb_produto = new QWidget(direita);
    tb_produto->setObjectName(u"tb_produto"_s);
    auto *lt = new QVBoxLayout(tb_produto);
    lt->setContentsMargins(0, 0, 0, 0);
    bt_MostraSaldo_ = new QPushButton(u"Saldo"_s, tb_produto);
    bt_MostraSaldo_->setObjectName(u"bt_MostraSaldo"_s);
    bt_MostraSaldo_->setToolTip(u"Mostra Saldo de Estoque."_s);
    bt_MostraSaldo_->setCheckable(true);
    // There is no row to show a balance for until a search succeeds; ExecutaPesquisa enables the
    // button then.
    bt_MostraSaldo_->setEnabled(false);
    // Push buttons in a QDialog are auto-default, so without this Enter could press the balance
    // button.
    bt_MostraSaldo_->setAutoDefault(false);
    lt->addWidget(bt_MostraSaldo_);
    lt->addStretch();
    ld->addWidget(tb_produto);
    connect(bt_MostraSaldo_, &QPushButton::clicked, this, [this] { AlternaSaldo(); });

    LigaResultado(&dm_->qrDin_Produto());
    // Moving to another row refreshes the balance. The signal also comes while the panel is
    // closed, which is why AtualizaSaldo tests the button first.
    connect(&dm_->qrDin_Produto(), &Query::scrolled, this, [this] { AtualizaSaldo(); });
    LigaTeclas();
    resize(1100, 620);

    frmAchaPro = this;
    // Publishes the lookup as a function, so other screens can call it without knowing this class.
    // The lambda holds a plain pointer to this dialog, and the destructor therefore has to remove
    // it.
    LocalizadoresPrograma().LocalizaProduto = [this](QString &f, QString &c, bool exclui, bool somente) {
        return LocalizaProduto(f, c, exclui, somente);
    };
}

TfrmAchaPro::~TfrmAchaPro()
{
    // If a newer dialog has taken over the global pointer, the hook belongs to that one too, and
    // destroying an older dialog must leave both in place.
    if (frmAchaPro == this) {
        frmAchaPro = nullptr;
        LocalizadoresPrograma().LocalizaProduto = nullptr;
    }
}

Query *TfrmAchaPro::Resultado() const { return &dm_->qrDin_Produto(); }

// Copies the key of the row the result query stands on. With a closed or empty result the choice
// is blanked, so a key from an earlier row cannot linger.
void TfrmAchaPro::TomaEscolha()
{
    Query &q = dm_->qrDin_Produto();
    if (!q.Active() || q.IsEmpty()) {
        LimpaEscolha();
        return;
    }
    filmat_ = q.FieldByName(u"FILMAT"_s).AsString();
    codmat_ = q.FieldByName(u"CODMAT"_s).AsString();
}

void TfrmAchaPro::LimpaEscolha()
{
    filmat_.clear();
    codmat_.clear();
}

// The frame closes on any OK; the missing choice is told here, as a warning.
bool TfrmAchaPro::TemEscolha() const { return true; }

void TfrmAchaPro::done(int resultado)
{
    // Returning without the base call keeps the dialog open after the warning, so the user can
    // still choose a row. Cancel passes straight through, with or without a choice.
    if (resultado == QDialog::Accepted && QString(filmat_ + codmat_).trimmed().isEmpty()) {
        ExibeMensagem(u"Nenhum produto foi selecionado."_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    TfrmLocalizador::done(resultado);
}

// Builds the name under which the grid layout is kept. With the object name frmAchaPro and the
// alias X1 the result is "_frmAchaProGridProdutosX1False"; changing any part makes layouts saved
// before unreachable.
QString TfrmAchaPro::Secao(const QString &apelido) const
{
    return u"_"_s + objectName() + Grade()->objectName() + apelido + u"False"_s;
}

// Keeps the two reference boxes exclusive and switches the dialog between reference search and
// free search. With one box ticked the other groups are hidden; with none they are shown again.
void TfrmAchaPro::ReferenciaClicada(QCheckBox *caixa, bool marcada)
{
    QCheckBox *outra = caixa == CheckBoxRef_ ? ckREFEAN_ : CheckBoxRef_;
    if (marcada && outra->isChecked()) {
        // each box's click unticks the other: both end unticked
        {
            // Blocking the signals stops the toggled handler from running again for both boxes.
            // That handler also enables and disables the fields, so with it silent the two fields
            // must be disabled by hand just below.
            const QSignalBlocker b1(caixa), b2(outra);
            caixa->setChecked(false);
            outra->setChecked(false);
        }
        Habilita(edReferencia_, false);
        Habilita(edREFEAN_, false);
    }
    const bool referencia = CheckBoxRef_->isChecked() || ckREFEAN_->isChecked();
    for (QWidget *g : gruposOcultos_)
        g->setVisible(!referencia);
}

// Completes the producer filter when the user leaves the code field. The lookup receives branch
// and code by reference and may replace both; when it fails, the field stays as typed.
void TfrmAchaPro::SaiProdutor()
{
    QString filial = ValorComboDominio(edMarcaFil_);
    // Codes are compared left-padded to six characters, so "42" becomes four blanks followed by
    // 42. A longer text is not cut.
    QString codigo = ComboDlgMarca_->text().trimmed().rightJustified(6, u' ');
    if (ComboDlgMarca_->text().trimmed().isEmpty() || !LocalizaProdutor(filial, codigo))
        return;
    DefineValorComboDominio(edMarcaFil_, filial);
    ComboDlgMarca_->setText(codigo);
    Query &m = dm_->Marca();
    // The parameters change with the query closed, and the reopening fetches the name for the new
    // key.
    m.Close();
    m.ParamByName(u"FILMAR"_s).SetAsString(filial);
    m.ParamByName(u"CODMAR"_s).SetAsString(codigo);
    m.Open();
    DBNOMMAR_->setText(m.IsEmpty() ? QString() : m.FieldByName(u"NOMCLI"_s).AsString());
}

// Same idea as SaiProdutor, but stricter: a supplier that is not found, or that the Fornecedor
// query has no row for, leaves the code field empty. The search then asks for the supplier if the
// box is still ticked.
void TfrmAchaPro::SaiFornecedor()
{
    if (edCodFor_->text().trimmed().isEmpty())
        return;
    edCodFor_->setText(edCodFor_->text().trimmed().rightJustified(6, u' '));
    QString filial = ValorComboDominio(edFilFor_), codigo = edCodFor_->text();
    if (!LocalizaFornecedor(filial, codigo)) {
        edCodFor_->clear();
        return;
    }
    DefineValorComboDominio(edFilFor_, filial);
    edCodFor_->setText(codigo);
    Query &f = dm_->Fornecedor();
    f.Close();
    f.ParamByName(u"FILCLI"_s).SetAsString(filial);
    f.ParamByName(u"CODCLI"_s).SetAsString(codigo);
    f.Open();
    if (f.IsEmpty())
        edCodFor_->clear();
    DBNOMCLI_->setText(f.IsEmpty() ? QString() : f.FieldByName(u"NOMCLI"_s).AsString());
    DBULTNOM_->setText(f.IsEmpty() ? QString() : f.FieldByName(u"ULTNOM"_s).AsString());
}

// Passes branch and sequence to the classification lookup, writes both back to the fields and
// reads the description for them. Does nothing when the classification dialog does not exist.
void TfrmAchaPro::SaiClassificacao()
{
    if (!frmlccla)
        return;
    QString filial = ValorComboDominio(cb_filcla_);
    QString sequen = cb_seqcla_->text().trimmed().rightJustified(10, u' ');
    frmlccla->LocalizaClassificacao(filial, sequen);
    DefineValorComboDominio(cb_filcla_, filial);
    // The sequence is padded again because the lookup may have changed it. The fixed width is ten,
    // so "123" gets seven blanks in front, and the same padded text is used in the query and later
    // in the product search.
    sequen = sequen.trimmed().rightJustified(10, u' ');
    cb_seqcla_->setText(sequen);
    Query q(&dm_->Conexao());
    TSqlAdd sql = TSqlAdd::CreateUni(q, true);
    sql.Add(u"SELECT CLA.DESCLA"_s);
    sql.Add(u"  FROM TT_CLA CLA"_s);
    sql.Add(u" WHERE CLA.CODFIL = "_s + QuotedStr(filial));
    sql.Add(u"   AND CLA.SEQUEN = "_s + QuotedStr(sequen));
    sql.Flush();
    q.Open();
    ed_descla_->setText(q.IsEmpty() ? QString() : q.FieldByName(u"DESCLA"_s).AsString());
}

// ---------------------------------------------------------------- entries

bool TfrmAchaPro::ConfirmaProduto(const QString &filmat, const QString &codmat)
{
    if (filmat.trimmed().isEmpty() || codmat.trimmed().isEmpty())
        return false;
    Query &q = dm_->qrDin_Produto();
    q.Close();
    TSqlAdd sql(q);
    sql.Add(u"SELECT FILMAT,CODMAT "_s);
    sql.Add(u"  FROM TT_PRO"_s);
    sql.Add(u" WHERE FILMAT = "_s + QuotedStr(filmat));
    sql.Add(u"   AND CODMAT = "_s + QuotedStr(codmat));
    // Leaves out the auxiliary product named in the configuration. If FILMAT_AUX is null, Coalesce
    // makes the pair start with '000', which is plainly different from a product of another
    // branch. With a null in both halves the comparison would be unknown, and NOT IN would then
    // reject every product.
    sql.Add(u"   and (FILMAT, CODMAT) not in"_s);
    sql.Add(u"       (select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX from TT_CFG) "_s);
    q.Open();
    const bool achou = !q.IsEmpty();
    q.Close();
    return achou;
}

bool TfrmAchaPro::LocalizaProduto(QString &filmat, QString &codmat, bool excluiServicos, bool somenteServicos)
{
    // The dialog has one set of fields and one result query, so a second call while it is open is
    // turned down with the arguments unchanged.
    if (Exibindo())
        return false;
    // Held in members because the search runs later, from inside the modal dialog, where
    // ExecutaPesquisa turns them into the TIPPRO conditions.
    excluiServicos_ = excluiServicos;
    somenteServicos_ = somenteServicos;
    if (ConfirmaProduto(filmat, codmat))
        return true;
    // These must be open before AoMostrar, which takes the class labels from CFG. On failure the
    // lookup ends here, before any window appears, and the caller's key is untouched.
    try {
        for (Query *q : {&dm_->CFG(), &dm_->Marca(), &dm_->Fornecedor()}) {
            q->Close();
            q->Open();
        }
    } catch (const std::exception &) {
        ExibeMensagem(u"Não foi possível preparar os filtros."_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    AoMostrar();
    const int resultado = MostraModal();
    // Copied before the result closes: TomaEscolha blanks the key when it finds the query
    // inactive.
    const QString f = filmat_, c = codmat_;
    // the result never outlives the dialog
    dm_->qrDin_Produto().Close();
    ResultadoFechado();
    for (Query *q : {&dm_->CFG(), &dm_->Marca(), &dm_->Fornecedor(), &dm_->qr_SaldoEstoque()})
        q->Close();
    pn_Saldo_->setVisible(false);
    bt_MostraSaldo_->setChecked(false);
    // A layout that cannot be saved is ignored, because the user's choice matters more than the
    // column widths.
    try {
        SalvaLayoutGrid(Grade());
    } catch (const std::exception &) {
    }
    // The caller's arguments are written after this test alone, so a cancel returns them as they
    // came in.
    if (resultado != QDialog::Accepted)
        return false;
    filmat = f;
    codmat = c;
    return true;
}

// Prepares the filters for a new showing. CFG has to be open already, or the four class labels
// come out blank.
void TfrmAchaPro::AoMostrar()
{
    if (edProdutoInicia_->isVisible() || !edProdutoInicia_->isHidden())
        edProdutoInicia_->setFocus();
    // Refills a combo without losing the user's selection: the current value is read first and
    // selected again afterwards. Each list has its own try, so one that fails to load does not
    // stop the rest.
    auto enche = [](QComboBox *c, int lista) {
        const QString atual = ValorComboDominio(c);
        try {
            PreencheComboDominio(c, lista);
        } catch (const std::exception &) {
            c->clear();   // a list this database lacks leaves its filter empty
        }
        DefineValorComboDominio(c, atual);
    };
    for (QComboBox *c : {edMarcaFil_, cb_filcla_, edFilFor_})
        enche(c, 31);
    enche(ComboDepto_, 4);
    for (int n = 0; n < 4; ++n)
        enche(ComboClasse_[n], n);
    enche(cb_lpc_, 79);
    rbTodos_->setChecked(true);
    // The layout section starts as that of the current user. Once a search returns rows,
    // ExecutaPesquisa switches it to the one DonoLayout gives.
    Grade()->SetKeepsLayout(true, Secao(UsuarioApelido));
    Query &cfg = dm_->CFG();
    for (int n = 0; n < 4; ++n)
        DBTextClass_[n]->setText(cfg.Active() && !cfg.IsEmpty() ? cfg.Fields(n).AsString() : QString());
    // The caption is a nicety, so a failure here leaves the present text and the dialog opens all
    // the same.
    try {
        Query cla(&dm_->Conexao());
        cla.SQL() << u"SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO"_s << u"  FROM TT_CFG"_s;
        cla.Open();
        if (!cla.IsEmpty())
            ck_cla_->setText(cla.Fields(0).AsString());
    } catch (const std::exception &) {
    }
    bt_MostraSaldo_->setEnabled(false);
}

// ---------------------------------------------------------------- search

void TfrmAchaPro::ExecutaPesquisa()
{
    // With a reference box ticked, the free filters are neither checked nor used, even if they
    // still hold values in their hidden groups.
    const bool modoReferencia = CheckBoxRef_->isChecked() || ckREFEAN_->isChecked();
    // The page is changed first, because a field on a tab that is not current is not visible and
    // would fail the test before setFocus.
    auto falha = [this](const QString &texto, QWidget *pagina, QWidget *foco) {
        Paginas()->setCurrentWidget(pagina);
        ExibeMensagem(texto, kAviso, TipoMensagem::Aviso);
        if (foco->isEnabled() && foco->isVisible())
            foco->setFocus();
    };
    const QString filMarca = ValorComboDominio(edMarcaFil_), codMarca = ComboDlgMarca_->text().trimmed();
    const QString filCla = ValorComboDominio(cb_filcla_), seqCla = cb_seqcla_->text().trimmed();
    if (!modoReferencia) {
        if (ckREFBAS_->isChecked() && Vazio(edREFBAS_))
            return falha(u"Entre com o código da referência básica do Produto."_s, pgGeral_, edREFBAS_);
        if (CheckBoxMarca_->isChecked() && (filMarca.isEmpty() || codMarca.isEmpty()))
            return falha(u"Entre com o produtor."_s, pgOutros_, edMarcaFil_);
        if (ck_cla_->isChecked() && (filCla.isEmpty() || seqCla.isEmpty()))
            return falha(u"Entre com a classe."_s, pgOutros_, cb_filcla_);
        if (ck_lpc_->isChecked() && ValorComboDominio(cb_lpc_).isEmpty())
            return falha(u"Entre com o produto controlado."_s, pgOutros_, cb_lpc_);
        if (CheckBoxDepto_->isChecked() && ValorComboDominio(ComboDepto_).isEmpty())
            return falha(u"Entre com o departamento."_s, pgOutros_, ComboDepto_);
        for (int n = 0; n < 4; ++n)
            if (CheckBoxClasse_[n]->isChecked() && ValorComboDominio(ComboClasse_[n]).isEmpty()) {
                // The message uses the label from the configuration, or the position when the
                // label is blank: for n = 1 it reads "Entre com a classe 2."
                const QString rotulo = DBTextClass_[n]->text().trimmed();
                return falha(u"Entre com a classe "_s + (rotulo.isEmpty() ? QString::number(n + 1) : rotulo) + u"."_s,
                             pgOutros_, ComboClasse_[n]);
            }
    }
    if (CheckBoxRef_->isChecked() && Vazio(edReferencia_))
        return falha(u"Entre com a referência de grade."_s, pgGrade_, edReferencia_);
    if (ckREFEAN_->isChecked() && Vazio(edREFEAN_))
        return falha(u"Entre com a referência de venda."_s, pgGrade_, edREFEAN_);
    const QString filFor = ValorComboDominio(edFilFor_), codFor = edCodFor_->text().trimmed();
    if (!modoReferencia && ckFornecedor_->isChecked() && (filFor.isEmpty() || codFor.isEmpty()))
        return falha(u"Entre com o fornecedor."_s, pgGrade_, edFilFor_);
    // At least one real condition is required. Status and positive stock are not part of the test
    // below, so they narrow a search but cannot start one on their own.
    bool algumaClasse = false;
    for (QCheckBox *c : CheckBoxClasse_)
        algumaClasse = algumaClasse || c->isChecked();
    if (!ckREFBAS_->isChecked() && Vazio(edProdutoInicia_) && Vazio(edProdutoCom_) && Vazio(ed_EspIni_)
        && Vazio(ed_EspCon_) && Vazio(edMarIni_) && Vazio(edMarCon_) && !CheckBoxMarca_->isChecked()
        && !ck_cla_->isChecked() && !ck_lpc_->isChecked() && !CheckBoxDepto_->isChecked() && !algumaClasse
        && !modoReferencia && Vazio(edFonetica_) && Vazio(edDivisao_) && Vazio(edSubdivisao_)
        && !ckFornecedor_->isChecked())
        return falha(u"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa."_s, pgGeral_,
                     edProdutoInicia_);
    if (!modoReferencia) {
        // A search counts as quick when name, specification and brand each start with three or
        // more characters and no "contains" or word filter is used. "CAM", "ALG" and "ABC"
        // together go straight on; "CAMISA" alone brings up the question. An answer of 7 gives up
        // the search.
        const bool rapida = Vazio(edProdutoCom_) && Vazio(ed_EspCon_) && Vazio(edMarCon_)
                            && edProdutoInicia_->text().trimmed().size() >= 3 && ed_EspIni_->text().trimmed().size() >= 3
                            && edMarIni_->text().trimmed().size() >= 3 && Vazio(edFonetica_);
        if (!rapida
            && ExibeMensagem(u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, u"Pesquisa de produto"_s,
                             TipoMensagem::Pergunta)
                   == 7)
            return;
    }

    // 12. flags
    const bool livre = !modoReferencia;
    auto texto = [](QLineEdit *e) { return e->text().trimmed(); };
    const bool basica = livre && ckREFBAS_->isChecked();
    const bool produtor = livre && CheckBoxMarca_->isChecked() && !filMarca.isEmpty() && !codMarca.isEmpty();
    const bool classificacao = livre && ck_cla_->isChecked() && !filCla.isEmpty() && !seqCla.isEmpty();
    const QString depto = ValorComboDominio(ComboDepto_), lpc = ValorComboDominio(cb_lpc_);
    const bool departamento = livre && CheckBoxDepto_->isChecked() && !depto.isEmpty();
    const bool controlado = livre && ck_lpc_->isChecked() && !lpc.isEmpty();
    const bool palavras = livre && !Vazio(edFonetica_);
    const bool divisao = livre && !Vazio(edDivisao_), subdivisao = livre && !Vazio(edSubdivisao_);
    const bool fornecedor = livre && ckFornecedor_->isChecked() && !filFor.isEmpty() && !codFor.isEmpty();
    const bool refGrade = CheckBoxRef_->isChecked() && !Vazio(edReferencia_);
    const bool refVenda = ckREFEAN_->isChecked() && !Vazio(edREFEAN_);
    // These four filters look at the grade rows of a product, not at the product itself, so any
    // one of them brings in the TT_GRA subquery.
    const bool subGrade = refGrade || palavras || divisao || subdivisao;

    // 13. the statement
    Query &q = dm_->qrDin_Produto();
    // The old result is closed and the frame told so before the statement changes, so the grid
    // does not stand on rows of a query being rewritten.
    q.Close();
    ResultadoFechado();
    TSqlAdd sql(q);
    sql.Add(u"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, CLI.NOMCLI, CLI.ULTNOM,"_s);
    sql.Add(u"MAR.DESMAR AS MARCA, PRO.SIGNAT, DGRA.NOMGRA, PRO.REFBAS,"_s);
    // A product may have several sale codes. MIN picks one, so the scalar subquery returns a
    // single value and the product stays on a single line.
    sql.Add(u"CAST((SELECT MIN(EAN.CODEAN)"_s);
    sql.Add(u"FROM TT_EAN EAN"_s);
    sql.Add(u"WHERE PRO.FILMAT = EAN.FILMAT"_s);
    sql.Add(u"AND PRO.CODMAT = EAN.CODMAT"_s);
    sql.Add(u")AS VARCHAR(20)) AS CODEAN"_s);
    sql.Add(u"  FROM TT_PRO PRO INNER JOIN TD_GRA DGRA ON PRO.CODGRA = DGRA.CODTAB"_s);
    // Left joins keep products whose producer or brand has no matching row; their names just come
    // out null. The brand filters further down do drop such products, since LIKE on a null is not
    // true.
    sql.Add(u"LEFT JOIN TT_CLI CLI ON PRO.FILMAR = CLI.FILCLI"_s);
    sql.Add(u"AND PRO.CODMAR = CLI.CODCLI"_s);
    sql.Add(u"LEFT JOIN TT_MAR MAR ON PRO.ITEMAR = MAR.ITEMAR"_s);
    sql.Add(u"AND PRO.FILMAR = MAR.FILMAR"_s);
    sql.Add(u"AND PRO.CODMAR = MAR.CODMAR"_s);
    sql.Add(u" where (PRO.FILMAT, PRO.CODMAT) not in"_s);
    sql.Add(u"(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX from TT_CFG)"_s);
    // "Starts with" puts the wildcard at the end and "contains" on both sides: CAM gives 'CAM%'
    // and ALG gives '%ALG%'.
    sql.AddIf(u"   AND PRO.DESMAT LIKE "_s + QuotedStr(texto(edProdutoInicia_) + u'%'), livre && !Vazio(edProdutoInicia_));
    sql.AddIf(u"   AND PRO.DESMAT LIKE "_s + QuotedStr(u'%' + texto(edProdutoCom_) + u'%'), livre && !Vazio(edProdutoCom_));
    sql.AddIf(u"   AND PRO.ESPMAT LIKE "_s + QuotedStr(texto(ed_EspIni_) + u'%'), livre && !Vazio(ed_EspIni_));
    sql.AddIf(u"   AND PRO.ESPMAT LIKE "_s + QuotedStr(u'%' + texto(ed_EspCon_) + u'%'), livre && !Vazio(ed_EspCon_));
    if (produtor) {
        sql.Add(u"   AND PRO.FILMAR = "_s + QuotedStr(filMarca));
        // The raw field text is used because the left padding is part of the stored code. The
        // trimmed codMarca serves for the emptiness test.
        sql.Add(u"   AND PRO.CODMAR = "_s + QuotedStr(ComboDlgMarca_->text()));
    }
    sql.AddIf(u"   AND PRO.DEPART = "_s + QuotedStr(depto), departamento);
    for (int n = 0; n < 4; ++n) {
        const QString classe = ValorComboDominio(ComboClasse_[n]);
        sql.AddIf(u"   AND PRO.CLASS%1 = "_s.arg(n + 1) + QuotedStr(classe),
                  livre && CheckBoxClasse_[n]->isChecked() && !classe.isEmpty());
    }
    sql.AddIf(u"   AND MAR.DESMAR LIKE "_s + QuotedStr(texto(edMarIni_) + u'%'), livre && !Vazio(edMarIni_));
    sql.AddIf(u"   AND MAR.DESMAR LIKE "_s + QuotedStr(u'%' + texto(edMarCon_) + u'%'), livre && !Vazio(edMarCon_));
    // No wildcard is added here: the user types it, so "AB%" finds every reference starting with
    // AB, while "AB" is matched as it stands.
    sql.AddIf(u"   AND PRO.REFBAS LIKE "_s + QuotedStr(edREFBAS_->text()), basica);
    sql.AddIf(u"   AND PRO.SIGNAT >= 0"_s, rbAtivos_->isChecked());
    sql.AddIf(u"   AND PRO.SIGNAT  < 0"_s, rbDesativados_->isChecked());
    if (classificacao) {
        sql.Add(u"   AND PRO.FILCLA = "_s + QuotedStr(filCla));
        sql.Add(u"   AND PRO.SEQCLA = "_s + QuotedStr(cb_seqcla_->text()));
    }
    sql.AddIf(u"   AND PRO.CODLPC = "_s + QuotedStr(lpc), controlado);
    sql.AddIf(u"   AND PRO.TIPPRO <> '1'"_s, excluiServicos_);
    sql.AddIf(u"   AND PRO.TIPPRO =  '1'"_s, somenteServicos_);
    // The conditions inside the subquery must hold for the same grade row. Division "AZUL" with
    // subdivision "M" finds products that have that very combination, not one row with each. WHERE
    // 1=1 lets every optional condition start with AND.
    if (subGrade) {
        sql.Add(u"   AND (PRO.FILMAT, PRO.CODMAT)"_s);
        sql.Add(u"    IN (SELECT GRA.FILMAT, GRA.CODMAT"_s);
        sql.Add(u"          FROM TT_GRA GRA"_s);
        sql.AddIf(u"INNER JOIN TT_DIV DIV ON GRA.CODCOR = DIV.CODITE"_s, divisao);
        sql.AddIf(u"INNER JOIN TT_SUB SUB ON GRA.CODTAM = SUB.CODITE"_s, subdivisao);
        sql.Add(u"         WHERE 1=1"_s);
        sql.AddIf(u"AND GRA.REFPRO = "_s + QuotedStr(texto(edReferencia_)), refGrade);
        // The word search returns four-column grade keys, so it is matched to the exact grade row
        // rather than to the product as a whole.
        if (palavras) {
            const QString grafia = ckGrafia_->isChecked() ? u"1"_s : u"0"_s;
            sql.Add(u"AND (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) IN"_s);
            sql.Add(u"(SELECT FILMAT, CODMAT, CODCOR, CODTAM"_s);
            // Databases of type 1 accept the function directly in FROM; the others need it wrapped
            // in TABLE(...). The two-argument arg fills both places in one pass, so a "%1" typed
            // among the words is not mistaken for a placeholder.
            if (TipoBanco() == 1)
                sql.Add(u"FROM produtos_nomes(%1, %2))"_s.arg(grafia, QuotedStr(texto(edFonetica_))));
            else
                sql.Add(u"FROM TABLE (PRODUTOS_NOMES(%1, %2)))"_s.arg(grafia, QuotedStr(texto(edFonetica_))));
        }
        // Used as typed, with no wildcard added: "M" does not match "MM", but "M%" does.
        sql.AddIf(u"AND DIV.NOMEXT LIKE "_s + QuotedStr(texto(edDivisao_)), divisao);
        sql.AddIf(u"AND SUB.NOMEXT LIKE "_s + QuotedStr(texto(edSubdivisao_)), subdivisao);
        sql.Add(u")"_s);
    }
    // Compares with any sale code of the product, not just the lowest one shown in the CODEAN
    // column.
    if (refVenda) {
        sql.Add(u"   AND (PRO.FILMAT, PRO.CODMAT) IN (SELECT EAN.FILMAT, EAN.CODMAT"_s);
        sql.Add(u"FROM TT_EAN EAN"_s);
        sql.Add(u"WHERE 1=1"_s);
        sql.Add(u"AND EAN.CODEAN = "_s + QuotedStr(texto(edREFEAN_)));
        sql.Add(u")"_s);
    }
    if (fornecedor) {
        sql.Add(u"   AND (PRO.FILMAT, PRO.CODMAT) IN (SELECT PXF.FILMAT, PXF.CODMAT"_s);
        sql.Add(u"FROM TT_PXF PXF"_s);
        sql.Add(u"WHERE 1=1"_s);
        sql.Add(u"AND PXF.FILFOR = "_s + QuotedStr(filFor));
        sql.Add(u"AND PXF.CODFOR = "_s + QuotedStr(edCodFor_->text()));
        sql.Add(u")"_s);
    }
    // EXISTS asks for at least one balance row above zero in the working branch with CODMUL = 0.
    // Joining TT_SAL instead could repeat a product once per matching row.
    if (Ck_estPos_->isChecked()) {
        sql.Add(u"   AND EXISTS (SELECT 1 AS OK"_s);
        sql.Add(u"FROM TT_SAL SAL"_s);
        sql.Add(u"WHERE SAL.FILMAT=PRO.FILMAT"_s);
        sql.Add(u"AND SAL.CODMAT=PRO.CODMAT"_s);
        sql.Add(u"AND SAL.CODFIL="_s + QuotedStr(FilialTrabalho));
        sql.Add(u"AND SAL.CODMUL=0"_s);
        sql.Add(u"AND SAL.QTDEST>0"_s);
        sql.Add(u")"_s);
    }
    sql.Add(u" ORDER BY PRO.DESMAT, PRO.ESPMAT, DGRA.NOMGRA"_s);
    ultimaPesquisa_ = q.SQL().Text();

    // 14, 15. open
    Grade()->SetSelected({u"FILMAT\t3\tFilial\tT"_s, u"CODMAT\t5\tCódigo\tT"_s, u"SIGNAT\t2\t \tT"_s,
                          u"DESMAT\t30\tDescrição\tT"_s, u"MARCA\t30\tMarca\tT"_s, u"ESPMAT\t30\tEspecificação\tT"_s,
                          u"NOMGRA\t20\tGrade\tT"_s, u"NOMCLI\t64\tProdutor\tT"_s, u"ULTNOM\t30\tNome Fantasia\tT"_s,
                          u"CODEAN\t30\tReferência da venda\tT"_s});
    ConfiguraColunas();
    {
        // The wait cursor lives just in this block, so it is gone before the "nothing found"
        // message appears.
        const WaitCursor espera;
        q.Open();
    }
    // A key chosen in the previous result must not be accepted for the new one. Until TomaEscolha
    // runs again, done() refuses OK.
    LimpaEscolha();
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(true);
    // VIRTUAL is a constant 'F' column of the SELECT and is kept out of sight.
    if (Field *v = q.FindField(u"VIRTUAL"_s))
        v->SetVisible(false);
    // An empty result is closed again and ResultadoAberto is not called, so the frame stays in the
    // closed state set before the search.
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem(u"Nenhum produto satisfaz a condição."_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    // The section is set before the layout is loaded. A layout that cannot be read leaves the
    // columns defined above.
    Grade()->SetKeepsLayout(true, Secao(DonoLayout(dm_->Conexao())));
    try {
        CarregaLayoutGrid(Grade(), false);
    } catch (const std::exception &) {
    }
    bt_MostraSaldo_->setEnabled(true);
    ResultadoAberto();
}

// The panel's visibility decides, and the button is then made to agree with it. The button must be
// checked before AtualizaSaldo is called, since that method returns at once while it is unchecked.
void TfrmAchaPro::AlternaSaldo()
{
    const bool mostra = !pn_Saldo_->isVisible();
    pn_Saldo_->setVisible(mostra);
    bt_MostraSaldo_->setChecked(mostra);
    if (mostra)
        AtualizaSaldo();
}

// Fills the balance grid for the current product. It runs on every row change, so the first test
// avoids queries while the balance is switched off or there is no row.
void TfrmAchaPro::AtualizaSaldo()
{
    Query &r = dm_->qrDin_Produto();
    if (!bt_MostraSaldo_->isChecked() || !r.Active() || r.IsEmpty())
        return;
    Query q(&dm_->Conexao());
    q.SQL() << u"SELECT REFPRO   FROM TT_GRA  WHERE FILMAT = "_s + QuotedStr(r.FieldByName(u"FILMAT"_s).AsString())
                   + u"   AND CODMAT = "_s + QuotedStr(r.FieldByName(u"CODMAT"_s).AsString());
    q.Open();
    // Balances are loaded by grade reference, not by product key, so the reference is looked up
    // first. A product may have several grade rows; the first one returned supplies the value
    // handed to CarregaSaldosGrid.
    const QString refpro = q.IsEmpty() ? QString() : q.Fields(0).AsString();
    gd_Saldo_->setEnabled(true);
    CarregaSaldosGrid(dm_->qr_SaldoEstoque(), *gd_Saldo_, refpro);
}
