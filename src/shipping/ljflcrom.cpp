/*
 * Builds the manifest search dialog and turns its ticked filters into one query over TT_ROM.
 * LocalizaRomaneio first tries the key it was given and, failing that, shows the dialog;
 * ExecutaPesquisa checks the fields with Confere, assembles the SQL, opens qu_DinAchaRom and locks
 * the filters until Cancelar closes the result. That query is shared by the key check, the grid
 * and TomaEscolha, so whoever reuses it closes it first. The enabled state of btCancelar_ doubles
 * as the sign that a result is showing. The chosen key travels back to the caller through codfil_
 * and sequen_.
 */
#include "shipping/ljflcrom.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shipping/ljdlcrom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QListWidgetItem>
#include <QObject>
#include <QPair>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// Set to the dialog built last, and back to null when that same dialog is destroyed.
TfrmAchaRomaneio *frmAchaRomaneio = nullptr;

namespace {

// List numbers handed to RepreencheComboDominio in AoMostrar: this one fills the six branch
// combos, the next one the user nickname combo.
constexpr int ListaFilial = 31;
constexpr int ListaUsuario = 39;
// Decides which search of frmAchaPar LocalizaParceiro calls; ParceiroNoGrupo derives it from the
// group's tag.
enum TipoParceiro { kMotorista, kTransportadora, kCliente };

void Erro(const QString &texto) { ExibeMensagem(texto, u"Erro"_s, TipoMensagem::Erro); }

// The LIKE pattern of a text the column contains, in upper case: a typed "%", "_" or "\" is
// that character, not a wildcard (the backslash is LIKE's escape).
QString Contem(const QString &texto)
{
    // The backslash has to be doubled first: the two later replacements insert backslashes of
    // their own, which would otherwise be doubled as well. A typed "10%_a" becomes "10%_A", then
    // "10\%\_A", and leaves as "%10\%\_A%".
    QString padrao = texto.toUpper();
    padrao.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return u'%' + padrao + u'%';
}

// The line situations of the "Situação" list and their conditions; a line never marked
// delivered (ENTREG empty) is open.
struct Situacao {
    // Shown in the list and decoded as UTF-8, so accents are possible here.
    const char *texto;
    // Goes into the SQL as it stands and is decoded as Latin-1, so keep it plain ASCII. It needs
    // its own parentheses because the ticked ones are joined with OR.
    const char *condicao;
};
// The order is binding: the constructor adds one list row per entry and ExecutaPesquisa uses the
// row number as index into this array. Sorting the list widget or adding a row elsewhere would
// pair a text with another entry's condition.
const Situacao kSituacoes[] = {
    {"Aberto", "(IRO.FLGEST = 'N' AND COALESCE(IRO.ENTREG, 'A') IN ('A', ' '))"},
    {"Entregue", "(IRO.FLGEST = 'N' AND IRO.ENTREG = 'E')"},
    {"Cancelado", "(IRO.FLGEST = 'C')"},
};

}  // namespace

// Each filter is a group box with a tick box and its fields, and they all carry the same tag, from
// 1 to 13. The tag is what lets HabilitaFiltro find the fields that belong to a box, so a new
// filter needs a number of its own and a place in Caixas.
TfrmAchaRomaneio::TfrmAchaRomaneio(QWidget *parent)
    : TfrmLocalizador(u"frmAchaRomaneio"_s, u"Localização de Romaneios"_s, parent), dm_(dmAchaRomaneio)
{
    // The shared data module is used when there is one; otherwise the dialog makes its own, as a
    // child that Qt destroys with it.
    if (!dm_)
        dm_ = new TdmAchaRomaneio(this);
    Grade()->setObjectName(u"gdRomaneio"_s);
    resize(1250, 620);
    btOK()->setToolTip(u"Seleciona o romaneio. Via teclado use F12"_s);
    btCancelar_ = BotaoCancelar(u"btCancelar"_s, u"Cancela a pesquisa. Via teclado use Esc."_s);
    // Starts disabled because no result is open; reject reads this state to tell whether Esc drops
    // a result or closes the dialog.
    btCancelar_->setEnabled(false);

    // Each partner gets its own name query, which MostraNome uses without a null check, so these
    // must be set before any partner field can fire.
    motorista_.nomes = dm_->qu_Motorista;
    transportadora_.nomes = dm_->qu_Transport;
    cliente_.nomes = dm_->qu_Parceiro;

    // page "Romaneio"
    pgRomaneio_ = new QWidget;
    pgRomaneio_->setObjectName(u"tsRomaneio"_s);
    auto *lr = new QVBoxLayout(pgRomaneio_);
    lr->setSpacing(4);
    QGroupBox *g =
        GrupoFiltro(pgRomaneio_, u"gbMotorista"_s, u"Motorista"_s, ck_Motorista_, u"ck_Motorista"_s, u"Código"_s, 1);
    ParceiroNoGrupo(g, 1, u"Mot"_s, motorista_, bt_Motorista_);
    g = GrupoFiltro(pgRomaneio_, u"gbTransportadora"_s, u"Transportadora"_s, ck_Transportadora_, u"ck_Transportadora"_s,
                    u"Código"_s, 2);
    ParceiroNoGrupo(g, 2, u"Tra"_s, transportadora_, bt_Transportadora_);
    g = GrupoFiltro(pgRomaneio_, u"gbPlacas"_s, u"Placas"_s, ck_Placas_, u"ck_Placas"_s, QString(), 3);
    ed_Placas_ = CaixaTexto(u"ed_Placas"_s, 7, Maiusculas::Sempre, g, 3);
    static_cast<QGridLayout *>(g->layout())->addWidget(ed_Placas_, 0, 1);
    g = GrupoFiltro(pgRomaneio_, u"gbObservacao"_s, u"Observação Contém"_s, ck_Observacao_, u"ck_Observacao"_s,
                    QString(), 4);
    ed_Observacao_ = CaixaTexto(u"ed_Observacao"_s, 0, Maiusculas::Sempre, g, 4);
    static_cast<QGridLayout *>(g->layout())->addWidget(ed_Observacao_, 0, 1);
    g = GrupoFiltro(pgRomaneio_, u"gbUsuario"_s, u"Usuário"_s, ck_Usuario_, u"ck_Usuario"_s, QString(), 5);
    cb_FilUsu_ = ComTag(new QComboBox(g), u"cb_FilUsu"_s, 5);
    cb_ApeUsu_ = ComTag(new QComboBox(g), u"cb_ApeUsu"_s, 5);
    static_cast<QGridLayout *>(g->layout())->addWidget(cb_FilUsu_, 0, 1);
    static_cast<QGridLayout *>(g->layout())->addWidget(cb_ApeUsu_, 0, 2);
    // Makes a period filter with its two dates. The name serves the group and the box, the suffix
    // the dates: "Atualizado" with "Atu" gives gbAtualizado, ck_Atualizado, dt_AtuIni and
    // dt_AtuFim. The box and the dates are references to pointers, so the call fills the members
    // themselves.
    const auto periodo = [](QWidget *pagina, const QString &nome, const QString &titulo, QCheckBox *&caixa,
                            const QString &sufixo, int tag, QDateEdit *&ini, QDateEdit *&fim) {
        QGroupBox *grupo = GrupoFiltro(pagina, u"gb"_s + nome, titulo, caixa, u"ck_"_s + nome, QString(), tag);
        auto *l = static_cast<QGridLayout *>(grupo->layout());
        ini = CaixaData(u"dt_"_s + sufixo + u"Ini"_s, grupo, tag);
        fim = CaixaData(u"dt_"_s + sufixo + u"Fim"_s, grupo, tag);
        l->addWidget(new QLabel(u"De"_s, grupo), 0, 1);
        l->addWidget(ini, 0, 2);
        l->addWidget(new QLabel(u"Até"_s, grupo), 0, 3);
        l->addWidget(fim, 0, 4);
    };
    periodo(pgRomaneio_, u"Atualizado"_s, u"Atualizado"_s, ck_Atualizado_, u"Atu"_s, 6, dt_AtuIni_, dt_AtuFim_);
    periodo(pgRomaneio_, u"Criado"_s, u"Criado"_s, ck_Criado_, u"Cri"_s, 7, dt_CriIni_, dt_CriFim_);
    lr->addStretch();
    Paginas()->addTab(pgRomaneio_, u"Romaneio"_s);

    // page "Item de Romaneio"
    pgItem_ = new QWidget;
    pgItem_->setObjectName(u"tsItem"_s);
    auto *li = new QVBoxLayout(pgItem_);
    li->setSpacing(4);
    g = GrupoFiltro(pgItem_, u"gbVenda"_s, u"Venda"_s, ck_Venda_, u"ck_Venda"_s, QString(), 8);
    {
        auto *l = static_cast<QGridLayout *>(g->layout());
        cb_FilVen_ = ComTag(new QComboBox(g), u"cb_FilVen"_s, 8);
        ed_SerVen_ = CaixaTexto(u"ed_SerVen"_s, 2, Maiusculas::Sempre, g, 8);
        ed_EcfVen_ = ComTag(new MaskEdit(u"999;1; "_s, g), u"ed_EcfVen"_s, 8);
        ed_NumVen_ = ComTag(new MaskEdit(u"99999999;1; "_s, g), u"ed_NumVen"_s, 8);
        l->addWidget(new QLabel(u"Filial"_s, g), 0, 1);
        l->addWidget(new QLabel(u"Série"_s, g), 0, 2);
        l->addWidget(new QLabel(u"ECF"_s, g), 0, 3);
        l->addWidget(new QLabel(u"Número"_s, g), 0, 4);
        l->addWidget(cb_FilVen_, 1, 1);
        l->addWidget(ed_SerVen_, 1, 2);
        l->addWidget(ed_EcfVen_, 1, 3);
        l->addWidget(ed_NumVen_, 1, 4);
    }
    g = GrupoFiltro(pgItem_, u"gbObsItem"_s, u"Observação do Item"_s, ck_ObsItem_, u"ck_ObsItem"_s, QString(), 9);
    ed_ObsItem_ = CaixaTexto(u"ed_ObsItem"_s, 0, Maiusculas::Sempre, g, 9);
    static_cast<QGridLayout *>(g->layout())->addWidget(ed_ObsItem_, 0, 1);
    g = GrupoFiltro(pgItem_, u"gbSituacao"_s, u"Situação"_s, ck_Situacao_, u"ck_Situacao"_s, QString(), 10);
    lb_Situacao_ = ComTag(new QListWidget(g), u"lb_Situacao"_s, 10);
    // Rows are added in array order, which keeps row i and kSituacoes[i] together. Giving the list
    // as parent already appends the item, so no addItem is needed.
    for (const Situacao &s : kSituacoes) {
        auto *item = new QListWidgetItem(QString::fromUtf8(s.texto), lb_Situacao_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lb_Situacao_->setMaximumHeight(64);
    static_cast<QGridLayout *>(g->layout())->addWidget(lb_Situacao_, 0, 1);
    g = GrupoFiltro(pgItem_, u"gbCliente"_s, u"Cliente"_s, ck_Cliente_, u"ck_Cliente"_s, u"Código"_s, 11);
    ParceiroNoGrupo(g, 11, u"Cli"_s, cliente_, bt_Cliente_);
    periodo(pgItem_, u"DataVenda"_s, u"Data da Venda"_s, ck_DataVenda_, u"Ven"_s, 12, dt_VenIni_, dt_VenFim_);
    g = GrupoFiltro(pgItem_, u"gbProduto"_s, u"Produto"_s, ck_Produto_, u"ck_Produto"_s, QString(), 13);
    {
        auto *l = static_cast<QGridLayout *>(g->layout());
        cb_FilPro_ = ComTag(new QComboBox(g), u"cb_FilPro"_s, 13);
        ed_RefPro_ = CaixaTexto(u"ed_RefPro"_s, 20, Maiusculas::Sempre, g, 13);
        bt_Produto_ = ComTag(new QToolButton(g), u"bt_Produto"_s, 13);
        bt_Produto_->setText(u"..."_s);
        l->addWidget(cb_FilPro_, 0, 1);
        l->addWidget(ed_RefPro_, 0, 2);
        l->addWidget(bt_Produto_, 0, 3);
    }
    li->addStretch();
    Paginas()->addTab(pgItem_, u"Item de Romaneio"_s);

    // Leaving the reference box looks up what was typed; the button beside it starts with an empty
    // reference.
    connect(ed_RefPro_, &QLineEdit::editingFinished, this, [this] { LocalizaProduto(true); });
    connect(bt_Produto_, &QToolButton::clicked, this, [this] { LocalizaProduto(false); });
    connect(btCancelar_, &QPushButton::clicked, this, [this] { Cancelar(); });
    // each box enables the fields of its group
    for (QCheckBox *caixa : Caixas()) {
        // The box's parent widget is taken to be its group box, here and in TravaFiltros; putting
        // a box inside another container would make this cast give null.
        auto *grupo = qobject_cast<QGroupBox *>(caixa->parentWidget());
        const int tag = TagControle(caixa);
        connect(caixa, &QCheckBox::toggled, this, [grupo, tag](bool on) { HabilitaFiltro(grupo, tag, on); });
        // toggled fires only on a change, so the starting state of an unticked box has to be
        // applied by hand.
        HabilitaFiltro(grupo, tag, false);
    }

    if (auto *divisor = qobject_cast<QSplitter *>(Grade()->parentWidget()))
        if (QWidget *filtros = divisor->widget(0))
            filtros->setMinimumWidth(420);
    for (QLineEdit *e : {motorista_.codigo, transportadora_.codigo, cliente_.codigo})
        e->setMinimumWidth(70);
    for (QDateEdit *d : findChildren<QDateEdit *>())
        d->setMinimumWidth(110);

    // The grid, its columns and the keys are set up once here; each search only changes the SQL
    // behind the same query object.
    LigaResultado(dm_->qu_DinAchaRom);
    Colunas();
    LigaTeclas();
    LimpaEscolha();
    frmAchaRomaneio = this;
    // Publishes this dialog as the program's manifest locator. The lambda holds a bare this, so
    // the destructor must take it out again.
    LocalizadoresPrograma().LocalizaRomaneio = [this](QString &codfil, QString &sequen) {
        return LocalizaRomaneio(codfil, sequen);
    };
}

TfrmAchaRomaneio::~TfrmAchaRomaneio()
{
    // Only the dialog that is still the registered one withdraws itself. If a second was built
    // later, it has taken over both the pointer and the locator, and destroying the first must
    // leave them alone.
    if (frmAchaRomaneio == this) {
        frmAchaRomaneio = nullptr;
        LocalizadoresPrograma().LocalizaRomaneio = nullptr;
    }
}

// Lays out branch, code, search button and, on a second row across all four columns, the partner's
// name. The suffix completes the object names: "Mot" gives cb_FilMot, ed_CodMot, bt_Mot and
// ed_NomMot. The handlers keep a reference to p, so p must live as long as the dialog, as the
// partner members do.
void TfrmAchaRomaneio::ParceiroNoGrupo(QGroupBox *grupo, int tag, const QString &sufixo, Parceiro &p,
                                       QToolButton *&botao)
{
    auto *l = static_cast<QGridLayout *>(grupo->layout());
    p.filial = ComTag(new QComboBox(grupo), u"cb_Fil"_s + sufixo, tag);
    p.codigo = CaixaTexto(u"ed_Cod"_s + sufixo, 6, Maiusculas::Nao, grupo, tag);
    botao = ComTag(new QToolButton(grupo), u"bt_"_s + sufixo, tag);
    botao->setText(u"..."_s);
    p.nome = CaixaLeitura(u"ed_Nom"_s + sufixo, grupo);
    PintaCampo(p.nome, false);
    l->addWidget(p.filial, 0, 1);
    l->addWidget(p.codigo, 0, 2);
    l->addWidget(botao, 0, 3);
    l->addWidget(p.nome, 1, 0, 1, 4);
    // Tag 1 is the driver, tag 2 the carrier, and the rest fall to customer, which is used with
    // tag 11. Renumbering the groups in the constructor means changing this line too.
    const int tipo = tag == 1 ? kMotorista : tag == 2 ? kTransportadora : kCliente;
    connect(p.codigo, &QLineEdit::editingFinished, this, [this, &p, tipo] { LocalizaParceiro(p, true, tipo); });
    connect(botao, &QToolButton::clicked, this, [this, &p, tipo] { LocalizaParceiro(p, false, tipo); });
}

// The list behind everything done to the filters as a whole: wiring each box to its fields,
// locking and unlocking, and finding out whether a box is ticked at all. A box left out would get
// none of these.
QList<QCheckBox *> TfrmAchaRomaneio::Caixas() const
{
    return {ck_Motorista_, ck_Transportadora_, ck_Placas_, ck_Observacao_, ck_Usuario_, ck_Atualizado_, ck_Criado_,
            ck_Venda_,     ck_ObsItem_,        ck_Situacao_, ck_Cliente_,  ck_DataVenda_, ck_Produto_};
}

void TfrmAchaRomaneio::Colunas()
{
    // The first part of each entry is a field of the SELECT in ExecutaPesquisa. TXTOBS exists only
    // as an alias there, so renaming it in one place breaks the other.
    Grade()->SetSelected({
        u"CODFIL\t8\tFilial\tT\tRomaneio"_s,
        u"SEQUEN\t10\tCódigo\tT\tRomaneio"_s,
        u"VLRFRE\t12\tValor do Frete\tT"_s,
        u"PLACAS\t12\tPlacas do Veículo\tT"_s,
        u"TXTOBS\t30\tObservação\tT"_s,
        u"FILMOT\t8\tFilial\tT\tMotorista"_s,
        u"CODMOT\t8\tCódigo\tT\tMotorista"_s,
        u"FILTRA\t8\tFilial\tT\tTransportadora"_s,
        u"CODTRA\t9\tCódigo\tT\tTransportadora"_s,
        u"FILUSU\t6\tFilial\tT\tUsuário"_s,
        u"CODUSU\t8\tCódigo\tT\tUsuário"_s,
        u"DATOPE\t18\tData de Cadastro\tT"_s,
        u"ATU_EM\t18\tÚltima Atualização\tT"_s,
    });
    Grade()->SetTitleLines(2);
}

// ---------------------------------------------------------------- partners and product

void TfrmAchaRomaneio::LocalizaParceiro(Parceiro &p, bool digitado, int tipo)
{
    QString filcli = digitado ? ValorComboDominio(p.filial) : QString();
    // Codes are compared left-padded to six characters: "123" becomes three spaces and "123".
    QString codcli = digitado ? PreencheEsquerda(p.codigo->text(), u' ', 6) : QString();
    if (digitado) {
        // Leaving the box empty is no search: the lookup with a blank code just refreshes the name
        // shown.
        if (codcli.trimmed().isEmpty()) {
            MostraNome(p);
            return;
        }
        p.codigo->setText(codcli);
    }
    bool achou = false;
    // Without the partner dialog nothing is searched and achou stays false.
    if (frmAchaPar) {
        switch (tipo) {
        case kMotorista: achou = frmAchaPar->LocalizaMotorista(filcli, codcli); break;
        case kTransportadora: achou = frmAchaPar->LocalizaTransportadora(filcli, codcli); break;
        default: achou = frmAchaPar->LocalizaParceiro(filcli, codcli); break;
        }
    }
    if (achou) {
        DefineValorComboDominio(p.filial, filcli);
        // Keeps the code box silent while the program, not the user, writes to it.
        const QSignalBlocker bloqueio(p.codigo);
        p.codigo->setText(codcli);
    }
    MostraNome(p);
}

// Looks up the name for the branch and code now in the boxes and clears it when there is no such
// partner. The code is passed as it stands in the box, so LocalizaParceiro pads it before coming
// here.
void TfrmAchaRomaneio::MostraNome(Parceiro &p)
{
    Query *q = p.nomes;
    q->Close();
    q->ParamByName(u"FILCLI"_s).SetAsString(ValorComboDominio(p.filial));
    q->ParamByName(u"CODCLI"_s).SetAsString(p.codigo->text());
    q->Open();
    p.nome->setText(q->IsEmpty() ? QString() : q->FieldByName(u"NOMCLI"_s).AsString().trimmed());
}

// Loads the grade item of a reference and says whether one was found. The query stays open on its
// row on purpose: LocalizaProduto then reads FILMAT from it, and ExecutaPesquisa both FILMAT and
// CODMAT.
bool TfrmAchaRomaneio::CarregaGrade(const QString &referencia)
{
    Query *q = dm_->qu_Grade;
    q->Close();
    q->ParamByName(u"REFPRO"_s).SetAsString(referencia.trimmed());
    q->Open();
    return !q->IsEmpty();
}

void TfrmAchaRomaneio::LocalizaProduto(bool digitado)
{
    // A typed reference is left-padded to five characters for the search, so "12" gets three
    // spaces in front; the box gets the trimmed form back.
    QString referencia = digitado ? PreencheEsquerda(ed_RefPro_->text(), u' ', 5) : QString();
    if (digitado && referencia.trimmed().isEmpty())
        return;
    // The leading colons pick the global function. When it returns false the box and the branch
    // stay as they were.
    if (!::LocalizaGrade(referencia, false))
        return;
    {
        const QSignalBlocker bloqueio(ed_RefPro_);
        ed_RefPro_->setText(referencia.trimmed());
    }
    // The branch combo follows the product found; without a grade item it keeps its value.
    if (CarregaGrade(referencia))
        DefineValorComboDominio(cb_FilPro_, dm_->qu_Grade->FieldByName(u"FILMAT"_s).AsString());
}

// ---------------------------------------------------------------- entry

void TfrmAchaRomaneio::AoMostrar()
{
    // The combos are refilled at each use, so they follow the current lists, not those of the time
    // the dialog was built.
    for (QComboBox *c : {motorista_.filial, transportadora_.filial, cb_FilUsu_, cb_FilVen_, cliente_.filial, cb_FilPro_})
        RepreencheComboDominio(c, ListaFilial);
    RepreencheComboDominio(cb_ApeUsu_, ListaUsuario);
    // A result left open from the last use is dropped, which also unlocks the filters; the filters
    // keep what was typed.
    if (dm_->qu_DinAchaRom->Active())
        Cancelar();
}

// Returns true with the key of a manifest in codfil and sequen. A complete key that exists is
// confirmed without showing the dialog; a blank, partial or unknown one leads to the dialog. On
// false the caller's values are untouched.
bool TfrmAchaRomaneio::LocalizaRomaneio(QString &codfil, QString &sequen)
{
    // The dialog and its query serve one caller at a time, so a call made while it is showing is
    // turned down.
    if (Exibindo())
        return false;
    if (!codfil.trimmed().isEmpty() && !sequen.trimmed().isEmpty()) {
        Query *q = dm_->qu_DinAchaRom;
        q->Close();
        q->SQL().Assign({u"SELECT DISTINCT CODFIL, SEQUEN FROM TT_ROM WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s});
        q->ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q->ParamByName(u"SEQUEN"_s).SetAsString(sequen);
        q->Open();
        const bool existe = !q->IsEmpty();
        // Closed before the dialog can appear: AoMostrar takes an open query for a leftover
        // result, and the grid is tied to this same query.
        q->Close();
        if (existe)
            return true;
    }
    AoMostrar();
    if (MostraModal() != QDialog::Accepted)
        return false;
    // The members are copied only after acceptance, so cancelling cannot overwrite the caller's
    // key.
    codfil = codfil_;
    sequen = sequen_;
    return true;
}

Query *TfrmAchaRomaneio::Resultado() const { return dm_->qu_DinAchaRom; }

void TfrmAchaRomaneio::LimpaEscolha()
{
    codfil_.clear();
    sequen_.clear();
}

// Reads the key by position, not by name, so the SELECT must give CODFIL first and SEQUEN second.
// With no open result, no rows or fewer than two columns the choice is cleared, so an old key
// cannot stay behind.
void TfrmAchaRomaneio::TomaEscolha()
{
    Query *q = dm_->qu_DinAchaRom;
    if (!q->Active() || q->IsEmpty() || q->FieldCount() < 2) {
        LimpaEscolha();
        return;
    }
    codfil_ = q->Fields(0).AsString();
    sequen_ = q->Fields(1).AsString();
}

// Esc works in two steps: while a result shows it only drops the result, and as Cancelar disables
// the button, the next Esc closes the dialog.
void TfrmAchaRomaneio::reject()
{
    if (btCancelar_->isEnabled()) {
        Cancelar();
        return;
    }
    done(QDialog::Rejected);
}

// Returns the dialog to its state before a search. It serves the button, Esc, a search without
// rows and the opening of the dialog over an old result, so it must work in each of these.
void TfrmAchaRomaneio::Cancelar()
{
    dm_->qu_DinAchaRom->Close();
    ResultadoFechado();
    btPesquisar()->setEnabled(true);
    btOK()->setEnabled(false);
    btCancelar_->setEnabled(false);
    TravaFiltros(false);
}

// Locking paints the fields as inactive and disables the pages as a whole. Unlocking cannot simply
// enable everything: each group is set again from its own box, so the fields of an unticked filter
// stay disabled.
void TfrmAchaRomaneio::TravaFiltros(bool trava)
{
    if (trava) {
        for (QWidget *w : Paginas()->findChildren<QWidget *>())
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w)
                || qobject_cast<QListWidget *>(w))
                PintaCampo(w, false);
    }
    for (QCheckBox *caixa : Caixas())
        caixa->setEnabled(!trava);
    Paginas()->setEnabled(!trava);
    if (trava)
        return;
    for (QCheckBox *caixa : Caixas())
        HabilitaFiltro(qobject_cast<QGroupBox *>(caixa->parentWidget()), TagControle(caixa), caixa->isChecked());
}

// ---------------------------------------------------------------- search

bool TfrmAchaRomaneio::Confere()
{
    const auto vazio = [](const QString &t) { return t.trimmed().isEmpty(); };
    const auto parceiroVazio = [&](const Parceiro &p) {
        return vazio(ValorComboDominio(p.filial)) && vazio(p.codigo->text());
    };
    // A period: a start is required, a blank end is today.
    const auto periodo = [](QDateEdit *ini, QDateEdit *fim, const QString &semInicio, const QString &invertido) {
        if (DataEmBranco(ini)) {
            Erro(semInicio);
            return false;
        }
        // The end is filled before the comparison, so a start in the future with a blank end is
        // reported as inverted. A start equal to the end passes and means a single day.
        if (DataEmBranco(fim))
            fim->setDate(QDate::currentDate());
        if (ini->date() > fim->date()) {
            Erro(invertido);
            return false;
        }
        return true;
    };
    if (ck_Motorista_->isChecked() && parceiroVazio(motorista_)) {
        Erro(u"Preencha corretamente os dados do motorista!"_s);
        return false;
    }
    if (ck_Transportadora_->isChecked() && parceiroVazio(transportadora_)) {
        Erro(u"Preencha corretamente os dados da transportadora!"_s);
        return false;
    }
    if (ck_Placas_->isChecked() && !PlacaValida(ed_Placas_->text().trimmed())) {
        Erro(u"Placa fora do formato nacional: 3 letras e 4 dígitos"_s);
        return false;
    }
    if (ck_Observacao_->isChecked() && vazio(ed_Observacao_->text())) {
        Erro(u"Preencha o campo de observação."_s);
        return false;
    }
    if (ck_Usuario_->isChecked() && vazio(ValorComboDominio(cb_FilUsu_)) && vazio(ValorComboDominio(cb_ApeUsu_))) {
        Erro(u"Selecione um usuário."_s);
        return false;
    }
    // The tick is tested first, so the dates of an unticked period are neither checked nor filled
    // in.
    if (ck_Atualizado_->isChecked()
        && !periodo(dt_AtuIni_, dt_AtuFim_, u"Selecione a data inicial para o campo atualizado!"_s,
                    u"Data inicial do campo atualizado não pode ser maior que a final!"_s))
        return false;
    if (ck_Criado_->isChecked()
        && !periodo(dt_CriIni_, dt_CriFim_, u"Selecione a data inicial do campo criado!"_s,
                    u"Data inicial do campo criado não pode ser maior que a final!"_s))
        return false;
    if (ck_ObsItem_->isChecked() && vazio(ed_ObsItem_->text())) {
        Erro(u"Preencha o campo de observação do ítem."_s);
        return false;
    }
    if (ck_Situacao_->isChecked()) {
        bool alguma = false;
        for (int i = 0; i < lb_Situacao_->count(); ++i)
            alguma = alguma || lb_Situacao_->item(i)->checkState() == Qt::Checked;
        if (!alguma) {
            Erro(u"Selecione ao menos uma situação."_s);
            return false;
        }
    }
    if (ck_Cliente_->isChecked() && parceiroVazio(cliente_)) {
        Erro(u"Preencha corretamente os dados do cliente!"_s);
        return false;
    }
    if (ck_DataVenda_->isChecked()
        && !periodo(dt_VenIni_, dt_VenFim_, u"Selecione a data inicial do campo venda!"_s,
                    u"Data inicial do campo venda não pode ser maior que a final!"_s))
        return false;
    if (ck_Produto_->isChecked() && vazio(ValorComboDominio(cb_FilPro_)) && vazio(ed_RefPro_->text())) {
        Erro(u"Preencha corretamente os dados do produto."_s);
        return false;
    }
    return true;
}

// Runs in a fixed order: check, user code, confirmation, SQL text, parameters, opening. The
// earlier steps may still give up, and until then qu_DinAchaRom is left alone.
void TfrmAchaRomaneio::ExecutaPesquisa()
{
    if (!Confere())
        return;
    const auto preenchido = [](const QString &t) { return !t.trimmed().isEmpty(); };

    // the user's code from the nickname chosen
    const QString apelido = ValorComboDominio(cb_ApeUsu_);
    QString codusu;
    // The user picks a nickname but TT_ROM is filtered by CODUSU, so the code is fetched first, on
    // the scratch query, to keep the result query free.
    if (ck_Usuario_->isChecked() && preenchido(apelido)) {
        Query *r = dm_->qu_Rascunho;
        r->Close();
        r->SQL().Assign({u"SELECT CODUSU FROM TT_USU WHERE APEUSU LIKE :APEUSU ORDER BY FILUSU, CODUSU"_s});
        r->ParamByName(u"APEUSU"_s).SetAsString(apelido);
        r->Open();
        if (!r->IsEmpty())
            codusu = r->FieldByName(u"CODUSU"_s).AsString();
        r->Close();
    }

    bool algumMarcado = false;
    for (QCheckBox *caixa : Caixas())
        algumMarcado = algumMarcado || caixa->isChecked();
    // With no box ticked the query would read the whole table, so the user has to agree; an answer
    // other than yes ends here.
    if (!algumMarcado
        && ExibeMensagem(u"Essa pesquisa fará uma busca demorada. Deseja continuar?"_s, u"Aviso"_s,
                         TipoMensagem::Pergunta) != mb::IDYES)
        return;

    // Every typed or chosen value goes to the server as a parameter.
    QList<QPair<QString, QString>> parametros;
    Query *q = dm_->qu_DinAchaRom;
    q->Close();
    TSqlAdd sql(*q);
    // Adds a line of SQL and notes the value for its parameter, keeping the two together. A
    // parameter name should stand for one value only, which is why the sale's branch is VENFIL and
    // the item's note OBSITE.
    const auto condicao = [&](const QString &linha, const QString &nome, const QString &valor) {
        sql.Add(linha);
        parametros.append({nome, valor});
    };
    // OBSTXT is the plain text; only when it is null is the rich text in OBSERV converted for
    // display.
    sql.Add(u"SELECT ROM.*, COALESCE(ROM.OBSTXT, RTF2TXT(ROM.OBSERV)) AS TXTOBS"_s);
    sql.Add(u"  FROM TT_ROM ROM"_s);
    // Always true, so that each condition after it can start with AND, whichever filters are
    // ticked.
    sql.Add(u" WHERE 1 = 1"_s);
    // Adds the pair of conditions for a partner, using the column name as parameter name too:
    // FILMOT gives "AND ROM.FILMOT = :FILMOT". The code is padded to six characters, as in
    // LocalizaParceiro. It adds both lines or neither, since a code identifies a partner only
    // together with its branch.
    const auto parceiro = [&](QCheckBox *caixa, const Parceiro &p, const QString &colFil, const QString &colCod,
                              const QString &alias) {
        const QString filial = ValorComboDominio(p.filial);
        if (!caixa->isChecked() || !preenchido(filial) || !preenchido(p.codigo->text()))
            return false;
        condicao(u"   AND "_s + alias + u"."_s + colFil + u" = :"_s + colFil, colFil, filial);
        condicao(u"   AND "_s + alias + u"."_s + colCod + u" = :"_s + colCod, colCod,
                 PreencheEsquerda(p.codigo->text(), u' ', 6));
        return true;
    };
    parceiro(ck_Motorista_, motorista_, u"FILMOT"_s, u"CODMOT"_s, u"ROM"_s);
    parceiro(ck_Transportadora_, transportadora_, u"FILTRA"_s, u"CODTRA"_s, u"ROM"_s);
    if (ck_Placas_->isChecked())
        condicao(u"   AND ROM.PLACAS = :PLACAS"_s, u"PLACAS"_s, ed_Placas_->text().trimmed().toUpper());
    if (ck_Observacao_->isChecked())
        // the words the user sees: the plain text of the rich text (kept beside it by the
        // database), in any case
        condicao(u"   AND UPPER(ROM.OBSTXT) LIKE :OBSERV"_s, u"OBSERV"_s, Contem(ed_Observacao_->text()));
    if (ck_Usuario_->isChecked() && preenchido(ValorComboDominio(cb_FilUsu_)) && preenchido(apelido)) {
        condicao(u"   AND ROM.FILUSU = :FILUSU"_s, u"FILUSU"_s, ValorComboDominio(cb_FilUsu_));
        condicao(u"   AND ROM.CODUSU = :CODUSU"_s, u"CODUSU"_s, codusu);
    }
    // Period conditions come from FiltroPeriodo as finished text, so they go straight into the SQL
    // and not into parametros.
    if (ck_Criado_->isChecked())
        sql.Add(u"   AND "_s + FiltroPeriodo(u"ROM.DATOPE"_s, dt_CriIni_->date(), dt_CriFim_->date()));
    if (ck_Atualizado_->isChecked())
        sql.Add(u"   AND "_s + FiltroPeriodo(u"ROM.ATU_EM"_s, dt_AtuIni_->date(), dt_AtuFim_->date()));

    // The note filters: the manifests holding a line that matches them.
    const bool porVenda = ck_Venda_->isChecked()
                          && (preenchido(ValorComboDominio(cb_FilVen_)) || preenchido(ed_SerVen_->text())
                              || preenchido(ed_EcfVen_->Texto()) || preenchido(ed_NumVen_->Texto()));
    const bool porObsItem = ck_ObsItem_->isChecked() && preenchido(ed_ObsItem_->text());
    QStringList situacoes;
    // Row i of the list picks condition i of kSituacoes.
    if (ck_Situacao_->isChecked())
        for (int i = 0; i < lb_Situacao_->count(); ++i)
            if (lb_Situacao_->item(i)->checkState() == Qt::Checked)
                situacoes << QString::fromLatin1(kSituacoes[i].condicao);
    const bool porCliente = ck_Cliente_->isChecked() && preenchido(ValorComboDominio(cliente_.filial))
                            && preenchido(cliente_.codigo->text());
    const bool porDataVenda = ck_DataVenda_->isChecked();
    // The product is the grade item of the reference in the box, by its product key.
    const bool porProduto = ck_Produto_->isChecked() && preenchido(ed_RefPro_->text());
    QString filmat, codmat;
    // CarregaGrade runs again because the reference may have changed since the last lookup; the
    // key is read at once, while its row is open.
    if (porProduto && CarregaGrade(ed_RefPro_->text())) {
        filmat = dm_->qu_Grade->FieldByName(u"FILMAT"_s).AsString();
        codmat = dm_->qu_Grade->FieldByName(u"CODMAT"_s).AsString();
    }
    if (porVenda || porObsItem || !situacoes.isEmpty() || porCliente || porDataVenda || porProduto) {
        // All note filters share one subquery, so a single line must meet them all: "Entregue"
        // with a customer finds manifests where one delivered line is that customer's, not where
        // two different lines each meet one. Using IN also lists a manifest once, however many of
        // its lines match.
        sql.Add(u"   AND (ROM.CODFIL, ROM.SEQUEN) IN (SELECT IRO.CODFIL, IRO.SEQUEN"_s);
        sql.Add(u"          FROM TT_IRO IRO"_s);
        // The outer join keeps lines without a sale, so filters on IRO alone still find them; a
        // condition on a VEN column drops them.
        sql.Add(u"               LEFT OUTER JOIN TT_VEN VEN ON VEN.CODFIL = IRO.FILVEN AND VEN.SEQUEN = IRO.SEQVEN"_s);
        sql.Add(u"               LEFT OUTER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s);
        // Sale items are joined only for the product filter, since they would multiply the rows
        // for nothing otherwise.
        sql.AddIf(u"               LEFT OUTER JOIN TT_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"_s,
                  porProduto);
        sql.Add(u"         WHERE 1 = 1"_s);
        if (porProduto) {
            condicao(u"           AND IVE.FILMAT = :FILMAT"_s, u"FILMAT"_s, filmat);
            condicao(u"           AND IVE.CODMAT = :CODMAT"_s, u"CODMAT"_s, codmat);
        }
        if (porVenda) {
            if (preenchido(ValorComboDominio(cb_FilVen_)))
                condicao(u"           AND VEN.CODFIL = :VENFIL"_s, u"VENFIL"_s, ValorComboDominio(cb_FilVen_));
            if (preenchido(ed_EcfVen_->Texto()))
                condicao(u"           AND VEN.NUMECF = :NUMECF"_s, u"NUMECF"_s, ed_EcfVen_->Texto());
            if (preenchido(ed_SerVen_->text()))
                condicao(u"           AND VEN.CODSER = :CODSER"_s, u"CODSER"_s, ed_SerVen_->text().toUpper());
            if (preenchido(ed_NumVen_->Texto()))
                condicao(u"           AND VEN.NUMNOT = :NUMNOT"_s, u"NUMNOT"_s,
                         PreencheEsquerda(ed_NumVen_->Texto(), u' ', 6).left(6));
        }
        if (porObsItem)
            condicao(u"           AND UPPER(IRO.OBSERV) LIKE :OBSITE"_s, u"OBSITE"_s, Contem(ed_ObsItem_->text()));
        // The outer parentheses are needed because AND binds tighter than OR. Ticking "Entregue"
        // and "Cancelado" gives AND (first OR second); without them the second would escape the
        // other filters.
        if (!situacoes.isEmpty())
            sql.Add(u"           AND ("_s + situacoes.join(u" OR "_s) + u")"_s);
        if (porCliente) {
            condicao(u"           AND IRO.FILCLI = :FILCLI"_s, u"FILCLI"_s, ValorComboDominio(cliente_.filial));
            condicao(u"           AND IRO.CODCLI = :CODCLI"_s, u"CODCLI"_s,
                     PreencheEsquerda(cliente_.codigo->text(), u' ', 6));
        }
        if (porDataVenda)
            sql.Add(u"           AND "_s + FiltroPeriodo(u"VEN.DATHOR"_s, dt_VenIni_->date(), dt_VenFim_->date()));
        sql.Add(u"       )"_s);
    }
    sql.Add(u" ORDER BY ROM.CODFIL, ROM.SEQUEN"_s);
    // Values are set only now, when the SQL is complete and holds each of the names.
    for (const auto &[nome, valor] : parametros)
        q->ParamByName(nome).SetAsString(valor);

    Grade()->setEnabled(true);
    q->Open();
    // Forgets the key taken from an earlier result before the new one is offered.
    LimpaEscolha();
    if (Field *f = q->FindField(u"VLRFRE"_s))
        FormataCampoNumerico(f, 7, 2, false, 2);
    // An empty result is not kept: Cancelar closes it and leaves the filters open for another try.
    if (q->IsEmpty()) {
        Erro(u"Nenhum registro satisfaz a condição"_s);
        Cancelar();
        return;
    }
    // From here the result counts as showing: filters locked, no second search, and Esc goes to
    // Cancelar. ResultadoAberto comes last, once the controls are in that state.
    TravaFiltros(true);
    btPesquisar()->setEnabled(false);
    btCancelar_->setEnabled(true);
    ResultadoAberto();
}

// Registers functions that build the data module and the dialog under their names; nothing is
// created by this call. The owner or parent given at creation becomes the Qt parent of the new
// object.
void RegistraFormulariosAchaRomaneio()
{
    RegistraObjeto(u"dmAchaRomaneio"_s, [](QObject *owner) { return new TdmAchaRomaneio(owner); });
    RegistraFormulario(u"frmAchaRomaneio"_s, [](QWidget *parent) { return new TfrmAchaRomaneio(parent); });
}
