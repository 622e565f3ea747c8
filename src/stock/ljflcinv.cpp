/*
 * Finds a stored inventory through optional filters and hands its key back to the caller.
 * LocalizaInventario is the entry: a key that already exists is accepted at once, otherwise the
 * lists are refreshed and the dialog runs modally. Inside it, MontaPesquisa turns the ticked
 * filters into SQL with bound values, ExecutaPesquisa opens that SQL in the data module's
 * dinBusca, and TomaEscolha copies the key of its current row into members. Those members outlive
 * the query, which is closed before the caller gets its answer. pesquisou_ records that a search
 * has been run and changes what Enter does.
 */
#include "stock/ljflcinv.h"

#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "stock/ljdlcinv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmAchaInv *frmAchaInv = nullptr;

namespace {

// Numbers of the domain lists PreencheComboDominio loads: ListaFiliais for the branch combo,
// ListaSubEstoques for the stock combo.
constexpr int ListaFiliais = 31;
constexpr int ListaSubEstoques = 68;
// These texts are both the entries of the state combo and what StatusEscolhido and MontaPesquisa
// compare with, so a change of wording has to be made here.
const QString kAbertos = u"Abertos"_s;
const QString kEncerrados = u"Encerrados"_s;

// Closing before opening makes the query read the users again, and closing at the end leaves no
// rows held. The nickname is taken by position, so it must stay the first column of the query.
QStringList ApelidosUsuarios(Query &q)
{
    QStringList apelidos;
    q.Close();
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        apelidos << q.Fields(0).AsString();
    q.Close();
    return apelidos;
}

// Refills a nickname list keeping the nickname chosen.
void PreencheApelidos(QComboBox *combo, const QStringList &apelidos)
{
    const QString atual = combo->currentText();
    combo->clear();
    combo->addItems(apelidos);
    // Adding entries to an empty combo selects the first one by itself, so the index is set in
    // either case. A nickname no longer in the list gives -1 from findText, which leaves nothing
    // chosen.
    combo->setCurrentIndex(atual.isEmpty() ? -1 : combo->findText(atual));
}

}  // namespace

// The data module is the one passed in, else the shared dmAchaInv, else a new one created with
// this dialog as its parent.
TfrmAchaInv::TfrmAchaInv(QWidget *parent, TdmAchaInv *dados)
    : TfrmLocalizador(u"frmAchaInv"_s, u"Pesquisa de Inventário"_s, parent),
      dm_(dados ? dados : (dmAchaInv ? dmAchaInv : new TdmAchaInv(this)))
{
    resize(1000, 600);
    Grade()->setObjectName(u"gdInventarios"_s);

    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsFiltros"_s);
    auto *l = new QVBoxLayout(pagina);
    l->setSpacing(4);
    // Puts a field in column 1 of its group and gives that column the spare width. The cast relies
    // on GrupoFiltro having given the group a QGridLayout.
    const auto campo = [](QGroupBox *g, QWidget *w) {
        auto *grade = static_cast<QGridLayout *>(g->layout());
        grade->addWidget(w, 0, 1);
        grade->setColumnStretch(1, 1);
    };

    QGroupBox *g = GrupoFiltro(pagina, u"gbFilial"_s, u"Filial de Pesquisa"_s, ckFilial_, u"ckFilial"_s, QString(), 0);
    cbFilial_ = Nomeado(new QComboBox(g), u"cbFilial"_s);
    campo(g, cbFilial_);
    g = GrupoFiltro(pagina, u"gbCriador"_s, u"Usuário que Criou"_s, ckCriador_, u"ckCriador"_s, QString(), 0);
    cbCriador_ = Nomeado(new QComboBox(g), u"cbCriador"_s);
    campo(g, cbCriador_);
    g = GrupoFiltro(pagina, u"gbEncerrador"_s, u"Usuário que Encerrou"_s, ckEncerrador_, u"ckEncerrador"_s,
                    QString(), 0);
    cbEncerrador_ = Nomeado(new QComboBox(g), u"cbEncerrador"_s);
    campo(g, cbEncerrador_);
    g = GrupoFiltro(pagina, u"gbTitulo"_s, u"Título do Inventário"_s, ckTitulo_, u"ckTitulo"_s, QString(), 0);
    edTitulo_ = CaixaTexto(u"edTitulo"_s, 40, Maiusculas::Nao, g);
    campo(g, edTitulo_);
    g = GrupoFiltro(pagina, u"gbStatus"_s, u"Status"_s, ckStatus_, u"ckStatus"_s, QString(), 0);
    cbStatus_ = Nomeado(new QComboBox(g), u"cbStatus"_s);
    cbStatus_->addItems({kAbertos, kEncerrados});
    // No state is chosen at first; ticking the box without choosing one adds no condition to the
    // search.
    cbStatus_->setCurrentIndex(-1);
    campo(g, cbStatus_);
    g = GrupoFiltro(pagina, u"gbEstoque"_s, u"Estoque"_s, ckEstoque_, u"ckEstoque"_s, QString(), 0);
    cbEstoque_ = Nomeado(new QComboBox(g), u"cbEstoque"_s);
    campo(g, cbEstoque_);
    g = GrupoFiltro(pagina, u"gbItem"_s, u"Item do Inventário"_s, ckItem_, u"ckItem"_s, QString(), 0);
    edReferencia_ = CaixaTexto(u"edReferencia"_s, 20, Maiusculas::AoDigitar, g);
    btReferencia_ = Nomeado(new QToolButton(g), u"btReferencia"_s);
    btReferencia_->setText(u"..."_s);
    campo(g, edReferencia_);
    static_cast<QGridLayout *>(g->layout())->addWidget(btReferencia_, 0, 2);

    auto *datas = Nomeado(new QGroupBox(u"Datas"_s, pagina), u"gbDatas"_s);
    auto *ld = new QVBoxLayout(datas);
    FiltroData_ = Nomeado(new TljFiltroData(datas), u"FiltroData"_s);
    criacaoDesde_ = new TljItemFiltroData(FiltroData_, u"CriacaoDesde"_s);
    criacaoAte_ = new TljItemFiltroData(FiltroData_, u"CriacaoAte"_s);
    encerramentoDesde_ = new TljItemFiltroData(FiltroData_, u"EncerramentoDesde"_s);
    encerramentoAte_ = new TljItemFiltroData(FiltroData_, u"EncerramentoAte"_s);
    // Both ends of a range test the same column: the creation pair INV.DATCRI, the closing pair
    // INV.DATENC.
    for (TljItemFiltroData *i : {criacaoDesde_, criacaoAte_})
        i->SetExpressao(u"INV.DATCRI"_s);
    for (TljItemFiltroData *i : {encerramentoDesde_, encerramentoAte_})
        i->SetExpressao(u"INV.DATENC"_s);
    for (TljItemFiltroData *i : {criacaoDesde_, criacaoAte_, encerramentoDesde_, encerramentoAte_}) {
        i->SetDisplayFormat(u"DD/MM/YYYY"_s);
        i->SetAceitaNulo(false);
    }
    FiltroData_->AddRow(u"Criação"_s, criacaoDesde_, criacaoAte_);
    FiltroData_->AddRow(u"Encerramento"_s, encerramentoDesde_, encerramentoAte_);
    FiltroData_->expandAll();
    FiltroData_->setMinimumHeight(150);
    ld->addWidget(FiltroData_);
    l->addWidget(datas);
    l->addStretch();
    Paginas()->addTab(pagina, u"Filtros"_s);

    // each box enables its fields, white when enabled; all start disabled
    const auto liga = [this](QCheckBox *caixa, QList<QWidget *> campos) {
        // The field list is captured by value because this lambda stays connected to the box after
        // liga has returned.
        const auto aplica = [campos](bool on) {
            for (QWidget *w : campos)
                HabilitaCampo(w, on);
        };
        connect(caixa, &QCheckBox::toggled, this, aplica);
        caixa->setChecked(false);
        // Clearing a box that is already clear emits no toggled signal, so the fields are disabled
        // here by a direct call.
        aplica(false);
    };
    liga(ckFilial_, {cbFilial_});
    liga(ckCriador_, {cbCriador_});
    liga(ckEncerrador_, {cbEncerrador_});
    liga(ckTitulo_, {edTitulo_});
    liga(ckStatus_, {cbStatus_});
    liga(ckEstoque_, {cbEstoque_});
    liga(ckItem_, {edReferencia_, btReferencia_});
    // a branch counts only while its box is ticked
    connect(ckFilial_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            cbFilial_->setCurrentIndex(-1);
    });
    // Both the combo and its box are watched, because the open state takes effect whichever of the
    // two the user changes last.
    connect(cbStatus_, &QComboBox::currentIndexChanged, this, [this] { StatusEscolhido(); });
    connect(ckStatus_, &QCheckBox::toggled, this, [this] { StatusEscolhido(); });
    connect(edReferencia_, &QLineEdit::editingFinished, this, [this] { SaiReferencia(); });
    connect(btReferencia_, &QToolButton::clicked, this, [this] { EscolheReferencia(); });

    LigaResultado(dm_->dinBusca);
    Grade()->SetPictureColumn(u"FLGEST"_s, [](const QVariant &v) { return FiguraSituacao(v.toString()); });
    // O&K always answers: without a chosen inventory it says so
    btOK()->setEnabled(true);
    LigaTeclas();
    // The first dialog built becomes the shared one; a later one leaves the pointer alone, and the
    // destructor clears it only when it points to the dialog being destroyed.
    if (!frmAchaInv)
        frmAchaInv = this;
}

TfrmAchaInv::~TfrmAchaInv()
{
    if (frmAchaInv == this)
        frmAchaInv = nullptr;
}

int TfrmAchaInv::FiguraSituacao(const QString &flgest)
{
    if (flgest == u"A"_s)
        return 24;
    if (flgest == u"E"_s)
        return 50;
    if (flgest == u"C"_s)
        return 9;
    return 83;
}

bool TfrmAchaInv::ConfirmaInventario(const QString &codfil, const QString &sequen)
{
    return dm_->ExisteInventario(codfil, sequen);
}

// The two arguments go in as the key to confirm and come out as the key chosen. They are
// overwritten only after the dialog was accepted, so a cancel or an error leaves the caller's
// values as they were.
bool TfrmAchaInv::LocalizaInventario(QString &codfil, QString &sequen)
{
    if (Exibindo())
        return false;
    if (ConfirmaInventario(codfil, sequen))
        return true;
    try {
        PreparaFiltros();
    } catch (const std::exception &e) {
        ExibeMensagem(u"Não foi possível preparar os filtros:\r\n"_s + ExceptionText(e), u"Erro"_s,
                      TipoMensagem::Erro);
        return false;
    }
    const int resultado = MostraModal();
    // The key is copied before the query is closed and ResultadoFechado runs, so neither can
    // affect what is returned.
    const QString f = codfilEscolhido_, s = sequenEscolhido_;
    dm_->dinBusca->Close();
    ResultadoFechado();
    pesquisou_ = false;
    if (resultado != QDialog::Accepted)
        return false;
    codfil = f;
    sequen = s;
    return true;
}

// Reloads the lists from the database but keeps the filter values of the previous use, while the
// old result is dropped. Clearing pesquisou_ gives Enter back its role of moving between fields.
void TfrmAchaInv::PreparaFiltros()
{
    const QStringList apelidos = ApelidosUsuarios(*dm_->qrUsuarios);
    PreencheApelidos(cbCriador_, apelidos);
    PreencheApelidos(cbEncerrador_, ApelidosUsuarios(*dm_->qrUsuarios));
    // The chosen code has to be read before the refill; the combo is then left empty and the old
    // code put back only when there was one.
    const QString filial = ValorComboDominio(cbFilial_);
    PreencheComboDominio(cbFilial_, ListaFiliais);
    cbFilial_->setCurrentIndex(-1);
    if (!filial.isEmpty())
        DefineValorComboDominio(cbFilial_, filial);
    const QString estoque = ValorComboDominio(cbEstoque_);
    PreencheComboDominio(cbEstoque_, ListaSubEstoques);
    cbEstoque_->setCurrentIndex(-1);
    if (!estoque.isEmpty())
        DefineValorComboDominio(cbEstoque_, estoque);
    dm_->dinBusca->Close();
    ResultadoFechado();
    pesquisou_ = false;
    ckEncerrador_->setFocus();
}

void TfrmAchaInv::StatusEscolhido()
{
    // open inventories have no closing date
    if (ckStatus_->isChecked() && cbStatus_->currentText() == kAbertos) {
        encerramentoDesde_->SetChecked(false);
        encerramentoAte_->SetChecked(false);
    }
}

// An empty field is left alone. Otherwise the text found by LocalizaGrade replaces the typed one,
// and when nothing is found the field is cleared, so that the rejected text does not stay as a
// filter.
void TfrmAchaInv::SaiReferencia()
{
    QString ref = edReferencia_->text().trimmed();
    if (ref.isEmpty())
        return;
    if (LocalizaGrade(ref, false))
        edReferencia_->setText(ref.trimmed());
    else
        edReferencia_->clear();
}

void TfrmAchaInv::EscolheReferencia()
{
    QString ref;
    if (LocalizaGrade(ref, false))
        edReferencia_->setText(ref.trimmed());
}

// The ticked filters are joined with AND. The refusal for a ticked stock box without a stock comes
// before the first line is added, so sql is left as received when the result is false.
bool TfrmAchaInv::MontaPesquisa(TextoComValores &sql)
{
    if (ckEstoque_->isChecked() && ValorComboDominio(cbEstoque_).isEmpty()) {
        ExibeMensagem(u"Estoque marcado, por favor selecione o estoque."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    QStringList datas;
    FiltroData_->MontaCondicoes(datas);
    const QString referencia = edReferencia_->text().trimmed();
    // A ticked item box with a blank reference does not narrow the search.
    const bool porItem = ckItem_->isChecked() && !referencia.isEmpty();
    const QString filial = ValorComboDominio(cbFilial_);

    sql.Add(u"SELECT INV.FLGEST, INV.SEQUEN, INV.TITINV, INV.CODFIL, INV.DATCRI, CRI.APEUSU AS USUCRI,"_s);
    sql.Add(u"       INV.DATENC, ENC.APEUSU AS USUENC"_s);
    sql.Add(u"  FROM TT_INV INV"_s);
    // The creator must exist in TT_USU for the inventory to be listed, while the closer is
    // optional, so inventories not yet closed still appear. The closer filter further down drops
    // those, since their ENC.APEUSU is null.
    sql.Add(u" INNER JOIN TT_USU CRI ON CRI.FILUSU = INV.FILCRI AND CRI.CODUSU = INV.CODCRI"_s);
    sql.Add(u"  LEFT JOIN TT_USU ENC ON ENC.FILUSU = INV.FILENC AND ENC.CODUSU = INV.CODENC"_s);
    // This subquery keeps out inventories without items even when no item filter is used. Testing
    // the key with IN instead of joining TT_IIN lists an inventory once, however many items it
    // has.
    sql.Add(u" WHERE (INV.CODFIL, INV.SEQUEN) IN (SELECT IIN.CODFIL, IIN.SEQUEN FROM TT_IIN IIN"_s);
    if (porItem) {
        sql.Add(u"         INNER JOIN TT_GRA GRA ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT"_s);
        sql.Add(u"                              AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM"_s);
        sql.Add(u"         WHERE GRA.REFPRO = "_s + sql.Valor(u"REFPRO"_s, referencia));
    }
    sql.Add(u"       )"_s);
    sql.AddIf(u"   AND INV.CODFIL = "_s + sql.Valor(u"CODFIL"_s, filial), ckFilial_->isChecked() && !filial.isEmpty());
    sql.AddIf(u"   AND CRI.APEUSU = "_s + sql.Valor(u"USUCRI"_s, cbCriador_->currentText()), ckCriador_->isChecked());
    sql.AddIf(u"   AND ENC.APEUSU = "_s + sql.Valor(u"USUENC"_s, cbEncerrador_->currentText()),
              ckEncerrador_->isChecked());
    // The title is matched anywhere in the text: a typed "loja" is bound as "%loja%".
    sql.AddIf(u"   AND INV.TITINV LIKE "_s + sql.Valor(u"TITINV"_s, u'%' + edTitulo_->text() + u'%'),
              ckTitulo_->isChecked());
    if (ckStatus_->isChecked()) {
        if (cbStatus_->currentText() == kAbertos)
            sql.Add(u"   AND INV.FLGEST = 'A'"_s);
        else if (cbStatus_->currentText() == kEncerrados)
            sql.Add(u"   AND INV.FLGEST = 'E'"_s);
    }
    sql.AddIf(u"   AND INV.CODMUL = "_s + sql.Valor(u"CODMUL"_s, ValorComboDominio(cbEstoque_)), ckEstoque_->isChecked());
    for (const QString &condicao : std::as_const(datas))
        sql.Add(u"   AND "_s + condicao);
    return true;
}

// The SQL is built before the query is closed, so a refused or failing filter leaves the previous
// result on screen.
void TfrmAchaInv::ExecutaPesquisa()
{
    Query &q = *dm_->dinBusca;
    TextoComValores sql;
    try {
        if (!MontaPesquisa(sql))
            return;
    } catch (const Exception &e) {
        ExibeMensagem(e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    q.Close();
    ResultadoFechado();
    sql.Aplica(q);
    {
        const WaitCursor espera;
        q.Open();
    }
    Grade()->SetSelected({u"FLGEST\t3\t \tT"_s, u"TITINV\t40\tTítulo\tT"_s, u"DATCRI\t18\tCriação\tT"_s,
                          u"USUCRI\t15\tCriado por\tT"_s, u"DATENC\t18\tEncerramento\tT"_s,
                          u"USUENC\t15\tEncerrado por\tT"_s});
    pesquisou_ = true;
    ResultadoAberto();
}

Query *TfrmAchaInv::Resultado() const { return dm_->dinBusca; }

// With no open result or no rows the stored key is cleared, so the key of an earlier search cannot
// be confirmed by mistake.
void TfrmAchaInv::TomaEscolha()
{
    Query &q = *dm_->dinBusca;
    if (!q.Active() || q.IsEmpty()) {
        LimpaEscolha();
        return;
    }
    codfilEscolhido_ = q.FieldByName(u"CODFIL"_s).AsString();
    sequenEscolhido_ = q.FieldByName(u"SEQUEN"_s).AsString();
}

void TfrmAchaInv::LimpaEscolha()
{
    codfilEscolhido_.clear();
    sequenEscolhido_.clear();
}

// The key alone is not enough, because the members can outlive the rows they were read from; the
// result must also be open and hold rows.
bool TfrmAchaInv::TemEscolha() const
{
    const Query &q = *dm_->dinBusca;
    return q.Active() && !q.IsEmpty() && !codfilEscolhido_.isEmpty() && !sequenEscolhido_.isEmpty();
}

bool TfrmAchaInv::eventFilter(QObject *objeto, QEvent *evento)
{
    // after a search Enter is O&K anywhere in the dialog; before it, it moves to the next field
    if (evento->type() == QEvent::KeyPress && pesquisou_) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Returning true consumes the key, so the focused field or button does not act on the
            // same Enter as well.
            Confirmar();
            return true;
        }
    }
    return TfrmLocalizador::eventFilter(objeto, evento);
}
