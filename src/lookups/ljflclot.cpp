/*
 * Finds a stock lot, either for a calling screen or by the user's own search. PesquisaLote and
 * SelecionaLote first try to settle the lot by a direct query and open the modal dialog when that
 * does not decide it. In the dialog the ticked boxes become conditions of one SQL text that
 * Pesquisa builds and opens on the data module's query. TomaEscolha copies the current row into
 * escolha_, from which the entry points fill the caller's strings after OK. Filters live in the
 * ini file per user: CarregaFiltros reads them before use and done() writes them back. The entry
 * points share the widgets, the queries and escolha_, so they refuse to run while the dialog is
 * showing.
 */
#include "lookups/ljflclot.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlclot.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "platform/widgets/verticalscroll.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

// Set by the constructor and cleared by the destructor, so it is null while no form exists.
TfrmAchaLot *frmAchaLot = nullptr;

namespace {

// The ORDER BY of each sort, on the outer select over the derived table TAB.
const QStringList kOrdens{u"Fornecedor, Referência de Grade e Número do Lote"_s,
                          u"Referência de Grade, Fornecedor"_s, u"Fornecedor, Número de Lote"_s};
// Runs parallel to kOrdens: the combo index picks the entry, so both lists must keep the same
// order and length. The columns are those the derived table hands out, so a new sort column must
// also be in the inner SELECT of Pesquisa.
const QStringList kOrderBy{u"TAB.FILFOR, TAB.CODFOR, TAB.REFPRO, TAB.NUMLOT"_s,
                           u"TAB.REFPRO, TAB.FILFOR, TAB.CODFOR"_s, u"TAB.FILFOR, TAB.CODFOR, TAB.NUMLOT"_s};

}  // namespace

// Builds the filter page, ties the boxes to their fields, attaches both grids to the data module's
// queries and registers the form as the program's lot lookup. Saved filters are not read here;
// AoMostrar and the entry points do that.
TfrmAchaLot::TfrmAchaLot(QWidget *parent)
    : TfrmLocalizador(u"frmAchaLot"_s, u"Pesquisa lote"_s, parent), dm_(dmAchaLot)
{
    // The shared data module is used when one exists; otherwise the form makes its own, with
    // itself as the parent.
    if (!dm_)
        dm_ = new TdmAchaLot(this);
    Grade()->setObjectName(u"GridLotes"_s);
    btOK()->setText(u"   O&K"_s);
    resize(1000, 620);

    // the balance grid beneath the result
    GridSaldo_ = Nomeado(new DBGrid, u"GridSaldo"_s);
    GridSaldo_->SetReadOnly(true);
    GridSaldo_->SetSortOnTitleClick(false);
    auto *saldo = new QGroupBox(u"Saldo"_s);
    auto *ls = new QVBoxLayout(saldo);
    ls->addWidget(GridSaldo_);
    PainelSobGrade(saldo, 330);

    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(ScrollingContents(pagina));

    auto *gRef = new QGroupBox(u"&Referência de Grade:"_s, pagina);
    auto *lr = new QGridLayout(gRef);
    ckRefPro_ = Nomeado(new QCheckBox(gRef), u"ckRefPro"_s);
    ckRefPro_->setToolTip(u"Traz único item de grade"_s);
    cdRefPro_ = Nomeado(new QLineEdit(gRef), u"cdRefPro"_s);
    btRefPro_ = Nomeado(new QToolButton(gRef), u"btcdRefPro"_s);
    btRefPro_->setText(u"..."_s);
    edDesMat_ = CaixaLeitura(u"edDesMat"_s, gRef);
    edEspMat_ = CaixaLeitura(u"edEspMat"_s, gRef);
    edNomDiv_ = CaixaLeitura(u"edNomDiv"_s, gRef);
    edNomSub_ = CaixaLeitura(u"edNomSub"_s, gRef);
    lr->addWidget(ckRefPro_, 0, 0);
    lr->addWidget(cdRefPro_, 0, 1);
    lr->addWidget(btRefPro_, 0, 2);
    lr->addWidget(edDesMat_, 1, 0, 1, 3);
    lr->addWidget(edEspMat_, 2, 0, 1, 3);
    lr->addWidget(edNomDiv_, 3, 0, 1, 3);
    lr->addWidget(edNomSub_, 4, 0, 1, 3);
    l->addWidget(gRef);

    auto *gFor = new QGroupBox(u"&Fornecedor:"_s, pagina);
    auto *lf = new QGridLayout(gFor);
    ckFornecedor_ = Nomeado(new QCheckBox(u"Código"_s, gFor), u"ckFornecedor"_s);
    cbFilFor_ = Nomeado(new QComboBox(gFor), u"cbFilFor"_s);
    cdCodFor_ = Nomeado(new QLineEdit(gFor), u"cdCodFor"_s);
    cdCodFor_->setMaxLength(6);
    btCodFor_ = Nomeado(new QToolButton(gFor), u"btcdCodFor"_s);
    btCodFor_->setText(u"..."_s);
    edNomFor_ = CaixaLeitura(u"edNomFor"_s, gFor);
    edUltNom_ = CaixaLeitura(u"edUltNom"_s, gFor);
    lf->addWidget(ckFornecedor_, 0, 0);
    lf->addWidget(cbFilFor_, 0, 1);
    lf->addWidget(cdCodFor_, 0, 2);
    lf->addWidget(btCodFor_, 0, 3);
    lf->addWidget(edNomFor_, 1, 0, 1, 4);
    lf->addWidget(edUltNom_, 2, 0, 1, 4);
    l->addWidget(gFor);

    auto *gCom = new QGroupBox(u"&Compra:"_s, pagina);
    auto *lc = new QHBoxLayout(gCom);
    ckCompra_ = Nomeado(new QCheckBox(gCom), u"ckCompra"_s);
    edNroSerie_ = Nomeado(new MaskEdit(u">aa;1; "_s, gCom), u"edNroSerie"_s);
    edSubserie_ = Nomeado(new MaskEdit(u"999;1; "_s, gCom), u"edSubserie"_s);
    edNroNota_ = Nomeado(new MaskEdit(u"999999999;1; "_s, gCom), u"edNroNota"_s);
    lc->addWidget(ckCompra_);
    lc->addWidget(edNroSerie_);
    lc->addWidget(edSubserie_);
    lc->addWidget(edNroNota_, 1);
    l->addWidget(gCom);

    auto *gLot = new QGroupBox(u"&Número do Lote:"_s, pagina);
    auto *ll = new QHBoxLayout(gLot);
    ckLote_ = Nomeado(new QCheckBox(gLot), u"ckLote"_s);
    edNumLot_ = Nomeado(new QLineEdit(gLot), u"edNumLot"_s);
    edNumLot_->setMaxLength(40);
    ll->addWidget(ckLote_);
    ll->addWidget(edNumLot_, 1);
    l->addWidget(gLot);

    auto *gVal = new QGroupBox(u"&Data de Validade:"_s, pagina);
    auto *lv = new QHBoxLayout(gVal);
    ckValidade_ = Nomeado(new QCheckBox(gVal), u"ckValidade"_s);
    edInicial_ = CaixaData(u"edInicial"_s, gVal);
    edFinal_ = CaixaData(u"edFinal"_s, gVal);
    lv->addWidget(ckValidade_);
    lv->addWidget(edInicial_, 1);
    lv->addWidget(edFinal_, 1);
    l->addWidget(gVal);

    auto *gOrd = new QGroupBox(u"Ordenar por:"_s, pagina);
    auto *lo = new QVBoxLayout(gOrd);
    dbOrdenar_ = Nomeado(new QComboBox(gOrd), u"dbOrdenar"_s);
    dbOrdenar_->addItems(kOrdens);
    dbOrdenar_->setCurrentIndex(0);
    lo->addWidget(dbOrdenar_);
    l->addWidget(gOrd);

    ck_SomenteSaldoPositivo_ =
        Nomeado(new QCheckBox(u"Desconsiderar lotes com saldo zerado ou negativo"_s, pagina), u"ck_SomenteSaldoPositivo"_s);
    ck_SomenteSaldoPositivo_->setChecked(true);
    ck_LotesInativos_ = Nomeado(new QCheckBox(u"Trazer lotes inativos"_s, pagina), u"ck_LotesInativos"_s);
    // Stays disabled until AoMostrar checks PermiteLoteInativo, since the permission is read each
    // time the dialog is about to show.
    ck_LotesInativos_->setEnabled(false);
    l->addWidget(ck_SomenteSaldoPositivo_);
    l->addWidget(ck_LotesInativos_);
    l->addStretch();
    Paginas()->addTab(pagina, u"&Geral"_s);

    // boxes enable and colour their fields, and focus the first one when the form shows
    auto liga = [this](QCheckBox *caixa, QList<QWidget *> campos, QPalette::ColorRole cor) {
        // The focus moves only while the form is visible. Filters are also set by code before
        // showing, and those ticks must not pull the focus around.
        auto aplica = [this, campos, cor](bool on) {
            for (QWidget *w : campos)
                HabilitaCampo(w, on, QApplication::palette().color(cor));
            if (on && isVisible() && !campos.isEmpty())
                campos.first()->setFocus();
        };
        connect(caixa, &QCheckBox::toggled, this, aplica);
        // toggled fires on a change alone, so the starting state has to be applied by hand once.
        aplica(caixa->isChecked());
    };
    liga(ckRefPro_, {cdRefPro_, btRefPro_}, QPalette::ToolTipBase);
    liga(ckFornecedor_, {cbFilFor_, cdCodFor_, btCodFor_}, QPalette::ToolTipBase);
    liga(ckCompra_, {edNroSerie_, edSubserie_, edNroNota_}, QPalette::Base);
    liga(ckLote_, {edNumLot_}, QPalette::ToolTipBase);
    liga(ckValidade_, {edInicial_, edFinal_}, QPalette::ToolTipBase);
    // clicked comes from the user's action and not from setChecked. Dates that CarregaFiltros
    // restores after ticking the box therefore survive, whereas a connection to toggled would let
    // later ticks by code blank them.
    connect(ckValidade_, &QCheckBox::clicked, this, [this] {
        edInicial_->setDate(DiaEmBranco());
        edFinal_->setDate(DiaEmBranco());
    });
    // An emptied field does not start the lookup, so the user can leave it blank without a dialog
    // opening; the button is the way to search from nothing.
    connect(cdRefPro_, &QLineEdit::editingFinished, this, [this] {
        if (!cdRefPro_->text().trimmed().isEmpty())
            SaiRefPro();
    });
    connect(btRefPro_, &QToolButton::clicked, this, [this] {
        {
            // The old reference is dropped first, because a reference that exists would be
            // accepted at once without opening the grade dialog. If that dialog is cancelled, the
            // field stays empty.
            const QSignalBlocker bloqueio(cdRefPro_);
            cdRefPro_->clear();
        }
        SaiRefPro();
    });
    connect(cdCodFor_, &QLineEdit::editingFinished, this, [this] {
        // The code is padded on the left to six characters before the lookup: "12" becomes four
        // blanks and "12". The lookup result then replaces what was typed.
        SaiFornecedor(ValorComboDominio(cbFilFor_), cdCodFor_->text().trimmed().rightJustified(6, u' '));
    });
    // Empty filial and code leave the supplier lookup nothing to match, whatever the fields hold
    // at that moment.
    connect(btCodFor_, &QToolButton::clicked, this, [this] { SaiFornecedor(QString(), QString()); });
    connect(edSubserie_, &QLineEdit::editingFinished, this,
            [this] { edSubserie_->DefineTexto(edSubserie_->Texto().trimmed().rightJustified(3, u' ')); });
    connect(edNroNota_, &QLineEdit::editingFinished, this,
            [this] { edNroNota_->DefineTexto(edNroNota_->Texto().trimmed().rightJustified(9, u' ')); });

    LigaResultado(&dm_->qrDin_Lote());
    GridSaldo_->SetDataSet(&dm_->qr_SaldoLote());
    GridSaldo_->SetSelected({u"CODFIL\t10\tFilial\tT"_s, u"DESMUL\t20\tSubestoque\tT"_s, u"QTDEST\t20\tSaldo\tT"_s,
                             u"RESERV\t20\tReserva\tT"_s});
    Grade()->SetSelected({
        u"LOTATI\t3\t \tT"_s, u"REFPRO\t20\tReferência~de Grade\tT"_s, u"DESMAT\t30\tDescrição\tT"_s,
        u"ESPMAT\t15\tEspecificação\tT"_s, u"NOMDIV\t15\tDivisão\tT"_s, u"NOMSUB\t15\tSubdivisão\tT"_s,
        u"NUMLOT\t20\tNúmero do lote\tT"_s, u"TONALI\t20\tTonalidade\tT"_s, u"TAMANH\t20\tTamanho\tT"_s,
        u"DATVAL\t18\tData de validade\tT"_s, u"FILFOR\t4\tFilial~Fornecedor\tT"_s,
        u"CODFOR\t6\tCódigo~Fornecedor\tT"_s, u"NOMFOR\t23\tNome/Razão Social\tT"_s,
        u"ULTNOMFOR\t23\tSobrenome/Nome fantasia\tT"_s, u"FLGPON\t1\tPonta de Estoque\tT"_s,
    });
    Grade()->SetTitleLines(2);
    Grade()->SetCheckBoxColumn(AjustaNomeBanco(u"FLGPON"_s), u"T"_s, u"F"_s);
    Grade()->SetPictureColumn(AjustaNomeBanco(u"LOTATI"_s),
                              [](const QVariant &valor) { return FiguraLote(valor.toString()); });
    LigaTeclas();
    frmAchaLot = this;
    // The hook lets other screens call the lookup without knowing this class. It captures this, so
    // it must not outlive the form; the destructor removes it. FLGPON is not handed back on this
    // route.
    LocalizadoresPrograma().LocalizaLote = [this](QString &codfil, QString &sequen, QString &filfor, QString &codfor,
                                                  QString &nomfor, QString &ultnom, QString &filmat, QString &codmat,
                                                  QString &numlot, QString &codcor, QString &codtam, bool abre) {
        return LocalizaLote(codfil, sequen, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam,
                            abre);
    };
}

TfrmAchaLot::~TfrmAchaLot()
{
    // Unhooks only when this form is still the registered one. If a second form was built later,
    // it has taken over the pointer and the hook, and they must stay with it.
    if (frmAchaLot == this) {
        frmAchaLot = nullptr;
        LocalizadoresPrograma().LocalizaLote = nullptr;
    }
}

// Maps LOTATI to the picture index used by the grid column: "T" gives 50, "F" gives 9, and other
// values, an empty one included, give -1.
int TfrmAchaLot::FiguraLote(const QString &lotati)
{
    if (lotati == u"T"_s)
        return 50;
    if (lotati == u"F"_s)
        return 9;
    return -1;
}

// The user's name is part of the section name, so users who share an ini file keep separate
// filters.
QString TfrmAchaLot::SecaoFiltros() { return u"_frmAchaLot"_s + UsuarioApelido; }

Query *TfrmAchaLot::Resultado() const { return &dm_->qrDin_Lote(); }

void TfrmAchaLot::LimpaEscolha()
{
    escolha_ = Escolha();
}

// Copies the current row as strings, so the choice no longer depends on the query staying open or
// on the same row. A closed or empty result clears the choice instead.
void TfrmAchaLot::TomaEscolha()
{
    Query &q = dm_->qrDin_Lote();
    if (!q.Active() || q.IsEmpty()) {
        LimpaEscolha();
        return;
    }
    auto campo = [&q](const char *nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
    // The values are positional and must follow the order of the members of Escolha. The surname
    // column is called ULTNOMFOR in this query but ULTNOM in the one PesquisaLote reads.
    escolha_ = {campo("CODFIL"), campo("SEQUEN"), campo("FILFOR"), campo("CODFOR"), campo("NOMFOR"),
                campo("ULTNOMFOR"), campo("REFPRO"), campo("NUMLOT"), campo("FLGPON")};
    AbreSaldo();
}

// A choice counts when the lot key, the supplier, the item reference and the lot number are
// filled. Names and FLGPON may be blank without spoiling it.
bool TfrmAchaLot::TemEscolha() const
{
    for (const QString *v : {&escolha_.codfil, &escolha_.sequen, &escolha_.filfor, &escolha_.codfor, &escolha_.refpro,
                             &escolha_.numlot})
        if (v->trimmed().isEmpty())
            return false;
    return true;
}

// Loads the balances of the lot in escolha_, so the choice must be filled before the call. The
// query is closed first so that it runs again with the new key.
void TfrmAchaLot::AbreSaldo()
{
    Query &s = dm_->qr_SaldoLote();
    s.Close();
    s.ParamByName(u"CODFIL"_s).SetAsString(escolha_.codfil);
    s.ParamByName(u"SEQUEN"_s).SetAsString(escolha_.sequen);
    s.Open();
    for (const char *nome : {"QTDEST", "RESERV"})
        if (Field *f = s.FindField(QString::fromLatin1(nome)))
            FormataCampoNumerico(f, 12, 4, true, 4);
}

// Runs for OK and for Cancel, so the filters are saved either way. escolhido_ records only how the
// dialog closed; PesquisaLote afterwards also demands a complete choice.
void TfrmAchaLot::done(int resultado)
{
    escolhido_ = resultado == QDialog::Accepted;
    SalvaFiltros();
    TfrmLocalizador::done(resultado);
}

// Keeps the balance, inactive, validity and reference filters and the sort. Supplier, purchase and
// lot number are not saved, so they do not return the next time.
void TfrmAchaLot::SalvaFiltros()
{
    IniFile ini(ArquivoIni());
    const QString secao = SecaoFiltros();
    if (ini.SectionExists(secao))
        ini.EraseSection(secao);
    auto sn = [](const QCheckBox *c) { return c->isChecked() ? u"S"_s : u"N"_s; };
    ini.WriteString(secao, u"ck_SomenteSaldoPositivo"_s, sn(ck_SomenteSaldoPositivo_));
    ini.WriteString(secao, u"ck_LotesInativos"_s, sn(ck_LotesInativos_));
    ini.WriteString(secao, u"ckValidade"_s, sn(ckValidade_));
    const bool validade = ckValidade_->isChecked();
    // The key must equal the widget's object name, because CarregaFiltros reads the dates under
    // objectName(). With the box unticked a fixed date is written, which the load does not read
    // back.
    ini.WriteString(secao, u"edInicial"_s, validade ? edInicial_->date().toString(u"dd/MM/yyyy"_s) : u"30/12/1899"_s);
    ini.WriteString(secao, u"edFinal"_s, validade ? edFinal_->date().toString(u"dd/MM/yyyy"_s) : u"30/12/1899"_s);
    ini.WriteString(secao, u"ckRefPro"_s, sn(ckRefPro_));
    ini.WriteString(secao, u"cdRefPro"_s, ckRefPro_->isChecked() ? cdRefPro_->text() : QString());
    ini.WriteInteger(secao, u"dbOrdenar"_s, dbOrdenar_->currentIndex());
}

// Restores what SalvaFiltros wrote. A key that is missing or holds anything but "S" loads as
// unticked, which is also what a user without a saved section gets.
void TfrmAchaLot::CarregaFiltros()
{
    IniFile ini(ArquivoIni());
    const QString secao = SecaoFiltros();
    auto s = [&](const QString &chave) { return ini.ReadString(secao, chave, QString()) == u"S"_s; };
    ck_SomenteSaldoPositivo_->setChecked(s(u"ck_SomenteSaldoPositivo"_s));
    // The permission wins over the file: a saved "S" is ignored once the user may no longer see
    // inactive lots.
    ck_LotesInativos_->setChecked(PermiteLoteInativo && s(u"ck_LotesInativos"_s));
    ckValidade_->setChecked(s(u"ckValidade"_s));
    if (ckValidade_->isChecked()) {
        for (QDateEdit *d : {edInicial_, edFinal_}) {
            const QDate data =
                QDate::fromString(ini.ReadString(secao, d->objectName(), u"31/12/1899"_s), u"dd/MM/yyyy"_s);
            // A text that is not a dd/MM/yyyy date, such as an empty value, becomes the blank
            // date, which Pesquisa then asks the user to fill.
            d->setDate(data.isValid() ? data : DiaEmBranco());
        }
    }
    // While the item is locked, the reference set by PesquisaLote must stay; loading the saved one
    // here would replace the caller's item.
    if (!itemTravado_) {
        ckRefPro_->setChecked(s(u"ckRefPro"_s));
        const QSignalBlocker bloqueio(cdRefPro_);
        if (ckRefPro_->isChecked())
            cdRefPro_->setText(ini.ReadString(secao, u"cdRefPro"_s, QString()));
        else
            cdRefPro_->clear();
    }
    const int ordem = ini.ReadInteger(secao, u"dbOrdenar"_s, 0);
    // Guards against an index outside the list: with three sorts, a saved 3 or -1 falls back to 0.
    dbOrdenar_->setCurrentIndex(ordem >= 0 && ordem < dbOrdenar_->count() ? ordem : 0);
}

// Locks the reference filter when the caller has fixed the item. Unlocking enables the field and
// its button only if the box is ticked, the same state the box itself would give them.
// itemTravado_ also tells CarregaFiltros to leave the reference alone.
void TfrmAchaLot::TravaItem(bool travado)
{
    itemTravado_ = travado;
    ckRefPro_->setEnabled(!travado);
    HabilitaCampo(cdRefPro_, !travado && ckRefPro_->isChecked(), CorObrigatorio());
    btRefPro_->setEnabled(!travado && ckRefPro_->isChecked());
}

// Empties the search conditions and closes both queries for a fresh search. The balance and
// inactive boxes and the sort are left alone, so values loaded by CarregaFiltros beforehand remain
// in force.
void TfrmAchaLot::ReiniciaFiltros()
{
    TravaItem(false);
    const QSignalBlocker b1(cdRefPro_), b2(cdCodFor_);
    for (QCheckBox *c : {ckRefPro_, ckFornecedor_, ckCompra_, ckLote_, ckValidade_}) {
        c->setEnabled(true);
        c->setChecked(false);
    }
    for (QLineEdit *e : {cdRefPro_, edDesMat_, edEspMat_, edNomDiv_, edNomSub_, cdCodFor_, edNomFor_, edUltNom_,
                         edNumLot_})
        e->clear();
    for (MaskEdit *e : {edNroSerie_, edSubserie_, edNroNota_})
        e->DefineTexto(QString());
    cbFilFor_->setCurrentIndex(-1);
    edInicial_->setDate(DiaEmBranco());
    edFinal_->setDate(DiaEmBranco());
    edNumLot_->setEnabled(false);
    dm_->qrDin_Lote().Close();
    dm_->qr_SaldoLote().Close();
    ResultadoFechado();
    // OK is not available again until there is a result.
    btOK()->setEnabled(false);
}

// Prepares the dialog just before it is shown: permission, supplier combo, saved filters, focus.
// Call it after ReiniciaFiltros, which would wipe what it restores, and after TravaItem(true) when
// the item is fixed.
void TfrmAchaLot::AoMostrar()
{
    ck_LotesInativos_->setEnabled(PermiteLoteInativo);
    if (!PermiteLoteInativo)
        ck_LotesInativos_->setChecked(false);
    // Refilling the combo loses the selection, so the value is read before and put back after.
    const QString filial = ValorComboDominio(cbFilFor_);
    PreencheComboDominio(cbFilFor_, 31);
    if (!filial.isEmpty())
        DefineValorComboDominio(cbFilFor_, filial);
    Paginas()->setCurrentIndex(0);
    CarregaFiltros();
    // With the item locked the box is disabled and cannot take the focus.
    if (ckRefPro_->isEnabled())
        ckRefPro_->setFocus();
}

// Resolves the typed reference through the grade lookup and shows the item's names. LocalizaGrade
// works on a copy, so a cancelled lookup leaves the field as it was.
void TfrmAchaLot::SaiRefPro()
{
    QString ref = cdRefPro_->text().trimmed();
    if (!LocalizaGrade(ref, false))
        return;
    const QSignalBlocker bloqueio(cdRefPro_);
    cdRefPro_->setText(ref);
    Query &g = dm_->qr_Grade();
    g.Close();
    g.ParamByName(u"REFPRO"_s).SetAsString(ref);
    g.Open();
    if (g.IsEmpty())
        return;
    // A direct hit can return the reference as typed, so the stored spelling replaces it when the
    // two differ. Pesquisa compares REFPRO by equality and needs the stored form.
    if (g.FieldByName(u"REFPRO"_s).AsString() != ref)
        cdRefPro_->setText(g.FieldByName(u"REFPRO"_s).AsString());
    edDesMat_->setText(g.FieldByName(u"DESMAT"_s).AsString());
    edEspMat_->setText(g.FieldByName(u"ESPMAT"_s).AsString());
    edNomDiv_->setText(g.FieldByName(u"NOMDIV"_s).AsString());
    edNomSub_->setText(g.FieldByName(u"NOMSUB"_s).AsString());
}

// Runs the supplier lookup on copies of the arguments and writes the fields only after a choice.
// Without a frmAchaPar form, or when nothing is chosen, the fields stay unchanged. The names are
// then read by the key returned, and cleared when that key has no row.
void TfrmAchaLot::SaiFornecedor(const QString &filial, const QString &codigo)
{
    QString f = filial, c = codigo;
    if (!(frmAchaPar && frmAchaPar->LocalizaFornecedor(f, c)))
        return;
    DefineValorComboDominio(cbFilFor_, f);
    {
        const QSignalBlocker bloqueio(cdCodFor_);
        cdCodFor_->setText(c);
    }
    Query &q = dm_->qr_Fornecedor();
    q.Close();
    q.ParamByName(u"FILCLI"_s).SetAsString(f);
    q.ParamByName(u"CODCLI"_s).SetAsString(c);
    q.Open();
    edNomFor_->setText(q.IsEmpty() ? QString() : q.FieldByName(u"NOMCLI"_s).AsString());
    edUltNom_->setText(q.IsEmpty() ? QString() : q.FieldByName(u"ULTNOM"_s).AsString());
}

void TfrmAchaLot::ExecutaPesquisa()
{
    // Moving the focus makes the field being edited finish first, so its handler pads the number
    // or resolves the reference before Pesquisa reads the texts.
    focusNextChild();
    Pesquisa();
}

// Checks the filters, builds the SQL, opens it and shows the rows or a message. PesquisaLote also
// calls it before the dialog is visible. The rejections for dates leave a previous result open,
// since the queries are closed further down.
void TfrmAchaLot::Pesquisa()
{
    const QString ref = cdRefPro_->text();
    const QString filFor = ValorComboDominio(cbFilFor_);
    const QString codFor = cdCodFor_->text();
    const QString serie = edNroSerie_->Texto(), subserie = edSubserie_->Texto(), nota = edNroNota_->Texto();
    const QString lote = edNumLot_->text();
    // Trimming matters here: the padded purchase fields may hold nothing but blanks, which must
    // not count as a condition.
    if (ref.trimmed().isEmpty() && QString(filFor + codFor).trimmed().isEmpty() &&
        QString(serie + nota + subserie).trimmed().isEmpty() && lote.trimmed().isEmpty() && DataEmBranco(edInicial_) &&
        DataEmBranco(edFinal_)) {
        ExibeMensagem(u"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        Paginas()->setCurrentIndex(0);
        ckRefPro_->setFocus();
        if (dm_->qrDin_Lote().Active() && !dm_->qrDin_Lote().IsEmpty()) {
            dm_->qrDin_Lote().Close();
            dm_->qr_SaldoLote().Close();
            ResultadoFechado();
        }
        return;
    }
    // A ticked period needs both ends; one date alone is refused rather than read as an open
    // range.
    if (ckValidade_->isChecked() && (DataEmBranco(edInicial_) || DataEmBranco(edFinal_))) {
        ExibeMensagem(u"Informe a data inicial e final para o filtro!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    const bool porRef = ckRefPro_->isChecked() && !ref.trimmed().isEmpty();
    // The supplier key has two parts, so the filter applies only when both are filled. Series,
    // subseries and number of the purchase each filter on their own.
    const bool porFor = ckFornecedor_->isChecked() && !filFor.trimmed().isEmpty() && !codFor.trimmed().isEmpty();
    const bool porSerie = ckCompra_->isChecked() && !serie.trimmed().isEmpty();
    const bool porSubserie = ckCompra_->isChecked() && !subserie.trimmed().isEmpty();
    const bool porNota = ckCompra_->isChecked() && !nota.trimmed().isEmpty();
    const bool porLote = ckLote_->isChecked() && !lote.trimmed().isEmpty();
    const bool porValidade = ckValidade_->isChecked() && !DataEmBranco(edInicial_) && !DataEmBranco(edFinal_);
    if (porValidade && edInicial_->date() > edFinal_->date()) {
        ExibeMensagem(u"Data inicial não pode ser maior que a data final"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }

    Query &q = dm_->qrDin_Lote();
    q.Close();
    dm_->qr_SaldoLote().Close();
    ResultadoFechado();
    btOK()->setEnabled(false);
    TSqlAdd sql = TSqlAdd::CreateUni(q, false);
    sql.Add(u"SELECT TAB.*"_s);
    sql.Add(u"  FROM"_s);
    sql.Add(u"("_s);
    // DISTINCT is needed because of the purchase joins below: a lot with two TT_ICO rows would
    // otherwise be listed twice, and no purchase column is selected to tell the rows apart.
    sql.Add(u"       SELECT DISTINCT IPR.REFPRO,"_s);
    sql.Add(u"       IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB, LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR,"_s);
    sql.Add(u"       LOT.NUMLOT, LOT.DATVAL, LOT.TONALI, LOT.TAMANH, LOT.FLGPON, LOT.PERABA,"_s);
    sql.Add(u"VFOR.NOMCLI AS NOMFOR,"_s);
    sql.Add(u"VFOR.ULTNOM AS ULTNOMFOR,"_s);
    sql.Add(u"       LOT.LOTATI"_s);
    sql.Add(u"FROM TT_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT"_s);
    sql.Add(u"AND IPR.CODMAT = LOT.CODMAT"_s);
    sql.Add(u"AND IPR.CODCOR = LOT.CODCOR"_s);
    sql.Add(u"AND IPR.CODTAM = LOT.CODTAM"_s);
    sql.Add(u"INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR"_s);
    sql.Add(u"AND VFOR.CODCLI = LOT.CODFOR"_s);
    // LEFT JOIN keeps lots that have no purchase. Once a purchase condition is added such lots
    // drop out, since their COM columns are null and match nothing.
    sql.Add(u"LEFT JOIN TT_ICO ICO  ON  ICO.FILLOT = LOT.CODFIL"_s);
    sql.Add(u"AND  ICO.SEQLOT = LOT.SEQUEN"_s);
    sql.Add(u"LEFT JOIN TT_COM COM  ON  COM.CODFIL = ICO.CODFIL"_s);
    sql.Add(u"AND  COM.SEQUEN = ICO.SEQUEN"_s);
    // Lets the conditions that follow start with AND, whichever of them are present.
    sql.Add(u"WHERE 1=1"_s);
    sql.AddIf(u"AND IPR.REFPRO = "_s + QuotedStr(ref), porRef);
    if (porFor) {
        sql.Add(u"AND LOT.FILFOR = "_s + QuotedStr(filFor));
        sql.Add(u"AND LOT.CODFOR = "_s + QuotedStr(codFor));
    }
    sql.AddIf(u"AND LOT.NUMLOT = "_s + QuotedStr(lote), porLote);
    sql.AddIf(u"AND COM.CODSER = "_s + QuotedStr(serie), porSerie);
    sql.AddIf(u"AND COM.SUBSER = "_s + QuotedStr(subserie), porSubserie);
    sql.AddIf(u"AND COM.NUMNOT = "_s + QuotedStr(nota), porNota);
    sql.AddIf(u"AND "_s + FiltroPeriodo(u"LOT.DATVAL"_s, edInicial_->date(), edFinal_->date()), porValidade);
    if (ck_SomenteSaldoPositivo_->isChecked()) {
        // COALESCE turns the sum of a lot without balance rows into 0, so "> 0" removes it.
        // Balances of 5 and -5 in two places also add up to 0 and drop the lot.
        sql.Add(u"AND (SELECT COALESCE(SUM(SLT.QTDEST),0)"_s);
        sql.Add(u"FROM TV_SLT SLT"_s);
        sql.Add(u"WHERE SLT.FILLOT = LOT.CODFIL"_s);
        sql.Add(u"AND SLT.SEQLOT = LOT.SEQUEN"_s);
        sql.Add(u") > 0"_s);
    }
    sql.AddIf(u"AND LOT.LOTATI = 'T'"_s, !ck_LotesInativos_->isChecked());
    // the order belongs to the outer select: a derived table's own ORDER BY orders nothing
    sql.Add(u") TAB"_s);
    // An index of -1, when nothing is selected, falls back to the first sort.
    sql.Add(u"ORDER BY "_s + kOrderBy.value(dbOrdenar_->currentIndex(), kOrderBy.first()));

    // A grid filter left from the previous result would hide rows of the new one.
    q.SetFiltered(false);
    q.SetFilter(QString());
    {
        // The inner block ends the wait cursor before any message box can appear.
        const WaitCursor espera;
        q.Open();
    }
    // Drops the choice of the previous search, so an empty result cannot leave an old lot to be
    // returned.
    LimpaEscolha();
    if (q.IsEmpty()) {
        q.Close();
        dm_->qr_SaldoLote().Close();
        if (abreMesmoAssim_) {
            // For a caller that wants the dialog even without a match, the lot number is dropped
            // and the search repeated for the rest of the conditions. The box is unticked by then,
            // so a second empty result ends in the other message and does not repeat again.
            if (ckLote_->isChecked()) {
                ExibeMensagem(u"Lote não cadastrado."_s, u"Aviso"_s, TipoMensagem::Informacao);
                edNumLot_->clear();
                ckLote_->setChecked(false);
                Pesquisa();
            } else {
                ExibeMensagem(u"Não há nenhum lote cadastrado para esse produto."_s, u"Aviso"_s,
                              TipoMensagem::Informacao);
            }
        } else {
            ExibeMensagem(u"Nenhum lote satifaz a condição."_s, u"Aviso"_s, TipoMensagem::Informacao);
        }
        return;
    }
    ResultadoAberto();
}

// The variant for callers that do not need FLGPON; the value is fetched and discarded.
bool TfrmAchaLot::LocalizaLote(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor,
                               QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                               QString &codtam, bool abreMesmoAssim)
{
    QString flgpon;
    return PesquisaLote(codfil, sequen, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam, flgpon,
                        abreMesmoAssim);
}

bool TfrmAchaLot::LocalizaLotePonta(QString &codfil, QString &sequen, QString &filfor, QString &codfor,
                                    QString &nomfor, QString &ultnom, QString &filmat, QString &codmat,
                                    QString &numlot, QString &codcor, QString &codtam, QString &flgpon,
                                    bool abreMesmoAssim)
{
    return PesquisaLote(codfil, sequen, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam, flgpon,
                        abreMesmoAssim);
}

// Finds the lot of a given item. One match is taken without a window; several are decided by the
// supplier, if given, or by the user. On success the strings are filled from the lot; when nothing
// matches or the user cancels they are cleared, item key included. If the dialog is already
// showing, they are left untouched.
bool TfrmAchaLot::PesquisaLote(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor,
                               QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                               QString &codtam, QString &flgpon, bool abreMesmoAssim)
{
    if (Exibindo())
        return false;
    // Loads before the reset on purpose: ReiniciaFiltros keeps the balance, inactive and sort
    // settings, and the Pesquisa call below runs before AoMostrar would load them.
    CarregaFiltros();
    escolhido_ = false;
    abreMesmoAssim_ = abreMesmoAssim;
    ReiniciaFiltros();

    auto branco = [&] {
        for (QString *v : {&codfil, &sequen, &filfor, &codfor, &nomfor, &ultnom, &filmat, &codmat, &numlot, &codcor,
                           &codtam, &flgpon})
            v->clear();
    };
    Query &b = dm_->qr_BuscasNumLot();
    b.Close();
    b.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    b.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    b.ParamByName(u"CODCOR"_s).SetAsString(codcor.trimmed());
    b.ParamByName(u"CODTAM"_s).SetAsString(codtam.trimmed());
    b.ParamByName(u"NUMLOT"_s).SetAsString(numlot);
    b.Open();
    // Without abreMesmoAssim, no match means failure at once. With it, the flow goes on to the
    // dialog even though there is no lot.
    if (b.IsEmpty() && !abreMesmoAssim) {
        branco();
        return false;
    }
    auto daLinha = [&b] {
        auto campo = [&b](const char *nome) { return b.FieldByName(QString::fromLatin1(nome)).AsString(); };
        return Escolha{campo("CODFIL"), campo("SEQUEN"), campo("FILFOR"), campo("CODFOR"), campo("NOMCLI"),
                       campo("ULTNOM"), campo("REFPRO"), campo("NUMLOT"), campo("FLGPON")};
    };
    // A single match needs no decision, so the supplier passed in is not compared; it is replaced
    // by the lot's own.
    if (b.RecordCount() == 1) {
        const Escolha e = daLinha();
        codfil = e.codfil;
        sequen = e.sequen;
        filfor = e.filfor;
        codfor = e.codfor;
        nomfor = e.nomfor;
        ultnom = e.ultnom;
        flgpon = e.flgpon;
        return true;
    }
    if (!filfor.trimmed().isEmpty() && !codfor.trimmed().isEmpty()) {
        LocateOptions semCaixa;
        semCaixa.caseInsensitive = true;
        // Locate also moves the query to the row found, which daLinha then reads.
        if (!b.Locate(u"FILFOR;CODFOR"_s, {filfor, codfor}, semCaixa)) {
            // The supplier given has none of these lots. It is blanked and the search started
            // again; with a blank supplier the second pass takes the dialog branch, so this
            // happens once at most.
            filfor.clear();
            codfor.clear();
            return PesquisaLote(codfil, sequen, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam,
                                flgpon, abreMesmoAssim);
        }
        escolha_ = daLinha();
        escolhido_ = true;
    } else {
        LimpaEscolha();
        QString ref;
        if (!b.IsEmpty()) {
            b.First();
            ref = b.FieldByName(u"REFPRO"_s).AsString();
        } else {
            // With no lot to read the reference from, it is looked up in the item view by the item
            // key. Text in codcor or codtam that is not a number goes in as 0.
            Query &r = dm_->Rascunho();
            r.Close();
            r.SQL().Assign({u"SELECT IPR.REFPRO"_s, u"  FROM TV_IPR IPR"_s, u" WHERE IPR.FILMAT = :FILMAT "_s,
                            u"   AND IPR.CODMAT = :CODMAT "_s, u"   AND IPR.CODCOR = :CODCOR::int "_s,
                            u"   AND IPR.CODTAM = :CODTAM::int "_s});
            r.ParamByName(u"FILMAT"_s).SetAsString(filmat);
            r.ParamByName(u"CODMAT"_s).SetAsString(codmat);
            r.ParamByName(u"CODCOR"_s).SetAsInteger(codcor.trimmed().toInt());
            r.ParamByName(u"CODTAM"_s).SetAsInteger(codtam.trimmed().toInt());
            r.Open();
            if (!r.IsEmpty())
                ref = r.FieldByName(u"REFPRO"_s).AsString();
            r.Close();
        }
        ckRefPro_->setChecked(true);
        {
            const QSignalBlocker bloqueio(cdRefPro_);
            cdRefPro_->setText(ref);
        }
        // Setting the text by code does not emit editingFinished, so the item's names have to be
        // loaded by hand.
        SaiRefPro();
        if (!numlot.isEmpty()) {
            ckLote_->setChecked(true);
            edNumLot_->setText(numlot);
        } else {
            ckLote_->setChecked(false);
            edNumLot_->clear();
        }
        // The search runs before the dialog opens, so the user sees the item's lots at once.
        Pesquisa();
        // Must come before AoMostrar: it reloads the saved filters, and only the lock keeps the
        // saved reference from replacing this item.
        TravaItem(true);
        AoMostrar();
        const int resultado = MostraModal();
        TravaItem(false);
        // OK alone is not enough; without a complete row the call ends as a cancel does.
        escolhido_ = resultado == QDialog::Accepted && TemEscolha();
    }
    if (escolhido_) {
        codfil = escolha_.codfil;
        sequen = escolha_.sequen;
        filfor = escolha_.filfor;
        codfor = escolha_.codfor;
        nomfor = escolha_.nomfor;
        ultnom = escolha_.ultnom;
        numlot = escolha_.numlot;
        flgpon = escolha_.flgpon;
        return true;
    }
    branco();
    return false;
}

// Free selection of a lot. If the five values already name an existing lot they are accepted
// without a window. Otherwise the dialog opens with the saved filters and no search made. On
// cancel the caller's strings stay as they were, unlike in PesquisaLote.
bool TfrmAchaLot::SelecionaLote(QString &codfil, QString &filfor, QString &codfor, QString &refpro, QString &numlot)
{
    if (Exibindo())
        return false;
    CarregaFiltros();
    abreMesmoAssim_ = false;
    // The key found is not needed here; the call only tests that the lot exists.
    QString c, s;
    if (ObtemChaveLote(codfil, filfor, codfor, refpro, numlot, c, s))
        return true;
    ReiniciaFiltros();
    AoMostrar();
    if (MostraModal() != QDialog::Accepted || !TemEscolha())
        return false;
    codfil = escolha_.codfil;
    filfor = escolha_.filfor;
    codfor = escolha_.codfor;
    refpro = escolha_.refpro;
    numlot = escolha_.numlot;
    return true;
}

// Gets the lot's key from its five identifying values, without a dialog. If one of them is blank
// it returns false without querying. The two outputs are written only when a lot is found, so
// callers must check the result before using them.
bool TfrmAchaLot::ObtemChaveLote(const QString &codfil, const QString &filfor, const QString &codfor,
                                 const QString &refpro, const QString &numlot, QString &codfilLote,
                                 QString &sequenLote)
{
    for (const QString *v : {&codfil, &filfor, &codfor, &refpro, &numlot})
        if (v->trimmed().isEmpty())
            return false;
    Query &q = dm_->qrBuscas();
    q.Close();
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    q.ParamByName(u"REFPRO"_s).SetAsString(refpro);
    q.ParamByName(u"NUMLOT"_s).SetAsString(numlot);
    q.Open();
    const bool achou = !q.IsEmpty();
    if (achou) {
        codfilLote = q.FieldByName(u"CODFIL"_s).AsString();
        sequenLote = q.FieldByName(u"SEQUEN"_s).AsString();
    }
    q.Close();
    return achou;
}
