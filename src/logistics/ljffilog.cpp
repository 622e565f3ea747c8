/*
 * Lets the user tick search criteria for documents, items and loads, and turns the ticked ones
 * into one text of filter conditions plus a readable summary. SelecionaFiltros drives it: it runs
 * the dialog modally, OK validates every ticked criterion and accepts, and only then is the text
 * built from the widgets. Each tick box enables its inputs and decides whether its criterion is
 * checked and written, so validation and building have to follow the same boxes. Leaving a code
 * field normalises it first, because several conditions compare the text exactly as the field
 * holds it. The partner and driver queries live in a shared data module reached through Dados, and
 * are closed again when the dialog ends.
 */
#include "logistics/ljffilog.h"
#include "ui_ljffilog.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdfilog.h"
#include "logistics/ljffilog_comum.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/verticalscroll.h"
#include "shell/ljddomin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

// The first dialog constructed while this is null registers itself here, and its destructor sets
// it back to null; a second dialog alive at the same time does not replace it.
TfrmFiltroLogistica *frmFiltroLogistica = nullptr;

namespace {

// List number for the department combo in FormShow; the other combos filled there take theirs from
// filtro_logistica.
constexpr int ListaDepartamentos = 4;
// Day-first form of the dates written into the conditions by MontaFiltro.
const QString kFormatoData = u"dd/MM/yyyy"_s;

// Blank when no entry is selected, so text typed into an editable combo without choosing an entry
// does not count.
QString TextoCombo(const QComboBox *combo) { return combo->currentIndex() < 0 ? QString() : combo->currentText(); }

// A number typed with the decimal comma (digits, at most one comma); a point or a blank fails.
bool Numero(const QString &texto, double &valor)
{
    // Outer blanks and a sign are accepted, as are "12,5", "12," and ",5"; "1.234,5" and "1 234"
    // are not. Being static, the expression is built once and reused by later calls.
    static const QRegularExpression numero(u"^\\s*[+-]?(\\d+(,\\d*)?|,\\d+)\\s*$"_s);
    if (!numero.match(texto).hasMatch())
        return false;
    bool ok = false;
    valor = texto.trimmed().replace(u',', u'.').toDouble(&ok);
    return ok;
}

// A text inside a quoted constant of a filter: its quotes doubled.
QString Literal(const QString &texto) { return QString(texto).replace(u'\'', u"''"_s); }

// The filter parts and the summary being built.
struct Montagem {
    // Callers number the parts from 1 and Condicao subtracts one. Part 1 holds the document and
    // item conditions, part 2 those of the loads, part 3 the document weight and volume.
    QString partes[3];
    QString resumo;
    // "AND" when the part is not empty, then the condition between blanks.
    void Condicao(int parte, const QString &condicao)
    {
        QString &p = partes[parte - 1];
        if (!p.isEmpty())
            p += u"AND"_s;
        // The blanks on both sides keep the joining AND apart from its neighbours: "A = 1" and
        // then "B = 2" give " A = 1 AND B = 2 ".
        p += u' ' + condicao + u' ';
    }
    // Adds one piece to the summary shown to people, joined by a hyphen: "Filial: 01" and then
    // "Grade: 7" give " Filial: 01 - Grade: 7 ".
    void Descricao(const QString &peca)
    {
        if (!resumo.isEmpty())
            resumo += u'-';
        resumo += u' ' + peca + u' ';
    }
};

} // namespace

TfrmFiltroLogistica::TfrmFiltroLogistica(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmFiltroLogistica)
{
    ui->setupUi(this);
    setObjectName(u"frmFiltroLogistica"_s);
    // the documents' criteria, the tallest page, scroll: the dialog fits a 1366 x 768 screen
    ScrollVertically(ui->pn_Orcamento);
    resize(560, 680);
    filtro_logistica::PreparaCriterios(*ui);
    // The code kept as item data is what the load condition compares with FLGEST; the visible text
    // goes only into the summary.
    ui->cb_FlgCar->addItem(u"Aberto"_s, u"A"_s);
    ui->cb_FlgCar->addItem(u"Fechado"_s, u"F"_s);
    // The two names come from the lookups of the codes, so the user cannot type over them.
    ui->ed_Nompar->setReadOnly(true);
    ui->ed_NomMot->setReadOnly(true);
    for (QCheckBox *caixa : findChildren<QCheckBox *>()) {
        // Called once directly because toggled is emitted only on a change; without it the inputs
        // would not match the boxes' initial state.
        Marcacao(caixa);
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { Marcacao(caixa); });
    }
    cb_TipChange();

    // The line edits handed over are the two ends of the six numeric ranges, weight, volume and
    // value for the document and for the load, the same ones that Validacao checks as numbers.
    filtro_logistica::LigaCriterios(this, *ui,
                  {ui->ed_PesDocIni, ui->ed_PesDocFim, ui->ed_VolDocIni, ui->ed_VolDocFim, ui->ed_ValDocIni,
                   ui->ed_ValDocFim, ui->ed_PesCarIni, ui->ed_PesCarFim, ui->ed_VolCarIni, ui->ed_VolCarFim,
                   ui->ed_ValCarIni, ui->ed_ValCarFim});
    connect(ui->cb_RefPro, &QLineEdit::editingFinished, this, [this] { cb_RefProExit(); });
    connect(ui->bt_RefPro, &QToolButton::clicked, this, [this] { bt_RefProClick(); });
    connect(ui->bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });
    connect(ui->bt_Cancelar, &QPushButton::clicked, this, [this] { reject(); });
    // moving to a tab puts the focus on its first control
    connect(ui->pc_Filtros, &QTabWidget::currentChanged, this, [this](int indice) {
        QWidget *pagina = ui->pc_Filtros->widget(indice);
        // The focus chain is circular, so coming back to the page ends the search when nothing on
        // it can take the focus. The isAncestorOf test skips widgets of other pages and of the
        // dialog itself, and disabled inputs are passed over, as those of an unticked box may be.
        for (QWidget *w = pagina ? pagina->nextInFocusChain() : nullptr; w && w != pagina; w = w->nextInFocusChain())
            if (pagina->isAncestorOf(w) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus();
                break;
            }
    });
    // Keys go to the focused child before the dialog, so the filter has to sit on the children for
    // F12, Esc and Enter to work from any field. findChildren sees only the widgets that exist
    // now; one created later would need the filter installed on it too.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    if (!frmFiltroLogistica)
        frmFiltroLogistica = this;
}

TfrmFiltroLogistica::~TfrmFiltroLogistica()
{
    // Only the registered dialog clears the pointer, so destroying another one leaves it valid.
    if (frmFiltroLogistica == this)
        frmFiltroLogistica = nullptr;
    delete ui;
}

// Gives the shared data module, creating it on first use. The result of new is not kept, so this
// relies on the constructor setting dmFiltroLogistica; the const_cast is there because the method
// is const while the new module takes a non-const dialog.
TdmFiltroLogistica &TfrmFiltroLogistica::Dados() const
{
    // created at start-up after the dialog; a dialog used without it makes its own
    if (!dmFiltroLogistica)
        new TdmFiltroLogistica(const_cast<TfrmFiltroLogistica *>(this));
    return *dmFiltroLogistica;
}

// The inputs a tick box governs: every input of its group box but the tick boxes.
void TfrmFiltroLogistica::Marcacao(QCheckBox *caixa)
{
    // Left empty, the list stands for the whole group box; it is filled only for the two state
    // boxes, whose group would otherwise be switched as one.
    QList<QWidget *> entradas;
    // the two state boxes share a group: each governs the combo on its row
    if (caixa == ui->ck_flgivo)
        entradas = {ui->cb_flgivo};
    else if (caixa == ui->ck_flgivo_exceto)
        entradas = {ui->cb_flgivo_exceto};
    filtro_logistica::AplicaMarcacao(caixa, entradas, true, ui->ed_Nompar, ui->ed_NomMot);
}

void TfrmFiltroLogistica::cb_TipChange() { filtro_logistica::AplicaTipoDocumento(*ui); }

// The refill hangs on the show event, so it also runs when the dialog is shown without
// SelecionaFiltros.
void TfrmFiltroLogistica::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmFiltroLogistica::FormShow()
{
    // the lists are filled again at every showing; a choice made before is kept when its code
    // is still there
    const std::pair<QComboBox *, int> listas[] = {
        {ui->cb_Filial, filtro_logistica::ListaFiliais}, {ui->cb_FilOrc, filtro_logistica::ListaFiliais},     {ui->cb_FilDoc, filtro_logistica::ListaFiliais},
        {ui->cb_FilPar, filtro_logistica::ListaFiliais}, {ui->cb_FilMot, filtro_logistica::ListaFiliais},     {ui->cb_ApeVen, filtro_logistica::ListaUsuarios},
        {ui->cb_flgivo, filtro_logistica::ListaSituacoesItem}, {ui->cb_flgivo_exceto, filtro_logistica::ListaSituacoesItem},
        {ui->cb_Regiao, filtro_logistica::ListaRegioes}, {ui->cb_Nat, filtro_logistica::ListaNaturezas},     {ui->cb_Dep, ListaDepartamentos},
    };
    for (const auto &[combo, lista] : listas)
        RepreencheComboDominio(combo, lista);
    // The choices survive between showings but the queries are closed at the end of each, so the
    // name of a ticked partner, and below of a ticked driver, is read again from its branch and
    // code. It comes after the refill, which may have changed the branch combo.
    if (ui->ck_Par->isChecked())
        ui->ed_Nompar->setText(TdmFiltroLogistica::AbreNome(*Dados().qr_Par, filtro_logistica::Valor(ui->cb_FilPar), ui->cb_CodPar->text()));
    if (ui->ck_Mot->isChecked())
        ui->ed_NomMot->setText(TdmFiltroLogistica::AbreNome(*Dados().qr_Mot, filtro_logistica::Valor(ui->cb_FilMot), ui->cb_CodMot->text()));
    // The dialog opens on the first tab. currentChanged fires only if another tab was current, and
    // then also moves the focus to the first control.
    ui->pc_Filtros->setCurrentIndex(0);
}

// Closes the two name queries when the window is closed; FormShow reads the names again at the
// next showing if their boxes are ticked.
void TfrmFiltroLogistica::closeEvent(QCloseEvent *event)
{
    Dados().qr_Par->Close();
    Dados().qr_Mot->Close();
    QDialog::closeEvent(event);
}

// Runs the dialog and returns the filter text through the reference. The text is empty both after
// a cancel and after an OK that produced no condition, so a caller cannot tell the two apart.
void TfrmFiltroLogistica::SelecionaFiltros(QString &filtro)
{
    filtro.clear();
    const int resultado = ExecModal(*this);
    // Closing the queries before the filter is built is harmless, since MontaFiltro works from the
    // widgets alone.
    Dados().qr_Par->Close();
    Dados().qr_Mot->Close();
    if (resultado == QDialog::Accepted)
        filtro = MontaFiltro();
}

// ---------------------------------------------------------------- normalising

void TfrmFiltroLogistica::cb_CodOrcExit() { filtro_logistica::NormalizaOrcamento(ui->cb_FilOrc, ui->cb_CodOrc); }
void TfrmFiltroLogistica::ed_NumDocExit() { filtro_logistica::NormalizaNota(ui->ed_NumDoc); }

// One lookup serves partner and driver: motorista selects the query and is passed on with it, and
// comChave is true when a code field is left and false when a search button is clicked.
void TfrmFiltroLogistica::LocalizaParceiro(bool motorista, bool comChave)
{
    filtro_logistica::LocalizaParceiro(*ui, motorista ? *Dados().qr_Mot : *Dados().qr_Par, motorista, comChave);
}

void TfrmFiltroLogistica::cb_CodParExit() { LocalizaParceiro(false, true); }
void TfrmFiltroLogistica::cb_CodMotExit() { LocalizaParceiro(true, true); }
void TfrmFiltroLogistica::bt_CodParClick() { LocalizaParceiro(false, false); }
void TfrmFiltroLogistica::bt_CodMotClick() { LocalizaParceiro(true, false); }

void TfrmFiltroLogistica::bt_CodOrcClick() { filtro_logistica::EscolheOrcamento(ui->cb_FilOrc, ui->cb_CodOrc); }

void TfrmFiltroLogistica::cb_RefProExit()
{
    // The reference is padded on the left with blanks to five places, "12" becoming "   12", and
    // MontaFiltro compares it untrimmed, so the padding is part of the key. An empty field turns
    // into blanks, hence the Vazio test below instead of isEmpty.
    QString referencia = PreencheEsquerda(ui->cb_RefPro->text().trimmed(), u' ', 5);
    ui->cb_RefPro->setText(referencia);
    // The lookup takes the reference by reference and may change it; when it returns false the
    // padded text set above stays.
    if (!filtro_logistica::Vazio(referencia) && ::LocalizaGrade(referencia, false))
        ui->cb_RefPro->setText(referencia);
}

void TfrmFiltroLogistica::bt_RefProClick()
{
    // The button starts from an empty reference, ignoring what is in the field, which is
    // overwritten only when the lookup returns true.
    QString referencia;
    if (::LocalizaGrade(referencia, false))
        ui->cb_RefPro->setText(referencia);
}

void TfrmFiltroLogistica::DecimalExit(QLineEdit *campo) { filtro_logistica::CompletaDecimal(campo); }

// ---------------------------------------------------------------- OK

QString TfrmFiltroLogistica::Validacao() const
{
    // Failures are gathered instead of stopping at the first, so one message shows all that has to
    // be corrected; an empty result means the criteria are valid.
    QString erros;
    auto erro = [&](bool falhou, const QString &texto) {
        if (falhou)
            erros += texto + u"\n\r"_s;
    };
    // a range: both ends typed, both numbers, the start not above the end
    auto faixa = [&](QCheckBox *caixa, QLineEdit *ini, QLineEdit *fim, const QString &inicial, const QString &final,
                     const QString &ordem, const QString &numeros) {
        // An unticked criterion is not checked, whatever its fields still hold, just as
        // MontaFiltro leaves it out.
        if (!caixa->isChecked())
            return;
        erro(filtro_logistica::Vazio(ini->text()), inicial);
        erro(filtro_logistica::Vazio(fim->text()), final);
        // A blank end is not a number either, so it adds the message for numbers to its own; the
        // order is compared only when both ends convert. Equal ends pass: 5 to 5 is a valid range.
        double a = 0, b = 0;
        if (!Numero(ini->text(), a) || !Numero(fim->text(), b))
            erro(true, numeros);
        else
            erro(b < a, ordem);
    };
    auto datas = [&](QCheckBox *caixa, QDateEdit *ini, QDateEdit *fim, const QString &inicial, const QString &final,
                     const QString &ordem) {
        if (!caixa->isChecked())
            return;
        erro(DataEmBranco(ini), inicial);
        erro(DataEmBranco(fim), final);
        // The order is tested only with both dates filled, because a blank date edit still returns
        // some date that would make the comparison meaningless.
        erro(!DataEmBranco(ini) && !DataEmBranco(fim) && ini->date() > fim->date(), ordem);
    };
    if (ui->ck_Orc->isChecked()) {
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_FilOrc)), u"Informe a filial do orçamento!"_s);
        erro(filtro_logistica::Vazio(ui->cb_CodOrc->text()), u"Informe o código do orçamento!"_s);
    }
    if (ui->ck_Filial->isChecked())
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_Filial)), u"Informe a filial!"_s);
    if (ui->ck_Doc->isChecked()) {
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_FilDoc)), u"Informe a filial do documento!"_s);
        erro(filtro_logistica::Vazio(ui->ed_SerDoc->text()), u"Informe a série do documento!"_s);
        erro(filtro_logistica::Vazio(ui->ed_EcfDoc->text()), u"Informe o ECF do documento!"_s);
        erro(filtro_logistica::Vazio(ui->ed_NumDoc->text()), u"Informe o número do documento!"_s);
    }
    if (ui->ck_Nat->isChecked())
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_Nat)), u"Informe a natureza!"_s);
    if (ui->ck_Par->isChecked()) {
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_FilPar)), u"Informe a filial do parceiro!"_s);
        erro(filtro_logistica::Vazio(ui->cb_CodPar->text()), u"Informe o código do parceiro!"_s);
    }
    if (ui->ck_Ven->isChecked())
        erro(filtro_logistica::Vazio(TextoCombo(ui->cb_ApeVen)), u"Informe o código do vendedor!"_s);
    faixa(ui->ck_PesDoc, ui->ed_PesDocIni, ui->ed_PesDocFim, u"Informe o valor inicial do peso do documento!"_s,
          u"Informe o valor final do peso do documento!"_s,
          u"O valor inicial do peso do documento deve ser menor ou igual ao final!"_s,
          u"Informe valores numéricos para o peso do documento (não utilize pontos)!"_s);
    faixa(ui->ck_VolDoc, ui->ed_VolDocIni, ui->ed_VolDocFim, u"Informe o valor inicial do volume do documento!"_s,
          u"Informe o valor final do volume do documento!"_s,
          u"O valor inicial do volume do documento deve ser menor ou igual ao final!"_s,
          u"Informe valores numéricos para o volume do documento (não utilize pontos)!"_s);
    faixa(ui->ck_ValDoc, ui->ed_ValDocIni, ui->ed_ValDocFim, u"Informe o valor inicial da nota!"_s,
          u"Informe o valor final da nota!"_s, u"O valor inicial da nota deve ser menor ou igual ao final!"_s,
          u"Informe valores numéricos para a nota (não utilize pontos)!"_s);
    datas(ui->ck_Per, ui->ed_PerIni, ui->ed_PerFim, u"Informe o período inicial!"_s, u"Informe o período final!"_s,
          u"A data inicial do período deve ser menor ou igual a final!"_s);
    if (ui->ck_flgivo->isChecked())
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_flgivo)), u"Informe a situação da separação!"_s);
    if (ui->ck_flgivo_exceto->isChecked())
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_flgivo_exceto)), u"Informe a situação de excessão da separação!"_s);
    if (ui->ck_Gra->isChecked())
        erro(filtro_logistica::Vazio(ui->cb_RefPro->text()), u"Informe a grade!"_s);
    if (ui->ck_Dep->isChecked())
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_Dep)), u"Informe o departamento!"_s);
    if (ui->ck_FlgCar->isChecked())
        erro(filtro_logistica::Vazio(ui->cb_FlgCar->currentData().toString()), u"Informe a situação da carga!"_s);
    faixa(ui->ck_PesCar, ui->ed_PesCarIni, ui->ed_PesCarFim, u"Informe o valor inicial do peso!"_s,
          u"Informe o valor final do peso!"_s, u"O valor inicial do peso deve ser menor ou igual ao final!"_s,
          u"Informe valores numéricos para o peso (não utilize pontos)!"_s);
    faixa(ui->ck_VolCar, ui->ed_VolCarIni, ui->ed_VolCarFim, u"Informe o valor inicial do volume!"_s,
          u"Informe o valor final do volume!"_s, u"O valor inicial do volume deve ser menor ou igual ao final!"_s,
          u"Informe valores numéricos para o volume (não utilize pontos)!"_s);
    faixa(ui->ck_ValCar, ui->ed_ValCarIni, ui->ed_ValCarFim, u"Informe o valor inicial da carga!"_s,
          u"Informe o valor final da carga!"_s, u"O valor inicial da carga deve ser menor ou igual ao final!"_s,
          u"Informe valores numéricos para a carga (não utilize pontos)!"_s);
    if (ui->ck_Cidade->isChecked())
        erro(filtro_logistica::Vazio(ui->ed_Cidade->text()), u"Informe a cidade!"_s);
    if (ui->ck_Bairro->isChecked())
        erro(filtro_logistica::Vazio(ui->ed_Bairro->text()), u"Informe o bairro!"_s);
    if (ui->ck_Regiao->isChecked())
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_Regiao)), u"Informe a região!"_s);
    datas(ui->ck_DatCri, ui->cb_DatCriIni, ui->cb_DatCriFim, u"Informe a data de criação inicial!"_s,
          u"Informe a data de criação final!"_s, u"A data inicial de criação deve ser menor ou igual a final!"_s);
    if (ui->ck_Placa->isChecked())
        erro(filtro_logistica::Vazio(ui->ed_Placa->text()), u"Informe a placa!"_s);
    if (ui->ck_Mot->isChecked()) {
        erro(filtro_logistica::Vazio(filtro_logistica::Valor(ui->cb_FilMot)), u"Informe a filial do motorista!"_s);
        erro(filtro_logistica::Vazio(ui->cb_CodMot->text()), u"Informe o código do motorista!"_s);
    }
    return erros;
}

void TfrmFiltroLogistica::bt_OkClick()
{
    // F12 calls this method directly, past the button, so a disabled OK has to be honoured here.
    if (!ui->bt_Ok->isEnabled())
        return;
    // the field being left is normalised first
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    // Losing the focus runs the exit handlers synchronously, so the texts read from here on are
    // already padded and completed.
    const QString erros = Validacao();
    if (!erros.isEmpty()) {
        ExibeMensagem(erros, u"Aviso"_s, TipoMensagem::Aviso);
        // The dialog stays open with every entry kept for correction.
        return;
    }
    accept();
}

// Builds the text SelecionaFiltros returns. Conditions carry codes and column names while the
// summary carries what the user sees, so a new criterion needs both calls, its tick box test, and
// a matching check in Validacao.
QString TfrmFiltroLogistica::MontaFiltro() const
{
    Montagem m;
    auto faixa = [&](QCheckBox *caixa, int parte, const QString &coluna, QLineEdit *ini, QLineEdit *fim,
                     const QString &descricao, bool apara) {
        if (!caixa->isChecked())
            return;
        // With apara the ends are trimmed before they enter the conditions; the summary shows them
        // as typed in either case. Both ends belong to the range, since the comparisons are >= and
        // <=.
        const QString a = apara ? ini->text().trimmed() : ini->text();
        const QString b = apara ? fim->text().trimmed() : fim->text();
        m.Condicao(parte, coluna + u" >= '"_s + Literal(a) + u"'"_s);
        m.Condicao(parte, coluna + u" <= '"_s + Literal(b) + u"'"_s);
        m.Descricao(descricao + u": de "_s + ini->text() + u" até "_s + fim->text());
    };
    // Shifts a date by whole days, so that a period can be written with strict comparisons against
    // the days next to its ends.
    auto dia = [](const QDateEdit *data, int dias) { return data->date().addDays(dias).toString(kFormatoData); };

    // The document type is told by the key that is missing: rows without FILIVE for "O", rows
    // without FILPED for "N". Any other value adds no condition.
    const QString tipo = ui->cb_Tip->currentData().toString();
    if (tipo == u"O"_s) {
        m.Condicao(1, u"FILIVE IS NULL"_s);
        m.Descricao(u"Somente Orçamentos"_s);
    } else if (tipo == u"N"_s) {
        m.Condicao(1, u"FILPED IS NULL"_s);
        m.Descricao(u"Somente Notas"_s);
    }
    if (ui->ck_Filial->isChecked()) {
        m.Condicao(1, u"FILVOL = '"_s + Literal(filtro_logistica::Valor(ui->cb_Filial)) + u"'"_s);
        m.Descricao(u"Filial: "_s + filtro_logistica::Valor(ui->cb_Filial));
    }
    if (ui->ck_Orc->isChecked()) {
        const QString filial = filtro_logistica::Valor(ui->cb_FilOrc);
        m.Condicao(1, u"FILPED = '"_s + Literal(filial) + u"'"_s);
        m.Condicao(1, u"TIPPED = 'O'"_s);
        // The number goes in untrimmed, so its leading blanks take part in the comparison; only
        // the summary trims it.
        m.Condicao(1, u"NUMPED = '"_s + Literal(ui->cb_CodOrc->text()) + u"'"_s);
        m.Condicao(1, u"FILPED IS NOT NULL"_s);
        m.Descricao(u"Orçamento: "_s + filial + u"-O/"_s + ui->cb_CodOrc->text().trimmed());
    }
    if (ui->ck_Doc->isChecked()) {
        const QString filial = filtro_logistica::Valor(ui->cb_FilDoc);
        m.Condicao(1, u"FILIVE = '"_s + Literal(filial) + u"'"_s);
        m.Condicao(1, u"CODSER = '"_s + Literal(ui->ed_SerDoc->text()) + u"'"_s);
        m.Condicao(1, u"NUMECF = '"_s + Literal(ui->ed_EcfDoc->text()) + u"'"_s);
        // The note number is padded to six places here as well, "123" becoming "   123", so the
        // condition does not depend on the field having been normalised.
        m.Condicao(1, u"NUMNOT = '"_s + Literal(PreencheEsquerda(ui->ed_NumDoc->text().trimmed(), u' ', 6)) + u"'"_s);
        m.Condicao(1, u"FILIVE IS NOT NULL"_s);
        m.Descricao(u"NF: "_s + ui->ed_SerDoc->text() + u"/"_s + ui->ed_EcfDoc->text().trimmed() + u"-"_s
                    + ui->ed_NumDoc->text().trimmed());
    }
    if (ui->ck_Nat->isChecked()) {
        m.Condicao(1, u"NATURE = '"_s + Literal(filtro_logistica::Valor(ui->cb_Nat)) + u"'"_s);
        m.Descricao(u"Natureza: "_s + TextoCombo(ui->cb_Nat));
    }
    if (ui->ck_Par->isChecked()) {
        const QString filial = filtro_logistica::Valor(ui->cb_FilPar);
        m.Condicao(1, u"FILCLI = '"_s + Literal(filial) + u"'"_s);
        m.Condicao(1, u"CODCLI = '"_s + Literal(ui->cb_CodPar->text()) + u"'"_s);
        m.Descricao(u"Cliente: "_s + filial + u"/"_s + ui->cb_CodPar->text().trimmed());
    }
    if (ui->ck_Ven->isChecked()) {
        m.Condicao(1, u"APEUSU = '"_s + Literal(filtro_logistica::Valor(ui->cb_ApeVen)) + u"'"_s);
        m.Descricao(u"Vendedor: "_s + TextoCombo(ui->cb_ApeVen).trimmed());
    }
    faixa(ui->ck_ValDoc, 1, u"VLRNOT"_s, ui->ed_ValDocIni, ui->ed_ValDocFim, u"Valor doc."_s, false);
    if (ui->ck_Per->isChecked()) {
        // A period from 10/03 to 12/03 is written as later than 09/03 and earlier than 13/03,
        // which takes in both end days.
        m.Condicao(1, u"DATDOC > '"_s + dia(ui->ed_PerIni, -1) + u"'"_s);
        m.Condicao(1, u"DATDOC < '"_s + dia(ui->ed_PerFim, 1) + u"'"_s);
        m.Descricao(u"Data doc.: de "_s + ui->ed_PerIni->text() + u" até "_s + ui->ed_PerFim->text());
    }
    // Document weight and volume go to part 3, apart from the other document conditions. Ticked
    // alone they leave part 1 empty, and so do not bring in the VISIVEL condition for the loads.
    faixa(ui->ck_PesDoc, 3, u"PESBRU"_s, ui->ed_PesDocIni, ui->ed_PesDocFim, u"Valor Peso doc."_s, true);
    faixa(ui->ck_VolDoc, 3, u"VOLUME"_s, ui->ed_VolDocIni, ui->ed_VolDocFim, u"Valor Volume doc."_s, false);
    if (ui->ck_flgivo->isChecked()) {
        m.Condicao(1, u"  FLGEST = '"_s + Literal(filtro_logistica::Valor(ui->cb_flgivo)) + u"'  "_s);
        m.Descricao(u"Sit. dos itens: "_s + TextoCombo(ui->cb_flgivo).trimmed());
    }
    // Independent of the box above: with both ticked, the two conditions are joined by AND.
    if (ui->ck_flgivo_exceto->isChecked()) {
        m.Condicao(1, u"  FLGEST <> '"_s + Literal(filtro_logistica::Valor(ui->cb_flgivo_exceto)) + u"'  "_s);
        m.Descricao(u"Exceto sit. itens: "_s + TextoCombo(ui->cb_flgivo_exceto).trimmed());
    }
    if (ui->ck_Gra->isChecked()) {
        m.Condicao(1, u"REFPRO = '"_s + Literal(ui->cb_RefPro->text()) + u"'"_s);
        m.Descricao(u"Grade: "_s + ui->cb_RefPro->text().trimmed());
    }
    if (ui->ck_Dep->isChecked()) {
        m.Condicao(1, u"DEPART = '"_s + Literal(filtro_logistica::Valor(ui->cb_Dep)) + u"'"_s);
        m.Descricao(u"Departamento: "_s + TextoCombo(ui->cb_Dep).trimmed());
    }
    if (ui->ck_Cidade->isChecked()) {
        // City and district are the only conditions that end in an asterisk. It is added after the
        // text is trimmed and its quotes doubled, inside the closing quote.
        m.Condicao(1, u"NOMCID = '"_s + Literal(ui->ed_Cidade->text().trimmed()) + u"*'"_s);
        m.Descricao(u"Cidade: "_s + ui->ed_Cidade->text().trimmed());
    }
    if (ui->ck_Bairro->isChecked()) {
        m.Condicao(1, u"BAIRRO = '"_s + Literal(ui->ed_Bairro->text().trimmed()) + u"*'"_s);
        m.Descricao(u"Bairro: "_s + ui->ed_Bairro->text().trimmed());
    }
    if (ui->ck_Regiao->isChecked()) {
        // a code of the list, a number: compared unquoted
        m.Condicao(1, u"CODREG = "_s + filtro_logistica::Valor(ui->cb_Regiao));
        m.Descricao(u"Região: "_s + TextoCombo(ui->cb_Regiao).trimmed());
    }
    if (ui->ck_DatCri->isChecked()) {
        // Loads without a date pass both ends of the period. The parentheses are needed because
        // Condicao joins with AND, which binds tighter than OR.
        m.Condicao(2, u"(DATOPE > '"_s + dia(ui->cb_DatCriIni, -1) + u"' OR DATOPE IS NULL)"_s);
        m.Condicao(2, u"(DATOPE < '"_s + dia(ui->cb_DatCriFim, 1) + u"' OR DATOPE IS NULL)"_s);
        m.Descricao(u"Data da carga: de "_s + ui->cb_DatCriIni->text() + u" até "_s + ui->cb_DatCriFim->text());
    }
    if (ui->ck_FlgCar->isChecked()) {
        // The same column name as the item state in part 1, here for the load; what keeps them
        // apart is the part each is written to.
        m.Condicao(2, u"FLGEST = '"_s + Literal(ui->cb_FlgCar->currentData().toString()) + u"'"_s);
        m.Descricao(u"Sit. da Carga: "_s + TextoCombo(ui->cb_FlgCar).trimmed());
    }
    faixa(ui->ck_ValCar, 2, u"TOTVLR"_s, ui->ed_ValCarIni, ui->ed_ValCarFim, u"Valor da Carga"_s, false);
    faixa(ui->ck_PesCar, 2, u"TOTPES"_s, ui->ed_PesCarIni, ui->ed_PesCarFim, u"Valor do Peso"_s, false);
    faixa(ui->ck_VolCar, 2, u"TOTVOL"_s, ui->ed_VolCarIni, ui->ed_VolCarFim, u"Valor do Volume"_s, false);
    if (ui->ck_Placa->isChecked()) {
        m.Condicao(2, u"PLACAS = '"_s + Literal(ui->ed_Placa->text()) + u"'"_s);
        m.Descricao(u"Placa: "_s + ui->ed_Placa->text().trimmed());
    }
    if (ui->ck_Mot->isChecked()) {
        const QString filial = filtro_logistica::Valor(ui->cb_FilMot);
        m.Condicao(2, u"FILMOT = '"_s + Literal(filial) + u"'"_s);
        m.Condicao(2, u"CODMOT = '"_s + Literal(ui->cb_CodMot->text()) + u"'"_s);
        m.Descricao(u"Motorista: "_s + filial + u"/"_s + ui->cb_CodMot->text().trimmed());
    }
    // the loads holding items that pass the item filter (a mark the screen keeps)
    if (!m.partes[0].isEmpty())
        m.Condicao(2, u"VISIVEL = 'T'"_s);
    // The semicolon separates the fields of the result, so one typed into a criterion is dropped;
    // otherwise the fields after it would shift.
    for (QString &parte : m.partes)
        parte.remove(u';');
    // With no condition at all the result is an empty text, not a row of bare separators. No
    // summary is lost by this, as each description is added together with a condition.
    if (filtro_logistica::Vazio(m.partes[0] + m.partes[1] + m.partes[2]))
        return QString();
    // Three condition parts and the summary, each closed by a semicolon, an empty part keeping its
    // place. With only the branch 01 ticked and no document type chosen: " FILVOL = '01' ; VISIVEL
    // = 'T' ;; Filial: 01 ;".
    return m.partes[0] + u';' + m.partes[1] + u';' + m.partes[2] + u';' + m.resumo + u';';
}

// Sees the keys of every child before the child does; returning true keeps the key from it.
bool TfrmFiltroLogistica::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_F12:
            bt_OkClick();
            return true;
        case Qt::Key_Escape:
            // Ends the dialog as a cancel, so SelecionaFiltros returns an empty filter.
            reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves to the next field like Tab. It does so on the buttons too, so OK is
            // confirmed by a click, the space bar or F12, and not by Enter.
            focusNextChild();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
