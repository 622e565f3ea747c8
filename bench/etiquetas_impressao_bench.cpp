// Product labels to PDF: a batch of 10,000 labels (500 list rows of 20 labels each, the demo
// store's grade items over and over) filled into the print buffer and printed into a printer
// folder, with the built-in layout and with a layout file that prints characteristic values;
// labels per second and the statements the characteristics ran per label; the filling of the
// buffer alone. As the baseline, the same number of rows printed by a report of one text field
// per detail band.
// Run only these with: bench/run.sh --benchmark_filter=EtiquetasPdf
#include "conexoes_sessao.h"
#include "foundation/ljufnger_saldos.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfretiq.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace etiquetas_impressao_bench {

const int kLinhas = Tamanho(500, 5);
const int kPorLinha = Tamanho(20, 2);

// Characteristics of every product (its origin) and grade item (the colour of its package).
const char *const kCaracteristicas = R"SQL(
INSERT INTO td_crt (codtab, descrt, usodet, ordcrt) VALUES (41, 'COR DA EMBALAGEM', 'G', 1), (42, 'ORIGEM', 'P', 1);
INSERT INTO tt_crtxgra (filmat, codmat, codcor, codtam, codcrt, descrt)
SELECT filmat, codmat, codcor, codtam, 41, 'COR ' || refpro FROM tt_gra;
INSERT INTO tt_crtxpro (filmat, codmat, codcrt, descrt) SELECT filmat, codmat, 42, 'NACIONAL' FROM tt_pro;
)SQL";

// A label of the reference, its names, the unit price and both characteristics.
const char *const kLayoutCaracteristicas = R"(object Report rpEtiquetasProd
  Pipeline = "plEtiquetasProd"
  Paper = A4
  Margins = 6.35 6.35 6.35 6.35
  object Detail
    Height = 14
    object Shape shMoldura
      Bounds = 0 0.5 197 13
      Shape = RoundRect
    end
    object DBText dbReferencia
      Bounds = 2 2 40 5
      Field = "REFPRO"
    end
    object DBText dbDescricao
      Bounds = 44 2 80 5
      Field = "DESMAT"
    end
    object DBText dbUnitario
      Bounds = 130 2 30 5
      Field = "VLRUNT"
      DisplayFormat = "$#,0.00"
    end
    object DBText dbEmbalagem
      Bounds = 2 8 80 5
      Pipeline = "pl_CaracterizacaoGra"
      Field = "COR DA EMBALAGEM"
    end
    object DBText dbOrigem
      Bounds = 90 8 60 5
      Pipeline = "pl_CaracterizacaoPro"
      Field = "ORIGEM"
    end
  end
end
)";

DatabaseSuite &suite()
{
    static DatabaseSuite *s = [] {
        auto *d = new DatabaseSuite(u"etiquetas_impressao_bench"_s);
        d->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        d->Exec(LeArquivoProjeto(u"db/demo/105_etiquetas.sql"_s));
        d->Exec(QString::fromUtf8(kCaracteristicas));
        return d;
    }();
    return *s;
}

QTemporaryDir &saida()
{
    static QTemporaryDir dir;
    return dir;
}

// The label list: the catalogue's grade items of the retail and wholesale tables, repeated
// until it has 500 rows of 20 labels.
void MontaLista(TdmEtiquetasProd &dm)
{
    FiltrosEtiqueta f;
    f.selecao = kSelecaoCadastro;
    f.priceBranch = f.secondPriceBranch = f.workBranch = u"001"_s;
    f.priceTable = 1;
    f.secondPriceTable = 2;
    f.nameContains = u"A"_s;
    dm.BuildSearch(f);
    Query &lista = *dm.DinProduto;
    lista.Open();
    std::vector<QVariantList> itens;
    for (lista.First(); !lista.Eof(); lista.Next()) {
        QVariantList linha;
        for (int i = 0; i < lista.FieldCount(); ++i)
            linha << lista.Fields(i).Value();
        itens.push_back(linha);
    }
    const int qtdeti = lista.FieldByName(u"QTDETI"_s).Index();
    for (int n = int(itens.size()); n < kLinhas; ++n) {
        lista.Append();
        const QVariantList &linha = itens[size_t(n) % itens.size()];
        for (int i = 0; i < lista.FieldCount(); ++i)
            lista.Fields(i).SetValue(linha.at(i));
        lista.Post();
    }
    for (lista.First(); !lista.Eof(); lista.Next()) {
        lista.Edit();
        lista.Fields(qtdeti).SetValue(kPorLinha);
        lista.Post();
    }
}

// Prints the batch into a printer folder with the built-in layout or the layout file.
void Imprime(benchmark::State &state, bool comArquivo)
{
    ConexoesSessaoEmprestadas conexoes;
    for (Connection *c : {conexoes.geral, conexoes.db}) {
        c->Close();
        c->Open(testdb::params(suite().Name()));
    }
    CarregaCaracteristicas();
    const QString layout = saida().filePath(u"CARACTERISTICAS.lay"_s);
    {
        QFile arquivo(layout);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write(kLayoutCaracteristicas);
    }
    const QString anterior = report::PrinterFolder();
    QTemporaryDir impressora;
    report::SetPrinterFolder(impressora.path());
    qint64 etiquetas = 0, comandos = 0, paginas = 0;
    {
        TdmEtiquetasProd dm(*conexoes.db);
        MontaLista(dm);
        for (auto _ : state) {
            dm.AbreImpressao();
            dm.MontaEtiquetas();
            dm.qrImpressao->AfterScroll = [&dm](Query &) { dm.qrImpressaoAfterScroll(); };
            TfrmEtiquetasProdutos form(dm.qrImpressao, dm.qr_CaracterizacaoPro, dm.qr_CaracterizacaoGra,
                                       dm.qr_CaracterizacaoCli, dm.qr_CaracterizacaoEnd);
            if (comArquivo)
                LoadTemplate(form.rpEtiquetasProd, layout);
            const report::Document doc = form.rpEtiquetasProd.Run();
            Print(doc, false);
            etiquetas += dm.qrImpressao->RecordCount();
            comandos += dm.ComandosCaracteristicas();
            paginas += doc.PageCount();
            dm.qrImpressao->AfterScroll = nullptr;
            dm.FechaImpressao();
        }
    }
    report::SetPrinterFolder(anterior);
    LiberaCaracteristicas();
    state.counters["etiquetas"] = double(etiquetas) / double(state.iterations());
    state.counters["paginas"] = double(paginas) / double(state.iterations());
    state.counters["etiquetas/s"] = benchmark::Counter(double(etiquetas), benchmark::Counter::kIsRate);
    state.counters["comandos/etiqueta"] = etiquetas ? double(comandos) / double(etiquetas) : 0;
}

void BM_EtiquetasPdfPadrao(benchmark::State &state) { Imprime(state, false); }
BENCHMARK(BM_EtiquetasPdfPadrao)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(TempoMinimo(2));

void BM_EtiquetasPdfCaracteristicas(benchmark::State &state) { Imprime(state, true); }
BENCHMARK(BM_EtiquetasPdfCaracteristicas)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(TempoMinimo(2));

// Filling the print buffer alone: the 10,000 label rows copied from the list.
void BM_EtiquetasPdfMontagem(benchmark::State &state)
{
    ConexoesSessaoEmprestadas conexoes;
    for (Connection *c : {conexoes.geral, conexoes.db}) {
        c->Close();
        c->Open(testdb::params(suite().Name()));
    }
    TdmEtiquetasProd dm(*conexoes.db);
    MontaLista(dm);
    qint64 etiquetas = 0;
    for (auto _ : state) {
        dm.AbreImpressao();
        dm.MontaEtiquetas();
        etiquetas += dm.qrImpressao->RecordCount();
        dm.FechaImpressao();
    }
    state.counters["etiquetas/s"] = benchmark::Counter(double(etiquetas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EtiquetasPdfMontagem)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(TempoMinimo(2));

// The same number of rows as one text field per detail band, into the same printer folder.
void BM_EtiquetasPdfBase(benchmark::State &state)
{
    Query linhas(&suite().Geral());
    linhas.SQL().SetText(u"SELECT 'LINHA ' || g AS TEXTO FROM generate_series(1, :n) g"_s);
    linhas.ParamByName(u"n"_s).SetAsInteger(kLinhas * kPorLinha);
    linhas.Open();
    report::QueryPipeline pipeline(u"plLinhas"_s, &linhas);
    report::Bindings b;
    b.AddPipeline(&pipeline);
    report::Report r;
    r.bindings = &b;
    r.pipeline = pipeline.Name();
    r.SetPaper(u"A4"_s);
    r.Detail(5).Add(report::MakeField(u"dbTexto"_s, {0, 0, 80, 5}, QString(), u"TEXTO"_s));
    const QString anterior = report::PrinterFolder();
    QTemporaryDir impressora;
    report::SetPrinterFolder(impressora.path());
    qint64 total = 0;
    for (auto _ : state) {
        Print(r.Run(), false);
        total += linhas.RecordCount();
    }
    report::SetPrinterFolder(anterior);
    state.counters["linhas/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EtiquetasPdfBase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(TempoMinimo(2));

} // namespace etiquetas_impressao_bench
