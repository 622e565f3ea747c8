#include "dia_da_loja.h"

namespace diadaloja {

TEST_F(DiaDaLoja, UmProdutoDoCadastroAEntrega)
{
    ASSERT_NO_FATAL_FAILURE(CadastroRegistraOProduto());
    ASSERT_NO_FATAL_FAILURE(CompradorPedePelaSugestao());
    ASSERT_NO_FATAL_FAILURE(CompradorCorrigeUmaParcela());
    GerenteAutorizaOPedido();
    ASSERT_NO_FATAL_FAILURE(RecebedorRecebeOPedido());
    ASSERT_NO_FATAL_FAILURE(RecebedorCorrigeUmaContagem());
    ASSERT_NO_FATAL_FAILURE(NotaDoFornecedorLancada());
    ASSERT_NO_FATAL_FAILURE(EstoquistaContaOProduto());
    ASSERT_NO_FATAL_FAILURE(PrecificadorFormaEProgramaOPreco());
}

} // namespace diadaloja
