/*
 * Walks one product through two working days in a single test, because the steps hand their
 * numbers on through the static dia and their rows through the database. The order of calls is
 * therefore fixed.
 */
#include "dia_da_loja.h"

namespace diadaloja {

// The day, step by step, on one database: each step reads what the earlier ones left.
TEST_F(DiaDaLoja, UmProdutoDoCadastroAEntrega)
{
    // A fatal assertion only leaves the function it is in, so the wrapper is what ends the walk
    // here.
    ASSERT_NO_FATAL_FAILURE(CadastroRegistraOProduto());
    ASSERT_NO_FATAL_FAILURE(CompradorPedePelaSugestao());
    ASSERT_NO_FATAL_FAILURE(CompradorCorrigeUmaParcela());
    GerenteAutorizaOPedido(dia.pedido);
    ASSERT_NO_FATAL_FAILURE(RecebedorRecebeOPedido());
    ASSERT_NO_FATAL_FAILURE(RecebedorCorrigeUmaContagem());
    ASSERT_NO_FATAL_FAILURE(NotaDoFornecedorLancada());
    ASSERT_NO_FATAL_FAILURE(EstoquistaContaOProduto());
    ASSERT_NO_FATAL_FAILURE(PrecificadorFormaEProgramaOPreco());
    ASSERT_NO_FATAL_FAILURE(CaixaVende());
    ASSERT_NO_FATAL_FAILURE(ExpedidorDistribuiACarga());
    ASSERT_NO_FATAL_FAILURE(SeparadorSeparaODav());
    ASSERT_NO_FATAL_FAILURE(EmbaladorEmbalaODav());
    // Must come before the manifest, which picks note 2202 from the day's notes.
    ASSERT_NO_FATAL_FAILURE(DavFaturado());
    ASSERT_NO_FATAL_FAILURE(ExpedidorFazORomaneio());
    ASSERT_NO_FATAL_FAILURE(GerenteConsultaOHistorico());
    // The rebuild is rolled back, so the second day starts from the rows the first one left.
    ASSERT_NO_FATAL_FAILURE(SaldosIguaisAReconstrucao());

    // the second day
    ASSERT_NO_FATAL_FAILURE(CadastroAlteraOProduto());
    ASSERT_NO_FATAL_FAILURE(CompradorPedeDeNovo());
    GerenteAutorizaOPedido(dia.pedido2);
    ASSERT_NO_FATAL_FAILURE(CompradorVeOPedidoPendente());
    ASSERT_NO_FATAL_FAILURE(RecebedorRecebeEmParte());
    ASSERT_NO_FATAL_FAILURE(EstoquistaContaDeNovoEMoveParaAVitrine());
    ASSERT_NO_FATAL_FAILURE(PrecificadorFormaDeNovo());
    ASSERT_NO_FATAL_FAILURE(CaixaVendeDeNovo());
    // Needs the first day's load number still in dia, as the new load must differ from it.
    ASSERT_NO_FATAL_FAILURE(ExpedidorDistribuiDeNovo());
    ASSERT_NO_FATAL_FAILURE(SeparadorSeparaComFalta());
    ASSERT_NO_FATAL_FAILURE(EmbaladorEmbalaOQueFoiSeparado());
    ASSERT_NO_FATAL_FAILURE(DavFaturadoEmParte());
    ASSERT_NO_FATAL_FAILURE(GerenteConsultaOsDoisDias());
    ASSERT_NO_FATAL_FAILURE(SaldosIguaisAReconstrucao());
}

} // namespace diadaloja
