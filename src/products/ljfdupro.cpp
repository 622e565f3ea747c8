/*
 * Runs one duplication from the source key to the copied product. Duplica opens the source rows in
 * the data module dm_, prepares the grid over qr_Gra, draws the new code and blocks in the modal
 * loop. The buttons and keys then work on that same dataset, and OK leads to Confirma, which
 * checks the input, collects the marked rows and has dm_ build and run the statements. Duplica
 * must therefore come before Confirma: it sets the source key, the target branch and novoCodigo_.
 * A failed check or copy leaves the dialog open with what was typed.
 */
#include "products/ljfdupro.h"
#include "ui_ljfdupro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "products/ljddupro.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljinicio.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;

QString Campo(Query *q, const char *nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }

}  // namespace

TfrmDuplicaProduto::TfrmDuplicaProduto(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmDuplicaProduto)
{
    ui->setupUi(this);
    // A data module already registered in the application is used as it is, shared with whoever
    // else holds it; otherwise the dialog creates one with itself as owner. The destructor
    // therefore deletes only ui.
    if (auto *registrado = qobject_cast<TdmDuplicaProduto *>(LocalizaObjetoAplicacao(u"dmDuplicaProduto"_s)))
        dm_ = registrado;
    else
        dm_ = new TdmDuplicaProduto(SharedDatabase(), this);

    edNovRef = ui->edNovRef;
    edDesMat = ui->edDesMat;
    edEspMat = ui->edEspMat;
    grGrade = ui->grGrade;
    btInverter = ui->btInverter;
    btMarcar = ui->btMarcar;
    btDesmarcar = ui->btDesmarcar;
    mmLog = ui->mmLog;
    btOK = ui->btOK;
    btCancelar = ui->btCancelar;
    connect(btInverter, &QToolButton::clicked, this, &TfrmDuplicaProduto::InverteSelecao);
    connect(btMarcar, &QToolButton::clicked, this, &TfrmDuplicaProduto::MarcaTodas);
    connect(btDesmarcar, &QToolButton::clicked, this, &TfrmDuplicaProduto::DesmarcaTodas);
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Confirma())
            accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sits on the application so that keys reach it whichever child has the focus;
    // eventFilter has to narrow them down to this window.
    qApp->installEventFilter(this);
}

TfrmDuplicaProduto::~TfrmDuplicaProduto()
{
    qApp->removeEventFilter(this);
    delete ui;
}

int TfrmDuplicaProduto::Duplica(const QString &filmat, const QString &codmat)
{
    filmatOrigem_ = filmat;
    codmatOrigem_ = codmat;
    // The copy goes to the working branch, which can differ from filmat. It is kept in a member so
    // that the code, the suggested reference and the statements all use the same branch.
    filialNova_ = FilialTrabalho;
    mmLog->clear();
    dm_->AbreOrigem(filmat, codmat);
    Query *gra = dm_->qr_Gra;
    // Only the mark and the new reference can be edited; DUPLIC must stay writable because
    // defineSelecao changes it through the dataset too.
    for (const char *nome : {"GRAATI", "NOMDIV", "NOMSUB", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO"})
        gra->FieldByName(QString::fromLatin1(nome)).SetReadOnly(true);
    for (const char *nome : {"DUPLIC", "NOVREF"})
        gra->FieldByName(QString::fromLatin1(nome)).SetReadOnly(false);
    grGrade->SetDataSet(gra);
    grGrade->SetSelected({u"DUPLIC"_s, u"GRAATI"_s, u"NOMDIV"_s, u"NOMSUB"_s, u"NOVREF"_s});
    grGrade->SetCheckBoxColumn(u"DUPLIC"_s);
    grGrade->SetPictureColumn(u"GRAATI"_s, [](const QVariant &v) { return v.toString() == u"T"_s ? 50 : 9; });
    const QColor faceBotao = palette().color(QPalette::Button);
    for (const char *nome : {"GRAATI", "NOMDIV", "NOMSUB"})
        grGrade->SetColumnColor(QString::fromLatin1(nome), faceBotao);
    for (const auto &[campo, titulo] : {std::pair{"DUPLIC", "Sel."}, {"GRAATI", "Sit."}, {"NOMDIV", "Divisão"},
                                        {"NOMSUB", "Subdivisão"}, {"NOVREF", "Nova Referência"}})
        grGrade->SetColumnTitle(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    for (const auto &[campo, largura] : {std::pair{"DUPLIC", 4}, {"GRAATI", 4}, {"NOMDIV", 16}, {"NOMSUB", 12},
                                         {"NOVREF", 22}})
        grGrade->SetColumnWidthChars(QString::fromLatin1(campo), largura);

    novoCodigo_ = dm_->ProximoCodigo(filmat, codmat, filialNova_);
    edNovRef->setText(filialNova_ + QString::number(qint64(novoCodigo_)));
    edDesMat->setText(Campo(dm_->qr_Pro, "DESMAT"));
    edEspMat->setText(Campo(dm_->qr_Pro, "ESPMAT"));
    gra->First();

    // Accepted is reached only through a Confirma that returned true, so a nonzero result means
    // the copy went through.
    const int resultado = ExecModal(*this);
    dm_->Fecha();
    return resultado == QDialog::Accepted ? int(novoCodigo_) : 0;
}

void TfrmDuplicaProduto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ativa();
}

void TfrmDuplicaProduto::ativa()
{
    try {
        patipoRef_ = dm_->LePatipoRef();
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Erro na abertura da tabela de configuração:\r\n"_s + ExceptionText(erro), u"Erro"_s,
                      TipoMensagem::Erro);
        // With 0, Confirma refuses marked items without a new reference, the stricter of its two
        // cases.
        patipoRef_ = 0;
    }
}

// The result is false in every case, so a check can show its message, move the focus and refuse in
// one return statement.
bool TfrmDuplicaProduto::aviso(const QString &texto, QWidget *foco)
{
    ExibeMensagem(texto, kAviso, TipoMensagem::Aviso);
    if (foco)
        foco->setFocus();
    return false;
}

bool TfrmDuplicaProduto::Confirma()
{
    // showEvent reads patipoRef_; a call made without showing the dialog has to read it here.
    if (!isVisible())
        ativa();
    // a code the counter could not give is never used (the generator said why)
    if (novoCodigo_ < 1)
        return aviso(u"Não foi possível obter o código do novo produto!"_s, btCancelar);
    const QString referencia = edNovRef->text().trimmed();
    if (referencia.isEmpty())
        return aviso(u"Informe a referência básica para o novo produto!"_s, edNovRef);
    if (edDesMat->text().trimmed().isEmpty())
        return aviso(u"Informe a descrição do novo produto!"_s, edDesMat);

    QList<ItemDuplicacao> itens;
    bool todos = true;
    try {
        // The basic reference must be free both as a product's REFBAS and as a grade item's
        // REFPRO.
        if (dm_->ContaReferencias(u"TT_PRO"_s, u"REFBAS"_s, referencia) >= 1)
            return aviso(u"Referência básica "_s + referencia + u" já existe!"_s, edNovRef);
        if (dm_->ContaReferencias(u"TT_GRA"_s, u"REFPRO"_s, referencia) >= 1)
            return aviso(u"Referência "_s + referencia + u" já utilizada como referência de grade para outro produto!"_s,
                         edNovRef);
        Query *gra = dm_->qr_Gra;
        // Posts the row still being edited, so the loop reads the mark and reference just typed.
        if (gra->Editing())
            gra->Post();
        const int atual = gra->RecNo();
        for (gra->First(); !gra->Eof(); gra->Next()) {
            if (Campo(gra, "DUPLIC") != u"T"_s) {
                todos = false;
                continue;
            }
            const QString nova = Campo(gra, "NOVREF").trimmed();
            if (!nova.isEmpty() && dm_->ContaReferencias(u"TT_GRA"_s, u"REFPRO"_s, nova) > 0) {
                gra->SetRecNo(atual);
                return aviso(u"Referência "_s + nova + u" já existe!"_s, grGrade);
            }
            // An empty new reference passes only when patipoRef_ is 2 or 3; unmarked rows never
            // get this far.
            if (nova.isEmpty() && patipoRef_ != 2 && patipoRef_ != 3) {
                gra->SetRecNo(atual);
                return aviso(u"Existem itens de grade sem referência."_s, grGrade);
            }
            itens.append({gra->FieldByName(u"CODCOR"_s).AsInteger(), gra->FieldByName(u"CODTAM"_s).AsInteger(), nova});
        }
        if (atual > 0)
            gra->SetRecNo(atual);
    } catch (const std::exception &erro) {
        ExibeMensagem(ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    if (itens.isEmpty())
        return aviso(u"Selecione ao menos um item de grade!"_s, grGrade);

    // Pads the code on the left to five characters: 123 becomes two spaces and "123". A longer
    // code is not cut.
    const QString codmatNovo = QString::number(qint64(novoCodigo_)).rightJustified(5, u' ');
    try {
        // Lives only inside the try block, so it is already destroyed when a handler opens its
        // message.
        WaitCursor espera;
        const QStringList comandos =
            dm_->MontaComandos(filmatOrigem_, codmatOrigem_, filialNova_, codmatNovo, referencia, edDesMat->text(),
                               edEspMat->text(), itens, todos);
        mmLog->clear();
        dm_->ExecutaComandos(comandos, [this](const QString &texto) { mmLog->insertPlainText(texto); });
    } catch (const std::exception &erro) {
        const QString contexto = u"Erro ao duplicar produto!\r\n"_s;
        // The cast gives null for an exception that is not a database error; that case, or a
        // missing error form, falls back to the plain message.
        auto *banco = dynamic_cast<const EDatabaseError *>(&erro);
        if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia(); formulario && banco)
            formulario->TrataExcecao(this, erro, contexto);
        else
            ExibeMensagem(contexto + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    return true;
}

// Passes each row's current DUPLIC to novoValor and posts the answer, then returns to the row the
// user was on. A pending edit is posted first so that moving through the rows starts from a
// settled one.
void TfrmDuplicaProduto::defineSelecao(const std::function<QString(const QString &)> &novoValor)
{
    Query *gra = dm_->qr_Gra;
    if (!gra->Active())
        return;
    if (gra->Editing())
        gra->Post();
    const int atual = gra->RecNo();
    for (gra->First(); !gra->Eof(); gra->Next()) {
        gra->Edit();
        gra->FieldByName(u"DUPLIC"_s).SetAsString(novoValor(Campo(gra, "DUPLIC")));
        gra->Post();
    }
    if (atual > 0)
        gra->SetRecNo(atual);
}

void TfrmDuplicaProduto::InverteSelecao()
{
    // Any value other than "T", an empty one included, counts as unmarked and becomes "T".
    defineSelecao([](const QString &v) { return v == u"T"_s ? u"F"_s : u"T"_s; });
}

void TfrmDuplicaProduto::MarcaTodas()
{
    defineSelecao([](const QString &) { return u"T"_s; });
}

void TfrmDuplicaProduto::DesmarcaTodas()
{
    defineSelecao([](const QString &) { return u"F"_s; });
}

bool TfrmDuplicaProduto::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys of other windows, and objects that are not widgets, pass through untouched.
    if (!widget || widget->window() != this)
        return false;
    auto *tecla = static_cast<QKeyEvent *>(event);
    switch (tecla->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F12:
        // Goes through click() so that F12 follows the same path as the button; the key is
        // consumed even while OK is disabled.
        if (btOK->isEnabled())
            btOK->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid, its inner widgets and push buttons handle Enter themselves; elsewhere it moves
        // the focus on like Tab, tool buttons included.
        if (widget == grGrade || grGrade->isAncestorOf(widget) || qobject_cast<QPushButton *>(widget))
            return false;
        focusNextChild();
        return true;
    default:
        return false;
    }
}

void RegistraFormulariosDuplicacao()
{
    // The name must match the one the dialog's constructor looks up.
    RegistraObjeto(u"dmDuplicaProduto"_s, [](QObject *owner) { return new TdmDuplicaProduto(SharedDatabase(), owner); });
    RegistraFormulario(u"frmDuplicaProduto"_s, [](QWidget *parent) { return new TfrmDuplicaProduto(parent); });
}
