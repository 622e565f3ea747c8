// The graphic DAV print as the printer receives it: the texts and values of both prints read
// back from the PDF, the delivery-type column switched off by the configuration, a DAV of
// services only, two data modules printing two DAVs, and the handlers layouts bind by name.
#include "documents/ljrhiorc.h"

#include "dav_fixture.h"
#include "documents/datasource.h"
#include "documents/ljdhiorc.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "support/print.h"
#include "support/testdb.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <functional>


namespace {

// The DAV printed with its own report form bound to the data module: the text of the PDF.
QString Imprime(TdmHistoricoOrcamento &dados, const QString &copia, int *paginas = nullptr,
                const std::function<void(TfrmImpMovDav &)> &prepara = {})
{
    TfrmImpMovDav form;
    SetDMFormReport(form, dados);
    form.dsGraficoDAVCreate();
    if (prepara)
        prepara(form);
    PrinterFolderFixture impressora;
    QString job;
    Print(form.rpGraficoDAV->Run(), false, &job);
    KeepPrint(job, copia);
    PrintedPdf pdf(job);
    if (paginas)
        *paginas = pdf.PageCount();
    return pdf.Text();
}

// For comparisons that do not depend on how the PDF reader spaces the columns or joins letters:
// the text with each run of blanks made one blank and the reader's ligatures as letters
QString Simples(const QString &texto)
{
    return QString(texto)
        .replace(QRegularExpression(u"\\s+"_s), u" "_s)
        .replace(QChar(0xFB01), u"fi"_s)
        .replace(QChar(0xFB02), u"fl"_s);
}

} // namespace

class ImpressaoDavTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = AbreBancoDav(u"impressao_dav"_s);
        report::SetRichTextConverter([](const QString &rtf) { return ConverteRTFTexto(rtf); });
    }
    static void TearDownTestSuite()
    {
        report::SetRichTextConverter({});
        delete suite;
        suite = nullptr;
    }
    static DatabaseSuite *suite;
};
DatabaseSuite *ImpressaoDavTest::suite = nullptr;

TEST_F(ImpressaoDavTest, AutomaticPrintHoldsTheDocumentTheItemsAndThePayment)
{
    TdmHistoricoOrcamento dados(suite->Db());
    dados.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    int paginas = 0;
    const QString texto = Simples(Imprime(dados, u"dav_automatica"_s, &paginas));
    EXPECT_EQ(paginas, 1);
    for (const QString &esperado : {
             u"DOCUMENTO AUXILIAR DE VENDA – ORCAMENTO"_s,
             u"NÃO É DOCUMENTO FISCAL - NÃO É VÁLIDO COMO RECIBO E COMO GARANTIA DE MERCADORIA - NÃO COMPROVA PAGAMENTO"_s,
             u"Nº do Documento: 0000000900"_s, u"Nº do Documento Fiscal:"_s, u"2001 - 1 - 001"_s,
             u"2002 - 1 - 001"_s, u"Identificação do Estabelecimento Emitente"_s,
             u"Denominação: LOJAS LOJARA COMERCIO LTDA"_s, u"CNPJ: 12345678000190"_s, u"Fone: (11) 3222-1000"_s,
             u"Data de Emissão:"_s, u"Identificação do Destinatário"_s, u"Nome: MARIANA"_s,
             u"CNPJ/CPF: 111.222.333-44"_s,
             // the column titles and the items in their groups, each with its total
             u"Código Descrição: UN Qtd. Vlr. unit. Vlr.Total Tipo de Entrega Localização"_s,
             u"BER800-PT-M BERMUDA SARJA BOLSO FACA"_s, u"Cancelado Total Líquido 79,90"_s,
             // a long description wraps under its column
             u"CAM100-PT-M CAMISETA BÁSICA MALHA 100% ALGODÃO UN 2 49,90 99,80 Entrega Direta A1, PRAT 3 ARAPUÃ BÁSICOS"_s,
             u"COP'700 COPO D'AGUA VIDRO 300 ML"_s, u"UN 3 0,00 0,00"_s, u"Em aberto Total Líquido 99,80"_s,
             u"CAL200-AZ-M"_s, u"150,00 150,00 Loja Entrega"_s, u"BON300"_s, u"39,90 39,90 Cliente Leva"_s,
             u"Faturado/Vendido Total Líquido 189,90"_s,
             // the service under its item
             u"Serviço Valor do Serviço AJUSTE DE BAINHA 25,00 Valor Total Serviços 25,00"_s,
             u"Total Bruto:"_s, u"Desconto"_s, u"Acréscimo"_s, u"Frete: 15,00"_s, u"Total Líquido: 329,60"_s,
             // payment
             u"Condições de Pagamento"_s, u"Plano: CARTÃO EM 3 VEZES"_s, u"1ª Parcela 15/03/2030"_s,
             u"Desc/Acr $0,00"_s, u"1ª Parcela $100,00"_s, u"Nº Vezes 2 x Demais Parcelas $114,80"_s,
             u"Total $329,60"_s, u"Aprovação Reprovado"_s, u"Vendedor: JOÃO VENDEDOR"_s,
             u"Supervisor: CLÁUDIA SUPERVISORA"_s, u"Entrega:"_s, u"Endereço.: AVENIDA PAULISTA"_s, u"Número: 900"_s,
             u"Bairro...: BELA VISTA"_s, u"Complemento..: CONJ 41"_s, u"Próximo a..: PERTO DO MASP"_s,
             u"Cep...: 01310 - 100"_s, u"Cidade: SÃO PAULO"_s, u"UF: SP"_s, u"Placa: ABC1D23"_s, u"Km: 12345"_s,
             u"E-mail: mariana@example.com"_s, u"Observação: ENTREGAR NO PORTÃO LATERAL."_s,
             u"Outras sugestões de pagamentos"_s, u"Plano Data 1ª Parcela 1ª Parcela Nº Vezes Demais Parcelas"_s,
             u"JOÃO VENDEDOR"_s, u"MARIANA COSTA"_s, u"É vedada a autenticação deste documento"_s,
             u"Página 1 de 1"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n--- in ---\n" << texto.toStdString();
    // no additional services in the automatic print
    EXPECT_FALSE(texto.contains(u"Serviço Adicional"_s));
    EXPECT_FALSE(texto.contains(u"GARANTIA ESTENDIDA"_s));
}

TEST_F(ImpressaoDavTest, HistoryPrintHoldsOnlyTheChosenItemsAndTheirAdditionalServices)
{
    TdmHistoricoOrcamento dados(suite->Db());
    dados.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s, {1, 4});
    const QString texto = Simples(Imprime(dados, u"dav_historico"_s));
    for (const QString &esperado : {
             u"CAM100-PT-M"_s, u"A1 / PRAT 3"_s, u"BER800-PT-M"_s,
             u"Serviço Adicional Valor do Serviço Adicional Número de Série do Produto Vinculado"_s,
             u"GARANTIA ESTENDIDA - 12 mês(es) 59,90 SN-7788 Valor Total Serviços Adicional 59,90"_s,
             u"GARANTIA ESTENDIDA - Sem Garantia 20,00 SN-4455 Valor Total Serviços Adicional 20,00"_s,
             u"AJUSTE DE BAINHA"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n--- in ---\n" << texto.toStdString();
    for (const QString &ausente : {u"CAL200"_s, u"BON300"_s, u"COP'700"_s, u"SEGURO ROUBO"_s})
        EXPECT_FALSE(texto.contains(ausente)) << ausente.toStdString();
}

TEST_F(ImpressaoDavTest, WithoutDeliverySendingTheDeliveryTypeIsNotPrinted)
{
    suite->Exec(u"UPDATE tt_cfg SET enviar_entrega = 'F'"_s);
    TdmHistoricoOrcamento dados(suite->Db());
    dados.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    const QString texto = Simples(Imprime(dados, u"dav_sem_entrega"_s));
    suite->Exec(u"UPDATE tt_cfg SET enviar_entrega = 'T'"_s);
    EXPECT_FALSE(texto.contains(u"Tipo de Entrega"_s));
    EXPECT_FALSE(texto.contains(u"Entrega Direta"_s));
    EXPECT_TRUE(texto.contains(u"Localização"_s));
    EXPECT_TRUE(texto.contains(u"CAM100-PT-M"_s));
}

TEST_F(ImpressaoDavTest, ADavOfServicesOnlyPrintsNoItemRows)
{
    TdmHistoricoOrcamento dados(suite->Db());
    dados.InicializaQuery(u"001"_s, u"S"_s, u"00000901"_s);
    const QString texto = Simples(Imprime(dados, u"dav_servicos"_s));
    EXPECT_TRUE(texto.contains(u"DOCUMENTO AUXILIAR DE VENDA – ORDEM DE SERVICO"_s));
    EXPECT_TRUE(texto.contains(u"Nº do Documento: 0000000901"_s));
    EXPECT_FALSE(texto.contains(u"Total Líquido 25,00"_s));
    // its service hangs under an item it does not have
    EXPECT_FALSE(texto.contains(u"AJUSTE DE BAINHA"_s));
    EXPECT_FALSE(texto.contains(u"Serviço Valor do Serviço"_s));
}

TEST_F(ImpressaoDavTest, TwoDataModulesPrintTwoDavsEachWithItsOwnData)
{
    TdmHistoricoOrcamento um(suite->Db()), outro(suite->Geral());
    um.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    outro.InicializaQuery(u"001"_s, u"O"_s, u"00000123"_s);
    // both report forms exist at once, each bound to its own module
    TfrmImpMovDav a, b;
    SetDMFormReport(a, um);
    SetDMFormReport(b, outro);
    EXPECT_EQ(a.plOrderPedido->DataSet(), um.qrPedido);
    EXPECT_EQ(b.plOrderItens->DataSet(), outro.qrdyn_Item);
    EXPECT_EQ(a.plIDFCFG->DataSet(), nullptr);   // not a data source of the module
    const QString primeiro = Simples(a.rpGraficoDAV->Run().PageTexts(0).join(u' '));
    const QString segundo = Simples(b.rpGraficoDAV->Run().PageTexts(0).join(u' '));
    EXPECT_TRUE(primeiro.contains(u"0000000900"_s));
    EXPECT_TRUE(primeiro.contains(u"MARIANA"_s));
    EXPECT_FALSE(primeiro.contains(u"JOSE DA SILVA"_s));
    EXPECT_TRUE(segundo.contains(u"0000000123"_s));
    EXPECT_TRUE(segundo.contains(u"JOSE DA SILVA"_s));
    EXPECT_TRUE(segundo.contains(u"AJUSTE DE BAINHA"_s));
    EXPECT_FALSE(segundo.contains(u"MARIANA"_s));
}

// The demo store's DAVs print sensible figures: an item's total is its quantity times its price,
// the totals add up, and the customer's surname comes once after the given names.
TEST_F(ImpressaoDavTest, TheDemoStoresDavPrintsItsItemsTotalsAndTheCustomerOnce)
{
    TdmHistoricoOrcamento dados(suite->Db());
    dados.InicializaQuery(u"001"_s, u"O"_s, u"00000123"_s);
    const QString texto = Simples(Imprime(dados, u"dav_demo_123"_s));
    EXPECT_TRUE(texto.contains(u" 2 49,90 99,80 "_s)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u" 1 159,90 159,90 "_s)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"39,80"_s));
    EXPECT_TRUE(texto.contains(u"284,70"_s));
    EXPECT_TRUE(texto.contains(u"JOSE DA SILVA"_s));
    EXPECT_FALSE(texto.contains(u"SILVA SILVA"_s));
}

TEST_F(ImpressaoDavTest, HandlersLayoutsBindByName)
{
    // the approval text of each APROVA; any other value leaves the variable's own text
    const struct {
        const char *aprova, *antes, *depois;
    } aprovacoes[] = {{"A", "", "Aprovado"}, {"E", "", "Em Aberto"}, {"R", "", "Reprovado"}, {"", "x", "x"},
                      {"Z", "x", "x"}};
    for (const auto &c : aprovacoes) {
        Query q(&suite->Db());
        q.SQL().SetText(u"SELECT CAST(:A AS CHAR(1)) AS APROVA"_s);
        q.ParamByName(u"A"_s).SetAsString(QString::fromLatin1(c.aprova));
        q.Open();
        TfrmImpMovDav form;
        form.plOrderPedido->SetDataSet(&q);
        QString texto = QString::fromLatin1(c.antes);
        form.ppVarAprovaGetText(texto);
        EXPECT_EQ(texto, QString::fromLatin1(c.depois)) << c.aprova;
    }

    // services filtered to the item printing; an item without number filters on "0"
    TdmHistoricoOrcamento dados(suite->Db());
    dados.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s, {1, 4});
    const struct {
        const char *numite, *servicos, *adicionais;
    } filtros[] = {{"1", "SERITE = '1'", "NUMITE = 1"}, {"", "SERITE = '0'", "NUMITE = 0"}};
    for (const auto &c : filtros) {
        Query item(&suite->Db());
        item.SQL().SetText(u"SELECT CAST(NULLIF(:N, '') AS INTEGER) AS NUMITE"_s);
        item.ParamByName(u"N"_s).SetAsString(QString::fromLatin1(c.numite));
        item.Open();
        TfrmImpMovDav form;
        SetDMFormReport(form, dados);
        form.plOrderItens->SetDataSet(&item);
        form.SubServicoPrint();
        form.SubServicoAdicionalPrint();
        EXPECT_EQ(dados.qr_Servicos->Filter(), QString::fromLatin1(c.servicos));
        EXPECT_EQ(dados.qr_SrvAdicionais->Filter(), QString::fromLatin1(c.adicionais));
        EXPECT_EQ(dados.qr_Servicos->RecordCount(), QString::fromLatin1(c.numite) == u"1"_s ? 1 : 0);
        EXPECT_EQ(dados.qr_SrvAdicionais->RecordCount(), QString::fromLatin1(c.numite) == u"1"_s ? 1 : 0);
    }

    // a layout binding the gross total's calculation leaves the cancelled items out, and the
    // DAV total adds the items' services to it
    dados.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    const QString texto = Simples(Imprime(dados, u"dav_total_bruto"_s, nullptr, [](TfrmImpMovDav &form) {
        report::Element *bruto = form.rpGraficoDAV->FindElement(u"ppVarTotalBruto"_s);
        bruto->onCalc = u"ppVarTotalBrutoOldOnCalc"_s;
        report::Element *orc = form.rpGraficoDAV->FindElement(u"ppVarTotalOrc"_s);
        orc->visible = true;
        orc->onBeforePrint = u"ppVarTotalOrcPrint"_s;
    }));
    // 99,80 + 0 + 150,00 + 39,90: the bermuda (79,90) is cancelled
    EXPECT_TRUE(texto.contains(u"Total Bruto: 289,70"_s)) << texto.toStdString();
}
