// TfrmProduto: the fiscal codes of the product row and their checks as the user types: the NCM
// (complete code or genus, active, offering its tax model), the CEST codes the NCM allows, the
// service code, the ANP code of fuels, the PIS and COFINS situations kept equal, the federal
// numbers that may not be negative and the MP-of-goods note. Typed codes reach SQL bound or
// quoted, never pasted as typed.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "products/ljdcdpro.h"
#include "products/ljflcncm.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QString>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// No product row: closed, or empty and not being inserted (a new product's row is in insert).
bool SemLinha(const Query &q) { return !q.Active() || (q.IsEmpty() && !q.Editing()); }

const QString kAviso = u"Aviso"_s;
const QString kInvalido = u"Código Inválido"_s;
const QString kDesativado = u"Este código está desativado!"_s;

// The federal numbers that may not be negative: field, control, message.
struct NaoNegativo {
    // The first name is matched against the field name the caller passes, the second is an object
    // name given to findChild, so both must follow the dataset and the form exactly.
    const char *campo, *controle;
    // UTF-16 literals let the table stay plain constant data; the QString is built at the moment
    // the message is shown.
    const char16_t *mensagem;
};
const NaoNegativo kNaoNegativos[] = {
    {"VLRPIS", "DB_VLRPIS", u"A alíquota de PIS por valor não pode ser negativa."},
    {"VLRCOF", "DB_VLRCOF", u"A alíquota de COFINS por valor não pode ser negativa."},
    {"VENPIS", "DB_VENPIS", u"% de PIS para Venda não pode ser negativa."},
    {"VENCOF", "DB_VENCOF", u"% de COFINS para Venda não pode ser negativa."},
    {"VENPISIMP", "DBVENPISIMP", u"% PIS na Importação não pode ser negativa."},
    {"VENCOFIMP", "DBVENCOFIMP", u"% COFINS na Importação não pode ser negativa."},
    {"PER_II", "DBPER_II", u"% de Imposto sobre Importação não pode ser negativa."},
};

// The situation pairs kept equal: a field, its pair, the pair's control.
struct Par {
    // The pair's control is needed because the copied value is written to the field, and the combo
    // showing it has to be refreshed separately.
    const char *campo, *outro, *controleOutro;
};
// Each pair stands twice, once in each direction, so leaving either control carries its value to
// the other. A new pair needs both rows.
const Par kPares[] = {
    {"SITPIS", "SITCOF", "cb_SITCOF"},
    {"SITCOF", "SITPIS", "cb_SITPIS"},
    {"SITPISCOM", "SITCOFCOM", "DBSITCOFCOM"},
    {"SITCOFCOM", "SITPISCOM", "DBSITPISCOM"},
};

} // namespace

// ---------------------------------------------------------------- NCM

void TfrmProduto::cd_CodNCMExit()
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    auto *edit = findChild<QLineEdit *>(u"cd_CodNCM"_s);
    const QString codigo = edit->text().trimmed();
    Field &codncm = p.FieldByName(u"CODNCM"_s);
    // An already null field returns first, so leaving an empty control does not put an untouched
    // row into edit.
    const auto limpa = [&p, &codncm] {
        if (codncm.IsNull())
            return;
        if (!p.Editing())
            p.Edit();
        codncm.Clear();
    };
    // Runs on every return below, so the remembered code is what the row ended with, whether
    // accepted or cleared. The comparison near the end still sees the code of the previous exit.
    const auto fim = qScopeGuard([this, &codncm] { ncmAnterior_ = codncm.AsString().trimmed(); });
    // Emptying the code is allowed: no message, but the CEST list has to follow it.
    if (codigo.isEmpty()) {
        limpa();
        PreencheCEST(QString());
        return;
    }
    // Complete codes have 8 characters and a genus has 2. "8471", with 4, is refused here without
    // a query.
    if (codigo.size() != 8 && codigo.size() != 2) {
        ExibeMensagem(kInvalido, kAviso, TipoMensagem::Aviso);
        limpa();
        PreencheCEST(QString());
        return;
    }
    // the typed code is bound: an apostrophe is a code that does not exist
    Query ncm(&SharedDatabase());
    ncm.SQL().SetText(u"SELECT CODNCM, NOMNCM, FLGATI FROM TT_NCM WHERE CODNCM = :CODNCM"_s);
    ncm.ParamByName(u"CODNCM"_s).SetAsString(codigo);
    ncm.Open();
    if (ncm.IsEmpty()) {
        ExibeMensagem(kInvalido, kAviso, TipoMensagem::Aviso);
        limpa();
        PreencheCEST(QString());
        return;
    }
    // Just the value "F" refuses the code; anything else in the flag lets it through.
    if (ncm.FieldByName(u"FLGATI"_s).AsString() == u"F"_s) {
        ExibeMensagem(kDesativado, kAviso, TipoMensagem::Aviso);
        limpa();
        PreencheCEST(QString());
        return;
    }
    // Comparing first keeps a browsed row out of edit when the user merely passes through the
    // control.
    if (codncm.AsString().trimmed() != codigo) {
        if (!p.Editing())
            p.Edit();
        codncm.SetAsString(codigo);
    }
    // The tax model is offered on every accepted exit, even when the code did not change. The CEST
    // list is rebuilt just when the code differs from the previous exit.
    AplicaModeloNCM(2, codigo);
    if (codigo != ncmAnterior_)
        PreencheCEST(codigo);
}

void TfrmProduto::cd_CodNCMCustomDlg()
{
    Query &p = *dm_->Produto;
    const QString atual = !SemLinha(p) ? p.FieldByName(u"CODNCM"_s).AsString() : QString();
    // The form is a QWidget child of this one but owned by the pointer: it is destroyed when the
    // method ends, after the chosen code has been written, and leaves its parent by itself.
    auto tabela = std::make_unique<TfrmNCM>(this);
    tabela->setWindowFlag(Qt::Window);
    tabela->hide();
    DefineNCM(tabela->SelecionaNCM(atual, this));
}

// Writes a code picked from the table without looking it up. It applies the same 8 or 2 length
// rule as the exit check but silently: an empty or odd-sized text leaves the row alone.
void TfrmProduto::DefineNCM(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.size() != 8 && c.size() != 2)
        return;
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"CODNCM"_s).SetAsString(c);
    // The field was written from code, so the control must be told to show it. ncmAnterior_ is not
    // updated here, so the next exit from the control sees a changed code and rebuilds the CEST
    // list.
    if (auto *e = findChild<DBEdit *>(u"cd_CodNCM"_s))
        e->Refresh();
}

// ---------------------------------------------------------------- CEST

void TfrmProduto::tsImpostosComplementoShow()
{
    Query &p = *dm_->Produto;
    PreencheCEST(!SemLinha(p) ? p.FieldByName(u"CODNCM"_s).AsString().trimmed() : QString());
}

// Rebuilds the CEST list for an NCM. The stored NCM is the prefix and the given one the whole
// text: an entry for "8471" fits product code "84713012", and an entry "*" fits any code. It needs
// a row in edit, because it may clear the CEST field.
void TfrmProduto::PreencheCEST(const QString &codncm)
{
    Query &p = *dm_->Produto;
    if (!p.Active() || !p.Editing())
        return;
    auto *cest = findChild<DBComboBox *>(u"DBCODCES"_s);
    // the NCM goes through the quoting helper: the list takes SQL text
    PreencheComboDominioFiltro(cest, 164,
                               u"(CXN.CODNCM = '*' OR "_s + QuotedStr(codncm) + u" LIKE CXN.CODNCM||'%')"_s);
    // The NCM is tested as well as the count, since the "*" entries can fill the list even when
    // the product has no code.
    if (!codncm.trimmed().isEmpty() && cest->count() > 0) {
        cest->setEnabled(true);
        PintaFundo(cest, CorHabilitado());
        cest->Refresh();
        return;
    }
    // No CEST fits the code any more, so a value chosen under the previous NCM must not stay
    // behind a disabled control.
    if (!p.FieldByName(u"CODCES"_s).IsNull())
        p.FieldByName(u"CODCES"_s).Clear();
    cest->setCurrentIndex(-1);
    cest->setEnabled(false);
    PintaFundo(cest, CorDesabilitado());
}

void TfrmProduto::DBCODCESChange()
{
    Query &p = *dm_->Produto;
    if (!p.Active() || !p.Editing())
        return;
    auto *cest = findChild<QComboBox *>(u"DBCODCES"_s);
    // A deactivated entry is recognised by its caption alone, so this text must match what the
    // domain list appends.
    if (!cest->currentText().contains(u"--> Desativado"_s))
        return;
    ExibeMensagem(kDesativado, kAviso, TipoMensagem::Aviso);
    p.FieldByName(u"CODCES"_s).Clear();
    cest->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- service and ANP codes, class

void TfrmProduto::cbCODSRVExit()
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    const QString texto = ui->cbCODSRV->currentText();
    QString codigo;
    // The caption is the code, a blank, a dash and the description. "1401 - X" has its dash at
    // index 5 and gives "1401"; "101 - X" has it at index 4 and gives "101". Text of another shape
    // leaves the field as it was; blank text goes on and clears it.
    if (texto.size() > 5 && texto.at(5) == u'-')
        codigo = texto.left(4);
    else if (texto.size() > 4 && texto.at(4) == u'-')
        codigo = texto.left(3);
    else if (!texto.trimmed().isEmpty())
        return;
    if (!p.Editing())
        p.Edit();
    if (codigo.trimmed().isEmpty())
        p.FieldByName(u"CODSRV"_s).Clear();
    else
        p.FieldByName(u"CODSRV"_s).SetAsString(codigo.trimmed());
}

void TfrmProduto::MostraServico()
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    const QString codigo = p.FieldByName(u"CODSRV"_s).AsString().trimmed();
    if (codigo.isEmpty())
        return;
    Query &q = UsoGeral();
    q.Close();
    // The query is borrowed by reference, so it is closed on every return and not left open for
    // its next user.
    const auto fecha = qScopeGuard([&q] { q.Close(); });
    // The caption is built in the shape cbCODSRVExit takes apart. In SQL a null never satisfies
    // "<>", so a service with a null SRVATI or NIVSRV is not found either, and the combo then
    // stays as it is.
    q.SQL().Assign({u"SELECT CODSRV||' - '||DESSRV AS NOME"_s, u"  FROM TT_SRV"_s, u" WHERE SRVATI <> 'F'"_s,
                    u"   AND NIVSRV <> 1"_s, u"   AND CODSRV = :CODSRV"_s});
    q.ParamByName(u"CODSRV"_s).SetAsString(codigo);
    q.Open();
    if (q.IsEmpty())
        return;
    const QString nome = q.FieldByName(u"NOME"_s).AsString();
    // This just displays what the row holds; with signals blocked, no slot takes it for a choice
    // by the user.
    const QSignalBlocker bloqueio(ui->cbCODSRV);
    // findText needs the exact caption by default. A stored service absent from the list can still
    // be shown if the combo accepts typed text.
    const int i = ui->cbCODSRV->findText(nome);
    if (i >= 0)
        ui->cbCODSRV->setCurrentIndex(i);
    else if (ui->cbCODSRV->isEditable())
        ui->cbCODSRV->setEditText(nome);
}

void TfrmProduto::LimpaServico()
{
    // An already empty combo returns too, so the row is not put into edit for nothing.
    if (ui->cbTipo->currentIndex() != 0 || ui->cbCODSRV->currentText().isEmpty())
        return;
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"CODSRV"_s).Clear();
    const QSignalBlocker bloqueio(ui->cbCODSRV);
    ui->cbCODSRV->setCurrentIndex(-1);
    if (ui->cbCODSRV->isEditable())
        ui->cbCODSRV->setEditText(QString());
}

void TfrmProduto::DBCODANPExit()
{
    Query &p = *dm_->Produto;
    // Handles just the emptied combo, by turning the field into null; a filled one is left alone
    // here.
    if (!p.Active() || !p.Editing() || !ui->DBCODANP->currentText().trimmed().isEmpty())
        return;
    if (!p.FieldByName(u"CODANP"_s).IsNull())
        p.FieldByName(u"CODANP"_s).Clear();
}

void TfrmProduto::cbClasse1CloseUp()
{
    // Qt does not support exceptions leaving a slot, so a failure of the edit or the write is
    // shown here instead.
    try {
        Query &p = *dm_->Produto;
        if (!SemLinha(p)) {
            const QVariant classe = ui->cbClasse1->currentData();
            // Compared as text, so closing the list on the same class does not start an edit.
            if (p.FieldByName(u"CLASS1"_s).AsString() != classe.toString()) {
                if (!p.Editing())
                    p.Edit();
                p.FieldByName(u"CLASS1"_s).SetValue(classe);
            }
        }
        // Painted after the write and even without a row, so the colour follows the class just
        // chosen. It is a visual mark; nothing is refused here.
        PintaFundo(ui->DBCODANP, ClasseCombustivel() ? CorObrigatorio() : CorHabilitado());
    } catch (...) {
        MostraFalha(std::current_exception());
    }
}

// ---------------------------------------------------------------- federal taxes

void TfrmProduto::SituacaoPisCofinsExit(const QString &campo)
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    for (const Par &par : kPares) {
        if (campo != QString::fromLatin1(par.campo))
            continue;
        const QString outro = QString::fromLatin1(par.outro);
        const QVariant valor = p.FieldByName(campo).Value();
        // Equal values return before Edit. With "01" in SITPIS and "06" in SITCOF, leaving SITPIS
        // makes SITCOF "01"; leaving SITCOF afterwards finds both equal and writes nothing.
        if (p.FieldByName(outro).Value() == valor)
            return;
        if (!p.Editing())
            p.Edit();
        p.FieldByName(outro).SetValue(valor);
        // A missing control does not matter to the data: the field already holds the copied value.
        if (auto *combo = findChild<DBComboBox *>(QString::fromLatin1(par.controleOutro)))
            combo->Refresh();
        return;
    }
}

// Returns false just when the field is in the table and its value is below zero. The value stays
// in the row, so the caller must act on the result. A field not listed passes.
bool TfrmProduto::NaoNegativoExit(const QString &campo)
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return true;
    for (const NaoNegativo &n : kNaoNegativos) {
        if (campo != QString::fromLatin1(n.campo))
            continue;
        // an empty value reads as 0 and passes
        if (!(p.FieldByName(campo).AsFloat() < 0))
            return true;
        ExibeMensagem(QString::fromUtf16(n.mensagem), kAviso, TipoMensagem::Aviso);
        // Focus goes back just to a control that can take it, not to one that is disabled or on a
        // hidden page.
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(n.controle)); w && w->isEnabled() && w->isVisible())
            w->setFocus();
        return false;
    }
    return true;
}

void TfrmProduto::cbTIPMPBCloseUp()
{
    if (auto *obs = findChild<QPlainTextEdit *>(u"reOBSMPB"_s)) {
        // Enabled whatever kind was chosen, and the text already in the note is kept.
        obs->setEnabled(true);
        PintaFundo(obs, CorHabilitado());
    }
}
