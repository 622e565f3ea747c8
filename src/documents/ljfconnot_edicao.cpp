// What the user may change on a loaded document besides the customer and the addresses: the
// salespeople, the indicator and its commission, the consumer document, the observations, the
// items' salesperson, IPI legal framework and CEST, the postings, the salespeople tab; and the
// buttons that hand over to the correction letters and the financial postings.
#include "documents/ljfconnot.h"
#include "ui_ljfconnot.h"

#include "documents/ljdconnot.h"
#include "documents/ljfcdcee.h"
#include "documents/ljfvlfin.h"
#include "documents/ljucartacorrecaodfe.h"
#include "foundation/ljuenumeradores.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An open query can still hold no rows, and then there is no current record to read or edit, so
// both conditions are tested.
bool Aberta(const Query *q) { return q->Active() && !q->IsEmpty(); }

} // namespace

// ---------------------------------------------------------------- changes

void TFrmConNot::AoAlterar()
{
    // Controls also raise change signals while a document is being filled in; those must not count
    // as edits by the user, so undo is enabled only once loading is over.
    if (carregado_ && !carregando_)
        ui->btDesfaz->setEnabled(true);
}

// The last two arguments are field names, not values: the combo's single value is handed on
// together with the pair of fields that are to receive it.
void TFrmConNot::EscolheVendedor(QComboBox *combo, const char *filial, const char *codigo)
{
    Query &venda = *Dados().Venda;
    if (!Aberta(&venda))
        return;
    venda.Edit();
    TDmConsultaNota::DefineVendedor(venda, ValorComboDominio(combo), filial, codigo);
}

// The editor must really be a QPlainTextEdit, since the cast is unchecked.
void TFrmConNot::AoEditarObservacao(QWidget *editor, const char *campo)
{
    Query &venda = *Dados().Venda;
    // Filling the editor during a load also fires this handler; without the loading test the
    // record would go into edit and be rewritten with its own text.
    if (!Aberta(&venda) || !carregado_ || carregando_)
        return;
    venda.Edit();
    venda.FieldByName(QLatin1String(campo)).SetAsString(TextoParaRTF(static_cast<QPlainTextEdit *>(editor)->toPlainText()));
}

// ---------------------------------------------------------------- rows of the tabs

void TFrmConNot::ConfirmaPlaca(Query &lancamento)
{
    Field &placa = lancamento.FieldByName(u"PLACAS"_s);
    const QString nova = placa.AsString().toUpper();
    // The field is written only when upper-casing changed something, so a plate already in
    // capitals is not assigned again.
    if (nova != placa.AsString())
        placa.SetAsString(nova);
    // A blank plate, or one equal to placaAntes_, is accepted without a lookup, so a plate the
    // user did not touch is never taken away here.
    if (nova.trimmed().isEmpty() || nova == placaAntes_)
        return;
    // a plate of another customer's vehicle (or of none) does not stay, and nothing is said
    const QString codigo = PreencheEsquerda(ui->Maskcli->text().trimmed(), u' ', 6);
    // The customer code goes to the check left-padded with spaces to six characters: "123" becomes
    // three spaces and "123".
    if (Dados().PlacaDoCliente(nova, ui->Edfilcli->text(), codigo))
        return;
    // The refused plate gives way to the stored one. With no stored plate, or when the refused
    // plate is itself the stored one, the field is emptied, so a refused plate cannot remain by
    // either path.
    if (nova != placaArmazenada_.toString() && !placaArmazenada_.isNull())
        placa.SetValue(placaArmazenada_);
    else
        placa.Clear();
}

void TFrmConNot::ConfirmaItem(Query &item)
{
    // Done before the CEST check because that check has early returns, and the salesperson must be
    // set whichever of them is taken.
    TDmConsultaNota::DefineVendedor(item, item.FieldByName(u"USUVDD"_s).AsString(), "FILVDD", "CODVDD");
    Field &cest = item.FieldByName(u"CODCES"_s);
    // A code equal to cestAntes_ is let through even if it is deactivated, so an old item can be
    // edited without losing its CEST.
    if (cest.IsNull() || cest.AsString() == cestAntes_)
        return;
    const int coluna = ui->dbgItens->ColumnIndex(u"CODCES"_s);
    // Whether a code is deactivated is known here only from the text shown in the grid's combo.
    // The stored value finds the entry, then its text is searched for the mark; if the list is
    // ever worded differently, this check stops catching anything.
    for (const auto &[texto, valor] : ui->dbgItens->ComboItems(coluna))
        if (valor.toString() == cest.AsString() && texto.contains(u"--> Desativado"_s)) {
            ExibeMensagem(u"Este código está desativado!"_s, u"Aviso"_s, TipoMensagem::Aviso);
            cest.Clear();
            return;
        }
}

void TFrmConNot::ConfirmaVendedor(Query &vendedor)
{
    const QString chave = vendedor.FieldByName(u"CHAVE"_s).AsString();
    // A row whose salesperson is not chosen yet is left as it is; VerificaGravacao drops such
    // added rows before the save.
    if (chave.trimmed().isEmpty())
        return;
    const Query &venda = *Dados().Venda;
    TDmConsultaNota::DefineVendedor(vendedor, chave, "FILVDD", "CODVDD");
    // CODFIL takes the working branch, while FILVEN and SEQVEN take the branch and sequence of the
    // sale and tie the row to it. The two branches may differ.
    vendedor.FieldByName(u"CODFIL"_s).SetAsString(FilialTrabalho);
    vendedor.FieldByName(u"FILVEN"_s).SetAsString(venda.FieldByName(u"CODFIL"_s).AsString());
    vendedor.FieldByName(u"SEQVEN"_s).SetAsString(venda.FieldByName(u"SEQUEN"_s).AsString());
}

// ---------------------------------------------------------------- indicator and commission

void TFrmConNot::BuscaIndicador(const QString &filial, const QString &codigo)
{
    TDmConsultaNota &dm = Dados();
    Query &venda = *dm.Venda;
    if (!Aberta(&venda))
        return;
    // The lookup works on copies because it can change both values; what it leaves in them is what
    // gets stored and shown below.
    QString filgui = filial, codgui = codigo;
    // A missing lookup form counts as "not found" and takes the same path as an unknown code.
    const bool achou = frmAchaPar && frmAchaPar->LocalizaIndicador(filgui, codgui);
    // Both outcomes write FILGUI and CODGUI, so the record enters edit before they part.
    venda.Edit();
    if (achou) {
        DefineValorComboDominio(ui->ed_IndFil, filgui);
        venda.FieldByName(u"FILGUI"_s).SetAsString(filgui);
        venda.FieldByName(u"CODGUI"_s).SetAsString(codgui);
        dm.AbreIndicador(filgui, codgui);
        return;
    }
    // An unknown indicator must not leave half a key on the sale: both fields are cleared, the
    // partner query is closed and the name shown is emptied before the user is warned.
    venda.FieldByName(u"FILGUI"_s).Clear();
    venda.FieldByName(u"CODGUI"_s).Clear();
    dm.qr_Parceiro->Close();
    ui->ed_NomIndicador->clear();
    ExibeMensagem(u"Indicador não existe!"_s, u"Aviso"_s, TipoMensagem::Aviso);
    ui->ed_IndFil->setFocus();
}

void TFrmConNot::DBCMSINDExit()
{
    Query &venda = *Dados().Venda;
    if (!Aberta(&venda))
        return;
    venda.Edit();
    // The commission is the percentage of the sale's net value: 2.5 on 1234.56 gives 30.864, which
    // the rounding below stores as 30.86.
    const double valor = venda.FieldByName(u"CMSIND_PER"_s).AsFloat() * venda.FieldByName(u"VLRLIQ"_s).AsFloat() / 100;
    // money at cents, so a percentage left as it was gives back the stored value
    venda.FieldByName(u"CMSIND"_s).SetAsFloat(std::round(valor * 100) / 100);
}

// ---------------------------------------------------------------- salespeople tab

void TFrmConNot::btIncluiVendedorClick()
{
    TDmConsultaNota &dm = Dados();
    // The salespeople query may be empty, since this adds a row, but it must be open and there
    // must be a sale to add to.
    if (!dm.qrVendedores->Active() || !Aberta(dm.Venda))
        return;
    // the new row shows in the grid at once, for its salesperson to be chosen
    dm.qrVendedores->Append();
    // Posting a blank row gives it the inserted status with an empty CHAVE, which is how
    // VerificaGravacao recognises and removes it if nobody is chosen.
    dm.qrVendedores->Post();
    ui->dbgVendedores->setFocus();
}

void TFrmConNot::btExcluiVendedorClick()
{
    Query *vendedores = Dados().qrVendedores;
    if (!vendedores->Active() || vendedores->IsEmpty())
        return;
    vendedores->Delete();
    // The deletion is reported explicitly so that undo becomes available.
    AoAlterar();
}

// ---------------------------------------------------------------- correction letters

void TFrmConNot::btIncluiCartaClick()
{
    TDmConsultaNota &dm = Dados();
    Query &venda = *dm.Venda;
    if (!Aberta(&venda))
        return;
    // The model is tested before the authorisation flag, so a document of another model gets the
    // message that fits it.
    if (TEnum::ModeloDocumento(venda.FieldByName(u"MODNOT"_s).AsString()) != TModeloDocumento::NFe) {
        ExibeMensagem(u"Inclusão não permitida.\r\nMotivo: modelo da Nota não definido com NF-e."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return;
    }
    // The flag is compared after trimming, so a value padded with spaces still matches "1".
    if (venda.FieldByName(u"FLGNFE"_s).AsString().trimmed() != u"1"_s) {
        ExibeMensagem(u"Inclusão não permitida.\r\nMotivo: necessário que NF-e esteja autorizada."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return;
    }
    // The dialog lives on the stack, and the global pointer refers to it just for the modal run;
    // it is reset afterwards because the object is destroyed when this method ends.
    TfrmCartaCorrecao dialogo(dm, this);
    frmCartaCorrecao = &dialogo;
    ExecModal(dialogo);
    frmCartaCorrecao = nullptr;
    // however the dialog was left, a letter it did not record is not kept
    Query &cartas = *dm.qrCartaConsulta;
    if (cartas.Editing())
        cartas.Cancel();
}

void TFrmConNot::btImprimeCartaClick()
{
    TDmConsultaNota &dm = Dados();
    Query &cartas = *dm.qrCartaConsulta;
    // Printing needs a current letter with a filled SEQUEN and an open sale, because the call
    // below takes its arguments from both records.
    if (!cartas.Active() || cartas.IsEmpty() || cartas.FieldByName(u"SEQUEN"_s).AsString().trimmed().isEmpty()
        || !Aberta(dm.Venda))
        return;
    if (MensageriaNFe) {
        ExibeMensagem(u"Opção não disponível para Mensageria "_s + TEnum::MensageriaParaTexto(1) + u"."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return;
    }
    const Query &venda = *dm.Venda;
    // A failure to create the letter object or to print it ends in a message here instead of
    // escaping into the event loop. The unique_ptr frees the object on both paths.
    try {
        std::unique_ptr<TCartaCorrecaoDFe> carta = CriaCartaCorrecaoDaSessao();
        carta->ImprimeEvento(venda.FieldByName(u"CODFIL"_s).AsString(), venda.FieldByName(u"NUMECF"_s).AsString(),
                             RetornoCartaCorrecao, cartas.FieldByName(u"PROTOC"_s).AsString(),
                             venda.FieldByName(u"NUMNOT"_s).AsString(), venda.FieldByName(u"CODSER"_s).AsString());
        // Reached only when ImprimeEvento returned without throwing.
        ExibeMensagem(u"Impressão realizada com sucesso."_s, u"Informação"_s, TipoMensagem::Informacao);
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Não foi possível imprimir a Carta de Correção.\r\nMotivo: "_s + ExceptionText(erro), u"Erro"_s,
                      TipoMensagem::Erro);
    }
}

// ---------------------------------------------------------------- financial postings

void TFrmConNot::btnFinanceiroClick()
{
    const Query &venda = *Dados().Venda;
    if (!Aberta(&venda))
        return;
    // A window that already exists is reused. Otherwise a temporary one is made, owned by the
    // local pointer and destroyed on return, so it lasts no longer than the ExibeLancamentos call.
    TfrmVisualisaLctosFinanceiros *financeiro = frmVisualisaLctosFinanceiros;
    std::unique_ptr<TfrmVisualisaLctosFinanceiros> proprio;
    if (!financeiro) {
        proprio = std::make_unique<TfrmVisualisaLctosFinanceiros>();
        financeiro = proprio.get();
    }
    financeiro->ExibeLancamentos(u"REC"_s, venda.FieldByName(u"CODFIL"_s).AsString(),
                                 venda.FieldByName(u"SEQUEN"_s).AsString(), QString(), QString());
}
