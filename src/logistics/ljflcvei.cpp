/*
 * Shows a modal dialog that searches active vehicles by plate, carrier, make and model, and hands
 * back the plates of the rows the user ticks. SelecionaVeiculos opens it; a search checks the
 * ticked criteria, builds the SQL on the shared data module's qr_Vei and, when rows come back,
 * locks the criteria and frees the grid. DefineEstado is the one switch between the search and
 * result states, and the buttons it enables are what the click and key handlers test before
 * acting. Cancel returns to the criteria, OK needs at least one ticked row, and closing the dialog
 * also closes the query.
 */
#include "logistics/ljflcvei.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "logistics/ljdlcvei.h"
#include "lookups/ljflcpar.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"

#include <QAbstractButton>
#include <QApplication>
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
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmLocalizaVeiculo *frmLocalizaVeiculo = nullptr;

namespace {

// Domain list loaded into the branch combo on each opening of the dialog.
constexpr int ListaFiliais = 31;
const QString kAviso = u"Aviso"_s;
// The two order texts serve both as combo items and as the value ExecutaPesquisa compares, so a
// changed caption cannot break the choice of ORDER BY.
const QString kOrdemPlaca = u"Placa"_s;
const QString kOrdemTransportadora = u"Transportadora"_s;
// The carrier's name of a vehicle: its owner's name when the owner is a carrier.
const QString kNomeTransportadora = u"CASE REL.TIPPAR WHEN 'T' THEN CLI.NOMCLI ELSE NULL END"_s;

// An input of a ticked criterion takes the hint colour; of an unticked one, the button face.
void Pinta(QWidget *w, bool ativo) { HabilitaCampo(w, ativo, CorObrigatorio()); }

} // namespace

// Builds the criteria panel around the base dialog's own search and OK buttons, which are renamed
// and moved into it. Widgets must all exist before DefineEstado runs at the end, as it touches
// each criterion and button.
TfrmLocalizaVeiculo::TfrmLocalizaVeiculo(QWidget *parent)
    : TfrmLocalizador(u"frmLocalizaVeiculo"_s, u"Pesquisa de Veículos"_s, parent)
{
    btPesquisar()->setObjectName(u"bt_Pesquisar"_s);
    btPesquisar()->setToolTip(u"Localiza veículos conforme os dados informados. Via teclado use F4."_s);
    btOK()->setObjectName(u"bt_Ok"_s);
    btOK()->setText(u"    O&K"_s);
    btOK()->setToolTip(u"Confirma os veículos selecionados. Via teclado use F12."_s);
    bt_InvSelecao()->setToolTip(u"Inverte a seleção dos veículos."_s);
    bt_MarcaTodos()->setToolTip(u"Marca todos os veículos"_s);
    bt_DesmarcaTodos()->setToolTip(u"Desmarca todos os veículos."_s);
    Grade()->setObjectName(u"gd_Vei"_s);
    // OK answers an empty selection with its own warning
    disconnect(btOK(), &QPushButton::clicked, this, nullptr);
    connect(btOK(), &QPushButton::clicked, this, [this] { bt_OkClick(); });

    Paginas()->hide();
    auto *condicoes = Nomeado(new QGroupBox(u"Condições de Busca"_s, this), u"gb_Condicoes"_s);
    auto *g = new QVBoxLayout(condicoes);
    // Groups appear on the screen in the order of these calls, since each one is appended to the
    // same vertical layout.
    auto grupo = [&](const QString &nome, const QString &titulo) {
        auto *gb = Nomeado(new QGroupBox(titulo, condicoes), nome);
        g->addWidget(gb);
        return new QGridLayout(gb);
    };
    // plate, make and model: a tick box and its upper-case edit
    const auto criterio = [&](const QString &sufixo, const QString &titulo, int tamanho, QCheckBox *&caixa,
                              QLineEdit *&edicao) {
        QGridLayout *l = grupo(u"gb_"_s + sufixo, titulo);
        // The shared suffix is more than tidy naming: AplicaMarcacao finds the edit from the tick
        // box's object name, so "ck_Marca" must have its "ed_Marca".
        caixa = Nomeado(new QCheckBox(condicoes), u"ck_"_s + sufixo);
        edicao = CaixaTexto(u"ed_"_s + sufixo, tamanho, Maiusculas::AoDigitar, condicoes);
        l->addWidget(caixa, 0, 0);
        l->addWidget(edicao, 0, 1);
    };
    criterio(u"Placa"_s, u"Placa"_s, 7, ck_Placa_, ed_Placa_);

    QGridLayout *transp = grupo(u"gb_Transportadora"_s, u"Transportadora"_s);
    ck_Transportadora_ = Nomeado(new QCheckBox(u"Código"_s, condicoes), u"ck_Transportadora"_s);
    cb_FilTransp_ = Nomeado(new QComboBox(condicoes), u"cb_FilTransp"_s);
    cb_CodTransp_ = CaixaTexto(u"cb_CodTransp"_s, 6, Maiusculas::Nao, condicoes);
    bt_CodTransp_ = Nomeado(new QToolButton(condicoes), u"bt_CodTransp"_s);
    bt_CodTransp_->setText(u"..."_s);
    ed_RazTransp_ = CaixaTexto(u"ed_RazTransp"_s, 60, Maiusculas::Nao, condicoes);
    // The name is only filled by MostraTransportadora, so it takes neither typing nor a stop in
    // the tab order.
    ed_RazTransp_->setReadOnly(true);
    ed_RazTransp_->setFocusPolicy(Qt::NoFocus);
    transp->addWidget(ck_Transportadora_, 0, 0);
    transp->addWidget(cb_FilTransp_, 0, 1);
    transp->addWidget(cb_CodTransp_, 0, 2);
    transp->addWidget(bt_CodTransp_, 0, 3);
    transp->addWidget(ed_RazTransp_, 1, 0, 1, 4);

    criterio(u"Marca"_s, u"Marca"_s, 30, ck_Marca_, ed_Marca_);
    criterio(u"Modelo"_s, u"Modelo"_s, 30, ck_Modelo_, ed_Modelo_);
    QGridLayout *ordem = grupo(u"gb_Ordem"_s, u"Ordenação"_s);
    cb_Ordem_ = Nomeado(new QComboBox(condicoes), u"cb_Ordem"_s);
    cb_Ordem_->addItems({kOrdemPlaca, kOrdemTransportadora});
    // Results are ordered by carrier unless the user picks the plate.
    cb_Ordem_->setCurrentIndex(1);
    ordem->addWidget(cb_Ordem_, 0, 0);

    auto *botoes = new QHBoxLayout;
    btPesquisar()->setParent(condicoes);
    bt_Cancelar_ = Nomeado(new QPushButton(u"&Cancelar"_s, condicoes), u"bt_Cancelar"_s);
    bt_Cancelar_->setToolTip(u"Cancela a pesquisa. Via teclado use Esc."_s);
    // Push buttons in a dialog are auto-default, which would let Enter press Cancel; Enter is
    // handled in eventFilter instead.
    bt_Cancelar_->setAutoDefault(false);
    btOK()->setParent(condicoes);
    botoes->addWidget(btPesquisar());
    botoes->addWidget(bt_Cancelar_);
    botoes->addWidget(btOK());
    g->addLayout(botoes);
    g->addStretch();
    LadoFiltros()->addWidget(condicoes);

    for (QCheckBox *caixa : {ck_Placa_, ck_Transportadora_, ck_Marca_, ck_Modelo_})
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { AplicaMarcacao(caixa); });
    connect(bt_Cancelar_, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(cb_CodTransp_, &QLineEdit::editingFinished, this, [this] { cb_CodTranspExit(); });
    connect(bt_CodTransp_, &QToolButton::clicked, this, [this] { bt_CodTranspClick(); });

    LigaResultado(Dados().qr_Vei);
    ConfiguraColunas();
    Grade()->SetTitleLines(2);
    // Each entry holds the field, width, title and a last flag that is F only for VIRTUAL, the
    // column the user ticks. ExecutaPesquisa makes the same split on the query's fields.
    Grade()->SetSelected({
        u"VIRTUAL\t3\tSel.\tF"_s, u"NOMTRA\t30\tTransportadora\tT"_s, u"PLACAS\t7\tPlaca\tT"_s,
        u"NOMEST\t10\tEstado\tT"_s, u"DESVTP\t20\tTipo\tT"_s, u"DESCOR\t20\tCor\tT"_s,
        u"MODVEI\t20\tModelo\tT"_s, u"MARVEI\t20\tMarca\tT"_s, u"ANOVEI\t4\tAno\tT"_s,
    });
    DefineMultiSelecao(true);
    // Starts in search mode; with no box ticked yet, this also locks the inputs of the criteria.
    DefineEstado(false);
    LigaTeclas();
    installEventFilter(this);
    // Only the first dialog alive takes the global pointer, and the destructor clears it only for
    // that one, so a second instance never disturbs it.
    if (!frmLocalizaVeiculo)
        frmLocalizaVeiculo = this;
}

TfrmLocalizaVeiculo::~TfrmLocalizaVeiculo()
{
    if (frmLocalizaVeiculo == this)
        frmLocalizaVeiculo = nullptr;
}

// The pointer returned by new is not kept here: the return relies on the data module's constructor
// setting dmLocalizaVeiculo. The const_cast is needed because the dialog becomes its parent.
TdmLocalizaVeiculo &TfrmLocalizaVeiculo::Dados() const
{
    // created at start-up; a dialog made without it makes its own
    if (!dmLocalizaVeiculo)
        new TdmLocalizaVeiculo(const_cast<TfrmLocalizaVeiculo *>(this));
    return *dmLocalizaVeiculo;
}

Query *TfrmLocalizaVeiculo::Resultado() const { return Dados().qr_Vei; }

QString TfrmLocalizaVeiculo::TextoNadaSelecionado() const { return u"Nenhum item selecionado!"_s; }

// A row is identified by its plate.
QString TfrmLocalizaVeiculo::ChaveLinha() const { return Dados().qr_Vei->FieldByName(u"PLACAS"_s).AsString(); }

QString TfrmLocalizaVeiculo::TextoPesquisa() const { return Dados().qr_Vei->SQL().Text(); }

// Opens or locks the inputs of one criterion. They are open only when the box is ticked and no
// result is showing, so a ticked make stays ticked but locked while the grid is in use.
void TfrmLocalizaVeiculo::AplicaMarcacao(QCheckBox *caixa)
{
    const bool ativo = caixa->isChecked() && !emResultado_;
    // The carrier has a combo, a code and a search button instead of a single edit, so the lookup
    // by name below does not fit it.
    if (caixa == ck_Transportadora_) {
        Pinta(cb_FilTransp_, ativo);
        Pinta(cb_CodTransp_, ativo);
        bt_CodTransp_->setEnabled(ativo);
        return;
    }
    // the edit of the same group: the tick box's name with "ck_" replaced by "ed_"
    if (auto *edicao = findChild<QLineEdit *>(u"ed_"_s + caixa->objectName().mid(3)))
        Pinta(edicao, ativo);
}

// Switches between search (false) and result (true). Shortcuts reach the handlers even when a
// button is disabled, so they rely on the enabled flags set here.
void TfrmLocalizaVeiculo::DefineEstado(bool resultado)
{
    // Must be set before the AplicaMarcacao loop below, which reads it.
    emResultado_ = resultado;
    for (QWidget *w : std::initializer_list<QWidget *>{ck_Placa_, ck_Transportadora_, ck_Marca_, ck_Modelo_, cb_Ordem_,
                                                        btPesquisar()})
        w->setEnabled(!resultado);
    for (QWidget *w : std::initializer_list<QWidget *>{bt_Cancelar_, btOK(), bt_MarcaTodos(), bt_DesmarcaTodos(),
                                                        bt_InvSelecao(), Grade()})
        w->setEnabled(resultado);
    // Going back to the search reopens just the inputs whose boxes are still ticked, so the user
    // can refine the last criteria.
    for (QCheckBox *caixa : {ck_Placa_, ck_Transportadora_, ck_Marca_, ck_Modelo_})
        AplicaMarcacao(caixa);
    if (resultado)
        Grade()->setFocus();
}

// Returns the ticked plates only when the dialog is accepted. Cancelling gives nullopt, which
// callers can tell apart from a list.
std::optional<QStringList> TfrmLocalizaVeiculo::SelecionaVeiculos()
{
    // A second call while the dialog is already on screen is refused rather than nested.
    if (Exibindo())
        return std::nullopt;
    RepreencheComboDominio(cb_FilTransp_, ListaFiliais);
    for (QPushButton *b : {bt_MarcaTodos(), bt_DesmarcaTodos(), bt_InvSelecao()})
        b->setVisible(true);
    Grade()->setColumnHidden(Grade()->ColumnIndex(AjustaNomeBanco(u"VIRTUAL"_s)), false);
    const int resposta = MostraModal();
    std::optional<QStringList> placas;
    if (resposta == QDialog::Accepted)
        placas = Marcados();
    return placas;
}

void TfrmLocalizaVeiculo::bt_PesquisarClick()
{
    if (btPesquisar()->isEnabled())
        Pesquisar();
}

// Validates, builds and runs the search. Any early return leaves the dialog in search mode,
// because DefineEstado(true) is reached only with rows in the query.
void TfrmLocalizaVeiculo::ExecutaPesquisa()
{
    struct Criterio {
        QCheckBox *caixa;
        bool vazio;
        QString texto;
        QWidget *foco;
    };
    // A ticked criterion must have a value; an unticked one is ignored whatever its edit holds.
    // The carrier needs both branch and code.
    const Criterio criterios[] = {
        {ck_Placa_, ed_Placa_->text().trimmed().isEmpty(), u"Informe a placa!"_s, ed_Placa_},
        {ck_Transportadora_,
         ValorComboDominio(cb_FilTransp_).trimmed().isEmpty() || cb_CodTransp_->text().trimmed().isEmpty(),
         u"Informe a transportadora!"_s, cb_FilTransp_},
        {ck_Marca_, ed_Marca_->text().trimmed().isEmpty(), u"Informe a marca!"_s, ed_Marca_},
        {ck_Modelo_, ed_Modelo_->text().trimmed().isEmpty(), u"Informe o modelo!"_s, ed_Modelo_},
    };
    // Stops at the first failure: with plate and make both ticked and empty, only the plate's
    // warning appears and the focus goes to its edit.
    for (const Criterio &c : criterios) {
        if (c.caixa->isChecked() && c.vazio) {
            ExibeMensagem(c.texto, kAviso, TipoMensagem::Aviso);
            c.foco->setFocus();
            return;
        }
    }

    TdmLocalizaVeiculo &dm = Dados();
    dm.UsaBancoGeral();
    Query &q = *dm.qr_Vei;
    q.Close();
    {
        TSqlAdd sql(q);
        // Every row starts with VIRTUAL as 'F'; ticking turns it into 'T', the value bt_OkClick
        // looks for.
        sql.Add(u"SELECT TO_CHAR('F') AS VIRTUAL, VEI.VEIATI, "_s + kNomeTransportadora + u" AS NOMTRA, VEI.PLACAS,"_s);
        sql.Add(u"       VTP.DESVTP, VCR.DESCOR, VEI.MODVEI, VEI.MARVEI, VEI.ANOVEI, VEI.SIGEST, EST.NOMEST"_s);
        sql.Add(u"  FROM TT_VEI VEI"_s);
        sql.Add(u" INNER JOIN TT_CLI CLI ON CLI.FILCLI = VEI.FILCLI AND CLI.CODCLI = VEI.CODCLI"_s);
        // Inner joins: a vehicle whose type or colour code has no row in these tables drops out of
        // the result, while one without a matching state stays.
        sql.Add(u" INNER JOIN TD_VTP VTP ON VTP.CODTAB = VEI.CODTIP"_s);
        sql.Add(u" INNER JOIN TD_VCR VCR ON VCR.CODTAB = VEI.CODCOR"_s);
        sql.Add(u"  LEFT JOIN TD_EST EST ON EST.ESTADO = VEI.SIGEST"_s);
        // The role test belongs in the ON clause. In the WHERE it would remove vehicles whose
        // owner is not a carrier, instead of showing them with no carrier name.
        sql.Add(u"  LEFT JOIN TT_REL REL ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'T'"_s);
        sql.Add(u" WHERE VEI.VEIATI = 'T'"_s);
        // typed texts are bound, never pasted into the statement
        sql.AddIf(u"   AND VEI.PLACAS LIKE :PLACAS"_s, ck_Placa_->isChecked());
        // Each parameter exists in the statement only when its box is ticked, so the bindings
        // after this block must repeat exactly these conditions.
        sql.AddIf(u"   AND VEI.FILCLI = :FILCLI"_s, ck_Transportadora_->isChecked());
        sql.AddIf(u"   AND VEI.CODCLI = :CODCLI"_s, ck_Transportadora_->isChecked());
        sql.AddIf(u"   AND VEI.MODVEI LIKE :MODVEI"_s, ck_Modelo_->isChecked());
        sql.AddIf(u"   AND VEI.MARVEI LIKE :MARVEI"_s, ck_Marca_->isChecked());
        sql.Add(cb_Ordem_->currentText() == kOrdemPlaca ? u" ORDER BY VEI.PLACAS"_s
                                                        : u" ORDER BY "_s + kNomeTransportadora);
    }
    // The appended wildcard makes it a prefix search: "ABC" is bound as "ABC%" and finds plates
    // starting with ABC. Make and model work the same way.
    if (ck_Placa_->isChecked())
        q.ParamByName(u"PLACAS"_s).SetAsString(ed_Placa_->text() + u'%');
    if (ck_Transportadora_->isChecked()) {
        q.ParamByName(u"FILCLI"_s).SetAsString(ValorComboDominio(cb_FilTransp_));
        // Compared for equality, so the code must carry the left padding that cb_CodTranspExit and
        // MostraTransportadora give it.
        q.ParamByName(u"CODCLI"_s).SetAsString(cb_CodTransp_->text());
    }
    if (ck_Modelo_->isChecked())
        q.ParamByName(u"MODVEI"_s).SetAsString(ed_Modelo_->text() + u'%');
    if (ck_Marca_->isChecked())
        q.ParamByName(u"MARVEI"_s).SetAsString(ed_Marca_->text() + u'%');

    {
        // The scope ends right after the open, so the normal cursor is back before any message
        // shows.
        const WaitCursor espera;
        q.Open();
    }
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem(u"Nenhum veículo satisfaz a condição!"_s, kAviso, TipoMensagem::Aviso);
        ck_Placa_->setFocus();
        return;
    }
    const QString virtualCampo = AjustaNomeBanco(u"VIRTUAL"_s);
    // Leaves VIRTUAL as the only editable field, so the user can tick rows but not change vehicle
    // data in the grid.
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(q.Fields(i).FieldName() != virtualCampo);
    Grade()->setColumnHidden(Grade()->ColumnIndex(virtualCampo), false);
    q.First();
    DefineEstado(true);
}

// Drops the result and returns to the criteria without closing the dialog; does nothing in search
// mode.
void TfrmLocalizaVeiculo::bt_CancelarClick()
{
    if (!bt_Cancelar_->isEnabled())
        return;
    Dados().qr_Vei->Close();
    DefineEstado(false);
}

// Resets to search mode before closing, so the next opening does not start on a closed query with
// the criteria locked.
void TfrmLocalizaVeiculo::reject()
{
    Dados().qr_Vei->Close();
    DefineEstado(false);
    TfrmLocalizador::reject();
}

void TfrmLocalizaVeiculo::bt_OkClick()
{
    if (!btOK()->isEnabled())
        return;
    // Taking the focus away lets an edit still open in the grid finish before the ticks are read.
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    // the ticked plates, in grid order; the base collects them on its confirmation
    Query &q = *Dados().qr_Vei;
    bool algum = false;
    // The scan below moves the query's current row, so the position is kept and put back for the
    // user.
    const int linha = q.RecNo();
    for (q.First(); !q.Eof(); q.Next())
        algum = algum || q.FieldByName(u"VIRTUAL"_s).AsString() == u"T"_s;
    q.SetRecNo(linha);
    if (!algum) {
        ExibeMensagem(TextoNadaSelecionado(), kAviso, TipoMensagem::Aviso);
        return;
    }
    Confirmar();
    q.SetRecNo(linha);
}

// Runs when the user leaves the code: pads it to six places, "123" becoming three spaces and
// "123", then looks the carrier up.
void TfrmLocalizaVeiculo::cb_CodTranspExit()
{
    const QString codigo = PreencheEsquerda(cb_CodTransp_->text().trimmed(), u' ', 6);
    cb_CodTransp_->setText(codigo);
    Dados().qr_Transp->Close();
    // Cleared before the lookup, so a code that is empty or not found never keeps the previous
    // carrier's name beside it.
    ed_RazTransp_->clear();
    QString filial = ValorComboDominio(cb_FilTransp_);
    QString cod = codigo;
    // An empty code has become six spaces by now, hence the trim before testing.
    if (filial.trimmed().isEmpty() || cod.trimmed().isEmpty() || !frmAchaPar)
        return;
    if (frmAchaPar->LocalizaTransportadora(filial, cod))
        MostraTransportadora(filial, cod);
}

void TfrmLocalizaVeiculo::bt_CodTranspClick()
{
    // Both start empty, so the lookup has no key to go by; it fills them with the chosen carrier.
    QString filial, cod;
    if (frmAchaPar && frmAchaPar->LocalizaTransportadora(filial, cod))
        MostraTransportadora(filial, cod);
}

// Puts a carrier found by either route on the screen and reads its name. Setting the text from
// code does not emit editingFinished, so this does not loop back into cb_CodTranspExit.
void TfrmLocalizaVeiculo::MostraTransportadora(const QString &filcli, const QString &codcli)
{
    DefineValorComboDominio(cb_FilTransp_, filcli);
    const QString codigo = PreencheEsquerda(codcli, u' ', 6);
    cb_CodTransp_->setText(codigo);
    TdmLocalizaVeiculo &dm = Dados();
    dm.UsaBancoGeral();
    Query &t = *dm.qr_Transp;
    t.Close();
    t.ParamByName(u"FILCLI"_s).SetAsString(filcli);
    t.ParamByName(u"CODCLI"_s).SetAsString(codigo);
    t.Open();
    // a partner without the carrier role shows no name
    ed_RazTransp_->setText(t.IsEmpty() ? QString() : t.FieldByName(u"NOMCLI"_s).AsString());
}

// Handles the dialog's shortcuts ahead of the focused widget; returning true keeps the key from
// reaching it.
bool TfrmLocalizaVeiculo::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        switch (tecla) {
        case Qt::Key_F4:
            bt_PesquisarClick();
            return true;
        case Qt::Key_F12:
            bt_OkClick();
            return true;
        case Qt::Key_Escape:
            // a result goes back to the search; a search closes the dialog
            if (bt_Cancelar_->isEnabled())
                bt_CancelarClick();
            else
                reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With a result showing, Enter confirms like F12, wherever the focus is.
            if (btOK()->isEnabled()) {
                bt_OkClick();
                return true;
            }
            // During the search Enter walks to the next field like Tab. On a button or the grid
            // the key is passed on, so the widget can react to it itself.
            if (objeto != Grade() && !qobject_cast<QAbstractButton *>(objeto)) {
                focusNextChild();
                return true;
            }
            return false;
        default:
            break;
        }
    }
    return TfrmLocalizador::eventFilter(objeto, evento);
}
