// The label screen's printing: the list's labels through the report viewer (a preview, or
// straight to the printer), and the labels of one grade item printed for another screen.
#include "shipping/ljfetqpr.h"
#include "ui_ljfetqpr.h"

#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "shell/ljddomin.h"
#include "shell/ljfrelat.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfretiq.h"

#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

const QString kInformeFormato = u"Informe o formato da etiqueta"_s;
const QString kInformeProduto = u"Informe ao menos um produto!"_s;
const QString kInformeQuantidade = u"Informe a quantidade para cada produto!"_s;
// The label layouts are kept outside the program: the viewer does not edit them, and says
// which permission by its number and name.
const QString kEdicaoNaoPermitida = u"235 - Etiquetas de Produtos"_s;

}  // namespace

void TfrmEtiquetasProd::btImprimeClick()
{
    Imprime(true, ValorComboDominio(ui->cbFormato));
}

void TfrmEtiquetasProd::Imprime(bool interativo, const QString &formato, const QString &arquivoLayout)
{
    TdmEtiquetasProd &d = Dados();
    Query &lista = *d.DinProduto;
    if (interativo) {
        if (formato.trimmed().isEmpty()) {
            ShowMessageBox(kInformeFormato, TituloSistema, mb::OK);
            return;
        }
        focusNextChild();   // leaves the grid's cell being edited
    }
    if (lista.Active() && lista.Editing())
        lista.Post();
    if (!lista.Active() || lista.IsEmpty()) {
        ExibeMensagem(kInformeProduto, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    const int atual = lista.RecNo();
    int semQuantidade = 0;
    {
        const QSignalBlocker quieta(lista);
        for (lista.First(); !lista.Eof() && !semQuantidade; lista.Next())
            if (lista.FieldByName(u"QTDETI"_s).IsNull())
                semQuantidade = lista.RecNo();
    }
    if (semQuantidade) {
        lista.SetRecNo(semQuantidade);   // the row to correct
        ExibeMensagem(kInformeQuantidade, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    lista.SetRecNo(atual);
    const QString arquivo = arquivoLayout.isEmpty() ? ArquivoLayoutEtiqueta(formato) : arquivoLayout;

    // The list stays still while its labels are made and printed; the labels go with the print.
    ui->pnlGrid->setEnabled(false);
    const auto fim = qScopeGuard([&] {
        d.qrImpressao->AfterScroll = nullptr;
        d.FechaImpressao();
        ui->pnlGrid->setEnabled(true);
        if (lista.Active() && atual > 0)
            lista.SetRecNo(atual);
    });
    d.AbreImpressao();
    d.MontaEtiquetas();
    d.qrImpressao->AfterScroll = [&d](Query &) { d.qrImpressaoAfterScroll(); };

    TdmEtiquetasProd *dados = &d;
    TFRMRELATORIOS visualizador(
        this,
        [dados] {
            return static_cast<TFormRelatorio *>(new TfrmEtiquetasProdutos(
                dados->qrImpressao, dados->qr_CaracterizacaoPro, dados->qr_CaracterizacaoGra,
                dados->qr_CaracterizacaoCli, dados->qr_CaracterizacaoEnd));
        },
        frmEtiquetasProdutos, u"rpEtiquetasProd"_s, u"dsgEtiquetasProd"_s, arquivo, QString(), QString(), QString(),
        QString(), QString(), QString(), false, true, kEdicaoNaoPermitida);
    if (interativo)
        ExecModal(visualizador);
    else
        report::Print(visualizador.Documento(), false);
}

void TfrmEtiquetasProd::ImprimeEtiquetasProduto(const QString &referencia, const QString &formato, int quantidade)
{
    // a layout that cannot print stops here, before anything is asked
    const QString arquivo = ArquivoLayoutEtiqueta(formato);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
    SetSelecao(kSelecaoNenhuma);
    btPesquisaClick();
    Query &lista = *Dados().DinProduto;
    if (!lista.Active())
        return;
    if (!lista.Editing())
        lista.Append();
    lista.FieldByName(u"REFPRO"_s).SetAsString(referencia);
    DBREFPROExit();
    if (!lista.Editing())
        lista.Edit();
    lista.FieldByName(u"QTDETI"_s).SetAsInteger(quantidade);
    lista.Post();
    MostraDetalhe();
    DefineValorComboDominio(ui->cbFormato, formato);
    Imprime(false, formato, arquivo);
}

void ImprimeEtiquetasDoProduto(const QString &referencia, const QString &formato, int quantidade)
{
    TdmEtiquetasProd dados(SessionConnection());
    TfrmEtiquetasProd tela(dados, nullptr);
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.ImprimeEtiquetasProduto(referencia, formato, quantidade);
}
