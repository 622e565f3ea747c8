/*
 * Lets the user find a stored goods receipt by period and, optionally, supplier, and returns its
 * branch and sequence. LocalizaRecepcao is the entry: a key that already exists is accepted at
 * once, otherwise the dialog runs modally. Searching fills the grid's query, moving through the
 * rows copies the current key into codfil_ and sequen_, and confirming closes the dialog with that
 * key. The key is held in the dialog because done closes the queries before the caller gets its
 * answer. ObtemChaveRecepcao then turns branch and sequence into the supplier invoice's fields.
 */
#include "purchasing/ljfacharec.h"

#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QTime>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmAchaRecProduto *frmAchaRecProduto = nullptr;
TdmAchaRecProduto *dmAchaRecProduto = nullptr;

namespace {

constexpr int ListaFiliais = 31;

// The period bounds are bound values, so the statement is the same for every search; an empty
// supplier leaves that filter out.
const QString kSqlPesquisa = uR"(SELECT RCP.CODFIL, RCP.NUMNOT, RCP.SEQUEN, FORN.NOMCLI, FORN.ULTNOM, USU.APEUSU
  FROM TT_RCP RCP
 INNER JOIN TV_FOR FORN ON FORN.FILPAR = RCP.FILFOR AND FORN.CODPAR = RCP.CODFOR
  LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = RCP.FILUSU AND USU.CODUSU = RCP.CODUSU
 WHERE RCP.DATRCP BETWEEN :INICIO AND :FIM
   AND (CAST(:FILFOR AS VARCHAR) IS NULL OR (RCP.FILFOR = :FILFOR2 AND RCP.CODFOR = :CODFOR))
 ORDER BY RCP.DATRCP, RCP.CODFIL, RCP.NUMNOT)"_s;

// Branch and sequence identify the receipt; the remaining columns are the supplier invoice it was
// registered for.
const QString kSqlChave = uR"(SELECT CODFIL, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, SEQUEN
  FROM TT_RCP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN)"_s;

} // namespace

// ---------------------------------------------------------------- data

TdmAchaRecProduto::TdmAchaRecProduto(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaRecProduto"_s);
    // No shared connection may be found at this point. The queries are then created without one,
    // and Conexao supplies it before they are used.
    db_ = Connection::Find(kSharedDatabaseName);
    qrDin_Recepcao = new Query(db_, this);
    Fornecedor = new Query(db_, this);
    qrChave = new Query(db_, this);
    qrDin_Recepcao->setObjectName(u"qrDin_Recepcao"_s);
    Fornecedor->setObjectName(u"Fornecedor"_s);
    qrDin_Recepcao->SQL().SetText(kSqlPesquisa);
    Fornecedor->SQL().SetText(u"SELECT NOMCLI FROM TV_FOR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s);
    qrChave->SQL().SetText(kSqlChave);
}

TdmAchaRecProduto::TdmAchaRecProduto(Connection &connection, QObject *parent) : TdmAchaRecProduto(parent)
{
    // The delegated constructor has already bound the queries to whatever Find returned, so each
    // one is moved to the given connection here.
    db_ = &connection;
    for (Query *q : {qrDin_Recepcao, Fornecedor, qrChave})
        q->SetConnection(db_);
}

// Resolves the shared database on first use and gives it only to queries that still have no
// connection, so a connection set by the constructor is kept. Methods that open a query call this
// first.
Connection &TdmAchaRecProduto::Conexao()
{
    if (!db_)
        db_ = &SharedDatabase();
    for (Query *q : {qrDin_Recepcao, Fornecedor, qrChave})
        if (!q->GetConnection())
            q->SetConnection(db_);
    return *db_;
}

QString TdmAchaRecProduto::TextoPesquisa() { return kSqlPesquisa; }

// Runs the fixed statement with new bounds. The supplier filter applies only when both branch and
// code are filled; with either one blank the search covers all suppliers.
void TdmAchaRecProduto::Pesquisa(const QDate &inicio, const QDate &fim, const QString &filfor, const QString &codfor)
{
    Conexao();
    Query &q = *qrDin_Recepcao;
    q.Close();
    // BETWEEN includes both ends, so the first day starts at 00:00:00 and the last runs to
    // 23:59:59. A search from 10/03 to 10/03 therefore covers that whole day; with midnight at
    // both ends it would find almost nothing.
    q.ParamByName(u"INICIO"_s).SetAsDateTime(QDateTime(inicio, QTime(0, 0, 0)));
    q.ParamByName(u"FIM"_s).SetAsDateTime(QDateTime(fim, QTime(23, 59, 59)));
    const bool fornecedor = !filfor.trimmed().isEmpty() && !codfor.trimmed().isEmpty();
    if (fornecedor) {
        q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
        q.ParamByName(u"FILFOR2"_s).SetAsString(filfor);
        q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    } else {
        // A cleared parameter is null, which makes the statement's IS NULL test true and switches
        // the supplier comparison off. Clearing all three also removes the values of the previous
        // search.
        for (const QString &p : {u"FILFOR"_s, u"FILFOR2"_s, u"CODFOR"_s})
            q.ParamByName(p).Clear();
    }
    q.Open();
}

// ---------------------------------------------------------------- dialog

TfrmAchaRecProduto::TfrmAchaRecProduto(QWidget *parent, TdmAchaRecProduto *dados)
    : QDialog(parent), dm_(dados ? dados : dmAchaRecProduto)
{
    // The module passed in comes first, then the global one; failing both, the dialog creates its
    // own and owns it as a child.
    if (!dm_)
        dm_ = new TdmAchaRecProduto(this);
    setObjectName(u"frmAchaRecProduto"_s);
    setWindowTitle(u"Pesquisa recepcao de produtos"_s);
    auto *raiz = new QVBoxLayout(this);
    auto *filtros = new QGridLayout;
    dtInicial = new QDateEdit(this);
    dtInicial->setObjectName(u"dtInicial"_s);
    dtFinal = new QDateEdit(this);
    dtFinal->setObjectName(u"dtFinal"_s);
    for (QDateEdit *d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
        d->setCalendarPopup(true);
    }
    filtros->addWidget(new QLabel(u"Período"_s, this), 0, 0);
    filtros->addWidget(new QLabel(u"Inicial"_s, this), 0, 1);
    filtros->addWidget(dtInicial, 0, 2);
    filtros->addWidget(new QLabel(u"Final"_s, this), 0, 3);
    filtros->addWidget(dtFinal, 0, 4);
    chkCodigo = new QCheckBox(u"Código"_s, this);
    chkCodigo->setObjectName(u"chkCodigo"_s);
    cbFilial = new QComboBox(this);
    cbFilial->setObjectName(u"cbFilial"_s);
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(u"edCodigo"_s);
    edCodigo->setMaxLength(6);
    lbNome = new QLabel(this);
    lbNome->setObjectName(u"lbNome"_s);
    filtros->addWidget(new QLabel(u"Fornecedor"_s, this), 1, 0);
    filtros->addWidget(chkCodigo, 1, 1);
    filtros->addWidget(cbFilial, 1, 2);
    filtros->addWidget(edCodigo, 1, 3);
    filtros->addWidget(lbNome, 1, 4);
    raiz->addLayout(filtros);
    gdRecepcao = new DBGrid(this);
    gdRecepcao->setObjectName(u"gdRecepcao"_s);
    gdRecepcao->SetSelected({GridColumn{u"CODFIL"_s, 6, u"Filial"_s, false, QString()}.ToText(),
                             GridColumn{u"NOMCLI"_s, 30, u"Fornecedor"_s, false, QString()}.ToText(),
                             GridColumn{u"ULTNOM"_s, 20, u"Nome Fantasia"_s, false, QString()}.ToText(),
                             GridColumn{u"NUMNOT"_s, 10, u"Nº da Nota"_s, false, QString()}.ToText()});
    gdRecepcao->SetReadOnly(true);
    gdRecepcao->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdRecepcao->SetDataSet(dm_->qrDin_Recepcao);
    raiz->addWidget(gdRecepcao, 1);
    auto *botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(u"&Pesquisar"_s, this);
    btPesquisar->setObjectName(u"btPesquisar"_s);
    btOk = new QPushButton(u"O&K"_s, this);
    btOk->setObjectName(u"btOk"_s);
    btCancela = new QPushButton(u"&Cancela"_s, this);
    btCancela->setObjectName(u"btCancela"_s);
    for (QPushButton *b : {btPesquisar, btOk, btCancela}) {
        // Push buttons in a QDialog are auto-default, which would let Enter press one of them;
        // here Enter is handled by eventFilter.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    try {
        PreencheComboDominio(cbFilial, ListaFiliais);
    } catch (const std::exception &) {
        // the branch can still be typed through the supplier lookup
    }
    // Branch and code start disabled to match the unticked box, since the toggled signal fires
    // only on a change.
    cbFilial->setEnabled(false);
    edCodigo->setEnabled(false);

    connect(chkCodigo, &QCheckBox::toggled, this, [this](bool on) {
        cbFilial->setEnabled(on);
        edCodigo->setEnabled(on);
    });
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] { fornecedorSaida(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { reject(); });
    connect(gdRecepcao, &QAbstractItemView::doubleClicked, this, [this] { btOkClick(); });
    // Keeps codfil_ and sequen_ in step with the grid's current row, whether it moves by mouse or
    // keyboard.
    connect(gdRecepcao->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { tomaEscolha(); });
    installEventFilter(this);
    // The filter must be on each child because key presses go to the focused widget first. This
    // runs after the widgets are built; one created later would not be covered.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(640, 420);
}

TfrmAchaRecProduto::~TfrmAchaRecProduto()
{
    // The grid lets go of the query before the children are destroyed, since the data module may
    // itself be one of those children.
    gdRecepcao->SetDataSet(nullptr);
    if (frmAchaRecProduto == this)
        frmAchaRecProduto = nullptr;
}

void TfrmAchaRecProduto::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    chkCodigo->setFocus();
    // The dialog keeps its fields between runs while done closes the supplier query, so the name
    // is read again on each showing.
    mostraNomeFornecedor();
}

// Coming back to the dialog reads the supplier's name again for the branch and code it holds.
void TfrmAchaRecProduto::changeEvent(QEvent *evento)
{
    QDialog::changeEvent(evento);
    // This event also arrives when the window loses activation, hence the check that it is now the
    // active one.
    if (evento->type() == QEvent::ActivationChange && isVisible() && isActiveWindow())
        mostraNomeFornecedor();
}

void TfrmAchaRecProduto::mostraNomeFornecedor()
{
    const QString filial = ValorComboDominio(cbFilial), codigo = edCodigo->text().trimmed();
    if (filial.trimmed().isEmpty() || codigo.isEmpty())
        return;
    Query &f = *dm_->Fornecedor;
    dm_->Conexao();
    f.Close();
    f.ParamByName(u"FILCLI"_s).SetAsString(filial);
    // Codes are stored right-aligned to 6, so a typed 123 is looked up as three spaces followed by
    // 123.
    f.ParamByName(u"CODCLI"_s).SetAsString(codigo.rightJustified(6, u' '));
    f.Open();
    lbNome->setText(f.IsEmpty() ? QString() : f.FieldByName(u"NOMCLI"_s).AsString());
}

// Copies the key from the query's current record, not from the grid's cells. A closed or empty
// result clears the key, and btOkClick takes an empty sequence as nothing selected.
void TfrmAchaRecProduto::tomaEscolha()
{
    const Query &q = *dm_->qrDin_Recepcao;
    if (!q.Active() || q.IsEmpty()) {
        codfil_.clear();
        sequen_.clear();
        return;
    }
    codfil_ = q.FieldByName(u"CODFIL"_s).AsString();
    sequen_ = q.FieldByName(u"SEQUEN"_s).AsString();
}

void TfrmAchaRecProduto::fornecedorSaida()
{
    if (edCodigo->text().trimmed().isEmpty())
        return;
    // The lookup works on copies, so when it returns false the branch and code on screen stay as
    // typed.
    QString filial = ValorComboDominio(cbFilial), codigo = edCodigo->text().trimmed().rightJustified(6, u' ');
    if (!LocalizaFornecedor(filial, codigo))
        return;
    DefineValorComboDominio(cbFilial, filial);
    edCodigo->setText(codigo);
    mostraNomeFornecedor();
}

// Returns true with codfil and sequen naming a receipt. On cancel it returns false and leaves both
// arguments as they came in.
bool TfrmAchaRecProduto::LocalizaRecepcao(QString &codfil, QString &sequen)
{
    // One filled part is enough to try the key. If no such receipt is stored, control falls
    // through to the dialog instead of failing.
    if (!codfil.trimmed().isEmpty() || !sequen.trimmed().isEmpty()) {
        Query q(&dm_->Conexao());
        q.SQL().SetText(u"SELECT 1 FROM TT_RCP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
        q.Open();
        if (!q.IsEmpty())
            return true;
    }
    // The period of the previous run is offered again; before there is one the dates are invalid
    // and today is used for both.
    dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo : QDate::currentDate());
    dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo : QDate::currentDate());
    // A key left from an earlier run must not be returned as the new choice.
    codfil_.clear();
    sequen_.clear();
    if (ExecModal(*this) != QDialog::Accepted || sequen_.isEmpty())
        return false;
    codfil = codfil_;
    sequen = sequen_;
    return true;
}

// The five output fields are written only when the receipt is found; on false they keep the
// caller's values.
bool TfrmAchaRecProduto::ObtemChaveRecepcao(const QString &codfil, const QString &sequen, QString &filfor,
                                            QString &codfor, QString &codser, QString &subser, QString &numnot)
{
    if (codfil.trimmed().isEmpty() || sequen.trimmed().isEmpty())
        return false;
    Query &q = *dm_->qrChave;
    dm_->Conexao();
    q.Close();
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    q.Open();
    const bool achou = !q.IsEmpty();
    if (achou) {
        filfor = q.FieldByName(u"FILFOR"_s).AsString();
        codfor = q.FieldByName(u"CODFOR"_s).AsString();
        codser = q.FieldByName(u"CODSER"_s).AsString();
        subser = q.FieldByName(u"SUBSER"_s).AsString();
        numnot = q.FieldByName(u"NUMNOT"_s).AsString();
    }
    q.Close();
    return achou;
}

void TfrmAchaRecProduto::btPesquisarClick()
{
    const QDate inicio = dtInicial->date(), fim = dtFinal->date();
    // The final date is compared at midnight, so today passes at any hour and tomorrow is refused.
    if (QDateTime(fim, QTime(0, 0)) > QDateTime::currentDateTime()) {
        ExibeMensagem(u"Data final não pode ser maior que a de hoje"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    if (inicio > fim) {
        ExibeMensagem(u"Data inicial não pode ser maior que a data final"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    const bool fornecedor = chkCodigo->isChecked();
    gdRecepcao->setEnabled(false);
    // The old choice is dropped before the search, so an empty result cannot leave the previous
    // receipt selected.
    codfil_.clear();
    sequen_.clear();
    {
        // The block ends the wait cursor before any message is shown.
        const WaitCursor espera;
        dm_->Pesquisa(inicio, fim, fornecedor ? ValorComboDominio(cbFilial) : QString(),
                      fornecedor ? edCodigo->text() : QString());
    }
    if (dm_->qrDin_Recepcao->IsEmpty()) {
        dm_->qrDin_Recepcao->Close();
        ExibeMensagem(u"Nenhuma recepcao satisfaz a condição"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    gdRecepcao->setEnabled(true);
    gdRecepcao->setFocus();
    gdRecepcao->setCurrentIndex(gdRecepcao->model()->index(0, 0));
    // Called directly because currentChanged is not emitted when the grid's current index was
    // already the first row.
    tomaEscolha();
}

void TfrmAchaRecProduto::btOkClick()
{
    // The key is taken once more before accept, because done closes the result.
    tomaEscolha();
    if (sequen_.isEmpty()) {
        ExibeMensagem(u"Nenhum Recepcao foi selecionada"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    accept();
}

// Both accept and reject end here, so the period is remembered even after a cancel.
void TfrmAchaRecProduto::done(int r)
{
    DataInicialPeriodo = dtInicial->date();
    DataFinalPeriodo = dtFinal->date();
    QDialog::done(r);
    dm_->qrDin_Recepcao->Close();
    dm_->Fornecedor->Close();
}

bool TfrmAchaRecProduto::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        switch (tecla->key()) {
        case Qt::Key_F4:
            btPesquisarClick();
            return true;
        case Qt::Key_F12:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The filter consumes Enter, so the edit never emits editingFinished for it and the
            // supplier lookup is run here. The modified flag is reset first, so a second Enter on
            // the same code does not repeat the lookup.
            if (objeto == edCodigo && edCodigo->isModified()) {
                edCodigo->setModified(false);
                fornecedorSaida();
            }
            // Enter confirms from whichever widget has the focus, buttons included; without a
            // selected row btOkClick shows its message and the dialog stays open.
            btOkClick();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
