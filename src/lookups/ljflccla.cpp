/*
 * Answers a classification lookup in two stages: the typed pair is first checked directly, and the
 * dialog appears only when that pair is not found. In the dialog a search turns the two filters
 * into SQL, and the base class is told when the result closes and opens. The current row's key is
 * copied into two strings, which stay valid after the result is closed; the caller's answer is
 * taken from them once the modal loop ends.
 */
#include "lookups/ljflccla.h"

#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlccla.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

Tfrmlccla *frmlccla = nullptr;

Tfrmlccla::Tfrmlccla(QWidget *parent)
    : TfrmLocalizador(u"frmlccla"_s, u"Localização de "_s, parent), dm_(dmlccla)
{
    // An existing data module is shared; otherwise the form creates one and owns it as its parent.
    if (!dm_)
        dm_ = new Tdmlccla(this);
    Grade()->setObjectName(u"gd_cla"_s);
    btPesquisar()->setObjectName(u"bt_pesq"_s);
    btOK()->setObjectName(u"bt_ok"_s);

    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    auto *filtros = new QGroupBox(u"Filtros"_s, pagina);
    auto *lf = new QFormLayout(filtros);
    ed_descla_ = new QLineEdit(filtros);
    ed_descla_->setObjectName(u"ed_descla"_s);
    ed_codext_ = new QLineEdit(filtros);
    ed_codext_->setObjectName(u"ed_codext"_s);
    lf->addRow(u"Descrição:"_s, ed_descla_);
    lf->addRow(u"Cod. Externo:"_s, ed_codext_);
    l->addWidget(filtros);
    l->addStretch();
    Paginas()->addTab(pagina, u"Filtros"_s);
    // This combo stays hidden: it only receives the branch list, which PreparaDialogo copies into
    // the grid column.
    cb_codfil_ = new QComboBox(this);
    cb_codfil_->setObjectName(u"cb_codfil"_s);
    cb_codfil_->setVisible(false);

    LigaResultado(&dm_->qr_cla());
    Grade()->SetSelected({u"CODFIL\t19\tFilial\tT"_s, u"DESCLA\t40\tDescrição\tT"_s, u"CODEXT\t12\tCod. Externo\tT"_s});
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (const QString &coluna : {u"CODFIL"_s, u"DESCLA"_s, u"CODEXT"_s})
        Grade()->SetColumnColor(coluna, face);
    LigaTeclas();
    frmlccla = this;
}

Tfrmlccla::~Tfrmlccla()
{
    if (frmlccla == this)
        frmlccla = nullptr;
}

Query *Tfrmlccla::Resultado() const { return &dm_->qr_cla(); }

void Tfrmlccla::TomaEscolha()
{
    const Query &q = dm_->qr_cla();
    if (!q.Active() || q.IsEmpty()) {
        LimpaEscolha();
        return;
    }
    codfilEscolhido_ = q.FieldByName(u"CODFIL"_s).AsString();
    sequenEscolhido_ = q.FieldByName(u"SEQUEN"_s).AsString();
}

void Tfrmlccla::LimpaEscolha()
{
    codfilEscolhido_.clear();
    sequenEscolhido_.clear();
}

bool Tfrmlccla::TemEscolha() const
{
    // One part that is not blank is enough to count as a choice.
    return !QString(codfilEscolhido_ + sequenEscolhido_).trimmed().isEmpty();
}

bool Tfrmlccla::LocalizaClassificacao(QString &codfil, QString &sequen)
{
    // A second call while the dialog is up returns at once and leaves both arguments untouched.
    if (Exibindo())
        return false;
    Query &uso = dm_->qr_uso();
    uso.Close();
    {
        TSqlAdd sql(uso);
        sql.Add(u"SELECT CLA.CODFIL, CLA.SEQUEN"_s);
        sql.Add(u"FROM TT_CLA CLA"_s);
        sql.Add(u" WHERE CLA.CODFIL = "_s + QuotedStr(codfil));
        sql.Add(u"   AND CLA.SEQUEN = "_s + QuotedStr(sequen));
    }
    uso.Open();
    const bool existe = !uso.IsEmpty();
    codfil = existe ? uso.FieldByName(u"CODFIL"_s).AsString() : QString();
    sequen = existe ? uso.FieldByName(u"SEQUEN"_s).AsString() : QString();
    uso.Close();
    if (!existe) {
        PreparaDialogo();
        MostraModal();
        codfil = codfilEscolhido_;
        sequen = sequenEscolhido_;
    }
    // False also follows a successful choice in the dialog, so the caller has to look at the pair
    // itself to see whether one was made.
    return existe;
}

void Tfrmlccla::PreparaDialogo()
{
    Query &cfg = dm_->qr_cfg();
    cfg.Close();
    cfg.Open();
    setWindowTitle(u"Localização de "_s + (cfg.IsEmpty() ? QString() : cfg.FieldByName(u"NOME_CLASSIFICACAO"_s).AsString()));
    cfg.Close();
    PreencheComboDominio(cb_codfil_, 31);
    QList<QPair<QString, QVariant>> filiais;
    for (int i = 0; i < cb_codfil_->count(); ++i)
        filiais.append({cb_codfil_->itemText(i), cb_codfil_->itemData(i)});
    // The CODFIL column shows the text of each branch while the row keeps its code.
    Grade()->SetComboColumn(u"CODFIL"_s, filiais);
    // A pair left from an earlier run would otherwise be returned when this dialog closes without
    // a choice.
    LimpaEscolha();
}

void Tfrmlccla::ExecutaPesquisa()
{
    Query &q = dm_->qr_cla();
    q.Close();
    ResultadoFechado();
    {
        TSqlAdd sql(q);
        sql.Add(u"SELECT CLA.CODFIL, CLA.SEQUEN, CLA.DESCLA,"_s);
        sql.Add(u"CLA.CODEXT, CLA.SIGNAT"_s);
        sql.Add(u"FROM TT_CLA  CLA"_s);
        // The constant condition lets each filter add its own AND. Typing "abc" as description
        // adds LIKE '%ABC%'; a blank field adds nothing.
        sql.Add(u"WHERE 1 = 1"_s);
        // contains, in any case; the typed text is quoted, never pasted
        if (!ed_descla_->text().trimmed().isEmpty())
            sql.Add(u"AND UPPER(CLA.DESCLA) LIKE "_s + QuotedStr(u"%"_s + ed_descla_->text().toUpper() + u"%"_s));
        if (!ed_codext_->text().trimmed().isEmpty())
            sql.Add(u"AND UPPER(CLA.CODEXT) LIKE "_s + QuotedStr(u"%"_s + ed_codext_->text().toUpper() + u"%"_s));
        sql.Add(u"AND CLA.SIGNAT >= 0"_s);
        sql.Add(u"ORDER BY CLA.DESCLA"_s);
    }
    q.Open();
    // The field objects exist once the query is open, so they are made read-only after each
    // search.
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(true);
    ResultadoAberto();
}

bool Tfrmlccla::FechaResultado()
{
    Query &q = dm_->qr_cla();
    // False lets the key go on to the base class, so Esc closes the result first and acts on the
    // dialog only when no result is open.
    if (!q.Active())
        return false;
    q.Close();   // the choice stays: a later close returns it
    Grade()->setEnabled(false);
    return true;
}

bool Tfrmlccla::eventFilter(QObject *objeto, QEvent *evento)
{
    // Keys sent to the watched widgets are caught here, and those that reach the dialog itself in
    // keyPressEvent; both need the same Esc rule.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape
        && FechaResultado())
        return true;
    return TfrmLocalizador::eventFilter(objeto, evento);
}

void Tfrmlccla::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape && FechaResultado())
        return;
    TfrmLocalizador::keyPressEvent(evento);
}

void Tfrmlccla::reject()
{
    // the OK step: a chosen pair is the answer, else the message; the result is closed either way
    const bool escolhido = TemEscolha();
    if (!escolhido)
        ExibeMensagem(TextoNadaSelecionado(), u"Erro"_s, TipoMensagem::Erro);
    // Closing the window while a pair is held therefore ends as Accepted, even when Esc had
    // already closed the result.
    done(escolhido ? QDialog::Accepted : QDialog::Rejected);
}

void Tfrmlccla::done(int resultado)
{
    dm_->qr_cla().Close();
    Grade()->setEnabled(false);
    TfrmLocalizador::done(resultado);
}
