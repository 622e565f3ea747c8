// The sales tax calculator on 100,000 generated supplier-tax rows (varied states of origin
// and of the buying branch, ICMS types, substitution flags, reductions, MVAs, IPI rates and
// tax regimes), each built as the supplier's one-unit sale to the buying branch the way the
// supplier-tax recalculation builds it. Three passes over the same rows: building the
// documents alone, building and classifying them (document and item decisions, CSTs, CFOP),
// and building and calculating them through the facade. The closing note gives documents
// per second of each pass and the ratios to building alone.
// No database is used. Run only these with: bench/run.sh --benchmark_filter=Impostos
#include "foundation/ljuenumeradores.h"
#include "fumaca.h"
#include "media_passo.h"
#include "pricing/ljucalculoimpostosvenda.h"
#include "pricing/ljuimpostos.h"
#include "pricing/ljuimpostosproduto.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>
#include <memory>

using namespace Qt::StringLiterals;

namespace impostos_bench {

// Every pass walks this many rows, and the count is also the numerator of the documents per second
// in the closing note.
const int kLinhas = Tamanho(100000, 500);

// One supplier-tax row with what the recalculation reads of it.
struct Linha {
    QString filmat, codmat, codcor, codtam;
    QString ufOri, ufLoja;
    QString icmtip;      // "0" taxed, "3" substitution
    // Read in two ways by monta: as a boolean for the branch's Substituto and through
    // TEnum::FlagSubstituicao for the product, so "D" need not mean the same in both places.
    QString flgsub;      // "T", "F" or "D"
    QString regtriluc;   // "S", "E", "R" or "P"
    bool desipi;
    bool flgRedIcmPST;
    int oripro;
    double peripi, pericmIntOrig, pericmIntDest, pericmForDest, redicm, permva;
    // The price, a percentage on that price (negative for a discount) and the freight as an
    // amount.
    double presim, dacsim, fresim;
};

std::vector<Linha> geraLinhas()
{
    // The fixed seed gives the same rows in every run with the same standard library. All fields
    // share this one generator, so adding, removing or reordering a draw changes every value drawn
    // after it.
    std::mt19937 random(20240917);
    // Repeated entries in these tables are weights: SP fills three of the twelve places, so about
    // a quarter of the rows are sales within the state.
    const char *const ufs[] = {"SP", "SP", "SP", "RJ", "MG", "PR", "RS", "BA", "PE", "GO", "AM", "SC"};
    const char *const regimes[] = {"S", "E", "R", "P", "P"};
    const double internas[] = {17, 18, 18, 19, 20, 20.5};
    const double interestaduais[] = {4, 7, 12, 12};
    const double ipis[] = {0, 0, 0, 5, 10, 15};
    const double reducoes[] = {0, 0, 0, 0, 33.33, 41.67, 61.11};
    const double mvas[] = {0, 30, 40, 54.45, 71.78};
    const auto pick = [&random](const auto &options) {
        return options[std::uniform_int_distribution<size_t>(0, std::size(options) - 1)(random)];
    };
    // A draw of coin is one of ten equal chances, so a test such as "< 3" holds for about 30% of
    // the rows.
    std::uniform_int_distribution<int> cents(500, 250000), coin(0, 9);
    std::vector<Linha> linhas;
    linhas.reserve(kLinhas);
    for (int n = 0; n < kLinhas; ++n) {
        Linha l;
        l.filmat = u"001"_s;
        // The code wraps after 80,000 rows, but the keys stay distinct for 100,000: row 0 is 10000
        // with colour 0 and size 0, row 80,000 is 10000 again with colour 4 and size 0.
        l.codmat = QString::number(10000 + n % 80000);
        l.codcor = QString::number(n % 7);
        l.codtam = QString::number(n % 5);
        l.ufLoja = u"SP"_s;
        l.ufOri = QString::fromLatin1(pick(ufs));
        l.icmtip = coin(random) < 3 ? u"3"_s : u"0"_s;
        // Drawn once and kept, so that both comparisons see the same value: 0 to 2 give "T", 3 and
        // 4 give "D", 5 to 9 give "F".
        const int sub = coin(random);
        l.flgsub = sub < 3 ? u"T"_s : (sub < 5 ? u"D"_s : u"F"_s);
        l.regtriluc = QString::fromLatin1(pick(regimes));
        l.desipi = coin(random) < 7;
        l.flgRedIcmPST = coin(random) < 2;
        // About 80% of the rows keep origin 0. The second draw happens only for the others and
        // gives 1, 2 or 3.
        l.oripro = coin(random) < 2 ? 1 + coin(random) % 3 : 0;
        l.peripi = pick(ipis);
        l.pericmIntOrig = pick(internas);
        l.pericmIntDest = pick(internas);
        // Within one state the origin's internal rate is repeated here, since no interstate rate
        // applies; monta then reads this field for either kind of sale.
        l.pericmForDest = l.ufOri == l.ufLoja ? l.pericmIntOrig : pick(interestaduais);
        l.redicm = pick(reducoes);
        l.permva = l.icmtip == u"3"_s ? pick(mvas) : 0;
        // From 5.00 to 2,500.00; the freight below divides by 10,000 instead and so runs from 0.05
        // to 25.00.
        l.presim = cents(random) / 100.0;
        l.dacsim = coin(random) < 3 ? -double(coin(random)) : 0;
        l.fresim = coin(random) < 4 ? cents(random) / 10000.0 : 0;
        linhas.push_back(l);
    }
    return linhas;
}

const std::vector<Linha> &linhas()
{
    // Generated at the first call and shared unchanged by all passes, so their times compare over
    // identical rows.
    static const std::vector<Linha> all = geraLinhas();
    return all;
}

bool comoBooleano(const QString &texto)
{
    // Only the first letter counts; "F", "D" and an empty text are all false.
    return texto.startsWith(u'T') || texto.startsWith(u't') || texto.startsWith(u'Y') || texto.startsWith(u'y');
}

// The supplier's one-unit sale to the buying branch; false when the document does not validate.
bool monta(TImpostos &impostos, const Linha &l)
{
    TImpostosConfiguracoes &cfg = *impostos.Configuracoes;
    cfg.SetChaveParceiroVendaAoConsumidor(u"0"_s);
    cfg.AplicaRegrasUFDestino = true;
    cfg.TipoCalculo = 4;
    TImpostosDocumento &doc = *impostos.Documento;
    doc.FreteNosItens = false;
    doc.Frete = l.fresim;
    doc.Seguro = 0;
    doc.OutrasDespesas = 0;
    doc.BaseIPIPrecoVenda = true;
    // The percentage becomes a signed amount: a price of 200 with -5 gives -10.
    doc.DescontoAcrescimo = l.presim * l.dacsim / 100;
    TImpostosFilial &filial = *doc.Filial;
    filial.UF = l.ufOri;
    filial.MajoraBaseTransferencia = false;
    filial.ReducaoEspecial = true;
    filial.Substituto = comoBooleano(l.flgsub);
    // "S" gives 0, "E" 3 and "R" 2; whatever else comes, "P" included, falls to 1.
    filial.Regime = l.regtriluc == u"S"_s ? 0 : l.regtriluc == u"E"_s ? 3 : l.regtriluc == u"R"_s ? 2 : 1;
    filial.DestacaIPI = l.desipi;
    TImpostosParceiro &parceiro = *doc.Parceiro;
    parceiro.OptanteSimples = l.regtriluc == u"S"_s;
    parceiro.NaoContribuinte = false;
    parceiro.InscricaoEstadual = u"110042490114"_s;
    parceiro.SetChaveParceiro(u"0010"_s);
    parceiro.TipoPessoa = 1;
    parceiro.Tipo = 1;
    doc.Natureza->CalculaICMS = true;
    doc.Natureza->CodigoICMSAlternativo.clear();
    doc.Natureza->Tipo = 9;
    doc.UFOrigem->SetSiglaUF(l.ufOri);
    doc.UFDestino->AliquotaInterestadual = l.pericmForDest;
    doc.UFDestino->AliquotaInterna = l.pericmForDest;
    doc.UFDestino->AliquotaImportados = l.pericmForDest;
    doc.UFDestino->SetSiglaUF(l.ufLoja);
    // Checked before the item is added, so a refused document is left with no items and the caller
    // skips its step.
    if (!doc.Valida())
        return false;
    TImpostosItemDocumento *item = doc.Itens->Add();
    item->Chave = l.filmat + l.codmat + l.codcor + l.codtam;
    item->Descricao = l.filmat + u'/' + l.codmat;
    item->SetPrecoVenda(l.presim);
    item->SetQuantidadeVendida(1);
    // The same freight as on the document: with a single item, the item carries all of it.
    item->ValorFrete = l.fresim;
    item->SetPrecoUnitarioSemVariacoes(l.presim);
    auto produto = std::make_unique<TImpostosProduto>();
    produto->Origem = quint8(TEnum::OrigemProduto(l.oripro));
    const quint8 tipoICMS = quint8(TEnum::TipoICMS(l.icmtip));
    const bool substituicao = TEnum::FlagSubstituicao(l.flgsub);
    TImpostosEstaduais &origem = *produto->EstaduaisOrigem;
    // A sale from RJ to SP at 12 takes the interstate 12; one within SP takes the origin's
    // internal rate.
    origem.Aliquota = l.ufOri != l.ufLoja ? l.pericmForDest : l.pericmIntOrig;
    origem.TipoICMS = tipoICMS;
    origem.Substituicao = substituicao;
    origem.PercentualMVA = l.permva;
    origem.TipoReducao = 2;
    origem.AbrangenciaReducaoST = 3;
    TImpostosEstaduais &destino = *produto->EstaduaisDestino;
    destino.Aliquota = l.pericmIntDest;
    destino.TipoICMS = tipoICMS;
    destino.Substituicao = substituicao;
    destino.PercentualMVA = l.permva;
    destino.TipoReducao = 2;
    destino.AbrangenciaReducaoST = 3;
    // One percentage serves the general reduction and those for the 7 and 12 rates. The origin
    // side gets a reduction type and scope but no percentage.
    destino.PercentualReducao = destino.PercentualReducao7 = destino.PercentualReducao12 = l.redicm;
    destino.PercentualMVASimples = destino.PercentualReducaoST = l.redicm;
    destino.ICMSProprioReduzidoNoST = l.flgRedIcmPST;
    produto->Federais->AliquotaIPI = l.peripi;
    // The item takes ownership here, leaving produto null, so the product has to be filled in
    // before this line.
    item->Produto = std::move(produto);
    return true;
}

// Mean seconds per pass, left by each benchmark for BM_ImpostosRazoes; zero means that pass has
// not run.
double g_monta = 0, g_classifica = 0, g_calcula = 0;
int g_falhas = 0;

// One pass over every row; the step given the built document.
template <typename Passo>
void Passada(benchmark::State &state, double &mean, Passo passo)
{
    mean = MediaPasso(state, [&] {
        for (const Linha &l : linhas()) {
            // A fresh object for each row, so no state carries over; its construction and
            // destruction are part of the time in all three passes.
            TImpostos impostos;
            if (monta(impostos, l))
                passo(impostos);
            benchmark::DoNotOptimize(impostos.Documento->Itens->Count());
        }
    });
    // Refused documents count as processed too.
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

void BM_ImpostosMonta(benchmark::State &state)
{
    // Fills the rows before the clock starts, keeping their generation out of the building time.
    linhas();
    Passada(state, g_monta, [](TImpostos &) {});
}
BENCHMARK(BM_ImpostosMonta)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(3));

void BM_ImpostosClassifica(benchmark::State &state)
{
    Passada(state, g_classifica, [](TImpostos &impostos) {
        impostos.Documento->TotalizaValores();
        TCalculoImpostosVenda calc(&impostos);
        // Borrowed pointers: impostos keeps ownership and outlives calc, which ends with each call
        // of the step.
        calc.FDocumento = impostos.Documento.get();
        calc.FConfiguracoes = impostos.Configuracoes.get();
        calc.Rateia();
        calc.DefineDocumento();
        calc.DefineItens();
        calc.DefineCSTICMS();
        calc.DefineCSTIPI();
        calc.DefineCSTPIS();
        calc.DefineCSTCOFINS();
        calc.DefineCFOP();
    });
}
BENCHMARK(BM_ImpostosClassifica)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(3));

void BM_ImpostosCalcula(benchmark::State &state)
{
    g_falhas = 0;
    Passada(state, g_calcula, [](TImpostos &impostos) {
        try {
            impostos.Calcular();
        } catch (const Exception &) {
            ++g_falhas;
        }
    });
    // The count adds up over the rounds, so 360 refusals in 3 rounds show as 120.
    state.counters["falhas"] = double(g_falhas) / double(state.iterations());
}
BENCHMARK(BM_ImpostosCalcula)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(3));

void BM_ImpostosRazoes(benchmark::State &state)
{
    // The library needs its loop run even though nothing is timed here.
    for (auto _ : state) {
    }
    // When a filter leaves out one of the passes its mean is still zero, and the ratios would
    // divide by it.
    if (g_monta <= 0 || g_classifica <= 0 || g_calcula <= 0)
        return;
    state.counters["classifica_x_monta"] = g_classifica / g_monta;
    state.counters["calcula_x_monta"] = g_calcula / g_monta;
    std::fprintf(stderr,
                 "impostos: %d vendas de fornecedor; montar %.0f doc/s; montar e classificar %.0f doc/s (%.2f x o "
                 "tempo de montar); montar e calcular %.0f doc/s (%.2f x); %d cálculos recusados por passada\n",
                 kLinhas, kLinhas / g_monta, kLinhas / g_classifica, g_classifica / g_monta, kLinhas / g_calcula,
                 g_calcula / g_monta, g_falhas);
}
// Registered last, because it reads the means the three passes above leave behind.
BENCHMARK(BM_ImpostosRazoes)->Iterations(Vezes(1));

} // namespace impostos_bench
