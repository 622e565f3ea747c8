/*
 * Turns a typed code into a grade reference (REFPRO), in two steps. The first form reads the code
 * as a supplier's own reference and opens a list when several grades answer to it. The second
 * calls the first, then searches the code as reference, basic reference, EAN and product code, and
 * shows a grid of one product's divisions by subdivisions when a single reference does not come
 * out. Both hand the answer back through the reference argument and leave it unchanged when they
 * return false. The queries live in data modules that outlast a call, so each search closes them
 * when it ends.
 */
#include "lookups/ljflcref.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlcref.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

// Both pointers follow the last form constructed and go back to null in its destructor. A null
// FrmBuscaProdRef makes LocalizaReferencia skip the supplier step.
TFrmBuscaProdRef *FrmBuscaProdRef = nullptr;
TfrmAchaRef *frmAchaRef = nullptr;

namespace {
// Marks a row with no single REFPRO. The COALESCE on INT.REFPRO in LocalizaReferencia writes the
// same text, so the two must change together.
const QString kNadaDigitado = u"<...>"_s;
}

// ---------------------------------------------------------------- supplier reference

TFrmBuscaProdRef::TFrmBuscaProdRef(QWidget *parent)
    : TfrmLocalizador(u"FrmBuscaProdRef"_s, u"Pesquisa de itens pela referência do fornecedor"_s, parent),
      dm_(dmBuscaProdRef)
{
    // An existing shared data module is reused; otherwise the form creates one for itself.
    if (!dm_)
        dm_ = new TdmBuscaProdRef(this);
    Grade()->setObjectName(u"gd_Produtos"_s);
    btOK()->setObjectName(u"btOk"_s);
    // There is nothing to search from inside this window: LocalizaReferenciaFornecedor runs the
    // query before the dialog appears.
    btPesquisar()->setVisible(false);
    Paginas()->parentWidget()->setVisible(false);   // no filters
    auto *cancelar = new QPushButton(u"&Cancelar"_s, this);
    cancelar->setObjectName(u"btCancelar"_s);
    // Buttons in a QDialog are auto-default, so without this Enter could press Cancel.
    cancelar->setAutoDefault(false);
    if (auto *raiz = qobject_cast<QVBoxLayout *>(layout())) {
        auto *rodape = new QHBoxLayout;
        rodape->addStretch();
        rodape->addWidget(cancelar);
        raiz->addLayout(rodape);
    }
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    LigaResultado(&dm_->qr_Produto());
    Grade()->SetSelected({u"CODMAT\t6\tCódigo\tT\tProduto"_s, u"DESMAT\t30\tDescrição\tT\tProduto"_s,
                          u"REFPRO\t10\tReferência\tT\tItem"_s, u"DESDIV\t13\tDivisão\tT\tItem"_s,
                          u"DESSUB\t13\tSubdivisão\tT\tItem"_s});
    resize(760, 420);
    LigaTeclas();
    FrmBuscaProdRef = this;
}

TFrmBuscaProdRef::~TFrmBuscaProdRef()
{
    // A newer form may have taken the pointer since; clearing it unconditionally would hide that
    // form from LocalizaReferencia.
    if (FrmBuscaProdRef == this)
        FrmBuscaProdRef = nullptr;
}

Query *TFrmBuscaProdRef::Resultado() const { return &dm_->qr_Produto(); }

// Copies the REFPRO of the current row to escolhida_, from where LocalizaReferenciaFornecedor
// takes it after the dialog. A closed or empty query leaves escolhida_ empty, so an earlier choice
// does not linger.
void TFrmBuscaProdRef::TomaEscolha()
{
    const Query &q = dm_->qr_Produto();
    escolhida_ = q.Active() && !q.IsEmpty() ? q.FieldByName(u"REFPRO"_s).AsString() : QString();
}

// On entry referencia holds the supplier's reference (REFFOR); on true it holds the matching
// REFPRO. One row is taken without a window and several open the list. No row, a failed open and a
// cancelled list all give false with referencia untouched.
bool TFrmBuscaProdRef::LocalizaReferenciaFornecedor(QString &referencia, const QString &filfor,
                                                    const QString &codfor, const QString &tipfor)
{
    // A nested call would close the query that the visible list is showing.
    if (Exibindo())
        return false;
    Query &q = dm_->qr_Produto();
    q.Close();
    ResultadoFechado();
    TSqlAdd sql(q);
    sql.Add(u"SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, REF.FILFOR, REF.CODFOR, REF.TIPFOR, REF.REFFOR,"_s);
    sql.Add(u"GRA.REFPRO, DIV.NOMITE AS DESDIV, SUB.NOMITE AS DESSUB"_s);
    // The supplier reference belongs to one grade, not to the whole product, so all four key
    // columns must match. Joining on FILMAT and CODMAT alone would pair it with every grade of the
    // product.
    sql.Add(u"FROM TT_GRA GRA INNER JOIN TT_REF REF ON GRA.FILMAT = REF.FILMAT AND GRA.CODMAT = REF.CODMAT"_s);
    sql.Add(u"AND GRA.CODCOR = REF.CODCOR AND GRA.CODTAM = REF.CODTAM"_s);
    sql.Add(u"INNER JOIN TT_PRO PRO ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"_s);
    sql.Add(u"INNER JOIN TT_DIV DIV  ON DIV.CODITE  = GRA.CODCOR"_s);
    sql.Add(u"INNER JOIN TT_SUB SUB  ON SUB.CODITE  = GRA.CODTAM"_s);
    // No column is read from TD_DIV or TD_SUB, yet these inner joins still drop grades whose
    // CODDIV or CODSUB has no row there.
    sql.Add(u"INNER JOIN TD_DIV DDIV ON DIV.CODDIV  = DDIV.CODTAB"_s);
    sql.Add(u"INNER JOIN TD_SUB DSUB ON SUB.CODSUB  = DSUB.CODTAB"_s);
    sql.Add(u" WHERE REF.FILFOR = :FILFOR"_s);
    sql.Add(u"AND REF.CODFOR = :CODFOR"_s);
    sql.Add(u"AND REF.TIPFOR = :TIPFOR"_s);
    sql.Add(u"AND REFFOR     = :REFFOR"_s);
    // Leaves out the auxiliary grade named in TT_CFG. A null in the list can make NOT IN unknown
    // and drop the row. With FILMAT_AUX null, Coalesce compares '000' instead, so a grade whose
    // FILMAT is '001' differs there and stays, even if the other three columns are null.
    sql.Add(u"and (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) not in"_s);
    sql.Add(u"(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from TT_CFG)"_s);
    sql.Add(u"ORDER BY PRO.DESMAT"_s);
    q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    q.ParamByName(u"TIPFOR"_s).SetAsString(tipfor);
    q.ParamByName(u"REFFOR"_s).SetAsString(referencia);
    try {
        q.Open();
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Erro ao abrir a tabela de produtos."_s + u'\n' + QString::fromUtf8(erro.what()), u"Erro"_s,
                      TipoMensagem::Aviso);
        // ResultadoAberto has not run yet at this point, so closing the query is enough.
        q.Close();
        return false;
    }
    bool achou = false;
    if (q.RecordCount() == 1) {
        referencia = q.FieldByName(u"REFPRO"_s).AsString();
        achou = true;
    } else if (q.RecordCount() > 1) {
        ResultadoAberto();
        if (MostraModal() == QDialog::Accepted && TemEscolha()) {
            referencia = escolhida_;
            achou = true;
        }
    }
    // The query stays open until here because the single-row case reads its field and the dialog
    // displays its rows.
    q.Close();
    ResultadoFechado();
    return achou;
}

// ---------------------------------------------------------------- reference lookup

TfrmAchaRef::TfrmAchaRef(QWidget *parent) : QDialog(parent), dm_(dmAchaRef)
{
    if (!dm_)
        dm_ = new TdmAchaRef(this);
    setObjectName(u"frmAchaRef"_s);
    setWindowTitle(u"Pesquisa Grades"_s);
    auto *raiz = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    eddesc_ = new QLineEdit(this);
    eddesc_->setObjectName(u"eddesc"_s);
    edesp_ = new QLineEdit(this);
    edesp_->setObjectName(u"edesp"_s);
    // These two show the product found by LocalizaReferencia; without focus they stay out of the
    // tab order and the keyboard starts in the grid or the buttons.
    for (QLineEdit *e : {eddesc_, edesp_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    topo->addWidget(new QLabel(u"Descrição"_s, this));
    topo->addWidget(eddesc_, 2);
    topo->addWidget(new QLabel(u"Especificação"_s, this));
    topo->addWidget(edesp_, 2);
    raiz->addLayout(topo);
    grid_ = new DBGrid(this);
    grid_->setObjectName(u"gd_Referencia"_s);
    grid_->SetReadOnly(true);
    grid_->SetSortOnTitleClick(false);
    grid_->SetTitleLines(2);
    grid_->SetDataSet(&dm_->qrDin_Grid());
    raiz->addWidget(grid_, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    btOk_ = new QPushButton(u"O&K"_s, this);
    btOk_->setObjectName(u"btOk"_s);
    btCancela_ = new QPushButton(u"&Cancelar"_s, this);
    btCancela_->setObjectName(u"btCancela"_s);
    for (QPushButton *b : {btOk_, btCancela_}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    raiz->addLayout(rodape);
    connect(btOk_, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btCancela_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { Confirmar(); });
    // Belongs to the selection model the grid has now. Qt gives a view a new one when its model is
    // set, so a later setModel would leave OK no longer following the current cell.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AtualizaCelula(); });
    // findChildren sees the widgets that exist at this moment, so the loop has to come after the
    // last one is created; a child added below it would miss the keys handled in eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(760, 420);
    frmAchaRef = this;
}

TfrmAchaRef::~TfrmAchaRef()
{
    if (frmAchaRef == this)
        frmAchaRef = nullptr;
}

// Maps the current grid cell to its row in qrDin_Consulta. The row gives CODCOR and the column
// name gives CODTAM: on a row with CODCOR 2, column T_3 looks for the pair 2 and 3. A pair without
// a grade is not found, which disables OK.
void TfrmAchaRef::AtualizaCelula()
{
    const QModelIndex atual = grid_->currentIndex();
    Field *campo = atual.isValid() ? grid_->ColumnField(atual.column()) : nullptr;
    if (!campo)
        return;
    const QString nome = campo->FieldName();
    bool numero = false;
    // "T_3" gives 3 and sets numero; ITEDIV lacks the prefix, so numero stays false and the method
    // returns below.
    const int codtam = nome.startsWith(u"T_"_s, Qt::CaseInsensitive) ? nome.mid(2).toInt(&numero) : 0;
    Query &consulta = dm_->qrDin_Consulta();
    if (!numero || !consulta.Active())
        return;   // the colour-name column changes nothing
    const QVariant codcor = dm_->qrDin_Grid().FieldByName(u"CODCOR"_s).Value();
    // Besides answering whether the grade exists, this leaves qrDin_Consulta on its row, and
    // LocalizaReferencia reads REFPRO from there after the dialog closes.
    encontrado_ = consulta.Locate(u"CODCOR;CODTAM"_s, QVariantList{codcor, codtam});
    btOk_->setEnabled(encontrado_);
}

void TfrmAchaRef::Confirmar()
{
    // Repeats the lookup, so that qrDin_Consulta stands on the current cell's grade when the
    // dialog is accepted.
    AtualizaCelula();
    if (encontrado_)
        done(QDialog::Accepted);
}

// Runs before the focused child sees the key, so the grid or a button cannot consume Enter or
// Escape first. Returning true stops the key there.
bool TfrmAchaRef::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_F12 || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Confirmar();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Builds the grid for filmat_ and codmat_, which must be set beforehand. qrTitulo goes first
// because its rows decide the columns of the SQL. qrDin_Grid then holds one row per division, and
// qrDin_Consulta the same grades one per row, for AtualizaCelula to search.
void TfrmAchaRef::MontaPivo()
{
    Query &titulo = dm_->qrTitulo();
    titulo.Close();
    titulo.ParamByName(u"FILMAT"_s).SetAsString(filmat_);
    titulo.ParamByName(u"CODMAT"_s).SetAsString(codmat_);
    titulo.Open();
    QString colunas;
    QList<QPair<QString, QString>> tamanhos;   // field, title
    for (titulo.First(); !titulo.Eof(); titulo.Next()) {
        const QString tam = QString::number(titulo.FieldByName(u"CODTAM"_s).AsInteger());
        // CODTAM 3 adds a column T_3 holding the REFPRO of that subdivision, or null where the
        // division lacks it. MAX folds the group's rows into one and ignores the nulls.
        // AtualizaCelula parses the T_ prefix back, so the naming must stay in step.
        colunas += u",MAX(CASE CODTAM WHEN %1 THEN REFPRO ELSE NULL END ) AS T_%1 "_s.arg(tam);
        tamanhos.append({u"T_"_s + tam, titulo.FieldByName(u"ITESUB"_s).AsString()});
    }
    const QString interno =
        u"SELECT GRA.CODCOR, GRA.CODTAM, GRA.REFPRO,GRA.ITEDIV,GRA.DESMAT,GRA.ESPMAT, 0 AS SALREA, 0 AS RESERV, 0 AS QTDEST, 'F' AS EMBTEM FROM TV_IPR_FAST GRA WHERE  GRA.FILMAT   = :FILMAT AND  GRA.CODMAT   = :CODMAT "_s;
    Query &grid = dm_->qrDin_Grid();
    grid.Close();
    grid.SQL().Clear();
    // CODCOR is selected although the grid does not display it, because AtualizaCelula needs it.
    // With no titles colunas is empty, the SQL remains valid and no cell can be chosen.
    grid.SQL() << u"SELECT CODCOR,itediv %1  FROM ( %2 ) TAB GROUP BY CODCOR,itediv "_s.arg(colunas, interno);
    grid.ParamByName(u"FILMAT"_s).SetAsString(filmat_);
    grid.ParamByName(u"CODMAT"_s).SetAsString(codmat_);
    Query &consulta = dm_->qrDin_Consulta();
    consulta.Close();
    consulta.SQL().Clear();
    consulta.SQL() << u"SELECT GRA.CODCOR, GRA.CODTAM, GRA.REFPRO,GRA.ITEDIV,GRA.DESMAT,GRA.ESPMAT, 0 AS SALREA, 0 AS RESERV, 0 AS QTDEST, 'F' AS EMBTEM, TO_CHAR(' ') AS PROMOC"_s
                   << u"FROM TV_IPR_FAST GRA"_s << u"WHERE  GRA.FILMAT   = :FILMAT"_s << u"AND  GRA.CODMAT   = :CODMAT"_s;
    consulta.ParamByName(u"FILMAT"_s).SetAsString(filmat_);
    consulta.ParamByName(u"CODMAT"_s).SetAsString(codmat_);
    grid.Open();
    consulta.Open();
    QStringList selecionadas{u"ITEDIV\t20\t \tT"_s};
    for (const auto &[campo, nome] : tamanhos)
        selecionadas << u"%1\t14\t%2\tT"_s.arg(campo, nome);
    grid_->SetSelected(selecionadas);
    // The ITEDIV column leaves encontrado_ as it was, so a true kept from the previous product
    // would let Confirmar accept without a choice.
    encontrado_ = false;
    btOk_->setEnabled(false);
}

// codigo is both the typed text and the answer. A single row with a real reference returns at
// once; anything else found opens the grid for the first row's product. Nothing found or a
// cancelled grid returns false.
bool TfrmAchaRef::LocalizaReferencia(QString &codigo, const QString &filfor, const QString &codfor,
                                     const QString &tipfor)
{
    if (isVisible())
        return false;
    // False here covers no match, an error and a cancelled list alike; codigo is still what was
    // typed, and the general search goes on with it.
    if (FrmBuscaProdRef && FrmBuscaProdRef->LocalizaReferenciaFornecedor(codigo, filfor, codfor, tipfor))
        return true;

    Query &busca = dm_->qrDin_Busca();
    busca.Close();
    TSqlAdd sql(busca);
    sql.Add(u"SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT,"_s);
    sql.Add(u"PRO.CONTRA, INT.CODCOR, INT.CODTAM, PRO.REFBAS,"_s);
    sql.Add(u"COALESCE(INT.REFPRO,'<...>') AS REFPRO,"_s);
    sql.Add(u"COALESCE(DIV.NOMITE,'<...>') AS DIVISAO,"_s);
    sql.Add(u"COALESCE(SUB.NOMITE,'<...>') AS SUBDIVISAO"_s);
    sql.Add(u"FROM (SELECT GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, GRA.CODCOR, GRA.CODTAM"_s);
    sql.Add(u"        FROM TT_GRA GRA"_s);
    sql.Add(u"       WHERE GRA.REFPRO = :REFPRO"_s);
    // Finds whole products, one row each. With one grade, QTD is 1 and the MINs are that grade's
    // own values, so its REFPRO passes through. With four grades, REFPRO becomes null and both
    // codes -9, which the outer SELECT turns into '<...>' and so leads to the grid. A product
    // without grades gives no row, because of the inner join.
    const QString porProduto =
        u"      SELECT FILMAT, CODMAT, CASE QTD WHEN 1 THEN REFPRO ELSE NULL END AS REFPRO,"
        u" CASE QTD WHEN 1 THEN CODCOR ELSE -9 END AS CODCOR, CASE QTD WHEN 1 THEN CODTAM ELSE -9 END AS CODTAM"
        u"        FROM (SELECT PRO.FILMAT, PRO.CODMAT, COUNT(*) AS QTD, MIN(GRA.REFPRO) AS REFPRO,"
        u" MIN(GRA.CODCOR) AS CODCOR, MIN(GRA.CODTAM) AS CODTAM"
        u"                FROM TT_GRA GRA INNER JOIN  TT_PRO PRO ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"
        u"               WHERE %1 = %2"
        u"               GROUP BY PRO.FILMAT, PRO.CODMAT) QTD"_s;
    // UNION ALL keeps duplicates: a code that matches one grade both as REFPRO and as CODEAN
    // counts as two rows and opens the grid.
    sql.Add(u"      UNION ALL"_s);
    // one name per column, each taking its column's type as a typed literal would
    sql.Add(porProduto.arg(u"PRO.REFBAS"_s, u":REFBAS"_s));
    sql.Add(u"      UNION ALL"_s);
    sql.Add(u"      SELECT EAN.FILMAT,EAN.CODMAT,GRA.REFPRO,EAN.CODCOR,EAN.CODTAM"_s);
    sql.Add(u"        FROM TT_GRA GRA INNER JOIN TT_EAN EAN ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT"_s);
    sql.Add(u"         AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"_s);
    sql.Add(u"       WHERE EAN.CODEAN = :CODEAN"_s);
    sql.Add(u"      UNION ALL"_s);
    sql.Add(porProduto.arg(u"PRO.CODMAT"_s, u":CODMAT"_s));
    sql.Add(u"     ) INT"_s);
    sql.Add(u"INNER JOIN TT_PRO PRO ON INT.FILMAT = PRO.FILMAT AND INT.CODMAT = PRO.CODMAT"_s);
    // Outer joins, since a -9 from a product with several grades need not exist in TT_DIV or
    // TT_SUB, and an inner join would then lose the product.
    sql.Add(u"LEFT OUTER JOIN TT_DIV DIV ON INT.CODCOR = DIV.CODITE"_s);
    sql.Add(u"LEFT OUTER JOIN TT_SUB SUB ON INT.CODTAM = SUB.CODITE"_s);
    for (const QString &nome : {u"REFPRO"_s, u"REFBAS"_s, u"CODEAN"_s})
        busca.ParamByName(nome).SetAsString(codigo);
    // a product code typed short ("6") is compared as the key is stored, right-aligned in its five
    // places ("    6")
    busca.ParamByName(u"CODMAT"_s).SetAsString(MaskEdit::AlignedCode(codigo, 5));
    busca.Open();
    if (busca.IsEmpty()) {
        ExibeMensagem(u"Nenhum produto foi encontrado com este código!"_s, u"Informação"_s, TipoMensagem::Informacao);
        busca.Close();
        return false;
    }
    busca.First();
    if (busca.RecordCount() == 1 && busca.FieldByName(u"REFPRO"_s).AsString() != kNadaDigitado) {
        codigo = busca.FieldByName(u"REFPRO"_s).AsString();
        busca.Close();
        return true;
    }
    filmat_ = busca.FieldByName(u"FILMAT"_s).AsString();
    codmat_ = busca.FieldByName(u"CODMAT"_s).AsString();
    eddesc_->setText(busca.FieldByName(u"DESMAT"_s).AsString());
    edesp_->setText(busca.FieldByName(u"ESPMAT"_s).AsString());
    bool aceito = false;
    try {
        MontaPivo();
        aceito = ExecModal(*this) == QDialog::Accepted;
        // Must be read before the queries are closed below; Confirmar left the cursor on the
        // chosen grade.
        if (aceito)
            codigo = dm_->qrDin_Consulta().FieldByName(u"REFPRO"_s).AsString();
    } catch (...) {
        // The data module may be shared and outlive this call, so its queries are closed before
        // the error goes on to the caller.
        for (Query *q : {&busca, &dm_->qrTitulo(), &dm_->qrDin_Grid(), &dm_->qrDin_Consulta()})
            q->Close();
        throw;
    }
    for (Query *q : {&busca, &dm_->qrTitulo(), &dm_->qrDin_Grid(), &dm_->qrDin_Consulta()})
        q->Close();
    return aceito;
}
