/*
 * Finds a purchase, either by checking a given branch and sequence directly or through a dialog
 * with filters for period, status, supplier, document and order. One query serves the direct
 * check, the reading of a purchase's document key and the dialog's search, so each use closes it
 * and replaces its SQL. LocalizaCompra prepares the filters, runs the dialog, copies the chosen
 * pair and then cleans up, in that order. The period is taken from shared variables and written
 * back on closing.
 */
#include "lookups/ljflccom.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlccom.h"
#include "lookups/ljflcpar.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/verticalscroll.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmAchaCom *frmAchaCom = nullptr;

namespace {

QCheckBox *Caixa(const QString &nome, const QString &texto, QWidget *pai, bool marcada = false)
{
    auto *c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    c->setChecked(marcada);
    return c;
}

// Pads with blanks on the left to the width in which codes are compared: "123" at width 9 becomes
// six blanks and 123. Longer text is not cut, and empty text becomes all blanks, which the
// callers' trimmed tests still treat as empty.
QString AlinhaDireita(const QString &texto, int largura)
{
    return texto.trimmed().rightJustified(largura, u' ');
}

}  // namespace

TfrmAchaCom::TfrmAchaCom(QWidget *parent)
    : TfrmLocalizador(u"frmAchaCom"_s, u"Pesquisa compra"_s, parent), dm_(dmAchaCom)
{
    // Without an existing data module the form creates its own, which is destroyed with it.
    if (!dm_)
        dm_ = new TdmAchaCom(this);
    Grade()->setObjectName(u"GridItens"_s);
    DefineEnterEscolhe(false);

    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(ScrollingContents(pagina));

    auto *periodo = new QGroupBox(u"Período"_s, pagina);
    auto *lp = new QFormLayout(periodo);
    edInicial_ = Nomeado(new QDateEdit(periodo), u"edInicial"_s);
    edFinal_ = Nomeado(new QDateEdit(periodo), u"edFinal"_s);
    for (QDateEdit *d : {edInicial_, edFinal_}) {
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
        d->setCalendarPopup(true);
    }
    lp->addRow(u"Inicial"_s, edInicial_);
    lp->addRow(u"Final"_s, edFinal_);
    l->addWidget(periodo);

    auto *situacao = new QGroupBox(u"Situação:"_s, pagina);
    auto *ls = new QHBoxLayout(situacao);
    CheckBoxEnt_ = Caixa(u"CheckBoxEnt"_s, u"Quitada"_s, situacao, true);
    CheckBoxAbe_ = Caixa(u"CheckBoxAbe"_s, u"Em aberto"_s, situacao, true);
    CheckBoxCan_ = Caixa(u"CheckBoxCan"_s, u"Devolvida"_s, situacao, true);
    for (QCheckBox *c : {CheckBoxEnt_, CheckBoxAbe_, CheckBoxCan_})
        ls->addWidget(c);
    l->addWidget(situacao);

    auto *fornecedor = new QGroupBox(u"Fornecedor"_s, pagina);
    auto *lf = new QGridLayout(fornecedor);
    CheckBoxFor_ = Caixa(u"CheckBoxFor"_s, u"Código"_s, fornecedor);
    edForFil_ = Nomeado(new QComboBox(fornecedor), u"edForFil"_s);
    ComboDlgFor_ = Nomeado(new QLineEdit(fornecedor), u"ComboDlgFor"_s);
    ComboDlgFor_->setMaxLength(6);
    btFornecedor_ = Nomeado(new QToolButton(fornecedor), u"btComboDlgFor"_s);
    btFornecedor_->setText(u"..."_s);
    lbNome_ = Nomeado(new QLabel(fornecedor), u"lbNomeFornecedor"_s);
    lbSobrenome_ = Nomeado(new QLabel(fornecedor), u"lbSobrenomeFornecedor"_s);
    lf->addWidget(CheckBoxFor_, 0, 0);
    lf->addWidget(edForFil_, 0, 1);
    lf->addWidget(ComboDlgFor_, 0, 2);
    lf->addWidget(btFornecedor_, 0, 3);
    lf->addWidget(new QLabel(u"Nome/Razão Social:"_s, fornecedor), 1, 0);
    lf->addWidget(lbNome_, 1, 1, 1, 3);
    lf->addWidget(new QLabel(u"Sobrenome/Nome Fantasia:"_s, fornecedor), 2, 0);
    lf->addWidget(lbSobrenome_, 2, 1, 1, 3);
    l->addWidget(fornecedor);

    auto *compra = new QGroupBox(u"Compra"_s, pagina);
    auto *lc = new QGridLayout(compra);
    ckFilial_ = Caixa(u"ckFilial"_s, u"Filial"_s, compra);
    ComboFilial_ = Nomeado(new QComboBox(compra), u"ComboFilial"_s);
    ckFinalidade_ = Caixa(u"ckFinalidade"_s, u"Finalidade"_s, compra);
    edFINNFE_ = Nomeado(new QComboBox(compra), u"edFINNFE"_s);
    ckTipoDocumento_ = Caixa(u"ckTipoDocumento"_s, u"Tipo Documento"_s, compra);
    edTipoDocumento_ = Nomeado(new QComboBox(compra), u"edTipoDocumento"_s);
    // The codes stored with these items are compared with the results of the CASE expression in
    // ExecutaPesquisa, so the two lists must change together.
    edTipoDocumento_->addItem(u"Nota Fiscal"_s, u"NF"_s);
    edTipoDocumento_->addItem(u"Nota Fiscal Fatura"_s, u"NFF"_s);
    edTipoDocumento_->addItem(u"Fatura"_s, u"F"_s);
    lc->addWidget(ckFilial_, 0, 0);
    lc->addWidget(ComboFilial_, 0, 1);
    lc->addWidget(ckFinalidade_, 1, 0);
    lc->addWidget(edFINNFE_, 1, 1);
    lc->addWidget(ckTipoDocumento_, 2, 0);
    lc->addWidget(edTipoDocumento_, 2, 1);
    l->addWidget(compra);

    auto *ordem = new QGroupBox(u"Ordenação"_s, pagina);
    auto *lo = new QHBoxLayout(ordem);
    ck_ordenacao_ = Caixa(u"ck_ordenacao"_s, QString(), ordem);
    cb_ordenacao_ = Nomeado(new QComboBox(ordem), u"cb_ordenacao"_s);
    cb_ordenacao_->addItems({u"Data da Compra"_s, u"Documento"_s});
    // No selection means the default order by branch, supplier and document.
    cb_ordenacao_->setCurrentIndex(-1);
    lo->addWidget(ck_ordenacao_);
    lo->addWidget(cb_ordenacao_, 1);
    l->addWidget(ordem);

    auto *documento = new QGroupBox(u"Documento"_s, pagina);
    auto *ld = new QFormLayout(documento);
    ckDocumento_ = Caixa(u"ckDocumento"_s, QString(), documento);
    edNroSerie_ = Nomeado(new QLineEdit(documento), u"edNroSerie"_s);
    edNroSerie_->setMaxLength(2);
    edSubserie_ = Nomeado(new QLineEdit(documento), u"edSubserie"_s);
    edSubserie_->setMaxLength(3);
    edNroNota_ = Nomeado(new QLineEdit(documento), u"edNroNota"_s);
    edNroNota_->setMaxLength(9);
    ld->addRow(ckDocumento_);
    ld->addRow(u"Série"_s, edNroSerie_);
    ld->addRow(u"Subsérie"_s, edSubserie_);
    ld->addRow(u"Nº Nota:"_s, edNroNota_);
    l->addWidget(documento);
    l->addStretch();
    Paginas()->addTab(pagina, u"Filtros"_s);

    // boxes enable their fields
    auto liga = [this](QCheckBox *caixa, QList<QWidget *> campos) {
        // The field list is captured by value because the handler runs long after liga has
        // returned. It is also called once directly, since the toggled signal does not fire for
        // the state a box already has.
        auto aplica = [campos](bool on) {
            for (QWidget *w : campos)
                HabilitaCampo(w, on);
        };
        connect(caixa, &QCheckBox::toggled, this, aplica);
        aplica(caixa->isChecked());
    };
    liga(CheckBoxFor_, {edForFil_, ComboDlgFor_, btFornecedor_});
    liga(ckFilial_, {ComboFilial_});
    liga(ckFinalidade_, {edFINNFE_});
    liga(ckTipoDocumento_, {edTipoDocumento_});
    liga(ckDocumento_, {edNroSerie_, edSubserie_, edNroNota_});
    // Unticking also clears the selection, because the search looks only at the combo's index and
    // not at this box.
    connect(ck_ordenacao_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            cb_ordenacao_->setCurrentIndex(-1);
        HabilitaCampo(cb_ordenacao_, on);
    });
    HabilitaCampo(cb_ordenacao_, false);
    UpperCaseOnTyping(edNroSerie_);
    // The search compares these fields for equality, so the padding has to be in place before the
    // text is read: subseries "1" becomes two blanks and 1.
    connect(edSubserie_, &QLineEdit::editingFinished, this,
            [this] { edSubserie_->setText(AlinhaDireita(edSubserie_->text(), 3)); });
    connect(edNroNota_, &QLineEdit::editingFinished, this,
            [this] { edNroNota_->setText(AlinhaDireita(edNroNota_->text(), 9)); });
    connect(ComboDlgFor_, &QLineEdit::editingFinished, this, [this] { SaiFornecedor(); });
    // The button starts from an empty pair and ignores the code already typed, unlike leaving the
    // field, which passes that code on.
    connect(btFornecedor_, &QToolButton::clicked, this, [this] { EscolheFornecedor(QString(), QString()); });

    LigaResultado(&dm_->qrDin_Compra());
    // The picture depends on two columns, but the grid hands over only FLGEST, so the freight link
    // is read from the query. The field may be absent, because the direct check opens the same
    // query with a shorter statement.
    Grade()->SetPictureColumn(AjustaNomeBanco(u"FLGEST"_s), [this](const QVariant &valor) {
        Query &q = dm_->qrDin_Compra();
        const Field *frete = q.Active() ? q.FindField(u"SEQFRE"_s) : nullptr;
        return FiguraSituacao(valor.toString(), frete && !frete->IsNull());
    });
    Grade()->SetOnCellColor([](const GridCellInfo &celula, GridCellColors &cores) { CoresCelula(celula, cores); });
    LigaTeclas();
    frmAchaCom = this;
}

TfrmAchaCom::~TfrmAchaCom()
{
    if (frmAchaCom == this)
        frmAchaCom = nullptr;
}

// A linked freight takes precedence over the status: a returned purchase with freight gives 29,
// not 9. Open purchases (A) and any other value end at 24.
int TfrmAchaCom::FiguraSituacao(const QString &flgest, bool temFrete)
{
    if (temFrete)
        return 29;
    if (flgest == u"Q"_s)
        return 50;
    if (flgest == u"D"_s)
        return 9;
    return 24;
}

// Sets the colours in two steps, first by the state of the row and then by the column. An ordinary
// row that is not selected keeps the colours passed in.
void TfrmAchaCom::CoresCelula(const GridCellInfo &celula, GridCellColors &cores)
{
    static const QStringList colunasFrete{u"FRECODSER"_s, u"FRESUBSER"_s, u"FRENUMNOT"_s, u"TRANOMCLI"_s,
                                          u"TRAULTNOM"_s};
    const QPalette paleta = QApplication::palette();
    const bool temFrete = !celula.Value(AjustaNomeBanco(u"SEQFRE"_s)).isNull();
    // Returned purchases and those with freight keep the button background even when selected;
    // only their text colour shows the selection.
    if (temFrete || celula.Value(AjustaNomeBanco(u"FLGEST"_s)).toString() == u"D"_s) {
        cores.background = paleta.color(QPalette::Button);
        cores.foreground = paleta.color(celula.selected ? QPalette::HighlightedText : QPalette::WindowText);
    } else if (celula.selected) {
        cores.background = paleta.color(QPalette::Highlight);
        cores.foreground = paleta.color(QPalette::HighlightedText);
    }
    const bool colunaFrete =
        std::any_of(colunasFrete.begin(), colunasFrete.end(),
                    [&](const QString &c) { return celula.fieldName.compare(AjustaNomeBanco(c), Qt::CaseInsensitive) == 0; });
    // The freight columns come from outer joins, so a null FRECODSER marks a purchase without
    // freight data, and its five freight cells are hatched. A cell with an empty rectangle has no
    // area to draw and is skipped.
    if (colunaFrete && celula.Value(AjustaNomeBanco(u"FRECODSER"_s)).isNull() && !celula.rect.isEmpty()) {
        // One hatched picture per cell size.
        static QHash<QPair<int, int>, QPixmap> hachuras;
        // Only width and height form the key, as the picture does not depend on the cell's
        // position. Cells of 60x18 share one picture, while widening the column to 61 creates
        // another, kept for the life of the program.
        const QPair<int, int> tamanho(celula.rect.width(), celula.rect.height());
        auto it = hachuras.find(tamanho);
        if (it == hachuras.end()) {
            QPixmap imagem;
            imagem.loadFromData(GeraImagemHachurada(QRect(QPoint(0, 0), celula.rect.size()), Qt::black, Qt::white),
                                "JPEG");
            it = hachuras.insert(tamanho, imagem);
        }
        cores.picture = it.value();
    }
}

Query *TfrmAchaCom::Resultado() const { return &dm_->qrDin_Compra(); }

void TfrmAchaCom::TomaEscolha()
{
    Query &q = dm_->qrDin_Compra();
    // The statement of ObtemDocumentoCompra has no SEQUEN column, so an open result with rows does
    // not yet mean that a key can be read.
    if (!q.Active() || q.IsEmpty() || !q.FindField(u"SEQUEN"_s)) {
        LimpaEscolha();
        return;
    }
    codfilEscolhido_ = q.FieldByName(u"CODFIL"_s).AsString();
    sequenEscolhido_ = q.FieldByName(u"SEQUEN"_s).AsString();
}

void TfrmAchaCom::LimpaEscolha()
{
    codfilEscolhido_.clear();
    sequenEscolhido_.clear();
}

bool TfrmAchaCom::TemEscolha() const
{
    const Query &q = dm_->qrDin_Compra();
    // The stored pair counts only while the result is open and has rows; after the query is closed
    // there is no choice, even if the strings still hold one.
    return q.Active() && !q.IsEmpty() && !QString(codfilEscolhido_ + sequenEscolhido_).trimmed().isEmpty();
}

// True means that the pair names a purchase, whether it already existed or was chosen in the
// dialog. On false both arguments keep the values the caller passed.
bool TfrmAchaCom::LocalizaCompra(QString &codfil, QString &sequen)
{
    if (Exibindo())
        return false;
    Query &q = dm_->qrDin_Compra();
    // One part that is not blank is enough to try the direct check; when nothing is found, the
    // dialog follows.
    if (!QString(codfil + sequen).trimmed().isEmpty()) {
        q.Close();
        // A filter left on the query could hide the very row being checked.
        q.SetFiltered(false);
        q.SetFilter(QString());
        TSqlAdd sql(q);
        sql.Add(u"SELECT CODFIL,SEQUEN,TO_CHAR('F') AS VIRTUAL "_s);
        sql.Add(u"  FROM TV_COM                                  "_s);
        sql.Add(u" WHERE CODFIL = "_s + QuotedStr(codfil));
        sql.Add(u"   AND SEQUEN = "_s + QuotedStr(sequen));
        q.Open();
        const bool achou = !q.IsEmpty();
        q.Close();
        if (achou)
            return true;
    }
    // Filling the filters reads from the database and can throw; the dialog is then not shown and
    // the user gets a message instead.
    try {
        PreparaFiltros();
    } catch (const std::exception &) {
        ExibeMensagem(u"Não foi possível preparar os filtros"_s, u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    const int resultado = MostraModal();
    // The pair is copied before AoFechar closes the result and resets the search state, so the
    // answer does not depend on that cleanup.
    const QString f = codfilEscolhido_, s = sequenEscolhido_;
    AoFechar();
    if (resultado != QDialog::Accepted)
        return false;
    codfil = f;
    sequen = s;
    return true;
}

// Reads the supplier and document numbers of one purchase without showing the dialog. The five
// output arguments are written only when the purchase is found. It borrows the search's query, so
// a result open there is lost.
bool TfrmAchaCom::ObtemDocumentoCompra(const QString &codfil, const QString &sequen, QString &filfor,
                                       QString &codfor, QString &codser, QString &subser, QString &numnot)
{
    // Both parts are required here, whereas LocalizaCompra starts its check with only one.
    if (codfil.trimmed().isEmpty() || sequen.trimmed().isEmpty())
        return false;
    Query &q = dm_->qrDin_Compra();
    q.Close();
    q.SetFiltered(false);
    q.SetFilter(QString());
    TSqlAdd sql(q);
    sql.Add(u"SELECT FILFOR,CODFOR,CODSER,SUBSER,NUMNOT,TO_CHAR('F') AS VIRTUAL "_s);
    sql.Add(u"  FROM TV_COM                                  "_s);
    sql.Add(u" WHERE CODFIL = "_s + QuotedStr(codfil));
    sql.Add(u"   AND SEQUEN = "_s + QuotedStr(sequen));
    // The grid is bound to this query, so painting is suspended while the one-row result passes
    // through it.
    Grade()->setUpdatesEnabled(false);
    bool achou = false;
    try {
        q.Open();
        achou = !q.IsEmpty();
        if (achou) {
            filfor = q.FieldByName(u"FILFOR"_s).AsString();
            codfor = q.FieldByName(u"CODFOR"_s).AsString();
            codser = q.FieldByName(u"CODSER"_s).AsString();
            subser = q.FieldByName(u"SUBSER"_s).AsString();
            numnot = q.FieldByName(u"NUMNOT"_s).AsString();
        }
        q.Close();
    } catch (...) {
        // Painting must be restored on this path too, or the grid would stay frozen after a failed
        // query.
        Grade()->setUpdatesEnabled(true);
        throw;
    }
    Grade()->setUpdatesEnabled(true);
    return achou;
}

void TfrmAchaCom::PreparaFiltros()
{
    edInicial_->setDate(DataInicialPeriodo);
    edFinal_->setDate(DataFinalPeriodo);
    // The supplier's branch is saved around the refilling of the list, so the choice from the last
    // use is kept.
    const QString forFil = ValorComboDominio(edForFil_);
    PreencheComboDominio(edForFil_, 31);
    if (!forFil.isEmpty())
        DefineValorComboDominio(edForFil_, forFil);
    PreencheComboDominio(ComboFilial_, 31);
    // The work branch is preselected but restricts the search only when the Filial box is ticked.
    DefineValorComboDominio(ComboFilial_, FilialTrabalho);
    PreencheComboDominioFiltro(edFINNFE_, 155, u"CODARQ = "_s + QuotedStr(u"COM"_s) + u" AND NOMCPO = "_s +
                                                   QuotedStr(u"FINNFE"_s));
    DefineValorComboDominio(edFINNFE_, u"1"_s);
    // The document fields start blank each time, while the check boxes and the supplier code keep
    // their last state.
    edNroSerie_->clear();
    edSubserie_->clear();
    edNroNota_->clear();
    CheckBoxFor_->setFocus();
    // The supplier code survives between uses but its query was closed by AoFechar, so the names
    // are read again.
    AbreFornecedor();
}

// Runs after the modal loop for both outcomes, so the period typed is remembered even when the
// dialog was cancelled.
void TfrmAchaCom::AoFechar()
{
    dm_->qrDin_Compra().Close();
    dm_->Fornecedor().Close();
    ResultadoFechado();
    btOK()->setEnabled(false);
    DataInicialPeriodo = edInicial_->date();
    DataFinalPeriodo = edFinal_->date();
}

void TfrmAchaCom::AbreFornecedor()
{
    const QString filial = ValorComboDominio(edForFil_);
    const QString codigo = ComboDlgFor_->text();
    Query &f = dm_->Fornecedor();
    f.Close();
    // The names are cleared before anything can return, so an unknown or incomplete code never
    // stands beside the name of the previous supplier.
    lbNome_->clear();
    lbSobrenome_->clear();
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty())
        return;
    f.ParamByName(u"FILFOR"_s).SetAsString(filial);
    f.ParamByName(u"CODFOR"_s).SetAsString(AlinhaDireita(codigo, 6));
    f.Open();
    if (!f.IsEmpty()) {
        lbNome_->setText(f.FieldByName(u"NOMCLI"_s).AsString());
        lbSobrenome_->setText(f.FieldByName(u"ULTNOM"_s).AsString());
    }
}

void TfrmAchaCom::SaiFornecedor()
{
    // An emptied code only clears the names. Other text goes through the partner lookup, padded to
    // six: "45" is passed as four blanks and 45.
    if (ComboDlgFor_->text().trimmed().isEmpty()) {
        AbreFornecedor();
        return;
    }
    EscolheFornecedor(ValorComboDominio(edForFil_), AlinhaDireita(ComboDlgFor_->text(), 6));
}

void TfrmAchaCom::EscolheFornecedor(const QString &filial, const QString &codigo)
{
    // The lookup works on copies, so the fields change only when it succeeds. When it fails, or no
    // partner form exists, the names are simply reloaded for what the fields contain.
    QString f = filial, c = codigo;
    if (frmAchaPar && frmAchaPar->LocalizaFornecedor(f, c)) {
        DefineValorComboDominio(edForFil_, f);
        ComboDlgFor_->setText(c);
    }
    AbreFornecedor();
}

void TfrmAchaCom::ExecutaPesquisa()
{
    // Moving the focus makes the field being edited emit editingFinished, which pads its text or
    // looks up the supplier before the filters are read below.
    focusNextChild();
    const QDate inicio = edInicial_->date(), fim = edFinal_->date();
    // The final date is taken at midnight and compared with the server's clock: today at 00:00 is
    // not later than now and passes, tomorrow is refused. Both date checks return before the query
    // is closed, so an earlier result stays in place.
    if (QDateTime(fim, QTime(0, 0)) > DataHoraServidor()) {
        ExibeMensagem(u"Data final não pode ser maior que a de hoje"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    if (inicio > fim) {
        ExibeMensagem(u"Data inicial não pode ser maior que a data final"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    const QString forFil = ValorComboDominio(edForFil_);
    const QString forCod = ComboDlgFor_->text();
    const bool porFornecedor = CheckBoxFor_->isChecked() && !forFil.trimmed().isEmpty() && !forCod.trimmed().isEmpty();
    const bool porDocumento = ckDocumento_->isChecked();
    const bool porSerie = porDocumento && !edNroSerie_->text().trimmed().isEmpty();
    const bool porSubserie = porDocumento && !edSubserie_->text().trimmed().isEmpty();
    const bool porNumero = porDocumento && !edNroNota_->text().trimmed().isEmpty();
    // Supplier, series and number together identify a document; the subseries still filters when
    // filled but is not required for this.
    const bool chaveCompleta = CheckBoxFor_->isChecked() && porDocumento && !forFil.trimmed().isEmpty() &&
                               !forCod.trimmed().isEmpty() && !edNroSerie_->text().trimmed().isEmpty() &&
                               !edNroNota_->text().trimmed().isEmpty();
    // With no box ticked the list stays empty and the status is not filtered at all. Quitada and
    // Devolvida together give IN ('Q','D').
    QStringList estados;
    if (CheckBoxEnt_->isChecked())
        estados << u"'Q'"_s;
    if (CheckBoxAbe_->isChecked())
        estados << u"'A'"_s;
    if (CheckBoxCan_->isChecked())
        estados << u"'D'"_s;

    Query &q = dm_->qrDin_Compra();
    q.Close();
    ResultadoFechado();
    TSqlAdd sql(q);
    sql.Add(u"SELECT TO_CHAR('F') AS VIRTUAL, COM.FLGEST,COM.CODFIL,COM.SEQUEN,"_s);
    sql.Add(u"COM.NUMNOT,COM.DATCMP,COM.DATOPE,COM.CODSER,COM.SUBSER,COM.FILFRE,COM.SEQFRE,"_s);
    sql.Add(u"COM.FILFOR,COM.CODFOR,COM.SEQCAN,FORN.NOMCLI,FORN.ULTNOM,"_s);
    sql.Add(u"FRE.CODSER AS FRECODSER,FRE.SUBSER AS FRESUBSER,"_s);
    sql.Add(u"FRE.NUMNOT AS FRENUMNOT,"_s);
    sql.Add(u"TRA.NOMCLI AS TRANOMCLI,TRA.ULTNOM AS TRAULTNOM,"_s);
    sql.Add(u"COM.CHAVEA"_s);
    // The supplier join is inner, so a purchase without a row in TV_FOR is not listed. Freight and
    // carrier are outer joins: purchases without them stay, with nulls that CoresCelula relies on.
    sql.Add(u"FROM TV_COM COM INNER JOIN TV_FOR FORN ON COM.FILFOR = FORN.FILCLI AND COM.CODFOR = FORN.CODCLI"_s);
    sql.Add(u"LEFT OUTER JOIN TV_FRE FRE  ON COM.SEQFRE = FRE.SEQUEN AND COM.FILFRE = FRE.CODFIL"_s);
    sql.Add(u"LEFT OUTER JOIN TV_TRA TRA  ON FRE.FILFOR = TRA.FILCLI AND FRE.CODFOR = TRA.CODCLI"_s);
    // The constant condition lets every optional filter below begin with AND.
    sql.Add(u" WHERE 1=1                   "_s);
    sql.AddIf(u"   AND COM.CODFIL = "_s + QuotedStr(ValorComboDominio(ComboFilial_)), ckFilial_->isChecked());
    if (porFornecedor) {
        sql.Add(u"   AND COM.FILFOR = "_s + QuotedStr(forFil));
        sql.Add(u"   AND COM.CODFOR = "_s + QuotedStr(forCod));
    }
    sql.AddIf(u"   AND COM.CODSER = "_s + QuotedStr(edNroSerie_->text()), porSerie);
    sql.AddIf(u"   AND COM.SUBSER = "_s + QuotedStr(edSubserie_->text()), porSubserie);
    sql.AddIf(u"   AND COM.NUMNOT = "_s + QuotedStr(edNroNota_->text()), porNumero);
    // A complete document key switches off status and period: with June as the period, a note from
    // March is still found. Branch, purpose and document type go on applying when ticked.
    if (!chaveCompleta) {
        sql.AddIf(u"   AND COM.FLGEST IN ("_s + estados.join(u',') + u")"_s, !estados.isEmpty());
        sql.Add(u"   AND "_s + FiltroPeriodo(u"COM.DATCMP"_s, inicio, fim));
    }
    // A purchase with no FINNFE counts as '0', so it does not match the preselected '1'.
    sql.AddIf(u"   AND COALESCE(COM.FINNFE,'0') = "_s + QuotedStr(ValorComboDominio(edFINNFE_)), ckFinalidade_->isChecked());
    if (ckTipoDocumento_->isChecked()) {
        // The document type is derived from two columns: NOTESP 'T' with TIPNOT 'N' gives NF, for
        // example. Other combinations give an empty text, which matches none of the three codes in
        // the combo.
        sql.Add(u"   AND CASE WHEN COM.NOTESP = 'T' AND COM.TIPNOT = 'N' THEN 'NF' "_s);
        sql.Add(u"            WHEN COM.NOTESP = 'F' AND COM.TIPNOT = 'F' THEN 'F' "_s);
        sql.Add(u"            WHEN COM.NOTESP = 'F' AND COM.TIPNOT = 'A' THEN 'NFF' "_s);
        sql.Add(u"            ELSE '' "_s);
        sql.Add(u"       END = "_s + QuotedStr(edTipoDocumento_->currentData().toString()));
    }
    if (cb_ordenacao_->currentIndex() == 0) {
        sql.Add(u" ORDER BY COM.DATCMP  "_s);
    } else if (cb_ordenacao_->currentIndex() == 1) {
        sql.Add(u" ORDER BY COM.DOCUME  "_s);
    } else {
        sql.Add(u" ORDER BY COM.CODFIL,COM.FILFOR,COM.CODFOR,COM.CODSER,  "_s);
        sql.Add(u"          COM.SUBSER,COM.NUMNOT                 "_s);
    }
    q.SetFiltered(false);
    q.SetFilter(QString());
    // SEQUEN and SEQFRE are fetched but not displayed: the first is half of the key taken by
    // TomaEscolha, the second decides the picture and colours of a row.
    Grade()->SetSelected({
        u"FLGEST\t2\t \tT"_s, u"CODFIL\t4\tFilial\tT"_s, u"NOMCLI\t44\tFornecedor\tT"_s,
        u"ULTNOM\t30\tNome Fantasia\tT"_s, u"CODSER\t2\tSérie\tT"_s, u"SUBSER\t3\tSubsérie\tT"_s,
        u"NUMNOT\t8\tNº da Nota\tT"_s, u"DATCMP\t10\tCompra\tT"_s, u"DATOPE\t10\tEntrada\tT"_s,
        u"CHAVEA\t15\tChave\tT"_s, u"FRECODSER\t2\tSérie do Frete\tT"_s, u"FRESUBSER\t3\tSubsérie do Frete\tT"_s,
        u"FRENUMNOT\t8\tNº Conhecimento do Frete\tT"_s, u"TRANOMCLI\t44\tTransportadora\tT"_s,
        u"TRAULTNOM\t30\tNome Fantasia da Transportadora\tT"_s,
    });
    AbreResultado(q, u"Nenhuma compra satisfaz a condição"_s);
}
